#pragma once
// The groups of the splits by column values, in both working modes: every data row of a sheet goes to the group of
// its key (the texts of its split columns), and a group is kept as its row numbers or as runs of consecutive rows.
// Also the runs a trimmed copy deletes, and how a key text is read from a workbook opened through SheetDoc.
#include "workers/RowTeam.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class SheetDoc;
struct WorkBookInfo;

namespace SplitGroups {

struct Group
{
    QStringList key;
    QVector<int> rows; // ascending
};

// One input sheet's share of a key of the multi-sheet split: the sheet and its data rows of that key.
struct SheetRowsInfo
{
    const WorkBookInfo *workBook = nullptr;
    int sheetIndex = 0;
    QString sheetName;
    QList<RowTeam> rowTeams;
};

// The keys of one workbook over all its split sheets, ascending, each with the sheets holding rows of it.
using BookGroups = QMap<QStringList, QList<SheetRowsInfo>>;
// Adds a sheet's groups to the workbook's keys.
void addSheetGroups(BookGroups &keys, const WorkBookInfo *book, int sheetIndex, const QString &sheetName,
                    const QList<Group> &groups);
// A key's sheets in the workbook's order.
QList<SheetRowsInfo> inSheetOrder(QList<SheetRowsInfo> sheets);

// The text of the cell at (row, column).
using CellText = std::function<QString(int row, int column)>;

// The groups of the data rows first..last by the texts of `columns`, in the order their keys first occur. Keys
// compare text by text, exactly.
QList<Group> groupRows(int first, int last, const QVector<int> &columns, const CellText &text);
// The groups ordered by their keys, text by text in column order, each text by its UTF-16 code units.
void sortByKey(QList<Group> &groups);

// Ascending rows as runs of consecutive rows.
QList<RowTeam> runsOf(const QVector<int> &rows);
// The runs of the rows first..last that are not in `kept` (ascending runs inside first..last).
QList<RowTeam> runsBetween(const QList<RowTeam> &kept, int first, int last);

// The key text of a cell of the open sheet of a SheetDoc: the cell's own text, or, for an empty cell inside a
// merged range exactly one column wide, the text of the range's top cell.
class ColumnMerges
{
public:
    explicit ColumnMerges(const SheetDoc &doc);
    // The value the cell shows: its own, or the top value of its one-column merge when it is empty.
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // The top cell of the one-column merge holding (row, column) below its top; invalid when there is none.
    Xlsx::CellRange mergeBelowTop(int row, int column) const;

private:
    const SheetDoc &m_doc;
    QList<Xlsx::CellRange> m_merges; // one column wide, more than one row high
};

} // namespace SplitGroups
