#pragma once
// A cell of a Word table: its range and the next cell in reading order.
#include "wordobject.h"

namespace Office {

class WordCell : public WordObject
{
public:
    WordCell(SessionPtr session, Docx::PackagePtr document, int table, int cell)
        : WordObject(std::move(session), std::move(document)), m_table(table), m_cell(cell)
    {
    }
    const char *typeName() const override { return "Cell"; }
    const Member *member(QLatin1String name) const override;

    Reply range(const QVariantList &args);
    // The next cell in reading order (row by row, covered positions skipped); null after the last.
    Reply next(const QVariantList &args);
    // The row and the grid column the cell starts at, from 1 (the positions "Cell(int, int)" takes).
    Reply rowIndex(const QVariantList &args);
    Reply columnIndex(const QVariantList &args);

private:
    int m_table;
    int m_cell;
};

} // namespace Office
