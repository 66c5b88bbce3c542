/*
 * Drives a lookup from the button to the finished columns. The dialog's settings start one compare
 * worker per row group; each fills its own list of links, and the last group to end hands the
 * joined lists to a single write-back worker, whose columns are then put into table 1. Handlers
 * run on the GUI thread and release each worker as it reports, except during a cancel, when they
 * return at once and the run releases all threads together. The lists passed to workers by pointer
 * belong to the page and may be changed or freed only when no worker uses them.
 */
#include "tools/compare/VLookup1.h"

#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "Base/TablePage.h"
#include "tools/compare/VLookupDialog.h"
#include "tools/compare/VLookupMatch.h"
#include "tools/compare/WorkerVlookup1.h"
#include "workers/TaskGuard.h"
#include "widgets/TableFit.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>

namespace VLookup {

VLookup1::VLookup1(const AppInfo &info, QWidget *parent) : ExcelBaseTwo(info, parent)
{
    // Lives as long as the page; each run clears and refills it, and workers receive the pointer.
    m_table2_rows = new QList<int>;
    setAttribute(Qt::WA_DeleteOnClose);
    registerMetaTypes();
    // These pointer types travel in signals to workers on other threads, and queued arguments need
    // a registered type.
    qRegisterMetaType<QList<QList<int>> *>("QList<QList<int>>*");
    qRegisterMetaType<QList<int> *>("QList<int>*");

    pushButtonTodo->setText(QStringLiteral("引用"));
    pushButtonTodo->setIcon(QIcon(QStringLiteral(":/images/button/reference.png")));
    keepWidthForTexts(pushButtonTodo, {QStringLiteral("引用"), QStringLiteral("取消"), QStringLiteral("正在取消…")});
    pushButtonExport_1->setText(QStringLiteral("导出表1"));
    pushButtonExport_2->hide();
    dropLabel1->setText(QStringLiteral("将需要数据的文件拖入左侧窗口\n表格的第一行必须是标题行"));
    dropLabel2->setText(QStringLiteral("将引用数据的文件拖入右侧窗口\n表格的第一行必须是标题行"));

    // "引用" stays live during a lookup: it reads "取消" then.
    m_run.reset(new LookupRun({pushButtonImport_1, pushButtonImport_2, pushButtonClear,
                               pushButtonExport_1, searchEdit1, searchEdit2, pushButtonSerch1, pushButtonSerch2}));

    // 引用 pressed while a table is still with the loader opens the dialog once the table is in.
    connect(worker, &WorkerView::importFinished, this, [this] {
        // While isTransferring() still holds, the flag stays set and a later importFinished opens
        // the dialog.
        if (m_referencePending && !isTransferring()) {
            m_referencePending = false;
            slotOnPushButtonTodoClicked();
        }
    });
    // A failed load drops the waiting request, otherwise the next successful import would open the
    // dialog unasked.
    connect(worker, &Worker::workerOnError, this, [this] { m_referencePending = false; });

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、导入的原始表格的第一行必须是标题行。"),
                       QStringLiteral("2、关联条件支持等于、包含、开头是、结尾是。"),
                       QStringLiteral("3、针对引用列为数字（金额、工资）的场景，增加引用求和选项。"),
                       QStringLiteral("4、本功能选项较多，首次使用请详细观看演示视频后再操作。")}});
    ExcelBaseTwo::getAboutList();
}

VLookup1::~VLookup1()
{
    // No worker outlives the models and lists it reads: a run still going ends first.
    m_run->endAll();
    clearRunLists();
    m_table2_rows->clear();
    delete m_table2_rows;
}

