#pragma once
#include "xlsxxml_p.h"
#include <QLatin1String>
#include <cstring>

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
    // Each writer puts its characters into a stretch of room taken at the end at once and gives back what it did not
    // use: a part of millions of cells is written without a check for room per character.
    void number(qint64 value)
    {
        char digits[24];
        char *const end = digits + sizeof digits;
        const int count = numberInto(end, value);
        bytes.append(end - count, count);
    }
    void cellName(int row, int column)
    {
        // At most three letters and ten digits.
        char name[16];
        char *const end = name + sizeof name;
        char *at = end - numberInto(end, row);
        while (column > 0) {
            *--at = char('A' + (column - 1) % 26);
            column = (column - 1) / 26;
        }
        bytes.append(at, int(end - at));
    }
    void escaped(const QString &text, bool attribute = false)
    {
        const QChar *c = text.constData();
        const QChar *const end = c + text.size();
        while (c < end) {
            // Room for a stretch of characters: each takes at most six bytes ("&quot;"), a surrogate pair four for
            // its two (its second may lie past the stretch).
            const QChar *const stop = c + qMin<qptrdiff>(end - c, 1 << 16);
            const int before = bytes.size();
            bytes.resize(before + 6 * int(stop - c));
            char *const first = bytes.data() + before;
            char *out = first;
            const auto put = [&out](const char *entity, int size) {
                std::memcpy(out, entity, size_t(size));
                out += size;
            };
            for (; c < stop; ++c) {
                const ushort u = c->unicode();
                if (u < 0x80) {
                    switch (u) {
                    case '<': put("&lt;", 4); break;
                    case '>': put("&gt;", 4); break;
                    case '&': put("&amp;", 5); break;
                    case '"': put("&quot;", 6); break;
                    case '\t':
                    case '\n':
                    case '\r':
                        if (attribute)
                            put(u == '\t' ? "&#9;" : u == '\n' ? "&#10;" : "&#13;", u == '\t' ? 4 : 5);
                        else
                            *out++ = char(u);
                        break;
                    default:
                        if (u < 0x20)
                            failed = true;
                        else
                            *out++ = char(u);
                    }
                } else if (u < 0x800) {
                    *out++ = char(0xC0 | (u >> 6));
                    *out++ = char(0x80 | (u & 0x3F));
                } else if (QChar::isHighSurrogate(u) && c + 1 < end && c[1].isLowSurrogate()) {
                    const uint code = QChar::surrogateToUcs4(u, c[1].unicode());
                    ++c;
                    *out++ = char(0xF0 | (code >> 18));
                    *out++ = char(0x80 | ((code >> 12) & 0x3F));
                    *out++ = char(0x80 | ((code >> 6) & 0x3F));
                    *out++ = char(0x80 | (code & 0x3F));
                } else if (QChar::isSurrogate(u) || u >= 0xFFFE) {
                    failed = true;
                } else {
                    *out++ = char(0xE0 | (u >> 12));
                    *out++ = char(0x80 | ((u >> 6) & 0x3F));
                    *out++ = char(0x80 | (u & 0x3F));
                }
            }
            bytes.resize(before + int(out - first));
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

private:
    // Writes the digits of `value` (with its sign) so that they end just before `end`; their count.
    static int numberInto(char *end, qint64 value)
    {
        char *at = end;
        const bool negative = value < 0;
        quint64 rest = negative ? quint64(-(value + 1)) + 1 : quint64(value);
        do {
            *--at = char('0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (negative)
            *--at = '-';
        return int(end - at);
    }
};

} // namespace Xlsx
