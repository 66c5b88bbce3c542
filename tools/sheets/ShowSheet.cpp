/*
 * Makes hidden sheets visible again in a list of workbooks. The page asks for the sheets, stores
 * the accepted choice, asks for the export folder and launches a worker. Each worker gives the
 * batch loop two callbacks: a check that skips workbooks with nothing hidden, and a step that
 * shows one chosen sheet.
 */
#include "tools/sheets/ShowSheet.h"

#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>

#include <QAxObject>

using WorkbookBatch::Verdict;

namespace {

// Excel's value for a visible sheet; hidden is 0 and very hidden is 2, so both count as not shown.
constexpr int Shown = -1;

QString nothingHiddenWarning(const QString &name)
{
    return QStringLiteral("【%1】中所有工作表都未隐藏，已跳过该文件").arg(name);
}

} // namespace

ShowSheet::ShowSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    // The dialog is preset with this filter, so the first one opens on all sheets.
    sheetFilter.type = SheetFilterType::AllSheets;
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::fixCallMode(this);
    ExcelBaseList::getAboutList();
}

ShowSheet::~ShowSheet() = default;

void ShowSheet::slotOnPushButtonExportClicked()
{
    SheetToolPage::startOrCancel(this, QStringLiteral("取消隐藏每个文件中的哪些工作表？"), sheetFilter,
                                 &ShowSheet::slotOnDialogAccept);
}

void ShowSheet::slotOnDialogAccept(SheetFilterInfo filter)
{
    // Stored before the folder choice, so the selection is remembered even if the user cancels
    // there.
    sheetFilter = filter;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    SheetToolPage::launch<WorkerShowSheetCom, WorkerShowSheetXlsx>(
        this, &ShowSheet::signalToShowSheet, &WorkerShowSheetCom::slotToShowSheet,
        &WorkerShowSheetXlsx::slotToShowSheet, filePathList, exportList, directory, isCover, sheetFilter);
}

WorkerShowSheetCom::WorkerShowSheetCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerShowSheetCom::slotToShowSheet(QStringList filePathListImport, QStringList filePathListExport,
                                         QString directory, bool isCover, SheetFilterInfo sheetFilter)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    loop.variation.passChartSheets = false; // a chart sheet is shown like any other
    loop.variation.activateFirstChosen = true;
    loop.preCheck = [this](WorkbookBatch::ComBook &book) {
        // Equal counts mean nothing is hidden: 5 sheets with 5 visible skips the file, 5 with 4
        // goes on. The check covers the whole workbook, not just the chosen sheets.
        if (book.sheets->property("Count").toInt() != visibleSheetCount(book.sheets))
            return Verdict::Go;
        emit workerWarning(nothingHiddenWarning(book.name));
        return Verdict::Skip;
    };
    loop.workOnSheet = [this](WorkbookBatch::ComBook &, QAxObject *sheet, int) {
        // Sheets already visible are left unwritten and still count as done.
        if (sheet->property("Visible").toInt() == Shown)
            return Verdict::Go;
        // The COM wrapper keeps a writable flag per property; it is switched on first so that the
        // write below is not blocked.
        if (!sheet->propertyWritable("Visible"))
            sheet->setPropertyWritable("Visible", true);
        setComProperty(sheet, "Visible", Shown);
        return Verdict::Go;
    };
    loop.run();
}

WorkerShowSheetXlsx::WorkerShowSheetXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerShowSheetXlsx::slotToShowSheet(QStringList filePathListImport, QStringList filePathListExport,
                                          QString directory, bool isCover, SheetFilterInfo sheetFilter)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.passChartSheets = false;
    loop.variation.activateFirstChosen = true;
    loop.preCheck = [this](WorkbookBatch::XlsxBook &book) {
        if (book.doc->visibleSheetCount() != book.doc->sheetCount())
            return Verdict::Go;
        emit workerWarning(nothingHiddenWarning(book.name));
        return Verdict::Skip;
    };
    loop.workOnSheet = [](WorkbookBatch::XlsxBook &book, int index) {
        // The index is resolved to a name and the name to a sheet object. The pointer is null
        // without a document or a matching sheet, and such a sheet is passed over without stopping
        // the task.
        Xlsx::AbstractSheet *sheet = book.doc->m_xlsx ? book.doc->m_xlsx->sheet(book.doc->sheetName(index)) : nullptr;
        if (sheet && !sheet->isVisible())
            sheet->setVisible(true);
        return Verdict::Go;
    };
    loop.run();
}
