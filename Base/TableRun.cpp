/*
 * Runs a piece of work on the loader's thread and brings its end back to the thread of the run
 * object. start() rests the widgets, keeps the callbacks and queues the work; when that returns, a
 * queued finish() restores the page and calls one of the callbacks. The shared Steps carries
 * progress out of the work and the cancel into it through atomics. startExport() and startSort()
 * build on start(), handing their result over in a shared holder that the work fills before
 * finish() is queued.
 */
#include "Base/TableRun.h"

#include "Base/TableExport.h"
#include "workers/TaskGuard.h"
#include "workers/Worker.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

std::function<void()> TableRun::stepSeam;

bool TableRun::Steps::at(qint64 done)
{
    // Called before the flag is read, so a cancel made meanwhile stops the work at this very step.
    if (stepSeam)
        stepSeam();
    m_done = done;
    return !m_cancelled;
}

TableRun::TableRun(QObject *loader, QPushButton *button, QProgressBar *bar, const QList<QWidget *> &resting,
                   QObject *parent)
    : QObject(parent), m_loader(loader), m_button(button), m_bar(bar)
{
    for (QWidget *widget : resting)
        m_resting.append(widget);
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Multiplied before the division, as whole numbers would lose the fraction: 50 of 200
        // steps give 5000 / 200 = 25. setTotal() keeps the divisor at 1 or more.
        if (m_steps && m_bar)
            m_bar->setValue(int(m_steps->m_done * 100 / m_steps->m_total));
    });
}

TableRun::~TableRun()
{
    // Pages cancel in their own destructors, before their loader's thread is waited for; this is the last word.
    if (m_steps)
        m_steps->m_cancelled = true;
}

// Raises the flag and no more: the page stays at rest until finish(), since the work may still be
// reading its tables.
void TableRun::cancel()
{
    if (m_steps)
        m_steps->m_cancelled = true;
}

bool TableRun::start(const std::function<void(Steps &)> &work, const std::function<void()> &done,
                     const std::function<void()> &cancelled)
{
    if (m_steps || !m_loader)
        return false;
    auto steps = std::make_shared<Steps>();
    m_steps = steps;
    m_done = done;
    m_cancelled = cancelled;
    m_wasEnabled.clear();
    for (const QPointer<QWidget> &widget : qAsConst(m_resting)) {
        // A widget already deleted gets an entry too, so the indexes match m_resting in finish().
        m_wasEnabled.append(widget && widget->isEnabled());
        if (widget)
            widget->setEnabled(false);
    }
    if (m_button) {
        m_buttonText = m_button->text();
        m_button->setText(QStringLiteral("取消"));
        // Whatever else the page does on that click, it cancels the run now.
        m_cancelClick = connect(m_button, &QPushButton::clicked, this, &TableRun::cancel);
    }
    if (m_bar) {
        m_bar->setValue(0);
        m_bar->show();
    }
    m_timer->start();
    // The page waits for its loader's thread before its children go, so this object outlives the work; a report
    // still queued when it goes is dropped with it.
    QMetaObject::invokeMethod(
        m_loader,
        [this, steps, work] {
            work(*steps);
            QMetaObject::invokeMethod(this, [this, steps] { finish(steps); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

bool TableRun::startExport(SheetDoc *doc, const std::function<bool(SheetDoc *, Steps &)> &write,
                           const ExportEnd &ended, const std::function<void()> &cancelled)
{
    if (!doc)
        return false;
    // Tested here as well as in start(), which knows nothing of the workbook and would refuse
    // without deleting it.
    if (m_steps || !m_loader) {
        delete doc;
        return false;
    }
    struct Outcome
    {
        bool reported = true;
        bool saved = false;
        QString refusal;
        QString path;
    };
    auto outcome = std::make_shared<Outcome>();
    // Read now, because the workbook is gone by the time `ended` needs its path.
    outcome->path = TableExport::targetOf(doc);
    // The workbook lives where it is written, saved and deleted (its temporary file going with it).
    doc->moveToThread(m_loader->thread());
    Worker *loader = qobject_cast<Worker *>(m_loader.data());
    const auto work = [doc, write, outcome, loader](Steps &steps) {
        // Deletes the workbook on the loader's thread however the work ends, an exception
        // included.
        std::unique_ptr<SheetDoc> owned(doc);
        const auto fill = [&] {
            // The flag is asked once more, as `write` may answer true although a cancel came after
            // its last step.
            if (write(doc, steps) && !steps.cancelled())
                outcome->saved = TableExport::save(doc, &outcome->refusal);
        };
        if (loader)
            outcome->reported = runGuarded(loader, fill);
        else
            fill();
    };
    return start(
        work,
        [outcome, ended] {
            if (outcome->reported && ended)
                ended(outcome->saved, outcome->refusal, outcome->path);
        },
        cancelled);
}

bool TableRun::startSort(GridStore *table, const QList<int> &columns, const std::function<void()> &done)
{
    auto order = std::make_shared<QVector<int>>();
    const GridStore *source = table;
    // The table may be deleted before the order comes back; the rows are then left alone.
    QPointer<GridStore> target(table);
    return start(
        [source, columns, order](Steps &steps) {
            *order = source->sortedOrder(columns, Qt::AscendingOrder, [&steps](qint64 at, qint64 total) {
                steps.setTotal(total);
                return steps.at(at);
            });
        },
        [target, order, done] {
            if (target)
                target->arrangeRows(*order);
            if (done)
                done();
        });
}

void TableRun::finish(const std::shared_ptr<Steps> &steps)
{
    if (steps != m_steps)
        return;
    // Cleared before the callbacks, so that `done` can start the next run on this object.
    m_steps.reset();
    m_timer->stop();
    // Each start() connects the click anew; left in place, these connections would pile up.
    disconnect(m_cancelClick);
    if (m_bar)
        m_bar->hide();
    if (m_button)
        m_button->setText(m_buttonText);
    for (int i = 0; i < m_resting.size() && i < m_wasEnabled.size(); ++i) {
        if (m_resting.at(i))
            m_resting.at(i)->setEnabled(m_wasEnabled.at(i));
    }
    // Moved to locals because a callback that starts another run overwrites the members while it
    // is still executing.
    const std::function<void()> done = std::move(m_done);
    const std::function<void()> cancelled = std::move(m_cancelled);
    m_done = nullptr;
    m_cancelled = nullptr;
    if (!steps->m_cancelled && done)
        done();
    else if (steps->m_cancelled && cancelled)
        cancelled();
    emit finished();
}
