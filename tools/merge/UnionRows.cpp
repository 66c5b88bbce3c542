#include "tools/merge/UnionRows.h"

#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "Base/TableRun.h"
#include "workers/KeyNumbers.h"
#include "workers/SeenValues.h"

#include <GridStore.h>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QtMath>
#include <algorithm>
#include <memory>

namespace {

const QString NoColumnText = QStringLiteral("请在左边表格的标题栏使用右键设置需要转换的列");

// Keys compare as values: a number equals a number of the same value, other kinds are compared after conversion
// (a number cell equals its own text form).
bool sameKey(const QVariant &a, const QVariant &b)
{
    return GridStore::variantEqual(a, b) || a.toString() == b.toString();
}

// Whether a key of the first column comes back below another key (the rows of one key do not stand together).
// Each key is asked for once among the keys met before it.
bool keyMetAgain(const GridStore &table, TableRun::Steps &steps)
{
    const int rows = table.rowCount();
    steps.setTotal(rows);
    SeenValues earlier(&SeenValues::withinTableTolerance, false);
    QVariant previous = table.data(0, 0, Qt::EditRole);
    for (int r = 1; r < rows; ++r) {
        if ((r & 0x3FF) == 0 && !steps.at(r))
            return false;
        const QVariant value = table.data(r, 0, Qt::EditRole);
        if (sameKey(value, previous))
            continue;
        if (earlier.contains(value))
            return true;
        earlier.insert(previous);
        previous = value;
    }
    return false;
}

// A conversion on its way from the loader's thread to table 2: the converted table, or the first row whose key is
// empty.
struct Conversion
{
    std::unique_ptr<GridStore> table;
    int emptyKeyRow = -1;
};

// The rows of each key text, in order of first appearance: group g's key is keys.key(g), its rows in table order
// are members[first[g]] .. members[first[g + 1] - 1]. Four bytes a row and a text a group, with no list per group.
struct KeyGroups
{
    KeyNumbers<QString> keys;
    QVector<int> first;
    QVector<int> members;
    int largest = 0;
};

// The key groups of `source`'s first column; false when stopped or at the first empty key (its row in `out`).
bool groupKeys(const GridStore &source, KeyGroups &groups, Conversion &out, TableRun::Steps &steps)
{
    const int rows = source.rowCount();
    QVector<int> groupOfRow(rows);
    for (int r = 0; r < rows; ++r) {
        if ((r & 0x3FF) == 0 && !steps.at(r))
            return false;
        const QString key = source.data(r, 0, Qt::DisplayRole).toString();
        if (key.isEmpty()) {
            out.emptyKeyRow = r;
            return false;
        }
        groupOfRow[r] = groups.keys.number(key, qHash(key));
    }
    // The rows of each group side by side, by counting.
    const int count = groups.keys.count();
    groups.first.fill(0, count + 1);
    for (int g : qAsConst(groupOfRow))
        ++groups.first[g + 1];
    for (int g = 0; g < count; ++g) {
        groups.largest = qMax(groups.largest, groups.first.at(g + 1));
        groups.first[g + 1] += groups.first.at(g);
    }
    groups.members.resize(rows);
    QVector<int> next = groups.first;
    for (int r = 0; r < rows; ++r)
        groups.members[next[groupOfRow.at(r)]++] = r;
    return true;
}

// Equal key texts form one group wherever they stand, in order of first appearance; each group lists its rows in
// table order. The group's row takes the key, the kept columns of its first row, and the marked columns of every
// member side by side.
void convertRows(const GridStore &source, const QString &keyTitle, const QVector<int> &marked,
                 const QVector<int> &kept, Conversion &out, TableRun::Steps &steps)
{
    const int rows = source.rowCount();
    steps.setTotal(qint64(rows) * 2);
    KeyGroups groupsOf;
    if (!groupKeys(source, groupsOf, out, steps))
        return;
    const int largest = qMax(groupsOf.largest, rows > 0 ? 1 : 0);
    const int groups = groupsOf.keys.count();
    const int t = marked.size();
    const int d = kept.size() + 1;
    GridStore &table = *out.table;
    table.setColumnCount(d + t * largest);
    table.setRowCount(groups);
    table.setHeadText(0, keyTitle);
    for (int j = 0; j < kept.size(); ++j)
        table.setHeadText(j + 1, source.headText(kept.at(j)));
    for (int l = 0; l < t * largest; ++l)
        table.setHeadText(d + l, source.headText(marked.at(l % t)) + QString::number(l / t + 1));
    const auto put = [&table, &source](int g, int column, int row, int from) {
        GridCell *cell = table.item(g, column);
        const GridCell *origin = source.item(row, from);
        if (cell && origin) {
            // Shown as table 1 shows it: its font, number format and alignment (numbers to the right) come along.
            cell->value = origin->value;
            cell->setLook(origin->look());
            cell->error = origin->error;
        }
    };
    for (int g = 0; g < groups; ++g) {
        if ((g & 0x3FF) == 0 && !steps.at(qint64(rows) + qint64(g) * rows / qMax(groups, 1)))
            return;
        const int begin = groupsOf.first.at(g);
        const int firstRow = groupsOf.members.at(begin);
        if (GridCell *cell = table.item(g, 0)) {
            // The key is its text, shown in the font of its first row.
            cell->value = groupsOf.keys.key(g);
            if (const GridCell *origin = source.item(firstRow, 0))
                cell->setFont(origin->font());
        }
        for (int j = 0; j < kept.size(); ++j)
            put(g, j + 1, firstRow, kept.at(j));
        for (int m = 0; m < groupsOf.first.at(g + 1) - begin; ++m) {
            for (int l = 0; l < t; ++l)
                put(g, d + m * t + l, groupsOf.members.at(begin + m), marked.at(l));
        }
    }
    steps.at(qint64(rows) * 2);
}

} // namespace

