// Dates read from free text and the date arithmetic of ages and delayed retirement.
#include "tools/datatools/DateConvert.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <limits>
#include <vector>

namespace {

QMutex nowMutex;
QDateTime fixedNow;

// What the rules ask of the normalised text: where and how often its separators and 年 and 月 stand, counted in
// one pass.
struct Shape
{
    Shape(const char16_t *text, int length) : t(text), size(length)
    {
        for (int i = 0; i < size; ++i) {
            const int k = slot(t[i]);
            if (k >= 0)
                note(k, i);
        }
    }
    // A shape counted while its text is written (see normaliseShaped).
    explicit Shape(const char16_t *text) : t(text), size(0) {}
    // The character of slot k stands at i.
    void note(int k, int i)
    {
        if (counts[k]++ == 0)
            firsts[k] = i;
        lasts[k] = i;
    }
    int count(QChar c) const { return counts[slot(c.unicode())]; }
    int first(QChar c) const { return firsts[slot(c.unicode())]; }
    int last(QChar c) const { return lasts[slot(c.unicode())]; }
    bool has(QChar c) const { return count(c) > 0; }
    bool endsWith(QChar c) const { return size > 0 && t[size - 1] == c.unicode(); }

    // The characters the rules look at; -1 for any other.
    static int slot(char16_t c)
    {
        switch (c) {
        case u'-':
            return 0;
        case u':':
            return 1;
        case u' ':
            return 2;
        case 0x5E74: // 年
            return 3;
        case 0x6708: // 月
            return 4;
        default:
            return -1;
        }
    }

