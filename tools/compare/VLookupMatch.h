#pragma once
// The row matching of both lookup tools: the keys of a row, their normalisation and comparison, the links found for
// one group of table-1 rows, and how table 1 is cut into groups compared on threads of their own.
#include "tools/compare/VLookupInfo.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class Worker;

namespace VLookup {

// The key texts of one row, one per condition in order: the cell of the column chosen for that table (1 or 2),
// as text; a cell outside the model gives an empty key.
QStringList collectKeys(const QAbstractItemModel *model, int row, int table, const VLookupInfo &info,
                        const bool &reverse);

// True when every condition holds for the two key lists, after both are normalised (blanks, symbols, excluded
// text, in that order).
bool compareKeys(QStringList keys1, QStringList keys2, const QList<OperType> &logics, const bool &reverse,
                 const bool &ignoreCase, const bool &ignoreSpace, const bool &ignoreLine, const bool &ignoreSymbols,
                 const QString &excludeChars);

// The links of table-1 rows firstRow..lastRow (an empty group when firstRow > lastRow): for each row ascending,
// its matching rows among the free rows of table 2, ascending, as {table-1 row, table-2 row} appended to linkTeam.
// First keeps one match, FirstMarkRed and SkipRow two, JoinAll and SumAll all. With accelerate a matched table-2 row
// leaves freeRows, which the groups of one run share under Worker::mutex. The reporter sends workerComplete(1)
// after every row and workerFinished with an empty text at the end; once its run flag is down (取消) it stops
// between rows and sends nothing more.
void compareGroup(Worker *reporter, const QAbstractItemModel *model1, const QAbstractItemModel *model2, int firstRow,
                  int lastRow, const VLookupInfo &info, QList<QList<int>> *linkTeam, QList<int> *freeRows);

// One group of table-1 rows, both ends included; empty when first > last.
struct RowGroup
{
    int first = 0;
    int last = -1;
};

// Table 1 of rows1 rows cut for `threads` hardware threads: 8 groups from 8 threads on, one per thread from 2 to
// 7, one group below that, and one group whatever the threads while both tables hold 5000 rows or fewer together.
// Groups past the end of the table are empty.
QList<RowGroup> compareGroups(int rows1, int rows2, int threads);

// The table-2 rows each table-1 row (0 .. rows1-1) matched, in the order of the links.
QVector<QVector<int>> matchesByRow(const QList<QList<int>> &links, int rows1);

// What one new cell of table 1 receives from the table-2 rows its row matched (valueOf gives the returned column's
// value of a table-2 row): nothing matched; the first match's value (First, or a single match in any mode), marked
// red for FirstMarkRed with several; the matches' texts joined (JoinAll); the sum of those that are numbers (SumAll,
// nothing when none is); nothing for SkipRow with several.
struct ReturnedValue
{
    enum Kind { NoMatch, Copied, CopiedRed, Computed, Unwritten };
    Kind kind = NoMatch;
    QVariant value;
    // The first matched table-2 row (its font goes with the value), -1 without a match.
    int firstMatch = -1;
    // The value is the text of an error value (a sum that overflowed gives #NUM!).
    bool error = false;
};
// `shownOf` gives the text a table-2 cell shows (what 引用拼接 joins; blank cells join nothing).
ReturnedValue returnedValue(const QVector<int> &matches, const VLookupInfo &info,
                            const std::function<QVariant(int row)> &valueOf,
                            const std::function<QString(int row)> &shownOf);

// The number format a new cell takes with its value: that of the first matched table-2 cell (GridStore's
// NumberFormatRole) for a copied value or a sum of numbers, so a date stays a date and ¥ stays ¥; for a date
// without one, the format a table shows it in. Empty for joined texts and where there is nothing to carry.
QString returnedFormat(const ReturnedValue &returned, const QAbstractItemModel *model2, int column);

// The hardware threads the pages plan for (QThread::idealThreadCount unless a test says otherwise).
int threadCount();

namespace TestSeam {
// When set, the thread count the pages plan for.
extern int threads;
// When set, called by every compare before each table-1 row (tests slow a run down or make it throw).
extern std::function<void(int row)> beforeRow;
// The same for the loading of a table (data row, 0 for the row under the titles) and the write-back of table 1.
extern std::function<void(int row)> beforeLoadRow;
extern std::function<void(int row)> beforeWriteRow;
} // namespace TestSeam

} // namespace VLookup
