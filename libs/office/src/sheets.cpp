/*
 * Finds a workbook's sheets by position or name and inserts new ones. Count and Item work on the
 * list that members() builds anew at each call, so their positions follow the current tabs and the
 * worksheets-only filter; Add uses positions in the whole workbook. All three check open() first,
 * since members() uses the document unchecked.
 */
#include "sheets.h"

#include "worksheet.h"

#include <xlsxdocument.h>

namespace Office {

const Member *Sheets::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Sheets, count), nullptr},
        {"Item", OFFICE_GET(Sheets, item), nullptr},
        {"Add", OFFICE_GET(Sheets, add), nullptr},
    };
    return findMember(table, name);
}

QVector<Xlsx::AbstractSheet *> Sheets::members() const
{
    QVector<Xlsx::AbstractSheet *> sheets;
    const Xlsx::Workbook *workbook = m_book->document->workbook();
    for (int i = 0; i < workbook->sheetCount(); ++i)
        if (!m_worksheetsOnly || workbook->sheet(i)->sheetType() == Xlsx::AbstractSheet::ST_WorkSheet)
            sheets.append(workbook->sheet(i));
    return sheets;
}

Reply Sheets::count(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    return Reply(int(members().size()));
}

Reply Sheets::item(const QVariantList &args)
{
    if (!open())
        return Reply::failed();
    const QVector<Xlsx::AbstractSheet *> sheets = members();
    const QVariant &key = argument(args, 0);
    Xlsx::AbstractSheet *sheet = nullptr;
    int position = 0;
    // Text is matched only as a name. For a number, value() gives null outside the list, so 0 and
    // positions past the last sheet fail below.
    if (isTextArgument(key)) {
        for (int i = 0; i < sheets.size() && !sheet; ++i) {
            if (sheets.at(i)->sheetName().compare(key.toString(), Qt::CaseInsensitive) == 0)
                sheet = sheets.at(i);
        }
    } else if (toInteger(key, position)) {
        sheet = sheets.value(position - 1);
    }
    if (!sheet)
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Worksheet>(m_book, sheet)));
}

Reply Sheets::add(const QVariantList &args)
{
    if (!open())
        return Reply::failed();
    Xlsx::Document &document = *m_book->document;
    const Xlsx::Workbook *workbook = document.workbook();
    int index = std::max(workbook->activeSheetIndex(), 0);
    const auto before = objectAs<Worksheet>(argument(args, 0));
    const auto after = objectAs<Worksheet>(argument(args, 1));
    // The first argument wins when both are given. With the anchor at position 2 the new sheet
    // goes in at 2, or at 3 when it is to follow; an anchor from another book is refused.
    if (before || after) {
        const auto &anchor = before ? before : after;
        if (anchor->book() != m_book || anchor->position() < 0)
            return Reply::failed();
        index = anchor->position() + (before ? 0 : 1);
    } else if (argument(args, 0).isValid() || argument(args, 1).isValid()) {
        // An argument that is present but no worksheet is refused, not treated as left out.
        return Reply::failed();
    }
    QString name;
    for (int n = 1; name.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("Sheet%1").arg(n);
        if (workbook->isValidNewSheetName(candidate))
            name = candidate;
    }
    if (!document.insertSheet(index, name))
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Worksheet>(m_book, workbook->sheet(index))));
}

} // namespace Office
