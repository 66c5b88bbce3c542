#pragma once
// Fast conversions for the two codecs CSV files mostly come in, UTF-8 and GBK, exact to what QTextCodec gives:
// the GBK tables are built once from the system codec itself.
#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Csv {
namespace Internal {

enum class FastCodec { None, Utf8, Gbk };

constexpr int Leads = 0xFE - 0x81 + 1;
constexpr int Trails = 0xFE - 0x40 + 1;

// The GBK conversions of the system codec as tables: the character of every two-byte sequence and of the high
// single bytes, and the bytes of every character of the Basic Multilingual Plane. Built once, on first use.
struct GbkTables
{
    QTextCodec *codec = nullptr;
    std::vector<char16_t> pairs = std::vector<char16_t>(Leads * Trails, 0); // 0: not one clean character
    char16_t singles[128] = {};                                            // bytes 0x80-0xFF on their own
    std::vector<quint16> bytes = std::vector<quint16>(0x10000, 0);         // 0: not encodable
    // The same bytes in the order they are written, with their count in the top byte.
    std::vector<quint32> written = std::vector<quint32>(0x10000, 0);
    // Whether a clean sequence's character encodes back to the same bytes.
    std::vector<quint8> pairsBack = std::vector<quint8>(Leads * Trails, 0);
    bool singlesBack[128] = {};
    // The UTF-8 bytes of a clean sequence's character (first byte lowest) with their count in the top byte; 0 for a
    // sequence that is no clean character or stands for an ASCII character or a surrogate.
    std::vector<quint32> pairsUtf8 = std::vector<quint32>(Leads * Trails, 0);
    quint32 singlesUtf8[128] = {};
    // Indexed by a byte of 0x80 and over and the byte after it (((first - 0x80) << 8) | next): the character they
    // start in UTF-8 as pairsUtf8 gives it, with the bytes it takes (1 or 2) from bit 28 on; and the bytes it takes
    // when its GBK bytes encode back to themselves. 0 where the fast way does not serve.
    std::vector<quint32> leadUtf8 = std::vector<quint32>(0x8000, 0);
    std::vector<quint8> leadGbk = std::vector<quint8>(0x8000, 0);
    // Whether every sequence leadUtf8 serves takes two bytes when its first byte is 0x81-0xFE and one otherwise
    // (as in GBK itself).
    bool utf8TakenByLead = false;

    GbkTables();
};

const GbkTables &gbkTables();


// The fast form of a codec, if it has one.
FastCodec fastCodecOf(const QTextCodec *codec);

// Decode one field's bytes into `out`, which has room for `length` characters, and give the number of characters
// written; -1 when the bytes hold anything but clean characters (bad sequences, and for UTF-8 noncharacters), whose
// text is then the codec's to give: `decodeWithCodec`. A U+FEFF inside the text is a character like any other.
int decodeUtf8(const char *bytes, int length, char16_t *out);
int decodeGbk(const char *bytes, int length, char16_t *out);
QString decodeWithCodec(FastCodec codec, const char *bytes, int length);

// Decodes one field's bytes into `text`, which gives room(n) for n more characters, wrote(n) and append(chars, n):
// the fast way, or the codec's where the bytes are not clean (then false).
template <class Text>
bool decodeField(FastCodec codec, const char *bytes, int length, Text &text)
{
    char16_t *out = text.room(size_t(length));
    const int written = codec == FastCodec::Utf8 ? decodeUtf8(bytes, length, out) : decodeGbk(bytes, length, out);
    if (written >= 0) {
        text.wrote(size_t(written));
        return true;
    }
    const QString decoded = decodeWithCodec(codec, bytes, length);
    text.append(decoded.constData(), size_t(decoded.size()));
    return false;
}

// Write the text's bytes at `out`, which has room for 3 bytes a character (UTF-8) or 2 (GBK), and give the end of
// what was written; null at the first character the codec cannot encode.
char *encodeUtf8(const QChar *text, int length, char *out);
char *encodeGbk(const QChar *text, int length, char *out);

// One character of the field at `p` (before `end`): its code and length in bytes, or a length of 0 when the bytes
// are not one clean character (the rules of decodeUtf8 and decodeGbk).
struct Character
{
    char32_t code;
    int length;
};

inline Character nextGbk(const GbkTables &tables, const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = *p;
    if (const char16_t single = tables.singles[b - 0x80])
        return {single, 1};
    if (b >= 0x81 && b <= 0xFE && end - p >= 2 && p[1] >= 0x40 && p[1] <= 0xFE) {
        if (const char16_t pair = tables.pairs[(b - 0x81) * Trails + p[1] - 0x40])
            return {pair, 2};
    }
    return {0, 0};
}

inline Character nextUtf8(const unsigned char *p, const unsigned char *end)
{
    const unsigned c = *p;
    if (c >= 0xC2 && c <= 0xDF) {
        if (end - p < 2 || (p[1] & 0xC0) != 0x80)
            return {0, 0};
        return {char32_t((c & 0x1F) << 6 | (p[1] & 0x3F)), 2};
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
            return {0, 0};
        const unsigned u = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && (u <= 0xFDEF || u >= 0xFFFE)))
            return {0, 0};
        return {u, 3};
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
            return {0, 0};
        const unsigned u = (c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (u < 0x10000 || u > 0x10FFFF || (u & 0xFFFE) == 0xFFFE)
            return {0, 0};
        return {u, 4};
    }
    return {0, 0};
}

