/*
 * Hands one hiding task to either of two workers, one driving the office suite through COM
 * objects, the other editing xlsx documents directly. A click on export goes to startOrCancel
 * together with slotOnDialogAccept, and that slot passes the accepted choices, one signal and both
 * worker slots to acceptAndLaunch. Each worker then gives a batch loop the file lists and the
 * sheet filter, sets a callback for the single sheet, and calls run() last, since the loop needs
 * the callback by then.
 */
#include "tools/cells/HideCell.h"

#include "tools/cells/RowTeamPage.h"
#include "tools/cells/RowTeamWork.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>

using WorkbookBatch::Verdict;

HideCell::HideCell(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    RowTeamPage::startInCallMode(this);
    sheetFilter.type = SheetFilterType::ActiveSheet;
    set.action = QStringLiteral("隐藏");
    set.unit = QStringLiteral("行");
    set.posType = 1;
    ExcelBaseList::getAboutList();
}

HideCell::~HideCell() = default;

void HideCell::slotOnPushButtonExportClicked()
{
    RowTeamPage::startOrCancel(this, sheetFilter, set, &HideCell::slotOnDialogAccept);
}

void HideCell::slotOnDialogAccept(SheetFilterInfo filter, RowTeamRange range)
{
    // Both worker slots share the one signal, so all three must keep the same six parameters in
    // the same order.
    RowTeamPage::acceptAndLaunch(this, filter, range, &HideCell::signalToHideCell, &WorkerHideCellCom::slotToHideCell,
                                 &WorkerHideCellXlsx::slotToHideCell);
}

WorkerHideCellCom::WorkerHideCellCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerHideCellCom::slotToHideCell(QStringList filePathListImport, QStringList filePathListExport,
                                       QString directory, bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    // The callback holds references to `set` and `loop`, which live only as long as this slot, so
    // it must not be called after run() has returned.
    loop.workOnSheet = [this, &set, &loop](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const auto located = RowTeamWork::locateCom(*this, sheet, book.name, set, RowTeamWork::NothingLocated::Warning, loop);
        RowTeamWork::setHiddenCom(*this, sheet, located, set, true);
        return Verdict::Go;
    };
    loop.run();
}

WorkerHideCellXlsx::WorkerHideCellXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerHideCellXlsx::slotToHideCell(QStringList filePathListImport, QStringList filePathListExport,
                                        QString directory, bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.workOnSheet = [this, &set, &loop](WorkbookBatch::XlsxBook &book, int index) {
        // Locating and hiding are one call here, and a false result answers Stop; the COM callback
        // answers Go for each sheet.
        const bool opened = RowTeamWork::setHiddenOnSheetXlsx(*this, book.doc, index, book.name, set,
                                                              loop, true);
        return opened ? Verdict::Go : Verdict::Stop;
    };
    loop.run();
}
