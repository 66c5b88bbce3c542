#include "tools/stats/WorkerGroupStat.h"

#include "Base/TablePage.h"
#include "workers/TextFunctions.h"

#include <ProcessHeap.h>

#include <QHash>
#include <QSet>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>

std::function<void()> WorkerGroupStat::testHook;

namespace {

bool isBlank(const QVariant &value)
{
    return value.toString().isEmpty();
}

bool numberOf(const QVariant &value, double &number)
{
    return StatInfo::numberOf(value, number);
}

bool isNumberKind(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

QVector<double> numbersOf(const QVector<QVariant> &values)
{
    QVector<double> numbers;
    numbers.reserve(values.size());
    double number = 0;
    for (const QVariant &value : values) {
        if (numberOf(value, number))
            numbers.append(number);
    }
    return numbers;
}

// The values of averages and variances: numbers, and blanks and texts as 0 when the options say so.
QVector<double> zeroOptionValues(const QVector<QVariant> &values, const GroupStatInfo &info)
{
    QVector<double> taken;
    taken.reserve(values.size());
    double number = 0;
    for (const QVariant &value : values) {
        if (numberOf(value, number))
            taken.append(number);
        else if (isBlank(value) ? info.emptyAsZero : info.textAsZero)
            taken.append(0);
    }
    return taken;
}

// The text a key component is bucketed by; equal values by sameValue land in one bucket. Numbers and texts have
// buckets of their own: the number 123 and the text "00123" (or "123") are different keys.
QString bucketText(const QVariant &value)
{
    if (isNumberKind(value.userType()))
        return QLatin1Char('n') + QString::number(value.toDouble(), 'g', 17);
    return QLatin1Char('t') + value.toString();
}

// Whether two keys hold the same values of the same types, compared exactly (numbers bit for bit, never one that is not a number): such keys have
// the same bucket text and compare alike with any third key. Keys of other types are never called identical here.
bool identicalKey(const QVariant *a, const QVariant *b, int width)
{
    for (int i = 0; i < width; ++i) {
        const QVariant &x = a[i];
        const QVariant &y = b[i];
        const int type = x.userType();
        if (type != y.userType())
            return false;
        if (type == QMetaType::QString) {
            if (*static_cast<const QString *>(x.constData()) != *static_cast<const QString *>(y.constData()))
                return false;
        } else if (type == QMetaType::Double) {
            // Not a number equals nothing, itself included.
            const double number = *static_cast<const double *>(x.constData());
            if (std::isnan(number) || std::memcmp(x.constData(), y.constData(), sizeof(double)) != 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Values of one kind compare by value (numbers of any width as numbers); a number never equals a text, whichever
// comes first.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool numberA = isNumberKind(a.userType());
    const bool numberB = isNumberKind(b.userType());
    if (numberA || numberB)
        return numberA && numberB && a.toDouble() == b.toDouble();
    if (a.userType() == QMetaType::QString || b.userType() == QMetaType::QString)
        return a.userType() == b.userType() && a.toString() == b.toString();
    return a == b;
}

bool sameKey(const QVariant *a, const QVariant *b, int width)
{
    for (int i = 0; i < width; ++i) {
        if (!sameValue(a[i], b[i]))
            return false;
    }
    return true;
}

double variance(const QVector<double> &values, bool sample)
{
    const int n = values.size();
    if (n == 1)
        return 0;
    double sum = 0;
    for (double value : values)
        sum += value;
    const double mean = sum / n;
    double squares = 0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    return squares / (sample ? n - 1 : n);
}

} // namespace

WorkerGroupStat::WorkerGroupStat(QObject *parent)
    : Worker(parent)
{
    qRegisterMetaType<GroupStatTable>("GroupStatTable");
    qRegisterMetaType<GroupStatResult>("GroupStatResult");
    registerStatTypes();
    GroupStatInfo::registerMetaTypes();
}

QVector<int> WorkerGroupStat::groupOfRows(const QVector<QVariant> &keys, int width,
                                          const std::function<void(int)> &progress, QVector<int> &firstRows)
{
    // One group number per row and the first row of each group: no list per group while the rows are read.
    QVector<int> groupOf;
    firstRows.clear();
    QHash<QString, QVector<int>> buckets; // bucket text -> groups
    if (width <= 0)
        return groupOf;
    const int rows = keys.size() / width;
    groupOf.resize(rows);
    const QVariant *const all = keys.constData();
    const auto keyOf = [all, width](int row) { return all + qptrdiff(row) * width; };
    int lastGroup = -1;
    for (int row = 0; row < rows; ++row) {
        const QVariant *const key = keyOf(row);
        // Rows of a sorted table come group after group: a key identical to the row before's lands in its group,
        // as the search below would find.
        if (lastGroup >= 0 && identicalKey(key, keyOf(row - 1), width)) {
            groupOf[row] = lastGroup;
            if (progress)
                progress(int(std::ceil((row + 1) * 100.0 / rows)));
            continue;
        }
        QString text;
        for (int i = 0; i < width; ++i) {
            text += bucketText(key[i]);
            text += QChar(0x1F);
        }
        QVector<int> &candidates = buckets[text];
        int group = -1;
        for (const int candidate : qAsConst(candidates)) {
            if (sameKey(keyOf(firstRows.at(candidate)), key, width)) {
                group = candidate;
                break;
            }
        }
        if (group < 0) {
            group = firstRows.size();
            candidates.append(group);
            firstRows.append(row);
        }
        groupOf[row] = group;
        lastGroup = group;
        if (progress)
            progress(int(std::ceil((row + 1) * 100.0 / rows)));
    }
    return groupOf;
}

namespace {

// The rows of every group in one run, group after group, each ascending; group g's rows lie from offsets[g] to
// offsets[g + 1].
void rowsByGroup(const QVector<int> &groupOf, int groupCount, QVector<int> &offsets, QVector<int> &rows)
{
    offsets.fill(0, groupCount + 1);
    for (const int group : groupOf)
        ++offsets[group + 1];
    for (int g = 0; g < groupCount; ++g)
        offsets[g + 1] += offsets[g];
    rows.resize(groupOf.size());
    QVector<int> next(offsets.constBegin(), offsets.constEnd() - 1);
    for (int row = 0; row < groupOf.size(); ++row)
        rows[next[groupOf.at(row)]++] = row;
}

// The rows of one group, a view into the run of all groups' rows.
struct RowSpan
{
    const int *first;
    int count;
    int size() const { return count; }
    int at(int i) const { return first[i]; }
    const int *begin() const { return first; }
    const int *end() const { return first + count; }
};

} // namespace

QVector<QVector<int>> WorkerGroupStat::groupRows(const QVector<QVariant> &keys, int width,
                                                 const std::function<void(int)> &progress)
{
    QVector<int> firstRows;
    const QVector<int> groupOf = groupOfRows(keys, width, progress, firstRows);
    QVector<int> offsets;
    QVector<int> rows;
    rowsByGroup(groupOf, firstRows.size(), offsets, rows);
    QVector<QVector<int>> groups(firstRows.size());
    for (int g = 0; g < firstRows.size(); ++g)
        groups[g] = QVector<int>(rows.constBegin() + offsets.at(g), rows.constBegin() + offsets.at(g + 1));
    return groups;
}

QVector<QVariant> WorkerGroupStat::ranks(const QVector<QVariant> &values)
{
    QVector<QPair<double, int>> numbers;
    double number = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (numberOf(values.at(i), number))
            numbers.append({number, i});
    }
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const QPair<double, int> &a, const QPair<double, int> &b) { return a.first > b.first; });
    QVector<QVariant> result(values.size());
    int rank = 0;
    int ties = 0;
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0 && std::fabs(numbers.at(i).first - numbers.at(i - 1).first) < 0.000001) {
            ++ties;
        } else {
            rank += 1 + ties;
            ties = 0;
        }
        result[numbers.at(i).second] = rank;
    }
    return result;
}

