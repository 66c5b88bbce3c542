/*
 * Keeps a sheet's cells as rows sorted by number, each holding its cells sorted by column, and its
 * merged ranges in a list indexed by a coarse grid. A reader adds a row, has the arena lend it the
 * rest of a shared block, fills it and gives the unused tail back before the next row borrows.
 * Blocks are counted by their holders, so arena and rows may let go in either order. Lookups try a
 * cheap guess before a binary search, and both rely on the sorted order that row() and cell()
 * keep. The pointers they return last until the vector they point into grows or shifts.
 */
#include "xlsxsheetdata_p.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace Xlsx {

// Cells are also dropped without running a destructor (clear, erase, release), so a member that
// owns memory would leak as well as break the byte copies.
static_assert(std::is_trivially_copyable<CellRecord>::value, "cells are moved as bytes");

// A block's header; its cells follow at HeaderBytes.
struct CellBlock {
    std::atomic<qint64> holders{1}; // the arena and the rows holding a run of it
    size_t bytes = 0;
    size_t cellCount = 0;
    CellRecord *cells() { return reinterpret_cast<CellRecord *>(reinterpret_cast<char *>(this) + HeaderBytes); }
    static constexpr size_t HeaderBytes = 64;
};
static_assert(sizeof(CellBlock) <= CellBlock::HeaderBytes, "the header fits");

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t FirstBlockCells = 160; // about 4 KB
// Caps the doubling only: a row that asks for more than this in lend() still gets a block big
// enough.
constexpr size_t LargestBlockCells = (size_t(32) << 20) / sizeof(CellRecord);

bool inHugePages(size_t bytes)
{
#ifdef __linux__
    return bytes >= HugePage;
#else
    Q_UNUSED(bytes);
    return false;
#endif
}
} // namespace

// 3 MB becomes 4 MB, while 2 MB stays as it is. Rounding twice changes nothing, so freeLarge()
// finds the same length whether it is given the size asked for or the rounded one.
size_t largeSize(size_t bytes)
{
    return inHugePages(bytes) ? (bytes + HugePage - 1) / HugePage * HugePage : bytes;
}

