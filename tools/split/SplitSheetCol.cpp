/*
 * Connects the page and its two workers to the shared split code in SplitPieces. A click opens the
 * settings, accepting them yields a folder, and the launch names one slot for each worker; both
 * slots pass the same ByColumnCount cut and differ only in calling runXlsx or runCom. The page
 * keeps nothing but the accepted settings.
 */
#include "tools/split/SplitSheetCol.h"

#include "tools/split/SplitPieces.h"

SplitSheetCol::SplitSheetCol(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    SplitPieces::setUpPage(this, splitInfo, 3);
}

void SplitSheetCol::slotOnPushButtonExportClicked()
{
    SplitPieces::startClicked(this, splitInfo, [this](const SplitInfo &accepted) { slotOnDialogAccept(accepted); });
}

void SplitSheetCol::slotOnDialogAccept(SplitInfo spInfo)
{
    // An empty result ends the start here, before a worker is involved.
    const QString directory = SplitPieces::acceptSettings(this, splitInfo, spInfo);
    if (directory.isEmpty())
        return;
    SplitPieces::launch(this, &SplitSheetCol::signalToSplitSheetCol, &WorkerSplitSheetColXlsx::slotToSplitSheetCol,
                        &WorkerSplitSheetColCom::slotToSplitSheetCol, directory);
}

void WorkerSplitSheetColXlsx::slotToSplitSheetCol(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                  SplitInfo splitInfo)
{
    SplitPieces::runXlsx(this, workBookList, directory, splitInfo, SplitPieces::ByColumnCount);
}

void WorkerSplitSheetColCom::slotToSplitSheetCol(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                 SplitInfo splitInfo)
{
    SplitPieces::runCom(this, workBookList, directory, splitInfo, SplitPieces::ByColumnCount);
}