QVariant WorkerGroupStat::compute(StatType type, const QVector<QVariant> &values, const GroupStatInfo &info)
{
    switch (type) {
    case StatType::CountIf: {
        if (info.countEmpty)
            return values.size();
        int count = 0;
        for (const QVariant &value : values)
            count += isBlank(value) ? 0 : 1;
        return count;
    }
    case StatType::SumIf:
    case StatType::Max:
    case StatType::Min:
    case StatType::MaxMin: {
        const QVector<double> numbers = numbersOf(values);
        if (numbers.isEmpty())
            return QVariant();
        double sum = 0;
        double maximum = numbers.first();
        double minimum = numbers.first();
        for (double number : numbers) {
            sum += number;
            maximum = qMax(maximum, number);
            minimum = qMin(minimum, number);
        }
        if (type == StatType::SumIf)
            return sum;
        if (type == StatType::Max)
            return maximum;
        if (type == StatType::Min)
            return minimum;
        const double range = maximum - minimum;
        return range < 0.000001 ? 0.0 : range;
    }
    case StatType::Average:
    case StatType::Var:
    case StatType::VarP:
    case StatType::Stdev:
    case StatType::StdevP: {
        const QVector<double> taken = zeroOptionValues(values, info);
        if (taken.isEmpty())
            return QVariant();
        if (type == StatType::Average) {
            double sum = 0;
            for (double value : taken)
                sum += value;
            return sum / taken.size();
        }
        const bool sample = type == StatType::Var || type == StatType::Stdev;
        const double result = variance(taken, sample);
        return type == StatType::Var || type == StatType::VarP ? result : std::sqrt(result);
    }
    case StatType::Median: {
        QVector<double> numbers = numbersOf(values);
        if (numbers.isEmpty())
            return QVariant();
        std::sort(numbers.begin(), numbers.end(), std::greater<double>());
        const int n = numbers.size();
        const double median = n % 2 ? numbers.at((n - 1) / 2) : (numbers.at(n / 2 - 1) + numbers.at(n / 2)) / 2;
        if (median == std::floor(median) && std::fabs(median) < 9.2e18) {
            if (median >= 0)
                return QVariant::fromValue<quint64>(quint64(median));
            return QVariant::fromValue<qint64>(qint64(median));
        }
        return median;
    }
    case StatType::Mode: {
        const QVector<double> numbers = numbersOf(values);
        if (numbers.size() < 2)
            return QVariant();
        QHash<double, int> counts;
        QVector<double> order;
        int highest = 0;
        for (double number : numbers) {
            int &count = counts[number];
            if (count == 0)
                order.append(number);
            highest = qMax(highest, ++count);
        }
        if (highest < 2)
            return QVariant();
        QStringList modes;
        double single = 0;
        for (double number : qAsConst(order)) {
            if (counts.value(number) == highest) {
                modes.append(QString::number(number, 'g', 15));
                single = number;
            }
        }
        return modes.size() == 1 ? QVariant(single) : QVariant(modes.join(QLatin1Char(',')));
    }
    case StatType::TextJoin: {
        QStringList texts;
        QSet<QString> seen;
        for (const QVariant &value : values) {
            // The page hands over the texts the cells show; a blank cell adds nothing.
            const QString text = variantToText(value);
            if (text.isEmpty())
                continue;
            if (info.unique) {
                const QString folded = text.toCaseFolded();
                if (seen.contains(folded))
                    continue;
                seen.insert(folded);
            }
            texts.append(text);
        }
        return texts.isEmpty() ? QVariant() : QVariant(texts.join(info.joinText));
    }
    default:
        return QVariant();
    }
}