    const char16_t *t;
    int size;
    int counts[5] = {};
    int firsts[5] = {-1, -1, -1, -1, -1};
    int lasts[5] = {-1, -1, -1, -1, -1};
};

enum class Build {
    Text,           // t
    Century,        // century + t
    Append,         // t + suffix
    CenturyYearMonth, // century + t with 年 and 月 as "-", + suffix
};

struct Rule
{
    int length;
    bool (*test)(const Shape &s);
    Build build;
    const char *suffix;
    const char *format;
};

const QChar dash = QLatin1Char('-');
const QChar colon = QLatin1Char(':');
const QChar space = QLatin1Char(' ');
const QChar year = QChar(0x5E74);  // 年
const QChar month = QChar(0x6708); // 月

const Rule rules[] = {
    {5, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(year) && s.first(colon) == 2; },
     Build::Text, "", "hh:mm"},
    {5, [](const Shape &s) {
         return s.first(year) == 2 && s.endsWith(month) && !s.has(space) && !s.has(dash) && !s.has(colon);
     },
     Build::CenturyYearMonth, "1", "yyyy-M-d"},
    {6, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(colon) && !s.has(year); },
     Build::Century, "", "yyyyMMdd"},
    {6, [](const Shape &s) { return s.count(dash) == 2; }, Build::Century, "", "yyyy-M-d"},
    {6, [](const Shape &s) { return !s.has(space) && !s.has(colon) && s.count(dash) == 1 && s.first(dash) == 4; },
     Build::Append, "-1", "yyyy-M-d"},
    {6, [](const Shape &s) {
         return s.first(year) == 2 && s.endsWith(month) && !s.has(space) && !s.has(dash) && !s.has(colon);
     },
     Build::CenturyYearMonth, "01", "yyyy-MM-dd"},
    {7, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 2 && s.last(dash) == 5; },
     Build::Century, "", "yyyy-MM-d"},
    {7, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 2 && s.last(dash) == 4; },
     Build::Century, "", "yyyy-M-dd"},
    {7, [](const Shape &s) { return !s.has(space) && !s.has(colon) && s.count(dash) == 1 && s.first(dash) == 4; },
     Build::Append, "-01", "yyyy-MM-dd"},
    {7, [](const Shape &s) {
         return !s.has(dash) && !s.has(space) && !s.has(colon) && s.endsWith(month) && s.first(year) == 4;
     },
     Build::Append, "1日", "yyyy年M月d日"},
    {8, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(colon) && !s.has(year); }, Build::Text,
     "", "yyyyMMdd"},
    {8, [](const Shape &s) { return s.count(dash) == 0 && s.count(colon) == 2; }, Build::Text, "", "hh:mm:ss"},
    {8, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 4; }, Build::Text, "", "yyyy-M-d"},
    {8, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 2; }, Build::Century, "", "yyyy-MM-dd"},
    {8, [](const Shape &s) {
         return !s.has(dash) && !s.has(space) && !s.has(colon) && s.endsWith(month) && s.first(year) == 4;
     },
     Build::Append, "01日", "yyyy年MM月dd日"},
    {9, [](const Shape &s) { return s.count(dash) == 2 && s.last(dash) == 6; }, Build::Text, "", "yyyy-M-dd"},
    {9, [](const Shape &s) { return s.count(dash) == 2 && s.last(dash) == 7; }, Build::Text, "", "yyyy-MM-d"},
    {9, [](const Shape &s) { return s.count(space) == 2 && s.last(space) == 6; }, Build::Text, "", "yyyy M dd"},
    {10, [](const Shape &s) { return s.count(dash) == 2 && s.count(space) == 0; }, Build::Text, "", "yyyy-MM-dd"},
    {10, [](const Shape &s) { return s.count(space) == 2 && s.count(dash) == 0; }, Build::Text, "", "yyyy MM dd"},
    {10, [](const Shape &s) { return s.count(dash) == 0 && s.count(space) == 0; }, Build::Century, "",
     "yyyyMMddhhmm"},
    {10, [](const Shape &s) { return s.count(dash) == 2 && s.count(space) == 1 && s.last(dash) == 4; },
     Build::Century, "", "yyyy-M-dd hh"},
    {10, [](const Shape &s) { return s.count(dash) == 2 && s.count(space) == 1 && s.last(dash) == 5; },
     Build::Century, "", "yyyy-MM-d hh"},
    {11, [](const Shape &s) { return s.count(dash) == 0 && s.count(space) == 1; }, Build::Text, "", "yyyyMMdd hh"},
    {11, [](const Shape &s) { return s.count(dash) == 2 && s.first(space) == 8; }, Build::Century, "",
     "yyyy-MM-dd hh"},
    {11, [](const Shape &s) { return s.count(dash) == 2 && s.first(space) == 6; }, Build::Century, "",
     "yyyy-M-d hhmm"},
    {12, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(colon); }, Build::Text, "",
     "yyyyMMddhhmm"},
    {12, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 0 && s.last(dash) == 4; },
     Build::Century, "", "yyyy-M-dd hhmm"},
    {12, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 0 && s.last(dash) == 5; },
     Build::Century, "", "yyyy-MM-d hhmm"},
    {12, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 1 && s.count(space) == 1 && s.first(dash) == 2;
     },
     Build::Century, "", "yyyy-M-d hh:mm"},
    {13, [](const Shape &s) { return s.count(dash) == 2 && s.count(space) == 1 && s.first(space) == 10; },
     Build::Text, "", "yyyy-MM-dd hh"},
    {13, [](const Shape &s) { return s.count(dash) == 0 && s.count(space) == 1 && s.first(space) == 8; },
     Build::Text, "", "yyyyMMdd hhmm"},
    {13, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 0 && s.first(space) == 8; },
     Build::Century, "", "yyyy-MM-dd hhmm"},
    {13, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 1 && s.last(dash) == 4; },
     Build::Century, "", "yyyy-M-dd hh:mm"},
    {13, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 1 && s.last(dash) == 5; },
     Build::Century, "", "yyyy-MM-d hh:mm"},
    {14, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(colon); }, Build::Text, "",
     "yyyyMMddhhmmss"},
    {14, [](const Shape &s) { return !s.has(dash) && s.first(space) == 8; }, Build::Text, "", "yyyyMMdd hh:mm"},
    {14, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 4 && s.count(colon) == 1; },
     Build::Text, "", "yyyy-M-d hh:mm"},
    {14, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 4 && s.last(dash) == 7; }, Build::Text,
     "", "yyyy-MM-d hhmm"},
    {14, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 4 && s.last(dash) == 6; }, Build::Text,
     "", "yyyy-M-dd hhmm"},
    {14, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 1 && s.first(dash) == 2; },
     Build::Century, "", "yyyy-MM-dd hh:mm"},
    {14, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 0 && s.last(dash) == 4; },
     Build::Century, "", "yyyy-M-dd hhmmss"},
    {14, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 0 && s.last(dash) == 5; },
     Build::Century, "", "yyyy-MM-d hhmmss"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && !s.has(dash) && !s.has(colon) && s.first(space) == 8;
     },
     Build::Text, "", "yyyyMMdd hhmmss"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(dash) == 2 && !s.has(colon) && s.first(space) == 10;
     },
     Build::Text, "", "yyyy-MM-dd hhmm"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(dash) == 2 && !s.has(colon) && s.first(space) == 8
                && s.first(dash) == 4;
     },
     Build::Text, "", "yyyy-M-d hhmmss"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(dash) == 2 && s.count(colon) == 1 && s.last(dash) == 6;
     },
     Build::Text, "", "yyyy-M-dd hh:mm"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(dash) == 2 && s.count(colon) == 1 && s.last(dash) == 7;
     },
     Build::Text, "", "yyyy-MM-d hh:mm"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(dash) == 2 && !s.has(colon) && s.first(space) == 8;
     },
     Build::Century, "", "yyyy-MM-dd hhmmss"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(colon) == 2 && s.count(dash) == 2 && s.first(space) == 6;
     },
     Build::Century, "", "yyyy-M-d hh:mm:ss"},
    {15, [](const Shape &s) {
         return s.count(space) == 1 && s.count(colon) == 2 && !s.has(dash) && s.first(space) == 6;
     },
     Build::Century, "", "yyyyMMdd hh:mm:ss"},
    {16, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 1 && s.count(space) == 1 && s.first(space) == 10;
     },
     Build::Text, "", "yyyy-MM-dd hh:mm"},
    {16, [](const Shape &s) {
         return s.count(dash) == 0 && s.count(colon) == 2 && s.count(space) == 0 && s.first(colon) == 10;
     },
     Build::Text, "", "yyyyMMddhh:mm:ss"},
    {16, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1 && s.last(dash) == 5;
     },
     Build::Century, "", "yyyy-MM-d hh:mm:ss"},
    {16, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1 && s.last(dash) == 4;
     },
     Build::Century, "", "yyyy-M-dd hh:mm:ss"},
    {17, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1 && s.first(space) == 8
                && s.first(dash) == 4;
     },
     Build::Text, "", "yyyy-M-d hh:mm:ss"},
    {17, [](const Shape &s) {
         return s.count(dash) == 0 && s.count(colon) == 2 && s.count(space) == 1 && s.first(space) == 8;
     },
     Build::Text, "", "yyyyMMdd hh:mm:ss"},
    {17, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 0 && s.count(space) == 1 && s.first(space) == 10;
     },
     Build::Text, "", "yyyy-MM-dd hhmmss"},
    {17, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1 && s.first(space) == 8;
     },
     Build::Century, "", "yyyy-MM-dd hh:mm:ss"},
    {18, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1 && s.last(dash) == 7;
     },
     Build::Text, "", "yyyy-MM-d hh:mm:ss"},
    {18, [](const Shape &s) {
         return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1 && s.last(dash) == 6;
     },
     Build::Text, "", "yyyy-M-dd hh:mm:ss"},
    {19, [](const Shape &s) { return s.count(dash) == 2 && s.count(colon) == 2 && s.count(space) == 1; },
     Build::Text, "", "yyyy-MM-dd hh:mm:ss"},
};

