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

// The text of one field's bytes.
QString decodeUtf8(const char *bytes, int length);
QString decodeGbk(const char *bytes, int length);

// Appends the text's bytes to `out`; false (with `out` in any state) at the first character the codec cannot
// encode, whose position is then in `failedAt`.
bool encodeUtf8(const QChar *text, int length, QByteArray &out, int *failedAt);
bool encodeGbk(const QChar *text, int length, QByteArray &out, int *failedAt);

} // namespace Internal
} // namespace Csv
