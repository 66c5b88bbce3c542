#pragma once
// One group statistic, computed on its own thread from the table's group columns and evaluated column: rows with
// equal keys form one group wherever they stand; the result of each group goes into every row of it.
#include "tools/stats/GroupStatInfo.h"
#include "widgets/StatInfo.h"
#include "workers/RowTeam.h"
#include "workers/Worker.h"

#include <GridStore.h>

#include <QList>
#include <QVariant>
#include <QVector>

#include <functional>

// What the worker reads: the page's table itself, which nothing changes while the task runs (the page refuses every
// change meanwhile and waits for the task before it closes), so that no column of a large table is copied for it.
// The values of the group columns, `keyColumns`, make each row's key; `valueColumn` holds the evaluated values,
// taken as the cells show them with `shownTexts`.
struct GroupStatTable
{
    const GridStore *model = nullptr;
    QList<int> keyColumns;
    int valueColumn = 0;
    bool shownTexts = false;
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
