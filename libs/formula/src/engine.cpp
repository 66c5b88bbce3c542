/*
 * Computes a workbook's formulas and keeps their results until cells they read change. Public
 * calls that need computing take a StateLock, which brings the workbook's WorkbookState up to the
 * current change count or makes a new one, and then ask it for a cell or a formula. An Evaluation
 * walks one compiled formula; it never computes another cell itself but lists the formula cells
 * still without a result, which resolve computes first before the formula is run again. Each
 * result carries the blocks it read, so a later change drops the results it touches and then their
 * readers.
 */
#include "engine.h"
#include "spill.h"

#include "coerce.h"
#include "formulaevaluator.h"

#include <xlsxcell.h>
#include <xlsxchanges.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <algorithm>

#include <atomic>
#include <cmath>
#include <cstring>

namespace Formula {

namespace {

// The grid limits of an xlsx sheet, 2^20 rows and 2^14 columns. The packed keys rest on them: a
// row must fit the 24 bits above the column's 16, as the code taking keys apart with (key >> 16) &
// 0xFFFFFF and key & 0xFFFF expects.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
// Blocks of at least this many cells read whole are kept for the next formula reading them.
constexpr qint64 cachedAreaSize = 4096;
// The most cells kept so; past it what was kept goes.
constexpr size_t maxCachedCells = 2 << 20;
// Kept arrays of line numbers (ROW(A:A)) stand beside the blocks under these in place of a mode.
constexpr int lineNumbersDown = 2, lineNumbersAcross = 3;

// The value of a cell as a walk over stored rows hands it over; cellStored does the same for a
// Cell object. A logical value comes as a number here, so anything but 0 is TRUE. An error cell
// whose text is missing or not recognised stays an error, #VALUE!, instead of turning into text.
Value storedCell(const Xlsx::Worksheet::StoredCell &cell)
{
    switch (cell.type) {
    case Xlsx::Cell::NumberType:
        return Value::number(cell.number);
    case Xlsx::Cell::BooleanType:
        return Value::boolean(cell.number != 0);
    case Xlsx::Cell::ErrorType: {
        ErrorCode code;
        if (cell.text && errorFromText(*cell.text, code))
            return Value::error(code);
        return Value::error(ErrorCode::Value);
    }
    case Xlsx::Cell::SharedStringType:
    case Xlsx::Cell::StringType:
    case Xlsx::Cell::InlineStringType:
        return Value::text(cell.text ? *cell.text : QString());
    default:
        return Value();
    }
}

// The value of a Cell object, for reads of a single cell and for results the file stored. A null
// pointer and an empty cell both read as blank, so callers may pass what cellAt returned without
// looking at it first.
Value cellStored(const Xlsx::Cell *cell)
{
    if (!cell)
        return Value();
    switch (cell->cellType()) {
    case Xlsx::Cell::BooleanType:
        return Value::boolean(cell->value().toBool());
    case Xlsx::Cell::NumberType:
        return Value::number(cell->value().toDouble());
    case Xlsx::Cell::ErrorType: {
        ErrorCode code;
        return errorFromText(cell->value().toString(), code) ? Value::error(code) : Value::error(ErrorCode::Value);
    }
    case Xlsx::Cell::EmptyType:
        return Value();
    default:
        return Value::text(cell->value().toString());
    }
}

// Whether the cell holds a result that can stand for its formula. A formula written without a
// result has an empty type or an invalid value and gives false; that keeps a blank from being
// taken for a stored result in compute and cellValue.
bool hasStored(const Xlsx::Cell *cell)
{
    return cell && cell->cellType() != Xlsx::Cell::EmptyType && cell->value().isValid();
}

// Bounds are inclusive on both sides, so blocks that share a single cell already intersect. Sheets
// are not compared: the caller passes blocks of the one sheet it is reading.
bool intersects(const QVector<Xlsx::CellRange> &blocks, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    for (const Xlsx::CellRange &b : blocks) {
        if (b.firstRow() <= lastRow && b.lastRow() >= firstRow && b.firstColumn() <= lastColumn
            && b.lastColumn() >= firstColumn)
            return true;
    }
    return false;
}

// The element (row, column) of an array, a one-row or one-column array standing for every row or column; #N/A
// outside it.
Value elementOf(const ArrayData &a, int row, int column)
{
    // Spreads a single row or column: in a 1 x 3 array, element (5, 2) is read from (0, 2), while
    // (5, 3) is past the columns and gives #N/A. A 1 x 1 array gives its one value at every place.
    const int r = a.rows == 1 ? 0 : row, c = a.columns == 1 ? 0 : column;
    if (r >= a.rows || c >= a.columns)
        return Value::error(ErrorCode::NA);
    return a.at(r, c);
}

// Set by noteUnknownResult from inside a function call, which has no other way to reach the
// Evaluation running it. It is per thread because workbooks may be computed on several threads at
// once, and run saves and restores it so that one run does not leak its note into another.
thread_local bool unknownNoted = false;

// Reads this close (in rows and in columns) join one block.
constexpr int readGap = 8;
// Past this number a formula's reads are merged to one block per sheet, which bounds the cost of
// testing them against a change at the price of some results being dropped needlessly.
constexpr int maxReadBlocks = 32;

// True when the blocks overlap or lie at most `gap` lines apart both ways. With gap 8, rows 1 and
// 9 are near (9 <= 1 + 8) and rows 1 and 10 are not; with gap 0 it is a plain overlap test, as
// intersects and indexAgain use it.
bool near(const Xlsx::CellRange &a, const Xlsx::CellRange &b, int gap)
{
    return b.firstRow() <= a.lastRow() + gap && b.lastRow() + gap >= a.firstRow()
        && b.firstColumn() <= a.lastColumn() + gap && b.lastColumn() + gap >= a.firstColumn();
}

// The smallest rectangle around both, including cells neither of them holds. Reads may grow this
// way because a result dropped too often is only computed again, while one kept too long would be
// wrong.
Xlsx::CellRange joined(const Xlsx::CellRange &a, const Xlsx::CellRange &b)
{
    return Xlsx::CellRange(std::min(a.firstRow(), b.firstRow()), std::min(a.firstColumn(), b.firstColumn()),
                           std::max(a.lastRow(), b.lastRow()), std::max(a.lastColumn(), b.lastColumn()));
}

} // namespace

// Adds a block to the reads, growing a near one on the same sheet where there is one. Reading A1
// and then A9 leaves A1:A9, so a change in A5 counts as touching the formula although A5 was not
// read. Once `everything` is set there is nothing left to add, and invalid ranges are ignored.
void ReadBlocks::add(int sheet, const Xlsx::CellRange &range)
{
    if (everything || !range.isValid())
        return;
    // Reads go along a row or down a column: the block added last is the likeliest to grow.
    for (int i = blocks.size() - 1; i >= 0; --i) {
        Block &b = blocks[i];
        if (b.sheet == sheet && near(b.range, range, readGap)) {
            b.range = joined(b.range, range);
            return;
        }
    }
    blocks.append({sheet, range});
    if (blocks.size() <= maxReadBlocks)
        return;
    // Too many: one block per sheet.
    QVector<Block> merged;
    // Reduces the list to one bounding block per sheet. Reads of A1 and Z1000 on one sheet then
    // stand as A1:Z1000; what was recorded before stays covered.
    for (const Block &b : qAsConst(blocks)) {
        auto it = std::find_if(merged.begin(), merged.end(), [&b](const Block &m) { return m.sheet == b.sheet; });
        if (it == merged.end())
            merged.append(b);
        else
            it->range = joined(it->range, b.range);
    }
    blocks = merged;
}

// Takes over another formula's reads. `everything` swallows the single blocks, which are cleared
// because intersects answers before looking at them.
void ReadBlocks::add(const ReadBlocks &other)
{
    if (other.everything) {
        everything = true;
        blocks.clear();
        return;
    }
    for (const Block &b : other.blocks)
        add(b.sheet, b.range);
}

// Whether a block was possibly read. True can come from cells that only lie inside a joined block;
// false means the block was not among the recorded reads.
bool ReadBlocks::intersects(int sheet, const Xlsx::CellRange &range) const
{
    if (everything)
        return true;
    for (const Block &b : blocks) {
        if (b.sheet == sheet && near(b.range, range, 0))
            return true;
    }
    return false;
}

// Turns a cached value, as external links hold them, into a Value. An invalid variant is a blank,
// and a string spelling an error becomes that error so it spreads through formulas instead of
// being joined or compared as text. Other types become numbers where they convert, else text.
Value storedValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return Value();
    case QMetaType::Bool:
        return Value::boolean(value.toBool());
    case QMetaType::QString: {
        ErrorCode code;
        if (errorFromText(value.toString(), code))
            return Value::error(code);
        return Value::text(value.toString());
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? Value::number(number) : Value::text(value.toString());
    }
    }
}

// The way out to callers: errors leave as their texts and a blank as 0.0, the number a formula
// shows for an empty cell. An array or a reference cannot be shown by one cell, so whatever was
// not reduced before gives the #VALUE! text.
QVariant toVariant(const Value &value)
{
    switch (value.kind()) {
    case Value::Number:
        return value.asNumber();
    case Value::Text:
        return value.asText();
    case Value::Boolean:
        return value.asBoolean();
    case Value::Error:
        return errorText(value.asError());
    case Value::Blank:
        return 0.0;
    default:
        return errorText(ErrorCode::Value);
    }
}

// Numbers running from `first` as a column or a row: first 3, count 4 and `down` give {3;4;5;6}.
// Evaluation's override keeps the long ones so that they are built once.
Value Context::lineNumbers(int first, int count, bool down)
{
    QVector<Value> cells = blankCells(count);
    for (int i = 0; i < count; ++i)
        cells[i] = Value::number(first + i);
    return down ? Value::array(count, 1, std::move(cells)) : Value::array(1, count, std::move(cells));
}

// One formula being computed at one place: the Context its functions read through.
class Evaluation : public Context
{
public:
    // Made for one run at one place. The row and column are where relative references count from,
    // not where the formula text was first written. `state` and `sheet` may be null for a formula
    // computed outside a workbook; cells then read as blank and references give #REF!.
    Evaluation(WorkbookState *state, Mode mode, const Xlsx::Worksheet *sheet, int row, int column)
        : m_state(state), m_mode(mode), m_sheet(sheet), m_row(row), m_column(column)
    {
    }

    // Cells read that hold formulas not computed yet: the formula is computed again once they are.
    std::vector<QPair<SheetIndex *, CellKey>> missing;
    // Set when something in the formula could not be computed, such as an unknown name or
    // function. compute then keeps what the file stored instead of trusting the value run returns.
    bool unknown = false;
    bool readChanged = false; // read a changed cell or a recomputed formula
    bool sheetDependent = false; // read through sheet names that may have changed (3-D, INDIRECT)
    bool opaque = false; // names or tables it does not know: what they read cannot be told
    ReadBlocks reads; // the cells the formula read or referred to

    // The formula's value: for an array formula the whole array, else one scalar.
    Value run(const Compiled &compiled, bool arrayFormula)
    {
        // The thread's note is set aside and cleared, so what is found after the evaluation
        // belongs to this run. It is put back at the end for a run this one may stand inside.
        const bool outer = unknownNoted;
        unknownNoted = false;
        measureWholeLines(compiled);
        Value v = eval(compiled, compiled.root, arrayFormula);
        // An array formula must give an array, even for a single value: a reference is read in
        // full and a scalar or error is wrapped as 1 x 1, which elementOf later spreads over the
        // whole block. Otherwise one value is wanted: a reference is reduced by scalarOf, an array
        // gives its first element, and a blank shows as 0.
        if (arrayFormula) {
            if (v.isReference())
                v = referenceToArray(v);
            if (v.isScalar())
                v = Value::array(1, 1, {v});
        } else {
            if (v.isReference())
                v = scalarOf(*this, v);
            else if (v.isArray())
                v = v.asArray().cells.isEmpty() ? Value::error(ErrorCode::Value) : v.asArray().cells.first();
            if (v.isBlank())
                v = Value::number(0);
        }
        // Read only after the reductions above, since scalarOf may still read cells. If `missing`
        // is not empty by now, the value returned was built on placeholder blanks and the caller
        // must discard it.
        unknown = unknown || unknownNoted;
        unknownNoted = outer;
        return v;
    }

    // Context
    const Xlsx::Worksheet *sheet() const override { return m_sheet; }
    int row() const override { return m_row; }
    int column() const override { return m_column; }
    bool arrayContext() const override { return m_array; }
    bool date1904() const override { return m_state && m_state->date1904; }

    // Reads one cell in a fixed order of precedence: a formula's result, then the element of an
    // array formula's block, then the stored value. The first two come from the results, not from
    // the file, because the stored values may be out of date.
    Value cell(const Xlsx::Worksheet *sheet, int row, int column) override
    {
        if (!sheet || !m_state)
            return Value();
        SheetIndex *index = m_state->index(sheet);
        if (!index)
            return Value();
        // Noted before anything is looked up, so an empty cell counts as read as well: when it is
        // filled later, the formula has to be computed again.
        reads.add(index->index, Xlsx::CellRange(row, column, row, column));
        const CellKey key = cellKey(row, column);
        if (index->formulas.contains(key))
            return formulaValue(index, key);
        // Tested only for cells without a formula of their own. A formula cell brings its own
        // `stale` flag, which computedValue passes on.
        if (!index->changed.isEmpty() && intersects(index->changed, row, column, row, column))
            readChanged = true;
        const Xlsx::Cell *c = sheet->cellAt(row, column);
        if (!index->arrays.isEmpty()) {
            for (const auto &block : index->arrays) {
                if (block.first.contains(row, column))
                    return memberValue(index, key, block.second);
            }
        }
        return cellStored(c);
    }

