#pragma once
// Writer of Excel 97-2003 workbooks (BIFF8 inside an OLE2 compound file).
//
// Usage: fill a Writer with sheets, cells and formats, then save(). The model holds what the format carries and
// nothing else: cell values, formulas with their last results, formats, merges, row heights, column widths, hidden rows and columns,
// sheet states, page setup, the active sheet and the date system. Limits of the format are refused at save, never cut: the
// target file is then left as it was.
//
// Rows and columns count from 0, as in the reader. Texts are UTF-8. Nothing in this header depends on Qt.
#include "xls.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Xls {

struct SourceBook;

// Colours are 0xRRGGBB; this value means "automatic" (the suite's own default: black text, no border colour).
constexpr uint32_t AutomaticColor = 0xFF000000u;

// One side of a cell's border. Styles are the format's own numbers: 0 none, 1 thin, 2 medium, 3 dashed,
// 4 dotted, 5 thick, 6 double, 7 hair, 8 medium dashed, 9 dash-dot, 10 medium dash-dot, 11 dash-dot-dot,
// 12 medium dash-dot-dot, 13 slanted dash-dot.
struct BorderLine {
    uint8_t style = 0;
    uint32_t color = AutomaticColor;
    bool operator==(const BorderLine &other) const { return style == other.style && color == other.color; }
};

// Everything a cell's look is made of.
struct CellFormat {
    std::string fontName = "Arial";
    uint16_t fontHeight = 200;   // twips (1/20 point)
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
    uint8_t underline = 0;       // 0 none, 1 single, 2 double, 0x21 single accounting, 0x22 double accounting
    uint32_t fontColor = AutomaticColor;
    uint32_t fillColor = AutomaticColor; // the fill's (pattern) colour; automatic: no fill
    uint8_t fillPattern = 1;             // with a fill colour: 1 solid, 2-18 the format's patterns
    uint32_t fillBackground = AutomaticColor; // the colour between a pattern's dots and lines
    BorderLine left, right, top, bottom;
    uint8_t horizontal = 0;      // 0 general, 1 left, 2 centre, 3 right, 4 fill, 5 justify, 6 centre across
                                 // selection, 7 distributed
    uint8_t vertical = 2;        // 0 top, 1 centre, 2 bottom, 3 justify, 4 distributed
    bool wrap = false;
    bool shrink = false;
    uint8_t indent = 0;          // 0 to 15
    uint8_t rotation = 0;        // 0-90 up, 91-180 down, 255 stacked
    uint16_t numberFormatId = 0; // a built-in number format, used while numberFormat is empty
    std::string numberFormat;    // a format code of the workbook's own ("yyyy-mm-dd hh:mm:ss")

    bool operator==(const CellFormat &other) const;
    bool operator!=(const CellFormat &other) const { return !(*this == other); }
};

enum class CellKind : uint8_t { Blank, Number, Text, Boolean, Error, Formula };

// The value a formula gave when last worked out, kept with it so that readers that do not calculate see it.
struct FormulaResult {
    CellKind kind = CellKind::Number; // Number, Text, Boolean or Error; Blank: an empty text
    double number = 0;                // numbers; booleans as 0 or 1
    std::string text;
    uint8_t error = 0;
};

// Error codes of error cells.
namespace ErrorCode {
constexpr uint8_t Null = 0x00, Div0 = 0x07, Value = 0x0F, Ref = 0x17, Name = 0x1D, Num = 0x24, NA = 0x2A;
} // namespace ErrorCode

