#include "xls.h"

#include "bytes.h"
#include "memory.h"
#include "records.h"
#include "workbookdata.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Xls {

namespace {
constexpr int MaxRow = 65535;   // BIFF8 sheets have 65536 rows
constexpr int MaxColumn = 255;  // and 256 columns

// Cell record numbers of this file only.
constexpr uint16_t CellFormula = 0x0006;

const std::string TrueText = "TRUE";
const std::string FalseText = "FALSE";

} // namespace

const std::string &errorText(uint8_t code)
{
    static const std::string texts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#ERR!"};
    switch (code) {
    case 0x00: return texts[0];
    case 0x07: return texts[1];
    case 0x0F: return texts[2];
    case 0x17: return texts[3];
    case 0x1D: return texts[4];
    case 0x24: return texts[5];
    case 0x2A: return texts[6];
    default: return texts[7];
    }
}

// Reads a sheet's records into its WorksheetData; or, given a SheetExtent, walks the same records with the same
// checks and keeps only the extents.
class SheetParser {
public:
    SheetParser(const WorkbookData &book, WorksheetData &sheet, SheetExtent *scan = nullptr)
        : m_book(book), m_sheet(sheet), m_scan(scan)
    {
    }
    ParseResult run(uint32_t position);

private:
    // The common case inline: the next cell of the row of the last one, records in order, while reading.
    void addCell(uint16_t row, uint16_t column, CellEntry::Kind kind, uint16_t xf, uint32_t value = 0)
    {
        const uint32_t key = cellKey(row, column);
        if (m_appending && column <= MaxColumn && key > m_lastKey && (key ^ m_lastKey) < 0x100) {
            m_lastKey = key;
            m_sheet.lastColumn = std::max<int>(m_sheet.lastColumn, column);
            m_sheet.cells.push_back(CellEntry{value, xf, uint8_t(column), kind});
            return;
        }
        addCellElsewhere(row, column, kind, xf, value);
    }
    void addCellElsewhere(uint16_t row, uint16_t column, CellEntry::Kind kind, uint16_t xf, uint32_t value);
    // Inlined into the record loop, where nearly every record comes.
    __attribute__((always_inline)) inline bool valueRecord(const RecordView &record);
    bool valueRecords(RecordWalker &walker);
    void scanCell(uint16_t row, uint16_t column, CellEntry::Kind kind, uint32_t value, uint32_t key);
    void noteValue(int row, int column)
    {
        m_scan->lastValueRow = std::max(m_scan->lastValueRow, row);
        m_scan->lastValueColumn = std::max(m_scan->lastValueColumn, column);
    }
    uint32_t keepText(std::string text);
    uint32_t streamOffset(const uint8_t *at) const { return uint32_t(at - m_book.stream.data); }
    void reserveCells(uint32_t rows, uint32_t columns, uint32_t rowEnd);
    void indexRows();
    void extendRows(int row) { m_sheet.lastRow = std::max(m_sheet.lastRow, std::min(row, MaxRow)); }
    void extendColumns(int column) { m_sheet.lastColumn = std::max(m_sheet.lastColumn, std::min(column, MaxColumn)); }
    bool cellRecord(const RecordView &record, RecordWalker &walker);
    void formula(const RecordView &record);
    void otherRecord(const RecordView &record);

    const WorkbookData &m_book;
    WorksheetData &m_sheet;
    SheetExtent *m_scan;
    // A FORMULA with a text result is followed by a STRING record holding the text: its result's index (a scan
    // keeps the cell's position instead).
    static constexpr uint32_t NoResult = uint32_t(-1);
    uint32_t m_pending = NoResult;
    uint16_t m_pendingRow = 0;
    uint16_t m_pendingColumn = 0;
    // While the records come in order of row and column, rowStarts grows with them; once one does not, the row of
    // every cell is kept here and indexRows() sorts them.
    bool m_ordered = true;
    bool m_appending = false; // a read (no scan) with cells in order: addCell's quick case may apply
    uint32_t m_lastKey = 0;
    bool m_scannedCell = false;
    // DIMENSIONS counts only for a sheet with cells: an empty sheet may still say it is 1 x 1.
    bool m_anyCell = false;
    int m_dimensionRow = -1;
    int m_dimensionColumn = -1;
    std::vector<uint16_t> m_cellRows;
    size_t m_position = 0;
};

