/*
 * Hides the chosen sheets in each listed workbook and writes the results to the export folder. The
 * export button leads to the sheet choice, which comes back in slotOnDialogAccept; from there the
 * files, the folder and the filter go to one of two workers, one driving Excel and one using the
 * document library. Each worker fills a WorkbookBatch loop with three callbacks and runs it: two
 * refuse a workbook with a warning, the third hides a single sheet. Both share the rule that a
 * workbook must keep at least one visible sheet, decided by hidesEverything on sheet numbers
 * counted from 1.
 */
#include "tools/sheets/HideSheet.h"

#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QSet>
#include <functional>

using WorkbookBatch::Verdict;

namespace {

// Excel's Visible value for an ordinarily hidden sheet; a shown one has -1 and a very hidden one
// 2.
constexpr int Hidden = 0;

QString fewShownWarning(const QString &name, int shown)
{
    // Both values go through a single arg call, which replaces them in one pass, so a "%2" inside
    // the file name is not taken for the second placeholder.
    return QStringLiteral("【%1】中只有%2个可见工作表，已跳过该文件").arg(name, QString::number(shown));
}

// A choice as long as the workbook, or one that takes every shown sheet, would leave nothing to show.
bool hidesEverything(const QVector<int> &chosenNumbers, int sheetCount, const std::function<bool(int)> &isShown)
{
    // Compares lengths, so the numbers have to be distinct: 1, 1, 2 would pass for all of a
    // three-sheet workbook.
    if (chosenNumbers.size() == sheetCount)
        return true;
    QSet<int> chosen;
    for (const int number : chosenNumbers)
        chosen.insert(number);
    // One shown sheet outside the choice is enough to go on. With four sheets of which sheet 2 is
    // hidden, choosing 1 and 3 leaves 4 in view and gives false; choosing 1, 3 and 4 gives true
    // although the choice is shorter than the workbook.
    for (int number = 1; number <= sheetCount; ++number) {
        if (isShown(number) && !chosen.contains(number))
            return false;
    }
    return true;
}

QString allHiddenWarning(const QString &name)
{
    return QStringLiteral("【%1】不能隐藏所有工作表，已跳过该文件").arg(name);
}

} // namespace

HideSheet::HideSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    sheetFilter.type = SheetFilterType::SheetName;
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::fixCallMode(this);
    ExcelBaseList::getAboutList();
}

HideSheet::~HideSheet() = default;

void HideSheet::slotOnPushButtonExportClicked()
{
    SheetToolPage::startOrCancel(this, QStringLiteral("隐藏每个文件中的哪些工作表？"), sheetFilter,
                                 &HideSheet::slotOnDialogAccept);
}

void HideSheet::slotOnDialogAccept(SheetFilterInfo filter)
{
    // Kept before the folder is asked for, so the choice is offered again by the next export even
    // when no folder was chosen and nothing ran.
    sheetFilter = filter;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // The slots of both workers take the same parameters, so the one signal serves either of them;
    // a parameter added to one has to be added to the other and to the signal.
    SheetToolPage::launch<WorkerHideSheetCom, WorkerHideSheetXlsx>(
        this, &HideSheet::signalToHideSheet, &WorkerHideSheetCom::slotToHideSheet,
        &WorkerHideSheetXlsx::slotToHideSheet, filePathList, exportList, directory, isCover, sheetFilter);
}

WorkerHideSheetCom::WorkerHideSheetCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerHideSheetCom::slotToHideSheet(QStringList filePathListImport, QStringList filePathListExport,
                                         QString directory, bool isCover, SheetFilterInfo sheetFilter)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::Save;
    loop.variation.passChartSheets = false; // a chart sheet is hidden like any other
    loop.preCheck = [this](WorkbookBatch::ComBook &book) {
        // Excel does not let the last visible sheet be hidden, so a workbook showing fewer than
        // two has none to give up and is passed over with a warning.
        const int shown = visibleSheetCount(book.sheets);
        if (shown >= 2)
            return Verdict::Go;
        emit workerWarning(fewShownWarning(book.name, shown));
        return Verdict::Skip;
    };
    loop.checkChosen = [this](WorkbookBatch::ComBook &book) {
        // Asks Excel for each sheet by its number and frees the object at once. A sheet that
        // cannot be fetched counts as not shown, so it is never relied on as the one that stays
        // visible; a very hidden one does not count either.
        const auto isShown = [&book](int number) {
            QAxObject *sheet = book.sheets->querySubObject("Item(int)", number);
            const bool shown = sheet && sheet->property("Visible").toInt() == -1;
            delete sheet;
            return shown;
        };
        if (!hidesEverything(book.chosen, book.sheetNames.size(), isShown))
            return Verdict::Go;
        emit workerWarning(allHiddenWarning(book.name));
        return Verdict::Skip;
    };
    loop.workOnSheet = [this](WorkbookBatch::ComBook &, QAxObject *sheet, int) {
        // An ordinarily hidden sheet needs no write. A very hidden one (2) does not match and is
        // set to 0 below, which makes it an ordinary hidden sheet.
        if (sheet->property("Visible").toInt() == Hidden)
            return Verdict::Go;
        if (!sheet->propertyWritable("Visible"))
            sheet->setPropertyWritable("Visible", true);
        setComProperty(sheet, "Visible", Hidden);
        return Verdict::Go;
    };
    loop.run();
}

WorkerHideSheetXlsx::WorkerHideSheetXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerHideSheetXlsx::slotToHideSheet(QStringList filePathListImport, QStringList filePathListExport,
                                          QString directory, bool isCover, SheetFilterInfo sheetFilter)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.passChartSheets = false;
    loop.preCheck = [this](WorkbookBatch::XlsxBook &book) {
        const int shown = book.doc->visibleSheetCount();
        if (shown >= 2)
            return Verdict::Go;
        emit workerWarning(fewShownWarning(book.name, shown));
        return Verdict::Skip;
    };
    loop.checkChosen = [this](WorkbookBatch::XlsxBook &book) {
        // The library's loop gives chosen sheets as indexes from 0, while hidesEverything counts
        // from 1. Indexes 0 and 2 become numbers 1 and 3, and isShown takes the 1 off again before
        // asking the document. Without the shift the wrong sheets would be checked and the last
        // one would never match.
        QVector<int> numbers;
        for (const int index : qAsConst(book.chosen))
            numbers.append(index + 1);
        const auto isShown = [&book](int number) { return book.doc->sheetVisible(number - 1); };
        if (!hidesEverything(numbers, book.sheetNames.size(), isShown))
            return Verdict::Go;
        emit workerWarning(allHiddenWarning(book.name));
        return Verdict::Skip;
    };
    loop.workOnSheet = [](WorkbookBatch::XlsxBook &book, int index) {
        // The sheet is looked up by its name. Where there is no m_xlsx or no such sheet, the
        // pointer is null and nothing is changed.
        Xlsx::AbstractSheet *sheet = book.doc->m_xlsx ? book.doc->m_xlsx->sheet(book.doc->sheetName(index)) : nullptr;
        if (sheet && !sheet->isHidden())
            sheet->setHidden(true);
        return Verdict::Go;
    };
    loop.run();
}
