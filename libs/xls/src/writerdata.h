#pragma once
// What the writer's parts hand each other: the workbook checked and resolved (cells sorted, texts numbered in the
// shared string table, formats turned into XF indices) before any record is written.
#include "bytes.h"
#include "compoundfile.h"
#include "compoundwriter.h"
#include "xlswriter.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace Xls {

namespace WriteLimit {
constexpr uint32_t Rows = 65536;
constexpr uint32_t Columns = 256;
constexpr size_t TextUnits = 32767;
constexpr size_t Formats = 4000;
constexpr uint32_t RecordData = 8224; // data bytes of one record; more goes on in CONTINUE records
} // namespace WriteLimit

// Built-in XFs: 15 style XFs, the default cell XF, 5 more style XFs; the workbook's own formats follow.
constexpr uint16_t DefaultCellXf = 15;
constexpr uint16_t FirstOwnXf = 21;

// A text as UTF-16 code units.
using Utf16 = std::u16string;
// False for text that is not UTF-8.
bool toUtf16(const std::string &text, Utf16 &out);
// The same, appended to `out`; on failure `out` holds part of the text.
bool appendUtf16(std::string_view text, Utf16 &out);
// Sheet names compare so (ASCII letters only, as the suites do).
bool equalIgnoringCase(const Utf16 &a, const Utf16 &b);

// What compiled formulas point at outside their sheet, gathered for the workbook globals: EXTERNSHEET entries
// (SUPBOOK 0 is this workbook, 1 the add-in functions) and the add-in names (functions of later versions).
struct FormulaReferences {
    std::vector<std::string> sheetNames;
    std::vector<Writer::DefinedName> names; // PtgName counts them from 1
    size_t functionNames = 0; // the last of them: hidden names of later functions the formulas call ("_xlfn.")
    int sheet = -1;                         // the sheet whose formulas are compiled: its local names come first
    std::vector<std::array<uint16_t, 3>> externSheets; // SUPBOOK, first sheet, last sheet
    std::vector<std::string> addInNames;
    // The tab of each of sheetNames (chart sheets kept from a source sit between them); empty: the same numbers.
    std::vector<uint16_t> tabs;
    uint16_t tab(size_t sheet) const { return sheet < tabs.size() ? tabs[sheet] : uint16_t(sheet); }
    uint16_t externSheet(uint16_t supBook, uint16_t first, uint16_t last);
};

struct CompiledFormula {
    std::vector<uint8_t> tokens;
    std::vector<uint8_t> extra; // what array constants hold, after the tokens
};

// Compiles formula text (with or without its leading '='); false with the reason when it cannot be compiled:
// unknown name, a function name over 255 characters, wrong argument count, another workbook, a reference past the
// format's limits.
// A defined name's formula (`nameFormula`) gives every reference its sheet.
bool compileFormula(const std::string &text, FormulaReferences &references, CompiledFormula &out, std::string &why,
                    bool nameFormula = false, bool array = false);

// The number of a built-in name ("Print_Area" is 6); -1 for other names.
int builtInName(const std::string &name);

// The workbook stream of a source: in the file given, or gathered from its sectors.
struct SourceStream {
    const uint8_t *bytes = nullptr;
    size_t length = 0;
    std::vector<uint8_t> held; // where the stream had to be gathered (or the file was not to be kept)
    const uint8_t *data() const { return bytes; }
    size_t size() const { return length; }
    const uint8_t *begin() const { return bytes; }
    const uint8_t *end() const { return bytes + length; }
};

