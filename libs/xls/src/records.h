#pragma once
// BIFF8 records: a walk over the records of the workbook stream, and a reader over one record's data that crosses
// into its CONTINUE records the way the format wants (strings re-read their compression flag at each boundary).
#include "xls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Xls {

namespace Record {
constexpr uint16_t Eof = 0x000A;
constexpr uint16_t FilePass = 0x002F;
constexpr uint16_t FileSharing = 0x005B;
constexpr uint16_t DateMode = 0x0022;
constexpr uint16_t Window1 = 0x003D;
constexpr uint16_t Palette = 0x0092;
constexpr uint16_t Note = 0x001C;
constexpr uint16_t Obj = 0x005D;
constexpr uint16_t ObProj = 0x00D3;
constexpr uint16_t RecalcId = 0x01C1;
constexpr uint16_t Txo = 0x01B6;
constexpr uint16_t ImData = 0x007F;
constexpr uint16_t MsoDrawingGroup = 0x00EB;
constexpr uint16_t MsoDrawing = 0x00EC;
constexpr uint16_t Font = 0x0031;
constexpr uint16_t Continue = 0x003C;
constexpr uint16_t DefColWidth = 0x0055;
constexpr uint16_t ColInfo = 0x007D;
constexpr uint16_t BoundSheet = 0x0085;
constexpr uint16_t StandardWidth = 0x0099;
constexpr uint16_t Xf = 0x00E0;
constexpr uint16_t MergedCells = 0x00E5;
constexpr uint16_t Sst = 0x00FC;
constexpr uint16_t Dimensions = 0x0200;
constexpr uint16_t Format = 0x041E;
constexpr uint16_t OldFormula = 0x0406; // FORMULA as BIFF4 numbered it; some writers still use it
constexpr uint16_t String = 0x0207;
constexpr uint16_t Row = 0x0208;
constexpr uint16_t DefaultRowHeight = 0x0225;
constexpr uint16_t Bof = 0x0809;
constexpr uint16_t Name = 0x0018;
constexpr uint16_t ExternSheet = 0x0017;
constexpr uint16_t ExternName = 0x0023;
constexpr uint16_t SupBook = 0x01AE;
constexpr uint16_t SharedFormula = 0x04BC;
constexpr uint16_t Array = 0x0221;
constexpr uint16_t Table = 0x0236;
constexpr uint16_t Setup = 0x00A1;
constexpr uint16_t WsBool = 0x0081;
constexpr uint16_t LeftMargin = 0x0026;
constexpr uint16_t RightMargin = 0x0027;
constexpr uint16_t TopMargin = 0x0028;
constexpr uint16_t BottomMargin = 0x0029;
constexpr uint16_t HCenter = 0x0083;
constexpr uint16_t VCenter = 0x0084;
constexpr uint16_t Header = 0x0014;
constexpr uint16_t Footer = 0x0015;
constexpr uint16_t PrintGridlines = 0x002B;
constexpr uint16_t PrintHeaders = 0x002A;
constexpr uint16_t Protect = 0x0012;
constexpr uint16_t Password = 0x0013;
constexpr uint16_t ObjProtect = 0x0063;
constexpr uint16_t ScenProtect = 0x00DD;
constexpr uint16_t FeatHeadr = 0x0867;
constexpr uint16_t WindowProtect = 0x0019;
constexpr uint16_t Prot4Rev = 0x01AF;
constexpr uint16_t Prot4RevPass = 0x01BC;
} // namespace Record

constexpr uint16_t Biff8Version = 0x0600;

struct RecordView {
    uint16_t id = 0;
    const uint8_t *data = nullptr;
    uint16_t size = 0;
};

class RecordWalker {
public:
    enum class Status { Ok, End, Truncated };

