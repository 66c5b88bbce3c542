#pragma once
// Shared by the GridStore sources.
#include "GridStore.h"

#include <QVector>

#include <memory>

// Brings the cell list of `row` into the cache (its cells stay where they are); a row past the end is ignored.
void prefetchGridList(const QVector<QVector<GridCell *>> &rows, int row);

// Brings the cells of `row` into the cache, and the cell list of the row eight further on (see
// GridStore::prefetchRow); `row` must be a row of the list.
void prefetchGridRow(const QVector<QVector<GridCell *>> &rows, int row);

// Deletes the cells of rows first .. first + count - 1 (the rows themselves stay, now dangling). Rows lie anywhere in
// memory once sorted, so the cells of the rows ahead are fetched into the cache while a row is destroyed.
void deleteGridRows(const QVector<QVector<GridCell *>> &rows, int first, int count);

// Announces that about `cells` cells are made next (by the thread that opens it, while it is open): for many cells
// the memory of their blocks is made ready on a helper thread meanwhile. One is open at a time; a second one opened
// meanwhile does nothing.
class CellRoom
{
public:
    explicit CellRoom(qint64 cells);
    ~CellRoom();
    CellRoom(const CellRoom &) = delete;
    CellRoom &operator=(const CellRoom &) = delete;

private:
    struct Helper;
    std::unique_ptr<Helper> m_helper;
};
