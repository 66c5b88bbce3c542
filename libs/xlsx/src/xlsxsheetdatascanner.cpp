// A fast reader for the rows and cells of <sheetData>, the bulk of every sheet part. It knows the few shapes cells
// take; on anything else it gives up and the sheet is read again by the general reader, so it never decides what
// a file means on its own.
#include "xlsxworkbook_p.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <QtEndian>

namespace Xlsx {

void storeCell(WorksheetData &sheet, WorkbookData &book, int rowNumber, int column, quint32 style,
               const QString &typeText, const QString &valueText, bool hasValue, const FormulaRecord &formula,
               bool hasFormula, const QString &inlineText, bool hasInline, const AttributeList &extra);
bool takeCellsFromBudget(qint64 count);

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The value types a cell's t attribute names.
enum class CellType { Number, Shared, Inline, Boolean, Other };

struct Attribute {
    const char *name = nullptr;
    int nameSize = 0;
    const char *value = nullptr;
    int valueSize = 0;
    bool is(const char *n) const { return int(std::strlen(n)) == nameSize && std::memcmp(name, n, size_t(nameSize)) == 0; }
};

class Scanner
{
public:
    Scanner(const char *begin, const char *end, WorksheetData &sheet, WorkbookData &book)
        : p(begin), e(end), sheet(sheet), book(book)
    {
        m_text.reserve(256);
    }
    bool run();

private:
    bool startsWith(const char *text) const
    {
        const size_t n = std::strlen(text);
        return size_t(e - p) >= n && std::memcmp(p, text, n) == 0;
    }
    void skipSpace()
    {
        while (p < e && isSpace(*p))
            ++p;
    }
    // After "<name": reads attributes up to ">" or "/>"; `selfClosing` tells which.
    bool readAttributes(QVarLengthArray<Attribute, 8> &attributes, bool *selfClosing);
    // Reads text up to the next "<", decoding entities.
    bool readText(QByteArray *out);
    bool expectEnd(const char *name); // "</name>"
    bool row();
    bool cell(int rowNumber, int &lastColumn);
    // Whether `q` holds the row number's digits followed by '"'.
    bool sameRowDigits(const char *q) const
    {
        const size_t n = size_t(m_rowDigits) + 1;
        if (!m_rowDigits)
            return false;
        if (size_t(e - q) < sizeof(quint64))
            return size_t(e - q) >= n && std::memcmp(q, &m_rowWord, n) == 0;
        quint64 word;
        std::memcpy(&word, q, sizeof word);
        return ((word ^ m_rowWord) & m_rowMask) == 0;
    }
    void setRowNumber(int number);
    bool inlineString(QString *text);
    bool fastCell(RowRecord &row, int column, quint32 style, CellType type);
    bool quickCellStart(int *column, quint32 *style, const char **typeText, int *typeSize,
                        bool *selfClosing);
    bool cellContent(int rowNumber, int column, quint32 style, const char *typeText, int typeSize,
                     const AttributeList &extra, int &lastColumn);
    static bool decoded(const Attribute &a, QString *value);

