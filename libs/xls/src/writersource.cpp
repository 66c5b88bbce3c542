// Writing an xls back from the file it was read from: the file taken apart (readSource), and each sheet's
// substream made of the sheet's own records with the ones the model owns written anew (writeSheet's splice).
#include "writerdata.h"

#include "bytes.h"
#include "bytewriter.h"
#include "records.h"

#include <algorithm>
#include <iterator>

namespace Xls {

namespace {

namespace Id {
constexpr uint16_t Bof = 0x0809, Eof = 0x000A, Continue = 0x003C, CodePage = 0x0042, Window1 = 0x003D;
constexpr uint16_t DateMode = 0x0022, Font = 0x0031, Format = 0x041E, Xf = 0x00E0, Style = 0x0293;
constexpr uint16_t Palette = 0x0092, BoundSheet = 0x0085, Sst = 0x00FC, ExtSst = 0x00FF, SupBook = 0x01AE;
constexpr uint16_t ExternName = 0x0023, ExternSheet = 0x0017, Name = 0x0018, Xct = 0x0059, Crn = 0x005A;
constexpr uint16_t XfExt = 0x087D, StyleExt = 0x0892, TabId = 0x013D, XfCrc = 0x087C, DrawingGroup = 0x00EB;
constexpr uint16_t MsoDrawing = 0x00EC, FilePass = 0x002F, FileSharing = 0x005B, Obj = 0x005D;
constexpr uint16_t Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, LabelSst = 0x00FD, BoolErr = 0x0205;
constexpr uint16_t Blank = 0x0201, MulBlank = 0x00BE, Formula = 0x0006, OldFormula = 0x0406, Label = 0x0204;
constexpr uint16_t RString = 0x00D6, String = 0x0207, Array = 0x0221, Table = 0x0236, SharedFormula = 0x04BC;
} // namespace Id

void putRaw(std::vector<uint8_t> &out, const RecordView &record)
{
    putU16(out, record.id);
    putU16(out, record.size);
    out.insert(out.end(), record.data, record.data + record.size);
}

// The end of the substream whose BOF is at `begin`: past its EOF, charts inside it included (`nested` tells
// whether it holds any). 0 when it has none.
uint32_t substreamEnd(const SourceStream &stream, uint32_t begin, bool &nested)
{
    nested = false;
    RecordWalker walker(stream.data(), stream.size(), begin);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.id != Id::Bof)
        return 0;
    int depth = 1;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (record.id == Id::Bof) {
            ++depth;
            nested = true;
        } else if (record.id == Id::Eof && --depth == 0) {
            return uint32_t(record.data + record.size - stream.data());
        }
        walker.skipWhile([](uint16_t id) { return id != Id::Bof && id != Id::Eof; });
    }
    return 0;
}

} // namespace

