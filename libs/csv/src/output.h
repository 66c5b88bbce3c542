#pragma once
// The writer's output: rows encoded with a codec, fields quoted where they must be, gathered and written to a
// device in large blocks. Shared by Writer and the streaming copy.
#include "csvvariantdata.h"
#include "fastcodec.h"
#include "rowpacker.h"

#include <QFileDevice>
#include <QSaveFile>
#include <QIODevice>
#include <QTextCodec>
#include <QTextEncoder>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace Csv {
namespace Internal {

// Ends a save made through `file` (a failed commit leaves the old file as it was). The file it replaces is held
// open over the rename and let go of on a thread of its own: the rename then merely drops a name, and freeing a
// large file's blocks, which takes the file system milliseconds, is done while the caller goes on.
bool commitSave(QSaveFile &file);

constexpr int FlushChars = 1 << 20;     // text gathered before the general encoder converts it
constexpr size_t FlushBytes = 1 << 17;  // bytes written to the file at once
constexpr qint64 StartWritebackBytes = 1 << 21;

// The number of set bits of a sixteen-bit mask, inline: without the processor's own instruction enabled the
// compiler's builtin is a call into the runtime library, once per run of plain fields.
inline int bitsSet16(unsigned v)
{
#ifdef __POPCNT__
    return __builtin_popcount(v);
#else
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0F0Fu;
    return int((v + (v >> 8)) & 0x1Fu);
#endif
}

// The UTF-8 bytes of each character of the plane, first byte lowest, with their count in the top byte; 0 for ASCII
// and for a surrogate (which only a pair encodes).
inline const quint32 *utf8Bytes()
{
    static const std::vector<quint32> table = [] {
        std::vector<quint32> bytes(0x10000, 0);
        for (quint32 c = 0x80; c < 0x800; ++c)
            bytes[c] = 2u << 24 | (0x80 | (c & 0x3F)) << 8 | (0xC0 | c >> 6);
        for (quint32 c = 0x800; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                bytes[c] = 3u << 24 | (0x80 | (c & 0x3F)) << 16 | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0xE0 | c >> 12);
        }
        return bytes;
    }();
    return table.data();
}

// Gathers the text of the rows and writes it in large blocks. UTF-8 and GBK text is encoded piece by piece straight
// into one reused byte buffer; other codecs gather the text and convert it with the codec's encoder.
class Output
{
public:
    Output(QIODevice &device, QTextCodec *codec, const QString &separator, const QString &delimiter,
           const QString &lineEnd, QString *error)
        : m_device(device), m_codec(codec), m_encoder(codec->makeEncoder(QTextCodec::IgnoreHeader)),
          m_fast(Internal::fastCodecOf(codec)), m_separator(separator), m_delimiter(delimiter), m_error(error),
          m_lineEnd(lineEnd)
    {
        if (m_fast == FastCodec::None)
            m_text.reserve(FlushChars + 4096);
        else
            reserve(FlushBytes + 4096);
        m_direct = m_fast != FastCodec::None && m_delimiter.isEmpty() && m_separator.size() == 1
                   && m_separator.at(0).unicode() < 0x80;
        if (m_direct) {
            for (const char c : {'"', '\n', '\r'})
                m_special[int(c)] = true;
            m_special[m_separator.at(0).unicode()] = true;
            m_separatorByte = char(m_separator.at(0).unicode());
            if (m_fast == FastCodec::Gbk) {
                m_gbk = &gbkTables();
                m_gbkBytes = m_gbk->bytes.data();
            }
            m_lineEndAscii = true;
            for (const QChar c : m_lineEnd) {
                m_lineEndAscii = m_lineEndAscii && c.unicode() < 0x80;
                m_lineEndBytes.push_back(char(c.unicode()));
            }
        }
    }

    bool writeRow(const VariantData &data, int row)
    {
        RowFields fields(data, row);
#ifdef __SSE2__
        if (m_direct && m_lineEndAscii)
            return m_gbkBytes ? writeRowDirect<true>(fields) : writeRowDirect<false>(fields);
#endif
        return writeFields(fields);
    }

    // Writes one row from `fields`, which gives count() and then that many next() views.
    template <class Fields>
    bool writeFields(Fields &fields)
    {
        const int count = fields.count();
        for (int i = 0; i < count && !m_failed; ++i) {
            const QStringView field = fields.next();
            // A lone empty field written bare would read back as a row without fields.
            if (count == 1 && field.isEmpty() && m_delimiter.isEmpty())
                put(u"\"\"");
            if (m_direct) {
                putDirect(field, i > 0);
            } else {
                if (i > 0)
                    put(m_separator);
                putField(field);
            }
        }
        return endLine();
    }

