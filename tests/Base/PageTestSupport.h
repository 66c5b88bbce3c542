#pragma once
// What the page tests share: a worker that reports like a tool's worker and can be held mid-task, the user's
// drops, and small files.
#include "dialogs/Prompt.h"
#include "app/AppInfo.h"
#include "workers/FileAccess.h"
#include "workers/Worker.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <QtTest>
#include <atomic>
#include <memory>

namespace PageTest {

// Reports progress 0, a status text, a log line and a warning, then waits until released (or cancelled), then
// reports 50 and 100 and ends with its closing notice, or with an error when told to fail. A cancelled worker
// still sends a log line (what it undid on its way out: the page logs it) and a closing notice, as a notice queued
// just before a cancel would arrive (the page must ignore it).
class ScriptedWorker : public Worker
{
public:
    bool fail = false;
    std::atomic<bool> released{false};
    // Outlives the worker, which deletes itself once its thread has finished.
    std::shared_ptr<std::atomic<bool>> leftTask = std::make_shared<std::atomic<bool>>(false);

    void run()
    {
        emit workerComplete(0);
        emit workerMessage(QStringLiteral("正在处理 <b>第1个</b>"));
        emit workerShowLog(QStringLiteral("读取 <a.xlsx> & 完成"));
        emit workerWarning(QStringLiteral("第2行为空"));
        while (running && !released)
            QThread::msleep(5);
        if (!running) {
            emit workerShowLog(QStringLiteral("取消后的消息"));
            emit workerFinished(QStringLiteral("取消后的结束"));
            *leftTask = true;
            return;
        }
        updateProgress(50);
        emit workerMessage(QStringLiteral("第2个"));
        updateProgress(100);
        if (fail)
            emit workerOnError(QStringLiteral("出错了"));
        else
            finishTask(QStringLiteral("/导出"));
        *leftTask = true;
    }
};

// Runs the tool's half of the task cycle the way a tool's start slot does: a worker on a new thread, started
// through the page's startWorker, then the request.
template <typename Page>
ScriptedWorker *startScriptedTask(Page *page, bool fail, bool *threadRanBeforeRequest = nullptr)
{
    auto *worker = new ScriptedWorker;
    worker->fail = fail;
    auto *thread = new QThread;
    worker->moveToThread(thread);
    page->startWorker(worker, thread);
    if (threadRanBeforeRequest)
        *threadRanBeforeRequest = thread->isRunning();
    QMetaObject::invokeMethod(worker, [worker] { worker->run(); }, Qt::QueuedConnection);
    return worker;
}

// True when the page took the drop (the source then learns the copy happened).
inline bool drop(QWidget *page, const QStringList &paths, const QPoint &pos = QPoint(10, 10))
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    // The application hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    QDropEvent event(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &event);
    return event.isAccepted();
}

// A drop on `target` itself, as a file manager makes it: the file URLs, and their text for widgets taking text. The
// application hands it to the first widget up from `target` that takes drops.
inline void dropOn(QWidget *target, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    QStringList texts;
    for (const QString &path : paths) {
        urls.append(QUrl::fromLocalFile(path));
        texts.append(urls.last().toString());
    }
    mime.setUrls(urls);
    mime.setText(texts.join(QLatin1Char('\n')));
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent event(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline QString makeFile(const QString &path, const QByteArray &content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return QFileInfo(path).canonicalFilePath();
}

// The log's lines as the user reads them (a red line ends in a space after its markup).
inline QStringList logLines(const QTextBrowser *log)
{
    QStringList lines;
    for (const QString &line : log->toPlainText().split(QLatin1Char('\n'))) {
        const QString text = line.endsWith(QLatin1Char(' ')) ? line.chopped(1) : line;
        if (!text.isEmpty())
            lines.append(text);
    }
    return lines;
}

// The log's lines without their times; a line without its time keeps a mark that no expected text has.
inline QStringList logTexts(const QTextBrowser *log)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    QStringList texts;
    for (const QString &line : logLines(log))
        texts.append(stamp.match(line).hasMatch() ? line.mid(9) : QStringLiteral("[no time] ") + line);
    return texts;
}

// True when the line is "hh:mm:ss" + " " + text.
inline bool isStamped(const QString &line, const QString &text)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d $"));
    return line.size() == 9 + text.size() && stamp.match(line.left(9)).hasMatch() && line.mid(9) == text;
}

// The texts of the prompts of one kind, in order.
inline QStringList promptTexts(const Prompt::Script &script)
{
    QStringList texts;
    for (const Prompt::Request &request : script.requests())
        texts.append(request.title + QLatin1Char('|') + request.text);
    return texts;
}

inline AppInfo toolInfo(const QString &className, const QString &name, const QString &group)
{
    AppInfo info;
    info.className = className;
    info.name = name;
    info.group = group;
    return info;
}

// The catalogue record of a tool, by its id.
inline const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

// A fresh folder per test function (call next() in init()); it also puts the real file system back.
class Folders
{
public:
    void next()
    {
        path = root.filePath(QString::number(++count));
        QDir().mkpath(path);
        path = QFileInfo(path).canonicalFilePath();
        FileAccess::setOverrides({});
    }
    QString file(const QString &name, const QByteArray &content = "data") const
    {
        return makeFile(path + QLatin1Char('/') + name, content);
    }

    QString path;

private:
    QTemporaryDir root;
    int count = 0;
};

// The first button among the children of `parent` that reads `text`; null when none does.
template <typename Button = QRadioButton>
Button *buttonWithText(QWidget &parent, const QString &text)
{
    for (Button *button : parent.findChildren<Button *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Prompt lists as one text, so a failing comparison shows them.
inline QString joined(const QStringList &texts)
{
    return texts.join(QStringLiteral("\n--\n"));
}

} // namespace PageTest
