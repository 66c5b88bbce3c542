#pragma once
// The page's half of a task: it connects a worker's notifications to the start button, the progress bar, the
// status label and the log, starts the worker's thread, and ends the task in one of three ways (the worker's
// error, its closing notice, or the user's cancel). Each page kind with a task cycle owns one, built over its own
// widgets; "取消" on the start button is the record that a task runs. A cancel ends the task once its worker has
// left it, with a line in the log; every end leaves the page idle with the task's end state shown: the bar full
// when the task went through (skipped files are handled files), or where it stopped, and the status saying how the
// task ended.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ExcelBase;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QThread;
class QWidget;

class TaskCycle : public QObject
{
    Q_OBJECT

public:
    // `log` may be null for pages without a log (their log lines go to the debug output).
    TaskCycle(ExcelBase *page, QPushButton *startButton, const QString &idleText, const QList<QWidget *> &inputs,
              QLabel *message, QProgressBar *progressBar, QTextBrowser *log);
    // A page destroyed with a task still running cancels it first, so no thread outlives its page.
    ~TaskCycle() override;

    // Starts a task. `worker` must be a Worker already moved to `thread`, which is not started yet.
    void start(QObject *worker, QThread *thread);
    // Switches the start button between its idle text and "取消", locking or unlocking the input buttons.
    void toggleStartButton();
    // True while a task runs, and while a cancel waits for its worker to leave the task.
    bool isRunning() const;
    // While a task runs, files dropped or imported are refused: the status line and a log line say so, and the
    // result is true. False (nothing shown) when no task runs.
    bool refuseNewFiles();

    // Log lines: each line of the text after the time "hh:mm:ss" and one space, blank lines left out; warnings and
    // red lines in red. Texts are shown literally.
    void appendLog(const QString &text);
    void appendWarning(const QString &text);
    void appendRedLine(const QString &text);

    // A text as log markup: escaped, line breaks kept.
    static QString escapedLine(const QString &text);
    // The lines of a text as the log shows them: each non-blank line after the current time.
    static QStringList timedLines(const QString &text);

    // How a task ended, as the status label and the bar show it until the next task starts.
    enum class End { Finished, Failed, Cancelled };
    // The end state on a page's own status label and bar: a finished task fills the bar and shows the closing
    // notice's first line, a failed one keeps the bar where it stopped and shows the error on one line, a
    // cancelled one keeps the bar and shows "任务已取消". Pages with their own task handling use it too.
    static void showEnd(QLabel *message, QProgressBar *progressBar, End end, const QString &text = QString());

private:
    struct Task;

    void endTask(Task &task);
    void onError(const std::shared_ptr<Task> &task, const QString &text);
    void onFinished(const std::shared_ptr<Task> &task, const QString &text);
    void onCancel(const std::shared_ptr<Task> &task);
    void finishCancel(const std::shared_ptr<Task> &task);
    void afterThread(const std::shared_ptr<Task> &task, const std::function<void()> &show);
    void showRunning(bool running);
    void appendHtml(const QString &html);
    void resetDisplayAfterEnd(End end, const QString &text);

    ExcelBase *m_page;
    QPushButton *m_startButton;
    QString m_idleText;
    QList<QPointer<QWidget>> m_inputs;
    QLabel *m_message;
    QProgressBar *m_progressBar;
    QTextBrowser *m_log;
    std::shared_ptr<Task> m_current;
};