// One button with three outcomes: it cancels a lookup that is running, remembers the press while a
// table is loading, or opens the dialog. Accepting the dialog starts the run from its signal,
// while exec is still on the stack.
void VLookup1::slotOnPushButtonTodoClicked()
{
    if (isRunning()) {
        cancelLookup();
        return;
    }
    if (isTransferring()) {
        m_referencePending = true;
        return;
    }
    // The counts are kept for the run: they decide the groups, and table 1's count is the divisor
    // of the progress percentage, so it must be at least 1.
    m_rowCount1 = model1->rowCount();
    m_rowCount2 = model2->rowCount();
    if (m_rowCount1 < 1 || m_rowCount2 < 1)
        return;
    auto *dialog = new VLookupDialog(model1->headList(), model2->headList(), this);
    connect(dialog, &VLookupDialog::signalOnDialogAccept, this, &VLookup1::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void VLookup1::slotOnDialogAccept(VLookup::VLookupInfo vLookupInfo)
{
    if (isRunning() || vLookupInfo.filters.isEmpty() || vLookupInfo.refCols.isEmpty())
        return;
    // Table 1 is exported as a sheet: columns past the last a sheet holds would be lost on export.
    if (model1->columnCount() + vLookupInfo.refCols.size() > 16384) {
        // For example, 16380 columns plus 4 new ones make 16384 and pass; plus 5 they make 16385
        // and are refused before anything has been started.
        Prompt::warning(this, QStringLiteral("提示"),
                        QStringLiteral("工作表【%1】已到达最大行/列，无法添加引用列").arg(fileBaseName1));
        return;
    }
    m_vLookupInfo = vLookupInfo;
    qDebug().noquote() << m_vLookupInfo.toString();
    // Counters and the failure flag are reset before the first thread starts, since its reports
    // change them.
    m_doneRows = 0;
    m_finishedWorkers = 0;
    m_failed = false;
    labelMessage->clear();

    const QList<RowGroup> groups = compareGroups(m_rowCount1, m_rowCount2, threadCount());
    m_run->begin();
    showLookupRunning(true);
    progressBar->setValue(0);
    progressBar->show();
    labelMessage->setText(QStringLiteral("数据比对"));

    clearRunLists();
    m_table2_rows->clear();
    // Holds 0 to m_rowCount2 - 1. All groups share this one list, so it is complete before the
    // first worker gets the pointer and stays untouched while they compare.
    for (int row = 0; row < m_rowCount2; ++row)
        m_table2_rows->append(row);
    qDebug().noquote() << QStringLiteral("分组比对开始") << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);

    const int groupCount = groups.size();
    for (const RowGroup &group : groups) {
        auto *linkTeam = new QList<QList<int>>;
        // Stored in the order of the groups, which startToWriteBack relies on when it joins the
        // lists.
        m_link_teams.append(linkTeam);
        qDebug().noquote() << QStringLiteral("分组") << group.first << group.last << QStringLiteral("大小")
                           << qMax(0, group.last - group.first + 1);
        auto *compareWorker = new WorkerVlookup1;
        // The emit at the end of this pass must come before the next pass replaces the route; with
        // the old route left in place, the first worker would also receive the second group's
        // rows. The connection picks its thread when the signal is emitted, so it may be made
        // before the worker is moved.
        routeRequest(this, &VLookup1::signalToCompare, compareWorker, &WorkerVlookup1::slotToCompare, m_compareRoute);
        QThread *thread = m_run->addThread(compareWorker);
        // Each compared row is counted in the worker's thread; the bar, which lives on the GUI thread, hears of the
        // count only when its percentage changes (in the order of the counts): a row costs a lock instead of an
        // event the GUI thread would have to wake up for.
        connect(
            compareWorker, &Worker::workerComplete, this,
            [this] {
                QMutexLocker lock(&m_mutex);
                const int done = ++m_doneRows;
                // Rounds up: with 250 rows, row 1 gives 349 / 250 = 1, row 2 gives 449 / 250 = 1
                // and row 3 gives 549 / 250 = 2, so rows 1 and 3 move the bar and row 2 does not.
                // The 64-bit argument keeps rows * 100 from overflowing.
                const auto percent = [this](qint64 rows) { return int((rows * 100 + m_rowCount1 - 1) / m_rowCount1); };
                if (percent(done) != percent(done - 1))
                    QMetaObject::invokeMethod(progressBar, "setValue", Qt::QueuedConnection, Q_ARG(int, percent(done)));
            },
            Qt::DirectConnection);
        connect(compareWorker, &Worker::workerMessage, labelMessage, &QLabel::setText);
        connect(compareWorker, &Worker::workerShowLog, this, [](const QString &text) { qDebug().noquote() << text; });
        // With the page as context, this handler and the next run on the GUI thread. Run directly
        // in the worker's thread, endThread would wait for the very thread it is called from.
        connect(compareWorker, &Worker::workerOnError, this,
                [this, thread, groupCount](const QString &text) { onWorkerError(thread, text, groupCount); });
        connect(compareWorker, &Worker::workerFinished, this,
                [this, thread, groupCount] { onCompareFinished(thread, groupCount); });
        thread->start(QThread::InheritPriority);
        emit signalToCompare(model1, model2, group.first, group.last, m_vLookupInfo, linkTeam, m_table2_rows);
    }
}

// Releases the reporting group and counts it. With four groups the first three calls stop at the
// comparison below, and the fourth starts the write-back or, if a group failed earlier, gives the
// run up.
void VLookup1::onCompareFinished(QThread *thread, int groups)
{
    if (m_cancelling)
        return;
    m_run->endThread(thread);
    int finished = 0;
    {
        QMutexLocker lock(&m_mutex);
        finished = ++m_finishedWorkers;
    }
    if (finished < groups)
        return;
    qDebug().noquote() << QStringLiteral("分组比对完成") << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    if (m_failed) {
        abandonRun();
        return;
    }
    startToWriteBack();
}

// Handles both stages: groups is the number of compare groups, or 0 for the write-back. Each
// report adds to the count, so a worker must report either an error or its finish, not both. While
// other groups are still going only the message appears, and onCompareFinished abandons the run
// after the last one.
void VLookup1::onWorkerError(QThread *thread, const QString &text, int groups)
{
    if (m_cancelling)
        return;
    m_run->endThread(thread);
    m_failed = true;
    // A failed group counts as ended: the run ends with its last group, or at once for the write-back.
    int finished = 0;
    {
        QMutexLocker lock(&m_mutex);
        finished = ++m_finishedWorkers;
    }
    if (groups == 0 || finished >= groups) {
        abandonRun();
        // Set after abandonRun, which clears the label.
        labelMessage->setText(text.simplified());
        labelMessage->setToolTip(text);
    }
    Prompt::warning(this, QStringLiteral("提示"), text);
}

// Call it only when no worker is left, because it frees the link lists they write into. Table 1
// needs no undoing, as the new columns are not yet in the model.
void VLookup1::abandonRun()
{
    progressBar->hide();
    labelMessage->clear();
    clearRunLists();
    m_table2_rows->clear();
    m_run->end();
    showLookupRunning(false);
}

void VLookup1::cancelLookup()
{
    if (m_cancelling)
        return;
    // Set before the workers are stopped, so reports already queued are ignored and cannot start
    // the write-back or release a thread the cancel is counting.
    m_cancelling = true;
    pushButtonTodo->setText(QStringLiteral("正在取消…"));
    pushButtonTodo->setEnabled(false);
    // Table 1 changes only when the write-back's result is taken: a cancelled lookup leaves both tables as they were.
    m_run->cancel(this, [this] {
        // By now all threads and workers are released, so the lists may go. abandonRun also makes
        // the button usable again, and the message follows it because it empties the label.
        m_cancelling = false;
        abandonRun();
        labelMessage->setText(QStringLiteral("任务已取消"));
    });
}

void VLookup1::showLookupRunning(bool running)
{
    pushButtonTodo->setText(running ? QStringLiteral("取消") : QStringLiteral("引用"));
    // Undoes the disabling done by cancelLookup; the button is not among the widgets that the run
    // restores.
    pushButtonTodo->setEnabled(true);
}

// Runs once all compare threads have ended, so their lists can be read without a lock. The column
// count taken here is where the new columns are expected to begin.
void VLookup1::startToWriteBack()
{
    const int c0 = model1->columnCount();
    auto *writer = new WorkerVlookup1;
    routeRequest(this, &VLookup1::signalToWriteBack, writer, &WorkerVlookup1::slotToWriteBack, m_writeBackRoute);
    QThread *thread = m_run->addThread(writer);
    // Here the worker's value goes to the bar as it is, whereas a compare worker's signal only
    // counts one row.
    connect(writer, &Worker::workerComplete, progressBar, &QProgressBar::setValue);
    connect(writer, &Worker::workerMessage, labelMessage, &QLabel::setText);
    connect(writer, &Worker::workerShowLog, this, [](const QString &text) { qDebug().noquote() << text; });
    connect(writer, &Worker::workerOnError, this,
            [this, thread](const QString &text) { onWorkerError(thread, text, 0); });
    connect(writer, &Worker::workerFinished, this,
            [this, thread, c0](const QString &text) { onWriteBackFinished(thread, c0, text); });

    // Joined in the order the groups were created, not the order they finished: if the first list
    // has 3 entries, the second list's first entry becomes number 3, counting from 0.
    for (QList<QList<int>> *team : qAsConst(m_link_teams)) {
        m_row1_link_row2.append(*team);
        delete team;
    }
    // The lists are already deleted; leaving their pointers here would make clearRunLists delete
    // them again.
    m_link_teams.clear();

    labelMessage->setText(QStringLiteral("数据回写"));
    progressBar->setValue(0);
    progressBar->show();
    m_doneRows = 0;
    thread->start(QThread::InheritPriority);
    // The worker reads m_row1_link_row2 through this pointer, so the list must stay unchanged
    // until its thread has ended.
    emit signalToWriteBack(model1, model2, m_vLookupInfo, &m_row1_link_row2);
}

void VLookup1::onWriteBackFinished(QThread *thread, int firstNewColumn, const QString &text)
{
    if (m_cancelling)
        return;
    // The worker has left its slot once its thread has ended; its result is taken before it goes.
    NewColumns columns;
    m_run->endThread(thread,
                     [&columns](Worker *writer) { columns = static_cast<WorkerVlookup1 *>(writer)->newColumns; });

    // The columns go in only if they were computed for the position where table 1 ended when the
    // write-back started.
    if (columns.firstColumn == firstNewColumn)
        columns.applyTo(model1);
    const QList<int> &refCols = m_vLookupInfo.refCols;
    // With 8 old columns and source columns 2 and 5, columns 8 and 9 take the widths of table 2's
    // columns 2 and 5, each plus 40.
    for (int k = 0; k < refCols.size(); ++k)
        tableView1->setColumnWidth(firstNewColumn + k, tableView2->columnWidth(refCols.at(k)) + 40);
    // A new title ("基本工资-引用首个") is longer than its source column's.
    TableFit::fitColumnsToContents(tableView1);
    if (model1->columnCount() > 0)
        tableView1->scrollTo(model1->index(0, model1->columnCount() - 1));
    // The run is closed before the prompt opens, so the inputs are back and the button reads 引用
    // again.
    m_run->end();
    showLookupRunning(false);
    Prompt::information(this, QStringLiteral("提示"), text);
    progressBar->hide();
    // The status keeps what the lookup ended with, as a task's end stays on the other pages.
    labelMessage->setText(text.section(QLatin1Char('\n'), 0, 0).trimmed());
    // The label holds just the first line of the result; the tooltip keeps the whole text.
    labelMessage->setToolTip(text);
    m_row1_link_row2.clear();
    m_table2_rows->clear();
}

// Requires that no compare or write-back worker is still using the lists. A second call finds them
// empty and does nothing.
void VLookup1::clearRunLists()
{
    qDeleteAll(m_link_teams);
    m_link_teams.clear();
    m_row1_link_row2.clear();
}

void VLookup1::slotOnPushButtonImport_1_Clicked()
{
    if (!isRunning())
        ExcelBaseTwo::slotOnPushButtonImport_1_Clicked();
}

void VLookup1::slotOnPushButtonImport_2_Clicked()
{
    if (!isRunning())
        ExcelBaseTwo::slotOnPushButtonImport_2_Clicked();
}

void VLookup1::slotOnPushButtonExport_1_Clicked()
{
    if (!isRunning())
        ExcelBaseTwo::slotOnPushButtonExport_1_Clicked();
}

// This button is hidden and not among the resting widgets, so the check here is what stops the
// slot during a run.
void VLookup1::slotOnPushButtonExport_2_Clicked()
{
    if (!isRunning())
        ExcelBaseTwo::slotOnPushButtonExport_2_Clicked();
}

// Clearing during a run would change models the workers hold by pointer.
void VLookup1::slotOnPushButtonClearClicked()
{
    if (!isRunning())
        ExcelBaseTwo::slotOnPushButtonClearClicked();
}

// The header menu is not covered by the disabled inputs, so a request during a run is dropped
// here.
void VLookup1::slotOnHeadViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView)
{
    if (!isRunning())
        ExcelBaseTwo::slotOnHeadViewMenu(pos, model, tableView);
}

// Dropping a file is another way to load a table without a button; during a run the event is left
// unhandled.
void VLookup1::dropEvent(QDropEvent *event)
{
    if (!isRunning())
        ExcelBaseTwo::dropEvent(event);
}

} // namespace VLookup
