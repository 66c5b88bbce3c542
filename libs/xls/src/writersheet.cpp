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
#include <optional>
#include <system_error>
#include <thread>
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
constexpr uint16_t Pane = 0x0041, Brai = 0x1051, Obj = 0x005D, Txo = 0x01B6, AutoFilter12 = 0x087E;
constexpr uint16_t ImData = 0x007F, MsoDrawingSelection = 0x00ED, CodeName = 0x01BA;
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
    case Id::AutoFilterInfo: case Id::AutoFilter: case Id::AutoFilter12: return "an autofilter";
    case Id::LabelRanges: return "label ranges";
    case Id::Feat: return "protected ranges";
    case Id::Feat11: case Id::Feat12: return "tables";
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

// A cell reference (its row and column fields) after the shifts; false when a deletion took it or an insertion
// pushed it past the last line.
bool moveCellFields(uint8_t *row, uint8_t *column, const std::vector<WriterSheet::Shift> &shifts)
{
    uint32_t r = readU16(row), c = readU16(column) & 0x3FFF;
    if (!moveLine(r, true, shifts) || !moveLine(c, false, shifts) || r > 65535 || c > 255)
        return false;
    setU16(row, uint16_t(r));
    setU16(column, uint16_t((readU16(column) & 0xC000) | c));
    return true;
}

// An area reference (first row, last row, first column, last column fields) after the shifts: whole columns and
// whole rows stay whole, the rest moves as moveSpan moves it. False when it is deleted whole.
bool moveAreaFields(uint8_t *p, const std::vector<WriterSheet::Shift> &shifts)
{
    uint16_t r1 = readU16(p), r2 = readU16(p + 2);
    uint16_t c1 = readU16(p + 4) & 0x3FFF, c2 = readU16(p + 6) & 0x3FFF;
    if (!(r1 == 0 && r2 == 65535) && !moveSpan(r1, r2, true, shifts))
        return false;
    if (!(c1 == 0 && c2 >= 255) && !moveSpan(c1, c2, false, shifts))
        return false;
    setU16(p, r1);
    setU16(p + 2, r2);
    setU16(p + 4, uint16_t((readU16(p + 4) & 0xC000) | c1));
    setU16(p + 6, uint16_t((readU16(p + 6) & 0xC000) | c2));
    return true;
}

// One dimension (rows or columns) of a reference counted from the cells a formula serves: the stored values of its
// parts (one for a cell, two for an area) after the lines moved. A relative part is an offset from the serving
// line (`offsets`: PtgRefN/AreaN, wrapping as the format counts) or the line it gives for the base's origin; a
// fixed part is a line. False when the parts come out different for the lines the formula serves (or it serves
// none any more); `gone` when the lines referred to were deleted whole for every one of them.
bool moveRelativeParts(uint32_t parts[2], int count, const bool relative[2], bool offsets, const RelativeBase &base,
                       bool rows, const std::vector<WriterSheet::Shift> &shifts, bool &gone)
{
    const int64_t lines = rows ? 65536 : 256;
    const uint32_t first = rows ? base.rows[0] : base.columns[0], last = rows ? base.rows[1] : base.columns[1];
    const int64_t origin = rows ? base.originRow : base.originColumn;
    auto offset = [rows](uint32_t part) { return rows ? int64_t(int16_t(part)) : int64_t(int8_t(part & 0xFF)); };
    uint32_t result[2] = {parts[0], parts[1]};
    int served = 0, lost = 0;
    for (uint32_t x = first; x <= last; ++x) {
        uint32_t at = x;
        if (!moveLine(at, rows, shifts))
            continue; // a line it served went with its cells
        int64_t target[2] = {};
        for (int k = 0; k < count; ++k) {
            int64_t v = parts[k];
            if (relative[k])
                v = offsets ? int64_t(x) + offset(parts[k]) : v + int64_t(x) - origin;
            target[k] = ((v % lines) + lines) % lines;
        }
        uint32_t out[2] = {};
        if (count == 1) {
            uint32_t line = uint32_t(target[0]);
            if (!moveLine(line, rows, shifts) || line >= lines) {
                ++lost;
                continue;
            }
            out[0] = line;
        } else {
            if (target[0] > target[1])
                return false;
            uint16_t a = uint16_t(target[0]), b = uint16_t(target[1]);
            if (!moveSpan(a, b, rows, shifts)) {
                ++lost;
                continue;
            }
            out[0] = a;
            out[1] = b;
        }
        for (int k = 0; k < count; ++k) {
            if (relative[k] && offsets)
                out[k] = uint32_t(((int64_t(out[k]) - int64_t(at)) % lines + lines) % lines);
            if (served > 0 && out[k] != result[k])
                return false;
            result[k] = out[k];
        }
        ++served;
    }
    if (served > 0 && lost > 0)
        return false;
    if (served == 0 && lost == 0)
        return false;
    gone = lost > 0;
    if (!gone) {
        parts[0] = result[0];
        parts[1] = result[1];
    }
    return true;
}

// A cell or area reference with relative parts, counted from the cells the formula serves, after the lines moved:
// `p` its operands (rows then columns as the token stores them). False when it cannot follow; `gone` when it points
// at nothing left.
bool moveRelative(uint8_t *p, bool area, bool offsets, const RelativeBase &base,
                  const std::vector<WriterSheet::Shift> &shifts, bool &gone)
{
    const int n = area ? 2 : 1;
    uint32_t rowParts[2] = {}, columnParts[2] = {};
    bool rowRelative[2] = {}, columnRelative[2] = {};
    uint16_t flags[2] = {};
    for (int k = 0; k < n; ++k) {
        const uint16_t column = readU16(p + 2 * n + 2 * k);
        flags[k] = column & 0xC000;
        rowRelative[k] = column & 0x8000;
        columnRelative[k] = column & 0x4000;
        rowParts[k] = readU16(p + 2 * k);
        columnParts[k] = column & (offsets && columnRelative[k] ? 0xFF : 0x3FFF);
    }
    // Whole columns or whole rows, fixed, stay whole.
    const bool wholeRows = area && !rowRelative[0] && !rowRelative[1] && rowParts[0] == 0 && rowParts[1] == 65535;
    const bool wholeColumns = area && !columnRelative[0] && !columnRelative[1] && columnParts[0] == 0
        && columnParts[1] >= 255;
    bool rowsGone = false, columnsGone = false;
    if ((!wholeRows && !moveRelativeParts(rowParts, n, rowRelative, offsets, base, true, shifts, rowsGone))
        || (!wholeColumns && !moveRelativeParts(columnParts, n, columnRelative, offsets, base, false, shifts, columnsGone)))
        return false;
    gone = rowsGone || columnsGone;
    if (gone)
        return true;
    for (int k = 0; k < n; ++k) {
        setU16(p + 2 * k, uint16_t(rowParts[k]));
        setU16(p + 2 * n + 2 * k, uint16_t(flags[k] | columnParts[k]));
    }
    return true;
}

} // namespace

