/*
 * Hands the page's clicks and both workers' tasks to SplitPieces: an accepted dialog leads to
 * slotOnDialogAccept, which launches a worker slot, and that slot calls runXlsx or runCom with the
 * same ByRowCount mode.
 */
#include "tools/split/SplitSheetRow.h"

#include "tools/split/SplitPieces.h"

SplitSheetRow::SplitSheetRow(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    SplitPieces::setUpPage(this, splitInfo, 1);
}

void SplitSheetRow::slotOnPushButtonExportClicked()
{
    SplitPieces::startClicked(this, splitInfo, [this](const SplitInfo &accepted) { slotOnDialogAccept(accepted); });
}

void SplitSheetRow::slotOnDialogAccept(SplitInfo spInfo)
{
    const QString directory = SplitPieces::acceptSettings(this, splitInfo, spInfo);
    // Without a folder no worker is launched.
    if (directory.isEmpty())
        return;
    // launch gets the page and the folder but no settings, so acceptSettings has to come first
    // with splitInfo, which the page holds.
    SplitPieces::launch(this, &SplitSheetRow::signalToSplitSheetRow, &WorkerSplitSheetRowXlsx::slotToSplitSheetRow,
                        &WorkerSplitSheetRowCom::slotToSplitSheetRow, directory);
}

void WorkerSplitSheetRowXlsx::slotToSplitSheetRow(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                  SplitInfo splitInfo)
{
    SplitPieces::runXlsx(this, workBookList, directory, splitInfo, SplitPieces::ByRowCount);
}

void WorkerSplitSheetRowCom::slotToSplitSheetRow(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                 SplitInfo splitInfo)
{
    SplitPieces::runCom(this, workBookList, directory, splitInfo, SplitPieces::ByRowCount);
}