bool readSource(const uint8_t *file, size_t size, SourceBook &out, bool inPlace)
{
    const CompoundFile container(file, size);
    static const std::u16string workbookNames[] = {u"Workbook", u"Book"};
    auto isWorkbookName = [](const std::u16string &name) {
        return std::any_of(std::begin(workbookNames), std::end(workbookNames),
                           [&name](const std::u16string &wanted) { return equalIgnoringCase(name, wanted); });
    };
    if (container.readTree(out.root, inPlace ? +isWorkbookName : nullptr) != CompoundFile::Status::Ok)
        return false;
    // The workbook stream comes out of the tree: it is written anew.
    auto isWorkbook = [&isWorkbookName](const CompoundEntry &entry) {
        return entry.type == 2 && isWorkbookName(entry.name);
    };
    auto found = std::find_if(out.root.children.begin(), out.root.children.end(), isWorkbook);
    if (found == out.root.children.end()) // "Book" only when there is no "Workbook", as the reader takes them
        return false;
    for (auto it = out.root.children.begin(); it != out.root.children.end(); ++it) {
        if (isWorkbook(*it) && it->name.size() == 8) {
            found = it;
            break;
        }
    }
    if (found->place) {
        out.stream.bytes = found->place;
        out.stream.length = found->placeSize;
    } else {
        out.stream.held = std::move(found->data);
        out.stream.bytes = out.stream.held.data();
        out.stream.length = out.stream.held.size();
    }
    out.root.children.erase(found);
    // Other streams left in place (with names of the workbook stream's) are read now: they are written again.
    for (CompoundEntry &entry : out.root.children) {
        if (entry.place)
            entry.data.assign(entry.place, entry.place + entry.placeSize);
        entry.place = nullptr;
    }

    const SourceStream &stream = out.stream;
    RecordWalker walker(stream.data(), stream.size(), 0);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.id != Id::Bof || record.size < 4
        || readU16(record.data) != Biff8Version)
        return false;
    out.palette = defaultPalette();
    bool afterSheets = false;
    bool keptLast = false;             // the last record was kept: a CONTINUE after it goes with it
    bool externalLast = false;         // the last record belongs to another workbook's SUPBOOK
    bool groupLast = false;            // the last record was part of the drawing group
    for (;;) {
        const RecordWalker::Status status = walker.next(record);
        if (status == RecordWalker::Status::Truncated)
            return false;
        if (status == RecordWalker::Status::End || record.id == Id::Eof)
            break;
        const uint8_t *d = record.data;
        // The drawing group: its records' place among the kept ones, and its data in one piece.
        if (groupLast && record.id != Id::Continue && record.id != Id::DrawingGroup) {
            groupLast = false;
            out.drawingGroup.end = (out.drawingGroup.inTail ? out.tail : out.head).size();
        }
        if (record.id == Id::DrawingGroup || (groupLast && record.id == Id::Continue)) {
            if (!groupLast) {
                if (!out.drawingGroup.data.empty())
                    return false; // one drawing group a workbook
                out.drawingGroup.inTail = afterSheets;
                out.drawingGroup.begin = (afterSheets ? out.tail : out.head).size();
            }
            groupLast = true;
            out.drawingGroup.data.insert(out.drawingGroup.data.end(), d, d + record.size);
        }
        if (record.id == Id::Continue) {
            if (externalLast)
                putRaw(out.externalSupBooks, record);
            else if (keptLast)
                putRaw(afterSheets ? out.tail : out.head, record);
            continue;
        }
        const bool external = externalLast && (record.id == Id::ExternName || record.id == Id::Xct
                                                || record.id == Id::Crn);
        keptLast = false;
        externalLast = false;
        switch (record.id) {
        case Id::FilePass:
            return false; // the records after it are encrypted: the file is read decrypted
        case Id::BoundSheet: {
            if (record.size < 8)
                return false;
            afterSheets = true;
            SourceBook::Sheet sheet;
            sheet.boundSheet.assign(d, d + record.size);
            sheet.begin = readU32(d);
            bool nested = false;
            sheet.end = substreamEnd(stream, sheet.begin, nested);
            if (sheet.end == 0)
                return false;
            sheet.worksheet = d[5] != 2;
            if (sheet.worksheet)
                out.worksheets.push_back(int(out.sheets.size()));
            // Chart sheets, and charts inside sheets.
            if (!sheet.worksheet || nested)
                out.charts = true;
            out.sheets.push_back(std::move(sheet));
            break;
        }
        case Id::Window1:
            if (out.window1.empty())
                out.window1.assign(d, d + record.size);
            break;
        case Id::Font:
            out.fonts.emplace_back(d, d + record.size);
            break;
        case Id::Palette:
            if (record.size >= 2) {
                const size_t count = std::min<size_t>({readU16(d), size_t(record.size - 2) / 4, 56});
                for (size_t i = 0; i < count; ++i)
                    out.palette[i] = uint32_t(d[2 + 4 * i]) << 16 | uint32_t(d[3 + 4 * i]) << 8 | d[4 + 4 * i];
                out.customPalette = true;
            }
            break;
        case Id::SupBook: {
            const uint16_t kind = record.size >= 4 ? readU16(d + 2) : 0;
            if (kind == 0x0401) {
                out.supBooks.push_back(SourceBook::Self);
            } else if (kind == 0x3A01) {
                out.supBooks.push_back(SourceBook::AddIn);
            } else {
                out.supBooks.push_back(SourceBook::External);
                putRaw(out.externalSupBooks, record);
                externalLast = true;
            }
            break;
        }
        case Id::ExternName:
        case Id::Xct:
        case Id::Crn:
            if (external) {
                putRaw(out.externalSupBooks, record);
                externalLast = true;
            } else if (record.id == Id::ExternName && !out.supBooks.empty()
                       && out.supBooks.back() == SourceBook::AddIn && record.size >= 7) {
                RecordReader reader(RecordView{record.id, d + 6, uint16_t(record.size - 6)});
                std::string name;
                reader.shortUnicodeString(name);
                out.addInNames.push_back(std::move(name));
            }
            break;
        case Id::ExternSheet: {
            std::vector<RecordView> segments{record};
            walker.takeContinues(segments);
            RecordReader reader(std::move(segments));
            const uint16_t count = reader.u16();
            for (uint16_t i = 0; i < count && !reader.failed(); ++i) {
                const uint16_t supBook = reader.u16(), first = reader.u16(), last = reader.u16();
                if (!reader.failed())
                    out.externSheets.push_back({supBook, first, last});
            }
            break;
        }
        case Id::Name: { // written anew from the model; what each was is kept to renumber them in kept formulas
            RecordReader reader(RecordView{record.id, d, record.size});
            SourceBook::Name name;
            const uint16_t options = reader.u16();
            reader.u8();
            const uint8_t length = reader.u8();
            reader.skip(4);
            const uint16_t tab = reader.u16();
            reader.skip(4);
            const uint16_t tokens = record.size >= 6 ? readU16(d + 4) : 0;
            reader.unicodeCharacters(length, name.name);
            // The tokens, then what array constants hold; a menu text, description, help topic or status text
            // would follow those (this writer writes none), and is left out with them.
            const bool texts = record.size >= 14 && readU32(d + 10) != 0;
            while (!reader.failed() && !reader.atEnd() && (name.formula.tokens.size() < tokens || !texts)) {
                auto &into = name.formula.tokens.size() < tokens ? name.formula.tokens : name.formula.extra;
                into.push_back(reader.u8());
            }
            if ((options & 0x0020) && !name.name.empty())
                name.builtIn = uint8_t(name.name[0]);
            name.sheet = tab > 0 ? int(tab) - 1 : -1;
            name.options = options;
            out.names.push_back(std::move(name));
            break;
        }
        case Id::Sst:
            if (out.sstAt == SIZE_MAX)
                out.sstAt = size_t(d - stream.data()) - 4;
            break;
        case Id::Xf:
            out.xfs.emplace_back(d, d + record.size);
            break;
        case Id::Format: {
            RecordReader reader(RecordView{record.id, d, record.size});
            const uint16_t index = reader.u16();
            Utf16 code;
            reader.unicodeString(code);
            if (reader.failed())
                out.xfTableRead = false;
            out.numberFormats.emplace_back(index, std::move(code));
            break;
        }
        case Id::Style:
            putRaw(out.styles, record);
            break;
        case Id::Bof:
        case Id::CodePage:
        case Id::DateMode:
        case Id::ExtSst:
        case Id::XfExt:
        case Id::XfCrc:
        case Id::StyleExt:
        case Id::TabId:
        case Id::FileSharing:
            break; // written anew (XFEXT, XFCRC, STYLEEXT and TABID count XFs and sheets that change)
        default:
            putRaw(afterSheets ? out.tail : out.head, record);
            keptLast = true;
            break;
        }
    }
    if (groupLast)
        out.drawingGroup.end = (out.drawingGroup.inTail ? out.tail : out.head).size();
    return true;
}

