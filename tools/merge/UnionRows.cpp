#include "tools/merge/UnionRows.h"

#include "Base/ExcelBaseView.h"
#include "Base/Prompt.h"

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

namespace {

const QString NoColumnText = QStringLiteral("请在左边表格的标题栏使用右键设置需要转换的列");

// Keys compare as values: a number equals a number of the same value, other kinds are compared after conversion
// (a number cell equals its own text form).
bool sameKey(const QVariant &a, const QVariant &b)
{
    return GridStore::variantEqual(a, b) || a.toString() == b.toString();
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

    ExcelBaseTwo::getAboutList();
}

UnionRows::~UnionRows()
{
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

QString UnionRows::cellText(int row, int column) const
{
    return model1->data(row, column, Qt::DisplayRole).toString();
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
    // While the loader holds a table, the drop is refused and nothing else happens.
    if (isTransferring())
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

void UnionRows::checkKeyOrder()
{
    const int rows = model1->rowCount();
    if (rows < 2 || model1->columnCount() < 1)
        return;
    QList<QVariant> runs{model1->data(0, 0, Qt::EditRole)};
    for (int r = 1; r < rows; ++r) {
        const QVariant value = model1->data(r, 0, Qt::EditRole);
        if (sameKey(value, runs.last()))
            continue;
        bool earlier = false;
        for (int i = 0; i + 1 < runs.size() && !earlier; ++i)
            earlier = sameKey(value, runs.at(i));
        if (!earlier) {
            runs.append(value);
            continue;
        }
        const QMessageBox::StandardButton answer = Prompt::choice(
            this, QMessageBox::Question, QStringLiteral("提示"),
            QStringLiteral("表格的第一列没有排序，请先对%1进行排序").arg(keyTitle),
            {{QMessageBox::Ok, QStringLiteral("自动按【") + keyTitle + QStringLiteral("】排序")},
             {QMessageBox::Cancel, QStringLiteral("取消导入，去Excel排序")}},
            QMessageBox::Ok, QStringLiteral("是否只需要按") + keyTitle + QStringLiteral("排序?"));
        if (answer == QMessageBox::Ok) {
            // Sorting is on for this one call only, so a click on the header never sorts.
            tableView1->setSortingEnabled(true);
            tableView1->sortByColumn(0, Qt::AscendingOrder);
            tableView1->setSortingEnabled(false);
        } else {
            slotOnPushButtonClearClicked();
        }
        return;
    }
}

void UnionRows::slotOnHeadView1Menu(QPoint pos)
{
    if (isTransferring() || model1->rowCount() < 1 || model1->columnCount() < 1)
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
    for (int r = 0; r < rows; ++r) {
        if (cellText(r, 0).isEmpty()) {
            Prompt::information(this, QStringLiteral("错误"),
                                QStringLiteral("唯一列(第一列)不能有空值！行号：%1").arg(r + 1));
            tableView1->selectRow(r);
            return;
        }
    }

    model2->clear();
    model2->setRowCount(0);
    model2->setColumnCount(0);

    // Equal key texts form one group wherever they stand, in order of first appearance; each group lists its
    // rows in table order.
    keyGroups.clear();
    QHash<QString, int> groupOf;
    QVector<QVector<int>> members;
    for (int r = 0; r < rows; ++r) {
        const QString key = cellText(r, 0);
        auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            groupOf.insert(key, keyGroups.size());
            keyGroups.append({key, 1});
            members.append(QVector<int>{r});
        } else {
            ++keyGroups[found.value()].second;
            members[found.value()].append(r);
        }
    }
    const int groups = keyGroups.size();
    int largest = 0;
    for (const auto &group : qAsConst(keyGroups))
        largest = qMax(largest, group.second);

    model2->setColumnCount(1);
    model2->setRowCount(groups);
    model2->setHeadText(0, keyTitle);
    for (int g = 0; g < groups; ++g)
        model2->setData(model2->index(g, 0), keyGroups.at(g).first, Qt::EditRole);

    QVector<int> kept;
    for (int c = 1; c < columns; ++c) {
        if (!transColumns.contains(c))
            kept.append(c);
    }
    const int t = transColumns.size();
    const int d = columns - t;
    if (d - 1 != kept.size()) {
        Prompt::warning(this, QStringLiteral("错误"), QStringLiteral("其他列计算错误"));
        keyGroups.clear();
        return;
    }

    model2->setColumnCount(d + t * largest);
    for (int l = 0; l < t * largest; ++l)
        model2->setHeadText(d + l, model1->headText(transColumns.at(l % t)) + QString::number(l / t + 1));
    for (int g = 0; g < groups; ++g) {
        const QVector<int> &rowsOfGroup = members.at(g);
        for (int m = 0; m < rowsOfGroup.size(); ++m) {
            for (int l = 0; l < t; ++l)
                model2->setData(model2->index(g, d + m * t + l),
                                model1->data(rowsOfGroup.at(m), transColumns.at(l), Qt::EditRole), Qt::EditRole);
        }
    }
    for (int j = 0; j < kept.size(); ++j) {
        model2->setHeadText(j + 1, model1->headText(kept.at(j)));
        for (int g = 0; g < groups; ++g)
            model2->setData(model2->index(g, j + 1), model1->data(members.at(g).first(), kept.at(j), Qt::EditRole),
                            Qt::EditRole);
    }

    keyGroups.clear();
    splitter->setSizes({10000, 30000});
    fileBaseName2 = fileBaseName1;
    filePath2 = filePath1;
    dropLabel2->hide();
    tableView2->show();
}

void UnionRows::slotOnPushButtonClearClicked()
{
    if (isTransferring())
        return;
    keyTitle.clear();
    keyGroups.clear();
    transColumns.clear();
    searchRow1 = 0;
    searchRow2 = 0;
    labelMessage->clear();
    model1->clear();
    model2->clear();
    tableView1->hide();
    tableView2->hide();
    dropLabel1->show();
    dropLabel2->show();
}
