#include "tools/compare/VLookupMatch.h"

#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QHash>
#include <QMutexLocker>
#include <QThread>
#include <QVector>
#include <algorithm>

namespace VLookup {

namespace TestSeam {
int threads = 0;
std::function<void(int row)> beforeRow;
} // namespace TestSeam

namespace {

// The normalisation of keys before they are compared.
class Normaliser
{
public:
    Normaliser(bool space, bool line, bool symbols, const QString &exclude)
        : m_space(space), m_line(line), m_symbols(symbols), m_exclude(exclude)
    {
    }
    explicit Normaliser(const VLookupInfo &info)
        : Normaliser(info.ignoreSpace, info.ignoreLine, info.ignoreSymbols, info.excludeChars)
    {
    }

    void apply(QStringList &keys) const
    {
        if (!m_space && !m_line && !m_symbols && m_exclude.isEmpty())
            return;
        for (QString &key : keys)
            normaliseForCompare(key, m_space, m_line, m_symbols, m_exclude);
    }

private:
    bool m_space;
    bool m_line;
    bool m_symbols;
    QString m_exclude;
};

// One condition on normalised keys. An empty key occurs in, starts and ends every key.
bool holds(const QString &key1, const QString &key2, OperType logic, bool reverse, Qt::CaseSensitivity cs)
{
    if (logic == Equal)
        return key1.compare(key2, cs) == 0;
    const QString &haystack = reverse ? key2 : key1;
    const QString &needle = reverse ? key1 : key2;
    if (needle.isEmpty())
        return logic == Contains || logic == StartsWith || logic == EndsWith;
    switch (logic) {
    case Contains:
        return haystack.contains(needle, cs);
    case StartsWith:
        return haystack.startsWith(needle, cs);
    case EndsWith:
        return haystack.endsWith(needle, cs);
    default:
        return false;
    }
}

bool holdAll(const QStringList &keys1, const QStringList &keys2, const QList<OperType> &logics, bool reverse,
             Qt::CaseSensitivity cs)
{
    for (int i = 0; i < logics.size(); ++i) {
        if (!holds(keys1.value(i), keys2.value(i), logics.at(i), reverse, cs))
            return false;
    }
    return true;
}

// The index key of normalised keys compared for equality: folded when case does not count.
QStringList equalityKey(const QStringList &keys, bool ignoreCase)
{
    if (!ignoreCase)
        return keys;
    QStringList folded;
    folded.reserve(keys.size());
    for (const QString &key : keys)
        folded.append(key.toCaseFolded());
    return folded;
}

// True when the rows are strictly ascending and all within 0..rowCount-1, so membership is a binary search and
// the index of table 2 lists every candidate.
bool ascendingWithin(const QList<int> &rows, int rowCount)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) < 0 || rows.at(i) >= rowCount || (i > 0 && rows.at(i - 1) >= rows.at(i)))
            return false;
    }
    return true;
}

} // namespace

QStringList collectKeys(const QAbstractItemModel *model, int row, int table, const VLookupInfo &info,
                        const bool &reverse)
{
    VLookupInfo order = info;
    order.reverse = reverse;
    QStringList keys;
    keys.reserve(info.filters.size());
    for (const FilterInfo &filter : info.filters) {
        const QModelIndex index = model->index(row, order.keyColumn(filter, table));
        keys.append(index.isValid() ? variantToText(model->data(index, Qt::DisplayRole)) : QString());
    }
    return keys;
}