bool keepsXfTable(const SourceBook &source, size_t added)
{
    const std::vector<std::vector<uint8_t>> &xfs = source.xfs;
    if (!source.xfTableRead || xfs.size() <= DefaultCellXf || xfs.size() + added > FirstOwnXf + WriteLimit::Formats)
        return false;
    if (!std::all_of(xfs.begin(), xfs.end(), [](const std::vector<uint8_t> &xf) { return xf.size() == 20; }))
        return false;
    return std::any_of(xfs.begin(), xfs.end(), [](const std::vector<uint8_t> &xf) {
        return (readU16(xf.data() + 4) & 0x0004) == 0; // a cell XF, not a style's
    });
}

void readSourceStrings(const SourceBook &source, SourceCache &cache)
{
    if (cache.stringsRead)
        return;
    cache.stringsRead = true;
    if (source.sstAt == SIZE_MAX)
        return;
    RecordWalker walker(source.stream.data(), source.stream.size(), source.sstAt);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.size < 8)
        return;
    std::vector<RecordView> segments{record};
    walker.takeContinues(segments);
    RecordReader reader(std::move(segments));
    reader.u32();
    const uint32_t unique = reader.u32();
    // In one buffer: a character takes at least one byte of the records.
    size_t recorded = 0;
    for (const RecordView &segment : reader.segments())
        recorded += segment.size;
    cache.unitStarts.reserve(std::min<size_t>(unique, recorded / 3) + 1);
    cache.unitData.reserve(recorded);
    cache.unitStarts.push_back(0);
    for (uint32_t i = 0; i < unique; ++i) {
        reader.unicodeString(cache.unitData);
        if (reader.failed()) { // the strings from this one on are not used
            cache.unitData.resize(cache.unitStarts.back());
            break;
        }
        cache.unitStarts.push_back(uint32_t(cache.unitData.size()));
    }
    cache.stringsReplaced = reader.replacedSurrogates() > 0;
}

