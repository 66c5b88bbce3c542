#pragma once
// What the object carriers of xls and xlsx sheets share about blocks of cells copied in parts.
#include "sheetdoc_xls.h"

#include <xlsxcellrange.h>

#include <QVector>

#include <array>
#include <map>

namespace SheetDocObjects {

// The line (1-based) a line of a sheet as it was read is at after `shifts`, 0 when it was deleted.
int lineAfter(const QVector<SheetDocXls::Source::Shift> &shifts, bool rows, int line);

// Whether `parts` (each inside `area`) leave no cell of `area` out.
bool covers(const Xlsx::CellRange &area, QVector<Xlsx::CellRange> parts);

// Where the cells of one block a chart reads landed in one target sheet, gathered from calls copying parts of the
// sheet into it: the parts moved alike add up until they cover the block. A value split copies each row by a move
// of its own, so a block can have many landings.
struct Gathering {
    struct Landing {
        qint64 copied = 0; // cells of the parts, an overlap counted twice
        QVector<Xlsx::CellRange> parts;
    };
    std::map<std::array<int, 6>, Landing> landings; // by top, left, bottom, right, rows and columns moved
    Xlsx::CellRange landed;                         // valid once every cell landed together

    // Adds what of `area` (the lines the block is on now; invalid when one was deleted) a call copying `range` and
    // moving it by `rowBy` and `columnBy` took.
    void gather(const Xlsx::CellRange &area, const Xlsx::CellRange &range, int rowBy, int columnBy);
};

} // namespace SheetDocObjects
