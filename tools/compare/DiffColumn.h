#pragma once
// "列数据对比": compares chosen columns of the two shown tables, or finds repeated values inside one table or one
// column. The keys of the rows are found on a thread of the page's own, with progress, while the page rests
// ("设置" becomes "取消"); the results are put on the shown models in the GUI thread: red cell backgrounds, boxes, a
// report window of the uneven correspondences and the status line naming the compared columns. The column-title
// menu of either table holds every action; "设置" opens the text options.
#include "Base/ExcelBaseTwo.h"
#include "widgets/DiffInfo.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>

class QThread;
class QTimer;

class DiffColumn : public ExcelBaseTwo
{
    Q_OBJECT

public:
    DiffColumn(const AppInfo &info, QWidget *parent = nullptr);
    ~DiffColumn() override;

    // True while an action works out its keys (until its marks are put on the tables or it is cancelled).
    bool isRunning() const { return m_runThread != nullptr; }
    // Tests slow the running work down here: called at every row it reads.
    static std::function<void()> stepSeam;

    // Each pair: a column of table 1 and the column of table 2 it is compared with, in the order set.
    QList<QPair<int, int>> compareColumns;
    DiffInfo diffInfo;

    // The value a cell groups by: the display value itself without toText, else its text lowered (ignoreCase),
    // without blanks, with plain punctuation and without the excluded text, in that order.
    QVariant normalizeValue(QAbstractItemModel *model, int row, int col) const;
    // Two cell values are the same: without toText of one kind and exactly equal (numbers to the last bit, dates
    // to the millisecond); else their texts after blanks, punctuation and the excluded text are equal, ignoring
    // case last when asked.
    bool isSameValue(const QVariant &a, const QVariant &b) const;
    // Table-1 row r1 and table-2 row r2 agree on every compare pair and r1's compare cells are not all empty.
    bool isSameRow(int r1, int r2) const;
    // No row of `other` agrees with `row` of `model` (a row whose compare cells are all empty always misses).
    bool isRowMissing(QAbstractItemModel *model, int row, QAbstractItemModel *other) const;

    void setCompareColumn(QAbstractItemModel *model, int col);
    void removeColumn(QAbstractItemModel *model, int col);
    // The table-1 titles of the compare pairs, joined by "+".
    QString compareColumnNames() const;

    // "表1表2不同项", "表1有，表2没有", "表1没有，表2有", "表1表2都有".
    void markDiffRows();
    void markOnlyInTable1();
    void markOnlyInTable2();
    void findSameRows();

public slots:
    void slotOnHeadViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView) override;
    void slotOnPushButtonTodoClicked() override;
    void slotOnDialogAccept(DiffInfo dfInfo);
    void findSameValueInModel(QAbstractItemModel *model);
    void findSameValueInColumn(QAbstractItemModel *model, int col);
    void slotToResetColumns();

protected:
    void dropEvent(QDropEvent *event) override;

private:
    // Runs `work` on a thread of its own over `steps` steps (each counted by step()), the page resting; then, on
    // the GUI thread and unless 取消 was pressed, `apply`.
    void runOffThread(int steps, const std::function<void()> &work, const std::function<void()> &apply);
    void onRunFinished();
    // One step of the running work done; false once it is cancelled.
    bool step() const;

    QThread *m_runThread = nullptr;
    QTimer *m_progressTimer = nullptr;
    std::function<void()> m_apply;
    int m_steps = 0;
    mutable std::atomic<int> m_done{0};
    std::atomic<bool> m_cancelled{false};
    QList<QWidget *> m_resting;

    // Which rows of each table have a partner in the other, by the pairwise rules.
    struct RowMatch
    {
        QVector<bool> matched1; // table-1 row agrees with some table-2 row (isSameRow)
        QVector<bool> matched2; // table-2 row agrees with some table-1 row (isSameRow)
        QVector<bool> missing1; // isRowMissing(table 1, row, table 2)
        QVector<bool> missing2; // isRowMissing(table 2, row, table 1)
    };
    RowMatch matchRows() const;
    // The groups of equal row keys in first-seen order, table 1's rows first: each row's group (places) and the
    // rows of each group in either table (counts).
    struct RowGroups
    {
        QVector<int> places1;
        QVector<int> places2;
        QVector<int> counts1;
        QVector<int> counts2;
    };
    RowGroups groupRows() const;
    // The second halves of the actions, on the GUI thread with what the thread found.
    void markDiffRows(const RowMatch &match);
    void markMissingRows(const RowMatch &match, bool table1);
    void reportSameRows(const RowGroups &found);
    // Marks the repeated cells of `columns` found off the GUI thread, then says `message` of the counts.
    void findRepeats(QAbstractItemModel *model, const QList<int> &columns,
                     const std::function<QString(int values, int cells)> &message);
    bool refuseWithoutPairs();
    void markRow(QAbstractItemModel *model, int row, bool firstColumns);
    // "表1有，表2没有" (table1) or "表1没有，表2有".
    void markMissingRows(bool table1);
    // The cells of some columns grouped by value: a number per cell (row by row, the columns in their order), the
    // groups numbered in first-seen order of their normalised values, and the cells each group has. A number per
    // cell instead of a list per value: a column of distinct values has as many groups as cells.
    struct CellGroups
    {
        QVector<int> places;
        QVector<int> counts;
    };
    // Marks every cell of the groups of two cells or more; the number of such groups, their cells in `cells`.
    int markRepeats(QAbstractItemModel *model, const QList<int> &columns, const CellGroups &groups, int *cells);
    CellGroups groupCells(QAbstractItemModel *model, const QList<int> &columns) const;
};
