#pragma once
// One stored cell of an open xlsx sheet copied into another worksheet by the rule every normal-mode copy follows.
#include "sheetdoc_global.h"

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

} // namespace SheetDocCopy
