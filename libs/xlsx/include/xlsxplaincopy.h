#pragma once
// Copying the cells of a sheet into a new sheet record by record, for the common cells (numbers, texts, booleans,
// formatted blanks): what Worksheet::writeCopy would store for each of them, without a value or a format made per
// cell.
#include "xlsx_global.h"
#include "xlsxcellrange.h"

#include <functional>

namespace Xlsx {

class Format;
class Worksheet;

// A sheet without cells, column formats or rows being streamed into it.
XLSX_EXPORT bool plainCopyTarget(const Worksheet &target);

// Copies the stored cells of `range` in `source` into `target`, `rowShift` rows and `columnShift` columns away.
// `target` must be a sheet plainCopyTarget() accepts. A cell keeps its value as stored: a number (a date moved into
// the target's date system), a boolean, or the plain text of a shared string, which the target's string table
// takes. It gets the format `formatFor` gives for its source position, asked once per source style; a blank cell
// is copied only when that format is valid (or always, with `keepBlanks`), and a cell with an invalid one keeps no
// format. A formula with a
// stored result is copied as that result.
// A row holding any other cell (a formula without a stored result, an error value, a formula's text) is left to
// `otherRow`, called with its source row number in row order, to copy the row its own way (Worksheet::write...).
// False when `target` is not such a sheet (nothing is copied then) or when `otherRow` fails.
XLSX_EXPORT bool copyPlainCells(const Worksheet &source, Worksheet &target, const CellRange &range, int rowShift,
                                int columnShift, const std::function<Format(int row, int column)> &formatFor,
                                const std::function<bool(int row)> &otherRow, bool keepBlanks = false);

// The values paste of a block of common cells (numbers, texts, booleans, blanks; no formula) onto the same cells
// `rowShift` rows and `columnShift` columns away in another sheet: each target cell takes its source's value as
// Worksheet::writeCopy would store it and keeps its format. Only when the target holds exactly those cells and no
// formula among or over them; false otherwise, with nothing changed.
XLSX_EXPORT bool pastePlainValues(const Worksheet &source, Worksheet &target, const CellRange &range, int rowShift,
                                  int columnShift);

} // namespace Xlsx