bool followFormula(uint8_t *p, size_t size, const ResolvedBook &book, const std::vector<WriterSheet::Shift> *own,
                   std::string &why, const Retarget *retarget, const RelativeBase *relative)
{
    static const std::vector<WriterSheet::Shift> none;
    const SourceBook &source = *book.source;
    const std::vector<WriterSheet::Shift> &here = own ? *own : none;
    // The shifts of the sheets an EXTERNSHEET entry names; null when they moved apart (several sheets, some moved).
    auto sheetShifts = [&](uint16_t entry) -> const std::vector<WriterSheet::Shift> * {
        if (entry >= source.externSheets.size())
            return &none;
        const auto &[supBook, first, last] = source.externSheets[entry];
        if (supBook >= source.supBooks.size() || source.supBooks[supBook] != SourceBook::Self
            || first >= source.sheets.size() || last >= source.sheets.size())
            return &none;
        if (first == last)
            return book.sourceShifts[first] ? book.sourceShifts[first] : &none;
        for (size_t k = std::min(first, last); k <= std::max(first, last); ++k) {
            if (book.sourceShifts[k])
                return nullptr;
        }
        return &none;
    };
    // The token made its #REF! form, which has operands of the same size.
    auto deleted = [](uint8_t &ptg, uint8_t errorBase) { ptg = uint8_t((ptg & 0x60) | (errorBase & 0x1F)); };
    uint8_t *end = p + size;
    while (p < end) {
        uint8_t &ptg = *p++;
        const long operands = tokenOperands(ptg, p, end);
        if (operands < 0) {
            why = "lines moved";
            return false;
        }
        const uint8_t base = ptg < 0x20 ? ptg : uint8_t((ptg & 0x1F) | 0x20);
        switch (base) {
        case 0x01: case 0x02: { // the cell holding an array, data table or shared formula
            uint32_t row = readU16(p), column = readU16(p + 2);
            if (!moveLine(row, true, here) || !moveLine(column, false, here) || row > 65535 || column > 255) {
                why = "lines moved";
                return false;
            }
            setU16(p, uint16_t(row));
            setU16(p + 2, uint16_t(column));
            break;
        }
        case 0x24: case 0x25: case 0x2C: case 0x2D:
            if (relative && !here.empty() && (base >= 0x2C || relative->origin)) {
                // Counted from the cells the formula serves.
                const bool area = base == 0x25 || base == 0x2D;
                bool gone = false;
                if (!moveRelative(p, area, base >= 0x2C, *relative, here, gone)) {
                    why = "lines moved";
                    return false;
                }
                if (gone)
                    deleted(ptg, area ? 0x2B : 0x2A);
                break;
            }
            if (base == 0x24) {
                if (!moveCellFields(p, p + 2, here))
                    deleted(ptg, 0x2A);
                break;
            }
            if (base == 0x25) {
                if (!moveAreaFields(p, here))
                    deleted(ptg, 0x2B);
                break;
            }
            [[fallthrough]];
        case 0x26: // relative to the cell, or a cached area list
            if (!here.empty() || (base == 0x26 && !book.sourceShifts.empty()
                                  && std::any_of(book.sourceShifts.begin(), book.sourceShifts.end(),
                                                 [](const auto *shifts) { return shifts != nullptr; }))) {
                why = "lines moved";
                return false;
            }
            break;
        case 0x3A: case 0x3B: {
            const uint16_t entry = readU16(p);
            const std::vector<WriterSheet::Shift> *shifts = sheetShifts(entry);
            if (retarget && entry < source.externSheets.size() && source.externSheets[entry][1] == retarget->sheet
                && source.externSheets[entry][2] == retarget->sheet && shifts != nullptr
                && source.supBooks[source.externSheets[entry][0]] == SourceBook::Self) {
                setU16(p, retarget->entry);
                shifts = retarget->shifts ? retarget->shifts : &none;
            }
            if (!shifts) {
                why = "lines moved";
                return false;
            }
            const bool kept = base == 0x3A ? moveCellFields(p + 2, p + 4, *shifts) : moveAreaFields(p + 2, *shifts);
            if (!kept)
                deleted(ptg, base == 0x3A ? 0x3C : 0x3D);
            break;
        }
        case 0x23:
        case 0x39: { // a defined name, directly or through the reference table
            uint8_t *index = base == 0x23 ? p : p + 2;
            if (base == 0x39) {
                const uint16_t entry = readU16(p);
                if (entry < source.externSheets.size() && source.externSheets[entry][0] < source.supBooks.size()
                    && source.supBooks[source.externSheets[entry][0]] != SourceBook::Self)
                    break; // an add-in's or another workbook's name keeps its number
            }
            const uint16_t number = readU16(index);
            if (number == 0 || number > book.sourceNames.size() || book.sourceNames[number - 1] == 0) {
                why = "names";
                return false;
            }
            setU16(index, book.sourceNames[number - 1]);
            break;
        }
        default:
            break;
        }
        p += operands;
    }
    return true;
}

namespace {

// A chart's link to cells (BRAI: a series' values, categories or bubble sizes, or a title's text) following the
// shifts and names; false when it cannot.
bool followSeries(std::vector<uint8_t> &data, const ResolvedBook &book, const Retarget *retarget = nullptr)
{
    if (data.size() < 8)
        return false;
    const size_t size = readU16(data.data() + 6);
    std::string why;
    return data.size() >= 8 + size && followFormula(data.data() + 8, size, book, nullptr, why, retarget);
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

// A validation's or conditional format's formula following the sheet's shifts and the names' numbers
// (followFormula), its relative references counted from `base`; null when its ranges held no cell to count from.
bool followRangeFormula(uint8_t *p, size_t size, const ResolvedBook &book,
                        const std::vector<WriterSheet::Shift> &shifts, const std::optional<RelativeBase> &base)
{
    std::string why;
    return followFormula(p, size, book, &shifts, why, nullptr, base ? &*base : nullptr);
}

// Where a validation's or conditional format's relative references count from, given its list of ranges (its
// count, then Ref8s) at `at` as the file has it: the first range's first cell is the origin, and the cell counted
// from is the first cell of the first range left once the lines moved. Empty when no range is left or the list does
// not read.
std::optional<RelativeBase> rangeBase(const std::vector<uint8_t> &data, size_t at,
                                      const std::vector<WriterSheet::Shift> &shifts)
{
    if (data.size() < at + 2 || data.size() < at + 2 + size_t(readU16(data.data() + at)) * 8 || readU16(data.data() + at) == 0)
        return std::nullopt;
    RelativeBase base;
    base.origin = true;
    base.originRow = readU16(data.data() + at + 2);
    base.originColumn = readU16(data.data() + at + 6);
    // The first line of a span that is left.
    auto firstLeft = [&shifts](uint16_t first, uint16_t last, bool rows, uint16_t &line) {
        for (uint32_t x = first; x <= last; ++x) {
            uint32_t moved = x;
            if (moveLine(moved, rows, shifts)) {
                line = uint16_t(x);
                return true;
            }
        }
        return false;
    };
    for (size_t k = 0, count = readU16(data.data() + at); k < count; ++k) {
        const uint8_t *ref = data.data() + at + 2 + 8 * k;
        uint16_t row, column;
        if (firstLeft(readU16(ref), readU16(ref + 2), true, row) && firstLeft(readU16(ref + 4), readU16(ref + 6), false, column)) {
            base.rows[0] = base.rows[1] = row;
            base.columns[0] = base.columns[1] = column;
            return base;
        }
    }
    return std::nullopt;
}

// What becomes of a kept record holding ranges when lines were inserted or deleted.
enum class Follow { Keep, Drop, Refuse };

// Hyperlinks, data validations and conditional formats follow the sheet's shifts: their ranges move as the
// suites move them, and one whose ranges are all deleted goes (a conditional format with its rules); the
// formulas of validations and formats follow too (followRangeFormula). They refuse when a formula cannot follow
// or the record does not take apart.
Follow followRanges(uint16_t id, std::vector<uint8_t> &data, const ResolvedBook &book,
                    const std::vector<WriterSheet::Shift> &shifts, std::optional<RelativeBase> &formatBase)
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
        size_t ranges = at;
        for (int formula = 0; formula < 2; ++formula) {
            if (data.size() < ranges + 4)
                return Follow::Refuse;
            ranges += 4 + readU16(data.data() + ranges);
        }
        const std::optional<RelativeBase> base = rangeBase(data, ranges, shifts);
        for (int formula = 0; formula < 2; ++formula) {
            const size_t size = readU16(data.data() + at);
            if (data.size() < at + 4 + size || !followRangeFormula(data.data() + at + 4, size, book, shifts, base))
                return Follow::Refuse;
            at += 4 + size;
        }
        if (!moveSqref(data, at, shifts))
            return Follow::Refuse;
        return readU16(data.data() + at) > 0 ? Follow::Keep : Follow::Drop;
    }
    case Id::CondFmt: {
        formatBase = rangeBase(data, 12, shifts); // its rules count from it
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
    case Id::LabelRanges: { // the row labels' ranges, then the column labels'
        if (data.size() < 2)
            return Follow::Refuse;
        const size_t rowsEnd = 2 + size_t(readU16(data.data())) * 8;
        if (data.size() < rowsEnd + 2)
            return Follow::Refuse;
        std::vector<uint8_t> columns(data.begin() + long(rowsEnd), data.end());
        data.resize(rowsEnd);
        if (!moveSqref(data, 0, shifts) || !moveSqref(columns, 0, shifts))
            return Follow::Refuse;
        const bool none = data.size() == 2 && columns.size() == 2;
        data.insert(data.end(), columns.begin(), columns.end());
        return none ? Follow::Drop : Follow::Keep;
    }
    case Id::Feat: { // protected ranges, ignored errors, smart tags: the ranges they cover
        constexpr size_t Count = 19, Refs = 27;
        if (data.size() < Refs || readU16(data.data()) != Id::Feat)
            return Follow::Refuse;
        const size_t end = Refs + size_t(readU16(data.data() + Count)) * 8;
        if (data.size() < end)
            return Follow::Refuse;
        std::vector<uint8_t> refs(data.begin() + long(Count), data.begin() + long(end));
        std::vector<uint8_t> rest(data.begin() + long(end), data.end());
        // The count, then what stands between it and the ranges (the feature's size, a reserved field).
        std::vector<uint8_t> between(refs.begin() + 2, refs.begin() + 8);
        refs.erase(refs.begin() + 2, refs.begin() + 8);
        if (!moveSqref(refs, 0, shifts))
            return Follow::Refuse;
        data.resize(Count);
        data.insert(data.end(), refs.begin(), refs.begin() + 2);
        data.insert(data.end(), between.begin(), between.end());
        data.insert(data.end(), refs.begin() + 2, refs.end());
        data.insert(data.end(), rest.begin(), rest.end());
        return readU16(data.data() + Count) > 0 ? Follow::Keep : Follow::Drop;
    }
    case Id::Feat11:
    case Id::Feat12: { // a table: its range (in the header and in its list of ranges) moves whole or not at all
        constexpr size_t Count = 19, Refs = 27;
        if (data.size() < Refs || readU16(data.data()) != id)
            return Follow::Refuse;
        const size_t end = Refs + size_t(readU16(data.data() + Count)) * 8;
        if (data.size() < end)
            return Follow::Refuse;
        std::vector<size_t> ranges{4};
        for (size_t at = Refs; at < end; at += 8)
            ranges.push_back(at);
        for (const size_t at : ranges) {
            uint8_t *ref = data.data() + at;
            const int rows = readU16(ref + 2) - readU16(ref), columns = readU16(ref + 6) - readU16(ref + 4);
            if (!moveRef8(ref, shifts) || readU16(ref + 2) - readU16(ref) != rows
                || readU16(ref + 6) - readU16(ref + 4) != columns)
                return Follow::Refuse;
        }
        return Follow::Keep;
    }
    case Id::Cf: { // its two formulas end the record
        if (data.size() < 6)
            return Follow::Refuse;
        const size_t first = readU16(data.data() + 2), second = readU16(data.data() + 4);
        if (data.size() < 6 + first + second)
            return Follow::Refuse;
        uint8_t *end = data.data() + data.size();
        return followRangeFormula(end - first - second, first, book, shifts, formatBase)
                && followRangeFormula(end - second, second, book, shifts, formatBase)
            ? Follow::Keep
            : Follow::Refuse;
    }
    default:
        return Follow::Refuse;
    }
}

