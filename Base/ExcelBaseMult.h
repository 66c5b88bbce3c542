#pragma once
// The page of tools that apply one template file to a batch of files: a template row above a file list. A tool
// derives from it, fills suffixList (template and batch share it) and its help entries, and implements
// slotOnPushButtonStartClicked.
#include "Base/ExcelBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTextBrowser;
class QThread;
class TaskCycle;

class ExcelBaseMult : public ExcelBase
{
    Q_OBJECT

public:
    ExcelBaseMult(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBaseMult() override;

    virtual void startWorker(QObject *worker, QThread *thread);
    virtual void addFiles(const QStringList &paths);

public slots:
    virtual void slotOnPushButtonTemplateClicked();
    // The tool's start slot.
    virtual void slotOnPushButtonStartClicked() = 0;
    virtual void slotOnPushButtonClearClicked();
    // Empties the batch, the status and the log without asking.
    void clearList();
    virtual void slotOnListWidgetMenu(const QPoint &pos);
    void getAboutList() override;

public:
    void toggleStartButton();
    // The template and the batch are chosen, distinct and readable, and the batch gives distinct output names.
    // The two kind names ("表头", "待处理"...) appear in the refusals.
    bool checkBeforeStart(const QString &templateKind, const QString &batchKind);
    // One output per batch file in the chosen folder; a template lying there is kept (an output of its name is
    // numbered instead).
    bool chooseExportFolder(QString &directory, QStringList &exportPaths);
    bool hasXlsFile() const;

    QString templatePath;
    QStringList filePathList;
    QLabel *labelStepOne = nullptr;
    QLabel *labelTemplate = nullptr;
    QLineEdit *lineEditTemplate = nullptr;
    QPushButton *pushButtonTemplate = nullptr;
    QLabel *labelStepTwo = nullptr;
    QSpacerItem *horizontalSpacerStepTwo = nullptr;
    QPushButton *pushButtonClear = nullptr;
    QListWidget *listWidget = nullptr;
    QLabel *dropLabel = nullptr;
    QLabel *labelMessage = nullptr;
    QProgressBar *progressBar = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QPushButton *pushButtonStart = nullptr;
    QTextBrowser *textBrowserLog = nullptr;

protected:
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    TaskCycle *taskCycle = nullptr;
};
