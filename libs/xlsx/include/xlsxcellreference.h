#pragma once
#include "xlsx_global.h"
#include <QMetaType>
#include <QString>

namespace Xlsx {

// One cell position, row and column counted from 1. Text form "B7" (with optional "$" markers).
class XLSX_EXPORT CellReference
{
public:
    CellReference() = default;
    CellReference(int row, int column);
    CellReference(const QString &text);
    CellReference(const char *text);

    int row() const { return m_row; }
    int column() const { return m_column; }
    void setRow(int row) { m_row = row; }
    void setColumn(int column) { m_column = column; }

    // Inside the sheet limits (1..1048576, 1..16384).
    bool isValid() const;
    // "B7", or "$B$7" with both markers.
    QString toString(bool rowAbsolute = false, bool columnAbsolute = false) const;

    bool operator==(const CellReference &other) const { return m_row == other.m_row && m_column == other.m_column; }
    bool operator!=(const CellReference &other) const { return !(*this == other); }

    // Column letters of a 1-based column number ("A", "Z", "AA", ... "XFD"); empty when out of range.
    static QString columnName(int column);
    // Column number of letters (case-insensitive); 0 when they are no column.
    static int columnNumber(const QString &letters);

private:
    int m_row = 0;
    int m_column = 0;
};

} // namespace Xlsx

Q_DECLARE_METATYPE(Xlsx::CellReference)
