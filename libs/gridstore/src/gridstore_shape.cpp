#include "GridStore.h"
#include "gridstore_rows.h"

#include <algorithm>
#include <limits>

namespace {

// About the heap memory `count` new rows of `columns` cells take beside their cells: the row lists, with the
// allocator's own word, and the table's list of rows growing by them.
qint64 newRowsBytes(int count, int columns)
{
    const qint64 list = (qint64(sizeof(qint64)) + qint64(sizeof(GridCell *)) * columns + 8 + 15) / 16 * 16;
    return qint64(count) * (list + qint64(sizeof(GridRowCells)));
}

} // namespace

void GridStore::setRowCount(int count)
{
    announceGathered();
    const int current = rows.size();
    if (count < 0 || count == current || header.isEmpty())
        return;
    if (count == 0) {
        beginResetModel();
        deleteGridRows(rows, 0, current);
        rows.clear();
        endResetModel();
    } else if (count > current) {
        beginInsertRows(QModelIndex(), current, count - 1);
        const CellRoom room(qint64(count - current) * header.size(), newRowsBytes(count - current, header.size()));
        CellMaker maker(qint64(count - current) * header.size());
        rows.reserve(count);
        while (rows.size() < count)
            rows.append(newRow(maker));
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), count, current - 1);
        deleteGridRows(rows, count, current - count);
        rows.resize(count);
        endRemoveRows();
    }
}

void GridStore::setRowCountUnmade(int count)
{
    const int current = rows.size();
    if (count <= current || header.isEmpty()) {
        setRowCount(count);
        return;
    }
    announceGathered();
    beginInsertRows(QModelIndex(), current, count - 1);
    rows.resize(count); // empty lists take no memory of their own
    endInsertRows();
}

void GridStore::makeRows(int first, int count)
{
    first = qMax(first, 0);
    const int end = int(qMin<qint64>(qint64(first) + qMax(count, 0), rows.size()));
    qint64 unmade = 0;
    for (int r = first; r < end; ++r)
        unmade += rows.at(r).isEmpty() ? 1 : 0;
    if (unmade == 0 || header.isEmpty())
        return;
    // Cells only: the row lists are cut from memory freed before, wherever the allocator finds it.
    const CellRoom room(unmade * header.size());
    CellMaker maker(unmade * header.size());
    for (int r = first; r < end; ++r) {
        if (rows.at(r).isEmpty())
            rows[r] = newRow(maker);
    }
}

void GridStore::squeezeTexts(int first, int count)
{
    first = qMax(first, 0);
    const int end = int(qMin<qint64>(qint64(first) + qMax(count, 0), rows.size()));
    for (int r = first; r < end; ++r) {
        if (r + 8 < end)
            prefetchGridRow(rows, r + 8);
        for (GridCell *cell : qAsConst(rows.at(r))) {
            if (cell->value.userType() != QMetaType::QString)
                continue;
            // In place: a text never leaves its variant here, so its type stays what it was.
            auto *text = static_cast<QString *>(cell->value.data());
            if (text->isDetached() && text->capacity() > text->size())
                *text = QString(text->constData(), text->size());
        }
    }
}

void GridStore::setColumnCount(int count)
{
    announceGathered();
    const int current = header.size();
    if (count < 0 || count == current)
        return;
    if (count == 0) {
        clear();
    } else if (count < current) {
        beginRemoveColumns(QModelIndex(), count, current - 1);
        header.erase(header.begin() + count, header.end());
        for (Row &row : rows) {
            if (row.size() <= count)
                continue;
            qDeleteAll(row.begin() + count, row.end());
            row.resize(count);
        }
        endRemoveColumns();
    } else {
        beginInsertColumns(QModelIndex(), current, count - 1);
        header.reserve(count);
        while (header.size() < count)
            header.append(QString());
        CellMaker maker(qint64(rows.size()) * (count - current));
        for (Row &row : rows) {
            const int made = row.size();
            if (made >= count)
                continue;
            row.resize(count);
            for (int c = made; c < count; ++c)
                row[c] = maker.make(checkable);
        }
        endInsertColumns();
    }
}

bool GridStore::insertRows(int row, int count, const QModelIndex &parent)
{
    announceGathered();
    if (row < 0 || count < 1 || row > rows.size() || header.isEmpty() || parent.isValid())
        return false;
    beginInsertRows(parent, row, row + count - 1);
    const CellRoom room(qint64(count) * header.size(), newRowsBytes(count, header.size()));
    rows.insert(row, count, Row());
    CellMaker maker(qint64(count) * header.size());
    for (int r = row; r < row + count; ++r)
        rows[r] = newRow(maker);
    endInsertRows();
    return true;
}

