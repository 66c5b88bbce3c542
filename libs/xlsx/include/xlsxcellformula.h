#pragma once
#include "xlsx_global.h"
#include "xlsxcellrange.h"
#include <QString>

namespace Xlsx {

// A cell's formula: its text without the leading "=", kept as given, and its kind.
// Array and data-table formulas cover reference(); a shared formula is the anchor of a group when it
// has a reference and text, a member when it has only its sharedIndex().
class XLSX_EXPORT CellFormula
{
public:
    enum FormulaType { NormalType, ArrayType, DataTableType, SharedType };

    CellFormula() = default;
    CellFormula(const char *formula, FormulaType type = NormalType);
    CellFormula(const QString &formula, FormulaType type = NormalType);
    CellFormula(const QString &formula, const CellRange &reference, FormulaType type);

    FormulaType formulaType() const { return m_type; }
    QString formulaText() const { return m_text; }
    CellRange reference() const { return m_reference; }
    int sharedIndex() const { return m_sharedIndex; }
    void setSharedIndex(int index) { m_sharedIndex = index; }

    // Has text, or is a member of a shared group.
    bool isValid() const;

    bool operator==(const CellFormula &other) const;
    bool operator!=(const CellFormula &other) const { return !(*this == other); }

private:
    FormulaType m_type = NormalType;
    QString m_text;
    CellRange m_reference;
    int m_sharedIndex = -1;
};

} // namespace Xlsx
