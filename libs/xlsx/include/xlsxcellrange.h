#pragma once
#include "xlsx_global.h"
#include "xlsxcellreference.h"
#include <QMetaType>
#include <QString>

namespace Xlsx {

// A block of cells: first row, first column, last row, last column; 1-based and inclusive.
// Text forms read: "A1:B10", "B7" (one cell), "A:B" (whole columns), "1:5" (whole rows), "$" markers allowed.
// A default range is invalid and has no rows or columns (lastRow() < firstRow()).
class XLSX_EXPORT CellRange
{
public:
    CellRange() = default;
    CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);
    CellRange(const CellReference &topLeft, const CellReference &bottomRight);
    CellRange(const QString &text);
    CellRange(const char *text);

    int firstRow() const { return m_firstRow; }
    int firstColumn() const { return m_firstColumn; }
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    void setFirstRow(int row) { m_firstRow = row; }
    void setFirstColumn(int column) { m_firstColumn = column; }
    void setLastRow(int row) { m_lastRow = row; }
    void setLastColumn(int column) { m_lastColumn = column; }

    int rowCount() const { return m_lastRow - m_firstRow + 1; }
    int columnCount() const { return m_lastColumn - m_firstColumn + 1; }
    CellReference topLeft() const { return CellReference(m_firstRow, m_firstColumn); }
    CellReference bottomRight() const { return CellReference(m_lastRow, m_lastColumn); }

    // Both corners inside the sheet limits and first <= last in both directions.
    bool isValid() const;
    bool contains(int row, int column) const;
    bool contains(const CellRange &other) const;
    bool intersects(const CellRange &other) const;

    // Always the A1 form: "A1:B10", a single cell as "B7"; whole columns give "A1:B1048576".
    QString toString(bool rowAbsolute = false, bool columnAbsolute = false) const;

    bool operator==(const CellRange &other) const
    {
        return m_firstRow == other.m_firstRow && m_firstColumn == other.m_firstColumn && m_lastRow == other.m_lastRow
            && m_lastColumn == other.m_lastColumn;
    }
    bool operator!=(const CellRange &other) const { return !(*this == other); }

private:
    int m_firstRow = -1;
    int m_firstColumn = -1;
    int m_lastRow = -2;
    int m_lastColumn = -2;
};

} // namespace Xlsx

Q_DECLARE_METATYPE(Xlsx::CellRange)
