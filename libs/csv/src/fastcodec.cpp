/*
 * Converts text between UTF-16 and UTF-8 or GBK bytes with direct loops in place of calls into
 * QTextCodec. fastCodecOf decides whether a Qt codec has such a loop. The GBK loops depend on
 * lookup tables that are filled once by questioning Qt's own codec and are only read afterwards.
 * The decoders return -1 and the encoders a null pointer at the first thing they will not convert,
 * and what they wrote up to there is not a result. decodeWithCodec instead gives Qt's own
 * decoding, whatever the bytes hold.
 */
#include "fastcodec.h"

#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>

namespace {
// Whether all eight UTF-16 units are below 0x80.
inline bool allAscii(__m128i units)
{
    // The mask keeps bits 7 to 15 of each unit, so a unit compares equal to zero exactly when it
    // is below 0x80; all sixteen byte flags set means all eight units passed.
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xFF80))),
                                             _mm_setzero_si128())) == 0xFFFF;
}
} // namespace
#endif

namespace Csv {
namespace Internal {

namespace {

// A character of the Basic Multilingual Plane beyond ASCII as packed UTF-8 bytes (see GbkTables::pairsUtf8).
quint32 utf8Of(char16_t u)
{
    // Zero stands for "no packed form", which also covers a table entry without a character.
    if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF))
        return 0;
    if (u < 0x800)
        return 2u << 24 | quint32(0x80 | (u & 0x3F)) << 8 | quint32(0xC0 | (u >> 6));
    // The first byte to write sits lowest and the byte count in bits 24 and up: U+4E2D (E4 B8 AD)
    // becomes 0x03ADB8E4.
    return 3u << 24 | quint32(0x80 | (u & 0x3F)) << 16 | quint32(0x80 | ((u >> 6) & 0x3F)) << 8 | quint32(0xE0 | (u >> 12));
}

} // namespace

