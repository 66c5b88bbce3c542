#pragma once
// One group statistic, computed on its own thread from a copy of the table's group columns and evaluated column:
// rows with equal keys form one group wherever they stand; the result of each group goes into every row of it.
#include "tools/stats/GroupStatInfo.h"
#include "widgets/StatInfo.h"
#include "workers/RowTeam.h"
#include "workers/Worker.h"

#include <QList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

// What the worker reads: per row the values of the group columns and the value of the evaluated column. The keys
// lie in one run, `keyWidth` values a row (no list per row: a large table's keys would cost several times more).
// They are held once for every copy of the table (the queued call keeps its own until the task ends), so the
// task can let them go as soon as the groups are made.
struct GroupStatTable
{
    std::shared_ptr<QVector<QVariant>> keys = std::make_shared<QVector<QVariant>>();
    int keyWidth = 1;
    QVector<QVariant> values;
};

// What the page writes: per row the result (invalid: none) and whether the cell takes a result's alignment, and the runs of
// adjacent rows of one group (0-based model rows) that share a merged cell.
struct GroupStatResult
{
    QVector<QVariant> results;
    QVector<bool> aligned;
    QList<RowTeam> runs;
};

Q_DECLARE_METATYPE(GroupStatTable)
Q_DECLARE_METATYPE(GroupStatResult)

class WorkerGroupStat : public Worker
{
    Q_OBJECT

public:
    explicit WorkerGroupStat(QObject *parent = nullptr);

    // The groups of a table in order of first appearance, each its rows ascending; keys (`width` values a row, one
    // run) compare by QVariant's equality, component by component.
    static QVector<QVector<int>> groupRows(const QVector<QVariant> &keys, int width,
                                           const std::function<void(int)> &progress);
    // The same grouping as one group number per row (groups numbered by first appearance) and each group's first
    // row.
    static QVector<int> groupOfRows(const QVector<QVariant> &keys, int width, const std::function<void(int)> &progress,
                                    QVector<int> &firstRows);
    // The statistic of one group over its values: the result, or for a rank one result per value.
    static QVariant compute(StatType type, const QVector<QVariant> &values, const GroupStatInfo &info);
    static QVector<QVariant> ranks(const QVector<QVariant> &values);

    // Tests only: runs at the start of every statistic.
    static std::function<void()> testHook;

signals:
    void groupFinished(GroupStatResult result);

public slots:
    void slotToGroupStat(GroupStatTable table, GroupStatInfo info, StatType workType);
};
