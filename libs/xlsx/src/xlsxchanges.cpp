/*
 * Keeps track of what changed in a workbook and how far the data of its sheets reach.
 * WorksheetData::noteChange() puts a change both into the sheet's own few blocks, which last until
 * they are cleared or forgotten, and into the workbook's numbered log. A reader takes
 * changeCount(), and later passes it to changesSince() to get the notes added in between.
 * ExtentCache holds the outermost used and valued rows and columns, filled by a scan on first
 * demand and then kept in step by cellWritten().
 */
#include "xlsxchanges.h"
#include "xlsxworkbook_p.h"

#include <QHash>

namespace Xlsx {

namespace {
// Changes this close to a block (in rows and in columns) widen it rather than start another.
constexpr int joinGap = 8;
// Past this many blocks a sheet counts as changed everywhere: the blocks stay cheap to ask about.
constexpr int maxBlocks = 64;

bool near(const CellRange &block, const CellRange &change)
{
    // Both directions must be close: a block ending at row 10 still takes a change starting at row
    // 18, but not one at 19.
    return change.firstRow() <= block.lastRow() + joinGap && change.lastRow() + joinGap >= block.firstRow()
        && change.firstColumn() <= block.lastColumn() + joinGap && change.lastColumn() + joinGap >= block.firstColumn();
}

CellRange joined(const CellRange &a, const CellRange &b)
{
    // The bounding rectangle may take in cells that never changed, so blocks can report too much
    // but not too little.
    return CellRange(qMin(a.firstRow(), b.firstRow()), qMin(a.firstColumn(), b.firstColumn()),
                     qMax(a.lastRow(), b.lastRow()), qMax(a.lastColumn(), b.lastColumn()));
}

const WorksheetData &dataOf(const Worksheet &sheet)
{
    return *static_cast<const WorksheetData *>(SheetAccess::data(&sheet));
}

const WorkbookData &dataOf(const Workbook &workbook)
{
    return *SheetAccess::data(workbook);
}

} // namespace

void ChangedBlocks::add(const CellRange &block)
{
    if (whole || !block.isValid())
        return;
    // Writers go down a column or along a row: the block changed last is the likeliest to grow.
    for (int i = blocks.size() - 1; i >= 0; --i) {
        // The widened block isn't compared with the others again, so blocks may come to overlap.
        if (near(blocks.at(i), block)) {
            blocks[i] = joined(blocks.at(i), block);
            return;
        }
    }
    if (blocks.size() >= maxBlocks) {
        blocks.clear();
        whole = true;
        return;
    }
    blocks.append(block);
}

// With `moved` set, the log entry carries no sheet, and changesSince() then answers false to a
// reader whose count lies before it.
void WorksheetData::noteChange(const CellRange &block, bool moved)
{
    changes.add(block);
    // Cast to the base first, because the log holds a bare address that changesSince() compares
    // with the SheetData addresses of the sheets.
    workbook->noteChange(moved ? nullptr : static_cast<const SheetData *>(this), block);
}

void WorkbookData::noteChange(const void *sheet, const CellRange &block)
{
    ++changes;
    // Readers catch up after every few changes: the older half goes once the log grows long.
    constexpr size_t kept = 1 << 14;
    // At 16384 notes the oldest 8192 go and the start moves up by as much, so a note's number
    // minus changeLogStart remains its index.
    if (changeLog.size() >= kept) {
        changeLog.erase(changeLog.begin(), changeLog.begin() + kept / 2);
        changeLogStart += kept / 2;
    }
    changeLog.push_back({sheet, block});
}

ExtentCache &ExtentCache::operator=(const ExtentCache &other)
{
    // The source's lock keeps a get() on another thread from filling the extents during the copy.
    // The mutex itself stays with its object.
    std::lock_guard<std::mutex> lock(other.m_lock);
    m_extents = other.m_extents;
    m_known.store(other.m_known.load());
    return *this;
}

void ExtentCache::cellWritten(int row, int column, bool value, bool lostValue)
{
    // Nothing to keep in step yet: the next get() scans the whole sheet anyway.
    if (!m_known.load(std::memory_order_relaxed))
        return;
    Extents &e = m_extents;
    // A value lost inside the edges can't move them, so only one on the last valued row or column
    // forces a new scan.
    if (lostValue && (row == e.valueRow || column == e.valueColumn)) {
        forget(); // the value on an edge went: the edge may move in
        return;
    }
    // A first row of 0 stands for a sheet without cells.
    if (!e.firstRow) {
        e.firstRow = e.lastRow = row;
        e.firstColumn = e.lastColumn = column;
    } else {
        e.firstRow = qMin(e.firstRow, row);
        e.lastRow = qMax(e.lastRow, row);
        e.firstColumn = qMin(e.firstColumn, column);
        e.lastColumn = qMax(e.lastColumn, column);
    }
    if (value) {
        e.valueRow = qMax(e.valueRow, row);
        e.valueColumn = qMax(e.valueColumn, column);
    }
}

ExtentCache::Extents ExtentCache::get(const WorksheetData &sheet) const
{
    // The acquire here pairs with the release store at the end of the scan: a thread that sees the
    // flag also sees the finished extents, without taking the lock.
    if (m_known.load(std::memory_order_acquire))
        return m_extents;
    std::lock_guard<std::mutex> lock(m_lock);
    // Asked again under the lock, since another thread may have finished the scan while this one
    // waited.
    if (m_known.load(std::memory_order_relaxed))
        return m_extents;
    Extents e;
    // Starts past the last column so that the first qMin() takes a real one; a sheet without cells
    // gets it set back to 0 below.
    e.firstColumn = MaxColumns + 1;
    // The scan relies on rows in ascending order and on cells sorted by column within a row: edges
    // are taken from the first and last entries.
    for (const RowRecord &row : sheet.rows) {
        if (row.cells.empty())
            continue;
        if (!e.firstRow)
            e.firstRow = row.row;
        e.lastRow = row.row;
        e.firstColumn = qMin(e.firstColumn, int(row.cells.front().column));
        e.lastColumn = qMax(e.lastColumn, int(row.cells.back().column));
        // Only cells right of the last value found so far can move the value column.
        for (auto c = row.cells.rbegin(); c != row.cells.rend() && c->column > e.valueColumn; ++c) {
            if (holdsValue(*c)) {
                e.valueColumn = c->column;
                break;
            }
        }
        if (e.valueRow != row.row) {
            // The loop above stops at the value column known so far, so it can miss a value
            // further left that still makes this the last valued row.
            for (const CellRecord &c : row.cells) {
                if (holdsValue(c)) {
                    e.valueRow = row.row;
                    break;
                }
            }
        }
    }
    if (!e.firstRow)
        e.firstColumn = 0;
    m_extents = e;
    m_known.store(true, std::memory_order_release);
    return e;
}

// Take this number before reading the cells, and hand it to changesSince() to catch up later.
quint64 changeCount(const Workbook &workbook)
{
    return dataOf(workbook).changes;
}

QVector<CellRange> changedBlocks(const Worksheet &sheet)
{
    const ChangedBlocks &changes = dataOf(sheet).changes;
    if (changes.whole)
        return {CellRange(1, 1, MaxRows, MaxColumns)};
    return changes.blocks;
}

bool changesSince(const Workbook &workbook, quint64 since, QVector<CellChange> &found)
{
    found.clear();
    const WorkbookData &book = dataOf(workbook);
    // A count older than the log's start has lost some of its notes, so the reader must read
    // everything anew.
    if (since < book.changeLogStart || since > book.changes)
        return false;
    QHash<const void *, int> positions;
    // With a start of 8192, a count of 8200 begins at index 8. A count equal to the present one
    // finds nothing and still succeeds.
    for (size_t i = size_t(since - book.changeLogStart); i < book.changeLog.size(); ++i) {
        const WorkbookData::ChangeNote &note = book.changeLog[i];
        // On a false result `found` may hold the notes gathered so far, so it must not be used.
        if (!note.sheet)
            return false;
        auto at = positions.constFind(note.sheet);
        if (at == positions.constEnd()) {
            int position = -1;
            for (int s = 0; s < int(book.sheets.size()) && position < 0; ++s) {
                if (SheetAccess::data(book.sheets[size_t(s)].get()) == note.sheet)
                    position = s;
            }
            // The sheet is no longer in the workbook, so its note can't be given a position.
            if (position < 0)
                return false;
            at = positions.insert(note.sheet, position);
        }
        found.append({*at, note.block});
    }
    return true;
}

bool sheetsChanged(const Workbook &workbook)
{
    return dataOf(workbook).sheetsChanged;
}

void forgetChanges(Worksheet &sheet, const CellRange &block)
{
    auto &data = *static_cast<WorksheetData *>(SheetAccess::data(&sheet));
    ChangedBlocks &changes = data.changes;
    if (!block.isValid())
        return;
    if (changes.whole) {
        if (block.firstRow() > 1 || block.firstColumn() > 1 || block.lastRow() < MaxRows
            || block.lastColumn() < MaxColumns)
            return; // the whole sheet stays changed: it cannot tell which of its cells are outside the block
        changes = ChangedBlocks();
    }
    // What each changed block holds outside `block`: at most four blocks around it.
    QVector<CellRange> kept;
    for (const CellRange &changed : std::as_const(changes.blocks)) {
        if (!changed.intersects(block)) {
            kept.append(changed);
            continue;
        }
        // The strips above and below take the full width, those at the sides only the shared rows,
        // so pieces don't overlap. Rows and columns 1 to 10 less rows 3 to 5, columns 4 to 6,
        // leave rows 1 to 2, rows 6 to 10, and rows 3 to 5 in columns 1 to 3 and 7 to 10.
        const int top = qMax(changed.firstRow(), block.firstRow());
        const int bottom = qMin(changed.lastRow(), block.lastRow());
        if (changed.firstRow() < block.firstRow())
            kept.append(CellRange(changed.firstRow(), changed.firstColumn(), block.firstRow() - 1, changed.lastColumn()));
        if (changed.lastRow() > block.lastRow())
            kept.append(CellRange(block.lastRow() + 1, changed.firstColumn(), changed.lastRow(), changed.lastColumn()));
        if (changed.firstColumn() < block.firstColumn())
            kept.append(CellRange(top, changed.firstColumn(), bottom, block.firstColumn() - 1));
        if (changed.lastColumn() > block.lastColumn())
            kept.append(CellRange(top, block.lastColumn() + 1, bottom, changed.lastColumn()));
    }
    // Not joined again: joining pieces around the block could cover it again.
    changes = ChangedBlocks();
    // Too many pieces make the whole sheet count as changed, the forgotten block included.
    if (kept.size() > maxBlocks)
        changes.whole = true;
    else
        changes.blocks = kept;
    // A note without a sheet, so that readers of the log start over.
    data.workbook->noteChange(nullptr, CellRange());
}

// The counter and the log are left alone, so readers using changesSince() lose nothing.
void clearChanges(Workbook &workbook)
{
    WorkbookData &book = *SheetAccess::data(workbook);
    book.sheetsChanged = false;
    for (const auto &sheet : book.sheets) {
        // Chart sheets carry a plain SheetData without blocks, which the cast passes over.
        if (auto *data = dynamic_cast<WorksheetData *>(SheetAccess::data(sheet.get())))
            data->changes = ChangedBlocks();
    }
}

// The range starts at A1 wherever the data begin: a single value in C4 gives A1:C4. Without any
// value the range is a default one.
CellRange dataExtent(const Worksheet &sheet)
{
    const WorksheetData &data = dataOf(sheet);
    const ExtentCache::Extents e = data.extents.get(data);
    if (!e.valueRow)
        return CellRange();
    return CellRange(1, 1, e.valueRow, e.valueColumn);
}

} // namespace Xlsx
