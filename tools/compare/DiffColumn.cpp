/*
 * Runs the page side of the column comparison: the title menu starts an action, and the long
 * reading of the tables goes to a thread. An action gives runOffThread a work function that fills
 * a shared result and an apply function that uses it; onRunFinished joins the thread and then
 * calls apply in the GUI thread. A non-null m_runThread means "running", and the slots that change
 * tables or pairs test it first, because the thread reads the models without copying them.
 * Progress and cancelling pass through the two atomics that step() touches.
 */
#include "tools/compare/DiffColumn.h"

#include "Base/TablePage.h"
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "Base/TableCleanup.h"
#include "tools/compare/DiffColumnDialog.h"

#include <GridStore.h>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

const QString PairsTitle = QStringLiteral("参与比较的列：");

} // namespace

DiffColumn::DiffColumn(const AppInfo &info, QWidget *parent) : ExcelBaseTwo(info, parent)
{
    // Closing the page deletes it, perhaps in the middle of a run, which is why the destructor has
    // to end the thread.
    setAttribute(Qt::WA_DeleteOnClose);
    qRegisterMetaType<DiffInfo>("DiffInfo");
    pushButtonTodo->setText(QStringLiteral("设置"));
    pushButtonTodo->setIcon(QIcon(QStringLiteral(":/images/button/trans.png")));

    // The headers' menus reach slotOnHeadViewMenu through the page kind's connections, with each table's model
    // and view. The resets follow the page kind's own handling of the same buttons and of a finished load.
    for (QPushButton *button : {pushButtonImport_1, pushButtonImport_2, pushButtonClear})
        connect(button, &QPushButton::clicked, this, &DiffColumn::slotToResetColumns);
    connect(worker, &WorkerView::importFinished, this, &DiffColumn::slotToResetColumns);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    // The timer polls the counter, so the thread never touches a widget. The product is taken in
    // 64 bits, as 30,000,000 steps times 100 would overflow an int. 250 of 1000 steps show 25; the
    // test for zero steps prevents a division by zero.
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_steps > 0)
            progressBar->setValue(int(qint64(m_done) * 100 / m_steps));
    });
    // The widgets disabled during a run. pushButtonTodo is left out because it is the cancel
    // button then.
    m_resting = {pushButtonImport_1, pushButtonImport_2, pushButtonExport_1, pushButtonExport_2, pushButtonClear,
                 tableView1, tableView2};

    ExcelBaseTwo::getAboutList();
}

DiffColumn::~DiffColumn()
{
    // The running work reads the models: it ends before they go.
    if (m_runThread) {
        // The flag goes first so that the work stops at its next step() and wait() stays short.
        // Destroying a QThread that still runs would abort the program.
        m_cancelled = true;
        m_runThread->wait();
        delete m_runThread;
        m_runThread = nullptr;
    }
}

// Call it in the GUI thread with no run active, since it overwrites m_runThread and m_apply. The
// counters and the flag are set before start(), because the work uses them from its first row on.
void DiffColumn::runOffThread(int steps, const std::function<void()> &work, const std::function<void()> &apply)
{
    m_steps = steps;
    m_done = 0;
    m_cancelled = false;
    m_apply = apply;
    for (QWidget *widget : qAsConst(m_resting))
        widget->setEnabled(false);
    pushButtonTodo->setText(QStringLiteral("取消"));
    progressBar->setValue(0);
    progressBar->show();
    m_progressTimer->start();
    m_runThread = QThread::create(work);
    // The queued connection brings the slot into the page's own thread, where widgets and models
    // may be changed.
    connect(m_runThread, &QThread::finished, this, &DiffColumn::onRunFinished, Qt::QueuedConnection);
    m_runThread->start();
}

void DiffColumn::onRunFinished()
{
    if (!m_runThread)
        return;
    // finished is emitted shortly before the thread has really ended, so the object may be deleted
    // only after wait().
    m_runThread->wait();
    delete m_runThread;
    // From here isRunning() is false, so the page already counts as idle when apply marks cells
    // and opens messages.
    m_runThread = nullptr;
    m_progressTimer->stop();
    // The bar stays where the run ended: full when it went through, where it stopped after 取消.
    if (!m_cancelled)
        progressBar->setValue(100);
    pushButtonTodo->setText(QStringLiteral("设置"));
    for (QWidget *widget : qAsConst(m_resting))
        widget->setEnabled(true);
    // The function is moved to a local first: the results it captured are freed when this call
    // ends, and m_apply is free again before apply runs.
    const std::function<void()> apply = m_apply;
    m_apply = nullptr;
    if (!m_cancelled && apply)
        apply();
}

std::function<void()> DiffColumn::stepSeam;

// Called in the worker thread once per row read. It is const because the matching methods are,
// hence the mutable counter.
bool DiffColumn::step() const
{
    if (stepSeam)
        stepSeam();
    ++m_done;
    return !m_cancelled;
}

