/*
 * Deletes the chosen sheets from each workbook of a list, without letting a choice by number or
 * name empty a workbook. The page opens a dialog, takes its choice and an export folder, and
 * launches either the worker that drives the office suite or the one that works through SheetDoc.
 * Both fill a WorkbookBatch loop with callbacks: preCheck passes over workbooks with a single
 * sheet, checkChosen cleans the chosen numbers through keepRemovable, and work deletes. The active
 * sheet takes its own path past the number check.
 */
#include "tools/sheets/RemoveSheet.h"

#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"
#include "widgets/SheetFilterWidget.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QPushButton>
#include <algorithm>

using WorkbookBatch::Verdict;

namespace {

QString oneSheetWarning(const QString &name)
{
    return QStringLiteral("【%1】仅有一个工作表，跳过该文件").arg(name);
}

QString deleteFailure(const QString &name, const QString &sheetName)
{
    return QStringLiteral("【%1】删除工作表【%2】失败！").arg(name, sheetName);
}

QString activeDeleteFailure(const QString &name, const QString &sheetName)
{
    return QStringLiteral("【%1】删除活动工作表【%2】失败！").arg(name, sheetName);
}

// The chosen 1-based numbers without those beyond the workbook (each reported); false, with the warning, when
// what is left would take every sheet.
bool keepRemovable(Worker *worker, QVector<int> &numbers, int sheetCount, const QString &name)
{
    // With 4 sheets, the numbers 2, 5, 3 become 2, 3 with a warning for 5, and the result is true;
    // with 2 sheets, 1 and 2 give false. A list left empty also passes, and work then deletes
    // nothing.
    QVector<int> kept;
    for (const int number : qAsConst(numbers)) {
        if (number > sheetCount || number < 1) {
            emit worker->workerWarning(
                QStringLiteral("输入的工作表编号：%1，大于当前文件的工作表个数：%2").arg(number).arg(sheetCount));
            continue;
        }
        kept.append(number);
    }
    // Written back through the reference, so for the callers book.chosen now holds only numbers
    // that exist in the workbook.
    numbers = kept;
    // Comparing sizes stands for "all sheets chosen" on the condition that each number occurs once
    // in the list.
    if (numbers.size() != sheetCount)
        return true;
    emit worker->workerWarning(
        QStringLiteral("【%1】中的所有工作表都满足匹配条件，无法删除全部工作表，跳过该文件").arg(name));
    return false;
}

} // namespace

RemoveSheet::RemoveSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::startInCallMode(this);
    ExcelBaseList::getAboutList();
}

