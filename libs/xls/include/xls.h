#pragma once
// Reader of Excel 97-2003 workbooks (BIFF8 inside an OLE2 compound file).
//
// Usage: Workbook::open() reads the file, checks it and parses the workbook globals (sheet list, shared strings,
// fonts, XF records). Workbook::worksheet() hands out one sheet, which parse() then reads. Closing is destroying:
// a Worksheet keeps the workbook data it needs alive, so sheets and workbook may be closed in any order.
//
// Rows and columns count from 0 here. Texts are UTF-8. Nothing in this header depends on Qt.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Xls {

// Why a workbook did not open.
enum class OpenError {
    None = 0,
    FileNotReadable,   // missing, a folder, unreadable
    NotCompoundFile,   // no OLE2 signature, or a broken header
    CorruptContainer,  // FAT, DIFAT or directory damaged (loops, out-of-range sectors, overflowing sizes)
    NoWorkbookStream,  // a compound file without a "Workbook" stream
    UnsupportedFormat, // not BIFF8 (Excel 95 and older), or no workbook globals at the start of the stream
    TooLarge,          // the file is larger than MaxFileSize
    Encrypted,         // FILEPASS: password protected
    CorruptWorkbook,   // records of the workbook globals are damaged
    OutOfMemory,
};

// The largest file open() reads (512 MiB): the whole file is read into memory, and a full BIFF8 sheet of numbers
// takes under 250 MiB. A larger file is refused with OpenError::TooLarge before anything is read.
constexpr uint64_t MaxFileSize = uint64_t(512) << 20;

namespace TestSeam {
// Called with the path each time a workbook's file is about to be read (Workbook::open, listSheets), where tests
// change the file as another program may while it is read; an empty function removes it.
void setBeforeRead(std::function<void(const std::string &path)> hook);
} // namespace TestSeam

// Result of Worksheet::parse(); the numbers are fixed.
enum class ParseResult {
    Ok = 0,
    OpenError = 1,   // the sheet has no stream position, or the workbook data is gone
    SeekError = 2,   // the sheet's position lies outside the workbook stream
    ReadError = 3,   // a record runs past the end of the stream
    ParseError = 4,  // no worksheet BOF at the position, or a damaged record
    OutOfMemory = 5,
};

// BIFF8 record numbers a cell can come from.
namespace RecordType {
constexpr uint16_t Formula = 0x0006; // also read under its older number 0x0406, and reported as 0x0006
constexpr uint16_t Blank = 0x0201;
constexpr uint16_t Number = 0x0203;
constexpr uint16_t Label = 0x0204;
constexpr uint16_t BoolErr = 0x0205;
constexpr uint16_t Rk = 0x027E;
constexpr uint16_t MulRk = 0x00BD;
constexpr uint16_t MulBlank = 0x00BE;
constexpr uint16_t LabelSst = 0x00FD;
constexpr uint16_t RString = 0x00D6;
} // namespace RecordType

// What a cell holds, whatever record it came from.
enum class ValueType : uint8_t {
    Empty = 0, // BLANK, MULBLANK
    Number,    // NUMBER, RK, MULRK, numeric formula result
    Text,      // LABEL, LABELSST, RSTRING, text formula result (which may be empty)
    Boolean,   // BOOLERR or formula result; number() is 0 or 1, text() "FALSE" or "TRUE"
    Error,     // BOOLERR or formula result; text() is the error's text ("#N/A", "#DIV/0!"...)
};

class Cell {
public:
    uint16_t column = 0;
    uint16_t recordType = 0; // RecordType::* (MULRK cells report MulRk, MULBLANK cells MulBlank)
    uint16_t xfIndex = 0;    // index into Workbook::xfs()
    ValueType type = ValueType::Empty;
    uint8_t errorCode = 0;   // BIFF error code when type is Error
    double number = 0;       // numbers; booleans as 0 or 1; 0 otherwise
    static constexpr uint32_t NoSharedString = uint32_t(-1);
    uint32_t sharedString = NoSharedString; // a LABELSST cell's index in the shared-string table