// Why a save failed.
enum class WriteError {
    None = 0,
    NoSheets,          // a workbook needs one sheet at least
    BadSheetName,      // empty, over 31 characters, one of []:*?/\ or the name of another sheet (ignoring case)
    NoVisibleSheet,    // every sheet hidden
    CellOutOfRange,    // a cell, merge, row or column past row 65,536 or column 256
    TextTooLong,       // a text over 32,767 characters
    TooManyFormats,    // more than 4,000 distinct cell formats
    BadText,           // a text or name that is not UTF-8
    BadFormula,        // a formula that cannot be compiled (another workbook, a too long name or formula...)
    FileNotWritable,   // the temporary file could not be written or renamed over the target
    OutOfMemory,
    KeptRecord,        // a record kept from the source cannot follow what changed (WriteProblem::detail says which)
    KeptFormula,       // a formula cell kept from the source cannot be written (WriteProblem::detail says why)
    BadSource,         // the source file's records do not read
    EncryptionFailed,  // no random bytes for the salt, or a password that is not UTF-8
    NotFinite,         // a number (or a formula's result) that is nan or infinite
};

// Where a failed save found its problem: the sheet, and the cell for cell problems (-1 when none).
struct WriteProblem {
    int sheet = -1;
    int64_t row = -1;
    int64_t column = -1;
    std::string detail; // what is wrong with a formula; the kind of a kept record (KeptRecord: "hyperlinks",
                        // "data validations", "conditional formats", "an autofilter", "label ranges", "protected
                        // ranges or tables", "a chart", "a chart sheet" (its sheet -1), "a note on a deleted line", "a
                        // picture or shape moved past the last line", "drawings without a drawing group", "pictures
                        // or notes on a sheet of the source" (whose drawing they cannot join), "pictures or notes
                        // beside an unread drawing group"); why
                        // a kept formula cannot be written
                        // (KeptFormula: "copied" (the source has no formula there), "part changed" (another cell of
                        // its array, data table or shared formula was written), "lines moved", "names")
};

class WriterSheet {
public:
    explicit WriterSheet(std::string name) : m_name(std::move(name)) {}

    const std::string &name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    SheetVisibility visibility() const { return m_visibility; }
    void setVisibility(SheetVisibility visibility) { m_visibility = visibility; }
    // An Excel 4 macro sheet: its cells and formulas as a work sheet's, listed and begun as a macro sheet.
    bool isMacroSheet() const { return m_macroSheet; }
    void setMacroSheet(bool macro) { m_macroSheet = macro; }
    // The sheet's protection, written as its PROTECT, SCENPROTECT, OBJPROTECT and PASSWORD records and the FEATHEADR
    // of the actions still allowed (those of a sheet protected by default when `allowed` is not given). Not
    // protected (`sheet` false): none of them. A sheet of the source keeps the source's own records instead.
    void setProtection(const SheetProtection &protection) { m_protection = protection; }
    const SheetProtection &protection() const { return m_protection; }

    // Cells; a later write to the same cell replaces the earlier one. `format` is an id from Writer::addFormat
    // (0, the default format, when none).
    void setNumber(uint32_t row, uint32_t column, double value, int format = 0);
    void setText(uint32_t row, uint32_t column, std::string text, int format = 0);
    void setBoolean(uint32_t row, uint32_t column, bool value, int format = 0);
    void setError(uint32_t row, uint32_t column, uint8_t code, int format = 0);
    void setBlank(uint32_t row, uint32_t column, int format = 0);
    // A formula in A1 text ("SUM(A1:B3)", "'一月'!A1*2"; a leading '=' is allowed) and its last result. References
    // to other sheets name sheets of this workbook. Compiled at save: one that cannot be compiled fails the save.
    void setFormula(uint32_t row, uint32_t column, std::string formula, const FormulaResult &result = {},
                    int format = 0);

    // An array formula over an inclusive range: each cell of the range holds its part of the result, set as a
    // value (the first cell's too, a blank at least; a cell without one fails the save, BadFormula). Compiled at
    // save as one formula of the array, like setFormula's.
    struct ArrayFormula {
        uint32_t firstRow, firstColumn, lastRow, lastColumn;
        std::string formula;
    };
    void setArrayFormula(const ArrayFormula &array) { m_arrays.push_back(array); }
    const std::vector<ArrayFormula> &arrayFormulas() const { return m_arrays; }

    // An inclusive range.
    void merge(uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow, uint32_t lastColumn);

