#pragma once
// Formulas as the engine needs them: a value read from a formula cell is computed, as a suite would show it, and a
// formula copied or filled into other cells has its relative references moved. The common functions are known;
// an unknown function gives "#NAME?", as in the suites.
#include "officeformula.h"

#include <QString>
#include <QVariant>

namespace Xlsx {
class Worksheet;
}

namespace Office {

// The value of a formula (text with or without "=") placed at (row, column) of a sheet: a double, a QString,
// a bool, or an error text such as "#DIV/0!". Invalid when the text is no formula at all (a syntax error).
// `depth` bounds formulas that refer to each other.
QVariant evaluateFormula(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column, int depth = 0);

// The formula with its relative cell references moved by rows and columns; a reference moved off the sheet
// becomes "#REF!".
QString shiftFormula(const QString &formula, int rows, int columns);
// The formula of cell (fromRow, fromColumn) pasted transposed at (toRow, toColumn): a reference relative in both
// directions keeps its offset with rows and columns exchanged; a partly or wholly absolute one moves as a plain
// paste moves it.
QString transposeFormula(const QString &formula, int fromRow, int fromColumn, int toRow, int toColumn);

} // namespace Office
