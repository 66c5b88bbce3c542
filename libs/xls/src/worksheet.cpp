#include "xls.h"

#include "bytes.h"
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

const std::string &Cell::emptyText()
{
    static const std::string empty;
    return empty;
}

class SheetParser {
public:
    SheetParser(const WorkbookData &book, WorksheetData &sheet) : m_book(book), m_sheet(sheet) {}
    ParseResult run(uint32_t position);

private:
    Cell *addCell(uint16_t row, uint16_t column, uint16_t recordType, uint16_t xf);
    void setText(Cell &cell, const std::string *text) { cell.m_text = text; }
    const std::string *keepText(std::string text);
    void extendRows(int row) { m_sheet.lastRow = std::max(m_sheet.lastRow, std::min(row, MaxRow)); }
    void extendColumns(int column) { m_sheet.lastColumn = std::max(m_sheet.lastColumn, std::min(column, MaxColumn)); }
    bool cellRecord(const RecordView &record, RecordWalker &walker);
    void formula(const RecordView &record);
    void otherRecord(const RecordView &record);

    const WorkbookData &m_book;
    WorksheetData &m_sheet;
    // A FORMULA with a text result is followed by a STRING record holding the text.
    int m_pendingRow = -1;
    int m_pendingColumn = -1;
};

Cell *SheetParser::addCell(uint16_t row, uint16_t column, uint16_t recordType, uint16_t xf)
{
    if (column > MaxColumn)
        return nullptr;
    if (m_sheet.rows.size() <= row)
        m_sheet.rows.resize(size_t(row) + 1);
    extendRows(row);
    extendColumns(column);
    std::vector<Cell> &cells = m_sheet.rows[row];
    Cell *cell;
    if (cells.empty() || cells.back().column < column) {
        cell = &cells.emplace_back();
    } else {
        // Out of order or repeated: keep the row sorted, the later record wins.
        auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell &c, uint16_t col) { return c.column < col; });
        if (at == cells.end() || at->column != column)
            at = cells.insert(at, Cell());
        *at = Cell();
        cell = &*at;
    }
    cell->column = column;
    cell->recordType = recordType;
    cell->xfIndex = xf;
    return cell;
}

const std::string *SheetParser::keepText(std::string text)
{
    m_sheet.texts.push_back(std::move(text));
    return &m_sheet.texts.back();
}

