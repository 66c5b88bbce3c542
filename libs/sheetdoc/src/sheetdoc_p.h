#pragma once
// Helpers shared by the source files of the library.
#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <string_view>

class SheetDoc;
namespace Xlsx {
class Workbook;
class Worksheet;
}
namespace Xls {
class Cell;
struct SheetProtection;
struct WorkbookProtection;
class Workbook;
class Worksheet;
}

namespace SheetDocPrivate {

// The day a time of day falls on when it is read as a date-time (serials below 1).
extern const QDate FirstSerialDay;
// Integers of every width and floating-point numbers.
bool isNumberValue(const QVariant &value);
// An entry of the Excel 97-2003 palette by colour index (0-7 and 8-63); `fallback` for any other index.
QColor xlsPaletteColor(int index, const QColor &fallback);
// A text of the xls reader (UTF-8) as a QString, as QString::fromUtf8 gives it.
QString xlsText(std::string_view text);
// An xls sheet reported this tall or this wide may only be padded to the format's limits: its real extent is
// found from the cells that hold text.
constexpr int XlsTallSheetRows = 64999;
constexpr int XlsFullWidthColumns = 256;

// Saves the document's workbook (to `path` when given) after the formulas that read changed cells took their new
// results; a workbook that cannot be written as it is is refused through signExcelError with the reason.
bool saveXlsx(SheetDoc &doc, const QString &path = QString());

// Whether the text is one of the error values a cell holds ("#N/A", "#DIV/0!"...).
bool isErrorText(const QString &text);

// What became of a formula that has no stored result and that the evaluator cannot compute.
enum class Fate { CopiedEmpty, Kept, ReadEmpty };
// The warning line for such a formula: it names the file, sheet, cell and formula, and says whether the formula is
// kept in place, copied as an empty cell or read as an empty value.
QString uncomputedFormula(const QString &fileName, const QString &sheetName, int row, int col, const QString &formula,
                          Fate fate);

// Whether the cell (row, col) of the sheet open in `doc` is a formula that brought no result of its own: an xlsx
// formula without a stored result, or an xls formula whose stored result is the empty text that scripts (xlwt) write
// for a result they never worked out. `formula` then holds its text (without "=").
bool lacksStoredResult(const SheetDoc &doc, int row, int col, QString *formula = nullptr);

// The value such a cell shows, as the formula evaluator computes it from the cells of its workbook, in the form
// read() gives (a number in a date or time format as a QDateTime). An xls workbook is read once more for it, into a
// model kept with the document. False, with `value` invalid, when the evaluator cannot compute it.
bool computedValue(SheetDoc &doc, int row, int col, QVariant &value);
// Whether an xls cell is a formula whose stored result is an empty text: one that may have brought no result (it
// does when its tokens decode, as lacksStoredResult says).
bool xlsFormulaWithEmptyResult(const Xls::Cell &cell);
// A cell of an xlsx array formula's block that stores nothing (files written by scripts keep only the formula at the
// block's first cell): the element the evaluator computes for it, in the form read() gives. False when it is no such
// cell or the element cannot be computed.
bool computedArrayMember(const SheetDoc &doc, int row, int col, QVariant &value);
// The circular references the evaluator met in `workbook` since they were last named, each named once in a warning
// of `warner` with its file, sheet, cell and formula.
void warnCircular(const SheetDoc &warner, const Xlsx::Workbook &workbook, const QString &fileName);
// The warning `warner` gives for such a cell of `doc` that the evaluator cannot compute. A cell read as empty is
// warned of once per document, however often it is read.
void warnUncomputed(SheetDoc &warner, const SheetDoc &doc, int row, int col, Fate fate);

// Whether a formula (without "=") on sheet `sheetName` reads nothing but cells of that sheet: it names no other
// sheet, no other workbook, no table and no defined name. Copied in place with its whole sheet (references naming
// the sheet itself renamed to the copy), it reads what it read before.
bool readsOnlyItsSheet(const QString &formula, const QString &sheetName);

// Protects `to` as an xls sheet's protection records protect it, with the same password hash; nothing for a sheet
// not protected.
void protectAsXlsSheet(const Xls::SheetProtection &protection, Xlsx::Worksheet &to);
// Protects the workbook `to` as the xls workbook `book`'s globals protect it: structure and windows with the
// password's hash (nothing when they lock neither), and the hash of its password to modify.
void protectAsXlsWorkbook(const Xls::Workbook &book, Xlsx::Workbook &to);
// The xls protection of an xlsx sheet protected with `attributes` (its sheetProtection element's; empty: none). A
// password the sheet holds only as a hash of another algorithm than the 16-bit one the format keeps is not in it:
// `passwordLost` then says so.
Xls::SheetProtection xlsSheetProtection(const QVector<QPair<QString, QString>> &attributes, bool &passwordLost);
// Gives `to` how the xls sheet `sheet` (at `sheetIndex` of `book`) prints: its page setup, margins, header and
// footer, print area and print titles.
void printAsXlsSheet(const Xls::Workbook &book, const Xls::Worksheet &sheet, int sheetIndex, Xlsx::Worksheet &to);

} // namespace SheetDocPrivate