// A numeric field of a format: where it goes and how many digits it takes.
enum class Field { Year, Month, Day, Hour, Minute, Second };

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A format (fields yyyy, M, MM, d, dd, hh, mm, ss and literal characters) as the steps that read it: a field takes
// `least` to `most` digits, a literal (field -1) its one character.
struct Step
{
    char16_t literal;
    signed char field;
    signed char least;
    signed char most;
};

struct Format
{
    Step steps[32];
    int count = -1; // -1: a format the quick reading does not take (Qt's reader reads every text)
};

Format compileFormat(const char *format)
{
    Format compiled;
    // The format's characters, each one UTF-16 unit.
    char16_t text[32];
    int length = 0;
    for (const auto *p = reinterpret_cast<const unsigned char *>(format); *p;) {
        if (length == int(sizeof text / sizeof text[0]))
            return compiled;
        if (*p < 0x80) {
            text[length++] = *p++;
        } else if ((*p & 0xE0) == 0xC0 && p[1]) {
            text[length++] = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((*p & 0xF0) == 0xE0 && p[1] && p[2]) {
            text[length++] = char16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            return compiled;
        }
    }
    int count = 0;
    for (int f = 0; f < length;) {
        const char16_t token = text[f];
        int run = 1;
        while (f + run < length && text[f + run] == token)
            ++run;
        Field field;
        if (token == u'y' && run == 4) {
            field = Field::Year;
        } else if (token == u'M' && run <= 2) {
            field = Field::Month;
        } else if (token == u'd' && run <= 2) {
            field = Field::Day;
        } else if (token == u'h' && run == 2) {
            field = Field::Hour;
        } else if (token == u'm' && run == 2) {
            field = Field::Minute;
        } else if (token == u's' && run == 2) {
            field = Field::Second;
        } else {
            // A literal character; the rest of the run is looked at afresh ("yyyyy" is "y" and a year).
            compiled.steps[count++] = {token, -1, 1, 1};
            ++f;
            continue;
        }
        compiled.steps[count++] = {0, static_cast<signed char>(field), static_cast<signed char>(run),
                                   static_cast<signed char>(run == 1 ? 2 : run)};
        f += run;
    }
    compiled.count = count;
    return compiled;
}

// Reads `text` by a compiled format into `parts` (year, month, day, hour, minute, second; 1900-01-01 00:00:00 for
// what the format lacks) when the text is plain: ASCII digits of the fields' widths and the literals as written.
// False for anything else (signs, other widths, stray characters): Qt's own reader decides those. With `spans`, each
// field read gives where its digits start and how many there are (spans[2 * field], spans[2 * field + 1]).
bool readPlain(const char16_t *text, int length, const Format &format, int parts[6], int spans[12] = nullptr)
{
    parts[0] = 1900;
    parts[1] = parts[2] = 1;
    parts[3] = parts[4] = parts[5] = 0;
    if (format.count < 0)
        return false;
    int pos = 0;
    for (int i = 0; i < format.count; ++i) {
        const Step &step = format.steps[i];
        if (step.field < 0) {
            if (pos >= length || text[pos] != step.literal)
                return false;
            ++pos;
            continue;
        }
        int digits = 0, value = 0;
        while (digits < step.most && pos < length && isDigit(text[pos])) {
            value = value * 10 + (text[pos] - u'0');
            ++pos;
            ++digits;
        }
        // A one-letter field takes one or two digits, never part of a longer number.
        if (digits < step.least || (step.least == 1 && pos < length && isDigit(text[pos])))
            return false;
        parts[int(step.field)] = value;
        if (spans) {
            spans[2 * int(step.field)] = pos - digits;
            spans[2 * int(step.field) + 1] = digits;
        }
    }
    return pos == length;
}

// The longest text the rules read: longer ones are cut to this.
constexpr int MostNormalised = 19;

// The first rule for texts of `length` characters (the rules go by length), or the end of the table.
const Rule *firstRuleOfLength(int length)
{
    static const std::vector<const Rule *> firsts = [] {
        std::vector<const Rule *> list(MostNormalised + 1, std::end(rules));
        for (const Rule *rule = std::end(rules); rule != std::begin(rules);) {
            --rule;
            if (rule->length <= MostNormalised)
                list[std::size_t(rule->length)] = rule;
        }
        return list;
    }();
    return length >= 0 && length <= MostNormalised ? firsts[std::size_t(length)] : std::end(rules);
}

// The rules' formats, compiled once, in the order of the rules.
const Format *ruleFormats()
{
    static const std::vector<Format> formats = [] {
        std::vector<Format> list;
        for (const Rule &rule : rules)
            list.push_back(compileFormat(rule.format));
        return list;
    }();
    return formats.data();
}

// The text as the rules see it, written to `out`: '.', '_' and '/' as '-', '：' as ':', runs of spaces as one, and
// in a text holding 年, 月 and 日, 年 and 月 as '-' and 日 left out; at most its first 19 characters. Returns the
// length.
int normalise(QStringView text, char16_t out[MostNormalised])
{
    bool hasYear = false, hasMonth = false, hasDay = false;
    for (const QChar c : text) {
        hasYear = hasYear || c == year;
        hasMonth = hasMonth || c == month;
        hasDay = hasDay || c.unicode() == 0x65E5;
    }
    const bool dateWords = hasYear && hasMonth && hasDay;
    int n = 0;
    bool afterSpace = false;
    for (const QChar qc : text) {
        char16_t c = qc.unicode();
        if (c == u'.' || c == u'_' || c == u'/')
            c = u'-';
        else if (c == 0xFF1A)
            c = u':';
        // Spaces are merged before 日 is left out: "5 日 6" keeps both of its spaces.
        if (c == u' ') {
            if (afterSpace)
                continue;
            afterSpace = true;
        } else {
            afterSpace = false;
        }
        if (dateWords) {
            if (c == year.unicode() || c == month.unicode())
                c = u'-';
            else if (c == 0x65E5)
                continue;
        }
        out[n++] = c;
        if (n == MostNormalised)
            break;
    }
    return n;
}

// normalise() and the shape of its result in one pass, for a text whose first 19 characters as normalised hold no
// 年, 月 or 日 (they are then the same whatever the rest holds); false for any other text.
bool normaliseShaped(QStringView text, char16_t out[MostNormalised], Shape &shape, quint64 *layout = nullptr)
{
    int n = 0;
    bool afterSpace = false;
    // Two bits a character: digit 0, '-' 1, ':' 2, ' ' 3; a text holding any other character has no layout.
    quint64 codes = 0;
    bool coded = true;
    for (const QChar qc : text) {
        char16_t c = qc.unicode();
        if (isDigit(c)) {
            afterSpace = false;
        } else {
            int k = -1;
            switch (c) {
            case u'.':
            case u'_':
            case u'/':
            case u'-':
                c = u'-';
                k = 0;
                break;
            case 0xFF1A:
            case u':':
                c = u':';
                k = 1;
                break;
            case u' ':
                if (afterSpace)
                    continue;
                k = 2;
                break;
            case 0x5E74: // 年
            case 0x6708: // 月
            case 0x65E5: // 日
                return false;
            default:
                break;
            }
            afterSpace = k == 2;
            if (k >= 0) {
                shape.note(k, n);
                codes |= quint64(k + 1) << (2 * n);
            } else {
                coded = false;
            }
        }
        out[n++] = c;
        if (n == MostNormalised)
            break;
    }
    shape.size = n;
    if (layout)
        *layout = coded ? codes | quint64(n) << (2 * MostNormalised) | quint64(1) << 63 : 0;
    return true;
}

// The julian day of a date of the years 1 and on, or -1 when there is no such day.
qint64 julianDayOf(int year, int month, int day)
{
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 999999 || month < 1 || month > 12 || day < 1)
        return -1;
    const unsigned y = unsigned(year);
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return -1;
    // Counted from March of the year 4801 before the first (unsigned, 32 bits: the quotients by constants are
    // multiplications).
    const unsigned a = unsigned(14 - month) / 12;
    const unsigned z = y + 4800 - a;
    const unsigned m = unsigned(month) + 12 * a - 3;
    return qint64(unsigned(day) + (153 * m + 2) / 5 + 365 * z + z / 4 - z / 100 + z / 400) - 32045;
}

