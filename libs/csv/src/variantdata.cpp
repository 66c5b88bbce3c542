/*
 * Stores rows of text compactly: each row is one run of char16_t units inside a shared block,
 * first the end position of each field, then the field texts back to back. A row in the list is
 * just a block number, an offset and a field count, so removing, moving or replacing rows touches
 * the list and leaves the old text in its block. New rows go through pack(), which lets RowPacker
 * gather the fields and then claims space with place(). Rows refer to blocks by index, so the
 * order of the blocks must not change while rows point into them.
 */
#include "csvvariantdata.h"

#include "rowpacker.h"

#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace Csv {

namespace {

// Blocks grow from a small first one to whole huge pages, where the system has them: one page fault per 2 MB
// instead of one per 4 KB.
constexpr size_t FirstBlockChars = size_t(16) << 10;
constexpr size_t PageBytes = size_t(2) << 20;
constexpr size_t BlockChars = PageBytes / sizeof(char16_t);

QStringList toTexts(const QList<QVariant> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &value : values)
        texts.append(value.toString());
    return texts;
}

} // namespace

VariantData::Block::Block(size_t chars)
{
    size_t bytes = chars * sizeof(char16_t);
    void *memory = nullptr;
    if (bytes >= PageBytes) {
        // aligned_alloc wants a size that is a multiple of the alignment: 1,100,000 characters are
        // 2,200,000 bytes and become 4,194,304. The capacity below is taken from the rounded size,
        // so the extra room gets used.
        bytes = (bytes + PageBytes - 1) / PageBytes * PageBytes;
        memory = std::aligned_alloc(PageBytes, bytes);
#ifdef MADV_HUGEPAGE
        // Only a hint, so its result is ignored: the memory works with ordinary pages too.
        if (memory)
            madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    } else {
        memory = std::malloc(bytes);
    }
    if (!memory)
        throw std::bad_alloc();
    text = static_cast<char16_t *>(memory);
    capacity = bytes / sizeof(char16_t);
}

// free() takes memory from both malloc and aligned_alloc.
VariantData::Block::~Block() { std::free(text); }

VariantData::Row VariantData::place(int fields, size_t chars)
{
    // Each end position is a quint32 and fills two units: the fields "ab", "" and "c" need 2 * 3 +
    // 3 = 9.
    const size_t need = 2 * size_t(fields) + chars;
    Block *last = m_blocks.empty() ? nullptr : m_blocks.back().get();
    // A block shared with a copy is left to it: the copy may be writing behind its used part too.
    if (!last || m_blocks.back().use_count() > 1 || last->capacity - last->used < need) {
        // Sizes double from 16,384 characters up to 1,048,576; a row larger than that gets a block
        // of its own size. What was left in the previous block stays unused.
        const size_t grown = last ? std::min(BlockChars, 2 * last->capacity) : FirstBlockChars;
        m_blocks.push_back(std::make_shared<Block>(std::max(grown, need)));
        last = m_blocks.back().get();
    }
    Row row;
    row.block = quint32(m_blocks.size() - 1);
    row.offset = quint32(last->used);
    row.fields = quint32(fields);
    last->used += need;
    return row;
}

VariantData::Row VariantData::pack(const QStringList &values)
{
    Internal::RowPacker packer(*this);
    for (const QString &value : values) {
        packer.append(value.constData(), size_t(value.size()));
        packer.endField();
    }
    return packer.packRow();
}

void VariantData::clear()
{
    m_rows.clear();
    m_blocks.clear();
}

int VariantData::rowCount() const { return m_rows.size(); }

bool VariantData::isEmpty() const { return m_rows.isEmpty(); }

bool VariantData::isEmptyRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return true;
    const Row &r = m_rows.at(row);
    // The last end position is the length of the whole text, so 0 means that all fields are empty,
    // however many there are.
    return r.fields == 0 || endOf(r, int(r.fields) - 1) == 0;
}

void VariantData::addEmptyRow() { m_rows.append(Row{}); }

void VariantData::addRow(const QStringList &values) { m_rows.append(pack(values)); }

void VariantData::addRow(const QList<QVariant> &values) { addRow(toTexts(values)); }

void VariantData::insertRow(int row, const QStringList &values)
{
    m_rows.insert(qBound(0, row, m_rows.size()), pack(values));
}

void VariantData::replaceRow(int row, const QStringList &values)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row] = pack(values);
}

void VariantData::replaceRow(int row, const QList<QVariant> &values) { replaceRow(row, toTexts(values)); }

void VariantData::removeRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows.remove(row);
}

void VariantData::removeRows(int first, int count)
{
    const int from = qBound(0, first, m_rows.size());
    // A negative start still counts towards the range: first -2 with count 5 removes rows 0 to 2.
    const int to = qBound(from, count > 0 ? first + count : from, m_rows.size());
    if (to > from)
        m_rows.remove(from, to - from);
}

int VariantData::removeEmptyRows()
{
    int kept = 0;
    const int count = m_rows.size();
    for (int row = 0; row < count; ++row) {
        if (isEmptyRow(row))
            continue;
        // Closes gaps in place and keeps the order: with rows A, empty, B, row B moves to index 1
        // and the list is cut to 2.
        if (kept != row)
            m_rows[kept] = m_rows.at(row);
        ++kept;
    }
    m_rows.resize(kept);
    return count - kept;
}

QStringList VariantData::rowValues(int row) const
{
    QStringList values;
    const int fields = columnCount(row);
    values.reserve(fields);
    for (int column = 0; column < fields; ++column)
        values.append(field(row, column).toString());
    return values;
}

QList<QVariant> VariantData::rowVariants(int row) const
{
    QList<QVariant> values;
    const int fields = columnCount(row);
    values.reserve(fields);
    for (int column = 0; column < fields; ++column)
        values.append(field(row, column).toString());
    return values;
}

QVariant VariantData::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= int(m_rows.at(row).fields))
        return QVariant();
    return QVariant(field(row, column).toString());
}

int VariantData::columnCount(int row) const
{
    return row >= 0 && row < m_rows.size() ? int(m_rows.at(row).fields) : 0;
}

void VariantData::append(VariantData &&other)
{
    if (m_rows.isEmpty()) {
        m_rows.swap(other.m_rows);
        m_blocks.swap(other.m_blocks);
        other.clear();
        return;
    }
    // Taken before the insert: with 3 blocks here, block 0 of the other data becomes block 3.
    const quint32 shift = quint32(m_blocks.size());
    m_blocks.insert(m_blocks.end(), std::make_move_iterator(other.m_blocks.begin()),
                    std::make_move_iterator(other.m_blocks.end()));
    m_rows.reserve(m_rows.size() + other.m_rows.size());
    for (Row row : qAsConst(other.m_rows)) {
        row.block += shift;
        m_rows.append(row);
    }
    // The moved block pointers are null now, so the other data must drop its rows along with them.
    other.clear();
}

} // namespace Csv
