#include "tools/compare/VLookupMatch.h"

#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QVector>
#include <algorithm>
#include <memory>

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

// Folds each UTF-16 unit as the case-insensitive comparisons of QString do; false (the text half folded) when the
// text holds a surrogate, whose folding depends on its neighbour.
bool foldUnits(QString &text)
{
    QChar *data = text.data();
    for (int i = 0; i < text.size(); ++i) {
        const ushort unit = data[i].unicode();
        const uint folded = QChar::toCaseFolded(uint(unit));
        if (QChar::isSurrogate(unit) || folded > 0xFFFF)
            return false;
        data[i] = QChar(ushort(folded));
    }
    return true;
}

// What a run knows of table 2 before comparing: the same for every group of the run.
struct Table2
{
    // The normalised keys of each row, and those of a row outside the table.
    QVector<QStringList> keys;
    QStringList outsideKeys;
    // With only equality conditions: the rows of each key (case-folded when case does not count), ascending.
    QHash<QStringList, QVector<int>> equalIndex;
    // Otherwise, unless the record is reversed: the rows of each key of the first condition (folded when case does
    // not count), ascending, and the lengths those keys have. A table-1 key then finds every row that can satisfy
    // the first condition by looking up its own parts (itself, its starts, its ends or its pieces) of those lengths.
    bool hasPartIndex = false;
    QHash<QString, QVector<int>> partIndex;
    QVector<int> partLengths;
};

// The table-2 data of a run, built by the first of its groups and shared by those running at the same time; the
// groups of one run pass the same list of free rows, which names the run.
struct SharedTable2
{
    QString signature;
    int users = 0;
    QMutex building;
    std::shared_ptr<const Table2> table;
};

QMutex registryMutex;
QHash<const void *, SharedTable2 *> registry;

class Table2Use
{
public:
    Table2Use(const void *run, const QString &signature, const std::function<Table2()> &make) : m_run(run)
    {
        {
            QMutexLocker lock(&registryMutex);
            SharedTable2 *entry = registry.value(run);
            if (!entry) {
                entry = new SharedTable2;
                entry->signature = signature;
                registry.insert(run, entry);
            }
            if (entry->signature == signature) {
                ++entry->users;
                m_entry = entry;
            }
        }
        if (!m_entry) {
            table = std::make_shared<const Table2>(make());
            return;
        }
        QMutexLocker lock(&m_entry->building);
        try {
            if (!m_entry->table)
                m_entry->table = std::make_shared<const Table2>(make());
        } catch (...) {
            lock.unlock();
            release();
            throw;
        }
        table = m_entry->table;
    }
    ~Table2Use() { release(); }
    Table2Use(const Table2Use &) = delete;
    Table2Use &operator=(const Table2Use &) = delete;

    std::shared_ptr<const Table2> table;

private:
    void release()
    {
        if (!m_entry)
            return;
        QMutexLocker lock(&registryMutex);
        if (--m_entry->users == 0) {
            registry.remove(m_run);
            delete m_entry;
        }
        m_entry = nullptr;
    }

    const void *m_run;
    SharedTable2 *m_entry = nullptr;
};

// Everything the table-2 data of a run depends on.
QString table2Signature(const QAbstractItemModel *model2, const VLookupInfo &info)
{
    QString text = QStringLiteral("%1|%2|%3%4%5%6%7|")
                       .arg(quintptr(model2))
                       .arg(model2->rowCount())
                       .arg(int(info.reverse))
                       .arg(int(info.ignoreCase))
                       .arg(int(info.ignoreSpace))
                       .arg(int(info.ignoreLine))
                       .arg(int(info.ignoreSymbols));
    for (const FilterInfo &filter : info.filters)
        text += QStringLiteral("%1,%2,%3;").arg(filter.col1).arg(int(filter.logic)).arg(filter.col2);
    return text + QLatin1Char('|') + info.excludeChars;
}