const std::vector<RowSpan> &sourceRowSpans(const SourceBook &source, size_t sheet, SourceCache &cache)
{
    const auto known = cache.rows.find(int(sheet));
    if (known != cache.rows.end())
        return known->second;
    std::vector<RowSpan> &rows = cache.rows[int(sheet)]; // up to the last row with cells
    const SourceBook::Sheet &from = source.sheets[sheet];
    RecordWalker walker(source.stream.data(), from.end, from.begin);
    RecordView record;
    walker.next(record); // the sheet's BOF
    int depth = 0;
    uint32_t last = UINT32_MAX; // the row of the record before, when it was a cell record
    while (walker.next(record) == RecordWalker::Status::Ok) {
        const uint32_t at = uint32_t(record.data - source.stream.data()) - 4;
        if (record.id == Id::Bof) {
            ++depth;
        } else if (record.id == Id::Eof) {
            if (--depth < 0)
                break;
        }
        bool plain = false, cell = false;
        switch (record.id) {
        case Id::Number: plain = record.size >= 14; cell = true; break;
        case Id::Rk: plain = record.size >= 10; cell = true; break;
        case Id::LabelSst: plain = record.size >= 10; cell = true; break;
        case Id::BoolErr: plain = record.size >= 8 && record.data[7] <= 1; cell = true; break;
        case Id::Blank: plain = record.size >= 6; cell = true; break;
        case Id::MulRk: plain = record.size >= 12 && (record.size - 6) % 6 == 0; cell = true; break;
        case Id::MulBlank: plain = record.size >= 8 && (record.size - 6) % 2 == 0; cell = true; break;
        case Id::Formula: case Id::OldFormula: case Id::Label: case Id::RString:
            cell = true;
            break;
        default: break;
        }
        if (depth > 0 || !cell || record.size < 4) {
            // A record that belongs to the cell before (a formula's text or shared part) or that stands between
            // two cell records of one row: that row is not copied.
            if (last != UINT32_MAX && (record.id == Id::String || record.id == Id::Array || record.id == Id::Table
                                       || record.id == Id::SharedFormula || record.id == Id::Continue))
                rows[last].state = RowSpan::Other;
            last = UINT32_MAX;
            continue;
        }
        const uint32_t row = readU16(record.data);
        const uint16_t column = readU16(record.data + 2);
        if (row >= rows.size())
            rows.resize(size_t(row) + 1);
        const uint16_t lastColumn = record.id == Id::MulRk || record.id == Id::MulBlank
            ? (record.size >= 2 ? readU16(record.data + record.size - 2) : 0)
            : column;
        RowSpan &span = rows[row];
        if (span.state == RowSpan::None) {
            span.state = plain ? RowSpan::Plain : RowSpan::Other;
            span.begin = at;
            span.firstColumn = column;
        } else if (last != row || column <= span.lastColumn) { // apart from its other cells, or out of order
            span.state = RowSpan::Other;
        } else if (!plain) {
            span.state = RowSpan::Other;
        }
        if (lastColumn < column || (record.id == Id::MulRk && size_t(lastColumn - column + 1) * 6 + 6 != record.size)
            || (record.id == Id::MulBlank && size_t(lastColumn - column + 1) * 2 + 6 != record.size))
            span.state = RowSpan::Other;
        span.lastColumn = std::max(span.lastColumn, lastColumn);
        span.end = at + 4 + record.size;
        if (record.id == Id::LabelSst && plain) {
            ++span.texts;
            span.lastText = std::max(span.lastText, readU32(record.data + 6));
        }
        last = row;
    }
    return rows;
}

