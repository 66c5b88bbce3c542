#pragma once
// The plan of a split: what each piece of a sheet holds, as blocks of the source sheet and the cells of the piece
// they land on. The split tools make plans; the drivers (SplitDriver) write them.
#include "workers/WorkBookInfo.h"
#include "workers/RowTeam.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QString>

namespace SplitPlan {

// A block of the source sheet and the cell of the piece its top-left cell lands on.
struct Block
{
    enum Kind { Head, Data, Tail };

    Xlsx::CellRange from;
    int row = 1;
    int column = 1;
    Kind kind = Data;
    QString part;    // its name in the messages: "表头", "数据" or "表尾"
    QString log;     // the log line before it is written, if any
    QString failure; // what ends the task when it cannot be written ("导出(第n组)<part>失败" when empty)
};

// One piece of a sheet: its number (from 1) and its blocks, in the order they are written.
struct Piece
{
    int number = 0;
    QList<Block> blocks;
};

// The piece of a sheet cut into lines (rows, or columns when `columns`): `head` lines from the range's first, the
// data runs one after another, `tail` lines up to its last, each block the whole range across the cut, stacked from
// line 1.
Piece framed(const SheetInfo &sheet, bool columns, int head, int tail, const QList<RowTeam> &data, int number);

} // namespace SplitPlan