// An xls file a workbook was read from (Writer::setSource), taken apart to write the workbook back from its own
// records.
struct SourceBook {
    CompoundEntry root;            // the file's storages and streams; the workbook stream is left out of it
    SourceStream stream;           // the workbook stream
    std::vector<uint8_t> head;     // the globals' records the model does not own, before the sheet list
    std::vector<uint8_t> tail;     // and after it
    std::vector<uint8_t> window1;  // WINDOW1's data; empty when the file has none
    std::vector<std::vector<uint8_t>> fonts; // FONT records' data in file order
    // The file's XF table: its XF records' data in file order, its FORMAT records (id and code) and its STYLE
    // records whole. Written back as it is where it can be (keepsXfTable), so that copied cells keep their XFs.
    std::vector<std::vector<uint8_t>> xfs;
    std::vector<std::pair<uint16_t, Utf16>> numberFormats;
    std::vector<uint8_t> styles;
    bool xfTableRead = true; // false: a FORMAT, XF or STYLE record that does not read
    std::vector<uint32_t> palette; // colours of indices 8 to 63
    bool customPalette = false;
    struct Sheet {
        std::vector<uint8_t> boundSheet; // its BOUNDSHEET's data
        uint32_t begin = 0, end = 0;     // its substream: its BOF up to past its EOF
        bool worksheet = true;           // one the reader lists (not a chart sheet)
    };
    std::vector<Sheet> sheets;     // in BOUNDSHEET order
    std::vector<int> worksheets;   // indices into `sheets` in the reader's numbering
    // What formulas (of kept records too) point at: SUPBOOK kinds, the add-in names, the EXTERNSHEET entries as
    // the file has them, and the records of the SUPBOOKs of other workbooks with their EXTERNNAME, XCT and CRN.
    enum SupBookKind { Self, AddIn, External };
    std::vector<SupBookKind> supBooks;
    std::vector<std::string> addInNames;
    std::vector<std::array<uint16_t, 3>> externSheets;
    std::vector<uint8_t> externalSupBooks;
    bool charts = false; // chart sheets or charts in sheets
    // Its defined names in file order (PtgName counts them from 1): the name (a built-in one by its number) and
    // the sheet (index into `sheets`) a local name belongs to, -1 for a name of the workbook.
    struct Name {
        std::string name;
        int builtIn = -1;
        int sheet = -1;
        uint16_t options = 0;    // NAME's flags: a function or macro name, its category... kept when written back
        CompiledFormula formula; // its tokens, and what follows them
    };
    std::vector<Name> names;
    // The drawing group (MSODRAWINGGROUP and its CONTINUE records): where its records lie in `head` or `tail`,
    // and its data in one piece. Empty data: the file has none.
    struct DrawingGroup {
        bool inTail = false;
        size_t begin = 0, end = 0;
        std::vector<uint8_t> data;
    } drawingGroup;
    size_t sstAt = SIZE_MAX; // where the shared-string table's record starts in `stream`; SIZE_MAX: none
};

// Whether the file's XF table can be written back as it is: every XF record whole, 16 at least, a cell XF among
// them, and room for `added` XFs more.
bool keepsXfTable(const SourceBook &source, size_t added = 0);

// Where the cell records of one row of a source sheet lie in the stream: [begin, end), one after another.
struct RowSpan {
    uint32_t begin = 0, end = 0;
    uint16_t firstColumn = 0, lastColumn = 0;
    enum State : uint8_t { None, Plain, Other } state = None; // Other: it holds records that are not written again
    uint16_t texts = 0;    // its LABELSST records
    uint32_t lastText = 0; // the largest shared-string index they name
};

// What Writer::sourceRow and the copied rows need of the source, read once when first asked for.
struct SourceCache {
    bool stringsRead = false;
    bool stringsReplaced = false; // some read otherwise than the file has them (lone surrogates as U+FFFD)
    // The shared strings one after another as UTF-16: string i is [unitStarts[i], unitStarts[i + 1]).
    Utf16 unitData;
    std::vector<uint32_t> unitStarts;
    size_t stringCount() const { return unitStarts.empty() ? 0 : unitStarts.size() - 1; }
    std::u16string_view units(size_t i) const
    {
        return std::u16string_view(unitData).substr(unitStarts[i], unitStarts[i + 1] - unitStarts[i]);
    }
    // By the sheet's index into SourceBook::sheets, by row up to the last row with cells.
    std::unordered_map<int, std::vector<RowSpan>> rows;
};

