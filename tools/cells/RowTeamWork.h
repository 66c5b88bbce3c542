#pragma once
// What the tools that act on located rows or columns share, sheet by sheet: the sheet's name and used size, the
// blank-sheet and nothing-located notices, the runs of the rule, the office range of a run and the log line of a
// finished run. Hiding, showing and deleting rows and columns are built on it.
#include "workers/RowTeamRange.h"
#include "workers/RowTeam.h"

#include <QList>
#include <QString>
#include <functional>

class QAxObject;
class SheetDoc;
class Worker;
class WorkerCom;
namespace WorkbookBatch {
class LoopBase;
}

namespace RowTeamWork {

// How a sheet where the rule locates nothing is reported.
enum class NothingLocated { Warning, LogLine };

// One chosen sheet: its name and the runs of the rule, in the locate rule's order.
struct LocatedSheet
{
    QString sheetName;
    QList<RowTeam> runs;
};

// Call mode: the sheet's "Name", its used size (without the trailing-blank scan) and the runs located in it. A
// blank sheet and a sheet without runs are reported and give no runs; a blank one is passed (LoopBase::passSheet).
LocatedSheet locateCom(WorkerCom &worker, QAxObject *sheet, const QString &fileName, const RowTeamRange &set,
                       NothingLocated nothing, WorkbookBatch::LoopBase &loop);

// Normal mode: the same for the sheet at `index` of the document, which is opened for it. False when the sheet
// could not be opened (the loop stopped with the error, unless the document has reported one already).
bool locateXlsx(Worker &worker, SheetDoc *doc, int index, const QString &fileName, const RowTeamRange &set,
                NothingLocated nothing, WorkbookBatch::LoopBase &loop, LocatedSheet &located);

// The sheet's whole rows ("Rows(const QString&)" with "3:7") or whole columns ("Columns(const QString&)" with
// "C:E") of a run; null when the unit is neither or the suite gives no range. The caller deletes it.
QAxObject *lineRange(QAxObject *sheet, const RowTeam &run, const QString &unit);

// "【Sheet1】隐藏第 3-7 行成功": the run in numbers, for columns too.
QString doneLine(const QString &sheetName, const RowTeamRange &set, const RowTeam &run);

// Call mode: `act` on the range of each located run (from the last run to the first with `lastFirst`), each
// followed by its log line. A run the suite gives no range for is passed over silently; with `reportRefusal`, a
// run whose `act` answers false gets the warning "【Sheet1】删除第 6 行失败" instead of its log line.
void eachRunCom(Worker &worker, QAxObject *sheet, const LocatedSheet &located, const RowTeamRange &set,
                bool lastFirst, bool reportRefusal, const std::function<bool(QAxObject *range)> &act);

// Call mode: "Hidden" written on the whole rows or columns of each located run, each followed by its log line.
void setHiddenCom(WorkerCom &worker, QAxObject *sheet, const LocatedSheet &located, const RowTeamRange &set,
                  bool hidden);

// Normal mode: the sheet at `index` opened, its runs located (nothing located is a warning) and each run hidden or
// shown, followed by its log line. False when the sheet could not be opened.
bool setHiddenOnSheetXlsx(Worker &worker, SheetDoc *doc, int index, const QString &fileName, const RowTeamRange &set,
                          WorkbookBatch::LoopBase &loop, bool hidden);

} // namespace RowTeamWork
