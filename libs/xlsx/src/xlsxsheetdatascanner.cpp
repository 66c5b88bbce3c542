// A fast reader for the rows and cells of <sheetData>, the bulk of every sheet part. It knows the few shapes cells
// take; on anything else it gives up and the sheet is read again by the general reader, so it never decides what
// a file means on its own.
#include "xlsxworkbook_p.h"
#include <charconv>
#include <cmath>
#include <cstring>

namespace Xlsx {

void storeCell(WorksheetData &sheet, WorkbookData &book, int rowNumber, int column, quint32 style,
               const QString &typeText, const QString &valueText, bool hasValue, const FormulaRecord &formula,
               bool hasFormula, const QString &inlineText, bool hasInline, const AttributeList &extra);
bool takeCellFromBudget();

namespace {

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
        while (p < e && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    // After "<name": reads attributes up to ">" or "/>"; `selfClosing` tells which.
    bool readAttributes(QVarLengthArray<Attribute, 8> &attributes, bool *selfClosing);
    // Reads text up to the next "<", decoding entities.
    bool readText(QByteArray *out);
    bool expectEnd(const char *name); // "</name>"
    bool row();
    bool cell(int rowNumber, int &lastColumn);
    bool inlineString(QString *text);
    static QString decoded(const Attribute &a);

    const char *p;
    const char *e;
    WorksheetData &sheet;
    WorkbookData &book;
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
        while (p < e && *p != '=' && *p != ' ' && *p != '>' && *p != '/')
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
        const char *close = static_cast<const char *>(std::memchr(p, quote, size_t(e - p)));
        if (!close || std::memchr(p, '<', size_t(close - p)))
            return false;
        a.valueSize = int(close - p);
        p = close + 1;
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

// Decodes the five named entities and character references; false for anything else.
bool decodeInto(const char *from, const char *to, QByteArray *out)
{
    while (from < to) {
        const char *amp = static_cast<const char *>(std::memchr(from, '&', size_t(to - from)));
        if (!amp) {
            out->append(from, int(to - from));
            return true;
        }
        out->append(from, int(amp - from));
        const char *semi = static_cast<const char *>(std::memchr(amp, ';', size_t(to - amp)));
        if (!semi || semi - amp > 10)
            return false;
        const QByteArray name(amp + 1, int(semi - amp - 1));
        if (name == "amp")
            out->append('&');
        else if (name == "lt")
            out->append('<');
        else if (name == "gt")
            out->append('>');
        else if (name == "quot")
            out->append('"');
        else if (name == "apos")
            out->append('\'');
        else if (name.startsWith('#')) {
            bool ok = false;
            const uint code = name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            appendUtf8(out, code);
        } else {
            return false;
        }
        from = semi + 1;
    }
    return true;
}

QString Scanner::decoded(const Attribute &a)
{
    if (!std::memchr(a.value, '&', size_t(a.valueSize)))
        return QString::fromUtf8(a.value, a.valueSize);
    QByteArray out;
    if (!decodeInto(a.value, a.value + a.valueSize, &out))
        return QString();
    return QString::fromUtf8(out);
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
    const auto result = std::from_chars(s, s + n, *out);
    return result.ec == std::errc() && result.ptr == s + n;
}

bool Scanner::run()
{
    for (;;) {
        skipSpace();
        if (p >= e)
            return true;
        if (startsWith("<row") && p + 4 < e && (p[4] == ' ' || p[4] == '>' || p[4] == '/' || p[4] == '\n' || p[4] == '\t' || p[4] == '\r')) {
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
            extra.append({QString::fromUtf8(a.name, a.nameSize), decoded(a)});
        }
    }
    if (number < 1 || number > MaxRows)
        return false;
    RowRecord &record = sheet.row(number);
    record.height = height;
    record.style = style;
    record.flags = flags;
    record.outline = outline;
    record.extra = sheet.internAttributes(extra);
    if (selfClosing)
        return true;
    int lastColumn = record.cells.empty() ? 0 : record.cells.back().column;
    for (;;) {
        skipSpace();
        if (startsWith("<c") && p + 2 < e && (p[2] == ' ' || p[2] == '>' || p[2] == '/')) {
            p += 2;
            if (!cell(number, lastColumn))
                return false;
        } else {
            return expectEnd("row");
        }
    }
}

bool Scanner::inlineString(QString *text)
{
    // <is> holds <t>, or runs <r> of <rPr> and <t>, and phonetic parts we do not show.
    QByteArray out;
    int depth = 0;
    bool inPhonetic = false;
    for (;;) {
        if (p >= e)
            return false;
        if (*p != '<') {
            QByteArray chars;
            if (!readText(&chars))
                return false;
            if (depth > 0 && !inPhonetic)
                out += chars;
            continue;
        }
        if (startsWith("</is>")) {
            p += 5;
            *text = QString::fromUtf8(out);
            return true;
        }
        const bool closing = startsWith("</");
        const char *nameStart = p + (closing ? 2 : 1);
        const char *nameEnd = nameStart;
        while (nameEnd < e && *nameEnd != '>' && *nameEnd != ' ' && *nameEnd != '/')
            ++nameEnd;
        const QByteArray name(nameStart, int(nameEnd - nameStart));
        const char *close = static_cast<const char *>(std::memchr(nameEnd, '>', size_t(e - nameEnd)));
        if (!close)
            return false;
        const bool selfClosing = close[-1] == '/';
        p = close + 1;
        if (name == "rPh")
            inPhonetic = !closing && !selfClosing;
        if (name == "t" && !selfClosing)
            depth += closing ? -1 : 1;
    }
}

bool Scanner::cell(int rowNumber, int &lastColumn)
{
    if (!takeCellFromBudget())
        return false;
    QVarLengthArray<Attribute, 8> attributes;
    bool selfClosing = false;
    if (!readAttributes(attributes, &selfClosing))
        return false;
    int column = lastColumn + 1;
    quint32 style = 0;
    QString type;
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
            type = QString::fromLatin1(a.value, a.valueSize);
        } else {
            extra.append({QString::fromUtf8(a.name, a.nameSize), decoded(a)});
        }
    }
    if (column < 1 || column > MaxColumns)
        return false;
    // The common case, a number or a shared string appended to its row, is stored without building texts.
    const bool plainType = type.isEmpty() || type == QLatin1String("n") || type == QLatin1String("s");
    RowRecord &rowRecord = sheet.rows.back();
    if (!selfClosing && plainType && extra.isEmpty() && rowRecord.row == rowNumber
        && (rowRecord.cells.empty() || rowRecord.cells.back().column < column) && startsWith("<v>")) {
        const char *text = p + 3;
        const char *lt = static_cast<const char *>(std::memchr(text, '<', size_t(e - text)));
        if (lt && !std::memchr(text, '&', size_t(lt - text)) && size_t(e - lt) >= 8 && std::memcmp(lt, "</v></c>", 8) == 0) {
            CellRecord c;
            c.column = quint16(column);
            c.style = style;
            bool ok = false;
            if (type == QLatin1String("s")) {
                quint32 index = 0;
                ok = toNumber(text, int(lt - text), &index) && int(index) < book.strings.size();
                if (ok) {
                    c.kind = CellKind::SharedString;
                    c.index = index;
                }
            } else {
                double number = 0;
                ok = toNumber(text, int(lt - text), &number) && std::isfinite(number);
                if (ok) {
                    c.kind = CellKind::Number;
                    c.number = number;
                }
            }
            if (ok) {
                rowRecord.cells.push_back(c);
                lastColumn = column;
                p = lt + 8;
                return true;
            }
        }
    }
    QString value, inlineText;
    bool hasValue = false, hasFormula = false, hasInline = false;
    FormulaRecord formula;
    while (!selfClosing) {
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
        } else if (startsWith("<f") && p + 2 < e && (p[2] == ' ' || p[2] == '>' || p[2] == '/')) {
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
                    formula.extra.append({QString::fromUtf8(a.name, a.nameSize), decoded(a)});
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
        } else if (startsWith("</c>")) {
            p += 4;
            break;
        } else {
            return false;
        }
    }
    lastColumn = qMax(lastColumn, column);
    storeCell(sheet, book, rowNumber, column, style, type, value, hasValue, formula, hasFormula, inlineText,
              hasInline, extra);
    return true;
}
} // namespace

bool scanSheetData(const char *begin, const char *end, WorksheetData &sheet, WorkbookData &book)
{
    return Scanner(begin, end, sheet, book).run();
}

} // namespace Xlsx
