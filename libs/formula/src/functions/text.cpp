// The text functions. Lengths and positions count UTF-16 code units, as the suites count them (a character beyond
// the BMP is two); logical values read as "TRUE"/"FALSE" and numbers as the General format shows them.
#include "../coerce.h"

#include <xlsxnumberformat.h>

#include <QRegularExpression>
#include <QTextCodec>

#include <climits>
#include <cmath>

namespace Formula {

namespace {

constexpr int maxTextLength = 32767; // the longest text a cell holds; a longer result is #VALUE!

Value valueError()
{
    return Value::error(ErrorCode::Value);
}

Value textResult(const QString &text)
{
    return text.size() > maxTextLength ? valueError() : Value::text(text);
}

// A count or position argument: the number truncated toward zero, kept within int.
bool countOf(Context &context, const Value &value, qint64 &count, Value &error)
{
    double number = 0;
    if (!toNumber(value, number, error, context.date1904()))
        return false;
    number = std::trunc(number);
    count = qint64(std::max(-1e12, std::min(1e12, number)));
    return true;
}

int clampToInt(qint64 n)
{
    return int(std::min<qint64>(n, INT_MAX));
}

// Case mapping one character to one character, as the suites map case ("ß" stays "ß", no "SS").
enum class Case { Lower, Upper };
QString mapCase(const QString &text, Case to)
{
    QString mapped;
    mapped.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        const uint m = to == Case::Upper ? QChar::toUpper(c) : QChar::toLower(c);
        if (QChar::requiresSurrogates(m)) {
            mapped += QChar(QChar::highSurrogate(m));
            mapped += QChar(QChar::lowSurrogate(m));
        } else {
            mapped += QChar(m);
        }
    }
    return mapped;
}

Value scalarText(const Arguments &a, QString (*change)(const QString &))
{
    QString s;
    Value error;
    if (!toText(a.at(0), s, error))
        return error;
    return Value::text(change(s));
}

Value fnLeftRight(Context &context, const Arguments &a, bool left)
{
    QString s;
    Value error;
    qint64 n = 1;
    if (!toText(a.at(0), s, error) || (a.size() > 1 && !countOf(context, a.at(1), n, error)))
        return error;
    if (n < 0)
        return valueError();
    return Value::text(left ? s.left(clampToInt(n)) : s.right(clampToInt(n)));
}

Value fnLeft(Context &context, const Arguments &a)
{
    return fnLeftRight(context, a, true);
}

Value fnRight(Context &context, const Arguments &a)
{
    return fnLeftRight(context, a, false);
}

Value fnMid(Context &context, const Arguments &a)
{
    QString s;
    Value error;
    qint64 start = 0, n = 0;
    if (!toText(a.at(0), s, error) || !countOf(context, a.at(1), start, error) || !countOf(context, a.at(2), n, error))
        return error;
    if (start < 1 || n < 0)
        return valueError();
    if (start > s.size())
        return Value::text(QString());
    return Value::text(s.mid(int(start - 1), clampToInt(n)));
}

Value fnLen(Context &, const Arguments &a)
{
    QString s;
    Value error;
    if (!toText(a.at(0), s, error))
        return error;
    return Value::number(s.size());
}

Value fnLower(Context &, const Arguments &a)
{
    return scalarText(a, [](const QString &s) { return mapCase(s, Case::Lower); });
}

Value fnUpper(Context &, const Arguments &a)
{
    return scalarText(a, [](const QString &s) { return mapCase(s, Case::Upper); });
}

// The first letter of each run of letters upper case, the others lower case ("o'neil" gives "O'Neil", "2nd" "2Nd").
QString properCase(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool inWord = false;
    for (const uint c : text.toUcs4()) {
        const bool letter = QChar::isLetter(c);
        const uint m = !letter ? c : inWord ? QChar::toLower(c) : QChar::toUpper(c);
        inWord = letter;
        if (QChar::requiresSurrogates(m)) {
            result += QChar(QChar::highSurrogate(m));
            result += QChar(QChar::lowSurrogate(m));
        } else {
            result += QChar(m);
        }
    }
    return result;
}

Value fnProper(Context &, const Arguments &a)
{
    return scalarText(a, properCase);
}

// Spaces (U+0020 only) go from both ends and runs of them inside become one; tabs, line breaks and other blanks
// stay, as the suites trim.
QString trimSpaces(const QString &text)
{
    QString trimmed;
    trimmed.reserve(text.size());
    int pendingSpace = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            pendingSpace = trimmed.isEmpty() ? 0 : 1;
            continue;
        }
        if (pendingSpace)
            trimmed += QLatin1Char(' ');
        pendingSpace = 0;
        trimmed += c;
    }
    return trimmed;
}

