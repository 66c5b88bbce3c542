// Pictures and notes of the writer's own sheets, as the suites store them: the pictures' bytes in the drawing
// group's blip store (MSODRAWINGGROUP), and in each sheet a drawing (MSODRAWING) whose shapes are each followed by
// their OBJ record; a note's shape is a text box whose text follows in a TXO record, and the NOTE records that tie
// the boxes to their cells come after the drawing.
#include "bytewriter.h"
#include "writerdata.h"

#include <algorithm>
#include <unordered_map>

namespace Xls {

namespace {

namespace Id {
constexpr uint16_t DrawingGroup = 0x00EB, Drawing = 0x00EC, Obj = 0x005D, Txo = 0x01B6, Continue = 0x003C;
constexpr uint16_t Note = 0x001C;
} // namespace Id

// Drawing record types.
namespace Art {
constexpr uint16_t DggContainer = 0xF000, BStoreContainer = 0xF001, DgContainer = 0xF002, SpgrContainer = 0xF003,
                   SpContainer = 0xF004, Fdgg = 0xF006, Fbse = 0xF007, Fdg = 0xF008, Fspgr = 0xF009, Fsp = 0xF00A,
                   Fopt = 0xF00B, ClientTextbox = 0xF00D, ClientAnchor = 0xF010, ClientData = 0xF011,
                   SplitMenuColors = 0xF11E;
constexpr uint16_t PictureFrame = 75, TextBox = 202; // shape types
} // namespace Art

constexpr uint32_t ShapesPerCluster = 1024;
constexpr size_t CharactersPerContinue = 4096; // a text's characters in one CONTINUE record at most

void artHeader(std::vector<uint8_t> &out, uint16_t version, uint16_t instance, uint16_t type, uint32_t size)
{
    putU16(out, uint16_t(instance << 4 | version));
    putU16(out, type);
    putU32(out, size);
}

// Properties as (id, value) pairs.
void artOptions(std::vector<uint8_t> &out, std::initializer_list<std::pair<uint16_t, uint32_t>> options)
{
    artHeader(out, 3, uint16_t(options.size()), Art::Fopt, uint32_t(options.size() * 6));
    for (const auto &[id, value] : options) {
        putU16(out, id);
        putU32(out, value);
    }
}

// Cells by their top-left corners; offsets in 1/1024 of a column and 1/256 of a row.
void artAnchor(std::vector<uint8_t> &out, uint16_t flags, uint32_t firstColumn, uint32_t firstRow, uint32_t endColumn,
               uint32_t endRow)
{
    // The end corner is the top-left of the cell past the last one; past the format's last line it is the far
    // edge of the last line.
    uint16_t endColumnOffset = 0, endRowOffset = 0;
    if (endColumn >= WriteLimit::Columns) {
        endColumn = WriteLimit::Columns - 1;
        endColumnOffset = 1023;
    }
    if (endRow >= WriteLimit::Rows) {
        endRow = WriteLimit::Rows - 1;
        endRowOffset = 255;
    }
    artHeader(out, 0, 0, Art::ClientAnchor, 18);
    putU16(out, flags);
    putU16(out, uint16_t(firstColumn));
    putU16(out, 0);
    putU16(out, uint16_t(firstRow));
    putU16(out, 0);
    putU16(out, uint16_t(endColumn));
    putU16(out, endColumnOffset);
    putU16(out, uint16_t(endRow));
    putU16(out, endRowOffset);
}

void putRecord(std::vector<uint8_t> &out, uint16_t id, const uint8_t *data, size_t size)
{
    putU16(out, id);
    putU16(out, uint16_t(size));
    out.insert(out.end(), data, data + size);
}

// A record's data over as many CONTINUE records as it needs.
void putContinued(std::vector<uint8_t> &out, uint16_t id, const std::vector<uint8_t> &data)
{
    size_t at = 0;
    do {
        const size_t size = std::min<size_t>(data.size() - at, WriteLimit::RecordData);
        putRecord(out, at == 0 ? id : Id::Continue, data.data() + at, size);
        at += size;
    } while (at < data.size());
}

// The 16-byte identifier of a picture in the store: two 64-bit FNV-1a hashes of its bytes.
void blipId(const std::vector<uint8_t> &bytes, uint8_t id[16])
{
    uint64_t a = 14695981039346656037ull, b = 0x84222325cbf29ce4ull;
    for (uint8_t c : bytes) {
        a = (a ^ c) * 1099511628211ull;
        b = (b ^ c ^ 0x5A) * 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) {
        id[i] = uint8_t(a >> (8 * i));
        id[8 + i] = uint8_t(b >> (8 * i));
    }
}

// The store's entry of one picture with the picture in it.
void putBlipEntry(std::vector<uint8_t> &out, const WriterSheet::Picture &picture, uint32_t uses)
{
    uint16_t type = 0xF01E, instance = 0x6E0; // PNG
    if (picture.kind == 5) {
        type = 0xF01D;
        instance = 0x46A;
    } else if (picture.kind == 7) {
        type = 0xF01F;
        instance = 0x7A8;
    }
    uint8_t id[16];
    blipId(picture.bytes, id);
    const uint32_t blipSize = uint32_t(8 + 17 + picture.bytes.size());
    artHeader(out, 2, picture.kind, Art::Fbse, 36 + blipSize);
    putU8(out, picture.kind); // for Windows
    putU8(out, picture.kind); // for the Mac
    out.insert(out.end(), id, id + 16);
    putU16(out, 0x00FF);
    putU32(out, blipSize);
    putU32(out, uses);
    putU32(out, 0); // the picture follows here, not in a delay stream
    putU32(out, 0); // no name, reserved bytes
    artHeader(out, 0, instance, type, uint32_t(17 + picture.bytes.size()));
    out.insert(out.end(), id, id + 16);
    putU8(out, 0xFF);
    out.insert(out.end(), picture.bytes.begin(), picture.bytes.end());
}

// The note's text as the TXO record and its CONTINUE records: the characters, then two formatting runs (the
// default font from the first character to the end).
void putNoteText(std::vector<uint8_t> &out, const Utf16 &text)
{
    const size_t at = beginRecord(out, Id::Txo);
    putU16(out, 0x0212); // left, top, text locked
    putU16(out, 0);      // not rotated
    out.insert(out.end(), 6, 0);
    putU16(out, uint16_t(text.size()));
    putU16(out, text.empty() ? 0 : 16);
    putU16(out, 0);
    putU16(out, 0); // no formula
    endRecord(out, at);
    if (text.empty())
        return;
    for (size_t from = 0; from < text.size(); from += CharactersPerContinue) {
        const size_t record = beginRecord(out, Id::Continue);
        putUnicodeCharacters(out, text.substr(from, CharactersPerContinue));
        endRecord(out, record);
    }
    const size_t runs = beginRecord(out, Id::Continue);
    for (uint16_t position : {uint16_t(0), uint16_t(text.size())}) {
        putU16(out, position);
        putU16(out, 0);
        putU32(out, 0);
    }
    endRecord(out, runs);
}

// A new workbook's drawing group before any drawing joins it: the suites' defaults for new shapes (text fitted,
// white fill, black line) and the split menu's colours.
std::vector<uint8_t> emptyGroup()
{
    std::vector<uint8_t> body;
    artHeader(body, 0, 0, Art::Fdgg, 16);
    putU32(body, 0);
    putU32(body, 1);
    putU32(body, 0);
    putU32(body, 0);
    artOptions(body, {{0x00BF, 0x00080008}, {0x0181, 0x08000041}, {0x01C0, 0x08000040}});
    artHeader(body, 0, 4, Art::SplitMenuColors, 16);
    for (uint32_t colour : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u})
        putU32(body, colour);
    std::vector<uint8_t> group;
    artHeader(group, 0xF, 0, Art::DggContainer, uint32_t(body.size()));
    group.insert(group.end(), body.begin(), body.end());
    return group;
}

void putDrawingGroup(const std::vector<uint8_t> &group, std::vector<uint8_t> &out)
{
    putContinued(out, Id::DrawingGroup, group);
}

} // namespace