    // Rows given as the bytes of their fields in a fast codec go straight into the output, without text in
    // between, when the output is in the direct form (a fast codec, no text delimiter, a one-character ASCII
    // separator). A row is begun, its fields put, and then ended or cancelled (its bytes taken back).
    bool takesBytes() const { return m_direct; }
    void beginRow() { m_rowStart = m_size; }
    bool putBytes(FastCodec from, const char *bytes, int length, bool separatorFirst)
    {
        const size_t most = 3 * size_t(length) + 3;
        if (m_size + most > m_capacity)
            reserve(std::max(2 * m_capacity, m_size + most));
        char *start = m_bytes.get() + m_size;
        if (separatorFirst)
            *start++ = char(m_separator.at(0).unicode());
        if (!m_gbk && (from == FastCodec::Gbk || m_fast == FastCodec::Gbk))
            m_gbk = &gbkTables();
        bool special = false;
        char *end = transcode(m_gbk, from, m_fast, bytes, length, start, m_separatorByte, false, &special);
        if (end && special) {
            *start = '"';
            end = transcode(m_gbk, from, m_fast, bytes, length, start + 1, m_separatorByte, true, &special);
            if (end)
                *end++ = '"';
        }
        if (end) {
            m_size = size_t(end - m_bytes.get());
            return true;
        }
        // Bytes that are not clean text, or text this codec cannot hold: through the decoder and the encoder.
        const QString text = decodeWithCodec(from, bytes, length);
        putDirect(text, separatorFirst);
        return !m_failed;
    }
    // `lone` says the row is one empty field, written as two quotes (bare it would read back as no field).
    bool endBytesRow(bool lone)
    {
        if (lone)
            put(u"\"\"");
        return endLine();
    }
    void cancelRow() { m_size = m_rowStart; }

    // Whole rows straight from the bytes of a file in a fast codec, read with a one-byte separator and the quote as
    // the text delimiter, when the output is in the direct form and its line end is ASCII: see copyRows.
    bool takesRows() const { return m_direct && m_lineEndAscii; }

    // Copies the rows from `p` (a row's start) in one pass over their bytes, each field written as the writer
    // writes its text: quoted only when it holds a quote, a line break or the output separator, quotes doubled,
    // the line end given. It stops at the start of the first row it does not take whole and gives that place
    // (`end` when it took every row): a row that runs past `end` (or whose end cannot be told without the next
    // bytes), a byte that is not part of one clean character, or a character the output codec cannot hold; those
    // rows are for the field-by-field path. Each row taken is offered to `take(empty)` (empty: no field holds
    // text), which says whether it is written. False in `*ok` when writing to the device failed.
    template <class Take>
    const char *copyRows(FastCodec from, char separator, const char *p, const char *end, Take &&take, bool *ok)
    {
        if (!m_gbk && (from == FastCodec::Gbk || m_fast == FastCodec::Gbk))
            m_gbk = &gbkTables();
        // A row's bytes grow at most fivefold (three bytes a character, the quotes around each field) plus its
        // line end; the slack covers the sixteen bytes stored at a time.
        const size_t most = (5 + m_lineEndBytes.size()) * size_t(end - p) + 64;
        if (m_size + most > m_capacity)
            reserve(std::max(2 * m_capacity, m_size + most));
        if (from == FastCodec::Gbk)
            return m_fast == FastCodec::Gbk ? copyRowsAs<FastCodec::Gbk, FastCodec::Gbk>(separator, p, end, take, ok)
                                            : copyRowsAs<FastCodec::Gbk, FastCodec::Utf8>(separator, p, end, take, ok);
        return m_fast == FastCodec::Gbk ? copyRowsAs<FastCodec::Utf8, FastCodec::Gbk>(separator, p, end, take, ok)
                                        : copyRowsAs<FastCodec::Utf8, FastCodec::Utf8>(separator, p, end, take, ok);
    }

    // Header and footer lines are written as they are given.
    bool writeLine(const QString &line)
    {
        put(line);
        return endLine();
    }