void *allocateLarge(size_t bytes)
{
    if (!inHugePages(bytes))
        return ::operator new(bytes);
#ifdef __linux__
    // Mapped with a huge page's room to spare, then trimmed to start on a huge page.
    bytes = largeSize(bytes);
    // For 4 MB the mapping is 6 MB. If it starts at address 5 MB, the block starts at 6 MB, 1 MB
    // before it is unmapped, and so is the 1 MB from 10 MB on.
    void *raw = mmap(nullptr, bytes + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = (uintptr_t(raw) + HugePage - 1) & ~uintptr_t(HugePage - 1);
    const size_t before = start - uintptr_t(raw);
    if (before)
        munmap(raw, before);
    if (HugePage - before)
        munmap(reinterpret_cast<char *>(start) + bytes, HugePage - before);
    // This is advice, so its result is not checked: when it is refused, the memory works with
    // ordinary pages.
    madvise(reinterpret_cast<void *>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(start);
#endif
}

void freeLarge(void *memory, size_t bytes)
{
    if (!memory)
        return;
    if (!inHugePages(bytes)) {
        ::operator delete(memory);
        return;
    }
#ifdef __linux__
    munmap(memory, largeSize(bytes));
#endif
}

namespace {
// The cell count is worked out again from the rounded size, so the rounding becomes room: 100000
// cells need 2400064 bytes, get 4 MB and yield 174760 cells. The caller owns the first hold.
CellBlock *newBlock(size_t cells)
{
    const size_t bytes = largeSize(CellBlock::HeaderBytes + cells * sizeof(CellRecord));
    auto *block = new (allocateLarge(bytes)) CellBlock;
    block->bytes = bytes;
    block->cellCount = (bytes - CellBlock::HeaderBytes) / sizeof(CellRecord);
    return block;
}

void holdBlock(CellBlock *block)
{
    // Relaxed order is enough because the caller already has a hold, so the block cannot go away
    // meanwhile.
    block->holders.fetch_add(1, std::memory_order_relaxed);
}

void dropBlock(CellBlock *block)
{
    // fetch_sub returns the count before the drop, so 1 means this was the last hold. The ordering
    // makes what other threads did with the block visible before it is freed.
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The size lies inside the block, so it is read before the header is destroyed.
    const size_t bytes = block->bytes;
    block->~CellBlock();
    freeLarge(block, bytes);
}
} // namespace

// The copy gets room for exactly the cells in use, and an empty row allocates nothing even if the
// other has capacity.
RowCells::RowCells(const RowCells &other)
{
    if (other.m_size) {
        moveTo(other.m_size);
        std::memcpy(static_cast<void *>(m_data), other.m_data, other.m_size * sizeof(CellRecord));
        m_size = other.m_size;
    }
}

RowCells &RowCells::operator=(const RowCells &other)
{
    if (this != &other) {
        // Copying first leaves this row untouched if the allocation throws; the old memory goes
        // when `copy` does.
        RowCells copy(other);
        swap(copy);
    }
    return *this;
}

// Leaves m_size alone and ends all pointers into the row. The new memory is obtained and filled
// before the old is released, since release() may free the block the cells are copied from.
void RowCells::moveTo(size_t capacity)
{
    capacity = qMax<size_t>(capacity, m_size);
    auto *data = static_cast<CellRecord *>(::operator new(capacity * sizeof(CellRecord)));
    if (m_size)
        std::memcpy(static_cast<void *>(data), m_data, m_size * sizeof(CellRecord));
    release();
    m_data = data;
    m_capacity = quint32(capacity);
}

// Does not reset m_size: moveTo() still needs it, and giveBack() comes here with an empty row.
void RowCells::release()
{
    if (m_block)
        dropBlock(m_block);
    else if (m_data)
        ::operator delete(static_cast<void *>(m_data));
    m_data = nullptr;
    m_block = nullptr;
    m_capacity = 0;
}

RowCells::iterator RowCells::insert(const_iterator at, const CellRecord &cell)
{
    // Taken as an index first, because moveTo() may free the memory `at` points into.
    const size_t index = size_t(at - m_data);
    if (m_size == m_capacity)
        moveTo(qMax<size_t>(4, size_t(m_capacity) * 2));
    std::memmove(static_cast<void *>(m_data + index + 1), m_data + index, (m_size - index) * sizeof(CellRecord));
    new (m_data + index) CellRecord(cell);
    ++m_size;
    return m_data + index;
}

// Erasing positions 1 to 3 of five cells moves the last two down and leaves three. The capacity
// stays, and an empty range changes nothing.
RowCells::iterator RowCells::erase(const_iterator first, const_iterator last)
{
    const size_t from = size_t(first - m_data), to = size_t(last - m_data);
    if (from < to) {
        std::memmove(static_cast<void *>(m_data + from), m_data + to, (m_size - to) * sizeof(CellRecord));
        m_size -= quint32(to - from);
    }
    return m_data + from;
}

void CellArena::lend(RowCells &cells, size_t wanted)
{
    if (cells.m_data)
        return;
    // What is left of a block too short for `wanted` stays unused; rows holding runs of the old
    // block keep it alive.
    if (!m_block || m_block->cellCount - m_used < wanted) {
        // With small requests the blocks hold 160, 320, 640 cells and so on.
        const size_t size = qMax(qMax(m_nextCells, FirstBlockCells), wanted);
        if (m_block)
            dropBlock(m_block);
        m_block = newBlock(size);
        m_used = 0;
        m_nextCells = qMin(size * 2, LargestBlockCells);
    }
    holdBlock(m_block);
    cells.m_data = m_block->cells() + m_used;
    cells.m_block = m_block;
    cells.m_size = 0;
    cells.m_capacity = quint32(qMin<size_t>(m_block->cellCount - m_used, UINT32_MAX));
    m_lentFrom = m_used;
    // Counting the whole rest as used makes another lend() before giveBack() open a new block
    // instead of sharing this run.
    m_used = m_block->cellCount;
}

void CellArena::giveBack(RowCells &cells)
{
    // Only the run lent last, still where it was lent: a row that moved out of it keeps the run from others.
    if (!m_block || cells.m_block != m_block || cells.m_data != m_block->cells() + m_lentFrom
        || m_used != m_block->cellCount)
        return;
    // If a row filled 10 cells of a fresh block of 160, the next run starts at cell 10 with 150
    // left.
    m_used = m_lentFrom + cells.m_size;
    if (cells.m_size)
        cells.m_capacity = cells.m_size;
    else
        cells.release();
}

void CellArena::reset()
{
    if (m_block)
        dropBlock(m_block);
    m_block = nullptr;
    // Block sizes start small again after a reset.
    m_used = m_lentFrom = m_nextCells = 0;
}

RowRecord *WorksheetData::findRow(int row)
{
    // Readers walk a row cell by cell: the row found last is the likeliest.
    if (lastFoundRow < rows.size() && rows[lastFoundRow].row == row)
        return &rows[lastFoundRow];
    if (rows.empty() || rows.back().row < row) // writers fill a sheet downwards: mostly a row not there yet
        return nullptr;
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const RowRecord &r, int v) { return r.row < v; });
    if (it == rows.end() || it->row != row)
        return nullptr;
    // Just a hint: rows inserted or removed later may make it stale, but it is checked against the
    // row number before use.
    lastFoundRow = size_t(it - rows.begin());
    return &*it;
}