bool GridStore::insertColumns(int column, int count, const QModelIndex &parent)
{
    announceGathered();
    if (column < 0 || count < 1 || column > header.size() || parent.isValid())
        return false;
    beginInsertColumns(parent, column, column + count - 1);
    // New columns are numbered from 1 within the inserted block, wherever it lies.
    for (int i = 0; i < count; ++i)
        header.insert(column + i, QString::number(i + 1));
    const CellRoom room(qint64(rows.size()) * count);
    CellMaker maker(qint64(rows.size()) * count);
    for (int r = 0; r < rows.size(); ++r) {
        prefetchGridList(rows, r + 8);
        Row &row = rows[r];
        row.insertNulls(column, count);
        for (int c = column; c < column + count; ++c)
            row[c] = maker.make(checkable);
    }
    endInsertColumns();
    return true;
}

bool GridStore::insertColumnWith(int column, const std::function<void(int row, GridCell &cell)> &fill)
{
    announceGathered();
    if (column < 0 || column > header.size())
        return false;
    beginInsertColumns(QModelIndex(), column, column);
    header.insert(column, QStringLiteral("1"));
    const CellRoom room(rows.size());
    CellMaker maker(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        prefetchGridList(rows, r + 8);
        GridCell *cell = maker.make(checkable);
        rows[r].insertNulls(column, 1);
        rows[r][column] = cell;
        fill(r, *cell);
    }
    endInsertColumns();
    return true;
}

bool GridStore::removeRows(int row, int count, const QModelIndex &parent)
{
    announceGathered();
    if (row < 0 || count < 1 || row + count > rows.size() || parent.isValid())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    deleteGridRows(rows, row, count);
    rows.remove(row, count);
    endRemoveRows();
    return true;
}

bool GridStore::removeColumns(int column, int count, const QModelIndex &parent)
{
    announceGathered();
    if (column < 0 || count < 1 || column + count > header.size() || parent.isValid())
        return false;
    beginRemoveColumns(parent, column, column + count - 1);
    header.erase(header.begin() + column, header.begin() + column + count);
    for (Row &row : rows) {
        qDeleteAll(row.begin() + column, row.begin() + column + count);
        row.remove(column, count);
    }
    endRemoveColumns();
    // Rows cannot exist without columns. Their removal is announced as well, so that views and
    // proxies do not keep rows the model no longer has.
    if (header.isEmpty() && !rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
        rows.clear();
        endRemoveRows();
    }
    return true;
}

namespace {

// Checks shared by moveRows and moveColumns. Returns false when the move is refused; sets noChange
// when the destination lies inside the block, which is accepted without any change.
bool acceptMove(const QModelIndex &sourceParent, int first, int last, const QModelIndex &destinationParent,
                int destination, int count, bool *noChange)
{
    *noChange = false;
    if (sourceParent != QModelIndex() || destinationParent != QModelIndex())
        return false;
    if (first < 0 || last < first || last >= count || destination < 0 || destination >= count)
        return false;
    *noChange = destination >= first && destination <= last;
    return true;
}

// The pairs of positions that a move exchanges, in turn. Moving down, every block row trades places
// with the destination; moving up, the block trades places with the run of its length at the destination.
QVector<QPair<int, int>> moveExchanges(int first, int last, int destination)
{
    QVector<QPair<int, int>> pairs;
    for (int i = first; i <= last; ++i)
        pairs.append(destination > last ? qMakePair(i, destination) : qMakePair(i, destination + (i - first)));
    return pairs;
}

} // namespace

bool GridStore::moveRows(const QModelIndex &sourceParent, int first, int last, const QModelIndex &destinationParent,
                         int destination)
{
    bool noChange = false;
    if (!acceptMove(sourceParent, first, last, destinationParent, destination, rows.size(), &noChange))
        return false;
    if (!noChange) {
        for (const auto &pair : moveExchanges(first, last, destination))
            exchangeRows(pair.first, pair.second);
    }
    return true;
}

bool GridStore::moveColumns(const QModelIndex &sourceParent, int first, int last,
                            const QModelIndex &destinationParent, int destination)
{
    bool noChange = false;
    if (!acceptMove(sourceParent, first, last, destinationParent, destination, header.size(), &noChange))
        return false;
    if (!noChange) {
        for (const auto &pair : moveExchanges(first, last, destination))
            exchangeColumns(pair.first, pair.second);
    }
    return true;
}

