// The objects of a sheet's drawing: pictures with their images from the workbook's picture store, notes with their
// texts and authors, and what else the drawing holds (charts, text boxes, shapes, OLE objects, controls).
//
// A sheet's MSODRAWING records together make one OfficeArt drawing; each shape in it that carries client data has
// one OBJ record, in the same order. A note's or text box's text is in the TXO after its OBJ; a NOTE names the OBJ
// of its box by id. Older writers (xlwt) put a picture's anchor into the OBJ itself and its bitmap into IMDATA.
#include "bytes.h"
#include "records.h"
#include "workbookdata.h"

#include <algorithm>

#include <zlib.h>

namespace Xls {

namespace {

constexpr uint16_t FtEnd = 0x00, FtPictFmla = 0x09, FtCmo = 0x15, FtLbsData = 0x13;

// One OfficeArt record header.
struct ArtHeader {
    uint16_t version = 0;
    uint16_t instance = 0;
    uint16_t type = 0;
    uint32_t length = 0;
};

bool readArtHeader(const std::vector<uint8_t> &bytes, size_t at, ArtHeader &header)
{
    if (at + 8 > bytes.size())
        return false;
    const uint16_t verInstance = readU16(bytes.data() + at);
    header.version = verInstance & 0x0F;
    header.instance = verInstance >> 4;
    header.type = readU16(bytes.data() + at + 2);
    header.length = readU32(bytes.data() + at + 4);
    return true;
}

// A shape of the drawing that has client data (an OBJ record).
struct Shape {
    uint16_t type = 0;
    uint32_t blip = 0; // 1-based index into the picture store; 0 for none
    bool group = false;
    bool anchored = false;
    bool child = false; // anchored by its group
    uint16_t anchor[8] = {};
};

// The shapes in drawing order. Container lengths are not relied on (writers state them loosely): containers are
// stepped into, atoms skipped by their lengths.
std::vector<Shape> shapesOf(const std::vector<uint8_t> &drawing)
{
    std::vector<Shape> shapes;
    Shape current;
    bool open = false, withData = false;
    bool groupAnchored = false;
    uint16_t groupAnchor[8] = {};
    auto finish = [&] {
        if (open && current.group && current.anchored) { // a group's anchor holds for its children
            std::copy(current.anchor, current.anchor + 8, groupAnchor);
            groupAnchored = true;
        }
        if (open && withData) {
            if (!current.anchored && groupAnchored) {
                std::copy(groupAnchor, groupAnchor + 8, current.anchor);
                current.anchored = true;
                current.child = true;
            }
            shapes.push_back(current);
        }
        open = withData = false;
        current = Shape();
    };
    size_t at = 0;
    ArtHeader header;
    while (readArtHeader(drawing, at, header)) {
        const size_t body = at + 8;
        if (header.version == 0x0F) {
            if (header.type == 0xF004) { // a shape
                finish();
                open = true;
            }
            at = body;
            continue;
        }
        const size_t end = body + header.length;
        if (end > drawing.size() || end < body)
            break;
        const uint8_t *data = drawing.data() + body;
        switch (header.type) {
        case 0xF00A: // FSP: the shape's type and flags
            current.type = header.instance;
            current.group = header.length >= 8 && (readU32(data + 4) & 0x01);
            break;
        case 0xF00B: // its properties
            for (size_t i = 0; i < header.instance && 6 * (i + 1) <= header.length; ++i) {
                const uint16_t id = readU16(data + 6 * i) & 0x3FFF;
                if (id == 0x0104) // pib
                    current.blip = readU32(data + 6 * i + 2);
            }
            break;
        case 0xF010: // its client anchor
            if (header.length >= 18) {
                for (int i = 0; i < 8; ++i)
                    current.anchor[i] = readU16(data + 2 + 2 * i);
                current.anchored = true;
            }
            break;
        case 0xF011: withData = true; break;
        default: break;
        }
        at = end;
    }
    finish();
    return shapes;
}

// The picture store: the entries of the BStore container in the drawing group, each the place of its picture's
// record (or none).
struct Blip {
    uint16_t type = 0;
    uint16_t instance = 0;
    size_t body = 0;
    size_t length = 0;
};

std::vector<Blip> blipsOf(const std::vector<uint8_t> &group)
{
    std::vector<Blip> blips;
    size_t at = 0;
    ArtHeader header;
    while (readArtHeader(group, at, header)) {
        const size_t body = at + 8;
        if (header.version == 0x0F) {
            at = body;
            continue;
        }
        const size_t end = body + header.length;
        if (end > group.size() || end < body)
            break;
        if (header.type == 0xF007) { // an entry: 36 bytes, its name, then its picture's record
            Blip blip;
            if (header.length >= 36) {
                const size_t nameSize = group[body + 33];
                ArtHeader picture;
                const size_t pictureAt = body + 36 + nameSize;
                if (pictureAt < end && readArtHeader(group, pictureAt, picture) && pictureAt + 8 + picture.length <= end) {
                    blip.type = picture.type;
                    blip.instance = picture.instance;
                    blip.body = pictureAt + 8;
                    blip.length = picture.length;
                }
            }
            blips.push_back(blip);
        }
        at = end;
    }
    return blips;
}

void putU16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putU32(std::vector<uint8_t> &out, uint32_t value)
{
    putU16(out, uint16_t(value));
    putU16(out, uint16_t(value >> 16));
}

// A device-independent bitmap as a .bmp file. A 24-bit bitmap with the short (core) header gets the usual
// 40-byte header at 96 dpi, as drawing programs write it.
std::vector<uint8_t> bmpOf(const uint8_t *dib, size_t size)
{
    std::vector<uint8_t> out;
    if (size < 12)
        return out;
    const uint32_t headerSize = readU32(dib);
    if (headerSize == 12) {
        const uint16_t width = readU16(dib + 4), height = readU16(dib + 6), bits = readU16(dib + 10);
        if (bits == 24) {
            const size_t pixels = size - 12;
            out.reserve(54 + pixels);
            out.push_back('B');
            out.push_back('M');
            putU32(out, uint32_t(54 + pixels));
            putU32(out, 0);
            putU32(out, 54);
            putU32(out, 40);
            putU32(out, width);
            putU32(out, height);
            putU16(out, 1);
            putU16(out, 24);
            putU32(out, 0);
            putU32(out, uint32_t(pixels));
            putU32(out, 3780);
            putU32(out, 3780);
            putU32(out, 0);
            putU32(out, 0);
            out.insert(out.end(), dib + 12, dib + size);
            return out;
        }
    }
    if (headerSize < 12 || headerSize > size)
        return out;
    size_t colors = 0;
    if (headerSize == 12) {
        const uint16_t bits = readU16(dib + 10);
        colors = bits <= 8 ? (size_t(1) << bits) * 3 : 0;
    } else if (headerSize >= 40) {
        const uint16_t bits = readU16(dib + 14);
        const uint32_t compression = readU32(dib + 16);
        const uint32_t used = readU32(dib + 32);
        colors = size_t(used ? used : bits <= 8 ? (1u << bits) : 0) * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            colors += compression == 3 ? 12 : 16;
    }
    const uint32_t offset = uint32_t(14 + headerSize + colors);
    out.push_back('B');
    out.push_back('M');
    putU32(out, uint32_t(14 + size));
    putU32(out, 0);
    putU32(out, offset);
    out.insert(out.end(), dib, dib + size);
    return out;
}

// Inflates `size` bytes of a zlib stream into exactly `expected` bytes; empty when they do not give that.
std::vector<uint8_t> inflated(const uint8_t *data, size_t size, size_t expected)
{
    // A metafile is small; a size beyond any real one is a damaged header, not a reason to allocate.
    constexpr size_t largest = size_t(64) << 20;
    if (expected == 0 || expected > largest || size > largest)
        return {};
    std::vector<uint8_t> out(expected);
    uLongf length = uLongf(expected);
    if (uncompress(out.data(), &length, data, uLong(size)) != Z_OK || length != expected)
        return {};
    return out;
}

// A Windows metafile as a file: the store keeps it without its placeable header, which programs reading the file
// need for its size. The header's box is the picture's bounds in the metafile's units, its units per inch what
// makes that box as large as the picture's size (in EMUs).
std::vector<uint8_t> wmfFileOf(std::vector<uint8_t> metafile, const int32_t bounds[4], int32_t widthEmu)
{
    constexpr uint32_t placeableKey = 0x9AC6CDD7;
    if (metafile.size() >= 4 && readU32(metafile.data()) == placeableKey)
        return metafile;
    const auto clamp16 = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
    const int16_t box[4] = {clamp16(bounds[0]), clamp16(bounds[1]), clamp16(bounds[2]), clamp16(bounds[3])};
    const int32_t wide = int32_t(box[2]) - int32_t(box[0]);
    int64_t inch = 1440;
    if (wide > 0 && widthEmu > 0)
        inch = std::clamp<int64_t>(int64_t(wide) * 914400 / widthEmu, 1, 65535);
    std::vector<uint8_t> out;
    putU32(out, placeableKey);
    putU16(out, 0);
    for (const int16_t v : box)
        putU16(out, uint16_t(v));
    putU16(out, uint16_t(inch));
    putU32(out, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < out.size(); i += 2)
        checksum ^= readU16(out.data() + i);
    putU16(out, checksum);
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

// A metafile entry (EMF or WMF): its ids, a 34-byte header (its size unpacked, bounds, size in EMUs, size stored,
// whether deflated), then the metafile, deflated or as it is.
bool metafileOf(const std::vector<uint8_t> &group, const Blip &blip, Picture &picture)
{
    const bool emf = blip.type == 0xF01A;
    const size_t ids = 16 * (1 + (blip.instance & 1));
    if (blip.length < ids + 34)
        return false;
    const uint8_t *header = group.data() + blip.body + ids;
    const uint32_t unpacked = readU32(header);
    const int32_t bounds[4] = {int32_t(readU32(header + 4)), int32_t(readU32(header + 8)),
                               int32_t(readU32(header + 12)), int32_t(readU32(header + 16))};
    const int32_t widthEmu = int32_t(readU32(header + 20));
    const size_t stored = std::min<size_t>(readU32(header + 28), blip.length - ids - 34);
    const uint8_t compression = header[32];
    const uint8_t *data = header + 34;
    std::vector<uint8_t> metafile = compression == 0x00 ? inflated(data, stored, unpacked)
        : compression == 0xFE                          ? std::vector<uint8_t>(data, data + stored)
                                                       : std::vector<uint8_t>();
    if (metafile.empty())
        return false;
    if (emf) {
        // An enhanced metafile starts with its header record, signed " EMF".
        if (metafile.size() < 44 || readU32(metafile.data()) != 1 || readU32(metafile.data() + 40) != 0x464D4520)
            return false;
        picture.format = "emf";
        picture.bytes = std::move(metafile);
    } else {
        picture.format = "wmf";
        picture.bytes = wmfFileOf(std::move(metafile), bounds, widthEmu);
    }
    return true;
}

// The picture of a store entry as a file: PNG, JPEG, bitmaps and metafiles (EMF, WMF); false for other formats.
bool pictureOf(const std::vector<uint8_t> &group, const Blip &blip, Picture &picture)
{
    if (blip.length > 0 && (blip.type == 0xF01A || blip.type == 0xF01B))
        return metafileOf(group, blip, picture);
    const char *format = blip.type == 0xF01E ? "png"
        : blip.type == 0xF01D || blip.type == 0xF02A ? "jpeg"
        : blip.type == 0xF01F ? "bmp"
                              : nullptr;
    if (!format || blip.length == 0)
        return false;
    const size_t skipped = 16 * (1 + (blip.instance & 1)) + 1; // its ids and a tag byte
    if (blip.length <= skipped)
        return false;
    const uint8_t *data = group.data() + blip.body + skipped;
    const size_t size = blip.length - skipped;
    picture.format = format;
    picture.bytes = blip.type == 0xF01F ? bmpOf(data, size) : std::vector<uint8_t>(data, data + size);
    return !picture.bytes.empty();
}

ObjectKind kindOf(uint16_t type)
{
    switch (type) {
    case 0x05: return ObjectKind::Chart;
    case 0x06: return ObjectKind::TextBox;
    case 0x08: return ObjectKind::Picture;
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x14: return ObjectKind::Control;
    default: return ObjectKind::Shape;
    }
}

void setCorners(const uint16_t anchor[8], ObjectCorner &from, ObjectCorner &to)
{
    from = {anchor[0], anchor[1], anchor[2], anchor[3]};
    to = {anchor[4], anchor[5], anchor[6], anchor[7]};
}

// "$D$2" of a 0-based cell.
std::string absoluteCell(uint16_t row, uint16_t column)
{
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return "$" + letters + "$" + std::to_string(row + 1);
}

// The cells of a chart link's formula: one 3-D reference or area into a sheet of this workbook; false for
// anything else (several areas, other workbooks, damaged tokens).
bool chartReferenceOf(const WorkbookData &book, const uint8_t *tokens, size_t size, ChartReference &reference)
{
    if (size < 7)
        return false;
    const uint8_t ptg = (tokens[0] & 0x1F) | 0x20;
    const bool area = ptg == 0x3B;
    if ((ptg != 0x3A && ptg != 0x3B) || size < size_t(area ? 11 : 7))
        return false;
    const uint16_t index = readU16(tokens + 1);
    if (index >= book.externSheets.size())
        return false;
    const WorkbookData::ExternSheet &entry = book.externSheets[index];
    if (entry.supBook >= book.supBooks.size() || book.supBooks[entry.supBook].kind != WorkbookData::SupBook::Self
        || entry.firstTab != entry.lastTab || entry.firstTab >= book.tabNames.size())
        return false;
    reference.sheet = book.tabNames[entry.firstTab];
    if (area) {
        const uint16_t firstRow = readU16(tokens + 3), lastRow = readU16(tokens + 5);
        const uint16_t firstColumn = readU16(tokens + 7) & 0x3FFF, lastColumn = readU16(tokens + 9) & 0x3FFF;
        reference.cells = absoluteCell(firstRow, firstColumn) + ":" + absoluteCell(lastRow, lastColumn);
    } else {
        reference.cells = absoluteCell(readU16(tokens + 3), readU16(tokens + 5) & 0x3FFF);
    }
    return true;
}

// The text of a SERIESTEXT record, as UTF-8.
std::string seriesText(const std::vector<uint8_t> &data)
{
    if (data.size() < 4)
        return std::string();
    RecordReader reader(RecordView{0x100D, data.data() + 2, uint16_t(data.size() - 2)});
    std::string text;
    reader.shortUnicodeString(text);
    return reader.failed() ? std::string() : text;
}

// A chart of the common kinds from its substream: columns and bars, lines, pies and doughnuts, areas, scatter
// and radar charts, one kind or a combination of two, on one pair of axes or two. False for other kinds (3-D,
// surface, bubble, pie of pie) and for series the workbook's cells do not hold. Trend lines and error bars, which
// the format keeps as series of their own, are left out.
bool chartOf(const WorkbookData &book, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &records,
             Chart &chart)
{
    enum Block { Other, Series, Text, SecondaryAxes };
    std::vector<Block> open;
    Block next = Other;
    std::string text;
    uint16_t link = 0;
    // The chart groups by their drawing order (CHARTFORMAT), each with its kind once its kind record came.
    struct Found {
        int order = 0;
        bool kind = false;
        Chart::Group group;
    };
    std::vector<Found> groups;
    bool secondaryAxes = false; // the axes the groups read now (AXISPARENT)
    std::vector<int> seriesOrder; // the drawing order of each series' group (SERTOCRT)
    std::vector<bool> derived;    // a trend line or error bars of another series (SERPARENT)
    std::vector<bool> noMarkers;  // the series' own points show no markers
    std::vector<bool> unreadable; // its values or categories read what the workbook's cells do not hold
    bool seriesFormat = false;    // the last DATAFORMAT in a series is the whole series'
    bool failed = false;
    const auto inBlock = [&open](Block block) { return std::find(open.begin(), open.end(), block) != open.end(); };
    const auto kindOf = [&](Chart::Kind kind) -> Chart::Group * {
        if (groups.empty()) // a writer that leaves out the one chart group's CHARTFORMAT
            groups.push_back(Found{});
        if (groups.back().kind) {
            failed = true; // a kind record outside a chart group of its own
            return nullptr;
        }
        groups.back().kind = true;
        groups.back().group.kind = kind;
        return &groups.back().group;
    };
    for (const auto &[id, data] : records) {
        const uint8_t *d = data.data();
        const size_t size = data.size();
        const bool inSeries = inBlock(Series);
        switch (id) {
        case 0x1033: open.push_back(next); next = Other; break; // BEGIN
        case 0x1034: // END
            if (!open.empty()) {
                if (open.back() == Text && !text.empty()) {
                    if (link == 1)
                        chart.title = text;
                    else if (link == 2)
                        (inBlock(SecondaryAxes) ? chart.secondaryValueAxisTitle : chart.valueAxisTitle) = text;
                    else if (link == 3 && !inBlock(SecondaryAxes))
                        chart.categoryAxisTitle = text;
                }
                if (open.back() == Text)
                    text.clear();
                open.pop_back();
            }
            next = Other;
            break;
        case 0x1003: // SERIES
            chart.series.emplace_back();
            seriesOrder.push_back(0);
            derived.push_back(false);
            noMarkers.push_back(false);
            unreadable.push_back(false);
            next = Series;
            break;
        case 0x1025: next = Text; link = 0; text.clear(); break; // TEXT
        case 0x1027: if (size >= 2) link = readU16(d); break; // OBJECTLINK
        case 0x100D: // SERIESTEXT: a series' own name, or a title's text
            if (!open.empty() && open.back() == Text)
                text = seriesText(data);
            else if (inSeries && !chart.series.empty())
                chart.series.back().name = seriesText(data);
            break;
        case 0x1051: { // BRAI: a link to cells
            if (!inSeries || chart.series.empty() || size < 8 || d[1] != 2)
                break;
            const uint16_t tokens = readU16(d + 6);
            ChartReference reference;
            if (8 + size_t(tokens) > size || !chartReferenceOf(book, d + 8, tokens, reference)) {
                if (d[0] == 1 || d[0] == 2)
                    unreadable.back() = true;
                break;
            }
            ChartSeries &series = chart.series.back();
            (d[0] == 0 ? series.nameCell : d[0] == 1 ? series.values : d[0] == 2 ? series.categories : reference) = reference;
            break;
        }
        case 0x104A: // SERPARENT: this series is a trend line or the error bars of another
            if (inSeries && !derived.empty())
                derived.back() = true;
            break;
        case 0x1045: // SERTOCRT: the chart group of a series
            if (inSeries && size >= 2 && !seriesOrder.empty())
                seriesOrder.back() = readU16(d);
            break;
        case 0x1006: // DATAFORMAT: the format of a series (all its points) or of one point
            seriesFormat = inSeries && size >= 2 && readU16(d) == 0xFFFF;
            break;
        case 0x1009: // MARKERFORMAT: the marker of a series' points; none is marker 0 set by hand
            if (inSeries && seriesFormat && size >= 12 && !noMarkers.empty())
                noMarkers.back() = readU16(d + 8) == 0 && !(readU16(d + 10) & 1);
            break;
        case 0x1041: // AXISPARENT: the axes of the chart groups that follow; 1 is the second pair
            secondaryAxes = size >= 2 && readU16(d) == 1;
            next = secondaryAxes ? SecondaryAxes : Other;
            break;
        case 0x1014: { // CHARTFORMAT: a chart group, by its drawing order
            Found found;
            found.order = size >= 20 ? readU16(d + 18) : int(groups.size());
            found.group.secondary = secondaryAxes;
            groups.push_back(found);
            break;
        }
        case 0x1017: // BAR
            if (Chart::Group *group = kindOf(Chart::Kind::Column); group && size >= 6) {
                const uint16_t flags = readU16(d + 4);
                group->kind = flags & 1 ? Chart::Kind::Bar : Chart::Kind::Column;
                group->grouping = flags & 4 ? Chart::Grouping::Percent : flags & 2 ? Chart::Grouping::Stacked : Chart::Grouping::Standard;
            }
            break;
        case 0x1018: // LINE
        case 0x101A: // AREA
            if (Chart::Group *group = kindOf(id == 0x1018 ? Chart::Kind::Line : Chart::Kind::Area); group && size >= 2) {
                const uint16_t flags = readU16(d);
                group->grouping = flags & 2 ? Chart::Grouping::Percent : flags & 1 ? Chart::Grouping::Stacked : Chart::Grouping::Standard;
            }
            break;
        case 0x1019: // PIE; a hole makes it a doughnut
            if (Chart::Group *group = kindOf(Chart::Kind::Pie); group && size >= 4 && readU16(d + 2) != 0) {
                group->kind = Chart::Kind::Doughnut;
                group->holeSize = std::clamp(int(readU16(d + 2)), 10, 90);
            }
            break;
        case 0x101B: // SCATTER; bubbles are another kind
            kindOf(Chart::Kind::Scatter);
            if (size >= 6 && (readU16(d + 4) & 1))
                failed = true;
            break;
        case 0x103E: // RADAR
        case 0x1040: // RADARAREA
            kindOf(id == 0x103E ? Chart::Kind::Radar : Chart::Kind::FilledRadar);
            break;
        case 0x1015: // LEGEND
            chart.legend = true;
            if (size >= 17) {
                const uint8_t where = d[16];
                chart.legendPosition = where == 0 ? 'b' : where == 2 ? 't' : where == 4 ? 'l' : 'r';
            }
            break;
        case 0x103A: // CHART3D
        case 0x1035: // BOPPOP
        case 0x103F: // SURF
            failed = true;
            break;
        default: break;
        }
        if (failed)
            return false;
    }
    if (groups.empty() || groups.size() > 2
        || std::any_of(groups.begin(), groups.end(), [](const Found &found) { return !found.kind; }))
        return false;
    std::stable_sort(groups.begin(), groups.end(), [](const Found &a, const Found &b) { return a.order < b.order; });
    // The series drawn, each with its group; the lines of a group show markers unless every series hides them.
    std::vector<ChartSeries> drawn;
    std::vector<bool> marked(groups.size(), false);
    for (size_t k = 0; k < chart.series.size(); ++k) {
        if (derived[k])
            continue;
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const Found &found) { return found.order == seriesOrder[k]; });
        if (group == groups.end() || unreadable[k] || chart.series[k].values.empty())
            return false;
        ChartSeries series = std::move(chart.series[k]);
        series.group = int(group - groups.begin());
        marked[size_t(series.group)] = marked[size_t(series.group)] || !noMarkers[k];
        drawn.push_back(std::move(series));
    }
    if (drawn.empty())
        return false;
    chart.series = std::move(drawn);
    chart.groups.clear();
    for (size_t g = 0; g < groups.size(); ++g) {
        Chart::Group group = groups[g].group;
        group.markers = (group.kind == Chart::Kind::Line || group.kind == Chart::Kind::Radar) && marked[g];
        chart.groups.push_back(group);
    }
    // A group no series is drawn by is left out.
    for (size_t g = chart.groups.size(); g-- > 0;) {
        if (std::none_of(chart.series.begin(), chart.series.end(), [&](const ChartSeries &series) { return series.group == int(g); })) {
            chart.groups.erase(chart.groups.begin() + long(g));
            for (ChartSeries &series : chart.series)
                series.group -= series.group > int(g) ? 1 : 0;
        }
    }
    // Pies and doughnuts have no axes: they do not combine with other kinds.
    if (chart.groups.size() > 1
        && std::any_of(chart.groups.begin(), chart.groups.end(), [](const Chart::Group &group) {
               return group.kind == Chart::Kind::Pie || group.kind == Chart::Kind::Doughnut;
           }))
        return false;
    chart.kind = chart.groups.front().kind;
    chart.grouping = chart.groups.front().grouping;
    return true;
}

} // namespace

