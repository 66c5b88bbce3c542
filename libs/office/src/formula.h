#pragma once
// Formulas as the engine needs them: a value read from a formula cell is computed, as a suite would show it, and a
// formula copied or filled into other cells has its relative references moved. The common functions are known;
// a formula using a function or name the evaluator does not know is still a formula, whose result is left to the
// file's stored one.
#include "officeformula.h"

#include <QString>
#include <QVariant>

namespace Xlsx {
class Worksheet;
}

namespace Office {

// The value of a formula (text with or without "=") placed at (row, column) of a sheet: a double, a QString,
// a bool, or an error text such as "#DIV/0!". Invalid when the text is no formula at all (a syntax error).
// `depth` bounds formulas that refer to each other. `unknown` tells that the result rests on a function or name the
// evaluator does not know (or on a cell whose result is unknown): the value given is then no real result.
// A reference off the sheet (E0, XFE1) is a syntax error; whole columns and rows ("A:A", "1:3") count their used
// part. `keepStored`: cells read on the way give the results their file stored (see cellValue).
QVariant evaluateFormula(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column, int depth = 0,
                         bool *unknown = nullptr, bool keepStored = false);
// Called while computing a formula when a cell it reads has no known result.
void noteUnknownResult();

// The formula with its relative cell references moved by rows and columns; a reference moved off the sheet
// becomes "#REF!".
QString shiftFormula(const QString &formula, int rows, int columns);
// The formula of cell (fromRow, fromColumn) pasted transposed at (toRow, toColumn): a reference relative in both
// directions keeps its offset with rows and columns exchanged; a partly or wholly absolute one moves as a plain
// paste moves it.
QString transposeFormula(const QString &formula, int fromRow, int fromColumn, int toRow, int toColumn);

} // namespace Office
