#pragma once
// The one rule by which a copy of part of a sheet carries a merged area that reaches past the part: normal-mode
// copies and the office engine's range copy both follow it.
#include "sheetdoc_global.h"

#include <xlsxcellrange.h>

namespace SheetDocMerges {

// The part of merged area `merged` that a copy of `copied` carries; invalid when it carries none of it.
SHEETDOC_EXPORT Xlsx::CellRange clipMergedRange(const Xlsx::CellRange &merged, const Xlsx::CellRange &copied);

} // namespace SheetDocMerges
