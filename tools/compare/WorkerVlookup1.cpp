#include "tools/compare/WorkerVlookup1.h"

#include "tools/compare/VLookupMatch.h"

#include <GridStore.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QDateTime>
#include <QDebug>

namespace VLookup {

WorkerVlookup1::WorkerVlookup1(QObject *parent) : Worker(parent) {}

void WorkerVlookup1::slotToCompare(QAbstractItemModel *model1, QAbstractItemModel *model2, int firstRow, int lastRow,
                                   VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *link_team,
                                   QList<int> *m_table2_rows)
{
    compareGroup(this, model1, model2, firstRow, lastRow, vLookupInfo, link_team, m_table2_rows);
}

void WorkerVlookup1::slotToWriteBack(QAbstractItemModel *model1, QAbstractItemModel *model2,
                                     VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *row1_link_row2)
{
    qDebug().noquote() << "WriteBackStart" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs)
                       << QStringLiteral("关联次数") << row1_link_row2->size();
    const int n = vLookupInfo.refCols.size();
    const int rows = model1->rowCount();
    const QVector<QVector<int>> matches = matchesByRow(*row1_link_row2, rows);
    newColumns = NewColumns();
    newColumns.firstColumn = model1->columnCount();
    for (int i = 0; i < n; ++i) {
        const int c2 = vLookupInfo.refCols.at(i);
        newColumns.titles.append(model2->headerData(c2, Qt::Horizontal, Qt::DisplayRole).toString()
                                 + QLatin1Char('-') + refTypeToString(vLookupInfo.refType));
        const auto valueOf = [model2, c2](int row) { return model2->index(row, c2).data(Qt::DisplayRole); };
        QVector<NewCell> column(rows);
        for (int r = 0; r < rows; ++r) {
            const qint64 part = qint64(n) * rows;
            updateProgress(int(i * 100 / n + ((qint64(r) + 1) * 100 + part - 1) / part));
            const ReturnedValue returned = returnedValue(matches.at(r), vLookupInfo, valueOf);
            if (returned.kind == ReturnedValue::NoMatch || returned.kind == ReturnedValue::Unwritten)
                continue;
            NewCell &cell = column[r];
            cell.filled = true;
            cell.value = returned.value;
            cell.font = model2->index(returned.firstMatch, c2).data(Qt::FontRole);
            cell.red = returned.kind == ReturnedValue::CopiedRed;
        }
        newColumns.cells.append(column);
    }
    emit workerShowLog(QStringLiteral("任务完成"));
    emit workerFinished(QStringLiteral("任务完成"));
    qDebug().noquote() << "WriteBackFinished" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

bool NewColumns::applyTo(QAbstractItemModel *model1) const
{
    const int count = titles.size();
    if (count == 0)
        return true;
    if (model1->columnCount() != firstColumn)
        return false;
    if (!model1->insertColumns(firstColumn, count))
        return false;
    auto *store = qobject_cast<GridStore *>(model1);
    for (int k = 0; k < count; ++k) {
        const int column = firstColumn + k;
        model1->setHeaderData(column, Qt::Horizontal, titles.at(k), Qt::EditRole);
        const QVector<NewCell> &cells = this->cells.at(k);
        for (int r = 0; r < cells.size() && r < model1->rowCount(); ++r) {
            const NewCell &cell = cells.at(r);
            if (!cell.filled)
                continue;
            // The new column is not painted before control returns to the event loop: its cells are written
            // in place, without a notice per cell.
            if (GridCell *item = store ? store->item(r, column) : nullptr) {
                item->value = cell.value;
                if (cell.font.canConvert<QFont>())
                    item->font = cell.font.value<QFont>();
                if (cell.red)
                    item->foreground = QBrush(Qt::red);
                continue;
            }
            const QModelIndex index = model1->index(r, column);
            model1->setData(index, cell.value, Qt::EditRole);
            model1->setData(index, cell.font, Qt::FontRole);
            if (cell.red)
                model1->setData(index, QBrush(Qt::red), Qt::ForegroundRole);
        }
    }
    return true;
}

} // namespace VLookup