// Appends the rule's suffix (UTF-8, characters of one UTF-16 unit) at out[n]; returns the new length.
int appendSuffix(const char *suffix, char16_t *out, int n)
{
    for (const auto *p = reinterpret_cast<const unsigned char *>(suffix); *p;) {
        if (*p < 0x80) {
            out[n++] = *p++;
        } else if ((*p & 0xE0) == 0xC0) {
            out[n++] = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            out[n++] = char16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        }
    }
    return n;
}

// Writes "19" or "20" to `out`, as getCenturyPrefix gives it for the text's first two characters; `yearDigits` keeps
// the clock's year modulo 100 once read (-1 before).
void writeCentury(const char16_t *t, int *yearDigits, char16_t out[2])
{
    bool nineteen;
    if (isDigit(t[0]) && isDigit(t[1])) {
        if (*yearDigits < 0)
            *yearDigits = dataToolNow().date().year() % 100;
        nineteen = *yearDigits < (t[0] - u'0') * 10 + (t[1] - u'0');
    } else {
        nineteen = getCenturyPrefix(QString(reinterpret_cast<const QChar *>(t), 2)) == QLatin1String("19");
    }
    out[0] = nineteen ? u'1' : u'2';
    out[1] = nineteen ? u'9' : u'0';
}

constexpr qint64 MSecsPerDay = 86400000;