void RemoveSheet::slotOnPushButtonExportClicked()
{
    // False both when the click was a cancel and when the check did not pass; in neither case is
    // the dialog shown.
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new RemoveSheetDialog(this);
    connect(dialog, &RemoveSheetDialog::signalOnDialogAccept, this, &RemoveSheet::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void RemoveSheet::slotOnDialogAccept(SheetFilterInfo sheetFilter)
{
    // Tested before the folder is asked for, so a refused choice costs the user no further step.
    if (SheetToolPage::refusesXlsActiveSheet(this, sheetFilter.type))
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // The two template arguments name the call-mode worker and the normal-mode worker, and the
    // slots follow in the same order. The values after them match the slots' parameters.
    SheetToolPage::launch<WorkerRemoveSheetCom, WorkerRemoveSheetXlsx>(
        this, &RemoveSheet::signalToRemoveSheet, &WorkerRemoveSheetCom::slotToRemoveSheet,
        &WorkerRemoveSheetXlsx::slotToRemoveSheet, filePathList, exportList, directory, isCover, sheetFilter);
}

// Starts from a default filter each time, so an earlier choice is not carried over to the next
// deletion.
RemoveSheetDialog::RemoveSheetDialog(QWidget *parent)
    : SheetFilterDialog(QStringLiteral("从每个文件中删除哪些工作表？"), SheetFilterInfo(), parent)
{
    setObjectName(QStringLiteral("RemoveSheetDialog"));
    resize(504, 277);
    setWindowTitle(QStringLiteral("选项设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->setText(QStringLiteral("提交"));
    // Found by object name and used without a null test, so the base dialog has to keep this name.
    auto *widget = findChild<SheetFilterWidget *>(QStringLiteral("widget"));
    // A workbook must keep at least one sheet, so deleting all of them is not offered.
    widget->hideFilterType(SheetFilterType::AllSheets);
    // Preselects the choice by sheet name when the dialog opens.
    SheetFilterInfo byName;
    byName.type = SheetFilterType::SheetName;
    widget->setSheetFilterInfo(byName);
}

WorkerRemoveSheetCom::WorkerRemoveSheetCom(QObject *parent)
    : WorkerCom(parent)
{
}

// The callbacks hold `loop` by reference and depend on it staying alive until run() returns at the
// end of this method.
void WorkerRemoveSheetCom::slotToRemoveSheet(QStringList filePathListImport, QStringList filePathListExport,
                                             QString directory, bool isCover, SheetFilterInfo sheetFilter)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.openLineAfterOpen = false;
    const bool active = sheetFilter.type == SheetFilterType::ActiveSheet;
    // Relies on the loop having read the sheet names, so that reading must stay switched on in the
    // variation.
    loop.preCheck = [this](WorkbookBatch::ComBook &book) {
        if (book.sheetNames.size() != 1)
            return Verdict::Go;
        emit workerWarning(oneSheetWarning(book.name));
        return Verdict::Skip;
    };
    // A single active sheet needs no number check: preCheck has passed over workbooks with one
    // sheet, so another one remains.
    loop.checkChosen = [this, active](WorkbookBatch::ComBook &book) {
        if (active)
            return Verdict::Go;
        return keepRemovable(this, book.chosen, book.sheetNames.size(), book.name) ? Verdict::Go : Verdict::Skip;
    };
    // Each deletion moves the later sheets one place forward: the k-th number of the sorted list is item n - k.
    // A deletion the suite refuses (the last shown sheet) leaves the count as it was and stops the task.
    loop.work = [&loop, active](WorkbookBatch::ComBook &book) {
        // The order matters for the shift: with 4 and 2 chosen, the sorted list is 2, 4. Item 2
        // goes first, and the old sheet 4 is then item 4 - 1 = 3. Unsorted, the subtraction would
        // hit the wrong sheet.
        QVector<int> numbers = book.chosen;
        std::sort(numbers.begin(), numbers.end());
        for (int k = 0; k < numbers.size(); ++k) {
            const int number = numbers.at(k);
            QAxObject *sheet = book.sheets->querySubObject("Item(int)", number - k);
            if (!sheet)
                return loop.stop(active ? QStringLiteral("【%1】打开活动工作表失败！").arg(book.name)
                                        : QStringLiteral("【%1】打开工作表【%2】失败").arg(book.name, QString::number(number)));
            const int before = book.sheets->property("Count").toInt();
            sheet->dynamicCall("Delete()");
            // Released before the count is tested, so the failing return below leaves no object
            // behind.
            delete sheet;
            if (book.sheets->property("Count").toInt() >= before) {
                // The name list still describes the workbook before any deletion, so the original
                // number indexes it, not number - k. value() gives an empty name instead of
                // failing when the index is out of range.
                const QString sheetName = book.sheetNames.value(number - 1);
                return loop.stop(active ? activeDeleteFailure(book.name, sheetName)
                                        : deleteFailure(book.name, sheetName));
            }
        }
        return Verdict::Go;
    };
    loop.run();
}

WorkerRemoveSheetXlsx::WorkerRemoveSheetXlsx(QObject *parent)
    : Worker(parent)
{
}

// Unlike call mode, sheets are deleted by name here, so no positions have to be corrected between
// deletions.
void WorkerRemoveSheetXlsx::slotToRemoveSheet(QStringList filePathListImport, QStringList filePathListExport,
                                              QString directory, bool isCover, SheetFilterInfo sheetFilter)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    const bool active = sheetFilter.type == SheetFilterType::ActiveSheet;
    loop.preCheck = [this](WorkbookBatch::XlsxBook &book) {
        if (book.sheetNames.size() != 1)
            return Verdict::Go;
        emit workerWarning(oneSheetWarning(book.name));
        return Verdict::Skip;
    };
    // The active sheet is deleted by its name, which need not be in the name list; the other choices as
    // 1-based numbers.
    QString activeName;
    // activeName carries the result from here to work; it is set anew for each workbook, so no
    // name is left over from the previous one.
    loop.choose = [this, active, &loop, &activeName](WorkbookBatch::XlsxBook &book) {
        if (!active)
            return loop.chooseSheets(book);
        activeName = book.doc->activeSheetName();
        if (!activeName.isEmpty())
            return Verdict::Go;
        emit workerWarning(
            QStringLiteral("【%1】未获取到活动工作表（普通模式下仅支持xlsx格式），跳过该文件").arg(book.name));
        return Verdict::Skip;
    };
    loop.checkChosen = [this, active](WorkbookBatch::XlsxBook &book) {
        if (active)
            return Verdict::Go;
        // chooseSheets leaves 0-based indexes, while keepRemovable and work expect 1-based
        // numbers: 0 and 2 become 1 and 3.
        for (int &index : book.chosen)
            ++index;
        return keepRemovable(this, book.chosen, book.sheetNames.size(), book.name) ? Verdict::Go : Verdict::Skip;
    };
    loop.work = [&loop, active, &activeName](WorkbookBatch::XlsxBook &book) {
        Xlsx::Document *document = book.doc->m_xlsx;
        if (active) {
            if (document && document->deleteSheet(activeName))
                return Verdict::Go;
            return loop.stop(activeDeleteFailure(book.name, activeName));
        }
        // book.sheetNames does not change while sheets go, so each number still leads to its own
        // name and the list needs no sorting. at() stays in range because keepRemovable has
        // dropped the numbers outside the workbook.
        for (const int number : qAsConst(book.chosen)) {
            const QString sheetName = book.sheetNames.at(number - 1);
            if (!document || !document->deleteSheet(sheetName))
                return loop.stop(deleteFailure(book.name, sheetName));
        }
        return Verdict::Go;
    };
    loop.run();
}