// Cells are kept in the order of their records; indexRows() sorts them when they came out of order.
void SheetParser::addCellElsewhere(uint16_t row, uint16_t column, CellEntry::Kind kind, uint16_t xf,
                                   uint32_t value)
{
    if (column > MaxColumn)
        return;
    m_anyCell = true;
    extendRows(row);
    extendColumns(column);
    const uint32_t key = cellKey(row, column);
    if (m_scan) {
        scanCell(row, column, kind, value, key);
        return;
    }
    CellEntries &cells = m_sheet.cells;
    if (m_ordered && !cells.empty() && key <= m_lastKey) {
        m_ordered = false;
        m_appending = false;
        m_cellRows.reserve(cells.capacity());
        for (size_t r = 0; r + 1 < m_sheet.rowStarts.size(); ++r)
            m_cellRows.insert(m_cellRows.end(), m_sheet.rowStarts[r + 1] - m_sheet.rowStarts[r], uint16_t(r));
        m_cellRows.insert(m_cellRows.end(), cells.size() - m_cellRows.size(), uint16_t(m_lastKey >> 8));
    }
    m_lastKey = key;
    if (m_ordered) {
        if (m_sheet.rowStarts.size() <= row)
            m_sheet.rowStarts.resize(size_t(row) + 1, uint32_t(cells.size()));
        m_appending = true;
    } else {
        m_cellRows.push_back(row);
    }
    cells.push_back(CellEntry{value, xf, uint8_t(column), kind});
}

// A scan's cell: `value` as addCell() takes it, but for LABEL and RSTRING whether the text is not empty. Whether a
// formula's result is a value is decided by formula() and the STRING record.
void SheetParser::scanCell(uint16_t row, uint16_t column, CellEntry::Kind kind, uint32_t value, uint32_t key)
{
    if (m_scannedCell && key <= m_lastKey)
        m_scan->ordered = false;
    m_scannedCell = true;
    m_lastKey = key;
    bool hasValue = false;
    switch (kind) {
    case CellEntry::Number:
    case CellEntry::Rk:
    case CellEntry::MulRk:
    case CellEntry::BoolErr:
        hasValue = true;
        break;
    case CellEntry::LabelSst:
        hasValue = value < m_book.sharedStringFilled.size() && m_book.sharedStringFilled[value];
        break;
    case CellEntry::Label:
    case CellEntry::RString:
        hasValue = value != 0;
        break;
    default: // blanks, formulas
        break;
    }
    if (hasValue)
        noteValue(row, column);
}

uint32_t SheetParser::keepText(std::string text)
{
    m_sheet.texts.push_back(std::move(text));
    return uint32_t(m_sheet.texts.size() - 1);
}

// Room for the cells DIMENSIONS announces, taken once; never more than the records left could hold (a cell takes
// two bytes of a MULBLANK at the least), whatever the file claims.
void SheetParser::reserveCells(uint32_t rows, uint32_t columns, uint32_t rowEnd)
{
    const size_t left = m_book.stream.size > m_position ? m_book.stream.size - m_position : 0;
    const size_t cells = std::min<size_t>(size_t(rows) * columns, left / 2);
    if (cells > m_sheet.cells.capacity()) {
        m_sheet.cells.reserve(cells);
        // Made present at once only where the records left could fill it with the cells of value records (six
        // bytes a cell in a MULRK at the least): a sparse sheet in a wide DIMENSIONS keeps its room untouched.
        preparePages(m_sheet.cells.data(), cells * sizeof(CellEntry), cells <= left / 6);
    }
    const size_t rowRecords = std::min<size_t>(rowEnd, left / 20);
    if (rowRecords > m_sheet.rowInfos.capacity())
        m_sheet.rowInfos.reserve(rowRecords);
    if (rowRecords + 1 > m_sheet.rowStarts.capacity())
        m_sheet.rowStarts.reserve(rowRecords + 1);
}

// Sorts the cells by row and column where they came out of order (the later of two records for one cell wins), and
// closes the row index.
void SheetParser::indexRows()
{
    CellEntries &cells = m_sheet.cells;
    std::vector<uint32_t> &starts = m_sheet.rowStarts;
    if (m_ordered) {
        starts.push_back(uint32_t(cells.size()));
        return;
    }
    std::vector<uint32_t> order(cells.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto keyOf = [&](uint32_t i) { return cellKey(m_cellRows[i], cells[i].column); };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keyOf(a) < keyOf(b); });
    CellEntries sorted;
    sorted.reserve(cells.size());
    const size_t rowCount = order.empty() ? 0 : size_t(m_cellRows[order.back()]) + 1;
    starts.assign(rowCount + 1, 0);
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && keyOf(order[k]) == keyOf(order[k + 1]))
            continue;
        sorted.push_back(cells[order[k]]);
        ++starts[size_t(m_cellRows[order[k]]) + 1];
    }
    for (size_t r = 0; r < rowCount; ++r)
        starts[r + 1] += starts[r];
    cells.swap(sorted);
    std::vector<uint16_t>().swap(m_cellRows);
}

