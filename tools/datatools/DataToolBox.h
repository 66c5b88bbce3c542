#pragma once
// The data toolbox ("列数据处理"): one table shown in the page; the header menu of a column offers, beside the
// table commands of the base, the column operations of nine submenus. An operation reads the clicked column and
// writes its results into a new column right of it (some write back into the column). Most run at once on the GUI
// thread; the division lookups run as requests on a WorkerDataTool. While an operation or request runs the page
// is busy (isRunning): no header menu, no import, drop, clear or export.
#include "Base/ExcelBaseView.h"

#include <QPointer>
#include <QString>

class CellAccess;
class QMenu;
class QThread;
class Worker;

class DataToolBox : public ExcelBaseView
{
    Q_OBJECT

public:
    DataToolBox(const AppInfo &info, QWidget *parent = nullptr);
    ~DataToolBox() override;

    void startWorker(Worker *worker, QThread *thread) override;

    // Inserts the result column at col + 1 under `header`.
    void insertResultColumn(int col, const QString &header);
    // A worker request on the ID numbers of column col: the division text of `infoType` into a new column.
    void requestIdCardInfo(int col, const QString &header, const QString &infoType);

    // Hands cells between the model and the requests' threads.
    CellAccess *cellAccess = nullptr;

signals:
    void signalToGetIdCardInfo(QAbstractItemModel *model, QString infoType, int col);

public slots:
    void slotOnHeadViewMenu(QPoint pos) override;
    void slotOnPushButtonImportClicked() override;
    void slotOnPushButtonExportClicked() override;
    void slotOnPushButtonClearClicked() override;

    QMenu *addMenuIdCard(QMenu *menu, int col, int rowCount);
    QMenu *addMenuDateTime(QMenu *menu, int col, int rowCount);
    QMenu *addMenuCase(QMenu *menu, int col, int rowCount);
    QMenu *addMenuDouble(QMenu *menu, int col, int rowCount);
    QMenu *addMenuExtrThisCol(QMenu *menu, int col, int rowCount);
    QMenu *addMenuRMB(QMenu *menu, int col, int rowCount);
    QMenu *addMenuSpell(QMenu *menu, int col, int rowCount);
    QMenu *addMenuTellphone(QMenu *menu, int col, int rowCount);
    QMenu *addMenuBankCard(QMenu *menu, int col, int rowCount);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Ends a running request: clears its run flag and waits for its thread, serving the model's thread meanwhile.
    void stopRequest();
    void setButtonsEnabled(bool enabled);

    QPointer<Worker> requestWorker;
    QPointer<QThread> requestThread;
};
