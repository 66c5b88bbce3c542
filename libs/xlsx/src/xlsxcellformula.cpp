/*
 * Holds a formula's text, type and reference, with the text kept without its equals sign, so
 * "=A1+1" and "A1+1" compare equal.
 */
#include "xlsxcellformula.h"

namespace Xlsx {

namespace {
QString withoutLeadingEquals(const QString &text)
{
    // One sign goes at most: "==A1" becomes "=A1".
    return text.startsWith(QLatin1Char('=')) ? text.mid(1) : text;
}
} // namespace

CellFormula::CellFormula(const char *formula, FormulaType type) : CellFormula(QString::fromUtf8(formula), type) {}

CellFormula::CellFormula(const QString &formula, FormulaType type) : m_type(type), m_text(withoutLeadingEquals(formula))
{
}

CellFormula::CellFormula(const QString &formula, const CellRange &reference, FormulaType type)
    : m_type(type), m_text(withoutLeadingEquals(formula)), m_reference(reference)
{
}

bool CellFormula::isValid() const
{
    // A shared formula may come without text, as its index ties it to its group; 0 is already a
    // real index.
    return !m_text.isEmpty() || (m_type == SharedType && m_sharedIndex >= 0);
}

bool CellFormula::operator==(const CellFormula &other) const
{
    return m_type == other.m_type && m_text == other.m_text && m_reference == other.m_reference
        && m_sharedIndex == other.m_sharedIndex;
}

} // namespace Xlsx
