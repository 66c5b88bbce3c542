#include "xlsxsheetcopy.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"

namespace Xlsx {

void copyKeptSheetItems(const Worksheet &source, Worksheet &copy)
{
    const auto *from = dynamic_cast<const WorksheetData *>(SheetAccess::data(&source));
    auto *to = dynamic_cast<WorksheetData *>(SheetAccess::data(&copy));
    if (!from || !to || from == to)
        return;
    static const QStringList carried = {
        QStringLiteral("sheetPr"),        QStringLiteral("sheetViews"),      QStringLiteral("sheetFormatPr"),
        QStringLiteral("sheetProtection"), QStringLiteral("autoFilter"),     QStringLiteral("dataValidations"),
        QStringLiteral("printOptions"),   QStringLiteral("pageMargins"),     QStringLiteral("pageSetup"),
        QStringLiteral("headerFooter"),   QStringLiteral("rowBreaks"),       QStringLiteral("colBreaks"),
        QStringLiteral("conditionalFormatting")};
    const bool sameWorkbook = from->workbook == to->workbook;
    for (const XmlItem &item : from->items) {
        if (item.raw.isEmpty() || !carried.contains(item.name))
            continue;
        if (item.name == QLatin1String("conditionalFormatting") && !sameWorkbook)
            continue;
        if (item.raw.contains("relationships\"") || item.raw.contains(" r:id="))
            continue;
        XmlItem kept = item;
        // The copy becomes the active sheet by itself; it must not also be selected beside the source.
        if (kept.name == QLatin1String("sheetViews"))
            kept.raw.replace(" tabSelected=\"1\"", "");
        int replace = -1;
        for (int i = 0; i < to->items.size(); ++i) {
            if (to->items.at(i).name == kept.name && kept.name != QLatin1String("conditionalFormatting")) {
                replace = i;
                break;
            }
        }
        if (replace >= 0) {
            to->items[replace] = kept;
            continue;
        }
        const int rank = worksheetElementRank(kept.name);
        int at = to->items.size();
        for (int i = 0; i < to->items.size(); ++i) {
            if (worksheetElementRank(to->items.at(i).name) > rank) {
                at = i;
                break;
            }
        }
        to->items.insert(at, kept);
    }
}

} // namespace Xlsx