// The value records, nearly all a sheet holds, straight to the cells; false for a damaged one.
bool SheetParser::valueRecord(const RecordView &record)
{
    const uint8_t *d = record.data;
    const uint16_t size = record.size;
    switch (record.id) {
    case RecordType::Number:
        if (size < 14)
            return false;
        addCell(readU16(d), readU16(d + 2), CellEntry::Number, readU16(d + 4), streamOffset(d + 6));
        return true;
    case RecordType::Rk:
        if (size < 10)
            return false;
        addCell(readU16(d), readU16(d + 2), CellEntry::Rk, readU16(d + 4), readU32(d + 6));
        return true;
    case RecordType::MulRk: {
        if (size < 6)
            return false;
        const uint16_t row = readU16(d);
        const uint16_t first = readU16(d + 2);
        const size_t count = size_t(size - 6) / 6;
        for (size_t i = 0; i < count && first + i <= MaxColumn; ++i) {
            const uint8_t *entry = d + 4 + 6 * i;
            addCell(row, uint16_t(first + i), CellEntry::MulRk, readU16(entry), readU32(entry + 2));
        }
        return true;
    }
    case RecordType::Blank:
        if (size < 6)
            return false;
        addCell(readU16(d), readU16(d + 2), CellEntry::Blank, readU16(d + 4));
        return true;
    case RecordType::MulBlank: {
        if (size < 6)
            return false;
        const uint16_t row = readU16(d);
        const uint16_t first = readU16(d + 2);
        const size_t count = size_t(size - 6) / 2;
        for (size_t i = 0; i < count && first + i <= MaxColumn; ++i)
            addCell(row, uint16_t(first + i), CellEntry::MulBlank, readU16(d + 4 + 2 * i));
        return true;
    }
    case RecordType::LabelSst: {
        if (size < 10)
            return false;
        const uint32_t index = readU32(d + 6);
        if (index < m_sheet.sharedUses.size() && m_sheet.sharedUses[index] < 255)
            ++m_sheet.sharedUses[index];
        addCell(readU16(d), readU16(d + 2), CellEntry::LabelSst, readU16(d + 4), index);
        return true;
    }
    case RecordType::BoolErr:
        if (size < 8)
            return false;
        addCell(readU16(d), readU16(d + 2), CellEntry::BoolErr, readU16(d + 4), uint32_t(d[6]) | uint32_t(d[7]) << 8);
        return true;
    default:
        return true;
    }
}

// A run of value records from the walker's position, read while reading a sheet (no scan): the next cell of the
// row of the last one is written through a pointer into the room made for the cells, with the state of the order
// kept in locals; any other cell goes through addCellElsewhere(). Stops before the first record of another kind
// (or one cut off, which the walker then reports); false for a damaged value record.
bool SheetParser::valueRecords(RecordWalker &walker)
{
    const uint8_t *const stream = m_book.stream.data;
    const size_t size = m_book.stream.size;
    size_t at = walker.position();
    CellEntries &cells = m_sheet.cells;
    CellEntry *out = cells.end();
    CellEntry *room = cells.roomEnd();
    // The row being appended to (none: a value no row has) and the column of its last cell. The sheet's last
    // column is brought up to date when the loop hands its state back: the columns of a row only rise.
    constexpr uint32_t NoRow = 0x10000;
    uint32_t row = m_appending ? m_lastKey >> 8 : NoRow;
    uint32_t lastColumn = m_lastKey & 0xFF;
    uint8_t *const uses = m_sheet.sharedUses.data();
    const size_t useCount = m_sheet.sharedUses.size();
    const auto keep = [&] {
        cells.setEnd(out);
        if (row != NoRow) {
            m_lastKey = row << 8 | lastColumn;
            m_sheet.lastColumn = std::max<int>(m_sheet.lastColumn, int(lastColumn));
        }
    };
    const auto place = [&](uint32_t cellRow, uint32_t column, CellEntry::Kind kind, uint16_t xf, uint32_t value) {
        if (cellRow == row && column > lastColumn && column <= MaxColumn && out != room) {
            lastColumn = column;
            *out++ = CellEntry{value, xf, uint8_t(column), kind};
            return;
        }
        keep();
        addCellElsewhere(uint16_t(cellRow), uint16_t(column), kind, xf, value);
        out = cells.end();
        room = cells.roomEnd();
        row = m_appending ? m_lastKey >> 8 : NoRow;
        lastColumn = m_lastKey & 0xFF;
    };
    for (;;) {
        if (size - at < 4)
            break;
        const uint8_t *const header = stream + at;
        const size_t length = readU16(header + 2);
        if (size - at - 4 < length)
            break;
        const uint8_t *const d = header + 4;
        size_t least = 0; // the size of a sound record of the kind
        uint32_t value = 0;
        CellEntry::Kind kind;
        const uint16_t id = readU16(header);
        switch (id) {
        case RecordType::LabelSst:
            least = 10;
            kind = CellEntry::LabelSst;
            if (length >= least) {
                value = readU32(d + 6);
                if (value < useCount && uses[value] < 255)
                    ++uses[value];
            }
            break;
        case RecordType::Rk:
            least = 10;
            kind = CellEntry::Rk;
            if (length >= least)
                value = readU32(d + 6);
            break;
        case RecordType::Number:
            least = 14;
            kind = CellEntry::Number;
            value = streamOffset(d + 6);
            break;
        case RecordType::BoolErr:
            least = 8;
            kind = CellEntry::BoolErr;
            if (length >= least)
                value = uint32_t(d[6]) | uint32_t(d[7]) << 8;
            break;
        case RecordType::Blank:
            least = 6;
            kind = CellEntry::Blank;
            break;
        case RecordType::MulRk:
        case RecordType::MulBlank: {
            if (length < 6) {
                keep();
                return false;
            }
            // Entries of an XF and an RK value, or of an XF alone, for the columns from the first on.
            const bool numbers = id == RecordType::MulRk;
            const size_t width = numbers ? 6 : 2;
            const uint16_t cellRow = readU16(d);
            const uint16_t first = readU16(d + 2);
            const size_t count =
                std::min<size_t>((length - 6) / width, first <= MaxColumn ? MaxColumn + 1 - first : 0);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t *entry = d + 4 + width * i;
                place(cellRow, first + uint32_t(i), numbers ? CellEntry::MulRk : CellEntry::MulBlank,
                      readU16(entry), numbers ? readU32(entry + 2) : 0);
            }
            at += 4 + length;
            continue;
        }
        default:
            keep();
            walker.moveTo(at);
            return true;
        }
        if (length < least) {
            keep();
            return false;
        }
        place(readU16(d), readU16(d + 2), kind, readU16(d + 4), value);
        at += 4 + length;
    }
    keep();
    walker.moveTo(at);
    return true;
}

