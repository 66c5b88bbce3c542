#include "Base/TaskCycle.h"

#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "workers/Worker.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QTime>

#include <utility>

namespace {
const QString cancelText = QStringLiteral("取消");
const QString cancellingText = QStringLiteral("正在取消…");

QString timeStamp()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}
} // namespace

// One task: its worker and thread, and a context object that carries every connection of the task, so that
// deleting it drops them all. `ended` turns away notifications that were queued before the task ended;
// `cancelling` marks a cancel waiting for the worker to leave its task: only log lines still count then.
struct TaskCycle::Task
{
    QPointer<Worker> worker;
    QPointer<QThread> thread;
    QObject *link = nullptr;
    bool ended = false;
    bool cancelling = false;
};

TaskCycle::TaskCycle(ExcelBase *page, QPushButton *startButton, const QString &idleText,
                     const QList<QWidget *> &inputs, QLabel *message, QProgressBar *progressBar, QTextBrowser *log)
    : QObject(page)
    , m_page(page)
    , m_startButton(startButton)
    , m_idleText(idleText)
    , m_message(message)
    , m_progressBar(progressBar)
    , m_log(log)
{
    for (QWidget *input : inputs)
        m_inputs.append(input);
    ExcelBase::keepWidthForTexts(startButton, {idleText, cancelText, cancellingText});
}

TaskCycle::~TaskCycle()
{
    if (m_current && !m_current->ended) {
        if (m_current->worker)
            m_current->worker->stop();
        endTask(*m_current);
    }
}

bool TaskCycle::isRunning() const
{
    return m_startButton->text() == cancelText || (m_current && m_current->cancelling && !m_current->ended);
}

void TaskCycle::start(QObject *workerObject, QThread *thread)
{
    auto *worker = qobject_cast<Worker *>(workerObject);
    Q_ASSERT_X(worker, "TaskCycle::start", "the task object must derive from Worker");
    if (!worker)
        return;

    // The previous task, if any, has ended: its handlers ignore anything it still sends.
    auto task = std::make_shared<Task>();
    task->worker = worker;
    task->thread = thread;
    task->link = new QObject(this);
    m_current = task;

    // The worker and the thread go away once the thread has finished, whichever way the task ends.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    QObject *link = task->link;
    // While a cancel waits for the worker, the bar and the status stay as they are; log lines still come through,
    // so what the worker undoes on its way out (an unfinished output it removes) is on record.
    connect(worker, &Worker::workerComplete, link, [this, task](int value) {
        if (!task->ended && !task->cancelling)
            m_progressBar->setValue(value);
    });
    connect(worker, &Worker::workerMessage, link, [this, task](const QString &text) {
        if (!task->ended && !task->cancelling)
            m_message->setText(text);
    });
    connect(worker, &Worker::workerShowLog, link, [this, task](const QString &text) {
        if (!task->ended)
            appendLog(text);
    });
    connect(worker, &Worker::workerWarning, link, [this, task](const QString &text) {
        if (!task->ended)
            appendWarning(text);
    });
    connect(worker, &Worker::workerOnError, link, [this, task](const QString &text) { onError(task, text); });
    connect(worker, &Worker::workerFinished, link, [this, task](const QString &text) { onFinished(task, text); });
    connect(m_page, &ExcelBase::signalToQuitWorker, link, [this, task] { onCancel(task); });

    m_message->clear();
    if (m_log)
        m_log->clear();
    m_progressBar->setValue(0);
    m_progressBar->show();
    toggleStartButton();
    thread->start(QThread::InheritPriority);
}

bool TaskCycle::refuseNewFiles()
{
    if (!isRunning())
        return false;
    const QString text = QStringLiteral("任务进行中，不能添加文件，请等任务结束后再添加");
    m_message->setText(text);
    appendWarning(text);
    return true;
}

void TaskCycle::toggleStartButton()
{
    showRunning(m_startButton->text() != cancelText && m_startButton->text() != cancellingText);
}

void TaskCycle::showRunning(bool running)
{
    m_startButton->setText(running ? cancelText : m_idleText);
    m_startButton->setEnabled(true);
    for (const QPointer<QWidget> &input : qAsConst(m_inputs)) {
        if (input)
            input->setEnabled(!running);
    }
}

// Ends the thread and drops the task's connections; worker and thread delete themselves when the thread finishes.
void TaskCycle::endTask(Task &task)
{
    task.ended = true;
    if (task.thread) {
        task.thread->quit();
        task.thread->wait();
    } else if (task.worker) {
        task.worker->deleteLater();
    }
    if (task.link) {
        task.link->deleteLater();
        task.link = nullptr;
    }
}

void TaskCycle::onError(const std::shared_ptr<Task> &task, const QString &text)
{
    if (task->ended || task->cancelling)
        return;
    appendWarning(text);
    afterThread(task, [this, text] {
        resetDisplayAfterEnd(End::Failed, text);
        Prompt::warning(m_page, QStringLiteral("提示"), text, QMessageBox::Ok);
    });
}