Value fnTrim(Context &, const Arguments &a)
{
    return scalarText(a, trimSpaces);
}

// The control characters 0-31 go; 127 and the other non-printing characters stay, as the suites clean.
Value fnClean(Context &, const Arguments &a)
{
    return scalarText(a, [](const QString &s) {
        QString kept;
        kept.reserve(s.size());
        for (const QChar c : s)
            if (c.unicode() >= 32)
                kept += c;
        return kept;
    });
}

Value fnConcatenate(Context &, const Arguments &a)
{
    QString joined;
    for (const Value &v : a) {
        QString s;
        Value error;
        if (!toText(v, s, error))
            return error;
        joined += s;
        if (joined.size() > maxTextLength)
            return valueError();
    }
    return Value::text(joined);
}

// The texts of every value the arguments hold, in order; the empty cells of a reference are passed over. False,
// with `error` set, at the first error value.
bool collectTexts(Context &context, const Value &argument, QStringList &texts, Value &error)
{
    bool ok = true;
    forEachValue(context, argument, [&](const Value &v, bool) {
        QString s;
        if (!toText(v, s, error))
            return ok = false;
        texts.append(s);
        return true;
    });
    return ok;
}

Value fnConcat(Context &context, const Arguments &a)
{
    QString joined;
    for (const Value &argument : a) {
        QStringList texts;
        Value error;
        if (!collectTexts(context, argument, texts, error))
            return error;
        for (const QString &s : texts)
            joined += s;
        if (joined.size() > maxTextLength)
            return valueError();
    }
    return Value::text(joined);
}

// TEXTJOIN's texts of one argument, empty cells of a reference included (as "") unless they are skipped. A block
// past the sheet's data is cut to it where the cells beyond could only add empty texts joined by empty delimiters;
// where they would add delimiters, so many cells make a text too long for a cell anyway.
bool joinTexts(Context &context, const Value &argument, bool skipEmpty, const QStringList &delimiters,
               QStringList &texts, Value &error)
{
    if (skipEmpty || !argument.isReference()) {
        QStringList found;
        if (!collectTexts(context, argument, found, error))
            return false;
        for (const QString &s : found)
            if (!skipEmpty || !s.isEmpty())
                texts.append(s);
        return true;
    }
    int nonEmptyDelimiters = 0;
    for (const QString &d : delimiters)
        nonEmptyDelimiters += d.isEmpty() ? 0 : 1;
    for (const Area &area : argument.areas()) {
        const qint64 cells = qint64(area.rows()) * area.columns();
        if (nonEmptyDelimiters > 0 && (cells - 1) / delimiters.size() * nonEmptyDelimiters > maxTextLength) {
            error = valueError();
            return false;
        }
        const Value block = toArray(context, Value::reference(area), nonEmptyDelimiters == 0);
        if (block.isError()) {
            error = block;
            return false;
        }
        for (const Value &v : block.asArray().cells) {
            QString s;
            if (!toText(v, s, error))
                return false;
            texts.append(s);
        }
    }
    return true;
}

Value fnTextJoin(Context &context, const Arguments &a)
{
    QStringList delimiters;
    Value error;
    if (!collectTexts(context, a.at(0), delimiters, error))
        return error;
    if (delimiters.isEmpty())
        delimiters.append(QString());
    bool skipEmpty = false;
    if (!toBoolean(a.at(1), skipEmpty, error))
        return error;
    QStringList texts;
    for (int i = 2; i < a.size(); ++i)
        if (!joinTexts(context, a.at(i), skipEmpty, delimiters, texts, error))
            return error;
    QString joined;
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += delimiters.at((i - 1) % delimiters.size());
        joined += texts.at(i);
        if (joined.size() > maxTextLength)
            return valueError();
    }
    return Value::text(joined);
}

