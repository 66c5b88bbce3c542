#pragma once
// The references of a chart sheet's charts moved, for tools that move the cells they read.
#include "xlsx_global.h"
#include "xlsxsheetcharts.h"

#include <QStringList>

namespace Xlsx {

class AbstractSheet;

// Makes every block of cells the charts of the chart sheet `sheet` read read where `move` puts it. False, changing
// nothing, when `move` refuses a block or a reference reads something other than blocks of cells (a defined name).
// The chart parts must be the sheet's own (a copy's), not shared with another sheet.
XLSX_EXPORT bool moveChartSheetReferences(AbstractSheet &sheet, const ChartBlockMove &move);

} // namespace Xlsx
