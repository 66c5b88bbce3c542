#pragma once
// One step of a table page (a check, a split, a conversion) run on the page's loader thread, so that it never meets
// a load and the window keeps repainting. While it runs the page rests: the widgets given are disabled, the action
// button reads "取消" (its click cancels) and the bar shows the work's progress. The work reads the page's tables,
// which nothing on the window's thread changes meanwhile, and prepares its result; the window's thread then takes
// the result at once, or nothing when the run was cancelled.
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class GridStore;
class QProgressBar;
class QPushButton;
class SheetDoc;
class QTimer;
class QWidget;

class TableRun : public QObject
{
    Q_OBJECT

public:
    // What the work sees: the steps it has done of its total, and whether it should go on.
    class Steps
    {
    public:
        void setTotal(qint64 total) { m_total = qMax<qint64>(total, 1); }
        // Records `done` steps and answers whether the work goes on (false once the user cancelled).
        bool at(qint64 done);
        bool cancelled() const { return m_cancelled; }

    private:
        friend class TableRun;
        std::atomic<bool> m_cancelled{false};
        std::atomic<qint64> m_done{0};
        std::atomic<qint64> m_total{1};
    };

    // `loader` is the page's loader worker (living on its thread); `button` the page's action button; `resting` the
    // widgets disabled while a run lasts.
    TableRun(QObject *loader, QPushButton *button, QProgressBar *bar, const QList<QWidget *> &resting,
             QObject *parent);
    ~TableRun() override;

    bool isActive() const { return m_steps != nullptr; }
    // The user's 取消: the work stops at its next step and its result is dropped.
    void cancel();
    // Runs `work` on the loader's thread; then, on this object's thread, `done` when the work went through, else
    // `cancelled` (when given). A run asked for while one is active is refused (false).
    bool start(const std::function<void(Steps &)> &work, const std::function<void()> &done,
               const std::function<void()> &cancelled = {});

    // The end of an export: whether the workbook was saved in place of its target, the refusal to show when not,
    // and the target.
    using ExportEnd = std::function<void(bool saved, const QString &refusal, const QString &path)>;
    // Fills and saves on the loader's thread a workbook of TableExport::createWorkbook (which the run takes over):
    // `write` fills it, recording its steps, and answers false when it could not. `ended` then hears the end on
    // this object's thread. 取消 drops the workbook unsaved: no file is written and a file at the target stays as
    // it was; `ended` hears nothing then, `cancelled` (when given) is called. An exception out of `write` ends the
    // run through the loader's workerOnError, as its transfers end. False, the workbook deleted, when a run is
    // active.
    bool startExport(SheetDoc *doc, const std::function<bool(SheetDoc *, Steps &)> &write, const ExportEnd &ended,
                     const std::function<void()> &cancelled = {});

    // Sorts `table` by `columns` in ascending order as GridStore::sortByColumns does, the order found on the
    // loader's thread and the rows put in it on this one; then `done` (when given). Cancelled, the table stays as
    // it was and `done` is not called.
    bool startSort(GridStore *table, const QList<int> &columns, const std::function<void()> &done = {});

    // Tests slow the work down here: called at every step it records.
    static std::function<void()> stepSeam;

signals:
    // A run ended, whichever way (done, cancelled or failed), after its `done` or `cancelled`.
    void finished();

private:
    void finish(const std::shared_ptr<Steps> &steps);

    QPointer<QObject> m_loader;
    QPointer<QPushButton> m_button;
    QPointer<QProgressBar> m_bar;
    QList<QPointer<QWidget>> m_resting;
    QList<bool> m_wasEnabled;
    QString m_buttonText;
    QMetaObject::Connection m_cancelClick;
    QTimer *m_timer = nullptr;
    std::shared_ptr<Steps> m_steps;
    std::function<void()> m_done;
    std::function<void()> m_cancelled;
};
