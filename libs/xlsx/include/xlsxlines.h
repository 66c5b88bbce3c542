#pragma once
// Inserting and deleting whole rows and columns of a work sheet as the suites do: cells with their formats, sizes,
// hidden lines and merged ranges move, and so do the references to them in formulas on every sheet, defined names,
// chart series, conditional formats, data validations, hyperlinks, the autofilter, tables and the anchors of
// pictures, charts and notes. A reference into deleted cells becomes #REF!; a merge or block a deletion cuts through
// shrinks, one an insertion falls inside grows. An insertion that would push a filled cell past the sheet's last row
// or column is refused and changes nothing.
#include "xlsx_global.h"

#include <utility>
#include <vector>

namespace Xlsx {

class Worksheet;

// Whose formats the inserted lines take: the line before them (above or left), the line after them, or none.
enum class FormatOrigin { None, Previous, Next };

XLSX_EXPORT bool insertRows(Worksheet *sheet, int row, int count, FormatOrigin origin = FormatOrigin::Previous);
XLSX_EXPORT bool removeRows(Worksheet *sheet, int row, int count);
XLSX_EXPORT bool insertColumns(Worksheet *sheet, int column, int count,
                               FormatOrigin origin = FormatOrigin::Previous);
XLSX_EXPORT bool removeColumns(Worksheet *sheet, int column, int count);
// Several blocks of rows (columns) deleted at once, each given by its first line and count, in any order; blocks
// that overlap or touch count as one. The same as deleting them one by one from the last, with every formula and
// element of the workbook moved once. False, changing nothing, when a block is empty or starts past the sheet.
XLSX_EXPORT bool removeRows(Worksheet *sheet, const std::vector<std::pair<int, int>> &blocks);
XLSX_EXPORT bool removeColumns(Worksheet *sheet, const std::vector<std::pair<int, int>> &blocks);

} // namespace Xlsx
