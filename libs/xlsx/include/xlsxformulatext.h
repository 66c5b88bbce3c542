#pragma once
// A cell's own formula text, shared formulas included.
#include "xlsx_global.h"

#include <QString>

#include <functional>

namespace Xlsx {

class Worksheet;

// The cell's formula text (without "="): for a member of a shared formula, which stores no text, the group's
// formula moved from its anchor to the cell, as the suites read it. Empty without a formula.
XLSX_EXPORT QString formulaTextAt(const Worksheet *sheet, int row, int column);
// The formula text with its references to sheet `oldName` (quoted or not) naming `newName` instead, as a rename
// rewrites them; references into other workbooks are left alone. With `newName` empty they name no sheet.
XLSX_EXPORT QString formulaWithSheetRenamed(const QString &formula, const QString &oldName, const QString &newName);

// How a copy that rearranges lines moves one line of a reference: its new number, told whether the reference fixes
// it with "$".
using LineMove = std::function<int(int line, bool fixed)>;

// The formula text with the rows and columns of its references to its own sheet (those naming no sheet) moved one by
// one: a row through `row`, a column through `column`, as a copy that rearranges lines moves them; "$" marks stay as
// written. A block runs from the lowest to the highest new place of its lines; `apart`, when given, is set when the
// lines of a block no longer lie together, so that the block now takes in lines it did not. References naming a sheet
// stay; a part moved off the sheet gives "#REF!".
XLSX_EXPORT QString formulaWithLinesMoved(const QString &formula, const LineMove &row, const LineMove &column,
                                          bool *apart = nullptr);

} // namespace Xlsx

namespace Xlsx {
// The formula text as a file stores it: the functions later suite versions added carry the prefix the suites
// expect ("_xlfn.", and "_xlfn._xlws." for FILTER and SORT); names already prefixed and texts in quotes stay.
XLSX_EXPORT QString formulaForFile(const QString &formula);
// The formula text as the suites show it: without the file's "_xlfn." and "_xlws." prefixes.
XLSX_EXPORT QString formulaForDisplay(const QString &formula);
} // namespace Xlsx