void TaskCycle::onFinished(const std::shared_ptr<Task> &task, const QString &text)
{
    if (task->ended || task->cancelling)
        return;
    afterThread(task, [this, text] {
        resetDisplayAfterEnd(End::Finished, text);
        Prompt::information(m_page, QStringLiteral("提示"), text, QMessageBox::Ok);
    });
}

// The task has ended: what the worker still sends is turned away. The window does not wait for the worker to
// leave its slot; the end is shown once the thread has finished, so the next task never meets this one's worker.
void TaskCycle::afterThread(const std::shared_ptr<Task> &task, const std::function<void()> &show)
{
    task->ended = true;
    QPointer<QThread> thread = task->thread;
    if (task->link) {
        task->link->deleteLater();
        task->link = nullptr;
    }
    if (!thread) {
        if (task->worker)
            task->worker->deleteLater();
        show();
        return;
    }
    // A context object of the cycle carries the connection, so a page closed meanwhile shows nothing.
    auto *waiting = new QObject(this);
    auto shown = std::make_shared<bool>(false);
    const auto once = [waiting, show, shown] {
        if (std::exchange(*shown, true))
            return;
        waiting->deleteLater();
        show();
    };
    connect(thread, &QThread::finished, waiting, once);
    thread->quit();
    if (thread->isFinished())
        once();
}

// The cancel does not block the window: the worker is told to stop, the button says at once that the cancel is
// under way and cannot be pressed again, and the task ends when the worker has left it (a save under way first
// completes).
void TaskCycle::onCancel(const std::shared_ptr<Task> &task)
{
    if (task->ended || task->cancelling)
        return;
    task->cancelling = true;
    if (task->worker)
        task->worker->stop();
    m_startButton->setText(cancellingText);
    m_startButton->setEnabled(false);
    if (!task->thread) {
        finishCancel(task);
        return;
    }
    connect(task->thread, &QThread::finished, task->link, [this, task] { finishCancel(task); });
    task->thread->quit();
    if (task->thread->isFinished())
        finishCancel(task);
}

void TaskCycle::finishCancel(const std::shared_ptr<Task> &task)
{
    if (task->ended)
        return;
    endTask(*task);
    appendLog(QStringLiteral("任务已取消"));
    resetDisplayAfterEnd(End::Cancelled, QString());
}

// Back to the idle button, with the end state shown until the next task starts.
void TaskCycle::resetDisplayAfterEnd(End end, const QString &text)
{
    showEnd(m_message, m_progressBar, end, text);
    showRunning(false);
}

void TaskCycle::showEnd(QLabel *message, QProgressBar *progressBar, End end, const QString &text)
{
    QString status;
    switch (end) {
    case End::Finished:
        progressBar->setValue(progressBar->maximum());
        status = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (status.isEmpty())
            status = QStringLiteral("任务完成");
        break;
    case End::Failed:
        status = text.simplified();
        if (status.isEmpty())
            status = QStringLiteral("任务未完成");
        break;
    case End::Cancelled:
        status = QStringLiteral("任务已取消");
        break;
    }
    progressBar->show();
    message->setText(status);
    message->setToolTip(text);
}

QString TaskCycle::escapedLine(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QStringList TaskCycle::timedLines(const QString &text)
{
    // Every line of a text carries the time on its own line; blank lines (a text starting with "\n" to set
    // itself apart) would leave a time alone, so they go.
    const QString time = timeStamp();
    QStringList lines;
    const QStringList parts = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            lines.append(time + QLatin1Char(' ') + part);
    }
    if (lines.isEmpty())
        lines.append(time);
    return lines;
}

void TaskCycle::appendHtml(const QString &html)
{
    if (m_log)
        m_log->append(html);
}

void TaskCycle::appendLog(const QString &text)
{
    const QStringList lines = timedLines(text);
    if (!m_log) {
        qDebug().noquote() << lines.join(QLatin1Char('\n'));
        return;
    }
    appendHtml(QStringLiteral("<span>%1</span>").arg(escapedLine(lines.join(QLatin1Char('\n')))));
}

void TaskCycle::appendWarning(const QString &text)
{
    const QStringList lines = timedLines(text);
    if (!m_log) {
        qDebug().noquote() << lines.join(QLatin1Char('\n'));
        return;
    }
    appendHtml(QStringLiteral("<font color=\"#FF0000\">%1</font> ").arg(escapedLine(lines.join(QLatin1Char('\n')))));
}

void TaskCycle::appendRedLine(const QString &text)
{
    appendHtml(QStringLiteral("<font color=\"#FF0000\">%1</font> ").arg(escapedLine(timedLines(text).join(QLatin1Char('\n')))));
}