bool decodeChartSheet(const WorkbookData &book, uint32_t position, Chart &chart)
{
    constexpr uint16_t chartSubstream = 0x0020;
    RecordWalker walker(book.stream.data, book.stream.size, position);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.id != Record::Bof || record.size < 4
        || readU16(record.data + 2) != chartSubstream)
        return false;
    // The chart's records up to its EOF; those of anything embedded in it (its own BOF ... EOF) are not its own.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
    int nesting = 0;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (record.id == Record::Bof) {
            ++nesting;
        } else if (record.id == Record::Eof) {
            if (nesting-- == 0)
                return chartOf(book, records, chart);
        } else if (nesting == 0) {
            records.push_back({record.id, std::vector<uint8_t>(record.data, record.data + record.size)});
        }
    }
    return false; // cut off before its end
}

bool keepDrawingRecord(WorksheetData &sheet, const RecordView &record, RecordWalker &walker)
{
    const uint8_t *d = record.data;
    switch (record.id) {
    case Record::MsoDrawing: {
        std::vector<RecordView> segments{record};
        walker.takeContinues(segments);
        for (const RecordView &segment : segments)
            sheet.drawing.insert(sheet.drawing.end(), segment.data, segment.data + segment.size);
        return true;
    }
    case Record::Obj: {
        WorksheetData::ObjRecord obj;
        if (record.size >= 8 && readU16(d) == FtCmo) {
            obj.type = readU16(d + 4);
            obj.id = readU16(d + 6);
            size_t at = 4 + size_t(readU16(d + 2));
            while (at + 4 <= record.size) {
                const uint16_t ft = readU16(d + at), cb = readU16(d + at + 2);
                if (ft == FtEnd || ft == FtLbsData)
                    break;
                if (ft == FtPictFmla)
                    obj.linked = true;
                at += 4 + size_t(cb);
            }
        } else if (record.size >= 30) { // cObj, then type, id, flags and the anchor
            obj.older = true;
            obj.type = readU16(d + 4);
            obj.id = readU16(d + 6);
            for (int i = 0; i < 8; ++i)
                obj.anchor[i] = readU16(d + 10 + 2 * i);
        } else {
            return true;
        }
        sheet.objRecords.push_back(std::move(obj));
        return true;
    }
    case Record::ImData: {
        std::vector<RecordView> segments{record};
        walker.takeContinues(segments);
        if (sheet.objRecords.empty() || !sheet.objRecords.back().older || record.size < 8 || readU16(d) != 0x09)
            return true;
        std::vector<uint8_t> &image = sheet.objRecords.back().image;
        for (const RecordView &segment : segments)
            image.insert(image.end(), segment.data, segment.data + segment.size);
        image.erase(image.begin(), image.begin() + 8);
        return true;
    }
    case Record::Txo: {
        std::vector<RecordView> segments;
        walker.takeContinues(segments);
        if (sheet.objRecords.empty() || record.size < 12 || segments.empty())
            return true;
        const uint16_t characters = readU16(d + 10);
        RecordReader reader(segments);
        std::string text;
        if (characters > 0)
            reader.unicodeCharacters(characters, text);
        if (!reader.failed())
            sheet.objRecords.back().text = std::move(text);
        return true;
    }
    case Record::Note: {
        if (record.size < 8)
            return true;
        WorksheetData::NoteRecord note;
        note.row = readU16(d);
        note.column = readU16(d + 2);
        note.shown = readU16(d + 4) & 0x02;
        note.id = readU16(d + 6);
        if (record.size >= 11) {
            RecordReader reader(RecordView{record.id, d + 8, uint16_t(record.size - 8)});
            std::string author;
            reader.unicodeString(author);
            if (!reader.failed())
                note.author = std::move(author);
        }
        sheet.noteRecords.push_back(std::move(note));
        return true;
    }
    default: return false;
    }
}

