// What a range of whole rows or whole columns does as lines: hiding and showing them, inserting and deleting them.
#include "range.h"

#include "clipboard.h"

#include <sheetdoc_xls.h>
#include <xlsxlines.h>
#include <xlsxworksheet.h>

#include <algorithm>

namespace Office {

namespace {

// Moves what the engine keeps about the cells of an xls file (formula and error positions) with inserted or
// deleted rows or columns: `moved` gives a line's new number, 0 for a deleted line, whose positions go.
template<typename Moved>
void moveXlsMarks(QHash<const Xlsx::AbstractSheet *, QSet<qint64>> &marks, const Xlsx::AbstractSheet *sheet,
                  bool rows, const Moved &moved)
{
    // Looking the sheet up with find, not with the index operator, keeps a sheet without marks
    // from gaining an empty entry.
    const auto at = marks.find(sheet);
    if (at == marks.end() || at.value().isEmpty())
        return;
    // The moved keys go into a new set because a new number may equal one still waiting to move:
    // with one row inserted, row 5 becomes 6 while the old row 6 has yet to become 7.
    QSet<qint64> kept;
    kept.reserve(at.value().size());
    for (const qint64 key : qAsConst(at.value())) {
        // The row lies above the low 16 bits of the key and the column within them: 196610 is row
        // 3, column 2.
        int row = int(key >> 16);
        int column = int(key & 0xFFFF);
        // A reference, so that the new number lands in the coordinate that moves and the other one
        // is packed again unchanged.
        int &line = rows ? row : column;
        line = moved(line);
        if (line > 0)
            kept.insert(SheetDocXls::cellKey(row, column));
    }
    at.value() = kept;
}

// What every change of lines ends: the model's objects taken for copies, a pending copy from the sheet.
void linesChanged(Book &book, Xlsx::Worksheet *sheet)
{
    // The objects of the model's sheet moved with its lines: those taken for copies are taken again.
    book.modelCarriers.remove(sheet);
    // As in the suites, changing the lines of a sheet ends a pending copy from it.
    if (threadClipboard().sheet == sheet)
        threadClipboard().clear();
}

} // namespace

// Call it once the sheet's own lines have changed, as remove and insert do; `first` is a number
// from before a deletion.
void linesMoved(Book &book, Xlsx::Worksheet *sheet, bool rows, int first, int count)
{
    const auto moved = [first, count](int line) {
        if (line < first)
            return line;
        return count < 0 && line < first - count ? 0 : line + count;
    };
    moveXlsMarks(book.xlsFormulas, sheet, rows, moved);
    moveXlsMarks(book.xlsErrors, sheet, rows, moved);
    // Shifts add up in the order they happened, each one numbered by the lines as the shifts
    // before it left them.
    if (book.xlsSheets.contains(sheet))
        book.xlsShifts[sheet].append({rows, first, count});
    linesChanged(book, sheet);
}

// The search below relies on blocks that ascend and don't overlap; RangeAreas::remove sorts and
// joins its areas to provide that.
void linesRemoved(Book &book, Xlsx::Worksheet *sheet, bool rows, const std::vector<std::pair<int, int>> &blocks)
{
    // Lines deleted by the blocks before each block, so a line's new number is one search away.
    std::vector<int> before(blocks.size() + 1, 0);
    // before[i + 1] counts the lines of blocks 0 to i: blocks (3, 1) and (6, 3) give 0, 1, 4.
    for (size_t i = 0; i < blocks.size(); ++i)
        before[i + 1] = before[i] + blocks[i].second;
    const auto moved = [&blocks, &before](int line) {
        const auto after = std::upper_bound(blocks.cbegin(), blocks.cend(), line,
                                            [](int value, const std::pair<int, int> &block) { return value < block.first; });
        if (after == blocks.cbegin())
            return line;
        const size_t index = size_t(after - blocks.cbegin()) - 1;
        const std::pair<int, int> &block = blocks[index];
        return line < block.first + block.second ? 0 : line - before[index + 1];
    };
    moveXlsMarks(book.xlsFormulas, sheet, rows, moved);
    moveXlsMarks(book.xlsErrors, sheet, rows, moved);
    // The objects follow the blocks as deletions from the last block up, each block's lines still numbered as before.
    if (book.xlsSheets.contains(sheet)) {
        QVector<SheetDocXls::Source::Shift> &shifts = book.xlsShifts[sheet];
        // Going from the last block up, no deletion renumbers a block still to come. Were row 3
        // taken first, the block at 6 would have to be recorded at 5.
        for (auto it = blocks.crbegin(); it != blocks.crend(); ++it)
            shifts.append({rows, it->first, -it->second});
    }
    linesChanged(book, sheet);
}

// The range's own kind matters only for the whole sheet, which is both whole rows and whole
// columns. If its kind is Cells, the answer is Cells and the line operations refuse it.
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
    // Every line is asked, as a partly hidden range can only be told by comparing the count with
    // the number of lines.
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
    // A bool is taken as it is and a number hides when it isn't zero; a value that is neither
    // fails before any line changes.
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
    // The marks follow only after the sheet has given up its lines, so a refusal here leaves them
    // at their old places.
    if (!(rows ? Xlsx::removeRows(m_sheet, first, count) : Xlsx::removeColumns(m_sheet, first, count)))
        return Reply::failed();
    linesMoved(*m_book, m_sheet, rows, first, -count);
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
    // An argument left out is accepted; one that is given must be a known constant, even though
    // the direction has no further effect.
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
        linesMoved(*m_book, m_sheet, rows, first, count);
    // A refused insertion is an ordinary answer of false, unlike the failure that wrong arguments
    // or a block of cells give.
    return Reply(done);
}

