#pragma once
// The formula evaluator of both modes: a formula read from a cell is computed as a suite would show it, and a
// formula copied or filled into other cells has its relative references moved. The common functions are known;
// a formula using a function or name the evaluator does not know is still a formula, whose result is left to the
// file's stored one.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Xlsx {
class Workbook;
class Worksheet;
}

namespace Formula {

// The value of a formula (text with or without "=") placed at (row, column) of a sheet: a double, a QString,
// a bool, or an error text such as "#DIV/0!". Invalid when the text is no formula at all (a syntax error).
// `unknown` tells that the result rests on a function or name the evaluator does not know (or on a cell whose result
// is unknown): the value given is then no real result. A reference off the sheet (E0, XFE1) is a syntax error; whole
// columns and rows ("A:A", "1:3") count their used part. `keepStored`: formula cells read on the way give the
// results their file stored unless something they read changed (see cellValue). `depth` is no longer used: formulas
// reading formulas are computed in turn, however long the chain.
QVariant evaluateFormula(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column, int depth = 0,
                         bool *unknown = nullptr, bool keepStored = false);
// Called by a function while computing when what it reads has no known result: the formula's result is unknown.
void noteUnknownResult();
// Whether the text (with or without "=") parses as a formula, known functions or not.
bool isValidFormula(const QString &formula);

// The cell's value: double, QString, bool, an error text, a QDateTime for a date-formatted number (when `dates`),
// invalid for a blank cell. A formula gives, when `keepStored`, the result its file stored unless a cell it reads
// (directly or through other formulas, on any sheet) changed since the workbook was read; a formula without a
// stored result, or whose inputs changed, is computed. Without `keepStored` every formula is computed. A formula
// resting on a function or name the evaluator does not know gives the stored result, or nothing. `depth` is no
// longer used.
QVariant cellValue(const Xlsx::Worksheet *sheet, int row, int column, int depth = 0, bool dates = true,
                   bool keepStored = false);
// Whether `value`, read from the cell, is a formula's missing result rather than a blank.
bool cellLacksResult(const Xlsx::Worksheet *sheet, int row, int column, const QVariant &value);
// The result of the formula cell as a copy by value writes it, in the cell's stored form (a date stays its serial):
// the result its file stored unless what it reads changed, else the one the evaluator computes. False, and `value`
// invalid, when the cell holds a formula without a stored result that the evaluator cannot compute (an unknown
// function, another workbook): the caller keeps the formula or says so, never writes nothing silently. True for a
// cell without a formula.
bool formulaResult(const Xlsx::Worksheet *sheet, int row, int column, QVariant &value);

// A cell of an array formula's block (not its first cell) that stores no value of its own, as files written by
// scripts leave them: true, with `value` the element the evaluator computes for it. False for any other cell, or
// when the element rests on what the evaluator does not know.
bool arrayMemberResult(const Xlsx::Worksheet *sheet, int row, int column, QVariant &value);

// Brings the stored results of the workbook's formulas up to date before a save: every formula whose inputs
// changed since the workbook was read (or that has no stored result) gets its computed result
// (Worksheet::setFormulaResult); every other stored result stays as it is, bit for bit. A formula the evaluator
// cannot compute keeps its stored result and is listed in `notComputed` ("Sheet1!B2: =FORMULA()"). True when the
// workbook must ask to be recalculated on opening: some result could not be brought up to date.
bool refreshResults(Xlsx::Workbook &workbook, QStringList *notComputed = nullptr);

// A circular reference met while computing: the cell keeps the result its file stored, else 0.
struct CircularReference
{
    QString sheet;
    QString cell; // "B2"
    QString formula; // with "="
};
// The circular references met in the workbook since the last call, for the caller to log with its file's name.
QVector<CircularReference> takeCircularReferences(const Xlsx::Workbook &workbook);

// A number as the general format shows it (up to 15 significant digits, no trailing zeros).
QString generalNumberText(double number);
// The serial number of a date, time or date-time (1900 date system).
double dateToSerial(const QVariant &value);
// The date-time of a serial number; times of day (below 1) fall on 1900-01-01, as the Xlsx library reads them.
QVariant serialToDateTime(double serial);

// The formula with its relative cell references moved by rows and columns; a reference moved off the sheet
// becomes "#REF!".
QString shiftFormula(const QString &formula, int rows, int columns);
// The formula of cell (fromRow, fromColumn) pasted transposed at (toRow, toColumn): a reference relative in both
// directions keeps its offset with rows and columns exchanged; a partly or wholly absolute one moves as a plain
// paste moves it.
QString transposeFormula(const QString &formula, int fromRow, int fromColumn, int toRow, int toColumn);
// A formula of the block from (firstRow, firstColumn) to (lastRow, lastColumn) pasted transposed with the block's
// first cell at (top, left): its references to cells of the block (naming no sheet) follow those cells to their
// mirrored places, "$" marks kept; references to other cells, to whole lines or naming a sheet stay as they are.
QString transposeBlockFormula(const QString &formula, int firstRow, int firstColumn, int lastRow, int lastColumn,
                              int top, int left);

} // namespace Formula