    // A FORMULA record whose cached result is a number.
    bool isFormulaNumeric() const { return recordType == RecordType::Formula && type == ValueType::Number; }
    // Text of text cells, "TRUE"/"FALSE" of booleans, error texts; empty otherwise (numbers are not formatted).
    // Valid while the sheet it came from is.
    std::string_view text() const { return std::string_view(m_text, m_textSize); }

private:
    friend class Worksheet;
    void setText(std::string_view text)
    {
        m_text = text.data();
        m_textSize = text.size();
    }
    const char *m_text = ""; // owned by the workbook (shared strings), the worksheet or the reader
    size_t m_textSize = 0;
};

class Worksheet;

// The cells of one row of a parsed sheet, sorted by column, each made when it is reached; valid while the sheet is.
class CellSpan {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Cell;

        iterator(const Worksheet *sheet, size_t index) : m_sheet(sheet), m_index(index) {}
        Cell operator*() const;
        iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const iterator &other) const { return m_index == other.m_index; }
        bool operator!=(const iterator &other) const { return m_index != other.m_index; }

    private:
        const Worksheet *m_sheet;
        size_t m_index;
    };

    CellSpan() = default;
    iterator begin() const { return iterator(m_sheet, m_first); }
    iterator end() const { return iterator(m_sheet, m_last); }
    size_t size() const { return m_last - m_first; }
    bool empty() const { return m_first == m_last; }

private:
    friend class Worksheet;
    CellSpan(const Worksheet *sheet, size_t first, size_t last) : m_sheet(sheet), m_first(first), m_last(last) {}
    const Worksheet *m_sheet = nullptr;
    size_t m_first = 0;
    size_t m_last = 0;
};

// XF record (cell format).
struct ExtendedFormat {
    uint16_t fontIndex = 0;   // font numbering of the file: Workbook::font() resolves it
    uint16_t formatIndex = 0; // number format
    uint16_t typeAndParent = 0;
    uint8_t alignment = 0;    // bits 0-2 horizontal, bit 3 wrap, bits 4-6 vertical
    uint8_t rotation = 0;
    uint8_t indentAndShrink = 0;
    uint8_t usedAttributes = 0;
    uint32_t borderLines = 0;
    uint32_t borderColors = 0;
    uint16_t fillWord = 0;    // bits 0-6 pattern (fill) colour index, bits 7-13 pattern background colour index

    int horizontalAlignment() const { return alignment & 0x07; } // 0 general, 1 left, 2 centre, 3 right, 4 fill,
                                                                  // 5 justify, 6 centre across selection
    int verticalAlignment() const { return (alignment >> 4) & 0x07; } // 0 top, 1 centre, 2 bottom, 3 justify
    int fillColorIndex() const { return fillWord & 0x7F; }
    int fillBackgroundColorIndex() const { return (fillWord >> 7) & 0x7F; }
    int fillPattern() const { return int(borderColors >> 26); } // 0 none, 1 solid, 2-18 patterns
};

// FORMAT record: the code of a number format the workbook defines (its own codes from 164 on, and built-in ones it
// restates in its locale). An XF's formatIndex names one; an index without a record is a built-in format.
struct NumberFormat {
    uint16_t index = 0;
    std::string code;
};

// FONT record.
struct Font {
    uint16_t height = 0;     // twips (1/20 point)
    uint16_t flags = 0;      // bit 1 italic, bit 3 strike-out, bit 4 outline, bit 5 shadow
    uint16_t colorIndex = 0; // palette index; 0x7FFF is automatic
    uint16_t weight = 400;   // 400 normal, 700 bold
    uint16_t escapement = 0;
    uint8_t underline = 0;   // 0 none, 1 single, 2 double, 0x21 single accounting, 0x22 double accounting
    uint8_t family = 0;
    uint8_t charset = 0;
    std::string name;

    bool isItalic() const { return flags & 0x02; }
    bool isBold() const { return weight > 400; }
};

enum class SheetType : uint8_t { Worksheet = 0, MacroSheet = 1, Chart = 2, VisualBasicModule = 6 };
enum class SheetVisibility : uint8_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

// BOUNDSHEET record. Chart sheets are not listed: they hold no cells of their own.
struct SheetInfo {
    std::string name;
    SheetType type = SheetType::Worksheet;
    SheetVisibility visibility = SheetVisibility::Visible;
    uint32_t streamPosition = 0; // offset of the sheet's BOF in the workbook stream
};

