// The workbook globals: BOF, CODEPAGE, the workbook's protection, WINDOW1, DATEMODE, FONT, FORMAT, XF, STYLE, PALETTE, BOUNDSHEET,
// SST with EXTSST, EOF; and the palette, fonts and XFs the workbook's formats turn into.
#include "writerdata.h"

#include "bytes.h"
#include "bytewriter.h"
#include "records.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace Xls {

namespace {
namespace Id {
constexpr uint16_t Bof = 0x0809, Eof = 0x000A, CodePage = 0x0042, Window1 = 0x003D, DateMode = 0x0022;
constexpr uint16_t Font = 0x0031, Format = 0x041E, Xf = 0x00E0, Style = 0x0293, Palette = 0x0092;
constexpr uint16_t BoundSheet = 0x0085, Sst = 0x00FC, ExtSst = 0x00FF, Continue = 0x003C;
constexpr uint16_t SupBook = 0x01AE, ExternName = 0x0023, ExternSheet = 0x0017, Name = 0x0018;
constexpr uint16_t FilePass = 0x002F, FileSharing = 0x005B, RecalcId = 0x01C1;
} // namespace Id

constexpr uint16_t AutomaticFontColor = 0x7FFF;
constexpr uint16_t AutomaticLineColor = 64;
constexpr uint16_t NoFillWord = 64 | (65 << 7); // pattern colour: window text; background: window
constexpr uint16_t FirstCustomNumberFormat = 164;

std::vector<uint8_t> fontRecord(const CellFormat &format, uint16_t colorIndex)
{
    std::vector<uint8_t> out;
    putU16(out, format.fontHeight);
    // Bit 0 restates the weight's boldness: some readers look at it and not at the weight.
    putU16(out, uint16_t((format.bold ? 0x01 : 0) | (format.italic ? 0x02 : 0) | (format.strikeOut ? 0x08 : 0)));
    putU16(out, colorIndex);
    putU16(out, format.bold ? 700 : 400);
    putU16(out, 0); // no super- or subscript
    putU8(out, format.underline);
    putU8(out, 0); // family
    Utf16 name;
    toUtf16(format.fontName, name);
    if (name.size() > 255)
        name.resize(255);
    // Fonts with CJK names carry the GB 2312 character set, as the suites write them.
    const bool wide = std::any_of(name.begin(), name.end(), [](char16_t c) { return c >= 0x100; });
    putU8(out, wide ? 134 : 0);
    putU8(out, 0);
    putUnicodeString(out, name, true);
    return out;
}

// What makes two FONT records show the same font: height, italic, strike-out, colour, weight, underline and
// name; the family, the character set and the redundant bold bit do not count.
std::string fontKey(const std::vector<uint8_t> &font)
{
    if (font.size() < 16)
        return std::string(font.begin(), font.end());
    std::string key(reinterpret_cast<const char *>(font.data()), 2);
    key.push_back(char(font[2] & 0x3A));
    key.append(reinterpret_cast<const char *>(font.data() + 4), 4);
    key.push_back(char(font[10]));
    key.append(reinterpret_cast<const char *>(font.data() + 14), font.size() - 14);
    return key;
}

// The colours of the formats: exact through a palette of their own while they fit its 56 entries, else the
// nearest colour of the standard palette.
class PaletteBuilder {
public:
    void collect(const CellFormat &format)
    {
        add(format.fontColor);
        add(format.fillColor);
        if (format.fillColor != AutomaticColor && format.fillBackground != AutomaticColor)
            add(format.fillBackground);
        for (const BorderLine *line : {&format.left, &format.right, &format.top, &format.bottom}) {
            if (line->style != 0)
                add(line->color);
        }
    }

