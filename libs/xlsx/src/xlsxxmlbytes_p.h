#pragma once
#include "xlsxxml_p.h"
#include <QLatin1String>

namespace Xlsx {

// Text between tags as an XML reader hands it over (the five named entities and character references decoded, line
// ends normalised), appended to `out` as UTF-8; false for anything else (CDATA, other entities), which the general
// reader then decides on.
bool decodeXmlText(const char *from, const char *to, QByteArray *out);

// XML written as UTF-8 bytes straight into a part, escaped as the stream writer escapes them: &, <, > and " as
// entities, and in attributes tabs and line breaks as character references. A character XML cannot hold (controls
// other than tab and line breaks, U+FFFE, U+FFFF, a lone surrogate) leaves the text and marks the bytes failed, as
// it makes the stream writer fail.
class XmlBytes
{
public:
    QByteArray bytes;
    bool failed = false;

    void append(const char *text) { bytes.append(text); }
    void append(QLatin1String text) { bytes.append(text.data(), text.size()); }
    void number(qint64 value)
    {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        quint64 rest = negative ? quint64(-(value + 1)) + 1 : quint64(value);
        do {
            digits[n++] = char('0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (negative)
            bytes.append('-');
        while (n > 0)
            bytes.append(digits[--n]);
    }
    void cellName(int row, int column)
    {
        char letters[4];
        int k = 0;
        while (column > 0) {
            letters[k++] = char('A' + (column - 1) % 26);
            column = (column - 1) / 26;
        }
        while (k > 0)
            bytes.append(letters[--k]);
        number(row);
    }
    void escaped(const QString &text, bool attribute = false)
    {
        const QChar *c = text.constData();
        const QChar *const end = c + text.size();
        for (; c < end; ++c) {
            const ushort u = c->unicode();
            if (u < 0x80) {
                switch (u) {
                case '<': bytes.append("&lt;", 4); break;
                case '>': bytes.append("&gt;", 4); break;
                case '&': bytes.append("&amp;", 5); break;
                case '"': bytes.append("&quot;", 6); break;
                case '\t':
                case '\n':
                case '\r':
                    if (attribute)
                        bytes.append(u == '\t' ? "&#9;" : u == '\n' ? "&#10;" : "&#13;");
                    else
                        bytes.append(char(u));
                    break;
                default:
                    if (u < 0x20)
                        failed = true;
                    else
                        bytes.append(char(u));
                }
            } else if (u < 0x800) {
                bytes.append(char(0xC0 | (u >> 6)));
                bytes.append(char(0x80 | (u & 0x3F)));
            } else if (QChar::isHighSurrogate(u) && c + 1 < end && c[1].isLowSurrogate()) {
                const uint code = QChar::surrogateToUcs4(u, c[1].unicode());
                ++c;
                bytes.append(char(0xF0 | (code >> 18)));
                bytes.append(char(0x80 | ((code >> 12) & 0x3F)));
                bytes.append(char(0x80 | ((code >> 6) & 0x3F)));
                bytes.append(char(0x80 | (code & 0x3F)));
            } else if (QChar::isSurrogate(u) || u >= 0xFFFE) {
                failed = true;
            } else {
                bytes.append(char(0xE0 | (u >> 12)));
                bytes.append(char(0x80 | ((u >> 6) & 0x3F)));
                bytes.append(char(0x80 | (u & 0x3F)));
            }
        }
    }
    void attribute(QLatin1String name, const QString &value)
    {
        bytes.append(' ');
        append(name);
        bytes.append("=\"", 2);
        escaped(value, true);
        bytes.append('"');
    }
    void attribute(QLatin1String name, qint64 value)
    {
        bytes.append(' ');
        append(name);
        bytes.append("=\"", 2);
        number(value);
        bytes.append('"');
    }
    void attributes(const AttributeList &list)
    {
        for (const auto &a : list) {
            bytes.append(' ');
            escaped(a.first, true);
            bytes.append("=\"", 2);
            escaped(a.second, true);
            bytes.append('"');
        }
    }
};

} // namespace Xlsx