    // Visits the non-blank cells of an area row by row, from kept cells where the same block was
    // read before, otherwise by gathering the stored cells, filling in formula results and then
    // calling `visit`. A visitor returning false ends it at once. Blank cells are not reported, so
    // a caller that counts positions must use the row and column it is given.
    void forEachCell(const Area &area, const std::function<bool(int, int, const Value &)> &visit) override
    {
        if (!area.sheet || !m_state)
            return;
        SheetIndex *index = m_state->index(area.sheet);
        if (!index)
            return;
        // The area is noted as the formula wrote it, before it is cut to the data: a value typed
        // below the last data row must still reach a formula reading the whole column.
        noteRead(index, area);
        if (!index->extent.isValid())
            return;
        // The blocks array formulas fill count as data, stored or not.
        int dataRows = index->extent.lastRow(), dataColumns = index->extent.lastColumn();
        for (const auto &block : index->arrays) {
            dataRows = std::max(dataRows, block.first.lastRow());
            dataColumns = std::max(dataColumns, block.first.lastColumn());
        }
        // Cuts the walk to where data can be. A:A on a sheet with 5000 data rows becomes A1:A5000,
        // and that cut block is also what the kept cells are filed under, so A1:A6000 finds the
        // same entry.
        const int lastRow = std::min(area.lastRow, dataRows);
        const int lastColumn = std::min(area.lastColumn, dataColumns);
        if (lastRow < area.firstRow || lastColumn < area.firstColumn)
            return;
        if (!index->changed.isEmpty() && intersects(index->changed, area.firstRow, area.firstColumn, lastRow, lastColumn))
            readChanged = true;
        const qint64 size = qint64(lastRow - area.firstRow + 1) * (lastColumn - area.firstColumn + 1);
        const bool large = size >= cachedAreaSize;
        if (large) {
            const auto key = keyOf(index, area.firstRow, area.firstColumn, lastRow, lastColumn);
            if (const auto *kept = m_state->areaCells(key, false)) {
                // A kept block passes on the flags found when it was first read. Without this a
                // second reader would seem to rest on unchanged, fully known cells although the
                // first one did not.
                unknown = unknown || kept->unknown;
                readChanged = readChanged || kept->stale;
                for (const auto &c : kept->cells) {
                    if (!visit(c.row, c.column, c.value))
                        return;
                }
                return;
            }
            // The same block kept as an array (A:A in an array operation, then COUNTIF(A:A,…)): its values.
            if (const auto *kept = m_state->areaCells(key, true)) {
                unknown = unknown || kept->unknown;
                readChanged = readChanged || kept->stale;
                const ArrayData &a = kept->array.asArray();
                for (int i = 0; i < a.cells.size(); ++i) {
                    const Value &v = a.cells.at(i);
                    // Turns the running position back into a cell: in an array of 3 columns, i = 7
                    // is row offset 2 and column offset 1. Blanks are left out because a kept
                    // array holds them while this visit must not report them.
                    if (!v.isBlank() && !visit(area.firstRow + i / a.columns, area.firstColumn + i % a.columns, v))
                        return;
                }
                return;
            }
        }
        // The cells are gathered first: computing what they need must not run while the sheet is walked.
        std::vector<WorkbookState::AreaCells::Cell> found;
        found.reserve(size_t(std::min<qint64>(size, large ? 1 << 20 : 256)));
        visitStoredCells(area, lastRow, lastColumn, [&](int row, const Xlsx::Worksheet::StoredCell &cell) {
            // A formula cell is entered with a blank and filled in after the walk. Empty stored
            // cells are dropped, except on sheets with array formulas, where such a cell may lie
            // in a block and show one of its elements.
            if (cell.hasFormula)
                found.push_back({row, cell.column, Value()});
            else if (cell.type != Xlsx::Cell::EmptyType || !index->arrays.isEmpty())
                found.push_back({row, cell.column, storedCell(cell)});
        });
        // Cells of an array formula's block the sheet holds nothing for still show their elements.
        bool addedMembers = false;
        // Adds the cells of array blocks that the sheet has no cell object for; the walk over
        // stored rows cannot have met them. Only the overlap of block and area is looked at, and
        // cells that exist are left out so that none is listed twice.
        for (const auto &block : index->arrays) {
            const int r1 = std::max(block.first.firstRow(), area.firstRow), r2 = std::min(block.first.lastRow(), lastRow);
            const int c1 = std::max(block.first.firstColumn(), area.firstColumn);
            const int c2 = std::min(block.first.lastColumn(), lastColumn);
            if (r1 > r2 || c1 > c2 || qint64(r2 - r1 + 1) * (c2 - c1 + 1) > 1 << 20)
                continue;
            for (int r = r1; r <= r2; ++r) {
                for (int c = c1; c <= c2; ++c) {
                    if (!area.sheet->cellAt(r, c)) {
                        found.push_back({r, c, Value()});
                        addedMembers = true;
                    }
                }
            }
        }
        // The added cells stand behind the walked ones, so the order is restored to row by row,
        // left to right. Visitors and the kept list then see the same order as on a sheet without
        // array formulas.
        if (addedMembers)
            std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            });
        // What the formulas among them give is noted apart, so kept cells bring it to the next reader.
        const bool outerUnknown = unknown, outerChanged = readChanged;
        const size_t outerMissing = missing.size();
        unknown = readChanged = false;
        bool whole = true;
        for (size_t i = 0; i < found.size(); ++i) {
            auto &f = found[i];
            const CellKey key = cellKey(f.row, f.column);
            // Formula results go first, as in `cell`, because the anchor of an array block is a
            // formula cell and also lies inside its block.
            if (!index->formulas.isEmpty() && index->formulas.contains(key)) {
                f.value = formulaValue(index, key);
            } else if (!index->arrays.isEmpty()) {
                for (const auto &block : index->arrays) {
                    if (block.first.contains(f.row, f.column)) {
                        f.value = memberValue(index, key, block.second);
                        break;
                    }
                }
            }
            if (f.value.isBlank())
                continue;
            // A visitor that stops early leaves the later formula cells without their values, so
            // the list must not be kept as the whole block.
            if (!visit(f.row, f.column, f.value)) {
                whole = false;
                break;
            }
        }
        const bool gotUnknown = unknown, gotChanged = readChanged;
        unknown = outerUnknown || gotUnknown;
        readChanged = outerChanged || gotChanged;
        // Kept only for large blocks read to the end with no formula still waiting. A waiting
        // formula left a placeholder blank in the list, and keeping it would give that blank to
        // later readers even after the formula was computed.
        if (large && whole && missing.size() == outerMissing) {
            WorkbookState::AreaCells kept;
            kept.unknown = gotUnknown;
            kept.stale = gotChanged;
            // Blanks are taken out so that replaying the kept cells visits just what this first
            // walk visited.
            found.erase(std::remove_if(found.begin(), found.end(), [](const auto &f) { return f.value.isBlank(); }),
                        found.end());
            kept.cells = std::move(found);
            m_state->keepAreaCells(keyOf(index, area.firstRow, area.firstColumn, lastRow, lastColumn), false,
                                   std::move(kept));
        }
    }

    // Short runs are built afresh; runs of at least 4096 numbers are kept and shared, since
    // ROW(A:A) may stand in many formulas. The array is also held by the cache, so elementwise,
    // which writes only into arrays nobody else holds, does not overwrite it.
    Value lineNumbers(int first, int count, bool down) override
    {
        if (!m_state || count < cachedAreaSize)
            return Context::lineNumbers(first, count, down);
        // The key reuses the area's fields: direction in place of the mode, sheet -1 because the
        // numbers depend on no sheet, then the first line and the count. ROW(A1:A5000) is thus
        // filed as (2, -1, 1, 0, 5000, 0).
        const WorkbookState::AreaKey key = {down ? lineNumbersDown : lineNumbersAcross, -1, first, 0, count, 0};
        if (const auto *kept = m_state->areaCells(key, true))
            return kept->array;
        WorkbookState::AreaCells kept;
        kept.array = Context::lineNumbers(first, count, down);
        // Taken before the entry is moved into the cache, which may be emptied or refuse the entry
        // for its size.
        const Value numbers = kept.array;
        m_state->keepAreaCells(key, true, std::move(kept));
        return numbers;
    }

    // Cuts an area to the sheet's data while noting the uncut one as read, so a function that
    // looks only at the data is still computed again when data is added below it.
    Area clipToData(const Area &area) override
    {
        Area clipped = area;
        SheetIndex *index = m_state && area.sheet ? m_state->index(area.sheet) : nullptr;
        if (index)
            noteRead(index, area);
        const int lastRow = index && index->extent.isValid() ? index->extent.lastRow() : 0;
        const int lastColumn = index && index->extent.isValid() ? index->extent.lastColumn() : 0;
        // At least the first row and column remain, so the area never turns inside out. A5:A100 on
        // a sheet with 3 data rows gives max(5, min(100, 3)) = 5, the single cell A5.
        clipped.lastRow = std::max(area.firstRow, std::min(area.lastRow, lastRow));
        clipped.lastColumn = std::max(area.firstColumn, std::min(area.lastColumn, lastColumn));
        return clipped;
    }

    bool rowHidden(const Xlsx::Worksheet *sheet, int row) override { return sheet && sheet->isRowHidden(row); }

    // Looks for the function names in the formula's text, so a nested call is found too. The
    // opening bracket is part of the search, which keeps a longer name that merely begins the same
    // way from matching. A cell without a formula gives false.
    bool holdsSubtotal(const Xlsx::Worksheet *sheet, int row, int column) override
    {
        SheetIndex *index = m_state && sheet ? m_state->index(sheet) : nullptr;
        const FormulaEntry *entry = index ? m_state->formulaAt(index, row, column) : nullptr;
        if (!entry)
            return false;
        const QString upper = entry->text.toUpper();
        return upper.contains(QLatin1String("SUBTOTAL(")) || upper.contains(QLatin1String("AGGREGATE("));
    }

    // Reads a text as a reference, compiled and evaluated as if written in the formula's own cell.
    // Text that does not compile, or that gives anything but a reference, is #REF!.
    Value referenceFromText(const QString &text, bool a1) override
    {
        // The sheet names stand in a text made at run time, so a change to the workbook's sheets
        // can change the target; compute uses this flag together with sheetsChanged.
        sheetDependent = true;
        const QString reference = a1 ? text : r1c1ToA1(text);
        if (reference.isEmpty())
            return Value::error(ErrorCode::Ref);
        const auto compiled = compile(reference, m_row, m_column);
        if (!compiled)
            return Value::error(ErrorCode::Ref);
        const Node &root = compiled->nodes.at(compiled->root);
        // Only forms that can yield a reference are evaluated; a literal or a calculation such as
        // 1+2 is refused before it runs. A name passes here although it may hold a value, so the
        // result is checked again afterwards.
        if (root.kind != Node::Cell && root.kind != Node::Area && root.kind != Node::Name && root.kind != Node::Table
            && !(root.kind == Node::Binary && (root.op == Op::Range || root.op == Op::Union || root.op == Op::Intersect)))
            return Value::error(ErrorCode::Ref);
        const Value v = eval(*compiled, compiled->root, false);
        return v.isReference() ? v : Value::error(ErrorCode::Ref);
    }

private:
    WorkbookState *m_state;
    Mode m_mode;
    const Xlsx::Worksheet *m_sheet;
    int m_row, m_column;
    // What arrayContext tells the function being called. call sets it just for the length of that
    // call and puts the outer value back, because calls nest.
    bool m_array = false;
    int m_wholeRows = 0, m_wholeColumns = 0; // see measureWholeLines
    bool m_keepReferences = false; // the call being computed is a range argument of the call around it
    int m_externalBook = 0; // while computing another workbook's name: its sheets are that workbook's
    QSet<const void *> m_namesOpen; // names being expanded, against names defined through themselves
    // Counts names and named LAMBDAs being expanded; past 64 they give an error. It also ends
    // loops m_namesOpen cannot see: an external name is compiled anew at each use, so its pointer
    // differs every time.
    int m_nameDepth = 0;
    // Names LET binds and a LAMBDA's parameters while its body is computed, the innermost last.
    struct Local
    {
        QString name; // upper case, without the _xlpm. prefix files write
        Value value;
        // An index into the nodes of the Compiled in which the name was bound. It means nothing in
        // another Compiled, which is one reason why a named LAMBDA runs with an emptied list of
        // locals.
        int lambda = -1; // bound to a LAMBDA: its node
        bool omitted = false; // a parameter the call left out
    };
    std::vector<Local> m_locals;

    void noteRead(const SheetIndex *index, const Area &area)
    {
        reads.add(index->index, Xlsx::CellRange(area.firstRow, area.firstColumn, area.lastRow, area.lastColumn));
    }

    // A reference the formula made: what it refers to counts as read, whole columns and rows past the data too.
    Value referred(const Area &area)
    {
        // Noted when the reference is made, not when its cells are read, so formulas that only
        // pass the reference on or ask for its size are covered too.
        if (SheetIndex *index = m_state && area.sheet ? m_state->index(area.sheet) : nullptr)
            noteRead(index, area);
        return Value::reference(area);
    }

    Value formulaValue(SheetIndex *index, CellKey key) { return computedValue(index, key, key); }

    // A cell of an array formula's block: its element of the block's result; the block's anchor is what must be
    // computed first when there is none yet.
    Value memberValue(SheetIndex *index, CellKey key, CellKey anchor) { return computedValue(index, key, anchor); }

    // Looks a result up and passes its flags on to the running formula. `key` is the cell wanted
    // and `pending` the formula that produces it, which differ for the members of an array block.
    Value computedValue(SheetIndex *index, CellKey key, CellKey pending)
    {
        const CellResult *r = m_state->result(m_mode, index, key);
        if (!r) {
            // Nothing is computed here. The formula is put on the list and a blank stands in, so
            // the pass goes on and can collect further missing cells; compute throws its value
            // away afterwards.
            missing.push_back({index, pending});
            return Value();
        }
        if (r->unknown)
            unknown = true;
        if (r->stale)
            readChanged = true;
        return r->value;
    }

    // "R1C1", "R[-1]C", "Sheet1!R1C1:R2C3" as an A1 reference from the formula's cell; empty when it is none.
    QString r1c1ToA1(const QString &text) const
    {
        // The last "!" is the split, and whatever stands before it is kept as it is, sheet quotes
        // included. At most two parts may follow, as in R1C1:R2C3.
        const int bang = text.lastIndexOf(QLatin1Char('!'));
        const QString prefix = bang >= 0 ? text.left(bang + 1) : QString();
        const QStringList parts = text.mid(bang + 1).split(QLatin1Char(':'));
        if (parts.size() > 2)
            return QString();
        QStringList converted;
        for (const QString &part : parts) {
            const QString upper = part.trimmed().toUpper();
            int i = 0, row = 0, column = 0;
            // Reads what follows R or C, counting from the formula's own line: in row 5, "[-2]"
            // gives 3, "7" gives 7 and nothing gives 5. `i` is moved past what was read; an
            // unclosed bracket or one without a number inside fails.
            const auto number = [&](int origin, int &value) {
                if (i < upper.size() && upper.at(i) == QLatin1Char('[')) {
                    const int close = upper.indexOf(QLatin1Char(']'), i);
                    bool ok = false;
                    const int offset = upper.mid(i + 1, close - i - 1).toInt(&ok);
                    if (close < 0 || !ok)
                        return false;
                    value = origin + offset;
                    i = close + 1;
                    return true;
                }
                int j = i;
                while (j < upper.size() && upper.at(j).isDigit())
                    ++j;
                value = j > i ? upper.mid(i, j - i).toInt() : origin;
                i = j;
                return true;
            };
            if (i >= upper.size() || upper.at(i) != QLatin1Char('R'))
                return QString();
            ++i;
            if (!number(m_row, row))
                return QString();
            if (i >= upper.size() || upper.at(i) != QLatin1Char('C'))
                return QString();
            ++i;
            if (!number(m_column, column) || i != upper.size())
                return QString();
            // Catches offsets that leave the sheet, such as R[-1]C in row 1, and digits too long
            // for an int, for which toInt gives 0.
            if (row < 1 || row > maxRows || column < 1 || column > maxColumns)
                return QString();
            // Written with $ signs because the offsets are already applied; a relative form would
            // be tied to the formula's cell a second time. From C5, R[-1]C becomes $C$4.
            converted.append(QStringLiteral("$%1$%2").arg(Xlsx::CellReference::columnName(column)).arg(row));
        }
        return prefix + converted.join(QLatin1Char(':'));
    }

    // The rows and columns whole lines keep in this formula's array operations: the largest data extent of the
    // sheets it names and of its own, so every operand (A:A, Other!B:B, ROW(A:A)) has one length.
    void measureWholeLines(const Compiled &compiled)
    {
        // Starts from the formula's own sheet, whose whole columns can be named without a sheet
        // name. If it has 100 data rows and Other has 250, both sides of A:A*Other!B:B get 250
        // rows, and no #N/A appears where one side ends earlier.
        m_wholeRows = dataRows(m_sheet);
        m_wholeColumns = dataColumns(m_sheet);
        if (!m_state)
            return;
        for (const SheetSpec &spec : compiled.sheets) {
            if (spec.kind == SheetSpec::External)
                continue;
            int from = m_state->sheetNamed(spec.first);
            int to = spec.kind == SheetSpec::ThreeD ? m_state->sheetNamed(spec.last) : from;
            if (from > to)
                std::swap(from, to);
            // An unknown sheet is -1. With both ends unknown the loop does not run; a 3-D range
            // with one unknown end measures the sheets from 0 up to the known one, which can only
            // make the extent longer.
            for (int i = std::max(from, 0); i <= to && i >= 0; ++i) {
                if (const Xlsx::Worksheet *sheet = worksheet(i)) {
                    m_wholeRows = std::max(m_wholeRows, dataRows(sheet));
                    m_wholeColumns = std::max(m_wholeColumns, dataColumns(sheet));
                }
            }
        }
    }

    // A reference as an array operand: its cells; whole columns and rows cut to the formula's whole-line extent.
    Value referenceToArray(const Value &reference)
    {
        // A union or a 3-D reference has no single shape to lay out as rows and columns, so it
        // cannot be an array operand.
        if (reference.areas().size() != 1)
            return Value::error(ErrorCode::Value);
        const Area area = cutWholeLines(reference.areas().first());
        SheetIndex *index = m_state && area.sheet ? m_state->index(area.sheet) : nullptr;
        // Small blocks go through toArray and are not kept. From 4096 cells on the array is looked
        // up first, and when found its reads and flags are noted for this formula as if it had
        // read the cells itself.
        if (!index || qint64(area.rows()) * area.columns() < cachedAreaSize)
            return toArray(*this, Value::reference(area));
        const auto key = keyOf(index, area.firstRow, area.firstColumn, area.lastRow, area.lastColumn);
        if (const auto *kept = m_state->areaCells(key, true)) {
            noteRead(index, area);
            unknown = unknown || kept->unknown;
            readChanged = readChanged || kept->stale;
            return kept->array;
        }
        // As in forEachCell, the flags are separated so the kept array carries only what its own
        // cells brought, and an array holding placeholder blanks for formulas still waiting is not
        // kept.
        const bool outerUnknown = unknown, outerChanged = readChanged;
        const size_t outerMissing = missing.size();
        unknown = readChanged = false;
        const Value array = readLongBlock(index, area, key);
        WorkbookState::AreaCells kept;
        kept.unknown = unknown;
        kept.stale = readChanged;
        unknown = unknown || outerUnknown;
        readChanged = readChanged || outerChanged;
        if (array.isArray() && missing.size() == outerMissing) {
            kept.array = array;
            m_state->keepAreaCells(key, true, std::move(kept));
        }
        return array;
    }

    // The stored cells of the area's rows up to lastRow and columns up to lastColumn, row by row.
    template<typename Visit>
    static void visitStoredCells(const Area &area, int lastRow, int lastColumn, Visit visit)
    {
        // Relies on the cells of a row coming in ascending column order: the inner loop ends at
        // the first one past lastColumn. Returning true lets the walk go on to the next row.
        area.sheet->visitStoredRows(area.firstRow, lastRow, [&](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
            for (int i = 0; i < count && cells[i].column <= lastColumn; ++i) {
                if (cells[i].column >= area.firstColumn)
                    visit(row, cells[i]);
            }
            return true;
        });
    }

    // A long block as an array, read straight from the sheet's stored rows into its places: no list of the cells
    // between, and cells a walk kept already (COUNTIF over the same column) are not walked again. Blocks crossing
    // an array formula's block go the general way.
    Value readLongBlock(SheetIndex *index, const Area &area, const WorkbookState::AreaKey &key)
    {
        const qint64 size = qint64(area.rows()) * area.columns();
        bool crossesArrays = size > 64 * 1024 * 1024;
        for (const auto &block : index->arrays)
            crossesArrays = crossesArrays
                || (block.first.firstRow() <= area.lastRow && block.first.lastRow() >= area.firstRow
                    && block.first.firstColumn() <= area.lastColumn && block.first.lastColumn() >= area.firstColumn);
        if (crossesArrays)
            return toArray(*this, Value::reference(area));
        noteRead(index, area);
        const int columns = area.columns();
        QVector<Value> cells = blankCells(int(size));
        // The place of a cell in the row-by-row array: for an area starting at B2 with 3 columns,
        // C4 is at (4 - 2) * 3 + (3 - 2) = 7.
        const auto place = [&](int row, int column) { return (row - area.firstRow) * columns + (column - area.firstColumn); };
        // A list kept by forEachCell under the same corners already has the formula results in it,
        // so its cells are just put into place. forEachCell files under corners cut to the data,
        // so this finds an entry when the area ends with the data as well.
        if (const auto *walked = m_state->areaCells(key, false)) {
            unknown = unknown || walked->unknown;
            readChanged = readChanged || walked->stale;
            for (const auto &c : walked->cells)
                cells[place(c.row, c.column)] = c.value;
            return Value::array(area.rows(), columns, std::move(cells));
        }
        if (!index->extent.isValid())
            return Value::array(area.rows(), columns, std::move(cells));
        // Cells past the data need no visit, because blankCells has filled the array with blanks
        // already; the array still keeps the area's full size.
        const int lastRow = std::min(area.lastRow, index->extent.lastRow());
        const int lastColumn = std::min(area.lastColumn, index->extent.lastColumn());
        if (lastRow < area.firstRow || lastColumn < area.firstColumn)
            return Value::array(area.rows(), columns, std::move(cells));
        if (!index->changed.isEmpty() && intersects(index->changed, area.firstRow, area.firstColumn, lastRow, lastColumn))
            readChanged = true;
        // Formulas are computed after the walk: computing must not run while the sheet is walked.
        std::vector<QPair<int, CellKey>> formulas;
        Value *into = cells.data();
        visitStoredCells(area, lastRow, lastColumn, [&](int row, const Xlsx::Worksheet::StoredCell &cell) {
            if (cell.hasFormula)
                formulas.push_back({place(row, cell.column), cellKey(row, cell.column)});
            else if (cell.type != Xlsx::Cell::EmptyType)
                into[place(row, cell.column)] = storedCell(cell);
        });
        // The walk is over, so results may now be looked up. A formula without a result is listed
        // as missing and leaves a blank, and referenceToArray then does not keep the array.
        for (const auto &f : formulas) {
            if (index->formulas.contains(f.second))
                into[f.first] = formulaValue(index, f.second);
        }
        return Value::array(area.rows(), columns, std::move(cells));
    }

    // The mode is part of the key because the two modes can give different values for the same
    // cells: stored results that stand in one, everything computed in the other.
    WorkbookState::AreaKey keyOf(const SheetIndex *index, int firstRow, int firstColumn, int lastRow, int lastColumn) const
    {
        return {int(m_mode), index->index, firstRow, firstColumn, lastRow, lastColumn};
    }

