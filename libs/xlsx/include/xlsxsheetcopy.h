#pragma once
#include "xlsx_global.h"

namespace Xlsx {

class Worksheet;

// Gives `copy`, a new work sheet made as a copy of `source` (in the same or another workbook), what the source
// keeps as written beside its cells: sheet properties (tab colour, outline settings), views (frozen panes, zoom,
// gridlines), default sizes, protection, autofilter, data validations, print options, margins, page setup, header
// and footer and page breaks; conditional formats too when both sheets are in one workbook (their formats index
// that workbook's styles). What names another part (hyperlinks, comments, printer settings) is left out.
XLSX_EXPORT void copyKeptSheetItems(const Worksheet &source, Worksheet &copy);

} // namespace Xlsx