// Visits the XF fields of the plain cell records in data[begin, end) (RowSpan::Plain rows): `xf(at)` with the
// place of each.
template <typename Xf>
void copiedFields(const uint8_t *data, size_t begin, size_t end, Xf xf)
{
    for (size_t at = begin; at + 4 <= end;) {
        const uint16_t id = readU16(data + at), size = readU16(data + at + 2);
        const size_t d = at + 4;
        if (id == 0x00BD) { // MULRK: XF and RK pairs between the first and the last column
            for (size_t k = d + 4; k + 6 <= d + size - 2; k += 6)
                xf(k);
        } else if (id == 0x00BE) { // MULBLANK: XFs
            for (size_t k = d + 4; k + 2 <= d + size - 2; k += 2)
                xf(k);
        } else {
            xf(d + 4);
        }
        at = d + size;
    }
}

// Reads the source's shared-string table into `cache` (once).
void readSourceStrings(const SourceBook &source, SourceCache &cache);
// The places of the cell records of each row of one sheet of the source (by index into SourceBook::sheets).
const std::vector<RowSpan> &sourceRowSpans(const SourceBook &source, size_t sheet, SourceCache &cache);

// A workbook stream being written: the writer's own bytes (`own`), and runs of the source's bytes that go between
// them as they lie, each before own[at], so that records kept unchanged are not copied at all.
struct StreamParts {
    struct Part {
        size_t at;
        const uint8_t *from;
        size_t size;
    };
    std::vector<Part> parts;
    size_t handed = 0; // their bytes
    // Where the end of `own` lies in the whole stream.
    size_t position(const std::vector<uint8_t> &own) const { return own.size() + handed; }
    void hand(size_t at, const uint8_t *from, size_t size)
    {
        if (!parts.empty() && parts.back().at == at && parts.back().from + parts.back().size == from)
            parts.back().size += size;
        else
            parts.push_back({at, from, size});
        handed += size;
    }
    // The whole stream as pieces.
    std::vector<CompoundFileWriter::Piece> pieces(const std::vector<uint8_t> &own) const;
};

// A file made (buildFile): its workbook stream and the container holding it with the source's other streams.
struct BuiltFile {
    std::vector<uint8_t> stream;
    StreamParts parts;
    CompoundFileWriter container;
};

// Takes the file apart; false when its records do not read. `inPlace`: the workbook stream is read where it lies
// in `file` when it lies there in one piece, so the file must outlive `out`.
bool readSource(const uint8_t *file, size_t size, SourceBook &out, bool inPlace = false);

// A sheet copied from a sheet of the source carries that sheet's drawing under a drawing id and shape ids of its
// own: the clusters of shape ids (spid >> 10) it takes in place of the source's.
struct DrawingCopy {
    uint32_t drawing = 0;                        // its drawing id; 0 when the sheet holds no drawing
    std::unordered_map<uint32_t, uint32_t> clusters;
    uint32_t shape(uint32_t spid) const
    {
        const auto at = clusters.find(spid >> 10);
        return at == clusters.end() ? spid : at->second << 10 | (spid & 0x3FF);
    }
};

// References to one sheet of the source made to point at another: a copied sheet's charts show the copy.
struct Retarget {
    size_t sheet = SIZE_MAX; // index into SourceBook::sheets; SIZE_MAX: none
    uint16_t entry = 0;      // the EXTERNSHEET entry of the copy
    const std::vector<WriterSheet::Shift> *shifts = nullptr; // the copy's
};

struct ResolvedSheet {
    const WriterSheet *sheet = nullptr;
    DrawingCopy drawingCopy;
    Retarget chartTarget;
    std::vector<uint32_t> order;     // indices into sheet->cells(), sorted by row and column, the last write kept
    std::vector<uint32_t> textIndex; // the shared-string index of each of sheet->texts()
    std::vector<CompiledFormula> formulas; // by index into sheet->formulas()
    std::vector<CompiledFormula> arrays;   // by index into sheet->arrayFormulas()
    std::unordered_map<uint32_t, uint32_t> arrayCells; // the array (its index) of each cell of one, by row << 8 | column
    // Rows written as the source's records (WriterSheet::copySourceRow), sorted, and where those records lie.
    std::vector<uint32_t> copiedRows;
    const std::vector<RowSpan> *spans = nullptr;
    size_t copiedBytes = 0; // of the copied rows' records
    // The sheet's own pictures and notes (WriterSheet::pictures, notes): the drawing id they go into (0: none),
    // whether that is the drawing the sheet has in the source (`intoSource`: they are added to its shapes) or one
    // of their own (whose group shape is `groupShape`), the shape id of each picture then each note, the OBJ id
    // after which theirs follow, and the blip (from 1) each picture shows.
    uint32_t ownDrawing = 0;
    bool intoSource = false;
    uint32_t groupShape = 0;
    std::vector<uint32_t> shapeIds;
    uint16_t lastObject = 0;
    std::vector<uint32_t> blips;
};

