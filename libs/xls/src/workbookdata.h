#pragma once
// What a parsed workbook and worksheet hold behind the public classes.
#include "compoundfile.h"
#include "xls.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <new>
#include <unordered_map>

namespace Xls {

struct WorkbookData {
    std::shared_ptr<const void> file; // the bytes of the file (mapped or copied), which the stream may lie in
    StreamBytes stream; // the whole Workbook stream: sheets are parsed from it on demand
    std::vector<SheetInfo> sheets;
    std::vector<ExtendedFormat> xfs;
    std::vector<Font> fonts;
    // The shared strings, one after the other in one buffer: string i runs from sharedStarts[i] to
    // sharedStarts[i + 1] (sharedStarts holds one entry more than there are strings).
    std::unique_ptr<char[]> sharedText;
    std::vector<uint32_t> sharedStarts;
    size_t sharedStringCount() const { return sharedStarts.empty() ? 0 : sharedStarts.size() - 1; }
    std::string_view sharedString(size_t index) const
    {
        if (index + 1 >= sharedStarts.size())
            return {};
        return std::string_view(sharedText.get() + sharedStarts[index], sharedStarts[index + 1] - sharedStarts[index]);
    }
    // Opened for a listing: no shared string is kept, only whether each has characters.
    bool listing = false;
    std::vector<bool> sharedStringFilled;
    std::vector<NumberFormat> numberFormats;
    bool date1904 = false;
    std::vector<uint32_t> palette = defaultPalette();
    int activeSheet = 0;
    bool drawings = false;
    bool macros = false;
    bool recalcId = false;
    std::vector<uint8_t> drawingGroup; // MSODRAWINGGROUP's data with its continuations: the picture store
    std::optional<uint16_t> modifyPasswordHash; // FILESHARING's, when it holds one
    WorkbookProtection protection; // the globals' WINDOWPROTECT, PROTECT and PASSWORD
    // What formulas refer to: every BOUNDSHEET name (chart sheets included, as 3-D references count them), the
    // SUPBOOK records with their EXTERNNAMEs, the EXTERNSHEET entries and the NAME records.
    std::vector<std::string> tabNames;
    // The chart sheets' BOUNDSHEETs, each with how many listed sheets come before it.
    std::vector<std::pair<SheetInfo, int>> chartSheets;
    struct SupBook {
        enum Kind { Self, AddIn, External } kind = External;
        std::vector<std::string> externNames;
    };
    std::vector<SupBook> supBooks;
    struct ExternSheet {
        uint16_t supBook = 0;
        uint16_t firstTab = 0;
        uint16_t lastTab = 0;
    };
    std::vector<ExternSheet> externSheets;
    struct Name {
        std::string name;
        uint16_t sheet = 0; // 1-based sheet of a local name; 0 for the workbook's
        bool function = false;
        bool builtIn = false;
        bool hidden = false;
        std::vector<uint8_t> tokens; // the name's formula: tokens, then their extra data
        uint16_t tokenSize = 0;
    };
    std::vector<Name> names;
};

// A formula as the records keep it: its tokens and their extra data (arrays, memory areas) after them.
struct StoredFormula {
    std::vector<uint8_t> bytes;
    uint16_t tokenSize = 0;
    bool shared = false; // the FORMULA record's flag: it points at a shared formula
};

// A SHRFMLA, ARRAY or TABLE record: a formula for a range of cells, kept by its first cell.
struct RangeFormula {
    enum Kind { Shared, Array, Table } kind = Shared;
    uint16_t firstRow = 0, lastRow = 0;
    uint8_t firstColumn = 0, lastColumn = 0;
    StoredFormula formula;
};

// One cell of a sheet in eight bytes; Worksheet::cellAt() makes the Cell from it.
struct CellEntry {
    enum Kind : uint8_t { Number, Rk, MulRk, Blank, MulBlank, LabelSst, Label, RString, BoolErr, Formula };
    // Number: offset of the value in the stream; Rk, MulRk: the RK value; LabelSst: the shared string; Label,
    // RString: the index in WorksheetData::texts; BoolErr: value | isError << 8; Formula: the index in
    // WorksheetData::formulaResults.
    uint32_t value;
    uint16_t xf;
    uint8_t column;
    Kind kind;
};

// The cells of a sheet in one block: a vector of trivially copied entries whose room the record loop fills through
// a pointer of its own (see SheetParser::valueRecords), telling the block where it stopped.
class CellEntries {
public:
    CellEntries() = default;
    CellEntries(CellEntries &&other) noexcept { swap(other); }
    CellEntries &operator=(CellEntries &&other) noexcept
    {
        CellEntries(std::move(other)).swap(*this);
        return *this;
    }
    ~CellEntries() { std::free(m_cells); }
    void swap(CellEntries &other) noexcept
    {
        std::swap(m_cells, other.m_cells);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    CellEntry *data() { return m_cells; }
    const CellEntry *data() const { return m_cells; }
    CellEntry &operator[](size_t index) { return m_cells[index]; }
    const CellEntry &operator[](size_t index) const { return m_cells[index]; }
    void reserve(size_t count)
    {
        if (count <= m_capacity)
            return;
        void *grown = std::realloc(m_cells, count * sizeof(CellEntry));
        if (!grown)
            throw std::bad_alloc();
        m_cells = static_cast<CellEntry *>(grown);
        m_capacity = count;
    }
    void push_back(const CellEntry &entry)
    {
        if (m_size == m_capacity)
            reserve(std::max<size_t>(16, 2 * m_capacity));
        m_cells[m_size++] = entry;
    }
    // The room after the last cell: filled up to some end within it, then handed back with setEnd().
    CellEntry *end() { return m_cells + m_size; }
    CellEntry *roomEnd() { return m_cells + m_capacity; }
    void setEnd(const CellEntry *end) { m_size = size_t(end - m_cells); }

private:
    CellEntry *m_cells = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The cached result of a FORMULA cell, and where its tokens lie in the stream (read in place when the formula is
// asked for).
struct FormulaResult {
    static constexpr uint32_t NoText = uint32_t(-1);
    double number = 0;
    uint32_t text = NoText; // index in WorksheetData::texts of a text result
    ValueType type = ValueType::Empty;
    uint8_t errorCode = 0;
    bool tokens = false;     // the record holds tokens: they start at tokensAt, tokensLength bytes with their extra
    uint16_t tokenSize = 0;  // data, the first tokenSize of them tokens
    uint16_t tokensLength = 0;
    uint32_t tokensAt = 0;
};

struct WorksheetData {
    CellEntries cells;                // every cell, by row and then column
    std::vector<uint32_t> rowStarts;  // the cells of row r are cells[rowStarts[r]] up to cells[rowStarts[r + 1]]
    std::vector<FormulaResult> formulaResults;
    std::vector<RowInfo> rowInfos;
    std::vector<ColumnInfo> columnInfos;
    std::vector<MergedRange> merged;
    std::deque<std::string> texts; // texts of cells that are not shared strings; a deque keeps them in place
    std::vector<uint8_t> sharedUses; // by shared string: how many LABELSST cells show it, counted up to 255
    int lastRow = -1;
    int lastColumn = -1;
    int defaultColumnWidth = 8;
    int standardWidth = -1;
    uint16_t defaultRowHeight = 255;
    bool objects = false;
    // The drawing records as read, decoded by Worksheet::objects(): MSODRAWING's data one after the other, the
    // OBJ records (with the text of the TXO after each, the image of an IMDATA after an older OBJ) and NOTEs.
    struct ObjRecord {
        uint16_t type = 0;
        uint16_t id = 0;
        bool linked = false; // a picture standing for an OLE object
        bool older = false;  // the layout before BIFF8, which holds its own anchor
        uint16_t anchor[8] = {};
        std::string text;
        std::vector<uint8_t> image; // IMDATA's
        // A chart's substream: its records (id and data) between its BOF and EOF.
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chart;
    };
    struct NoteRecord {
        uint16_t row = 0, column = 0, id = 0;
        bool shown = false;
        std::string author;
    };
    std::vector<uint8_t> drawing;
    std::vector<ObjRecord> objRecords;
    std::vector<NoteRecord> noteRecords;
    PageSetup pageSetup;
    SheetProtection protection;
    std::unordered_map<uint32_t, RangeFormula> rangeFormulas; // by cellKey of the first cell
};

inline uint32_t cellKey(uint32_t row, uint32_t column) { return row << 8 | (column & 0xFF); }

// The text of a BIFF error code ("#N/A"); "#ERR!" for codes the format does not define.
const std::string &errorText(uint8_t code);

struct RecordView;
class RecordWalker;
// Keeps a drawing record of a sheet (MSODRAWING, OBJ, TXO, IMDATA, NOTE) with the CONTINUE records after it in
// `sheet`, moving `walker` past them; false for any other record.
bool keepDrawingRecord(WorksheetData &sheet, const RecordView &record, RecordWalker &walker);
// Decodes the kept drawing records.
SheetObjects decodeObjects(const WorkbookData &book, const WorksheetData &sheet);
// The chart of the chart sheet whose BOF is at `position`; false when it is no chart of the common kinds.
bool decodeChartSheet(const WorkbookData &book, uint32_t position, Chart &chart);

// Parses the workbook globals at the start of `book.stream`.
OpenError parseGlobals(WorkbookData &book);
// Parses the sheet's records into `sheet`.
ParseResult parseWorksheet(const WorkbookData &book, const SheetInfo &info, WorksheetData &sheet);
// Reads the sheet's records as parseWorksheet() does, keeping only its extents.
ParseResult scanWorksheet(const WorkbookData &book, const SheetInfo &info, SheetExtent &extent);

// Turns a formula's tokens into its text (without the leading '='). A formula of a cell gives the cell's position:
// shared formulas count their references from it. False when it cannot be decoded: `why` then says why.
bool decodeFormula(const WorkbookData &book, const StoredFormula &formula, int row, int column, bool relative,
                   std::string &text, std::string &why);

} // namespace Xls
