/*
 * Keeps the worker threads of one lookup, and the enabled state of the page's inputs while it
 * lasts. A thread leaves the list through endThread after its own report, or through endAll, which
 * the destructor and a completed cancel call; both wait for the thread before deleting its worker.
 * begin and end touch only the widgets, so threads have to be ended separately.
 */
#include "tools/compare/LookupRun.h"

#include <QSet>
#include <memory>

namespace VLookup {

LookupRun::LookupRun(const QList<QWidget *> &restingWidgets)
{
    for (QWidget *widget : restingWidgets)
        m_resting.append(widget);
}

LookupRun::~LookupRun()
{
    endAll();
}

void LookupRun::begin()
{
    // A second begin would record the inputs as disabled, and end would then leave them so.
    if (m_active)
        return;
    m_active = true;
    m_wasEnabled.clear();
    for (const QPointer<QWidget> &widget : qAsConst(m_resting)) {
        // A widget already deleted is recorded as false, which keeps both lists in step by index.
        m_wasEnabled.append(widget && widget->isEnabled());
        if (widget)
            widget->setEnabled(false);
    }
}

void LookupRun::end()
{
    if (!m_active)
        return;
    m_active = false;
    for (int i = 0; i < m_resting.size() && i < m_wasEnabled.size(); ++i) {
        if (m_resting.at(i))
            m_resting.at(i)->setEnabled(m_wasEnabled.at(i));
    }
    m_wasEnabled.clear();
}

QThread *LookupRun::addThread(Worker *worker)
{
    auto *thread = new QThread;
    worker->moveToThread(thread);
    m_threads.append({thread, worker});
    return thread;
}

void LookupRun::endThread(QThread *thread, const std::function<void(Worker *)> &beforeRelease)
{
    for (int i = 0; i < m_threads.size(); ++i) {
        if (m_threads.at(i).thread != thread)
            continue;
        const RunThread run = m_threads.takeAt(i);
        // quit takes effect only when the worker's current slot returns, so wait can block the
        // caller until then.
        run.thread->quit();
        run.thread->wait();
        if (beforeRelease)
            beforeRelease(run.worker);
        delete run.worker;
        run.thread->deleteLater();
        return;
    }
}

void LookupRun::endAll()
{
    while (!m_threads.isEmpty()) {
        const RunThread run = m_threads.takeFirst();
        run.worker->disconnect();
        run.thread->quit();
        run.thread->wait();
        delete run.worker;
        delete run.thread;
    }
}

void LookupRun::cancel(QObject *context, const std::function<void()> &whenEnded)
{
    // Each thread counts once, whether its end is heard from its signal or found at once.
    auto left = std::make_shared<QSet<QThread *>>();
    const auto oneEnded = [this, left, whenEnded](QThread *thread) {
        // A thread reported twice, by its signal and by the isFinished check, is gone from the set
        // the second time, so whenEnded runs once.
        if (!left->remove(thread) || !left->isEmpty())
            return;
        endAll();
        if (whenEnded)
            whenEnded();
    };
    if (m_threads.isEmpty()) {
        // With no threads a null entry stands in, so whenEnded still arrives through the event
        // loop and not from inside cancel.
        left->insert(nullptr);
        QMetaObject::invokeMethod(context, [oneEnded] { oneEnded(nullptr); }, Qt::QueuedConnection);
        return;
    }
    for (const RunThread &run : qAsConst(m_threads))
        left->insert(run.thread);
    for (const RunThread &run : qAsConst(m_threads)) {
        QThread *thread = run.thread;
        run.worker->stop();
        // Queued: what the worker sent before it left reaches the page first.
        QObject::connect(thread, &QThread::finished, context, [oneEnded, thread] { oneEnded(thread); },
                         Qt::QueuedConnection);
        thread->quit();
        if (thread->isFinished())
            QMetaObject::invokeMethod(context, [oneEnded, thread] { oneEnded(thread); }, Qt::QueuedConnection);
    }
}

} // namespace VLookup