// A sheet's autofilter: the range its _FilterDatabase name gives, before and after the lines moved. AUTOFILTERINFO
// counts the range's columns, AUTOFILTER and AUTOFILTER12 number the column they filter from its first one.
struct FilterRange {
    bool known = false;            // the source names the range
    bool kept = false;             // and some of it is left
    uint16_t rows[2] = {}, columns[2] = {};     // before
    uint16_t movedRows[2] = {}, movedColumns[2] = {}; // after

    FilterRange(const SourceBook &source, size_t sheet, const std::vector<WriterSheet::Shift> &shifts)
    {
        constexpr int FilterDatabase = 0x0D;
        for (const SourceBook::Name &name : source.names) {
            const std::vector<uint8_t> &t = name.formula.tokens;
            if (name.builtIn != FilterDatabase || name.sheet != int(sheet) || t.empty())
                continue;
            const uint8_t base = uint8_t((t[0] & 0x1F) | 0x20);
            const size_t at = base == 0x3B || base == 0x3A ? 3 : 1; // past the reference table entry
            if (base == 0x3B || base == 0x25) {
                if (t.size() < at + 8)
                    continue;
                rows[0] = readU16(&t[at]);
                rows[1] = readU16(&t[at + 2]);
                columns[0] = readU16(&t[at + 4]) & 0xFF;
                columns[1] = readU16(&t[at + 6]) & 0xFF;
            } else if (base == 0x3A || base == 0x24) {
                if (t.size() < at + 4)
                    continue;
                rows[0] = rows[1] = readU16(&t[at]);
                columns[0] = columns[1] = readU16(&t[at + 2]) & 0xFF;
            } else {
                continue;
            }
            known = true;
            std::copy(rows, rows + 2, movedRows);
            std::copy(columns, columns + 2, movedColumns);
            kept = moveSpan(movedRows[0], movedRows[1], true, shifts)
                && moveSpan(movedColumns[0], movedColumns[1], false, shifts);
            return;
        }
    }

    // The record after the lines moved; false when it cannot follow them.
    Follow follow(uint16_t id, std::vector<uint8_t> &data, const std::vector<WriterSheet::Shift> &shifts) const
    {
        if (!known || !kept)
            return Follow::Refuse;
        const size_t entry = id == Id::AutoFilter12 ? 12 : 0;
        if (data.size() < entry + 2)
            return Follow::Refuse;
        if (id == Id::AutoFilterInfo) {
            setU16(data.data(), uint16_t(movedColumns[1] - movedColumns[0] + 1));
            return Follow::Keep;
        }
        uint32_t column = uint32_t(columns[0]) + readU16(data.data() + entry);
        if (!moveLine(column, false, shifts)) // the column it filtered went
            return id == Id::AutoFilter ? Follow::Drop : Follow::Refuse;
        if (column < movedColumns[0] || column > movedColumns[1])
            return Follow::Refuse;
        setU16(data.data() + entry, uint16_t(column - movedColumns[0]));
        if (id == Id::AutoFilter12 && !moveRef8(data.data() + 4, shifts))
            return Follow::Refuse;
        return Follow::Keep;
    }
};

// Objects that go with their drawing: the notes whose cell was deleted or takes a new note (a cell holds one), and
// the objects deleted since the sheet was read (by their OBJ's id). Each takes its OBJ, the MSODRAWING holding its shape just before that OBJ, and what
// follows the OBJ: a text box (MSODRAWING with the client text box, TXO and their CONTINUE records), a chart's
// substream (BOF to EOF), an older picture's IMDATA; a note its NOTE. The sheet's drawing (its first MSODRAWING)
// then counts fewer shapes and its containers shrink by the bytes left out. The selection of drawing objects goes.
struct DroppedObjects {
    std::unordered_set<size_t> records; // where in the stream each record left out begins
    size_t drawing = SIZE_MAX;          // where the sheet's first MSODRAWING begins
    size_t cut = 0;                     // where that record's data is cut when a dropped shape ends it; 0: not
    uint32_t bytes = 0;                 // OfficeArt bytes left out
    uint32_t shapes = 0;
};

