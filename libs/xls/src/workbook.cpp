/*
 * Opens a workbook and answers questions about it. A file is read whole into memory, or the
 * caller's buffer copied; openFromBuffer() then takes the workbook stream out of the compound
 * file, and parseGlobals() fills one WorkbookData from its records up to the first EOF. Workbook
 * holds that data as shared and const, and its getters read from it. Chart sheets are kept apart
 * from the listed sheets, so several methods translate between tab numbers, which count both, and
 * sheet indexes, which do not. Running out of memory while opening or listing is reported as an
 * OpenError and not thrown.
 */
#include "xls.h"

#include "bytes.h"
#include "compoundfile.h"
#include "memory.h"
#include "records.h"
#include "workbookdata.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Xls {

namespace {

// A NAME record: its name (built-in names by their number), scope and formula.
void readName(const RecordView &record, RecordWalker &walker, WorkbookData &book)
{
    // A built-in name is stored as a single character whose value is the index here, so the order
    // must not change: the byte 6 stands for Print_Area.
    static const char *const builtInNames[] = {"Consolidate_Area", "Auto_Open", "Auto_Close", "Extract",
                                               "Database", "Criteria", "Print_Area", "Print_Titles", "Recorder",
                                               "Data_Form", "Auto_Activate", "Auto_Deactivate", "Sheet_Title",
                                               "_FilterDatabase"};
    std::vector<RecordView> segments{record};
    walker.takeContinues(segments);
    RecordReader reader(std::move(segments));
    WorkbookData::Name name;
    const uint16_t options = reader.u16();
    reader.u8(); // keyboard shortcut
    const uint8_t length = reader.u8();
    name.tokenSize = reader.u16();
    reader.u16();
    // Counts tabs from 1, chart sheets included; definedNames() gives a scope only to values above
    // 0.
    name.sheet = reader.u16();
    reader.skip(4);
    name.function = options & 0x0002;
    name.builtIn = options & 0x0020;
    name.hidden = options & 0x0001;
    reader.unicodeCharacters(length, name.name);
    // A number past the end of the table leaves the name as it was read.
    if (name.builtIn && name.name.size() == 1 && uint8_t(name.name[0]) < std::size(builtInNames))
        name.name = builtInNames[uint8_t(name.name[0])];
    // Takes all the bytes left, also those beyond tokenSize, which is kept beside them to tell
    // where the tokens themselves end.
    while (!reader.failed() && !reader.atEnd())
        name.tokens.push_back(reader.u8());
    book.names.push_back(std::move(name)); // kept even when damaged: PtgName counts the records
}

} // namespace

