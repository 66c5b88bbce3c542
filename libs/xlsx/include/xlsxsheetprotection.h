#pragma once
#include "xlsx_global.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace Xlsx {

class Worksheet;

// Gives `copy` the protection of `source` (its flags and its password hash, as the file holds them), in the same
// or another workbook; false when the source is not protected.
XLSX_EXPORT bool copySheetProtection(const Worksheet &source, Worksheet &copy);

// The attributes of `sheet`'s sheetProtection element as written (without namespace declarations); empty when the
// sheet has none.
XLSX_EXPORT QVector<QPair<QString, QString>> sheetProtection(const Worksheet &sheet);

// Protects `sheet` with the attributes of its sheetProtection element as given, in the schema's order ("password",
// "sheet", "objects", "scenarios", "formatCells"...), replacing a protection it had.
XLSX_EXPORT void setSheetProtection(Worksheet &sheet, const QVector<QPair<QString, QString>> &attributes);

} // namespace Xlsx
