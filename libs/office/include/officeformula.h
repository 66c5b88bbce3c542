#pragma once
// What the engine's formula parser accepts, for code that writes formulas into files without the engine: a text
// with or without "=" that parses as a formula (known functions or not).
#include "office_global.h"

#include <QString>
#include <QVariant>

namespace Xlsx {
class Worksheet;
}

namespace Office {

OFFICE_EXPORT bool isValidFormula(const QString &formula);
// What the formula (with or without "=") gives at (row, column) of the sheet, as the file stores a result: a
// number, a bool, a text or an error text; invalid when it rests on a function or name the evaluator does not
// know, or is no formula.
OFFICE_EXPORT QVariant formulaResultAt(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column);

// The result a suite shows for the formula (with or without "=") placed at (row, column) of the sheet: a number,
// a text, a bool or an error text such as "#DIV/0!". Invalid when the text is no formula, or when its result rests
// on a function or name the engine does not know: a file then stores no result for it.
OFFICE_EXPORT QVariant formulaResult(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column);

} // namespace Office
