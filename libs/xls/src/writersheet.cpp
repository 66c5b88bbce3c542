// One worksheet's substream: BOF, DEFCOLWIDTH, COLINFO, DIMENSIONS, blocks of ROW records each followed by their
// cells (NUMBER/RK/MULRK, LABELSST, BOOLERR, BLANK/MULBLANK), WINDOW2, MERGEDCELLS, EOF.
#include "writerdata.h"

#include "bytes.h"
#include "bytewriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Xls {

namespace {
namespace Id {
constexpr uint16_t Eof = 0x000A, DefColWidth = 0x0055, ColInfo = 0x007D, Dimensions = 0x0200, Row = 0x0208;
constexpr uint16_t Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, LabelSst = 0x00FD, BoolErr = 0x0205;
constexpr uint16_t Blank = 0x0201, MulBlank = 0x00BE, Window2 = 0x023E, MergedCells = 0x00E5;
constexpr uint16_t Formula = 0x0006, String = 0x0207, Continue = 0x003C;
} // namespace Id

constexpr uint16_t DefaultColumnCharacters = 8;
constexpr uint16_t DefaultRowTwips = 255;
constexpr uint32_t RowsPerBlock = 32;
constexpr size_t MergesPerRecord = 1026;

// The 32-bit RK form of a number when it holds the number exactly.
bool toRk(double value, uint32_t &rk)
{
    if (!std::isfinite(value) || (value == 0 && std::signbit(value)))
        return false;
    auto tryForm = [&](double scaled, uint32_t scaleFlag) {
        if (scaled >= -536870912.0 && scaled <= 536870911.0 && scaled == std::floor(scaled)) {
            rk = (uint32_t(int32_t(scaled)) << 2) | 0x02 | scaleFlag;
            if (decodeRk(rk) == value)
                return true;
        }
        uint64_t bits;
        std::memcpy(&bits, &scaled, sizeof bits);
        if ((bits & 0x3FFFFFFFFull) == 0) {
            rk = uint32_t(bits >> 32) | scaleFlag;
            if (decodeRk(rk) == value)
                return true;
        }
        return false;
    };
    return tryForm(value, 0) || tryForm(value * 100, 1);
}

struct RowRecord {
    uint32_t row = 0;
    size_t firstCell = 0, endCell = 0; // range in the sheet's sorted cell order
    WriterSheet::Line line;
};

class SheetWriter {
public:
    SheetWriter(const ResolvedSheet &sheet, const ResolvedBook &book, std::vector<uint8_t> &out)
        : m_sheet(sheet), m_cells(sheet.sheet->cells()), m_book(book), m_out(out)
    {
    }
    void write(bool active);

private:
    const WriterSheet::Cell &cell(size_t position) const { return m_cells[m_sheet.order[position]]; }
    uint16_t xf(const WriterSheet::Cell &c) const
    {
        return c.format > 0 && size_t(c.format) < m_book.xfOfFormat.size() ? m_book.xfOfFormat[size_t(c.format)]
                                                                             : DefaultCellXf;
    }
    std::vector<RowRecord> rowRecords() const;
    void columnInfos();
    void dimensions();
    void rowRecord(const RowRecord &row);
    void cellsOf(const RowRecord &row);
    void formula(const WriterSheet::Cell &c);
    void window2(bool active);
    void merges();

