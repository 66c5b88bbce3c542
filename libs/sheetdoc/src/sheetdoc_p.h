#pragma once
// Helpers shared by the source files of the library.
#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

namespace SheetDocPrivate {

// The day a time of day falls on when it is read as a date-time (serials below 1).
extern const QDate FirstSerialDay;
// Integers of every width and floating-point numbers.
bool isNumberValue(const QVariant &value);
// An entry of the Excel 97-2003 palette by colour index (0-7 and 8-63); `fallback` for any other index.
QColor xlsPaletteColor(int index, const QColor &fallback);
// An xls sheet reported this tall or this wide may only be padded to the format's limits: its real extent is
// found from the cells that hold text.
constexpr int XlsTallSheetRows = 64999;
constexpr int XlsFullWidthColumns = 256;

} // namespace SheetDocPrivate
