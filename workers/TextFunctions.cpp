/*
 * Makes texts comparable, converts column letters, cleans file and sheet names, and converts
 * between text and numbers. normaliseForCompare builds on removeBlank, validName tries the quick
 * isCleanFileName before the full cleaning, and cellNumberFromText applies its digit limits before
 * numberFromText parses. The two comparison helpers change the caller's text in place; the two
 * number parsers return 0 on failure, so callers must look at ok.
 */
#include "workers/TextFunctions.h"

#include <cmath>

#include "SheetDoc.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

// Replaced one way, from first to second, so both curly double quotes end as one straight quote
// and "《" meets "«".
const QList<QPair<QString, QString>> punctuationPairs = {
    {QStringLiteral("（"), QStringLiteral("(")},
    {QStringLiteral("）"), QStringLiteral(")")},
    {QStringLiteral("【"), QStringLiteral("[")},
    {QStringLiteral("】"), QStringLiteral("]")},
    {QStringLiteral("《"), QStringLiteral("«")},
    {QStringLiteral("》"), QStringLiteral("»")},
    {QStringLiteral("“"), QStringLiteral("\"")},
    {QStringLiteral("”"), QStringLiteral("\"")},
    {QStringLiteral("‘"), QStringLiteral("'")},
    {QStringLiteral("’"), QStringLiteral("'")},
    {QStringLiteral("，"), QStringLiteral(",")},
    {QStringLiteral("。"), QStringLiteral(".")},
    {QStringLiteral("！"), QStringLiteral("!")},
    {QStringLiteral("？"), QStringLiteral("?")},
    {QStringLiteral("："), QStringLiteral(":")},
    {QStringLiteral("；"), QStringLiteral(";")},
};

void removeBlank(QString &text, bool spaces, bool newlines)
{
    if (spaces) {
        text.remove(QChar(0x00A0));
        text.remove(QLatin1Char(' '));
        text.remove(QLatin1Char('\t'));
    }
    if (newlines) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
    }
}

void normaliseForCompare(QString &text, bool spaces, bool newlines, bool symbols, const QString &exclude)
{
    removeBlank(text, spaces, newlines);
    if (symbols) {
        for (const auto &pair : punctuationPairs)
            text.replace(pair.first, pair.second, Qt::CaseSensitive);
    }
    // exclude is searched, case included, in the text as the steps above leave it, so it must be
    // given in that form: with symbols on, "," and not "，".
    if (!exclude.isEmpty())
        text.remove(exclude, Qt::CaseSensitive);
}

bool hasDigit(const QString &text)
{
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FEF)
            return true;
    }
    return false;
}

bool isAllDigits(const QString &text)
{
    // \z rather than $, which would also match before a final line break; the + makes empty text
    // fail.
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    return digits.match(text).hasMatch();
}

bool isAllLetters(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("\\A[A-Za-z]+\\z"));
    return letters.match(text).hasMatch();
}

bool isAllAlnum(const QString &text)
{
    static const QRegularExpression alnum(QStringLiteral("\\A[A-Za-z0-9]+\\z"));
    return alnum.match(text).hasMatch();
}

// The letters have no zero digit, hence the n - 1: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1,
// "A", so "AB". Below 1 the text is empty.
QString columnToLetters(int column)
{
    QString letters;
    for (unsigned n = column < 1 ? 0u : unsigned(column); n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return letters;
}

int lettersToColumn(const QString &text)
{
    if (text.isEmpty())
        return -1;
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    if (isNumber && number >= 1)
        return number;
    qint64 column = 0;
    for (const QChar c : text.toUpper()) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return -1;
        // "AB" gives 1, then 1 * 26 + 2 = 28; testing the range after each letter keeps the qint64
        // from overflowing.
        column = column * 26 + (c.unicode() - 'A' + 1);
        if (column > std::numeric_limits<int>::max())
            return -1;
    }
    return int(column);
}

