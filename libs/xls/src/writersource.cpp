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
constexpr uint16_t XfExt = 0x087D, StyleExt = 0x0892, TabId = 0x013D, XfCrc = 0x087C;
} // namespace Id

void putRaw(std::vector<uint8_t> &out, const RecordView &record)
{
    putU16(out, record.id);
    putU16(out, record.size);
    out.insert(out.end(), record.data, record.data + record.size);
}

// The end of the substream whose BOF is at `begin`: past its EOF, charts inside it included. 0 when it has none.
uint32_t substreamEnd(const std::vector<uint8_t> &stream, uint32_t begin)
{
    RecordWalker walker(stream.data(), stream.size(), begin);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.id != Id::Bof)
        return 0;
    int depth = 1;
    while (walker.next(record) == RecordWalker::Status::Ok) {
        if (record.id == Id::Bof)
            ++depth;
        else if (record.id == Id::Eof && --depth == 0)
            return uint32_t(record.data + record.size - stream.data());
    }
    return 0;
}

} // namespace

bool readSource(const uint8_t *file, size_t size, SourceBook &out)
{
    const CompoundFile container(file, size);
    if (container.readTree(out.root) != CompoundFile::Status::Ok)
        return false;
    // The workbook stream comes out of the tree: it is written anew.
    auto isWorkbook = [](const CompoundEntry &entry) {
        static const std::u16string names[] = {u"Workbook", u"Book"};
        return entry.type == 2 && std::any_of(std::begin(names), std::end(names), [&entry](const std::u16string &name) {
                   return equalIgnoringCase(entry.name, name);
               });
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
    out.stream = std::move(found->data);
    out.root.children.erase(found);

    const std::vector<uint8_t> &stream = out.stream;
    RecordWalker walker(stream.data(), stream.size(), 0);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok || record.id != Id::Bof || record.size < 4
        || readU16(record.data) != Biff8Version)
        return false;
    out.palette = defaultPalette();
    bool afterSheets = false;
    bool keptLast = false;             // the last record was kept: a CONTINUE after it goes with it
    bool externalLast = false;         // the last record belongs to another workbook's SUPBOOK
    for (;;) {
        const RecordWalker::Status status = walker.next(record);
        if (status == RecordWalker::Status::Truncated)
            return false;
        if (status == RecordWalker::Status::End || record.id == Id::Eof)
            break;
        const uint8_t *d = record.data;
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
        case Id::BoundSheet: {
            if (record.size < 8)
                return false;
            afterSheets = true;
            SourceBook::Sheet sheet;
            sheet.boundSheet.assign(d, d + record.size);
            sheet.begin = readU32(d);
            sheet.end = substreamEnd(stream, sheet.begin);
            if (sheet.end == 0)
                return false;
            sheet.worksheet = d[5] != 2;
            if (sheet.worksheet)
                out.worksheets.push_back(int(out.sheets.size()));
            else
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
        case Id::Bof:
        case Id::CodePage:
        case Id::DateMode:
        case Id::Format:
        case Id::Xf:
        case Id::Style:
        case Id::Sst:
        case Id::ExtSst:
        case Id::Name:
        case Id::XfExt:
        case Id::XfCrc:
        case Id::StyleExt:
        case Id::TabId:
            break; // written anew (XFEXT, XFCRC, STYLEEXT and TABID count XFs and sheets that change)
        default:
            putRaw(afterSheets ? out.tail : out.head, record);
            keptLast = true;
            break;
        }
    }
    for (const SourceBook::Sheet &sheet : out.sheets) {
        if (!sheet.worksheet)
            continue;
        // Charts inside sheets.
        RecordWalker inner(stream.data(), sheet.end, sheet.begin);
        inner.next(record);
        while (inner.next(record) == RecordWalker::Status::Ok) {
            if (record.id == Id::Bof) {
                out.charts = true;
                break;
            }
        }
    }
    return true;
}

} // namespace Xls
