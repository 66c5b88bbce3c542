#pragma once
#include "fastcodec.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Csv {
namespace Internal {

// The parser over the file's bytes, for codecs in which the separator's and the delimiter's bytes never occur
// inside a multi-byte character (UTF-8; GBK when they are all below 0x40, where no second byte lies). It cuts the
// fields out of the file's bytes and hands each to a sink, which decodes it once; the rules are those of the
// reader's text parser. A field is handed over as the file's own bytes, or, when it held doubled delimiters or
// text behind its closing delimiter, as the bytes put together in a reused buffer. The bytes may come a block at a
// time: a row is only taken whole, so a block ends a parse at the start of the row it cuts (in a quoted field,
// inside a multi-byte character or between a CR and its LF), and that row is parsed again from the next block.
class ByteParser
{
public:
    ByteParser(const QByteArray &separator, const QByteArray &delimiter)
        : m_separator(separator), m_delimiter(delimiter)
    {
        m_special['\n'] = m_special['\r'] = true;
        m_special[quint8(separator.at(0))] = true;
    }

    // Whether the separator and delimiter can be found byte by byte in text of this codec.
    static bool suits(FastCodec codec, const QString &separator, const QString &delimiter)
    {
        if (codec == FastCodec::None)
            return false;
        const ushort limit = codec == FastCodec::Utf8 ? 0x80 : 0x40;
        for (const QString &token : {separator, delimiter}) {
            for (const QChar c : token) {
                if (c.unicode() >= limit || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    return false;
            }
        }
        return true;
    }

    // Sink: field(bytes, size) adds a field to the current row, fields() counts them, endRow() ends the row and
    // says whether to go on, dropRow() forgets the fields of a row cut by the end of a block. A sink that has
    // rows(p, end) may take whole rows at once: at the start of a row it is given the bytes and says where it
    // stopped (the start of a row it left for the parser); failed() then says whether to stop.
    // With `last` false more bytes follow `end`: the row that runs past `end` is dropped and `*rest` tells where it
    // starts (`end` when no row was cut).
    template <class Sink>
    bool parse(const char *p, const char *end, Sink &sink, bool last = true, const char **rest = nullptr)
    {
        const char *rowStart = p;
        const auto cut = [&] {
            sink.dropRow();
            *rest = rowStart;
            return true;
        };
        const int separatorSize = m_separator.size();
        const int delimiterSize = m_delimiter.size();
        const char delimiter0 = delimiterSize ? m_delimiter.at(0) : 0;
        const char *field = nullptr;
        int fieldSize = 0;
        bool rowStarted = false;
        bool openQuote = false;
        bool rowsTried = false; // the sink has had its try at the row starting at rowStart
        while (p < end) {
            if constexpr (TakesRows<Sink>::value) {
                if (p == rowStart && !rowsTried) {
                    rowsTried = true;
                    p = rowStart = sink.rows(p, end);
                    if (sink.failed())
                        return false;
                    if (p >= end)
                        break;
                }
            }
            // At the start of a field.
            fieldSize = 0;
            if (delimiterSize && *p == delimiter0 && startsWith(p, end, m_delimiter)) {
                rowStarted = true;
                p += delimiterSize;
                const char *piece = p;
                const char *pieceEnd = end; // where the quoted text ends, unless the quote runs to the end of the file
                bool joined = false;
                m_buffer.clear();
                openQuote = true;
                while (p < end) {
                    const char *at = static_cast<const char *>(memchr(p, delimiter0, size_t(end - p)));
                    if (!at) {
                        p = end;
                        break;
                    }
                    if (!startsWith(at, end, m_delimiter)) {
                        p = at + 1;
                        continue;
                    }
                    if (startsWith(at + delimiterSize, end, m_delimiter)) { // doubled: one literal delimiter
                        m_buffer.append(piece, size_t(at + delimiterSize - piece));
                        joined = true;
                        p = piece = at + 2 * delimiterSize;
                        continue;
                    }
                    pieceEnd = at;
                    p = at + delimiterSize;
                    openQuote = false;
                    break;
                }
                // Whatever follows the closing delimiter up to the separator belongs to the field.
                const char *tail = scan(p, end);
                if (!joined && tail == p) {
                    field = piece;
                    fieldSize = int(pieceEnd - piece);
                } else {
                    m_buffer.append(piece, size_t(pieceEnd - piece));
                    m_buffer.append(p, size_t(tail - p));
                    field = m_buffer.data();
                    fieldSize = int(m_buffer.size());
                }
                p = tail;
            } else {
                const char *stop = scan(p, end);
                if (stop > p) {
                    rowStarted = true;
                    field = p;
                    fieldSize = int(stop - p);
                    p = stop;
                }
            }
            if (p >= end)
                break;
            if (*p == '\n' || *p == '\r') {
                if (!last && *p == '\r' && p + 1 == end) // is an LF next?
                    return cut();
                if (rowStarted || sink.fields())
                    sink.field(field, fieldSize);
                if (!sink.endRow())
                    return false;
                rowStarted = false;
                p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
                rowStart = p;
                rowsTried = false;
            } else { // the separator
                sink.field(field, fieldSize);
                rowStarted = true;
                p += separatorSize;
            }
            fieldSize = 0;
        }
        if (!last)
            return cut();
        if (openQuote || rowStarted || sink.fields()) {
            sink.field(field, fieldSize);
            return sink.endRow();
        }
        return true;
    }

private:
    template <class Sink, class = void>
    struct TakesRows : std::false_type
    {
    };
    template <class Sink>
    struct TakesRows<Sink, std::void_t<decltype(std::declval<Sink &>().rows(nullptr, nullptr))>> : std::true_type
    {
    };

    static bool startsWith(const char *p, const char *end, const QByteArray &token)
    {
        const int size = token.size();
        if (size == 1)
            return p < end && *p == *token.constData();
        return end - p >= size && memcmp(p, token.constData(), size_t(size)) == 0;
    }

    // The first line end or separator at or after p.
    const char *scan(const char *p, const char *end) const
    {
        for (;; ++p) {
#ifdef __SSE2__
            // Sixteen bytes at a time while they last.
            const __m128i lf = _mm_set1_epi8('\n');
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i separator = _mm_set1_epi8(m_separator0);
            while (end - p >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const int hits = _mm_movemask_epi8(_mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)), _mm_cmpeq_epi8(chunk, separator)));
                if (hits) {
                    p += __builtin_ctz(unsigned(hits));
                    break;
                }
                p += 16;
            }
#endif
            while (p < end && !m_special[quint8(*p)])
                ++p;
            if (p >= end || *p == '\n' || *p == '\r' || m_singleSeparator || startsWith(p, end, m_separator))
                return p;
        }
    }

    const QByteArray m_separator;
    const char m_separator0 = m_separator.at(0);
    const bool m_singleSeparator = m_separator.size() == 1;
    const QByteArray m_delimiter;
    bool m_special[256] = {};
    std::string m_buffer;
};

} // namespace Internal
} // namespace Csv