namespace {

// Cuts to at most `maxChars` characters and `maxBytes` bytes of UTF-8 (Linux limits names to 255 bytes), never
// inside a surrogate pair.
QString cutName(const QString &name, int maxChars, int maxBytes)
{
    QString cut = name.left(maxChars);
    // A hundred three-byte characters under a 230-byte limit come down to 76, which is 228 bytes;
    // a high surrogate left last has lost its partner and goes too.
    while (!cut.isEmpty() && (cut.toUtf8().size() > maxBytes || cut.at(cut.size() - 1).isHighSurrogate()))
        cut.chop(1);
    return cut;
}

} // namespace

namespace {

// Removes every character of `set` from `text` (names are cleaned by the thousand: no pattern is built per call).
void removeCharacters(QString &text, const char16_t *set)
{
    const auto listed = [set](QChar c) {
        for (const char16_t *p = set; *p; ++p) {
            if (c.unicode() == *p)
                return true;
        }
        return false;
    };
    text.truncate(int(std::remove_if(text.begin(), text.end(), listed) - text.begin()));
}

} // namespace

namespace {

// True when cleaning `name` as a file name would leave it as it is: a name of plain characters (no path
// separator, nothing removed, no blank at either end or beside another, no surrogate), neither "." nor "..", and
// short enough in characters and in UTF-8 bytes. Names are cleaned by the thousand, most of them clean already.
bool isCleanFileName(const QString &name)
{
    // Must refuse every name validName would change, because a true result returns the name
    // uncleaned: a character added to the sets removed there for type 1 has to be refused here
    // too. A needless false only costs the full cleaning.
    const int size = name.size();
    if (size == 0 || size > 230 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    int bytes = 0;
    bool blankBefore = true; // the start counts as a blank: a name may not begin with one
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            switch (u) {
            case '/': case '\\': case '<': case '>': case '*': case '?': case ':': case '"': case '\'': case '|':
                return false;
            case ' ':
                if (blankBefore)
                    return false;
                blankBefore = true;
                ++bytes;
                continue;
            default:
                if (u < 0x20 || u == 0x7F)
                    return false;
                ++bytes;
            }
        } else if (c.isSurrogate() || c.isSpace() || u == 0x00AD || u == 0xFFFD) {
            return false;
        } else {
            bytes += u < 0x800 ? 2 : 3;
        }
        blankBefore = false;
    }
    return !blankBefore && bytes <= 230;
}

} // namespace

QString validName(const QString &name, int type)
{
    if (type == 1 && isCleanFileName(name))
        return name;
    QString text = name;
    // A slash becomes a blank so that the words around it stay apart: "Q1/Q2: sum" ends as "Q1 Q2
    // sum" for a file. Types other than 1 and 2 get just this common cleaning, with no default
    // name and no length limit.
    text.replace(QLatin1Char('/'), QLatin1Char(' '));
    removeCharacters(text, u"\\\r\n\t\f\u00A0\u00AD\u2028\u2029\uFFFD");
    text = text.simplified();
    if (type == 1) {
        removeCharacters(text, u"<>*?:\"'|");
        // "." and ".." would name the folder itself or its parent.
        if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
            text = QStringLiteral("工作簿");
        // TaskOutputs::claim appends its number and suffix after this, within the 25 bytes left of
        // 255.
        text = cutName(text, 230, 230);
    } else if (type == 2) {
        removeCharacters(text, u"[]:'：？*?");
        if (text.isEmpty())
            text = QStringLiteral("工作表");
        // Excel counts a sheet name in characters, 31 at most, so the byte limit is switched off.
        text = cutName(text, 31, std::numeric_limits<int>::max());
    }
    return text;
}

QString uniqueName(const QString &name, QStringList &usedNames)
{
    QString result = name;
    // Compared without case, as Excel does for sheet names; each try puts its suffix on the
    // original name, so a second clash asks for "-2", not "-1-2".
    for (int n = 1; usedNames.contains(result, Qt::CaseInsensitive); ++n)
        result = SheetDoc::sheetNameWithSuffix(name, QStringLiteral("-%1").arg(n));
    usedNames.append(result);
    return result;
}