    void build(ResolvedBook &book)
    {
        const std::vector<uint32_t> &standard = book.source ? book.source->palette : defaultPalette();
        book.palette = standard;
        book.customPalette = book.source && book.source->customPalette;
        // A source's palette stays as it is: its fonts, charts and shapes name its colours by index.
        if (m_colors.size() <= standard.size() && !book.source) {
            std::vector<bool> taken(standard.size(), false);
            std::vector<uint32_t> missing;
            for (uint32_t color : m_colors) {
                auto at = std::find(standard.begin(), standard.end(), color);
                if (at == standard.end()) {
                    missing.push_back(color);
                    continue;
                }
                taken[size_t(at - standard.begin())] = true;
                m_index[color] = uint16_t(8 + (at - standard.begin()));
            }
            size_t slot = 0;
            for (uint32_t color : missing) {
                while (taken[slot])
                    ++slot;
                taken[slot] = true;
                book.palette[slot] = color;
                m_index[color] = uint16_t(8 + slot);
            }
            book.customPalette = !missing.empty();
            return;
        }
        for (uint32_t color : m_colors) {
            size_t best = 0;
            int64_t bestDistance = INT64_MAX;
            for (size_t i = 0; i < standard.size(); ++i) {
                const int64_t dr = int64_t(color >> 16 & 0xFF) - int64_t(standard[i] >> 16 & 0xFF);
                const int64_t dg = int64_t(color >> 8 & 0xFF) - int64_t(standard[i] >> 8 & 0xFF);
                const int64_t db = int64_t(color & 0xFF) - int64_t(standard[i] & 0xFF);
                const int64_t distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            m_index[color] = uint16_t(8 + best);
        }
    }

    uint16_t index(uint32_t color, uint16_t automatic) const
    {
        if (color == AutomaticColor)
            return automatic;
        auto at = m_index.find(color & 0xFFFFFF);
        return at == m_index.end() ? automatic : at->second;
    }

private:
    void add(uint32_t color)
    {
        if (color != AutomaticColor && m_seen.insert(color & 0xFFFFFF).second)
            m_colors.push_back(color & 0xFFFFFF);
    }
    std::vector<uint32_t> m_colors; // in order of first use
    std::unordered_set<uint32_t> m_seen;
    std::unordered_map<uint32_t, uint16_t> m_index;
};

std::vector<uint8_t> xfRecord(uint16_t font, uint16_t numberFormat, uint16_t typeAndParent, uint8_t alignment,
                              uint8_t rotation, uint8_t indent, uint8_t used, uint32_t lines, uint32_t colors,
                              uint16_t fill)
{
    std::vector<uint8_t> out;
    out.reserve(20);
    putU16(out, font);
    putU16(out, numberFormat);
    putU16(out, typeAndParent);
    putU8(out, alignment);
    putU8(out, rotation);
    putU8(out, indent);
    putU8(out, used);
    putU32(out, lines);
    putU32(out, colors);
    putU16(out, fill);
    return out;
}

void putRecord(std::vector<uint8_t> &out, uint16_t id, const std::vector<uint8_t> &payload)
{
    putU16(out, id);
    putU16(out, uint16_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// The shared strings, going on in CONTINUE records where one record is full. A string's length and flags never
// split; where its characters do, the CONTINUE record starts with the flags again. EXTSST indexes every
// `perBucket`-th string by its stream position.
void putSharedStrings(const ResolvedBook &book, std::vector<uint8_t> &out)
{
    const uint32_t count = uint32_t(book.sharedStringCount());
    const uint32_t perBucket = std::max<uint32_t>(8, (count + 127) / 128);
    std::vector<std::pair<uint32_t, uint16_t>> buckets;

    size_t record = beginRecord(out, Id::Sst);
    putU32(out, book.sharedStringUses);
    putU32(out, count);
    auto room = [&]() { return size_t(WriteLimit::RecordData) - (out.size() - (record + 2)); };
    auto nextRecord = [&]() {
        endRecord(out, record);
        record = beginRecord(out, Id::Continue);
    };
    for (uint32_t i = 0; i < count; ++i) {
        const std::u16string_view text = book.sharedString(i);
        const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x100; });
        const size_t unit = wide ? 2 : 1;
        if (room() < 3 + (text.empty() ? 0 : unit))
            nextRecord();
        if (i % perBucket == 0)
            buckets.emplace_back(uint32_t(out.size()), uint16_t(out.size() - (record - 2)));
        if (3 + text.size() * unit <= room()) { // the whole string in this record, in one step
            const size_t at = out.size();
            out.resize(at + 3 + text.size() * unit);
            uint8_t *p = out.data() + at;
            setU16(p, uint16_t(text.size()));
            p[2] = wide ? 1 : 0;
            p += 3;
            if (wide) {
                for (const char16_t c : text) {
                    setU16(p, uint16_t(c));
                    p += 2;
                }
            } else {
                for (const char16_t c : text)
                    *p++ = uint8_t(c);
            }
            continue;
        }
        putU16(out, uint16_t(text.size()));
        putU8(out, wide ? 1 : 0);
        size_t done = 0;
        while (done < text.size()) {
            if (room() < unit) {
                nextRecord();
                putU8(out, wide ? 1 : 0);
            }
            const size_t take = std::min(text.size() - done, room() / unit);
            for (size_t k = done; k < done + take; ++k) {
                if (wide)
                    putU16(out, uint16_t(text[k]));
                else
                    putU8(out, uint8_t(text[k]));
            }
            done += take;
        }
    }
    endRecord(out, record);

    const size_t extsst = beginRecord(out, Id::ExtSst);
    putU16(out, uint16_t(perBucket));
    for (const auto &[position, offset] : buckets) {
        putU32(out, position);
        putU16(out, offset);
        putU16(out, 0);
    }
    endRecord(out, extsst);
}

// The source's shared-string table as it lies, where the table written is the source's and nothing more: its
// SST record's counts written anew (the texts' uses), its strings and CONTINUE records handed over as a part of
// the source, its EXTSST (where it has one) with the positions moved to where the table now lies. False, with
// nothing written, when the table cannot be kept so (texts added, strings that did not all read or read otherwise
// than they lie).
bool putSourceSharedStrings(const ResolvedBook &book, std::vector<uint8_t> &out, StreamParts &parts)
{
    const SourceBook &source = *book.source;
    if (!book.sourceStrings || !book.sharedStrings.empty() || book.sourceStrings->stringsReplaced
        || source.sstAt == SIZE_MAX)
        return false;
    const uint8_t *stream = source.stream.data();
    const size_t size = source.stream.size();
    const size_t sst = source.sstAt;
    if (sst + 12 > size || readU16(stream + sst + 2) < 8 || readU32(stream + sst + 8) != book.sourceStrings->stringCount())
        return false;
    size_t end = sst + 4 + readU16(stream + sst + 2);
    while (end + 4 <= size && readU16(stream + end) == Id::Continue)
        end += 4 + size_t(readU16(stream + end + 2));
    // Its index of the table, where the file has one.
    const bool indexed = end + 4 <= size && readU16(stream + end) == Id::ExtSst;
    const size_t extSize = indexed ? readU16(stream + end + 2) : 0;
    if (indexed && (end + 4 + extSize > size || extSize < 2 || (extSize - 2) % 8 != 0))
        return false;
    const size_t now = parts.position(out);
    const size_t at = beginRecord(out, Id::Sst);
    putU32(out, book.sharedStringUses);
    putU32(out, readU32(stream + sst + 8));
    setU16(out.data() + at, readU16(stream + sst + 2));
    parts.hand(out.size(), stream + sst + 12, end - (sst + 12));
    if (indexed) {
        const size_t ext = out.size();
        out.insert(out.end(), stream + end, stream + end + 4 + extSize);
        for (size_t bucket = ext + 6; bucket + 8 <= out.size(); bucket += 8)
            setU32(out.data() + bucket, uint32_t(readU32(out.data() + bucket) - sst + now));
    }
    return true;
}

} // namespace

// The source's chart sheets, written among the workbook's sheets.
static size_t chartSheetCount(const ResolvedBook &book)
{
    if (!book.source)
        return 0;
    return size_t(std::count_if(book.tabOrder.begin(), book.tabOrder.end(), [](int entry) { return entry < 0; }));
}

// What formulas point at: this workbook (SUPBOOK 0), the add-in functions with their names (SUPBOOK 1), and the
// EXTERNSHEET entries 3-D references and add-in names use.
static void putReferences(const ResolvedBook &book, std::vector<uint8_t> &out)
{
    const FormulaReferences &references = book.references;
    if (references.externSheets.empty() && references.names.empty())
        return;
    // Names alone need no reference table where the file they are written back to had none (function names).
    if (!references.externSheets.empty() || !book.source || !book.source->supBooks.empty()) {
        size_t at = beginRecord(out, Id::SupBook);
        putU16(out, uint16_t(book.sheetNames.size() + chartSheetCount(book)));
        putU16(out, 0x0401);
        endRecord(out, at);
        if (book.addInSupBook) {
            at = beginRecord(out, Id::SupBook);
            putU16(out, 1);
            putU16(out, 0x3A01);
            endRecord(out, at);
            for (const std::string &name : references.addInNames) {
                Utf16 units;
                toUtf16(name, units);
                at = beginRecord(out, Id::ExternName);
                putU16(out, 0);
                putU32(out, 0);
                putUnicodeString(out, units, true);
                putU16(out, 2);
                putU8(out, 0x1C); // the name's own formula: #REF!
                putU8(out, 0x17);
                endRecord(out, at);
            }
        }
        // Other workbooks as the source names them; their SUPBOOKs follow this workbook's and the add-ins'.
        if (book.source)
            out.insert(out.end(), book.source->externalSupBooks.begin(), book.source->externalSupBooks.end());
        at = beginRecord(out, Id::ExternSheet);
        putU16(out, uint16_t(references.externSheets.size()));
        for (const auto &entry : references.externSheets) {
            // SUPBOOK 0 is this workbook, 1 the add-ins, 2 on other workbooks: without the add-ins those come first.
            putU16(out, uint16_t(entry[0] >= 2 && !book.addInSupBook ? entry[0] - 1 : entry[0]));
            putU16(out, entry[1]);
            putU16(out, entry[2]);
        }
        endRecord(out, at);
    }
    // A later function's name holds #NAME?, as the suites write it.
    static const CompiledFormula functionFormula{{0x1C, 0x1D}, {}};
    for (size_t n = 0; n < references.names.size(); ++n) {
        const Writer::DefinedName &name = references.names[n];
        const bool function = n >= references.names.size() - references.functionNames;
        const CompiledFormula &formula = function ? functionFormula : book.names[n];
        const int builtIn = builtInName(name.name);
        Utf16 units;
        if (builtIn >= 0)
            units.assign(1, char16_t(builtIn));
        else
            toUtf16(name.name, units);
        // A name of the source keeps what else its flags say (a function or macro name, its category).
        uint16_t options = uint16_t((name.hidden ? 0x0001 : 0) | (builtIn >= 0 ? 0x0020 : 0));
        if (book.source && name.sourceName >= 0 && size_t(name.sourceName) < book.source->names.size())
            options |= book.source->names[size_t(name.sourceName)].options & ~0x0021;
        if (function)
            options |= 0x000A; // a function, of a macro sheet's kind
        const size_t at = beginRecord(out, Id::Name);
        putU16(out, options);
        putU8(out, 0);
        putU8(out, uint8_t(units.size()));
        putU16(out, uint16_t(formula.tokens.size()));
        putU16(out, 0);
        putU16(out, uint16_t(name.sheet < 0 ? 0 : book.references.tab(size_t(name.sheet)) + 1));
        putU32(out, 0);
        putUnicodeCharacters(out, units);
        out.insert(out.end(), formula.tokens.begin(), formula.tokens.end());
        out.insert(out.end(), formula.extra.begin(), formula.extra.end());
        endRecord(out, at);
    }
}

void putBof(std::vector<uint8_t> &out, uint16_t type)
{
    const size_t at = beginRecord(out, 0x0809);
    putU16(out, 0x0600);
    putU16(out, type);
    putU16(out, 0x0DBB); // build
    putU16(out, 0x07CC); // year
    putU32(out, 0);
    putU32(out, 0x00000006); // lowest version that can read the file: BIFF8
    endRecord(out, at);
}

size_t beginRecord(std::vector<uint8_t> &out, uint16_t id)
{
    putU16(out, id);
    putU16(out, 0);
    return out.size() - 2;
}

void endRecord(std::vector<uint8_t> &out, size_t at) { setU16(out.data() + at, uint16_t(out.size() - at - 2)); }

void putUnicodeString(std::vector<uint8_t> &out, const Utf16 &text, bool shortLength)
{
    if (shortLength)
        putU8(out, uint8_t(text.size()));
    else
        putU16(out, uint16_t(text.size()));
    putUnicodeCharacters(out, text);
}

void putUnicodeCharacters(std::vector<uint8_t> &out, const Utf16 &text)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x100; });
    putU8(out, wide ? 1 : 0);
    for (char16_t c : text) {
        if (wide)
            putU16(out, uint16_t(c));
        else
            putU8(out, uint8_t(c));
    }
}