struct ResolvedBook {
    std::vector<uint32_t> palette;          // colours of indices 8 to 63
    bool customPalette = false;
    std::vector<std::vector<uint8_t>> fonts;   // FONT record payloads, in file order (the file's index 4 skipped)
    std::vector<std::pair<uint16_t, Utf16>> numberFormats; // custom FORMAT records
    std::vector<std::vector<uint8_t>> xfs;     // XF record payloads of the workbook's own formats
    std::vector<uint16_t> xfOfFormat;          // XF index by format id; 0 for formats no cell uses
    std::vector<uint16_t> xfOfSourceXf;        // the XF copied records of the source take, by their XF there
    // The source's XF, FORMAT and STYLE records are written as they are, `xfs` after them: a copied record keeps
    // its XF (xfOfSourceXf maps each to itself).
    bool sourceXfsKept = false;
    // The shared-string table: the source's when rows are copied from it, then the texts the cells add.
    const SourceCache *sourceStrings = nullptr;
    std::vector<Utf16> sharedStrings;
    size_t sharedStringCount() const
    {
        return (sourceStrings ? sourceStrings->stringCount() : 0) + sharedStrings.size();
    }
    std::u16string_view sharedString(size_t index) const
    {
        const size_t base = sourceStrings ? sourceStrings->stringCount() : 0;
        return index < base ? sourceStrings->units(index) : std::u16string_view(sharedStrings[index - base]);
    }
    uint32_t sharedStringUses = 0;
    std::vector<Utf16> sheetNames;
    int activeSheet = 0;
    FormulaReferences references;
    std::vector<CompiledFormula> names; // of references.names
    const SourceBook *source = nullptr;
    std::vector<int> sourceTab; // the output tab of each of the source's sheets; -1 for one no longer there
    // The tabs in order: a sheet of the workbook by its index, the chart sheet of chartTabs[j] as -(j + 1).
    std::vector<int> tabOrder;
    // The source's chart sheets written: each one's sheet (by index into SourceBook::sheets), under its own name and
    // state or under another (Writer::setChartSheetTabs); a copy (a chart sheet given again) without the records
    // only one sheet may hold.
    struct ChartTab {
        size_t sheet = 0;
        bool renamed = false;
        Utf16 name;
        uint8_t visibility = 0;
        bool copy = false;
        DrawingCopy drawingCopy; // a copy's drawing under ids of its own
    };
    std::vector<ChartTab> chartTabs;
    // What the formulas of kept records (charts, kept formula cells, validations, conditional formats) follow:
    // the lines inserted and deleted in each of the source's sheets (by index into SourceBook::sheets; null for
    // none), and the number each of the source's defined names is written under (0: not written). `formulasMove`:
    // some sheet has shifts or some name a number other than its own.
    std::vector<const std::vector<WriterSheet::Shift> *> sourceShifts;
    std::vector<uint16_t> sourceNames;
    bool formulasMove = false;
    bool addInSupBook = false;  // the add-in SUPBOOK is written
    // The source's drawing group with the drawings of copied sheets added (its OfficeArt bytes); empty when no copy
    // holds a drawing. Then with the sheets' own drawings too, as records (MSODRAWINGGROUP and CONTINUE) in place
    // of the source's; empty when nothing was added.
    std::vector<uint8_t> mergedDrawingGroup;
    std::vector<uint8_t> drawingGroupRecords;
    // The drawing group of the sheets' own pictures and notes, as records, written before the shared strings.
    std::vector<uint8_t> ownDrawingGroup;
    // FILEPASS's data when the stream is encrypted; the FILESHARING hash when the file has a modify password.
    std::vector<uint8_t> filePass;
    std::optional<uint16_t> modifyPasswordHash;
    Writer::WorkbookProtection protection; // written without a source only
    bool recalculateOnOpen = false; // RECALCID names engine 0: the suites compute every formula on opening
};