// TEXT: a number (or a text that reads as one, a date included) through the format code in the workbook's date
// system; any other text through the code's text section; TRUE/FALSE as texts.
Value fnText(Context &context, const Arguments &a)
{
    QString code;
    Value error;
    if (!toText(a.at(1), code, error))
        return error;
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    if (code.isEmpty()) // an empty code shows nothing, not the General format
        return Value::text(QString());
    double number = 0;
    switch (v.kind()) {
    case Value::Error:
        return v;
    case Value::Blank:
    case Value::Number:
        number = v.asNumber();
        break;
    case Value::Text:
        if (!textToNumber(v.asText(), number, context.date1904()))
            return Value::text(Xlsx::NumberFormats::formatText(v.asText(), code).text);
        break;
    default:
        return Value::text(Xlsx::NumberFormats::formatText(toText(v), code).text);
    }
    return textResult(Xlsx::NumberFormats::formatNumber(number, code, context.date1904()).text);
}

Value fnValue(Context &context, const Arguments &a)
{
    const Value &v = a.at(0);
    double number = 0;
    switch (v.kind()) {
    case Value::Error:
    case Value::Number:
        return v;
    case Value::Blank:
        return Value::number(0);
    case Value::Text:
        if (textToNumber(v.asText(), number, context.date1904()))
            return Value::number(number);
        return valueError();
    default:
        return valueError();
    }
}

// NUMBERVALUE: a number written with the given decimal and group separators (their first characters); spaces
// anywhere are ignored, each trailing "%" divides by 100, an empty text is 0.
Value fnNumberValue(Context &, const Arguments &a)
{
    QString s, decimal = QStringLiteral("."), group = QStringLiteral(",");
    Value error;
    if (!toText(a.at(0), s, error) || (a.size() > 1 && !toText(a.at(1), decimal, error))
        || (a.size() > 2 && !toText(a.at(2), group, error)))
        return error;
    if (decimal.isEmpty() || group.isEmpty())
        return valueError();
    const QChar point = decimal.at(0);
    // A decimal comma given alone takes the place of the default group separator, which then has none.
    QChar separator = group.at(0);
    if (point == separator) {
        if (a.size() > 2)
            return valueError();
        separator = QChar();
    }
    QString plain;
    int percents = 0;
    bool pointSeen = false;
    for (const QChar c : s) {
        if (c.isSpace())
            continue;
        if (c == QLatin1Char('%')) {
            ++percents;
            continue;
        }
        if (percents > 0)
            return valueError(); // "%" only at the end
        if (c == point) {
            if (pointSeen)
                return valueError();
            pointSeen = true;
            plain += QLatin1Char('.');
        } else if (c == separator) {
            if (pointSeen)
                return valueError();
        } else {
            plain += c;
        }
    }
    if (plain.isEmpty())
        return percents > 0 ? valueError() : Value::number(0);
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(plain).hasMatch())
        return valueError();
    return numberOrError(plain.toDouble() / std::pow(100.0, percents));
}

// The number rounded to `decimals` places as a suite rounds it for display (a negative count rounds to tens,
// hundreds...), shown through a code of that many places with or without grouping.
bool roundedCode(Context &context, const Arguments &a, double &number, QString &code, bool grouping, Value &error)
{
    qint64 decimals = 2;
    if (!toNumber(a.at(0), number, error, context.date1904())
        || (a.size() > 1 && !a.at(1).isBlank() && !countOf(context, a.at(1), decimals, error)))
        return false;
    if (a.size() > 1 && a.at(1).isBlank())
        decimals = 0;
    if (decimals > 127) {
        error = valueError();
        return false;
    }
    if (decimals < 0) {
        const double unit = std::pow(10.0, double(-decimals));
        number = std::isfinite(unit) ? std::round(number / unit) * unit : 0;
    }
    code = grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        code += QLatin1Char('.') + QString(int(decimals), QLatin1Char('0'));
    return true;
}

Value fnFixed(Context &context, const Arguments &a)
{
    bool noGrouping = false;
    Value error;
    if (a.size() > 2 && !toBoolean(a.at(2), noGrouping, error))
        return error;
    double number = 0;
    QString code;
    if (!roundedCode(context, a, number, code, !noGrouping, error))
        return error;
    return Value::text(Xlsx::NumberFormats::formatNumber(number, code).text);
}

// DOLLAR: the currency format the suites document, "$#,##0.00" with negatives in parentheses.
Value fnDollar(Context &context, const Arguments &a)
{
    double number = 0;
    QString code;
    Value error;
    if (!roundedCode(context, a, number, code, true, error))
        return error;
    const QString currency = QStringLiteral("\"$\"") + code;
    return Value::text(
        Xlsx::NumberFormats::formatNumber(number, currency + QStringLiteral(";(") + currency + QLatin1Char(')')).text);
}

