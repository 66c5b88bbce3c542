#pragma once
// The page of tools whose input is a set of sheets: workbooks and folders are dropped or imported, a loader on its
// own thread lists their sheets with data, and the table shows one row per sheet with its size and the range a
// task takes. The user looks at or adjusts ranges and removes sheets before the task; the tool then hands the
// address of workBookList to its worker.
//
// A tool derives from it, implements slotOnPushButtonExportClicked (cancel when the button reads "取消", else
// checkBeforeStart, its dialog, then launchTask with its two worker classes), may set rangeButtonText to "调整"
// so the range dialog edits, and fills its help entries before calling getAboutList.
#include "Base/ExcelBase.h"
#include "workers/WorkBookInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QSplitter;
class QTableWidget;
class QTextBrowser;
class QThread;
class TaskCycle;
class WorkerBaseSheetXlsx;

// Counts over a page's workbook list; sheets without data are not in it. Rows and columns honour the ranges.
int countSheets(const QList<WorkBookInfo *> &list);
int countRows(const QList<WorkBookInfo *> &list);
int countColumns(const QList<WorkBookInfo *> &list);
int countCsvFiles(const QList<WorkBookInfo *> &list);
// The paths of the listed workbooks, in list order.
QStringList listedFilePaths(const QList<WorkBookInfo *> &list);
// A copy of the listed sheet of that name in the workbook of that path. When there is none, `found` (when given)
// turns false, the result is a default record and, on the GUI thread, the user is told ("定位失败：").
SheetInfo locateSheetInfo(const QList<WorkBookInfo *> &list, const QString &filePath, const QString &sheetName,
                          bool *found = nullptr);

class ExcelBaseSheet : public ExcelBase
{
    Q_OBJECT

public:
    ExcelBaseSheet(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBaseSheet() override;

    // Starts a task: the worker (a Worker moved to `thread`) reports to this page while its thread runs.
    virtual void startWorker(QObject *worker, QThread *thread);
    void toggleStartButton();
    // The list matches the table, is not too large or is accepted so, and every workbook can still be read.
    bool checkBeforeStart();
    // True while a load or a task uses workBookList. Commands that change the list do nothing then; files
    // dropped or imported while a task runs are refused with a status text, those of a second load wait for the
    // first and follow it.
    bool isListInUse() const;
    // For tools whose call mode copies whole sheets: the page opens in call mode, and from then on the range buttons
    // read "详情" (look only) in call mode and "调整" in normal mode, on the rows listed and on those listed later.
    void openInCallMode();

    QList<WorkBookInfo *> workBookList;
    QStringList unSupportList;
    QStringList invalidList;
    QStringList emptyList;
    QString rangeButtonText;
    WorkerBaseSheetXlsx *loadWorker = nullptr;
    QThread *loadThread = nullptr;
    QTableWidget *m_tableWidget = nullptr;
    QLabel *dropLabel = nullptr;
    QTextBrowser *textBrowserLog = nullptr;
    QSplitter *splitter = nullptr;
    QLabel *labelMessage = nullptr;
    QProgressBar *progressBar = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonImport = nullptr;
    QPushButton *pushButtonExport = nullptr;
    QPushButton *pushButtonClear = nullptr;
    QPushButton *pushButtonAbout = nullptr;

signals:
    void signalToLoadFileList(QList<WorkBookInfo *> *workBookList, QStringList filePathList, QStringList *emptyList,
                              QStringList *unSupportList, QStringList *invalidList);

public slots:
    virtual void slotOnPushButtonImportClicked();
    // The tool's start slot.
    virtual void slotOnPushButtonExportClicked() = 0;
    virtual void slotOnPushButtonClearClicked();
    // Empties the sheet table and the workbook list without asking.
    void clearList();
    virtual void setSheetRange(QString filePath, QString sheetName);
    virtual void slotOnRangeDialogAccept(QString filePath, SheetInfo shInfo);
    virtual void slotOnRangeDialogMuliAccept(int firstRow, int lastRow, int firstCol, int lastCol);
    virtual void slotOnHeadViewMenu(QPoint pos);
    virtual void slotToRemoveBySheetName(QString removeType, int col);
    virtual void slotOnWorkerFinished(QStringList changeList);
    virtual void addRowItemsOnTable(int row, QString filePath, SheetInfo shInfo);
    void getAboutList() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Sends paths to the loader.
    void loadFiles(const QStringList &paths);
    void onLoadFinished(const QStringList &paths);
    void removeSheetRow(QPushButton *button);
    void removeTableRow(int row);
    int rowOfButton(int column, const QPushButton *button) const;

    TaskCycle *taskCycle = nullptr;
    // 1 while a load is with the loader; loads asked for meanwhile wait here and follow in order.
    int pendingLoads = 0;
    QList<QStringList> waitingLoads;
};