public:
    // Cuts only lines written whole, from 1 to the grid's limit. A:A becomes A1:A250 where
    // measureWholeLines found 250 rows, while A1:A5000 keeps its 5000 rows however little data
    // there is. An empty sheet leaves one row or column, never none.
    Area cutWholeLines(const Area &whole) override
    {
        Area area = whole;
        if (area.firstRow == 1 && area.lastRow == maxRows)
            area.lastRow = std::max({m_wholeRows, dataRows(area.sheet), 1});
        if (area.firstColumn == 1 && area.lastColumn == maxColumns)
            area.lastColumn = std::max({m_wholeColumns, dataColumns(area.sheet), 1});
        return area;
    }

private:

    int dataRows(const Xlsx::Worksheet *sheet)
    {
        SheetIndex *index = m_state && sheet ? m_state->index(sheet) : nullptr;
        return index && index->extent.isValid() ? index->extent.lastRow() : 0;
    }

    int dataColumns(const Xlsx::Worksheet *sheet)
    {
        SheetIndex *index = m_state && sheet ? m_state->index(sheet) : nullptr;
        return index && index->extent.isValid() ? index->extent.lastColumn() : 0;
    }

    // An operand of arithmetic: a reference reduced to a value (implicit intersection), or in an array formula
    // taken as the array of its cells.
    Value operand(Value v, bool array)
    {
        // Values and arrays pass unchanged. Outside array formulas =A1:A3*2 in row 2 thus reads A2
        // alone; in an array formula it multiplies all three cells.
        if (!v.isReference())
            return v;
        return array ? referenceToArray(v) : scalarOf(*this, v);
    }

    Value eval(const Compiled &c, int index, bool array)
    {
        const Node &node = c.nodes.at(index);
        // Only a call standing right at a range argument keeps the references it makes over an array.
        const bool keepReferences = m_keepReferences;
        // Cleared for everything below this node and handed back only to a call. In a range
        // argument such as OFFSET(…)+0 the addition has consumed the permission, and the OFFSET
        // inside gives values.
        m_keepReferences = false;
        switch (node.kind) {
        case Node::Literal:
            return node.literal;
        case Node::Missing:
            return Value();
        case Node::Cell:
        case Node::Area:
            return reference(c, node);
        case Node::Name:
            // Names bound by LET or LAMBDA win over defined names, except where a sheet is written
            // before the name. A name bound to a LAMBDA has no value of its own, so using it
            // without calling it is #CALC!.
            if (const Local *bound = node.sheet < 0 ? local(node.name) : nullptr)
                return bound->lambda >= 0 ? Value::error(ErrorCode::Calc) : bound->value;
            return name(c, node, array);
        case Node::Table:
            return table(c.tables.at(node.table));
        case Node::Call:
            m_keepReferences = keepReferences;
            return call(c, node, array);
        case Node::Unary:
            return unary(node.op, eval(c, node.children.at(0), array), array);
        case Node::Binary:
            return binary(c, node, array);
        }
        return Value::error(ErrorCode::Value);
    }

    const Xlsx::Worksheet *worksheet(int sheetIndex)
    {
        SheetIndex *index = m_state ? m_state->index(sheetIndex) : nullptr;
        return index ? index->sheet : nullptr;
    }

    Value reference(const Compiled &c, const Node &node)
    {
        // Relative parts are worked out from the evaluating cell, which lets one text serve many
        // places: a shared formula reading the cell to its left reads A3 when evaluated in B3.
        int r1 = node.row1.at(m_row), c1 = node.column1.at(m_column);
        int r2 = r1, c2 = c1;
        if (node.kind == Node::Area) {
            r2 = node.row2.at(m_row);
            c2 = node.column2.at(m_column);
        }
        // Checked after the shift, since a relative reference that was valid where it was written
        // can leave the sheet from another cell.
        if (r1 < 1 || r2 < 1 || c1 < 1 || c2 < 1 || r1 > maxRows || r2 > maxRows || c1 > maxColumns || c2 > maxColumns)
            return Value::error(ErrorCode::Ref);
        Area area;
        // The corners may be written or may end up in any order, for example when one is absolute
        // and the other relative. Every Area made here has first <= last, which the loops over
        // areas rely on.
        area.firstRow = std::min(r1, r2), area.lastRow = std::max(r1, r2);
        area.firstColumn = std::min(c1, c2), area.lastColumn = std::max(c1, c2);
        // Without a sheet name the formula's own sheet is meant, unless another workbook's name is
        // being computed: its references must not fall through to cells of this workbook.
        if (node.sheet < 0 && m_externalBook == 0) {
            area.sheet = m_sheet;
            return m_sheet ? referred(area) : Value::error(ErrorCode::Ref);
        }
        SheetSpec spec = node.sheet >= 0 ? c.sheets.at(node.sheet) : SheetSpec();
        if (m_externalBook && spec.kind != SheetSpec::External) {
            spec.book = m_externalBook;
            spec.kind = SheetSpec::External;
        }
        if (!m_state)
            return Value::error(ErrorCode::Ref);
        switch (spec.kind) {
        case SheetSpec::External:
            return external(spec, area);
        case SheetSpec::ThreeD: {
            // Moving, adding or removing a sheet between the two ends changes which cells are
            // meant although no cell changed, so the result depends on the sheets as such.
            sheetDependent = true;
            int from = m_state->sheetNamed(spec.first), to = m_state->sheetNamed(spec.last);
            if (from < 0 || to < 0)
                return Value::error(ErrorCode::Ref);
            if (from > to)
                std::swap(from, to);
            QVector<Area> areas;
            for (int i = from; i <= to; ++i) {
                // One area per worksheet from the first to the last, the ends in either order.
                // Sheets that are not worksheets have no index and are left out, and each area is
                // noted as read.
                if (const Xlsx::Worksheet *sheet = worksheet(i)) {
                    area.sheet = sheet;
                    areas.append(area);
                    referred(area);
                }
            }
            return areas.isEmpty() ? Value::error(ErrorCode::Ref) : Value::reference(areas);
        }
        default: {
            const int i = m_state->sheetNamed(spec.first);
            area.sheet = i >= 0 ? worksheet(i) : nullptr;
            if (!area.sheet) {
                // The #REF! may turn into a value once a sheet of that name exists, so it too has
                // to count as depending on the sheets.
                sheetDependent = true;
                return Value::error(ErrorCode::Ref);
            }
            return referred(area);
        }
        }
    }

    // Another workbook's cells as its link caches them: a value, or an array of values.
    Value external(const SheetSpec &spec, const Area &area)
    {
        // Gives values and not a reference, since there is no worksheet to refer to. Book numbers
        // start at 1, hence the - 1 below, and a book or sheet the link does not know is #REF!.
        const QVector<Xlsx::ExternalBook> &books = m_state->externals();
        if (spec.book < 1 || spec.book > books.size())
            return Value::error(ErrorCode::Ref);
        const Xlsx::ExternalBook &book = books.at(spec.book - 1);
        int sheet = -1;
        for (int i = 0; i < book.sheetNames.size(); ++i) {
            if (book.sheetNames.at(i).compare(spec.first, Qt::CaseInsensitive) == 0)
                sheet = i;
        }
        if (sheet < 0)
            return Value::error(ErrorCode::Ref);
        const QHash<qint64, QVariant> cells = book.cells.value(sheet);
        const auto at = [&cells](int row, int column) {
            return storedValue(cells.value(qint64(row) << 16 | column));
        };
        if (area.isSingleCell())
            return at(area.firstRow, area.firstColumn);
        // Finds how far the cached cells reach so that a whole column does not become a million
        // blanks: with cached cells down to row 20, A1:A1000 gives 20 rows. At least the first row
        // and column remain.
        int lastRow = area.firstRow, lastColumn = area.firstColumn;
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
            lastRow = std::max(lastRow, int(it.key() >> 16));
            lastColumn = std::max(lastColumn, int(it.key() & 0xFFFF));
        }
        lastRow = std::min(lastRow, area.lastRow);
        lastColumn = std::min(lastColumn, area.lastColumn);
        QVector<Value> values;
        for (int r = area.firstRow; r <= lastRow; ++r)
            for (int col = area.firstColumn; col <= lastColumn; ++col)
                values.append(at(r, col));
        return Value::array(lastRow - area.firstRow + 1, lastColumn - area.firstColumn + 1, std::move(values));
    }

    // Finds a defined name's formula, in this workbook or in a linked one, and evaluates it at the
    // cell of the running formula. If there is no such name, a table's bare name is tried before
    // giving #NAME?.
    Value name(const Compiled &c, const Node &node, bool array)
    {
        if (!m_state) {
            unknown = true;
            return Value::error(ErrorCode::Name);
        }
        const SheetSpec spec = node.sheet >= 0 ? c.sheets.at(node.sheet) : SheetSpec();
        QString formula;
        std::shared_ptr<const Compiled> compiled;
        int externalBook = m_externalBook;
        if (spec.kind == SheetSpec::External || m_externalBook) {
            externalBook = spec.kind == SheetSpec::External ? spec.book : m_externalBook;
            const QVector<Xlsx::ExternalBook> &books = m_state->externals();
            if (externalBook >= 1 && externalBook <= books.size()) {
                for (const Xlsx::DefinedNameInfo &n : books.at(externalBook - 1).names) {
                    if (n.name.compare(node.name, Qt::CaseInsensitive) == 0)
                        formula = n.formula;
                }
            }
            // Compiled as from A1, so a relative reference in a name holds its distance from A1
            // and shifts with the cell that uses the name.
            if (!formula.isEmpty())
                compiled = compile(formula, 1, 1);
        } else {
            // The formula's own sheet, or the one written before the name, decides which sheet's
            // names are preferred in findName.
            int sheetIndex = m_sheet ? m_state->index(m_sheet)->index : -1;
            if (spec.kind == SheetSpec::Named)
                sheetIndex = m_state->sheetNamed(spec.first);
            WorkbookState::NameEntry *entry = m_state->findName(node.name, sheetIndex);
            if (entry) {
                if (!entry->compileTried) {
                    // Marked before compiling, so a formula that does not compile is tried once
                    // and not at each use.
                    entry->compileTried = true;
                    entry->compiled = compile(entry->formula, 1, 1);
                }
                compiled = entry->compiled;
            }
        }
        if (!compiled && spec.kind != SheetSpec::External && !m_externalBook && hasTable(node.name)) {
            // A table's bare name stands for its data rows wherever a range may.
            TableSpec data;
            data.table = node.name;
            data.items = TableData;
            return table(data);
        }
        if (!compiled) {
            // `opaque` is set beside `unknown` because there is no telling which cells this name
            // would have read. compute therefore treats any change in the workbook as one that may
            // concern it.
            unknown = true;
            opaque = true;
            return Value::error(ErrorCode::Name);
        }
        // A name met again while it is still being expanded is defined through itself and would
        // recurse without end. The pointer is a fair mark because `compiled` keeps the object
        // alive for as long as it is in the set.
        if (m_namesOpen.contains(compiled.get()) || m_nameDepth > 64)
            return Value::error(ErrorCode::Name);
        m_namesOpen.insert(compiled.get());
        ++m_nameDepth;
        // Inside an external name, sheets and further names belong to that workbook. The outer
        // value is put back afterwards, so the rest of the calling formula reads its own workbook
        // again.
        const int outerBook = m_externalBook;
        m_externalBook = externalBook;
        const Value v = eval(*compiled, compiled->root, array);
        m_externalBook = outerBook;
        --m_nameDepth;
        m_namesOpen.remove(compiled.get());
        return v;
    }

    bool hasTable(const QString &name)
    {
        const QVector<Xlsx::TableInfo> &tables = m_state->tables();
        return std::any_of(tables.cbegin(), tables.cend(), [&name](const Xlsx::TableInfo &t) {
            return t.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    }

    Value table(const TableSpec &spec)
    {
        if (!m_state) {
            unknown = true;
            return Value::error(ErrorCode::Ref);
        }
        const Xlsx::TableInfo *found = nullptr;
        const SheetIndex *own = m_sheet ? m_state->index(m_sheet) : nullptr;
        for (const Xlsx::TableInfo &t : m_state->tables()) {
            // With no table named, the table around the formula's own cell is meant, as in a
            // formula inside the table that names only a column. Otherwise the name decides, in
            // any case of letters.
            if (spec.table.isEmpty() ? (own && t.sheetIndex == own->index && t.range.contains(m_row, m_column))
                                     : t.name.compare(spec.table, Qt::CaseInsensitive) == 0) {
                found = &t;
                break;
            }
        }
        const Xlsx::Worksheet *sheet = found ? worksheet(found->sheetIndex) : nullptr;
        if (!sheet) {
            unknown = true;
            opaque = true;
            return Value::error(ErrorCode::Ref);
        }
        const Xlsx::CellRange &range = found->range;
        const int top = range.firstRow(), bottom = range.lastRow();
        const int dataFirst = top + found->headerRows;
        // For a table in rows 1 to 10 with one header and one totals row the data is rows 2 to 9.
        // The maximum keeps one row when headers and totals leave none.
        const int dataLast = std::max(dataFirst, bottom - found->totalsRows);
        int firstRow = dataFirst, lastRow = dataLast;
        const unsigned items = spec.items;
        // Only meaningful beside the data: in rows 1 to 10 as above, a formula in row 1, 10 or 11
        // gets #VALUE!. Each formula takes its own row, so one text serves the whole column.
        if (items & TableThisRow) {
            if (m_row < dataFirst || m_row > dataLast)
                return Value::error(ErrorCode::Value);
            firstRow = lastRow = m_row;
        } else if (items & TableAll) {
            firstRow = top, lastRow = bottom;
        } else if (items) {
            if (((items & TableHeaders) && found->headerRows == 0) || ((items & TableTotals) && found->totalsRows == 0))
                return Value::error(ErrorCode::Ref);
            // The first row comes from the topmost part asked for and the last row from the
            // lowest. For rows 1 to 10 as above, headers with data give 1 to 9, data with totals 2
            // to 10, headers alone 1 to 1 and totals alone 10 to 10.
            firstRow = (items & TableHeaders) ? top : (items & TableData) ? dataFirst : bottom;
            lastRow = (items & TableTotals) ? bottom : (items & TableData) ? dataLast : top + found->headerRows - 1;
        }
        int firstColumn = range.firstColumn(), lastColumn = range.lastColumn();
        if (!spec.firstColumn.isEmpty()) {
            // Turns a column's heading into its sheet column by its position in the table; -1 when
            // there is no such heading, which becomes #REF! below.
            const auto columnOf = [&](const QString &name) {
                for (int i = 0; i < found->columns.size(); ++i) {
                    if (found->columns.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                        return range.firstColumn() + i;
                }
                return -1;
            };
            firstColumn = columnOf(spec.firstColumn);
            lastColumn = spec.lastColumn.isEmpty() ? firstColumn : columnOf(spec.lastColumn);
            if (firstColumn < 0 || lastColumn < 0)
                return Value::error(ErrorCode::Ref);
            if (firstColumn > lastColumn)
                std::swap(firstColumn, lastColumn);
        }
        Area area;
        area.sheet = sheet;
        area.firstRow = firstRow, area.lastRow = lastRow, area.firstColumn = firstColumn, area.lastColumn = lastColumn;
        return Value::reference(area);
    }

    // For IF, IFERROR, IFNA and CHOOSE given a single first value, the position of the one further argument the
    // result takes (0 when it takes none of them); -1 for any other function, or a first value that spreads.
    int branchTaken(const FunctionEntry *f, const Value &first, int count)
    {
        const QLatin1String name(f->name);
        const bool choose = name == QLatin1String("CHOOSE");
        if (!choose && name != QLatin1String("IF") && name != QLatin1String("IFERROR") && name != QLatin1String("IFNA"))
            return -1;
        // An array or a block as first value may choose differently for each element, so all the
        // branches are needed and -1 is returned.
        if (first.isArray() || (first.isReference() && (first.areas().size() != 1 || !first.areas().constFirst().isSingleCell())))
            return -1;
        // The further argument is needed only when the first value fails; with 0 it is left
        // uncomputed and the function returns its first value.
        if (name == QLatin1String("IFERROR"))
            return first.isError() ? 1 : 0;
        if (name == QLatin1String("IFNA"))
            return first.isError() && first.asError() == ErrorCode::NA ? 1 : 0;
        const Value value = scalarOf(*this, first);
        Value error;
        if (choose) {
            double index = 0;
            if (!toNumber(value, index, error, date1904()))
                return 0;
            // Cuts the index down as the choice needs a whole one: CHOOSE(2.9,a,b) takes argument
            // 2, which is b. `count` includes the index itself, so 3 is out of range here and no
            // branch is computed.
            index = std::trunc(index);
            return index >= 1 && index < count ? int(index) : 0;
        }
        bool condition = false;
        // A condition that is an error or no logical value takes no branch; the function still
        // gets that first value and answers for it. For FALSE the position is 2 even when only two
        // arguments were written, and then none is computed.
        if (!toBoolean(value, condition, error))
            return 0;
        return condition ? 1 : 2;
    }

    Value call(const Compiled &c, const Node &node, bool array)
    {
        const FunctionEntry *f = node.function;
        // Binding functions get their arguments unevaluated, because names and LAMBDA parameters
        // in them have no value until they are bound.
        if (f && (f->flags & FunctionEntry::Binding))
            return binding(c, node, f->name);
        if (const Local *bound = f ? nullptr : local(node.name); bound && bound->lambda >= 0) {
            QVector<Value> values;
            for (const int child : node.children)
                values.append(c.nodes.at(child).kind == Node::Missing ? Value() : eval(c, child, true));
            return invoke(c, bound->lambda, values, node.children.size());
        }
        // A LAMBDA called where it is written: the parser's call without a name.
        if (!f && node.name.isEmpty()) {
            QVector<Value> values;
            // The first child is the LAMBDA itself, so the arguments start at 1. One left empty
            // between commas gives a blank but still counts as given; only parameters past the
            // last argument are omitted.
            for (int i = 1; i < node.children.size(); ++i) {
                const int child = node.children.at(i);
                values.append(c.nodes.at(child).kind == Node::Missing ? Value() : eval(c, child, true));
            }
            return invoke(c, node.children.first(), values, values.size());
        }
        // A defined name holding a LAMBDA, called like a function (it may call itself).
        if (WorkbookState::NameEntry *named = f || !m_state || m_externalBook ? nullptr : lambdaName(node.name)) {
            // A LAMBDA may call itself through its name, and each level takes native stack;
            // recursion without an end comes out here as #NUM!.
            if (m_nameDepth > 64)
                return Value::error(ErrorCode::Num);
            const std::shared_ptr<const Compiled> body = named->compiled;
            QVector<Value> values;
            for (const int child : node.children)
                values.append(c.nodes.at(child).kind == Node::Missing ? Value() : eval(c, child, true));
            // The body's names are its own, not those bound where it is called.
            std::vector<Local> outer;
            // Done after the arguments were computed, since those do belong to the caller's scope.
            // The list must be swapped back after the call, or the rest of the calling formula
            // would lose its own names.
            outer.swap(m_locals);
            ++m_nameDepth;
            const Value result = invoke(*body, body->root, values, node.children.size());
            --m_nameDepth;
            m_locals.swap(outer);
            return result;
        }
        if (!f) {
            const QString upper = node.name.toUpper();
            // "@" as files write it.
            if ((upper == QLatin1String("_XLFN.SINGLE") || upper == QLatin1String("SINGLE")) && node.children.size() == 1)
                return unary(Op::Implicit, eval(c, node.children.first(), array), array);
            // Its arguments are still read: the result it keeps goes stale once what they read changes.
            for (const int child : node.children) {
                // Run only for its reads and flags; the visitor does nothing and the value is
                // dropped. `unknown` is set afterwards, so a stored result stands until one of
                // these cells changes.
                const Value argument = eval(c, child, array);
                if (argument.isReference())
                    for (const Area &area : argument.areas())
                        forEachCell(area, [](int, int, const Value &) { return true; });
            }
            unknown = true;
            return Value::error(ErrorCode::Name);
        }
        // Taken before the arguments are evaluated, since that changes the member; it says whether
        // this call itself stands at a range argument and may give references per element.
        const bool keepReferences = m_keepReferences;
        const int kindCount = f->argumentKinds ? int(std::strlen(f->argumentKinds)) : 0;
        Arguments arguments;
        arguments.reserve(node.children.size());
        QVector<int> lifted;
        int taken = -1; // the one branch a choosing function needs, once its first argument is known
        for (int i = 0; i < node.children.size(); ++i) {
            // One letter per argument, the last one standing for all that follow: "rv" with four
            // arguments means r, v, v, v. 'r' wants a range or array as it is; anything else wants
            // one value. Without letters each argument is a single value.
            const char kind = kindCount ? f->argumentKinds[std::min(i, kindCount - 1)] : 'v';
            const bool argumentArray = array || (kind == 'r' && (f->flags & FunctionEntry::ArrayArguments));
            // While what the first argument reads waits to be computed, this pass is thrown away: no branch.
            if (i == 1 && !array) {
                // Decided when the second argument comes up, because only then is the first one
                // known. While the first waits for a cell its value is a placeholder:
                // IF(A1>0,B1,C1) with A1 uncomputed would read as FALSE and ask for C1, perhaps
                // inventing a circular reference. Setting 0 skips both branches for this pass.
                taken = branchTaken(f, arguments.constFirst(), node.children.size());
                if (taken > 0 && !missing.empty())
                    taken = 0;
            }
            if (taken != -1 && i != taken) {
                // A branch not taken is not computed: what it reads neither counts nor waits.
                arguments.append(Value());
                continue;
            }
            // A reference-making call (OFFSET, INDIRECT, INDEX) lifted over an array keeps its references where a
            // range is wanted, so SUBTOTAL and COUNTIF take one reference per element.
            const bool outerKeep = m_keepReferences;
            m_keepReferences = kind == 'r';
            Value v = eval(c, node.children.at(i), argumentArray);
            m_keepReferences = outerKeep;
            if (kind != 'r') {
                // One cell where a single value is wanted is that value, in an array formula too: the function is
                // called once, and SEQUENCE(A1) spills its whole sequence.
                const bool oneCell = v.isReference() && v.areas().size() == 1 && v.areas().constFirst().isSingleCell();
                // Where one value is wanted an array does not go to the function whole: its
                // position is noted in `lifted`, and the function is called for each element
                // below.
                v = oneCell ? scalarOf(*this, v) : operand(v, array);
                if (v.isArray())
                    lifted.append(i);
            } else if (v.isArray() && holdsReferences(v.asArray())) {
                // An array of references reaches a range argument in two ways. Functions that take
                // one range at a time, or are marked ReferencePerElement, are called once per
                // reference; the others get a plain array with each reference replaced by its
                // value.
                if (!(f->flags & FunctionEntry::ArrayArguments) || (f->flags & FunctionEntry::ReferencePerElement))
                    lifted.append(i);
                else
                    v = referencesToValues(v.asArray());
            }
            arguments.append(v);
        }
        const bool outer = m_array;
        // Set only now, because evaluating the arguments ran other calls that used the member for
        // themselves.
        m_array = array;
        Value result;
        if (lifted.isEmpty()) {
            result = f->call(*this, arguments);
        } else {
            // Called once per element of the arrays given where single values are wanted.
            int rows = 1, columns = 1;
            // The result takes the largest number of rows and of columns: a 3 x 1 and a 1 x 2
            // array give 3 x 2, so six calls. One-line arrays are repeated across the other
            // direction by elementOf.
            for (int i : lifted) {
                rows = std::max(rows, arguments.at(i).asArray().rows);
                columns = std::max(columns, arguments.at(i).asArray().columns);
            }
            QVector<Value> cells;
            cells.reserve(rows * columns);
            // A copy in which just the lifted positions are replaced for each element; the other
            // arguments stay the same through all the calls.
            Arguments one = arguments;
            for (int r = 0; r < rows; ++r) {
                for (int col = 0; col < columns; ++col) {
                    bool outside = false;
                    for (int i : lifted) {
                        one[i] = elementOf(arguments.at(i).asArray(), r, col);
                        if (one[i].isReference() && kindOf(f, i, kindCount) != 'r')
                            one[i] = scalarOf(*this, one[i]);
                        const ArrayData &a = arguments.at(i).asArray();
                        // Tells a place past a longer array from an element that holds #N/A
                        // itself. A 2 x 1 array beside a 3 x 1 one gives #N/A in the third row
                        // without a call, so not even an IFERROR sees that place.
                        outside = outside || (a.rows != 1 && r >= a.rows) || (a.columns != 1 && col >= a.columns);
                    }
                    if (outside) {
                        cells.append(Value::error(ErrorCode::NA));
                        continue;
                    }
                    const Value single = f->call(*this, one);
                    // References survive only where the enclosing call wants ranges and a single
                    // area came out; otherwise the element's value is taken from what the call
                    // returned.
                    cells.append(keepReferences && single.isReference() && single.areas().size() == 1
                                     ? single
                                     : pick(single, r, col));
                }
            }
            result = Value::array(rows, columns, std::move(cells));
        }
        m_array = outer;
        return result;
    }

    // The defined name (the formula's sheet's own, else the workbook's) whose formula is a LAMBDA; null when none.
    WorkbookState::NameEntry *lambdaName(const QString &name)
    {
        const int sheetIndex = m_sheet && m_state->index(m_sheet) ? m_state->index(m_sheet)->index : -1;
        WorkbookState::NameEntry *entry = m_state->findName(name, sheetIndex);
        if (!entry)
            return nullptr;
        if (!entry->compileTried) {
            entry->compileTried = true;
            entry->compiled = compile(entry->formula, 1, 1);
        }
        if (!entry->compiled)
            return nullptr;
        const Node &root = entry->compiled->nodes.at(entry->compiled->root);
        // Only a formula that is itself a LAMBDA call counts. A name whose formula merely contains
        // one gives null, and the call then goes on as one to an unknown function.
        return root.kind == Node::Call && root.function && qstrcmp(root.function->name, "LAMBDA") == 0 ? entry : nullptr;
    }

    static QString localName(const QString &name)
    {
        // Both spellings must meet in one form, since a name may be bound with the prefix and
        // looked up without it: "_xlpm.x" and "x" both become "X".
        const QString upper = name.toUpper();
        return upper.startsWith(QLatin1String("_XLPM.")) ? upper.mid(6) : upper;
    }

    const Local *local(const QString &name) const
    {
        if (m_locals.empty())
            return nullptr;
        const QString wanted = localName(name);
        // Searched from the end, so an inner LET or parameter hides an outer one of the same name.
        for (auto it = m_locals.rbegin(); it != m_locals.rend(); ++it) {
            if (it->name == wanted)
                return &*it;
        }
        return nullptr;
    }

    // The LAMBDA an argument stands for: written there, or a name bound to one; -1 when none.
    int lambdaAt(const Compiled &c, int index) const
    {
        // The index returned belongs to `c`, so the LAMBDA has to be invoked with that same
        // Compiled.
        const Node &node = c.nodes.at(index);
        if (node.kind == Node::Call && node.function && qstrcmp(node.function->name, "LAMBDA") == 0)
            return index;
        const Local *bound = node.kind == Node::Name && node.sheet < 0 ? local(node.name) : nullptr;
        return bound ? bound->lambda : -1;
    }

    // A LAMBDA's body computed with its parameters bound to `values` (those past them left out); #VALUE! for more
    // values than parameters, or parameters that are no names.
    Value invoke(const Compiled &c, int lambda, const QVector<Value> &values, int given)
    {
        const Node &node = c.nodes.at(lambda);
        const int parameters = node.children.size() - 1;
        // More arguments than parameters is an error, fewer is not: the rest are bound as blanks
        // and marked omitted, which ISOMITTED asks for.
        if (given > parameters)
            return Value::error(ErrorCode::Value);
        // Everything pushed from here on is taken off again before each return, so bindings cannot
        // outlast the call.
        const size_t mark = m_locals.size();
        for (int i = 0; i < parameters; ++i) {
            const Node &parameter = c.nodes.at(node.children.at(i));
            if (parameter.kind != Node::Name || parameter.sheet >= 0) {
                m_locals.resize(mark);
                return Value::error(ErrorCode::Value);
            }
            Local bound{localName(parameter.name), i < values.size() ? values.at(i) : Value(), -1, i >= given};
            // A reference is read once here and not again at each use in the body, and the body
            // sees an array, in line with being computed in array mode below.
            if (bound.value.isReference() && !bound.omitted)
                bound.value = referenceToArray(bound.value);
            m_locals.push_back(std::move(bound));
        }
        const Value result = eval(c, node.children.last(), true);
        m_locals.resize(mark);
        return result;
    }

    // What one call of a LAMBDA gives as one element: a single value (a one-cell array or reference as its value);
    // an array where one value is wanted is #CALC!.
    Value single(const Value &v)
    {
        // Used for the elements MAP, BYROW, MAKEARRAY and SCAN collect, since an array cannot hold
        // another array in one of its places. A blank becomes 0, as it would in a cell.
        Value one = v;
        if (one.isReference()) {
            if (one.areas().size() != 1 || !one.areas().first().isSingleCell())
                return Value::error(ErrorCode::Calc);
            one = scalarOf(*this, one);
        } else if (one.isArray()) {
            if (one.asArray().rows != 1 || one.asArray().columns != 1)
                return Value::error(ErrorCode::Calc);
            one = one.asArray().cells.first();
        }
        return one.isBlank() ? Value::number(0) : one;
    }

    // Gives the element-wise functions one shape to work on: a single value becomes 1 x 1. The
    // result can still be an error, when the reference has several blocks, so callers test for
    // that before asArray.
    Value asArrayValue(const Value &v) { return v.isReference() ? referenceToArray(v) : v.isArray() ? v : Value::array(1, 1, {v}); }

    // LET, LAMBDA and the functions that call a LAMBDA per element, line or step.
    Value binding(const Compiled &c, const Node &node, const char *function)
    {
        const QVector<int> &args = node.children;
        const QLatin1String name(function);
        const auto argument = [&](int i) { return eval(c, args.at(i), true); };
        if (name == QLatin1String("LET")) {
            // Pairs of name and value with the result expression last, hence an odd number of at
            // least 3.
            if (args.size() < 3 || args.size() % 2 == 0)
                return Value::error(ErrorCode::Value);
            const size_t mark = m_locals.size();
            for (int i = 0; i + 1 < args.size(); i += 2) {
                const Node &named = c.nodes.at(args.at(i));
                if (named.kind != Node::Name || named.sheet >= 0) {
                    m_locals.resize(mark);
                    return Value::error(ErrorCode::Value);
                }
                // Each value may use the names before it: in LET(x,2,y,x*3,y+1) y is computed with
                // x bound, giving 6, and the result is 7. A LAMBDA is not evaluated but remembered
                // by its node, to be run when the name is called.
                Local bound{localName(named.name), Value(), lambdaAt(c, args.at(i + 1)), false};
                if (bound.lambda < 0)
                    bound.value = eval(c, args.at(i + 1), true);
                m_locals.push_back(std::move(bound));
            }
            const Value result = eval(c, args.last(), true);
            m_locals.resize(mark);
            return result;
        }
        if (name == QLatin1String("ANCHORARRAY")) {
            // The block the formula standing at the cell fills; #REF! where no formula fills one from there.
            const Value at = eval(c, args.first(), false);
            if (!at.isReference() || at.areas().size() != 1 || !at.areas().first().isSingleCell())
                return Value::error(ErrorCode::Ref);
            const Area &cell = at.areas().first();
            SheetIndex *index = m_state ? m_state->index(cell.sheet) : nullptr;
            const CellKey anchor = cellKey(cell.firstRow, cell.firstColumn);
            // Only the first cell of a block has one; a cell further inside it gives #REF!. The
            // area is noted as read in full, so a change anywhere in the block reaches the
            // formula.
            for (int i = 0; index && i < index->arrays.size(); ++i) {
                const auto &block = index->arrays.at(i);
                if (block.second == anchor) {
                    Area area = cell;
                    area.lastRow = block.first.lastRow();
                    area.lastColumn = block.first.lastColumn();
                    return referred(area);
                }
            }
            return Value::error(ErrorCode::Ref);
        }
        if (name == QLatin1String("LAMBDA")) // written but not called
            return Value::error(ErrorCode::Calc);
        if (name == QLatin1String("ISOMITTED")) {
            const Node &named = c.nodes.at(args.first());
            // False for a parameter that was given, even as an empty argument, and for anything
            // that is no bound name.
            const Local *bound = named.kind == Node::Name && named.sheet < 0 ? local(named.name) : nullptr;
            return Value::boolean(bound && bound->omitted);
        }
        // From here on each function expects a LAMBDA as its last argument, written there or
        // through a bound name; its parameter count is its children less the body.
        const int lambda = lambdaAt(c, args.last());
        if (lambda < 0)
            return Value::error(ErrorCode::Value);
        const int parameters = c.nodes.at(lambda).children.size() - 1;
        if (name == QLatin1String("MAKEARRAY")) {
            double rows = 0, columns = 0;
            Value error;
            if (!toNumber(single(argument(0)), rows, error, date1904())
                || !toNumber(single(argument(1)), columns, error, date1904()))
                return error.isError() ? error : Value::error(ErrorCode::Value);
            rows = std::trunc(rows);
            columns = std::trunc(columns);
            // Tested while still in double, so a huge size is refused before it is turned into an
            // int. The product may be at most 1,048,576 cells, and the LAMBDA must take a row and
            // a column, both counted from 1.
            if (rows < 1 || columns < 1 || rows * columns > 1 << 20 || parameters != 2)
                return Value::error(ErrorCode::Value);
            QVector<Value> cells;
            cells.reserve(int(rows * columns));
            for (int r = 1; r <= rows; ++r)
                for (int col = 1; col <= columns; ++col)
                    cells.append(single(invoke(c, lambda, {Value::number(r), Value::number(col)}, 2)));
            return Value::array(int(rows), int(columns), std::move(cells));
        }
        if (name == QLatin1String("MAP")) {
            QVector<Value> arrays;
            int rows = 1, columns = 1;
            // The result covers the largest array each way. Shorter ones give #N/A past their end,
            // passed to the LAMBDA as a value it may handle, and a single row or column is
            // repeated.
            for (int i = 0; i + 1 < args.size(); ++i) {
                const Value a = asArrayValue(argument(i));
                if (a.isError())
                    return a;
                rows = std::max(rows, a.asArray().rows);
                columns = std::max(columns, a.asArray().columns);
                arrays.append(a);
            }
            if (parameters != arrays.size())
                return Value::error(ErrorCode::Value);
            QVector<Value> cells;
            cells.reserve(rows * columns);
            QVector<Value> values(arrays.size());
            for (int r = 0; r < rows; ++r) {
                for (int col = 0; col < columns; ++col) {
                    for (int i = 0; i < arrays.size(); ++i)
                        values[i] = elementOf(arrays.at(i).asArray(), r, col);
                    cells.append(single(invoke(c, lambda, values, values.size())));
                }
            }
            return Value::array(rows, columns, std::move(cells));
        }
        if (name == QLatin1String("BYROW") || name == QLatin1String("BYCOL")) {
            const bool byRow = name == QLatin1String("BYROW");
            const Value a = asArrayValue(argument(0));
            if (a.isError())
                return a;
            if (parameters != 1)
                return Value::error(ErrorCode::Value);
            const ArrayData &data = a.asArray();
            // The same loop serves both directions: `lines` is how often the LAMBDA runs and
            // `length` how many elements it gets. A 3 x 2 array gives BYROW three calls with 1 x 2
            // arrays and a 3 x 1 result, BYCOL two calls with 3 x 1 arrays and a 1 x 2 result.
            const int lines = byRow ? data.rows : data.columns, length = byRow ? data.columns : data.rows;
            QVector<Value> cells;
            cells.reserve(lines);
            for (int i = 0; i < lines; ++i) {
                QVector<Value> line;
                line.reserve(length);
                for (int j = 0; j < length; ++j)
                    line.append(byRow ? data.at(i, j) : data.at(j, i));
                const Value lineValue = byRow ? Value::array(1, length, std::move(line)) : Value::array(length, 1, std::move(line));
                cells.append(single(invoke(c, lambda, {lineValue}, 1)));
            }
            return byRow ? Value::array(lines, 1, std::move(cells)) : Value::array(1, lines, std::move(cells));
        }
        // REDUCE and SCAN: an accumulator carried through the elements row by row.
        const bool hasInitial = args.size() == 3;
        // The start value may be left out altogether or left empty; the accumulator then begins
        // blank, which counts as 0 in a sum and as "" in a joined text.
        Value accumulator = hasInitial && c.nodes.at(args.first()).kind != Node::Missing ? single(argument(0)) : Value();
        const Value a = asArrayValue(argument(hasInitial ? 1 : 0));
        if (a.isError())
            return a;
        if (parameters != 2)
            return Value::error(ErrorCode::Value);
        const ArrayData &data = a.asArray();
        const bool scan = name == QLatin1String("SCAN");
        QVector<Value> steps;
        if (scan)
            steps.reserve(data.cells.size());
        for (const Value &element : data.cells) {
            const Value next = invoke(c, lambda, {accumulator, element}, 2);
            // SCAN has to store each step as one element, so each is reduced to a single value.
            // REDUCE carries the result on as it is, which lets it build up an array. With start
            // 0, elements 1, 2, 3 and a sum, the steps are 1, 3, 6; REDUCE gives the last one.
            accumulator = scan ? single(next) : next;
            if (scan)
                steps.append(accumulator);
        }
        if (scan)
            return Value::array(data.rows, data.columns, std::move(steps));
        return accumulator.isBlank() ? Value::number(0) : accumulator;
    }

    static char kindOf(const FunctionEntry *f, int i, int kindCount)
    {
        return kindCount ? f->argumentKinds[std::min(i, kindCount - 1)] : 'v';
    }

    static bool holdsReferences(const ArrayData &a)
    {
        return std::any_of(a.cells.cbegin(), a.cells.cend(), [](const Value &v) { return v.isReference(); });
    }

    // An array of references where values are wanted: each reference as the value it stands for.
    Value referencesToValues(const ArrayData &a)
    {
        // Keeps the array's shape; elements that are plain values are copied as they are.
        QVector<Value> cells;
        cells.reserve(a.cells.size());
        for (const Value &v : a.cells)
            cells.append(v.isReference() ? scalarOf(*this, v) : v);
        return Value::array(a.rows, a.columns, std::move(cells));
    }

    // What one call of a lifted function gives for element (row, column): its own element where it gave an array
    // or a block (IF choosing between arrays), else itself.
    Value pick(const Value &v, int row, int column)
    {
        // One-row and one-column results are repeated as in elementOf. A block gives the cell at
        // the same offset, read through `cell` so that it is noted as read: for B2:B4 and row 2
        // that is B4.
        if (v.isArray())
            return elementOf(v.asArray(), row, column);
        if (v.isReference()) {
            if (v.areas().size() != 1)
                return Value::error(ErrorCode::Value);
            const Area &a = v.areas().first();
            const int r = a.rows() == 1 ? 0 : row, c = a.columns() == 1 ? 0 : column;
            if (r >= a.rows() || c >= a.columns())
                return Value::error(ErrorCode::NA);
            return cell(a.sheet, a.firstRow + r, a.firstColumn + c);
        }
        return v;
    }

    template<typename Scalar>
    Value elementwise(Value a, Value b, Scalar scalar)
    {
        // Two single values need no array. Otherwise `scalar` runs for each place of the larger
        // shape, and a place one operand does not cover gets #N/A.
        if (!a.isArray() && !b.isArray())
            return scalar(a, b);
        // Elements are read in place and results written into their slots: whole columns make long arrays.
        static const Value outside = Value::error(ErrorCode::NA);
        // Pointers to the operands' data, null for a single value, so the loops do not look up the
        // kind of operand for each element.
        const ArrayData *x = a.isArray() ? &a.asArray() : nullptr, *y = b.isArray() ? &b.asArray() : nullptr;
        const int rows = std::max(x ? x->rows : 1, y ? y->rows : 1);
        const int columns = std::max(x ? x->columns : 1, y ? y->columns : 1);
        const auto element = [](const Value &whole, const ArrayData *data, int r, int c) -> const Value & {
            if (!data)
                return whole;
            r = data->rows == 1 ? 0 : r;
            c = data->columns == 1 ? 0 : c;
            return r < data->rows && c < data->columns ? data->cells.at(r * data->columns + c) : outside;
        };
        // An operand no other value holds, of the result's shape, takes the results in its own slots: fresh memory
        // is what a long array costs most.
        ArrayData *own = x && x->rows == rows && x->columns == columns ? a.unsharedArray() : nullptr;
        const bool ownLeft = own;
        if (!own && y && y->rows == rows && y->columns == columns)
            own = b.unsharedArray();
        if (own) {
            // Overwriting works because each slot is read for its own result before it is written
            // and is not needed again. That holds only when the operand has the result's shape; a
            // 3 x 1 array in a 3 x 2 result would be read twice per element.
            Value *slot = own->cells.data();
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c, ++slot)
                    *slot = ownLeft ? scalar(*slot, element(b, y, r, c)) : scalar(element(a, x, r, c), *slot);
            }
            // The operand itself is returned with its elements replaced, so neither array may be
            // used by the caller afterwards.
            return ownLeft ? std::move(a) : std::move(b);
        }
        QVector<Value> cells = blankCells(rows * columns);
        Value *out = cells.data();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                *out++ = scalar(element(a, x, r, c), element(b, y, r, c));
        return Value::array(rows, columns, std::move(cells));
    }

    Value arithmetic(Op op, const Value &a, const Value &b)
    {
        // The left error wins, so #N/A + #DIV/0! is #N/A. Conversion follows the same order, and
        // `error` holds whatever stopped it: "abc" gives #VALUE!.
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        double x = 0, y = 0;
        Value error;
        if (!toNumber(a, x, error, date1904()) || !toNumber(b, y, error, date1904()))
            return error;
        switch (op) {
        case Op::Add:
            return numberOrError(x + y);
        case Op::Subtract:
            return numberOrError(x - y);
        case Op::Multiply:
            return numberOrError(x * y);
        case Op::Divide:
            // Tested first because the division would give infinity, which numberOrError reports
            // as #NUM! and not as #DIV/0!.
            return y == 0 ? Value::error(ErrorCode::Div0) : numberOrError(x / y);
        case Op::Power:
            // std::pow gives 1 for 0^0 and infinity for 0 to a negative power, so both are
            // answered before it is called. A root it cannot give, such as (-8)^0.5, is a NaN and
            // comes out as #NUM!.
            if (x == 0 && y == 0)
                return Value::error(ErrorCode::Num);
            if (x == 0 && y < 0)
                return Value::error(ErrorCode::Div0);
            return numberOrError(std::pow(x, y));
        default:
            return Value::error(ErrorCode::Value);
        }
    }

    Value scalarBinary(Op op, const Value &a, const Value &b)
    {
        switch (op) {
        case Op::Concat: {
            // The errors have to be caught first: this toText spells them out, and #N/A & "x"
            // would otherwise become an ordinary text.
            if (a.isError())
                return a;
            if (b.isError())
                return b;
            return Value::text(toText(a) + toText(b));
        }
        case Op::Equal:
        case Op::NotEqual:
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual: {
            if (a.isError())
                return a;
            if (b.isError())
                return b;
            // compareValues leaves errors to its caller, hence the two tests above. All six
            // operators are read from one order, so they cannot contradict each other.
            const int order = compareValues(a, b);
            switch (op) {
            case Op::Equal:
                return Value::boolean(order == 0);
            case Op::NotEqual:
                return Value::boolean(order != 0);
            case Op::Less:
                return Value::boolean(order < 0);
            case Op::LessEqual:
                return Value::boolean(order <= 0);
            case Op::Greater:
                return Value::boolean(order > 0);
            default:
                return Value::boolean(order >= 0);
            }
        }
        default:
            return arithmetic(op, a, b);
        }
    }

    Value binary(const Compiled &c, const Node &node, bool array)
    {
        // Both sides are evaluated before the operator is looked at, and are still references if
        // they were written so. The range, union and intersection operators need them in that
        // form; the others reduce them with `operand`.
        Value left = eval(c, node.children.at(0), array);
        Value right = eval(c, node.children.at(1), array);
        switch (node.op) {
        case Op::Range:
        case Op::Intersect:
        case Op::Union:
            return referenceOperation(node.op, left, right);
        default:
            break;
        }
        return elementwise(operand(std::move(left), array), operand(std::move(right), array),
                           [this, &node](const Value &x, const Value &y) { return scalarBinary(node.op, x, y); });
    }

    Value referenceOperation(Op op, const Value &a, const Value &b)
    {
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        if (!a.isReference() || !b.isReference())
            return Value::error(ErrorCode::Value);
        // The areas are strung together without joining them, so a cell in both is there twice and
        // SUM((A1:A2,A2:A3)) counts A2 twice.
        if (op == Op::Union)
            return Value::reference(a.areas() + b.areas());
        if (op == Op::Range) {
            // The smallest rectangle around every area of both sides: A1:B2 and C5 give A1:C5. A
            // rectangle lies on one sheet, so areas on different sheets are #VALUE!.
            Area bounds;
            bool first = true;
            for (const Area &x : a.areas() + b.areas()) {
                if (first) {
                    bounds = x;
                    first = false;
                    continue;
                }
                if (x.sheet != bounds.sheet)
                    return Value::error(ErrorCode::Value);
                bounds.firstRow = std::min(bounds.firstRow, x.firstRow);
                bounds.firstColumn = std::min(bounds.firstColumn, x.firstColumn);
                bounds.lastRow = std::max(bounds.lastRow, x.lastRow);
                bounds.lastColumn = std::max(bounds.lastColumn, x.lastColumn);
            }
            return Value::reference(bounds);
        }
        QVector<Area> common;
        for (const Area &x : a.areas()) {
            for (const Area &y : b.areas()) {
                if (x.sheet != y.sheet)
                    continue;
                // Each area of one side is cut with each of the other: B1:B5 and A3:C3 leave B3.
                // Pairs that do not meet turn out with first > last and are dropped, and if none
                // remains the result is #NULL!.
                Area i;
                i.sheet = x.sheet;
                i.firstRow = std::max(x.firstRow, y.firstRow);
                i.lastRow = std::min(x.lastRow, y.lastRow);
                i.firstColumn = std::max(x.firstColumn, y.firstColumn);
                i.lastColumn = std::min(x.lastColumn, y.lastColumn);
                if (i.firstRow <= i.lastRow && i.firstColumn <= i.lastColumn)
                    common.append(i);
            }
        }
        return common.isEmpty() ? Value::error(ErrorCode::Null) : Value::reference(common);
    }

    Value unary(Op op, Value value, bool array)
    {
        // The "@" operator reduces a reference even in an array formula, so it comes before
        // `operand`, which would read the whole block there. A value or an array passes unchanged.
        if (op == Op::Implicit)
            return value.isReference() ? scalarOf(*this, value) : value;
        Value v = operand(std::move(value), array);
        const auto scalar = [this, op](const Value &x) {
            if (x.isError())
                return x;
            double number = 0;
            Value error;
            if (!toNumber(x, number, error, date1904()))
                return error;
            if (op == Op::Negate)
                return numberOrError(-number);
            if (op == Op::Percent)
                return numberOrError(number / 100);
            return x.isBlank() ? Value::number(0) : x;
        };
        if (!v.isArray())
            return scalar(v);
        // An array nobody else holds is changed in place, as in elementwise. A kept or literal
        // array has another owner and is left alone; its results go into a new one.
        if (ArrayData *own = v.unsharedArray()) {
            for (Value &x : own->cells)
                x = scalar(x);
            return v;
        }
        const ArrayData &data = v.asArray();
        QVector<Value> cells = blankCells(data.cells.size());
        Value *out = cells.data();
        for (const Value &x : data.cells)
            *out++ = scalar(x);
        return Value::array(data.rows, data.columns, std::move(cells));
    }
};

