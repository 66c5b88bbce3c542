/*
 * Answers calls made by member name on a Word table and on its rows, columns and cells. The
 * objects hold the shared document and a table index instead of a pointer, and each handler checks
 * alive() before using that index. Callers count rows and columns from 1 while the document model
 * counts from 0, so the shift happens here. Step by step, a table yields a row, the row its cells,
 * and those their count.
 */
#include "wordtable.h"

#include "wordcell.h"
#include "wordrange.h"

namespace Office {

const Member *WordTable::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Rows", OFFICE_GET(WordTable, rows), nullptr},
        {"Columns", OFFICE_GET(WordTable, columns), nullptr},
        {"Cell", OFFICE_GET(WordTable, cell), nullptr},
        {"Range", OFFICE_GET(WordTable, range), nullptr},
    };
    return findMember(table, name);
}

Reply WordTable::rows(const QVariantList &args)
{
    if (!alive())
        return Reply::failed();
    // With no argument the whole collection is returned. Rows(3) on a five-row table stores row
    // index 2, while Rows(0) and Rows(6) fail here.
    if (argument(args, 0).isValid()) {
        int row = 0;
        if (!toInteger(argument(args, 0), row) || row < 1 || row > m_document->tables.at(m_table).rows)
            return Reply::failed();
        return Reply(ObjectPtr(std::make_shared<TableRow>(m_session, m_document, m_table, row - 1, false)));
    }
    return Reply(ObjectPtr(std::make_shared<TableLines>(m_session, m_document, m_table, true)));
}

Reply WordTable::columns(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<TableLines>(m_session, m_document, m_table, false)));
}

Reply WordTable::cell(const QVariantList &args)
{
    int row = 0;
    int column = 0;
    if (!alive() || !toInteger(argument(args, 0), row) || !toInteger(argument(args, 1), column))
        return Reply::failed();
    // There is no range check beforehand: Cell(2, 3) asks for grid position (1, 2), and a negative
    // index means that no cell starts there.
    const int index = m_document->tables.at(m_table).cellAt(row - 1, column - 1);
    if (index < 0)
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<WordCell>(m_session, m_document, m_table, index)));
}

Reply WordTable::range(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<WordRange>(m_session, m_document, m_table, -1)));
}

const Member *TableLines::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(TableLines, count), nullptr},
    };
    return findMember(table, name);
}

Reply TableLines::count(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Docx::Table &table = m_document->tables.at(m_table);
    return Reply(QVariant(m_rows ? table.rows : table.columns));
}

const Member *TableRow::member(QLatin1String name) const
{
    static const Member row[] = {
        {"Cells", OFFICE_GET(TableRow, cells), nullptr},
    };
    static const Member cells[] = {
        {"Count", OFFICE_GET(TableRow, count), nullptr},
    };
    // One class plays both roles, so m_cells picks the names on offer: a row knows only "Cells",
    // and the object that returns knows only "Count".
    return m_cells ? findMember(cells, name) : findMember(row, name);
}

Reply TableRow::cells(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<TableRow>(m_session, m_document, m_table, m_row, true)));
}

Reply TableRow::count(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    int count = 0;
    // The table keeps its cells in one flat list, so the row's cells are found by scanning it all.
    for (const Docx::Cell &cell : m_document->tables.at(m_table).cells)
        count += cell.row == m_row ? 1 : 0;
    return Reply(QVariant(count));
}

} // namespace Office