const RowRecord *WorksheetData::findRow(int row) const
{
    return const_cast<WorksheetData *>(this)->findRow(row);
}

// Creating a row may move the other RowRecords, so references to them end. Their cells stay where
// they are, because moving a RowCells passes on its pointer.
RowRecord &WorksheetData::row(int row)
{
    if (!rows.empty() && rows.back().row == row)
        return rows.back();
    if (rows.empty() || rows.back().row < row) {
        rows.emplace_back();
        rows.back().row = row;
        return rows.back();
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const RowRecord &r, int v) { return r.row < v; });
    if (it != rows.end() && it->row == row)
        return *it;
    RowRecord record;
    record.row = row;
    return *rows.insert(it, std::move(record));
}

CellRecord *WorksheetData::findCell(int row, int column)
{
    RowRecord *r = findRow(row);
    if (!r || r->cells.empty())
        return nullptr;
    // Most rows hold a run of columns without gaps: the cell is then where its column says.
    const size_t guess = size_t(column - r->cells.front().column);
    // With a first cell in column 3, column 5 is tried at position 2. A column before the first
    // gives a negative difference that wraps to a huge number and fails the size check; gaps fall
    // through to the search.
    if (guess < r->cells.size() && r->cells[guess].column == column)
        return &r->cells[guess];
    auto it = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                               [](const CellRecord &c, int v) { return c.column < v; });
    return it != r->cells.end() && it->column == column ? &*it : nullptr;
}

const CellRecord *WorksheetData::findCell(int row, int column) const
{
    return const_cast<WorksheetData *>(this)->findCell(row, column);
}

// Does not touch `extents` or `changes`, and the reference ends when the row's cells next move.
CellRecord &WorksheetData::cell(int row, int column)
{
    RowRecord &r = this->row(row);
    if (r.cells.empty() || r.cells.back().column < column) {
        // Rows written one after another tend to be alike: a new row takes the room its predecessor needed.
        if (r.cells.capacity() == 0 && &r != &rows.front())
            r.cells.reserve(qMin<size_t>((&r - 1)->cells.size(), 1024));
        r.cells.emplace_back();
        r.cells.back().column = quint16(column);
        return r.cells.back();
    }
    auto it = std::lower_bound(r.cells.begin(), r.cells.end(), column,
                               [](const CellRecord &c, int v) { return c.column < v; });
    if (it != r.cells.end() && it->column == column)
        return *it;
    CellRecord record;
    record.column = quint16(column);
    return *r.cells.insert(it, record);
}