    const ResolvedSheet &m_sheet;
    const std::vector<WriterSheet::Cell> &m_cells;
    const ResolvedBook &m_book;
    std::vector<uint8_t> &m_out;
};

// A ROW record for every row with cells, a height or a hidden flag, in row order.
std::vector<RowRecord> SheetWriter::rowRecords() const
{
    std::vector<RowRecord> rows;
    const std::map<uint32_t, WriterSheet::Line> &lines = m_sheet.sheet->rows();
    auto line = lines.begin();
    size_t position = 0;
    const size_t count = m_sheet.order.size();
    while (position < count || line != lines.end()) {
        RowRecord record;
        const uint32_t cellRow = position < count ? cell(position).row : UINT32_MAX;
        record.row = line != lines.end() ? std::min(cellRow, line->first) : cellRow;
        if (line != lines.end() && line->first == record.row)
            record.line = (line++)->second;
        record.firstCell = position;
        while (position < count && cell(position).row == record.row)
            ++position;
        record.endCell = position;
        if (record.endCell > record.firstCell || record.line.size != 0 || record.line.hidden)
            rows.push_back(record);
    }
    return rows;
}

void SheetWriter::columnInfos()
{
    const std::map<uint32_t, WriterSheet::Line> &columns = m_sheet.sheet->columns();
    for (auto it = columns.begin(); it != columns.end();) {
        const uint32_t first = it->first;
        const WriterSheet::Line line = it->second;
        uint32_t last = first;
        ++it;
        while (it != columns.end() && it->first == last + 1 && it->second.size == line.size
               && it->second.hidden == line.hidden) {
            last = it->first;
            ++it;
        }
        if (line.size == 0 && !line.hidden)
            continue;
        const size_t at = beginRecord(m_out, Id::ColInfo);
        putU16(m_out, uint16_t(first));
        putU16(m_out, uint16_t(last));
        putU16(m_out, line.size ? line.size : uint16_t(DefaultColumnCharacters * 256));
        putU16(m_out, DefaultCellXf);
        putU16(m_out, uint16_t((line.hidden ? 0x0001 : 0) | (line.size ? 0x0002 : 0))); // hidden, custom width
        putU16(m_out, 0);
        endRecord(m_out, at);
    }
}

void SheetWriter::dimensions()
{
    uint32_t firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
    if (!m_sheet.order.empty()) {
        firstRow = cell(0).row;
        endRow = cell(m_sheet.order.size() - 1).row + 1;
        firstColumn = UINT32_MAX;
        for (size_t i = 0; i < m_sheet.order.size(); ++i) {
            firstColumn = std::min(firstColumn, cell(i).column);
            endColumn = std::max(endColumn, cell(i).column + 1);
        }
    }
    const size_t at = beginRecord(m_out, Id::Dimensions);
    putU32(m_out, firstRow);
    putU32(m_out, endRow);
    putU16(m_out, uint16_t(firstColumn));
    putU16(m_out, uint16_t(endColumn));
    putU16(m_out, 0);
    endRecord(m_out, at);
}

void SheetWriter::rowRecord(const RowRecord &row)
{
    const size_t at = beginRecord(m_out, Id::Row);
    putU16(m_out, uint16_t(row.row));
    if (row.endCell > row.firstCell) {
        putU16(m_out, uint16_t(cell(row.firstCell).column));
        putU16(m_out, uint16_t(cell(row.endCell - 1).column + 1));
    } else {
        putU16(m_out, 0);
        putU16(m_out, 0);
    }
    putU16(m_out, row.line.size ? row.line.size : DefaultRowTwips);
    putU16(m_out, 0);
    putU16(m_out, 0);
    uint32_t options = 0x0100 | (uint32_t(DefaultCellXf) << 16);
    if (row.line.hidden)
        options |= 0x20;
    if (row.line.size)
        options |= 0x40;
    putU32(m_out, options);
    endRecord(m_out, at);
}

void SheetWriter::cellsOf(const RowRecord &row)
{
    uint32_t rk = 0;
    for (size_t i = row.firstCell; i < row.endCell;) {
        const WriterSheet::Cell &c = cell(i);
        // Runs of neighbouring RK numbers or blanks share one record.
        size_t end = i + 1;
        const bool isRk = c.kind == CellKind::Number && toRk(c.number, rk);
        if (isRk || c.kind == CellKind::Blank) {
            uint32_t other;
            while (end < row.endCell && cell(end).column == cell(end - 1).column + 1 && cell(end).kind == c.kind
                   && (c.kind == CellKind::Blank || toRk(cell(end).number, other)))
                ++end;
        }
        if (end - i > 1) {
            const size_t at = beginRecord(m_out, isRk ? Id::MulRk : Id::MulBlank);
            putU16(m_out, uint16_t(c.row));
            putU16(m_out, uint16_t(c.column));
            for (size_t k = i; k < end; ++k) {
                putU16(m_out, xf(cell(k)));
                if (isRk) {
                    toRk(cell(k).number, rk);
                    putU32(m_out, rk);
                }
            }
            putU16(m_out, uint16_t(cell(end - 1).column));
            endRecord(m_out, at);
            i = end;
            continue;
        }
        ++i;
        if (c.kind == CellKind::Formula) {
            formula(c);
            continue;
        }
        uint16_t id = Id::Blank;
        switch (c.kind) {
        case CellKind::Number: id = isRk ? Id::Rk : Id::Number; break;
        case CellKind::Text: id = Id::LabelSst; break;
        case CellKind::Boolean:
        case CellKind::Error: id = Id::BoolErr; break;
        case CellKind::Blank:
        case CellKind::Formula: break;
        }
        const size_t at = beginRecord(m_out, id);
        putU16(m_out, uint16_t(c.row));
        putU16(m_out, uint16_t(c.column));
        putU16(m_out, xf(c));
        switch (c.kind) {
        case CellKind::Number:
            if (isRk)
                putU32(m_out, rk);
            else
                putDouble(m_out, c.number);
            break;
        case CellKind::Text: putU32(m_out, m_sheet.textIndex[c.text]); break;
        case CellKind::Boolean:
            putU8(m_out, c.number != 0 ? 1 : 0);
            putU8(m_out, 0);
            break;
        case CellKind::Error:
            putU8(m_out, c.error);
            putU8(m_out, 1);
            break;
        case CellKind::Blank:
        case CellKind::Formula: break;
        }
        endRecord(m_out, at);
    }
}

// FORMULA with its last result, then for a text result the STRING record holding the text (going on in CONTINUE
// records, each starting with its own flag byte, when it is long).
void SheetWriter::formula(const WriterSheet::Cell &c)
{
    const CompiledFormula &compiled = m_sheet.formulas[c.formula];
    size_t at = beginRecord(m_out, Id::Formula);
    putU16(m_out, uint16_t(c.row));
    putU16(m_out, uint16_t(c.column));
    putU16(m_out, xf(c));
    auto special = [this](uint8_t kind, uint8_t value) {
        const uint8_t bytes[] = {kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
        m_out.insert(m_out.end(), std::begin(bytes), std::end(bytes));
    };
    const std::string *text = c.result == CellKind::Text ? &m_sheet.sheet->texts()[c.text] : nullptr;
    switch (c.result) {
    case CellKind::Number: putDouble(m_out, std::isfinite(c.number) ? c.number : 0); break;
    case CellKind::Text: special(text->empty() ? 3 : 0, 0); break;
    case CellKind::Boolean: special(1, c.number != 0 ? 1 : 0); break;
    case CellKind::Error: special(2, c.error); break;
    default: special(3, 0); break;
    }
    putU16(m_out, 0x0002); // worked out again when the file is opened
    putU32(m_out, 0);
    putU16(m_out, uint16_t(compiled.tokens.size()));
    m_out.insert(m_out.end(), compiled.tokens.begin(), compiled.tokens.end());
    m_out.insert(m_out.end(), compiled.extra.begin(), compiled.extra.end());
    endRecord(m_out, at);
    if (!text || text->empty())
        return;
    Utf16 units;
    toUtf16(*text, units);
    const bool wide = std::any_of(units.begin(), units.end(), [](char16_t u) { return u > 0xFF; });
    const size_t unitBytes = wide ? 2 : 1;
    at = beginRecord(m_out, Id::String);
    putU16(m_out, uint16_t(units.size()));
    putU8(m_out, wide ? 1 : 0);
    size_t room = (WriteLimit::RecordData - 3) / unitBytes;
    for (size_t i = 0; i < units.size(); ++i) {
        if (room == 0) {
            endRecord(m_out, at);
            at = beginRecord(m_out, Id::Continue);
            putU8(m_out, wide ? 1 : 0);
            room = (WriteLimit::RecordData - 1) / unitBytes;
        }
        if (wide)
            putU16(m_out, units[i]);
        else
            putU8(m_out, uint8_t(units[i]));
        --room;
    }
    endRecord(m_out, at);
}

void SheetWriter::window2(bool active)
{
    const size_t at = beginRecord(m_out, Id::Window2);
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; the active sheet is selected and shown.
    putU16(m_out, uint16_t(0x00B6 | (active ? 0x0600 : 0)));
    putU16(m_out, 0);
    putU16(m_out, 0);
    putU32(m_out, 64);
    putU16(m_out, 0);
    putU16(m_out, 0);
    putU32(m_out, 0);
    endRecord(m_out, at);
}

void SheetWriter::merges()
{
    const std::vector<WriterSheet::Range> &ranges = m_sheet.sheet->merges();
    for (size_t first = 0; first < ranges.size(); first += MergesPerRecord) {
        const size_t count = std::min(MergesPerRecord, ranges.size() - first);
        const size_t at = beginRecord(m_out, Id::MergedCells);
        putU16(m_out, uint16_t(count));
        for (size_t i = first; i < first + count; ++i) {
            putU16(m_out, uint16_t(ranges[i].firstRow));
            putU16(m_out, uint16_t(ranges[i].lastRow));
            putU16(m_out, uint16_t(ranges[i].firstColumn));
            putU16(m_out, uint16_t(ranges[i].lastColumn));
        }
        endRecord(m_out, at);
    }
}

void SheetWriter::write(bool active)
{
    m_out.reserve(m_out.size() + m_sheet.order.size() * 14 + 1024);
    putBof(m_out, 0x0010);
    size_t at = beginRecord(m_out, Id::DefColWidth);
    putU16(m_out, DefaultColumnCharacters);
    endRecord(m_out, at);
    columnInfos();
    dimensions();
    const std::vector<RowRecord> rows = rowRecords();
    for (size_t first = 0; first < rows.size();) {
        // A block: up to 32 ROW records from one group of 32 rows, then their cells.
        size_t end = first;
        while (end < rows.size() && end - first < RowsPerBlock && rows[end].row / RowsPerBlock == rows[first].row / RowsPerBlock)
            ++end;
        for (size_t r = first; r < end; ++r)
            rowRecord(rows[r]);
        for (size_t r = first; r < end; ++r)
            cellsOf(rows[r]);
        first = end;
    }
    window2(active);
    merges();
    at = beginRecord(m_out, Id::Eof);
    endRecord(m_out, at);
}

} // namespace

void writeSheet(const ResolvedSheet &sheet, const ResolvedBook &book, bool active, std::vector<uint8_t> &out)
{
    SheetWriter(sheet, book, out).write(active);
}

} // namespace Xls