    bool flush()
    {
        if (m_failed)
            return false;
        if (m_fast == FastCodec::None) {
            const QByteArray bytes = m_encoder->fromUnicode(m_text);
            if (m_encoder->hasFailure()) {
                reportUnencodable(m_text);
                return false;
            }
            m_text.resize(0);
            return writeBytes(bytes.constData(), bytes.size());
        }
        const size_t size = m_size;
        m_size = 0;
        return writeBytes(m_bytes.get(), qint64(size));
    }

    void setError(const QString &reason)
    {
        if (m_error)
            *m_error = reason;
    }

private:
    bool endLine()
    {
        put(m_lineEnd);
        if (m_failed)
            return false;
        const bool full = m_fast == FastCodec::None ? m_text.size() >= FlushChars : m_size >= FlushBytes;
        return !full || flush();
    }

    bool writeBytes(const char *bytes, qint64 size)
    {
        if (m_device.write(bytes, size) != size) {
            setError(m_device.errorString());
            return false;
        }
#ifdef Q_OS_LINUX
        // Let the disk take what is written while the rest is encoded, so the sync at the end of a save has less
        // to wait for (only a save through a temporary file syncs at the end; an append does not).
        m_unsynced += size;
        auto *file = qobject_cast<QSaveFile *>(&m_device);
        if (m_unsynced >= StartWritebackBytes && file && file->handle() >= 0) {
            sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
            m_unsynced = 0;
        }
#endif
        return true;
    }

    void reserve(size_t capacity)
    {
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (m_size)
            memcpy(bytes.get(), m_bytes.get(), m_size);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    // Adds text to what is to be written.
    void put(QStringView text)
    {
        if (m_failed)
            return;
        if (m_fast == FastCodec::None) {
            m_text.append(text.data(), int(text.size()));
            return;
        }
        const size_t most = 3 * size_t(text.size());
        if (m_size + most > m_capacity)
            reserve(std::max(2 * m_capacity, m_size + most));
        char *out = m_bytes.get() + m_size;
        // Short ASCII pieces (separators, quotes, most fields) are copied here; the rest go to the encoder.
        const QChar *from = text.data();
        const QChar *end = from + text.size();
        if (text.size() <= 16) {
            while (from < end && from->unicode() < 0x80)
                *out++ = char(from++->unicode());
        }
        if (from < end) {
            out = m_fast == FastCodec::Utf8 ? encodeUtf8(from, int(end - from), out)
                                                      : encodeGbk(from, int(end - from), out);
            if (!out) {
                reportUnencodable(text);
                m_failed = true;
                return;
            }
        }
        m_size = size_t(out - m_bytes.get());
    }

    template <FastCodec From, FastCodec To, class Take>
    const char *copyRowsAs(const char inSeparator, const char *p, const char *const end, Take &take, bool *ok)
    {
        const GbkTables *const tables = m_gbk;
        const char outSeparator = m_separatorByte;
        const char *const lineEnd = m_lineEndBytes.data();
        const size_t lineEndSize = m_lineEndBytes.size();
#ifdef __SSE2__
        const __m128i quoteBytes = _mm_set1_epi8('"');
        const __m128i lfBytes = _mm_set1_epi8('\n');
        const __m128i crBytes = _mm_set1_epi8('\r');
        const __m128i inBytes = _mm_set1_epi8(inSeparator);
        const __m128i outBytes = _mm_set1_epi8(outSeparator);
        // In a plain field the output separator is a byte to look at unless it is the input's (then the quote
        // stands in for it), and the input's separator is written as the output's.
        const __m128i otherBytes = _mm_set1_epi8(outSeparator != inSeparator ? outSeparator : '"');
        const __m128i swapBytes = _mm_set1_epi8(char(inSeparator ^ outSeparator));
#endif
        const char *row = p;
        *ok = true;
        while (p < end) {
            char *const base = m_bytes.get();
            char *o = base + m_size;
            int separators = 0;
            bool text = false; // some field holds text
            // A line with nothing on it is a row without fields.
            const bool blank = *p == '\n' || *p == '\r';
            if (!blank) {
                char *field = o;       // where the bytes of the field being written start
                bool quoted = false;   // it is written in quotes
                bool shifted = false;  // its bytes start one place on, leaving room for the opening quote
                bool inQuotes = false; // inside the input's quotes
                const auto needQuotes = [&] {
                    if (quoted)
                        return;
                    quoted = true;
                    if (!shifted) {
                        memmove(field + 1, field, size_t(o - field));
                        ++o;
                        shifted = true;
                    }
                };
                for (;;) {
#ifdef __SSE2__
                    if (!shifted) {
                        // Plain ASCII sixteen bytes at a time, the fields of a run of plain fields together: the
                        // bytes stored whole with their separators turned into the output's, kept up to the first
                        // byte to look at.
                        while (end - p >= 16) {
                            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                            const __m128i separatorLanes = _mm_cmpeq_epi8(chunk, inBytes);
                            const __m128i hits = _mm_or_si128(
                                _mm_or_si128(_mm_cmpeq_epi8(chunk, quoteBytes), _mm_cmpeq_epi8(chunk, lfBytes)),
                                _mm_or_si128(_mm_cmpeq_epi8(chunk, crBytes), _mm_cmpeq_epi8(chunk, otherBytes)));
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o),
                                             _mm_xor_si128(chunk, _mm_and_si128(separatorLanes, swapBytes)));
                            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(hits, chunk)));
                            const int n = mask ? __builtin_ctz(mask) : 16;
                            const unsigned kept = (1u << n) - 1;
                            const unsigned cuts = unsigned(_mm_movemask_epi8(separatorLanes)) & kept;
                            if (cuts) { // fields end here: the last one begun is the field now written
                                text = text || o > field || (~cuts & kept) != 0;
                                separators += bitsSet16(cuts);
                                field = o + (31 - __builtin_clz(cuts)) + 1;
                            }
                            p += n;
                            o += n;
                            if (mask)
                                break;
                        }
                    } else {
                        // Inside a quoted field: sixteen bytes at a time up to the first byte to look at.
                        while (end - p >= 16) {
                            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                            const __m128i hits = _mm_or_si128(
                                _mm_or_si128(_mm_cmpeq_epi8(chunk, quoteBytes), _mm_cmpeq_epi8(chunk, lfBytes)),
                                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, crBytes), _mm_cmpeq_epi8(chunk, inBytes)),
                                             _mm_cmpeq_epi8(chunk, outBytes)));
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), chunk);
                            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(hits, chunk)));
                            if (mask) {
                                const int n = __builtin_ctz(mask);
                                p += n;
                                o += n;
                                break;
                            }
                            p += 16;
                            o += 16;
                        }
                    }
