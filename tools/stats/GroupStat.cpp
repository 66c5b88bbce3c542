/*
 * Computes statistics over groups of rows and shows each result in a new column beside the one it
 * was taken from. The header menu picks the group columns and starts a statistic, which inserts
 * the result column, sorts the table by the group columns if needed, and hands it to a worker on
 * its own thread. finish() then writes the results back on the page's thread. Two pieces of state
 * tie the steps together: info.sorted tells whether the rows already stand in group order, and
 * isRunning, with the sort's own state, keeps the table from being changed under a running task.
 */
#include "tools/stats/GroupStat.h"

#include "dialogs/Prompt.h"
#include "Base/TablePage.h"
#include "Base/TableRun.h"
#include "tools/stats/GroupStatDialog.h"

#include <GridStore.h>

#include <cmath>

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

const QString waitText = QStringLiteral("请等待当前任务完成");

// One statistic in the header menu. The texts are UTF-8 literals, turned into QString when the
// menu is built.
struct Entry
{
    // Also ends the title of the result column, after the source column's title in brackets.
    const char *text;
    StatType type;
    const char *tip;
};

const Entry mainEntries[] = {
    {"分组计数", StatType::CountIf,
     "对数据分组后，指定列统计计数，注意：并不是计算行数，点击哪一列，就计数哪一列，选项可设置是否统计空白单元格"},
    {"分组求和", StatType::SumIf, "对数据分组后，指定列统计合计，计算时：累加数字单元格和文本型数字，跳过文字单元格"},
    {"分组平均值", StatType::Average, "对数据分组后，指定列统计平均值，选项可设置空白单元格和文字单元格视为零"},
    {"分组最大值", StatType::Max, "对数据分组后，指定列寻找最大值，参与判断的有：数字单元格和文本型数字"},
    {"分组最小值", StatType::Min, "对数据分组后，指定列寻找最小值，参与判断的有：数字单元格和文本型数字"},
};

// Shown in a submenu; they start through the same path as the main entries.
const Entry moreEntries[] = {
    {"分组排名", StatType::Rank, "对数据分组后，指定列计算排名，参与判断的有：数字单元格和文本型数字"},
    {"分组中位数", StatType::Median,
     "对数据分组后，指定列计算中位数，参与判断的有：数字单元格和文本型数字\n当数据个数为奇数时，中位数=有序列表最中间的数\n"
     "当数据个数为偶数时，中位数=有序列表最中间的两个数的平均值"},
    {"总体方差", StatType::VarP, "对数据分组后，指定列计算方差，选项可设置空白单元格和文字单元格视为零\n分母为数据个数n"},
    {"总体标准差", StatType::StdevP,
     "对数据分组后，指定列计算标准差，选项可设置空白单元格和文字单元格视为零\n分母为数据个数n"},
    {"样本方差", StatType::Var, "对数据分组后，指定列计算方差，选项可设置空白单元格和文字单元格视为零\n分母为数据个数n-1"},
    {"样本标准差", StatType::Stdev,
     "对数据分组后，指定列计算标准差，选项可设置空白单元格和文字单元格视为零\n分母为数据个数n-1"},
    {"分组极差", StatType::MaxMin, "对数据分组后，指定列计算最大值与最小值之差，参与统计的有：数字单元格和文本型数字"},
    {"分组众数", StatType::Mode, "对数据分组后，指定列寻找出现最多次的数，参与统计的有：数字单元格和文本型数字"},
    {"文本拼接", StatType::TextJoin, "对数据分组后，对分组内的单元格用指定符号拼接（自动跳过空白单元格）"},
};

} // namespace

