#include "xlsxsheetprotection.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"

namespace Xlsx {

bool copySheetProtection(const Worksheet &source, Worksheet &copy)
{
    const auto *from = dynamic_cast<const WorksheetData *>(SheetAccess::data(&source));
    auto *to = dynamic_cast<WorksheetData *>(SheetAccess::data(&copy));
    if (!from || !to || from == to)
        return false;
    const QString name = QStringLiteral("sheetProtection");
    for (const XmlItem &item : from->items) {
        if (item.name != name || item.raw.isEmpty())
            continue;
        for (XmlItem &existing : to->items) {
            if (existing.name == name) {
                existing = item;
                return true;
            }
        }
        // In the place the schema gives it among the copy's elements.
        const int rank = worksheetElementRank(name);
        int at = to->items.size();
        for (int i = 0; i < to->items.size(); ++i) {
            if (worksheetElementRank(to->items.at(i).name) > rank) {
                at = i;
                break;
            }
        }
        to->items.insert(at, item);
        return true;
    }
    return false;
}

} // namespace Xlsx
