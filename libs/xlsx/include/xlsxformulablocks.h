#pragma once
#include "xlsx_global.h"
#include "xlsxcellrange.h"
#include <QList>

namespace Xlsx {

// The blocks a reference formula names ("Sheet1!$A$1:$B$2,'My sheet'!$4:$4", as print areas and titles hold them),
// sheet prefixes dropped; parts that name no block (#REF!) are left out.
XLSX_EXPORT QList<CellRange> formulaBlocks(const QString &formula);

} // namespace Xlsx