UnionRows::UnionRows(const AppInfo &info, QWidget *parent) : ExcelBaseTwo(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonImport_2->hide();
    pushButtonExport_1->hide();
    pushButtonTodo->setText(QStringLiteral("转换"));
    pushButtonTodo->setIcon(QIcon(QStringLiteral(":/images/button/trans.png")));
    dropLabel1->setText(QStringLiteral("将表格文件拖入左侧区域\n表格的第一行必须是标题行"));
    dropLabel2->clear();
    table2Importable = false;

    QHeaderView *header1 = tableView1->horizontalHeader();
    QHeaderView *header2 = tableView2->horizontalHeader();
    disconnect(header1, &QHeaderView::customContextMenuRequested, nullptr, nullptr);
    disconnect(header2, &QHeaderView::customContextMenuRequested, nullptr, nullptr);
    connect(header1, &QHeaderView::customContextMenuRequested, this, &UnionRows::slotOnHeadView1Menu);
    connect(header2, &QHeaderView::customContextMenuRequested, this,
            [this] { Prompt::information(this, QStringLiteral("提示"), NoColumnText); });

    // A large sheet is filled by the loader after the load returned: the steps after it wait for the end.
    connect(worker, &WorkerView::importFinished, this, [this] {
        if (afterLoadPending) {
            afterLoadPending = false;
            runAfterLoad();
        }
    });
    connect(worker, &Worker::workerOnError, this, [this] { afterLoadPending = false; });
    m_run = new TableRun(worker, pushButtonTodo, progressBar,
                         {pushButtonImport_1, pushButtonExport_2, pushButtonClear, tableView1, tableView2}, this);

    ExcelBaseTwo::getAboutList();
}

UnionRows::~UnionRows()
{
    // A run reading the tables stops before the loader's thread is waited for.
    m_run->cancel();
    transColumns.clear();
    keyGroups.clear();
}

QString UnionRows::transColumnNames() const
{
    QStringList names;
    for (int column : transColumns)
        names.append(model1->headText(column));
    return names.join(QStringLiteral("、"));
}

void UnionRows::sortTransColumns()
{
    std::sort(transColumns.begin(), transColumns.end());
}

void UnionRows::showConfiguredStatus()
{
    labelMessage->setText(QStringLiteral("唯一列：%1；需处理的列：%2").arg(keyTitle, transColumnNames()));
}

void UnionRows::slotOnPushButtonImport_1_Clicked()
{
    ExcelBaseTwo::slotOnPushButtonImport_1_Clicked();
    if (importFailed1)
        return;
    afterLoad();
}

void UnionRows::dropEvent(QDropEvent *event)
{
    // While the loader holds a table or a run reads them, the drop is refused and nothing else happens.
    if (isTransferring() || isBusy())
        return;
    ExcelBaseTwo::dropEvent(event);
    afterLoad();
}

void UnionRows::afterLoad()
{
    if (isTransferring())
        afterLoadPending = true;
    else
        runAfterLoad();
}

void UnionRows::runAfterLoad()
{
    searchRow1 = 0;
    searchRow2 = 0;
    transColumns.clear();
    keyGroups.clear();
    keyTitle = model1->headText(0);
    labelMessage->setText(QStringLiteral("唯一列：%1；设置的转换列：").arg(keyTitle));
    checkKeyOrder();
}

bool UnionRows::isBusy() const
{
    return m_run->isActive();
}

void UnionRows::checkKeyOrder()
{
    if (model1->rowCount() < 2 || model1->columnCount() < 1)
        return;
    auto unsorted = std::make_shared<bool>(false);
    const GridStore *table = model1;
    m_run->start([table, unsorted](TableRun::Steps &steps) {
        *unsorted = keyMetAgain(*table, steps);
    }, [this, unsorted] {
        if (*unsorted)
            askToSort();
    });
}

