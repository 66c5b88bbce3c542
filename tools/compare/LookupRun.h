#pragma once
// One run of a lookup page: the worker threads it started (loaders, compare groups, the write-back), each ended and
// released by the page's handlers, and the page's inputs, which rest while the run lasts. A page destroyed during
// a run waits for the threads still going, so no worker outlives the models and lists it reads.
#include "workers/TaskGuard.h"
#include "workers/Worker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <functional>

namespace VLookup {

class LookupRun
{
public:
    explicit LookupRun(const QList<QWidget *> &restingWidgets);
    ~LookupRun();
    LookupRun(const LookupRun &) = delete;
    LookupRun &operator=(const LookupRun &) = delete;

    bool isActive() const { return m_active; }
    // Disables the inputs (remembering which were enabled) / gives them back.
    void begin();
    void end();

    // Moves the worker to a new thread of the run (not started yet).
    QThread *addThread(Worker *worker);
    // Ends the thread and waits for it, then releases thread and worker; `beforeRelease` may read the worker once
    // it has left its slot. Nothing happens for a thread already ended.
    void endThread(QThread *thread, const std::function<void(Worker *)> &beforeRelease = {});
    // Ends every thread still going (the page is going away).
    void endAll();
    // The user's cancel: every worker is told to stop at its next row and every thread to quit, without waiting;
    // `whenEnded` runs on the caller's thread once all have ended (after the reports they sent before), with
    // threads and workers released.
    void cancel(QObject *context, const std::function<void()> &whenEnded);

private:
    struct RunThread
    {
        QThread *thread = nullptr;
        Worker *worker = nullptr;
    };

    bool m_active = false;
    QList<QPointer<QWidget>> m_resting;
    QList<bool> m_wasEnabled;
    QList<RunThread> m_threads;
};

// Makes `worker` the only worker receiving the page's request `signal`: `route`, the connection of the worker
// before, is replaced by this worker's. Its slot runs inside runGuarded, so an exception ends the run with its
// error instead of the program.
template <class Page, class TaskWorker, class... Params>
void routeRequest(Page *page, void (Page::*signal)(Params...), TaskWorker *worker, void (TaskWorker::*slot)(Params...),
                  QMetaObject::Connection &route)
{
    QObject::disconnect(route);
    route = QObject::connect(page, signal, worker, [worker, slot](Params... values) {
        runGuarded(worker, [&] { (worker->*slot)(values...); });
    });
}

} // namespace VLookup
