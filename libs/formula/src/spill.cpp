/*
 * Recomputes the dynamic arrays of a workbook whose stored results are missing or stale, and
 * writes them into the sheets. It runs in two passes: the first holds the evaluator's state,
 * evaluates each such array whole and keeps the result with the block it filled before; the
 * second, after the state is let go, writes the results one array at a time. No evaluation of the
 * first pass therefore sees a cell the second has written.
 */
#include "spill.h"

#include "engine.h"
#include "parser.h"

#include <xlsxcell.h>
#include <xlsxcellmetadata.h>
#include <xlsxcellrange.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

namespace Formula {

namespace {

constexpr int LastRow = 1048576, LastColumn = 16384;

struct Spill
{
    Xlsx::Worksheet *sheet = nullptr;
    int sheetIndex = 0, row = 0, column = 0;
    // The block filled so far: its cells are the array's own, so they never block the new result,
    // and those left outside it are emptied.
    Xlsx::CellRange old;
    Value result; // an array, or a single value
};

// Tells whether a cell would stop a spill. A formula counts even without a result, while a cell
// that has only a format does not.
bool holdsSomething(const Xlsx::Worksheet &sheet, int row, int column)
{
    const Xlsx::Cell *cell = sheet.cellAt(row, column);
    return cell && (cell->hasFormula() || (cell->cellType() != Xlsx::Cell::EmptyType && cell->value().isValid()));
}

// The cell's own format is read first and handed back with the value, so a spill does not change
// the look of the cells it fills. A blank is written as 0.
void writeValue(Xlsx::Worksheet &sheet, int row, int column, const Value &value)
{
    const Xlsx::Format format = sheet.cellFormat(row, column);
    if (value.isError())
        sheet.writeError(row, column, toVariant(value).toString(), format);
    else
        sheet.write(row, column, toVariant(value.isBlank() ? Value::number(0) : value), format);
}

// Writes the spill: the block shrunk to the anchor while the cells leaving it are emptied and those of the new block
// written (so no write lands inside an array block), then the block set to its new size.
void apply(const Spill &spill)
{
    Xlsx::Worksheet &sheet = *spill.sheet;
    // A single value is taken as a 1 x 1 array, so that both cases share the code below.
    const ArrayData single{1, 1, {spill.result}};
    const ArrayData &data = spill.result.isArray() ? spill.result.asArray() : single;
    const int lastRow = spill.row + data.rows - 1, lastColumn = spill.column + data.columns - 1;
    // A result running over the sheet's edge is blocked too: three rows from row 1048575 would end
    // at row 1048577. The block is cut to the sheet, so the scan below stays within it.
    bool blocked = lastRow > LastRow || lastColumn > LastColumn;
    const Xlsx::CellRange block(spill.row, spill.column, std::min(lastRow, LastRow), std::min(lastColumn, LastColumn));
    for (int r = block.firstRow(); r <= block.lastRow() && !blocked; ++r) {
        for (int c = block.firstColumn(); c <= block.lastColumn() && !blocked; ++c)
            blocked = !spill.old.contains(r, c) && holdsSomething(sheet, r, c);
    }
    const Xlsx::CellRange anchor(spill.row, spill.column, spill.row, spill.column);
    Xlsx::setArrayBlock(sheet, spill.row, spill.column, anchor);
    for (int r = spill.old.firstRow(); r <= spill.old.lastRow(); ++r) {
        for (int c = spill.old.firstColumn(); c <= spill.old.lastColumn(); ++c) {
            // When blocked, every old cell but the anchor is emptied; otherwise only those the new
            // block leaves out. A block shrinking from A1:A5 to A1:A3 empties A4 and A5. Cells
            // that do not exist are passed over rather than created as blanks.
            if ((r != spill.row || c != spill.column) && (blocked || !block.contains(r, c)) && sheet.hasCell(r, c))
                sheet.writeBlank(r, c, sheet.cellFormat(r, c));
        }
    }
    if (blocked) {
        // The array block was already cut to the anchor above, so the error stands alone.
        sheet.setFormulaResult(spill.row, spill.column, toVariant(Value::error(ErrorCode::Spill)));
        return;
    }
    for (int r = block.firstRow(); r <= block.lastRow(); ++r) {
        for (int c = block.firstColumn(); c <= block.lastColumn(); ++c) {
            // The anchor holds the formula and gets its result separately below. For a 2 x 3
            // result at B2, cell C3 takes index (3 - 2) * 3 + (3 - 2) = 4.
            if (r != spill.row || c != spill.column)
                writeValue(sheet, r, c, data.cells.at((r - spill.row) * data.columns + (c - spill.column)));
        }
    }
    const Value first = data.cells.first();
    sheet.setFormulaResult(spill.row, spill.column, toVariant(first.isBlank() ? Value::number(0) : first));
    Xlsx::setArrayBlock(sheet, spill.row, spill.column, block);
}

} // namespace

QSet<quint64> spillDynamicArrays(Xlsx::Workbook &workbook)
{
    QVector<Spill> spills;
    {
        StateLock state(workbook);
        for (int i = 0; i < workbook.sheetCount(); ++i) {
            SheetIndex *index = state->index(i);
            if (!index || index->arrays.isEmpty())
                continue;
            auto *sheet = const_cast<Xlsx::Worksheet *>(index->sheet);
            for (const auto &block : qAsConst(index->arrays)) {
                // The key packs the row above 16 bits of column: 196610 is row 3, column 2.
                const int row = int(block.second >> 16), column = int(block.second & 0xFFFF);
                if (!Xlsx::isDynamicArray(*sheet, row, column))
                    continue;
                const CellResult *result = state->resolve(KeepUnchanged, index, row, column);
                const Xlsx::Cell *cell = sheet->cellAt(row, column);
                const bool stored = cell && cell->cellType() != Xlsx::Cell::EmptyType && cell->value().isValid();
                // A stored result that is not stale stays as it is; a cell with nothing stored is
                // computed even when it is not stale.
                if (!result || result->uncomputable || (stored && !result->stale))
                    continue;
                const FormulaEntry *entry = state->formulaAt(index, row, column);
                if (!entry || !entry->compiled)
                    continue;
                bool unknown = false;
                const Value whole = state->evaluate(KeepUnchanged, index, row, column, *entry->compiled, &unknown, true);
                // A result that is still a reference (=A1:A3 entered in a file as a dynamic array) keeps its block.
                if (unknown || whole.isReference())
                    continue;
                spills.append({sheet, i, row, column, block.first, whole});
            }
        }
    }
    QSet<quint64> written;
    // Order matters: an array written earlier can fill cells that a later one needs, and so block
    // it.
    for (const Spill &spill : qAsConst(spills)) {
        apply(spill);
        // Blocked arrays are noted as well, their #SPILL! being as final as a result.
        written.insert(spillAnchor(spill.sheetIndex, quint64(spill.row) << 16 | quint64(spill.column)));
    }
    return written;
}

} // namespace Formula
