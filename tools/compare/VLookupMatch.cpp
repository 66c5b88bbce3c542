#include "tools/compare/VLookupMatch.h"

#include "widgets/StatInfo.h"
#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QAbstractItemModel>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QVarLengthArray>
#include <QWaitCondition>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace VLookup {

namespace TestSeam {
int threads = 0;
std::function<void(int row)> beforeRow;
std::function<void(int row)> beforeLoadRow;
std::function<void(int row)> beforeWriteRow;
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

// One condition on normalised keys. An empty key is contained in, starts and ends no key: a blank cell is no
// part of any key.
bool holds(const QString &key1, const QString &key2, OperType logic, bool reverse, Qt::CaseSensitivity cs)
{
    if (logic == Equal)
        return key1.compare(key2, cs) == 0;
    const QString &haystack = reverse ? key2 : key1;
    const QString &needle = reverse ? key1 : key2;
    if (needle.isEmpty())
        return false;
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

// True when every key of a row is empty: such a row (a blank line, a 合计 row) matches no row on either side, or it
// would take every blank row's value and add the grand total to every sum.
bool allEmpty(const QString *keys, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!keys[i].isEmpty())
            return false;
    }
    return true;
}

// The same on key arrays of one key per condition.
bool holdAll(const QString *keys1, const QString *keys2, const QList<OperType> &logics, bool reverse,
             Qt::CaseSensitivity cs)
{
    const int count = logics.size();
    if (allEmpty(keys1, count) || allEmpty(keys2, count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!holds(keys1[i], keys2[i], logics.at(i), reverse, cs))
            return false;
    }
    return true;
}

bool holdAll(const QStringList &keys1, const QStringList &keys2, const QList<OperType> &logics, bool reverse,
             Qt::CaseSensitivity cs)
{
    QVector<QString> one = keys1.toVector();
    QVector<QString> two = keys2.toVector();
    one.resize(qMax(one.size(), logics.size()));
    two.resize(qMax(two.size(), logics.size()));
    return holdAll(one.constData(), two.constData(), logics, reverse, cs);
}

