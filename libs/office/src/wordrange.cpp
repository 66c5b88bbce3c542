#include "wordrange.h"

namespace Office {

const Member *WordRange::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Text", OFFICE_GET(WordRange, text), OFFICE_SET(WordRange, writeText)},
        {"SetText", OFFICE_GET(WordRange, setText), nullptr},
    };
    return findMember(table, name);
}

Reply WordRange::text(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Docx::Table &table = m_document->tables.at(m_table);
    if (m_cell >= 0)
        return Reply(table.cells.at(m_cell).text);
    QString text;
    int row = 0;
    for (const Docx::Cell &cell : table.cells) {
        for (; row < cell.row; ++row)
            text += QStringLiteral("\r\a");
        text += cell.text;
    }
    if (!table.cells.isEmpty())
        text += QStringLiteral("\r\a");
    return Reply(text);
}

Reply WordRange::setText(const QVariantList &args)
{
    if (!writeText(argument(args, 0)))
        return Reply::failed();
    return Reply::done();
}

bool WordRange::writeText(const QVariant &value)
{
    if (!alive() || m_cell < 0 || !value.canConvert<QString>())
        return false;
    Docx::Cell &cell = m_document->tables[m_table].cells[m_cell];
    if (cell.emptyElement)
        return false;
    const QString text = value.toString();
    cell.replacement = Docx::cellContent(cell, text);
    cell.text = Docx::cellText(text);
    cell.replaced = true;
    m_document->dirty = true;
    return true;
}

} // namespace Office