GbkTables::GbkTables()
{
    codec = QTextCodec::codecForName("GBK");
    // Without the codec the tables stay unfilled, and fastCodecOf then never answers Gbk because
    // no codec it is given equals this null pointer.
    if (!codec)
        return;
    // One converter state serves every lookup; it is replaced after a sequence that left anything behind.
    using State = QTextCodec::ConverterState;
    std::unique_ptr<State> state(new State(QTextCodec::IgnoreHeader));
    const auto decode = [&](const char *sequence, int size) -> char16_t {
        const QString text = codec->toUnicode(sequence, size, state.get());
        if (state->remainingChars == 0 && text.size() == 1 && text.at(0) != QChar(QChar::ReplacementCharacter))
            return text.at(0).unicode();
        state.reset(new State(QTextCodec::IgnoreHeader));
        return 0;
    };
    for (int high = 0x80; high <= 0xFF; ++high) {
        const char byte = char(high);
        singles[high - 0x80] = decode(&byte, 1);
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // A byte that is a character by itself is never taken as a lead byte; decodeGbk tests in
        // the same order.
        if (singles[lead - 0x80])
            continue;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            pairs[(lead - 0x81) * Trails + trail - 0x40] = decode(pair, 2);
        }
    }
    State encodeState(QTextCodec::IgnoreHeader);
    for (int code = 0x80; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const QChar character(code);
        // The state counts failures over the whole loop, so only a change in the count tells that
        // this character has no GBK form.
        const int failures = encodeState.invalidChars;
        const QByteArray encoded = codec->fromUnicode(&character, 1, &encodeState);
        if (encodeState.invalidChars != failures)
            continue;
        if (encoded.size() == 1 && quint8(encoded.at(0)) >= 0x80) {
            bytes[code] = quint8(encoded.at(0));
            written[code] = 1u << 24 | quint8(encoded.at(0));
        } else if (encoded.size() == 2) {
            // The same code in two layouts: `bytes` has the lead byte high, to compare with lead
            // << 8 | trail, while `written` has it low, in output order, under the length. U+4E2D
            // (D6 D0) gives 0xD6D0 and 0x0200D0D6.
            bytes[code] = quint16(quint8(encoded.at(0)) << 8 | quint8(encoded.at(1)));
            written[code] = 2u << 24 | quint32(quint8(encoded.at(1))) << 8 | quint8(encoded.at(0));
        }
    }
    // Decoding and encoding need not mirror each other, so this records which bytes come back
    // unchanged after both.
    for (int high = 0x80; high <= 0xFF; ++high)
        singlesBack[high - 0x80] = singles[high - 0x80] && bytes[singles[high - 0x80]] == high;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const int at = (lead - 0x81) * Trails + trail - 0x40;
            pairsBack[at] = pairs[at] && bytes[pairs[at]] == (lead << 8 | trail);
            pairsUtf8[at] = utf8Of(pairs[at]);
        }
    }
    for (int high = 0x80; high <= 0xFF; ++high)
        singlesUtf8[high - 0x80] = utf8Of(singles[high - 0x80]);
    for (int high = 0x80; high <= 0xFF; ++high) {
        for (int next = 0; next <= 0xFF; ++next) {
            // Indexed by a high byte and whatever byte follows it. Bits 28 and up hold how many
            // GBK bytes are used, bits 24 to 27 the UTF-8 length: D6 D0 is entry 0x56D0 with the
            // value 0x23ADB8E4. A single-byte character fills all 256 entries of its row, since
            // the next byte does not matter to it.
            const int at = (high - 0x80) << 8 | next;
            if (singles[high - 0x80]) {
                leadUtf8[at] = singlesUtf8[high - 0x80] ? singlesUtf8[high - 0x80] | 1u << 28 : 0;
                leadGbk[at] = singlesBack[high - 0x80] ? 1 : 0;
            } else if (high >= 0x81 && high <= 0xFE && next >= 0x40 && next <= 0xFE) {
                const int pair = (high - 0x81) * Trails + next - 0x40;
                leadUtf8[at] = pairsUtf8[pair] ? pairsUtf8[pair] | 2u << 28 : 0;
                leadGbk[at] = pairsBack[pair] ? 2 : 0;
            }
        }
    }
    // True when the lead byte alone tells how many bytes a convertible entry uses: two for 0x81 to
    // 0xFE, one for 0x80 and 0xFF. Entries of 0 do not count against it.
    utf8TakenByLead = true;
    for (int at = 0; at < 0x8000 && utf8TakenByLead; ++at) {
        const int high = 0x80 + (at >> 8);
        utf8TakenByLead = leadUtf8[at] == 0 || int(leadUtf8[at] >> 28) == (high >= 0x81 && high <= 0xFE ? 2 : 1);
    }
}

const GbkTables &gbkTables()
{
    // Built on the first call and shared from then on. Static storage is zeroed before the
    // constructor runs, so entries it passes over, such as surrogates, read as 0.
    static const GbkTables tables;
    return tables;
}

FastCodec fastCodecOf(const QTextCodec *codec)
{
    if (!codec)
        return FastCodec::None;
    if (codec->mibEnum() == 106)
        return FastCodec::Utf8;
    // The number is tested first, so the tables are not built for other codecs. The pointer must
    // match too, because the tables describe that one codec object.
    if (codec->mibEnum() == 113 && gbkTables().codec == codec)
        return FastCodec::Gbk;
    return FastCodec::None;
}

// `out` needs room for `length` units: no sequence gives more units than it has bytes, and the
// wide stores below write one unit for each byte read.
int decodeUtf8(const char *bytes, int length, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + length;
    char16_t *o = out;
    while (p < end) {
#ifdef __SSE2__
        // Runs of ASCII go sixteen, then eight bytes at a time.
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(chunk))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(chunk, zero));
            p += 16;
            o += 16;
        }
        // The loop above may have used up the input, and the code below reads *p.
        if (p == end)
            break;
        if (end - p >= 8) {
            const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
            if (!_mm_movemask_epi8(chunk)) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(chunk, zero));
                p += 8;
                o += 8;
                continue;
            }
        }