// Reads the cell records; false for a damaged one.
bool SheetParser::cellRecord(const RecordView &record, RecordWalker &walker)
{
    const uint8_t *d = record.data;
    const uint16_t size = record.size;
    switch (record.id) {
    case RecordType::Number:
    case RecordType::Rk:
    case RecordType::MulRk:
    case RecordType::Blank:
    case RecordType::MulBlank:
    case RecordType::LabelSst:
    case RecordType::BoolErr:
        return valueRecord(record);
    case RecordType::Label:
    case RecordType::RString: {
        if (size < 9)
            return false;
        std::vector<RecordView> segments{RecordView{record.id, d + 6, uint16_t(size - 6)}};
        walker.takeContinues(segments);
        RecordReader reader(std::move(segments));
        std::string text;
        reader.unicodeString(text);
        if (reader.failed())
            return false;
        if (readU16(d + 2) <= MaxColumn)
            addCell(readU16(d), readU16(d + 2), record.id == RecordType::Label ? CellEntry::Label : CellEntry::RString,
                    readU16(d + 4), m_scan ? uint32_t(!text.empty()) : keepText(std::move(text)));
        return true;
    }
    case CellFormula:
    case Record::OldFormula:
        if (size < 20)
            return false;
        formula(record);
        return true;
    case Record::String: {
        std::vector<RecordView> segments{record};
        walker.takeContinues(segments);
        if (m_pending == NoResult)
            return true; // a STRING without its FORMULA: nothing to attach it to
        RecordReader reader(std::move(segments));
        std::string text;
        reader.unicodeString(text);
        if (reader.failed())
            return false;
        if (!m_scan)
            m_sheet.formulaResults[m_pending].text = keepText(std::move(text));
        else if (!text.empty())
            noteValue(m_pendingRow, m_pendingColumn);
        m_pending = NoResult;
        return true;
    }
    default:
        otherRecord(record);
        return true;
    }
}

void SheetParser::formula(const RecordView &record)
{
    const uint8_t *d = record.data;
    const uint16_t row = readU16(d);
    const uint16_t column = readU16(d + 2);
    m_pending = NoResult;
    if (column > MaxColumn)
        return;
    FormulaResult result;
    const uint8_t *cached = d + 6;
    if (readU16(cached + 6) != 0xFFFF) {
        result.type = ValueType::Number;
        result.number = readDouble(cached);
    } else {
        switch (cached[0]) {
        case 0: // text, in the STRING record that follows
            result.type = ValueType::Text;
            break;
        case 1:
            result.type = ValueType::Boolean;
            result.number = cached[2] ? 1 : 0;
            break;
        case 2:
            result.type = ValueType::Error;
            result.errorCode = cached[2];
            break;
        default: // 3: empty text
            result.type = ValueType::Text;
            break;
        }
    }
    if (m_scan) {
        addCell(row, column, CellEntry::Formula, readU16(d + 4));
        if (result.type != ValueType::Text) {
            noteValue(row, column);
        } else if (cached[0] == 0) {
            m_pending = 0;
            m_pendingRow = row;
            m_pendingColumn = column;
        }
        return;
    }
    const uint32_t index = uint32_t(m_sheet.formulaResults.size());
    m_sheet.formulaResults.push_back(result);
    addCell(row, column, CellEntry::Formula, readU16(d + 4), index);
    if (result.type == ValueType::Text && cached[0] == 0)
        m_pending = index;
    if (record.size >= 22) {
        FormulaResult &kept = m_sheet.formulaResults.back();
        kept.tokens = true;
        kept.tokenSize = readU16(d + 20);
        kept.tokensLength = uint16_t(record.size - 22);
        kept.tokensAt = streamOffset(d + 22);
    }
}