// A drawing group's OfficeArt bytes as drawings are added to it: the FDGG's counts and clusters of shape ids (FIDCL:
// drawing id, ids used), and where the picture store and the data of each of its entries begin.
struct DrawingGroupHead {
    uint32_t dggLength = 0; // the FDGG's, as read
    uint32_t spidMax = 0, shapesSaved = 0, drawingsSaved = 0, lastDrawing = 0;
    std::vector<std::pair<uint32_t, uint32_t>> clusters;
    size_t store = 0; // 0: none
    std::vector<size_t> entries;
};
// False when the bytes are no drawing group.
bool readDrawingGroup(const std::vector<uint8_t> &group, DrawingGroupHead &head);
// Writes the head's counts, the ids used of its clusters, and the clusters added to it since it was read, into the
// group's FDGG, the container grown by them; gives the bytes added.
size_t writeDrawingGroupHead(std::vector<uint8_t> &group, const DrawingGroupHead &head);

// What one sheet of the source draws: its drawing (id, shape count, last shape id; `extensible` when shapes can be
// added at the end of its shapes' container), the clusters of shape ids its shapes take, the pictures (1-based
// entries of the drawing group's picture store) they show, and the last OBJ id of its objects.
struct SheetDrawing {
    bool drawn = false;
    bool chart = false;
    bool extensible = false;
    uint32_t drawing = 0;
    uint32_t shapes = 0;
    uint32_t lastShape = 0;
    std::vector<uint32_t> clusters;
    std::vector<uint32_t> pictures;
    uint16_t lastObject = 0;
};
SheetDrawing sheetDrawing(const SourceBook &source, const SourceBook::Sheet &sheet);

// Gives the sheets and chart sheets copied from the source's (WriterSheet::isSourceCopy, ChartTab::copy) drawing and
// shape ids of their own
// and writes the drawing group with them, and points their charts at them (`tabs` of the references set);
// refuses what a copy cannot carry.
WriteError copyDrawings(const SourceBook &source, std::vector<ResolvedSheet> &sheets, ResolvedBook &book,
                        WriteProblem &problem);

// Gives the sheets holding pictures or notes of their own drawing and shape ids and makes the drawing group
// holding the pictures: the source's with them added (book.drawingGroupRecords), or one of their own
// (book.ownDrawingGroup) when the source has none. On a sheet of the source they join the sheet's drawing, or make
// one where it has none; a drawing they cannot join (its shapes' container not ending it) refuses them, as does a
// drawing group that does not read.
WriteError planDrawings(std::vector<ResolvedSheet> &sheets, ResolvedBook &book, WriteProblem &problem);
// The records of a sheet's own pictures and notes: `shapes` the MSODRAWING, OBJ and TXO records (the first
// beginning the drawing unless they join the source's, ResolvedSheet::intoSource), `notes` the NOTE records, and
// the OfficeArt bytes and shapes they add to a drawing they join.
struct OwnShapes {
    std::vector<uint8_t> shapes;
    std::vector<uint8_t> notes;
    uint32_t artBytes = 0;
    uint32_t count = 0;
};
OwnShapes ownShapes(const ResolvedSheet &sheet);
// The sheet's own pictures and notes in a drawing of their own: the drawing, OBJ and TXO records, then the NOTE
// records.
void writeDrawing(const ResolvedSheet &sheet, std::vector<uint8_t> &out);