// ---- the workbook state

WorkbookState::WorkbookState(const Xlsx::Workbook &book, quint64 count) : workbook(book), changeCount(count)
{
    // Only what is cheap is read here. Sheet indexes, names, tables and links are read on first
    // use, so a workbook that is asked for one stored value does not pay for them.
    date1904 = book.isDate1904();
    if (count > 0) {
        sheetsChanged = Xlsx::sheetsChanged(book);
        anyChange = sheetsChanged;
    }
    const QStringList names = book.sheetNames();
    for (int i = 0; i < names.size(); ++i)
        m_sheetNames.insert(names.at(i).toUpper(), i);
    m_sheets.resize(size_t(names.size()));
    // Whether any sheet changed decides whether stored results can be given without computing anything.
    if (count > 0) {
        // Stops at the first changed sheet, as one is enough. When `anyChange` stays false,
        // compute can answer from stored results without even compiling the formulas.
        for (int i = 0; i < names.size() && !anyChange; ++i) {
            const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(book.sheet(i));
            if (sheet && !Xlsx::changedBlocks(*sheet).isEmpty())
                anyChange = true;
        }
    }
}

int WorkbookState::sheetNamed(const QString &name) const
{
    // Names are kept in upper case, which makes the lookup ignore case; -1 when there is no such
    // sheet.
    return m_sheetNames.value(name.toUpper(), -1);
}