#endif
                    if (p >= end)
                        return row;
                    const unsigned char b = quint8(*p);
                    if (b >= 0x80) {
                        if (!copyCharacter<From, To>(tables, p, end, o))
                            return row;
                        continue;
                    }
                    if (b == '"') {
                        if (!shifted && o == field) { // a quote at the start of a field opens a quoted field
                            inQuotes = shifted = true;
                            ++p;
                            ++o;
                            continue;
                        }
                        if (inQuotes) {
                            if (end - p < 2)
                                return row;
                            if (p[1] != '"') { // the closing quote: what follows up to the separator is text too
                                inQuotes = false;
                                ++p;
                                continue;
                            }
                            ++p; // a doubled quote stands for one
                        }
                        needQuotes();
                        *o++ = '"';
                        *o++ = '"';
                        ++p;
                        continue;
                    }
                    if (!inQuotes && (b == quint8(inSeparator) || b == '\n' || b == '\r')) {
                        // The end of the field.
                        const char *const start = field + (shifted ? 1 : 0);
                        text = text || o > start;
                        if (quoted) {
                            *field = '"';
                            *o++ = '"';
                        } else if (shifted) {
                            memmove(field, start, size_t(o - start));
                            --o;
                        }
                        if (b != quint8(inSeparator))
                            break;
                        ++separators;
                        *o++ = outSeparator;
                        ++p;
                        field = o;
                        quoted = shifted = false;
                        continue;
                    }
                    if (b == '\n' || b == '\r' || b == quint8(outSeparator))
                        needQuotes();
                    *o++ = char(b);
                    ++p;
                }
            }
            if (*p == '\r') {
                if (end - p < 2)
                    return row;
                p += p[1] == '\n' ? 2 : 1;
            } else {
                ++p;
            }
            row = p;
            if (!take(!text))
                continue;
            // A lone empty field written bare would read back as a row without fields.
            if (!blank && separators == 0 && !text) {
                *o++ = '"';
                *o++ = '"';
            }
            memcpy(o, lineEnd, lineEndSize);
            o += lineEndSize;
            m_size = size_t(o - base);
            if (m_size >= FlushBytes && !flush()) {
                *ok = false;
                return row;
            }
        }
        return row;
    }

    // The character of a field at `p` (a byte of 0x80 and over; for GBK, the run of such characters) written at `o`
    // in the output codec, both moved on; false when the bytes are not clean characters (or may be cut by `end`)
    // or the output codec cannot hold one.
    template <FastCodec From, FastCodec To>
    static bool copyCharacter(const GbkTables *tables, const char *&p, const char *end, char *&o)
    {
        const auto *u = reinterpret_cast<const unsigned char *>(p);
        if (From == FastCodec::Gbk) { // a run of characters beyond ASCII, looked up by their first two bytes
            if (To == FastCodec::Gbk) {
                do {
                    const int taken = end - p < 2 ? 0 : tables->leadGbk[(u[0] - 0x80) << 8 | u[1]];
                    if (taken == 0)
                        return false;
                    o[0] = char(u[0]);
                    o[1] = char(u[1]);
                    o += taken;
                    p += taken;
                    u += taken;
                } while (p < end && *u >= 0x80);
            } else {
                if (tables->utf8TakenByLead) {
                    // The bytes a character takes follow from its first byte, so the next character's place does
                    // not wait for this one's lookup.
                    do {
                        const quint32 bytes = end - p < 2 ? 0 : tables->leadUtf8[(u[0] - 0x80) << 8 | u[1]];
                        if (bytes == 0)
                            return false;
                        const int taken = unsigned(u[0]) - 0x81u < 0x7Eu ? 2 : 1;
                        o[0] = char(bytes);
                        o[1] = char(bytes >> 8);
                        o[2] = char(bytes >> 16);
                        o += (bytes >> 24) & 0xF;
                        p += taken;
                        u += taken;
                    } while (p < end && *u >= 0x80);
                    return true;
                }
                do {
                    const quint32 bytes = end - p < 2 ? 0 : tables->leadUtf8[(u[0] - 0x80) << 8 | u[1]];
                    if (bytes == 0)
                        return false;
                    o[0] = char(bytes);
                    o[1] = char(bytes >> 8);
                    o[2] = char(bytes >> 16);
                    o += (bytes >> 24) & 0xF;
                    p += bytes >> 28;
                    u += bytes >> 28;
                } while (p < end && *u >= 0x80);
            }
            return true;
        }
        const Character c = nextUtf8(u, reinterpret_cast<const unsigned char *>(end));
        if (c.length == 0)
            return false;
        if (To == FastCodec::Utf8) { // valid UTF-8 is its own encoding
            memcpy(o, p, size_t(c.length));
            o += c.length;
        } else {
            const quint16 g = c.code < 0x10000 && (c.code < 0xD800 || c.code > 0xDFFF) ? tables->bytes[c.code] : 0;
            if (g == 0)
                return false;
            if (g >= 0x100)
                *o++ = char(g >> 8);
            *o++ = char(g & 0xFF);
        }
        p += c.length;
        return true;
    }

