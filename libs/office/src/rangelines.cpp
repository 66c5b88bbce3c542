// What a range of whole rows or whole columns does as lines: hiding and showing them, inserting and deleting them.
#include "range.h"

#include "clipboard.h"

#include <sheetdoc_xls.h>
#include <xlsxlines.h>
#include <xlsxworksheet.h>

namespace Office {

namespace {

// Moves what the engine keeps about the cells of an xls file (formula and error positions) with inserted
// (count > 0) or deleted (count < 0) rows or columns from `first` on; the positions of deleted cells go.
void moveXlsMarks(QHash<const Xlsx::AbstractSheet *, QSet<qint64>> &marks, const Xlsx::AbstractSheet *sheet,
                  bool rows, int first, int count)
{
    const auto at = marks.find(sheet);
    if (at == marks.end() || at.value().isEmpty())
        return;
    QSet<qint64> moved;
    moved.reserve(at.value().size());
    for (const qint64 key : qAsConst(at.value())) {
        int row = int(key >> 16);
        int column = int(key & 0xFFFF);
        int &line = rows ? row : column;
        if (line >= first) {
            if (count < 0 && line < first - count)
                continue;
            line += count;
        }
        moved.insert(SheetDocXls::cellKey(row, column));
    }
    at.value() = moved;
}

} // namespace

void Range::linesMoved(bool rows, int first, int count)
{
    moveXlsMarks(m_book->xlsFormulas, m_sheet, rows, first, count);
    moveXlsMarks(m_book->xlsErrors, m_sheet, rows, first, count);
    if (m_book->xlsSheets.contains(m_sheet))
        m_book->xlsShifts[m_sheet].append({rows, first, count});
    // As in the suites, changing the lines of a sheet ends a pending copy from it.
    if (threadClipboard().sheet == m_sheet)
        threadClipboard().clear();
}

Range::Kind Range::lineKind() const
{
    const bool rows = wholeRows();
    const bool columns = wholeColumns();
    if (m_kind == Rows && rows)
        return Rows;
    if (m_kind == Columns && columns)
        return Columns;
    if (rows != columns)
        return rows ? Rows : Columns;
    return Cells;
}

Reply Range::hidden(const QVariantList &)
{
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return Reply::failed();
    const bool rows = kind == Rows;
    const int first = rows ? m_area.firstRow() : m_area.firstColumn();
    const int last = rows ? m_area.lastRow() : m_area.lastColumn();
    int hiddenLines = 0;
    for (int line = first; line <= last; ++line)
        hiddenLines += (rows ? m_sheet->isRowHidden(line) : m_sheet->isColumnHidden(line)) ? 1 : 0;
    if (hiddenLines == 0)
        return Reply(false);
    if (hiddenLines == last - first + 1)
        return Reply(true);
    return Reply(QVariant());
}

bool Range::setHidden(const QVariant &value)
{
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return false;
    int number = 0;
    bool hide = false;
    if (value.userType() == QMetaType::Bool)
        hide = value.toBool();
    else if (toInteger(value, number))
        hide = number != 0;
    else
        return false;
    if (kind == Rows)
        return m_sheet->setRowHidden(m_area.firstRow(), m_area.lastRow(), hide);
    return m_sheet->setColumnHidden(m_area.firstColumn(), m_area.lastColumn(), hide);
}

Reply Range::remove(const QVariantList &)
{
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return Reply::failed();
    const bool rows = kind == Rows;
    const int first = rows ? m_area.firstRow() : m_area.firstColumn();
    const int count = rows ? m_area.rowCount() : m_area.columnCount();
    if (!(rows ? Xlsx::removeRows(m_sheet, first, count) : Xlsx::removeColumns(m_sheet, first, count)))
        return Reply::failed();
    linesMoved(rows, first, -count);
    return Reply::done();
}

Reply Range::insert(const QVariantList &args)
{
    constexpr int ShiftDown = -4121;
    constexpr int ShiftRight = -4161;
    constexpr int FromLeftOrAbove = 0;
    constexpr int FromRightOrBelow = 1;
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return Reply::failed();
    int shift = 0;
    const QVariant &direction = argument(args, 0);
    if (direction.isValid() && (!toInteger(direction, shift) || (shift != ShiftDown && shift != ShiftRight)))
        return Reply::failed();
    int origin = FromLeftOrAbove;
    const QVariant &from = argument(args, 1);
    if (from.isValid() && (!toInteger(from, origin) || (origin != FromLeftOrAbove && origin != FromRightOrBelow)))
        return Reply::failed();
    const auto format = origin == FromRightOrBelow ? Xlsx::FormatOrigin::Next : Xlsx::FormatOrigin::Previous;
    // Whole rows always move down and whole columns right, whatever the direction asked.
    const bool rows = kind == Rows;
    const int first = rows ? m_area.firstRow() : m_area.firstColumn();
    const int count = rows ? m_area.rowCount() : m_area.columnCount();
    const bool done = rows ? Xlsx::insertRows(m_sheet, first, count, format)
                           : Xlsx::insertColumns(m_sheet, first, count, format);
    if (done)
        linesMoved(rows, first, count);
    return Reply(done);
}

} // namespace Office
