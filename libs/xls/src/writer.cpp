// The writer's model, the checks made before writing, and the file written in one piece.
#include "xlswriter.h"

#include "bytewriter.h"
#include "compoundwriter.h"
#include "encryption.h"
#include "writerdata.h"

#include "bytes.h"
#include "memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <new>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <type_traits>
#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace Xls {

bool CellFormat::operator==(const CellFormat &o) const
{
    return fontName == o.fontName && fontHeight == o.fontHeight && bold == o.bold && italic == o.italic
        && strikeOut == o.strikeOut && underline == o.underline && fontColor == o.fontColor
        && fillColor == o.fillColor && fillPattern == o.fillPattern && fillBackground == o.fillBackground && left == o.left && right == o.right && top == o.top && bottom == o.bottom
        && horizontal == o.horizontal && vertical == o.vertical && wrap == o.wrap && shrink == o.shrink
        && indent == o.indent && rotation == o.rotation && numberFormatId == o.numberFormatId
        && numberFormat == o.numberFormat;
}

bool toUtf16(const std::string &text, Utf16 &out)
{
    out.clear();
    out.reserve(text.size());
    return appendUtf16(text, out);
}

bool appendUtf16(std::string_view text, Utf16 &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            ++p;
            continue;
        }
        int extra;
        uint32_t c;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        p += extra + 1;
    }
    return true;
}

// ---- sheets

WriterSheet::Cell &WriterSheet::add(uint32_t row, uint32_t column, CellKind kind, int format)
{
    Cell &cell = m_cells.emplace_back();
    cell.row = row;
    cell.column = column;
    cell.kind = kind;
    cell.format = format;
    return cell;
}

void WriterSheet::setNumber(uint32_t row, uint32_t column, double value, int format)
{
    add(row, column, CellKind::Number, format).number = value;
}

void WriterSheet::setText(uint32_t row, uint32_t column, std::string text, int format)
{
    add(row, column, CellKind::Text, format).text = uint32_t(m_texts.size());
    m_texts.push_back(std::move(text));
}

void WriterSheet::setBoolean(uint32_t row, uint32_t column, bool value, int format)
{
    add(row, column, CellKind::Boolean, format).number = value ? 1 : 0;
}

void WriterSheet::setError(uint32_t row, uint32_t column, uint8_t code, int format)
{
    add(row, column, CellKind::Error, format).error = code;
}

void WriterSheet::setBlank(uint32_t row, uint32_t column, int format) { add(row, column, CellKind::Blank, format); }

void WriterSheet::setFormula(uint32_t row, uint32_t column, std::string formula, const FormulaResult &result,
                             int format)
{
    Cell &cell = add(row, column, CellKind::Formula, format);
    cell.formula = uint32_t(m_formulas.size());
    m_formulas.push_back(std::move(formula));
    cell.result = result.kind;
    cell.number = result.number;
    cell.error = result.error;
    if (result.kind == CellKind::Text) {
        cell.text = uint32_t(m_texts.size());
        m_texts.push_back(result.text);
    }
}

void WriterSheet::merge(uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow, uint32_t lastColumn)
{
    m_merges.push_back(Range{firstRow, firstColumn, lastRow, lastColumn});
}

bool WriterSheet::addPicture(uint32_t firstRow, uint32_t firstColumn, uint32_t lastRow, uint32_t lastColumn,
                             std::vector<uint8_t> bytes)
{
    Picture picture{firstRow, firstColumn, lastRow, lastColumn, 0, {}};
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() > sizeof png && std::equal(png, png + sizeof png, bytes.begin())) {
        picture.kind = 6;
    } else if (bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        picture.kind = 5;
    } else if (bytes.size() > 14 + 40 && bytes[0] == 'B' && bytes[1] == 'M') {
        picture.kind = 7; // the bitmap without its file header
        bytes.erase(bytes.begin(), bytes.begin() + 14);
    } else {
        return false;
    }
    picture.bytes = std::move(bytes);
    m_pictures.push_back(std::move(picture));
    return true;
}

std::vector<std::string> Writer::takeUncompilableNames(size_t first)
{
    FormulaReferences references;
    for (const auto &sheet : m_sheets)
        references.sheetNames.push_back(sheet->name());
    references.names = m_names;
    std::vector<std::string> taken;
    std::vector<DefinedName> kept(m_names.begin(), m_names.begin() + long(std::min(first, m_names.size())));
    for (size_t n = kept.size(); n < m_names.size(); ++n) {
        CompiledFormula compiled;
        std::string why;
        if (m_names[n].sourceName >= 0 || compileFormula(m_names[n].formula, references, compiled, why, true))
            kept.push_back(m_names[n]);
        else
            taken.push_back(m_names[n].name);
    }
    m_names = std::move(kept);
    return taken;
}

void WriterSheet::addNote(uint32_t row, uint32_t column, std::string author, std::string text, bool shown)
{
    m_notes.push_back({row, column, std::move(author), std::move(text), shown});
}

void WriterSheet::setRowHeight(uint32_t row, uint16_t twips) { m_rows[row].size = twips; }
void WriterSheet::setRowHidden(uint32_t row, bool hidden) { m_rows[row].hidden = hidden; }
void WriterSheet::setColumnWidth(uint32_t column, uint16_t width) { m_columns[column].size = width; }
void WriterSheet::setColumnHidden(uint32_t column, bool hidden) { m_columns[column].hidden = hidden; }
void WriterSheet::setRowFormat(uint32_t row, int format) { m_rows[row].format = format; }
void WriterSheet::setColumnFormat(uint32_t column, int format) { m_columns[column].format = format; }

// ---- the workbook

struct Writer::Formats {
    std::vector<CellFormat> list{CellFormat()};
    std::unordered_map<std::string, int> byKey;

    static std::string key(const CellFormat &f)
    {
        std::string k = f.fontName;
        k.push_back('\0');
        k += f.numberFormat;
        k.push_back('\0');
        auto add = [&k](uint32_t v) { k.append(reinterpret_cast<const char *>(&v), sizeof v); };
        add(f.fontHeight);
        add(uint32_t(f.bold) | uint32_t(f.italic) << 1 | uint32_t(f.strikeOut) << 2 | uint32_t(f.wrap) << 3
            | uint32_t(f.shrink) << 4 | uint32_t(f.underline) << 8 | uint32_t(f.horizontal) << 16
            | uint32_t(f.vertical) << 24);
        add(f.fontColor);
        add(f.fillColor);
        add(f.fillBackground | uint32_t(f.fillPattern) << 24);
        for (const BorderLine *line : {&f.left, &f.right, &f.top, &f.bottom}) {
            add(line->style);
            add(line->color);
        }
        add(uint32_t(f.indent) | uint32_t(f.rotation) << 8 | uint32_t(f.numberFormatId) << 16);
        return k;
    }
};

