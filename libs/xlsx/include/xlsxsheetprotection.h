#pragma once
#include "xlsx_global.h"

namespace Xlsx {

class Worksheet;

// Gives `copy` the protection of `source` (its flags and its password hash, as the file holds them), in the same
// or another workbook; false when the source is not protected.
XLSX_EXPORT bool copySheetProtection(const Worksheet &source, Worksheet &copy);

} // namespace Xlsx
