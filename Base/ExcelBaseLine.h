#pragma once
// The page of tools that make many outputs from one template file and one task table: each data row of the table
// describes one output. A tool derives from it, fills suffixList with the template suffixes and its help entries,
// and implements slotOnPushButtonStartClicked (checkBeforeStart, then readTaskVarList, then its worker).
#include "Base/ExcelBase.h"
#include "Base/TaskVarInfo.h"

#include <QList>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTextBrowser;
class QThread;
class TaskCycle;

class ExcelBaseLine : public ExcelBase
{
    Q_OBJECT

public:
    ExcelBaseLine(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBaseLine() override;

    virtual void startWorker(QObject *worker, QThread *thread);

public slots:
    virtual void slotOnPushButtonTemplateClicked();
    virtual void slotOnPushButtonTaskClicked();
    // The tool's start slot.
    virtual void slotOnPushButtonStartClicked() = 0;
    void getAboutList() override;

public:
    void toggleStartButton();
    // Takes the two path fields, then checks that both files are chosen (and differ when refuseSame), that the
    // template suits the mode, and that each file can be read or, when asked, written. The kind names ("模板",
    // "任务信息") appear in the refusals.
    bool checkBeforeStart(const QString &templateKind, const QString &taskKind, bool templateWritable,
                          bool taskWritable, bool refuseSame);
    // The data rows of the task table's first sheet, rows without any value left out; empty after a refusal. Mode 1
    // requires a "文件名" column with distinct names. With `shownTexts` each value is the text its cell shows.
    QList<TaskVarInfo> readTaskVarList(int mode, bool shownTexts = false);

    // Widest task table read (columns holding values): wider ones are nearly always made by mistake.
    static constexpr int maxTaskColumns = 5000;

    QString templatePath;
    QString taskPath;
    QLabel *labelStepOne = nullptr;
    QLabel *labelTemplate = nullptr;
    QLineEdit *lineEditTemplate = nullptr;
    QPushButton *pushButtonTemplate = nullptr;
    QLabel *labelStepTwo = nullptr;
    QLabel *labelTask = nullptr;
    QLineEdit *lineEditTask = nullptr;
    QPushButton *pushButtonTask = nullptr;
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
    // What reading the task table warned of (formulas read as empty), for the log of the task it starts.
    QStringList taskTableWarnings;

private:
    bool checkFileAccess(const QString &path, const QString &kind, bool writable);
};
