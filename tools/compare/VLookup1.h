#pragma once
// "条件引用1": table 1 (left) receives values of chosen table-2 columns (right) from the rows whose keys satisfy the
// link conditions. Table 1 is compared in groups on several threads at once; one more worker then computes the new
// columns, which the page appends to table 1. The result stays in the window and leaves through "导出表1".
// While a run lasts the page keeps both tables as they are: loading, clearing, exporting, searching and the header
// menus rest, and closing the page waits for the run's threads.
#include "Base/ExcelBaseTwo.h"
#include "tools/compare/LookupRun.h"
#include "tools/compare/VLookupInfo.h"

#include <QList>
#include <QMutex>
#include <memory>

namespace VLookup {

class WorkerVlookup1;

class VLookup1 : public ExcelBaseTwo
{
    Q_OBJECT

public:
    VLookup1(const AppInfo &info, QWidget *parent = nullptr);
    ~VLookup1() override;

    // True from the start of a compare to the end of its write-back (or of its failure).
    bool isRunning() const { return m_run->isActive(); }

    VLookupInfo m_vLookupInfo;
    QList<QList<QList<int>> *> m_link_teams;
    QList<QList<int>> m_row1_link_row2;
    QList<int> *m_table2_rows = nullptr;
    QMutex m_mutex;
    int m_doneRows = 0;
    int m_finishedWorkers = 0;
    int m_rowCount1 = 0;
    int m_rowCount2 = 0;

signals:
    void signalToCompare(QAbstractItemModel *model1, QAbstractItemModel *model2, int firstRow, int lastRow,
                         VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *link_team, QList<int> *m_table2_rows);
    void signalToWriteBack(QAbstractItemModel *model1, QAbstractItemModel *model2, VLookup::VLookupInfo vLookupInfo,
                           QList<QList<int>> *row1_link_row2);

public slots:
    void slotOnPushButtonTodoClicked() override;
    virtual void slotOnDialogAccept(VLookup::VLookupInfo vLookupInfo);
    void startToWriteBack();

    void slotOnPushButtonImport_1_Clicked() override;
    void slotOnPushButtonImport_2_Clicked() override;
    void slotOnPushButtonExport_1_Clicked() override;
    void slotOnPushButtonExport_2_Clicked() override;
    void slotOnPushButtonClearClicked() override;
    void slotOnHeadViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView) override;

protected:
    void dropEvent(QDropEvent *event) override;

private:
    void onCompareFinished(QThread *thread, int groups);
    void onWorkerError(QThread *thread, const QString &text, int groups);
    void onWriteBackFinished(QThread *thread, int firstNewColumn, const QString &text);
    // A run that failed ends without writing back.
    void abandonRun();
    void clearRunLists();
    // The user's 取消 of a lookup: every worker stops, nothing is written back, the page rests again.
    void cancelLookup();
    // "引用" reads "取消" while a lookup runs.
    void showLookupRunning(bool running);

    bool m_failed = false;
    bool m_cancelling = false;
    QMetaObject::Connection m_compareRoute;
    QMetaObject::Connection m_writeBackRoute;
    bool m_referencePending = false;
    // Declared last: destroyed first, waiting for the run's threads while the lists and models still exist.
    std::unique_ptr<LookupRun> m_run;
};

} // namespace VLookup