// A local moment's representation: QDateTime holds one word, the milliseconds of its local date and time above a
// status byte (its spec, validity and daylight-saving status); a pointer to shared data, with the low bit clear,
// when the value does not fit. Moments of one day that share their status differ only in those milliseconds.
static_assert(sizeof(QDateTime) == sizeof(quintptr), "QDateTime is one word");

quintptr wordOf(const QDateTime &moment)
{
    quintptr word;
    std::memcpy(&word, static_cast<const void *>(&moment), sizeof word);
    return word;
}

bool isInline(quintptr word)
{
    return (word & 1) != 0;
}

QDateTime momentOfWord(quintptr word)
{
    QDateTime moment; // inline, holding nothing to release
    std::memcpy(static_cast<void *>(&moment), &word, sizeof word);
    return moment;
}

// Whether a two-digit year at t[0], t[1] (digits) is of the 1900s, as writeCentury decides.
bool ofNineteenHundreds(const char16_t *t, int *yearDigits)
{
    if (*yearDigits < 0)
        *yearDigits = dataToolNow().date().year() % 100;
    return *yearDigits < (t[0] - u'0') * 10 + (t[1] - u'0');
}

int digitsAt(const char16_t *t, int width)
{
    int value = 0;
    for (int i = 0; i < width; ++i)
        value = value * 10 + (t[i] - u'0');
    return value;
}

} // namespace

// How the texts of one layout (digits, '-', ':' and ' ' at the places normaliseShaped gives) read: the rule they
// fall to and where that rule finds each field in the normalised text. Which rule takes a text, and whether and where
// the quick reading finds its fields, depend on the layout alone; the first text of a layout works it out for all.
struct DateTimeReader::Layouts
{
    struct Layout
    {
        quint64 key = 0; // 0: an empty place
        enum : unsigned char { NoRule, Read, Other } kind = Other;
        bool century = false;     // the year is two digits at the text's start, the century's by writeCentury
        signed char starts[6] = {}; // where each field's digits start in the text; -1 for a field of fixed value
        signed char widths[6] = {};
        short values[6] = {};     // the value of a field not taken from the text
    };

    static constexpr int Count = 256;
    static constexpr int Probes = 8;
    Layout places[Count];

    // The layout of key `key`, worked out from `t` (normalised, `shape` its shape) when new; null when the table has
    // no room for it.
    const Layout *find(quint64 key, const char16_t *t, const Shape &shape, int *yearDigits)
    {
        const quint64 mixed = key * 0x9E3779B97F4A7C15ull;
        for (int probe = 0; probe < Probes; ++probe) {
            Layout &place = places[(int(mixed >> 56) + probe) & (Count - 1)];
            if (place.key == key)
                return &place;
            if (place.key == 0) {
                place = workOut(t, shape, yearDigits);
                place.key = key;
                return &place;
            }
        }
        return nullptr;
    }

    static Layout workOut(const char16_t *t, const Shape &shape, int *yearDigits);
};

