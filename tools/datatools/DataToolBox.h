#pragma once
// The data toolbox ("列数据处理"): one table shown in the page; the header menu of a column offers, beside the
// table commands of the base, the column operations of nine submenus. An operation reads the clicked column and
// writes its results into a new column right of it (some write back into the column). Most run at once on the GUI
// thread; the division lookups, the attribution of mobile numbers and the validity check of bank cards run as
// requests on a WorkerDataTool. While an operation or request runs the page is busy (isRunning): no header menu,
// no import, drop, clear or export.
#include "Base/ExcelBaseView.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class CellAccess;
class JsonInterface;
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
    // The worker requests on the mobile numbers and on the bank-card numbers of column col.
    void requestTellAddress(int col, int rowCount);
    void requestCheckBankCard(int col, int rowCount);

    // Fills the bank tables from the two bank lists; failures are shown in boxes, the page is built all the same.
    void loadBankList();
    // Replaces the paths of the two bank lists (empty: the embedded ones), for pages built from then on.
    static void setBankListPaths(const QString &bankNamesPath, const QString &bankRulesPath);

    // Hands cells between the model and the requests' threads.
    CellAccess *cellAccess = nullptr;

    // The page's own web helper, used on the GUI thread by the bank-name extraction.
    JsonInterface *jsonInterface = nullptr;
    // Bank code to bank name; card type code to card type name; card-number prefix rules in file order (prefix,
    // bank code, bank name, card type code).
    QMap<QString, QString> bankNames;
    QMap<QString, QString> cardTypes;
    QVector<QStringList> bankBins;

    // Set once a column operation has changed the table shown; a new table clears it. "清空" asks first then.
    bool unsavedWork = false;

    // Set while an operation of the GUI thread awaits a web reply; a close asked meanwhile waits for its end.
    bool awaitingWeb = false;
    bool closePending = false;

signals:
    void signalToGetIdCardInfo(QAbstractItemModel *model, QString infoType, int col);
    void signalToTellAddress(QAbstractItemModel *model, int col, int rowCount);
    void signalToCheckBankCard(QAbstractItemModel *model, int col, int rowCount);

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