SheetObjects decodeObjects(const WorkbookData &book, const WorksheetData &sheet)
{
    SheetObjects objects;
    const std::vector<Shape> shapes = shapesOf(sheet.drawing);
    std::vector<Blip> blips;
    bool blipsRead = false;
    size_t shapeIndex = 0;
    for (const WorksheetData::ObjRecord &obj : sheet.objRecords) {
        ObjectCorner from, to;
        const Shape *shape = nullptr;
        if (obj.older) {
            setCorners(obj.anchor, from, to);
        } else {
            if (shapeIndex < shapes.size())
                shape = &shapes[shapeIndex];
            ++shapeIndex;
            if (shape && shape->anchored)
                setCorners(shape->anchor, from, to);
        }
        if (obj.type == 0x19 || obj.type == 0x00) // a note's box (the NOTE gives it), a group
            continue;
        const ObjectKind kind = kindOf(obj.type);
        DrawnObject drawn;
        drawn.id = obj.id;
        drawn.kind = obj.linked ? ObjectKind::OleObject : kind;
        drawn.anchored = obj.older || (shape && shape->anchored);
        drawn.from = from;
        drawn.to = to;
        drawn.grouped = shape && shape->child;
        objects.drawn.push_back(drawn);
        if (kind == ObjectKind::Picture && !obj.linked) {
            Picture picture;
            picture.id = obj.id;
            picture.from = from;
            picture.to = to;
            bool read = false;
            if (obj.older) {
                picture.format = "bmp";
                picture.bytes = bmpOf(obj.image.data(), obj.image.size());
                read = !picture.bytes.empty();
            } else if (shape && shape->blip > 0) {
                if (!blipsRead) {
                    blips = blipsOf(book.drawingGroup);
                    blipsRead = true;
                }
                read = shape->blip <= blips.size() && pictureOf(book.drawingGroup, blips[shape->blip - 1], picture);
            }
            if (read) {
                objects.pictures.push_back(std::move(picture));
                continue;
            }
        }
        if (kind == ObjectKind::Chart && !obj.chart.empty()) {
            Chart chart;
            chart.id = obj.id;
            chart.from = from;
            chart.to = to;
            if (chartOf(book, obj.chart, chart)) {
                objects.charts.push_back(std::move(chart));
                continue;
            }
        }
        OtherObject other;
        other.id = obj.id;
        other.kind = obj.linked ? ObjectKind::OleObject : kind;
        other.from = from;
        other.to = to;
        other.text = obj.text;
        objects.others.push_back(std::move(other));
    }
    for (const WorksheetData::NoteRecord &record : sheet.noteRecords) {
        Note note;
        note.id = record.id;
        note.row = record.row;
        note.column = record.column;
        note.shown = record.shown;
        note.author = record.author;
        for (const WorksheetData::ObjRecord &obj : sheet.objRecords) {
            if (obj.id == record.id && obj.type == 0x19) {
                note.text = obj.text;
                break;
            }
        }
        objects.notes.push_back(std::move(note));
    }
    return objects;
}

} // namespace Xls
