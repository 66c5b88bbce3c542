// Number format codes parsed once and applied to numbers and texts, as the suites show cell values.
#include "xlsxformat.h"
#include "xlsxnumberformat.h"
#include "xlsxnumberformat_p.h"
#include "xlsxstyles_p.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Xlsx::NumberFormats {

namespace {

// Turns a number or a text into the string and colour that a cell shows under a format code. A
// code is split at its semicolons into sections, each section is read into tokens plus a few
// flags, and the result is kept in a cache for each thread. For a number, one section is picked by
// sign or by condition and handed to the number or the date renderer; a text goes to the text
// section, if there is one. General and codes without a section for numbers take a path of their
// own, with at most eleven positions. Separate functions settle which code belongs to a format id
// and give a number's plain text to 15 significant digits.
constexpr double maxSerial = 2958466; // after 9999-12-31
const QString shownOverflow = QStringLiteral("########");

// In a number section no Comma is left once reading ends: each run has become grouping, scaling or
// literal text. In a date section a Month may still turn into a Minute after all tokens are known.
enum class Kind {
    Literal,
    Digit, // placeholder '0', '#' or '?'
    Point,
    Comma, // resolved into grouping or scaling after the section is read
    Percent,
    Exponent, // sign mode '+' or '-'
    Slash, // fraction bar
    Denominator, // a fixed denominator, in `count`
    General,
    Text, // '@'
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    SubSecond,
    AmPm,
    WeekdayCjk,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
};

// An Exponent token also uses `text`, for the letter E or e as it was typed, so that the output
// repeats its case.
struct Token {
    Kind kind = Kind::Literal;
    QString text; // literal text; for AmPm the morning marker
    QString other; // for AmPm the afternoon marker
    int count = 0; // letters of a date part, digits of subseconds, a fixed denominator
    QChar ch; // placeholder or exponent sign
};

enum class Op { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// The tokens keep the order of the code, and the renderers produce one piece of output for each.
// The flags and counts are gathered while reading, so that rendering knows about a percent sign or
// an AM/PM marker before it reaches that token.
struct Section {
    std::vector<Token> tokens;
    QColor color;
    Op op = Op::None;
    double operand = 0;
    bool isDate = false;
    bool hasText = false;
    int percent = 0;
    int scale = 0; // thousands divided away
    bool grouping = false;
    bool exponent = false;
    bool fraction = false;
    bool amPm = false;
    int subSecondDigits = 0;