template <FastCodec From, FastCodec To>
inline char *transcodeAs(const GbkTables *tables, const char *bytes, int length, char *out, char separator, bool quoted,
                         bool *sawSpecial)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + length;
    auto *o = reinterpret_cast<unsigned char *>(out);
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i sep = _mm_set1_epi8(separator);
#endif
    while (p < end) {
#ifdef __SSE2__
        // Runs of plain ASCII go sixteen bytes at a time.
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, lf)),
                                              _mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, sep)));
            if (_mm_movemask_epi8(_mm_or_si128(hits, chunk)))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), chunk);
            p += 16;
            o += 16;
        }
        if (p == end)
            break;
#endif
        const unsigned char b = *p;
        if (b < 0x80) {
            if (b == '"' || b == '\n' || b == '\r' || b == (unsigned char)separator) {
                if (!quoted) {
                    *sawSpecial = true;
                    return reinterpret_cast<char *>(o);
                }
                if (b == '"')
                    *o++ = '"';
            }
            *o++ = b;
            ++p;
            continue;
        }
        if (From == FastCodec::Gbk && To == FastCodec::Gbk) { // the same bytes, when encoding gives them back
            const int at = (b - 0x81) * Trails + (end - p >= 2 ? p[1] : 0) - 0x40;
            if (tables->singles[b - 0x80]) {
                if (!tables->singlesBack[b - 0x80])
                    return nullptr;
                *o++ = b;
                ++p;
            } else if (end - p >= 2 && b >= 0x81 && b <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE && tables->pairsBack[at]) {
                *o++ = b;
                *o++ = p[1];
                p += 2;
            } else {
                return nullptr;
            }
            continue;
        }
        const Character c = From == FastCodec::Gbk ? nextGbk(*tables, p, end) : nextUtf8(p, end);
        if (c.length == 0)
            return nullptr;
        if (From == To) { // valid UTF-8 is its own encoding
            memcpy(o, p, size_t(c.length));
            o += c.length;
        } else if (To == FastCodec::Utf8) { // from GBK: a character of the Basic Multilingual Plane
            const char32_t u = c.code;
            if (u < 0x80) {
                return nullptr;
            } else if (u < 0x800) {
                *o++ = (unsigned char)(0xC0 | (u >> 6));
                *o++ = (unsigned char)(0x80 | (u & 0x3F));
            } else if (u < 0xD800 || u > 0xDFFF) {
                *o++ = (unsigned char)(0xE0 | (u >> 12));
                *o++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
                *o++ = (unsigned char)(0x80 | (u & 0x3F));
            } else {
                return nullptr;
            }
        } else { // from UTF-8 to GBK
            const quint16 g = c.code < 0x10000 && (c.code < 0xD800 || c.code > 0xDFFF) ? tables->bytes[c.code] : 0;
            if (g == 0)
                return nullptr;
            if (g >= 0x100)
                *o++ = (unsigned char)(g >> 8);
            *o++ = (unsigned char)(g & 0xFF);
        }
        p += c.length;
    }
    return reinterpret_cast<char *>(o);
}

// Writes the bytes of a field in codec `from` as codec `to` at `out` (room for 3 bytes a byte), exactly as decoding
// and encoding it would, with its quotes doubled when `quoted`. Unless `quoted`, it stops at the first byte that
// makes a field need quotes (a quote, CR, LF or the ASCII `separator`) and sets `*sawSpecial`. Gives the end of what
// was written, or null at bytes that are not one clean character or a character `to` cannot encode: that field is
// for the decoder and the encoder. `tables` is needed where either codec is GBK.
inline char *transcode(const GbkTables *tables, FastCodec from, FastCodec to, const char *bytes, int length, char *out,
                       char separator, bool quoted, bool *sawSpecial)
{
    if (from == FastCodec::Gbk)
        return to == FastCodec::Gbk ? transcodeAs<FastCodec::Gbk, FastCodec::Gbk>(tables, bytes, length, out, separator, quoted, sawSpecial)
                                    : transcodeAs<FastCodec::Gbk, FastCodec::Utf8>(tables, bytes, length, out, separator, quoted, sawSpecial);
    return to == FastCodec::Gbk ? transcodeAs<FastCodec::Utf8, FastCodec::Gbk>(tables, bytes, length, out, separator, quoted, sawSpecial)
                                : transcodeAs<FastCodec::Utf8, FastCodec::Utf8>(tables, bytes, length, out, separator, quoted, sawSpecial);
}

} // namespace Internal
} // namespace Csv
