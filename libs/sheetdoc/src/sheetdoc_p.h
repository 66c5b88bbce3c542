#pragma once
// Helpers shared by the source files of the library.
#include <QColor>
#include <QString>
#include <QVariant>

namespace SheetDocPrivate {

// The text a cell value shows (what readText gives).
// A colour from a QColor, a solid QBrush or anything that converts to a colour; invalid otherwise.
QColor colorOf(const QVariant &value);
// Integers of every width and floating-point numbers.
bool isNumberValue(const QVariant &value);
// An entry of the Excel 97-2003 palette by colour index (0-7 and 8-63); `fallback` for any other index.
QColor xlsPaletteColor(int index, const QColor &fallback);

} // namespace SheetDocPrivate