WriteError resolveFormats(const std::vector<CellFormat> &formats, const std::vector<bool> &used,
                          const std::vector<int> &sourceFormats, ResolvedBook &book)
{
    // With the file's XF table kept, the first cell XF of the file that shows a format is that format's.
    std::vector<int> fileXf;
    if (book.sourceXfsKept) {
        const std::vector<std::vector<uint8_t>> &xfs = book.source->xfs;
        fileXf.assign(formats.size(), -1);
        for (size_t xf = 0; xf < sourceFormats.size() && xf < xfs.size(); ++xf) {
            const int format = sourceFormats[xf];
            if (format >= 0 && size_t(format) < formats.size() && fileXf[size_t(format)] < 0
                && (readU16(xfs[xf].data() + 4) & 0x0004) == 0)
                fileXf[size_t(format)] = int(xf);
        }
    }
    auto own = [&](size_t id) { return used[id] && (fileXf.empty() || fileXf[id] < 0); };
    size_t ownCount = 0;
    PaletteBuilder palette;
    palette.collect(formats.front());
    for (size_t id = 1; id < formats.size(); ++id) {
        if (own(id)) {
            ++ownCount;
            palette.collect(formats[id]);
        }
    }
    if (book.sourceXfsKept && !keepsXfTable(*book.source, ownCount)) { // no room: nothing filled
        book.sourceXfsKept = false;
        return WriteError::None;
    }
    if (ownCount > WriteLimit::Formats)
        return WriteError::TooManyFormats;
    palette.build(book);

    // Fonts 0 to 3 are the default format's font, as the suites expect; the file's numbering skips 4. A source
    // keeps its own fonts in their places (its notes and charts name them by index), new ones follow.
    const std::vector<uint8_t> defaultFont =
        fontRecord(formats.front(), palette.index(formats.front().fontColor, AutomaticFontColor));
    std::unordered_map<std::string, uint16_t> fontIndex;
    if (book.source && !book.source->fonts.empty()) {
        book.fonts = book.source->fonts;
        for (size_t i = 0; i < book.fonts.size(); ++i)
            fontIndex.emplace(fontKey(book.fonts[i]), uint16_t(i < 4 ? i : i + 1));
        while (book.fonts.size() < 4)
            book.fonts.push_back(defaultFont);
    } else {
        book.fonts.assign(4, defaultFont);
        fontIndex.emplace(fontKey(defaultFont), 0);
    }
    std::unordered_map<std::string, uint16_t> formatIndex;
    // Codes the file kept under built-in ids are already listed: a format holding one of them takes that id.
    // With the file's XF table kept, its FORMAT records are kept under their ids (its XFs name them) and the
    // formats of its codes take them; codes of built-in ids it lacks follow.
    if (book.sourceXfsKept) {
        std::vector<std::pair<uint16_t, Utf16>> given = std::move(book.numberFormats);
        book.numberFormats = book.source->numberFormats;
        for (auto &format : given) {
            if (std::none_of(book.numberFormats.begin(), book.numberFormats.end(),
                             [&format](const auto &kept) { return kept.first == format.first; }))
                book.numberFormats.push_back(std::move(format));
        }
    }
    std::map<Utf16, uint16_t> builtInIndex;
    uint16_t nextCustom = FirstCustomNumberFormat;
    for (const auto &[index, units] : book.numberFormats) {
        builtInIndex.emplace(units, index);
        if (index >= nextCustom)
            nextCustom = uint16_t(index + 1);
    }

    const uint16_t firstOwn = book.sourceXfsKept ? uint16_t(book.source->xfs.size()) : FirstOwnXf;
    book.xfOfFormat.assign(formats.size(), 0);
    // Cells and lines without a format: the default cell XF, or with the file's table the file's XF of the default
    // format, else its XF 15 where that is a cell XF, else its first cell XF.
    book.xfOfFormat[0] = DefaultCellXf;
    if (!fileXf.empty()) {
        const std::vector<std::vector<uint8_t>> &xfs = book.source->xfs;
        auto cellXf = [&xfs](size_t xf) { return (readU16(xfs[xf].data() + 4) & 0x0004) == 0; };
        if (fileXf[0] >= 0) {
            book.xfOfFormat[0] = uint16_t(fileXf[0]);
        } else if (!cellXf(DefaultCellXf)) {
            size_t first = 0;
            while (!cellXf(first))
                ++first;
            book.xfOfFormat[0] = uint16_t(first);
        }
    }
    for (size_t id = 1; id < formats.size(); ++id) {
        if (!fileXf.empty() && fileXf[id] >= 0) {
            book.xfOfFormat[id] = uint16_t(fileXf[id]);
            continue;
        }
        if (!used[id])
            continue;
        const CellFormat &format = formats[id];
        const std::vector<uint8_t> font = fontRecord(format, palette.index(format.fontColor, AutomaticFontColor));
        auto [fontAt, newFont] = fontIndex.emplace(fontKey(font), uint16_t(book.fonts.size() + 1));
        if (newFont)
            book.fonts.push_back(font);

        uint16_t numberFormat = format.numberFormatId;
        if (!format.numberFormat.empty()) {
            auto [at, added] = formatIndex.emplace(format.numberFormat, nextCustom);
            if (added) {
                Utf16 code;
                toUtf16(format.numberFormat, code);
                if (code.size() > 255)
                    code.resize(255);
                if (const auto kept = builtInIndex.find(code); kept != builtInIndex.end()) {
                    at->second = kept->second;
                } else {
                    ++nextCustom;
                    book.numberFormats.emplace_back(at->second, code);
                }
            }
            numberFormat = at->second;
        }

        auto lineColor = [&](const BorderLine &line) -> uint32_t {
            return line.style ? palette.index(line.color, AutomaticLineColor) : 0;
        };
        const uint32_t lines = uint32_t(format.left.style & 0x0F) | uint32_t(format.right.style & 0x0F) << 4
            | uint32_t(format.top.style & 0x0F) << 8 | uint32_t(format.bottom.style & 0x0F) << 12
            | lineColor(format.left) << 16 | lineColor(format.right) << 23;
        const bool filled = format.fillColor != AutomaticColor;
        const uint32_t pattern = filled ? std::clamp<uint32_t>(format.fillPattern, 1, 18) : 0;
        const uint32_t colors = lineColor(format.top) | lineColor(format.bottom) << 7 | pattern << 26;
        const uint32_t background = format.fillBackground == AutomaticColor ? 65 : palette.index(format.fillBackground, 65);
        const uint16_t fill = filled ? uint16_t(palette.index(format.fillColor, 64) | background << 7) : NoFillWord;
        const uint8_t alignment = uint8_t((format.horizontal & 0x07) | (format.wrap ? 0x08 : 0)
                                          | (format.vertical & 0x07) << 4);
        const uint8_t indent = uint8_t((format.indent & 0x0F) | (format.shrink ? 0x10 : 0));
        book.xfOfFormat[id] = uint16_t(firstOwn + book.xfs.size());
        book.xfs.push_back(xfRecord(fontAt->second, numberFormat, 0x0001, alignment, format.rotation, indent, 0xFC,
                                    lines, colors, fill));
    }
    return WriteError::None;
}