bool readDrawingGroup(const std::vector<uint8_t> &group, DrawingGroupHead &head)
{
    if (group.size() < 32 || readU16(group.data() + 2) != Art::DggContainer || readU16(group.data() + 10) != Art::Fdgg)
        return false;
    head.dggLength = readU32(group.data() + 12);
    if (head.dggLength < 16 || (head.dggLength - 16) % 8 != 0 || head.dggLength > group.size() - 16)
        return false;
    head.spidMax = readU32(group.data() + 16);
    head.shapesSaved = readU32(group.data() + 24);
    head.drawingsSaved = readU32(group.data() + 28);
    for (size_t at = 32; at < 16 + size_t(head.dggLength); at += 8) {
        head.clusters.push_back({readU32(group.data() + at), readU32(group.data() + at + 4)});
        head.lastDrawing = std::max(head.lastDrawing, head.clusters.back().first);
    }
    for (size_t at = 16 + size_t(head.dggLength); at + 8 <= group.size();) {
        const uint32_t length = readU32(group.data() + at + 4);
        if (readU16(group.data() + at + 2) == Art::BStoreContainer) {
            head.store = at;
            for (size_t entry = at + 8; entry + 8 <= std::min<size_t>(group.size(), at + 8 + size_t(length));
                 entry += 8 + size_t(readU32(group.data() + entry + 4)))
                head.entries.push_back(entry + 8);
            break;
        }
        at += 8 + size_t(length);
    }
    return true;
}