// Reads the cell records; false for a damaged one.
bool SheetParser::cellRecord(const RecordView &record, RecordWalker &walker)
{
    const uint8_t *d = record.data;
    const uint16_t size = record.size;
    switch (record.id) {
    case RecordType::Number:
        if (size < 14)
            return false;
        if (Cell *cell = addCell(readU16(d), readU16(d + 2), record.id, readU16(d + 4))) {
            cell->type = ValueType::Number;
            cell->number = readDouble(d + 6);
        }
        return true;
    case RecordType::Rk:
        if (size < 10)
            return false;
        if (Cell *cell = addCell(readU16(d), readU16(d + 2), record.id, readU16(d + 4))) {
            cell->type = ValueType::Number;
            cell->number = decodeRk(readU32(d + 6));
        }
        return true;
    case RecordType::MulRk: {
        if (size < 6)
            return false;
        const uint16_t row = readU16(d);
        const uint16_t first = readU16(d + 2);
        const size_t count = size_t(size - 6) / 6;
        for (size_t i = 0; i < count && first + i <= MaxColumn; ++i) {
            const uint8_t *entry = d + 4 + 6 * i;
            if (Cell *cell = addCell(row, uint16_t(first + i), record.id, readU16(entry))) {
                cell->type = ValueType::Number;
                cell->number = decodeRk(readU32(entry + 2));
            }
        }
        return true;
    }
    case RecordType::Blank:
        if (size < 6)
            return false;
        addCell(readU16(d), readU16(d + 2), record.id, readU16(d + 4));
        return true;
    case RecordType::MulBlank: {
        if (size < 6)
            return false;
        const uint16_t row = readU16(d);
        const uint16_t first = readU16(d + 2);
        const size_t count = size_t(size - 6) / 2;
        for (size_t i = 0; i < count && first + i <= MaxColumn; ++i)
            addCell(row, uint16_t(first + i), record.id, readU16(d + 4 + 2 * i));
        return true;
    }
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
        if (Cell *cell = addCell(readU16(d), readU16(d + 2), record.id, readU16(d + 4))) {
            cell->type = ValueType::Text;
            setText(*cell, keepText(std::move(text)));
        }
        return true;
    }
    case RecordType::LabelSst: {
        if (size < 10)
            return false;
        const uint32_t index = readU32(d + 6);
        if (Cell *cell = addCell(readU16(d), readU16(d + 2), record.id, readU16(d + 4))) {
            cell->type = ValueType::Text;
            if (index < m_book.sharedStrings.size())
                setText(*cell, &m_book.sharedStrings[index]);
        }
        return true;
    }
    case RecordType::BoolErr:
        if (size < 8)
            return false;
        if (Cell *cell = addCell(readU16(d), readU16(d + 2), record.id, readU16(d + 4))) {
            if (d[7]) {
                cell->type = ValueType::Error;
                cell->errorCode = d[6];
                setText(*cell, &errorText(d[6]));
            } else {
                cell->type = ValueType::Boolean;
                cell->number = d[6] ? 1 : 0;
                setText(*cell, d[6] ? &TrueText : &FalseText);
            }
        }
        return true;
    case CellFormula:
    case Record::OldFormula:
        if (size < 20)
            return false;
        formula(record);
        return true;
    case Record::String: {
        std::vector<RecordView> segments{record};
        walker.takeContinues(segments);
        if (m_pendingRow < 0)
            return true; // a STRING without its FORMULA: nothing to attach it to
        RecordReader reader(std::move(segments));
        std::string text;
        reader.unicodeString(text);
        if (reader.failed())
            return false;
        std::vector<Cell> &cells = m_sheet.rows[size_t(m_pendingRow)];
        auto at = std::lower_bound(cells.begin(), cells.end(), m_pendingColumn,
                                   [](const Cell &c, int col) { return c.column < col; });
        if (at != cells.end() && at->column == m_pendingColumn)
            setText(*at, keepText(std::move(text)));
        m_pendingRow = m_pendingColumn = -1;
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
    Cell *cell = addCell(row, column, CellFormula, readU16(d + 4));
    m_pendingRow = m_pendingColumn = -1;
    if (!cell)
        return;
    if (record.size >= 22) {
        StoredFormula &stored = m_sheet.formulas[cellKey(row, column)];
        stored.tokenSize = readU16(d + 20);
        stored.shared = readU16(d + 14) & 0x0008;
        stored.bytes.assign(d + 22, d + record.size);
    } else {
        m_sheet.formulas.erase(cellKey(row, column));
    }
    const uint8_t *result = d + 6;
    if (readU16(result + 6) != 0xFFFF) {
        cell->type = ValueType::Number;
        cell->number = readDouble(result);
        return;
    }
    switch (result[0]) {
    case 0: // text, in the STRING record that follows
        cell->type = ValueType::Text;
        m_pendingRow = row;
        m_pendingColumn = column;
        break;
    case 1:
        cell->type = ValueType::Boolean;
        cell->number = result[2] ? 1 : 0;
        setText(*cell, result[2] ? &TrueText : &FalseText);
        break;
    case 2:
        cell->type = ValueType::Error;
        cell->errorCode = result[2];
        setText(*cell, &errorText(result[2]));
        break;
    default: // 3: empty text
        cell->type = ValueType::Text;
        break;
    }
}

void SheetParser::otherRecord(const RecordView &record)
{
    const uint8_t *d = record.data;
    const uint16_t size = record.size;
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
                extendRows(int(std::min<uint32_t>(rowEnd - 1, MaxRow)));
                extendColumns(columnEnd - 1);
            }
        }
        break;
    case Record::Row:
        if (size >= 16) {
            const uint16_t row = readU16(d);
            if (m_sheet.rowInfos.size() <= row)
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
    if (position >= m_book.stream.size())
        return ParseResult::SeekError;
    RecordWalker walker(m_book.stream, position);
    RecordView record;
    RecordWalker::Status status = walker.next(record);
    if (status == RecordWalker::Status::Truncated)
        return ParseResult::ReadError;
    if (status != RecordWalker::Status::Ok || record.id != Record::Bof || record.size < 4
        || readU16(record.data) != Biff8Version)
        return ParseResult::ParseError;

    int nesting = 0; // charts embedded in the sheet bring their own BOF ... EOF
    for (;;) {
        status = walker.next(record);
        if (status != RecordWalker::Status::Ok)
            return ParseResult::ReadError;
        if (record.id == Record::Bof) {
            ++nesting;
            m_sheet.objects = true; // an embedded chart
            continue;
        }
        if (record.id == Record::Note || record.id == Record::Obj || record.id == Record::MsoDrawing)
            m_sheet.objects = true;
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
                m_pendingRow = m_pendingColumn = -1;
        }
        if (!cellRecord(record, walker))
            return ParseResult::ParseError;
    }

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

const std::vector<Cell> &Worksheet::cellsInRow(int row) const
{
    static const std::vector<Cell> none;
    if (row < 0 || size_t(row) >= m_data->rows.size())
        return none;
    return m_data->rows[size_t(row)];
}

const Cell *Worksheet::cell(int row, int column) const
{
    const std::vector<Cell> &cells = cellsInRow(row);
    if (column < 0 || cells.empty())
        return nullptr;
    // Rows are usually filled from column 0 without gaps: try the direct slot first.
    if (size_t(column) < cells.size() && cells[size_t(column)].column == column)
        return &cells[size_t(column)];
    auto at = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    return at != cells.end() && at->column == column ? &*at : nullptr;
}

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
bool Worksheet::hasObjects() const { return m_data->objects; }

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
    const auto at = m_data->formulas.find(cellKey(uint32_t(row), uint32_t(column)));
    if (at == m_data->formulas.end())
        return fail("no formula");
    const StoredFormula &stored = at->second;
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

} // namespace Xls