// FIND and SEARCH: the arguments, with the start position checked against the text (1 to its length + 1).
bool searchArguments(Context &context, const Arguments &a, QString &find, QString &within, qint64 &start,
                     Value &error)
{
    start = 1;
    if (!toText(a.at(0), find, error) || !toText(a.at(1), within, error)
        || (a.size() > 2 && !countOf(context, a.at(2), start, error)))
        return false;
    if (start < 1 || start > within.size() + 1) {
        error = valueError();
        return false;
    }
    return true;
}

// An empty text to find is found at the start position, as the suites document.
Value fnFind(Context &context, const Arguments &a)
{
    QString find, within;
    qint64 start = 1;
    Value error;
    if (!searchArguments(context, a, find, within, start, error))
        return error;
    if (find.isEmpty())
        return Value::number(double(start));
    const int at = within.indexOf(find, int(start - 1), Qt::CaseSensitive);
    return at < 0 ? valueError() : Value::number(at + 1);
}

Value fnSearch(Context &context, const Arguments &a)
{
    QString find, within;
    qint64 start = 1;
    Value error;
    if (!searchArguments(context, a, find, within, start, error))
        return error;
    if (find.isEmpty())
        return Value::number(double(start));
    if (!find.contains(QLatin1Char('*')) && !find.contains(QLatin1Char('?')) && !find.contains(QLatin1Char('~'))) {
        const int at = within.indexOf(find, int(start - 1), Qt::CaseInsensitive);
        return at < 0 ? valueError() : Value::number(at + 1);
    }
    // The first place where the pattern matches the text that follows; a "~" ending the pattern stands for itself.
    int tildes = 0;
    for (int i = find.size() - 1; i >= 0 && find.at(i) == QLatin1Char('~'); --i)
        ++tildes;
    const QString pattern = find + (tildes % 2 ? QStringLiteral("~*") : QStringLiteral("*"));
    // A pattern that starts with a plain character can only match where that character stands.
    const QChar first = find.at(0).toCaseFolded();
    const bool plainFirst = first != QLatin1Char('*') && first != QLatin1Char('?') && first != QLatin1Char('~');
    for (int i = int(start - 1); i < within.size(); ++i)
        if ((!plainFirst || within.at(i).toCaseFolded() == first) && wildcardMatch(pattern, within.mid(i)))
            return Value::number(i + 1);
    return valueError();
}

Value fnSubstitute(Context &context, const Arguments &a)
{
    QString s, old, replacement;
    Value error;
    qint64 instance = 0;
    if (!toText(a.at(0), s, error) || !toText(a.at(1), old, error) || !toText(a.at(2), replacement, error)
        || (a.size() > 3 && !countOf(context, a.at(3), instance, error)))
        return error;
    if (a.size() > 3 && instance < 1)
        return valueError();
    if (old.isEmpty())
        return Value::text(s);
    if (a.size() <= 3)
        return textResult(s.replace(old, replacement, Qt::CaseSensitive));
    int at = -old.size();
    for (qint64 n = 0; n < instance; ++n) {
        at = s.indexOf(old, at + old.size(), Qt::CaseSensitive);
        if (at < 0)
            return Value::text(s);
    }
    return textResult(s.replace(at, old.size(), replacement));
}

Value fnReplace(Context &context, const Arguments &a)
{
    QString s, replacement;
    Value error;
    qint64 start = 0, n = 0;
    if (!toText(a.at(0), s, error) || !countOf(context, a.at(1), start, error) || !countOf(context, a.at(2), n, error)
        || !toText(a.at(3), replacement, error))
        return error;
    if (start < 1 || n < 0)
        return valueError();
    const int from = int(std::min<qint64>(start - 1, s.size()));
    const int count = int(std::min<qint64>(n, s.size() - from));
    return textResult(s.replace(from, count, replacement));
}

Value fnRept(Context &context, const Arguments &a)
{
    QString s;
    Value error;
    qint64 n = 0;
    if (!toText(a.at(0), s, error) || !countOf(context, a.at(1), n, error))
        return error;
    if (n < 0 || (n > 0 && s.size() * n > maxTextLength))
        return valueError();
    return Value::text(s.repeated(int(n)));
}

