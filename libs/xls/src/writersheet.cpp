// One worksheet's substream: BOF, the page setup when the sheet has one (PRINTHEADERS, PRINTGRIDLINES, WSBOOL,
// HEADER, FOOTER, HCENTER, VCENTER, the four margins, SETUP), DEFCOLWIDTH, COLINFO, DIMENSIONS, blocks of ROW records each followed by their
// cells (NUMBER/RK/MULRK, LABELSST, BOOLERR, BLANK/MULBLANK), WINDOW2, MERGEDCELLS, EOF. A sheet read from the
// writer's source is the source sheet's records with those written anew, the rest kept in their places.
#include "writerdata.h"

#include "bytes.h"
#include "bytewriter.h"
#include "records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace Xls {

namespace {
namespace Id {
constexpr uint16_t Eof = 0x000A, DefColWidth = 0x0055, ColInfo = 0x007D, Dimensions = 0x0200, Row = 0x0208;
constexpr uint16_t Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, LabelSst = 0x00FD, BoolErr = 0x0205;
constexpr uint16_t Blank = 0x0201, MulBlank = 0x00BE, Window2 = 0x023E, MergedCells = 0x00E5;
constexpr uint16_t Formula = 0x0006, String = 0x0207, Continue = 0x003C;
constexpr uint16_t Bof = 0x0809, OldFormula = 0x0406, Label = 0x0204, RString = 0x00D6, SharedFormula = 0x04BC;
constexpr uint16_t Array = 0x0221, Table = 0x0236, DbCell = 0x00D7, Index = 0x020B, Note = 0x001C;
constexpr uint16_t MsoDrawing = 0x00EC, HLink = 0x01B8, HLinkToolTip = 0x0800, Dv = 0x01BE, CondFmt = 0x01B0;
constexpr uint16_t Cf = 0x01B1, CondFmt12 = 0x0879, Cf12 = 0x087A, AutoFilterInfo = 0x009D, AutoFilter = 0x009E;
constexpr uint16_t LabelRanges = 0x015F, Feat = 0x0868, Feat11 = 0x0872, Feat12 = 0x0878, Selection = 0x001D;
constexpr uint16_t Pane = 0x0041;
} // namespace Id

// Records of the cell area the model owns: written anew, never kept.
bool cellAreaRecord(uint16_t id)
{
    switch (id) {
    case Id::ColInfo: case Id::Dimensions: case Id::Row: case Id::Number: case Id::Rk: case Id::MulRk:
    case Id::LabelSst: case Id::Label: case Id::RString: case Id::BoolErr: case Id::Blank: case Id::MulBlank:
    case Id::Formula: case Id::OldFormula: case Id::String: case Id::SharedFormula: case Id::Array: case Id::Table:
    case Id::DbCell:
        return true;
    default:
        return false;
    }
}

// Kept records that hold cell positions: what they are, for the reason of a refusal when they cannot follow.
const char *unmovableKind(uint16_t id)
{
    switch (id) {
    case Id::HLink: case Id::HLinkToolTip: return "hyperlinks";
    case Id::Dv: return "data validations";
    case Id::CondFmt: case Id::Cf: case Id::CondFmt12: case Id::Cf12: return "conditional formats";
    case Id::AutoFilterInfo: case Id::AutoFilter: return "an autofilter";
    case Id::LabelRanges: return "label ranges";
    case Id::Feat: case Id::Feat11: case Id::Feat12: return "protected ranges or tables";
    default: return nullptr;
    }
}

// A line (0-based) after the shifts; false when a deletion took it.
bool moveLine(uint32_t &line, bool rows, const std::vector<WriterSheet::Shift> &shifts)
{
    for (const WriterSheet::Shift &shift : shifts) {
        if (shift.rows != rows || line < shift.first)
            continue;
        if (shift.count < 0 && line < shift.first + uint32_t(-shift.count))
            return false;
        line = uint32_t(int64_t(line) + shift.count);
    }
    return true;
}

// An anchor edge (0-based) after the shifts: an edge inside deleted lines moves to where they were.
uint16_t moveEdge(uint16_t line, bool rows, const std::vector<WriterSheet::Shift> &shifts, bool &gone)
{
    uint32_t at = line;
    for (const WriterSheet::Shift &shift : shifts) {
        if (shift.rows != rows || at < shift.first)
            continue;
        if (shift.count < 0 && at < shift.first + uint32_t(-shift.count))
            at = shift.first;
        else
            at = uint32_t(int64_t(at) + shift.count);
    }
    if (at > (rows ? 65535u : 255u))
        gone = true;
    return uint16_t(std::min<uint32_t>(at, rows ? 65535u : 255u));
}

// The client anchors (OfficeArtClientAnchorSheet) of the shapes in one MSODRAWING record follow the shifts.
// Containers are walked into; an atom that runs past the record ends the walk (its rest is in a later record).
bool moveAnchors(uint8_t *data, size_t size, const std::vector<WriterSheet::Shift> &shifts)
{
    size_t at = 0;
    while (at + 8 <= size) {
        const uint16_t version = readU16(data + at) & 0x0F;
        const uint16_t type = readU16(data + at + 2);
        const uint32_t length = readU32(data + at + 4);
        if (version == 0x0F) { // a container: its children follow
            at += 8;
            continue;
        }
        if (length > size - at - 8)
            return true;
        if (type == 0xF010 && length >= 18) {
            uint8_t *anchor = data + at + 8;
            bool gone = false;
            setU16(anchor + 2, moveEdge(readU16(anchor + 2), false, shifts, gone));
            setU16(anchor + 6, moveEdge(readU16(anchor + 6), true, shifts, gone));
            setU16(anchor + 10, moveEdge(readU16(anchor + 10), false, shifts, gone));
            setU16(anchor + 14, moveEdge(readU16(anchor + 14), true, shifts, gone));
            if (gone)
                return false;
        }
        at += 8 + size_t(length);
    }
    return true;
}

// The drawing of a copied sheet takes its own drawing id and shape ids: the drawing (FDG), each shape (FSP) and
// the rules that name shapes (connectors, arcs, callouts) in one MSODRAWING record.
void renumberShapes(uint8_t *data, size_t size, const DrawingCopy &copy)
{
    size_t at = 0;
    while (at + 8 <= size) {
        const uint16_t head = readU16(data + at);
        const uint16_t type = readU16(data + at + 2);
        const uint32_t length = readU32(data + at + 4);
        if ((head & 0x0F) == 0x0F) {
            at += 8;
            continue;
        }
        if (length > size - at - 8)
            return;
        uint8_t *d = data + at + 8;
        auto shape = [&](size_t offset) {
            if (length >= offset + 4)
                setU32(d + offset, copy.shape(readU32(d + offset)));
        };
        switch (type) {
        case 0xF008:
            setU16(data + at, uint16_t((head & 0x0F) | (copy.drawing << 4)));
            shape(4);
            break;
        case 0xF00A: shape(0); break;
        case 0xF012: shape(4); shape(8); shape(12); break;
        case 0xF014: case 0xF017: shape(4); break;
        default: break;
        }
        at += 8 + size_t(length);
    }
}

// The bytes that follow a formula token's id at `p` (BIFF8); -1 for a token this writer does not know or one that
// runs past `end`.
long tokenOperands(uint8_t ptg, const uint8_t *p, const uint8_t *end)
{
    long size = -1;
    if (ptg < 0x20) {
        switch (ptg) {
        case 0x01: case 0x02: size = 4; break;
        case 0x17: // a text: its length, its flags, its characters
            if (end - p >= 2)
                size = 2 + long(p[0]) * ((p[1] & 1) ? 2 : 1);
            break;
        case 0x19: // attributes; CHOOSE's jump table follows its count
            if (end - p >= 3)
                size = 3 + ((p[0] & 0x04) ? 2 * (long(readU16(p + 1)) + 1) : 0);
            break;
        case 0x1C: case 0x1D: size = 1; break;
        case 0x1E: size = 2; break;
        case 0x1F: size = 8; break;
        default:
            if (ptg >= 0x03 && ptg <= 0x16)
                size = 0; // operators and the missing argument
            break;
        }
    } else {
        switch ((ptg & 0x1F) | 0x20) {
        case 0x20: size = 7; break;
        case 0x21: case 0x29: size = 2; break;
        case 0x22: size = 3; break;
        case 0x23: case 0x24: case 0x2A: case 0x2C: size = 4; break;
        case 0x25: case 0x2B: case 0x2D: size = 8; break;
        case 0x26: case 0x27: case 0x28: size = 6; break;
        case 0x39: case 0x3A: case 0x3C: size = 6; break;
        case 0x3B: case 0x3D: size = 10; break;
        default: break;
        }
    }
    return size >= 0 && end - p >= size ? size : -1;
}

// Whether a formula's tokens name a defined name of this workbook, whose number the writer does not keep; true
// too for tokens it does not know. A name of an add-in or another workbook is kept with its supporting records.
bool namesDefinedName(const uint8_t *p, const uint8_t *end, const SourceBook &source)
{
    while (p < end) {
        const uint8_t ptg = *p++;
        const long size = tokenOperands(ptg, p, end);
        if (size < 0)
            return true;
        const uint8_t base = ptg < 0x20 ? ptg : uint8_t((ptg & 0x1F) | 0x20);
        if (base == 0x23)
            return true;
        if (base == 0x39) { // a name through the reference table: this workbook's own names are numbered anew
            const uint16_t entry = readU16(p);
            if (entry >= source.externSheets.size() || source.externSheets[entry][0] >= source.supBooks.size()
                || source.supBooks[source.externSheets[entry][0]] == SourceBook::Self)
                return true;
        }
        p += size;
    }
    return false;
}

// Whether a formula's tokens point at cells or names (anything whose place could move); true for tokens this
// writer does not know.
bool pointsAtCells(const uint8_t *p, const uint8_t *end)
{
    while (p < end) {
        const uint8_t ptg = *p++;
        const long size = tokenOperands(ptg, p, end);
        const uint8_t base = ptg < 0x20 ? ptg : uint8_t((ptg & 0x1F) | 0x20);
        if (size < 0 || base == 0x01 || base == 0x02 || (base >= 0x23 && base != 0x29))
            return true;
        p += size;
    }
    return false;
}

// An inclusive range of lines after the shifts, as the suites move it: lines inserted inside it widen it, deleted
// ones narrow it. False when it is deleted whole or pushed past the last line; a range reaching the last line
// (whole columns or rows) keeps reaching it.
bool moveSpan(uint16_t &first, uint16_t &last, bool rows, const std::vector<WriterSheet::Shift> &shifts)
{
    const int64_t limit = rows ? 65535 : 255;
    int64_t a = first, b = last;
    const bool whole = b >= limit;
    for (const WriterSheet::Shift &shift : shifts) {
        if (shift.rows != rows)
            continue;
        const int64_t at = shift.first, count = shift.count;
        if (count > 0) {
            if (a >= at)
                a += count;
            if (b >= at)
                b += count;
        } else {
            const int64_t end = at - count;
            a = a < at ? a : a < end ? at : a + count;
            b = b < at ? b : b < end ? at - 1 : b + count;
            if (b < a)
                return false;
        }
    }
    if (whole || b > limit)
        b = limit;
    if (a > limit)
        return false;
    first = uint16_t(a);
    last = uint16_t(b);
    return true;
}

// A Ref8 (first row, last row, first column, last column, 16 bits each) at `p` after the shifts.
bool moveRef8(uint8_t *p, const std::vector<WriterSheet::Shift> &shifts)
{
    uint16_t r1 = readU16(p), r2 = readU16(p + 2), c1 = readU16(p + 4), c2 = readU16(p + 6);
    if (!moveSpan(r1, r2, true, shifts) || !moveSpan(c1, c2, false, shifts))
        return false;
    setU16(p, r1);
    setU16(p + 2, r2);
    setU16(p + 4, c1);
    setU16(p + 6, c2);
    return true;
}

// A list of ranges (its count, then Ref8s) at `at` that ends the record, after the shifts: ranges deleted whole
// leave it. False unless it ends the record.
bool moveSqref(std::vector<uint8_t> &data, size_t at, const std::vector<WriterSheet::Shift> &shifts)
{
    if (data.size() < at + 2 || data.size() != at + 2 + size_t(readU16(data.data() + at)) * 8)
        return false;
    size_t kept = at + 2;
    for (size_t p = at + 2; p < data.size(); p += 8) {
        if (moveRef8(data.data() + p, shifts)) {
            std::memmove(data.data() + kept, data.data() + p, 8);
            kept += 8;
        }
    }
    data.resize(kept);
    setU16(data.data() + at, uint16_t((kept - at - 2) / 8));
    return true;
}

// What becomes of a kept record holding ranges when lines were inserted or deleted.
enum class Follow { Keep, Drop, Refuse };

// Hyperlinks, data validations and conditional formats follow the sheet's shifts: their ranges move as the
// suites move them, and one whose ranges are all deleted goes (a conditional format with its rules). They refuse
// when a formula points at cells (its references would have to move too) or the record does not take apart.
Follow followRanges(uint16_t id, std::vector<uint8_t> &data, const std::vector<WriterSheet::Shift> &shifts)
{
    switch (id) {
    case Id::HLink:
        if (data.size() < 8)
            return Follow::Refuse;
        return moveRef8(data.data(), shifts) ? Follow::Keep : Follow::Drop;
    case Id::HLinkToolTip:
        if (data.size() < 10)
            return Follow::Refuse;
        return moveRef8(data.data() + 2, shifts) ? Follow::Keep : Follow::Drop;
    case Id::Dv: {
        size_t at = 4;
        for (int text = 0; text < 4; ++text) { // prompt and error titles and texts
            if (data.size() < at + 3)
                return Follow::Refuse;
            at += 3 + size_t(readU16(data.data() + at)) * ((data[at + 2] & 1) ? 2 : 1);
        }
        for (int formula = 0; formula < 2; ++formula) {
            if (data.size() < at + 4)
                return Follow::Refuse;
            const size_t size = readU16(data.data() + at);
            if (data.size() < at + 4 + size || pointsAtCells(data.data() + at + 4, data.data() + at + 4 + size))
                return Follow::Refuse;
            at += 4 + size;
        }
        if (!moveSqref(data, at, shifts))
            return Follow::Refuse;
        return readU16(data.data() + at) > 0 ? Follow::Keep : Follow::Drop;
    }
    case Id::CondFmt: {
        if (data.size() < 12 || !moveSqref(data, 12, shifts))
            return Follow::Refuse;
        if (data.size() == 14)
            return Follow::Drop;
        // The bounds of the moved ranges.
        uint16_t bounds[4] = {0xFFFF, 0, 0xFFFF, 0};
        for (size_t p = 14; p < data.size(); p += 8) {
            bounds[0] = std::min(bounds[0], readU16(data.data() + p));
            bounds[1] = std::max(bounds[1], readU16(data.data() + p + 2));
            bounds[2] = std::min(bounds[2], readU16(data.data() + p + 4));
            bounds[3] = std::max(bounds[3], readU16(data.data() + p + 6));
        }
        for (int k = 0; k < 4; ++k)
            setU16(data.data() + 4 + 2 * k, bounds[k]);
        return Follow::Keep;
    }
    case Id::Cf: { // its two formulas end the record
        if (data.size() < 6)
            return Follow::Refuse;
        const size_t first = readU16(data.data() + 2), second = readU16(data.data() + 4);
        if (data.size() < 6 + first + second)
            return Follow::Refuse;
        const uint8_t *end = data.data() + data.size();
        return pointsAtCells(end - first - second, end) ? Follow::Refuse : Follow::Keep;
    }
    default:
        return Follow::Refuse;
    }
}

// The source's records of the formula cells the model keeps only as results, by cell (row << 8 | column): where
// the FORMULA record and what goes with it (ARRAY, TABLE or SHRFMLA, STRING and their CONTINUE records) lie in
// the workbook stream. Checked against what the sheet keeps: every kept cell has its record, every cell of the
// array, data table or shared formula of a kept cell is kept too, none names a defined name.
using KeptFormulas = std::unordered_map<uint32_t, std::pair<size_t, size_t>>;

WriteError findKeptFormulas(const SourceBook &source, const SourceBook::Sheet &from, const WriterSheet &sheet,
                            KeptFormulas &kept, WriteProblem &problem)
{
    const std::vector<uint32_t> &cells = sheet.keptCells();
    const std::unordered_set<uint32_t> wanted(cells.begin(), cells.end());
    auto fail = [&problem](uint32_t key, const char *why) {
        problem.row = key >> 8;
        problem.column = key & 0xFF;
        problem.detail = why;
        return WriteError::KeptFormula;
    };
    if (!sheet.shifts().empty())
        return fail(*std::min_element(cells.begin(), cells.end()), "lines moved");
    std::unordered_map<uint32_t, std::vector<uint32_t>> members; // by the cell holding the group's record
    std::unordered_map<uint32_t, uint32_t> hostOf;
    const uint8_t *base = source.stream.data();
    RecordWalker walker(base, from.end, from.begin);
    RecordView record;
    walker.next(record); // the sheet's BOF
    int depth = 0;
    std::pair<size_t, size_t> *open = nullptr; // the kept formula whose records are being gathered
    uint32_t openKey = 0;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        const size_t at = size_t(record.data - base) - 4;
        if (depth > 0 || record.id == Id::Bof) {
            depth += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
            open = nullptr;
            continue;
        }
        if (open && (record.id == Id::Array || record.id == Id::Table || record.id == Id::SharedFormula
                     || record.id == Id::String || record.id == Id::Continue)) {
            open->second = at + 4 + record.size;
            // The formula of an array or a shared formula: its tokens follow the range and its count.
            const size_t head = record.id == Id::Array ? 12 : record.id == Id::SharedFormula ? 8 : 0;
            if (head && record.size >= head + 2) {
                const uint8_t *tokens = record.data + head + 2;
                const size_t size = std::min<size_t>(readU16(record.data + head), record.size - head - 2);
                if (namesDefinedName(tokens, tokens + size, source))
                    return fail(openKey, "names");
            }
            continue;
        }
        open = nullptr;
        if (record.id != Id::Formula || record.size < 22)
            continue;
        const uint32_t key = uint32_t(readU16(record.data)) << 8 | (readU16(record.data + 2) & 0xFF);
        const uint16_t tokens = readU16(record.data + 20);
        const uint8_t *first = record.data + 22;
        if (tokens == 5 && record.size >= 27 && (first[0] == 0x01 || first[0] == 0x02)) {
            const uint32_t host = uint32_t(readU16(first + 1)) << 8 | (readU16(first + 3) & 0xFF);
            members[host].push_back(key);
            hostOf[key] = host;
        }
        if (!wanted.count(key))
            continue;
        if (namesDefinedName(first, first + std::min<size_t>(tokens, record.size - 22), source))
            return fail(key, "names");
        auto &place = kept[key];
        place = {at, at + 4 + record.size};
        open = &place;
        openKey = key;
    }
    for (uint32_t key : cells) {
        if (!kept.count(key))
            return fail(key, "copied");
        const auto host = hostOf.find(key);
        if (host == hostOf.end())
            continue;
        if (!kept.count(host->second))
            return fail(host->second, "part changed");
        for (uint32_t member : members[host->second]) {
            if (!wanted.count(member))
                return fail(member, "part changed");
        }
    }
    return WriteError::None;
}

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