// The hash under which equal key lists meet: of the keys case-folded when case does not count, so that keys equal
// but for case share it.
uint equalityHash(const QString *keys, int count, bool ignoreCase)
{
    uint hash = uint(count);
    for (int i = 0; i < count; ++i) {
        const uint one = ignoreCase ? qHash(keys[i].toCaseFolded()) : qHash(keys[i]);
        hash = (hash ^ one) * 0x9E3779B1u + uint(i);
    }
    return hash;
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

// The rows of a table by a hash of their key, in one flat table with linear probing: a look-up reads one stretch
// of memory, and the rows of one hash are met in ascending order (a row is placed after every earlier row on its
// way). Rows whose keys only share the hash are met too; the caller tests each row it meets.
class RowIndex
{
public:
    // hashes: one per row.
    void build(const QVector<uint> &hashes)
    {
        const int rows = hashes.size();
        int size = 16;
        while (size < rows + rows / 2)
            size *= 2;
        m_mask = uint(size - 1);
        m_slots = QVector<Slot>(size);
        Slot *entries = m_slots.data();
        for (int row = 0; row < rows; ++row) {
            const uint hash = mixed(hashes.at(row));
            uint at = hash & m_mask;
            while (entries[at].row >= 0)
                at = (at + 1) & m_mask;
            entries[at] = Slot{hash, row};
        }
    }

    // Calls visitRow(row) for each row of the hash, ascending, until it returns true.
    template<typename Visit>
    void visit(uint hash, Visit &&visitRow) const
    {
        if (m_slots.isEmpty())
            return;
        hash = mixed(hash);
        const Slot *entries = m_slots.constData();
        for (uint at = hash & m_mask; entries[at].row >= 0; at = (at + 1) & m_mask) {
            if (entries[at].hash == hash && visitRow(entries[at].row))
                return;
        }
    }

private:
    struct Slot
    {
        uint hash = 0;
        int row = -1;
    };
    // Spreads hashes of similar keys (Qt's text hash of "K00001" and "K00002" differ by one) over the table.
    static uint mixed(uint hash)
    {
        hash ^= hash >> 16;
        hash *= 0x85EBCA6Bu;
        hash ^= hash >> 13;
        hash *= 0xC2B2AE35u;
        hash ^= hash >> 16;
        return hash;
    }

    QVector<Slot> m_slots;
    uint m_mask = 0;
};

// The texts among many that contain each of a set of patterns, found in one pass over each text (Aho-Corasick over
// UTF-16 units): the automaton of the patterns, then each text read once, every pattern ending at a position
// reached through the suffix links of the state there.
class PatternSearch
{
public:
    // Patterns are non-empty and distinct; their index is their id.
    explicit PatternSearch(const QVector<QString> &patterns)
    {
        m_output.append(-1);
        for (int id = 0; id < patterns.size(); ++id) {
            int node = 0;
            for (const QChar unit : patterns.at(id)) {
                const auto at = m_edges.find(edgeKey(node, unit.unicode()));
                if (at != m_edges.end()) {
                    node = at->second;
                    continue;
                }
                const int next = m_output.size();
                m_output.append(-1);
                m_edges.emplace(edgeKey(node, unit.unicode()), next);
                m_children.resize(m_output.size());
                m_children[node].append({unit.unicode(), next});
                node = next;
            }
            m_output[node] = id;
        }
        m_children.resize(m_output.size());
        m_fail = QVector<int>(m_output.size(), 0);
        m_suffixOutput = QVector<int>(m_output.size(), -1);
        // Breadth first: a state's failure state is shallower, so it is complete when the state is reached.
        QVector<int> queue;
        queue.reserve(m_output.size());
        for (const Child &child : qAsConst(m_children[0]))
            queue.append(child.node);
        for (int head = 0; head < queue.size(); ++head) {
            const int node = queue.at(head);
            for (const Child &child : qAsConst(m_children[node])) {
                const int target = step(m_fail.at(node), child.unit);
                m_fail[child.node] = target;
                m_suffixOutput[child.node] = m_output.at(target) >= 0 ? target : m_suffixOutput.at(target);
                queue.append(child.node);
            }
        }
        m_children = QVector<QVector<Child>>();
    }

    // Calls found(id) for every occurrence of every pattern in text (a pattern found twice is reported twice).
    template<typename Found>
    void search(QStringView text, Found &&found) const
    {
        int node = 0;
        for (const QChar unit : text) {
            node = step(node, unit.unicode());
            for (int hit = m_output.at(node) >= 0 ? node : m_suffixOutput.at(node); hit > 0;
                 hit = m_suffixOutput.at(hit))
                found(m_output.at(hit));
        }
    }

private:
    struct Child
    {
        ushort unit;
        int node;
    };
    static quint64 edgeKey(int node, ushort unit) { return (quint64(uint(node)) << 16) | unit; }
    // The state after reading unit in state node: its edge, else that of its failure state, down to the root.
    int step(int node, ushort unit) const
    {
        for (;;) {
            const auto at = m_edges.find(edgeKey(node, unit));
            if (at != m_edges.end())
                return at->second;
            if (node == 0)
                return 0;
            node = m_fail.at(node);
        }
    }

    std::unordered_map<quint64, int> m_edges;
    QVector<int> m_output;       // the pattern ending at a state, -1 for none
    QVector<int> m_fail;         // the state of the longest proper suffix that is a state
    QVector<int> m_suffixOutput; // the nearest state along the failure chain where a pattern ends, -1 for none
    QVector<QVector<Child>> m_children;
};

// For the reversed 包含 (the table-2 key contains the table-1 key): the table-2 rows containing each table-1 key of
// a group, ascending, found by one search of each table-2 key for all the group's keys at once.
class ContainedIn
{
public:
    // keys1: the group's keys of the condition (normalised); texts: table 2's keys of the condition, by row. With
    // ignoreCase both are folded as QString's case-insensitive search folds them; false when a text cannot be (a
    // surrogate pair), so the group tries its rows one by one.
    bool build(const QVector<QString> &keys1, const std::function<const QString &(int row)> &text, int rows2,
               bool ignoreCase)
    {
        QHash<QString, int> ids;
        QVector<QString> patterns;
        m_keyPattern = QVector<int>(keys1.size(), NoPattern);
        for (int i = 0; i < keys1.size(); ++i) {
            QString key = keys1.at(i);
            // An empty key is contained in no key.
            if (key.isEmpty())
                continue;
            if (ignoreCase && !foldUnits(key)) {
                m_keyPattern[i] = Unsearchable;
                continue;
            }
            const auto at = ids.constFind(key);
            if (at != ids.constEnd()) {
                m_keyPattern[i] = *at;
                continue;
            }
            const int id = patterns.size();
            ids.insert(key, id);
            patterns.append(key);
            m_keyPattern[i] = id;
        }
        m_rows = QVector<QVector<int>>(patterns.size());
        if (patterns.isEmpty())
            return true;
        const PatternSearch search(patterns);
        QVector<int> lastRow(patterns.size(), -1);
        for (int w = 0; w < rows2; ++w) {
            QString folded;
            const QString *haystack = &text(w);
            if (ignoreCase) {
                folded = *haystack;
                if (!foldUnits(folded))
                    return false;
                haystack = &folded;
            }
            search.search(QStringView(*haystack), [&](int id) {
                if (lastRow.at(id) == w)
                    return;
                lastRow[id] = w;
                m_rows[id].append(w);
            });
        }
        return true;
    }

    // The rows containing key i, or null when key i must be tried against every row.
    const QVector<int> *rowsOf(int i) const
    {
        static const QVector<int> none;
        const int pattern = m_keyPattern.at(i);
        if (pattern == Unsearchable)
            return nullptr;
        return pattern == NoPattern ? &none : &m_rows.at(pattern);
    }

private:
    enum { NoPattern = -1, Unsearchable = -2 };
    QVector<int> m_keyPattern;
    QVector<QVector<int>> m_rows;
};

// What a run knows of table 2 before comparing: the same for every group of the run.
struct Table2
{
    // The normalised keys, `width` per row (one per condition), row after row, and those of a row outside the
    // table.
    int rows = 0;
    int width = 0;
    QVector<QString> keys;
    QVector<QString> outsideKeys;
    const QString *keysOf(int row) const
    {
        return row >= 0 && row < rows ? keys.constData() + qsizetype(row) * width : outsideKeys.constData();
    }
    // With only equality conditions: the rows by the equality hash of their keys.
    bool hasEqualIndex = false;
    RowIndex equalIndex;
    // Otherwise, unless the record is reversed: the rows by their first condition's key (folded when case does not
    // count), and the lengths those keys have. A table-1 key then finds every row that can satisfy the first
    // condition by looking up its own parts (itself, its starts, its ends or its pieces) of those lengths.
    bool hasPartIndex = false;
    RowIndex partIndex;
    QVector<int> partLengths;
};

// The building of a run's table 2 by the groups of the run: the rows are read in chunks, each by whichever group
// takes it first, so the groups started share the work instead of waiting for one of them; the group finishing the
// last chunk builds the indexes. A group returns once the table is complete.
class Table2Build
{
public:
    static constexpr int chunkRows = 1024;

    explicit Table2Build(int rows) : m_chunks(qMax(1, (rows + chunkRows - 1) / chunkRows)) {}

    template<typename ReadRows, typename Finish>
    void join(ReadRows &&readRows, Finish &&finish)
    {
        for (;;) {
            const int chunk = m_next.fetch_add(1);
            if (chunk >= m_chunks)
                break;
            std::exception_ptr error;
            try {
                readRows(chunk, chunk * chunkRows, (chunk + 1) * chunkRows);
            } catch (...) {
                error = std::current_exception();
                m_failed = true;
            }
            if (m_done.fetch_add(1) + 1 == m_chunks) {
                if (!m_failed) {
                    try {
                        finish();
                    } catch (...) {
                        if (!error)
                            error = std::current_exception();
                        m_failed = true;
                    }
                }
                QMutexLocker lock(&m_mutex);
                m_built = true;
                m_ready.wakeAll();
            }
            if (error)
                std::rethrow_exception(error);
        }
        QMutexLocker lock(&m_mutex);
        while (!m_built)
            m_ready.wait(&m_mutex);
        if (m_failed)
            throw std::runtime_error("table 2 could not be read");
    }

    int chunks() const { return m_chunks; }

private:
    const int m_chunks;
    std::atomic<int> m_next{0};
    std::atomic<int> m_done{0};
    std::atomic<bool> m_failed{false};
    QMutex m_mutex;
    QWaitCondition m_ready;
    bool m_built = false;
};

// A table 2 and its building.
struct Table2Run
{
    Table2Run(int rows, int width) : build(rows)
    {
        table.rows = rows;
        table.width = width;
        table.keys.resize(rows * width);
        keys = table.keys.data();
        hashVector.resize(rows);
        hashes = hashVector.data();
        chunkLengths.resize(build.chunks());
        lengths = chunkLengths.data();
    }
    Table2Build build;
    Table2 table;
    // Filled by the chunks, each its own rows: the keys (into table.keys), the hash of each row, the distinct
    // first-condition key lengths of each chunk, and whether every first-condition key could be folded.
    QString *keys = nullptr;
    QVector<uint> hashVector;
    uint *hashes = nullptr;
    QVector<QVector<int>> chunkLengths;
    QVector<int> *lengths = nullptr;
    std::atomic<bool> partsFold{true};
};

// The table-2 data of a run, shared by its groups running at the same time; the groups of one run pass the same
// list of free rows, which names the run.
struct SharedTable2
{
    QString signature;
    int users = 0;
    std::shared_ptr<Table2Run> run;
};

QMutex registryMutex;
QHash<const void *, SharedTable2 *> registry;

class Table2Use
{
public:
    // make: a new, unbuilt table 2; used by the first group of the run, or by a group that meets another run's entry.
    Table2Use(const void *run, const QString &signature, const std::function<std::shared_ptr<Table2Run>()> &make)
        : m_run(run)
    {
        QMutexLocker lock(&registryMutex);
        SharedTable2 *entry = registry.value(run);
        if (!entry) {
            entry = new SharedTable2;
            entry->signature = signature;
            entry->run = make();
            registry.insert(run, entry);
        }
        if (entry->signature == signature) {
            ++entry->users;
            m_entry = entry;
            table = entry->run;
        } else {
            table = make();
        }
    }
    ~Table2Use()
    {
        if (!m_entry)
            return;
        QMutexLocker lock(&registryMutex);
        if (--m_entry->users == 0) {
            registry.remove(m_run);
            delete m_entry;
        }
    }
    Table2Use(const Table2Use &) = delete;
    Table2Use &operator=(const Table2Use &) = delete;

    std::shared_ptr<Table2Run> table;

private:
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
// ascending (with rows whose key only shares a part's hash); false when looking them up would cost more than
// trying `budget` rows.
bool partMatches(const Table2 &table, const QString &key, OperType logic, int budget, QVector<int> &rows)
{
    qint64 lookups = 0;
    // An empty key is part of no key: rows without one are only met by equality.
    const auto skipped = [logic](int length) { return length == 0 && logic != Equal; };
    for (int length : table.partLengths) {
        if (length > key.size())
            break;
        if (skipped(length))
            continue;
        lookups += (logic == Contains && length > 0) ? key.size() - length + 1 : 1;
    }
    if (lookups > budget)
        return false;
    rows.clear();
    const QStringView whole(key);
    const auto add = [&](QStringView part) {
        table.partIndex.visit(qHash(part), [&rows](int row) {
            rows.append(row);
            return false;
        });
    };
    for (int length : table.partLengths) {
        if (length > key.size())
            break;
        if (skipped(length))
            continue;
        switch (logic) {
        case Equal:
            if (length == key.size())
                add(whole);
            break;
        case StartsWith:
            add(whole.left(length));
            break;
        case EndsWith:
            add(whole.right(length));
            break;
        case Contains:
            for (int at = 0; at + length <= key.size(); ++at) {
                add(whole.mid(at, length));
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
    const int width = info.filters.size();
    const Qt::CaseSensitivity cs = info.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool normalise = info.ignoreSpace || info.ignoreLine || info.ignoreSymbols || !info.excludeChars.isEmpty();
    QVector<int> columns1;
    QVector<int> columns2;
    for (const FilterInfo &filter : info.filters) {
        columns1.append(info.keyColumn(filter, 1));
        columns2.append(info.keyColumn(filter, 2));
    }
    // The keys of a row as collectKeys gives them, normalised, into keys[0 .. width-1].
    const auto readKeys = [&](const QAbstractItemModel *model, int row, const QVector<int> &columns, QString *keys) {
        for (int i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model->index(row, columns.at(i));
            keys[i] = index.isValid() ? variantToText(model->data(index, Qt::DisplayRole)) : QString();
            if (normalise)
                normaliseForCompare(keys[i], info.ignoreSpace, info.ignoreLine, info.ignoreSymbols, info.excludeChars);
        }
    };
    const bool allEqual =
        !logics.isEmpty() && std::all_of(logics.cbegin(), logics.cend(), [](OperType t) { return t == Equal; });
    const bool wantParts = !logics.isEmpty() && !allEqual && !info.reverse;

    if (firstRow <= lastRow) {
        // The table-2 keys do not change during a run: they are collected, normalised and indexed once, by the
        // groups of the run together.
        const int rows2 = model2->rowCount();
        const Table2Use use(freeRows, table2Signature(model2, info),
                            [&] { return std::make_shared<Table2Run>(rows2, width); });
        Table2Run &run = *use.table;
        run.build.join(
            [&](int chunk, int from, int to) {
                // After 取消 the chunks are passed unread: no group of the run will compare with them.
                if (!reporter->running)
                    return;
                QVector<int> &lengths = run.lengths[chunk];
                for (int w = from; w < qMin(to, rows2); ++w) {
                    QString *keys = run.keys + qsizetype(w) * width;
                    readKeys(model2, w, columns2, keys);
                    if (allEqual) {
                        run.hashes[w] = equalityHash(keys, width, info.ignoreCase);
                    } else if (wantParts) {
                        QString key = keys[0];
                        if (info.ignoreCase && !foldUnits(key)) {
                            run.partsFold = false;
                            continue;
                        }
                        run.hashes[w] = qHash(QStringView(key));
                        const auto at = std::lower_bound(lengths.begin(), lengths.end(), key.size());
                        if (at == lengths.end() || *at != key.size())
                            lengths.insert(at, key.size());
                    }
                }
            },
            [&] {
                Table2 &table = run.table;
                table.outsideKeys.resize(width);
                readKeys(model2, -1, columns2, table.outsideKeys.data());
                if (allEqual) {
                    table.hasEqualIndex = true;
                    table.equalIndex.build(run.hashVector);
                } else if (wantParts && run.partsFold) {
                    table.hasPartIndex = true;
                    table.partIndex.build(run.hashVector);
                    for (const QVector<int> &lengths : qAsConst(run.chunkLengths))
                        table.partLengths += lengths;
                    std::sort(table.partLengths.begin(), table.partLengths.end());
                    table.partLengths.erase(std::unique(table.partLengths.begin(), table.partLengths.end()),
                                            table.partLengths.end());
                }
                run.hashVector = QVector<uint>();
                run.chunkLengths = QVector<QVector<int>>();
            });
        const Table2 &table2 = run.table;
       

        QList<int> candidates;
        {
            QMutexLocker lock(&Worker::mutex);
            candidates = *freeRows;
        }
        // The matching rows of a key are looked up, in ascending order, instead of tried one by one, when the free
        // rows are ascending (as the page fills them and removals keep them); every one found is still tested.
        const bool ascending = ascendingWithin(candidates, rows2);
        const bool useIndex = table2.hasEqualIndex && ascending;
        const bool useParts = table2.hasPartIndex && ascending;
        QVector<int> parts;
        QVarLengthArray<QString, 4> keys1(width);

        // The reversed 包含 (the table-2 key contains the table-1 key) has no index of table 2: the rows containing
        // each key of the group are found by one search of each table-2 key for all of the group's keys.
        int searched = -1;
        if (info.reverse && ascending && !table2.hasEqualIndex) {
            const auto contains = std::find(logics.cbegin(), logics.cend(), Contains);
            if (contains != logics.cend())
                searched = int(contains - logics.cbegin());
        }
        QVector<QString> groupKeys;
        ContainedIn containedIn;
        if (searched >= 0) {
            groupKeys.resize(qsizetype(lastRow - firstRow + 1) * width);
            QVector<QString> searchedKeys(lastRow - firstRow + 1);
            for (int r = firstRow; r <= lastRow; ++r) {
                if ((r - firstRow) % 1024 == 0 && !reporter->running)
                    return;
                QString *keys = groupKeys.data() + qsizetype(r - firstRow) * width;
                readKeys(model1, r, columns1, keys);
                searchedKeys[r - firstRow] = keys[searched];
            }
            const auto text = [&table2, searched](int w) -> const QString & { return table2.keysOf(w)[searched]; };
            if (!containedIn.build(searchedKeys, text, rows2, info.ignoreCase))
                searched = -1;
        }

        for (int r = firstRow; r <= lastRow; ++r) {
            if (!reporter->running)
                return;
            if (TestSeam::beforeRow)
                TestSeam::beforeRow(r);
            if (groupKeys.isEmpty()) {
                readKeys(model1, r, columns1, keys1.data());
            } else {
                const QString *keys = groupKeys.constData() + qsizetype(r - firstRow) * width;
                std::copy(keys, keys + width, keys1.begin());
            }
            if (allEmpty(keys1.constData(), width)) {
                emit reporter->workerComplete(1);
                continue;
            }
            if (info.accelerate && r != firstRow) {
                QMutexLocker lock(&Worker::mutex);
                candidates = *freeRows;
            }
            // Ascending and in range: all of table 2 when as many as its rows.
            const bool everyRow = ascending && candidates.size() == rows2;
            int matches = 0;
            // Tests one table-2 row; true when the scan of this table-1 row ends.
            const auto offer = [&](int w) {
                if (!holdAll(keys1.constData(), table2.keysOf(w), logics, info.reverse, cs))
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
            // Offers a row found in an index, when it is still free.
            const auto offerFound = [&](int w) {
                return (everyRow || std::binary_search(candidates.cbegin(), candidates.cend(), w)) && offer(w);
            };
            QString part = useParts ? keys1[0] : QString();
            const QVector<int> *containing = searched >= 0 ? containedIn.rowsOf(r - firstRow) : nullptr;
            if (containing) {
                for (int w : *containing) {
                    if (offerFound(w))
                        break;
                }
            } else if (useIndex) {
                table2.equalIndex.visit(equalityHash(keys1.constData(), width, info.ignoreCase), offerFound);
            } else if (useParts && (!info.ignoreCase || foldUnits(part))
                       && partMatches(table2, part, logics.first(), candidates.size(), parts)) {
                for (int w : qAsConst(parts)) {
                    if (offerFound(w))
                        break;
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
                            const std::function<QVariant(int row)> &valueOf,
                            const std::function<QString(int row)> &shownOf)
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
        // The parts as the sheet shows them (a date in its own format, TRUE, ¥1,234.50); blank cells add nothing.
        QStringList texts;
        QVector<int> rows;
        for (int row : matches) {
            const QString text = shownOf(row);
            if (!text.isEmpty()) {
                texts.append(text);
                rows.append(row);
            }
        }
        if (rows.size() == 1) {
            // One value left is copied with its kind, as a single match is.
            result.kind = ReturnedValue::Copied;
            result.firstMatch = rows.first();
            result.value = valueOf(rows.first());
        } else {
            result.kind = rows.isEmpty() ? ReturnedValue::Unwritten : ReturnedValue::Computed;
            if (!rows.isEmpty())
                result.value = texts.join(info.joiner);
        }
        break;
    }
    case SumAll: {
        // Numbers and texts that read as numbers by the one rule of the tools: "nan" and "inf" are texts.
        double sum = 0;
        bool any = false;
        for (int row : matches) {
            double addend = 0;
            if (StatInfo::numberOf(valueOf(row), addend)) {
                sum += addend;
                any = true;
            }
        }
        result.kind = any ? ReturnedValue::Computed : ReturnedValue::Unwritten;
        // A sum past the largest number is the error a suite shows, never a number no reader takes.
        result.error = any && !std::isfinite(sum);
        if (any)
            result.value = result.error ? QVariant(QStringLiteral("#NUM!")) : QVariant(sum);
        break;
    }
    default:
        result.kind = ReturnedValue::Unwritten;
        break;
    }
    return result;
}

QString returnedFormat(const ReturnedValue &returned, const QAbstractItemModel *model2, int column)
{
    const int type = returned.value.userType();
    if (returned.firstMatch < 0 || type == QMetaType::QString || !returned.value.isValid())
        return QString();
    QString format;
    if (const auto *store = qobject_cast<const GridStore *>(model2)) {
        if (const GridCell *item = store->item(returned.firstMatch, column))
            format = item->numberFormat();
    } else {
        format = model2->index(returned.firstMatch, column).data(GridStore::NumberFormatRole).toString();
    }
    return format.isEmpty() ? SheetDoc::numberFormatFor(returned.value) : format;
}

int threadCount()
{
    return TestSeam::threads > 0 ? TestSeam::threads : QThread::idealThreadCount();
}

} // namespace VLookup