void WorkerGroupStat::slotToGroupStat(GroupStatTable table, GroupStatInfo info, StatType workType)
{
    if (testHook)
        testHook();
    const GridStore *model = table.model;
    const int rows = model ? model->rowCount() : 0;
    // What the page's last steps left free (a sort's records) goes back before the task takes its own.
    releaseFreeHeap();
    emit workerMessage(QStringLiteral("分组"));
    QVector<int> offsets;
    QVector<int> groupRowsRun;
    {
        // The keys in one run, `width` values a row (no list per row: a large table's keys would cost several
        // times more), held only while the groups are made.
        const int width = table.keyColumns.size();
        QVector<QVariant> keys;
        keys.reserve(rows * width);
        for (int row = 0; row < rows; ++row) {
            model->prefetchRow(row + 8);
            for (const int column : table.keyColumns)
                keys.append(model->data(row, column, Qt::DisplayRole));
        }
        QVector<int> firstRows;
        const QVector<int> groupOf =
            groupOfRows(keys, width, [this](int percent) { updateProgress(percent); }, firstRows);
        keys = QVector<QVariant>();
        rowsByGroup(groupOf, firstRows.size(), offsets, groupRowsRun);
    }
    const auto valueOf = [&table, model](int row) {
        return table.shownTexts ? QVariant(TablePage::shownCellText(model, row, table.valueColumn))
                                : model->data(row, table.valueColumn, Qt::DisplayRole);
    };
    emit workerMessage(QStringLiteral("计算"));

    GroupStatResult result;
    result.results.resize(rows);
    result.aligned.resize(rows);
    int done = 0;
    QVector<QVariant> values; // one buffer for every group
    for (int g = 0; g + 1 < offsets.size(); ++g) {
        if (!running)
            return;
        const RowSpan group{groupRowsRun.constData() + offsets.at(g), offsets.at(g + 1) - offsets.at(g)};
        values.resize(0);
        for (const int row : group)
            values.append(valueOf(row));
        bool written = true;
        if (workType == StatType::Rank) {
            const QVector<QVariant> rowRanks = ranks(values);
            for (int i = 0; i < group.size(); ++i) {
                result.results[group.at(i)] = rowRanks.at(i);
                result.aligned[group.at(i)] = true;
            }
        } else {
            const QVariant value = compute(workType, values, info);
            written = value.isValid();
            if (written) {
                for (const int row : group) {
                    result.results[row] = value;
                    result.aligned[row] = true;
                }
            }
        }
        // Each run of adjacent rows of the group shares one cell.
        int start = 0;
        for (int i = 1; i <= group.size(); ++i) {
            if (i == group.size() || group.at(i) != group.at(i - 1) + 1) {
                if (i - 1 > start)
                    result.runs.append(RowTeam(group.at(start), group.at(i - 1)));
                start = i;
            }
        }
        // Progress counts the rows written; a group without result adds none.
        if (written) {
            done += group.size();
            updateProgress(int(std::ceil(done * 100.0 / rows)));
        }
    }
    std::sort(result.runs.begin(), result.runs.end());
    // The grouping's own memory goes back too: a large table's next step or export then takes it up again instead
    // of adding to it.
    releaseFreeHeap();
    emit groupFinished(result);
}
