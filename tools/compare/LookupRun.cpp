#include "tools/compare/LookupRun.h"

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
    if (m_active)
        return;
    m_active = true;
    m_wasEnabled.clear();
    for (const QPointer<QWidget> &widget : qAsConst(m_resting)) {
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

} // namespace VLookup