namespace {

// Walks the OfficeArt records of one MSODRAWING record: containers are entered, atoms handed to `atom` (type,
// instance, data, length). An atom that runs past the record ends the walk (its rest is in a later record).
template <typename Atom>
void walkArt(const uint8_t *data, size_t size, Atom atom)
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
        atom(type, uint16_t(head >> 4), data + at + 8, length);
        at += 8 + size_t(length);
    }
}

} // namespace

SheetDrawing sheetDrawing(const SourceBook &source, const SourceBook::Sheet &sheet)
{
    SheetDrawing found;
    RecordWalker walker(source.stream.data(), sheet.end, sheet.begin);
    RecordView record;
    walker.next(record); // the sheet's BOF
    int depth = 0;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (record.id == Id::Bof) {
            found.chart = true;
            ++depth;
        } else if (record.id == Id::Eof) {
            if (--depth < 0)
                break;
        } else if (record.id == Id::Obj && depth == 0 && record.size >= 8) {
            found.lastObject = std::max(found.lastObject, readU16(record.data + 6));
        } else if (record.id == Id::MsoDrawing && depth == 0) {
            // The first record begins with the drawing's container, its FDG and the container of its shapes; new
            // shapes go at the end of that one, which needs it to end where the drawing does.
            if (!found.drawn) {
                const uint8_t *d = record.data;
                found.extensible = record.size >= 32 && readU16(d + 2) == 0xF002 && readU16(d + 10) == 0xF008
                    && readU16(d + 26) == 0xF003 && readU32(d + 4) == 16 + 8 + uint64_t(readU32(d + 28));
            }
            found.drawn = true;
            walkArt(record.data, record.size, [&found](uint16_t type, uint16_t instance, const uint8_t *d, uint32_t length) {
                if (type == 0xF008 && length >= 8) { // the drawing: its shape count and last shape id
                    found.drawing = instance;
                    found.shapes = readU32(d);
                    found.lastShape = std::max(found.lastShape, readU32(d + 4));
                    found.clusters.push_back(readU32(d + 4) >> 10);
                } else if (type == 0xF00A && length >= 4) { // a shape
                    found.lastShape = std::max(found.lastShape, readU32(d));
                    found.clusters.push_back(readU32(d) >> 10);
                } else if ((type == 0xF00B || type == 0xF122) && length >= 6u * instance) { // its properties
                    for (uint16_t k = 0; k < instance; ++k) {
                        const uint16_t property = readU16(d + 6 * k);
                        if ((property & 0x3FFF) == 0x0104 && (property & 0x4000)) // the picture it shows
                            found.pictures.push_back(readU32(d + 6 * k + 2));
                    }
                }
            });
        }
    }
    std::sort(found.clusters.begin(), found.clusters.end());
    found.clusters.erase(std::unique(found.clusters.begin(), found.clusters.end()), found.clusters.end());
    return found;
}