SheetIndex *WorkbookState::index(const Xlsx::Worksheet *sheet)
{
    if (!sheet)
        return nullptr;
    // Formulas read one sheet many times in a row, so the last one is remembered. Otherwise the
    // position comes from a hash, filled by a search through the sheets the first time. A sheet of
    // another workbook gives null.
    if (m_lastSheet && m_lastSheet->sheet == sheet)
        return m_lastSheet;
    int position = m_sheetPositions.value(sheet, -1);
    if (position < 0) {
        for (int i = 0; i < int(m_sheets.size()) && position < 0; ++i) {
            if (workbook.sheet(i) == sheet)
                position = i;
        }
        if (position < 0)
            return nullptr;
        m_sheetPositions.insert(sheet, position);
    }
    m_lastSheet = index(position);
    return m_lastSheet;
}

SheetIndex *WorkbookState::index(int sheetIndex)
{
    if (sheetIndex < 0 || sheetIndex >= int(m_sheets.size()))
        return nullptr;
    // Each index is made once and held by its own pointer, so a SheetIndex address stays good
    // while others are made; results waiting on the stack and m_lastSheet rely on that.
    if (m_sheets[size_t(sheetIndex)])
        return m_sheets[size_t(sheetIndex)].get();
    const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(workbook.sheet(sheetIndex));
    if (!sheet)
        return nullptr;
    auto index = std::make_unique<SheetIndex>();
    index->sheet = sheet;
    index->index = sheetIndex;
    if (changeCount > 0)
        index->changed = Xlsx::changedBlocks(*sheet);
    // One walk of the stored cells finds the formulas.
    std::vector<QPair<int, int>> formulaCells;
    // The walk only collects positions, and the cells are opened after it. Sheets without formulas
    // skip it, leaving just the extent and the changed blocks.
    if (sheet->hasFormulas()) {
        sheet->visitStoredRows([&](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
            for (int i = 0; i < count; ++i) {
                if (cells[i].hasFormula)
                    formulaCells.emplace_back(row, cells[i].column);
            }
            return true;
        });
    }
    index->extent = Xlsx::dataExtent(*sheet);
    struct Member
    {
        CellKey key;
        int shared;
    };
    std::vector<Member> members;
    QHash<int, CellKey> anchors;
    index->formulas.reserve(int(formulaCells.size()));
    for (const auto &at : formulaCells) {
        const Xlsx::Cell *cell = sheet->cellAt(at.first, at.second);
        if (!cell)
            continue;
        const Xlsx::CellFormula formula = cell->formula();
        const CellKey key = cellKey(at.first, at.second);
        FormulaEntry entry;
        entry.text = formula.formulaText();
        entry.originRow = at.first;
        entry.originColumn = at.second;
        switch (formula.formulaType()) {
        case Xlsx::CellFormula::ArrayType:
            entry.array = true;
            // An array formula without a valid range covers its own cell. The block is listed
            // beside its anchor so that the other cells, which have no formula, can be traced to
            // the one that fills them.
            entry.block = formula.reference().isValid() ? formula.reference() : Xlsx::CellRange(at.first, at.second, at.first, at.second);
            index->arrays.append({entry.block, key});
            break;
        case Xlsx::CellFormula::SharedType:
            // A shared formula's text stands at one cell, and the others carry only its number.
            // They are put aside until every text has been seen, so it does not matter which comes
            // first.
            if (entry.text.isEmpty()) {
                members.push_back({key, formula.sharedIndex()});
                continue;
            }
            anchors.insert(formula.sharedIndex(), key);
            entry.shared = true;
            break;
        case Xlsx::CellFormula::DataTableType:
            entry.text.clear(); // what-if tables are the suites' to compute
            break;
        default:
            break;
        }
        index->formulas.insert(key, entry);
    }
    for (const Member &m : members) {
        FormulaEntry entry;
        const auto anchor = anchors.constFind(m.shared);
        if (anchor != anchors.constEnd()) {
            const FormulaEntry &source = index->formulas[*anchor];
            // The origin stays that of the cell holding the text, because the text is written from
            // there; evaluated at the member's own cell its references shift along. With "A1*2"
            // written at B1, the member B3 reads A3. Without a matching text the entry stays
            // empty, and compute treats it as not computable.
            entry = source;
            entry.compiled.reset();
            entry.compileTried = false;
        }
        entry.shared = true;
        index->formulas.insert(m.key, entry);
    }
    // Entered only when complete, so no caller can find a half-filled index.
    m_sheets[size_t(sheetIndex)] = std::move(index);
    return m_sheets[size_t(sheetIndex)].get();
}

