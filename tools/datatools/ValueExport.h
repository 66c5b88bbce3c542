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
    // Room for this many values without the index growing.
    void reserve(int count);
    void add(const QVariant &value);
    const QList<QVariant> &values() const { return m_values; }

private:
    QList<QVariant> m_values;
    // Equal values land in one bucket: numbers by their value, everything else by its text, where only values of
    // one kind are equal (the text "00123" is not the number 123). The first value of each bucket:
    QHash<quint64, int> m_numbers; // by the bits of the number
    QHash<QString, int> m_texts;
    QVector<int> m_next; // value -> the next value of its bucket, or -1
};

} // namespace DataTools