#endif
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
            continue;
        }
        // C0 and C1 could only begin overlong forms of ASCII, so they fall through to the -1 at
        // the end.
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return -1;
            *o++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                return -1;
            const unsigned u = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            // Refuses overlong forms (E0 80 80 would give 0), surrogates and the noncharacters
            // U+FDD0 to U+FDEF, U+FFFE and U+FFFF. U+FEFF passes as ordinary text.
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && (u <= 0xFDEF || u >= 0xFFFE)))
                return -1;
            *o++ = char16_t(u);
            p += 3;
            continue;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
                return -1;
            const unsigned u = (c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            // The last test catches the final two code points of each plane, such as U+1FFFE.
            if (u < 0x10000 || u > 0x10FFFF || (u & 0xFFFE) == 0xFFFE)
                return -1;
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
            continue;
        }
        return -1;
    }
    return int(o - out);
}

int decodeGbk(const char *bytes, int length, char16_t *out)
{
    const GbkTables &tables = gbkTables();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + length;
    char16_t *o = out;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        char16_t c = tables.singles[b - 0x80];
        if (c) {
            *o++ = c;
            ++p;
            continue;
        }
        // For D6 D0 this is row 85, column 144. A lead byte at the end of the input or a trail
        // byte out of range leaves c at 0, which fails below.
        if (b >= 0x81 && b <= 0xFE && end - p >= 2 && p[1] >= 0x40 && p[1] <= 0xFE)
            c = tables.pairs[(b - 0x81) * Trails + p[1] - 0x40];
        if (!c)
            return -1;
        *o++ = c;
        p += 2;
    }
    return int(o - out);
}

QString decodeWithCodec(FastCodec codec, const char *bytes, int length)
{
    // The Gbk value must come from fastCodecOf, which gives it only when this codec exists. Every
    // other value is decoded as UTF-8.
    if (codec == FastCodec::Gbk)
        return gbkTables().codec->toUnicode(bytes, length);
    // Not QString::fromUtf8, which drops a U+FEFF at the start of the text.
    static QTextCodec *const utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return utf8->toUnicode(bytes, length, &state);
}

// `out` needs up to three bytes for each unit; a surrogate pair takes four for its two. Returns
// the end of the written bytes, or null at a surrogate without its partner.
char *encodeUtf8(const QChar *text, int length, char *out)
{
    auto *o = reinterpret_cast<unsigned char *>(out);
    for (int i = 0; i < length; ++i) {
#ifdef __SSE2__
        // Runs of ASCII go eight characters at a time.
        while (length - i >= 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            if (!allAscii(chunk))
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(chunk, chunk));
            o += 8;
            i += 8;
        }
        // The inner loop moves i itself, so text[i] could lie past the end here.
        if (i == length)
            break;
#endif
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *o++ = (unsigned char)u;
        } else if (u < 0x800) {
            *o++ = (unsigned char)(0xC0 | (u >> 6));
            *o++ = (unsigned char)(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *o++ = (unsigned char)(0xE0 | (u >> 12));
            *o++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (u & 0x3F));
        } else if (u <= 0xDBFF && i + 1 < length && text[i + 1].isLowSurrogate()) {
            // D83D DE00 joins to U+1F600 and goes out as F0 9F 98 80; the extra step of i passes
            // the low surrogate.
            const uint code = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            *o++ = (unsigned char)(0xF0 | (code >> 18));
            *o++ = (unsigned char)(0x80 | ((code >> 12) & 0x3F));
            *o++ = (unsigned char)(0x80 | ((code >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (code & 0x3F));
            ++i;
        } else {
            return nullptr;
        }
    }
    return reinterpret_cast<char *>(o);
}

// `out` needs up to two bytes for each unit.
char *encodeGbk(const QChar *text, int length, char *out)
{
    const GbkTables &tables = gbkTables();
    auto *o = reinterpret_cast<unsigned char *>(out);
    for (int i = 0; i < length; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *o++ = (unsigned char)u;
            continue;
        }
        const quint16 b = tables.bytes[u];
        // Covers characters GBK lacks and both halves of a surrogate pair.
        if (b == 0)
            return nullptr;
        // One-byte codes lie in 0x80 to 0xFF, so a larger value has a lead byte to write first.
        if (b >= 0x100)
            *o++ = (unsigned char)(b >> 8);
        *o++ = (unsigned char)(b & 0xFF);
    }
    return reinterpret_cast<char *>(o);
}

} // namespace Internal
} // namespace Csv
