#include "fastcodec.h"

#include <memory>

namespace Csv {
namespace Internal {

namespace {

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

    GbkTables()
    {
        codec = QTextCodec::codecForName("GBK");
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
            const int failures = encodeState.invalidChars;
            const QByteArray encoded = codec->fromUnicode(&character, 1, &encodeState);
            if (encodeState.invalidChars != failures)
                continue;
            if (encoded.size() == 1 && quint8(encoded.at(0)) >= 0x80)
                bytes[code] = quint8(encoded.at(0));
            else if (encoded.size() == 2)
                bytes[code] = quint16(quint8(encoded.at(0)) << 8 | quint8(encoded.at(1)));
        }
    }
};

const GbkTables &gbkTables()
{
    static const GbkTables tables;
    return tables;
}

} // namespace

FastCodec fastCodecOf(const QTextCodec *codec)
{
    if (!codec)
        return FastCodec::None;
    if (codec->mibEnum() == 106)
        return FastCodec::Utf8;
    if (codec->mibEnum() == 113 && gbkTables().codec == codec)
        return FastCodec::Gbk;
    return FastCodec::None;
}

QString decodeUtf8(const char *bytes, int length)
{
    return QString::fromUtf8(bytes, length);
}

QString decodeGbk(const char *bytes, int length)
{
    const GbkTables &tables = gbkTables();
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + length;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = QChar(b);
            ++p;
            continue;
        }
        char16_t c = tables.singles[b - 0x80];
        if (c) {
            *out++ = QChar(c);
            ++p;
            continue;
        }
        if (b >= 0x81 && b <= 0xFE && end - p >= 2 && p[1] >= 0x40 && p[1] <= 0xFE)
            c = tables.pairs[(b - 0x81) * Trails + p[1] - 0x40];
        if (!c) // a sequence that is not one clean character: the codec decides what it gives
            return tables.codec->toUnicode(bytes, length);
        *out++ = QChar(c);
        p += 2;
    }
    text.truncate(int(out - text.constData()));
    return text;
}

bool encodeUtf8(const QChar *text, int length, QByteArray &out, int *failedAt)
{
    const int start = out.size();
    out.resize(start + 3 * length);
    auto *o = reinterpret_cast<unsigned char *>(out.data()) + start;
    for (int i = 0; i < length; ++i) {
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
            const uint code = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            *o++ = (unsigned char)(0xF0 | (code >> 18));
            *o++ = (unsigned char)(0x80 | ((code >> 12) & 0x3F));
            *o++ = (unsigned char)(0x80 | ((code >> 6) & 0x3F));
            *o++ = (unsigned char)(0x80 | (code & 0x3F));
            ++i;
        } else {
            *failedAt = i;
            return false;
        }
    }
    out.truncate(int(reinterpret_cast<char *>(o) - out.constData()));
    return true;
}

bool encodeGbk(const QChar *text, int length, QByteArray &out, int *failedAt)
{
    const GbkTables &tables = gbkTables();
    const int start = out.size();
    out.resize(start + 2 * length);
    auto *o = reinterpret_cast<unsigned char *>(out.data()) + start;
    for (int i = 0; i < length; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *o++ = (unsigned char)u;
            continue;
        }
        const quint16 b = tables.bytes[u];
        if (b == 0) {
            *failedAt = i;
            return false;
        }
        if (b >= 0x100)
            *o++ = (unsigned char)(b >> 8);
        *o++ = (unsigned char)(b & 0xFF);
    }
    out.truncate(int(reinterpret_cast<char *>(o) - out.constData()));
    return true;
}

} // namespace Internal
} // namespace Csv
