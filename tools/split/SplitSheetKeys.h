#pragma once
// The steps both splits by column values take for each listed sheet, in each working mode: the checks (too few rows
// for the head and tail rows, too few columns for the split columns), the split columns (by number or by title) and
// the groups of the data rows by their keys.
#include "tools/split/SplitFields.h"
#include "tools/split/SplitGroups.h"

class QAxObject;
class SheetDoc;
class Worker;
class WorkerCom;

namespace SplitGroups {

// What a task of a split by column values keeps of its request: the settings, the naming rule, the split columns
// found so far and the rows to write, for the progress.
struct KeySettings
{
    KeySettings(const QList<WorkBookInfo *> &books, const SplitInfo &info, NameType nameType);

    SplitInfo info;
    NameType nameType;
    SplitFields::SplitColumns columns;
    qint64 total;
};

enum class Outcome {
    Grouped,
    Skipped, // warned, the sheet's rows counted as done
    Failed,  // reported
};

// True for the first listed sheet of the first workbook, the one the settings showed.
bool firstOfTask(const QList<WorkBookInfo *> &books, const WorkBookInfo &book, const SheetInfo &sheet);

// Normal mode: the sheet is opened in `source` and its data rows grouped in the order their keys first occur.
// `unmatched` is the warning for a sheet whose titles are not all found.
Outcome groupSheet(Worker *worker, SplitFields::SplitColumns &columns, const SplitInfo &info, SheetDoc &source,
                   bool first, const SheetInfo &sheet, const QString &unmatched, QList<Group> &groups);

// Call mode: the sheet is taken from the input's sheet collection (into `taken`, which the caller deletes) and its
// data rows grouped, ordered by key. A key cell in a merged area takes the area's top-left text.
Outcome groupSheet(WorkerCom *worker, SplitFields::SplitColumns &columns, const SplitInfo &info, QAxObject *sheets,
                   const QString &base, bool first, const SheetInfo &sheet, const QString &unmatched,
                   QList<Group> &groups, QAxObject **taken);

} // namespace SplitGroups