WriteError copyDrawings(const SourceBook &source, std::vector<ResolvedSheet> &sheets, ResolvedBook &book,
                        WriteProblem &problem)
{
    std::vector<uint8_t> group = source.drawingGroup.data;
    DrawingGroupHead head;
    const bool readable = readDrawingGroup(group, head);
    auto &clusters = head.clusters;
    const std::vector<size_t> &pictures = head.entries;
    bool changed = false;
    // A copy's drawing under a drawing id of its own and clusters taking the place of its original's; the copy's
    // pictures show the same entries of the store, which count their users.
    const auto copyDrawing = [&](const SheetDrawing &drawing, DrawingCopy &copy) {
        copy.drawing = ++head.lastDrawing;
        for (uint32_t cluster : drawing.clusters) {
            const uint32_t used = cluster >= 1 && cluster <= clusters.size() ? clusters[cluster - 1].second : 1024;
            clusters.push_back({head.lastDrawing, used});
            copy.clusters[cluster] = uint32_t(clusters.size());
        }
        head.spidMax = std::max(head.spidMax, uint32_t(clusters.size() + 1) << 10);
        head.shapesSaved += drawing.shapes;
        ++head.drawingsSaved;
        for (uint32_t picture : drawing.pictures) {
            if (picture >= 1 && picture <= pictures.size() && pictures[picture - 1] + 28 <= group.size())
                setU32(group.data() + pictures[picture - 1] + 24, readU32(group.data() + pictures[picture - 1] + 24) + 1);
        }
        changed = true;
    };
    for (ResolvedSheet &resolved : sheets) {
        const WriterSheet &sheet = *resolved.sheet;
        const int from = sheet.sourceSheet();
        if (!sheet.isSourceCopy() || from < 0 || size_t(from) >= source.worksheets.size())
            continue;
        const SheetDrawing drawing = sheetDrawing(source, source.sheets[size_t(source.worksheets[size_t(from)])]);
        problem.sheet = int(&resolved - sheets.data());
        if (drawing.chart) { // its references to the sheet it was copied from point at the copy
            const uint16_t tab = book.references.tab(size_t(problem.sheet));
            resolved.chartTarget.sheet = size_t(source.worksheets[size_t(from)]);
            resolved.chartTarget.entry = book.references.externSheet(0, tab, tab);
            resolved.chartTarget.shifts = &sheet.shifts();
        }
        if (!drawing.drawn)
            continue;
        if (!readable) {
            problem.detail = "drawings without a drawing group";
            return WriteError::KeptRecord;
        }
        copyDrawing(drawing, resolved.drawingCopy);
    }
    problem = WriteProblem();
    // A chart sheet given again with a drawing of its own (Writer::canCopyChartSheet).
    for (ResolvedBook::ChartTab &tab : book.chartTabs) {
        if (!tab.copy)
            continue;
        const SheetDrawing drawing = sheetDrawing(source, source.sheets[tab.sheet]);
        if (!drawing.drawn)
            continue;
        if (!readable || drawing.chart) {
            problem.detail = "a chart sheet";
            return WriteError::KeptRecord;
        }
        copyDrawing(drawing, tab.drawingCopy);
    }
    if (!changed)
        return WriteError::None;
    writeDrawingGroupHead(group, head);
    book.mergedDrawingGroup = std::move(group);
    return WriteError::None;
}

} // namespace Xls