namespace {

// The source's kept globals before (`tail` false) or after the sheet list, the drawing group as the copies of
// sheets need it.
void putKept(const ResolvedBook &book, bool tail, std::vector<uint8_t> &out)
{
    const std::vector<uint8_t> &kept = tail ? book.source->tail : book.source->head;
    const SourceBook::DrawingGroup &group = book.source->drawingGroup;
    if (book.drawingGroupRecords.empty() || group.inTail != tail) {
        out.insert(out.end(), kept.begin(), kept.end());
        return;
    }
    out.insert(out.end(), kept.begin(), kept.begin() + long(group.begin));
    out.insert(out.end(), book.drawingGroupRecords.begin(), book.drawingGroupRecords.end());
    out.insert(out.end(), kept.begin() + long(group.end), kept.end());
}

// Style XFs 0-14 (the Normal style and its levels), the default cell XF 15, style XFs 16-20 (Comma, Comma [0],
// Currency, Currency [0], Percent), the workbook's own formats, and the built-in styles.
void writeOwnXfs(const ResolvedBook &book, std::vector<uint8_t> &out)
{
    for (uint16_t i = 0; i < 15; ++i) {
        const uint16_t font = i == 1 || i == 2 ? 1 : i == 3 || i == 4 ? 2 : 0;
        putRecord(out, Id::Xf, xfRecord(font, 0, 0xFFF5, 0x20, 0, 0, i == 0 ? 0 : 0xF4, 0, 0, NoFillWord));
    }
    putRecord(out, Id::Xf, xfRecord(0, 0, 0x0001, 0x20, 0, 0, 0, 0, 0, NoFillWord));
    const uint16_t styleFormats[] = {0x2B, 0x29, 0x2C, 0x2A, 0x09};
    for (uint16_t numberFormat : styleFormats)
        putRecord(out, Id::Xf, xfRecord(1, numberFormat, 0xFFF5, 0x20, 0, 0, 0xF8, 0, 0, NoFillWord));
    for (const std::vector<uint8_t> &xf : book.xfs)
        putRecord(out, Id::Xf, xf);

    const uint8_t styles[][4] = {{0x10, 0x80, 0x03, 0xFF}, {0x11, 0x80, 0x06, 0xFF}, {0x12, 0x80, 0x04, 0xFF},
                                 {0x13, 0x80, 0x07, 0xFF}, {0x00, 0x80, 0x00, 0xFF}, {0x14, 0x80, 0x05, 0xFF}};
    for (const auto &style : styles)
        putRecord(out, Id::Style, {style[0], style[1], style[2], style[3]});
}

// The places of the RECALCID records among the whole records from `from` on.
std::vector<size_t> recalcIds(const std::vector<uint8_t> &records, size_t from)
{
    std::vector<size_t> places;
    for (size_t at = from; at + 4 <= records.size();) {
        const size_t size = readU16(records.data() + at + 2);
        if (readU16(records.data() + at) == Id::RecalcId && size >= 8 && at + 4 + size <= records.size())
            places.push_back(at);
        at += 4 + size;
    }
    return places;
}

} // namespace