    // A section without a condition matches every number. formatNumber relies on this when the
    // second section has to take whatever the first one left.
    bool matches(double v) const
    {
        switch (op) {
        case Op::Less: return v < operand;
        case Op::LessEqual: return v <= operand;
        case Op::Greater: return v > operand;
        case Op::GreaterEqual: return v >= operand;
        case Op::Equal: return v == operand;
        case Op::NotEqual: return v != operand;
        case Op::None: return true;
        }
        return true;
    }
};

// `numbers` holds copies of the sections without the one for texts, so its indexes differ from
// those of `all` when the text section comes first. `conditional` tells formatNumber to go by
// conditions instead of by sign.
struct Code {
    std::vector<Section> numbers; // the sections numbers use, in order (at most three)
    int textSection = -1; // index into `all`, -1 when the code has none
    std::vector<Section> all;
    bool conditional = false;
};

// ---------------------------------------------------------------------------------------------------- reading

void literal(Section &s, const QString &text)
{
    // Neighbouring literals are merged into one token, so a quoted text and the plain characters
    // after it form a single piece.
    if (!s.tokens.empty() && s.tokens.back().kind == Kind::Literal) {
        s.tokens.back().text += text;
        return;
    }
    Token t;
    t.text = text;
    s.tokens.push_back(t);
}

void push(Section &s, Kind kind, int count = 0, QChar ch = QChar())
{
    Token t;
    t.kind = kind;
    t.count = count;
    t.ch = ch;
    s.tokens.push_back(t);
}

// Knows the eight names and Color1 to Color56, which map to palette entries 8 to 63. Anything else
// gives an invalid colour, which readBracket ignores.
QColor namedColor(const QString &name)
{
    static const QHash<QString, QRgb> names = {
        {QStringLiteral("black"), 0x000000}, {QStringLiteral("white"), 0xFFFFFF},
        {QStringLiteral("red"), 0xFF0000},   {QStringLiteral("green"), 0x00FF00},
        {QStringLiteral("blue"), 0x0000FF},  {QStringLiteral("yellow"), 0xFFFF00},
        {QStringLiteral("magenta"), 0xFF00FF}, {QStringLiteral("cyan"), 0x00FFFF},
    };
    const QString lower = name.toLower();
    const auto it = names.constFind(lower);
    if (it != names.constEnd())
        return QColor(it.value());
    if (lower.startsWith(QLatin1String("color"))) {
        bool ok = false;
        const int n = lower.mid(5).toInt(&ok);
        if (ok && n >= 1 && n <= 56)
            return ColorContext::defaultPaletteColor(n + 7);
    }
    return QColor();
}

// A bracketed part: colour, condition, currency or locale, elapsed time; others ([DBNum1]...) are passed over.
void readBracket(Section &s, const QString &inside)
{
    if (inside.isEmpty())
        return;
    const QChar first = inside.at(0);
    if (first == QLatin1Char('<') || first == QLatin1Char('>') || first == QLatin1Char('=')) {
        int n = 1;
        // The operators of two characters must be tested first. Otherwise "<=5" would be taken as
        // "<" with the operand "=5", which is no number, and the condition would be dropped.
        if (inside.startsWith(QLatin1String("<="))) {
            s.op = Op::LessEqual;
            n = 2;
        } else if (inside.startsWith(QLatin1String(">="))) {
            s.op = Op::GreaterEqual;
            n = 2;
        } else if (inside.startsWith(QLatin1String("<>"))) {
            s.op = Op::NotEqual;
            n = 2;
        } else {
            s.op = first == QLatin1Char('<') ? Op::Less : first == QLatin1Char('>') ? Op::Greater : Op::Equal;
        }
        bool ok = false;
        s.operand = inside.mid(n).trimmed().toDouble(&ok);
        // A condition whose operand is not a number is treated as if the section had none.
        if (!ok)
            s.op = Op::None;
        return;
    }
    if (first == QLatin1Char('$')) { // [$sym-locale]: the symbol shows, the locale does not
        const int dash = inside.indexOf(QLatin1Char('-'), 1);
        // "[$€-407]" has its dash at 2 and gives "€"; "[$-409]" has it at 1 and gives an empty
        // symbol, so nothing shows; without a dash all that follows the dollar sign is taken.
        const QString symbol = inside.mid(1, dash < 0 ? -1 : dash - 1);
        if (!symbol.isEmpty())
            literal(s, symbol);
        return;
    }
    const QString lower = inside.toLower();
    // True when the bracket repeats one letter: "[hh]" becomes elapsed hours of at least two
    // digits. Mixed letters go on to the colour names.
    if (lower.count(lower.at(0)) == lower.size()) {
        const QChar c = lower.at(0);
        if (c == QLatin1Char('h') || c == QLatin1Char('m') || c == QLatin1Char('s')) {
            push(s, c == QLatin1Char('h') ? Kind::ElapsedHours : c == QLatin1Char('m') ? Kind::ElapsedMinutes
                                                                                       : Kind::ElapsedSeconds,
                 lower.size());
            s.isDate = true;
            return;
        }
    }
    const QColor color = namedColor(inside);
    if (color.isValid())
        s.color = color;
}

// `letter` must be in lower case, since only the character from the code is lowered. The position
// `i` itself counts, and a start past the end gives 0.
int runOf(const QString &code, int i, QChar letter)
{
    int n = 0;
    while (i + n < code.size() && code.at(i + n).toLower() == letter)
        ++n;
    return n;
}

bool startsAt(const QString &code, int i, QLatin1String word)
{
    return code.midRef(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?');
}

// Reads one section in two steps. The first turns characters into tokens; the second settles what
// needs the neighbours, minutes against months in a date section and the role of commas in a
// number section. Whether it is a date is decided before the first step, because the same letters
// and digits are read differently in the two kinds.
Section readSection(const QString &code)
{
    Section s;
    // "aaa" and "aaaa" (the Chinese weekday) make a date section too.
    s.isDate = isDateTimeCode(code)
        || (code.contains(QLatin1String("aaa"), Qt::CaseInsensitive) && !code.contains(QLatin1Char('"')));
    const int n = code.size();
    int i = 0;
    while (i < n) {
        const QChar c = code.at(i);
        const ushort u = c.unicode();
        if (u == '"') {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote, the rest of the section is literal text.
            literal(s, code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (u == '\\' || u == '_' || u == '*') {
            if (i + 1 < n && u == '\\')
                literal(s, code.mid(i + 1, 1));
            else if (i + 1 < n && u == '_')
                literal(s, QStringLiteral(" ")); // room as wide as the next character
            // '*' repeats the next character to fill the cell: nothing in the shown text.
            i += 2;
            // The character after any of these three signs is consumed along with it, so it is
            // never read as a placeholder or date letter. A sign at the very end moves past the
            // end and stops the loop.
            continue;
        }
        if (u == '[') {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) {
                literal(s, code.mid(i));
                break;
            }
            readBracket(s, code.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // Tested before the date letters, because in a date section the e of "General" would
        // otherwise be read as a year.
        if (startsAt(code, i, QLatin1String("general"))) {
            push(s, Kind::General);
            i += 7;
            continue;
        }
        if (code.midRef(i).startsWith(QStringLiteral("G/通用格式"))) {
            push(s, Kind::General);
            i += 6;
            continue;
        }
        if (u == '@') {
            push(s, Kind::Text);
            s.hasText = true;
            ++i;
            continue;
        }
        if (s.isDate) {
            const QChar lower = c.toLower();
            // The markers must be tested before the single letters, or the m of "am/pm" would
            // become a month. The case of the first letter decides the case of both markers.
            if (startsAt(code, i, QLatin1String("am/pm")) || startsAt(code, i, QLatin1String("a/p"))) {
                const bool full = startsAt(code, i, QLatin1String("am/pm"));
                Token t;
                t.kind = Kind::AmPm;
                t.text = c.isLower() ? (full ? QStringLiteral("am") : QStringLiteral("a"))
                                     : (full ? QStringLiteral("AM") : QStringLiteral("A"));
                t.other = c.isLower() ? (full ? QStringLiteral("pm") : QStringLiteral("p"))
                                      : (full ? QStringLiteral("PM") : QStringLiteral("P"));
                s.tokens.push_back(t);
                s.amPm = true;
                i += full ? 5 : 3;
                continue;
            }
            if (code.midRef(i).startsWith(QStringLiteral("上午/下午"))) {
                Token t;
                t.kind = Kind::AmPm;
                t.text = QStringLiteral("上午");
                t.other = QStringLiteral("下午");
                s.tokens.push_back(t);
                s.amPm = true;
                i += 5;
                continue;
            }
            // A whole run becomes one token with its length as count, so "yyyy" is one year. In
            // the switch, `continue` goes on with the outer loop, while `break` falls through to
            // the literal below; a lone "a" therefore shows as itself.
            const int run = runOf(code, i, lower);
            switch (lower.unicode()) {
            case 'y':
                push(s, Kind::Year, run);
                i += run;
                continue;
            case 'e':
                push(s, Kind::Year, 4);
                i += run;
                continue;
            case 'm':
                push(s, Kind::Month, run);
                i += run;
                continue;
            case 'd':
                push(s, Kind::Day, run);
                i += run;
                continue;
            case 'h':
                push(s, Kind::Hour, run);
                i += run;
                continue;
            case 's':
                push(s, Kind::Second, run);
                i += run;
                continue;
            case 'a':
                if (run >= 3) {
                    push(s, Kind::WeekdayCjk, run);
                    i += run;
                    continue;
                }
                break;
            case '.': {
                const int zeros = runOf(code, i + 1, QLatin1Char('0'));
                // A point starts fractions of a second only directly after a seconds token.
                // "ss.00" gives two digits; zeros beyond the third are consumed but do not add
                // digits.
                const bool afterSeconds = !s.tokens.empty()
                    && (s.tokens.back().kind == Kind::Second || s.tokens.back().kind == Kind::ElapsedSeconds);
                if (zeros > 0 && afterSeconds) {
                    push(s, Kind::SubSecond, std::min(zeros, 3));
                    s.subSecondDigits = std::min(zeros, 3);
                    i += 1 + zeros;
                    continue;
                }
                break;
            }
            default:
                break;
            }
            // Digits, commas and other signs in a date section have no special role and show as
            // typed.
            literal(s, QString(c));
            ++i;
            continue;
        }
        if (isPlaceholder(c)) {
            push(s, Kind::Digit, 0, c);
        } else if (u == '.') {
            push(s, Kind::Point);
        } else if (u == ',') {
            push(s, Kind::Comma);
        } else if (u == '%') {
            push(s, Kind::Percent);
            ++s.percent;
        } else if ((u == 'E' || u == 'e') && i + 1 < n
                   && (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
            push(s, Kind::Exponent, 0, code.at(i + 1));
            s.tokens.back().text = QString(c);
            s.exponent = true;
            i += 2;
            continue;
        } else if (u == '/' && !s.tokens.empty() && s.tokens.back().kind == Kind::Digit && i + 1 < n
                   && (isPlaceholder(code.at(i + 1)) || (code.at(i + 1).isDigit()))) {
            // The bar counts as a fraction only between a placeholder and a placeholder or digit;
            // elsewhere a slash is literal text.
            push(s, Kind::Slash);
            s.fraction = true;
            // A denominator that starts with 1 to 9 is fixed: "# ?/16" gives one Denominator token
            // with count 16. A leading 0 is a placeholder and is read by the next turns of the
            // loop.
            if (code.at(i + 1).isDigit() && code.at(i + 1) != QLatin1Char('0')) {
                int end = i + 1;
                while (end < n && code.at(end).isDigit())
                    ++end;
                push(s, Kind::Denominator, code.mid(i + 1, end - i - 1).toInt());
                i = end;
                continue;
            }
        } else {
            literal(s, QString(c));
        }
        ++i;
    }

    if (s.isDate) {
        // "m" and "mm" are minutes right after hours or right before seconds.
        auto partAt = [&s](int from, int step) -> const Token * {
            for (int k = from; k >= 0 && k < int(s.tokens.size()); k += step)
                if (s.tokens[k].kind != Kind::Literal)
                    return &s.tokens[k];
            return nullptr;
        };
        // In "h:mm" the nearest part before the m is the hour, so it means minutes; in "mm:ss" the
        // seconds after it decide; in "m/d" neither holds and it stays a month. Literals in
        // between are skipped, and three or more letters are always a month.
        for (int k = 0; k < int(s.tokens.size()); ++k) {
            Token &t = s.tokens[k];
            if (t.kind != Kind::Month || t.count > 2)
                continue;
            const Token *before = partAt(k - 1, -1);
            const Token *after = partAt(k + 1, 1);
            if ((before && (before->kind == Kind::Hour || before->kind == Kind::ElapsedHours))
                || (after && (after->kind == Kind::Second || after->kind == Kind::ElapsedSeconds)))
                t.kind = Kind::Minute;
        }
        return s;
    }

    // Commas between digits group thousands; commas after the digits divide by a thousand each.
    std::vector<Token> tokens;
    bool pointSeen = false;
    for (int k = 0; k < int(s.tokens.size()); ++k) {
        const Token &t = s.tokens[k];
        // Despite its name, the flag is also set by an exponent or a fraction bar, so commas after
        // any of the three no longer group.
        if (t.kind == Kind::Point || t.kind == Kind::Exponent || t.kind == Kind::Slash)
            pointSeen = true;
        if (t.kind != Kind::Comma) {
            tokens.push_back(t);
            continue;
        }
        int end = k;
        while (end < int(s.tokens.size()) && s.tokens[end].kind == Kind::Comma)
            ++end;
        const bool digitBefore = !tokens.empty() && tokens.back().kind == Kind::Digit;
        const bool digitAfter = end < int(s.tokens.size()) && s.tokens[end].kind == Kind::Digit;
        // "#,##0" sets grouping. In "0.0,," the run of two follows a digit but precedes none, so
        // the scale grows by 2 and the value is divided by a million. Commas with no digit before
        // them show as typed.
        if (digitBefore && digitAfter && !pointSeen) {
            s.grouping = true;
        } else if (digitBefore) {
            s.scale += end - k;
        } else {
            Token comma;
            comma.text = QString(end - k, QLatin1Char(','));
            tokens.push_back(comma);
        }
        // The loop's own increment then lands on the first token after the run of commas.
        k = end - 1;
    }
    s.tokens = tokens;
    return s;
}

// Semicolons in quotes, in brackets or after an escaping sign do not split. These skipping rules
// have to agree with those of readSection, or a section would be cut in the middle of a text. The
// result holds at least one part, so readCode may look at the last one.
QStringList splitSections(const QString &code)
{
    QStringList sections;
    int start = 0;
    const int n = code.size();
    for (int i = 0; i < n; ++i) {
        const ushort u = code.at(i).unicode();
        if (u == '"') {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote or bracket ends the scan, and the rest of the code belongs to the
            // current section.
            i = end < 0 ? n : end;
        } else if (u == '\\' || u == '_' || u == '*') {
            ++i;
        } else if (u == '[') {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end;
        } else if (u == ';') {
            sections << code.mid(start, i - start);
            start = i + 1;
        }
    }
    sections << code.mid(start);
    return sections;
}

std::shared_ptr<const Code> readCode(const QString &text)
{
    auto code = std::make_shared<Code>();
    const QStringList parts = splitSections(text);
    // Parts after the fourth are ignored.
    for (int k = 0; k < parts.size() && k < 4; ++k)
        code->all.push_back(readSection(parts.at(k)));
    const int count = int(code->all.size());
    // The fourth section is for texts; with fewer, a last section holding "@" is.
    if (count == 4 || code->all.back().hasText)
        code->textSection = count - 1;
    // For "0;@" the second section serves texts and only the first is left for numbers. For "@"
    // alone no number section remains, and formatNumber falls back to General.
    for (int k = 0; k < count && k < 3; ++k)
        if (k != code->textSection)
            code->numbers.push_back(code->all[k]);
    // Only the first two conditions count, because formatNumber takes the third section without
    // testing it.
    for (int k = 0; k < int(code->numbers.size()) && k < 2; ++k)
        code->conditional = code->conditional || code->numbers[k].op != Op::None;
    return code;
}

std::shared_ptr<const Code> parsed(const QString &text)
{
    thread_local QHash<QString, std::shared_ptr<const Code>> known;
    const auto it = known.constFind(text);
    if (it != known.constEnd())
        return it.value();
    // A full cache is emptied as a whole. Codes still in use stay alive through the shared
    // pointers their callers hold.
    if (known.size() >= 1024)
        known.clear();
    auto code = readCode(text);
    known.insert(text, code);
    return code;
}

// ---------------------------------------------------------------------------------------------------- numbers

// A number >= 0 as 0.digits × 10^exponent, to the 15 significant digits the suites keep; no digits for zero.
struct Decimal {
    // 1234.5 is kept as digits "12345" with exponent 4. Working on decimal digits lets the later
    // rounding act on what is shown and not on the binary value.
    QString digits;
    int exponent = 0;
};

Decimal decimalOf(double v)
{
    Decimal d;
    // Written as a negated comparison so that NaN is caught too; zero, negative and infinite
    // values also give no digits.
    if (!(v > 0) || !std::isfinite(v))
        return d;
    const QString e = QString::number(v, 'e', 14); // d.dddddddddddddde±XX
    const int at = e.indexOf(QLatin1Char('e'));
    d.digits = e.left(1) + e.mid(2, at - 2);
    // The text has one digit before its point and a Decimal has none, hence the 1 added to the
    // exponent.
    d.exponent = e.mid(at + 1).toInt() + 1;
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    return d;
}

// The integer digits (none for zero) and `decimals` fraction digits of d × 10^shift, rounded half up.
void fixedParts(const Decimal &d, int shift, int decimals, QString &whole, QString &fraction)
{
    QString digits = d.digits;
    int e = d.exponent + shift;
    // The number of leading digits that survive. For 1234.5 without decimals this is 4: the digit
    // at index 4 is a 5, so "1234" rounds up to "1235".
    const int keep = e + decimals;
    // With a negative count the number lies below a tenth of the last place shown and cannot round
    // up, so nothing is left.
    if (digits.isEmpty() || keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int k = digits.size() - 1;
            while (k >= 0 && digits.at(k) == QLatin1Char('9')) {
                digits[k] = QLatin1Char('0');
                --k;
            }
            if (k >= 0) {
                digits[k] = QChar(digits.at(k).unicode() + 1);
            } else {
                // The carry ran through every digit. 9.99 with one decimal keeps "99", which turns
                // into "00" and then "100" with the exponent raised to 2, giving 10.0. With no
                // digits kept, 0.6 becomes 1 in the same way.
                digits.prepend(QLatin1Char('1'));
                ++e;
            }
        }
    }
    whole.clear();
    fraction.clear();
    auto digitAt = [&digits](int k) { return k >= 0 && k < digits.size() ? digits.at(k) : QLatin1Char('0'); };
    // A whole part of zero stays empty, so that the placeholders decide later whether a 0 shows.
    if (!digits.isEmpty() && digits.count(QLatin1Char('0')) != digits.size())
        for (int k = 0; k < e; ++k)
            whole += digitAt(k);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Positions before the first digit count as 0: 0.05 has the digit "5" and exponent -1, so two
    // decimals read indexes -1 and 0 and give "05".
    for (int k = 0; k < decimals; ++k)
        fraction += digits.isEmpty() ? QLatin1Char('0') : digitAt(e + k);
}

// The decimal digits of a whole number >= 0 (beyond 15 digits, the 15 the suites keep followed by zeros).
QString wholeDigits(double v)
{
    if (v < 1e15)
        return QString::number(qint64(v));
    QString whole, fraction;
    fixedParts(decimalOf(v), 0, 0, whole, fraction);
    return whole;
}

QString withoutTrailingZeros(QString fraction)
{
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction;
}

// General as a cell shows it: eleven positions besides the sign, in "E+" notation once the whole digits need more
// or the number is below 1E-4 (the mantissa then rounded to what the eleven positions leave it).
QString shownGeneralText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return generalText(value);
    constexpr int positions = 11;
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const Decimal d = decimalOf(std::fabs(value));
    int power = d.exponent - 1; // of the first significant digit
    QString whole, fraction;
    if (power >= -4 && power < positions) {
        // The whole digits and one place for the point are taken off the eleven positions.
        // 1234.56789012 has four whole digits, which leaves six decimals, and shows as 1234.56789
        // once the trailing zero is gone.
        const int wholeCount = std::max(1, power + 1);
        fixedParts(d, 0, std::max(0, positions - wholeCount - 1), whole, fraction);
        // Rounding can add a digit: 99999999999.9 becomes a twelve-digit number here, which fails
        // this test and goes on to the exponent form.
        if (whole.size() <= positions) {
            fraction = withoutTrailingZeros(fraction);
            return sign + (whole.isEmpty() ? QStringLiteral("0") : whole)
                + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
        }
    }
    // A second pass is needed when the mantissa rounds up to 10. 99999999999.9 first gives "10"
    // for power 10, then 1 for power 11, and shows as 1E+11.
    for (int pass = 0; pass < 2; ++pass) {
        QString exponent = QString::number(std::abs(power)).rightJustified(2, QLatin1Char('0'));
        exponent.prepend(power < 0 ? QLatin1String("E-") : QLatin1String("E+"));
        // One position goes to the leading digit and one to the point. "E+11" takes four more,
        // which leaves five decimals: 123456789012 shows as 1.23457E+11.
        fixedParts(d, -power, std::max(0, positions - 2 - int(exponent.size())), whole, fraction);
        if (whole.size() > 1) { // rounded up to the next power of ten
            ++power;
            continue;
        }
        fraction = withoutTrailingZeros(fraction);
        return sign + whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction) + exponent;
    }
    return sign + generalText(std::fabs(value));
}

// What a digit placeholder shows when no digit falls on it.
QString emptyPlaceholder(QChar placeholder)
{
    if (placeholder == QLatin1Char('0'))
        return QStringLiteral("0");
    if (placeholder == QLatin1Char('?'))
        return QStringLiteral(" ");
    return QString();
}

// Spreads integer digits over placeholders from the right; the leftmost takes all digits left over.
void spreadDigits(const Section &s, const std::vector<int> &places, const QString &digits, std::vector<QString> &out)
{
    // "12" over "000" gives 2, then 1, then the empty 0, so "012". "1234" over "##" gives the 4 to
    // the right place and "123" to the left one. Each place keeps its own slot, so literals
    // between placeholders stay where they are.
    int left = digits.size();
    for (int k = int(places.size()) - 1; k >= 0; --k) {
        const QChar placeholder = s.tokens[places[k]].ch;
        if (left <= 0)
            out[places[k]] = emptyPlaceholder(placeholder);
        else if (k == 0)
            out[places[k]] = digits.left(left);
        else
            out[places[k]] = digits.at(--left);
    }
}

// Fraction digits from the left; trailing zeros on '#' vanish and on '?' become spaces.
void spreadFraction(const Section &s, const std::vector<int> &places, const QString &digits,
                    std::vector<QString> &out)
{
    // Runs from the right so that only zeros at the end are dropped. With "0.0##" the fraction
    // "500" loses its two last zeros and keeps the 5. After the first digit that stays, zeros
    // further left are kept as well.
    bool trailing = true;
    for (int k = int(places.size()) - 1; k >= 0; --k) {
        const QChar placeholder = s.tokens[places[k]].ch;
        const QChar digit = k < digits.size() ? digits.at(k) : QLatin1Char('0');
        if (trailing && digit == QLatin1Char('0') && placeholder != QLatin1Char('0')) {
            out[places[k]] = emptyPlaceholder(placeholder);
            continue;
        }
        trailing = false;
        out[places[k]] = digit;
    }
}

void groupThousands(const std::vector<int> &places, std::vector<QString> &out)
{
    // Must run after spreadDigits, since it counts the digits really placed, padding zeros
    // included: 12 under "0,000" becomes "0,012". The characters of each slot are walked one by
    // one because the leftmost may hold several digits.
    int total = 0;
    for (int slot : places)
        for (const QChar c : out[slot])
            total += c.isDigit();
    int seen = 0;
    for (int slot : places) {
        QString grouped;
        for (const QChar c : out[slot]) {
            if (c.isDigit()) {
                if (seen > 0 && (total - seen) % 3 == 0)
                    grouped += QLatin1Char(',');
                ++seen;
            }
            grouped += c;
        }
        out[slot] = grouped;
    }
}

// The closest fraction num/den to f (0 <= f < 1) with den up to maxDenominator.
void closestFraction(double f, int maxDenominator, qint64 &num, qint64 &den)
{
    num = 0;
    den = 1;
    double best = f;
    for (int d = 1; d <= maxDenominator; ++d) {
        const qint64 n = qint64(std::llround(f * d));
        const double error = std::fabs(f - double(n) / d);
        // A later denominator must be better by a clear margin, so rounding noise does not turn
        // 1/2 into 2/4. The start value is the error of 0/1. The result may be 1/1, as for 0.99
        // with one digit, which renderFraction carries over.
        if (error < best - 1e-12) {
            best = error;
            num = n;
            den = d;
        }
    }
}

void renderFraction(const Section &s, double v, std::vector<QString> &out)
{
    // Needs a Slash token. The placeholders directly left of the bar form the numerator, and those
    // before a gap form the whole part: in "# ?/?" the space separates the two.
    int slash = -1;
    for (int k = 0; k < int(s.tokens.size()); ++k)
        if (s.tokens[k].kind == Kind::Slash)
            slash = k;
    std::vector<int> whole, numerator, denominator;
    int fixedDenominator = 0;
    int k = slash - 1;
    while (k >= 0 && s.tokens[k].kind == Kind::Digit)
        numerator.insert(numerator.begin(), k--);
    for (; k >= 0; --k)
        if (s.tokens[k].kind == Kind::Digit)
            whole.insert(whole.begin(), k);
    for (k = slash + 1; k < int(s.tokens.size()); ++k) {
        if (s.tokens[k].kind == Kind::Digit)
            denominator.push_back(k);
        else if (s.tokens[k].kind == Kind::Denominator)
            fixedDenominator = s.tokens[k].count;
        else
            break;
    }
    // Without room for a whole part the fraction is improper: 2.5 under "?/?" keeps f at 2.5,
    // finds 1/2 for the rest and adds 2 * 2, giving 5/2.
    double integral = whole.empty() ? 0 : std::floor(v);
    qint64 num = 0, den = 1;
    const double f = v - integral;
    // Past 2^53 a double holds no fraction: a number without whole room is its own numerator over 1.
    QString bigNumerator;
    if (f >= 9007199254740992.0) {
        bigNumerator = wholeDigits(f);
        // Only marks the numerator as not zero; the digits shown come from `bigNumerator`.
        num = 1;
    } else if (fixedDenominator > 0) {
        // A fixed denominator is not reduced: 0.5 under "# ?/16" shows 8/16.
        den = fixedDenominator;
        num = qint64(std::llround(f * den));
    } else {
        const int digits = std::max(1, int(denominator.size()));
        // One placeholder allows denominators up to 9, two up to 99, and so on; from four on the
        // limit stays at 9999, which bounds the search.
        closestFraction(f - std::floor(f), int(std::pow(10.0, std::min(digits, 4))) - 1, num, den);
        num += qint64(std::floor(f)) * den;
    }
    // The fraction rounded up to a whole: 2.99 under "# ?/?" finds 1/1 and becomes 3.
    if (!whole.empty() && num == den) {
        integral += 1;
        num = 0;
    }
    const bool noFraction = num == 0 && !whole.empty();
    QString integralDigits = integral > 0 ? wholeDigits(integral) : QString();
    // A zero whole part is left out next to a fraction, but 0 itself must show something.
    if (integralDigits.isEmpty() && num == 0)
        integralDigits = QStringLiteral("0");
    spreadDigits(s, whole, integralDigits, out);
    spreadDigits(s, numerator,
                 !bigNumerator.isEmpty() ? bigNumerator : num > 0 ? QString::number(num) : QStringLiteral("0"), out);
    if (!denominator.empty()) {
        // The denominator stands to the left of its room.
        QString text = QString::number(den);
        for (int slot : denominator) {
            if (!text.isEmpty()) {
                out[slot] = slot == denominator.back() ? text : text.left(1);
                text.remove(0, out[slot].size());
            } else {
                out[slot] = emptyPlaceholder(s.tokens[slot].ch);
            }
        }
    }
    // Under "# ?/?" the value 3 is followed by spaces in place of numerator, bar and denominator,
    // so that columns of such cells stay aligned. An empty slot stays empty, because fill keeps
    // its length.
    if (noFraction) {
        // A whole number keeps the fraction's room blank.
        for (int slot : numerator)
            out[slot].fill(QLatin1Char(' '));
        for (int slot = slash; slot < int(s.tokens.size()); ++slot) {
            if (slot == slash)
                out[slot] = QStringLiteral(" ");
            else if (s.tokens[slot].kind == Kind::Digit)
                out[slot].fill(QLatin1Char(' '));
            else if (s.tokens[slot].kind == Kind::Denominator)
                out[slot] = QString(QString::number(s.tokens[slot].count).size(), QLatin1Char(' '));
            else
                break;
        }
    } else {
        out[slash] = QStringLiteral("/");
        for (int slot = slash + 1; slot < int(s.tokens.size()); ++slot)
            if (s.tokens[slot].kind == Kind::Denominator)
                out[slot] = QString::number(s.tokens[slot].count);
    }
}

// `v` is the magnitude; the sign comes separately in `minus`. Digits are first spread into `out`,
// one string for each token, and then joined with the literals in the order of the code.
QString renderNumber(const Section &s, double v, bool minus)
{
    std::vector<QString> out(s.tokens.size());
    std::vector<int> integer, decimals, exponent;
    int part = 0; // 0 integer, 1 decimals, 2 exponent
    for (int k = 0; k < int(s.tokens.size()); ++k) {
        const Token &t = s.tokens[k];
        if (t.kind == Kind::Point && part == 0)
            part = 1;
        else if (t.kind == Kind::Exponent)
            part = 2;
        else if (t.kind == Kind::Digit)
            (part == 0 ? integer : part == 1 ? decimals : exponent).push_back(k);
    }
    // Each percent sign moves the point two places to the right and each scaling comma three to
    // the left, so "0%" shows 0.25 as 25%.
    const int shift = 2 * s.percent - 3 * s.scale;
    QString wholeWithoutRoom; // integer digits of a code without integer placeholders (".00"), shown at its point
    if (s.fraction) {
        renderFraction(s, v * std::pow(10.0, shift), out);
    } else {
        const Decimal d = decimalOf(v);
        QString whole, fraction;
        int power = 0;
        if (s.exponent) {
            const int places = std::max(1, int(integer.size()));
            // Several integer places with a "#" among them ask for powers in steps of that many
            // places. "##0.0E+0" shows 12345 as 12.3E+3, while "0.00E+00" shows it as 1.23E+04.
            bool engineering = false;
            for (int slot : integer)
                engineering = engineering || s.tokens[slot].ch == QLatin1Char('#');
            engineering = engineering && places > 1;
            if (!d.digits.isEmpty()) {
                const int magnitude = d.exponent + shift - 1;
                // Rounding down with floor matters for small numbers: 0.00012 has magnitude -4,
                // and steps of three need power -6, giving 120.0E-6.
                power = engineering ? int(std::floor(double(magnitude) / places)) * places : magnitude - (places - 1);
                fixedParts(d, shift - power, int(decimals.size()), whole, fraction);
                // Rounding made the mantissa too long: 9.999 under "0.00E+00" gives 10.00, so the
                // power is raised and the digits are taken again as 1.00E+01.
                if (whole.size() > (engineering ? places : std::max(places, 1))) {
                    power += engineering ? places : 1;
                    fixedParts(d, shift - power, int(decimals.size()), whole, fraction);
                }
            } else {
                fixedParts(d, 0, int(decimals.size()), whole, fraction);
            }
        } else {
            fixedParts(d, shift, int(decimals.size()), whole, fraction);
        }
        spreadDigits(s, integer, whole, out);
        if (integer.empty())
            wholeWithoutRoom = whole;
        // Grouping works on the digits that spreadDigits has just placed, so it has to follow it.
        if (s.grouping)
            groupThousands(integer, out);
        spreadFraction(s, decimals, fraction, out);
        if (s.exponent)
            spreadDigits(s, exponent, QString::number(std::abs(power)), out);
        for (int k = 0; k < int(s.tokens.size()); ++k)
            if (s.tokens[k].kind == Kind::Exponent)
                out[k] = s.tokens[k].text
                    + (power < 0 ? QStringLiteral("-") : s.tokens[k].ch == QLatin1Char('+') ? QStringLiteral("+")
                                                                                             : QString());
    }
    // The minus stands before everything else, literals included: -5 under "\$0" shows as -$5.
    QString text = minus ? QStringLiteral("-") : QString();
    for (int k = 0; k < int(s.tokens.size()); ++k) {
        const Token &t = s.tokens[k];
        switch (t.kind) {
        case Kind::Literal:
            text += t.text;
            break;
        case Kind::Point:
            // The whole digits of a code such as ".00" appear at its first point: 12.5 gives
            // 12.50. Clearing them keeps a second point from repeating them.
            text += wholeWithoutRoom + QLatin1Char('.');
            wholeWithoutRoom.clear();
            break;
        case Kind::Percent:
            text += QLatin1Char('%');
            break;
        case Kind::General:
            text += shownGeneralText(v * std::pow(10.0, shift));
            break;
        default:
            text += out[k];
            break;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------- dates

struct Day {
    // The defaults spell out day 0 of the 1900 system, so dayOf only has to add the weekday for
    // it.
    int year = 1900;
    int month = 1;
    int day = 0;
    int weekday = 0; // 0 Sunday
};

Day dayOf(qint64 days, bool date1904)
{
    Day d;
    if (date1904) {
        const QDate date = QDate(1904, 1, 1).addDays(days);
        // The offset of 5 makes day 0 of this system, 1 January 1904, a Friday.
        d = {date.year(), date.month(), date.day(), int((days + 5) % 7)};
        return d;
    }
    // The 1900 system counts a day 0 ("1900-01-00") and a 29 February 1900, and its weekdays run from them.
    d.weekday = int((days + 6) % 7);
    if (days == 0)
        return d;
    if (days == 60) {
        d.month = 2;
        d.day = 29;
        return d;
    }
    // Two starting days are needed because serial 60 has no real date. Serial 59 counts from 31
    // December and gives 28 February 1900; serial 61 counts from 30 December and gives 1 March.
    const QDate date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    d.year = date.year();
    d.month = date.month();
    d.day = date.day();
    return d;
}

QString padded(qint64 n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

QString renderDate(const Section &s, double v, bool date1904)
{
    if (!std::isfinite(v) || v < 0 || v >= maxSerial)
        return shownOverflow;
    qint64 perSecond = 1;
    for (int k = 0; k < s.subSecondDigits; ++k)
        perSecond *= 10;
    const qint64 perDay = 86400 * perSecond;
    // The value is rounded once, to the smallest unit shown, and all parts are cut from that
    // number, so a carry reaches each of them. 0.999999 under "h:mm:ss" is 86399.9 seconds, rounds
    // to a full day and shows 0:00:00. Minutes are not rounded up from seconds.
    const qint64 units = qint64(std::llround(v * double(perDay)));
    const qint64 days = units / perDay;
    const qint64 inDay = units % perDay;
    const qint64 seconds = inDay / perSecond;
    // Counts across days for the elapsed parts: 1.5 under "[h]:mm" gives 36:00, where a plain hour
    // would give 12.
    const qint64 totalSeconds = units / perSecond;
    const int hour = int(seconds / 3600);
    const int minute = int(seconds / 60 % 60);
    const int second = int(seconds % 60);
    const Day day = dayOf(days, date1904);
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const QString cjkWeekdays = QStringLiteral("日一二三四五六");
    QString text;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Kind::Literal:
            text += t.text;
            break;
        case Kind::Year:
            // One or two letters show the last two digits of the year, any longer run all four.
            text += t.count <= 2 ? padded(day.year % 100, 2) : padded(day.year, 4);
            break;
        case Kind::Month: {
            const QString name = QString::fromLatin1(months[day.month - 1]);
            text += t.count <= 2 ? padded(day.month, t.count) : t.count == 3 ? name.left(3)
                : t.count == 5                                              ? name.left(1)
                                                                            : name;
            break;
        }
        case Kind::Day: {
            const QString name = QString::fromLatin1(weekdays[day.weekday]);
            text += t.count <= 2 ? padded(day.day, t.count) : t.count == 3 ? name.left(3) : name;
            break;
        }
        case Kind::WeekdayCjk:
            text += (t.count == 3 ? QString() : QStringLiteral("星期")) + cjkWeekdays.at(day.weekday);
            break;
        case Kind::Hour: {
            // On the clock of twelve hours both midnight and noon show as 12; the marker tells
            // them apart.
            const int shown = s.amPm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            text += padded(shown, std::min(t.count, 2));
            break;
        }
        case Kind::Minute:
            text += padded(minute, std::min(t.count, 2));
            break;
        case Kind::Second:
            text += padded(second, std::min(t.count, 2));
            break;
        case Kind::SubSecond:
            text += QLatin1Char('.') + padded(inDay % perSecond, t.count);
            break;
        case Kind::AmPm:
            text += hour < 12 ? t.text : t.other;
            break;
        case Kind::ElapsedHours:
            text += padded(totalSeconds / 3600, t.count);
            break;
        case Kind::ElapsedMinutes:
            text += padded(totalSeconds / 60, t.count);
            break;
        case Kind::ElapsedSeconds:
            text += padded(totalSeconds, t.count);
            break;
        default:
            break;
        }
    }
    return text;
}

QString renderText(const Section &s, const QString &value)
{
    // Only literals and "@" produce output; placeholders in a text section show nothing.
    QString text;
    for (const Token &t : s.tokens) {
        if (t.kind == Kind::Literal)
            text += t.text;
        else if (t.kind == Kind::Text)
            text += value;
    }
    return text;
}

} // namespace

bool isGeneralCode(const QString &code)
{
    // An empty code counts as General.
    return code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
        || code == QStringLiteral("G/通用格式");
}

QString shownCode(int id, const QString &code)
{
    // The built-in ids a Chinese system shows in its own way.
    static const QHash<int, QString> chinese = [] {
        const QString yearMonth = QStringLiteral("yyyy\"年\"m\"月\"");
        const QString monthDay = QStringLiteral("m\"月\"d\"日\"");
        const QString hourMinute = QStringLiteral("上午/下午h\"时\"mm\"分\"");
        const QString hourSecond = QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
        return QHash<int, QString>{
            {5, QStringLiteral("¥#,##0;¥-#,##0")},
            {6, QStringLiteral("¥#,##0;[Red]¥-#,##0")},
            {7, QStringLiteral("¥#,##0.00;¥-#,##0.00")},
            {8, QStringLiteral("¥#,##0.00;[Red]¥-#,##0.00")},
            {14, QStringLiteral("yyyy/m/d")},
            {22, QStringLiteral("yyyy/m/d h:mm")},
            {27, yearMonth},
            {28, monthDay},
            {29, monthDay},
            {30, QStringLiteral("m-d-yy")},
            {31, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")},
            {32, QStringLiteral("h\"时\"mm\"分\"")},
            {33, QStringLiteral("h\"时\"mm\"分\"ss\"秒\"")},
            {34, hourMinute},
            {35, hourSecond},
            {36, yearMonth},
            {41, QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ")},
            {42, QStringLiteral("_ ¥* #,##0_ ;_ ¥* \\-#,##0_ ;_ ¥* \"-\"_ ;_ @_ ")},
            {43, QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ")},
            {44, QStringLiteral("_ ¥* #,##0.00_ ;_ ¥* \\-#,##0.00_ ;_ ¥* \"-\"??_ ;_ @_ ")},
            {50, yearMonth},
            {51, monthDay},
            {52, yearMonth},
            {53, monthDay},
            {54, monthDay},
            {55, hourMinute},
            {56, hourSecond},
            {57, yearMonth},
            {58, monthDay},
        };
    }();
    // The table wins over the code passed in: id 14 gives "yyyy/m/d" whatever the format stores.
    // After it come the stored code, the built-in code of the id, and General.
    const auto it = chinese.constFind(id);
    if (it != chinese.constEnd())
        return it.value();
    if (!code.isEmpty())
        return code;
    const QString builtIn = id >= 0 ? builtInCode(id) : QString();
    return builtIn.isEmpty() ? QStringLiteral("General") : builtIn;
}

QString shownCode(const Format &format)
{
    if (!format.hasNumFmtData())
        return QStringLiteral("General");
    return shownCode(format.numberFormatIndex(), format.numberFormat());
}

QString generalText(double value)
{
    // Whole numbers below 10^15 fit a 64-bit integer exactly, and going through it also turns a
    // negative zero into "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // A number of a few decimals (a price, a measure): when value * 10^k is a whole number N below 10^15, N / 10^k
    // is what rounding to 15 significant digits gives (the product is off by at most half a unit in its last
    // binary place, far below half a unit in the 15th digit), so the text is built from N's digits directly.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e14) {
        double scale = 1;
        for (int k = 1; k <= 9; ++k) {
            scale *= 10;
            const double scaled = magnitude * scale;
            if (scaled >= 1e15)
                break;
            if (scaled != std::floor(scaled))
                continue;
            char digits[32];
            int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(scaled));
            char text[40];
            int at = 0;
            if (value < 0)
                text[at++] = '-';
            // The number of digits before the point, which can be negative. 12.5 gives N 125 with
            // k 1, so two whole digits; 0.05 gives N 5 with k 2, so -1, which becomes one zero
            // after the point.
            const int whole = length - k;
            if (whole <= 0) {
                text[at++] = '0';
            } else {
                std::memcpy(text + at, digits, size_t(whole));
                at += whole;
            }
            // The fraction without its trailing zeros.
            while (length > qMax(whole, 0) && digits[length - 1] == '0')
                --length;
            if (length > qMax(whole, 0)) {
                text[at++] = '.';
                for (int zeros = whole; zeros < 0; ++zeros)
                    text[at++] = '0';
                const int from = qMax(whole, 0);
                std::memcpy(text + at, digits + from, size_t(length - from));
                at += length - from;
            }
            return QString::fromLatin1(text, at);
        }
    }
    // Reached by numbers with more decimals, very large or small ones and those that are not
    // finite.
    return QString::number(value, 'G', 15);
}

ShownValue formatNumber(double value, const QString &code, bool date1904)
{
    if (isGeneralCode(code))
        return {shownGeneralText(value), QColor()};
    const std::shared_ptr<const Code> c = parsed(code);
    const std::vector<Section> &sections = c->numbers;
    // A code made only for texts, such as "@", has no section for numbers.
    if (sections.empty())
        return {shownGeneralText(value), QColor()};
    const Section *chosen = nullptr;
    bool keepSign = true;
    const int count = int(sections.size());
    if (!c->conditional) {
        if (value < 0 && count >= 2) {
            chosen = &sections[1];
            // A section of its own for negative numbers brings its own marks, so the sign is
            // dropped: -5 under "0;(0)" shows as (5). With a single section the minus is kept.
            keepSign = false;
        } else if (value == 0 && count >= 3) {
            chosen = &sections[2];
        } else {
            chosen = &sections[0];
        }
    } else {
        // A section without a condition of its own: the first takes numbers >= 0 (> 0 when a third follows), the
        // second whatever the first does not take.
        const Section &first = sections[0];
        const bool firstTakes =
            first.op != Op::None ? first.matches(value) : (count >= 3 ? value > 0 : value >= 0);
        if (firstTakes)
            chosen = &first;
        else if (count >= 2 && sections[1].matches(value))
            chosen = &sections[1];
        else if (count >= 3)
            chosen = &sections[2];
        // With "[>=100]0" alone, 5 has no section to go to and the cell fills with hash signs.
        if (!chosen)
            return {shownOverflow, QColor()};
    }
    const bool minus = keepSign && value < 0;
    const double magnitude = std::fabs(value);
    if (chosen->isDate)
        return {renderDate(*chosen, value < 0 && !keepSign ? magnitude : value, date1904), chosen->color};
    return {renderNumber(*chosen, magnitude, minus), chosen->color};
}

ShownValue formatText(const QString &text, const QString &code)
{
    if (isGeneralCode(code))
        return {text, QColor()};
    const std::shared_ptr<const Code> c = parsed(code);
    // Without a text section the text shows unchanged. An empty fourth section, as in "0;0;0;",
    // does exist, has no tokens and so hides the text.
    if (c->textSection < 0)
        return {text, QColor()};
    const Section &s = c->all[c->textSection];
    return {renderText(s, text), s.color};
}

} // namespace Xlsx::NumberFormats