    void setRowHeight(uint32_t row, uint16_t twips);  // 0: the default height
    void setRowHidden(uint32_t row, bool hidden);
    void setColumnWidth(uint32_t column, uint16_t width); // 1/256 of a character; 0: the default width
    void setColumnHidden(uint32_t column, bool hidden);
    // The format a whole row or column carries (ROW's and COLINFO's XF); 0: none.
    void setRowFormat(uint32_t row, int format);
    void setColumnFormat(uint32_t column, int format);

    // How the sheet prints: written as its PRINTHEADERS, PRINTGRIDLINES, WSBOOL (fit to page), HEADER, FOOTER,
    // HCENTER, VCENTER, LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN and SETUP records, in the order of the
    // sheet's stream. Not set: a new sheet has none of them and a sheet of the source keeps its own. Set on a sheet
    // of the source, its records stay as they are while the setup is the one they hold, and are written anew
    // otherwise (the printer's own settings record, which would contradict them, goes). A header or footer over
    // 255 characters fails the save (TextTooLong, WriteProblem::detail "header" or "footer").
    void setPageSetup(const PageSetup &page)
    {
        m_pageSetup = page;
        m_hasPageSetup = true;
    }
    bool hasPageSetup() const { return m_hasPageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }

    // The sheet of the writer's source (Writer::setSource) this one was read from, in the reader's numbering:
    // its records the model does not own (drawings, notes, charts, page setup, validations, conditional formats,
    // hyperlinks, protection, unknown records) are written with it. -1: none. A `copy` of that sheet (another
    // sheet of the model names it as its own) gives its drawing ids of its own, and its charts show the copy.
    void setSourceSheet(int index, bool copy = false)
    {
        m_source = index;
        m_sourceCopy = copy;
    }
    int sourceSheet() const { return m_source; }
    bool isSourceCopy() const { return m_sourceCopy; }
    // Lines inserted (count > 0) or deleted (count < 0) at `first` since the sheet was read, in order: the kept
    // records that point at cells follow them.
    struct Shift {
        bool rows = true;
        uint32_t first = 0;
        int32_t count = 0;
    };
    void addShift(const Shift &shift) { m_shifts.push_back(shift); }
    const std::vector<Shift> &shifts() const { return m_shifts; }
    // An object of the source sheet's drawing deleted since (its OBJ record's id; a note's box drops its NOTE):
    // its records are left out and the drawing counts one shape fewer. One that cannot go so (inside a group,
    // sharing a record with other shapes) fails the save.
    void dropSourceObject(uint16_t id) { m_droppedObjects.push_back(id); }
    const std::vector<uint16_t> &droppedObjects() const { return m_droppedObjects; }
    // A formula cell the model holds only as its result (an array formula, a data table, a reference to another
    // workbook): the source sheet's records of the cell (FORMULA with its ARRAY, TABLE or SHRFMLA and STRING) are
    // written in its place, with the format of the model's cell there (set one, a blank at least); `row` and
    // `column` are where the cell is now, after the sheet's shifts. Every cell of an array, a data table or a
    // shared formula is kept, or none: a part kept fails the save. The kept formulas' references follow the shifts
    // of their sheets and the defined names their new numbers; one that cannot (a shift splitting an array, a
    // relative reference of a shared formula, a name no longer written) fails the save.
    void keepSourceCell(uint32_t row, uint32_t column) { m_keptCells.push_back(row << 8 | (column & 0xFF)); }
    const std::vector<uint32_t> &keptCells() const { return m_keptCells; } // row << 8 | column
    // A row whose cells are written as the source sheet's records of that row, byte for byte but for their XF
    // numbers (the format ids Writer::setSourceFormats gives each source XF): for rows whose cells the model holds
    // unchanged (Writer::sourceRow). Only on a sheet read from the source, not a copy, without shifts, and for a
    // row without cells set here: otherwise the save fails (BadSource, WriteProblem::detail "copied rows"). The
    // row's height, hidden flag and format are set as for any row.
    void copySourceRow(uint32_t row) { m_copiedRows.push_back(row); }
    const std::vector<uint32_t> &copiedRows() const { return m_copiedRows; }

