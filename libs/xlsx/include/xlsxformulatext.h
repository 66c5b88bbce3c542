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

// The formula text with the relative rows and columns of its references to its own sheet (those naming no sheet)
// moved one by one: a row through `row`, a column through `column`, as a copy that rearranges lines moves them. Fixed
// ($) parts and references naming a sheet stay; a part moved off the sheet gives "#REF!".
XLSX_EXPORT QString formulaWithLinesMoved(const QString &formula, const std::function<int(int)> &row,
                                          const std::function<int(int)> &column);

} // namespace Xlsx

namespace Xlsx {
// The formula text as a file stores it: the functions later suite versions added carry the prefix the suites
// expect ("_xlfn.", and "_xlfn._xlws." for FILTER and SORT); names already prefixed and texts in quotes stay.
XLSX_EXPORT QString formulaForFile(const QString &formula);
// The formula text as the suites show it: without the file's "_xlfn." and "_xlws." prefixes.
XLSX_EXPORT QString formulaForDisplay(const QString &formula);
} // namespace Xlsx
