/*
 * Turns raw BIFF records into numbers, strings and page-setup fields. RecordWalker gathers a
 * record's CONTINUE records, and RecordReader then reads them as one run of bytes, with m_segment
 * and m_offset as its cursor and m_failed as a flag that stays set once a read runs past the end.
 * A string lying whole in one segment is encoded straight from its bytes; the others go through
 * characters(), which deals with boundaries and surrogates and feeds a sink. The quick way
 * consumes a string's bytes only once it has succeeded, so the careful way can start again at the
 * same string.
 */
#include "records.h"

#include "bytes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Xls {

// Probes one record ahead with next(). When that record is of another kind or is cut off, the
// position is put back, so the caller's own next() meets it again.
void RecordWalker::takeContinues(std::vector<RecordView> &segments)
{
    for (;;) {
        const size_t saved = m_position;
        RecordView record;
        if (next(record) != Status::Ok || record.id != Record::Continue) {
            m_position = saved;
            return;
        }
        segments.push_back(record);
    }
}

// A loop, because a CONTINUE record of size 0 must be passed over as well. The move happens only
// when another byte is needed, never right after the last one is read: characters() has to find
// the segment still used up to know that a flag byte comes next.
bool RecordReader::ensureData()
{
    while (m_segment < m_segments.size() && m_offset >= m_segments[m_segment].size) {
        ++m_segment;
        m_offset = 0;
    }
    return m_segment < m_segments.size();
}

bool RecordReader::atEnd() { return !ensureData(); }

uint8_t RecordReader::u8()
{
    if (!ensureData()) {
        m_failed = true;
        return 0;
    }
    return m_segments[m_segment].data[m_offset++];
}

uint16_t RecordReader::u16()
{
    // Read in a statement of its own, since the order of two u8() calls within one expression is
    // not fixed. Going byte by byte also joins a number split over two records: 0x34 at the end of
    // one and 0x12 at the start of the next give 0x1234.
    const uint8_t low = u8();
    return uint16_t(low | (u8() << 8));
}

uint32_t RecordReader::u32()
{
    const uint16_t low = u16();
    return low | (uint32_t(u16()) << 16);
}

void RecordReader::skip(size_t count)
{
    while (count > 0) {
        if (!ensureData()) {
            m_failed = true;
            return;
        }
        // At least 1, since ensureData() left the cursor before the end of a segment, so the loop
        // gets on. With 4 bytes left here, skip(10) takes 4 now and 6 from the segments after.
        const size_t step = std::min<size_t>(count, m_segments[m_segment].size - m_offset);
        m_offset += step;
        count -= step;
    }
}

// U+20AC, for example, takes the third branch and becomes E2 82 AC. A surrogate value would be
// encoded there too, so characters() replaces lone ones before they get here.
void appendUtf8(uint32_t c, std::string &out)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

