#include "GridStore.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Tolerance = 0.00001;

// How a left value stands to a right one. Equal, before and after are decided separately, so
// that descending order mirrors ascending order instead of negating it.
struct Relation
{
    bool equal = false;
    bool before = false;    // left first in ascending order
    bool after = false;     // left first in descending order
};

template<typename T>
Relation ordered(const T &left, const T &right)
{
    return {left == right, left < right, right < left};
}

Relation ordered(double left, double right)
{
    return {std::fabs(left - right) < Tolerance, left < right - Tolerance, left > right + Tolerance};
}

// The text of a value without copying it when it already holds one: sorting compares texts millions
// of times, and a copy would touch the shared reference count each time.
const QString &textOf(const QVariant &value, QString &storage)
{
    if (value.userType() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    storage = value.toString();
    return storage;
}

Relation orderedTexts(const QString &left, const QString &right)
{
    const int c = left.compare(right, Qt::CaseSensitive);
    return {c == 0, c < 0, c > 0};
}

bool textListBefore(const QStringList &left, const QStringList &right)
{
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](const QString &a, const QString &b) {
                                            return a.compare(b, Qt::CaseSensitive) < 0;
                                        });
}

// The comparison of two cell values, by the type of the left value; the right value is taken as
// that type. Types the table has no rule for are equal only when the variants are, and never ordered.
Relation relate(const QVariant &left, const QVariant &right)
{
    switch (left.userType()) {
    case QMetaType::UnknownType:
        return {!right.isValid(), false, false};
    case QMetaType::Int:
        return ordered(left.toInt(), right.toInt());
    case QMetaType::UInt:
        return ordered(left.toUInt(), right.toUInt());
    case QMetaType::LongLong:
        return ordered(left.toLongLong(), right.toLongLong());
    case QMetaType::ULongLong:
        return ordered(left.toULongLong(), right.toULongLong());
    case QMetaType::Double:
        return ordered(left.toDouble(), right.toDouble());
    case QMetaType::Float: {
        const float l = left.toFloat();
        const float r = right.toFloat();
        Relation relation = ordered(double(l), double(r));
        relation.equal = std::fabs(l - r) < float(Tolerance);
        return relation;
    }
    case QMetaType::QChar:
        return ordered(left.toChar().unicode(), right.toChar().unicode());
    case QMetaType::QString: {
        QString storage;
        return orderedTexts(*static_cast<const QString *>(left.constData()), textOf(right, storage));
    }
    case QMetaType::QStringList: {
        const QStringList l = left.toStringList();
        const QStringList r = right.toStringList();
        return {left == right, textListBefore(l, r), textListBefore(r, l)};
    }
    case QMetaType::QDate:
        return ordered(left.toDate(), right.toDate());
    case QMetaType::QTime:
        return ordered(left.toTime(), right.toTime());
    case QMetaType::QDateTime:
        return ordered(left.toDateTime(), right.toDateTime());
    case QMetaType::Bool:
        // Truth values (as workbooks hold them) order false before true.
        return {left == right, !left.toBool() && right.toBool(), left.toBool() && !right.toBool()};
    default:
        return {left == right, false, false};
    }
}

} // namespace

bool GridStore::variantEqual(const QVariant &left, const QVariant &right)
{
    return relate(left, right).equal;
}

bool GridStore::variantLessThan(const QVariant &left, const QVariant &right)
{
    return relate(left, right).before;
}

bool GridStore::variantGreaterThan(const QVariant &left, const QVariant &right)
{
    return relate(left, right).after;
}

void GridStore::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= header.size())
        return;
    sortByColumns({column}, order);
}

void GridStore::sortByColumns(const QList<int> &columns, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    const QVector<int> keys = columns.toVector();
    beginResetModel();
    // Only the row lists move; the cells stay where they are. A stable sort keeps rows with equal
    // keys in their order, so sorting by one column after another gives what users expect.
    std::stable_sort(rows.begin(), rows.end(), [&keys, ascending](const Row &left, const Row &right) {
        for (const int column : keys) {
            const Relation relation = relate(left.at(column)->value, right.at(column)->value);
            if (!relation.equal)
                return ascending ? relation.before : relation.after;
        }
        return false;
    });
    endResetModel();
}