Writer::Writer() : m_formats(new Formats)
{
    m_formats->byKey.emplace(Formats::key(CellFormat()), 0);
}

Writer::~Writer() = default;

void Writer::setDefaultFormat(const CellFormat &format)
{
    m_formats->byKey.erase(Formats::key(m_formats->list.front()));
    m_formats->list.front() = format;
    m_formats->byKey[Formats::key(format)] = 0;
}

int Writer::addFormat(const CellFormat &format)
{
    auto [at, added] = m_formats->byKey.emplace(Formats::key(format), int(m_formats->list.size()));
    if (added)
        m_formats->list.push_back(format);
    return at->second;
}

const CellFormat &Writer::format(int id) const
{
    if (id < 0 || size_t(id) >= m_formats->list.size())
        return m_formats->list.front();
    return m_formats->list[size_t(id)];
}

int Writer::formatCount() const { return int(m_formats->list.size()); }

WriterSheet &Writer::addSheet(const std::string &name)
{
    m_sheets.push_back(std::make_unique<WriterSheet>(name));
    return *m_sheets.back();
}

int Writer::sheetCount() const { return int(m_sheets.size()); }
WriterSheet &Writer::sheet(int index) { return *m_sheets.at(size_t(index)); }
const WriterSheet &Writer::sheet(int index) const { return *m_sheets.at(size_t(index)); }

