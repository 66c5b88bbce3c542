/*
 * A rectangle of cells as four inclusive bounds counted from 1, read from and written to text.
 * Text may name one cell, whole rows, whole columns or two corners; text that fits none of these
 * leaves the range as it is by default. The constructors don't put bounds in order or check them,
 * so callers ask isValid() before they rely on a range.
 */
#include "xlsxcellrange.h"

namespace Xlsx {

namespace {
bool isAllDigits(const QString &text)
{
    // At most seven digits, so toInt() on the text can't overflow.
    if (text.isEmpty() || text.size() > 7)
        return false;
    for (const QChar ch : text)
        if (ch.unicode() < '0' || ch.unicode() > '9')
            return false;
    return true;
}

QString withoutDollars(QString text)
{
    return text.remove(QLatin1Char('$'));
}
} // namespace

CellRange::CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
    : m_firstRow(firstRow), m_firstColumn(firstColumn), m_lastRow(lastRow), m_lastColumn(lastColumn)
{
}

CellRange::CellRange(const CellReference &topLeft, const CellReference &bottomRight)
    : CellRange(topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column())
{
}

CellRange::CellRange(const QString &text)
{
    const QString trimmed = text.trimmed();
    const int colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        const CellReference cell(trimmed);
        if (cell.isValid())
            *this = CellRange(cell, cell);
        return;
    }
    const QString left = withoutDollars(trimmed.left(colon));
    const QString right = withoutDollars(trimmed.mid(colon + 1));
    // "3:5" becomes rows 3 to 5 over the full width. "5:3" is stored as it stands, and isValid()
    // then turns it down.
    if (isAllDigits(left) && isAllDigits(right)) { // whole rows
        *this = CellRange(left.toInt(), 1, right.toInt(), MaxColumns);
        return;
    }
    const int firstColumn = CellReference::columnNumber(left);
    const int lastColumn = CellReference::columnNumber(right);
    // "B:D" becomes columns 2 to 4 over the full height; columnNumber() gives 0 for text with
    // digits, so "B2:D4" goes on to the corners below.
    if (firstColumn > 0 && lastColumn > 0) { // whole columns
        *this = CellRange(1, firstColumn, MaxRows, lastColumn);
        return;
    }
    const CellReference first(left), last(right);
    if (first.isValid() && last.isValid())
        *this = CellRange(first, last);
}

CellRange::CellRange(const char *text) : CellRange(QString::fromLatin1(text)) {}

bool CellRange::isValid() const
{
    return m_firstRow >= 1 && m_firstColumn >= 1 && m_firstRow <= m_lastRow && m_firstColumn <= m_lastColumn
        && m_lastRow <= MaxRows && m_lastColumn <= MaxColumns;
}

bool CellRange::contains(int row, int column) const
{
    return row >= m_firstRow && row <= m_lastRow && column >= m_firstColumn && column <= m_lastColumn;
}

bool CellRange::contains(const CellRange &other) const
{
    // Two opposite corners are enough, because both ranges are rectangles.
    return contains(other.m_firstRow, other.m_firstColumn) && contains(other.m_lastRow, other.m_lastColumn);
}

bool CellRange::intersects(const CellRange &other) const
{
    // They meet unless one ends before the other begins, in rows or in columns. Sharing an edge
    // counts: rows 1 to 3 and 3 to 5 intersect.
    return m_firstRow <= other.m_lastRow && other.m_firstRow <= m_lastRow && m_firstColumn <= other.m_lastColumn
        && other.m_firstColumn <= m_lastColumn;
}

QString CellRange::toString(bool rowAbsolute, bool columnAbsolute) const
{
    if (!isValid())
        return QString();
    const QString first = topLeft().toString(rowAbsolute, columnAbsolute);
    // One cell is written as "B2", not "B2:B2". Whole rows or columns come out as two corner
    // cells.
    if (m_firstRow == m_lastRow && m_firstColumn == m_lastColumn)
        return first;
    return first + QLatin1Char(':') + bottomRight().toString(rowAbsolute, columnAbsolute);
}

} // namespace Xlsx
