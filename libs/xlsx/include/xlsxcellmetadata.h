#pragma once
// Dynamic arrays: the array formulas a suite marks as spilling (the cell's cm attribute pointing at the dynamic-array
// property in the workbook's metadata part), and the block such a formula fills. The mark and the part are kept as
// read, so a saved workbook still spills in the suites.
#include "xlsx_global.h"

namespace Xlsx {

class CellRange;
class Worksheet;

// Whether the array formula anchored at (row, column) is marked as a dynamic array.
XLSX_EXPORT bool isDynamicArray(const Worksheet &sheet, int row, int column);

// Makes the array formula anchored at (row, column) fill `block` (which starts at the anchor), its text and marks
// kept; the cells leaving the block or joining it are the caller's to write. False where no array formula is
// anchored, or the block does not start there.
XLSX_EXPORT bool setArrayBlock(Worksheet &sheet, int row, int column, const CellRange &block);

} // namespace Xlsx