    // A picture over the cells firstRow..lastRow, firstColumn..lastColumn: its encoded bytes (PNG, JPEG or a BMP
    // file), stored as they are, a BMP without its file header as the format keeps bitmaps. False for other image
    // kinds, which the format does not hold as such. In a workbook written back from its file the pictures join the
    // file's drawing group, and on a sheet of the source that sheet's drawing (after its objects, which stay as they
    // are), or a drawing of their own where it has none.
    bool addPicture(uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow, uint32_t lastColumn,
                    std::vector<uint8_t> bytes);
    // A note on a cell: its author and text (lines end with '\n'), shown all the time or only under the pointer.
    // On a sheet of the source it joins the sheet's drawing as a picture does, and replaces the note its cell had.
    void addNote(uint32_t row, uint32_t column, std::string author, std::string text, bool shown);
    struct Picture {
        uint32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
        uint8_t kind = 0; // the format's blip type: 5 JPEG, 6 PNG, 7 DIB
        std::vector<uint8_t> bytes;
    };
    struct Note {
        uint32_t row = 0, column = 0;
        std::string author, text;
        bool shown = false;
    };
    const std::vector<Picture> &pictures() const { return m_pictures; }
    const std::vector<Note> &notes() const { return m_notes; }

    struct Cell {
        uint32_t row = 0;
        uint32_t column = 0;
        CellKind kind = CellKind::Blank;
        uint8_t error = 0;   // Error cells; Boolean cells keep 0 or 1 in number
        int format = 0;
        double number = 0;
        uint32_t text = 0;   // index into texts(); a formula's text result
        CellKind result = CellKind::Blank; // a formula's result kind; its number or error as above
        uint32_t formula = 0; // index into formulas()
    };
    struct Line {
        uint16_t size = 0; // twips for rows, 1/256 character for columns; 0 default
        bool hidden = false;
        int format = 0; // the line's own format id; 0: none
    };
    struct Range {
        uint32_t firstRow, firstColumn, lastRow, lastColumn;
    };

    // What was set, in the order it was set.
    const std::vector<Cell> &cells() const { return m_cells; }
    const std::vector<std::string> &texts() const { return m_texts; }
    const std::vector<std::string> &formulas() const { return m_formulas; }
    const std::vector<Range> &merges() const { return m_merges; }
    const std::map<uint32_t, Line> &rows() const { return m_rows; }
    const std::map<uint32_t, Line> &columns() const { return m_columns; }

private:
    Cell &add(uint32_t row, uint32_t column, CellKind kind, int format);
    std::string m_name;
    SheetVisibility m_visibility = SheetVisibility::Visible;
    bool m_macroSheet = false;
    SheetProtection m_protection;
    std::vector<Cell> m_cells;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_formulas;
    std::vector<Range> m_merges;
    std::vector<ArrayFormula> m_arrays;
    std::map<uint32_t, Line> m_rows;
    std::map<uint32_t, Line> m_columns;
    PageSetup m_pageSetup;
    bool m_hasPageSetup = false;
    int m_source = -1;
    bool m_sourceCopy = false;
    std::vector<Shift> m_shifts;
    std::vector<uint16_t> m_droppedObjects;
    std::vector<uint32_t> m_keptCells;
    std::vector<uint32_t> m_copiedRows;
    std::vector<Picture> m_pictures;
    std::vector<Note> m_notes;
};

// One cell of a row of the source as its record holds it (Writer::sourceRow).
struct SourceCell {
    uint16_t column = 0;
    uint16_t xf = 0;
    CellKind kind = CellKind::Blank; // Blank, Number, Text, Boolean or Error
    uint8_t error = 0;
    double number = 0;               // numbers; booleans as 0 or 1
    uint32_t text = 0;               // the shared-string index of a text
};