void DiffColumn::slotOnPushButtonTodoClicked()
{
    // During a run the button only raises the flag; the widgets come back in onRunFinished once
    // the work has noticed it.
    if (isRunning()) {
        m_cancelled = true;
        return;
    }
    auto *dialog = new DiffColumnDialog(diffInfo, this);
    connect(dialog, &DiffColumnDialog::signalOnDialogAccept, this, &DiffColumn::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void DiffColumn::slotOnDialogAccept(DiffInfo dfInfo)
{
    // The new options count from the next action on; marks already shown are not worked out again.
    diffInfo = dfInfo;
}

void DiffColumn::slotToResetColumns()
{
    // While the loader fills a table the models are its own; the end of the load resets them.
    if (isTransferring() || isRunning())
        return;
    clearModelColors(model1);
    clearModelColors(model2);
    compareColumns.clear();
    labelMessage->setText(PairsTitle);
}

void DiffColumn::dropEvent(QDropEvent *event)
{
    if (isRunning())
        return;
    ExcelBaseTwo::dropEvent(event);
    slotToResetColumns();
}

void DiffColumn::slotOnHeadViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView)
{
    if (isTransferring() || isRunning() || model->rowCount() < 1)
        return;
    // Gives the model column under the mouse even when the view is scrolled, and -1 beside the
    // last column.
    const int col = tableView->horizontalHeader()->logicalIndexAt(pos.x());
    if (col < 0 || col >= model->columnCount())
        return;

    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu *inTable = menu->addMenu(QStringLiteral("表内比较"));
    QMenu *twoTables = menu->addMenu(QStringLiteral("两表比较"));
    const auto add = [this](QMenu *target, const QString &text, const std::function<void()> &act) {
        QAction *action = target->addAction(text);
        action->setShortcut(QKeySequence());
        // popup() returns at once, so a load or a run may begin while the menu is open; the state
        // is tested again when the entry is chosen.
        connect(action, &QAction::triggered, this, [this, act] {
            if (!isTransferring() && !isRunning())
                act();
        });
    };
    add(inTable, QStringLiteral("标记本表重复单元格(红色)"), [this, model] { findSameValueInModel(model); });
    add(inTable, QStringLiteral("标记本列重复单元格(红色)"), [this, model, col] { findSameValueInColumn(model, col); });
    add(twoTables, QStringLiteral("设置为比较列"), [this, model, col] { setCompareColumn(model, col); });
    add(twoTables, QStringLiteral("表1表2都有"), [this] { findSameRows(); });
    add(twoTables, QStringLiteral("表1有，表2没有"), [this] { markOnlyInTable1(); });
    add(twoTables, QStringLiteral("表1没有，表2有"), [this] { markOnlyInTable2(); });
    add(twoTables, QStringLiteral("表1表2不同项"), [this] { markDiffRows(); });
    add(twoTables, QStringLiteral("重新设置比较列"), [this] { slotToResetColumns(); });
    add(menu, QStringLiteral("删除该列"), [this, model, col] { removeColumn(model, col); });
    menu->popup(QCursor::pos());
}

// Finds the clicked title in both tables and adds the two positions as a pair. A title at column 3
// of table 2 and column 0 of table 1 gives (0, 3), whichever table was clicked.
void DiffColumn::setCompareColumn(QAbstractItemModel *model, int col)
{
    const QString title = model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (title.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("表1和表2比较时，参与比较的列列名不能为空\n"
                                           "请点击说明按钮，扫码查看操作步骤演示，提前设置两表的标题"));
        return;
    }
    // Columns are looked up by title, so a title that occurs twice in one table would not say
    // which column is meant.
    const QStringList titles1 = model1->headList();
    const QStringList titles2 = model2->headList();
    if (titles1.count(title) > 1 || titles2.count(title) > 1) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("表1和表2比较时，参与比较的列列名不能重复\n") + title);
        return;
    }
    // A title unknown to table 1 was clicked in table 2, so the user picks its partner; an empty
    // choice leaves everything as it was. The block for table 2 mirrors this.
    int c1 = titles1.indexOf(title);
    if (c1 < 0) {
        const QString chosen =
            Prompt::itemChoice(this, QStringLiteral("选择"),
                               QStringLiteral("右侧表格的【%1】列对比左侧表格的哪一列？").arg(title), titles1, 0);
        if (chosen.isEmpty())
            return;
        c1 = titles1.indexOf(chosen);
    }
    int c2 = titles2.indexOf(title);
    if (c2 < 0) {
        const QString chosen =
            Prompt::itemChoice(this, QStringLiteral("选择"),
                               QStringLiteral("左侧表格的【%1】列对比右侧表格的哪一列？").arg(title), titles2, 0);
        if (chosen.isEmpty())
            return;
        c2 = titles2.indexOf(chosen);
    }
    if (c1 < 0 || c2 < 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("在另一张表中没有找到相同的列名\n") + title);
        return;
    }
    // A pair already set changes nothing. A new one clears the marks, which showed the result for
    // the former pairs.
    const QPair<int, int> pair(c1, c2);
    if (compareColumns.contains(pair))
        return;
    clearModelColors(model1);
    clearModelColors(model2);
    compareColumns.append(pair);
    labelMessage->setText(PairsTitle + compareColumnNames());
}

QString DiffColumn::compareColumnNames() const
{
    const QStringList titles1 = model1->headList();
    QStringList names;
    for (const auto &pair : compareColumns)
        names.append(titles1.value(pair.first));
    return names.join(QLatin1Char('+'));
}

// Removing a column shifts those to its right: with the pair (2, 1), deleting column 0 of table 1
// would leave the 2 pointing at the former column 3. So all pairs are dropped.
void DiffColumn::removeColumn(QAbstractItemModel *model, int col)
{
    clearModelColors(model1);
    clearModelColors(model2);
    model->removeColumns(col, 1);
    compareColumns.clear();
    slotToResetColumns();
}
