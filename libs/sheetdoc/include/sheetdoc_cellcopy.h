#pragma once
// One stored cell of an open xlsx sheet copied into another worksheet by the rule every normal-mode copy follows, and
// the cells of a shown table written back to a sheet.
#include "sheetdoc_global.h"

class QAbstractItemModel;
class QModelIndex;
class QVariant;
class SheetDoc;

namespace Xlsx {
class Format;
class Worksheet;
} // namespace Xlsx

namespace SheetDocCopy {

// Writes the cell at (row, col) of the open sheet of xlsx document `source` to (toRow, toCol) of `target` with
// `format`: its value of its own kind (a date moved into the target's date system, an error as that error); a
// formula without a stored result as the value the formula evaluator computes, or, when it cannot, as an empty
// cell, with a warning from `source` naming the file, sheet and cell; a blank cell as its format alone. False
// when the target refuses the write.
SHEETDOC_EXPORT bool writeCellCopy(SheetDoc &source, int row, int col, Xlsx::Worksheet *target, int toRow, int toCol,
                                   const Xlsx::Format &format);

// Writes `value`, the value of cell `index` of a shown table, to (row, col) of `target` with `format`: an error value
// its workbook held (the table's error role) as that error, anything else as Worksheet::write takes it.
SHEETDOC_EXPORT bool writeModelValue(Xlsx::Worksheet *target, int row, int col, const QAbstractItemModel *model,
                                     const QModelIndex &index, const QVariant &value, const Xlsx::Format &format);

// Hides the rows and columns of `target` where a cell of the shown table `model` was in a hidden row or column of its
// workbook (the table's hidden-lines role): model row r is sheet row firstRow + r, model column c sheet column c + 1.
SHEETDOC_EXPORT void hideModelLines(Xlsx::Worksheet *target, const QAbstractItemModel *model, int firstRow);

} // namespace SheetDocCopy
