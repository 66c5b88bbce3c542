#pragma once
// What changed in a workbook since it was read, and the block of a sheet that holds data: what the formula
// evaluator needs to keep the results a file stored for every formula whose inputs nothing changed, and to read
// ranges without walking rows that hold nothing.
#include "xlsx_global.h"
#include "xlsxcellrange.h"

#include <QVector>

namespace Xlsx {

class Workbook;
class Worksheet;

// Counts every change of a cell's value or formula, of rows or columns inserted, deleted or moved, and of sheets
// added, removed, renamed or moved, in any sheet of the workbook; changes of formats, sizes and hidden lines do not
// count, nor do formula results set with Worksheet::setFormulaResult. 0 for a workbook nothing changed since it was
// read or made; it never goes back (see clearChanges).
XLSX_EXPORT quint64 changeCount(const Workbook &workbook);
// The blocks of the sheet whose cells changed since the workbook was read: written, cleared, or moved by inserted
// or deleted lines (everything from the first moved line to the sheet's end). Few blocks: close changes are joined
// into blocks that cover them, so a block may cover cells that did not change. Empty when nothing changed.
XLSX_EXPORT QVector<CellRange> changedBlocks(const Worksheet &sheet);
// One change of cells: the sheet's position in the workbook and the block written or cleared.
struct CellChange {
    int sheet = 0;
    CellRange block;
};
// The changes of cells after change number `since` (a changeCount), in the order they were made. False when they
// are no longer all known or when one of them moved cells (lines inserted or deleted, sheets added, removed, renamed
// or moved): whatever was kept about the workbook's cells must then be found anew.
XLSX_EXPORT bool changesSince(const Workbook &workbook, quint64 since, QVector<CellChange> &changes);
// Sheets were added, removed, renamed or moved since the workbook was read (3-D references and INDIRECT then read
// other cells).
XLSX_EXPORT bool sheetsChanged(const Workbook &workbook);
// Forgets the changes: what the workbook holds now counts as read (after its formulas' results were brought up
// to date and saved). The count goes on from where it was, so that nothing kept against a count is taken for
// current after later changes bring the count back to it.
XLSX_EXPORT void clearChanges(Workbook &workbook);
// The cells of `block` count as read again: a copy wrote them with the results that stand in the workbook it came
// from, which nothing since made stale. Changes of the sheet outside the block stay. Whatever was kept about the
// workbook's cells must be found anew (it counts as a change that moved cells).
XLSX_EXPORT void forgetChanges(Worksheet &sheet, const CellRange &block);

// The block from A1 to the last row and the last column that hold a value or a formula (cells holding only a
// format do not count); invalid for a sheet without any. Known without walking the rows: kept up to date as
// cells change.
XLSX_EXPORT CellRange dataExtent(const Worksheet &sheet);

} // namespace Xlsx
