/*
 * Copies numbers, booleans, shared strings and blanks of a range directly between the cell records
 * of two worksheets. There are two routes: copyPlainCells appends rows to a target that is still
 * empty, while pastePlainValues overwrites values where the target already has cells in the same
 * places. Both convert a record through copyValue and keep a table of string indexes for the
 * length of one call, so a repeated text is looked up once. Formats travel only by the first
 * route; the second leaves the target's styles alone. Both need rows, and the cells within them,
 * sorted by number.
 */
#include "xlsxplaincopy.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Xlsx {

namespace {

// What a source style becomes in the target: its record there, or none; and whether it formats dates.
struct StyleCopy {
    // Set once the style has been asked for, so that an invalid format is remembered too and not
    // requested again for each cell.
    bool known = false;
    bool valid = false;
    bool date = false;
    quint32 xf = 0;
};

// A formula cell that holds a number, string or boolean passes as well: copyPlainCells carries no
// flags over, so the target gets the result as a constant.
bool plainCell(const CellRecord &c)
{
    switch (c.kind) {
    case CellKind::Number:
    case CellKind::SharedString:
    case CellKind::Boolean:
        return true;
    case CellKind::Blank:
        return !(c.flags & CellRecord::HasFormula); // a formula without its result is computed by the caller
    case CellKind::Error:
    case CellKind::Text:
        return false;
    }
    return false;
}

// The value a common cell stores where it is copied: a number (a date moved into the target's date system), a
// boolean, or the target's index of its text, asked once per source string (`strings`: -2 not asked yet, -1 an
// empty text, which leaves the cell blank).
void copyValue(const CellRecord &from, CellRecord &to, bool date, const WorkbookData &fromBook, WorkbookData &toBook,
               std::vector<qint64> &strings)
{
    switch (from.kind) {
    case CellKind::Number:
        to.kind = CellKind::Number;
        // The two date systems start 1462 days apart, so 43831 in the 1900 system becomes 42369 in
        // the 1904 one. Numbers that are not dates must keep their value.
        to.number = date && fromBook.date1904 != toBook.date1904
            ? Workbook::serialInDateSystem(from.number, fromBook.date1904, toBook.date1904)
            : from.number;
        break;
    case CellKind::Boolean:
        to.kind = CellKind::Boolean;
        to.number = from.number != 0 ? 1 : 0;
        break;
    case CellKind::SharedString: {
        qint64 index = -1;
        // An index beyond the source's table leaves `to` as it came in, the same outcome as an
        // empty text.
        if (from.index < strings.size()) {
            qint64 &known = strings[from.index];
            if (known == -2) {
                const QString text = fromBook.strings.text(int(from.index));
                known = text.isEmpty() ? -1 : toBook.strings.add(text);
            }
            index = known;
        }
        if (index >= 0) {
            to.kind = CellKind::SharedString;
            to.index = quint32(index);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

bool plainCopyTarget(const Worksheet &target)
{
    const auto &to = *static_cast<const WorksheetData *>(SheetAccess::data(&target));
    return to.rows.empty() && to.columns.empty() && !to.streamed.firstRow && !to.streaming;
}

// Returns false when the target is not empty or when `otherRow` refuses a row; rows appended
// before that refusal stay in the target. An invalid range copies nothing and counts as success.
// `otherRow` gets the source row number, before the shift, and takes over the whole row.
bool copyPlainCells(const Worksheet &source, Worksheet &target, const CellRange &range, int rowShift,
                    int columnShift, const std::function<Format(int row, int column)> &formatFor,
                    const std::function<bool(int row)> &otherRow, bool keepBlanks)
{
    const auto &from = *static_cast<const WorksheetData *>(SheetAccess::data(&source));
    auto &to = *static_cast<WorksheetData *>(SheetAccess::data(&target));
    if (!plainCopyTarget(target))
        return false;
    if (!range.isValid())
        return true;
    const WorkbookData &fromBook = *from.workbook;
    WorkbookData &toBook = *to.workbook;
    std::vector<StyleCopy> styles(size_t(qMax(fromBook.styles.xfCount(), 1)));
    // The target's index of each source string: -2 not asked yet, -1 an empty text.
    std::vector<qint64> strings(size_t(fromBook.strings.size()), -2);
    // `formatFor` is asked at the first cell met with a style, and its answer then serves all
    // later cells of that style. The returned reference holds only until the next call, because
    // growing the vector may move its elements.
    const auto styleOf = [&](quint32 style, int row, int column) -> const StyleCopy & {
        if (style >= styles.size())
            styles.resize(size_t(style) + 1);
        StyleCopy &copy = styles[style];
        if (!copy.known) {
            const Format format = formatFor(row, column);
            copy.known = true;
            copy.valid = format.isValid();
            copy.xf = copy.valid ? quint32(toBook.styles.xfFor(format)) : 0;
            // Read from the source style, not from the new format, since it tells what the stored
            // source number means.
            copy.date = fromBook.styles.format(int(style)).isDateTimeFormat();
        }
        return copy;
    };
    const auto inRange = [&](const CellRecord &c) {
        return c.column >= range.firstColumn() && c.column <= range.lastColumn();
    };

    // Both searches are binary. The second starts at the first's result, so `end` never lies
    // before `row` and the subtraction below cannot go negative.
    auto row = std::lower_bound(from.rows.begin(), from.rows.end(), range.firstRow(),
                                [](const RowRecord &r, int wanted) { return r.row < wanted; });
    const auto end = std::upper_bound(row, from.rows.end(), range.lastRow(),
                                      [](int wanted, const RowRecord &r) { return wanted < r.row; });
    to.rows.reserve(size_t(end - row));
    // Zero means that no row has been copied yet; INT_MAX lets the first copied column win the
    // minimum.
    int firstRow = 0, lastRow = 0, firstColumn = INT_MAX, lastColumn = 0;
    for (; row != end; ++row) {
        const auto cells = std::find_if(row->cells.begin(), row->cells.end(), inRange);
        if (cells == row->cells.end())
            continue;
        // A single cell in range that is not plain sends the whole row to `otherRow`; cells
        // outside the columns have no say.
        if (!std::all_of(cells, row->cells.end(), [&](const CellRecord &c) { return !inRange(c) || plainCell(c); })) {
            if (!otherRow(row->row))
                return false;
            continue;
        }
        RowRecord line;
        line.row = row->row + rowShift;
        line.cells.reserve(size_t(row->cells.end() - cells));
        for (auto c = cells; c != row->cells.end() && c->column <= range.lastColumn(); ++c) {
            const StyleCopy &style = styleOf(c->style, row->row, c->column);
            CellRecord cell;
            cell.column = quint16(c->column + columnShift);
            cell.style = style.xf;
            copyValue(*c, cell, style.date, fromBook, toBook, strings);
            // Tested after the conversion, so a string cell with empty text is dropped like a true
            // blank, unless it has a valid format or the caller keeps blanks.
            if (cell.kind == CellKind::Blank && !style.valid && !keepBlanks)
                continue;
            line.cells.push_back(cell);
        }
        if (line.cells.empty())
            continue;
        firstRow = firstRow ? firstRow : line.row;
        lastRow = line.row;
        // Cells are appended in column order, so the front and back ones bound the line.
        firstColumn = qMin<int>(firstColumn, line.cells.front().column);
        lastColumn = qMax<int>(lastColumn, line.cells.back().column);
        if (!to.rows.empty() && to.rows.back().row > line.row) // cannot happen: rows are copied in order
            return false;
        to.rows.push_back(std::move(line));
    }
    to.extents.forget();
    // One block around all copied rows is reported: source rows 2 and 5 shifted by 10 give rows 12
    // to 15, gaps included.
    if (firstRow)
        to.noteChange(CellRange(firstRow, firstColumn, lastRow, lastColumn));
    return true;
}

// Replaces values only, and only if the target's cells in the shifted range match the source's one
// for one. The checks finish before the first write, so false means an untouched target; true may
// also mean that all values were already equal.
bool pastePlainValues(const Worksheet &source, Worksheet &target, const CellRange &range, int rowShift,
                      int columnShift)
{
    const auto &from = *static_cast<const WorksheetData *>(SheetAccess::data(&source));
    auto &to = *static_cast<WorksheetData *>(SheetAccess::data(&target));
    if (&from == &to || !range.isValid() || to.coveringFormulas > 0 || to.streamed.firstRow || to.streaming)
        return false;
    // Generic over the row list, so the source yields read-only iterators and the target writable
    // ones. The shift moves the bounds: rows 1 to 3 with a shift of 10 select 11 to 13.
    const auto rowsIn = [&range](auto &rows, int shift) {
        const auto first = std::lower_bound(rows.begin(), rows.end(), range.firstRow() + shift,
                                            [](const RowRecord &r, int wanted) { return r.row < wanted; });
        const auto last = std::upper_bound(first, rows.end(), range.lastRow() + shift,
                                           [](int wanted, const RowRecord &r) { return wanted < r.row; });
        return std::make_pair(first, last);
    };
    const auto columnsIn = [&range](auto &row, int shift) {
        const auto first = std::lower_bound(row.cells.begin(), row.cells.end(), range.firstColumn() + shift,
                                            [](const CellRecord &c, int wanted) { return c.column < wanted; });
        auto last = first;
        while (last != row.cells.end() && last->column <= range.lastColumn() + shift)
            ++last;
        return std::make_pair(first, last);
    };
    const auto fromRows = rowsIn(from.rows, 0);
    auto toRows = rowsIn(to.rows, rowShift);
    // Stricter than plainCell: a formula is refused here even when it has a result.
    const auto plain = [](const CellRecord &c) {
        return !(c.flags & CellRecord::HasFormula)
            && (c.kind == CellKind::Number || c.kind == CellKind::SharedString || c.kind == CellKind::Boolean
                || c.kind == CellKind::Blank);
    };
    // First whether it applies: the same cells on both sides, none a formula, every source cell a common one.
    // Nothing is changed otherwise.
    {
        // Walks both sides in step, passing over rows without cells in the columns. With source
        // cells in rows 1 and 3 and a shift of 10, the target needs cells in 11 and 13; one in row
        // 12 ends the attempt.
        auto t = toRows.first;
        for (auto f = fromRows.first; f != fromRows.second; ++f) {
            const auto cells = columnsIn(*f, 0);
            if (cells.first == cells.second)
                continue;
            while (t != toRows.second && columnsIn(*t, columnShift).first == columnsIn(*t, columnShift).second)
                ++t;
            if (t == toRows.second || t->row != f->row + rowShift)
                return false;
            const auto landed = columnsIn(*t, columnShift);
            if (landed.second - landed.first != cells.second - cells.first)
                return false;
            auto d = landed.first;
            for (auto c = cells.first; c != cells.second; ++c, ++d)
                if (!plain(*c) || (d->flags & CellRecord::HasFormula) || d->column != c->column + columnShift)
                    return false;
            ++t;
        }
        // Target rows left over with cells in range have no source counterpart, so their old
        // values would survive the paste.
        while (t != toRows.second && columnsIn(*t, columnShift).first == columnsIn(*t, columnShift).second)
            ++t;
        if (t != toRows.second)
            return false;
    }
    const WorkbookData &fromBook = *from.workbook;
    WorkbookData &toBook = *to.workbook;
    std::vector<qint64> strings(size_t(fromBook.strings.size()), -2);
    std::vector<qint8> dates; // by source style: -1 not asked yet
    bool changed = false;
    auto t = toRows.first;
    for (auto f = fromRows.first; f != fromRows.second; ++f) {
        const auto cells = columnsIn(*f, 0);
        if (cells.first == cells.second)
            continue;
        // Needs no end test, because the pass above proved that the matching row exists.
        while (t->row != f->row + rowShift)
            ++t;
        auto d = columnsIn(*t, columnShift).first;
        for (auto c = cells.first; c != cells.second; ++c, ++d) {
            if (c->kind == CellKind::Number && c->style >= dates.size())
                dates.resize(size_t(c->style) + 1, -1);
            if (c->kind == CellKind::Number && dates[c->style] < 0)
                dates[c->style] = fromBook.styles.format(int(c->style)).isDateTimeFormat() ? 1 : 0;
            // Starts out blank, so a blank source cell clears the target's value.
            CellRecord value;
            copyValue(*c, value, c->kind == CellKind::Number && dates[c->style] > 0, fromBook, toBook, strings);
            // A cell that already holds the value is left as it is.
            if (d->kind == value.kind && d->number == value.number && d->index == value.index
                && !(d->flags & CellRecord::HasExtra))
                continue;
            // The extra is stored outside the record, under the cell's key, and must go while the
            // flag still tells that it exists.
            if (d->flags & CellRecord::HasExtra)
                to.cellExtras.remove(WorksheetData::key(t->row, d->column));
            // `style` is not assigned, so the cell keeps the target's format.
            d->flags = 0;
            d->kind = value.kind;
            d->number = value.number;
            d->index = value.index;
            to.noteChange(CellRange(t->row, d->column, t->row, d->column));
            changed = true;
        }
        ++t;
    }
    if (changed)
        to.extents.forget();
    return true;
}

} // namespace Xlsx
