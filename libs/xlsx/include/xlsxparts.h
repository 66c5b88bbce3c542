#pragma once
#include "xlsx_global.h"
#include <QStringList>

namespace Xlsx {

class Workbook;

// Names of the package parts a workbook keeps without modelling them (charts, comments, macros, media...), for
// writers of other formats that must refuse what they cannot carry.
XLSX_EXPORT QStringList keptPartNames(const Workbook &workbook);

} // namespace Xlsx