QString variantToText(const QVariant &value)
{
    return SheetDoc::valueText(value);
}

double numberFromText(const QString &text, bool *ok)
{
    *ok = false;
    const QString t = text.trimmed();
    int i = 0;
    const int n = t.size();
    auto digitsFrom = [&](int &at) {
        const int start = at;
        while (at < n && t.at(at) >= QLatin1Char('0') && t.at(at) <= QLatin1Char('9'))
            ++at;
        return at - start;
    };
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    int digits = digitsFrom(i);
    if (i < n && t.at(i) == QLatin1Char('.')) {
        ++i;
        digits += digitsFrom(i);
    }
    if (digits == 0)
        return 0;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            ++i;
        if (digitsFrom(i) == 0)
            return 0;
    }
    if (i != n)
        return 0;
    // A well-formed text can still lie beyond a double, as "1e999"; ok then stays false.
    bool parsed = false;
    const double value = t.toDouble(&parsed);
    *ok = parsed && std::isfinite(value);
    return *ok ? value : 0;
}

// True for text shaped like a number, percentage, date, time or truth value, such as "1,234.5",
// "12%", "2024/5/1", "10:30" or "TRUE". Only the shape counts, so "99/99" passes as well.
bool becomesNonText(const QString &text)
{
    static const QRegularExpression shapes(QStringLiteral(
        "^(?:[+-]?(?:\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.\\d*)?(?:[eE][+-]?\\d+)?%?"
        "|\\d{1,4}[-/]\\d{1,2}(?:[-/]\\d{1,4})?"
        "|\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?"
        "|true|false)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Every part of the pattern's first alternative is optional, so "+", "." or "%" would match
    // without this test.
    const bool hasDigit = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    const bool truth = trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    return (hasDigit || truth) && shapes.match(trimmed).hasMatch();
}

// Stricter than numberFromText: refuses an exponent, a zero before another digit, more than 10
// whole digits and more than 15 significant ones, which is as many as a double surely keeps.
double cellNumberFromText(const QString &text, bool *ok)
{
    *ok = false;
    const QString t = text.trimmed();
    int i = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ? 1 : 0;
    int whole = 0;
    int significant = 0;
    bool leading = true;
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
        if (whole == 1 && t.at(i - 1) == QLatin1Char('0'))
            return 0; // a zero before another digit
        ++whole;
        leading = leading && t.at(i) == QLatin1Char('0');
        significant += leading ? 0 : 1;
    }
    if (whole >= 11)
        return 0;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        int trailingZeros = 0;
        for (++i; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128; ++i) {
            trailingZeros = t.at(i) == QLatin1Char('0') ? trailingZeros + 1 : 0;
            leading = leading && t.at(i) == QLatin1Char('0');
            if (!leading)
                ++significant;
        }
        // Zeros at the end of the decimals do not count: "10.2500" has 4 significant digits.
        significant -= trailingZeros;
    }
    if (i != t.size() || significant > 15)
        return 0;
    return numberFromText(t, ok);
}

QString numberToDigits(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits: as many decimals as the magnitude leaves of them.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // 0.1 + 0.2 has magnitude -1, so 15 decimals give "0.300000000000000", cut to "0.3" below.
    const int decimals = qBound(0, 14 - magnitude, 330);
    QString text = QString::number(value, 'f', decimals);
    if (magnitude > 14) {
        // Past 15 digits the binary value's digits are noise: the 15 significant ones, then zeros.
        const QString shown = QString::number(value, 'e', 14); // [-]d.dddddddddddddde+XX
        const int e = shown.indexOf(QLatin1Char('e'));
        QString digits = shown.left(e);
        digits.remove(QLatin1Char('.'));
        // 1.23e20 gives the digits "123000000000000", then 20 - 14 = 6 zeros.
        return digits + QString(shown.mid(e + 1).toInt() - 14, QLatin1Char('0'));
    }
    // Without a point the zeros at the end belong to the whole number and must stay.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}