DateTimeReader::Layouts::Layout DateTimeReader::Layouts::workOut(const char16_t *t, const Shape &shape,
                                                                  int *yearDigits)
{
    Layout layout;
    const int n = shape.size;
    if (n < 5) {
        layout.kind = Layout::NoRule;
        return layout;
    }
    const Rule *rule = firstRuleOfLength(n);
    while (rule != std::end(rules) && rule->length == n && !rule->test(shape))
        ++rule;
    if (rule == std::end(rules) || rule->length != n) {
        layout.kind = Layout::NoRule;
        return layout;
    }
    if (rule->build == Build::CenturyYearMonth)
        return layout;
    // The rule's input as readText builds it: the text after the century's two digits, or followed by the suffix.
    char16_t built[MostNormalised + 8];
    int offset = 0;
    int length = 0;
    if (rule->build == Build::Century) {
        writeCentury(t, yearDigits, built);
        offset = length = 2;
    }
    for (int i = 0; i < n; ++i)
        built[length++] = t[i];
    if (rule->build == Build::Append)
        length = appendSuffix(rule->suffix, built, length);
    int parts[6];
    int spans[12];
    std::fill(std::begin(spans), std::end(spans), -1);
    if (!readPlain(built, length, ruleFormats()[rule - rules], parts, spans))
        return layout;
    for (int f = 0; f < 6; ++f) {
        const int start = spans[2 * f];
        const int width = spans[2 * f + 1];
        layout.starts[f] = -1;
        layout.values[f] = short(parts[f]);
        if (start < 0)
            continue; // not in the format: its default
        if (start >= offset && start - offset + width <= n) {
            layout.starts[f] = static_cast<signed char>(start - offset);
            layout.widths[f] = static_cast<signed char>(width);
        } else if (f == 0 && offset == 2 && start == 0 && width == 4) {
            layout.century = true;
            layout.starts[f] = 0;
            layout.widths[f] = 2;
        } else if (start - offset < n) {
            return layout; // a field across the text's end: not expected of any rule
        }
    }
    layout.kind = Layout::Read;
    return layout;
}

QDateTime readMoment(const QString &text, const char *format)
{
    int parts[6];
    if (!readPlain(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), compileFormat(format), parts))
        return QDateTime::fromString(text, QString::fromUtf8(format));
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// The days a reader has read: the one-word form of each day's start (00:00, made through the time zone), at the
// day's place modulo their count (a power of two: a column's dates within 89 years never displace each other). A
// start's word holds the day's local milliseconds, which tell the day it is of; a start of another form (shared
// data, never the case for the years a text gives) is made anew each time.
struct DateTimeReader::Days
{
    static constexpr std::size_t Count = std::size_t(1) << 15;
    static constexpr qint64 EpochJulianDay = 2440588; // 1970-01-01
    // What is known of the day at a place, beside its start.
    enum : unsigned char { Checked = 1, Plain = 2, UtcKnown = 4 };

    std::vector<quintptr> words = std::vector<quintptr>(Count); // 0 (no start) where no day was read
    std::vector<unsigned char> states = std::vector<unsigned char>(Count);
    std::vector<qint64> utcs; // the starts' milliseconds since the epoch, where asked

    static bool holds(quintptr word, qint32 julianDay)
    {
        return isInline(word) && (qintptr(word) >> 8) == (julianDay - EpochJulianDay) * MSecsPerDay;
    }

    // The place of the day's start, made when the day is new there; -1 for a start not kept.
    int place(qint32 julianDay)
    {
        const std::size_t at = std::size_t(julianDay) & (Count - 1);
        if (holds(words[at], julianDay))
            return int(at);
        const quintptr word = wordOf(QDateTime(QDate::fromJulianDay(julianDay), QTime(0, 0)));
        if (!holds(word, julianDay))
            return -1;
        words[at] = word;
        states[at] = 0;
        return int(at);
    }

    // Has the day's record brought into the cache ahead of its use.
    void fetch(qint32 julianDay) const
    {
        const std::size_t at = std::size_t(julianDay) & (Count - 1);
        __builtin_prefetch(&words[at]);
        __builtin_prefetch(&states[at]);
    }

    QDateTime start(qint32 julianDay)
    {
        const int at = place(julianDay);
        return at < 0 ? QDateTime(QDate::fromJulianDay(julianDay), QTime(0, 0)) : momentOfWord(words[std::size_t(at)]);
    }

    qint64 utcOf(std::size_t at)
    {
        if (utcs.empty())
            utcs.resize(Count);
        if (!(states[at] & UtcKnown)) {
            utcs[at] = momentOfWord(words[at]).toMSecsSinceEpoch();
            states[at] |= UtcKnown;
        }
        return utcs[at];
    }

    // Whether the day at `at` keeps one offset and status throughout: its start and the next day's start are
    // valid, share their status and lie 24 hours apart.
    bool isPlain(std::size_t at, qint32 julianDay)
    {
        if (!(states[at] & Checked)) {
            states[at] |= Checked;
            if (julianDay < std::numeric_limits<qint32>::max() && momentOfWord(words[at]).isValid()) {
                const int next = place(julianDay + 1); // another place: `at` stays
                if (next >= 0 && momentOfWord(words[std::size_t(next)]).isValid()
                    && words[std::size_t(next)] - words[at] == quintptr(MSecsPerDay) << 8
                    && utcOf(std::size_t(next)) - utcOf(at) == MSecsPerDay)
                    states[at] |= Plain;
            }
        }
        return states[at] & Plain;
    }

    // The moment `msecs` into the day: the start moved on by them when the day is plain, else made through the
    // time zone.
    QDateTime at(qint32 julianDay, int msecs)
    {
        const int at = place(julianDay);
        const auto made = [julianDay, msecs] {
            return QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecs));
        };
        if (at < 0)
            return made();
        if (isPlain(std::size_t(at), julianDay))
            return momentOfWord(words[std::size_t(at)] + (quintptr(msecs) << 8));
        // A time the day gives twice (clocks turned back) has two readings: the time zone functions take the one of
        // the offset they last converted with, so the day's start goes through them first and such a time reads at
        // the day's first offset, whatever was read before.
        momentOfWord(words[std::size_t(at)]).toMSecsSinceEpoch();
        return made();
    }
};