const Member *RangeAreas::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Delete", OFFICE_GET(RangeAreas, remove), nullptr},
    };
    return findMember(table, name);
}

Reply RangeAreas::remove(const QVariantList &)
{
    // The test for no areas is needed because all_of holds for an empty list, which would then
    // pass as whole rows.
    if (!sheetAlive(m_book, m_sheet) || m_areas.isEmpty())
        return Reply::failed();
    const auto allOf = [this](auto whole) { return std::all_of(m_areas.cbegin(), m_areas.cend(), whole); };
    const bool rows = allOf([](const Xlsx::CellRange &area) {
        return area.firstColumn() == 1 && area.lastColumn() == Xlsx::MaxColumns;
    });
    // Areas that each cover the whole sheet meet both tests and are deleted as rows; a mix such as
    // "3:3,B:B" meets neither.
    if (!rows && !allOf([](const Xlsx::CellRange &area) {
            return area.firstRow() == 1 && area.lastRow() == Xlsx::MaxRows;
        }))
        return Reply::failed();
    // The lines each block takes, joined where they overlap or touch.
    std::vector<std::pair<int, int>> blocks;
    // These pairs hold first and last line, which makes joining simple; the count replaces the
    // last line only afterwards.
    for (const Xlsx::CellRange &area : m_areas)
        blocks.emplace_back(rows ? area.firstRow() : area.firstColumn(), rows ? area.lastRow() : area.lastColumn());
    // Sorting by first line lets the loop below compare each block with just the last joined one.
    std::sort(blocks.begin(), blocks.end());
    std::vector<std::pair<int, int>> joined;
    for (const auto &block : blocks) {
        // The + 1 joins neighbours too: 3 to 3 and 4 to 6 become 3 to 6. The maximum keeps the end
        // of a block that encloses the next, so 3 to 9 followed by 4 to 5 still ends at 9.
        if (!joined.empty() && block.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, block.second);
        else
            joined.push_back(block);
    }
    std::vector<std::pair<int, int>> firstAndCount;
    for (const auto &[first, last] : joined)
        firstAndCount.emplace_back(first, last - first + 1);
    // All blocks go in one call, numbered as they were before any deletion.
    if (!(rows ? Xlsx::removeRows(m_sheet, firstAndCount) : Xlsx::removeColumns(m_sheet, firstAndCount)))
        return Reply::failed();
    linesRemoved(*m_book, m_sheet, rows, firstAndCount);
    return Reply::done();
}

Reply RangeAreas::unionOf(const QVariantList &args)
{
    constexpr int MostRanges = 30;
    // The limit counts arguments, not blocks, so a union passed in again counts as one however
    // many areas it has.
    if (args.size() < 2 || args.size() > MostRanges)
        return Reply::failed();
    BookPtr book;
    Xlsx::Worksheet *sheet = nullptr;
    QVector<Xlsx::CellRange> areas;
    for (const QVariant &arg : args) {
        BookPtr argBook;
        Xlsx::Worksheet *argSheet = nullptr;
        if (const auto range = objectAs<Range>(arg)) {
            argBook = range->book();
            argSheet = range->sheet();
            areas.append(range->area());
        } else if (const auto several = objectAs<RangeAreas>(arg)) {
            argBook = several->m_book;
            argSheet = sheetAlive(several->m_book, several->m_sheet) ? several->m_sheet : nullptr;
            areas += several->m_areas;
        }
        // An argument that is neither kind of range leaves argSheet null, as does a range whose
        // sheet is gone, so both fail here.
        if (!argSheet || (sheet && argSheet != sheet))
            return Reply::failed();
        book = argBook;
        sheet = argSheet;
    }
    // The areas stay in argument order and may overlap or repeat; remove sorts that out when it
    // needs to.
    return Reply(ObjectPtr(std::make_shared<RangeAreas>(book, sheet, std::move(areas))));
}

} // namespace Office