// An exchange of two rows told to views as what it is: the lower row's partner moves up to its place,
// then the lower row moves down to the partner's old place. A single move notification for a whole
// block would describe a shift, not an exchange, and views would show rows that are not there.
void GridStore::exchangeRows(int a, int b)
{
    announceGathered();
    if (a == b)
        return;
    const int low = qMin(a, b);
    const int high = qMax(a, b);
    beginMoveRows(QModelIndex(), high, high, QModelIndex(), low);
    rows.move(high, low);
    endMoveRows();
    if (high - low > 1) {
        beginMoveRows(QModelIndex(), low + 1, low + 1, QModelIndex(), high + 1);
        rows.move(low + 1, high);
        endMoveRows();
    }
}

void GridStore::exchangeColumns(int a, int b)
{
    announceGathered();
    if (a == b)
        return;
    const int low = qMin(a, b);
    const int high = qMax(a, b);
    beginMoveColumns(QModelIndex(), high, high, QModelIndex(), low);
    header.move(high, low);
    for (Row &row : rows)
        row.move(high, low);
    endMoveColumns();
    if (high - low > 1) {
        beginMoveColumns(QModelIndex(), low + 1, low + 1, QModelIndex(), high + 1);
        header.move(low + 1, high);
        for (Row &row : rows)
            row.move(low + 1, high);
        endMoveColumns();
    }
}

void GridStore::appendRow(const QList<QVariant> &values)
{
    announceGathered();
    if (values.isEmpty() || header.isEmpty())
        return;
    if (values.size() > header.size())
        setColumnCount(values.size());
    CellMaker maker(header.size());
    Row row = newRow(maker);
    for (int i = 0; i < values.size(); ++i)
        row.at(i)->value = values.at(i);
    const int position = rows.size();
    beginInsertRows(QModelIndex(), position, position);
    rows.append(std::move(row));
    endInsertRows();
}

void GridStore::swapRowItems(int a, int b)
{
    announceGathered();
    if (a < 0 || b < 0 || a == b || a >= rows.size() || b >= rows.size())
        return;
    rows[a].swap(rows[b]);
    emit dataChanged(index(qMin(a, b), 0), index(qMax(a, b), header.size() - 1),
                     {Qt::DisplayRole, Qt::CheckStateRole, Qt::TextAlignmentRole});
}

bool GridStore::repeatRows(const QVector<int> &counts, const std::function<bool(int row)> &goOn,
                                      const std::function<void(const QVector<GridCell *> &cells, int source, int copy)> &fill)
{
    const int count = rows.size();
    if (counts.size() != count)
        return false;
    qint64 total = 0;
    qint64 copies = 0;
    for (int r = 0; r < count; ++r) {
        total += qMax(1, counts.at(r));
        copies += qint64(qMax(1, counts.at(r)) - 1) * rows.at(r).size();
    }
    if (total > std::numeric_limits<int>::max() / 2)
        return false;
    announceGathered();
    QVector<Row> grown;
    grown.reserve(int(total));
    // Each copy's cells as `fill` takes them, in one list kept for every copy.
    QVector<GridCell *> handed;
    const auto undo = [&](int reached) {
        // The rows taken go back to their places; the copies made of them go.
        int at = 0;
        for (int r = 0; r < reached; ++r) {
            const int made = qMax(1, counts.at(r));
            rows[r] = std::move(grown[at]);
            for (int k = 1; k < made; ++k)
                qDeleteAll(grown.at(at + k));
            at += made;
        }
    };
    {
        CellMaker maker(copies);
        for (int r = 0; r < count; ++r) {
            if ((r & 0x3FF) == 0 && goOn && !goOn(r)) {
                undo(r);
                return false;
            }
            const int made = qMax(1, counts.at(r));
            const int first = grown.size();
            grown.append(std::move(rows[r]));
            for (int k = 1; k < made; ++k) {
                const Row &source = grown.at(first);
                Row copy(source.size());
                for (int c = 0; c < source.size(); ++c) {
                    GridCell *twin = maker.make(checkable);
                    *twin = *source.at(c);
                    copy[c] = twin;
                }
                if (fill) {
                    handed.resize(copy.size());
                    std::copy(copy.begin(), copy.end(), handed.begin());
                    fill(handed, r, k);
                }
                grown.append(std::move(copy));
            }
        }
    }
    beginResetModel();
    rows.swap(grown);
    endResetModel();
    return true;
}
