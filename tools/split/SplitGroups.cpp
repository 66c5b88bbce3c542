/*
 * Sorts data rows into groups by the texts of their split columns and turns row lists into runs of
 * consecutive rows. The groups of one sheet can be gathered with those of others under a shared
 * key, their rows stored as runs. ColumnMerges supplies cell values in which the lower cells of a
 * vertical merge read as its top cell. The run functions rely on ascending rows, which is how the
 * grouping produces them.
 */
#include "tools/split/SplitGroups.h"

#include <SheetDoc.h>

#include <QHash>

#include <algorithm>

namespace SplitGroups {

QList<Group> groupRows(int first, int last, const QVector<int> &columns, const CellText &text)
{
    QList<Group> groups;
    // Maps a key to its index in groups, which stays right when appending moves the elements.
    // Groups thus keep the order in which their keys first appear.
    QHash<QStringList, int> found;
    QStringList key;
    for (int row = first; row <= last; ++row) {
        key.clear();
        for (const int column : columns)
            key.append(text(row, column));
        const auto at = found.constFind(key);
        if (at != found.constEnd()) {
            groups[at.value()].rows.append(row);
            continue;
        }
        found.insert(key, groups.size());
        groups.append(Group{key, {row}});
    }
    return groups;
}

void sortByKey(QList<Group> &groups)
{
    // Keys compare text by text as strings, not numbers, so "10" comes before "9".
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.key < b.key; });
}

void addSheetGroups(BookGroups &keys, const WorkBookInfo *book, int sheetIndex, const QString &sheetName,
                    const QList<Group> &groups)
{
    for (const Group &group : groups)
        keys[group.key].append(SheetRowsInfo{book, sheetIndex, sheetName, runsOf(group.rows)});
}

QList<SheetRowsInfo> inSheetOrder(QList<SheetRowsInfo> sheets)
{
    std::stable_sort(sheets.begin(), sheets.end(), [](const SheetRowsInfo &a, const SheetRowsInfo &b) {
        if (a.sheetIndex != b.sheetIndex)
            return a.sheetIndex < b.sheetIndex;
        // value(0) yields a default RowTeam for an entry without runs, where at(0) would be out of
        // range.
        return a.rowTeams.value(0).first < b.rowTeams.value(0).first;
    });
    return sheets;
}

QList<RowTeam> runsOf(const QVector<int> &rows)
{
    QList<RowTeam> runs;
    for (const int row : rows) {
        // Rows 2, 3, 4, 7 become the runs 2-4 and 7-7.
        if (!runs.isEmpty() && runs.last().last == row - 1)
            runs.last().last = row;
        else
            runs.append(RowTeam(row, row));
    }
    return runs;
}

QList<RowTeam> runsBetween(const QList<RowTeam> &kept, int first, int last)
{
    QList<RowTeam> gaps;
    // The first row not yet covered. For rows 2 to 10 with 4-5 and 8-8 kept, the gaps are 2-3, 6-7
    // and 9-10.
    int next = first;
    for (const RowTeam &run : kept) {
        if (run.first > next)
            gaps.append(RowTeam(next, qMin(run.first - 1, last)));
        // qMax keeps a run nested in an earlier one from moving the position back.
        next = qMax(next, run.last + 1);
    }
    if (next <= last)
        gaps.append(RowTeam(next, last));
    return gaps;
}

ColumnMerges::ColumnMerges(const SheetDoc &doc)
    : m_doc(doc)
{
    for (const Xlsx::CellRange &merged : doc.mergedCells()) {
        // Merges spanning several columns are left out, so cells under them keep their own value.
        if (merged.firstColumn() == merged.lastColumn() && merged.lastRow() > merged.firstRow())
            m_merges.append(merged);
    }
}

Xlsx::CellRange ColumnMerges::mergeBelowTop(int row, int column) const
{
    for (const Xlsx::CellRange &merged : m_merges) {
        // The top row is excluded because that cell holds the value itself.
        if (merged.firstColumn() == column && merged.firstRow() < row && row <= merged.lastRow())
            return merged;
    }
    return Xlsx::CellRange();
}

QVariant ColumnMerges::value(int row, int column) const
{
    const QVariant own = m_doc.read(row, column);
    // A cell with text of its own keeps it even inside a merge; only an empty one looks to the
    // top.
    if (m_merges.isEmpty() || !SheetDoc::valueText(own).isEmpty())
        return own;
    const Xlsx::CellRange merged = mergeBelowTop(row, column);
    return merged.isValid() ? m_doc.read(merged.firstRow(), column) : own;
}

QString ColumnMerges::text(int row, int column) const
{
    return SheetDoc::valueText(value(row, column));
}

} // namespace SplitGroups