#ifdef __SSE2__
    // A row in the direct form with an ASCII line end. The row's text is looked at once, sixteen characters at a
    // time, for the characters that need quotes and those beyond ASCII, and kept as bytes beside; a field holding
    // neither is then copied as those bytes in one piece, the others go character by character only where such a
    // character stands.
    template <bool Gbk>
    bool writeRowDirect(const RowFields &fields)
    {
        const int count = fields.count();
        const size_t chars = count ? fields.endOf(count - 1) : 0;
        // Three bytes a character at most (a surrogate pair takes four for two), a quote doubled takes two; the
        // quotes and separator of each field, the line end, and the sixteen bytes stored at a time.
        const size_t most = 3 * chars + 3 * size_t(count) + m_lineEndBytes.size() + 16;
        if (m_size + most > m_capacity)
            reserve(std::max(2 * m_capacity, m_size + most));
        const char16_t *const text = fields.text();
        markRow(text, chars);
        const quint64 *const special = m_special64.data();
        const quint64 *const marked = m_marked64.data();
        const char *const ascii = m_ascii.get();
        const quint32 *written = nullptr; // the bytes of each character, taken at the first beyond ASCII
        char *o = m_bytes.get() + m_size;
        quint32 start = 0;
        for (int i = 0; i < count; ++i) {
            const quint32 end = fields.endOf(i);
            if (i > 0)
                *o++ = m_separatorByte;
            else if (count == 1 && end == 0) { // a lone empty field written bare would read back as no field
                *o++ = '"';
                *o++ = '"';
            }
            bool quoted;
            if (start == end) {
                continue;
            } else if (start >> 6 == (end - 1) >> 6) { // the usual field, within one word of marks
                const quint64 mask = (~quint64(0) << (start & 63)) & (~quint64(0) >> (63 - ((end - 1) & 63)));
                const quint32 word = start >> 6;
                if (!(marked[word] & mask)) {
                    copyBytes(ascii + start, end - start, o);
                    o += end - start;
                    start = end;
                    continue;
                }
                quoted = (special[word] & mask) != 0;
            } else {
                if (!anyMarked(marked, start, end)) {
                    copyBytes(ascii + start, end - start, o);
                    o += end - start;
                    start = end;
                    continue;
                }
                quoted = anyMarked(special, start, end);
            }
            if (quoted)
                *o++ = '"';
            // The marked characters in order, a run of characters beyond ASCII together; the plain runs between
            // them copied as bytes.
            quint32 from = start;
            for (;;) {
                quint32 word = from >> 6;
                quint64 marks = marked[word] & (~quint64(0) << (from & 63));
                while (!marks && ++word << 6 < end)
                    marks = marked[word];
                const quint32 at = marks ? std::min(end, (word << 6) + quint32(__builtin_ctzll(marks))) : end;
                copyBytes(ascii + from, at - from, o);
                o += at - from;
                if (at == end)
                    break;
                const char16_t *p = text + at;
                if (*p < 0x80) {
                    if (*p == '"')
                        *o++ = '"';
                    *o++ = char(*p);
                    from = at + 1;
                    continue;
                }
                const char16_t *const stop = text + end;
                if (!written)
                    written = Gbk ? m_gbk->written.data() : utf8Bytes();
                do {
                    const char16_t c = *p;
                    if (const quint32 bytes = written[c]) { // stored as four, the count in the top byte
                        memcpy(o, &bytes, 4);
                        o += bytes >> 24;
                    } else if (Gbk) {
                        return failRow(text + start, end - start);
                    } else if (c <= 0xDBFF && p + 1 < stop && QChar::isLowSurrogate(p[1])) {
                        const uint code = QChar::surrogateToUcs4(c, p[1]);
                        o[0] = char(0xF0 | (code >> 18));
                        o[1] = char(0x80 | ((code >> 12) & 0x3F));
                        o[2] = char(0x80 | ((code >> 6) & 0x3F));
                        o[3] = char(0x80 | (code & 0x3F));
                        o += 4;
                        ++p;
                    } else {
                        return failRow(text + start, end - start);
                    }
                    ++p;
                } while (p < stop && *p >= 0x80);
                from = quint32(p - text);
                if (from == end)
                    break;
            }
            if (quoted)
                *o++ = '"';
            start = end;
        }
        memcpy(o, m_lineEndBytes.data(), m_lineEndBytes.size());
        m_size = size_t(o - m_bytes.get()) + m_lineEndBytes.size();
        return m_size < FlushBytes || flush();
    }

    bool failRow(const char16_t *field, quint32 length)
    {
        reportUnencodable(QStringView(field, qsizetype(length)));
        m_failed = true;
        return false;
    }

    // Marks the characters of a row's text that need quotes (m_special64) and those that need quotes or are beyond
    // ASCII (m_marked64), a bit each, and keeps the text as bytes in m_ascii (the marked characters' bytes are of
    // no use).
    void markRow(const char16_t *text, size_t chars)
    {
        const size_t words = chars / 64 + 1;
        if (m_special64.size() < words) {
            m_special64.resize(words);
            m_marked64.resize(words);
        }
        if (m_asciiCapacity < chars + 32) {
            m_asciiCapacity = std::max(2 * m_asciiCapacity, chars + 32);
            m_ascii.reset(new char[m_asciiCapacity]);
        }
        // The characters that need quotes are ASCII and are looked for in the text packed to bytes. A character
        // over U+00FF packs to 0xFF, or from U+8000 to 0x00, which a NUL separator would match: a character beyond
        // ASCII is never marked as one needing quotes.
        const __m128i quotes = _mm_set1_epi8('"');
        const __m128i lfs = _mm_set1_epi8('\n');
        const __m128i crs = _mm_set1_epi8('\r');
        const __m128i separators = _mm_set1_epi8(m_separatorByte);
        quint64 special = 0;
        quint64 beyond = 0;
        size_t at = 0;
        while (at < chars) {
            const char16_t *from = text + at;
            unsigned keep = 0xFFFFu;
            alignas(16) char16_t tail[16];
            if (chars - at < 16) {
                keep = (1u << (chars - at)) - 1;
                // The characters past the text are read where they lie on the same page (they are then of no
                // use), else the last ones are copied first.
                if ((reinterpret_cast<quintptr>(from) & 4095) > 4096 - 32) {
                    memcpy(tail, from, (chars - at) * sizeof(char16_t));
                    from = tail;
                }
            }
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from) + 1);
            const __m128i packed = _mm_packus_epi16(a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(m_ascii.get() + at), packed);
            // Beyond ASCII: a top bit packed without sign (0x80 to 0x7FFF) or with it (0x8000 and over).
            const unsigned n = unsigned(_mm_movemask_epi8(packed) | _mm_movemask_epi8(_mm_packs_epi16(a, b))) & keep;
            const unsigned s = unsigned(_mm_movemask_epi8(
                                   _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(packed, quotes), _mm_cmpeq_epi8(packed, lfs)),
                                                _mm_or_si128(_mm_cmpeq_epi8(packed, crs),
                                                             _mm_cmpeq_epi8(packed, separators))))) & keep & ~n;
            special |= quint64(s) << (at & 63);
            beyond |= quint64(n) << (at & 63);
            at += 16;
            if ((at & 63) == 0) {
                m_special64[(at - 1) >> 6] = special;
                m_marked64[(at - 1) >> 6] = special | beyond;
                special = beyond = 0;
            }
        }
        if (at & 63) {
            m_special64[at >> 6] = special;
            m_marked64[at >> 6] = special | beyond;
        }
    }

    // Copies `length` bytes, sixteen at a time (the buffers have room for the bytes stored past the end).
    static void copyBytes(const char *from, size_t length, char *to)
    {
        size_t k = 0;
        do {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k)));
            k += 16;
        } while (k < length);
    }

    // Whether a bit of `bits` is set for a character from `start` up to `end`.
    static bool anyMarked(const quint64 *bits, quint32 start, quint32 end)
    {
        if (start == end)
            return false;
        const quint32 first = start >> 6;
        const quint32 last = (end - 1) >> 6;
        quint64 head = bits[first] >> (start & 63);
        if (first == last) {
            const quint32 length = end - start;
            return (length < 64 ? head & ~(~quint64(0) << length) : head) != 0;
        }
        if (head)
            return true;
        for (quint32 word = first + 1; word < last; ++word)
            if (bits[word])
                return true;
        return (end & 63 ? bits[last] & ~(~quint64(0) << (end & 63)) : bits[last]) != 0;
    }