void SheetParser::otherRecord(const RecordView &record)
{
    const uint8_t *d = record.data;
    const uint16_t size = record.size;
    if (m_scan) { // only the records that reach the extents
        if (record.id == Record::Dimensions && size >= 12 && readU32(d + 4) > 0 && readU16(d + 10) > 0) {
            m_dimensionRow = std::max(m_dimensionRow, int(std::min<uint32_t>(readU32(d + 4) - 1, MaxRow)));
            m_dimensionColumn = std::max(m_dimensionColumn, readU16(d + 10) - 1);
        } else if (record.id == Record::Row && size >= 16) {
            extendRows(readU16(d));
        }
        return;
    }
    switch (record.id) {
    case Record::SharedFormula:
    case Record::Array:
    case Record::Table:
        if (size >= 6) {
            RangeFormula range;
            range.kind = record.id == Record::SharedFormula ? RangeFormula::Shared
                         : record.id == Record::Array       ? RangeFormula::Array
                                                            : RangeFormula::Table;
            range.firstRow = readU16(d);
            range.lastRow = readU16(d + 2);
            range.firstColumn = d[4];
            range.lastColumn = d[5];
            const size_t tokensAt = record.id == Record::SharedFormula ? 8 : 12;
            if (record.id != Record::Table && size >= tokensAt + 2) {
                range.formula.tokenSize = readU16(d + tokensAt);
                range.formula.bytes.assign(d + tokensAt + 2, d + size);
            }
            m_sheet.rangeFormulas[cellKey(range.firstRow, range.firstColumn)] = std::move(range);
        }
        break;
    case Record::Dimensions:
        if (size >= 12) {
            const uint32_t rowEnd = readU32(d + 4); // one past the last row
            const uint16_t columnEnd = readU16(d + 10);
            if (rowEnd > 0 && columnEnd > 0) {
                m_dimensionRow = std::max(m_dimensionRow, int(std::min<uint32_t>(rowEnd - 1, MaxRow)));
                m_dimensionColumn = std::max(m_dimensionColumn, columnEnd - 1);
                const uint32_t firstRow = readU32(d);
                const uint16_t firstColumn = readU16(d + 8);
                const uint32_t rows = firstRow < rowEnd ? std::min<uint32_t>(rowEnd - firstRow, MaxRow + 1) : 0;
                const uint32_t columns =
                    firstColumn < columnEnd ? std::min<uint32_t>(columnEnd - firstColumn, MaxColumn + 1) : 0;
                reserveCells(rows, columns, std::min<uint32_t>(rowEnd, MaxRow + 1));
            }
        }
        break;
    case Record::Row:
        if (size >= 16) {
            const uint16_t row = readU16(d);
            if (m_sheet.rowInfos.size() == row)
                m_sheet.rowInfos.emplace_back();
            else if (m_sheet.rowInfos.size() < row)
                m_sheet.rowInfos.resize(size_t(row) + 1);
            RowInfo &info = m_sheet.rowInfos[row];
            info.present = true;
            info.height = readU16(d + 6) & 0x7FFF;
            info.defaultHeight = readU16(d + 6) & 0x8000;
            const uint32_t options = readU32(d + 12);
            info.options = uint16_t(options);
            info.xfIndex = uint16_t((options >> 16) & 0x0FFF);
            extendRows(row);
        }
        break;
    case Record::ColInfo:
        if (size >= 10) {
            ColumnInfo info;
            info.firstColumn = readU16(d);
            info.lastColumn = readU16(d + 2);
            info.width = readU16(d + 4);
            info.xfIndex = readU16(d + 6);
            info.options = readU16(d + 8);
            m_sheet.columnInfos.push_back(info);
        }
        break;
    case Record::DefColWidth:
        if (size >= 2)
            m_sheet.defaultColumnWidth = readU16(d);
        break;
    case Record::Setup:
    case Record::WsBool:
    case Record::LeftMargin:
    case Record::RightMargin:
    case Record::TopMargin:
    case Record::BottomMargin:
    case Record::HCenter:
    case Record::VCenter:
    case Record::PrintGridlines:
    case Record::PrintHeaders:
    case Record::Header:
    case Record::Footer:
        readPageSetupRecord(record, m_sheet.pageSetup);
        break;
    case Record::Protect:
        if (size >= 2)
            m_sheet.protection.sheet = readU16(d) != 0;
        break;
    case Record::ObjProtect:
        if (size >= 2)
            m_sheet.protection.objects = readU16(d) != 0;
        break;
    case Record::ScenProtect:
        if (size >= 2)
            m_sheet.protection.scenarios = readU16(d) != 0;
        break;
    case Record::Password:
        if (size >= 2)
            m_sheet.protection.passwordHash = readU16(d);
        break;
    case Record::FeatHeadr:
        // Its frame header (12 bytes), the feature type (2: protection), a reserved byte and the size of the data;
        // 0xFFFFFFFF for the 4 bytes of flags.
        if (size >= 23 && readU16(d + 12) == 2)
            m_sheet.protection.allowed = readU32(d + 19);
        break;
    case Record::StandardWidth:
        if (size >= 2)
            m_sheet.standardWidth = readU16(d);
        break;
    case Record::DefaultRowHeight:
        if (size >= 4)
            m_sheet.defaultRowHeight = readU16(d + 2) & 0x7FFF;
        break;
    case Record::MergedCells:
        if (size >= 2) {
            const size_t count = std::min<size_t>(readU16(d), size_t(size - 2) / 8);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t *entry = d + 2 + 8 * i;
                MergedRange range{readU16(entry), readU16(entry + 2), readU16(entry + 4), readU16(entry + 6)};
                if (range.firstRow <= range.lastRow && range.firstColumn <= range.lastColumn)
                    m_sheet.merged.push_back(range);
            }
        }
        break;
    default:
        break;
    }
}