DateTimeReader::DateTimeReader() = default;
DateTimeReader::~DateTimeReader() = default;

DateTimeReader::Fields DateTimeReader::prepare(QStringView text)
{
    if (!m_days)
        m_days.reset(new Days);
    if (!m_layouts)
        m_layouts.reset(new Layouts);
    Fields fields = readText(text, &m_yearDigits, true, m_layouts.get());
    if (fields.julianDay >= 0)
        m_days->fetch(fields.julianDay);
    return fields;
}

QDateTime DateTimeReader::finish(const Fields &fields)
{
    if (fields.julianDay < 0)
        return fields.moment;
    // A date alone is its day's start; a time of day goes from there.
    return fields.msecs == 0 ? m_days->start(fields.julianDay) : m_days->at(fields.julianDay, fields.msecs);
}

DateTimeReader::Fields DateTimeReader::readText(QStringView text, int *yearDigits, bool dayFields,
                                                Layouts *layouts)
{
    const auto moment = [](const QDateTime &value) { return Fields{value, -1, 0}; };
    // The moment of the fields read (year, month, day, hour, minute, second).
    const auto fromParts = [dayFields, &moment](const int parts[6]) {
        if (!dayFields) {
            const QDate date(parts[0], parts[1], parts[2]);
            const QTime time(parts[3], parts[4], parts[5]);
            return moment(date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime());
        }
        // The years read are 0 to 9999 (four digits, or 1900 for a time alone); the 0th has no days.
        const qint64 julianDay = julianDayOf(parts[0], parts[1], parts[2]);
        if (julianDay < 0 || parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
            return moment(QDateTime());
        return Fields{QDateTime(), qint32(julianDay), ((parts[3] * 60 + parts[4]) * 60 + parts[5]) * 1000};
    };
    char16_t t[MostNormalised];
    Shape shape(t);
    quint64 key = 0;
    if (!normaliseShaped(text, t, shape, layouts ? &key : nullptr))
        shape = Shape(t, normalise(text, t));
    if (key) {
        if (const Layouts::Layout *layout = layouts->find(key, t, shape, yearDigits)) {
            if (layout->kind == Layouts::Layout::NoRule)
                return moment(QDateTime());
            if (layout->kind == Layouts::Layout::Read) {
                int parts[6];
                for (int f = 0; f < 6; ++f) {
                    const int start = layout->starts[f];
                    parts[f] = start < 0 ? layout->values[f] : digitsAt(t + start, layout->widths[f]);
                }
                if (layout->century)
                    parts[0] += ofNineteenHundreds(t, yearDigits) ? 1900 : 2000;
                return fromParts(parts);
            }
        }
    }
    const int n = shape.size;
    if (n < 5)
        return moment(QDateTime());
    const Format *formats = ruleFormats();
    const Rule *end = std::end(rules);
    for (const Rule *next = firstRuleOfLength(n); next != end && next->length == n; ++next) {
        const Rule &rule = *next;
        if (!rule.test(shape))
            continue;
        // The rule's input: the century, the text (年 and 月 as "-" for CenturyYearMonth) and the suffix; the text
        // itself for a rule that reads it as it is.
        char16_t built[MostNormalised + 8];
        const char16_t *input = t;
        int length = n;
        if (rule.build != Build::Text) {
            length = 0;
            const bool yearMonth = rule.build == Build::CenturyYearMonth;
            if (rule.build == Build::Century || yearMonth) {
                writeCentury(t, yearDigits, built);
                length = 2;
            }
            for (int i = 0; i < n; ++i)
                built[length++] = yearMonth && (t[i] == year.unicode() || t[i] == month.unicode()) ? u'-' : t[i];
            if (rule.build == Build::Append || yearMonth)
                length = appendSuffix(rule.suffix, built, length);
            input = built;
        }
        int parts[6];
        if (!readPlain(input, length, formats[&rule - rules], parts))
            return moment(QDateTime::fromString(QString(reinterpret_cast<const QChar *>(input), length),
                                                QString::fromUtf8(rule.format)));
        return fromParts(parts);
    }
    return moment(QDateTime());
}

QDateTime dataToolNow()
{
    QMutexLocker locker(&nowMutex);
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

void setDataToolNow(const QDateTime &now)
{
    QMutexLocker locker(&nowMutex);
    fixedNow = now;
}

QString getCenturyPrefix(const QString &twoDigits)
{
    const QString digits = twoDigits.startsWith(QLatin1Char('0')) ? twoDigits.mid(1) : twoDigits;
    const int value = digits.toInt(); // no number reads as 0
    const int yy = dataToolNow().date().year() % 100;
    return yy < value ? QStringLiteral("19") : QStringLiteral("20");
}

QDateTime parseDateTime(const QString &text)
{
    int yearDigits = -1;
    return DateTimeReader::readText(text, &yearDigits, false).moment;
}

QDateTime parseDateTimeByTexts(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('.'), dash);
    t.replace(QLatin1Char('_'), dash);
    t.replace(QLatin1Char('/'), dash);
    t.replace(QChar(0xFF1A), colon);
    while (t.contains(QStringLiteral("  ")))
        t.replace(QStringLiteral("  "), QStringLiteral(" "));
    const QChar day = QChar(0x65E5); // 日
    if (t.contains(year) && t.contains(month) && t.contains(day)) {
        t.replace(year, dash);
        t.replace(month, dash);
        t.remove(day);
    }
    if (t.size() > 19)
        t.truncate(19);
    if (t.size() < 5)
        return QDateTime();
    const Shape shape(reinterpret_cast<const char16_t *>(t.utf16()), t.size());
    for (const Rule &rule : rules) {
        if (rule.length != t.size() || !rule.test(shape))
            continue;
        QString input;
        switch (rule.build) {
        case Build::Text:
            input = t;
            break;
        case Build::Century:
            input = getCenturyPrefix(t.left(2)) + t;
            break;
        case Build::Append:
            input = t + QString::fromUtf8(rule.suffix);
            break;
        case Build::CenturyYearMonth: {
            QString yearMonth = t;
            yearMonth.replace(year, dash);
            yearMonth.replace(month, dash);
            input = getCenturyPrefix(t.left(2)) + yearMonth + QString::fromUtf8(rule.suffix);
            break;
        }
        }
        return readMoment(input, rule.format);
    }
    return QDateTime();
}

QDateTime cellDateTime(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double: {
        const QString text = value.toString();
        return text.size() <= 14 ? parseDateTime(text) : QDateTime();
    }
    case QMetaType::QString:
        return parseDateTime(value.toString());
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return value.toDateTime();
    default:
        return QDateTime();
    }
}