// Where the relative references of a formula serving several cells are counted from: the cells it serves as the
// file has them (a shared formula's range, or the first cell left of a validation's or conditional format's
// ranges). PtgRefN/PtgAreaN count from each of those cells; with `origin`, the relative parts of PtgRef/PtgArea
// are the cell they give for the origin cell (the first cell of a validation's or format's first range), as
// the suites read validations and formats.
struct RelativeBase {
    uint16_t rows[2] = {}, columns[2] = {};
    bool origin = false;
    uint16_t originRow = 0, originColumn = 0;
};

// Rewrites the tokens of a kept record's formula in place: references follow the lines inserted and deleted in
// their sheets (one deleted whole becomes #REF!, as the suites make it) and defined names take the numbers they
// are written under. `own`: the shifts of the sheet the formula belongs to, which its references without a sheet
// point into (null for a chart's). False, with why in `why` ("lines moved" or "names"), for a token that cannot
// follow: a relative reference (counted from the cells of `relative`) that would point differently from the cells
// it serves once lines moved, or that has no such cells, a reference over several sheets one of which moved, a
// name no longer written, a token this writer does not know.
bool followFormula(uint8_t *tokens, size_t size, const ResolvedBook &book,
                   const std::vector<WriterSheet::Shift> *own, std::string &why, const Retarget *retarget = nullptr,
                   const RelativeBase *relative = nullptr);
// A chart sheet of the source as it was, its series references following (followFormula); false when one cannot.
// A `copy` leaves out its CODENAME, which names one sheet only, and its drawing takes the ids of `drawing`.
bool writeChartSheet(const SourceBook::Sheet &chart, const ResolvedBook &book, std::vector<uint8_t> &out,
                     bool copy = false, const DrawingCopy &drawing = {});
// Whether a chart sheet of the source can be written twice: a drawing of its own (whose ids are the workbook's)
// takes ids of its own in the workbook's drawing group, so it needs one, and holds no chart object.
bool chartSheetCopyable(const SourceBook &source, const SourceBook::Sheet &chart);

// Writes the record header and returns where its size goes; endRecord() fills the size in.
size_t beginRecord(std::vector<uint8_t> &out, uint16_t id);
void endRecord(std::vector<uint8_t> &out, size_t at);
// BOF of the globals (type 0x0005) or of a worksheet (0x0010).
void putBof(std::vector<uint8_t> &out, uint16_t type);
// XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit length) in one record: compressed when every
// character fits a byte.
void putUnicodeString(std::vector<uint8_t> &out, const Utf16 &text, bool shortLength);
// The flag byte and characters of a string whose length went before.
void putUnicodeCharacters(std::vector<uint8_t> &out, const Utf16 &text);

// Fills the palette, fonts, number formats and XFs of the formats the cells use. With the source's XF table kept
// (book.sourceXfsKept), a format the file has (`sourceFormats`, the format id of each of its XFs) takes the
// file's first cell XF of it; the others are added after the file's XFs. Where they would not fit, the table
// cannot be kept: book.sourceXfsKept is cleared and nothing filled (call again to write every format as one of the
// workbook's own).
WriteError resolveFormats(const std::vector<CellFormat> &formats, const std::vector<bool> &used,
                          const std::vector<int> &sourceFormats, ResolvedBook &book);

// The workbook globals. `positionFields` receives where the BOUNDSHEET records keep each sheet's stream position,
// to be set once the sheets' sizes are known. With `parts`, records kept as they are may be handed over as parts
// of the source instead of being copied into `out`.
void writeGlobals(const ResolvedBook &book, const std::vector<const WriterSheet *> &sheets, bool date1904,
                  std::vector<uint8_t> &out, std::vector<size_t> &positionFields, StreamParts *parts = nullptr);
// One sheet's substream; a sheet read from the book's source keeps that sheet's records the model does not own,
// with what points at cells following the sheet's inserted and deleted lines, or fails saying why. With `parts`
// (and the source's XF table kept), the records of copied rows are handed over as parts of the source.
WriteError writeSheet(const ResolvedSheet &sheet, const ResolvedBook &book, bool active, std::vector<uint8_t> &out,
                      WriteProblem &problem, StreamParts *parts = nullptr);

} // namespace Xls