    RecordWalker(const uint8_t *stream, size_t size, size_t position)
        : m_stream(stream), m_size(size), m_position(position)
    {
    }
    Status next(RecordView &record)
    {
        if (m_position >= m_size)
            return Status::End;
        if (m_size - m_position < 4)
            return Status::Truncated;
        const uint8_t *header = m_stream + m_position;
        record.id = uint16_t(header[0] | header[1] << 8);
        record.size = uint16_t(header[2] | header[3] << 8);
        if (m_size - m_position - 4 < record.size)
            return Status::Truncated;
        record.data = header + 4;
        m_position += 4 + size_t(record.size);
        return Status::Ok;
    }
    // Moves past the records that follow for which skipped(id) holds, up to the first other one (or one cut off,
    // which next() then reports).
    template <typename Skipped>
    void skipWhile(Skipped skipped)
    {
        while (m_size - m_position >= 4) {
            const uint8_t *header = m_stream + m_position;
            const uint16_t id = uint16_t(header[0] | header[1] << 8);
            const size_t size = size_t(header[2] | header[3] << 8);
            if (!skipped(id) || m_size - m_position - 4 < size)
                return;
            m_position += 4 + size;
        }
    }
    // Where the next record starts; a loop of its own may read records from there and move on with moveTo().
    size_t position() const { return m_position; }
    void moveTo(size_t position) { m_position = position; }
    // Appends the CONTINUE records that follow the last record returned, and moves past them.
    void takeContinues(std::vector<RecordView> &segments);

private:
    const uint8_t *m_stream;
    size_t m_size;
    size_t m_position;
};

// Reads across a record and its CONTINUE records. Any read past the end sets failed() and yields zeros.
class RecordReader {
public:
    explicit RecordReader(std::vector<RecordView> segments) : m_segments(std::move(segments)) {}
    explicit RecordReader(const RecordView &record) : m_segments{record} {}

    bool failed() const { return m_failed; }
    // Lone surrogates read so far, each given as U+FFFD: texts that differ from the file's characters.
    size_t replacedSurrogates() const { return m_replaced; }
    const std::vector<RecordView> &segments() const { return m_segments; }
    bool atEnd();
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void skip(size_t count);

    // XLUnicodeString (16-bit length) and ShortXLUnicodeString (8-bit length), rich text and phonetic data
    // skipped; appended to `out` as UTF-8.
    void unicodeString(std::string &out);
    // The same written at `out` (moved past it), never beyond `limit`: false where the string is damaged or would
    // not fit.
    bool unicodeString(char *&out, const char *limit);
    // `count` strings one after the other (a shared-string table's) written from start + ends.back() on, the end
    // of each pushed to `ends` as its distance from `start`; false at a damaged one or one that would not fit,
    // those before it kept.
    bool unicodeStrings(uint32_t count, char *start, const char *limit, std::vector<uint32_t> &ends);
    void shortUnicodeString(std::string &out) { string(u8(), &out); }
    // The same as UTF-16 code units, appended to `out`: the code points unicodeString() gives (a lone surrogate
    // as U+FFFD), in the same order.
    void unicodeString(std::u16string &out);
    // The characters of a string whose length came earlier (flag byte, then the characters).
    void unicodeCharacters(uint32_t characterCount, std::string &out) { string(characterCount, &out); }
    // Moves past an XLUnicodeString without decoding it; false when it has no characters.
    bool skipUnicodeString()
    {
        const uint16_t count = u16();
        string(count, nullptr);
        return count != 0;
    }

private:
    void string(uint32_t characterCount, std::string *out); // null `out`: the characters are skipped
    template <typename Sink>
    void characters(uint32_t characterCount, Sink &sink);
    bool ensureData(); // moves to the next segment when the current one is used up
    // A string lying whole in the current record without rich text or phonetic data, the common kind: its
    // characters, their count and width; false for any other.
    bool wholeString(const uint8_t *&text, uint32_t &count, bool &wide);
    std::vector<RecordView> m_segments;
    size_t m_segment = 0;
    size_t m_offset = 0;
    size_t m_replaced = 0;
    bool m_failed = false;
};

void appendUtf8(uint32_t codePoint, std::string &out);

// Takes what one of a sheet's page-setup records (SETUP, WSBOOL, the four margins, HCENTER, VCENTER, HEADER,
// FOOTER, PRINTGRIDLINES, PRINTHEADERS) says into `page`; false for any other record.
bool readPageSetupRecord(const RecordView &record, PageSetup &page);

} // namespace Xls