GroupStat::GroupStat(const AppInfo &appInfo, QWidget *parent)
    : ExcelBaseView(appInfo, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Types carried by signals between the page's thread and the worker's must be registered, or
    // Qt cannot queue them.
    registerStatTypes();
    GroupStatInfo::registerMetaTypes();
    qRegisterMetaType<GroupStatTable>("GroupStatTable");
    qRegisterMetaType<GroupStatResult>("GroupStatResult");
    pushButtonExport->setText(QStringLiteral("导出"));
    // Group columns are kept as column numbers, which mean nothing in a newly loaded table. A
    // cleared page drops them for the same reason.
    connect(worker, &WorkerView::importFinished, this, [this] {
        groupCols.clear();
        refreshGroupLabel();
    });
    connect(this, &ExcelBase::pageCleared, this, [this] {
        groupCols.clear();
        refreshGroupLabel();
    });

    pushButtonSet = new QPushButton(QStringLiteral("设置"), this);
    pushButtonSet->setObjectName(QStringLiteral("pushButtonSet"));
    pushButtonSet->setIcon(QIcon(QStringLiteral(":/images/button/trans.png")));
    insertStatusWidget(3, pushButtonSet);
    m_sort = new TableRun(worker, pushButtonExport, progressBar,
                          {pushButtonImport, pushButtonClear, pushButtonSet, tableView}, this);
    connect(pushButtonSet, &QPushButton::clicked, this, &GroupStat::openSettings);

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、导入的原始表格的第一行必须是标题行。"),
                       QStringLiteral("2、表格导入完成后，在标题栏右键设置分组的列，支持多列作为分组条件。"),
                       QStringLiteral("3、设置好分组列后，再使用分组计数功能或分组求和功能。"),
                       QStringLiteral("4、选项设置含义和各种统计方法含义可到公众号查看本功能详细说明。"),
                       QStringLiteral("5、本功能优势在于可用于几万行、几十万行以上大数据量的快速分组统计。")}});
    ExcelBaseView::getAboutList();
}

GroupStat::~GroupStat()
{
    // A sort reading the table stops before the loader's thread is waited for.
    m_sort->cancel();
    release();
}

// Only stores the accepted settings. The dialog opened from slotOnMenuClicked also starts the
// statistic.
void GroupStat::openSettings()
{
    auto *dialog = new GroupStatDialog(info, this);
    connect(dialog, &GroupStatDialog::signalOnDialogAccept, this, [this](GroupStatInfo accepted) { info = accepted; });
    dialog->exec();
    dialog->deleteLater();
}

// Reads the titles from the model at the time of the call, so it has to be called again after
// groupCols or the columns change. It also puts the label back after worker messages have replaced
// it.
void GroupStat::refreshGroupLabel()
{
    QStringList titles;
    for (const int column : qAsConst(groupCols))
        titles.append(model->headText(column));
    labelMessage->setText(QStringLiteral("分组列：") + titles.join(QStringLiteral("、")));
}

bool GroupStat::isSorting() const
{
    return m_sort->isActive();
}

// Tells the user to wait and returns true while a statistic or a sort is running; callers must
// then leave the table alone. A running import or export is not covered here, so callers test
// isTransferring() where it matters.
bool GroupStat::refusesWhileRunning()
{
    if (!isRunning && !m_sort->isActive())
        return false;
    Prompt::information(this, QStringLiteral("提示"), waitText);
    return true;
}

