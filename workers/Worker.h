#pragma once
// The base of every task object: a page moves one worker to its own thread, sends it the task and listens to its
// signals; the page cancels it through stop().
#include "workers/RowTeam.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

class SheetDoc;
struct RowTeamRange;

// A text setting that the GUI thread may assign while worker threads read it: every read is a copy taken under the
// lock, so no reader meets a string in the middle of an assignment.
class SharedText
{
public:
    explicit SharedText(const QString &text = QString()) : m_text(text) {}
    SharedText(const SharedText &) = delete;
    SharedText &operator=(const SharedText &) = delete;

    SharedText &operator=(const QString &text)
    {
        const QString old = exchange(text); // the old text is released outside the lock
        Q_UNUSED(old)
        return *this;
    }
    QString value() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }
    operator QString() const { return value(); }
    bool isEmpty() const { return value().isEmpty(); }
    void clear() { *this = QString(); }
    friend bool operator==(const SharedText &setting, const QString &text) { return setting.value() == text; }
    friend bool operator!=(const SharedText &setting, const QString &text) { return setting.value() != text; }

private:
    QString exchange(const QString &text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QString old = m_text;
        m_text = text;
        return old;
    }

    mutable std::mutex m_mutex;
    QString m_text;
};

class Worker : public QObject
{
    Q_OBJECT

public:
    explicit Worker(QObject *parent = nullptr);
    ~Worker() override;

    // Ends the task with "任务完成" (and the export folder when one is given) as a log line and the closing
    // notice. Silent once the task was cancelled.
    // A `note` (something the task could not do, though it finished) follows on a line of its own.
    void finishTask(const QString &exportPath, const QString &note = QString());

    // Cancels the task: the worker leaves its loop at its next check. Called directly from the GUI thread.
    void stop();

    // Emits workerComplete only when the percentage differs from the one last emitted.
    void updateProgress(int percent);

    // Cuts the lines first+headCount .. last-tailCount into runs and logs them: mode 1 makes runs of `count` lines
    // (the last may be shorter), any other mode makes `count` runs whose sizes differ by at most one, larger runs
    // first. `unit` ("行" or "列") names the lines in the log. A count below 1 gives no runs.
    QList<RowTeam> splitRowTeams(int first, int last, int headCount, int tailCount, int mode, int count,
                                 const QString &unit);

    // The lines (rows or columns, by the rule's unit) of the sheet open in `doc` that the rule selects, as
    // maximal runs. Positions and indexes beyond the sheet are cut or skipped with a warning.
    QList<RowTeam> locateRowTeams(SheetDoc *doc, const RowTeamRange &range);

    // True when the path exists and is readable (a folder counts).
    static bool checkRead(const QString &path);
    // Makes an existing file writable for its owner; false when it does not exist or cannot be made writable.
    static bool checkWrite(const QString &path);
    // Moves a file to the trash, never deletes it; a missing path counts as removed.
    static bool removeFile(const QString &path);

    // The process-wide lock of cancels and of call-mode workbook saves.
    static QMutex mutex;
    // Default text codec and field separator of CSV files; the configuration file replaces them at start-up, the
    // environment check on the GUI thread while tasks run.
    static SharedText csvCode;
    static SharedText csvSplit;

signals:
    void workerComplete(int percent);
    void workerMessage(const QString &text);
    void workerShowLog(const QString &line);
    void workerWarning(const QString &text);
    void workerOnError(const QString &text);
    void workerFinished(const QString &text);
    void workerClearClipboard();

public:
    // The run flag: written under Worker::mutex by stop(), read without the lock between steps.
    std::atomic<bool> running{true};
    int progress = 0;
    int lastProgress = 0;
};