// The records of a sheet's page setup: written anew together, never some kept and some not.
bool pageSetupRecord(uint16_t id)
{
    switch (id) {
    case Record::PrintHeaders: case Record::PrintGridlines: case Record::Header: case Record::Footer:
    case Record::HCenter: case Record::VCenter: case Record::LeftMargin: case Record::RightMargin:
    case Record::TopMargin: case Record::BottomMargin: case Record::Setup:
        return true;
    default:
        return false;
    }
}

// Two page setups print alike: the printer fields count only where they are set.
bool samePageSetup(const PageSetup &a, const PageSetup &b)
{
    if (a.printerFields != b.printerFields)
        return false;
    if (a.printerFields
        && (a.paperSize != b.paperSize || a.scale != b.scale || a.horizontalDpi != b.horizontalDpi
            || a.verticalDpi != b.verticalDpi || a.orientationSet != b.orientationSet || a.landscape != b.landscape))
        return false;
    return a.firstPageNumber == b.firstPageNumber && a.useFirstPageNumber == b.useFirstPageNumber
        && a.fitWidth == b.fitWidth && a.fitHeight == b.fitHeight && a.overThenDown == b.overThenDown
        && a.fitToPage == b.fitToPage && a.left == b.left && a.right == b.right && a.top == b.top
        && a.bottom == b.bottom && a.header == b.header && a.footer == b.footer
        && a.horizontalCentered == b.horizontalCentered && a.verticalCentered == b.verticalCentered
        && a.gridLines == b.gridLines && a.headings == b.headings && a.headerText == b.headerText
        && a.footerText == b.footerText;
}

