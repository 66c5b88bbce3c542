#pragma once
// Dynamic arrays spilling when the tools compute them: the formula a file marks as a dynamic array fills a block as
// large as its result from its cell on, the block growing or shrinking with the result; where a cell of the block
// it needs holds something else, the formula gives #SPILL! and fills nothing.
#include <QSet>

namespace Xlsx {
class Workbook;
}

namespace Formula {

// Brings every dynamic array of the workbook whose result changed (or was never stored) to its new block, with the
// results of all its cells. Those that rest on what the evaluator does not know are left as they are. Gives the
// anchors it wrote, as spillAnchor keys: their results are final.
QSet<quint64> spillDynamicArrays(Xlsx::Workbook &workbook);

// A sheet's cell key (row << 16 | column, rows up to 2^20) under the sheet's index, clear of the row's bits.
inline quint64 spillAnchor(int sheetIndex, quint64 cellKey)
{
    return quint64(sheetIndex) << 40 | cellKey;
}

} // namespace Formula
