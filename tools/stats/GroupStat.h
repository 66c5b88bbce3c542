#pragma once
// "分组统计": group columns and statistics chosen in the table's header menu; each statistic inserts a result
// column right of the clicked one, filled per group by WorkerGroupStat on its own thread. The rows are first
// sorted by the group columns on the page's loader thread, with progress and 取消.
#include "Base/ExcelBaseView.h"
#include "tools/stats/GroupStatInfo.h"
#include "tools/stats/WorkerGroupStat.h"

#include <QList>
#include <QPointer>

class QPushButton;
class TableRun;

class GroupStat : public ExcelBaseView
{
    Q_OBJECT

public:
    GroupStat(const AppInfo &info, QWidget *parent = nullptr);
    ~GroupStat() override;

    void startWorker(Worker *worker, QThread *thread) override;
    // True while the rows are sorted before a statistic.
    bool isSorting() const;
    // "分组列：" and the titles of the group columns.
    void refreshGroupLabel();

    QList<int> groupCols;
    GroupStatInfo info;
    QPushButton *pushButtonSet = nullptr;

signals:
    void signalToGroupStat(GroupStatTable table, GroupStatInfo info, StatType workType);

public slots:
    void slotOnHeadViewMenu(QPoint pos) override;
    void slotOnMenuClicked(StatType workType, int col, QString actionName);
    void slotOnDialogAccept(GroupStatInfo info, StatType workType, int numCol, int insertCol);
    void slotOnPushButtonImportClicked() override;
    void slotOnPushButtonExportClicked() override;
    void slotOnPushButtonClearClicked() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // While a statistic or its sort runs the table is the task's: the page says so and does nothing (true).
    bool refusesWhileRunning();
    void finish(const GroupStatResult &result, StatType workType, int insertCol);
    void release();
    void openSettings();
    void launch(StatType workType, int numCol, int insertCol);
    // A cell a merged range covers, below or right of the range's first cell, with the value it held. The table
    // keeps its cells while an export reads it.
    struct CoveredCell
    {
        GridCell *cell;
        QVariant value;
    };
    // Empties the cells the view's merged ranges cover (those holding a value) and gives back what they held.
    QVector<CoveredCell> emptyCoveredCells();
    void restoreCoveredCells(QVector<CoveredCell> &covered);

    QPointer<Worker> m_task;
    QPointer<QThread> m_thread;
    StatType m_workType = StatType::SumIf;
    int m_insertCol = -1;
    TableRun *m_sort = nullptr;
};
