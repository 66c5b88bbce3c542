#pragma once
// Cell reads and writes as the office suites do them, over an Xlsx work sheet: values of formula cells are
// computed, dates come back as dates, text written into a cell that is not formatted as text becomes a number
// when it reads as one, and a cell's format can change without touching its content.
#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>

namespace Xlsx {
class Worksheet;
class Format;
} // namespace Xlsx

namespace Office {

// The cell's value: double, QString, bool, an error text, a QDateTime for a date-formatted number (when `dates`),
// invalid for a blank cell. `depth` counts formulas computing one another. A formula gives the result the file
// stored when `keepStored` (nothing in its workbook has changed since it was read) and it has one; else it is
// computed. A formula resting on a function the engine does not know gives the stored result, or nothing.
QVariant cellValue(const Xlsx::Worksheet *sheet, int row, int column, int depth = 0, bool dates = true,
                   bool keepStored = false);
// Whether `value`, read from the cell, is a formula's missing result rather than a blank.
bool cellLacksResult(const Xlsx::Worksheet *sheet, int row, int column, const QVariant &value);
// What the cell shows ("" for a blank one).
QString cellText(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored = false);
// The cell's formula with its "=", or its constant as text when it has none.
QString cellFormula(const Xlsx::Worksheet *sheet, int row, int column);

// Writes a value keeping the cell's format. A text that reads as a number is stored as that number unless the cell
// is formatted as text ("@"); an invalid value blanks the cell.
bool writeCellValue(Xlsx::Worksheet *sheet, int row, int column, const QVariant &value);
// Writes a formula (with "=") keeping the format; the value it computes is stored with it (none when it uses a
// function the engine does not know). `checked`: the caller has found the text a valid formula already.
bool writeCellFormula(Xlsx::Worksheet *sheet, int row, int column, const QString &formula, bool checked = false);
// Changes the cell's format through `change`, keeping its value or formula.
bool changeCellFormat(Xlsx::Worksheet *sheet, int row, int column, const std::function<void(Xlsx::Format &)> &change);

// A colour argument: a QColor, or the suites' colour number 0xBBGGRR.
bool colorFromVariant(const QVariant &value, QColor &color);
// The suites' colour number of a colour.
double colorNumber(const QColor &color);

// A number as the general format shows it (up to 15 significant digits, no trailing zeros).
QString generalNumberText(double number);
// The serial number of a date, time or date-time (1900 date system).
double dateToSerial(const QVariant &value);
// The date-time of a serial number; times of day (below 1) fall on 1900-01-01, as the Xlsx library reads them.
QVariant serialToDateTime(double serial);

} // namespace Office
