// What a range of whole rows or whole columns does as lines: hiding and showing them.
#include "range.h"

#include <xlsxworksheet.h>

namespace Office {

Range::Kind Range::lineKind() const
{
    const bool rows = wholeRows();
    const bool columns = wholeColumns();
    if (m_kind == Rows && rows)
        return Rows;
    if (m_kind == Columns && columns)
        return Columns;
    if (rows != columns)
        return rows ? Rows : Columns;
    return Cells;
}

Reply Range::hidden(const QVariantList &)
{
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return Reply::failed();
    const bool rows = kind == Rows;
    const int first = rows ? m_area.firstRow() : m_area.firstColumn();
    const int last = rows ? m_area.lastRow() : m_area.lastColumn();
    int hiddenLines = 0;
    for (int line = first; line <= last; ++line)
        hiddenLines += (rows ? m_sheet->isRowHidden(line) : m_sheet->isColumnHidden(line)) ? 1 : 0;
    if (hiddenLines == 0)
        return Reply(false);
    if (hiddenLines == last - first + 1)
        return Reply(true);
    return Reply(QVariant());
}

bool Range::setHidden(const QVariant &value)
{
    const Kind kind = alive() ? lineKind() : Cells;
    if (kind == Cells)
        return false;
    int number = 0;
    bool hide = false;
    if (value.userType() == QMetaType::Bool)
        hide = value.toBool();
    else if (toInteger(value, number))
        hide = number != 0;
    else
        return false;
    if (kind == Rows)
        return m_sheet->setRowHidden(m_area.firstRow(), m_area.lastRow(), hide);
    return m_sheet->setColumnHidden(m_area.firstColumn(), m_area.lastColumn(), hide);
}

} // namespace Office
