#pragma once
#include "xlsx_global.h"
#include "xlsxcellformula.h"
#include "xlsxformat.h"
#include <QDateTime>
#include <QVariant>

namespace Xlsx {

// A snapshot of one cell as the sheet holds it. Document::cellAt and Worksheet::cellAt hand out pointers that stay
// valid for the next 256 cellAt calls on that sheet; copy the Cell to keep it longer.
class XLSX_EXPORT Cell
{
public:
    enum CellType { BooleanType, NumberType, ErrorType, SharedStringType, StringType, InlineStringType, EmptyType };

    Cell() = default;

    int row() const { return m_row; }
    int column() const { return m_column; }
    CellType cellType() const { return m_type; }

    // The stored value: a double, a QString (text or error text such as "#N/A"), a bool, or invalid for a blank
    // cell. A formula cell gives its cached result (invalid when it has none).
    QVariant value() const { return m_value; }
    // The value as a reader sees it: a date/time-formatted number becomes a QDateTime.
    QVariant readValue() const;

    Format format() const { return m_format; }
    bool isDateTime() const;
    QDateTime dateTime() const;
    bool isRichString() const { return m_richText; }

    bool hasFormula() const { return m_formula.isValid(); }
    CellFormula formula() const { return m_formula; }

private:
    friend class Worksheet;
    int m_row = 0;
    int m_column = 0;
    CellType m_type = EmptyType;
    QVariant m_value;
    Format m_format;
    CellFormula m_formula;
    bool m_richText = false;
    bool m_date1904 = false;
};

} // namespace Xlsx