#endif

    // Names the first character of the text that the codec has no bytes for.
    void reportUnencodable(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, width).toString();
            if (!m_codec->canEncode(character)) {
                const uint code = width == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                             : text.at(i).unicode();
                setError(QStringLiteral("字符“%1”（U+%2）无法用 %3 编码保存")
                             .arg(character, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                                  QString::fromLatin1(m_codec->name())));
                return;
            }
            i += width - 1;
        }
        setError(QStringLiteral("文本无法用 %1 编码保存").arg(QString::fromLatin1(m_codec->name())));
    }

    bool needsQuotes(QStringView field) const
    {
        const QChar first = m_separator.at(0);
        const bool single = m_separator.size() == 1;
        for (const QChar c : field) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || (c == first && single))
                return true;
        }
        // With a separator of several characters the reader takes its first occurrence: written bare, the field
        // followed by the separator must show that occurrence right behind the field ("a|" before "||" does not).
        return !single && (field.toString() + m_separator).indexOf(m_separator) != field.size();
    }

    void putQuoted(QStringView field, QStringView quote)
    {
        put(quote);
        qsizetype from = 0;
        if (quote.size() == 1) {
            const QChar mark = quote.front();
            for (qsizetype at = 0; at < field.size(); ++at) {
                if (field[at] == mark) { // a quote inside the field is written twice
                    put(field.mid(from, at + 1 - from));
                    from = at;
                }
            }
        } else {
            for (qsizetype at = field.indexOf(quote); at >= 0; at = field.indexOf(quote, from)) {
                put(field.mid(from, at - from));
                put(quote); // a quote inside the field is written twice
                put(quote);
                from = at + quote.size();
            }
        }
        put(field.mid(from));
        put(quote);
    }

    // The common case in one pass over the field: encodes it bare and, at the first character that needs quotes,
    // once more in quotes.
    void putDirect(QStringView field, bool separatorFirst)
    {
        const size_t most = 3 * size_t(field.size()) + 3;
        if (m_size + most > m_capacity)
            reserve(std::max(2 * m_capacity, m_size + most));
        char *start = m_bytes.get() + m_size;
        if (separatorFirst)
            *start++ = char(m_separator.at(0).unicode());
        bool special = false;
        char *end = encodeDirect(field, start, false, &special);
        if (special) {
            *start = '"';
            end = encodeDirect(field, start + 1, true, &special);
            if (end)
                *end++ = '"';
        }
        if (!end) {
            reportUnencodable(field);
            m_failed = true;
            return;
        }
        m_size = size_t(end - m_bytes.get());
    }

    // Writes the field at `out`, its quotes doubled when `quoted`; unquoted, it stops at the first character that
    // needs quotes and says so in `special`. The end of what was written, or null for text the codec cannot encode.
    char *encodeDirect(QStringView field, char *out, bool quoted, bool *special) const
    {
        const QChar *p = field.data();
        const QChar *end = p + field.size();
        while (p < end) {
            const char16_t u = p->unicode();
            if (u < 0x80) {
                if (m_special[u]) {
                    if (!quoted) {
                        *special = true;
                        return out;
                    }
                    if (u == '"')
                        *out++ = '"';
                }
                *out++ = char(u);
                ++p;
                continue;
            }
            if (m_gbkBytes) { // GBK looked up here, a table read per character rather than a call per run
                for (; p < end && p->unicode() >= 0x80; ++p) {
                    const quint16 g = m_gbkBytes[p->unicode()];
                    if (g == 0)
                        return nullptr;
                    if (g >= 0x100)
                        *out++ = char(g >> 8);
                    *out++ = char(g & 0xFF);
                }
                continue;
            }
            if (m_fast == FastCodec::Utf8) { // characters of the plane written here; surrogates by the encoder
                for (; p < end; ++p) {
                    const char16_t c = p->unicode();
                    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF))
                        break;
                    if (c < 0x800) {
                        *out++ = char(0xC0 | (c >> 6));
                    } else {
                        *out++ = char(0xE0 | (c >> 12));
                        *out++ = char(0x80 | ((c >> 6) & 0x3F));
                    }
                    *out++ = char(0x80 | (c & 0x3F));
                }
                if (p == end || p->unicode() < 0x80)
                    continue;
            }
            const QChar *run = p;
            while (p < end && p->unicode() >= 0x80)
                ++p;
            out = m_fast == FastCodec::Utf8 ? encodeUtf8(run, int(p - run), out)
                                                      : encodeGbk(run, int(p - run), out);
            if (!out)
                return nullptr;
        }
        return out;
    }

    void putField(QStringView field)
    {
        if (!m_delimiter.isEmpty())
            putQuoted(field, m_delimiter);
        else if (needsQuotes(field))
            putQuoted(field, QStringView(u"\""));
        else
            put(field);
    }

    QIODevice &m_device;
    QTextCodec *m_codec;
    std::unique_ptr<QTextEncoder> m_encoder;
    const FastCodec m_fast;
    const QString m_separator;
    const QString m_delimiter;
    QString *m_error;
    bool m_failed = false;
    QString m_lineEnd;
    qint64 m_unsynced = 0;
    bool m_direct = false;       // a fast codec, no text delimiter, a one-character ASCII separator
    bool m_special[128] = {};    // then the characters that make a field need quotes
    QString m_text;                 // the general encoder's text
    std::unique_ptr<char[]> m_bytes; // the fast encoders' bytes
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_rowStart = 0;
    const GbkTables *m_gbk = nullptr; // the GBK tables, once a GBK field is transcoded
    const quint16 *m_gbkBytes = nullptr; // the GBK bytes of each character, writing GBK in the direct form
    char m_separatorByte = 0;
    bool m_lineEndAscii = false;  // in the direct form: the line end's characters are ASCII
    std::string m_lineEndBytes;  // and these are its bytes
    // A row's text as bytes and its marks, writing it in the direct form: see writeRowDirect.
    std::unique_ptr<char[]> m_ascii;
    size_t m_asciiCapacity = 0;
    std::vector<quint64> m_special64;
    std::vector<quint64> m_marked64;
};

} // namespace Internal
} // namespace Csv
