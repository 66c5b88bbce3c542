#pragma once
// What the row-count split (SplitSheetRow), the part-count split (SplitSheetFile) and the column-count split
// (SplitSheetCol) share: the page set-up and start, and the task of each working mode. They differ only in how a
// sheet is cut (the Cut): grouping 1 makes groups of `partSize` lines (the last one shorter), grouping 2 makes
// `partCount` groups whose sizes differ by at most one; the lines are rows, or columns for the column-count split,
// whose head and tail are columns at the left and right and whose pieces keep every row of the range.
#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitPlan.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkBookInfo.h"
#include "workers/RowTeam.h"
#include "workers/Worker.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QString>
#include <QThread>
#include <functional>

class WorkerCom;

namespace SplitPieces {

struct Cut
{
    int grouping;
    bool columns;
};
constexpr Cut ByRowCount{1, false};
constexpr Cut ByPartCount{2, false};
constexpr Cut ByColumnCount{1, true};

// The page's presets, range button and help entries, for the settings mode `mode` (0 to 4).
void setUpPage(ExcelBaseSheet *page, SplitInfo &splitInfo, int mode);
// The start button: cancels a running task, or checks the list and opens the settings dialog for the page's first
// sheet; the accepted record reaches `onAccept` while the dialog is still open. In mode 0 the dialog shows the
// sheet's head through a document that lives as long as the dialog (splitInfo.excel, null again afterwards).
void startClicked(ExcelBaseSheet *page, SplitInfo &splitInfo, const std::function<void(const SplitInfo &)> &onAccept);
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

// The checks before a sheet is cut: a sheet whose head and tail lines cover it, or with too few data lines for
// the settings, is passed over with a warning and its lines count as done.
bool longEnough(Worker *worker, const SheetInfo &sheet, const SplitInfo &info, const Cut &cut);
// "【book】【sheet】总行数：r，总列数：c", the log line of a sheet about to be cut.
QString sizeLine(const QString &book, const SheetInfo &sheet);
// The groups of a sheet's data lines (logged by Worker::splitRowTeams).
QList<RowTeam> cutGroups(Worker *worker, const SheetInfo &sheet, const SplitInfo &info, const Cut &cut);
// The lines of the listed ranges, the task's total for the progress.
qint64 totalLines(const QList<WorkBookInfo *> &books, const Cut &cut);
// "行" or "列".
QString unitText(const Cut &cut);
// The block of the sheet's range between the lines first..last (its whole other extent), and where a block lands in
// a piece when it starts at line `at` there (from row 1, column 1 on the other axis).
Xlsx::CellRange lineBlock(const SheetInfo &sheet, const Cut &cut, int first, int last);
Xlsx::CellRange placedBlock(const Xlsx::CellRange &block, const Cut &cut, int at);
// "导出(第g组)表头(a行~b行)失败" for a block that could not be written.
QString blockFailure(const Xlsx::CellRange &block, const Cut &cut, int group, const QString &part);
// The plan of group `number` (from 1) of a cut sheet: its head, data and tail blocks, each with its failure and,
// when `logged`, its log line "(第g组)表头(A1:C1)写入(A1:C1)".
SplitPlan::Piece groupPiece(const SheetInfo &sheet, const SplitInfo &info, const Cut &cut, const RowTeam &group,
                            int number, bool logged);

// What a task of these splits keeps of its request: the settings, the cut and the lines of the listed ranges.
struct CutSettings
{
    CutSettings(const QList<WorkBookInfo *> &books, const SplitInfo &info, const Cut &cut)
        : info(info)
        , cut(cut)
        , lines(totalLines(books, cut))
    {
    }

    // Counts group `number` (from 1) as written, head and tail lines with the first group only, and reports the
    // progress.
    void countGroup(Worker *worker, const RowTeam &group, int number) const;

    SplitInfo info;
    Cut cut;
    qint64 lines;
};

// The tasks, run on the worker's thread.
void runXlsx(Worker *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
             const Cut &cut);
void runCom(WorkerCom *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
            const Cut &cut);

} // namespace SplitPieces