// WSBOOL's flags with the fit-to-page flag as the page setup has it.
uint16_t wsBoolFlags(uint16_t flags, const PageSetup &page)
{
    return uint16_t(page.fitToPage ? flags | 0x0100 : flags & ~0x0100);
}

constexpr uint16_t DefaultWsBool = 0x04C1; // automatic page breaks shown, summary rows below, columns right, outline
constexpr uint16_t PlsRecord = 0x004D;        // the printer's own settings (a DEVMODE)

// The page setup the records of a source sheet hold (those of charts inside it left out).
PageSetup sourcePageSetup(const SourceBook &source, const SourceBook::Sheet &from)
{
    PageSetup page;
    RecordWalker walker(source.stream.data(), from.end, from.begin);
    RecordView record;
    int depth = 0;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (record.id == Record::Bof)
            ++depth;
        else if (record.id == Record::Eof)
            --depth;
        else if (depth == 1)
            readPageSetupRecord(record, page);
        if (depth == 0)
            break;
    }
    return page;
}

class SheetWriter {
public:
    SheetWriter(const ResolvedSheet &sheet, const ResolvedBook &book, std::vector<uint8_t> &out)
        : m_sheet(sheet), m_cells(sheet.sheet->cells()), m_book(book), m_out(out)
    {
    }
    void write(bool active);
    WriteError splice(const SourceBook &source, const SourceBook::Sheet &from, bool active, WriteProblem &problem);

private:
    void cellArea(bool withDefaultWidth);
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
    void printOptions();
    void wsBool(uint16_t flags);
    void pageRecords();
    void u16Record(uint16_t id, uint16_t value);

