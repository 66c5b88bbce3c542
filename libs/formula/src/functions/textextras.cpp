// More text functions: the byte-counting forms (LENB, LEFTB, RIGHTB, MIDB, FINDB, SEARCHB, REPLACEB) as a
// Chinese suite counts bytes, TEXTBEFORE, TEXTAFTER, TEXTSPLIT, VALUETOTEXT, ARRAYTOTEXT, ROMAN, ARABIC, T,
// ASC, WIDECHAR, BAHTTEXT and PHONETIC.
#include "../coerce.h"

#include <xlsxcell.h>
#include <xlsxworksheet.h>

#include <cmath>

namespace Formula {

namespace {

Value valueError()
{
    return Value::error(ErrorCode::Value);
}

// A whole-number argument, truncated toward zero and kept within +-1e9.
bool wholeOf(Context &context, const Value &value, qint64 &whole, Value &error)
{
    double number = 0;
    if (!toNumber(value, number, error, context.date1904()))
        return false;
    whole = qint64(std::max(-1e9, std::min(1e9, std::trunc(number))));
    return true;
}

// The bytes a UTF-16 code unit takes in the Chinese code page: one for ASCII, two for everything else.
int bytesOf(QChar c)
{
    return c.unicode() < 0x80 ? 1 : 2;
}

int byteLength(const QString &text)
{
    int bytes = 0;
    for (const QChar c : text)
        bytes += bytesOf(c);
    return bytes;
}

// The characters from byte `start` (from 0) taking `count` bytes: a character cut in two by either end is a space.
QString bytePart(const QString &text, qint64 start, qint64 count)
{
    QString part;
    qint64 at = 0;
    const qint64 end = start + count;
    for (const QChar c : text) {
        const int size = bytesOf(c);
        const qint64 next = at + size;
        if (at >= end)
            break;
        if (at >= start && next <= end)
            part += c;
        else if (next > start && at < end)
            part += QLatin1Char(' ');
        at = next;
    }
    return part;
}

// The character index (from 0) where byte `byte` (from 0) falls; the text's length past its end.
int charAtByte(const QString &text, qint64 byte)
{
    qint64 at = 0;
    for (int i = 0; i < text.size(); ++i) {
        at += bytesOf(text.at(i));
        if (at > byte)
            return i;
    }
    return text.size();
}

Value fnLenB(Context &, const Arguments &a)
{
    QString s;
    Value error;
    if (!toText(a.at(0), s, error))
        return error;
    return Value::number(byteLength(s));
}

Value leftRightB(Context &context, const Arguments &a, bool left)
{
    QString s;
    Value error;
    qint64 n = 1;
    if (!toText(a.at(0), s, error) || (a.size() > 1 && !a.at(1).isBlank() && !wholeOf(context, a.at(1), n, error)))
        return error;
    if (n < 0)
        return valueError();
    const int total = byteLength(s);
    return Value::text(left ? bytePart(s, 0, n) : bytePart(s, std::max<qint64>(0, total - n), n));
}

Value fnLeftB(Context &context, const Arguments &a)
{
    return leftRightB(context, a, true);
}

Value fnRightB(Context &context, const Arguments &a)
{
    return leftRightB(context, a, false);
}

Value fnMidB(Context &context, const Arguments &a)
{
    QString s;
    Value error;
    qint64 start = 0, n = 0;
    if (!toText(a.at(0), s, error) || !wholeOf(context, a.at(1), start, error) || !wholeOf(context, a.at(2), n, error))
        return error;
    if (start < 1 || n < 0)
        return valueError();
    return Value::text(bytePart(s, start - 1, n));
}

// FINDB and SEARCHB: FIND or SEARCH with the start and the place found counted in bytes.
Value findSearchB(Context &context, const Arguments &a, const char *function)
{
    QString within;
    Value error;
    qint64 start = 1;
    if (!toText(a.at(1), within, error) || (a.size() > 2 && !wholeOf(context, a.at(2), start, error)))
        return error;
    if (start < 1 || start > byteLength(within) + 1)
        return valueError();
    Arguments characters = a.mid(0, 2);
    characters.append(Value::number(charAtByte(within, start - 1) + 1));
    const Value found = findFunction(QString::fromLatin1(function))->call(context, characters);
    if (!found.isNumber())
        return found;
    return Value::number(byteLength(within.left(int(found.asNumber()) - 1)) + 1);
}

Value fnFindB(Context &context, const Arguments &a)
{
    return findSearchB(context, a, "FIND");
}

Value fnSearchB(Context &context, const Arguments &a)
{
    return findSearchB(context, a, "SEARCH");
}

Value fnReplaceB(Context &context, const Arguments &a)
{
    QString s, replacement;
    Value error;
    qint64 start = 0, n = 0;
    if (!toText(a.at(0), s, error) || !wholeOf(context, a.at(1), start, error) || !wholeOf(context, a.at(2), n, error)
        || !toText(a.at(3), replacement, error))
        return error;
    if (start < 1 || n < 0)
        return valueError();
    const int total = byteLength(s);
    return Value::text(bytePart(s, 0, start - 1) + replacement + bytePart(s, start - 1 + n, total));
}

// The delimiters of TEXTBEFORE, TEXTAFTER and TEXTSPLIT: a text, or every element of an array or block.
bool delimitersOf(Context &context, const Value &argument, QStringList &delimiters, Value &error)
{
    bool ok = true;
    forEachValue(context, argument, [&](const Value &v, bool) {
        QString text;
        if (!toText(v, text, error)) {
            ok = false;
            return false;
        }
        delimiters << text;
        return true;
    });
    return ok;
}

struct Match
{
    int at = -1, length = 0;
};

// The first delimiter found from `from` (the longest where several start there).
Match nextDelimiter(const QString &text, int from, const QStringList &delimiters, Qt::CaseSensitivity cs)
{
    Match best;
    for (const QString &d : delimiters) {
        if (d.isEmpty())
            continue;
        const int at = text.indexOf(d, from, cs);
        if (at >= 0 && (best.at < 0 || at < best.at || (at == best.at && d.size() > best.length)))
            best = {at, int(d.size())};
    }
    return best;
}

// Every place a delimiter stands, left to right, without overlaps.
QVector<Match> allDelimiters(const QString &text, const QStringList &delimiters, Qt::CaseSensitivity cs)
{
    QVector<Match> found;
    for (int from = 0;;) {
        const Match m = nextDelimiter(text, from, delimiters, cs);
        if (m.at < 0)
            break;
        found.append(m);
        from = m.at + m.length;
    }
    return found;
}

// TEXTBEFORE(text, delimiter, [instance], [match_mode], [match_end], [if_not_found]) and TEXTAFTER alike.
Value beforeAfter(Context &context, const Arguments &a, bool before)
{
    QString text;
    Value error;
    if (!toText(a.at(0), text, error))
        return error;
    QStringList delimiters;
    if (!delimitersOf(context, a.at(1), delimiters, error))
        return error;
    qint64 instance = 1, mode = 0;
    bool matchEnd = false;
    if ((a.size() > 2 && !a.at(2).isBlank() && !wholeOf(context, a.at(2), instance, error))
        || (a.size() > 3 && !a.at(3).isBlank() && !wholeOf(context, a.at(3), mode, error))
        || (a.size() > 4 && !a.at(4).isBlank() && !toBoolean(a.at(4), matchEnd, error)))
        return error;
    if (instance == 0 || std::abs(instance) > std::max(1, int(text.size())) || (mode != 0 && mode != 1)
        || delimiters.isEmpty())
        return valueError();
    const Value notFound = a.size() > 5 && !a.at(5).isBlank() ? a.at(5) : Value::error(ErrorCode::NA);
    const Qt::CaseSensitivity cs = mode ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty delimiter stands before the first character (after the last one counting from the end).
    if (delimiters.contains(QString())) {
        if (instance > 0)
            return Value::text(before ? QString() : text);
        return Value::text(before ? text : QString());
    }
    QVector<Match> found = allDelimiters(text, delimiters, cs);
    if (matchEnd) {
        if (instance > 0)
            found.append({int(text.size()), 0});
        else
            found.prepend({0, 0});
    }
    const qint64 index = instance > 0 ? instance - 1 : found.size() + instance;
    if (index < 0 || index >= found.size())
        return notFound;
    const Match m = found.at(int(index));
    return Value::text(before ? text.left(m.at) : text.mid(m.at + m.length));
}

Value fnTextBefore(Context &context, const Arguments &a)
{
    return beforeAfter(context, a, true);
}

Value fnTextAfter(Context &context, const Arguments &a)
{
    return beforeAfter(context, a, false);
}

// TEXTSPLIT(text, col_delimiter, [row_delimiter], [ignore_empty], [match_mode], [pad_with]): an array, short rows
// padded (#N/A unless pad_with says otherwise).
Value fnTextSplit(Context &context, const Arguments &a)
{
    QString text;
    Value error;
    if (!toText(a.at(0), text, error))
        return error;
    QStringList columnDelimiters, rowDelimiters;
    if (!a.at(1).isBlank() && !delimitersOf(context, a.at(1), columnDelimiters, error))
        return error;
    if (a.size() > 2 && !a.at(2).isBlank() && !delimitersOf(context, a.at(2), rowDelimiters, error))
        return error;
    bool ignoreEmpty = false;
    qint64 mode = 0;
    if ((a.size() > 3 && !a.at(3).isBlank() && !toBoolean(a.at(3), ignoreEmpty, error))
        || (a.size() > 4 && !a.at(4).isBlank() && !wholeOf(context, a.at(4), mode, error)))
        return error;
    columnDelimiters.removeAll(QString());
    rowDelimiters.removeAll(QString());
    if ((columnDelimiters.isEmpty() && rowDelimiters.isEmpty()) || (mode != 0 && mode != 1))
        return valueError();
    const Qt::CaseSensitivity cs = mode ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto split = [cs, ignoreEmpty](const QString &s, const QStringList &delimiters) {
        QStringList parts;
        int from = 0;
        for (const Match &m : allDelimiters(s, delimiters, cs)) {
            parts << s.mid(from, m.at - from);
            from = m.at + m.length;
        }
        parts << s.mid(from);
        if (ignoreEmpty)
            parts.removeAll(QString());
        return parts;
    };
    QStringList lines = rowDelimiters.isEmpty() ? QStringList{text} : split(text, rowDelimiters);
    if (lines.isEmpty())
        return Value::error(ErrorCode::Calc);
    QVector<QStringList> rows;
    int columns = 1;
    for (const QString &line : qAsConst(lines)) {
        rows.append(columnDelimiters.isEmpty() ? QStringList{line} : split(line, columnDelimiters));
        columns = std::max(columns, int(rows.constLast().size()));
    }
    const Value pad = a.size() > 5 && !a.at(5).isBlank() ? a.at(5) : Value::error(ErrorCode::NA);
    QVector<Value> cells;
    for (const QStringList &row : qAsConst(rows))
        for (int c = 0; c < columns; ++c)
            cells.append(c < row.size() ? Value::text(row.at(c)) : pad);
    return Value::array(int(rows.size()), columns, std::move(cells));
}

// A value as VALUETOTEXT and ARRAYTOTEXT write it; `strict` puts texts in quotes.
QString valueText(const Value &v, bool strict)
{
    if (v.isText() && strict)
        return QLatin1Char('"') + QString(v.asText()).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return toText(v);
}

bool formatOf(Context &context, const Arguments &a, bool &strict, Value &error)
{
    qint64 format = 0;
    if (a.size() > 1 && !a.at(1).isBlank() && !wholeOf(context, a.at(1), format, error))
        return false;
    if (format != 0 && format != 1) {
        error = valueError();
        return false;
    }
    strict = format == 1;
    return true;
}

Value fnValueToText(Context &context, const Arguments &a)
{
    bool strict = false;
    Value error;
    if (!formatOf(context, a, strict, error))
        return error;
    return Value::text(valueText(a.at(0), strict));
}

Value fnArrayToText(Context &context, const Arguments &a)
{
    bool strict = false;
    Value error;
    if (!formatOf(context, a, strict, error))
        return error;
    const Value array = toArray(context, a.at(0));
    if (array.isError())
        return array;
    const ArrayData &data = array.asArray();
    QString text;
    for (int r = 0; r < data.rows; ++r) {
        for (int c = 0; c < data.columns; ++c) {
            if (r || c)
                text += strict ? (c ? QStringLiteral(",") : QStringLiteral(";")) : QStringLiteral(", ");
            text += valueText(data.at(r, c), strict);
        }
    }
    return Value::text(strict ? QLatin1Char('{') + text + QLatin1Char('}') : text);
}

// ROMAN(number, [form]): form 0 the classic numerals; forms 1 to 4 allow ever more subtractive pairs, each form
// those of the forms before it too (TRUE is 0, FALSE 4).
Value fnRoman(Context &context, const Arguments &a)
{
    double number = 0;
    Value error;
    if (!toNumber(a.at(0), number, error, context.date1904()))
        return error;
    double form = 0;
    if (a.size() > 1 && !a.at(1).isBlank()) {
        if (a.at(1).isBoolean())
            form = a.at(1).asBoolean() ? 0 : 4;
        else if (!toNumber(a.at(1), form, error, context.date1904()))
            return error;
    }
    number = std::trunc(number);
    form = std::trunc(form);
    if (number < 0 || number > 3999 || form < 0 || form > 4)
        return valueError();
    struct Numeral
    {
        int value;
        const char *text;
        int form;
    };
    static const Numeral numerals[] = {
        {1000, "M", 0}, {999, "IM", 4}, {995, "VM", 3}, {990, "XM", 2}, {950, "LM", 1}, {900, "CM", 0},
        {500, "D", 0},  {499, "ID", 4}, {495, "VD", 3}, {490, "XD", 2}, {450, "LD", 1}, {400, "CD", 0},
        {100, "C", 0},  {99, "IC", 2},  {95, "VC", 1},  {90, "XC", 0},  {50, "L", 0},   {49, "IL", 2},
        {45, "VL", 1},  {40, "XL", 0},  {10, "X", 0},   {9, "IX", 0},   {5, "V", 0},    {4, "IV", 0},
        {1, "I", 0},
    };
    int rest = int(number);
    QString roman;
    for (const Numeral &n : numerals) {
        if (n.form > form)
            continue;
        while (rest >= n.value) {
            roman += QLatin1String(n.text);
            rest -= n.value;
        }
    }
    return Value::text(roman);
}

// ARABIC(text): the value of roman numerals in any case, a leading "-" negating it; the empty text is 0.
Value fnArabic(Context &, const Arguments &a)
{
    QString text;
    Value error;
    if (!toText(a.at(0), text, error))
        return error;
    text = text.trimmed().toUpper();
    if (text.size() > 255)
        return valueError();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const auto valueOf = [](QChar c) {
        switch (c.unicode()) {
        case 'I': return 1;
        case 'V': return 5;
        case 'X': return 10;
        case 'L': return 50;
        case 'C': return 100;
        case 'D': return 500;
        case 'M': return 1000;
        default: return 0;
        }
    };
    double total = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int v = valueOf(text.at(i));
        if (!v)
            return valueError();
        const int next = i + 1 < text.size() ? valueOf(text.at(i + 1)) : 0;
        total += next > v ? -v : v;
    }
    return Value::number(negative ? -total : total);
}

// T: a text as it is, anything else but an error the empty text.
Value fnT(Context &, const Arguments &a)
{
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    return Value::text(v.isText() ? v.asText() : QString());
}

// ASC: full-width forms to their half-width ones; WIDECHAR the other way.
Value widthChange(const Arguments &a, bool toFull)
{
    QString s;
    Value error;
    if (!toText(a.at(0), s, error))
        return error;
    for (QChar &c : s) {
        const ushort u = c.unicode();
        if (toFull) {
            if (u == 0x20)
                c = QChar(0x3000);
            else if (u > 0x20 && u < 0x7f)
                c = QChar(u + 0xfee0);
        } else if (u == 0x3000) {
            c = QLatin1Char(' ');
        } else if (u > 0xff00 && u < 0xff5f) {
            c = QChar(u - 0xfee0);
        }
    }
    return Value::text(s);
}

Value fnAsc(Context &, const Arguments &a)
{
    return widthChange(a, false);
}

Value fnWideChar(Context &, const Arguments &a)
{
    return widthChange(a, true);
}

// BAHTTEXT: a number as Thai words for an amount of baht and satang, rounded to satang.
QString thaiDigit(int digit)
{
    static const char *const digits[] = {"ศูนย์", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
    return QString::fromUtf8(digits[digit]);
}

// 1 to 999,999: hundred thousands down to tens by their names, twenty as "ยี่สิบ", ten as "สิบ", and a one after
// tens as "เอ็ด".
QString thaiBlock(qint64 value)
{
    static const char *const powers[] = {"แสน", "หมื่น", "พัน", "ร้อย"};
    QString text;
    qint64 divisor = 100000;
    for (const char *power : powers) {
        const int digit = int(value / divisor);
        value %= divisor;
        divisor /= 10;
        if (digit > 0)
            text += thaiDigit(digit) + QString::fromUtf8(power);
    }
    const int tens = int(value / 10), ones = int(value % 10);
    if (tens >= 3)
        text += thaiDigit(tens);
    else if (tens == 2)
        text += QString::fromUtf8("ยี่");
    if (tens > 0)
        text += QString::fromUtf8("สิบ");
    if (tens > 0 && ones == 1)
        text += QString::fromUtf8("เอ็ด");
    else if (ones > 0)
        text += thaiDigit(ones);
    return text;
}

// Millions as blocks of six digits, each followed by "ล้าน" for the block below it.
QString thaiNumber(qint64 value)
{
    const qint64 millions = value / 1000000, rest = value % 1000000;
    QString text = millions > 0 ? thaiNumber(millions) + QString::fromUtf8("ล้าน") : QString();
    if (rest > 0)
        text += thaiBlock(rest);
    return text;
}

Value fnBahtText(Context &context, const Arguments &a)
{
    double number = 0;
    Value error;
    if (!toNumber(a.at(0), number, error, context.date1904()))
        return error;
    const double satangs = std::round(std::fabs(number) * 100);
    if (satangs >= 1e17)
        return Value::error(ErrorCode::Num);
    const qint64 baht = qint64(satangs) / 100;
    const int satang = int(qint64(satangs) % 100);
    QString text;
    if (baht == 0 && satang == 0)
        text = QString::fromUtf8("ศูนย์");
    else if (baht > 0)
        text = thaiNumber(baht);
    if (baht > 0 || satang == 0)
        text += QString::fromUtf8("บาท");
    text += satang == 0 ? QString::fromUtf8("ถ้วน") : thaiBlock(satang) + QString::fromUtf8("สตางค์");
    if (number < 0 && satangs > 0)
        text.prepend(QString::fromUtf8("ลบ"));
    return Value::text(text);
}

// PHONETIC(reference): the reading of the texts typed into the cells, row by row, run together. A workbook keeps
// readings only for cells typed with an input method that stores them; a cell without one gives its text, which is
// what PHONETIC is used for here: joining the texts of a range. Numbers, logical values, errors and the results of
// formulas are passed over; anything but one block of cells is #N/A.
Value fnPhonetic(Context &context, const Arguments &a)
{
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    if (!v.isReference() || v.areas().size() != 1)
        return Value::error(ErrorCode::NA);
    const Area &area = v.areas().constFirst();
    QString joined;
    context.forEachCell(area, [&](int row, int column, const Value &value) {
        if (!value.isText())
            return true;
        const Xlsx::Cell *cell = area.sheet ? area.sheet->cellAt(row, column) : nullptr;
        if (!cell || !cell->hasFormula())
            joined += value.asText();
        return true;
    });
    return Value::text(joined);
}

} // namespace

QVector<FunctionEntry> textExtraFunctions()
{
    return {
        {"LENB", 1, 1, "v", fnLenB},
        {"BAHTTEXT", 1, 1, "v", fnBahtText},
        {"LEFTB", 1, 2, "vv", fnLeftB},
        {"RIGHTB", 1, 2, "vv", fnRightB},
        {"MIDB", 3, 3, "vvv", fnMidB},
        {"FINDB", 2, 3, "vvv", fnFindB},
        {"SEARCHB", 2, 3, "vvv", fnSearchB},
        {"REPLACEB", 4, 4, "vvvv", fnReplaceB},
        {"TEXTBEFORE", 2, 6, "vrvvvv", fnTextBefore},
        {"TEXTAFTER", 2, 6, "vrvvvv", fnTextAfter},
        {"TEXTSPLIT", 2, 6, "vrrvvv", fnTextSplit},
        {"VALUETOTEXT", 1, 2, "vv", fnValueToText},
        {"ARRAYTOTEXT", 1, 2, "rv", fnArrayToText},
        {"ROMAN", 1, 2, "vv", fnRoman},
        {"ARABIC", 1, 1, "v", fnArabic},
        {"T", 1, 1, "v", fnT},
        {"ASC", 1, 1, "v", fnAsc},
        {"WIDECHAR", 1, 1, "v", fnWideChar},
        {"DBCS", 1, 1, "v", fnWideChar},
        {"PHONETIC", 1, 1, "r", fnPhonetic},
    };
}

} // namespace Formula