// ROW record.
struct RowInfo {
    bool present = false;     // false: the sheet has no ROW record for this row
    uint16_t height = 0;      // twips
    bool defaultHeight = false;
    uint16_t options = 0;     // bit 5 hidden, bit 6 custom height, bit 7 has XF
    uint16_t xfIndex = 0;
    bool isHidden() const { return options & 0x20; }
};

// COLINFO record.
struct ColumnInfo {
    uint16_t firstColumn = 0;
    uint16_t lastColumn = 0;
    uint16_t width = 0; // 1/256 of the width of the digit zero
    uint16_t xfIndex = 0;
    uint16_t options = 0; // bit 0 hidden
    bool isHidden() const { return options & 0x01; }
};

// How a sheet prints: its SETUP, WSBOOL (fit to page), LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN, HCENTER,
// VCENTER, HEADER, FOOTER, PRINTGRIDLINES and PRINTHEADERS records. Margins in inches; the defaults are what a sheet
// without the records prints with.
struct PageSetup {
    // SETUP's printer fields (paper, scale, resolution, orientation) are set: fNoPls clear.
    bool printerFields = false;
    uint16_t paperSize = 0;
    uint16_t scale = 100;
    uint16_t horizontalDpi = 0;
    uint16_t verticalDpi = 0;
    bool orientationSet = false; // fNoOrient clear
    bool landscape = false;
    int16_t firstPageNumber = 1;
    bool useFirstPageNumber = false;
    uint16_t fitWidth = 1;
    uint16_t fitHeight = 1;
    bool overThenDown = false;
    bool fitToPage = false;
    double left = 0.75;
    double right = 0.75;
    double top = 1.0;
    double bottom = 1.0;
    double header = 0.5;
    double footer = 0.5;
    bool horizontalCentered = false;
    bool verticalCentered = false;
    bool gridLines = false;
    bool headings = false;
    std::string headerText; // UTF-8, with its codes
    std::string footerText;
};

// A sheet's protection: PROTECT, OBJPROTECT, SCENPROTECT, PASSWORD and the enhanced protection of a FEATHEADR.
struct SheetProtection {
    bool sheet = false;     // the cells are protected
    bool objects = false;   // the drawing objects are
    bool scenarios = false; // the scenarios are
    uint16_t passwordHash = 0; // the 16-bit hash of its password; 0 for none
    // What users may still do, as the FEATHEADR gives it (bit 0 objects, 1 scenarios, 2 format cells, 3 format
    // columns, 4 format rows, 5 insert columns, 6 insert rows, 7 insert hyperlinks, 8 delete columns, 9 delete rows,
    // 10 select locked cells, 11 sort, 12 use the autofilter, 13 pivot tables, 14 select unlocked cells), when the
    // file gives it.
    std::optional<uint32_t> allowed;
};

// The workbook's protection (WINDOWPROTECT, PROTECT and PASSWORD of the globals): its structure (no sheet added,
// deleted, moved, renamed, hidden or shown) and its windows, with the 16-bit hash of its password (0: none); and
// its revision tracking kept on (PROT4REV, PROT4REVPASS with the hash of its own password).
struct WorkbookProtection {
    bool structure = false;
    bool windows = false;
    uint16_t passwordHash = 0;
    bool revisions = false;
    uint16_t revisionsPasswordHash = 0;
};

// MERGEDCELLS entry, inclusive.
struct MergedRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// A corner of a drawing object: its cell (from 0) and the offset into it, in 1/1024 of the cell's width and 1/256
// of its height, as the format anchors objects.
struct ObjectCorner {
    uint16_t column = 0;
    uint16_t columnOffset = 0;
    uint16_t row = 0;
    uint16_t rowOffset = 0;
};

// A picture of a sheet: its image as a file of its own and the cells it spans.
struct Picture {
    uint16_t id = 0; // its OBJ record's, as the drawing and SheetObjects::drawn name it
    std::string format; // "png", "jpeg", "bmp" (a device-independent bitmap given its file header), "emf" or "wmf"
    std::vector<uint8_t> bytes;
    ObjectCorner from, to;
};