const FormulaEntry *WorkbookState::formulaAt(SheetIndex *sheet, int row, int column)
{
    auto it = sheet->formulas.find(cellKey(row, column));
    if (it == sheet->formulas.end())
        return nullptr;
    // Formulas are compiled when first needed and at most once, also when compiling fails. An
    // entry with an empty text is returned with no compiled form; callers must test for that.
    if (!it->compileTried) {
        it->compileTried = true;
        if (!it->text.isEmpty())
            it->compiled = compile(it->text, it->originRow, it->originColumn);
    }
    return &*it;
}

const CellResult *WorkbookState::result(Mode mode, const SheetIndex *sheet, CellKey key) const
{
    const auto &results = m_results[mode];
    // The key holds the sheet from bit 40, the row from bit 16 and the column below: sheet 2, C5
    // is 2 << 40 | 5 << 16 | 3. Null means not computed yet, which is not the same as a result
    // that is unknown.
    const auto it = results.constFind(quint64(sheet->index) << 40 | key);
    return it == results.constEnd() ? nullptr : &*it;
}

WorkbookState::NameEntry *WorkbookState::findName(const QString &name, int sheetIndex)
{
    // Read once, grouped by upper-case name, as one name may be defined for the workbook and again
    // for single sheets.
    if (!m_namesLoaded) {
        m_namesLoaded = true;
        for (const Xlsx::DefinedNameInfo &info : Xlsx::definedNames(workbook)) {
            NameEntry entry;
            entry.sheetIndex = info.sheetIndex;
            entry.formula = info.formula;
            m_names[info.name.toUpper()].append(entry);
        }
    }
    auto it = m_names.find(name.toUpper());
    if (it == m_names.end())
        return nullptr;
    NameEntry *global = nullptr;
    for (NameEntry &entry : *it) {
        // A definition for the sheet itself wins at once; the workbook's is only remembered until
        // all have been looked at, since it may come first in the list. One that belongs to
        // another sheet is not used.
        if (entry.sheetIndex == sheetIndex && sheetIndex >= 0)
            return &entry;
        if (entry.sheetIndex < 0)
            global = &entry;
    }
    return global;
}

const QVector<Xlsx::TableInfo> &WorkbookState::tables()
{
    if (!m_tablesLoaded) {
        m_tablesLoaded = true;
        m_tables = Xlsx::tables(workbook);
    }
    return m_tables;
}

const QVector<Xlsx::ExternalBook> &WorkbookState::externals()
{
    if (!m_externalsLoaded) {
        m_externalsLoaded = true;
        m_externals = Xlsx::externalBooks(workbook);
    }
    return m_externals;
}

