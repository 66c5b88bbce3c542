#pragma once
// Shared by the GridStore sources.
#include "GridStore.h"

#include <QVector>

// Brings the cell list of `row` into the cache (its cells stay where they are); a row past the end is ignored.
void prefetchGridList(const QVector<QVector<GridCell *>> &rows, int row);

// Brings the cells of `row` into the cache, and the cell list of the row eight further on (see
// GridStore::prefetchRow); `row` must be a row of the list.
void prefetchGridRow(const QVector<QVector<GridCell *>> &rows, int row);

// Deletes the cells of rows first .. first + count - 1 (the rows themselves stay, now dangling). Rows lie anywhere in
// memory once sorted, so the cells of the rows ahead are fetched into the cache while a row is destroyed.
void deleteGridRows(const QVector<QVector<GridCell *>> &rows, int first, int count);
