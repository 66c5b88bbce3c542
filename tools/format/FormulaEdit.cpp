/*
 * Runs the page's chain of questions and starts the worker at its end. The export button leads to
 * the sheet choice, its acceptance opens the formula table, and accepting that leads to the export
 * folder and the launch. Each accepted step is stored in the page before the next one opens, so
 * cancelling later keeps the earlier answers for the next attempt.
 */
#include "tools/format/FormulaEdit.h"

#include "tools/format/FormulaEditDialog.h"
#include "tools/format/WorkerFormulaEditCom.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/CellRangeText.h"

#include <QDebug>

FormulaEdit::FormulaEdit(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    // Qt can carry a custom type through a queued connection only once it is registered, so this
    // comes before any signal with a formula list is emitted.
    FormulaInfo::registerMetaTypes();
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::fixCallMode(this);
    sheetFilter.type = SheetFilterType::ActiveSheet;
    ExcelBaseList::getAboutList();
}

FormulaEdit::~FormulaEdit() = default;

void FormulaEdit::slotOnPushButtonExportClicked()
{
    SheetToolPage::startOrCancel(this, QStringLiteral("在每个文件的哪些工作表填写公式？"), sheetFilter,
                                 &FormulaEdit::slotOnSheetFilterAccept);
}

void FormulaEdit::slotOnSheetFilterAccept(SheetFilterInfo filter)
{
    sheetFilter = filter;
    auto *dialog = new FormulaEditDialog(formulaList, writeFormula, this);
    // Connected before exec(), which blocks until the dialog closes; the accept slot therefore
    // runs inside that call.
    connect(dialog, &FormulaEditDialog::signalOnDialogAccept, this, &FormulaEdit::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void FormulaEdit::slotOnDialogAccept(QList<FormulaInfo> set, bool write)
{
    formulaList = set;
    writeFormula = write;
    qDebug().noquote() << QStringLiteral("写入方式：") + (writeFormula ? QStringLiteral("写入公式") : QStringLiteral("写入值"));
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    for (const FormulaInfo &info : qAsConst(formulaList)) {
        qDebug().noquote() << "rangeList" << rangeListToString(info.rangeList) << "formula" << info.formula
                           << "ignoreAny" << flag(info.ignoreAny) << "ignoreChs" << flag(info.ignoreChs) << "ignoreNum"
                           << flag(info.ignoreNum) << "ignoreEmpty" << flag(info.ignoreEmpty) << "ignoreDatetime"
                           << flag(info.ignoreDatetime) << "ignoreSpan" << flag(info.ignoreSpan);
        qDebug().noquote() << "****************";
    }
    QString directory;
    QStringList exportList;
    // Cancelling here starts no worker, while the formula list and write mode stored above remain.
    if (!chooseExportFolder(directory, exportList))
        return;
    // The values after the two method pointers follow the parameter order of signalToFormulaEdit.
    launchWorker(&FormulaEdit::signalToFormulaEdit, &WorkerFormulaEditCom::slotToFormulaEdit, filePathList, exportList,
                 directory, isCover, sheetFilter, formulaList, writeFormula);
}
