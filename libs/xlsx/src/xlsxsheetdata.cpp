#include "xlsxsheetdata_p.h"
#include <algorithm>

namespace Xlsx {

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
    lastFoundRow = size_t(it - rows.begin());
    return &*it;
}

const RowRecord *WorksheetData::findRow(int row) const
{
    return const_cast<WorksheetData *>(this)->findRow(row);
}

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
    if (!r)
        return nullptr;
    auto it = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                               [](const CellRecord &c, int v) { return c.column < v; });
    return it != r->cells.end() && it->column == column ? &*it : nullptr;
}

const CellRecord *WorksheetData::findCell(int row, int column) const
{
    return const_cast<WorksheetData *>(this)->findCell(row, column);
}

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
    if (attributes.isEmpty())
        return 0;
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

QVector<int> MergeList::candidates(const CellRange &range) const
{
    const qint64 rowBuckets = range.lastRow() / cellSpan - range.firstRow() / cellSpan + 1;
    const qint64 columnBuckets = range.lastColumn() / cellSpan - range.firstColumn() / cellSpan + 1;
    QVector<int> out = m_large;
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
        return m_ranges[i] == range ? 0 : -2;
    }
    const int index = int(m_ranges.size());
    m_ranges.push_back(range);
    m_removed.push_back(false);
    ++m_live;
    const qint64 rowBuckets = range.lastRow() / cellSpan - range.firstRow() / cellSpan + 1;
    const qint64 columnBuckets = range.lastColumn() / cellSpan - range.firstColumn() / cellSpan + 1;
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
            m_removed[i] = true;
            --m_live;
            return true;
        }
    return false;
}

const CellRange *MergeList::find(int row, int column) const
{
    for (int i : candidates(CellRange(row, column, row, column)))
        if (!m_removed[i] && m_ranges[i].contains(row, column))
            return &m_ranges[i];
    return nullptr;
}

} // namespace Xlsx