// Fills the workbook globals: from the BOF at the start of the stream to its EOF.
OpenError parseGlobals(WorkbookData &book)
{
    RecordWalker walker(book.stream.data, book.stream.size, 0);
    RecordView record;
    if (walker.next(record) != RecordWalker::Status::Ok)
        return OpenError::CorruptWorkbook;
    // Both fields are checked before anything else is read, so a stream of an older version is
    // reported as unsupported and not as corrupt. The size test comes first because the two reads
    // need 4 bytes.
    if (record.id != Record::Bof || record.size < 4 || readU16(record.data) != Biff8Version
        || readU16(record.data + 2) != 0x0005)
        return OpenError::UnsupportedFormat;

    // Cases whose data may go on in CONTINUE records move the walker past them. CONTINUE records
    // that no case took end in the default and are ignored.
    for (;;) {
        const RecordWalker::Status status = walker.next(record);
        if (status == RecordWalker::Status::End)
            break; // no EOF: keep what the globals gave
        if (status == RecordWalker::Status::Truncated)
            return OpenError::CorruptWorkbook;
        if (record.id == Record::Eof)
            break;
        switch (record.id) {
        // The data of the records after this one is encrypted, so nothing further can be read from
        // them.
        case Record::FilePass:
            return OpenError::Encrypted;
        case Record::FileSharing:
            // A hash of 0 is no password: the record then only recommends opening read-only.
            if (record.size >= 4 && readU16(record.data + 2) != 0)
                book.modifyPasswordHash = readU16(record.data + 2);
            break;
        case Record::WindowProtect:
            if (record.size >= 2)
                book.protection.windows = readU16(record.data) != 0;
            break;
        case Record::Protect:
            if (record.size >= 2)
                book.protection.structure = readU16(record.data) != 0;
            break;
        case Record::Password:
            if (record.size >= 2)
                book.protection.passwordHash = readU16(record.data);
            break;
        case Record::Prot4Rev:
            if (record.size >= 2)
                book.protection.revisions = readU16(record.data) != 0;
            break;
        case Record::Prot4RevPass:
            if (record.size >= 2)
                book.protection.revisionsPasswordHash = readU16(record.data);
            break;
        case Record::DateMode:
            if (record.size >= 2)
                book.date1904 = readU16(record.data) == 1;
            break;
        case Record::Window1:
            if (record.size >= 12)
                book.activeSheet = readU16(record.data + 10);
            break;
        case Record::MsoDrawingGroup: {
            book.drawings = true;
            // A listing needs only the flag. The CONTINUE records left in place are then passed
            // over by the loop.
            if (book.listing)
                break;
            // The bytes are added at the end of drawingGroup, so several such records and their
            // CONTINUE records form one unbroken run.
            std::vector<RecordView> segments{record};
            walker.takeContinues(segments);
            for (const RecordView &segment : segments)
                book.drawingGroup.insert(book.drawingGroup.end(), segment.data, segment.data + segment.size);
            break;
        }
        case Record::ObProj:
            book.macros = true;
            break;
        case Record::RecalcId:
            book.recalcId = true;
            break;
        case Record::Palette:
            if (record.size >= 2) {
                // The smallest of the number the record states, the entries it has bytes for, and
                // 56. A record of 18 bytes claiming 56 colours gives (18 - 2) / 4 = 4, and the
                // remaining entries keep their values.
                const size_t count = std::min<size_t>({readU16(record.data), size_t(record.size - 2) / 4, 56});
                for (size_t i = 0; i < count; ++i) {
                    // Four bytes an entry, the last one unused: FF 80 00 00 is stored as 0xFF8000.
                    const uint8_t *rgb = record.data + 2 + 4 * i;
                    book.palette[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                }
            }
            break;
        case Record::Font: {
            // Fonts are found by their place in the vector, so a record merely left out would
            // shift the numbers of those after it.
            if (record.size < 14)
                return OpenError::CorruptWorkbook;
            Font font;
            const uint8_t *d = record.data;
            font.height = readU16(d);
            font.flags = readU16(d + 2);
            font.colorIndex = readU16(d + 4);
            font.weight = readU16(d + 6);
            font.escapement = readU16(d + 8);
            font.underline = d[10];
            font.family = d[11];
            font.charset = d[12];
            // The name follows the 14 fixed bytes and starts with its own 8-bit length. The size
            // test above keeps the subtraction from going below zero.
            RecordReader reader(RecordView{record.id, d + 14, uint16_t(record.size - 14)});
            reader.shortUnicodeString(font.name);
            book.fonts.push_back(std::move(font));
            break;
        }
        case Record::Xf: {
            // As with fonts, an XF's number is its place in the vector, so a short record ends the
            // open instead of being dropped.
            if (record.size < 20)
                return OpenError::CorruptWorkbook;
            const uint8_t *d = record.data;
            ExtendedFormat xf;
            xf.fontIndex = readU16(d);
            xf.formatIndex = readU16(d + 2);
            xf.typeAndParent = readU16(d + 4);
            xf.alignment = d[6];
            xf.rotation = d[7];
            xf.indentAndShrink = d[8];
            xf.usedAttributes = d[9];
            xf.borderLines = readU32(d + 10);
            xf.borderColors = readU32(d + 14);
            xf.fillWord = readU16(d + 18);
            book.xfs.push_back(xf);
            break;
        }
        case Record::BoundSheet: {
            if (record.size < 8)
                return OpenError::CorruptWorkbook;
            SheetInfo sheet;
            sheet.streamPosition = readU32(record.data);
            sheet.visibility = SheetVisibility(record.data[4] & 0x03);
            sheet.type = SheetType(record.data[5]);
            RecordReader reader(RecordView{record.id, record.data + 6, uint16_t(record.size - 6)});
            reader.shortUnicodeString(sheet.name);
            // Done before the kinds part ways, so that tabNames has an entry for a chart sheet
            // too: WINDOW1 and NAME records give tabs by their place in this list.
            book.tabNames.push_back(sheet.name);
            if (sheet.type == SheetType::Chart) {
                book.drawings = true;
                // The second value is the number of listed sheets before the chart: with the tabs
                // Sheet1, Chart1, Sheet2 it is 1. listSheets() puts the chart back in its place by
                // it.
                book.chartSheets.emplace_back(sheet, int(book.sheets.size()));
                break; // a chart's substream holds only the cached values of its series
            }
            // A tab that is neither worksheet nor chart counts as a sign of macros, yet is listed
            // with the others.
            if (sheet.type != SheetType::Worksheet)
                book.macros = true;
            book.sheets.push_back(std::move(sheet));
            break;
        }
        case Record::SupBook: {
            WorkbookData::SupBook supBook;
            // This word marks the two special kinds, the workbook itself and add-in functions;
            // with any other value the entry keeps its default kind.
            if (record.size >= 4 && readU16(record.data + 2) == 0x0401)
                supBook.kind = WorkbookData::SupBook::Self;
            else if (record.size >= 4 && readU16(record.data + 2) == 0x3A01)
                supBook.kind = WorkbookData::SupBook::AddIn;
            // Added for a short record as well, since EXTERNSHEET entries refer to these by
            // position.
            book.supBooks.push_back(std::move(supBook));
            break;
        }
        case Record::ExternName: {
            // An external name belongs to the SUPBOOK record read last, so without one there is
            // nothing to add it to. Its text starts after 6 fixed bytes and needs at least its
            // length byte.
            if (book.supBooks.empty() || record.size < 7)
                break;
            std::vector<RecordView> segments{RecordView{record.id, record.data + 6, uint16_t(record.size - 6)}};
            walker.takeContinues(segments);
            RecordReader reader(std::move(segments));
            std::string name;
            reader.shortUnicodeString(name);
            // Added without a look at failed(), so a name with damaged text does not shift the
            // positions of those after it.
            book.supBooks.back().externNames.push_back(std::move(name));
            break;
        }
        case Record::ExternSheet: {
            std::vector<RecordView> segments{record};
            walker.takeContinues(segments);
            RecordReader reader(std::move(segments));
            const uint16_t count = reader.u16();
            // The count comes from the file and may promise more than the record holds: the loop
            // ends at the first failed read, and an entry read only in part is dropped.
            for (uint16_t i = 0; i < count && !reader.failed(); ++i) {
                WorkbookData::ExternSheet entry;
                entry.supBook = reader.u16();
                entry.firstTab = reader.u16();
                entry.lastTab = reader.u16();
                if (!reader.failed())
                    book.externSheets.push_back(entry);
            }
            break;
        }
        case Record::Name:
            readName(record, walker, book);
            break;
        case Record::Format: {
            if (record.size < 2)
                break;
            // The first view starts behind the two bytes of the index so that the reader begins at
            // the string; the CONTINUE records are added whole.
            std::vector<RecordView> segments{RecordView{record.id, record.data + 2, uint16_t(record.size - 2)}};
            walker.takeContinues(segments);
            NumberFormat format;
            format.index = readU16(record.data);
            RecordReader reader(std::move(segments));
            reader.unicodeString(format.code);
            // A damaged code costs this format only: General in its place.
            if (reader.failed() || format.code.empty())
                format.code = "General";
            book.numberFormats.push_back(std::move(format));
            break;
        }
        case Record::Sst: {
            if (book.sharedText || !book.sharedStringFilled.empty())
                break; // a second table: the cells index the first
            std::vector<RecordView> segments{record};
            walker.takeContinues(segments);
            RecordReader reader(std::move(segments));
            reader.u32(); // total references, not needed
            const uint32_t unique = reader.u32();
            // The count comes from the file: never reserve more than the bytes could hold.
            if (book.listing) {
                // Even an empty string takes 3 bytes, its 16-bit length and its flag byte, so the
                // stream cannot hold more than a third of its size in strings.
                book.sharedStringFilled.reserve(std::min<size_t>(unique, book.stream.size / 3));
                for (uint32_t i = 0; i < unique; ++i) {
                    const bool filled = reader.skipUnicodeString();
                    if (reader.failed())
                        break;
                    // A listing keeps just whether each string has characters. After a damaged one
                    // the loop ends, and the flags gathered so far remain.
                    book.sharedStringFilled.push_back(filled);
                }
                break;
            }
            // Every string goes into one buffer: as UTF-8 a character takes at most 2 bytes for each byte it
            // takes in the records (3 for the 2 of a wide one, 2 for the 1 of a narrow one), so the room is made
            // once and left unfilled; about as many bytes as the records hold are sure to be written: those pages
            // are made present at once.
            size_t recorded = 0;
            for (const RecordView &segment : reader.segments())
                recorded += segment.size;
            // One more than the strings, for the leading 0: string i runs from entry i to entry i
            // + 1, and an empty string gives two equal entries.
            book.sharedStarts.reserve(std::min<size_t>(unique, recorded / 3) + 1);
            // Ten wide characters of three UTF-8 bytes each take 3 + 20 = 23 bytes in the records
            // and 30 here, within the 46 allowed for them.
            const size_t room = 2 * recorded;
            book.sharedText.reset(new char[room]);
            preparePages(book.sharedText.get(), recorded, true);
            char *const start = book.sharedText.get();
            // Must be there before the call below, which begins writing at the last entry.
            book.sharedStarts.push_back(0);
            // A damaged table keeps the strings read so far.
            reader.unicodeStrings(unique, start, start + room, book.sharedStarts);
            break;
        }
        default:
            break;
        }
    }
    return OpenError::None;
}

namespace {

// Lets a failing path set the reason and return null in one statement. `error` may be null when
// the caller does not want the reason.
std::unique_ptr<Workbook> fail(OpenError reason, OpenError *error)
{
    if (error)
        *error = reason;
    return nullptr;
}

} // namespace

namespace {

// A file's bytes read into memory at the open: nothing the reader holds can change or vanish under it while a
// sheet parses, whatever another program does to the file meanwhile.
class FileBytes {
public:
    // The new bytes hold no defined values, so openRead() has to fill all of them before they are
    // parsed. Since it will, the pages are asked for at once.
    explicit FileBytes(size_t size) : m_bytes(new uint8_t[size]) { preparePages(m_bytes.get(), size, true); }
    // Gives writable bytes from a const object: openRead() holds the block through a pointer to
    // const from the start and still fills it.
    uint8_t *data() const { return m_bytes.get(); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
};

// The one hook shared by TestSeam::setBeforeRead() and openRead(), made on first use and empty
// until set.
std::function<void(const std::string &)> &readHook()
{
    static std::function<void(const std::string &)> hook;
    return hook;
}

// Closes the file on every way out of openRead(), exceptions included. It cannot be copied, as two
// owners would close the same number twice, and the second time it might belong to another file.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<Workbook> Workbook::open(const std::string &path, OpenError *error)
{
    return openRead(path, error, false);
}

// Opens the workbook in listing mode, then scans sheet after sheet and weaves the chart sheets in
// by their place among the tabs. The outcome of one sheet's scan goes into its own entry and does
// not end the listing. When an error is returned, `sheets` is empty.
OpenError Workbook::listSheets(const std::string &path, std::vector<ListedSheet> &sheets)
{
    sheets.clear();
    OpenError error = OpenError::None;
    const std::unique_ptr<Workbook> book = openRead(path, &error, true);
    if (!book)
        return error;
    try {
        const auto &charts = book->m_data->chartSheets;
        size_t chart = 0;
        // Adds the charts standing before the listed sheet of that index. `chart` only moves
        // forward, which works because parseGlobals() stores the counts in rising order. With
        // Sheet1, Chart1, Sheet2 the chart's count is 1: the call with 0 leaves it waiting, and
        // the call with 1 adds it ahead of Sheet2.
        const auto chartsBefore = [&](size_t listed) {
            for (; chart < charts.size() && size_t(charts[chart].second) <= listed; ++chart) {
                Chart read;
                if (!decodeChartSheet(*book->m_data, charts[chart].first.streamPosition, read))
                    continue; // of no common kind: not read as a sheet
                ListedSheet tab;
                tab.name = charts[chart].first.name;
                tab.visibility = charts[chart].first.visibility;
                tab.chart = true;
                sheets.push_back(std::move(tab));
            }
        };
        for (size_t i = 0; i < book->m_data->sheets.size(); ++i) {
            chartsBefore(i);
            const SheetInfo &info = book->m_data->sheets[i];
            ListedSheet listed;
            listed.name = info.name;
            listed.visibility = info.visibility;
            listed.result = scanWorksheet(*book->m_data, info, listed.extent);
            sheets.push_back(std::move(listed));
        }
        // Takes the charts after the last listed sheet, and all of them in a workbook that has no
        // other sheets.
        chartsBefore(book->m_data->sheets.size());
    } catch (const std::bad_alloc &) {
        sheets.clear();
        return OpenError::OutOfMemory;
    }
    return OpenError::None;
}

std::unique_ptr<Workbook> Workbook::openRead(const std::string &path, OpenError *error, bool listing)
{
    try {
        // Only regular files are opened at all, and O_NONBLOCK keeps one swapped for a pipe meanwhile from waiting.
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return fail(OpenError::FileNotReadable, error);
        const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        // Asked again of the open descriptor, because the path may by now lead to another file
        // than the one stat() saw. The size and times used from here on belong to the file
        // actually read.
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
            return fail(OpenError::FileNotReadable, error);
        if (uint64_t(info.st_size) > MaxFileSize)
            return fail(OpenError::TooLarge, error);
        const size_t size = size_t(info.st_size);
        // Runs between taking the file's size and the first read, so a change made by the hook
        // meets the checks below.
        if (readHook())
            readHook()(path);
        auto bytes = std::make_shared<const FileBytes>(size);
        size_t done = 0;
        while (done < size) {
            // May give fewer bytes than asked for, hence the loop. A signal arriving before any
            // byte was read gives EINTR, which is no failure of the file.
            const ssize_t got = ::read(file.get(), bytes->data() + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return fail(OpenError::FileNotReadable, error); // cut short while read
            done += size_t(got);
        }
        // A file another program changed while it was read holds parts of two versions: it is not read at all.
        struct stat after;
        if (::fstat(file.get(), &after) != 0 || after.st_size != info.st_size
            || after.st_mtim.tv_sec != info.st_mtim.tv_sec || after.st_mtim.tv_nsec != info.st_mtim.tv_nsec)
            return fail(OpenError::FileNotReadable, error);
        // Fetched before the call below: `bytes` is moved from in the same argument list, whose
        // order of evaluation is not fixed.
        const uint8_t *data = bytes->data();
        return openFromBuffer(size ? data : nullptr, size, std::move(bytes), error, listing);
    } catch (const std::bad_alloc &) {
        return fail(OpenError::OutOfMemory, error);
    }
}

// An empty function takes the hook off again, since openRead() tests it before calling.
void TestSeam::setBeforeRead(std::function<void(const std::string &path)> hook) { readHook() = std::move(hook); }

std::unique_ptr<Workbook> Workbook::openFromMemory(const void *data, size_t size, OpenError *error)
{
    if (uint64_t(size) > MaxFileSize)
        return fail(OpenError::TooLarge, error);
    try {
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        // The parsed data may point into these bytes for as long as the workbook lives, so a copy
        // is kept and the caller may free its buffer after the call.
        auto copy = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
        const uint8_t *kept = copy->data();
        return openFromBuffer(kept, size, std::move(copy), error);
    } catch (const std::bad_alloc &) {
        return fail(OpenError::OutOfMemory, error);
    }
}

// `owner` keeps the bytes at `file` alive. It is stored in the book first of all, because the
// stream taken from the container may point into them instead of holding its own copy.
std::unique_ptr<Workbook> Workbook::openFromBuffer(const uint8_t *file, size_t size,
                                                   std::shared_ptr<const void> owner, OpenError *error, bool listing)
{
    try {
        auto book = std::make_shared<WorkbookData>();
        book->file = std::move(owner);
        // Must be set before parseGlobals(), which stores drawings and shared strings differently
        // for a listing.
        book->listing = listing;
        {
            // The inner block ends the container's life before the file's bytes may be released
            // below.
            const CompoundFile container(file, size);
            CompoundFile::Status status = container.readRootStream("Workbook", book->stream);
            if (status == CompoundFile::Status::StreamNotFound) {
                // Excel 95 and older keep a "Book" stream, and so do some writers of BIFF8: the version in the
                // stream's first BOF decides (parseGlobals).
                status = container.readRootStream("Book", book->stream);
                if (status == CompoundFile::Status::StreamNotFound)
                    return fail(OpenError::NoWorkbookStream, error);
            }
            switch (status) {
            case CompoundFile::Status::Ok:
                break;
            case CompoundFile::Status::NotCompoundFile:
                return fail(OpenError::NotCompoundFile, error);
            case CompoundFile::Status::OutOfMemory:
                return fail(OpenError::OutOfMemory, error);
            default:
                return fail(OpenError::CorruptContainer, error);
            }
        }
        // A stream with gathered bytes has its own storage. Otherwise it lies within the file's
        // block, and releasing that would leave it pointing at freed memory.
        if (book->stream.gathered.size() > 0)
            book->file.reset(); // the stream was gathered: the file is no longer needed
        const OpenError result = parseGlobals(*book);
        if (result != OpenError::None)
            return fail(result, error);
        if (error)
            *error = OpenError::None;
        return std::unique_ptr<Workbook>(new Workbook(std::move(book)));
    } catch (const std::bad_alloc &) {
        return fail(OpenError::OutOfMemory, error);
    }
}

Workbook::Workbook(std::shared_ptr<const WorkbookData> data) : m_data(std::move(data)) {}
Workbook::~Workbook() = default;

// Chart sheets are not counted, so the indexes taken by sheetName() and worksheet() are not tab
// numbers.
int Workbook::sheetCount() const { return int(m_data->sheets.size()); }

std::string Workbook::sheetName(int index) const
{
    if (index < 0 || index >= sheetCount())
        return {};
    return m_data->sheets[size_t(index)].name;
}

std::vector<std::string> Workbook::sheetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_data->sheets.size());
    for (const SheetInfo &sheet : m_data->sheets)
        names.push_back(sheet.name);
    return names;
}

const std::vector<SheetInfo> &Workbook::sheets() const { return m_data->sheets; }

// Each call makes a new Worksheet, which is handed the shared data and not a reference to this
// Workbook. An index out of range gives null.
std::unique_ptr<Worksheet> Workbook::worksheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    return std::unique_ptr<Worksheet>(new Worksheet(m_data, index));
}

const std::vector<ExtendedFormat> &Workbook::xfs() const { return m_data->xfs; }

const ExtendedFormat *Workbook::xf(int index) const
{
    if (index < 0 || size_t(index) >= m_data->xfs.size())
        return nullptr;
    // Points into the shared data, so it must not be used once that data is gone; the same holds
    // for the pointers from font() and numberFormat().
    return &m_data->xfs[size_t(index)];
}

const std::vector<Font> &Workbook::fonts() const { return m_data->fonts; }

const Font *Workbook::font(int fontIndex) const
{
    // The file's numbering has no font 4.
    if (fontIndex < 0 || fontIndex == 4)
        return nullptr;
    // Numbers above the gap lie one place lower in the vector: font 3 is at position 3 and font 5
    // at position 4.
    const size_t position = size_t(fontIndex < 4 ? fontIndex : fontIndex - 1);
    return position < m_data->fonts.size() ? &m_data->fonts[position] : nullptr;
}

size_t Workbook::sharedStringCount() const { return m_data->sharedStringCount(); }
std::string_view Workbook::sharedString(size_t index) const { return m_data->sharedString(index); }
const std::vector<NumberFormat> &Workbook::numberFormats() const { return m_data->numberFormats; }

const std::string *Workbook::numberFormat(int index) const
{
    // A workbook restating a code keeps the last one it gives.
    for (auto format = m_data->numberFormats.rbegin(); format != m_data->numberFormats.rend(); ++format)
        if (format->index == index)
            return &format->code;
    // The file states no code for this index.
    return nullptr;
}
std::vector<Workbook::DefinedName> Workbook::definedNames() const
{
    std::vector<DefinedName> names;
    for (const WorkbookData::Name &stored : m_data->names) {
        DefinedName name;
        name.name = stored.name;
        name.builtIn = stored.builtIn;
        name.hidden = stored.hidden;
        // Goes from tab number to sheet index by way of the tab's name. With the tabs Chart1 and
        // Data, a stored 2 leads to "Data", which is sheet 0. For 0, or for the tab of a chart
        // sheet, name.sheet keeps its default.
        if (stored.sheet > 0 && stored.sheet <= m_data->tabNames.size()) {
            const std::string &tab = m_data->tabNames[stored.sheet - 1u];
            for (size_t s = 0; s < m_data->sheets.size(); ++s) {
                if (m_data->sheets[s].name == tab)
                    name.sheet = int(s);
            }
        }
        StoredFormula formula;
        formula.bytes = stored.tokens;
        formula.tokenSize = stored.tokenSize;
        // A formula that cannot be decoded does not cost the name: it is still returned, without
        // the part of the text already written and with whatever decodeFormula() put into
        // `problem`.
        if (!decodeFormula(*m_data, formula, 0, 0, false, name.formula, name.problem))
            name.formula.clear();
        names.push_back(std::move(name));
    }
    return names;
}

bool Workbook::isDate1904() const { return m_data->date1904; }
const std::vector<uint32_t> &Workbook::palette() const { return m_data->palette; }
std::vector<std::string> Workbook::chartSheetNames() const
{
    // Every BOUNDSHEET names a tab; a tab no listed sheet holds is a chart sheet.
    std::vector<std::string> charts;
    for (const std::string &tab : m_data->tabNames)
        if (std::none_of(m_data->sheets.begin(), m_data->sheets.end(),
                         [&tab](const SheetInfo &sheet) { return sheet.name == tab; }))
            charts.push_back(tab);
    return charts;
}

std::vector<ChartSheet> Workbook::chartSheets() const
{
    std::vector<ChartSheet> charts;
    for (const auto &[info, after] : m_data->chartSheets) {
        ChartSheet sheet;
        sheet.name = info.name;
        sheet.visibility = info.visibility;
        sheet.after = after;
        // Unlike listSheets(), this keeps a chart sheet that cannot be decoded, with `drawn`
        // false, so the result has one entry for each stored chart sheet.
        sheet.drawn = decodeChartSheet(*m_data, info.streamPosition, sheet.chart);
        charts.push_back(std::move(sheet));
    }
    return charts;
}

// Set by a drawing group in the globals or by a chart tab; drawings are not looked for in the
// sheets here.
bool Workbook::hasDrawings() const { return m_data->drawings; }
// Tells only whether the globals held a RECALCID record; no formula is looked at.
bool Workbook::formulasComputed() const { return m_data->recalcId; }
// Set by an OBPROJ record or by a tab that is neither worksheet nor chart.
bool Workbook::hasMacros() const { return m_data->macros; }
std::optional<uint16_t> Workbook::modifyPasswordHash() const { return m_data->modifyPasswordHash; }
const WorkbookProtection &Workbook::workbookProtection() const { return m_data->protection; }

int Workbook::activeSheet() const
{
    // WINDOW1 names a tab: chart sheets before it count there but are not listed.
    if (m_data->activeSheet < 0 || size_t(m_data->activeSheet) >= m_data->tabNames.size())
        return 0;
    // With the tabs Chart1 and Data and an active tab of 1, the name "Data" is found as sheet 0.
    const std::string &tab = m_data->tabNames[size_t(m_data->activeSheet)];
    for (size_t s = 0; s < m_data->sheets.size(); ++s) {
        if (m_data->sheets[s].name == tab)
            return int(s);
    }
    // The active tab is a chart sheet, which no listed sheet matches; the first sheet stands in
    // for it, as it does for a tab number out of range.
    return 0;
}

} // namespace Xls
