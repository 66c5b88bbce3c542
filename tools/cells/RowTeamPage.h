#pragma once
// The file-list pages of the tools that act on located rows or columns: the start button that cancels a running
// task or opens the row and column range dialog preset with the page's last choices.
#include "Base/ExcelBaseList.h"
#include "workers/RowTeamRange.h"
#include "dialogs/RowTeamRangeDialog.h"
#include "tools/sheets/SheetToolPage.h"

#include <QDebug>

namespace RowTeamPage {

// Call mode to start with, which the user may switch, and the suffixes "xlsx" and "xls".
void startInCallMode(ExcelBaseList *page);

// "取消" cancels the running task; otherwise the inputs are checked and the dialog asks, preset with the page's
// choices; its accepted records go to the page's `accept` slot.
template <typename Page>
void startOrCancel(Page *page, const SheetFilterInfo &sheetFilter, const RowTeamRange &set,
                   void (Page::*accept)(SheetFilterInfo, RowTeamRange))
{
    if (!SheetToolPage::cancelOrCheck(page))
        return;
    auto *dialog = new RowTeamRangeDialog(sheetFilter, set, page);
    QObject::connect(dialog, &RowTeamRangeDialog::signalOnDialogAccept, page, accept);
    dialog->exec();
    dialog->deleteLater();
}

// The accepted choices become the page's (also when the task then does not start); normal mode refuses the active
// sheet of xls inputs; then the export folder is asked and the worker of the page's mode gets the task.
template <typename ComWorker, typename XlsxWorker, typename Page>
void acceptAndLaunch(Page *page, const SheetFilterInfo &sheetFilter, const RowTeamRange &set,
                     void (Page::*request)(QStringList, QStringList, QString, bool, SheetFilterInfo, RowTeamRange),
                     void (ComWorker::*comSlot)(QStringList, QStringList, QString, bool, SheetFilterInfo, RowTeamRange),
                     void (XlsxWorker::*xlsxSlot)(QStringList, QStringList, QString, bool, SheetFilterInfo, RowTeamRange))
{
    page->sheetFilter = sheetFilter;
    page->set = set;
    qDebug().noquote() << set.toString();
    if (SheetToolPage::refusesXlsActiveSheet(page, sheetFilter.type))
        return;
    QString directory;
    QStringList exportList;
    if (!page->chooseExportFolder(directory, exportList))
        return;
    SheetToolPage::launch<ComWorker, XlsxWorker>(page, request, comSlot, xlsxSlot, page->filePathList, exportList,
                                                 directory, page->isCover, page->sheetFilter, page->set);
}

} // namespace RowTeamPage
