/*
 * Reads, writes, searches and copies the text of a table cell or, with m_cell -1, of a whole
 * table. Writing and replacing store both new content and its plain text on the cell and mark the
 * cell replaced and the document dirty; text() and copy() read only the plain text, so content and
 * text must change together. WordFind takes over the table and cell of the range that made it.
 */
#include "wordrange.h"

#include "clipboard.h"

namespace Office {

const Member *WordRange::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Text", OFFICE_GET(WordRange, text), OFFICE_SET(WordRange, writeText)},
        {"SetText", OFFICE_GET(WordRange, setText), nullptr},
        {"Copy", OFFICE_GET(WordRange, copy), nullptr},
        {"Find", OFFICE_GET(WordRange, find), nullptr},
    };
    return findMember(table, name);
}

Reply WordRange::find(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<WordFind>(m_session, m_document, m_table, m_cell)));
}

namespace {

// A replacement text as "ReplaceWith" gives it, its caret codes read.
QString replacementOf(const QString &with)
{
    QString out;
    for (int i = 0; i < with.size(); ++i) {
        const QChar c = with.at(i);
        const QChar code = i + 1 < with.size() ? with.at(i + 1) : QChar();
        // A caret at the very end has no code after it and is kept.
        if (c != QLatin1Char('^') || code.isNull()) {
            out += c;
            continue;
        }
        // A pair is used up as a whole, so "^^t" gives "^t" and no tab: the second caret is
        // skipped and the "t" is then copied.
        if (code == QLatin1Char('^'))
            out += QLatin1Char('^');
        else if (code == QLatin1Char('l'))
            out += QChar(0x000B);
        else if (code == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else {
            out += c; // a code not known here stays as written
            // The code isn't skipped here, so the next round copies it and "^x" comes out
            // unchanged.
            continue;
        }
        ++i;
    }
    return out;
}

bool flagOf(const QVariant &value)
{
    return value.isValid() && value.toBool();
}

} // namespace

const Member *WordFind::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Execute", OFFICE_GET(WordFind, execute), nullptr},
    };
    return findMember(table, name);
}

Reply WordFind::execute(const QVariantList &args)
{
    const QVariant &findText = argument(args, 0);
    if (!alive() || !isTextArgument(findText))
        return Reply::failed();
    // Places of the options that are refused when true; absent or false ones pass. Forward and
    // Wrap, at 6 and 7, are not read.
    for (const int unsupported : {2, 3, 4, 5, 8}) {
        if (flagOf(argument(args, unsupported)))
            return Reply::failed(QStringLiteral("Find.Execute: only plain text is searched"));
    }
    const Qt::CaseSensitivity sensitivity = flagOf(argument(args, 1)) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString with = replacementOf(argument(args, 9).toString());
    int replace = 0;
    if (argument(args, 10).isValid() && !toInteger(argument(args, 10), replace))
        return Reply::failed();
    Docx::Table &table = m_document->tables[m_table];
    bool found = false;
    // Replace 2 goes through all cells in range; with other values the loop ends after the first
    // cell that has a hit.
    for (int i = 0; i < table.cells.size() && !(found && replace != 2); ++i) {
        if (m_cell >= 0 && i != m_cell)
            continue;
        Docx::Cell &cell = table.cells[i];
        if (cell.emptyElement)
            continue;
        QString content = cell.content(m_document->xml);
        // Works on a local copy, so a mere search (Replace neither 1 nor 2) can drop the result.
        const int count = Docx::replaceInContent(content, cell.scope, findText.toString(), with, sensitivity,
                                                 replace == 2 ? -1 : 1);
        if (count < 0)
            return Reply::failed();
        if (count == 0)
            continue;
        found = true;
        if (replace != 1 && replace != 2)
            continue;
        Docx::ContentText text;
        // The new text is read back before the cell is touched, so a failure here leaves this
        // cell's content and text in step.
        if (!Docx::readContent(content, cell.scope, &text))
            return Reply::failed();
        cell.replacement = content;
        cell.replaced = true;
        cell.text = text.text + QLatin1Char('\a');
        m_document->dirty = true;
    }
    return Reply(QVariant(found));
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
        // Relies on the cells being in row order. Going from a cell in row 0 to one in row 2
        // writes two end-of-row marks, so a row where no cell starts still gets its own.
        for (; row < cell.row; ++row)
            text += QStringLiteral("\r\a");
        text += cell.text;
    }
    // No later cell closes the last row, so its mark is added here; a table without cells gives an
    // empty text.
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
    // Only a single cell can be written; the range of a whole table is refused.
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
    // "a\rb\r\a" becomes "a\nb". Empty paragraphs at the end go as well: "a\r\r\r\a" gives "a".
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
            // A position without a cell becomes an empty string, so rows keep table.columns
            // entries and the merges recorded below still fit the grid.
            row << (index < 0 ? QString() : pastedText(table.cells.at(index).text));
        }
        clipboard.wordTable.append(row);
    }
    for (const int index : table.reading) {
        const Docx::Cell &cell = table.cells.at(index);
        // Recorded as row, column, rows and columns, counted from 0: a cell two columns wide at
        // the table's start gives {0, 0, 1, 2}.
        if (cell.span > 1 || cell.rowSpan > 1)
            clipboard.wordMerges.append({cell.row, cell.column, cell.rowSpan, cell.span});
    }
    return Reply::done();
}

} // namespace Office
