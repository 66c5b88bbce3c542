#include "csvvariantdata.h"

namespace Csv {

static QStringList toTexts(const QList<QVariant> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &value : values)
        texts.append(value.toString());
    return texts;
}

void VariantData::clear() { m_rows.clear(); }

int VariantData::rowCount() const { return m_rows.size(); }

bool VariantData::isEmpty() const { return m_rows.isEmpty(); }

bool VariantData::isEmptyRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return true;
    for (const QString &field : m_rows.at(row)) {
        if (!field.isEmpty())
            return false;
    }
    return true;
}

void VariantData::addEmptyRow() { m_rows.append(QStringList()); }

void VariantData::addRow(const QStringList &values) { m_rows.append(values); }

void VariantData::addRow(const QList<QVariant> &values) { m_rows.append(toTexts(values)); }

void VariantData::insertRow(int row, const QStringList &values)
{
    m_rows.insert(qBound(0, row, m_rows.size()), values);
}

void VariantData::replaceRow(int row, const QStringList &values)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row] = values;
}

void VariantData::replaceRow(int row, const QList<QVariant> &values) { replaceRow(row, toTexts(values)); }

void VariantData::removeRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows.remove(row);
}

QStringList VariantData::rowValues(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QStringList();
}

QList<QVariant> VariantData::rowVariants(int row) const
{
    QList<QVariant> values;
    for (const QString &field : rowValues(row))
        values.append(field);
    return values;
}

QVariant VariantData::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    const QStringList &fields = m_rows.at(row);
    return column >= 0 && column < fields.size() ? QVariant(fields.at(column)) : QVariant();
}

int VariantData::columnCount(int row) const { return rowValues(row).size(); }

void VariantData::append(VariantData &&other)
{
    if (m_rows.isEmpty()) {
        m_rows.swap(other.m_rows);
        return;
    }
    m_rows.reserve(m_rows.size() + other.m_rows.size());
    for (QStringList &row : other.m_rows)
        m_rows.append(std::move(row));
    other.m_rows.clear();
}

} // namespace Csv