// Computes the formula at `item` into the results, or lists the formula cells it reads that are not computed yet.
bool WorkbookState::compute(Mode mode, const Item &item, std::vector<Item> &missing)
{
    SheetIndex *sheet = item.sheet;
    const Xlsx::Cell *cell = sheet->sheet->cellAt(item.row, item.column);
    const bool hasStoredResult = hasStored(cell);
    const Value stored = hasStoredResult ? cellStored(cell) : Value();
    auto &results = m_results[mode];
    // Nothing changed: a stored result stands without computing anything.
    if (mode == KeepUnchanged && !anyChange && hasStoredResult && !sheet->formulas.value(cellKey(item.row, item.column)).array) {
        // Put straight into the results, without reads, since the formula was not evaluated and
        // nobody knows what it reads. That is why catchUp throws away all such results at the
        // first change. The anchor of an array formula is excluded, as its block has to be filled
        // too.
        results.insert(globalKey(sheet, item.row, item.column), CellResult{stored, false, false, false, {}});
        return true;
    }
    const FormulaEntry *entry = formulaAt(sheet, item.row, item.column);
    Value computed;
    ReadBlocks reads;
    // `unknown` starts true so that a formula that did not compile, or has no text, is handled
    // like one that could not be computed.
    bool unknown = true, readChanged = false;
    const bool ownChanged = !sheet->changed.isEmpty() && intersects(sheet->changed, item.row, item.column, item.row, item.column);
    if (entry && entry->compiled) {
        Evaluation evaluation(this, mode, sheet->sheet, item.row, item.column);
        computed = evaluation.run(*entry->compiled, entry->array);
        // Nothing is stored for an incomplete pass. The cells it lacked go to the caller, which
        // computes them and calls again for the same item.
        if (!evaluation.missing.empty()) {
            for (const auto &m : evaluation.missing)
                missing.push_back({m.first, int(m.second >> 16), int(m.second & 0xFFFF)});
            return false;
        }
        unknown = evaluation.unknown;
        // Besides cells that changed, two things make a result doubtful: sheets were added,
        // removed or moved and the formula depends on their names, or the formula used something
        // whose reads cannot be told and there was any change at all.
        readChanged = evaluation.readChanged || (sheetsChanged && evaluation.sheetDependent)
            || (evaluation.opaque && anyChange);
        reads = std::move(evaluation.reads);
    }
    const bool stale = ownChanged || readChanged;
    // The value one cell of the formula shows: its stored one where that stands, else the computed one.
    const auto settle = [&](const Value &own, bool ownStored, const Value &value) {
        CellResult r;
        // Three outcomes. With stored 5 and computed 7, unchanged reads keep 5 in KeepUnchanged
        // mode; changed reads, or ComputeAll, give 7. A formula that could not be computed keeps 5
        // in either mode, marked `uncomputable`, and is `unknown` only when nothing was stored.
        if (mode == KeepUnchanged && ownStored && !stale) {
            r.value = own;
        } else if (unknown) {
            r.value = own;
            r.unknown = !ownStored;
            r.uncomputable = true;
            r.stale = stale;
        } else {
            r.value = value.isBlank() ? Value::number(0) : value;
            r.stale = stale;
        }
        // The reads go with the result, since dropDependents decides by them alone which results
        // to drop.
        r.reads = reads;
        return r;
    };
    if (entry && entry->array && computed.isArray()) {
        const Xlsx::CellRange &block = entry->block;
        const ArrayData &data = computed.asArray();
        const qint64 size = qint64(block.rowCount()) * block.columnCount();
        // Fills the whole block from one evaluation, so its members need none. The result is
        // fitted to the block: a 2 x 1 result in a 4 x 1 block gives #N/A in the last two rows, a
        // 1 x 1 result fills them all, and what exceeds the block is cut off.
        for (int r = block.firstRow(); r <= block.lastRow() && size <= 1 << 20; ++r) {
            for (int c = block.firstColumn(); c <= block.lastColumn(); ++c) {
                const Xlsx::Cell *member = (r == item.row && c == item.column) ? cell : sheet->sheet->cellAt(r, c);
                const bool memberStored = (r == item.row && c == item.column) ? hasStoredResult : hasStored(member);
                const Value element = elementOf(data, r - block.firstRow(), c - block.firstColumn());
                store(mode, globalKey(sheet, r, c),
                      settle(memberStored ? cellStored(member) : Value(), memberStored, element));
            }
        }
        // The anchor usually got its result in the loop. If the loop did not reach it, it is
        // stored on its own below.
        if (results.contains(globalKey(sheet, item.row, item.column)))
            return true;
    }
    store(mode, globalKey(sheet, item.row, item.column), settle(stored, hasStoredResult, computed));
    return true;
}

void WorkbookState::store(Mode mode, quint64 key, CellResult result)
{
    // The union of all reads lets dropDependents see with one test that no result is concerned by
    // a change.
    m_allReads.add(result.reads);
    m_results[mode].insert(key, std::move(result));
}

const CellResult *WorkbookState::resolve(Mode mode, SheetIndex *sheet, int row, int column)
{
    // Gives the result of a cell, computing it first if needed. Null comes back for a cell that is
    // neither a formula nor part of an array block.
    auto &results = m_results[mode];
    // A cell of an array block is computed with its anchor.
    if (!sheet->formulas.contains(cellKey(row, column))) {
        for (const auto &block : sheet->arrays) {
            if (block.first.contains(row, column)) {
                resolve(mode, sheet, int(block.second >> 16), int(block.second & 0xFFFF));
                break;
            }
        }
        return result(mode, sheet, cellKey(row, column));
    }
    if (const CellResult *found = result(mode, sheet, cellKey(row, column)))
        return found;
    // The formulas a formula reads are computed before it on an explicit stack, so a chain of any length computes
    // without recursion; a formula met again while it waits for what it reads is a circular reference.
    std::vector<Item> missing;
    // Most formulas read nothing that is not computed yet.
    if (compute(mode, Item{sheet, row, column}, missing))
        return result(mode, sheet, cellKey(row, column));
    // An item stays on the stack while what it reads is computed above it, then is computed again.
    // With A1 = B1+1 and B1 = C1*2, C1 also a formula, the stack grows to A1, B1, C1; then C1, B1
    // and A1 get their results in that order.
    std::vector<Item> stack{{sheet, row, column}};
    std::vector<Item> zeroed; // loop members without a stored result
    QSet<quint64> waiting;
    QHash<quint64, quint64> parent; // the formula that last asked for each one
    bool tried = true; // the top of the stack was just computed and lists in `missing` what it waits for
    while (!stack.empty()) {
        const Item item = stack.back();
        const quint64 key = globalKey(item.sheet, item.row, item.column);
        if (!tried) {
            // An item may be on the stack twice, when two formulas asked for it, or may have got
            // its result as part of a loop; it is then simply taken off.
            if (results.contains(key)) {
                stack.pop_back();
                waiting.remove(key);
                continue;
            }
            missing.clear();
            if (compute(mode, item, missing)) {
                stack.pop_back();
                waiting.remove(key);
                continue;
            }
        }
        tried = false;
        // Marked before its missing cells are looked at, so that a formula reading its own cell is
        // found to be a loop of one.
        waiting.insert(key);
        for (const Item &m : missing) {
            const quint64 k = globalKey(m.sheet, m.row, m.column);
            if (results.contains(k))
                continue;
            if (waiting.contains(k)) {
                // Circular: every formula of the loop, from the one asking back to the one asked for, keeps what its
                // file stored, else 0.
                std::vector<quint64> loop{key};
                // Follows who asked for whom from the current formula back to the one met again.
                // With A1 = B1 and B1 = A1, B1 asks for A1, which waits: the list is B1, A1 and is
                // then turned round to read A1, B1.
                for (quint64 at = key; at != k && parent.contains(at);) {
                    at = parent.value(at);
                    loop.push_back(at);
                }
                std::reverse(loop.begin(), loop.end());
                for (const quint64 member : loop) {
                    if (results.contains(member))
                        continue;
                    // Takes the packed key apart again: sheet from bit 40, then 24 bits of row and
                    // 16 of column.
                    SheetIndex *owner = index(int(member >> 40));
                    const int r = int((member >> 16) & 0xFFFFFF), c = int(member & 0xFFFF);
                    const Xlsx::Cell *cell = owner->sheet->cellAt(r, c);
                    CellResult circularResult;
                    // Giving each member a result is what breaks the loop: the formulas on the
                    // stack find it and come off, and those outside the loop can go on computing
                    // with it.
                    circularResult.value = hasStored(cell) ? cellStored(cell) : Value::number(0);
                    if (!hasStored(cell))
                        zeroed.push_back({owner, r, c});
                    // Any change may close or open the loop.
                    circularResult.reads.everything = true;
                    store(mode, member, circularResult);
                    const FormulaEntry *entry = formulaAt(owner, r, c);
                    circular.append({owner->sheet->sheetName(), Xlsx::CellReference(r, c).toString(),
                                     entry ? QLatin1Char('=') + entry->text : QString()});
                }
                continue;
            }
            parent.insert(k, key);
            stack.push_back(m);
        }
    }
    // Left until the stack is empty, since only then does the whole loop have results to compute
    // with.
    settleUnknownInLoops(mode, zeroed);
    return result(mode, sheet, cellKey(row, column));
}

// A loop member without a stored result was given 0, but its formula may contain something that
// cannot be computed at all. It is run once more, and if it turns out unknown the 0 is replaced by
// an unknown result and the cell is no longer reported as circular. Array formulas and those that
// compile to nothing keep what they have.
void WorkbookState::settleUnknownInLoops(Mode mode, const std::vector<Item> &zeroed)
{
    for (const Item &item : zeroed) {
        const FormulaEntry *entry = formulaAt(item.sheet, item.row, item.column);
        if (!entry || !entry->compiled || entry->array)
            continue;
        // Computed once more over the results the loop now holds.
        Evaluation evaluation(this, mode, item.sheet->sheet, item.row, item.column);
        evaluation.run(*entry->compiled, false);
        if (!evaluation.missing.empty() || !evaluation.unknown)
            continue;
        CellResult unknownResult;
        unknownResult.unknown = true;
        unknownResult.uncomputable = true;
        // As in any loop, a change anywhere may matter, so this result must be dropped at the next
        // change whichever cell it concerns.
        unknownResult.reads.everything = true;
        store(mode, globalKey(item.sheet, item.row, item.column), unknownResult);
        const QString sheetName = item.sheet->sheet->sheetName();
        const QString cell = Xlsx::CellReference(item.row, item.column).toString();
        circular.erase(std::remove_if(circular.begin(), circular.end(),
                                      [&](const CircularReference &c) { return c.sheet == sheetName && c.cell == cell; }),
                       circular.end());
    }
}

// Brings the state up to the workbook's changes while keeping the results they do not touch. False
// means it cannot be done piece by piece; the state may then be half updated and must be replaced,
// as StateLock does.
bool WorkbookState::catchUp(quint64 count)
{
    if (count == changeCount)
        return true;
    // Kept blocks carry no record of what their formulas read, so they all go with any change.
    m_areaCells[0].clear();
    m_areaCells[1].clear();
    m_areaCellCount = 0;
    QVector<Xlsx::CellChange> changes;
    if (!Xlsx::changesSince(workbook, changeCount, changes) || Xlsx::sheetsChanged(workbook) != sheetsChanged)
        return false;
    if (!anyChange) {
        // Results given as stored because nothing had changed rest on nothing read: they all go, once.
        anyChange = true;
        m_results[KeepUnchanged].clear();
        m_results[ComputeAll].clear();
        m_allReads = ReadBlocks();
    }
    for (const Xlsx::CellChange &change : qAsConst(changes)) {
        // A sheet whose index was not made yet needs nothing here: it is read as it stands when
        // first used.
        SheetIndex *sheet = change.sheet < int(m_sheets.size()) ? m_sheets[size_t(change.sheet)].get() : nullptr;
        if (sheet && !indexAgain(sheet, change.block))
            return false;
    }
    for (const auto &sheet : m_sheets) {
        if (sheet) {
            // Refreshed after the formulas, for every sheet with an index: the extent decides how
            // far whole columns are read, and the changed blocks decide which results are stale.
            sheet->changed = Xlsx::changedBlocks(*sheet->sheet);
            sheet->extent = Xlsx::dataExtent(*sheet->sheet);
        }
    }
    // Comes after the index update and before the count is taken over, so the new count stands
    // only for a state in which every step has been done.
    dropDependents(changes);
    changeCount = count;
    return true;
}

// The formulas of a changed block are read again; false when shared or array formulas are involved (their cells'
// texts stand elsewhere, or they cover other cells).
bool WorkbookState::indexAgain(SheetIndex *sheet, const Xlsx::CellRange &block)
{
    // An array formula reaching into the block may have been altered or removed with it, and its
    // other cells lie outside; this is left to a fresh state.
    for (const auto &array : qAsConst(sheet->arrays)) {
        if (near(array.first, block, 0))
            return false;
    }
    const auto drop = [&](QHash<CellKey, FormulaEntry>::iterator it) {
        if (it->shared || it->array)
            return false;
        sheet->formulas.erase(it);
        return true;
    };
    // Up to 4096 cells each place is looked up by its key; for larger blocks, such as a cleared
    // column, it is cheaper to go through the sheet's formulas once.
    if (qint64(block.rowCount()) * block.columnCount() <= 4096) {
        for (int r = block.firstRow(); r <= block.lastRow(); ++r) {
            for (int c = block.firstColumn(); c <= block.lastColumn(); ++c) {
                const auto it = sheet->formulas.find(cellKey(r, c));
                if (it != sheet->formulas.end() && !drop(it))
                    return false;
            }
        }
    } else {
        for (auto it = sheet->formulas.begin(); it != sheet->formulas.end();) {
            const int r = int(it.key() >> 16), c = int(it.key() & 0xFFFF);
            if (!block.contains(r, c)) {
                ++it;
                continue;
            }
            if (it->shared || it->array)
                return false;
            it = sheet->formulas.erase(it);
        }
    }
    // The old formulas are gone by now, so with none left on the sheet the block is up to date.
    // Otherwise the block is read again, which also finds formulas where there was none before.
    if (!sheet->sheet->hasFormulas())
        return true;
    std::vector<QPair<int, int>> found;
    sheet->sheet->visitStoredRows(block.firstRow(), block.lastRow(),
                                  [&](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
                                      for (int i = 0; i < count; ++i) {
                                          if (cells[i].hasFormula && cells[i].column >= block.firstColumn()
                                              && cells[i].column <= block.lastColumn())
                                              found.emplace_back(row, cells[i].column);
                                      }
                                      return true;
                                  });
    for (const auto &at : found) {
        const Xlsx::Cell *cell = sheet->sheet->cellAt(at.first, at.second);
        if (!cell)
            continue;
        const Xlsx::CellFormula formula = cell->formula();
        // A new shared, array or data table formula needs the second pass over its members or a
        // block, which only the full index does.
        if (formula.formulaType() != Xlsx::CellFormula::NormalType)
            return false;
        FormulaEntry entry;
        entry.text = formula.formulaText();
        entry.originRow = at.first;
        entry.originColumn = at.second;
        sheet->formulas.insert(cellKey(at.first, at.second), entry);
    }
    return true;
}

const WorkbookState::AreaCells *WorkbookState::areaCells(const AreaKey &key, bool asArray) const
{
    // Blocks kept as cell lists and as arrays are stored apart, since the same corners may be kept
    // both ways. Null means not kept.
    const auto &kept = m_areaCells[asArray ? 1 : 0];
    const auto it = kept.find(key);
    return it == kept.end() ? nullptr : &it->second;
}

