/*
 * Queues showing hidden rows or columns over a list of workbooks. The page starts with a default
 * rule, and the export button hands its filter and rule to the shared dialog helper, whose accept
 * call comes back to the page and starts one of two workers. Both workers set up a batch loop,
 * give it a callback for one sheet and run it. They differ in how a sheet is reached, through the
 * office suite or through the file itself.
 */
#include "tools/cells/ShowCell.h"

#include "tools/cells/RowTeamPage.h"
#include "tools/cells/RowTeamWork.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <xlsx_global.h>

using WorkbookBatch::Verdict;

ShowCell::ShowCell(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    RowTeamPage::startInCallMode(this);
    sheetFilter.type = SheetFilterType::ActiveSheet;
    set.action = QStringLiteral("取消隐藏");
    set.unit = QStringLiteral("行");
    set.posType = 1;
    // The opening rule spans row 1 to the last row a sheet can have, so accepting it unchanged
    // covers the whole sheet.
    set.positions = {RowTeam(1, Xlsx::MaxRows)};
    ExcelBaseList::getAboutList();
}

ShowCell::~ShowCell() = default;

void ShowCell::slotOnPushButtonExportClicked()
{
    RowTeamPage::startOrCancel(this, sheetFilter, set, &ShowCell::slotOnDialogAccept);
}

void ShowCell::slotOnDialogAccept(SheetFilterInfo filter, RowTeamRange range)
{
    RowTeamPage::acceptAndLaunch(this, filter, range, &ShowCell::signalToShowCell, &WorkerShowCellCom::slotToShowCell,
                                 &WorkerShowCellXlsx::slotToShowCell);
}

WorkerShowCellCom::WorkerShowCellCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerShowCellCom::slotToShowCell(QStringList filePathListImport, QStringList filePathListExport,
                                       QString directory, bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::Save;
    // The callback holds references to `set` and `loop`, both local to this slot, so it must not
    // be kept or called after the slot returns.
    loop.workOnSheet = [this, &set, &loop](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const auto located = RowTeamWork::locateCom(*this, sheet, book.name, set, RowTeamWork::NothingLocated::LogLine, loop);
        // The final false is the value written to "Hidden". The runs have to be located first,
        // since they are what this call works on.
        RowTeamWork::setHiddenCom(*this, sheet, located, set, false);
        return Verdict::Go;
    };
    loop.run();
}

WorkerShowCellXlsx::WorkerShowCellXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerShowCellXlsx::slotToShowCell(QStringList filePathListImport, QStringList filePathListExport,
                                        QString directory, bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.workOnSheet = [this, &set, &loop](WorkbookBatch::XlsxBook &book, int index) {
        const bool opened = RowTeamWork::setHiddenOnSheetXlsx(*this, book.doc, index, book.name, set,
                                                              loop, false);
        // A sheet that does not open ends the loop with Stop, whereas the call mode callback above
        // answers Go for every sheet.
        return opened ? Verdict::Go : Verdict::Stop;
    };
    loop.run();
}
