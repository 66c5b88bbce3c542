#include "xlsxparts.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"

namespace Xlsx {

QStringList keptPartNames(const Workbook &workbook)
{
    // The package is reached through any of its sheets; a workbook has one at least once it holds anything.
    const AbstractSheet *sheet = workbook.sheet(0);
    const SheetData *data = sheet ? SheetAccess::data(sheet) : nullptr;
    return data && data->workbook ? data->workbook->parts.keys() : QStringList();
}

} // namespace Xlsx