    const ResolvedSheet &m_sheet;
    const std::vector<WriterSheet::Cell> &m_cells;
    const ResolvedBook &m_book;
    std::vector<uint8_t> &m_out;
    KeptFormulas m_kept;
    const uint8_t *m_keptBytes = nullptr; // the source's workbook stream, where m_kept points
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
        if (!m_kept.empty()) {
            const auto kept = m_kept.find(c.row << 8 | c.column);
            if (kept != m_kept.end()) { // the file's own records, with the cell's format now
                const size_t at = m_out.size();
                m_out.insert(m_out.end(), m_keptBytes + kept->second.first, m_keptBytes + kept->second.second);
                setU16(m_out.data() + at + 8, xf(c));
                ++i;
                continue;
            }
        }
        const bool isRk = c.kind == CellKind::Number && toRk(c.number, rk);
        if (isRk || c.kind == CellKind::Blank) {
            uint32_t other;
            while (end < row.endCell && cell(end).column == cell(end - 1).column + 1 && cell(end).kind == c.kind
                   && (c.kind == CellKind::Blank || toRk(cell(end).number, other))
                   && (m_kept.empty() || !m_kept.count(cell(end).row << 8 | cell(end).column)))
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

void SheetWriter::u16Record(uint16_t id, uint16_t value)
{
    const size_t at = beginRecord(m_out, id);
    putU16(m_out, value);
    endRecord(m_out, at);
}

// PRINTHEADERS and PRINTGRIDLINES.
void SheetWriter::printOptions()
{
    const PageSetup &page = m_sheet.sheet->pageSetup();
    u16Record(Record::PrintHeaders, page.headings ? 1 : 0);
    u16Record(Record::PrintGridlines, page.gridLines ? 1 : 0);
}

void SheetWriter::wsBool(uint16_t flags)
{
    u16Record(Record::WsBool, wsBoolFlags(flags, m_sheet.sheet->pageSetup()));
}

// HEADER, FOOTER, HCENTER, VCENTER, the four margins and SETUP.
void SheetWriter::pageRecords()
{
    const PageSetup &page = m_sheet.sheet->pageSetup();
    for (const std::string *text : {&page.headerText, &page.footerText}) {
        const size_t at = beginRecord(m_out, text == &page.headerText ? Record::Header : Record::Footer);
        Utf16 units;
        if (toUtf16(*text, units) && !units.empty()) // checked before: at most 255 characters
            putUnicodeString(m_out, units, false);
        endRecord(m_out, at);
    }
    u16Record(Record::HCenter, page.horizontalCentered ? 1 : 0);
    u16Record(Record::VCenter, page.verticalCentered ? 1 : 0);
    const std::pair<uint16_t, double> margins[] = {{Record::LeftMargin, page.left},
                                                   {Record::RightMargin, page.right},
                                                   {Record::TopMargin, page.top},
                                                   {Record::BottomMargin, page.bottom}};
    for (const auto &[id, inches] : margins) {
        const size_t at = beginRecord(m_out, id);
        putDouble(m_out, inches);
        endRecord(m_out, at);
    }
    const size_t at = beginRecord(m_out, Record::Setup);
    putU16(m_out, page.printerFields ? page.paperSize : 0);
    putU16(m_out, page.printerFields ? page.scale : 100);
    putU16(m_out, uint16_t(page.firstPageNumber));
    putU16(m_out, page.fitWidth);
    putU16(m_out, page.fitHeight);
    // fLeftToRight, fPortrait, fNoPls, fUsePage; fNoOrient when no orientation is stated.
    uint16_t options = 0;
    if (page.overThenDown)
        options |= 0x0001;
    if (!page.printerFields)
        options |= 0x0004;
    if (!page.printerFields || !page.orientationSet)
        options |= 0x0040;
    else if (!page.landscape)
        options |= 0x0002;
    if (page.useFirstPageNumber)
        options |= 0x0080;
    putU16(m_out, options);
    putU16(m_out, page.printerFields ? page.horizontalDpi : 0);
    putU16(m_out, page.printerFields ? page.verticalDpi : 0);
    putDouble(m_out, page.header);
    putDouble(m_out, page.footer);
    putU16(m_out, 1); // copies
    endRecord(m_out, at);
}

void SheetWriter::write(bool active)
{
    m_out.reserve(m_out.size() + m_sheet.order.size() * 14 + 1024);
    putBof(m_out, 0x0010);
    if (m_sheet.sheet->hasPageSetup()) {
        printOptions();
        wsBool(DefaultWsBool);
        pageRecords();
    }
    cellArea(true);
    window2(active);
    merges();
    const size_t at = beginRecord(m_out, Id::Eof);
    endRecord(m_out, at);
}

// The source sheet's records in their order: the cell area written anew where it began, WINDOW2 kept with the
// active sheet's marks set, merges written anew where the first MERGEDCELLS was (else before EOF), everything else
// kept, charts inside the sheet whole. Notes and drawing anchors follow the sheet's shifts; records holding cell
// positions that cannot follow them refuse.
WriteError SheetWriter::splice(const SourceBook &source, const SourceBook::Sheet &from, bool active,
                               WriteProblem &problem)
{
    const std::vector<WriterSheet::Shift> &shifts = m_sheet.sheet->shifts();
    m_out.reserve(m_out.size() + m_sheet.order.size() * 14 + (from.end - from.begin));
    problem.detail.clear();
    if (!m_sheet.sheet->keptCells().empty()) {
        if (WriteError e = findKeptFormulas(source, from, *m_sheet.sheet, m_kept, problem); e != WriteError::None)
            return e;
        m_keptBytes = source.stream.data();
    }
    RecordWalker walker(source.stream.data(), from.end, from.begin);
    RecordView record;
    bool cellsDone = false, mergesDone = false, bofDone = false, windowDone = false;
    // A page setup other than the one the source's records hold replaces them, each group where it stood.
    const bool replacePage =
        m_sheet.sheet->hasPageSetup() && !samePageSetup(sourcePageSetup(source, from), m_sheet.sheet->pageSetup());
    bool printDone = !replacePage, wsBoolDone = !replacePage, pageDone = !replacePage;
    auto printPart = [&]() {
        if (!printDone)
            printOptions();
        printDone = true;
    };
    auto wsBoolPart = [&](uint16_t flags) {
        printPart();
        if (!wsBoolDone)
            wsBool(flags);
        wsBoolDone = true;
    };
    auto pagePart = [&]() {
        wsBoolPart(DefaultWsBool);
        if (!pageDone)
            pageRecords();
        pageDone = true;
    };
    bool ownedLast = false; // the last record was written anew or dropped: a CONTINUE after it goes too
    bool formatDropped = false; // the last conditional format went: its rules go too
    int depth = 0;          // inside a chart of the sheet
    std::vector<uint8_t> data;
    auto keep = [this](uint16_t id, const uint8_t *bytes, uint16_t size) {
        putU16(m_out, id);
        putU16(m_out, size);
        m_out.insert(m_out.end(), bytes, bytes + size);
    };
    auto cells = [&]() {
        pagePart();
        if (!cellsDone)
            cellArea(false);
        cellsDone = true;
    };
    auto refuse = [&](const char *what) {
        problem.detail = what;
        return WriteError::KeptRecord;
    };
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (!bofDone) { // the sheet's own BOF
            bofDone = true;
            keep(record.id, record.data, record.size);
            continue;
        }
        if (depth > 0) {
            depth += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
            keep(record.id, record.data, record.size);
            continue;
        }
        if (record.id == Id::Continue) {
            if (!ownedLast)
                keep(record.id, record.data, record.size);
            continue;
        }
        ownedLast = false;
        if (replacePage) {
            if (record.id == Record::PrintHeaders || record.id == Record::PrintGridlines) {
                printPart();
                ownedLast = true;
                continue;
            }
            if (record.id == Record::WsBool && record.size >= 2 && !wsBoolDone) {
                wsBoolPart(readU16(record.data));
                continue;
            }
            if (pageSetupRecord(record.id) || record.id == PlsRecord) {
                pagePart();
                ownedLast = true;
                continue;
            }
            if (record.id == Record::DefColWidth || record.id == Id::MsoDrawing || record.id == Id::Bof)
                pagePart();
        }
        switch (record.id) {
        case Id::Bof: // a chart inside the sheet: its series point at cells
            if (!shifts.empty())
                return refuse("a chart");
            depth = 1;
            keep(record.id, record.data, record.size);
            break;
        case Id::Eof:
            cells();
            if (!windowDone) // a sheet needs its window
                window2(active);
            if (!mergesDone)
                merges();
            keep(record.id, record.data, record.size);
            return WriteError::None;
        case Id::Index:
            ownedLast = true; // it gives the old places of the cell blocks
            break;
        case Id::Window2:
            cells();
            windowDone = true;
            data.assign(record.data, record.data + record.size);
            if (data.size() >= 2) // selected and shown: the active sheet only
                setU16(data.data(), uint16_t((readU16(data.data()) & ~0x0600) | (active ? 0x0600 : 0)));
            keep(record.id, data.data(), uint16_t(data.size()));
            break;
        case Id::MergedCells:
            if (!mergesDone)
                merges();
            mergesDone = true;
            ownedLast = true;
            break;
        case Id::Note:
            data.assign(record.data, record.data + record.size);
            if (!shifts.empty() && data.size() >= 4) {
                uint32_t row = readU16(data.data()), column = readU16(data.data() + 2);
                if (!moveLine(row, true, shifts) || !moveLine(column, false, shifts) || row > 65535 || column > 255)
                    return refuse("a note on a deleted line");
                setU16(data.data(), uint16_t(row));
                setU16(data.data() + 2, uint16_t(column));
            }
            keep(record.id, data.data(), uint16_t(data.size()));
            break;
        case Id::MsoDrawing:
            data.assign(record.data, record.data + record.size);
            if (!shifts.empty() && !moveAnchors(data.data(), data.size(), shifts))
                return refuse("a picture or shape moved past the last line");
            if (depth == 0 && m_sheet.drawingCopy.drawing != 0)
                renumberShapes(data.data(), data.size(), m_sheet.drawingCopy);
            keep(record.id, data.data(), uint16_t(data.size()));
            break;
        default:
            if (cellAreaRecord(record.id)) {
                cells();
                ownedLast = true;
                break;
            }
            if (!shifts.empty()) {
                if (const char *kind = unmovableKind(record.id)) {
                    data.assign(record.data, record.data + record.size);
                    // The rules of a conditional format that went go with it.
                    const Follow follow = record.id == Id::Cf && formatDropped ? Follow::Drop
                                                                                : followRanges(record.id, data, shifts);
                    if (follow == Follow::Refuse)
                        return refuse(kind);
                    if (record.id != Id::Cf)
                        formatDropped = record.id == Id::CondFmt && follow == Follow::Drop;
                    if (follow == Follow::Drop)
                        ownedLast = true;
                    else
                        keep(record.id, data.data(), uint16_t(data.size()));
                    break;
                }
            }
            formatDropped = false;
            keep(record.id, record.data, record.size);
            break;
        }
    }
    problem.detail = "the records of sheet " + m_sheet.sheet->name() + " end without EOF";
    return WriteError::BadSource;
}

void SheetWriter::cellArea(bool withDefaultWidth)
{
    if (withDefaultWidth) {
        const size_t at = beginRecord(m_out, Id::DefColWidth);
        putU16(m_out, DefaultColumnCharacters);
        endRecord(m_out, at);
    }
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
}

} // namespace

WriteError writeSheet(const ResolvedSheet &sheet, const ResolvedBook &book, bool active, std::vector<uint8_t> &out,
                      WriteProblem &problem)
{
    SheetWriter writer(sheet, book, out);
    const int source = sheet.sheet->sourceSheet();
    if (!book.source || source < 0 || size_t(source) >= book.source->worksheets.size()) {
        if (const std::vector<uint32_t> &kept = sheet.sheet->keptCells(); !kept.empty()) {
            const uint32_t first = *std::min_element(kept.begin(), kept.end());
            problem.row = first >> 8;
            problem.column = first & 0xFF;
            problem.detail = "copied";
            return WriteError::KeptFormula;
        }
        writer.write(active);
        return WriteError::None;
    }
    return writer.splice(*book.source, book.source->sheets[size_t(book.source->worksheets[size_t(source)])], active,
                         problem);
}

} // namespace Xls