// False when an object cannot go so (its shape shares a record with others, or the drawing does not begin as the
// format has it). The first record also holds the drawing's and the group's headers: a shape ending it is cut off
// it. Writers state a note's shape container with the client text box that the next record holds.
bool findDroppedObjects(const SourceBook &source, const SourceBook::Sheet &from, const WriterSheet &sheet,
                        DroppedObjects &out)
{
    const std::vector<WriterSheet::Shift> &shifts = sheet.shifts();
    std::unordered_set<uint16_t> gone(sheet.droppedObjects().begin(), sheet.droppedObjects().end());
    std::unordered_set<uint32_t> noted; // the cells of new notes, by row << 8 | column
    for (const WriterSheet::Note &note : sheet.notes())
        noted.insert(note.row << 8 | (note.column & 0xFF));
    if (shifts.empty() && gone.empty() && noted.empty())
        return true;
    const uint8_t *base = source.stream.data();
    // Walks the sheet's own records with where each begins; of its charts only the BOF is visited.
    auto walk = [&](auto visit) {
        RecordWalker walker(base, from.end, from.begin);
        RecordView record;
        walker.next(record);
        int depth = 0;
        while (walker.next(record) == RecordWalker::Status::Ok) {
            if (depth > 0) {
                depth += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
                continue;
            }
            if (record.id == Id::Bof)
                depth = 1;
            if (!visit(record, size_t(record.data - base) - 4))
                return false;
        }
        return true;
    };
    if (!shifts.empty() || !noted.empty()) {
        walk([&](const RecordView &record, size_t) {
            if (record.id != Id::Note || record.size < 8)
                return true;
            uint32_t row = readU16(record.data), column = readU16(record.data + 2);
            const bool rowKept = moveLine(row, true, shifts);
            if (!rowKept || !moveLine(column, false, shifts)
                || (row <= 0xFFFF && column <= 0xFF && noted.count(row << 8 | column)))
                gone.insert(readU16(record.data + 6));
            return true;
        });
    }
    if (gone.empty())
        return true;
    size_t lastDrawing = SIZE_MAX;
    uint32_t lastSize = 0;
    bool dropping = false; // an object went: what follows its OBJ goes too
    // A shape container's stated end: the record's end, or past the client text box the next record holds.
    const auto endsThere = [](size_t end, size_t recordEnd) { return end == recordEnd || end == recordEnd + 8; };
    return walk([&](const RecordView &record, size_t at) {
        const uint8_t *d = record.data;
        switch (record.id) {
        case Id::MsoDrawing:
            if (out.drawing == SIZE_MAX) {
                out.drawing = at;
                // The drawing (its container, the drawing atom, the shapes' group container) begins the record.
                if (record.size < 32 || readU16(d + 2) != 0xF002 || readU16(d + 10) != 0xF008 || readU16(d + 26) != 0xF003)
                    return false;
            }
            if (dropping && record.size == 8 && readU16(d + 2) == 0xF00D) {
                out.records.insert(at);
                out.bytes += 8;
                return true;
            }
            dropping = false;
            lastDrawing = at;
            lastSize = record.size;
            return true;
        case Id::Obj: {
            dropping = false;
            if (record.size < 8 || !gone.count(readU16(d + 6)))
                return true;
            if (readU16(d) != 0x15) { // the older layout: no shape, its picture in IMDATA after it
                out.records.insert(at);
                dropping = true;
                return true;
            }
            if (lastDrawing == SIZE_MAX)
                return false;
            if (lastDrawing == out.drawing) { // the last shape container of the first record
                const uint8_t *art = base + lastDrawing + 4;
                size_t shape = 32;
                while (shape + 8 <= lastSize && shape + 8 + readU32(art + shape + 4) < lastSize)
                    shape += 8 + readU32(art + shape + 4);
                if (shape == 32 || shape + 8 > lastSize || out.cut != 0 || readU16(art + shape + 2) != 0xF004
                    || !endsThere(shape + 8 + readU32(art + shape + 4), lastSize))
                    return false;
                out.cut = shape;
                out.bytes += uint32_t(lastSize - shape);
            } else {
                // The shape before it: one whole shape container in a record of its own.
                if (lastSize < 8 || readU16(base + lastDrawing + 6) != 0xF004
                    || !endsThere(readU32(base + lastDrawing + 8) + 8, lastSize))
                    return false;
                out.records.insert(lastDrawing);
                out.bytes += lastSize;
            }
            out.records.insert(at);
            ++out.shapes;
            dropping = true;
            return true;
        }
        case Id::Bof: // a chart's substream, after its OBJ
        case Id::ImData:
        case Id::Txo:
        case Id::Continue:
            if (dropping)
                out.records.insert(at);
            if (record.id == Id::Bof)
                dropping = false;
            return true;
        case Id::Note:
            if (record.size >= 8 && gone.count(readU16(d + 6)))
                out.records.insert(at);
            dropping = false;
            return true;
        case Id::MsoDrawingSelection:
            out.records.insert(at);
            dropping = false;
            return true;
        default:
            dropping = false;
            return true;
        }
    });
}

// The source's records of the formula cells the model keeps only as results, by the cell they are written at
// (row << 8 | column): the FORMULA record and what goes with it (ARRAY, TABLE or SHRFMLA, STRING and their
// CONTINUE records), as they are written: moved with the lines inserted and deleted, their references following
// (followFormula). Checked against what the sheet keeps: every kept cell has its record, every cell of the array,
// data table or shared formula of a kept cell is kept too, and an array, data table or shared formula moves whole.
using KeptFormulas = std::unordered_map<uint32_t, std::vector<uint8_t>>;

WriteError findKeptFormulas(const SourceBook &source, const SourceBook::Sheet &from, const WriterSheet &sheet,
                            const ResolvedBook &book, KeptFormulas &kept, WriteProblem &problem)
{
    const std::vector<uint32_t> &cells = sheet.keptCells();
    const std::vector<WriterSheet::Shift> &shifts = sheet.shifts();
    const std::unordered_set<uint32_t> wanted(cells.begin(), cells.end());
    auto fail = [&problem](uint32_t key, const std::string &why) {
        problem.row = key >> 8;
        problem.column = key & 0xFF;
        problem.detail = why;
        return WriteError::KeptFormula;
    };
    // Where a cell of the source is now; false when its line was deleted.
    auto moved = [&shifts](uint32_t row, uint32_t column, uint32_t &key) {
        if (!moveLine(row, true, shifts) || !moveLine(column, false, shifts) || row > 65535 || column > 255)
            return false;
        key = row << 8 | column;
        return true;
    };
    std::string why;
    auto follow = [&](uint8_t *tokens, size_t size, const RelativeBase *relative = nullptr) {
        return !book.formulasMove || followFormula(tokens, size, book, &shifts, why, nullptr, relative);
    };
    std::unordered_map<uint32_t, std::vector<uint32_t>> members; // by the cell holding the group's record
    std::unordered_map<uint32_t, uint32_t> hostOf;
    const uint8_t *base = source.stream.data();
    RecordWalker walker(base, from.end, from.begin);
    RecordView record;
    walker.next(record); // the sheet's BOF
    int depth = 0;
    std::vector<uint8_t> *open = nullptr; // the kept formula whose records are being gathered
    uint32_t openKey = 0;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (depth > 0 || record.id == Id::Bof) {
            depth += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
            open = nullptr;
            continue;
        }
        if (open && (record.id == Id::Array || record.id == Id::Table || record.id == Id::SharedFormula
                     || record.id == Id::String || record.id == Id::Continue)) {
            const size_t at = open->size() + 4;
            open->insert(open->end(), record.data - 4, record.data + record.size);
            uint8_t *data = open->data() + at;
            // A shared formula's relative references count from each cell of its range.
            RelativeBase cells;
            if (record.id == Id::SharedFormula && record.size >= 6) {
                cells.rows[0] = readU16(data);
                cells.rows[1] = readU16(data + 2);
                cells.columns[0] = data[4];
                cells.columns[1] = data[5];
            }
            if ((record.id == Id::Array || record.id == Id::Table || record.id == Id::SharedFormula) && record.size >= 6
                && !shifts.empty()) {
                // The range moves whole, or the lines moved split it.
                uint16_t r1 = readU16(data), r2 = readU16(data + 2), c1 = data[4], c2 = data[5];
                const uint16_t rows = uint16_t(r2 - r1), columns = uint16_t(c2 - c1);
                if (!moveSpan(r1, r2, true, shifts) || !moveSpan(c1, c2, false, shifts) || r2 - r1 != rows
                    || c2 - c1 != columns || c2 > 255)
                    return fail(openKey, "lines moved");
                setU16(data, r1);
                setU16(data + 2, r2);
                data[4] = uint8_t(c1);
                data[5] = uint8_t(c2);
            }
            if (record.id == Id::Table && record.size >= 16 && !shifts.empty()) { // the input cells
                for (size_t cell = 8; cell < 16; cell += 4) {
                    uint32_t row = readU16(data + cell), column = readU16(data + cell + 2), key;
                    if (row == 0xFFFF)
                        continue;
                    if (!moved(row, column, key))
                        return fail(openKey, "lines moved");
                    setU16(data + cell, uint16_t(key >> 8));
                    setU16(data + cell + 2, uint16_t(key & 0xFF));
                }
            }
            // The formula of an array or a shared formula: its tokens follow the range and its count.
            const size_t head = record.id == Id::Array ? 12 : record.id == Id::SharedFormula ? 8 : 0;
            if (head && record.size >= head + 2) {
                const size_t size = std::min<size_t>(readU16(data + head), record.size - head - 2);
                if (!follow(data + head + 2, size, record.id == Id::SharedFormula ? &cells : nullptr))
                    return fail(openKey, why);
            }
            continue;
        }
        open = nullptr;
        if (record.id != Id::Formula || record.size < 22)
            continue;
        uint32_t key;
        if (!moved(readU16(record.data), readU16(record.data + 2) & 0xFF, key))
            continue; // its line went, and the cell with it
        const uint16_t tokens = readU16(record.data + 20);
        const uint8_t *first = record.data + 22;
        if (tokens == 5 && record.size >= 27 && (first[0] == 0x01 || first[0] == 0x02)) {
            uint32_t host;
            if (!moved(readU16(first + 1), readU16(first + 3) & 0xFF, host))
                host = UINT32_MAX; // its host went: the rest cannot be kept
            members[host].push_back(key);
            hostOf[key] = host;
        }
        if (!wanted.count(key))
            continue;
        std::vector<uint8_t> &place = kept[key];
        place.assign(record.data - 4, record.data + record.size);
        setU16(place.data() + 4, uint16_t(key >> 8));
        setU16(place.data() + 6, uint16_t(key & 0xFF));
        if (!follow(place.data() + 26, std::min<size_t>(tokens, record.size - 22)))
            return fail(key, why);
        open = &place;
        openKey = key;
    }
    for (uint32_t key : cells) {
        if (!kept.count(key))
            return fail(key, "copied");
        const auto host = hostOf.find(key);
        if (host == hostOf.end())
            continue;
        if (host->second == UINT32_MAX || !kept.count(host->second))
            return fail(host->second == UINT32_MAX ? key : host->second, "part changed");
        for (uint32_t member : members[host->second]) {
            if (!wanted.count(member))
                return fail(member, "part changed");
        }
    }
    return WriteError::None;
}

