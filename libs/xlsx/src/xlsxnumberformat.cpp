#include "xlsxnumberformat_p.h"
#include <QHash>
#include <cmath>

namespace Xlsx::NumberFormats {

namespace {
struct BuiltIn {
    int id;
    const char *code;
};
// Codes of the built-in formats every reader agrees on.
const BuiltIn builtIns[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

const QHash<QString, int> &idsByCode()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const BuiltIn &b : builtIns)
            t.insert(QString::fromLatin1(b.code), b.id);
        return t;
    }();
    return table;
}

const QDate excelEpoch1900(1899, 12, 30);
const QDate excelEpoch1904(1904, 1, 1);
const QDate lastDate(9999, 12, 31);
const QDate timeOfDayDate(1900, 1, 1); // the day times of day (serials below 1) fall on
const QDate zeroSerialDate(1899, 12, 31); // serial 0 itself, the day before the first ("1900-01-00" in the suites)
constexpr qint64 msPerDay = 86400000;
constexpr double maxSerial = 2958466; // after 9999-12-31
} // namespace

QString builtInCode(int id)
{
    for (const BuiltIn &b : builtIns)
        if (b.id == id)
            return QString::fromLatin1(b.code);
    return QString();
}

int builtInId(const QString &code)
{
    return idsByCode().value(code, -1);
}

bool isDateTimeId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateTimeCode(const QString &code)
{
    const int n = code.size();
    for (int i = 0; i < n; ++i) {
        const QChar ch = code.at(i);
        switch (ch.unicode()) {
        case '"': { // quoted text
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            i = end;
            break;
        }
        case '\\': // escaped character
        case '_': // space as wide as the next character
        case '*': // fill with the next character
            ++i;
            break;
        case '[': {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty()
                && (inside.count(QLatin1Char('h')) == inside.size() || inside.count(QLatin1Char('m')) == inside.size()
                    || inside.count(QLatin1Char('s')) == inside.size()))
                return true; // elapsed time
            i = end;
            break;
        }
        default: {
            const ushort u = ch.toLower().unicode();
            if (u == 'd' || u == 'm' || u == 'y' || u == 'h' || u == 's')
                return true;
        }
        }
    }
    return false;
}

namespace {
QDateTime dateTimeOf(qint64 ms, bool date1904)
{
    qint64 days = ms / msPerDay;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % msPerDay));
    if (ms == 0 && !date1904) // serial 0: a day of its own, so that 1900-01-01 (serial 1) stays apart from it
        return QDateTime(zeroSerialDate, time);
    if (days == 0) // a time of day
        return QDateTime(timeOfDayDate, time);
    QDate date;
    if (date1904) {
        date = excelEpoch1904.addDays(days);
    } else {
        // Serials 1..59 lie before the 29 February 1900 that the format counts but never was.
        if (days < 60)
            ++days;
        date = excelEpoch1900.addDays(days);
    }
    if (date > lastDate)
        return QDateTime();
    return QDateTime(date, time);
}
} // namespace

QDateTime serialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= maxSerial)
        return QDateTime();
    const qint64 ms = qint64(std::llround(serial * double(msPerDay)));
    // A local date-time costs a time-zone lookup, and columns of dates repeat: the ones made last are kept.
    thread_local QHash<qint64, QDateTime> made;
    const qint64 key = date1904 ? -1 - ms : ms;
    const auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    if (made.size() >= 65536)
        made.clear();
    const QDateTime when = dateTimeOf(ms, date1904);
    made.insert(key, when);
    return when;
}

double valueToSerial(const QVariant &value, bool date1904, bool *ok)
{
    *ok = false;
    QDate date;
    QTime time(0, 0);
    bool timeOfDay = false;
    switch (value.userType()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QTime:
        time = value.toTime();
        timeOfDay = true;
        break;
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        date = when.date();
        time = when.time();
        // As serialToDateTime gives times of day, in either system; in the 1900 system midnight of that day is the
        // date 1900-01-01 (serial 1).
        timeOfDay = date == timeOfDayDate && (time != QTime(0, 0) || date1904);
        break;
    }
    default:
        return 0;
    }
    if (!time.isValid() || (!timeOfDay && !date.isValid()))
        return 0;
    // Serial 0 as read gives it (a date typed before 1900 stays refused).
    if (value.userType() == QMetaType::QDateTime && !date1904 && date == zeroSerialDate && time == QTime(0, 0)) {
        *ok = true;
        return 0;
    }
    qint64 days = 0;
    if (!timeOfDay) {
        if (date1904) {
            days = excelEpoch1904.daysTo(date);
        } else {
            days = excelEpoch1900.daysTo(date);
            if (days < 61) // before the 29 February 1900 the format counts
                --days;
        }
        if (days < (date1904 ? 0 : 1) || date > lastDate)
            return 0; // before the first day or after the last the system holds
    }
    *ok = true;
    // One division of whole milliseconds: a serial read as a date comes back as the same double.
    return double(days * msPerDay + time.msecsSinceStartOfDay()) / double(msPerDay);
}

} // namespace Xlsx::NumberFormats
