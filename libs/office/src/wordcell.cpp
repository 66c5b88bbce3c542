/*
 * Represents a table cell by two indexes, its table's in the document and its own in that table's
 * cell list, and derives its range, the following cell and its position from them. A closed
 * document or an ended session is refused before the indexes are used.
 */
#include "wordcell.h"

#include "wordrange.h"

namespace Office {

const Member *WordCell::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Range", OFFICE_GET(WordCell, range), nullptr},
        {"Next", OFFICE_GET(WordCell, next), nullptr},
        {"RowIndex", OFFICE_GET(WordCell, rowIndex), nullptr},
        {"ColumnIndex", OFFICE_GET(WordCell, columnIndex), nullptr},
    };
    return findMember(table, name);
}

Reply WordCell::range(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<WordRange>(m_session, m_document, m_table, m_cell)));
}

Reply WordCell::next(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // The list holds cell indexes: with {0, 1, 3} and m_cell 1, the next cell is 3. The last cell,
    // or one not listed, answers a failed reply.
    const QVector<int> &reading = m_document->tables.at(m_table).reading;
    const int at = reading.indexOf(m_cell);
    if (at < 0 || at + 1 >= reading.size())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<WordCell>(m_session, m_document, m_table, reading.at(at + 1))));
}

Reply WordCell::rowIndex(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(QVariant(m_document->tables.at(m_table).cells.at(m_cell).row + 1));
}

Reply WordCell::columnIndex(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(QVariant(m_document->tables.at(m_table).cells.at(m_cell).column + 1));
}

} // namespace Office