    const char *p;
    const char *e;
    WorksheetData &sheet;
    WorkbookData &book;
    QByteArray m_text; // decoded text, its room kept from cell to cell
    quint64 m_rowWord = 0; // the row number's digits and '"' in memory order, for sameRowDigits()
    quint64 m_rowMask = 0; // the bytes of m_rowWord that count
    int m_rowDigits = 0; // 0 when the number has more digits than the word holds with its quote
    int m_rowWidth = 4; // cells of the last row
    int m_cellsInRow = 0; // <c> elements of the row being read
};

bool Scanner::readAttributes(QVarLengthArray<Attribute, 8> &attributes, bool *selfClosing)
{
    for (;;) {
        skipSpace();
        if (p >= e)
            return false;
        if (*p == '>') {
            ++p;
            *selfClosing = false;
            return true;
        }
        if (*p == '/') {
            if (p + 1 >= e || p[1] != '>')
                return false;
            p += 2;
            *selfClosing = true;
            return true;
        }
        Attribute a;
        a.name = p;
        while (p < e && *p != '=' && *p != '>' && *p != '/' && !isSpace(*p))
            ++p;
        a.nameSize = int(p - a.name);
        skipSpace();
        if (p >= e || *p != '=' || a.nameSize == 0)
            return false;
        ++p;
        skipSpace();
        if (p >= e || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        a.value = p;
        while (p < e && *p != quote && *p != '<') // values are short: a loop beats a search call
            ++p;
        if (p >= e || *p != quote)
            return false;
        a.valueSize = int(p - a.value);
        ++p;
        attributes.append(a);
    }
}

void appendUtf8(QByteArray *out, uint code)
{
    if (code < 0x80) {
        out->append(char(code));
    } else if (code < 0x800) {
        out->append(char(0xC0 | (code >> 6)));
        out->append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->append(char(0xE0 | (code >> 12)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    } else {
        out->append(char(0xF0 | (code >> 18)));
        out->append(char(0x80 | ((code >> 12) & 0x3F)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    }
}

// A character reference's code ("#32534", "#x7F16"); 0 when it is none XML allows.
uint characterReference(const char *from, const char *to)
{
    uint code = 0;
    const bool hex = from < to && *from == 'x';
    if (hex)
        ++from;
    if (from == to || to - from > 8)
        return 0;
    for (; from < to; ++from) {
        const char c = *from;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + uint(digit);
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    return allowed ? code : 0;
}

// Decodes text as an XML reader hands it over: the five named entities and character references, and line ends
// normalised ("\r\n" and a lone "\r" become "\n"; in an attribute value a tab, line end or CR becomes a space).
// False for anything else, which the general reader then decides on.
bool decodeInto(const char *from, const char *to, QByteArray *out, bool attribute = false)
{
    for (;;) {
        const char *stop = from;
        while (stop < to && *stop != '&' && *stop != '\r' && (!attribute || (*stop != '\n' && *stop != '\t')))
            ++stop;
        out->append(from, int(stop - from));
        if (stop == to)
            return true;
        from = stop + 1;
        if (*stop != '&') {
            out->append(attribute ? ' ' : '\n');
            if (*stop == '\r' && from < to && *from == '\n')
                ++from;
            continue;
        }
        const char *semi = static_cast<const char *>(std::memchr(from, ';', size_t(qMin<ptrdiff_t>(to - from, 12))));
        if (!semi)
            return false;
        const int n = int(semi - from);
        auto is = [&](const char *name) { return int(std::strlen(name)) == n && std::memcmp(from, name, size_t(n)) == 0; };
        if (is("amp"))
            out->append('&');
        else if (is("lt"))
            out->append('<');
        else if (is("gt"))
            out->append('>');
        else if (is("quot"))
            out->append('"');
        else if (is("apos"))
            out->append('\'');
        else if (n > 1 && *from == '#') {
            const uint code = characterReference(from + 1, semi);
            if (!code)
                return false;
            appendUtf8(out, code);
        } else {
            return false;
        }
        from = semi + 1;
    }
}

bool Scanner::decoded(const Attribute &a, QString *value)
{
    const char *end = a.value + a.valueSize;
    if (std::find_if(a.value, end, [](char c) { return c == '&' || isSpace(c); }) == end) {
        *value = QString::fromUtf8(a.value, a.valueSize);
        return true;
    }
    QByteArray out;
    if (!decodeInto(a.value, end, &out, true))
        return false;
    *value = QString::fromUtf8(out);
    return true;
}

bool Scanner::readText(QByteArray *out)
{
    const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
    if (!lt)
        return false;
    const bool ok = decodeInto(p, lt, out);
    p = lt;
    return ok && !startsWith("<![CDATA[") && !startsWith("<!--");
}

bool Scanner::expectEnd(const char *name)
{
    if (!startsWith("</"))
        return false;
    p += 2;
    const size_t n = std::strlen(name);
    if (size_t(e - p) < n || std::memcmp(p, name, n) != 0)
        return false;
    p += n;
    skipSpace();
    if (p >= e || *p != '>')
        return false;
    ++p;
    return true;
}

template <typename T> bool toNumber(const char *s, int n, T *out)
{
    // Most numbers in a sheet are a few plain digits: read them here, the rest by the library.
    if (n > 0 && n <= 9) {
        int value = 0, i = 0;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
            value = value * 10 + (s[i] - '0');
        if (i == n) {
            *out = T(value);
            return true;
        }
    }
    const auto result = std::from_chars(s, s + n, *out);
    return result.ec == std::errc() && result.ptr == s + n;
}

// Plain decimals ("45323", "-2.5", "0.125") whose digits fit a double exactly: those digits divided by a power of
// ten that is exact too, which rounds once and so gives the nearest double, as the library does. Anything else
// (exponents, long digits) goes to the library.
template <> bool toNumber<double>(const char *s, int n, double *out)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *q = s, *end = s + n;
    const bool negative = q < end && *q == '-';
    q += negative ? 1 : 0;
    quint64 digits = 0;
    int count = 0, fraction = 0;
    const char *whole = q;
    for (; q < end && *q >= '0' && *q <= '9' && count < 19; ++q, ++count)
        digits = digits * 10 + quint64(*q - '0');
    bool plain = q > whole;
    if (plain && q < end && *q == '.') {
        const char *point = ++q;
        for (; q < end && *q >= '0' && *q <= '9' && count < 19; ++q, ++count)
            digits = digits * 10 + quint64(*q - '0');
        fraction = int(q - point);
        plain = fraction > 0;
    }
    if (plain && q == end && digits <= (quint64(1) << 53) && fraction <= 22) {
        const double value = double(digits) / powers[fraction];
        *out = negative ? -value : value;
        return true;
    }
    const auto result = std::from_chars(s, end, *out);
    return result.ec == std::errc() && result.ptr == end;
}

void Scanner::setRowNumber(int number)
{
    char text[16] = {};
    const auto result = std::to_chars(text, text + sizeof text, number);
    const int n = int(result.ptr - text);
    m_rowDigits = 0;
    m_rowWord = 0;
    m_rowMask = 0;
    if (n >= int(sizeof(quint64)))
        return;
    text[n] = '"';
    unsigned char mask[sizeof(quint64)] = {};
    std::memset(mask, 0xFF, size_t(n) + 1);
    std::memcpy(&m_rowWord, text, sizeof m_rowWord);
    std::memcpy(&m_rowMask, mask, sizeof m_rowMask);
    m_rowDigits = n;
}

// Digits and plain decimals of up to 8 characters, the values most cells hold, read a word at a time. Each reads
// the 8 bytes from its start, which the caller makes sure are there (a value is followed by "</v></c>").

// The value of the 1 to 8 digits at `s`; false when any of them is not a digit.
Q_ALWAYS_INLINE bool eightDigits(const char *s, int n, quint32 *out)
{
    quint64 word = qFromLittleEndian<quint64>(s);
    // The digits moved to the top, '0's put before them: the first character is the word's lowest byte.
    if (n < 8)
        word = (word << (8 * (8 - n))) | (0x3030303030303030ull >> (8 * n));
    // Each byte 0x30-0x39: its high half 3, and adding 6 to it leaves its high half 3 too.
    if (((word & 0xF0F0F0F0F0F0F0F0ull) | (((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4))
        != 0x3333333333333333ull)
        return false;
    word -= 0x3030303030303030ull;
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFull; // pairs of digits
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFull; // fours
    word = (word * 10000 + (word >> 32)) & 0xFFFFFFFFull; // eight
    *out = quint32(word);
    return true;
}

// A number of up to 8 characters: digits with an optional sign and point, read as toNumber<double>() reads it (the
// digits divided by a power of ten, both exact); anything else goes to toNumber().
bool shortNumber(const char *s, int n, double *out)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (n < 1 || n > 8)
        return toNumber(s, n, out);
    const bool negative = *s == '-';
    const char *digits = s + (negative ? 1 : 0);
    const int count = n - (negative ? 1 : 0);
    // Where the point is: the first byte equal to '.' among the value's.
    const quint64 dots = qFromLittleEndian<quint64>(digits) ^ 0x2E2E2E2E2E2E2E2Eull;
    quint64 zero = (dots - 0x0101010101010101ull) & ~dots & 0x8080808080808080ull;
    if (count < 8)
        zero &= (quint64(1) << (8 * count)) - 1;
    const int point = zero ? qCountTrailingZeroBits(zero) / 8 : count;
    quint32 whole = 0, fraction = 0;
    // Digits on both sides of a point, or digits alone.
    if (point == 0 || (point < count && point == count - 1) || !eightDigits(digits, point, &whole))
        return toNumber(s, n, out);
    double value = whole;
    if (point < count) {
        const int places = count - point - 1;
        if (!eightDigits(digits + point + 1, places, &fraction))
            return toNumber(s, n, out);
        value = double(quint64(whole) * quint64(powers[places]) + fraction) / powers[places];
    }
    *out = negative ? -value : value;
    return true;
}

bool Scanner::run()
{
    for (;;) {
        skipSpace();
        if (p >= e)
            return true;
        if (startsWith("<row") && p + 4 < e && (isSpace(p[4]) || p[4] == '>' || p[4] == '/')) {
            p += 4;
            if (!row())
                return false;
        } else {
            return false; // comments, processing instructions, other elements: the general reader decides
        }
    }
}

bool Scanner::row()
{
    QVarLengthArray<Attribute, 8> attributes;
    bool selfClosing = false;
    if (!readAttributes(attributes, &selfClosing))
        return false;
    int number = sheet.rows.empty() ? 1 : sheet.rows.back().row + 1;
    double height = -1;
    quint32 style = 0;
    quint8 flags = 0, outline = 0;
    AttributeList extra;
    for (const Attribute &a : attributes) {
        const bool on = (a.valueSize == 1 && a.value[0] == '1') || (a.valueSize == 4 && std::memcmp(a.value, "true", 4) == 0);
        if (a.is("r")) {
            if (!toNumber(a.value, a.valueSize, &number))
                return false;
        } else if (a.is("ht")) {
            if (!toNumber(a.value, a.valueSize, &height))
                return false;
        } else if (a.is("s")) {
            if (!toNumber(a.value, a.valueSize, &style))
                return false;
        } else if (a.is("customHeight")) {
            flags |= on ? RowRecord::CustomHeight : 0;
        } else if (a.is("hidden")) {
            flags |= on ? RowRecord::Hidden : 0;
        } else if (a.is("customFormat")) {
            flags |= on ? RowRecord::CustomFormat : 0;
        } else if (a.is("collapsed")) {
            flags |= on ? RowRecord::Collapsed : 0;
        } else if (a.is("outlineLevel")) {
            int level = 0;
            if (!toNumber(a.value, a.valueSize, &level))
                return false;
            outline = quint8(qBound(0, level, 7));
        } else if (!a.is("spans")) {
            QString value;
            if (!decoded(a, &value))
                return false;
            extra.append({QString::fromUtf8(a.name, a.nameSize), value});
        }
    }
    if (number < 1 || number > MaxRows)
        return false;
    setRowNumber(number);
    RowRecord &record = sheet.row(number);
    record.height = height;
    record.style = style;
    record.flags = flags;
    record.outline = outline;
    record.extra = sheet.internAttributes(extra);
    if (selfClosing)
        return true;
    // The row's cells go into the sheet's shared block (rows tend to be alike: room for twice the last one).
    if (!record.cells.capacity())
        sheet.cellArena.lend(record.cells, size_t(m_rowWidth) * 2);
    int lastColumn = record.cells.empty() ? 0 : record.cells.back().column;
    m_cellsInRow = 0;
    for (;;) {
        skipSpace();
        if (startsWith("<c") && p + 2 < e && (isSpace(p[2]) || p[2] == '>' || p[2] == '/')) {
            p += 2;
            ++m_cellsInRow;
            if (!cell(number, lastColumn))
                return false;
        } else {
            m_rowWidth = qMax(int(record.cells.size()), 4);
            sheet.cellArena.giveBack(record.cells);
            // The cells count against the load's budget a row at a time (a row holds at most 16,384).
            return takeCellsFromBudget(m_cellsInRow) && expectEnd("row");
        }
    }
}

bool Scanner::inlineString(QString *text)
{
    // <is> holds <t>, or runs <r> of <rPr> and <t>, and phonetic parts we do not show. Each <t> is decoded as the
    // shared strings are (_xHHHH_ escapes).
    QString out;
    bool inPhonetic = false;
    m_text.resize(0);
    for (;;) {
        if (p >= e)
            return false;
        if (*p != '<') {
            if (!readText(&m_text))
                return false;
            continue;
        }
        if (startsWith("</is>")) {
            p += 5;
            *text = out;
            return true;
        }
        const bool closing = startsWith("</");
        const char *nameStart = p + (closing ? 2 : 1);
        const char *nameEnd = nameStart;
        while (nameEnd < e && *nameEnd != '>' && *nameEnd != '/' && !isSpace(*nameEnd))
            ++nameEnd;
        const char *close = static_cast<const char *>(std::memchr(nameEnd, '>', size_t(e - nameEnd)));
        if (!close || std::memchr(nameStart, ':', size_t(nameEnd - nameStart)) || *nameStart == '!'
            || *nameStart == '?')
            return false; // prefixed names, comments, CDATA: the general reader
        const bool selfClosing = close[-1] == '/';
        const int n = int(nameEnd - nameStart);
        p = close + 1;
        if (n == 3 && std::memcmp(nameStart, "rPh", 3) == 0)
            inPhonetic = !closing && !selfClosing;
        if (n == 1 && *nameStart == 't' && !selfClosing) {
            if (closing && !inPhonetic)
                out += Xml::decodeEscapes(QString::fromUtf8(m_text));
            m_text.resize(0);
        }
    }
}

Q_ALWAYS_INLINE CellType cellTypeOf(const char *t, int n)
{
    if (!t || (n == 1 && *t == 'n'))
        return CellType::Number;
    if (n == 1 && *t == 's')
        return CellType::Shared;
    if (n == 1 && *t == 'b')
        return CellType::Boolean;
    if (n == 9 && std::memcmp(t, "inlineStr", 9) == 0)
        return CellType::Inline;
    return CellType::Other;
}

bool Scanner::fastCell(RowRecord &row, int column, quint32 style, CellType type)
{
    // A value alone, appended to its row: stored without building texts for the general path.
    CellRecord c;
    c.column = quint16(column);
    c.style = style;
    const char *end = nullptr;
    if (type == CellType::Inline) {
        const char *q = p;
        if (!startsWith("<is><t"))
            return false;
        q += 6;
        static const char preserve[] = " xml:space=\"preserve\">";
        if (*q == '>')
            ++q;
        else if (size_t(e - q) > sizeof preserve && std::memcmp(q, preserve, sizeof preserve - 1) == 0)
            q += sizeof preserve - 1;
        else
            return false;
        const char *lt = static_cast<const char *>(std::memchr(q, '<', size_t(e - q)));
        if (!lt || size_t(e - lt) < 13 || std::memcmp(lt, "</t></is></c>", 13) != 0)
            return false;
        m_text.resize(0);
        if (!decodeInto(q, lt, &m_text))
            return false;
        c.kind = CellKind::SharedString;
        c.index = quint32(book.strings.add(Xml::decodeEscapes(QString::fromUtf8(m_text))));
        end = lt + 13;
    } else {
        if (!startsWith("<v>"))
            return false;
        const char *text = p + 3;
        const char *lt = text;
        // A short value: its end found a word at a time where a word is there, else a byte at a time.
        for (; e - lt >= 8; lt += 8) {
            const quint64 word = qFromLittleEndian<quint64>(lt) ^ 0x3C3C3C3C3C3C3C3Cull; // '<' bytes become 0
            const quint64 zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
            if (zero) {
                lt += qCountTrailingZeroBits(zero) / 8;
                break;
            }
        }
        while (lt < e && *lt != '<')
            ++lt;
        if (size_t(e - lt) < 8 || std::memcmp(lt, "</v></c>", 8) != 0)
            return false;
        const int n = int(lt - text);
        if (type == CellType::Shared) {
            quint32 index = 0;
            if (!(n >= 1 && n <= 8 ? eightDigits(text, n, &index) : toNumber(text, n, &index))
                || index >= quint32(book.strings.size()))
                return false;
            c.kind = CellKind::SharedString;
            c.index = index;
        } else if (type == CellType::Boolean) {
            if (n != 1 || (*text != '0' && *text != '1'))
                return false;
            c.kind = CellKind::Boolean;
            c.number = *text == '1';
        } else {
            double number = 0;
            if (!shortNumber(text, n, &number) || !std::isfinite(number))
                return false;
            c.kind = CellKind::Number;
            c.number = number;
        }
        end = lt + 8;
    }
    row.cells.push_back(c);
    p = end;
    return true;
}

// The start tag most cells have: attributes r, s and t alone, in double quotes, separated by single spaces. Reads
// it and moves past it; false (nothing read) for any other form, which readAttributes() takes.
bool Scanner::quickCellStart(int *column, quint32 *style, const char **typeText, int *typeSize,
                             bool *selfClosing)
{
    const char *q = p;
    int foundColumn = *column;
    quint32 foundStyle = 0;
    const char *foundType = nullptr;
    int foundTypeSize = 0;
    for (;;) {
        if (e - q < 2)
            return false;
        if (*q == '>') {
            *selfClosing = false;
            break;
        }
        if (q[0] == '/' && q[1] == '>') {
            *selfClosing = true;
            ++q;
            break;
        }
        if (*q != ' ' || e - q < 5 || q[2] != '=' || q[3] != '"')
            return false;
        const char name = q[1];
        q += 4;
        const char *value = q;
        if (name == 'r') {
            int c = 0;
            for (; q < e && *q >= 'A' && *q <= 'Z' && c <= MaxColumns; ++q)
                c = c * 26 + (*q - 'A' + 1);
            // The row's digits as its own r wrote them, and the closing quote, compared at once; other spellings of
            // the same number (leading zeros) are read by readAttributes().
            if (q == value || c > MaxColumns || !sameRowDigits(q))
                return false;
            q += m_rowDigits;
            foundColumn = c;
        } else if (name == 's') {
            quint32 s = 0;
            for (; q < e && *q >= '0' && *q <= '9' && q - value < 9; ++q)
                s = s * 10 + quint32(*q - '0');
            if (q == value || q >= e || *q != '"')
                return false;
            foundStyle = s;
        } else if (name == 't') {
            for (; q < e && *q >= 'a' && *q <= 'z'; ++q) {
            }
            for (; q < e && *q >= 'A' && *q <= 'Z'; ++q) { // inlineStr
            }
            for (; q < e && *q >= 'a' && *q <= 'z'; ++q) {
            }
            if (q >= e || *q != '"')
                return false;
            foundType = value;
            foundTypeSize = int(q - value);
        } else {
            return false;
        }
        ++q;
    }
    if (foundColumn < 1 || foundColumn > MaxColumns)
        return false;
    *column = foundColumn;
    *style = foundStyle;
    *typeText = foundType;
    *typeSize = foundTypeSize;
    p = q + 1;
    return true;
}

bool Scanner::cell(int rowNumber, int &lastColumn)
{
    int column = lastColumn + 1;
    quint32 style = 0;
    const char *typeText = nullptr;
    int typeSize = 0;
    bool selfClosing = false;
    if (quickCellStart(&column, &style, &typeText, &typeSize, &selfClosing)) {
        RowRecord &rowRecord = sheet.rows.back();
        const CellType type = cellTypeOf(typeText, typeSize);
        if (!selfClosing && type != CellType::Other && rowRecord.row == rowNumber
            && (rowRecord.cells.empty() || rowRecord.cells.back().column < column)
            && fastCell(rowRecord, column, style, type)) {
            lastColumn = column;
            return true;
        }
        if (selfClosing) { // a blank cell with a style, or nothing at all
            lastColumn = qMax(lastColumn, column);
            storeCell(sheet, book, rowNumber, column, style, QString::fromLatin1(typeText, typeSize), QString(),
                      false, FormulaRecord(), false, QString(), false, AttributeList());
            return true;
        }
        return cellContent(rowNumber, column, style, typeText, typeSize, AttributeList(), lastColumn);
    }
    QVarLengthArray<Attribute, 8> attributes;
    if (!readAttributes(attributes, &selfClosing))
        return false;
    AttributeList extra;
    for (const Attribute &a : attributes) {
        if (a.is("r")) {
            int c = 0, r = 0, i = 0;
            while (i < a.valueSize && a.value[i] >= 'A' && a.value[i] <= 'Z' && c <= MaxColumns)
                c = c * 26 + (a.value[i++] - 'A' + 1);
            if (i == 0 || !toNumber(a.value + i, a.valueSize - i, &r) || r != rowNumber || c > MaxColumns)
                return false;
            column = c;
        } else if (a.is("s")) {
            if (!toNumber(a.value, a.valueSize, &style))
                return false;
        } else if (a.is("t")) {
            typeText = a.value;
            typeSize = a.valueSize;
        } else {
            QString value;
            if (!decoded(a, &value))
                return false;
            extra.append({QString::fromUtf8(a.name, a.nameSize), value});
        }
    }
    if (column < 1 || column > MaxColumns)
        return false;
    RowRecord &rowRecord = sheet.rows.back();
    const CellType type = cellTypeOf(typeText, typeSize);
    if (!selfClosing && type != CellType::Other && extra.isEmpty() && rowRecord.row == rowNumber
        && (rowRecord.cells.empty() || rowRecord.cells.back().column < column)
        && fastCell(rowRecord, column, style, type)) {
        lastColumn = column;
        return true;
    }
    if (selfClosing) {
        lastColumn = qMax(lastColumn, column);
        storeCell(sheet, book, rowNumber, column, style, QString::fromLatin1(typeText, typeSize), QString(), false,
                  FormulaRecord(), false, QString(), false, extra);
        return true;
    }
    return cellContent(rowNumber, column, style, typeText, typeSize, extra, lastColumn);
}

bool Scanner::cellContent(int rowNumber, int column, quint32 style, const char *typeText, int typeSize,
                          const AttributeList &extra, int &lastColumn)
{
    QString value, inlineText;
    bool hasValue = false, hasFormula = false, hasInline = false;
    FormulaRecord formula;
    for (;;) {
        skipSpace();
        if (startsWith("<v>")) {
            p += 3;
            QByteArray text;
            if (!readText(&text) || !expectEnd("v"))
                return false;
            value = QString::fromUtf8(text);
            hasValue = true;
        } else if (startsWith("<v/>")) {
            p += 4;
        } else if (startsWith("<f") && p + 2 < e && (isSpace(p[2]) || p[2] == '>' || p[2] == '/')) {
            p += 2;
            QVarLengthArray<Attribute, 8> fa;
            bool fSelfClosing = false;
            if (!readAttributes(fa, &fSelfClosing))
                return false;
            CellFormula::FormulaType ftype = CellFormula::NormalType;
            CellRange ref;
            int si = -1;
            for (const Attribute &a : fa) {
                if (a.is("t")) {
                    const QByteArray t(a.value, a.valueSize);
                    ftype = t == "array" ? CellFormula::ArrayType
                          : t == "dataTable" ? CellFormula::DataTableType
                          : t == "shared" ? CellFormula::SharedType
                                          : CellFormula::NormalType;
                } else if (a.is("ref")) {
                    ref = CellRange(QString::fromLatin1(a.value, a.valueSize));
                } else if (a.is("si")) {
                    if (!toNumber(a.value, a.valueSize, &si))
                        return false;
                } else {
                    QString attributeValue;
                    if (!decoded(a, &attributeValue))
                        return false;
                    formula.extra.append({QString::fromUtf8(a.name, a.nameSize), attributeValue});
                }
            }
            QByteArray text;
            if (!fSelfClosing && (!readText(&text) || !expectEnd("f")))
                return false;
            const QString f = QString::fromUtf8(text);
            formula.formula = CellFormula(f.startsWith(QLatin1Char('=')) ? QLatin1Char('=') + f : f, ref, ftype);
            formula.formula.setSharedIndex(si);
            hasFormula = true;
        } else if (startsWith("<is>")) {
            p += 4;
            if (!inlineString(&inlineText))
                return false;
            hasInline = true;
        } else if (startsWith("</c") && p + 3 < e && (p[3] == '>' || isSpace(p[3]))) {
            if (!expectEnd("c"))
                return false;
            break;
        } else {
            return false;
        }
    }
    lastColumn = qMax(lastColumn, column);
    storeCell(sheet, book, rowNumber, column, style, QString::fromLatin1(typeText, typeSize), value, hasValue,
              formula, hasFormula, inlineText, hasInline, extra);
    return true;
}
} // namespace

bool decodeXmlText(const char *from, const char *to, QByteArray *out)
{
    return decodeInto(from, to, out);
}

bool scanSheetData(const char *begin, const char *end, WorksheetData &sheet, WorkbookData &book)
{
    return Scanner(begin, end, sheet, book).run();
}

} // namespace Xlsx
