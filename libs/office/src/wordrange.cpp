#include "wordrange.h"

#include "clipboard.h"

namespace Office {

const Member *WordRange::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Text", OFFICE_GET(WordRange, text), OFFICE_SET(WordRange, writeText)},
        {"SetText", OFFICE_GET(WordRange, setText), nullptr},
        {"Copy", OFFICE_GET(WordRange, copy), nullptr},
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

namespace Office {

namespace {

// A cell's text as it pastes into one sheet cell: paragraphs and line breaks become line feeds, the marks go.
QString pastedText(const QString &text)
{
    QString out = text;
    if (out.endsWith(QLatin1String("\r\a")))
        out.chop(2);
    out.remove(QLatin1Char('\a'));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QChar(0x000B), QLatin1Char('\n'));
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace

Reply WordRange::copy(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Docx::Table &table = m_document->tables.at(m_table);
    Clipboard &clipboard = threadClipboard();
    clipboard.clear();
    clipboard.holdsWordTable = true;
    if (m_cell >= 0) {
        clipboard.wordTable.append(QStringList{pastedText(table.cells.at(m_cell).text)});
        return Reply::done();
    }
    for (int r = 0; r < table.rows; ++r) {
        QStringList row;
        for (int c = 0; c < table.columns; ++c) {
            const int index = table.cellAt(r, c);
            row << (index < 0 ? QString() : pastedText(table.cells.at(index).text));
        }
        clipboard.wordTable.append(row);
    }
    return Reply::done();
}

} // namespace Office
