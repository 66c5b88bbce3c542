#include "GridStore.h"
#include "gridstore_rows.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <numeric>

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

// The type and the stored value of a variant, read inline. A sort asks for them millions of times, and
// QVariant's own userType() and constData() are calls into the Qt library doing just this.
inline int typeOf(const QVariant &value)
{
    return int(value.data_ptr().type);
}

inline const void *storageOf(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    return d.is_shared ? d.data.shared->ptr : static_cast<const void *>(&d.data);
}

// The text of a value without copying it when it already holds one: a copy would touch the shared
// reference count on every comparison.
const QString &textOf(const QVariant &value, QString &storage)
{
    if (typeOf(value) == QMetaType::QString)
        return *static_cast<const QString *>(storageOf(value));
    storage = value.toString();
    return storage;
}

// A number of the given type, read in place when the value already holds that type.
template<typename T>
T numberOf(const QVariant &value, T (QVariant::*convert)(bool *) const)
{
    if (typeOf(value) == qMetaTypeId<T>())
        return *static_cast<const T *>(storageOf(value));
    return (value.*convert)(nullptr);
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
    switch (typeOf(left)) {
    case QMetaType::UnknownType:
        return {!right.isValid(), false, false};
    case QMetaType::Int:
        return ordered(numberOf<int>(left, &QVariant::toInt), numberOf<int>(right, &QVariant::toInt));
    case QMetaType::UInt:
        return ordered(left.toUInt(), right.toUInt());
    case QMetaType::LongLong:
        return ordered(left.toLongLong(), right.toLongLong());
    case QMetaType::ULongLong:
        return ordered(left.toULongLong(), right.toULongLong());
    case QMetaType::Double:
        return ordered(numberOf<double>(left, &QVariant::toDouble), numberOf<double>(right, &QVariant::toDouble));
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
        return orderedTexts(*static_cast<const QString *>(storageOf(left)), textOf(right, storage));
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

// One row while it is sorted: its position and the values of its first sort columns, copied (implicitly
// shared, so without copying any text) into one small record. The sort moves these records through
// memory it reads in order, instead of reaching through the row list into scattered cells on every
// comparison; columns past the first few are read from the rows. The rows themselves, and never the
// cells, are then put into the sorted order at once.
template<int Cached>
struct SortRecord
{
    QVariant keys[Cached];
    int row = 0;
};

using Rows = QVector<GridRowCells>;
using GoOn = std::function<bool(qint64 done, qint64 total)>;

// The rows' positions in the order of `columns` (kept in the table); empty when `goOn` stopped the sort.
template<int Cached>
QVector<int> sortedRowsBy(const Rows &rows, const QVector<int> &columns, Qt::SortOrder order, const GoOn &goOn)
{
    const bool ascending = order == Qt::AscendingOrder;
    const int cached = qMin(Cached, columns.size());
    const int count = rows.size();
    // Progress counts the records made and the comparisons, about n log2 n of them.
    const qint64 total = qint64(count) * (1 + int(std::ceil(std::log2(qMax(count, 2)))));
    std::vector<SortRecord<Cached>> records(count);
    for (int r = 0; r < count; ++r) {
        if (goOn && (r & 0xFFF) == 0 && !goOn(r, total))
            return {};
        if (r + 8 < count)
            prefetchGridRow(rows, r + 8);
        records[r].row = r;
        for (int k = 0; k < cached; ++k)
            records[r].keys[k] = rows.at(r).at(columns.at(k))->value;
    }
    const auto decides = [ascending](const QVariant &left, const QVariant &right, bool *first) {
        const Relation relation = relate(left, right);
        *first = ascending ? relation.before : relation.after;
        return !relation.equal;
    };
    // A stopped sort takes every row as equal from then on, which ends it at once.
    bool stopped = false;
    qint64 compared = 0;
    // A stable sort keeps rows with equal keys in their order.
    std::stable_sort(records.begin(), records.end(), [&](const SortRecord<Cached> &left, const SortRecord<Cached> &right) {
        if (goOn && (++compared & 0xFFFF) == 0 && !stopped)
            stopped = !goOn(qMin(total - 1, count + compared), total);
        if (stopped)
            return false;
        bool first = false;
        for (int k = 0; k < cached; ++k) {
            if (decides(left.keys[k], right.keys[k], &first))
                return first;
        }
        for (int k = cached; k < columns.size(); ++k) {
            const int column = columns.at(k);
            if (decides(rows.at(left.row).at(column)->value, rows.at(right.row).at(column)->value, &first))
                return first;
        }
        return false;
    });
    if (stopped)
        return {};
    QVector<int> sorted;
    sorted.reserve(count);
    for (const SortRecord<Cached> &record : records)
        sorted.append(record.row);
    return sorted;
}

QVector<int> sortedRows(const Rows &rows, const QVector<int> &keys, Qt::SortOrder order, const GoOn &goOn)
{
    switch (keys.size()) {
    case 0: {
        // Every row equal: the order stays.
        QVector<int> same(rows.size());
        std::iota(same.begin(), same.end(), 0);
        return same;
    }
    case 1:
        return sortedRowsBy<1>(rows, keys, order, goOn);
    case 2:
        return sortedRowsBy<2>(rows, keys, order, goOn);
    default:
        return sortedRowsBy<3>(rows, keys, order, goOn);
    }
}

// Puts the rows (never the cells) in `order` at once.
void arrange(Rows &rows, const QVector<int> &order)
{
    Rows sorted;
    sorted.reserve(rows.size());
    for (int row : order)
        sorted.append(std::move(rows[row]));
    rows.swap(sorted);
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
    arrangeRows(sortedOrder(columns, order));
}

QVector<int> GridStore::sortedOrder(const QList<int> &columns, Qt::SortOrder order, const GoOn &goOn) const
{
    // A column the table does not have would read past the end of every row: it is left out of the keys.
    QVector<int> keys;
    for (int column : columns) {
        if (column >= 0 && column < header.size())
            keys.append(column);
    }
    return sortedRows(rows, keys, order, goOn);
}

void GridStore::arrangeRows(const QVector<int> &order)
{
    if (order.size() != rows.size())
        return;
    QVector<bool> met(rows.size(), false);
    for (int row : order) {
        if (row < 0 || row >= rows.size() || met.at(row))
            return;
        met[row] = true;
    }
    announceGathered();
    beginResetModel();
    arrange(rows, order);
    endResetModel();
}
