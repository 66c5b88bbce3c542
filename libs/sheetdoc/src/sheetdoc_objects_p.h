#pragma once
// What the object carriers of xls and xlsx sheets share about blocks of cells copied in parts.
#include "sheetdoc_xls.h"

#include <xlsxcellrange.h>

#include <QVector>

namespace SheetDocObjects {

// The line (1-based) a line of a sheet as it was read is at after `shifts`, 0 when it was deleted.
int lineAfter(const QVector<SheetDocXls::Source::Shift> &shifts, bool rows, int line);

// Whether `parts` (each inside `area`) leave no cell of `area` out.
bool covers(const Xlsx::CellRange &area, QVector<Xlsx::CellRange> parts);

} // namespace SheetDocObjects