ParseResult SheetParser::run(uint32_t position)
{
    if (position >= m_book.stream.size)
        return ParseResult::SeekError;
    m_position = position;
    if (!m_scan)
        m_sheet.sharedUses.assign(m_book.sharedStringCount(), 0);
    RecordWalker walker(m_book.stream.data, m_book.stream.size, position);
    RecordView record;
    RecordWalker::Status status = walker.next(record);
    if (status == RecordWalker::Status::Truncated)
        return ParseResult::ReadError;
    if (status != RecordWalker::Status::Ok || record.id != Record::Bof || record.size < 4
        || readU16(record.data) != Biff8Version)
        return ParseResult::ParseError;

    int nesting = 0; // charts embedded in the sheet bring their own BOF ... EOF
    for (;;) {
        if (nesting == 0 && !m_scan) {
            const size_t before = walker.position();
            if (!valueRecords(walker))
                return ParseResult::ParseError;
            if (walker.position() != before)
                m_pending = NoResult;
        }
        status = walker.next(record);
        if (status != RecordWalker::Status::Ok)
            return ParseResult::ReadError;
        if (nesting == 0) {
            // The value records, nearly all a sheet holds, go straight to the cells.
            switch (record.id) {
            case RecordType::Number:
            case RecordType::Rk:
            case RecordType::MulRk:
            case RecordType::LabelSst:
            case RecordType::BoolErr:
            case RecordType::Blank:
            case RecordType::MulBlank:
                m_pending = NoResult;
                if (!valueRecord(record))
                    return ParseResult::ParseError;
                continue;
            default:
                break;
            }
        }
        if (record.id == Record::Bof) {
            ++nesting;
            m_sheet.objects = true; // an embedded chart
            continue;
        }
        // The records of an embedded chart belong to the chart's OBJ before them.
        if (nesting > 0 && !m_scan && record.id != Record::Eof && !m_sheet.objRecords.empty()
            && m_sheet.objRecords.back().type == 0x05)
            m_sheet.objRecords.back().chart.push_back({record.id, std::vector<uint8_t>(record.data, record.data + record.size)});
        if (record.id == Record::Note || record.id == Record::Obj || record.id == Record::MsoDrawing)
            m_sheet.objects = true;
        if (nesting == 0 && !m_scan && keepDrawingRecord(m_sheet, record, walker))
            continue;
        if (record.id == Record::Eof) {
            if (nesting == 0)
                break;
            --nesting;
            continue;
        }
        if (nesting > 0)
            continue;
        if (record.id != Record::String && record.id != CellFormula && record.id != Record::OldFormula
            && record.id != Record::Continue) {
            // Anything but the SHRFMLA/ARRAY/TABLE records that may sit between a FORMULA and its STRING
            // ends the wait for the text.
            if (record.id != 0x04BC && record.id != 0x0221 && record.id != 0x0236)
                m_pending = NoResult;
        }
        if (!cellRecord(record, walker))
            return ParseResult::ParseError;
    }

    if (m_anyCell) {
        extendRows(m_dimensionRow);
        extendColumns(m_dimensionColumn);
    }
    if (m_scan) {
        m_scan->lastRow = m_sheet.lastRow;
        m_scan->lastColumn = m_sheet.lastColumn;
        m_scan->objects = m_sheet.objects;
        return ParseResult::Ok;
    }
    indexRows();
    std::stable_sort(m_sheet.merged.begin(), m_sheet.merged.end(), [](const MergedRange &a, const MergedRange &b) {
        return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.firstColumn < b.firstColumn;
    });
    return ParseResult::Ok;
}

ParseResult parseWorksheet(const WorkbookData &book, const SheetInfo &info, WorksheetData &sheet)
{
    try {
        return SheetParser(book, sheet).run(info.streamPosition);
    } catch (const std::bad_alloc &) {
        sheet = WorksheetData();
        return ParseResult::OutOfMemory;
    }
}

ParseResult scanWorksheet(const WorkbookData &book, const SheetInfo &info, SheetExtent &extent)
{
    extent = SheetExtent();
    WorksheetData untouched; // a scan keeps nothing but the extents
    ParseResult result;
    try {
        result = SheetParser(book, untouched, &extent).run(info.streamPosition);
    } catch (const std::bad_alloc &) {
        result = ParseResult::OutOfMemory;
    }
    if (result != ParseResult::Ok)
        extent = SheetExtent();
    return result;
}

Worksheet::Worksheet(std::shared_ptr<const WorkbookData> book, int index)
    : m_book(std::move(book)), m_data(new WorksheetData), m_index(index)
{
}

