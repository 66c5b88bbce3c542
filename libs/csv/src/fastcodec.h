#pragma once
// Fast conversions for the two codecs CSV files mostly come in, UTF-8 and GBK, exact to what QTextCodec gives:
// the GBK tables are built once from the system codec itself.
#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <vector>

namespace Csv {
namespace Internal {

enum class FastCodec { None, Utf8, Gbk };

// The fast form of a codec, if it has one.
FastCodec fastCodecOf(const QTextCodec *codec);

// Decode one field's bytes into `out`, which has room for `length` characters, and give the number of characters
// written; -1 when the bytes hold anything but clean characters (bad sequences, and for UTF-8 noncharacters), whose
// text is then the codec's to give: `decodeWithCodec`. A U+FEFF inside the text is a character like any other.
int decodeUtf8(const char *bytes, int length, char16_t *out);
int decodeGbk(const char *bytes, int length, char16_t *out);
QString decodeWithCodec(FastCodec codec, const char *bytes, int length);

// Decodes one field's bytes into `text`, which gives room(n) for n more characters, wrote(n) and append(chars, n):
// the fast way, or the codec's where the bytes are not clean.
template <class Text>
void decodeField(FastCodec codec, const char *bytes, int length, Text &text)
{
    char16_t *out = text.room(size_t(length));
    const int written = codec == FastCodec::Utf8 ? decodeUtf8(bytes, length, out) : decodeGbk(bytes, length, out);
    if (written >= 0) {
        text.wrote(size_t(written));
    } else {
        const QString decoded = decodeWithCodec(codec, bytes, length);
        text.append(decoded.constData(), size_t(decoded.size()));
    }
}

// Write the text's bytes at `out`, which has room for 3 bytes a character (UTF-8) or 2 (GBK), and give the end of
// what was written; null at the first character the codec cannot encode.
char *encodeUtf8(const QChar *text, int length, char *out);
char *encodeGbk(const QChar *text, int length, char *out);

} // namespace Internal
} // namespace Csv
