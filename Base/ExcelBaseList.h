#pragma once
// The page of tools that process a batch of files one by one: files, folders and links are dropped or imported,
// shown as icons, and handed to the tool's worker with their export paths. A tool derives from it, fills
// suffixList and its help entries, and implements slotOnPushButtonExportClicked.
#include "Base/ExcelBase.h"

#include <QStringList>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTextBrowser;
class QThread;
class TaskCycle;

class ExcelBaseList : public ExcelBase
{
public:
    ExcelBaseList(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBaseList() override;

    // Starts a task: the worker (a Worker moved to `thread`) reports to this page while its thread runs.
    virtual void startWorker(QObject *worker, QThread *thread);
    virtual void addFiles(const QStringList &paths);
    virtual void slotOnListWidgetMenu(const QPoint &pos);
    virtual void slotOnPushButtonImportClicked();
    // The tool's start slot.
    virtual void slotOnPushButtonExportClicked() = 0;
    virtual void slotOnPushButtonClearClicked();
    // Empties the list, the status and the log without asking.
    void clearList();
    void getAboutList() override;

    void toggleStartButton();
    // The batch is not empty, may be overwritten in this mode, is readable, and (unless the tool writes no file per
    // input: distinctNames false) gives distinct output names.
    bool checkBeforeStart(bool distinctNames = true);
    // Asks for the export folder (unless overwriting) and appends one output path per input to exportPaths.
    bool chooseExportFolder(QString &directory, QStringList &exportPaths);
    bool hasXlsFile() const;

    QStringList filePathList;
    QListWidget *listWidget = nullptr;
    QLabel *dropLabel = nullptr;
    QLabel *labelMessage = nullptr;
    QProgressBar *progressBar = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonImport = nullptr;
    QPushButton *pushButtonExport = nullptr;
    QPushButton *pushButtonClear = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QTextBrowser *textBrowserLog = nullptr;

protected:
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    TaskCycle *taskCycle = nullptr;
};