void WorkbookState::keepAreaCells(const AreaKey &key, bool asArray, AreaCells cells)
{
    // Counts what is really held: each element of an array, blanks included, but only the
    // non-blank cells of a list. A block larger than the whole allowance of 2 << 20 = 2,097,152 is
    // not kept at all.
    const size_t size = asArray ? size_t(cells.array.asArray().cells.size()) : cells.cells.size();
    if (size > maxCachedCells)
        return;
    // Emptied as a whole when the new block does not fit beside the others; there is no record of
    // which was used last.
    if (m_areaCellCount + size > maxCachedCells) {
        m_areaCells[0].clear();
        m_areaCells[1].clear();
        m_areaCellCount = 0;
    }
    m_areaCellCount += size;
    m_areaCells[asArray ? 1 : 0][key] = std::move(cells);
}

// Drops the results of the changed cells and of every formula that reads them, directly or through others.
void WorkbookState::dropDependents(const QVector<Xlsx::CellChange> &changes)
{
    ReadBlocks changed;
    for (const Xlsx::CellChange &change : changes) {
        changed.add(change.sheet, change.block);
        const Xlsx::CellRange &b = change.block;
        // First the results of the changed cells themselves, in both modes. Small blocks are
        // removed key by key, larger ones by going through the results, as in indexAgain.
        for (auto &results : m_results) {
            if (results.isEmpty())
                continue;
            if (qint64(b.rowCount()) * b.columnCount() <= 4096) {
                for (int r = b.firstRow(); r <= b.lastRow(); ++r) {
                    for (int c = b.firstColumn(); c <= b.lastColumn(); ++c)
                        results.remove(quint64(change.sheet) << 40 | cellKey(r, c));
                }
                continue;
            }
            for (auto it = results.begin(); it != results.end();) {
                const int sheet = int(it.key() >> 40), r = int((it.key() >> 16) & 0xFFFFFF), c = int(it.key() & 0xFFFF);
                it = sheet == change.sheet && b.contains(r, c) ? results.erase(it) : std::next(it);
            }
        }
    }
    // Whether reads and changed blocks may overlap. It errs towards yes, since both sides hold
    // joined rectangles.
    const auto touches = [](const ReadBlocks &reads, const ReadBlocks &blocks) {
        if (reads.everything)
            return true;
        for (const ReadBlocks::Block &b : blocks.blocks) {
            if (reads.intersects(b.sheet, b.range))
                return true;
        }
        return false;
    };
    // Each round drops the readers of what the round before dropped; a long chain is cheaper forgotten whole.
    for (int round = 0; !changed.blocks.isEmpty() && touches(m_allReads, changed); ++round) {
        if (round == 8) {
            m_results[KeepUnchanged].clear();
            m_results[ComputeAll].clear();
            m_allReads = ReadBlocks();
            return;
        }
        ReadBlocks next, kept;
        for (auto &results : m_results) {
            for (auto it = results.begin(); it != results.end();) {
                if (!touches(it->reads, changed)) {
                    // The union is built anew from the results that remain; otherwise the reads of
                    // dropped ones would go on making the quick test succeed.
                    kept.add(it->reads);
                    ++it;
                    continue;
                }
                const int sheet = int(it.key() >> 40), r = int((it.key() >> 16) & 0xFFFFFF), c = int(it.key() & 0xFFFF);
                next.add(sheet, Xlsx::CellRange(r, c, r, c));
                it = results.erase(it);
            }
        }
        m_allReads = kept;
        changed = next;
    }
}

Value WorkbookState::evaluate(Mode mode, SheetIndex *sheet, int row, int column, const Compiled &compiled,
                              bool *unknown, bool array)
{
    // For a formula that need not stand in a cell, so its value is returned and not stored. Each
    // pass names the cells it lacked; these are resolved, and the formula runs again from the
    // start with a fresh Evaluation, until a pass lacks nothing.
    for (;;) {
        Evaluation evaluation(this, mode, sheet ? sheet->sheet : nullptr, row, column);
        const Value v = evaluation.run(compiled, array);
        if (evaluation.missing.empty()) {
            if (unknown)
                *unknown = evaluation.unknown;
            return v;
        }
        for (const auto &m : evaluation.missing)
            resolve(mode, m.first, int(m.second >> 16), int(m.second & 0xFFFF));
    }
}

// ---- the state kept with each workbook

namespace {

struct Holder
{
    // Held for as long as a StateLock lives, so one thread at a time works with a workbook's
    // state. The circular references stand beside the state because they must outlast it when it
    // is replaced.
    std::mutex mutex;
    std::shared_ptr<WorkbookState> state;
    QVector<CircularReference> circular;
};

std::mutex &slotMutex()
{
    // Guards only the slot in each workbook while its Holder is found or made. It is shared by all
    // workbooks, so it must not be held while formulas are computed.
    static std::mutex mutex;
    return mutex;
}

std::atomic<quint64> madeStates{0};

} // namespace

quint64 statesMade()
{
    return madeStates.load();
}

StateLock::StateLock(const Xlsx::Workbook &workbook)
{
    std::shared_ptr<Holder> holder;
    {
        // The short lock ends with this block, and the shared pointer keeps the Holder alive from
        // then on. The workbook's own mutex is taken after it, so waiting for a long computation
        // does not hold up other workbooks.
        std::lock_guard<std::mutex> guard(slotMutex());
        std::shared_ptr<void> &slot = Xlsx::evaluatorSlot(workbook);
        if (!slot)
            slot = std::make_shared<Holder>();
        holder = std::static_pointer_cast<Holder>(slot);
    }
    m_holder = holder;
    // A plain mutex, which a thread must not lock twice: while a StateLock is held, nothing below
    // it may make another one for the same workbook.
    m_lock = std::unique_lock<std::mutex>(holder->mutex);
    const quint64 count = Xlsx::changeCount(workbook);
    // The count is read under the lock and compared there. The state is made anew when there is
    // none or when catchUp cannot follow the changes.
    if (!holder->state || !holder->state->catchUp(count)) {
        holder->state = std::make_shared<WorkbookState>(workbook, count);
        ++madeStates;
    }
    m_state = holder->state;
}

StateLock::~StateLock()
{
    auto holder = std::static_pointer_cast<Holder>(m_holder);
    // Moves the circular references found under this lock to the Holder, where
    // takeCircularReferences collects them. A loop met again after its results were dropped is not
    // listed twice. This runs in the destructor's body, so the mutex is still held.
    for (const CircularReference &found : qAsConst(m_state->circular)) {
        const auto same = [&found](const CircularReference &c) {
            return c.sheet == found.sheet && c.cell == found.cell && c.formula == found.formula;
        };
        if (std::none_of(holder->circular.cbegin(), holder->circular.cend(), same))
            holder->circular.append(found);
    }
    m_state->circular.clear();
}

// ---- the public functions

namespace {

bool isDateFormatted(const Xlsx::Cell *cell)
{
    return cell && cell->format().isDateTimeFormat();
}

} // namespace

QVariant evaluateFormula(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column, int,
                         bool *unknown, bool keepStored)
{
    // Computes a formula text as if it stood in the given cell. A text that does not compile gives
    // an invalid variant and leaves `unknown` false; errors of the formula itself come back as
    // their texts.
    if (unknown)
        *unknown = false;
    const auto compiled = compile(formula, row, column);
    if (!compiled)
        return QVariant();
    const Mode mode = keepStored ? KeepUnchanged : ComputeAll;
    // Without a workbook there is no state to lock, so the formula runs alone: constants and
    // functions work, cells do not. One pass is enough, as nothing can be missing.
    if (!sheet || !sheet->workbook()) {
        Evaluation evaluation(nullptr, mode, nullptr, row, column);
        const Value v = evaluation.run(*compiled, false);
        if (unknown)
            *unknown = evaluation.unknown;
        return toVariant(v);
    }
    StateLock state(*sheet->workbook());
    return toVariant(state->evaluate(mode, state->index(sheet), row, column, *compiled, unknown));
}

void noteUnknownResult()
{
    // Only has an effect during a run on the same thread, which takes the note up at its end and
    // then puts the earlier value back.
    unknownNoted = true;
}

bool isValidFormula(const QString &formula)
{
    // Tests the syntax alone. A call to an unknown function still compiles and shows #NAME? when
    // it is computed.
    return compile(formula, 1, 1) != nullptr;
}

QVariant cellValue(const Xlsx::Worksheet *sheet, int row, int column, int, bool dates, bool keepStored)
{
    if (!sheet)
        return QVariant();
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    // Reads what the file holds, as a date where dates are wanted and the number is formatted as
    // one.
    const auto readStored = [&]() -> QVariant {
        if (!cell || cell->cellType() == Xlsx::Cell::EmptyType)
            return QVariant();
        if (dates && cell->cellType() == Xlsx::Cell::NumberType && cell->isDateTime())
            return cell->dateTime();
        return cell->value();
    };
    const bool stored = hasStored(cell);
    if (!cell || !cell->hasFormula()) {
        // A cell of an array formula's block other than its first holds no formula of its own.
        if ((stored && (keepStored || !sheet->hasFormulas())) || !sheet->hasFormulas())
            return readStored();
        StateLock state(*sheet->workbook());
        SheetIndex *index = state->index(sheet);
        if (!index || index->arrays.isEmpty())
            return readStored();
        const CellResult *result = state->resolve(keepStored ? KeepUnchanged : ComputeAll, index, row, column);
        // No result means the cell lies in no block, and then the file's value is right. The same
        // value is used when the block could not be computed.
        if (!result || result->unknown)
            return readStored();
        if (dates && result->value.isNumber() && isDateFormatted(cell))
            return serialToDateTime(result->value.asNumber());
        return toVariant(result->value);
    }
    const bool dateFormatted = isDateFormatted(cell);
    // Nothing changed since the file was read: its results stand, without computing anything.
    if (keepStored && stored && (Xlsx::changeCount(*sheet->workbook()) == 0))
        return readStored();
    StateLock state(*sheet->workbook());
    SheetIndex *index = state->index(sheet);
    const CellResult *result = index ? state->resolve(keepStored ? KeepUnchanged : ComputeAll, index, row, column)
                                     : nullptr;
    if (!result || result->unknown)
        return stored ? readStored() : QVariant();
    // When the computed value equals the stored one the cell's own value is returned, which keeps
    // its original type.
    if (stored && result->value == cellStored(cell))
        return readStored();
    const QVariant value = toVariant(result->value);
    if (dates && result->value.isNumber() && dateFormatted)
        return serialToDateTime(result->value.asNumber());
    return value;
}

bool cellLacksResult(const Xlsx::Worksheet *sheet, int row, int column, const QVariant &value)
{
    // Tells a formula that has no result from an empty cell, as both read as an invalid value.
    if (value.isValid() || !sheet)
        return false;
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    return cell && cell->hasFormula();
}

bool formulaResult(const Xlsx::Worksheet *sheet, int row, int column, QVariant &value)
{
    // False only when a formula has neither a stored nor a computable result. An absent or plain
    // cell gives true with whatever it holds, and a formula that cannot be computed falls back on
    // its stored result.
    value = QVariant();
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, column) : nullptr;
    if (!cell)
        return true;
    value = hasStored(cell) ? cell->value() : QVariant();
    if (!cell->hasFormula())
        return true;
    const bool stored = value.isValid();
    if (stored && (Xlsx::changeCount(*sheet->workbook()) == 0))
        return true;
    StateLock state(*sheet->workbook());
    SheetIndex *index = state->index(sheet);
    const CellResult *result = index ? state->resolve(KeepUnchanged, index, row, column) : nullptr;
    if (!result || result->unknown)
        return stored;
    if (!(stored && result->value == cellStored(cell)))
        value = toVariant(result->value);
    return true;
}

bool arrayMemberResult(const Xlsx::Worksheet *sheet, int row, int column, QVariant &value)
{
    value = QVariant();
    // Only for cells that show nothing of their own; one with a stored value is the caller's to
    // read. Whether the cell exists is asked first, and the sheet must belong to a workbook for
    // its state to be found.
    if (!sheet || !sheet->workbook() || (sheet->hasCell(row, column) && hasStored(sheet->cellAt(row, column))))
        return false;
    StateLock state(*sheet->workbook());
    SheetIndex *index = state->index(sheet);
    if (!index || index->arrays.isEmpty())
        return false;
    const CellKey key = cellKey(row, column);
    for (const auto &block : qAsConst(index->arrays)) {
        // The anchor is passed over because it holds the formula and is read through
        // formulaResult.
        if (!block.first.contains(row, column) || block.second == key)
            continue;
        const CellResult *result = state->resolve(KeepUnchanged, index, row, column);
        if (!result || result->unknown)
            return false;
        value = toVariant(result->value);
        return true;
    }
    return false;
}

bool refreshResults(Xlsx::Workbook &workbook, QStringList *notComputed)
{
    // Dynamic arrays fill their spill ranges first, so formulas reading those blocks (A1#) read them as they stand.
    const QSet<quint64> spilled = spillDynamicArrays(workbook);
    bool recalculate = false;
    StateLock state(workbook);
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        SheetIndex *index = state->index(i);
        if (!index)
            continue;
        // The index holds its sheet as const, but the workbook came in as one that may be changed,
        // and the results are to be written into it.
        auto *sheet = const_cast<Xlsx::Worksheet *>(index->sheet);
        QList<CellKey> keys = index->formulas.keys();
        // The row is in the higher bits, so sorting the keys goes row by row and gives
        // `notComputed` the same order every time; a hash has none.
        std::sort(keys.begin(), keys.end());
        for (const CellKey key : keys) {
            const int row = int(key >> 16), column = int(key & 0xFFFF);
            // The spill step has already written these formulas' results, so they are not written
            // again.
            if (spilled.contains(spillAnchor(i, key)))
                continue;
            const CellResult *result = state->resolve(KeepUnchanged, index, row, column);
            const Xlsx::Cell *cell = sheet->cellAt(row, column);
            const bool stored = hasStored(cell);
            if (!result)
                continue;
            // The formula cannot be computed here, and its stored result is either out of date or
            // absent. The file must ask for recalculation on opening, and the formula is named for
            // the caller.
            if (result->uncomputable && (result->stale || !stored)) {
                recalculate = true;
                if (notComputed)
                    notComputed->append(QStringLiteral("%1!%2: =%3")
                                            .arg(sheet->sheetName(), Xlsx::CellReference(row, column).toString(),
                                                 index->formulas.value(key).text));
                continue;
            }
            // Leaves alone what is still right: an uncomputable formula whose stored result is not
            // stale, a stored result nothing has touched, and one that came out the same again.
            // Everything else is written back.
            if (result->uncomputable || (stored && (!result->stale || result->value == cellStored(cell))))
                continue;
            sheet->setFormulaResult(row, column, toVariant(result->value));
        }
        // The other cells of a changed array block keep their old results: the suite computes them on opening.
        for (const auto &block : index->arrays) {
            const CellResult *result = state->result(KeepUnchanged, index, block.second);
            // The loop above writes only the cells that hold a formula. A block of more than one
            // cell whose anchor went stale therefore needs recalculation, unless the spill step
            // filled it.
            if (result && result->stale && block.first.rowCount() * block.first.columnCount() > 1
                && !spilled.contains(spillAnchor(i, block.second)))
                recalculate = true;
        }
    }
    return recalculate;
}

QVector<CircularReference> takeCircularReferences(const Xlsx::Workbook &workbook)
{
    std::shared_ptr<Holder> holder;
    {
        // Looks without making anything: a workbook that was never computed has no Holder and
        // gives an empty list.
        std::lock_guard<std::mutex> guard(slotMutex());
        holder = std::static_pointer_cast<Holder>(Xlsx::evaluatorSlot(workbook));
    }
    if (!holder)
        return {};
    std::lock_guard<std::mutex> lock(holder->mutex);
    QVector<CircularReference> found;
    // Hands the list over and empties it, so each reference is reported once. The Holder's own
    // mutex is needed because a StateLock on another thread may be adding to it.
    found.swap(holder->circular);
    return found;
}

} // namespace Formula
