/*
 * Links between rows of two tables become extra columns on the first table, in two stages that
 * share newColumns. The write-back reads both models and stores values, fonts, formats and
 * alignment there without changing either table. applyTo then inserts the columns and fills their
 * cells. Between the stages the first table must keep its column count, since the insertion point
 * is recorded when the computing starts.
 */
#include "tools/compare/WorkerVlookup1.h"

#include "tools/compare/VLookupMatch.h"
#include "Base/TablePage.h"

#include <GridStore.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QDateTime>
#include <QDebug>

namespace VLookup {

WorkerVlookup1::WorkerVlookup1(QObject *parent) : Worker(parent) {}

// The matching itself lives in compareGroup, which WorkerVlookup2 calls with the same arguments,
// so both kinds of lookup link rows by the same rules.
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
    // The links are arranged by table-1 row once, before the column loop, because each returned
    // column looks up the same matches.
    const QVector<QVector<int>> matches = matchesByRow(*row1_link_row2, rows);
    // Starting from an empty result keeps a second run from appending to the columns of the first.
    newColumns = NewColumns();
    newColumns.firstColumn = model1->columnCount();
    const auto *store2 = qobject_cast<const GridStore *>(model2);
    for (int i = 0; i < n; ++i) {
        const int c2 = vLookupInfo.refCols.at(i);
        newColumns.titles.append(model2->headerData(c2, Qt::Horizontal, Qt::DisplayRole).toString()
                                 + QLatin1Char('-') + refTypeToString(vLookupInfo.refType));
        // The cells of the shown tables are read in place; another model through its item interface.
        const auto valueOf = [model2, store2, c2](int row) {
            if (store2) {
                const GridCell *item = store2->item(row, c2);
                // A missing cell yields an invalid QVariant, so a gap in table 2 reads as empty.
                return item ? item->value : QVariant();
            }
            return model2->index(row, c2).data(Qt::DisplayRole);
        };
        const auto shownOf = [model2, c2](int row) { return TablePage::shownCellText(model2, row, c2); };
        QVector<NewCell> column;
        column.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const qint64 part = qint64(n) * rows;
            // Progress is the finished columns' share rounded down plus the current column's share
            // rounded up, so the last row reaches exactly 100. With n = 3 and rows = 1 the steps
            // are 0 + 34, 33 + 34 and 66 + 34. The 64-bit arithmetic keeps the row count times 100
            // from overflowing, and with no rows the division is never reached.
            updateProgress(int(i * 100 / n + ((qint64(r) + 1) * 100 + part - 1) / part));
            const ReturnedValue returned = returnedValue(matches.at(r), vLookupInfo, valueOf, shownOf);
            // Skipped rows leave no entry, so a position in the column is not a row number;
            // cell.row carries that.
            if (returned.kind == ReturnedValue::NoMatch || returned.kind == ReturnedValue::Unwritten)
                continue;
            column.append(NewCell());
            NewCell &cell = column.last();
            cell.row = r;
            cell.value = returned.value;
            cell.numberFormat = returnedFormat(returned, model2, c2);
            const int kind = cell.value.userType();
            // Only these three types count as numbers. A date, a boolean or a numeric text goes to
            // the left.
            const bool number = kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong;
            cell.alignment = number ? Qt::AlignRight : Qt::AlignLeft;
            if (store2) {
                if (const GridCell *item = store2->item(returned.firstMatch, c2)) {
                    cell.font = item->font();
                    cell.hasFont = true;
                    // Only the vertical bits come from the source cell; the horizontal side was
                    // already chosen by the value's type.
                    cell.alignment |= item->alignment() & Qt::AlignVertical_Mask;
                }
            } else {
                const QVariant font = model2->index(returned.firstMatch, c2).data(Qt::FontRole);
                cell.hasFont = font.canConvert<QFont>();
                if (cell.hasFont)
                    cell.font = font.value<QFont>();
            }
            cell.red = returned.kind == ReturnedValue::CopiedRed;
            // A copied error value stays an error.
            cell.error = returned.error
                || (returned.kind != ReturnedValue::Computed && model2->index(returned.firstMatch, c2)
                                                                   .data(GridStore::ErrorValueRole)
                                                                   .toBool());
        }
        // A column without any filled cell is still appended, which keeps cells and titles
        // parallel for applyTo.
        newColumns.cells.append(column);
    }
    emit workerShowLog(QStringLiteral("任务完成"));
    // Emitted after the last column is stored, so a receiver finds newColumns complete.
    emit workerFinished(QStringLiteral("任务完成"));
    qDebug().noquote() << "WriteBackFinished" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

bool NewColumns::applyTo(QAbstractItemModel *model1) const
{
    const int count = titles.size();
    if (count == 0)
        return true;
    // A different column count means firstColumn no longer marks the end of the table, so the
    // result is refused before anything is inserted.
    if (model1->columnCount() != firstColumn)
        return false;
    if (!model1->insertColumns(firstColumn, count))
        return false;
    auto *store = qobject_cast<GridStore *>(model1);
    for (int k = 0; k < count; ++k) {
        const int column = firstColumn + k;
        model1->setHeaderData(column, Qt::Horizontal, titles.at(k), Qt::EditRole);
        const int rows = model1->rowCount();
        const QBrush red(Qt::red);
        for (const NewCell &cell : this->cells.at(k)) {
            // Rows may have been removed since the computing: with 10 rows left, an entry for row
            // 10 is dropped and the others are still written.
            if (cell.row < 0 || cell.row >= rows)
                continue;
            // The new column is not painted before control returns to the event loop: its cells are written
            // in place, without a notice per cell.
            const Qt::Alignment alignment = (cell.alignment & Qt::AlignVertical_Mask)
                                                ? cell.alignment
                                                : cell.alignment | Qt::AlignVCenter;
            // Another kind of model, or a GridStore without an item at this place, takes the
            // setData route below.
            if (GridCell *item = store ? store->item(cell.row, column) : nullptr) {
                item->value = cell.value;
                item->error = cell.error;
                item->setNumberFormat(cell.numberFormat);
                if (cell.hasFont)
                    item->setFont(cell.font);
                if (cell.red)
                    item->setForeground(red);
                item->setAlignment(alignment);
                continue;
            }
            const QModelIndex index = model1->index(cell.row, column);
            model1->setData(index, cell.value, Qt::EditRole);
            if (cell.error)
                model1->setData(index, true, GridStore::ErrorValueRole);
            if (!cell.numberFormat.isEmpty())
                model1->setData(index, cell.numberFormat, GridStore::NumberFormatRole);
            if (cell.hasFont)
                model1->setData(index, cell.font, Qt::FontRole);
            if (cell.red)
                model1->setData(index, red, Qt::ForegroundRole);
            // The alignment flags are passed as a plain unsigned number, which a QVariant can hold
            // directly.
            model1->setData(index, uint(alignment), Qt::TextAlignmentRole);
        }
    }
    return true;
}

} // namespace VLookup
