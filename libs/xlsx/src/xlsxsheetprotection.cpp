/*
 * Reads, copies and sets the protection of a work sheet, which is held as one raw sheetProtection
 * element among the sheet's items. Copying and setting both end in one helper that replaces the
 * element or inserts it in schema order. Reading parses the attributes afresh from the raw XML, so
 * no second copy of the state has to be kept in step.
 */
#include "xlsxsheetprotection.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxxml_p.h"

namespace Xlsx {

namespace {

const QString elementName = QStringLiteral("sheetProtection");

// Puts `item` in place of the sheet's protection, or where the schema gives it among the sheet's elements.
void putProtection(WorksheetData &to, const XmlItem &item)
{
    for (XmlItem &existing : to.items) {
        if (existing.name == elementName) {
            existing = item;
            return;
        }
    }
    // Inserts before the first item of higher rank, or at the end when there is none.
    const int rank = worksheetElementRank(elementName);
    int at = to.items.size();
    for (int i = 0; i < to.items.size(); ++i) {
        if (worksheetElementRank(to.items.at(i).name) > rank) {
            at = i;
            break;
        }
    }
    to.items.insert(at, item);
}

} // namespace

// False when the source has no protection; the copy then keeps its own.
bool copySheetProtection(const Worksheet &source, Worksheet &copy)
{
    const auto *from = dynamic_cast<const WorksheetData *>(SheetAccess::data(&source));
    auto *to = dynamic_cast<WorksheetData *>(SheetAccess::data(&copy));
    if (!from || !to || from == to)
        return false;
    for (const XmlItem &item : from->items) {
        if (item.name != elementName || item.raw.isEmpty())
            continue;
        putProtection(*to, item);
        return true;
    }
    return false;
}

QVector<QPair<QString, QString>> sheetProtection(const Worksheet &sheet)
{
    const auto *from = dynamic_cast<const WorksheetData *>(SheetAccess::data(&sheet));
    if (!from)
        return {};
    for (const XmlItem &item : from->items) {
        if (item.name == elementName)
            return Xml::firstElementAttributes(item.raw);
    }
    return {};
}

void setSheetProtection(Worksheet &sheet, const QVector<QPair<QString, QString>> &attributes)
{
    auto *to = dynamic_cast<WorksheetData *>(SheetAccess::data(&sheet));
    if (!to)
        return;
    QString element = QLatin1Char('<') + elementName;
    // Values are escaped here, but names are written as given and must be valid attribute names.
    // An empty list still writes a bare element.
    for (const auto &[name, value] : attributes)
        element += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
    element += QStringLiteral("/>");
    putProtection(*to, {elementName, element.toUtf8()});
}

} // namespace Xlsx