namespace {

// Where decoded characters go: UTF-8 text, UTF-16 code units, or nowhere (a string skipped).
struct Utf8Sink {
    std::string &out;
    void codePoint(uint32_t c) { appendUtf8(c, out); }
    // Characters stored in one byte each (Latin-1): runs of ASCII go over as they are.
    void narrow(const uint8_t *data, uint32_t count)
    {
        for (uint32_t i = 0; i < count;) {
            uint32_t plain = i;
            while (plain < count && data[plain] < 0x80)
                ++plain;
            out.append(reinterpret_cast<const char *>(data + i), plain - i);
            if (plain == count)
                break;
            // From 0x80 to 0xFF two bytes are enough: 0xE9 becomes C3 A9.
            const uint8_t c = data[plain];
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
            i = plain + 1;
        }
    }
};

struct Utf16Sink {
    std::u16string &out;
    void codePoint(uint32_t c)
    {
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits give D83D and its lower ten DE00.
        if (c >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    void narrow(const uint8_t *data, uint32_t count)
    {
        // A Latin-1 byte has the value of its UTF-16 unit, so widening is all it takes. The
        // pointer is formed after resize(), which may move the buffer.
        const size_t at = out.size();
        out.resize(at + count);
        char16_t *units = out.data() + at;
        for (uint32_t i = 0; i < count; ++i)
            units[i] = char16_t(data[i]);
    }
};

// Drops what it is given, so a skipped string moves the cursor over boundaries by the same rules
// as a decoded one.
struct SkipSink {
    void codePoint(uint32_t) {}
    void narrow(const uint8_t *, uint32_t) {}
};

} // namespace

// Expects the cursor on the flag byte, the count having been read already. It works through the
// characters one segment's share at a time and ends behind the string's trailing data. On a
// failure, what the sink has received stays in it.
template <typename Sink>
void RecordReader::characters(uint32_t characterCount, Sink &sink)
{
    // With SkipSink the wide loop does not call emit, so surrogates in skipped strings are not
    // counted in m_replaced.
    constexpr bool skipping = std::is_same_v<Sink, SkipSink>;
    const uint8_t flags = u8();
    if (m_failed)
        return;
    bool wide = flags & 0x01;
    // Both numbers stand before the characters but measure data lying after them, so they are kept
    // for the skip() at the end. The run count must be read first.
    const uint16_t runCount = (flags & 0x08) ? u16() : 0;
    const uint32_t extraSize = (flags & 0x04) ? u32() : 0;
    uint32_t pendingHigh = 0; // a high surrogate waiting for its partner
    // D83D waits in pendingHigh, and DE00 after it gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    // The waiting half lives outside the segment loop, so a pair split over two records is joined
    // too.
    auto emit = [&](uint32_t unit) {
        if (pendingHigh) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                sink.codePoint(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
                return;
            }
            // The waiting half got no partner and is replaced. The present unit still goes through
            // the tests below, as it may be a high surrogate itself.
            sink.codePoint(0xFFFD);
            ++m_replaced;
            pendingHigh = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            sink.codePoint(0xFFFD);
            ++m_replaced;
        } else
            sink.codePoint(unit);
    };
    uint32_t remaining = characterCount;
    while (remaining > 0) {
        // ensureData() would cross a boundary unseen here, and the flag byte of the next record
        // would then be taken for a character.
        if (m_segment >= m_segments.size()) {
            m_failed = true;
            return;
        }
        if (m_offset >= m_segments[m_segment].size) {
            // The characters go on in the next CONTINUE record, which starts with a fresh compression flag.
            ++m_segment;
            m_offset = 0;
            if (m_segment >= m_segments.size() || m_segments[m_segment].size == 0) {
                m_failed = true;
                return;
            }
            // The width may change in the middle of a string, from one byte a character to two or
            // back.
            wide = m_segments[m_segment].data[m_offset++] & 0x01;
        }
        const RecordView &segment = m_segments[m_segment];
        const uint8_t *data = segment.data + m_offset;
        const size_t available = segment.size - m_offset;
        if (wide) {
            // Rounded down: 5 bytes left give 2 characters, and if more are due, the odd byte
            // gives a count of 0 on the next turn.
            const uint32_t count = uint32_t(std::min<size_t>(remaining, available / 2));
            if (count == 0) {
                m_failed = true; // half a character before the boundary
                return;
            }
            for (uint32_t i = 0; !skipping && i < count; ++i)
                emit(readU16(data + 2 * i));
            m_offset += 2 * size_t(count);
            remaining -= count;
        } else {
            // A surrogate waiting from a wide part before stays waiting: these characters come first.
            const uint32_t count = uint32_t(std::min<size_t>(remaining, available));
            sink.narrow(data, count);
            m_offset += count;
            remaining -= count;
        }
    }
    if (pendingHigh) {
        sink.codePoint(0xFFFD);
        ++m_replaced;
    }
    // A formatting run takes 4 bytes. Without this step the next read would start inside the
    // string's trailing data.
    skip(4 * size_t(runCount) + extraSize);
}

void RecordReader::string(uint32_t characterCount, std::string *out)
{
    if (!out) {
        SkipSink sink;
        characters(characterCount, sink);
        return;
    }
    // A lower bound, as a character gives at least one byte; text beyond ASCII makes the string
    // grow further.
    out->reserve(out->size() + characterCount);
    Utf8Sink sink{*out};
    characters(characterCount, sink);
}

bool RecordReader::wholeString(const uint8_t *&text, uint32_t &count, bool &wide)
{
    // The callers turn to the careful way after false, and its first read then sets m_failed when
    // nothing is left.
    if (!ensureData())
        return false;
    const RecordView &segment = m_segments[m_segment];
    const uint8_t *data = segment.data + m_offset;
    const size_t available = segment.size - m_offset;
    // The 16-bit count and the flag byte take 3 bytes; either of the 0x0C bits announces rich text
    // or phonetic data.
    if (available < 3 || (data[2] & 0x0C))
        return false;
    count = readU16(data);
    wide = data[2] & 0x01;
    // Ten wide characters need 3 + 20 = 23 bytes in this segment.
    if (3 + size_t(count) * (wide ? 2 : 1) > available)
        return false;
    text = data + 3;
    return true;
}

namespace {

// The characters of a string lying whole in a record as UTF-8 at `o`, which has room for three bytes a character;
// the end of what was written, or null at a surrogate (left to the careful way). Runs of ASCII go over eight bytes
// (four wide characters) at a time.
char *encodeWhole(const uint8_t *text, uint32_t count, bool wide, char *o)
{
    uint32_t i = 0;
    if (wide) {
        while (i < count) {
            for (; i + 4 <= count; i += 4) {
                const uint64_t units = readU64(text + 2 * i);
                // The mask is zero only when all four units are below 0x80, so each fits one
                // output byte.
                if (units & 0xFF80FF80FF80FF80u)
                    break;
                o[0] = char(units);
                o[1] = char(units >> 16);
                o[2] = char(units >> 32);
                o[3] = char(units >> 48);
                o += 4;
            }
            for (; i < count; ++i) {
                const uint32_t c = readU16(text + 2 * i);
                if (c < 0x80) {
                    *o++ = char(c);
                } else if (c < 0x800) {
                    *o++ = char(0xC0 | (c >> 6));
                    *o++ = char(0x80 | (c & 0x3F));
                } else if ((c & 0xF800) != 0xD800) {
                    *o++ = char(0xE0 | (c >> 12));
                    *o++ = char(0x80 | ((c >> 6) & 0x3F));
                    *o++ = char(0x80 | (c & 0x3F));
                } else {
                    // Bytes already written stay behind. The callers cut them off again or leave
                    // their output pointer where it was.
                    return nullptr;
                }
                // Worth going back only if four more characters follow; nearer the end this loop
                // finishes alone. The step is made by hand because break passes over the loop's
                // own ++i.
                if (c < 0x80 && i + 4 < count) {
                    ++i;
                    break; // back to the runs
                }
            }
        }
    } else {
        // One-byte characters cannot be surrogates, so this branch does not end in null.
        while (i < count) {
            for (; i + 8 <= count; i += 8) {
                const uint64_t bytes = readU64(text + i);
                if (bytes & 0x8080808080808080u)
                    break;
                std::memcpy(o, text + i, 8);
                o += 8;
            }
            for (; i < count; ++i) {
                const uint8_t c = text[i];
                if (c < 0x80) {
                    *o++ = char(c);
                    if (i + 8 < count) {
                        ++i;
                        break; // back to the runs
                    }
                } else {
                    *o++ = char(0xC0 | (c >> 6));
                    *o++ = char(0x80 | (c & 0x3F));
                }
            }
        }
    }
    return o;
}

} // namespace

void RecordReader::unicodeString(std::string &out)
{
    // Most strings lie whole in one record without surrogates: those are encoded in one pass into room made for
    // the longest encoding, then cut to what was written.
    const uint8_t *text = nullptr;
    uint32_t count = 0;
    bool wide = false;
    if (wholeString(text, count, wide)) {
        const size_t at = out.size();
        // Three bytes a character is the most encodeWhole() writes, since it refuses surrogates.
        // The write address is taken after resize(), which may move the buffer.
        out.resize(at + 3 * size_t(count));
        if (const char *end = encodeWhole(text, count, wide, out.data() + at)) {
            out.resize(size_t(end - out.data()));
            m_offset += 3 + size_t(count) * (wide ? 2 : 1);
            return;
        }
        // Takes back the partial output. m_offset has not moved, so u16() below reads the count of
        // the same string again.
        out.resize(at);
    }
    string(u16(), &out);
}

bool RecordReader::unicodeString(char *&out, const char *limit)
{
    const uint8_t *text = nullptr;
    uint32_t count = 0;
    bool wide = false;
    // Asks for room for the longest encoding. With 50 bytes left, 40 ASCII characters fail this
    // test (120) but still fit the careful way, which goes by the real size.
    if (wholeString(text, count, wide) && size_t(limit - out) >= 3 * size_t(count)) {
        if (char *end = encodeWhole(text, count, wide, out)) {
            out = end;
            m_offset += 3 + size_t(count) * (wide ? 2 : 1);
            return true;
        }
    }
    // Split over records, rich text, phonetic data, surrogates: the careful way, then copied.
    std::string careful;
    string(u16(), &careful);
    // `out` is unchanged on false, but the cursor has moved past what was read, so the same string
    // cannot be tried again with more room.
    if (m_failed || careful.size() > size_t(limit - out))
        return false;
    std::memcpy(out, careful.data(), careful.size());
    out += careful.size();
    return true;
}

bool RecordReader::unicodeStrings(uint32_t count, char *const start, const char *const limit,
                                  std::vector<uint32_t> &ends)
{
    // `ends` must hold at least one value on entry: the last one is where writing starts.
    char *out = start + ends.back();
    uint32_t done = 0;
    while (done < count) {
        if (!ensureData()) {
            m_failed = true;
            return false;
        }
        // The strings lying whole in this record without rich text or phonetic data, one after the other.
        const uint8_t *const data = m_segments[m_segment].data;
        const size_t size = m_segments[m_segment].size;
        size_t offset = m_offset;
        // Neither subtraction can wrap: ensureData() left m_offset below the size, and a string is
        // taken only when it fits the rest.
        while (done < count && size - offset >= 3) {
            const uint8_t *const at = data + offset;
            const uint32_t characters = readU16(at);
            const uint8_t flags = at[2];
            const size_t bytes = size_t(characters) << (flags & 0x01);
            if ((flags & 0x0C) || bytes > size - offset - 3 || size_t(limit - out) < 3 * size_t(characters))
                break;
            char *const end = encodeWhole(at + 3, characters, flags & 0x01, out);
            if (!end)
                break;
            out = end;
            offset += 3 + bytes;
            ends.push_back(uint32_t(out - start));
            ++done;
        }
        // Must be written back before the careful way runs, which reads from m_offset and not from
        // the local copy.
        m_offset = offset;
        if (done == count)
            break;
        // The next one the careful way: split over records, rich text, phonetic data, a surrogate.
        if (!unicodeString(out, limit) || m_failed)
            return false;
        ends.push_back(uint32_t(out - start));
        ++done;
    }
    return true;
}

void RecordReader::unicodeString(std::u16string &out)
{
    // Most strings lie whole in one record without surrogates: those are taken at once.
    const uint8_t *text = nullptr;
    uint32_t count = 0;
    bool wide = false;
    if (wholeString(text, count, wide)) {
        const size_t at = out.size();
        bool plain = true;
        if (wide) {
            // The mask catches D800 to DFFF. The whole string is tested before `out` grows, so the
            // careful way finds it untouched.
            for (uint32_t i = 0; i < count && plain; ++i)
                plain = (readU16(text + 2 * i) & 0xF800) != 0xD800;
        }
        if (plain) {
            out.resize(at + count);
            char16_t *units = out.data() + at;
            if (wide) {
                for (uint32_t i = 0; i < count; ++i)
                    units[i] = char16_t(readU16(text + 2 * i));
            } else {
                for (uint32_t i = 0; i < count; ++i)
                    units[i] = char16_t(text[i]);
            }
            m_offset += 3 + size_t(count) * (wide ? 2 : 1);
            return;
        }
    }
    const uint16_t count16 = u16();
    Utf16Sink sink{out};
    characters(count16, sink);
}

bool readPageSetupRecord(const RecordView &record, PageSetup &page)
{
    const uint8_t *d = record.data;
    const uint16_t size = record.size;
    // A record too short for its fields leaves `page` as it was but still gives true: the result
    // tells the kind of record, not whether a value was taken.
    switch (record.id) {
    case Record::Setup:
        if (size >= 34) {
            const uint16_t options = readU16(d + 10);
            page.printerFields = !(options & 0x0004);
            if (page.printerFields) {
                page.paperSize = readU16(d);
                page.scale = readU16(d + 2);
                page.horizontalDpi = readU16(d + 12);
                page.verticalDpi = readU16(d + 14);
                page.orientationSet = !(options & 0x0040);
                // Options of 0x0000 give landscape and 0x0002 portrait; with 0x0040 no orientation
                // is set and landscape is false.
                page.landscape = page.orientationSet && !(options & 0x0002);
            }
            // Signed: 0xFFFF is taken as -1.
            page.firstPageNumber = int16_t(readU16(d + 4));
            page.useFirstPageNumber = options & 0x0080;
            page.fitWidth = readU16(d + 6);
            page.fitHeight = readU16(d + 8);
            page.overThenDown = options & 0x0001;
            page.header = readDouble(d + 16);
            page.footer = readDouble(d + 24);
        }
        return true;
    case Record::WsBool:
        if (size >= 2)
            page.fitToPage = readU16(d) & 0x0100;
        return true;
    case Record::LeftMargin:
    case Record::RightMargin:
    case Record::TopMargin:
    case Record::BottomMargin:
        if (size >= 8) {
            (record.id == Record::LeftMargin    ? page.left
             : record.id == Record::RightMargin ? page.right
             : record.id == Record::TopMargin   ? page.top
                                                : page.bottom) = readDouble(d);
        }
        return true;
    case Record::HCenter:
    case Record::VCenter:
    case Record::PrintGridlines:
    case Record::PrintHeaders:
        if (size >= 2) {
            const bool on = readU16(d) & 0x0001;
            (record.id == Record::HCenter          ? page.horizontalCentered
             : record.id == Record::VCenter        ? page.verticalCentered
             : record.id == Record::PrintGridlines ? page.gridLines
                                                   : page.headings) = on;
        }
        return true;
    case Record::Header:
    case Record::Footer:
        // An empty record: no text.
        if (size >= 3) {
            RecordReader reader(record);
            // Decoded apart from `page`, so a damaged text leaves the field there unchanged.
            std::string text;
            reader.unicodeString(text);
            if (!reader.failed())
                (record.id == Record::Header ? page.headerText : page.footerText) = text;
        }
        return true;
    default:
        return false;
    }
}

} // namespace Xls