// The note of a cell (a comment).
struct Note {
    uint16_t id = 0; // the OBJ of its box
    int row = 0;
    int column = 0;
    std::string author; // UTF-8
    std::string text;
    bool shown = false; // shown all the time, not only under the pointer
};

// What a sheet's drawing holds beside its pictures and notes, and pictures whose image is in another format.
enum class ObjectKind : uint8_t { Chart, TextBox, Shape, OleObject, Control, Picture };
struct OtherObject {
    uint16_t id = 0;
    ObjectKind kind = ObjectKind::Shape;
    ObjectCorner from, to;
    std::string text; // a text box's
};

// Cells a chart shows or names: the sheet, by its name in the workbook, and the cells ("$D$2:$D$10", "$D$1").
struct ChartReference {
    std::string sheet; // UTF-8
    std::string cells;
    bool empty() const { return cells.empty(); }
};

struct ChartSeries {
    std::string name; // a name of its own (UTF-8), or
    ChartReference nameCell; // the cell holding it
    ChartReference values;
    ChartReference categories; // the x values of a scatter chart
    int group = 0; // the chart group (Chart::groups) drawing it
};

// A chart of one of the common kinds, drawn on the sheet over the cells it spans: one group of series drawn one
// way, or two (a combination of kinds, or a group on a second value axis).
struct Chart {
    enum class Kind : uint8_t { Column, Bar, Line, Pie, Area, Scatter, Doughnut, Radar, FilledRadar };
    enum class Grouping : uint8_t { Standard, Stacked, Percent };
    struct Group {
        Kind kind = Kind::Column;
        Grouping grouping = Grouping::Standard;
        bool markers = false; // lines and radar lines show markers at their points
        bool secondary = false; // on the second pair of axes
        int holeSize = 0; // a doughnut's hole, in percent of its size
    };
    // The first group's kind and grouping, as `groups` gives them.
    Kind kind = Kind::Column;
    Grouping grouping = Grouping::Standard;
    std::vector<Group> groups; // in the order they are drawn; at least one in a chart read from a file
    std::string title; // UTF-8; empty for none
    std::string categoryAxisTitle;
    std::string valueAxisTitle;
    std::string secondaryValueAxisTitle;
    bool legend = false;
    char legendPosition = 'r'; // 'r', 'l', 't' or 'b'
    std::vector<ChartSeries> series;
    ObjectCorner from, to;
    uint16_t id = 0; // its OBJ record's (0 for a chart sheet's)
};

// A chart sheet of the workbook: its tab and, when it is of a common kind, its chart.
struct ChartSheet {
    std::string name; // UTF-8
    SheetVisibility visibility = SheetVisibility::Visible;
    int after = 0; // how many of the listed sheets (Workbook::sheets()) come before it
    bool drawn = false; // `chart` holds its chart: a common kind whose series all read cells of the workbook
    Chart chart; // its corners unset: it fills the sheet
};

// An object of the drawing other than a note's box or a group, in the drawing's order, whatever it holds.
struct DrawnObject {
    uint16_t id = 0;
    ObjectKind kind = ObjectKind::Shape;
    bool anchored = false;
    ObjectCorner from, to;
    bool grouped = false; // inside a group: it goes only with the group
};

struct SheetObjects {
    std::vector<DrawnObject> drawn;
    std::vector<Picture> pictures;
    std::vector<Note> notes;
    std::vector<Chart> charts; // charts of other kinds are among the others
    std::vector<OtherObject> others;
};

// The 56 colours of the standard palette (0xRRGGBB), for colour indices 8 to 63.
const std::vector<uint32_t> &defaultPalette();

// What listing a sheet needs, gathered by Workbook::listSheets() from its records without keeping its cells.
struct SheetExtent {
    // As Worksheet::lastRow() and lastColumn() give them once the sheet is parsed; -1 for an empty sheet.
    int lastRow = -1;
    int lastColumn = -1;
    // The last row and the last column of the cells holding a value: a number, a boolean, an error or a text that
    // is not empty (blank cells and empty texts do not count); -1 when no cell does.
    int lastValueRow = -1;
    int lastValueColumn = -1;
    // The cell records came in order of row and column, none naming a cell twice. When not, a cell named twice
    // counts its earlier value too, so the value extents may be too large (never too small).
    bool ordered = true;
    // The sheet holds pictures, charts, shapes or notes, as Worksheet::hasObjects() tells.
    bool objects = false;
};