bool compareKeys(QStringList keys1, QStringList keys2, const QList<OperType> &logics, const bool &reverse,
                 const bool &ignoreCase, const bool &ignoreSpace, const bool &ignoreLine, const bool &ignoreSymbols,
                 const QString &excludeChars)
{
    const Normaliser normaliser(ignoreSpace, ignoreLine, ignoreSymbols, excludeChars);
    normaliser.apply(keys1);
    normaliser.apply(keys2);
    return holdAll(keys1, keys2, logics, reverse, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void compareGroup(Worker *reporter, const QAbstractItemModel *model1, const QAbstractItemModel *model2, int firstRow,
                  int lastRow, const VLookupInfo &info, QList<QList<int>> *linkTeam, QList<int> *freeRows)
{
    QList<OperType> logics;
    for (const FilterInfo &filter : info.filters)
        logics.append(filter.logic);
    const Qt::CaseSensitivity cs = info.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const Normaliser normaliser(info);
    const auto keysOf = [&](const QAbstractItemModel *model, int row, int table) {
        QStringList keys = collectKeys(model, row, table, info, info.reverse);
        normaliser.apply(keys);
        return keys;
    };

    if (firstRow <= lastRow) {
        // The table-2 keys do not change during a run: each is collected and normalised once.
        const int rows2 = model2->rowCount();
        QVector<QStringList> keys2;
        keys2.reserve(rows2);
        for (int w = 0; w < rows2; ++w)
            keys2.append(keysOf(model2, w, 2));
        const QStringList outsideKeys = keysOf(model2, -1, 2);

        QList<int> candidates;
        {
            QMutexLocker lock(&Worker::mutex);
            candidates = *freeRows;
        }
        // With only equality conditions the matching rows of a key are looked up, in ascending order, instead of
        // tried one by one; the free rows then stay ascending, as the page fills them and removals keep them.
        const bool allEqual =
            !logics.isEmpty() && std::all_of(logics.cbegin(), logics.cend(), [](OperType t) { return t == Equal; });
        const bool ascending = ascendingWithin(candidates, rows2);
        QHash<QStringList, QVector<int>> index;
        if (allEqual && ascending) {
            for (int w = 0; w < rows2; ++w)
                index[equalityKey(keys2.at(w), info.ignoreCase)].append(w);
        }
        const bool useIndex = allEqual && ascending;

        for (int r = firstRow; r <= lastRow; ++r) {
            if (TestSeam::beforeRow)
                TestSeam::beforeRow(r);
            const QStringList keys1 = keysOf(model1, r, 1);
            if (info.accelerate && r != firstRow) {
                QMutexLocker lock(&Worker::mutex);
                candidates = *freeRows;
            }
            int matches = 0;
            // Tests one table-2 row; true when the scan of this table-1 row ends.
            const auto offer = [&](int w) {
                const QStringList &rowKeys = (w >= 0 && w < rows2) ? keys2.at(w) : outsideKeys;
                if (!holdAll(keys1, rowKeys, logics, info.reverse, cs))
                    return false;
                ++matches;
                linkTeam->append(QList<int>{r, w});
                if (info.accelerate) {
                    QMutexLocker lock(&Worker::mutex);
                    if (ascending) {
                        const auto at = std::lower_bound(freeRows->begin(), freeRows->end(), w);
                        if (at != freeRows->end() && *at == w)
                            freeRows->erase(at);
                    } else {
                        freeRows->removeOne(w);
                    }
                }
                return info.refType == First
                    || ((info.refType == FirstMarkRed || info.refType == SkipRow) && matches == 2);
            };
            if (useIndex) {
                const auto found = index.constFind(equalityKey(keys1, info.ignoreCase));
                if (found != index.constEnd()) {
                    for (int w : *found) {
                        if (std::binary_search(candidates.cbegin(), candidates.cend(), w) && offer(w))
                            break;
                    }
                }
            } else {
                for (int w : qAsConst(candidates)) {
                    if (offer(w))
                        break;
                }
            }
            emit reporter->workerComplete(1);
        }
    }
    qDebug().noquote() << QStringLiteral("分组完成：%1 - %2").arg(firstRow).arg(lastRow) << QStringLiteral("关联次数")
                       << linkTeam->size();
    emit reporter->workerFinished(QString());
}

QList<RowGroup> compareGroups(int rows1, int rows2, int threads)
{
    const int n = qMax(0, rows1);
    int count = 1;
    if (n + rows2 > 5000) {
        if (threads >= 8)
            count = 8;
        else if (threads >= 2)
            count = threads;
    }
    const int size = (n + count - 1) / count;
    QList<RowGroup> groups;
    for (int i = 0; i < count; ++i) {
        RowGroup group;
        group.first = i * size;
        group.last = qMin((i + 1) * size, n) - 1;
        groups.append(group);
    }
    return groups;
}

QVector<QVector<int>> matchesByRow(const QList<QList<int>> &links, int rows1)
{
    QVector<QVector<int>> matches(qMax(0, rows1));
    for (const QList<int> &link : links) {
        if (link.size() >= 2 && link.first() >= 0 && link.first() < matches.size())
            matches[link.first()].append(link.last());
    }
    return matches;
}

ReturnedValue returnedValue(const QVector<int> &matches, const VLookupInfo &info,
                            const std::function<QVariant(int row)> &valueOf)
{
    ReturnedValue result;
    if (matches.isEmpty())
        return result;
    result.firstMatch = matches.first();
    if (info.refType == First || matches.size() == 1) {
        result.kind = ReturnedValue::Copied;
        result.value = valueOf(matches.first());
        return result;
    }
    switch (info.refType) {
    case FirstMarkRed:
        result.kind = ReturnedValue::CopiedRed;
        result.value = valueOf(matches.first());
        break;
    case JoinAll: {
        QStringList texts;
        for (int row : matches)
            texts.append(variantToText(valueOf(row)));
        result.kind = ReturnedValue::Computed;
        result.value = texts.join(info.joiner);
        break;
    }
    case SumAll: {
        double sum = 0;
        bool any = false;
        for (int row : matches) {
            const QVariant value = valueOf(row);
            bool number = false;
            const double addend = value.userType() == QMetaType::Bool ? 0 : value.toDouble(&number);
            if (number) {
                sum += addend;
                any = true;
            }
        }
        result.kind = any ? ReturnedValue::Computed : ReturnedValue::Unwritten;
        if (any)
            result.value = sum;
        break;
    }
    default:
        result.kind = ReturnedValue::Unwritten;
        break;
    }
    return result;
}

int threadCount()
{
    return TestSeam::threads > 0 ? TestSeam::threads : QThread::idealThreadCount();
}

} // namespace VLookup