// The table-2 rows whose first-condition key is one of the parts of the table-1 key `key` (folded as the index),
// ascending; false when looking them up would cost more than trying `budget` rows.
bool partMatches(const Table2 &table, const QString &key, OperType logic, int budget, QVector<int> &rows)
{
    qint64 lookups = 0;
    for (int length : table.partLengths) {
        if (length > key.size())
            break;
        lookups += (logic == Contains && length > 0) ? key.size() - length + 1 : 1;
    }
    if (lookups > budget)
        return false;
    rows.clear();
    const auto add = [&](const QString &part) {
        const auto found = table.partIndex.constFind(part);
        if (found != table.partIndex.constEnd())
            rows += *found;
    };
    for (int length : table.partLengths) {
        if (length > key.size())
            break;
        switch (logic) {
        case Equal:
            if (length == key.size())
                add(key);
            break;
        case StartsWith:
            add(key.left(length));
            break;
        case EndsWith:
            add(key.right(length));
            break;
        case Contains:
            for (int at = 0; at + length <= key.size(); ++at) {
                add(key.mid(at, length));
                if (length == 0)
                    break;
            }
            break;
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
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
    QVector<int> columns1;
    QVector<int> columns2;
    for (const FilterInfo &filter : info.filters) {
        columns1.append(info.keyColumn(filter, 1));
        columns2.append(info.keyColumn(filter, 2));
    }
    // The keys of a row as collectKeys gives them, normalised.
    const auto keysOf = [&](const QAbstractItemModel *model, int row, const QVector<int> &columns) {
        QStringList keys;
        keys.reserve(columns.size());
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            keys.append(index.isValid() ? variantToText(model->data(index, Qt::DisplayRole)) : QString());
        }
        normaliser.apply(keys);
        return keys;
    };
    const bool allEqual =
        !logics.isEmpty() && std::all_of(logics.cbegin(), logics.cend(), [](OperType t) { return t == Equal; });

    if (firstRow <= lastRow) {
        // The table-2 keys do not change during a run: they are collected, normalised and indexed once.
        const int rows2 = model2->rowCount();
        const Table2Use use(freeRows, table2Signature(model2, info), [&] {
            Table2 table;
            table.keys.reserve(rows2);
            for (int w = 0; w < rows2; ++w)
                table.keys.append(keysOf(model2, w, columns2));
            table.outsideKeys = keysOf(model2, -1, columns2);
            if (allEqual) {
                table.equalIndex.reserve(rows2);
                for (int w = 0; w < rows2; ++w)
                    table.equalIndex[equalityKey(table.keys.at(w), info.ignoreCase)].append(w);
            } else if (!info.reverse) {
                table.hasPartIndex = true;
                QSet<int> lengths;
                for (int w = 0; w < rows2 && table.hasPartIndex; ++w) {
                    QString key = table.keys.at(w).value(0);
                    table.hasPartIndex = !info.ignoreCase || foldUnits(key);
                    lengths.insert(key.size());
                    table.partIndex[key].append(w);
                }
                if (!table.hasPartIndex)
                    table.partIndex.clear();
                table.partLengths = QVector<int>(lengths.cbegin(), lengths.cend());
                std::sort(table.partLengths.begin(), table.partLengths.end());
            }
            return table;
        });
        const Table2 &table2 = *use.table;

        QList<int> candidates;
        {
            QMutexLocker lock(&Worker::mutex);
            candidates = *freeRows;
        }
        // The matching rows of a key are looked up, in ascending order, instead of tried one by one, when the free
        // rows are ascending (as the page fills them and removals keep them); every one found is still tested.
        const bool ascending = ascendingWithin(candidates, rows2);
        const bool useIndex = allEqual && ascending;
        const bool useParts = table2.hasPartIndex && ascending;
        QVector<int> parts;

        for (int r = firstRow; r <= lastRow; ++r) {
            if (TestSeam::beforeRow)
                TestSeam::beforeRow(r);
            const QStringList keys1 = keysOf(model1, r, columns1);
            if (info.accelerate && r != firstRow) {
                QMutexLocker lock(&Worker::mutex);
                candidates = *freeRows;
            }
            int matches = 0;
            // Tests one table-2 row; true when the scan of this table-1 row ends.
            const auto offer = [&](int w) {
                const QStringList &rowKeys = (w >= 0 && w < rows2) ? table2.keys.at(w) : table2.outsideKeys;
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
            const auto offerFound = [&](const QVector<int> &found) {
                for (int w : found) {
                    if (std::binary_search(candidates.cbegin(), candidates.cend(), w) && offer(w))
                        break;
                }
            };
            QString part = useParts ? keys1.value(0) : QString();
            if (useIndex) {
                const auto found = table2.equalIndex.constFind(equalityKey(keys1, info.ignoreCase));
                if (found != table2.equalIndex.constEnd())
                    offerFound(*found);
            } else if (useParts && (!info.ignoreCase || foldUnits(part))
                       && partMatches(table2, part, logics.first(), candidates.size(), parts)) {
                offerFound(parts);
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
