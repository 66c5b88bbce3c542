#pragma once
// Cell reads and writes as the office suites do them, over an Xlsx work sheet: values of formula cells are
// computed, dates come back as dates, text written into a cell that is not formatted as text becomes a number
// when it reads as one, and a cell's format can change without touching its content.
#include <formulaevaluator.h>
#include <xlsxnumberformat.h>

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>

namespace Xlsx {
class Worksheet;
class Format;
} // namespace Xlsx

namespace Office {

using Formula::cellLacksResult;
using Formula::cellValue;

// What the cell shows ("" for a blank one): its value through its number format, as "Text" reads it, csv saves
// write it and pages print it.
QString cellText(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored = false);
// The same text with the colour its number format's section names (invalid when none), for drawing.
Xlsx::ShownValue shownCellValue(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored = false);
// The cell's formula with its "=", or its constant as text when it has none.
QString cellFormula(const Xlsx::Worksheet *sheet, int row, int column);

// Writes a value keeping the cell's format. A text that reads as a number is stored as that number unless the cell
// is formatted as text ("@"); a text behind a leading apostrophe is stored as the text after it; an invalid value
// blanks the cell.
bool writeCellValue(Xlsx::Worksheet *sheet, int row, int column, const QVariant &value);
// Writes a formula (with "=") keeping the format; the value it computes is stored with it (none when it uses a
// function the engine does not know). `checked`: the caller has found the text a valid formula already.
bool writeCellFormula(Xlsx::Worksheet *sheet, int row, int column, const QString &formula, bool checked = false);
// The format the cell shows: its own, else its row's, else its column's (invalid when none of them has one).
Xlsx::Format shownFormat(const Xlsx::Worksheet *sheet, int row, int column);
// Changes the cell's format through `change`, keeping its value or formula. An empty cell starts from the format
// it shows.
bool changeCellFormat(Xlsx::Worksheet *sheet, int row, int column, const std::function<void(Xlsx::Format &)> &change);

// A colour argument: a QColor, or the suites' colour number 0xBBGGRR.
bool colorFromVariant(const QVariant &value, QColor &color);
// The suites' colour number of a colour.
double colorNumber(const QColor &color);

using Formula::dateToSerial;
using Formula::generalNumberText;
using Formula::serialToDateTime;

} // namespace Office