struct WorkbookData;
struct WorksheetData;
class Worksheet;

class Workbook {
public:
    // Reads and checks the file at `path` (bytes as the file system takes them) and parses the workbook globals.
    // Null when it is not a BIFF8 workbook we can read; `error` then says why. Only regular files (or links to
    // them) of at most MaxFileSize are read: a pipe or a device never blocks the caller.
    static std::unique_ptr<Workbook> open(const std::string &path, OpenError *error = nullptr);
    // The same for a file already in memory.
    static std::unique_ptr<Workbook> openFromMemory(const void *data, size_t size, OpenError *error = nullptr);

    // A sheet as listSheets() finds it.
    struct ListedSheet {
        std::string name;
        SheetVisibility visibility = SheetVisibility::Visible;
        ParseResult result = ParseResult::Ok; // what Worksheet::parse() gives for it
        SheetExtent extent;                   // empty unless result is Ok
        bool chart = false;                   // a chart sheet: no cells (it is no listed sheet of sheets())
    };
    // The sheets open() would give, each with its extents: the workbook's records read with the checks of open()
    // and Worksheet::parse(), failing as they fail, but keeping neither cells nor texts. The chart sheets of the
    // common kinds (those chartSheets() draws) stand among them in tab order.
    static OpenError listSheets(const std::string &path, std::vector<ListedSheet> &sheets);
    ~Workbook();

    int sheetCount() const;
    std::string sheetName(int index) const; // empty when out of range
    std::vector<std::string> sheetNames() const;
    // The chart sheets sheets() leaves out, by name in tab order.
    std::vector<std::string> chartSheetNames() const;
    // The same with their places and charts, each chart read from its sheet's substream when asked for.
    std::vector<ChartSheet> chartSheets() const;

    const std::vector<SheetInfo> &sheets() const;

    // An unparsed sheet; null when `index` is out of range. Call parse() before reading it.
    std::unique_ptr<Worksheet> worksheet(int index) const;

    const std::vector<ExtendedFormat> &xfs() const;
    const ExtendedFormat *xf(int index) const; // null when out of range
    // FONT records in file order. The file's font numbering skips 4: font(i) maps it back (null when none).
    const std::vector<Font> &fonts() const;
    const Font *font(int fontIndex) const;
    // The shared-string table (SST), in its order.
    size_t sharedStringCount() const;
    std::string_view sharedString(size_t index) const; // empty when out of range
    // FORMAT records in file order; numberFormat() gives the code of an index, null when the workbook gives none.
    const std::vector<NumberFormat> &numberFormats() const;
    const std::string *numberFormat(int index) const;
    bool isDate1904() const;
    // Colours of indices 8 to 63 (0xRRGGBB): the file's PALETTE, else the standard palette.
    const std::vector<uint32_t> &palette() const;
    // The sheet shown when the file opens (WINDOW1); 0 when the file does not say or names no sheet.
    int activeSheet() const;
    // The globals announce drawings (pictures, charts, shapes, the boxes of notes) or chart sheets.
    bool hasDrawings() const;
    // The file names the calculation engine that last computed its formulas (RECALCID), as the suites write it.
    // Scripts (xlwt) write none, and store the empty text as the result of every formula they never computed:
    // in a file without it, an empty-text formula result is no result.
    bool formulasComputed() const;
    // The file holds a VBA project, macro sheets or modules.
    bool hasMacros() const;
    // The 16-bit hash of the password needed to modify the file (FILESHARING); none when it has none.
    std::optional<uint16_t> modifyPasswordHash() const;
    // The workbook's protection as its globals give it; nothing locked when they give none.
    const WorkbookProtection &workbookProtection() const;

