// Dates read from free text and the date arithmetic of ages and delayed retirement.
#include "tools/datatools/DateConvert.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex nowMutex;
QDateTime fixedNow;

// What the rules ask of the normalised text.
struct Shape
{
    const QString &t;
    int count(QChar c) const { return t.count(c); }
    int first(QChar c) const { return t.indexOf(c); }
    int last(QChar c) const { return t.lastIndexOf(c); }
    bool has(QChar c) const { return t.contains(c); }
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
         return s.first(year) == 2 && s.t.endsWith(month) && !s.has(space) && !s.has(dash) && !s.has(colon);
     },
     Build::CenturyYearMonth, "1", "yyyy-M-d"},
    {6, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(colon) && !s.has(year); },
     Build::Century, "", "yyyyMMdd"},
    {6, [](const Shape &s) { return s.count(dash) == 2; }, Build::Century, "", "yyyy-M-d"},
    {6, [](const Shape &s) { return !s.has(space) && !s.has(colon) && s.count(dash) == 1 && s.first(dash) == 4; },
     Build::Append, "-1", "yyyy-M-d"},
    {6, [](const Shape &s) {
         return s.first(year) == 2 && s.t.endsWith(month) && !s.has(space) && !s.has(dash) && !s.has(colon);
     },
     Build::CenturyYearMonth, "01", "yyyy-MM-dd"},
    {7, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 2 && s.last(dash) == 5; },
     Build::Century, "", "yyyy-MM-d"},
    {7, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 2 && s.last(dash) == 4; },
     Build::Century, "", "yyyy-M-dd"},
    {7, [](const Shape &s) { return !s.has(space) && !s.has(colon) && s.count(dash) == 1 && s.first(dash) == 4; },
     Build::Append, "-01", "yyyy-MM-dd"},
    {7, [](const Shape &s) {
         return !s.has(dash) && !s.has(space) && !s.has(colon) && s.t.endsWith(month) && s.first(year) == 4;
     },
     Build::Append, "1日", "yyyy年M月d日"},
    {8, [](const Shape &s) { return !s.has(space) && !s.has(dash) && !s.has(colon) && !s.has(year); }, Build::Text,
     "", "yyyyMMdd"},
    {8, [](const Shape &s) { return s.count(dash) == 0 && s.count(colon) == 2; }, Build::Text, "", "hh:mm:ss"},
    {8, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 4; }, Build::Text, "", "yyyy-M-d"},
    {8, [](const Shape &s) { return s.count(dash) == 2 && s.first(dash) == 2; }, Build::Century, "", "yyyy-MM-dd"},
    {8, [](const Shape &s) {
         return !s.has(dash) && !s.has(space) && !s.has(colon) && s.t.endsWith(month) && s.first(year) == 4;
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

} // namespace

QDateTime readMoment(const QString &text, const char *format)
{
    // Plain texts (ASCII digits of the fields' widths, the literals as written) are read here; anything else
    // (signs, other widths, stray characters) goes to Qt's own reader, which then decides.
    int parts[6] = {1900, 1, 1, 0, 0, 0};
    const int length = text.size();
    // The format's characters decoded onto the stack (the rules' formats are short; each character is one
    // UTF-16 unit); Qt's reader gets the format as a text only when it decides.
    const auto qtReader = [&text, format] { return QDateTime::fromString(text, QString::fromUtf8(format)); };
    char16_t formatText[32];
    int formatLength = 0;
    for (const auto *p = reinterpret_cast<const unsigned char *>(format); *p;) {
        if (formatLength == int(sizeof formatText / sizeof formatText[0]))
            return qtReader();
        if (*p < 0x80) {
            formatText[formatLength++] = *p++;
        } else if ((*p & 0xE0) == 0xC0 && p[1]) {
            formatText[formatLength++] = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if ((*p & 0xF0) == 0xE0 && p[1] && p[2]) {
            formatText[formatLength++] = char16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            return qtReader();
        }
    }
    int pos = 0;
    for (int f = 0; f < formatLength;) {
        const QChar token(formatText[f]);
        int run = 1;
        while (f + run < formatLength && formatText[f + run] == formatText[f])
            ++run;
        Field field;
        int least = run, most = run;
        if (token == QLatin1Char('y') && run == 4) {
            field = Field::Year;
        } else if (token == QLatin1Char('M') && run <= 2) {
            field = Field::Month;
        } else if (token == QLatin1Char('d') && run <= 2) {
            field = Field::Day;
        } else if (token == QLatin1Char('h') && run == 2) {
            field = Field::Hour;
        } else if (token == QLatin1Char('m') && run == 2) {
            field = Field::Minute;
        } else if (token == QLatin1Char('s') && run == 2) {
            field = Field::Second;
        } else {
            // A literal character.
            if (pos >= length || text.at(pos) != token)
                return qtReader();
            ++pos;
            ++f;
            continue;
        }
        if (run == 1)
            most = 2;
        int digits = 0, value = 0;
        while (digits < most && pos < length && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
            value = value * 10 + (text.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        const bool digitFollows = pos < length && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9';
        if (digits < least || (run == 1 && digitFollows))
            return qtReader();
        parts[int(field)] = value;
        f += run;
    }
    if (pos != length)
        return qtReader();
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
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
    const Shape shape{t};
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
