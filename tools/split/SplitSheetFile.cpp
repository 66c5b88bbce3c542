/*
 * Hands the page's clicks, the accepted settings and both workers' jobs to the shared SplitPieces
 * steps. A click leads through startClicked to slotOnDialogAccept, and launch then gets the signal
 * together with both worker slots. The workers both pass ByPartCount and differ only in calling
 * runXlsx or runCom.
 */
#include "tools/split/SplitSheetFile.h"

#include "tools/split/SplitPieces.h"

SplitSheetFile::SplitSheetFile(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    SplitPieces::setUpPage(this, splitInfo, 2);
}

void SplitSheetFile::slotOnPushButtonExportClicked()
{
    SplitPieces::startClicked(this, splitInfo, [this](const SplitInfo &accepted) { slotOnDialogAccept(accepted); });
}

void SplitSheetFile::slotOnDialogAccept(SplitInfo spInfo)
{
    const QString directory = SplitPieces::acceptSettings(this, splitInfo, spInfo);
    // An empty directory ends the request before launch, so no worker starts; it is the only
    // result of acceptSettings tested here.
    if (directory.isEmpty())
        return;
    SplitPieces::launch(this, &SplitSheetFile::signalToSplitSheetFile, &WorkerSplitSheetFileXlsx::slotToSplitSheetFile,
                        &WorkerSplitSheetFileCom::slotToSplitSheetFile, directory);
}

void WorkerSplitSheetFileXlsx::slotToSplitSheetFile(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                  SplitInfo splitInfo)
{
    SplitPieces::runXlsx(this, workBookList, directory, splitInfo, SplitPieces::ByPartCount);
}

void WorkerSplitSheetFileCom::slotToSplitSheetFile(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                 SplitInfo splitInfo)
{
    SplitPieces::runCom(this, workBookList, directory, splitInfo, SplitPieces::ByPartCount);
}