Value fnExact(Context &, const Arguments &a)
{
    QString x, y;
    Value error;
    if (!toText(a.at(0), x, error) || !toText(a.at(1), y, error))
        return error;
    return Value::boolean(x == y);
}

// CHAR and CODE read 1-255 in the Windows ANSI code page 1252; its five unassigned bytes stand for the control
// characters of the same number, as Windows maps them.
const ushort cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

Value fnChar(Context &context, const Arguments &a)
{
    qint64 n = 0;
    Value error;
    if (!countOf(context, a.at(0), n, error))
        return error;
    if (n < 1 || n > 255)
        return valueError();
    return Value::text(QString(QChar(n >= 0x80 && n < 0xA0 ? cp1252High[n - 0x80] : ushort(n))));
}

// CODE: the character's byte in code page 1252; a character that page lacks gives its code in GBK, the code page of
// a Chinese system (lead byte * 256 + trail byte, as a Chinese Excel documents CODE("中") = 54992); "?" (63) for a
// character neither holds.
Value fnCode(Context &, const Arguments &a)
{
    QString s;
    Value error;
    if (!toText(a.at(0), s, error))
        return error;
    if (s.isEmpty())
        return valueError();
    const ushort c = s.at(0).unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return Value::number(c);
    for (int i = 0; i < 32; ++i)
        if (cp1252High[i] == c)
            return Value::number(0x80 + i);
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    if (gbk && !s.at(0).isSurrogate()) {
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        const QByteArray bytes = gbk->fromUnicode(s.constData(), 1, &state);
        if (state.invalidChars == 0 && bytes.size() == 2)
            return Value::number(uchar(bytes.at(0)) * 256 + uchar(bytes.at(1)));
    }
    return Value::number('?');
}

Value fnUnichar(Context &context, const Arguments &a)
{
    qint64 n = 0;
    Value error;
    if (!countOf(context, a.at(0), n, error))
        return error;
    if (n < 1 || n > 0x10FFFF)
        return valueError();
    if (n >= 0xD800 && n <= 0xDFFF) // half of a surrogate pair is no character
        return Value::error(ErrorCode::NA);
    const uint c = uint(n);
    return Value::text(QString::fromUcs4(&c, 1));
}

Value fnUnicode(Context &, const Arguments &a)
{
    QString s;
    Value error;
    if (!toText(a.at(0), s, error))
        return error;
    if (s.isEmpty())
        return valueError();
    if (s.size() > 1 && s.at(0).isHighSurrogate() && s.at(1).isLowSurrogate())
        return Value::number(QChar::surrogateToUcs4(s.at(0), s.at(1)));
    return Value::number(s.at(0).unicode());
}

} // namespace

QVector<FunctionEntry> textFunctions()
{
    return {
        {"LEFT", 1, 2, "vv", fnLeft},
        {"RIGHT", 1, 2, "vv", fnRight},
        {"MID", 3, 3, "vvv", fnMid},
        {"LEN", 1, 1, "v", fnLen},
        {"LOWER", 1, 1, "v", fnLower},
        {"UPPER", 1, 1, "v", fnUpper},
        {"PROPER", 1, 1, "v", fnProper},
        {"TRIM", 1, 1, "v", fnTrim},
        {"CLEAN", 1, 1, "v", fnClean},
        {"CONCATENATE", 1, -1, "v", fnConcatenate},
        {"CONCAT", 1, -1, "r", fnConcat},
        {"TEXTJOIN", 3, -1, "rvr", fnTextJoin},
        {"TEXT", 2, 2, "vv", fnText},
        {"VALUE", 1, 1, "v", fnValue},
        {"NUMBERVALUE", 1, 3, "vvv", fnNumberValue},
        {"FIXED", 1, 3, "vvv", fnFixed},
        {"DOLLAR", 1, 2, "vv", fnDollar},
        {"FIND", 2, 3, "vvv", fnFind},
        {"SEARCH", 2, 3, "vvv", fnSearch},
        {"SUBSTITUTE", 3, 4, "vvvv", fnSubstitute},
        {"REPLACE", 4, 4, "vvvv", fnReplace},
        {"REPT", 2, 2, "vv", fnRept},
        {"EXACT", 2, 2, "vv", fnExact},
        {"CHAR", 1, 1, "v", fnChar},
        {"CODE", 1, 1, "v", fnCode},
        {"UNICHAR", 1, 1, "v", fnUnichar},
        {"UNICODE", 1, 1, "v", fnUnicode},
    };
}

} // namespace Formula