QString getAgeText(const QDate &birthday, const QDateTime &now)
{
    if (!birthday.isValid())
        return QString();
    const QDate today = now.date();
    const int y = birthday.year(), m = birthday.month(), d = birthday.day();
    const int Y = today.year(), M = today.month(), D = today.day();
    if (y < Y) {
        if (m < M || (m == M && d <= D))
            return QStringLiteral("%1岁").arg(Y - y);
        if (m == M)
            return Y - y == 1 ? QStringLiteral("11个月") : QStringLiteral("%1岁").arg(Y - y - 1);
        if (Y - y > 1)
            return QStringLiteral("%1岁").arg(Y - y - 1);
        return QStringLiteral("%1个月").arg(M + 12 - m - (d > D ? 1 : 0));
    }
    if (y == Y && m < M) {
        if (d <= D)
            return QStringLiteral("%1个月").arg(M - m);
        if (M - m == 1)
            return QStringLiteral("%1天").arg(birthday.daysTo(today) + 1);
        return QStringLiteral("%1个月").arg(M - m - 1);
    }
    if (y == Y && m == M && d < D)
        return QStringLiteral("%1天").arg(D - d + 1);
    if (y == Y && m == M && d == D)
        return QStringLiteral("1天");
    return QString();
}

QString getDurationText(const QDateTime &value, const QDateTime &now)
{
    if (!value.isValid())
        return QString();
    if (value.daysTo(now) > 0)
        return getAgeText(value.date(), now);
    const qint64 seconds = value.secsTo(now);
    if (seconds <= 3599)
        return QStringLiteral("%1分钟").arg(seconds / 60);
    return QStringLiteral("%1小时").arg(seconds / 3600);
}

QString getDurationTextOfText(const QString &text, const QDateTime &now)
{
    return getDurationText(parseDateTime(text), now);
}

int monthBetween(const QDate &date1, const QDate &date2)
{
    const int months = (date2.year() - date1.year()) * 12 + (date2.month() - date1.month());
    qDebug() << "date1" << date1 << "date2" << date2 << "monthBetween" << months;
    return months;
}

int getAddMonth(const QDate &birthday, int oriAge)
{
    int first = 0, last = 0, step = 0, most = 0;
    switch (oriAge) {
    case 60:
        first = 1965, last = 1976, step = 4, most = 36;
        break;
    case 55:
        first = 1970, last = 1981, step = 4, most = 36;
        break;
    case 50:
        first = 1975, last = 1984, step = 2, most = 60;
        break;
    default:
        qDebug() << "birthday" << birthday << "oriAge" << oriAge << "addMonth" << 0;
        return 0;
    }
    const int y = birthday.year();
    if (y < first)
        return 0;
    if (y > last)
        return most;
    const int months = monthBetween(QDate(first, 1, 1), birthday) / step + 1;
    qDebug() << "birthday" << birthday << "oriAge" << oriAge << "addMonth" << months;
    return months;
}

QDate getLeaveDate(const QDate &birthday, int oriAge)
{
    const QDate leave = birthday.addYears(oriAge).addMonths(getAddMonth(birthday, oriAge));
    qDebug() << "birthday" << birthday << "oriAge" << oriAge << "LeaveDate" << leave;
    return leave;
}
