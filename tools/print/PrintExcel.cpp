/*
 * Connects the batch printing page to its options dialog and its worker. A click on the start
 * button checks the file list and opens the dialog modally; the dialog's accept signal stores the
 * record and starts the worker while exec() is still running. Closing the dialog without accepting
 * starts nothing. The same button cancels a running task, and the stored record fills the next
 * dialog.
 */
#include "tools/print/PrintExcel.h"

#include "tools/print/PrintExcelDialog.h"
#include "tools/print/WorkerPrintExcel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QPushButton>

PrintExcel::PrintExcel(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    printExcelInfo.sheetFilter.type = SheetFilterType::ActiveSheet;
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    checkBoxCover->hide();
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls") << QStringLiteral("xlsm");
    PrintExcelInfo::registerMetaType();
    aboutList.append({QStringLiteral("功能说明"), {QStringLiteral("本功能通过后台调用办公软件，批量打印多个表格文件。")}});
    aboutList.append({QStringLiteral("特别说明"), {QStringLiteral("注意：批量打印的页数在程序上没有上限，但是普通打印机是有上限的。")}});
    ExcelBaseList::getAboutList();
}

void PrintExcel::slotOnPushButtonExportClicked()
{
    // The button's caption is the state tested here: while it reads 取消, a click asks the worker to
    // quit and opens no dialog.
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    // Nothing is written, so inputs of one name from different folders may print together.
    if (!checkBeforeStart(false))
        return;
    auto *dialog = new PrintExcelDialog(printExcelInfo, this);
    connect(dialog, &PrintExcelDialog::signalOnDialogAccept, this, &PrintExcel::slotOnDialogAccept);
    dialog->exec();
    // The page is the dialog's parent, so without this each click would leave one more hidden
    // dialog until the page closes.
    dialog->deleteLater();
}

void PrintExcel::slotOnDialogAccept(PrintExcelInfo info)
{
    printExcelInfo = info;
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    qDebug().noquote() << QStringLiteral("筛选工作表：") << int(info.sheetFilter.type) << QStringLiteral("页码范围：")
                       << flag(info.pageRange) << info.pageBegin << info.pageEnd << QStringLiteral("连续页码：")
                       << flag(info.continuousPages) << info.firstNumber;
    launchWorker(&PrintExcel::signalToPrintExcel, &WorkerPrintExcel::slotToPrintExcel, filePathList, printExcelInfo);
}
