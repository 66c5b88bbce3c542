#pragma once
// What the row-count split (SplitSheetRow) and the part-count split (SplitSheetFile) share: the page set-up and
// start, and the task of each working mode. The two differ only in how the data rows of a sheet are cut into
// groups: grouping 1 makes groups of `partSize` rows (the last one shorter), grouping 2 makes `partCount` groups
// whose sizes differ by at most one.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitInfo.h"
#include "widgets/WorkBookInfo.h"
#include "workers/Worker.h"

#include <QList>
#include <QString>
#include <QThread>
#include <functional>

class WorkerCom;

namespace SplitPieces {

constexpr int ByRowCount = 1;
constexpr int ByPartCount = 2;

// The page's presets, range button and help entries.
void setUpPage(ExcelBaseSheet *page, SplitInfo &splitInfo, int mode);
// The start button: cancels a running task, or checks the list and opens the settings dialog for the page's first
// sheet; the accepted record reaches `onAccept` while the dialog is still open.
void startClicked(ExcelBaseSheet *page, const SplitInfo &splitInfo,
                  const std::function<void(const SplitInfo &)> &onAccept);
// Keeps the accepted settings and asks for the export folder; empty when cancelled (the settings stay).
QString acceptSettings(ExcelBaseSheet *page, SplitInfo &splitInfo, const SplitInfo &accepted);

using Request = void(const QList<WorkBookInfo *> *, QString, SplitInfo);

// Starts the task: the worker of the page's working mode on a thread of its own, then the request with the page's
// list, the folder and its settings. Only this task's worker receives the request.
template <class NormalWorker, class CallWorker, class Page>
void launch(Page *page, Request Page::*request, Request NormalWorker::*normalSlot, Request CallWorker::*callSlot,
            const QString &directory)
{
    page->launchTask(request, normalSlot, callSlot, &page->workBookList, directory, page->splitInfo);
}

// The walk over the listed sheets: workbooks in list order, each one's sheets in order, "工作表 n / total" for each
// sheet, the run flag tested before each workbook and each sheet. openBook runs before a workbook's sheets,
// closeBook after them, also after a failed sheet or a cancel. False after a failed step, which has reported.
using BookStep = std::function<bool(const WorkBookInfo &book)>;
using SheetStep = std::function<bool(const WorkBookInfo &book, const SheetInfo &sheet)>;
bool forEachSheet(Worker *worker, const QList<WorkBookInfo *> &books, const BookStep &openBook,
                  const SheetStep &eachSheet, const BookStep &closeBook);
// The paths of the listed workbooks.
QStringList inputPaths(const QList<WorkBookInfo *> &books);

// The checks before a sheet is cut into groups of `count` rows (grouping 1) or `count` groups: a sheet whose head
// and tail rows cover it, or with too few data rows, is passed over with a warning and its rows count as done.
bool longEnough(Worker *worker, const SheetInfo &sheet, const SplitInfo &info, int count);

// The tasks, run on the worker's thread.
void runXlsx(Worker *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
             int grouping);
void runCom(WorkerCom *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
            int grouping);

} // namespace SplitPieces