Worksheet::~Worksheet() = default;

ParseResult Worksheet::parse()
{
    if (!m_parsed) {
        m_parsed = true;
        m_result = parseWorksheet(*m_book, m_book->sheets[size_t(m_index)], *m_data);
        if (m_result != ParseResult::Ok)
            *m_data = WorksheetData();
    }
    return m_result;
}

int Worksheet::index() const { return m_index; }
const std::string &Worksheet::name() const { return m_book->sheets[size_t(m_index)].name; }
int Worksheet::lastRow() const { return m_data->lastRow; }
int Worksheet::lastColumn() const { return m_data->lastColumn; }

CellSpan Worksheet::cellsInRow(int row) const
{
    const std::vector<uint32_t> &starts = m_data->rowStarts;
    if (row < 0 || size_t(row) + 1 >= starts.size())
        return CellSpan();
    return CellSpan(this, starts[size_t(row)], starts[size_t(row) + 1]);
}

__attribute__((always_inline)) inline void Worksheet::fillCell(size_t index, Cell &cell) const
{
    static constexpr uint16_t recordTypes[] = {RecordType::Number,   RecordType::Rk,       RecordType::MulRk,
                                               RecordType::Blank,    RecordType::MulBlank, RecordType::LabelSst,
                                               RecordType::Label,    RecordType::RString,  RecordType::BoolErr,
                                               RecordType::Formula};
    const CellEntry &entry = m_data->cells[index];
    cell = Cell();
    cell.column = entry.column;
    cell.xfIndex = entry.xf;
    cell.recordType = recordTypes[entry.kind];
    switch (entry.kind) {
    case CellEntry::Number:
        cell.type = ValueType::Number;
        cell.number = readDouble(m_book->stream.data + entry.value);
        break;
    case CellEntry::Rk:
    case CellEntry::MulRk:
        cell.type = ValueType::Number;
        cell.number = decodeRk(entry.value);
        break;
    case CellEntry::Blank:
    case CellEntry::MulBlank:
        break;
    case CellEntry::LabelSst:
        cell.type = ValueType::Text;
        cell.setText(m_book->sharedString(entry.value));
        cell.sharedString = entry.value;
        break;
    case CellEntry::Label:
    case CellEntry::RString:
        cell.type = ValueType::Text;
        cell.setText(m_data->texts[entry.value]);
        break;
    case CellEntry::BoolErr:
    case CellEntry::Formula: {
        FormulaResult result;
        if (entry.kind == CellEntry::Formula) {
            result = m_data->formulaResults[entry.value];
        } else if (entry.value >> 8) {
            result.type = ValueType::Error;
            result.errorCode = uint8_t(entry.value);
        } else {
            result.type = ValueType::Boolean;
            result.number = (entry.value & 0xFF) ? 1 : 0;
        }
        cell.type = result.type;
        cell.number = result.number;
        cell.errorCode = result.errorCode;
        if (result.type == ValueType::Error)
            cell.setText(errorText(result.errorCode));
        else if (result.type == ValueType::Boolean)
            cell.setText(result.number != 0 ? TrueText : FalseText);
        else if (result.type == ValueType::Text && result.text != FormulaResult::NoText)
            cell.setText(m_data->texts[result.text]);
        break;
    }
    }
}

std::optional<Cell> Worksheet::cell(int row, int column) const
{
    Cell cell;
    if (!readCell(row, column, cell))
        return std::nullopt;
    return cell;
}

namespace {

// The index of the cell at (row, column) in sheet.cells; false where there is none.
__attribute__((always_inline)) inline bool findCell(const WorksheetData &sheet, int row, int column, size_t &found)
{
    const std::vector<uint32_t> &starts = sheet.rowStarts;
    if (row < 0 || column < 0 || column > MaxColumn || size_t(row) + 1 >= starts.size())
        return false;
    const CellEntry *cells = sheet.cells.data();
    const size_t first = starts[size_t(row)];
    const size_t last = starts[size_t(row) + 1];
    if (first == last)
        return false;
    // The columns of a row rise by one cell or more: the cell of a column stands at most that many cells after the
    // row's first. Rows are usually filled from column 0 with few gaps: the slot there is tried first, and where it
    // holds a later column, the cell lies no further back than that column's distance from the one sought.
    size_t index = std::min(first + size_t(column), last - 1);
    const int there = cells[index].column;
    if (there != column) {
        if (there < column)
            return false; // past the row's last cell
        const size_t back = size_t(there - column);
        const size_t from = index - first >= back ? index - back : first;
        if (cells[from].column == column) {
            index = from;
        } else {
            const CellEntry *at = std::lower_bound(cells + from, cells + index, column,
                                                   [](const CellEntry &entry, int col) { return entry.column < col; });
            if (at == cells + index || at->column != column)
                return false;
            index = size_t(at - cells);
        }
    }
    found = index;
    return true;
}

// The formula of the cell at (row, column) as the records keep it; false where the cell holds none.
bool storedFormula(const WorkbookData &book, const WorksheetData &sheet, int row, int column, StoredFormula &stored)
{
    size_t index = 0;
    if (!findCell(sheet, row, column, index) || sheet.cells[index].kind != CellEntry::Formula)
        return false;
    const FormulaResult &kept = sheet.formulaResults[sheet.cells[index].value];
    if (!kept.tokens)
        return false;
    const uint8_t *const tokens = book.stream.data + kept.tokensAt;
    stored.bytes.assign(tokens, tokens + kept.tokensLength);
    stored.tokenSize = kept.tokenSize;
    return true;
}

} // namespace