size_t writeDrawingGroupHead(std::vector<uint8_t> &group, const DrawingGroupHead &head)
{
    std::vector<uint8_t> more;
    const size_t read = (head.dggLength - 16) / 8;
    for (size_t k = 0; k < std::min(read, head.clusters.size()); ++k) // the ids used of the clusters read
        setU32(group.data() + 32 + 8 * k + 4, head.clusters[k].second);
    for (size_t k = read; k < head.clusters.size(); ++k) {
        putU32(more, head.clusters[k].first);
        putU32(more, head.clusters[k].second);
    }
    group.insert(group.begin() + long(16 + head.dggLength), more.begin(), more.end());
    setU32(group.data() + 4, readU32(group.data() + 4) + uint32_t(more.size()));
    setU32(group.data() + 12, head.dggLength + uint32_t(more.size()));
    setU32(group.data() + 16, head.spidMax);
    setU32(group.data() + 20, uint32_t(head.clusters.size() + 1));
    setU32(group.data() + 24, head.shapesSaved);
    setU32(group.data() + 28, head.drawingsSaved);
    return more.size();
}

WriteError planDrawings(std::vector<ResolvedSheet> &sheets, ResolvedBook &book, WriteProblem &problem)
{
    // A workbook written back from its file adds the new drawings to the file's group (after the copies' given
    // there, when some sheet copied one): the file's pictures keep their entries and their drawings their ids.
    const bool intoSource = book.source && !book.source->drawingGroup.data.empty();
    std::vector<uint8_t> group = !book.mergedDrawingGroup.empty() ? book.mergedDrawingGroup
        : intoSource                                              ? book.source->drawingGroup.data
                                                                  : emptyGroup();
    DrawingGroupHead head;
    const bool readable = readDrawingGroup(group, head);
    struct Stored {
        const WriterSheet::Picture *picture;
        uint32_t uses;
    };
    std::vector<Stored> store;
    std::unordered_map<std::string, uint32_t> storeIndex; // by bytes: a picture shown twice is stored once
    uint32_t lastShape = 0;
    bool drawn = false;
    // Shape ids for `count` shapes of drawing `drawing` in clusters of their own.
    const auto newIds = [&head, &lastShape](uint32_t drawing, uint32_t count, std::vector<uint32_t> &ids) {
        for (uint32_t k = 0; k < count; ++k) {
            if (k % ShapesPerCluster == 0)
                head.clusters.push_back({drawing, 0});
            lastShape = uint32_t(head.clusters.size()) * ShapesPerCluster + k % ShapesPerCluster;
            ids.push_back(lastShape);
            ++head.clusters.back().second;
        }
    };
    for (size_t s = 0; s < sheets.size(); ++s) {
        ResolvedSheet &sheet = sheets[s];
        const auto &pictures = sheet.sheet->pictures();
        const auto &notes = sheet.sheet->notes();
        if (pictures.empty() && notes.empty())
            continue;
        problem.sheet = int(s);
        // A sheet of the source: what its drawing holds (a copy's under the ids copyDrawings gave it).
        SheetDrawing existing;
        const int from = book.source ? sheet.sheet->sourceSheet() : -1;
        if (from >= 0 && size_t(from) < book.source->worksheets.size())
            existing = sheetDrawing(*book.source, book.source->sheets[size_t(book.source->worksheets[size_t(from)])]);
        if (!readable || (existing.drawn && !intoSource)) {
            problem.detail = "pictures or notes beside an unread drawing group";
            return WriteError::KeptRecord;
        }
        const uint32_t count = uint32_t(pictures.size() + notes.size());
        if ((existing.drawn && (!existing.extensible || (sheet.sheet->isSourceCopy() && sheet.drawingCopy.drawing == 0)))
            || existing.lastObject > 0xFFFF - count) {
            problem.detail = "pictures or notes on a sheet of the source";
            return WriteError::KeptRecord;
        }
        for (const WriterSheet::Picture &picture : pictures) {
            if (picture.firstRow > picture.lastRow || picture.firstColumn > picture.lastColumn
                || picture.lastRow >= WriteLimit::Rows || picture.lastColumn >= WriteLimit::Columns) {
                problem.row = picture.firstRow;
                problem.column = picture.firstColumn;
                return WriteError::CellOutOfRange;
            }
        }
        for (const WriterSheet::Note &note : notes) {
            problem.row = note.row;
            problem.column = note.column;
            if (note.row >= WriteLimit::Rows || note.column >= WriteLimit::Columns)
                return WriteError::CellOutOfRange;
            Utf16 text, author;
            if (!toUtf16(note.text, text) || !toUtf16(note.author, author))
                return WriteError::BadText;
            if (text.size() > WriteLimit::TextUnits)
                return WriteError::TextTooLong;
            if (author.size() > 255) {
                problem.detail = "note author";
                return WriteError::TextTooLong;
            }
        }
        problem = WriteProblem();
        drawn = true;
        sheet.lastObject = existing.lastObject;
        if (existing.drawn) {
            // Added to the sheet's drawing: ids after its last one where its cluster has room for them all, else
            // in clusters of their own.
            const bool copy = sheet.sheet->isSourceCopy();
            sheet.intoSource = true;
            sheet.ownDrawing = copy ? sheet.drawingCopy.drawing : existing.drawing;
            const uint32_t last = copy ? sheet.drawingCopy.shape(existing.lastShape) : existing.lastShape;
            const uint32_t cluster = last / ShapesPerCluster;
            if (cluster >= 1 && cluster <= head.clusters.size() && head.clusters[cluster - 1].first == sheet.ownDrawing
                && last % ShapesPerCluster + count < ShapesPerCluster) {
                for (uint32_t k = 1; k <= count; ++k)
                    sheet.shapeIds.push_back(last + k);
                uint32_t &used = head.clusters[cluster - 1].second;
                used = std::max(used, last % ShapesPerCluster + count + 1);
                lastShape = std::max(lastShape, last + count);
            } else {
                newIds(sheet.ownDrawing, count, sheet.shapeIds);
            }
            head.shapesSaved += count;
        } else {
            sheet.ownDrawing = ++head.lastDrawing;
            ++head.drawingsSaved;
            std::vector<uint32_t> ids;
            newIds(sheet.ownDrawing, 1 + count, ids);
            sheet.groupShape = ids.front();
            sheet.shapeIds.assign(ids.begin() + 1, ids.end());
            head.shapesSaved += 1 + count;
        }
        for (const WriterSheet::Picture &picture : pictures) {
            const std::string key(picture.bytes.begin(), picture.bytes.end());
            const auto [at, added] = storeIndex.emplace(key, uint32_t(head.entries.size() + store.size() + 1));
            if (added)
                store.push_back({&picture, 0});
            ++store[at->second - head.entries.size() - 1].uses;
            sheet.blips.push_back(at->second);
        }
    }
    problem = WriteProblem();
    if (drawn) {
        head.spidMax = std::max(head.spidMax, lastShape + 1);
        const size_t added = writeDrawingGroupHead(group, head);
        // The new pictures at the end of the store, which is made right after the FDGG where the group has none.
        if (!store.empty()) {
            std::vector<uint8_t> entries;
            for (const Stored &stored : store)
                putBlipEntry(entries, *stored.picture, stored.uses);
            size_t at = head.store ? head.store + added : 16 + size_t(head.dggLength) + added;
            size_t grown = entries.size();
            if (!head.store) {
                std::vector<uint8_t> container;
                artHeader(container, 0xF, 0, Art::BStoreContainer, 0);
                group.insert(group.begin() + long(at), container.begin(), container.end());
                grown += container.size();
            }
            const uint32_t length = readU32(group.data() + at + 4);
            group.insert(group.begin() + long(at + 8 + length), entries.begin(), entries.end());
            setU16(group.data() + at, uint16_t((head.entries.size() + store.size()) << 4 | 0xF));
            setU32(group.data() + at + 4, length + uint32_t(entries.size()));
            setU32(group.data() + 4, readU32(group.data() + 4) + uint32_t(grown));
        }
    }
    if (!drawn && book.mergedDrawingGroup.empty())
        return WriteError::None;
    if (intoSource)
        putDrawingGroup(group, book.drawingGroupRecords);
    else
        putDrawingGroup(group, book.ownDrawingGroup);
    return WriteError::None;
}

