#pragma once
// The distinct values of a column in the order they first occur, equal by the toolkit's variant equality, found
// through buckets of a normalised key so that gathering stays linear.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

namespace DataTools {

class DistinctValues
{
public:
    void add(const QVariant &value);
    const QList<QVariant> &values() const { return m_values; }
    static QString keyOf(const QVariant &value);

private:
    QList<QVariant> m_values;
    QHash<QString, int> m_first; // key -> the first value of its bucket
    QVector<int> m_next;         // value -> the next value of its bucket, or -1
};

} // namespace DataTools