void GroupStat::slotOnHeadViewMenu(QPoint pos)
{
    if (isTransferring())
        return;
    QHeaderView *header = tableView->horizontalHeader();
    const int col = header->logicalIndexAt(pos.x());
    // logicalIndexAt gives -1 for a position beyond the last column.
    if (col < 0 || col >= model->columnCount())
        return;
    if (model->rowCount() < 2) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请先拖入表格文件到窗口加载数据"));
        return;
    }
    if (refusesWhileRunning())
        return;

    auto *menu = new QMenu(header);
    // popup() returns at once, so the menu has to outlive this method and deletes itself on
    // closing. The actions run later and therefore hold copies of the column number.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    connect(menu->addAction(QStringLiteral("设为分组列")), &QAction::triggered, this, [this, col] {
        if (groupCols.contains(col))
            return;
        groupCols.append(col);
        // Kept in ascending order, so the order in which columns were picked has no effect on the
        // grouping.
        std::sort(groupCols.begin(), groupCols.end());
        // The rows are no longer in the order of the chosen groups, so the next statistic asks for
        // settings and can sort again.
        info.sorted = false;
        refreshGroupLabel();
    });
    connect(menu->addAction(QStringLiteral("重置分组列")), &QAction::triggered, this, [this] {
        groupCols.clear();
        info.sorted = false;
        refreshGroupLabel();
    });
    const auto addEntry = [this, col](QMenu *target, const Entry &entry) {
        QAction *action = target->addAction(QString::fromUtf8(entry.text));
        action->setToolTip(QString::fromUtf8(entry.tip));
        const StatType type = entry.type;
        const QString text = action->text();
        connect(action, &QAction::triggered, this, [this, type, col, text] { slotOnMenuClicked(type, col, text); });
    };
    for (const Entry &entry : mainEntries)
        addEntry(menu, entry);
    QMenu *more = menu->addMenu(QStringLiteral("更多统计"));
    more->setToolTipsVisible(true);
    for (const Entry &entry : moreEntries)
        addEntry(more, entry);
    connect(menu->addAction(QStringLiteral("删除该列")), &QAction::triggered, this, [this, col] {
        // Tested again here because the table may have changed since the menu opened.
        if (isRunning || col >= model->columnCount())
            return;
        if (Prompt::question(this, QStringLiteral("提示"), QStringLiteral("确定删除第%1列吗？").arg(col + 1),
                             QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
            return;
        QList<int> kept;
        // Group columns right of the deleted one move left by one and the deleted one drops out:
        // {1, 3, 5} without column 3 becomes {1, 4}.
        for (const int column : qAsConst(groupCols)) {
            if (column != col)
                kept.append(column > col ? column - 1 : column);
        }
        groupCols = kept;
        model->removeColumns(col, 1);
        refreshGroupLabel();
    });
    menu->popup(QCursor::pos());
}

// Prepares the result column and then starts the statistic, through the settings dialog or
// directly.
void GroupStat::slotOnMenuClicked(StatType workType, int col, QString actionName)
{
    if (refusesWhileRunning())
        return;
    if (groupCols.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请在界面上方标题栏位置右键设置分组的列"));
        return;
    }
    const QString title = model->headText(col);
    const int insertCol = col + 1;
    model->insertColumns(insertCol, 1);
    model->setHeadText(insertCol, QStringLiteral("【%1】").arg(title) + actionName);
    // A rough width in pixels from the title's length: a source title of 4 characters with an
    // action name of 4 gives 60 + 100 = 160.
    tableView->setColumnWidth(insertCol, 15 * title.size() + 25 * actionName.size());
    // Group columns at or right of the new column have moved by one. With groups {0, 2} and a
    // statistic on column 1, the new column is 2 and the groups become {0, 3}.
    for (int &column : groupCols) {
        if (column >= insertCol)
            ++column;
    }
    // The rows still stand in group order from an earlier statistic, so its settings are used
    // again without asking.
    if (info.sorted) {
        slotOnDialogAccept(info, workType, col, insertCol);
        return;
    }
    auto *dialog = new GroupStatDialog(info, this);
    connect(dialog, &GroupStatDialog::signalOnDialogAccept, this,
            [this, workType, col, insertCol](GroupStatInfo accepted) {
                slotOnDialogAccept(accepted, workType, col, insertCol);
            });
    dialog->exec();
    dialog->deleteLater();
}

// Sorts first when the rows are not yet in group order and launches from the sort's callback,
// otherwise launches at once. info.sorted becomes true only in finish(), so a statistic that fails
// does not count as having sorted the table.
void GroupStat::slotOnDialogAccept(GroupStatInfo accepted, StatType workType, int numCol, int insertCol)
{
    if (refusesWhileRunning() || isTransferring())
        return;
    info = accepted;
    if (!info.sorted && !groupCols.isEmpty()) {
        // One model reset before the task: the worker never touches the shown table. Merged result cells of earlier
        // statistics no longer match the moved rows.
        m_sort->startSort(model, groupCols, [this, workType, numCol, insertCol] {
            tableView->clearSpans();
            launch(workType, numCol, insertCol);
        });
        return;
    }
    launch(workType, numCol, insertCol);
}

void GroupStat::launch(StatType workType, int numCol, int insertCol)
{
    GroupStatTable table;
    table.model = model;
    table.keyColumns = groupCols;
    table.valueColumn = numCol;
    // A join takes the texts the cells show (dates in their format, TRUE and FALSE, ¥ amounts).
    table.shownTexts = workType == StatType::TextJoin;
    // Kept in members because the result arrives later, when the handler connected in startWorker
    // passes them to finish(). The refusal while running keeps a second statistic from overwriting
    // them.
    m_workType = workType;
    m_insertCol = insertCol;
    launchWorker(&GroupStat::signalToGroupStat, &WorkerGroupStat::slotToGroupStat, table, info, workType);
}

// Connects the worker to the page and starts its thread. The worker must be a WorkerGroupStat, as
// launch() asks for, because the cast below does not check it.
void GroupStat::startWorker(Worker *taskWorker, QThread *thread)
{
    m_task = taskWorker;
    m_thread = thread;
    connect(taskWorker, &Worker::workerComplete, progressBar, &QProgressBar::setValue);
    connect(taskWorker, &Worker::workerMessage, labelMessage, &QLabel::setText);
    connect(static_cast<WorkerGroupStat *>(taskWorker), &WorkerGroupStat::groupFinished, this,
            [this](const GroupStatResult &result) { finish(result, m_workType, m_insertCol); });
    connect(taskWorker, &Worker::workerOnError, this, [this](const QString &text) {
        // The task is released before the modal warning opens, so the page is no longer marked as
        // running while the message waits.
        release();
        progressBar->hide();
        refreshGroupLabel();
        Prompt::warning(this, QStringLiteral("提示"), text);
    });
    // Must be set before a result can arrive, since finish() ignores results while it is false.
    isRunning = true;
    labelMessage->clear();
    progressBar->setValue(0);
    progressBar->show();
    // The worker goes as its thread ends: deleted later once the thread has ended, it would never be.
    connect(thread, &QThread::finished, taskWorker, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

// Ends the task and returns only when its thread has ended. The stop request comes first, because
// quit() takes effect only after the worker's current call returns and wait() blocks the page
// until then. The pointers are cleared at the end, so calling it again, as closing and then
// destroying the page does, is harmless.
void GroupStat::release()
{
    if (m_task)
        m_task->stop();
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        m_thread->deleteLater();
    }
    if (m_task)
        m_task->deleteLater();
    m_thread = nullptr;
    m_task = nullptr;
    isRunning = false;
}

// Writes the results into the inserted column, merges them by group if asked, and ends the task.
void GroupStat::finish(const GroupStatResult &result, StatType workType, int insertCol)
{
    // A result that arrives after release() belongs to a task already given up.
    if (!isRunning)
        return;
    // Results are matched to rows by position, so only rows present on both sides are written.
    const int rows = qMin(model->rowCount(), result.results.size());
    if (insertCol >= 0 && insertCol < model->columnCount() && rows > 0) {
        // Written cell by cell without a notice each, then announced once.
        for (int row = 0; row < rows; ++row) {
            model->prefetchRow(row + 8);
            GridCell *cell = model->item(row, insertCol);
            if (!cell)
                continue;
            const QVariant &value = result.results.at(row);
            if (value.userType() == QMetaType::Double && !std::isfinite(value.toDouble())) {
                // A sum past the largest number: the error a suite shows, never a number no reader takes.
                cell->value = QStringLiteral("#NUM!");
                cell->error = true;
            } else if (value.isValid()) {
                // An invalid result leaves the cell as it is.
                cell->value = value;
            }
            // As the other tables show values: numbers to the right, texts to the left; centred between the lines
            // of a merged group.
            if (result.aligned.at(row)) {
                const int kind = cell->value.userType();
                const bool number = !cell->error
                    && (kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong);
                cell->setAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            }
        }
        // The cells were written directly, which the view does not notice, so one signal covers
        // the whole range.
        emit model->dataChanged(model->index(0, insertCol), model->index(rows - 1, insertCol));
        // A rank differs from row to row within a group, so it is not merged. For the others a run
        // from row 4 to row 6 becomes a span of three rows.
        if (info.mergeCells && workType != StatType::Rank) {
            for (const RowTeam &run : result.runs)
                tableView->setSpan(run.first, insertCol, run.last - run.first + 1, 1);
        }
    }
    release();
    progressBar->hide();
    // Further statistics on the same group columns can now skip both dialog and sort.
    info.sorted = true;
    refreshGroupLabel();
    Prompt::information(this, QStringLiteral("提示"), QStringLiteral("完成"));
}

void GroupStat::slotOnPushButtonImportClicked()
{
    if (refusesWhileRunning())
        return;
    groupCols.clear();
    refreshGroupLabel();
    ExcelBaseView::slotOnPushButtonImportClicked();
}

// Cancels a running sort if there is one; otherwise exports the table, with the covered cells of
// merged blocks emptied for the time of a large export.
void GroupStat::slotOnPushButtonExportClicked()
{
    if (m_sort->isActive()) {
        m_sort->cancel();
        return;
    }
    if (refusesWhileRunning())
        return;
    if (isTransferring() || model->rowCount() < WorkerView::styleRowLimit) {
        ExcelBaseView::slotOnPushButtonExportClicked();
        return;
    }
    // A table this large goes into the sheet as plain rows, each saved as it is written, before the merged ranges
    // are set: the merges can no longer empty the cells they cover, as they do in a smaller export. Those cells
    // (a group's result in every row below its first) are emptied for the export and take their values back once
    // it ended, however it ended; nothing on the page changes meanwhile.
    auto covered = std::make_shared<QVector<CoveredCell>>(emptyCoveredCells());
    // The base export may start a TableRun as a child of the page. Comparing the children before
    // and after finds that run and tells it from m_sort, which is already there.
    const QList<TableRun *> before = findChildren<TableRun *>(QString(), Qt::FindDirectChildrenOnly);
    ExcelBaseView::slotOnPushButtonExportClicked();
    for (TableRun *run : findChildren<TableRun *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!before.contains(run) && run->isActive()) {
            connect(run, &TableRun::finished, this, [this, covered] { restoreCoveredCells(*covered); });
            return;
        }
    }
    // No new run is active, so no finished signal will come and the values go back at once.
    restoreCoveredCells(*covered);
}

// Takes the values out of all cells of merged blocks except the top-left one, and returns them
// with pointers to their cells. The pointers must stay valid until restoreCoveredCells has run, so
// the model's cells may not be replaced in between.
QVector<GroupStat::CoveredCell> GroupStat::emptyCoveredCells()
{
    const QList<QRect> spans = viewSpans(tableView, model->rowCount(), model->columnCount());
    qint64 cells = 0;
    // A block of 3 rows by 1 column has 2 covered cells. The sum is 64-bit and is capped by the
    // table's size before it is used to reserve space.
    for (const QRect &span : spans)
        cells += qint64(span.width()) * span.height() - 1;
    QVector<CoveredCell> covered;
    covered.reserve(int(qMin<qint64>(cells, model->rowCount() * qint64(model->columnCount()))));
    for (const QRect &span : spans) {
        for (int row = span.top(); row <= span.bottom(); ++row) {
            for (int column = span.left(); column <= span.right(); ++column) {
                GridCell *cell = row == span.top() && column == span.left() ? nullptr : model->item(row, column);
                if (!cell || !cell->value.isValid())
                    continue;
                // An error mark without a value writes an empty cell: the mark stays.
                covered.append({cell, QVariant()});
                // Swapping moves the value out without a copy and leaves the cell with an invalid,
                // empty value.
                covered.last().value.swap(cell->value);
            }
        }
    }
    return covered;
}

// Swaps each value back into its cell and empties the list, so a second call changes nothing.
void GroupStat::restoreCoveredCells(QVector<CoveredCell> &covered)
{
    for (CoveredCell &held : covered)
        held.cell->value.swap(held.value);
    covered.clear();
}

void GroupStat::slotOnPushButtonClearClicked()
{
    if (refusesWhileRunning())
        return;
    ExcelBaseView::slotOnPushButtonClearClicked();
}

// A drop is refused while a task runs. Otherwise the group columns are reset after the base class
// has handled it, as they were chosen for the table shown before.
void GroupStat::dropEvent(QDropEvent *event)
{
    if (refusesWhileRunning())
        return;
    ExcelBaseView::dropEvent(event);
    groupCols.clear();
    refreshGroupLabel();
}

// Blocks until the worker's current call has returned, so closing can take a moment.
void GroupStat::closeEvent(QCloseEvent *event)
{
    // A statistic in progress is stopped and waited for: its worker never outlives the page's table.
    release();
    ExcelBaseView::closeEvent(event);
}