quint32 WorksheetData::internAttributes(const AttributeList &attributes)
{
    // Index 0 is the empty list the pool starts with, so the first list stored gets 1.
    if (attributes.isEmpty())
        return 0;
    // The separators keep name "a" with value "bc" apart from "ab" with "c". Order counts: the
    // same attributes in another order get an entry of their own.
    QString key;
    for (const auto &a : attributes)
        key += a.first + QChar(1) + a.second + QChar(2);
    const auto it = attributePoolIndex.constFind(key);
    if (it != attributePoolIndex.constEnd())
        return it.value();
    attributePool.append(attributes);
    const quint32 index = quint32(attributePool.size() - 1);
    attributePoolIndex.insert(key, index);
    return index;
}

QList<CellRange> MergeList::ranges() const
{
    QList<CellRange> list;
    list.reserve(m_live);
    for (size_t i = 0; i < m_ranges.size(); ++i)
        if (!m_removed[i])
            list.append(m_ranges[i]);
    return list;
}

// Returns indices of ranges that may touch `range`, removed ones included, and the same index
// repeatedly when a range shares several buckets with it. Callers therefore test each one.
QVector<int> MergeList::candidates(const CellRange &range) const
{
    const qint64 rowBuckets = range.lastRow() / cellSpan - range.firstRow() / cellSpan + 1;
    const qint64 columnBuckets = range.lastColumn() / cellSpan - range.firstColumn() / cellSpan + 1;
    QVector<int> out = m_large;
    // When the range covers more buckets than are filled, walking the filled ones is shorter than
    // looking up each position.
    if (rowBuckets * columnBuckets > qint64(m_grid.size()) || rowBuckets * columnBuckets > 4096) {
        for (auto it = m_grid.begin(); it != m_grid.end(); ++it)
            out += it.value();
        return out;
    }
    for (int r = range.firstRow() / cellSpan; r <= range.lastRow() / cellSpan; ++r)
        for (int c = range.firstColumn() / cellSpan; c <= range.lastColumn() / cellSpan; ++c) {
            const auto it = m_grid.constFind((quint64(r) << 32) | quint64(c));
            if (it != m_grid.constEnd())
                out += it.value();
        }
    return out;
}

int MergeList::add(const CellRange &range)
{
    for (int i : candidates(range)) {
        if (m_removed[i] || !m_ranges[i].intersects(range))
            continue;
        // Live ranges never overlap one another, so the first one met settles it: a range equal to
        // it cannot also touch a different one.
        return m_ranges[i] == range ? 0 : -2;
    }
    const int index = int(m_ranges.size());
    m_ranges.push_back(range);
    m_removed.push_back(false);
    ++m_live;
    const qint64 rowBuckets = range.lastRow() / cellSpan - range.firstRow() / cellSpan + 1;
    const qint64 columnBuckets = range.lastColumn() / cellSpan - range.firstColumn() / cellSpan + 1;
    // Rows 1 to 20000 of one column span 313 buckets, so that range goes to m_large, which each
    // lookup goes through, instead of filling the grid.
    if (rowBuckets * columnBuckets > maxBuckets) {
        m_large.append(index);
        return -1;
    }
    for (int r = range.firstRow() / cellSpan; r <= range.lastRow() / cellSpan; ++r)
        for (int c = range.firstColumn() / cellSpan; c <= range.lastColumn() / cellSpan; ++c)
            m_grid[(quint64(r) << 32) | quint64(c)].append(index);
    return -1;
}

bool MergeList::remove(const CellRange &range)
{
    for (int i : candidates(range))
        if (!m_removed[i] && m_ranges[i] == range) {
            // Marked rather than erased, since the grid and m_large refer to ranges by position.
            // Adding the range again later puts it at the end.
            m_removed[i] = true;
            --m_live;
            return true;
        }
    return false;
}

// The pointer lasts until the next add(), which may move the ranges.
const CellRange *MergeList::find(int row, int column) const
{
    for (int i : candidates(CellRange(row, column, row, column)))
        if (!m_removed[i] && m_ranges[i].contains(row, column))
            return &m_ranges[i];
    return nullptr;
}

} // namespace Xlsx