bool equalIgnoringCase(const Utf16 &a, const Utf16 &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::vector<CompoundFileWriter::Piece> StreamParts::pieces(const std::vector<uint8_t> &own) const
{
    std::vector<CompoundFileWriter::Piece> out;
    out.reserve(parts.size() * 2 + 1);
    size_t done = 0;
    for (const Part &part : parts) {
        if (part.at > done)
            out.push_back({own.data() + done, part.at - done});
        out.push_back({part.from, part.size});
        done = part.at;
    }
    if (own.size() > done)
        out.push_back({own.data() + done, own.size() - done});
    return out;
}

namespace {

WriteError checkSheetName(const std::string &name, const std::vector<Utf16> &before, Utf16 &out)
{
    if (!toUtf16(name, out))
        return WriteError::BadText;
    if (out.empty() || out.size() > 31 || out.find_first_of(u"[]:*?/\\") != Utf16::npos)
        return WriteError::BadSheetName;
    for (const Utf16 &other : before) {
        if (equalIgnoringCase(other, out))
            return WriteError::BadSheetName;
    }
    return WriteError::None;
}

// Sorts the cells by position and keeps the last write of each; checks positions and texts.
WriteError resolveCells(const WriterSheet &sheet, ResolvedSheet &out, WriteProblem &problem)
{
    const std::vector<WriterSheet::Cell> &cells = sheet.cells();
    out.sheet = &sheet;
    out.order.resize(cells.size());
    for (uint32_t i = 0; i < cells.size(); ++i)
        out.order[i] = i;
    const auto before = [&cells](uint32_t a, uint32_t b) {
        return cells[a].row != cells[b].row ? cells[a].row < cells[b].row : cells[a].column < cells[b].column;
    };
    // Cells are mostly written in order: sorting is needed only when they were not.
    if (!std::is_sorted(out.order.begin(), out.order.end(), before))
        std::stable_sort(out.order.begin(), out.order.end(), before);
    size_t kept = 0;
    for (size_t i = 0; i < out.order.size(); ++i) {
        const WriterSheet::Cell &cell = cells[out.order[i]];
        if (cell.row >= WriteLimit::Rows || cell.column >= WriteLimit::Columns) {
            problem.row = cell.row;
            problem.column = cell.column;
            return WriteError::CellOutOfRange;
        }
        if ((cell.kind == CellKind::Number || (cell.kind == CellKind::Formula && cell.result == CellKind::Number))
            && !std::isfinite(cell.number)) {
            problem.row = cell.row;
            problem.column = cell.column;
            return WriteError::NotFinite;
        }
        if (kept > 0) {
            const WriterSheet::Cell &previous = cells[out.order[kept - 1]];
            if (previous.row == cell.row && previous.column == cell.column) {
                out.order[kept - 1] = out.order[i];
                continue;
            }
        }
        out.order[kept++] = out.order[i];
    }
    out.order.resize(kept);
    for (const WriterSheet::Range &range : sheet.merges()) {
        if (range.lastRow >= WriteLimit::Rows || range.lastColumn >= WriteLimit::Columns
            || range.firstRow > range.lastRow || range.firstColumn > range.lastColumn) {
            problem.row = range.lastRow;
            problem.column = range.lastColumn;
            return WriteError::CellOutOfRange;
        }
    }
    if (sheet.hasPageSetup()) {
        const PageSetup &page = sheet.pageSetup();
        for (const std::string *text : {&page.headerText, &page.footerText}) {
            Utf16 units;
            const bool valid = toUtf16(*text, units);
            if (!valid || units.size() > 255) {
                problem.detail = text == &page.headerText ? "header" : "footer";
                return valid ? WriteError::TextTooLong : WriteError::BadText;
            }
        }
    }
    if (!sheet.rows().empty() && sheet.rows().rbegin()->first >= WriteLimit::Rows) {
        problem.row = sheet.rows().rbegin()->first;
        return WriteError::CellOutOfRange;
    }
    if (!sheet.columns().empty() && sheet.columns().rbegin()->first >= WriteLimit::Columns) {
        problem.column = sheet.columns().rbegin()->first;
        return WriteError::CellOutOfRange;
    }
    return WriteError::None;
}

// The texts of the shared string table by their index, each under the first index it was given: the source's
// table when rows are copied from it (hashed only once cells ask for more than a few texts), then the texts the
// cells add. Without a source texts are told apart as UTF-8, with one as UTF-16 (the form the file's texts are
// read in).
class TextTable
{
public:
    explicit TextTable(ResolvedBook &book) : m_book(book) {}
    // The source's texts, which must outlive the table.
    void setSource(const SourceCache &strings)
    {
        m_source = &strings;
        m_book.sourceStrings = &strings;
    }
    // The index of `text`, added with its units when new; false, with `error` set, for a text the table cannot
    // hold.
    bool index(const std::string &text, Utf16 &units, uint32_t &at, WriteError &error)
    {
        if (m_source)
            return indexUnits(text, units, at, error);
        const uint32_t hash = hashOf(std::string_view(text));
        if (const uint32_t found = find(std::string_view(text), hash); found != NotFound) {
            at = found;
            return true;
        }
        const bool valid = toUtf16(text, units);
        if (!valid || units.size() > WriteLimit::TextUnits) {
            error = valid ? WriteError::TextTooLong : WriteError::BadText;
            return false;
        }
        at = uint32_t(m_book.sharedStringCount());
        m_added.push_back(text);
        m_book.sharedStrings.push_back(units);
        insert(hash, at);
        return true;
    }

private:
    static constexpr int ScansBeforeHashing = 32;

    bool indexUnits(const std::string &text, Utf16 &units, uint32_t &at, WriteError &error)
    {
        if (!toUtf16(text, units)) { // the file's texts and those added are all valid
            error = WriteError::BadText;
            return false;
        }
        const std::u16string_view wanted(units);
        if (!m_sourceHashed) {
            // The first texts asked for are looked for in the file's table one by one: a save that changed a
            // few cells spares hashing the whole table.
            if (m_scans < ScansBeforeHashing) {
                ++m_scans;
                if (const uint32_t found = scan(wanted); found != NotFound) {
                    at = found;
                    return true;
                }
            } else {
                hashSource();
            }
        }
        const uint32_t hash = hashOf(wanted);
        if (const uint32_t found = find(wanted, hash); found != NotFound) {
            at = found;
            return true;
        }
        if (units.size() > WriteLimit::TextUnits) {
            error = WriteError::TextTooLong;
            return false;
        }
        at = uint32_t(m_book.sharedStringCount());
        m_book.sharedStrings.push_back(units);
        insert(hash, at);
        return true;
    }
    // The first of the file's texts equal to `text`.
    uint32_t scan(std::u16string_view text) const
    {
        const uint32_t *starts = m_source->unitStarts.data();
        const char16_t *data = m_source->unitData.data();
        for (size_t i = 0, count = m_source->stringCount(); i < count; ++i) {
            if (starts[i + 1] - starts[i] == text.size()
                && std::memcmp(data + starts[i], text.data(), text.size() * sizeof(char16_t)) == 0)
                return uint32_t(i);
        }
        return NotFound;
    }
    // The file's texts go into the slots (the texts added so far differ from each of them).
    void hashSource()
    {
        m_sourceHashed = true;
        grow(m_source->stringCount() + m_book.sharedStrings.size() + 64);
        for (uint32_t i = 0; i < m_source->stringCount(); ++i) {
            const uint32_t hash = hashOf(m_source->units(i));
            if (find(m_source->units(i), hash) == NotFound) // an equal text before it keeps its index
                insert(hash, i);
        }
    }

    // A slot: the text's hash in the high half, its index + 1 in the low half; 0: free.
    using Slot = uint64_t;
    static constexpr uint32_t NotFound = UINT32_MAX;

    static uint32_t hashOf(std::string_view text) { return uint32_t(std::hash<std::string_view>()(text)); }
    static uint32_t hashOf(std::u16string_view text) { return uint32_t(std::hash<std::u16string_view>()(text)); }
    std::string_view text(uint32_t index) const { return m_added[index]; }
    template <typename View>
    uint32_t find(View wanted, uint32_t hash) const
    {
        for (size_t k = hash & m_mask; m_slots && m_slots[k] != 0; k = (k + 1) & m_mask) {
            if (uint32_t(m_slots[k] >> 32) == hash) {
                const uint32_t index = uint32_t(m_slots[k]) - 1;
                if constexpr (std::is_same_v<View, std::u16string_view>) {
                    if (m_book.sharedString(index) == wanted)
                        return index;
                } else if (text(index) == wanted) {
                    return index;
                }
            }
        }
        return NotFound;
    }
    void insert(uint32_t hash, uint32_t index)
    {
        if ((m_used + 1) * 2 > m_mask + 1)
            grow((m_used + 1) * 2);
        put(Slot(hash) << 32 | (index + 1));
        ++m_used;
    }
    void put(Slot slot)
    {
        size_t k = uint32_t(slot >> 32) & m_mask;
        while (m_slots[k] != 0)
            k = (k + 1) & m_mask;
        m_slots[k] = slot;
    }
    // Room for `count` texts at most half the slots full.
    void grow(size_t count)
    {
        size_t size = 64;
        while (size < count * 2)
            size *= 2;
        if (m_slots && size <= m_mask + 1)
            return;
        std::unique_ptr<Slot[], Free> old(std::move(m_slots));
        const size_t oldSize = old ? m_mask + 1 : 0;
        m_slots.reset(static_cast<Slot *>(std::malloc(size * sizeof(Slot))));
        if (!m_slots)
            throw std::bad_alloc();
        preparePages(m_slots.get(), size * sizeof(Slot), true);
        std::memset(m_slots.get(), 0, size * sizeof(Slot));
        m_mask = size - 1;
        for (size_t k = 0; k < oldSize; ++k) {
            if (old[k] != 0)
                put(old[k]);
        }
    }

    struct Free {
        void operator()(Slot *block) const { std::free(block); }
    };
    ResolvedBook &m_book;
    const SourceCache *m_source = nullptr;
    std::vector<std::string> m_added;
    std::unique_ptr<Slot[], Free> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
    int m_scans = 0;
    bool m_sourceHashed = false;
};

// Numbers the texts of the kept cells in the shared string table, equal texts once.
WriteError resolveTexts(ResolvedSheet &sheet, ResolvedBook &book, TextTable &table, WriteProblem &problem)
{
    const std::vector<WriterSheet::Cell> &cells = sheet.sheet->cells();
    const std::vector<std::string> &texts = sheet.sheet->texts();
    sheet.textIndex.assign(texts.size(), 0);
    Utf16 units;
    for (uint32_t i : sheet.order) {
        const WriterSheet::Cell &cell = cells[i];
        if (cell.kind == CellKind::Formula && cell.result == CellKind::Text) {
            // A formula's text result goes into its STRING record, not the table.
            const bool valid = toUtf16(texts[cell.text], units);
            if (!valid || units.size() > WriteLimit::TextUnits) {
                problem.row = cell.row;
                problem.column = cell.column;
                return valid ? WriteError::TextTooLong : WriteError::BadText;
            }
            continue;
        }
        if (cell.kind != CellKind::Text)
            continue;
        WriteError error = WriteError::None;
        if (!table.index(texts[cell.text], units, sheet.textIndex[cell.text], error)) {
            problem.row = cell.row;
            problem.column = cell.column;
            return error;
        }
        ++book.sharedStringUses;
    }
    return WriteError::None;
}

// The tab order: the workbook's sheets in their order, each chart sheet of the source right after the sheet that
// stood before it in the file and is still there (before every sheet when none is).
void orderTabs(const Writer &writer, const SourceBook *source, ResolvedBook &book)
{
    const int modelSheets = writer.sheetCount();
    std::vector<int> modelOf(source ? source->sheets.size() : 0, -1); // by source sheet
    for (int s = 0; s < modelSheets && source; ++s) {
        const int from = writer.sheet(s).sourceSheet();
        if (from >= 0 && size_t(from) < source->worksheets.size() && !writer.sheet(s).isSourceCopy())
            modelOf[size_t(source->worksheets[size_t(from)])] = s;
    }
    std::vector<std::vector<int>> chartsAfter(size_t(modelSheets) + 1); // [0]: before every sheet
    std::vector<size_t> charts; // the source's chart sheets, by their number among them
    for (size_t k = 0; k < modelOf.size(); ++k)
        if (!source->sheets[k].worksheet)
            charts.push_back(k);
    book.chartTabs.clear();
    std::vector<bool> placed(modelOf.size(), false);
    // The tab entry of chart sheet k, as it was or as `tab` gives it; given again, a copy of it.
    const auto entryOf = [&](size_t k, const Writer::ChartSheetTab *tab) {
        ResolvedBook::ChartTab chart;
        chart.sheet = k;
        chart.copy = (tab && tab->copy) || placed[k];
        placed[k] = placed[k] || !chart.copy;
        if (tab) {
            chart.renamed = true;
            toUtf16(tab->name, chart.name);
            chart.visibility = uint8_t(tab->visibility);
        }
        book.chartTabs.push_back(std::move(chart));
        return -int(book.chartTabs.size());
    };
    // A chart sheet kept where it stood goes after the sheet before it in the file, before the chart sheets that
    // followed it in the file.
    const auto keep = [&](size_t k) {
        int after = -1;
        for (size_t j = k; j-- > 0 && after < 0;)
            after = modelOf[j];
        std::vector<int> &bucket = chartsAfter[size_t(after + 1)];
        const auto later = std::find_if(bucket.begin(), bucket.end(), [&](int entry) {
            return book.chartTabs[size_t(-entry - 1)].sheet > k;
        });
        bucket.insert(later, entryOf(k, nullptr));
    };
    if (!writer.hasChartSheetTabs()) {
        for (const size_t k : charts)
            keep(k);
    } else {
        for (const Writer::ChartSheetTab &tab : writer.chartSheetTabs()) {
            if (tab.chart < 0 || size_t(tab.chart) >= charts.size() || tab.kept)
                continue;
            const int after = std::clamp(tab.after, -1, modelSheets - 1);
            chartsAfter[size_t(after + 1)].push_back(entryOf(charts[size_t(tab.chart)], &tab));
        }
        for (const Writer::ChartSheetTab &tab : writer.chartSheetTabs())
            if (tab.kept && tab.chart >= 0 && size_t(tab.chart) < charts.size())
                keep(charts[size_t(tab.chart)]);
    }
    book.tabOrder = chartsAfter[0];
    for (int s = 0; s < modelSheets; ++s) {
        book.tabOrder.push_back(s);
        book.tabOrder.insert(book.tabOrder.end(), chartsAfter[size_t(s) + 1].begin(), chartsAfter[size_t(s) + 1].end());
    }
    book.references.tabs.assign(size_t(modelSheets), 0);
    book.sourceTab.assign(modelOf.size(), -1);
    for (size_t tab = 0; tab < book.tabOrder.size(); ++tab) {
        const int entry = book.tabOrder[tab];
        if (entry >= 0)
            book.references.tabs[size_t(entry)] = uint16_t(tab);
        else if (const ResolvedBook::ChartTab &chart = book.chartTabs[size_t(-entry - 1)]; !chart.copy)
            book.sourceTab[chart.sheet] = int(tab);
    }
    for (size_t k = 0; k < modelOf.size(); ++k) {
        if (modelOf[k] >= 0)
            book.sourceTab[k] = book.references.tabs[size_t(modelOf[k])];
    }
}

// What formulas of the source point at stays where they find it: its EXTERNSHEET entries keep their indices
// (their sheets renumbered to where the sheets now are) and its add-in names their numbers.
WriteError seedReferences(const SourceBook &source, ResolvedBook &book, WriteProblem &problem)
{
    auto tab = [&](uint16_t index) -> uint16_t {
        if (index >= 0xFFFE || index >= book.sourceTab.size())
            return index;
        const int now = book.sourceTab[index];
        return now < 0 ? uint16_t(0xFFFF) : uint16_t(now);
    };
    std::vector<uint16_t> logical(source.supBooks.size(), 0);
    uint16_t externals = 0;
    for (size_t k = 0; k < source.supBooks.size(); ++k)
        logical[k] = source.supBooks[k] == SourceBook::Self ? 0 : source.supBooks[k] == SourceBook::AddIn ? 1 : uint16_t(2 + externals++);
    for (const auto &entry : source.externSheets) {
        if (entry[0] >= logical.size()) {
            problem.detail = "the file's reference table names a workbook it does not list";
            return WriteError::BadSource;
        }
        const bool self = source.supBooks[entry[0]] == SourceBook::Self;
        book.references.externSheets.push_back(
            {logical[entry[0]], self ? tab(entry[1]) : entry[1], self ? tab(entry[2]) : entry[2]});
    }
    book.references.addInNames = source.addInNames;
    return WriteError::None;
}

// What the formulas of kept records follow: each source sheet's shifts, and the numbers the file's defined names
// are now written under (matched by name and scope; a local name of a sheet no longer there is not written).
void followSource(const Writer &writer, const SourceBook &source, ResolvedBook &book)
{
    book.sourceShifts.assign(source.sheets.size(), nullptr);
    std::vector<int> modelOf(source.sheets.size(), -1);
    for (int s = 0; s < writer.sheetCount(); ++s) {
        const WriterSheet &sheet = writer.sheet(s);
        const int from = sheet.sourceSheet();
        if (from < 0 || size_t(from) >= source.worksheets.size() || sheet.isSourceCopy())
            continue;
        const size_t k = size_t(source.worksheets[size_t(from)]);
        modelOf[k] = s;
        if (!sheet.shifts().empty()) {
            book.sourceShifts[k] = &sheet.shifts();
            book.formulasMove = true;
        }
    }
    const std::vector<Writer::DefinedName> &names = book.references.names;
    std::vector<Utf16> written(names.size());
    for (size_t n = 0; n < names.size(); ++n)
        toUtf16(names[n].name, written[n]);
    book.sourceNames.assign(source.names.size(), 0);
    for (size_t i = 0; i < source.names.size(); ++i) {
        const SourceBook::Name &name = source.names[i];
        int scope = -1; // -2: a local name of a sheet no longer there
        if (name.sheet >= 0)
            scope = size_t(name.sheet) < modelOf.size() && modelOf[size_t(name.sheet)] >= 0 ? modelOf[size_t(name.sheet)] : -2;
        Utf16 units;
        toUtf16(name.name, units);
        for (size_t n = 0; n < names.size() && scope > -2; ++n) {
            const bool same = name.builtIn >= 0 ? builtInName(names[n].name) == name.builtIn
                                                : builtInName(names[n].name) < 0 && equalIgnoringCase(units, written[n]);
            if (same && names[n].sheet == scope) {
                book.sourceNames[i] = uint16_t(n + 1);
                break;
            }
        }
        if (book.sourceNames[i] != i + 1)
            book.formulasMove = true;
    }
}

// Marks used the formats the records of a sheet's copied rows carry; false for a record whose XF has none.
bool markCopiedFormats(const SourceBook &source, const std::vector<int> &sourceFormats, const ResolvedSheet &resolved,
                       std::vector<bool> &used, WriteProblem &problem)
{
    const uint8_t *stream = source.stream.data();
    bool fits = true;
    for (const uint32_t row : resolved.copiedRows) {
        const RowSpan &span = (*resolved.spans)[row];
        copiedFields(
            stream, span.begin, span.end,
            [&](size_t at) {
                const uint16_t xf = readU16(stream + at);
                const int format = xf < sourceFormats.size() ? sourceFormats[xf] : -1;
                if (format < 0)
                    fits = false;
                else
                    used[format > 0 && size_t(format) < used.size() ? size_t(format) : 0] = true;
            });
        if (!fits) {
            problem.row = row;
            problem.detail = "copied rows";
            return false;
        }
    }
    return true;
}

// The rows of a sheet written as the source's records: checked against the source, the rows given cells left
// out; their texts counted (from what the places of the rows tell, without walking their records). Where the
// file's XF table is not kept (`keptXfs` false), the formats their records carry are marked used.
WriteError resolveCopiedRows(const SourceBook *source, SourceCache &cache, const std::vector<int> &sourceFormats,
                             bool keptXfs, ResolvedSheet &resolved, std::vector<bool> &used, ResolvedBook &book,
                             WriteProblem &problem)
{
    const WriterSheet &sheet = *resolved.sheet;
    problem.detail = "copied rows";
    const int from = sheet.sourceSheet();
    if (!source || from < 0 || size_t(from) >= source->worksheets.size() || sheet.isSourceCopy()
        || !sheet.shifts().empty())
        return WriteError::BadSource;
    resolved.spans = &sourceRowSpans(*source, size_t(source->worksheets[size_t(from)]), cache);
    std::vector<uint32_t> &rows = resolved.copiedRows;
    rows = sheet.copiedRows();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // A row is copied or given cells, never both.
    size_t position = 0;
    for (const uint32_t row : rows) {
        while (position < resolved.order.size() && sheet.cells()[resolved.order[position]].row < row)
            ++position;
        if (position < resolved.order.size() && sheet.cells()[resolved.order[position]].row == row) {
            problem.row = row;
            return WriteError::BadSource;
        }
    }
    const std::vector<RowSpan> &spans = *resolved.spans;
    const size_t strings = cache.stringCount();
    resolved.copiedBytes = 0;
    for (const uint32_t row : rows) {
        if (row >= spans.size() || spans[row].state != RowSpan::Plain
            || (spans[row].texts > 0 && spans[row].lastText >= strings)) {
            problem.row = row;
            return WriteError::BadSource;
        }
        book.sharedStringUses += spans[row].texts;
        resolved.copiedBytes += spans[row].end - spans[row].begin;
    }
    if (!keptXfs && !markCopiedFormats(*source, sourceFormats, resolved, used, problem))
        return WriteError::BadSource;
    problem.detail.clear();
    problem.row = -1;
    return WriteError::None;
}

WriteError buildFile(const Writer &writer, const std::vector<CellFormat> &formats,
                     const std::shared_ptr<const SourceBook> &source, SourceCache &cache,
                     const std::vector<int> &sourceFormats, const std::string &openPassword,
                     std::optional<uint16_t> modifyPasswordHash, BuiltFile &built, WriteProblem &problem)
{
    if (writer.sheetCount() == 0)
        return WriteError::NoSheets;
    ResolvedBook book;
    book.source = source.get();
    std::vector<ResolvedSheet> sheets(size_t(writer.sheetCount()));
    std::vector<const WriterSheet *> sheetList;
    TextTable textTable(book);
    std::vector<bool> used(formats.size(), false);
    // Rows copied from the source keep their shared-string indices: the table starts as the source's.
    bool copies = false;
    for (int s = 0; s < writer.sheetCount(); ++s)
        copies = copies || !writer.sheet(s).copiedRows().empty();
    if (copies && source) {
        readSourceStrings(*source, cache);
        textTable.setSource(cache);
    }
    // The file's XF table is written back as it is where it can be.
    const bool keepXfs = source && keepsXfTable(*source);
    for (int s = 0; s < writer.sheetCount(); ++s) {
        problem.sheet = s;
        const WriterSheet &sheet = writer.sheet(s);
        Utf16 name;
        if (WriteError e = checkSheetName(sheet.name(), book.sheetNames, name); e != WriteError::None)
            return e;
        book.sheetNames.push_back(std::move(name));
        if (WriteError e = resolveCells(sheet, sheets[size_t(s)], problem); e != WriteError::None)
            return e;
        if (!sheet.copiedRows().empty()) {
            if (WriteError e = resolveCopiedRows(source.get(), cache, sourceFormats, keepXfs, sheets[size_t(s)], used,
                                                 book, problem);
                e != WriteError::None)
                return e;
        }
        if (WriteError e = resolveTexts(sheets[size_t(s)], book, textTable, problem); e != WriteError::None)
            return e;
        for (uint32_t i : sheets[size_t(s)].order) {
            const int format = sheet.cells()[i].format;
            used[format > 0 && size_t(format) < formats.size() ? size_t(format) : 0] = true;
        }
        for (const auto *lines : {&sheet.rows(), &sheet.columns()})
            for (const auto &line : *lines)
                used[line.second.format > 0 && size_t(line.second.format) < formats.size() ? size_t(line.second.format) : 0] = true;
        sheetList.push_back(&sheet);
    }
    // Formulas, once every sheet name is known.
    for (const Utf16 &name : book.sheetNames)
        book.references.sheetNames.push_back(writer.sheet(int(&name - book.sheetNames.data())).name());
    orderTabs(writer, source.get(), book);
    if (source) {
        problem.sheet = -1;
        if (WriteError e = seedReferences(*source, book, problem); e != WriteError::None)
            return e;
        if (WriteError e = copyDrawings(*source, sheets, book, problem); e != WriteError::None)
            return e;
    }
    // A name read from the source is written as the source has it (its references following the lines moved);
    // one without a formula and without a source record is not written.
    auto fromSource = [&source](const Writer::DefinedName &name) {
        return source && name.sourceName >= 0 && size_t(name.sourceName) < source->names.size();
    };
    for (const Writer::DefinedName &name : writer.definedNames()) {
        if (!name.formula.empty() || fromSource(name))
            book.references.names.push_back(name);
    }
    // Saved back, the names keep the file's order: the file's own by their records, a sheet's print area or titles
    // (written from the model) in the place of the file's of that sheet; new ones after them.
    if (source) {
        const auto placeOf = [&](const Writer::DefinedName &name) {
            if (fromSource(name))
                return size_t(name.sourceName);
            const int builtIn = builtInName(name.name);
            for (size_t i = 0; builtIn >= 0 && i < source->names.size(); ++i)
                if (source->names[i].builtIn == builtIn && source->names[i].sheet == name.sheet)
                    return i;
            return source->names.size();
        };
        std::stable_sort(book.references.names.begin(), book.references.names.end(),
                         [&](const Writer::DefinedName &a, const Writer::DefinedName &b) { return placeOf(a) < placeOf(b); });
    }
    book.names.resize(book.references.names.size());
    for (size_t n = 0; n < book.names.size(); ++n) {
        const Writer::DefinedName &name = book.references.names[n];
        Utf16 units;
        problem.sheet = name.sheet;
        if (fromSource(name)) {
            book.names[n] = source->names[size_t(name.sourceName)].formula; // its references follow below
            continue;
        }
        if (!toUtf16(name.name, units) || units.empty() || units.size() > 255 || name.sheet >= writer.sheetCount()
            || !compileFormula(name.formula, book.references, book.names[n], problem.detail, true)) {
            if (problem.detail.empty())
                problem.detail = "bad name";
            problem.detail = "defined name " + name.name + ": " + problem.detail;
            return WriteError::BadFormula;
        }
    }
    for (int s = 0; s < writer.sheetCount(); ++s) {
        problem.sheet = s;
        book.references.sheet = s;
        ResolvedSheet &resolved = sheets[size_t(s)];
        const WriterSheet &sheet = writer.sheet(s);
        resolved.formulas.resize(sheet.formulas().size());
        for (uint32_t i : resolved.order) {
            const WriterSheet::Cell &cell = sheet.cells()[i];
            if (cell.kind != CellKind::Formula)
                continue;
            if (!compileFormula(sheet.formulas()[cell.formula], book.references, resolved.formulas[cell.formula],
                                problem.detail)) {
                problem.row = cell.row;
                problem.column = cell.column;
                return WriteError::BadFormula;
            }
        }
        // Array formulas: each over cells that hold values, none of another array.
        resolved.arrays.resize(sheet.arrayFormulas().size());
        std::unordered_set<uint32_t> held;
        if (!sheet.arrayFormulas().empty()) {
            for (const uint32_t i : resolved.order)
                held.insert(sheet.cells()[i].row << 8 | sheet.cells()[i].column);
        }
        for (uint32_t a = 0; a < sheet.arrayFormulas().size(); ++a) {
            const WriterSheet::ArrayFormula &array = sheet.arrayFormulas()[a];
            problem.row = array.firstRow;
            problem.column = array.firstColumn;
            if (array.lastRow >= WriteLimit::Rows || array.lastColumn >= WriteLimit::Columns
                || array.firstRow > array.lastRow || array.firstColumn > array.lastColumn)
                return WriteError::CellOutOfRange;
            if (!compileFormula(array.formula, book.references, resolved.arrays[a], problem.detail, false, true))
                return WriteError::BadFormula;
            for (uint32_t row = array.firstRow; row <= array.lastRow; ++row) {
                for (uint32_t column = array.firstColumn; column <= array.lastColumn; ++column) {
                    const uint32_t key = row << 8 | column;
                    if (!held.count(key) || !resolved.arrayCells.emplace(key, a).second) {
                        problem.row = row;
                        problem.column = column;
                        problem.detail = "a cell of an array formula without its value, or of two";
                        return WriteError::BadFormula;
                    }
                }
            }
        }
    }
    problem = WriteProblem();
    book.addInSupBook = !book.references.addInNames.empty()
        || (source && std::find(source->supBooks.begin(), source->supBooks.end(), SourceBook::AddIn) != source->supBooks.end());
    if (source) {
        followSource(writer, *source, book);
        for (size_t n = 0; n < book.names.size() && book.formulasMove; ++n) {
            const Writer::DefinedName &name = book.references.names[n];
            CompiledFormula &formula = book.names[n];
            if (fromSource(name)
                && !followFormula(formula.tokens.data(), formula.tokens.size(), book, nullptr, problem.detail)) {
                problem.sheet = name.sheet;
                problem.detail = "defined name " + name.name + ": " + problem.detail;
                return WriteError::BadFormula;
            }
        }
    }

    if (WriteError e = planDrawings(sheets, book, problem); e != WriteError::None)
        return e;

    // The active sheet is shown: a hidden one gives way to the first visible sheet.
    const int wanted = writer.activeSheet();
    book.activeSheet = -1;
    if (wanted >= 0 && wanted < writer.sheetCount() && writer.sheet(wanted).visibility() == SheetVisibility::Visible)
        book.activeSheet = wanted;
    for (int s = 0; s < writer.sheetCount() && book.activeSheet < 0; ++s) {
        if (writer.sheet(s).visibility() == SheetVisibility::Visible)
            book.activeSheet = s;
    }
    if (book.activeSheet < 0)
        return WriteError::NoVisibleSheet;

    // The file's own codes of built-in ids come first, under their ids; a cell format holding one of them keeps
    // that id.
    for (const auto &[id, code] : writer.builtInFormatCodes()) {
        Utf16 units;
        if (id < 164 && toUtf16(code, units) && !units.empty() && units.size() <= 255)
            book.numberFormats.emplace_back(id, std::move(units));
    }
    book.sourceXfsKept = keepXfs;
    if (WriteError e = resolveFormats(formats, used, sourceFormats, book); e != WriteError::None)
        return e;
    if (keepXfs && !book.sourceXfsKept) { // no room for the formats after the file's: renumbered as ever
        for (const ResolvedSheet &sheet : sheets) {
            problem.sheet = int(&sheet - sheets.data());
            if (!sheet.copiedRows.empty() && !markCopiedFormats(*source, sourceFormats, sheet, used, problem))
                return WriteError::BadSource;
        }
        problem = WriteProblem();
        if (WriteError e = resolveFormats(formats, used, sourceFormats, book); e != WriteError::None)
            return e;
    }
    if (copies && book.sourceXfsKept) {
        book.xfOfSourceXf.resize(source->xfs.size());
        for (size_t xf = 0; xf < book.xfOfSourceXf.size(); ++xf)
            book.xfOfSourceXf[xf] = uint16_t(xf);
    } else if (copies) {
        book.xfOfSourceXf.resize(sourceFormats.size(), DefaultCellXf);
        for (size_t xf = 0; xf < sourceFormats.size(); ++xf) {
            const int format = sourceFormats[xf];
            if (format > 0 && size_t(format) < book.xfOfFormat.size())
                book.xfOfSourceXf[xf] = book.xfOfFormat[size_t(format)];
        }
    }

    StreamKey key;
    if (!openPassword.empty()) {
        Utf16 password;
        if (!toUtf16(openPassword, password) || !makeFilePass(password, book.filePass, key))
            return WriteError::EncryptionFailed;
    }
    book.modifyPasswordHash = modifyPasswordHash;
    book.protection = writer.workbookProtection();
    book.recalculateOnOpen = writer.recalculatesOnOpen();

    std::vector<uint8_t> &stream = built.stream;
    // Where the file's XF table is kept and the stream is not encrypted, records kept as they are go to the file
    // straight from the source, as parts of the stream.
    StreamParts *parts = source && book.sourceXfsKept && book.filePass.empty() ? &built.parts : nullptr;
    if (source) { // the source's records and what the model's cells take, made present at once
        size_t cells = 0, handed = 0;
        for (const ResolvedSheet &sheet : sheets) {
            cells += sheet.order.size();
            handed += parts ? sheet.copiedBytes : 0;
        }
        stream.reserve(source->stream.size() - handed + cells * 14 + book.sharedStringCount() * 8 + (size_t(1) << 20));
        preparePages(stream.data(), stream.capacity(), true);
    }
    std::vector<size_t> positionFields;
    writeGlobals(book, sheetList, writer.isDate1904(), stream, positionFields, parts);
    // The sheets in tab order; the source's chart sheets as they were.
    for (size_t tab = 0; tab < book.tabOrder.size(); ++tab) {
        setU32(stream.data() + positionFields[tab], uint32_t(built.parts.position(stream)));
        const int entry = book.tabOrder[tab];
        if (entry < 0) {
            const ResolvedBook::ChartTab &tab = book.chartTabs[size_t(-entry - 1)];
            const SourceBook::Sheet &chart = source->sheets[tab.sheet];
            if (parts && !book.formulasMove && !tab.copy) {
                parts->hand(stream.size(), source->stream.data() + chart.begin, chart.end - chart.begin);
                continue;
            }
            if (tab.copy && !chartSheetCopyable(*source, chart)) {
                problem.detail = "a chart sheet";
                return WriteError::KeptRecord;
            }
            if (!writeChartSheet(chart, book, stream, tab.copy, tab.drawingCopy)) {
                problem.detail = "a chart sheet";
                return WriteError::KeptRecord;
            }
            continue;
        }
        if (WriteError e = writeSheet(sheets[size_t(entry)], book, entry == book.activeSheet, stream, problem, parts);
            e != WriteError::None) {
            problem.sheet = entry;
            return e;
        }
    }
    CompoundFileWriter &container = built.container;
    if (source) {
        // Every other stream and storage of the file.
        container.setRoot(source->root);
        for (const CompoundEntry &entry : source->root.children) {
            // The summary streams would tell title, author and the like in the clear.
            const bool summary = entry.type == 2
                && (entry.name == u"\x05SummaryInformation" || entry.name == u"\x05" u"DocumentSummaryInformation"
                    || entry.name == u"encryption");
            if (!(summary && !book.filePass.empty()))
                container.addEntry(entry);
        }
    }
    if (!book.filePass.empty())
        cryptStream(key, stream);
    container.addStream("Workbook", built.parts.pieces(stream));
    return WriteError::None;
}

} // namespace

bool Writer::canCopyChartSheet(int chart) const
{
    if (!m_source || chart < 0)
        return false;
    int number = 0;
    for (const SourceBook::Sheet &sheet : m_source->sheets)
        if (!sheet.worksheet && number++ == chart)
            return chartSheetCopyable(*m_source, sheet);
    return false;
}

bool Writer::setSource(const std::vector<uint8_t> &file) { return setSource(file.data(), file.size()); }

bool Writer::setSource(const uint8_t *file, size_t size) { return takeSource(file, size, false); }

bool Writer::setSourceInPlace(const uint8_t *file, size_t size) { return takeSource(file, size, true); }

bool Writer::takeSource(const uint8_t *file, size_t size, bool inPlace)
{
    try {
        auto source = std::make_shared<SourceBook>();
        if (!readSource(file, size, *source, inPlace))
            return false;
        m_source = std::move(source);
        m_sourceCache.reset();
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool Writer::sourceRow(int sheet, uint32_t row, std::vector<SourceCell> &cells) const
{
    cells.clear();
    if (!m_source || sheet < 0 || size_t(sheet) >= m_source->worksheets.size() || row >= WriteLimit::Rows)
        return false;
    if (!m_sourceCache)
        m_sourceCache = std::make_unique<SourceCache>();
    const std::vector<RowSpan> &spans =
        sourceRowSpans(*m_source, size_t(m_source->worksheets[size_t(sheet)]), *m_sourceCache);
    if (row >= spans.size() || spans[row].state != RowSpan::Plain)
        return false;
    const RowSpan &span = spans[row];
    readSourceStrings(*m_source, *m_sourceCache);
    const uint8_t *data = m_source->stream.data();
    for (size_t at = span.begin; at + 4 <= span.end;) {
        const uint16_t id = readU16(data + at), size = readU16(data + at + 2);
        const uint8_t *d = data + at + 4;
        at += 4 + size_t(size);
        SourceCell cell;
        cell.column = readU16(d + 2);
        cell.xf = readU16(d + 4);
        switch (id) {
        case 0x0203: // NUMBER
            cell.kind = CellKind::Number;
            cell.number = readDouble(d + 6);
            break;
        case 0x027E: // RK
            cell.kind = CellKind::Number;
            cell.number = decodeRk(readU32(d + 6));
            break;
        case 0x00FD: // LABELSST
            cell.kind = CellKind::Text;
            cell.text = readU32(d + 6);
            if (cell.text >= m_sourceCache->stringCount())
                return false;
            break;
        case 0x0205: // BOOLERR
            cell.kind = d[7] ? CellKind::Error : CellKind::Boolean;
            if (d[7])
                cell.error = d[6];
            else
                cell.number = d[6] ? 1 : 0;
            break;
        case 0x0201: // BLANK
            break;
        case 0x00BD:   // MULRK
        case 0x00BE: { // MULBLANK
            const size_t step = id == 0x00BD ? 6 : 2;
            for (size_t k = 4; k + step <= size_t(size) - 2; k += step) {
                cell.xf = readU16(d + k);
                if (id == 0x00BD) {
                    cell.kind = CellKind::Number;
                    cell.number = decodeRk(readU32(d + k + 2));
                }
                cells.push_back(cell);
                ++cell.column;
            }
            continue;
        }
        default:
            return false;
        }
        cells.push_back(cell);
    }
    return !cells.empty();
}

void Writer::prepareSourceRows(int sheet) const
{
    if (!m_source || sheet < 0 || size_t(sheet) >= m_source->worksheets.size())
        return;
    if (!m_sourceCache)
        m_sourceCache = std::make_unique<SourceCache>();
    SourceCache &cache = *m_sourceCache;
    const SourceBook &source = *m_source;
    const size_t index = size_t(source.worksheets[size_t(sheet)]);
    // The strings are read on a thread of their own while the sheet's records are walked: the two fill parts of
    // the cache apart from each other.
    constexpr size_t LargeStream = size_t(1) << 20;
    if (!cache.stringsRead && !cache.rows.count(int(index)) && source.stream.size() >= LargeStream) {
        std::exception_ptr failure;
        std::optional<std::thread> strings;
        try {
            strings.emplace([&source, &cache, &failure] {
                try {
                    readSourceStrings(source, cache);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error &) { // no thread: one after the other
        }
        try {
            sourceRowSpans(source, index, cache);
        } catch (...) {
            if (strings)
                strings->join();
            throw;
        }
        if (strings) {
            strings->join();
            if (failure)
                std::rethrow_exception(failure);
        }
    }
    readSourceStrings(source, cache);
    sourceRowSpans(source, index, cache);
}

bool Writer::sourceText(uint32_t index, std::u16string_view &text) const
{
    if (!m_source)
        return false;
    if (!m_sourceCache)
        m_sourceCache = std::make_unique<SourceCache>();
    readSourceStrings(*m_source, *m_sourceCache);
    if (index >= m_sourceCache->stringCount())
        return false;
    text = m_sourceCache->units(index);
    return true;
}

WriteError Writer::build(BuiltFile &built, WriteProblem *problem) const
{
    WriteProblem where;
    WriteError result;
    try {
        if (!m_sourceCache)
            m_sourceCache = std::make_unique<SourceCache>();
        result = buildFile(*this, m_formats->list, m_source, *m_sourceCache, m_sourceFormats, m_openPassword,
                           m_modifyPasswordHash, built, where);
    } catch (const std::bad_alloc &) {
        result = WriteError::OutOfMemory;
    }
    if (problem)
        *problem = result == WriteError::None ? WriteProblem() : where;
    return result;
}

WriteError Writer::write(std::vector<uint8_t> &file, WriteProblem *problem) const
{
    file.clear();
    BuiltFile built;
    if (WriteError e = build(built, problem); e != WriteError::None)
        return e;
    try {
        file = built.container.build();
    } catch (const std::bad_alloc &) {
        if (problem)
            *problem = WriteProblem();
        return WriteError::OutOfMemory;
    }
    return WriteError::None;
}

// Writes the pieces one after another, many in one call.
static bool writePieces(int descriptor, const std::vector<CompoundFileWriter::Piece> &pieces)
{
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const CompoundFileWriter::Piece &piece : pieces) {
        if (piece.size > 0)
            vectors.push_back({const_cast<uint8_t *>(piece.data), piece.size});
    }
    const size_t most = size_t(std::max<long>(1, std::min<long>(sysconf(_SC_IOV_MAX), 1024)));
    for (size_t next = 0; next < vectors.size();) {
        const ssize_t done = ::writev(descriptor, vectors.data() + next, int(std::min(most, vectors.size() - next)));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        for (size_t left = size_t(done); left > 0;) { // past what went, a piece partly
            if (left >= vectors[next].iov_len) {
                left -= vectors[next++].iov_len;
            } else {
                vectors[next].iov_base = static_cast<uint8_t *>(vectors[next].iov_base) + left;
                vectors[next].iov_len -= left;
                left = 0;
            }
        }
    }
    return true;
}

WriteError Writer::save(const std::string &path, WriteProblem *problem) const
{
    BuiltFile built;
    if (WriteError e = build(built, problem); e != WriteError::None)
        return e;
    // The container's pieces go to the file as they are: the workbook stream is not copied into it.
    std::vector<uint8_t> own;
    std::vector<CompoundFileWriter::Piece> pieces;
    try {
        pieces = built.container.layout(own);
    } catch (const std::bad_alloc &) {
        if (problem)
            *problem = WriteProblem();
        return WriteError::OutOfMemory;
    }
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return WriteError::FileNotWritable;
    bool written = writePieces(descriptor, pieces) && fsync(descriptor) == 0;
    if (::close(descriptor) != 0)
        written = false;
    // A new file gets the usual permissions (mkstemp makes it private); a replaced file keeps its own.
    if (written) {
        const fs::perms perms = fs::exists(target, ignored) ? fs::status(target, ignored).permissions()
                                                             : (fs::perms::owner_read | fs::perms::owner_write
                                                                | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(temporary, perms, ignored);
        written = std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!written) {
        fs::remove(temporary, ignored);
        return WriteError::FileNotWritable;
    }
    return WriteError::None;
}

} // namespace Xls
