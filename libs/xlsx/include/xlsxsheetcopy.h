#pragma once
#include "xlsx_global.h"

#include <QString>

namespace Xlsx {

class AbstractSheet;
class Workbook;
class Worksheet;

// Gives `copy`, a new work sheet made as a copy of `source` (in the same or another workbook), what the source
// keeps beside its cells: sheet properties (tab colour, outline settings), views (frozen panes, zoom, gridlines),
// default sizes, protection, autofilter, data validations, hyperlinks, print options, margins, page setup with its
// printer settings, header and footer, page breaks, conditional formats (their differential formats added to the
// copy's workbook when it is another one), comments, and the drawing with its pictures and charts (series that
// read the source sheet read the copy). Names local to the source sheet (print area, print titles, the filter's
// range) become names of the copy. In another workbook, formulas of the copy that read other sheets of the source
// read them through an external link to `sourcePath` holding the values they read; without a path they are left
// as they are.
XLSX_EXPORT void copyKeptSheetItems(const Worksheet &source, Worksheet &copy, const QString &sourcePath = QString());

// Adds a copy of the chart sheet `source` (of this or another workbook) after the last sheet of `target`, named
// `name`, in the source's visibility: its part with the drawing and the charts, whose series read the ranges they
// read. The active sheet stays. Null when `source` is no chart sheet or `name` is refused (see
// Workbook::isValidNewSheetName).
XLSX_EXPORT AbstractSheet *copyChartSheet(const AbstractSheet &source, Workbook &target, const QString &name);

} // namespace Xlsx