struct SourceCache;
struct BuiltFile;

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The format of cells without one (id 0): its font is the workbook's default font. Set it before adding
    // formats.
    void setDefaultFormat(const CellFormat &format);
    // The id of a format; equal formats share one id. Id 0 is the default format.
    int addFormat(const CellFormat &format);
    const CellFormat &format(int id) const; // the default format for unknown ids
    int formatCount() const;                // the default format included

    WriterSheet &addSheet(const std::string &name);
    int sheetCount() const;
    WriterSheet &sheet(int index);
    const WriterSheet &sheet(int index) const;

    // A defined name. Its formula names the sheets of its references ("Data!$A$1:$A$3"); `sheet` is the index of
    // the sheet a local name belongs to, -1 for a name of the workbook. Print_Area, Print_Titles, _FilterDatabase
    // and the other built-in names are written as such. Formulas of cells may use the names.
    struct DefinedName {
        std::string name;
        std::string formula;
        int sheet = -1;
        bool hidden = false;
        // The source's NAME record (numbered from 0) the name was read from: with a source, its formula is
        // written as the file has it, its references following the sheets' shifts, and `formula` (which may be
        // empty when it could not be read) is not compiled. A name with neither is not written.
        int sourceName = -1;
    };
    void addDefinedName(const DefinedName &name) { m_names.push_back(name); }
    // Checks the names from the `first` on (those not read from the source) against the sheets and every name:
    // those whose formula cannot be compiled (another workbook, a too long name...) are taken out, and their
    // names returned.
    std::vector<std::string> takeUncompilableNames(size_t first);
    const std::vector<DefinedName> &definedNames() const { return m_names; }

    void setActiveSheet(int index) { m_activeSheet = index; }
    int activeSheet() const { return m_activeSheet; }
    void setDate1904(bool on) { m_date1904 = on; }
    bool isDate1904() const { return m_date1904; }
    // The code a built-in number format id (below 164) has in this workbook: written as a FORMAT record of that
    // id, so readers show the workbook's own currency and accounting formats instead of their defaults.
    void setBuiltInFormatCode(uint16_t id, std::string code) { m_builtInCodes[id] = std::move(code); }
    const std::map<uint16_t, std::string> &builtInFormatCodes() const { return m_builtInCodes; }

    // The xls file the workbook was read from: the workbook is written back from its records. What the model
    // owns (cells, formats, rows, columns, merges, sheet names, states and order, names) is written anew; every
    // other record of the workbook globals and of the sheets that name a source sheet, the chart sheets, and
    // every other stream and storage of the file (VBA project, summary information...) are kept as they were.
    // The fonts and palette of the file stay as they are, new formats add to them. False when the file's
    // records do not read.
    bool setSource(const std::vector<uint8_t> &file);
    bool setSource(const uint8_t *file, size_t size);
    // The same, reading the file's records where they lie: the bytes must stay in place, unchanged, as long as the
    // writer is used.
    bool setSourceInPlace(const uint8_t *file, size_t size);
    bool hasSource() const { return m_source != nullptr; }
    // Where the source's chart sheets go, once the workbook renamed, moved, hid or deleted some of them: each is
    // given by its number among the source's chart sheets (from 0, in tab order). One placed goes right after the
    // workbook's sheet `after` (-1: before every sheet), after those placed there before it, under `name` and in
    // `visibility`; one `kept` stays after the sheet that stood before it in the file, as it was. Once set, a chart
    // sheet of the source it does not give is left out. Without it, every one is kept. A `copy` is the chart sheet's
    // records once more under the tab's name, without those only one sheet may hold, its drawing (if any) under ids
    // of its own in the file's drawing group; a chart sheet whose drawing cannot be so (no drawing group, a chart
    // object in it) has none (canCopyChartSheet): a copy of one fails the save (KeptRecord, "a chart sheet").
    struct ChartSheetTab {
        int chart = 0;
        bool kept = false;
        bool copy = false;
        int after = -1;
        std::string name; // UTF-8
        SheetVisibility visibility = SheetVisibility::Visible;
    };
    void setChartSheetTabs(std::vector<ChartSheetTab> tabs)
    {
        m_chartTabs = std::move(tabs);
        m_chartLayout = true;
    }
    bool hasChartSheetTabs() const { return m_chartLayout; }
    bool canCopyChartSheet(int chart) const;
    const std::vector<ChartSheetTab> &chartSheetTabs() const { return m_chartTabs; }
    // The cells of one row of a sheet of the source (in the reader's numbering), left to right, when its records
    // can be written again as they are: numbers, shared-string texts, booleans, errors and blanks only, one after
    // another in the sheet's stream, in column order. False for a row without cells or with any other record
    // (formulas among them).
    bool sourceRow(int sheet, uint32_t row, std::vector<SourceCell> &cells) const;
    // Reads what sourceRow() and sourceText() take from the source for one sheet (the shared strings, where each
    // row's records lie) ahead, the two at once in a large file. Optional: they are read when first asked for.
    void prepareSourceRows(int sheet) const;
    // A text of the source's shared-string table as UTF-16, valid while the writer lasts; false past its end.
    bool sourceText(uint32_t index, std::u16string_view &text) const;
    // The format id (Writer::addFormat) the cells of each XF of the source (by its index) carry; -1: not known. The
    // records of copied rows (WriterSheet::copySourceRow) are written with the XFs of those formats; a copied
    // record whose XF has none fails the save.
    void setSourceFormats(std::vector<int> formatOfXf) { m_sourceFormats = std::move(formatOfXf); }

    // The password needed to open the file (UTF-8): the workbook stream is written encrypted (RC4 CryptoAPI,
    // 128-bit key, a fresh random salt) and the source's summary streams are left out, as they would stay
    // readable. Empty: the file is written in the clear.
    void setOpenPassword(std::string password) { m_openPassword = std::move(password); }
    // The 16-bit hash of the password needed to modify the file, written in a FILESHARING record; none: the file
    // has no modify password (the source's record is not kept).
    void setModifyPasswordHash(std::optional<uint16_t> hash) { m_modifyPasswordHash = hash; }

    // The workbook's protection, written as WINDOWPROTECT, PROTECT, PASSWORD, PROT4REV and PROT4REVPASS in the
    // globals of a workbook without a source; one with a source keeps the source's own.
    using WorkbookProtection = Xls::WorkbookProtection;
    void setWorkbookProtection(const WorkbookProtection &protection) { m_workbookProtection = protection; }
    const WorkbookProtection &workbookProtection() const { return m_workbookProtection; }

    // Results that may be stale: the suites are asked to compute every formula when they open the file (a RECALCID
    // naming an engine older than any, as a file last computed by an older version does). Off: a source's RECALCID
    // stays as it was.
    void setRecalculateOnOpen(bool ask) { m_recalculateOnOpen = ask; }
    bool recalculatesOnOpen() const { return m_recalculateOnOpen; }

    // The whole file in memory.
    WriteError write(std::vector<uint8_t> &file, WriteProblem *problem = nullptr) const;
    // Writes a temporary file in the target's folder and renames it over `path` (bytes as the file system takes
    // them). On failure the target is untouched.
    WriteError save(const std::string &path, WriteProblem *problem = nullptr) const;

private:
    bool takeSource(const uint8_t *file, size_t size, bool inPlace);
    WriteError build(BuiltFile &built, WriteProblem *problem) const;

    struct Formats;
    std::unique_ptr<Formats> m_formats;
    std::vector<std::unique_ptr<WriterSheet>> m_sheets;
    std::vector<DefinedName> m_names;
    int m_activeSheet = 0;
    bool m_date1904 = false;
    std::map<uint16_t, std::string> m_builtInCodes;
    std::vector<ChartSheetTab> m_chartTabs;
    bool m_chartLayout = false;
    std::shared_ptr<const SourceBook> m_source;
    mutable std::unique_ptr<SourceCache> m_sourceCache; // the source's shared strings and row places, read when asked for
    std::vector<int> m_sourceFormats;
    std::string m_openPassword;
    std::optional<uint16_t> m_modifyPasswordHash;
    WorkbookProtection m_workbookProtection;
    bool m_recalculateOnOpen = false;
};

} // namespace Xls