bool Worksheet::readCell(int row, int column, Cell &cell) const
{
    size_t index = 0;
    if (!findCell(*m_data, row, column, index))
        return false;
    fillCell(index, cell);
    return true;
}

bool Worksheet::sharedStringShownOften(uint32_t index) const
{
    return index < m_data->sharedUses.size() && m_data->sharedUses[index] >= 32;
}

Cell Worksheet::cellAt(size_t index) const
{
    Cell cell;
    fillCell(index, cell);
    return cell;
}

Cell CellSpan::iterator::operator*() const { return m_sheet->cellAt(m_index); }

const RowInfo &Worksheet::rowInfo(int row) const
{
    static const RowInfo none;
    if (row < 0 || size_t(row) >= m_data->rowInfos.size())
        return none;
    return m_data->rowInfos[size_t(row)];
}

uint16_t Worksheet::defaultRowHeight() const { return m_data->defaultRowHeight; }
const std::vector<ColumnInfo> &Worksheet::columnInfos() const { return m_data->columnInfos; }

int Worksheet::columnWidth(int column) const
{
    // Overlapping records should not occur; where they do, the later one wins.
    for (auto info = m_data->columnInfos.rbegin(); info != m_data->columnInfos.rend(); ++info) {
        if (column >= info->firstColumn && column <= info->lastColumn)
            return info->width;
    }
    if (m_data->standardWidth >= 0)
        return m_data->standardWidth;
    return m_data->defaultColumnWidth * 256;
}

int Worksheet::defaultColumnWidth() const { return m_data->defaultColumnWidth; }
const std::vector<MergedRange> &Worksheet::mergedRanges() const { return m_data->merged; }
const PageSetup &Worksheet::pageSetup() const { return m_data->pageSetup; }
const SheetProtection &Worksheet::protection() const { return m_data->protection; }
bool Worksheet::hasObjects() const { return m_data->objects; }
SheetObjects Worksheet::objects() const
{
    return m_book && m_parsed && m_result == ParseResult::Ok ? decodeObjects(*m_book, *m_data) : SheetObjects();
}

bool Worksheet::formula(int row, int column, std::string &text, std::string *why) const
{
    std::string reason;
    text.clear();
    const auto fail = [&](const char *message) {
        text.clear();
        if (why)
            *why = message;
        return false;
    };
    if (row < 0 || column < 0 || row > MaxRow || column > MaxColumn)
        return fail("no formula");
    StoredFormula stored;
    if (!storedFormula(*m_book, *m_data, row, column, stored))
        return fail("no formula");
    // A formula of a shared, array or table range is one token pointing at the range's first cell.
    if (stored.tokenSize == 5 && stored.bytes.size() >= 5 && (stored.bytes[0] == 0x01 || stored.bytes[0] == 0x02)) {
        const auto range = m_data->rangeFormulas.find(cellKey(readU16(&stored.bytes[1]), readU16(&stored.bytes[3])));
        if (range == m_data->rangeFormulas.end())
            return fail("shared formula missing");
        if (range->second.kind == RangeFormula::Array)
            return fail("array formula");
        if (range->second.kind == RangeFormula::Table)
            return fail("data table");
        if (!decodeFormula(*m_book, range->second.formula, row, column, true, text, reason))
            return fail(reason.c_str());
        return true;
    }
    if (!decodeFormula(*m_book, stored, row, column, false, text, reason))
        return fail(reason.c_str());
    return true;
}

bool Worksheet::arrayFormula(int row, int column, std::string &text, int &lastRow, int &lastColumn) const
{
    text.clear();
    if (row < 0 || column < 0 || row > MaxRow || column > MaxColumn)
        return false;
    StoredFormula stored;
    if (!storedFormula(*m_book, *m_data, row, column, stored))
        return false;
    if (stored.tokenSize != 5 || stored.bytes.size() < 5 || stored.bytes[0] != 0x01 || readU16(&stored.bytes[1]) != row
        || readU16(&stored.bytes[3]) != column)
        return false;
    const auto range = m_data->rangeFormulas.find(cellKey(uint32_t(row), uint32_t(column)));
    if (range == m_data->rangeFormulas.end() || range->second.kind != RangeFormula::Array
        || range->second.firstRow != row || range->second.firstColumn != column)
        return false;
    std::string reason;
    if (!decodeFormula(*m_book, range->second.formula, row, column, true, text, reason)) {
        text.clear();
        return false;
    }
    lastRow = range->second.lastRow;
    lastColumn = range->second.lastColumn;
    return true;
}

} // namespace Xls