void writeGlobals(const ResolvedBook &book, const std::vector<const WriterSheet *> &sheets, bool date1904,
                  std::vector<uint8_t> &out, std::vector<size_t> &positionFields, StreamParts *parts)
{
    putBof(out, 0x0005);
    // FILEPASS follows BOF at once; the sheets' stream positions count it as they are set after it.
    if (!book.filePass.empty())
        putRecord(out, Id::FilePass, book.filePass);
    if (book.modifyPasswordHash) {
        size_t sharing = beginRecord(out, Id::FileSharing);
        putU16(out, 0); // not recommended read-only
        putU16(out, *book.modifyPasswordHash);
        putUnicodeString(out, u"Tabulon", false); // who reserved the file
        endRecord(out, sharing);
    }
    putRecord(out, Id::CodePage, {0xB0, 0x04}); // 1200: texts are UTF-16
    // The workbook's protection where the suites put it, before the window; a source's globals hold its own.
    const Writer::WorkbookProtection &protection = book.protection;
    if (!book.source && (protection.structure || protection.windows || protection.revisions)) {
        const uint16_t revisionsHash = protection.revisions ? protection.revisionsPasswordHash : 0;
        putRecord(out, Record::WindowProtect, {uint8_t(protection.windows ? 1 : 0), 0});
        putRecord(out, Record::Protect, {uint8_t(protection.structure ? 1 : 0), 0});
        putRecord(out, Record::Password, {uint8_t(protection.passwordHash), uint8_t(protection.passwordHash >> 8)});
        putRecord(out, Record::Prot4Rev, {uint8_t(protection.revisions ? 1 : 0), 0});
        putRecord(out, Record::Prot4RevPass, {uint8_t(revisionsHash), uint8_t(revisionsHash >> 8)});
    }

    size_t at = 0;
    const size_t tabs = sheets.size() + chartSheetCount(book);
    if (book.source && book.source->window1.size() >= 18) {
        // The file's window, showing the active sheet.
        std::vector<uint8_t> window = book.source->window1;
        setU16(window.data() + 10, book.references.tab(size_t(book.activeSheet)));
        if (readU16(window.data() + 12) >= tabs)
            setU16(window.data() + 12, 0);
        setU16(window.data() + 14, 1);
        putRecord(out, Id::Window1, window);
    } else {
        at = beginRecord(out, Id::Window1);
        putU16(out, 0x0168);
        putU16(out, 0x001E);
        putU16(out, 0x4000);
        putU16(out, 0x2000);
        putU16(out, 0x0038); // scroll bars and sheet tabs shown
        putU16(out, book.references.tab(size_t(book.activeSheet)));
        putU16(out, book.references.tab(size_t(book.activeSheet))); // first tab shown
        putU16(out, 1);                          // selected tabs
        putU16(out, 600);
        endRecord(out, at);
    }
    putRecord(out, Id::DateMode, {uint8_t(date1904 ? 1 : 0), 0});
    const size_t keptFrom = out.size();
    if (book.source)
        putKept(book, false, out);

    for (const std::vector<uint8_t> &font : book.fonts)
        putRecord(out, Id::Font, font);
    for (const auto &[index, code] : book.numberFormats) {
        at = beginRecord(out, Id::Format);
        putU16(out, index);
        putUnicodeString(out, code, false);
        endRecord(out, at);
    }

    if (book.sourceXfsKept) { // the file's table, the workbook's own formats after it
        for (const std::vector<uint8_t> &xf : book.source->xfs)
            putRecord(out, Id::Xf, xf);
        for (const std::vector<uint8_t> &xf : book.xfs)
            putRecord(out, Id::Xf, xf);
        out.insert(out.end(), book.source->styles.begin(), book.source->styles.end());
    } else {
        writeOwnXfs(book, out);
    }

    if (book.customPalette) {
        at = beginRecord(out, Id::Palette);
        putU16(out, uint16_t(book.palette.size()));
        for (uint32_t color : book.palette) {
            putU8(out, uint8_t(color >> 16));
            putU8(out, uint8_t(color >> 8));
            putU8(out, uint8_t(color));
            putU8(out, 0);
        }
        endRecord(out, at);
    }

    for (const int entry : book.tabOrder) {
        if (entry < 0) { // a chart sheet of the source, as it was or renamed, hidden or shown
            const ResolvedBook::ChartTab &chart = book.chartTabs[size_t(-entry - 1)];
            const std::vector<uint8_t> &record = book.source->sheets[chart.sheet].boundSheet;
            if (chart.renamed && record.size() >= 6) {
                at = beginRecord(out, Id::BoundSheet);
                positionFields.push_back(out.size());
                putU32(out, 0);
                putU8(out, uint8_t((record[4] & ~0x03) | chart.visibility));
                putU8(out, record[5]);
                putUnicodeString(out, chart.name, true);
                endRecord(out, at);
                continue;
            }
            putU16(out, Id::BoundSheet);
            putU16(out, uint16_t(record.size()));
            positionFields.push_back(out.size());
            out.insert(out.end(), record.begin(), record.end());
            continue;
        }
        const size_t s = size_t(entry);
        // A sheet of the source keeps its kind (a macro sheet stays one).
        const int source = book.source ? sheets[s]->sourceSheet() : -1;
        const bool known = source >= 0 && size_t(source) < book.source->worksheets.size();
        at = beginRecord(out, Id::BoundSheet);
        positionFields.push_back(out.size());
        putU32(out, 0);
        putU8(out, uint8_t(sheets[s]->visibility()));
        putU8(out, known ? book.source->sheets[size_t(book.source->worksheets[size_t(source)])].boundSheet[5]
                         : sheets[s]->isMacroSheet() ? 1 : 0);
        putUnicodeString(out, book.sheetNames[s], true);
        endRecord(out, at);
    }
    putReferences(book, out);
    // A RECALCID of its own goes after the names, before the drawing group and the shared strings.
    if (book.recalculateOnOpen
        && !(book.source && (!recalcIds(book.source->head, 0).empty() || !recalcIds(book.source->tail, 0).empty())))
        putRecord(out, Id::RecalcId, {0xC1, 0x01, 0, 0, 0, 0, 0, 0});
    if (book.source)
        putKept(book, true, out);
    // The file's own names engine 0, older than any: the suites then compute every formula on opening.
    if (book.recalculateOnOpen && book.source) {
        for (const size_t at : recalcIds(out, keptFrom))
            setU32(out.data() + at + 8, 0);
    }
    out.insert(out.end(), book.ownDrawingGroup.begin(), book.ownDrawingGroup.end());
    if (!parts || !putSourceSharedStrings(book, out, *parts))
        putSharedStrings(book, out);
    putRecord(out, Id::Eof, {});
}

} // namespace Xls