void UnionRows::askToSort()
{
    const QMessageBox::StandardButton answer = Prompt::choice(
        this, QMessageBox::Question, QStringLiteral("提示"),
        QStringLiteral("表格的第一列没有排序，请先对%1进行排序").arg(keyTitle),
        {{QMessageBox::Ok, QStringLiteral("自动按【") + keyTitle + QStringLiteral("】排序")},
         {QMessageBox::Cancel, QStringLiteral("取消导入，去Excel排序")}},
        QMessageBox::Ok, QStringLiteral("是否只需要按") + keyTitle + QStringLiteral("排序?"));
    if (answer == QMessageBox::Ok) {
        // A click on the header never sorts: the sort is this one, on the loader's thread.
        m_run->startSort(model1, {0});
    } else {
        clearTables();
    }
}

void UnionRows::slotOnHeadView1Menu(QPoint pos)
{
    if (isTransferring() || isBusy() || model1->rowCount() < 1 || model1->columnCount() < 1)
        return;
    QHeaderView *header = tableView1->horizontalHeader();
    const int column = header->logicalIndexAt(pos.x());
    if (column < 1 || column >= model1->columnCount())
        return;
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *mark = menu->addAction(QStringLiteral("转换该列"));
    QAction *unmark = menu->addAction(QStringLiteral("取消转换"));
    QAction *reset = menu->addAction(QStringLiteral("重新设置"));
    menu->addSeparator();
    QAction *remove = menu->addAction(QStringLiteral("删除该列"));
    for (QAction *action : {mark, unmark, reset, remove})
        action->setShortcut(QKeySequence());
    connect(mark, &QAction::triggered, this, [this, column] {
        if (transColumns.contains(column))
            return;
        transColumns.append(column);
        sortTransColumns();
        showConfiguredStatus();
    });
    connect(unmark, &QAction::triggered, this, [this, column] {
        if (transColumns.removeAll(column) > 0)
            showConfiguredStatus();
    });
    connect(reset, &QAction::triggered, this, [this] {
        if (transColumns.isEmpty())
            return;
        transColumns.clear();
        labelMessage->setText(QStringLiteral("唯一列：%1；需处理的列：").arg(keyTitle));
    });
    connect(remove, &QAction::triggered, this, [this, column] {
        if (isTransferring() || column >= model1->columnCount())
            return;
        model1->removeColumns(column, 1);
        QVector<int> kept;
        for (int marked : qAsConst(transColumns)) {
            if (marked != column)
                kept.append(marked > column ? marked - 1 : marked);
        }
        transColumns = kept;
        showConfiguredStatus();
    });
    menu->popup(QCursor::pos());
}

void UnionRows::slotOnPushButtonTodoClicked()
{
    if (isBusy()) {
        m_run->cancel();
        return;
    }
    if (isTransferring())
        return;
    const int rows = model1->rowCount();
    const int columns = model1->columnCount();
    if (rows == 0 || columns == 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请先导入表格"));
        return;
    }
    if (transColumns.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), NoColumnText);
        return;
    }
    QVector<int> kept;
    for (int c = 1; c < columns; ++c) {
        if (!transColumns.contains(c))
            kept.append(c);
    }
    if (columns - transColumns.size() - 1 != kept.size()) {
        Prompt::warning(this, QStringLiteral("错误"), QStringLiteral("其他列计算错误"));
        return;
    }

    auto conversion = std::make_shared<Conversion>();
    conversion->table.reset(new GridStore);
    conversion->table->setCheckable(model2->isCheckable());
    const GridStore *source = model1;
    const QString key = keyTitle;
    const QVector<int> marked = transColumns;
    m_run->start([source, key, marked, kept, conversion](TableRun::Steps &steps) {
        convertRows(*source, key, marked, kept, *conversion, steps);
        // A cancelled table goes here, away from the window's thread.
        if (steps.cancelled())
            conversion->table.reset();
    }, [this, conversion] {
        if (conversion->emptyKeyRow >= 0) {
            Prompt::information(this, QStringLiteral("错误"),
                                QStringLiteral("唯一列(第一列)不能有空值！行号：%1").arg(conversion->emptyKeyRow + 1));
            tableView1->selectRow(conversion->emptyKeyRow);
            return;
        }
        model2->swapContents(*conversion->table);
        splitter->setSizes({10000, 30000});
        fileBaseName2 = fileBaseName1;
        filePath2 = filePath1;
        dropLabel2->hide();
        tableView2->show();
        // The former table goes on the loader's thread, which has nothing else to do now.
        GridStore *former = conversion->table.release();
        QMetaObject::invokeMethod(worker, [former] { delete former; }, Qt::QueuedConnection);
    });
}

void UnionRows::slotOnPushButtonClearClicked()
{
    if (!isBusy())
        ExcelBaseTwo::slotOnPushButtonClearClicked();
}

void UnionRows::clearTables()
{
    keyTitle.clear();
    keyGroups.clear();
    transColumns.clear();
    searchRow1 = 0;
    searchRow2 = 0;
    labelMessage->setText(waitingStatus());
    model1->clear();
    model2->clear();
    tableView1->hide();
    tableView2->hide();
    dropLabel1->show();
    dropLabel2->show();
    emit pageCleared();
}
