#pragma once
// Shared by the GridStore sources.
#include "GridStore.h"

#include <QVector>

#include <memory>
#include <new>

// Brings the cell list of `row` into the cache (its cells stay where they are); a row past the end is ignored.
void prefetchGridList(const QVector<GridRowCells> &rows, int row);

// Brings the cells of `row` into the cache, and the cell list of the row eight further on (see
// GridStore::prefetchRow); `row` must be a row of the list.
void prefetchGridRow(const QVector<GridRowCells> &rows, int row);

// Deletes the cells of rows first .. first + count - 1 (the rows themselves stay, now dangling). Rows lie anywhere in
// memory once sorted, so the cells of the rows ahead are fetched into the cache while a row is destroyed.
void deleteGridRows(const QVector<GridRowCells> &rows, int first, int count);

// Makes the cells of one operation on its thread, where `new GridCell` would: their slots are taken from the blocks
// many at a time, under one lock, instead of one lock per cell. Slots taken and not used are given back when it
// goes. `cells` tells how many cells it is expected to make (it makes as many as asked).
class CellMaker
{
public:
    explicit CellMaker(qint64 cells);
    ~CellMaker();
    CellMaker(const CellMaker &) = delete;
    CellMaker &operator=(const CellMaker &) = delete;

    GridCell *make(bool checkable)
    {
        if (m_next == m_count)
            refill();
        --m_left;
        return ::new (m_slots[m_next++]) GridCell(checkable);
    }

private:
    void refill();

    void *m_slots[64];
    int m_next = 0;
    int m_count = 0;
    qint64 m_left;
};

// Announces that about `cells` cells are made next (by the thread that opens it, while it is open): for many cells
// the memory of their blocks is made ready on a helper thread meanwhile. One is open at a time; a second one opened
// meanwhile does nothing.
class CellRoom
{
public:
    explicit CellRoom(qint64 cells, qint64 heapBytes = 0);
    ~CellRoom();
    CellRoom(const CellRoom &) = delete;
    CellRoom &operator=(const CellRoom &) = delete;

private:
    struct Helper;
    std::unique_ptr<Helper> m_helper;
};
