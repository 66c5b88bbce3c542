#pragma once
// A top-level table of a Word document, and the counts of its rows and grid columns.
#include "wordobject.h"

namespace Office {

class WordTable : public WordObject
{
public:
    WordTable(SessionPtr session, Docx::PackagePtr document, int table)
        : WordObject(std::move(session), std::move(document)), m_table(table)
    {
    }
    const char *typeName() const override { return "Table"; }
    const Member *member(QLatin1String name) const override;

    // "Rows" (all of them) or "Rows(int)" (one row, from 1).
    Reply rows(const QVariantList &args);
    Reply columns(const QVariantList &args);
    // The cell starting at grid position (row, column), from 1; null outside the grid and where a span or a
    // vertical merge covers the position.
    Reply cell(const QVariantList &args);
    Reply range(const QVariantList &args);

private:
    int m_table;
};

// "Rows" or "Columns" of a table: its number of rows or of grid columns.
class TableLines : public WordObject
{
public:
    TableLines(SessionPtr session, Docx::PackagePtr document, int table, bool rows)
        : WordObject(std::move(session), std::move(document)), m_table(table), m_rows(rows)
    {
    }
    const char *typeName() const override { return m_rows ? "Rows" : "Columns"; }
    const Member *member(QLatin1String name) const override;

    Reply count(const QVariantList &args);

private:
    int m_table;
    bool m_rows;
};

// One row of a table ("Rows(int)"), and its "Cells": the cells written in the row, those continuing a vertical
// merge from above included (they cannot be reached through "Cell(int, int)"), a span counted once.
class TableRow : public WordObject
{
public:
    TableRow(SessionPtr session, Docx::PackagePtr document, int table, int row, bool cells)
        : WordObject(std::move(session), std::move(document)), m_table(table), m_row(row), m_cells(cells)
    {
    }
    const char *typeName() const override { return m_cells ? "Cells" : "Row"; }
    const Member *member(QLatin1String name) const override;

    Reply cells(const QVariantList &args);
    Reply count(const QVariantList &args);

private:
    int m_table;
    int m_row;
    bool m_cells;
};

} // namespace Office