    // Names the workbook defines (NAME records), with their formulas as A1 text; a name whose formula cannot be
    // decoded has empty `formula` and says why in `problem`.
    struct DefinedName {
        std::string name;
        int sheet = -1; // the sheet (index into sheets()) a local name belongs to; -1 for the workbook's names
        bool builtIn = false; // Print_Area, Print_Titles, _FilterDatabase...
        bool hidden = false;
        std::string formula;
        std::string problem;
    };
    std::vector<DefinedName> definedNames() const;

private:
    static std::unique_ptr<Workbook> openRead(const std::string &path, OpenError *error, bool listing);
    static std::unique_ptr<Workbook> openFromBuffer(const uint8_t *file, size_t size, std::shared_ptr<const void> owner,
                                                    OpenError *error, bool listing = false);
    explicit Workbook(std::shared_ptr<const WorkbookData> data);
    std::shared_ptr<const WorkbookData> m_data;
};

class Worksheet {
public:
    ~Worksheet();
    Worksheet(const Worksheet &) = delete;
    Worksheet &operator=(const Worksheet &) = delete;

    // Reads the sheet's records. A second call returns the first call's result without reading again.
    ParseResult parse();

    int index() const;
    const std::string &name() const;

    // The extent: the largest row and column named by DIMENSIONS, ROW and cell records; -1 for an empty sheet.
    // Columns stop at 255, the format's last column.
    int lastRow() const;
    int lastColumn() const;
    int rowCount() const { return lastRow() + 1; }
    int columnCount() const { return lastColumn() + 1; }

    // The cell of a record at (row, column); none when no cell record names that position. Cells are made from
    // the sheet's compact index when asked for.
    std::optional<Cell> cell(int row, int column) const;
    // The same into `cell`, false where no cell is: the form for reading many cells one by one.
    bool readCell(int row, int column, Cell &cell) const;
    // The cells of one row, sorted by column; empty for rows without cell records.
    CellSpan cellsInRow(int row) const;
    // Many cells of the sheet (32 or more) show the shared string `index` (Cell::sharedString): worth keeping once
    // made, where the memory kept for a text seen only a few times costs more than making it again.
    bool sharedStringShownOften(uint32_t index) const;

    const RowInfo &rowInfo(int row) const;     // present == false when the row has no ROW record
    uint16_t defaultRowHeight() const;         // twips: DEFAULTROWHEIGHT, else 255
    const std::vector<ColumnInfo> &columnInfos() const; // COLINFO records in file order
    // Width of a column in 1/256 of a character: its COLINFO, else STANDARDWIDTH, else DEFCOLWIDTH * 256.
    int columnWidth(int column) const;
    int defaultColumnWidth() const;            // DEFCOLWIDTH in characters; 8 when the sheet has none

    const PageSetup &pageSetup() const;
    const SheetProtection &protection() const;
    // Merged ranges sorted by top-left cell (row, then column).
    const std::vector<MergedRange> &mergedRanges() const;
    // The sheet holds notes, drawing objects or embedded charts.
    bool hasObjects() const;
    // Its pictures (with their images from the workbook's picture store), notes, charts and other objects, decoded
    // from the drawing records (MSODRAWING, OBJ, TXO, NOTE, the older OBJ with IMDATA) and the charts' substreams.
    SheetObjects objects() const;

    // The formula of a FORMULA cell as A1 text without the leading '=' ("SUM(A1:B3)", "'一月'!A1*2"); shared
    // formulas are given for the cell itself. False, with `text` empty, when the cell holds no formula or its
    // formula cannot be decoded (another workbook, an array formula, a data table, damaged tokens): `why` then
    // says which. The cell keeps its cached value either way.
    bool formula(int row, int column, std::string &text, std::string *why = nullptr) const;
    // The array formula whose range begins at the FORMULA cell (row, column), as A1 text without the leading '=',
    // and the last row and column of its range. False for any other cell (those of the range after the first hold
    // their part of its result) and when its tokens cannot be decoded.
    bool arrayFormula(int row, int column, std::string &text, int &lastRow, int &lastColumn) const;

private:
    friend class Workbook;
    friend class CellSpan::iterator;
    Worksheet(std::shared_ptr<const WorkbookData> book, int index);
    Cell cellAt(size_t index) const;
    void fillCell(size_t index, Cell &cell) const;
    std::shared_ptr<const WorkbookData> m_book;
    std::unique_ptr<WorksheetData> m_data;
    int m_index;
    bool m_parsed = false;
    ParseResult m_result = ParseResult::OpenError;
};

} // namespace Xls