// A shared formula's tokens as the formula of one of its cells alone holds them: the offsets of its relative
// references (PtgRefN, PtgAreaN, and the relative parts of 3-D references) made that cell's rows and columns.
// False for tokens that do not read.
bool sharedTokensAt(const uint8_t *tokens, size_t size, uint32_t row, uint32_t column, std::vector<uint8_t> &out)
{
    out.assign(tokens, tokens + size);
    uint8_t *p = out.data();
    uint8_t *const end = p + size;
    auto cell = [row, column](uint8_t *rowField, uint8_t *columnField) {
        const uint16_t flags = readU16(columnField);
        if (flags & 0x8000)
            setU16(rowField, uint16_t(row + uint16_t(readU16(rowField))));
        if (flags & 0x4000)
            setU16(columnField, uint16_t((flags & 0xC000) | uint8_t(column + uint8_t(flags & 0xFF))));
    };
    while (p < end) {
        uint8_t &ptg = *p++;
        const long operands = tokenOperands(ptg, p, end);
        if (operands < 0)
            return false;
        switch (ptg < 0x20 ? ptg : uint8_t((ptg & 0x1F) | 0x20)) {
        case 0x2C: // PtgRefN: a PtgRef of the cell
            ptg = uint8_t(ptg - 8);
            cell(p, p + 2);
            break;
        case 0x2D: // PtgAreaN
            ptg = uint8_t(ptg - 8);
            cell(p, p + 4);
            cell(p + 2, p + 6);
            break;
        case 0x3A:
            cell(p + 2, p + 4);
            break;
        case 0x3B:
            cell(p + 2, p + 6);
            cell(p + 4, p + 8);
            break;
        default:
            break;
        }
        p += operands;
    }
    return true;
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
    const RowSpan *copy = nullptr;     // a row written as the source's records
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
        walker.skipWhile(cellAreaRecord); // none of them a page-setup record
    }
    return page;
}

// Copies a row's records of the source to `out`, each XF number turned into the one its format has now (kept
// where the file's XF table is).
void copyRecords(uint8_t *out, const uint8_t *from, size_t size, const ResolvedBook &book)
{
    std::memcpy(out, from, size);
    if (book.sourceXfsKept)
        return;
    const std::vector<uint16_t> &xfs = book.xfOfSourceXf;
    copiedFields(
        out, 0, size,
        [out, &xfs](size_t field) {
            const uint16_t xf = readU16(out + field);
            setU16(out + field, xf < xfs.size() ? xfs[xf] : DefaultCellXf);
        });
}

class SheetWriter {
public:
    SheetWriter(const ResolvedSheet &sheet, const ResolvedBook &book, std::vector<uint8_t> &out, StreamParts *parts)
        : m_sheet(sheet), m_cells(sheet.sheet->cells()), m_book(book), m_out(out),
          m_parts(book.sourceXfsKept ? parts : nullptr)
    {
    }
    void write(bool active);
    WriteError splice(const SourceBook &source, const SourceBook::Sheet &from, bool active, WriteProblem &problem);

private:
    void cellArea(bool withDefaultWidth);
    const WriterSheet::Cell &cell(size_t position) const { return m_cells[m_sheet.order[position]]; }
    uint16_t xf(const WriterSheet::Cell &c) const
    {
        // Format 0 takes the default cell XF, or the file's XF of it where the file's table is kept.
        return c.format > 0 && size_t(c.format) < m_book.xfOfFormat.size() ? m_book.xfOfFormat[size_t(c.format)]
            : m_book.xfOfFormat.empty()                                    ? DefaultCellXf
                                                                           : m_book.xfOfFormat[0];
    }
    std::vector<RowRecord> rowRecords() const;
    uint16_t lineXf(const WriterSheet::Line &line) const
    {
        return line.format > 0 && size_t(line.format) < m_book.xfOfFormat.size() ? m_book.xfOfFormat[size_t(line.format)]
            : m_book.xfOfFormat.empty()                                              ? DefaultCellXf
                                                                                     : m_book.xfOfFormat[0];
    }
    void columnInfos();
    void dimensions();
    void rowRecord(const RowRecord &row);
    void cellsOf(const RowRecord &row);
    void formula(const WriterSheet::Cell &c);
    // A formula's result as a cell gives it: a formula cell its result, a cell of an array its value.
    CellKind resultKind(const WriterSheet::Cell &c) const { return c.kind == CellKind::Formula ? c.result : c.kind; }
    void formulaResult(const WriterSheet::Cell &c, uint8_t *result) const;
    size_t formulaHead(const WriterSheet::Cell &c);
    void stringRecord(const WriterSheet::Cell &c);
    void arrayCell(const WriterSheet::Cell &c, uint32_t array);
    void findSourceFormulas(const SourceBook &source, const SourceBook::Sheet &from);
    void window2(bool active);
    void merges();
    void printOptions();
    void wsBool(uint16_t flags);
    void pageRecords();
    void protection();
    void allowedActions();
    void u16Record(uint16_t id, uint16_t value);

    const ResolvedSheet &m_sheet;
    const std::vector<WriterSheet::Cell> &m_cells;
    const ResolvedBook &m_book;
    std::vector<uint8_t> &m_out;
    StreamParts *m_parts; // where copied rows' records are handed over as they lie; null: copied into m_out
    KeptFormulas m_kept;
    // The formula cells written as the file has them (findSourceFormulas), by row << 8 | column: the FORMULA
    // record, and after a shared formula's first cell its SHRFMLA record, as they are written.
    std::unordered_map<uint32_t, std::vector<uint8_t>> m_sourceFormulas;
    // Rows copied from the source whose records are copied once the cell area is laid out (see cellArea).
    struct Copy {
        size_t at;   // in m_out
        size_t from; // in the source's stream
        size_t size;
    };
    bool m_deferCopies = false;
    std::vector<Copy> m_copies;
    void copyDeferred();
};

