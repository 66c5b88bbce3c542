/*
 * Lays out one piece of a cut sheet: head, data runs and tail become blocks spanning the range
 * across the cut, placed one after another along it.
 */
#include "tools/split/SplitPlan.h"

namespace SplitPlan {

Piece framed(const SheetInfo &sheet, bool columns, int head, int tail, const QList<RowTeam> &data, int number)
{
    const int first = columns ? sheet.firstCol : sheet.firstRow;
    const int last = columns ? sheet.lastCol : sheet.lastRow;
    Piece piece;
    piece.number = number;
    int at = 1;
    const auto add = [&](int from, int to, Block::Kind kind, const QString &part) {
        Block block;
        block.from = columns ? Xlsx::CellRange(sheet.firstRow, from, sheet.lastRow, to)
                             : Xlsx::CellRange(from, sheet.firstCol, to, sheet.lastCol);
        block.row = columns ? 1 : at;
        block.column = columns ? at : 1;
        block.kind = kind;
        block.part = part;
        piece.blocks.append(block);
        at += to - from + 1;
    };
    if (head > 0)
        add(first, first + head - 1, Block::Head, QStringLiteral("表头"));
    for (const RowTeam &run : data)
        add(run.first, run.last, Block::Data, QStringLiteral("数据"));
    if (tail > 0)
        add(last - tail + 1, last, Block::Tail, QStringLiteral("表尾"));
    return piece;
}

} // namespace SplitPlan