OwnShapes ownShapes(const ResolvedSheet &sheet)
{
    OwnShapes own;
    if (sheet.ownDrawing == 0)
        return own;
    std::vector<uint8_t> &out = own.shapes;
    const auto &pictures = sheet.sheet->pictures();
    const auto &notes = sheet.sheet->notes();
    // Each shape's container up to its client data, and the records that follow it.
    struct Shape {
        std::vector<uint8_t> art;
        std::vector<uint8_t> after;
    };
    std::vector<Shape> shapes(pictures.size() + notes.size());
    uint16_t objectId = sheet.lastObject;
    auto putObject = [&objectId](std::vector<uint8_t> &out, uint16_t kind, uint16_t flags) {
        putU16(out, 0x15); // common data
        putU16(out, 18);
        putU16(out, kind);
        putU16(out, ++objectId);
        putU16(out, flags);
        out.insert(out.end(), 12, 0);
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        const WriterSheet::Picture &picture = pictures[i];
        std::vector<uint8_t> body;
        artHeader(body, 2, Art::PictureFrame, Art::Fsp, 8);
        putU32(body, sheet.shapeIds[i]);
        putU32(body, 0x0A00); // has an anchor and a shape type
        artOptions(body, {{0x4104, sheet.blips[i]}, {0x03BF, 0x00080000}}); // its blip; printed
        artAnchor(body, 0, picture.firstColumn, picture.firstRow, picture.lastColumn + 1, picture.lastRow + 1);
        artHeader(body, 0, 0, Art::ClientData, 0);
        Shape &shape = shapes[i];
        artHeader(shape.art, 0xF, 0, Art::SpContainer, uint32_t(body.size()));
        shape.art.insert(shape.art.end(), body.begin(), body.end());
        const size_t at = beginRecord(shape.after, Id::Obj);
        putObject(shape.after, 8, 0x6011); // a picture: locked, printed
        putU16(shape.after, 0x07);         // its clipboard format: neither metafile nor bitmap
        putU16(shape.after, 2);
        putU16(shape.after, 0xFFFF);
        putU16(shape.after, 0x08); // picture options
        putU16(shape.after, 2);
        putU16(shape.after, 0x0001);
        putU32(shape.after, 0); // end
        endRecord(shape.after, at);
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const WriterSheet::Note &note = notes[i];
        std::vector<uint8_t> body;
        artHeader(body, 2, Art::TextBox, Art::Fsp, 8);
        putU32(body, sheet.shapeIds[pictures.size() + i]);
        putU32(body, 0x0A00);
        // Text id, fitted text, the notes' pale yellow fill, a shadow; hidden unless shown.
        artOptions(body, {{0x0080, 0},
                          {0x00BF, 0x00080008},
                          {0x0181, 0x08000050},
                          {0x0183, 0x08000050},
                          {0x01BF, 0x00100010},
                          {0x023F, 0x00030003},
                          {0x03BF, note.shown ? 0x00020000u : 0x00020002u}});
        // The box right of the cell, a little above it, as the suites place a new note.
        artAnchor(body, 0x0003, std::min<uint32_t>(note.column + 1, WriteLimit::Columns - 1), note.row > 0 ? note.row - 1 : 0,
                  note.column + 3, note.row + 4);
        artHeader(body, 0, 0, Art::ClientData, 0);
        Shape &shape = shapes[pictures.size() + i];
        artHeader(shape.art, 0xF, 0, Art::SpContainer, uint32_t(body.size() + 8)); // with its text box below
        shape.art.insert(shape.art.end(), body.begin(), body.end());
        size_t at = beginRecord(shape.after, Id::Obj);
        putObject(shape.after, 0x19, 0x4011); // a note: locked, printed
        putU16(shape.after, 0x0D);            // note data: an identifier, not shared
        putU16(shape.after, 22);
        uint8_t id[16];
        std::vector<uint8_t> seed(note.text.begin(), note.text.end());
        seed.push_back(uint8_t(objectId));
        seed.push_back(uint8_t(objectId >> 8));
        blipId(seed, id);
        shape.after.insert(shape.after.end(), id, id + 16);
        putU16(shape.after, 0);
        putU32(shape.after, 0);
        putU32(shape.after, 0); // end
        endRecord(shape.after, at);
        at = beginRecord(shape.after, Id::Drawing);
        artHeader(shape.after, 0, 0, Art::ClientTextbox, 0);
        endRecord(shape.after, at);
        Utf16 text;
        std::string lines;
        for (size_t c = 0; c < note.text.size(); ++c) { // the format's line ends are single line feeds
            if (!(note.text[c] == '\r' && c + 1 < note.text.size() && note.text[c + 1] == '\n'))
                lines += note.text[c] == '\r' ? '\n' : note.text[c];
        }
        toUtf16(lines, text);
        putNoteText(shape.after, text);
    }

    size_t shapeBytes = 0;
    for (const Shape &shape : shapes)
        shapeBytes += shape.art.size();
    const size_t noteBoxes = notes.size() * 8;
    own.artBytes = uint32_t(shapeBytes + noteBoxes);
    own.count = uint32_t(shapes.size());
    // A drawing of their own begins with its container, the drawing's FDG, the container of its shapes and the
    // group shape that holds them.
    std::vector<uint8_t> first;
    if (!sheet.intoSource) {
        const uint32_t groupShape = 8 + 8 + 16 + 8 + 8; // its container, group bounds and shape
        artHeader(first, 0xF, 0, Art::DgContainer, uint32_t(8 + 8 + 8 + groupShape + shapeBytes + noteBoxes));
        artHeader(first, 0, uint16_t(sheet.ownDrawing), Art::Fdg, 8);
        putU32(first, uint32_t(1 + sheet.shapeIds.size()));
        putU32(first, std::max(sheet.groupShape, sheet.shapeIds.back()));
        artHeader(first, 0xF, 0, Art::SpgrContainer, uint32_t(groupShape + shapeBytes + noteBoxes));
        artHeader(first, 0xF, 0, Art::SpContainer, groupShape - 8);
        artHeader(first, 1, 0, Art::Fspgr, 16);
        first.insert(first.end(), 16, 0);
        artHeader(first, 2, 0, Art::Fsp, 8);
        putU32(first, sheet.groupShape);
        putU32(first, 0x0005); // the group that holds the sheet's shapes
    }
    out.reserve(first.size() + shapeBytes + noteBoxes + shapes.size() * 64);
    for (size_t i = 0; i < shapes.size(); ++i) {
        std::vector<uint8_t> art = i == 0 ? first : std::vector<uint8_t>();
        art.insert(art.end(), shapes[i].art.begin(), shapes[i].art.end());
        putContinued(out, Id::Drawing, art);
        out.insert(out.end(), shapes[i].after.begin(), shapes[i].after.end());
    }
    uint16_t noteObject = uint16_t(sheet.lastObject + pictures.size());
    for (const WriterSheet::Note &note : notes) {
        const size_t at = beginRecord(own.notes, Id::Note);
        putU16(own.notes, uint16_t(note.row));
        putU16(own.notes, uint16_t(note.column));
        putU16(own.notes, note.shown ? 0x0002 : 0);
        putU16(own.notes, ++noteObject);
        Utf16 author;
        toUtf16(note.author, author);
        putUnicodeString(own.notes, author, false);
        putU8(own.notes, 0);
        endRecord(own.notes, at);
    }
    return own;
}

void writeDrawing(const ResolvedSheet &sheet, std::vector<uint8_t> &out)
{
    const OwnShapes own = ownShapes(sheet);
    out.insert(out.end(), own.shapes.begin(), own.shapes.end());
    out.insert(out.end(), own.notes.begin(), own.notes.end());
}

} // namespace Xls