// A ROW record for every row with cells, a height or a hidden flag, in row order.
std::vector<RowRecord> SheetWriter::rowRecords() const
{
    std::vector<RowRecord> rows;
    const std::map<uint32_t, WriterSheet::Line> &lines = m_sheet.sheet->rows();
    auto line = lines.begin();
    size_t position = 0, copied = 0;
    const size_t count = m_sheet.order.size();
    const std::vector<uint32_t> &copies = m_sheet.copiedRows;
    while (position < count || line != lines.end() || copied < copies.size()) {
        RowRecord record;
        const uint32_t cellRow = position < count ? cell(position).row : UINT32_MAX;
        record.row = line != lines.end() ? std::min(cellRow, line->first) : cellRow;
        if (copied < copies.size() && copies[copied] <= record.row) {
            record.row = copies[copied++];
            record.copy = &(*m_sheet.spans)[record.row];
        }
        if (line != lines.end() && line->first == record.row)
            record.line = (line++)->second;
        record.firstCell = position;
        while (position < count && cell(position).row == record.row)
            ++position;
        record.endCell = position;
        if (record.endCell > record.firstCell || record.copy || record.line.size != 0 || record.line.hidden
            || record.line.format)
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
               && it->second.hidden == line.hidden && it->second.format == line.format) {
            last = it->first;
            ++it;
        }
        if (line.size == 0 && !line.hidden && !line.format)
            continue;
        const size_t at = beginRecord(m_out, Id::ColInfo);
        putU16(m_out, uint16_t(first));
        putU16(m_out, uint16_t(last));
        putU16(m_out, line.size ? line.size : uint16_t(DefaultColumnCharacters * 256));
        putU16(m_out, lineXf(line));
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
    if (!m_sheet.copiedRows.empty()) {
        const std::vector<uint32_t> &copies = m_sheet.copiedRows;
        if (m_sheet.order.empty()) {
            firstRow = copies.front();
            firstColumn = UINT32_MAX;
        }
        firstRow = std::min(firstRow, copies.front());
        endRow = std::max(endRow, copies.back() + 1);
        for (const uint32_t row : copies) {
            const RowSpan &span = (*m_sheet.spans)[row];
            firstColumn = std::min(firstColumn, uint32_t(span.firstColumn));
            endColumn = std::max(endColumn, uint32_t(span.lastColumn) + 1);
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
    if (row.copy && row.endCell == row.firstCell) {
        putU16(m_out, row.copy->firstColumn);
        putU16(m_out, uint16_t(row.copy->lastColumn + 1));
    } else if (row.endCell > row.firstCell) {
        putU16(m_out, uint16_t(cell(row.firstCell).column));
        putU16(m_out, uint16_t(cell(row.endCell - 1).column + 1));
    } else {
        putU16(m_out, 0);
        putU16(m_out, 0);
    }
    putU16(m_out, row.line.size ? row.line.size : DefaultRowTwips);
    putU16(m_out, 0);
    putU16(m_out, 0);
    uint32_t options = 0x0100 | (uint32_t(lineXf(row.line)) << 16) | (row.line.format ? 0x80 : 0); // 0x80: own XF
    if (row.line.hidden)
        options |= 0x20;
    if (row.line.size)
        options |= 0x40;
    putU32(m_out, options);
    endRecord(m_out, at);
}

void SheetWriter::cellsOf(const RowRecord &row)
{
    if (row.copy && row.endCell == row.firstCell) { // the source's records, with the XFs of their formats now
        const size_t at = m_out.size();
        const size_t size = row.copy->end - row.copy->begin;
        if (m_parts) { // their XFs are the file's: the records as they lie
            m_parts->hand(at, m_book.source->stream.data() + row.copy->begin, size);
            return;
        }
        m_out.resize(at + size);
        if (m_deferCopies)
            m_copies.push_back({at, row.copy->begin, size});
        else
            copyRecords(m_out.data() + at, m_book.source->stream.data() + row.copy->begin, size, m_book);
        return;
    }
    uint32_t rk = 0;
    for (size_t i = row.firstCell; i < row.endCell;) {
        const WriterSheet::Cell &c = cell(i);
        // Runs of neighbouring RK numbers or blanks share one record.
        size_t end = i + 1;
        if (!m_kept.empty()) {
            const auto kept = m_kept.find(c.row << 8 | c.column);
            if (kept != m_kept.end()) { // the file's own records, with the cell's format now
                const size_t at = m_out.size();
                m_out.insert(m_out.end(), kept->second.begin(), kept->second.end());
                setU16(m_out.data() + at + 8, xf(c));
                ++i;
                continue;
            }
        }
        if (!m_sheet.arrayCells.empty()) {
            const auto array = m_sheet.arrayCells.find(c.row << 8 | c.column);
            if (array != m_sheet.arrayCells.end()) {
                arrayCell(c, array->second);
                ++i;
                continue;
            }
        }
        if (!m_sourceFormulas.empty() && c.kind == CellKind::Formula) {
            const auto held = m_sourceFormulas.find(c.row << 8 | c.column);
            if (held != m_sourceFormulas.end()) { // the file's records, with the cell's format and result now
                const size_t at = m_out.size();
                m_out.insert(m_out.end(), held->second.begin(), held->second.end());
                setU16(m_out.data() + at + 8, xf(c));
                uint8_t result[8];
                formulaResult(c, result);
                if (std::memcmp(m_out.data() + at + 10, result, sizeof result) != 0) {
                    std::memcpy(m_out.data() + at + 10, result, sizeof result);
                    setU16(m_out.data() + at + 18, uint16_t(readU16(m_out.data() + at + 18) | 0x0002));
                }
                stringRecord(c);
                ++i;
                continue;
            }
        }
        const bool isRk = c.kind == CellKind::Number && toRk(c.number, rk);
        if (isRk || c.kind == CellKind::Blank) {
            uint32_t other;
            while (end < row.endCell && cell(end).column == cell(end - 1).column + 1 && cell(end).kind == c.kind
                   && (c.kind == CellKind::Blank || toRk(cell(end).number, other))
                   && (m_kept.empty() || !m_kept.count(cell(end).row << 8 | cell(end).column))
                   && (m_sheet.arrayCells.empty() || !m_sheet.arrayCells.count(cell(end).row << 8 | cell(end).column)))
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

// The 8 bytes of a FORMULA record that hold the formula's last result.
void SheetWriter::formulaResult(const WriterSheet::Cell &c, uint8_t *result) const
{
    auto special = [result](uint8_t kind, uint8_t value) {
        const uint8_t bytes[] = {kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
        std::memcpy(result, bytes, sizeof bytes);
    };
    switch (resultKind(c)) {
    case CellKind::Number: {
        const double number = std::isfinite(c.number) ? c.number : 0;
        std::memcpy(result, &number, sizeof number);
        break;
    }
    case CellKind::Text: special(m_sheet.sheet->texts()[c.text].empty() ? 3 : 0, 0); break;
    case CellKind::Boolean: special(1, c.number != 0 ? 1 : 0); break;
    case CellKind::Error: special(2, c.error); break;
    default: special(3, 0); break;
    }
}

// A FORMULA record begun: its cell, format and result, up to its tokens; where its size goes.
size_t SheetWriter::formulaHead(const WriterSheet::Cell &c)
{
    const size_t at = beginRecord(m_out, Id::Formula);
    putU16(m_out, uint16_t(c.row));
    putU16(m_out, uint16_t(c.column));
    putU16(m_out, xf(c));
    uint8_t result[8];
    formulaResult(c, result);
    m_out.insert(m_out.end(), std::begin(result), std::end(result));
    putU16(m_out, 0x0002); // worked out again when the file is opened
    putU32(m_out, 0);
    return at;
}

// FORMULA with its last result, then for a text result the STRING record holding the text.
void SheetWriter::formula(const WriterSheet::Cell &c)
{
    const CompiledFormula &compiled = m_sheet.formulas[c.formula];
    const size_t at = formulaHead(c);
    putU16(m_out, uint16_t(compiled.tokens.size()));
    m_out.insert(m_out.end(), compiled.tokens.begin(), compiled.tokens.end());
    m_out.insert(m_out.end(), compiled.extra.begin(), compiled.extra.end());
    endRecord(m_out, at);
    stringRecord(c);
}

// A cell of an array formula: FORMULA with its value as its result pointing at the array's first cell, and after
// that cell's FORMULA the ARRAY record holding the formula; then the STRING record of a text.
void SheetWriter::arrayCell(const WriterSheet::Cell &c, uint32_t array)
{
    const WriterSheet::ArrayFormula &range = m_sheet.sheet->arrayFormulas()[array];
    size_t at = formulaHead(c);
    putU16(m_out, 5);
    putU8(m_out, 0x01); // PtgExp: the array's first cell
    putU16(m_out, uint16_t(range.firstRow));
    putU16(m_out, uint16_t(range.firstColumn));
    endRecord(m_out, at);
    if (c.row == range.firstRow && c.column == range.firstColumn) {
        const CompiledFormula &compiled = m_sheet.arrays[array];
        at = beginRecord(m_out, Id::Array);
        putU16(m_out, uint16_t(range.firstRow));
        putU16(m_out, uint16_t(range.lastRow));
        putU8(m_out, uint8_t(range.firstColumn));
        putU8(m_out, uint8_t(range.lastColumn));
        putU16(m_out, 0x0002);
        putU32(m_out, 0);
        putU16(m_out, uint16_t(compiled.tokens.size()));
        m_out.insert(m_out.end(), compiled.tokens.begin(), compiled.tokens.end());
        m_out.insert(m_out.end(), compiled.extra.begin(), compiled.extra.end());
        endRecord(m_out, at);
    }
    stringRecord(c);
}

// The STRING record of a formula's text result (going on in CONTINUE records, each starting with its own flag
// byte, when it is long); none for other results and the empty text.
void SheetWriter::stringRecord(const WriterSheet::Cell &c)
{
    const std::string *text = resultKind(c) == CellKind::Text ? &m_sheet.sheet->texts()[c.text] : nullptr;
    if (!text || text->empty())
        return;
    Utf16 units;
    toUtf16(*text, units);
    const bool wide = std::any_of(units.begin(), units.end(), [](char16_t u) { return u > 0xFF; });
    const size_t unitBytes = wide ? 2 : 1;
    size_t at = beginRecord(m_out, Id::String);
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

// The source sheet's formulas the model holds unchanged are written as the file has them, so that they keep the
// suite's own tokens: a formula of one cell whose tokens are those its formula compiles to (a SUM of one argument
// may be the suite's short form of it), and a shared formula each of whose cells compiles to the tokens it gives
// that cell, written as SHRFMLA after its first cell's FORMULA with every cell's FORMULA pointing at it. A shared
// formula with a cell changed or gone, or kept as its result, is written cell by cell; so is every formula of a
// sheet whose lines moved, and one that no longer reads as it did (a name gone).
void SheetWriter::findSourceFormulas(const SourceBook &source, const SourceBook::Sheet &from)
{
    const WriterSheet &sheet = *m_sheet.sheet;
    if (!sheet.shifts().empty() || sheet.isSourceCopy())
        return;
    // The model's formula cells by their place, but those kept as their results.
    std::unordered_map<uint32_t, const CompiledFormula *> model;
    for (const uint32_t i : m_sheet.order) {
        const WriterSheet::Cell &c = m_cells[i];
        if (c.kind == CellKind::Formula)
            model[c.row << 8 | c.column] = &m_sheet.formulas[c.formula];
    }
    for (const uint32_t key : sheet.keptCells())
        model.erase(key);
    if (model.empty())
        return;
    std::string why;
    std::vector<uint8_t> tokens;
    // Its tokens as they read now: its names numbered as they are written (the other sheets' lines do not move).
    auto follow = [&](uint8_t *held, size_t size, const RelativeBase *relative) {
        return !m_book.formulasMove || followFormula(held, size, m_book, &sheet.shifts(), why, nullptr, relative);
    };
    // Whether the cell's formula in the model compiles to the tokens `held` (`size` of them, then what array
    // constants hold, `all` bytes in all); `shared`: a shared formula's tokens, which give the cell its own.
    auto same = [&](uint32_t key, const uint8_t *held, size_t size, size_t all, bool shared) {
        const auto cell = model.find(key);
        if (cell == model.end())
            return false;
        if (shared) {
            if (!sharedTokensAt(held, size, key >> 8, key & 0xFF, tokens))
                return false;
        } else {
            tokens.assign(held, held + size);
        }
        for (size_t p = 0; p < tokens.size();) { // SUM of one argument (tAttrSum) as the function's token
            const uint8_t ptg = tokens[p++];
            const long operands = tokenOperands(ptg, tokens.data() + p, tokens.data() + tokens.size());
            if (operands < 0)
                return false;
            if (ptg == 0x19 && tokens[p] == 0x10) {
                const uint8_t call[] = {0x42, 0x01, 0x04, 0x00};
                std::copy(std::begin(call), std::end(call), tokens.begin() + std::ptrdiff_t(p - 1));
            }
            p += size_t(operands);
        }
        const CompiledFormula &compiled = *cell->second;
        return compiled.tokens == tokens && compiled.extra.size() == all - size
            && std::equal(compiled.extra.begin(), compiled.extra.end(), held + size);
    };
    struct Group {
        std::vector<uint8_t> record; // SHRFMLA whole
        std::vector<std::pair<uint32_t, const uint8_t *>> members; // cell, FORMULA record's header
    };
    std::unordered_map<uint32_t, Group> groups; // by the first cell
    std::vector<std::pair<uint32_t, std::pair<uint32_t, const uint8_t *>>> members; // cell, (first cell, record)
    RecordWalker walker(source.stream.data(), from.end, from.begin);
    RecordView record;
    walker.next(record); // the sheet's BOF
    int depth = 0;
    uint32_t last = UINT32_MAX;          // the first cell of a shared formula whose FORMULA came just before
    std::vector<uint8_t> *open = nullptr; // the record that came just before, held: a CONTINUE of it drops it
    uint32_t openKey = 0;
    Group *openGroup = nullptr;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (depth > 0 || record.id == Id::Bof) {
            depth += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
            continue;
        }
        const uint32_t previous = last;
        last = UINT32_MAX;
        if (record.id == Id::Continue) {
            if (open)
                m_sourceFormulas.erase(openKey);
            if (openGroup)
                groups.erase(openKey);
            open = nullptr;
            openGroup = nullptr;
            continue;
        }
        open = nullptr;
        openGroup = nullptr;
        if (record.id == Id::SharedFormula && previous != UINT32_MAX && record.size >= 10 && !groups.count(previous)) {
            openGroup = &groups[previous];
            openKey = previous;
            openGroup->record.assign(record.data - 4, record.data + record.size);
            continue;
        }
        if (record.id != Id::Formula || record.size < 22 || size_t(readU16(record.data + 20)) + 22 > record.size)
            continue;
        const uint32_t key = uint32_t(readU16(record.data)) << 8 | (readU16(record.data + 2) & 0xFF);
        const uint16_t size = readU16(record.data + 20);
        if (size == 5 && record.data[22] == 0x01) { // a cell of a shared formula (or an array)
            const uint32_t first = uint32_t(readU16(record.data + 23)) << 8 | (readU16(record.data + 25) & 0xFF);
            members.push_back({key, {first, record.data - 4}});
            if (key == first)
                last = key;
            continue;
        }
        if (size == 0 || record.data[22] == 0x02) // a cell of a data table
            continue;
        std::vector<uint8_t> held(record.data - 4, record.data + record.size);
        if (follow(held.data() + 26, size, nullptr) && same(key, held.data() + 26, size, record.size - 22, false)) {
            open = &(m_sourceFormulas[key] = std::move(held));
            openKey = key;
        }
    }
    for (const auto &[key, member] : members) {
        const auto group = groups.find(member.first);
        if (group != groups.end())
            group->second.members.push_back({key, member.second});
    }
    for (auto &[first, group] : groups) {
        std::vector<uint8_t> &data = group.record; // its header first
        const size_t size = readU16(data.data() + 12);
        if (data.size() < 14 + size)
            continue;
        RelativeBase cells;
        cells.rows[0] = readU16(data.data() + 4);
        cells.rows[1] = readU16(data.data() + 6);
        cells.columns[0] = data[8];
        cells.columns[1] = data[9];
        if (!follow(data.data() + 14, size, &cells)
            || !std::all_of(group.members.begin(), group.members.end(), [&](const auto &member) {
                   return same(member.first, data.data() + 14, size, data.size() - 14, true);
               }))
            continue;
        for (const auto &[key, at] : group.members) {
            std::vector<uint8_t> &held = m_sourceFormulas[key];
            held.assign(at, at + 4 + readU16(at + 2));
            if (key == first)
                held.insert(held.end(), data.begin(), data.end());
        }
    }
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

// PROTECT, SCENPROTECT, OBJPROTECT and PASSWORD of a protected sheet.
void SheetWriter::protection()
{
    const SheetProtection &protection = m_sheet.sheet->protection();
    if (!protection.sheet)
        return;
    u16Record(Record::Protect, 1);
    u16Record(Record::ScenProtect, protection.scenarios ? 1 : 0);
    u16Record(Record::ObjProtect, protection.objects ? 1 : 0);
    if (protection.passwordHash != 0)
        u16Record(Record::Password, protection.passwordHash);
}

// The FEATHEADR of a protected sheet: the actions users may still take.
void SheetWriter::allowedActions()
{
    const SheetProtection &protection = m_sheet.sheet->protection();
    if (!protection.sheet)
        return;
    // Without a word on them: locked and unlocked cells may be selected, objects and scenarios edited where they
    // are not protected, nothing else.
    const uint32_t allowed = protection.allowed ? *protection.allowed
                                                : (protection.objects ? 0u : 0x0001u) | (protection.scenarios ? 0u : 0x0002u)
                                                      | 0x0400u | 0x4000u;
    const size_t at = beginRecord(m_out, Record::FeatHeadr);
    putU16(m_out, Record::FeatHeadr); // the frame header: the record's id, no flags, 8 reserved bytes
    for (int i = 0; i < 5; ++i)
        putU16(m_out, 0);
    putU16(m_out, 2); // the feature: protection
    putU8(m_out, 1);
    putU32(m_out, 0xFFFFFFFFu); // the size of its data: the flags' fixed size
    putU32(m_out, allowed & 0x7FFF);
    endRecord(m_out, at);
}

void SheetWriter::write(bool active)
{
    m_out.reserve(m_out.size() + m_sheet.order.size() * 14 + 1024);
    putBof(m_out, m_sheet.sheet->isMacroSheet() ? 0x0040 : 0x0010);
    if (m_sheet.sheet->hasPageSetup()) {
        printOptions();
        wsBool(DefaultWsBool);
        pageRecords();
    }
    protection();
    cellArea(true);
    writeDrawing(m_sheet, m_out);
    window2(active);
    merges();
    allowedActions();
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
    m_out.reserve(m_out.size() + m_sheet.order.size() * 14 + (from.end - from.begin)
                  - (m_parts ? m_sheet.copiedBytes : 0));
    problem.detail.clear();
    if (!m_sheet.sheet->keptCells().empty()) {
        if (WriteError e = findKeptFormulas(source, from, *m_sheet.sheet, m_book, m_kept, problem);
            e != WriteError::None)
            return e;
    }
    findSourceFormulas(source, from);
    DroppedObjects dropped;
    if (!findDroppedObjects(source, from, *m_sheet.sheet, dropped)) {
        problem.detail = m_sheet.sheet->droppedObjects().empty() ? "a note on a deleted line" : "a deleted object";
        return WriteError::KeptRecord;
    }
    // The sheet's own pictures and notes: their shapes at the end of the file's objects, in the sheet's drawing or in
    // one of their own before the window where it has none, their notes after the file's.
    const OwnShapes own = ownShapes(m_sheet);
    bool shapesDue = own.count > 0, notesDue = !own.notes.empty(), objectsBegun = false, drawingSeen = false;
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
    std::optional<FilterRange> filterRange; // found once the sheet's autofilter needs it
    std::optional<RelativeBase> formatBase; // where the rules of the last conditional format count from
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
    int skipping = 0; // inside the substream of a chart that went
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (skipping > 0) {
            skipping += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
            continue;
        }
        if (!bofDone) { // the sheet's own BOF
            bofDone = true;
            keep(record.id, record.data, record.size);
            continue;
        }
        if (depth > 0) {
            depth += record.id == Id::Bof ? 1 : record.id == Id::Eof ? -1 : 0;
            if (record.id == Id::Brai && (m_book.formulasMove || m_sheet.chartTarget.sheet != SIZE_MAX)) {
                data.assign(record.data, record.data + record.size);
                if (!followSeries(data, m_book, &m_sheet.chartTarget))
                    return refuse("a chart");
                keep(record.id, data.data(), uint16_t(data.size()));
                continue;
            }
            keep(record.id, record.data, record.size);
            continue;
        }
        if (shapesDue || notesDue) {
            const bool object = record.id == Id::MsoDrawing || record.id == Id::Obj || record.id == Id::Txo
                || record.id == Id::ImData || record.id == Id::Bof || (objectsBegun && record.id == Id::Continue);
            objectsBegun = objectsBegun || object;
            if (shapesDue && (m_sheet.intoSource ? objectsBegun && !object
                                                 : record.id == Id::Window2 || record.id == Id::Eof)) {
                cells();
                m_out.insert(m_out.end(), own.shapes.begin(), own.shapes.end());
                shapesDue = false;
            }
            if (!shapesDue && notesDue && record.id != Id::Note && !object) {
                m_out.insert(m_out.end(), own.notes.begin(), own.notes.end());
                notesDue = false;
            }
        }
        if (!dropped.records.empty() && dropped.records.count(size_t(record.data - source.stream.data()) - 4)) {
            if (record.id == Id::Bof)
                skipping = 1;
            ownedLast = true;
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
        case Id::Bof: // a chart inside the sheet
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
            if (dropped.shapes > 0 && size_t(record.data - source.stream.data()) - 4 == dropped.drawing) {
                // The drawing's container and its shapes' group container hold fewer bytes, the drawing fewer shapes.
                if (dropped.cut != 0)
                    data.resize(dropped.cut);
                for (const size_t at : {size_t(4), size_t(28)})
                    setU32(data.data() + at, readU32(data.data() + at) - std::min(readU32(data.data() + at), dropped.bytes));
                setU32(data.data() + 16, readU32(data.data() + 16) - std::min(readU32(data.data() + 16), dropped.shapes));
            }
            if (depth == 0 && m_sheet.drawingCopy.drawing != 0)
                renumberShapes(data.data(), data.size(), m_sheet.drawingCopy);
            if (!drawingSeen && m_sheet.intoSource && own.count > 0) {
                // The drawing's container and its shapes' hold the new shapes too, its FDG counts them.
                for (const size_t at : {size_t(4), size_t(28)})
                    setU32(data.data() + at, readU32(data.data() + at) + own.artBytes);
                setU32(data.data() + 16, readU32(data.data() + 16) + own.count);
                setU32(data.data() + 20, std::max(readU32(data.data() + 20), m_sheet.shapeIds.back()));
            }
            drawingSeen = true;
            keep(record.id, data.data(), uint16_t(data.size()));
            break;
        default:
            if (cellAreaRecord(record.id)) {
                cells();
                ownedLast = true;
                walker.skipWhile(cellAreaRecord); // the rest of the file's cell area goes as this record went
                break;
            }
            // Validations' and formats' formulas name defined names, which may be numbered anew.
            if (!shifts.empty() || (m_book.formulasMove && (record.id == Id::Dv || record.id == Id::Cf))) {
                if (const char *kind = unmovableKind(record.id)) {
                    data.assign(record.data, record.data + record.size);
                    const bool filter = record.id == Id::AutoFilterInfo || record.id == Id::AutoFilter
                        || record.id == Id::AutoFilter12;
                    if (filter && !filterRange)
                        filterRange.emplace(source, size_t(&from - source.sheets.data()), shifts);
                    // The rules of a conditional format that went go with it.
                    const Follow follow = record.id == Id::Cf && formatDropped ? Follow::Drop
                        : filter ? filterRange->follow(record.id, data, shifts)
                                 : followRanges(record.id, data, m_book, shifts, formatBase);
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
    // Many rows copied from the source: their records are copied by a few threads once every row has its place.
    constexpr size_t ManyCopied = size_t(4) << 20;
    m_deferCopies = !m_parts && m_sheet.copiedBytes >= ManyCopied;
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
    copyDeferred();
}

void SheetWriter::copyDeferred()
{
    if (m_copies.empty())
        return;
    // Parts of about equal size, one a thread; the buffer no longer grows while they are copied.
    constexpr size_t Parts = 4;
    size_t total = 0;
    for (const Copy &copy : m_copies)
        total += copy.size;
    std::vector<size_t> bounds{0};
    size_t sum = 0;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        sum += m_copies[i].size;
        if (bounds.size() < Parts && sum * Parts >= total * bounds.size())
            bounds.push_back(i + 1);
    }
    if (bounds.back() != m_copies.size())
        bounds.push_back(m_copies.size());
    uint8_t *out = m_out.data();
    const uint8_t *from = m_book.source->stream.data();
    auto copyPart = [&](size_t part) {
        for (size_t i = bounds[part]; i < bounds[part + 1]; ++i)
            copyRecords(out + m_copies[i].at, from + m_copies[i].from, m_copies[i].size, m_book);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(Parts);
    size_t part = 1;
    try {
        for (; part + 1 < bounds.size(); ++part)
            helpers.emplace_back(copyPart, part);
    } catch (const std::system_error &) { // no more threads: the rest here
    }
    copyPart(0);
    for (size_t rest = part; rest + 1 < bounds.size(); ++rest)
        copyPart(rest);
    for (std::thread &helper : helpers)
        helper.join();
    m_copies.clear();
}

} // namespace

bool chartSheetCopyable(const SourceBook &source, const SourceBook::Sheet &chart)
{
    // A drawing of its own takes ids of its own in the workbook's drawing group: without a group, or holding a
    // chart object of its own, it is not copied.
    RecordWalker walker(source.stream.data(), chart.end, chart.begin);
    RecordView record;
    walker.next(record); // its BOF
    bool drawn = false;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (record.id == Id::Bof)
            return false;
        drawn = drawn || record.id == Id::MsoDrawing || record.id == Id::Obj;
    }
    return !drawn || !source.drawingGroup.data.empty();
}

bool writeChartSheet(const SourceBook::Sheet &chart, const ResolvedBook &book, std::vector<uint8_t> &out, bool copy,
                     const DrawingCopy &drawing)
{
    const SourceStream &stream = book.source->stream;
    if (!book.formulasMove && !copy) {
        out.insert(out.end(), stream.begin() + chart.begin, stream.begin() + chart.end);
        return true;
    }
    RecordWalker walker(stream.data(), chart.end, chart.begin);
    RecordView record;
    std::vector<uint8_t> data;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (copy && record.id == Id::CodeName)
            continue;
        data.assign(record.data, record.data + record.size);
        if (record.id == Id::Brai && !followSeries(data, book))
            return false;
        if (record.id == Id::MsoDrawing && drawing.drawing != 0)
            renumberShapes(data.data(), data.size(), drawing);
        putU16(out, record.id);
        putU16(out, record.size);
        out.insert(out.end(), data.begin(), data.end());
    }
    return true;
}

WriteError writeSheet(const ResolvedSheet &sheet, const ResolvedBook &book, bool active, std::vector<uint8_t> &out,
                      WriteProblem &problem, StreamParts *parts)
{
    SheetWriter writer(sheet, book, out, parts);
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
