// The date and time functions. Serials count days in the workbook's date system; in the 1900 system the suites'
// calendar holds a 29 February 1900 (serial 60) and a day 0 ("1900-01-00"), and the date functions count with that
// calendar, so DATE(1900,2,29) is 60 and DAY(60) is 29. Times of day are the fraction of a serial.
#include "../coerce.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace Formula {

namespace {

constexpr double lastSerial1900 = 2958465; // 9999-12-31
constexpr double days1904 = 1462; // serial 0 of the 1904 system is serial 1462 of the 1900 system

Value numError()
{
    return Value::error(ErrorCode::Num);
}

Value valueError()
{
    return Value::error(ErrorCode::Value);
}

double lastSerial(bool date1904)
{
    return date1904 ? lastSerial1900 - days1904 : lastSerial1900;
}

struct Ymd
{
    int year = 0, month = 0, day = 0;
};

// The calendar date of a serial as the suites' date functions see it; false outside the system's dates.
bool partsOf(double serial, bool date1904, Ymd &parts)
{
    if (!(serial >= 0) || serial >= lastSerial(date1904) + 1)
        return false;
    if (!date1904 && serial < 1) {
        parts = {1900, 1, 0};
        return true;
    }
    QDate date;
    bool leapDay = false;
    if (!serialToDate(serial, date1904, date, &leapDay))
        return false;
    parts = {date.year(), date.month(), leapDay ? 29 : date.day()};
    return true;
}

int daysInMonth(int year, int month, bool date1904)
{
    if (!date1904 && year == 1900 && month == 2)
        return 29;
    return QDate(year, month, 1).daysInMonth();
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The serial of year-month-day with months past 12 (or below 1) moving the year and days past the month's end
// (or below 1) moving the date, as DATE counts; false when it falls outside the system's dates.
bool serialOf(qint64 year, qint64 month, qint64 day, bool date1904, double &serial)
{
    const qint64 months = year * 12 + (month - 1);
    year = floorDiv(months, 12);
    month = months - year * 12 + 1;
    if (year < 1800 || year > 9999)
        return false;
    serial = dateToSerial(QDate(int(year), int(month), 1), date1904) + double(day - 1);
    return serial >= 0 && serial <= lastSerial(date1904);
}

// Day of the week of a serial: 0 Sunday ... 6 Saturday (serial 1 of the 1900 system is a Sunday to the suites).
int weekdayOf(double serial, bool date1904)
{
    const qint64 days = qint64(std::floor(serial)) + (date1904 ? qint64(days1904) : 0);
    return int((days + 6) % 7);
}

// A whole-number argument, truncated toward zero.
bool integerOf(Context &context, const Value &value, qint64 &n, Value &error)
{
    double number = 0;
    if (!toNumber(value, number, error, context.date1904()))
        return false;
    n = qint64(std::trunc(std::max(-1e15, std::min(1e15, number))));
    return true;
}

// A date argument: the serial's whole days; #NUM! outside the system's dates.
bool dayOf(Context &context, const Value &value, double &serial, Value &error)
{
    if (!toNumber(value, serial, error, context.date1904()))
        return false;
    serial = std::floor(serial);
    if (serial < 0 || serial > lastSerial(context.date1904())) {
        error = numError();
        return false;
    }
    return true;
}

bool datePartsOf(Context &context, const Value &value, double &serial, Ymd &parts, Value &error)
{
    if (!dayOf(context, value, serial, error))
        return false;
    partsOf(serial, context.date1904(), parts);
    return true;
}

// The serial of year-month-day (see serialOf) as a value; #NUM! outside the system's dates.
Value dateResult(qint64 year, qint64 month, qint64 day, bool date1904)
{
    double serial = 0;
    return serialOf(year, month, day, date1904, serial) ? Value::number(serial) : numError();
}

// The days from year-month-day to `end`.
Value daysSince(qint64 year, qint64 month, qint64 day, bool date1904, double end)
{
    double serial = 0;
    return serialOf(year, month, day, date1904, serial) ? Value::number(end - serial) : numError();
}

Value fnDate(Context &context, const Arguments &a)
{
    qint64 year = 0, month = 0, day = 0;
    Value error;
    if (!integerOf(context, a.at(0), year, error) || !integerOf(context, a.at(1), month, error)
        || !integerOf(context, a.at(2), day, error))
        return error;
    if (year < 0 || year > 9999)
        return numError();
    if (year < 1900) // years 0-1899 count from 1900
        year += 1900;
    return dateResult(year, month, day, context.date1904());
}

// DATEVALUE and TIMEVALUE read texts only, and a text that is a plain number is no date.
bool dateTextOf(Context &context, const Value &value, double &serial, Value &error)
{
    if (value.isError()) {
        error = value;
        return false;
    }
    static const QRegularExpression plainNumber(
        QStringLiteral("^[\\s$¥￥+\\-(]*[\\d,]*\\.?\\d*([eE][+-]?\\d+)?%?\\)?\\s*$"));
    if (!value.isText() || plainNumber.match(value.asText()).hasMatch()
        || !textToNumber(value.asText(), serial, context.date1904())
        || serial < 0 || serial >= lastSerial(context.date1904()) + 1) {
        error = valueError();
        return false;
    }
    return true;
}

Value fnDateValue(Context &context, const Arguments &a)
{
    double serial = 0;
    Value error;
    if (!dateTextOf(context, a.at(0), serial, error))
        return error;
    return Value::number(std::floor(serial));
}

Value fnTimeValue(Context &context, const Arguments &a)
{
    double serial = 0;
    Value error;
    if (!dateTextOf(context, a.at(0), serial, error))
        return error;
    // The time of day to the millisecond: taken from a serial with its date, the fraction carries the date's
    // rounding (14:30 would come out 0.60416666666424 instead of 0.60416666666667).
    const double milliseconds = std::round((serial - std::floor(serial)) * 86400000.0);
    return Value::number(milliseconds >= 86400000.0 ? 0.0 : milliseconds / 86400000.0);
}

Value fnTime(Context &context, const Arguments &a)
{
    qint64 parts[3];
    Value error;
    for (int i = 0; i < 3; ++i) {
        if (!integerOf(context, a.at(i), parts[i], error))
            return error;
        if (parts[i] > 32767)
            return numError();
    }
    const qint64 seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    if (seconds < 0)
        return numError();
    return Value::number(double(seconds % 86400) / 86400.0);
}

Value fnToday(Context &context, const Arguments &)
{
    return Value::number(dateToSerial(QDate::currentDate(), context.date1904()));
}

Value fnNow(Context &context, const Arguments &)
{
    const QDateTime now = QDateTime::currentDateTime();
    return Value::number(dateToSerial(now.date(), context.date1904())
                         + now.time().msecsSinceStartOfDay() / 86400000.0);
}

Value datePart(Context &context, const Arguments &a, int Ymd::*part)
{
    double serial = 0;
    Value error;
    if (!toNumber(a.at(0), serial, error, context.date1904()))
        return error;
    Ymd parts;
    if (!partsOf(serial, context.date1904(), parts))
        return numError();
    return Value::number(parts.*part);
}

Value fnYear(Context &context, const Arguments &a)
{
    return datePart(context, a, &Ymd::year);
}

Value fnMonth(Context &context, const Arguments &a)
{
    return datePart(context, a, &Ymd::month);
}

Value fnDay(Context &context, const Arguments &a)
{
    return datePart(context, a, &Ymd::day);
}

// HOUR, MINUTE and SECOND read the time of day rounded to the whole second.
Value timePart(Context &context, const Arguments &a, int divisor, int modulus)
{
    double serial = 0;
    Value error;
    if (!toNumber(a.at(0), serial, error, context.date1904()))
        return error;
    if (serial < 0 || serial >= lastSerial(context.date1904()) + 1)
        return numError();
    const qint64 seconds = qint64(std::llround((serial - std::floor(serial)) * 86400.0)) % 86400;
    return Value::number(double(seconds / divisor % modulus));
}

Value fnHour(Context &context, const Arguments &a)
{
    return timePart(context, a, 3600, 24);
}

Value fnMinute(Context &context, const Arguments &a)
{
    return timePart(context, a, 60, 60);
}

Value fnSecond(Context &context, const Arguments &a)
{
    return timePart(context, a, 1, 60);
}

// The first day of the week of WEEKDAY's and WEEKNUM's types 11-17 (Monday ... Sunday); -1 for no such type.
int firstDayOfType(qint64 type)
{
    if (type >= 11 && type <= 17)
        return int((type - 10) % 7);
    return -1;
}

Value fnWeekday(Context &context, const Arguments &a)
{
    double serial = 0;
    qint64 type = 1;
    Value error;
    if (!toNumber(a.at(0), serial, error, context.date1904())
        || (a.size() > 1 && !integerOf(context, a.at(1), type, error)))
        return error;
    if (serial < 0 || serial >= lastSerial(context.date1904()) + 1)
        return numError();
    const int day = weekdayOf(serial, context.date1904());
    switch (type) {
    case 1:
        return Value::number(day + 1);
    case 2:
        return Value::number((day + 6) % 7 + 1);
    case 3:
        return Value::number((day + 6) % 7);
    default:
        break;
    }
    const int first = firstDayOfType(type);
    if (first < 0)
        return numError();
    return Value::number((day - first + 7) % 7 + 1);
}

// ISO 8601 week: weeks start on Monday, and week 1 holds the year's first Thursday.
double isoWeek(double serial, bool date1904)
{
    const int mondayBased = (weekdayOf(serial, date1904) + 6) % 7;
    const double thursday = std::floor(serial) - mondayBased + 3;
    Ymd parts;
    double january1 = 0;
    if (!partsOf(thursday, date1904, parts) || !serialOf(parts.year, 1, 1, date1904, january1))
        return 52; // a Thursday before the system's first day lies in the last week of the year before
    return std::floor((thursday - january1) / 7) + 1;
}

Value fnWeekNum(Context &context, const Arguments &a)
{
    double serial = 0;
    qint64 type = 1;
    Value error;
    if (!toNumber(a.at(0), serial, error, context.date1904())
        || (a.size() > 1 && !integerOf(context, a.at(1), type, error)))
        return error;
    const bool date1904 = context.date1904();
    Ymd parts;
    if (!partsOf(serial, date1904, parts))
        return numError();
    if (type == 21)
        return Value::number(isoWeek(serial, date1904));
    const int first = type == 1 ? 0 : type == 2 ? 1 : firstDayOfType(type);
    if (first < 0)
        return numError();
    // Week 1 holds 1 January; each week starts on the type's first day.
    double january1 = 0;
    serialOf(parts.year, 1, 1, date1904, january1);
    const int lead = (weekdayOf(january1, date1904) - first + 7) % 7;
    return Value::number(std::floor((std::floor(serial) - january1 + lead) / 7) + 1);
}

Value fnIsoWeekNum(Context &context, const Arguments &a)
{
    double serial = 0;
    Value error;
    if (!toNumber(a.at(0), serial, error, context.date1904()))
        return error;
    Ymd parts;
    if (!partsOf(serial, context.date1904(), parts))
        return numError();
    return Value::number(isoWeek(serial, context.date1904()));
}

// EDATE and EOMONTH: the date `months` months on, its day kept (within the month's days) or the month's last.
Value monthsOn(Context &context, const Arguments &a, bool endOfMonth)
{
    double serial = 0;
    Ymd parts;
    qint64 months = 0;
    Value error;
    if (!datePartsOf(context, a.at(0), serial, parts, error) || !integerOf(context, a.at(1), months, error))
        return error;
    const bool date1904 = context.date1904();
    const qint64 total = qint64(parts.year) * 12 + (parts.month - 1) + months;
    const qint64 year = floorDiv(total, 12), month = total - year * 12 + 1;
    if (year < 1800 || year > 9999)
        return numError();
    const int last = daysInMonth(int(year), int(month), date1904);
    const int day = endOfMonth ? last : std::min(parts.day, last);
    return dateResult(year, month, day, date1904);
}

Value fnEdate(Context &context, const Arguments &a)
{
    return monthsOn(context, a, false);
}

Value fnEomonth(Context &context, const Arguments &a)
{
    return monthsOn(context, a, true);
}

Value fnDatedif(Context &context, const Arguments &a)
{
    double start = 0, end = 0;
    Ymd from, to;
    QString unit;
    Value error;
    if (!datePartsOf(context, a.at(0), start, from, error) || !datePartsOf(context, a.at(1), end, to, error)
        || !toText(a.at(2), unit, error))
        return error;
    if (start > end)
        return numError();
    const bool date1904 = context.date1904();
    unit = unit.toUpper();
    const qint64 months = qint64(to.year - from.year) * 12 + to.month - from.month - (to.day < from.day ? 1 : 0);
    if (unit == QLatin1String("D"))
        return Value::number(end - start);
    if (unit == QLatin1String("M"))
        return Value::number(double(months));
    if (unit == QLatin1String("Y"))
        return Value::number(double(months / 12));
    if (unit == QLatin1String("YM"))
        return Value::number(double(months % 12));
    if (unit == QLatin1String("MD")) {
        // Days past the last whole month: counted from the start's day in the month before the end's, which the
        // suites let overflow into the end's month (hence results below 0 for a start late in a month).
        if (to.day >= from.day)
            return Value::number(to.day - from.day);
        return daysSince(to.year, to.month - 1, from.day, date1904, end);
    }
    if (unit == QLatin1String("YD")) {
        // Days since the start's month and day last came round.
        const bool thisYear = from.month < to.month || (from.month == to.month && from.day <= to.day);
        return daysSince(thisYear ? to.year : to.year - 1, from.month, from.day, date1904, end);
    }
    return numError();
}

Value fnDays(Context &context, const Arguments &a)
{
    double end = 0, start = 0;
    Value error;
    if (!toNumber(a.at(0), end, error, context.date1904()) || !toNumber(a.at(1), start, error, context.date1904()))
        return error;
    const double last = lastSerial(context.date1904()) + 1;
    if (end < 0 || start < 0 || end >= last || start >= last)
        return numError();
    return Value::number(end - start);
}

Value fnDays360(Context &context, const Arguments &a)
{
    double start = 0, end = 0;
    Ymd from, to;
    bool european = false;
    Value error;
    if (!datePartsOf(context, a.at(0), start, from, error) || !datePartsOf(context, a.at(1), end, to, error)
        || (a.size() > 2 && !toBoolean(a.at(2), european, error)))
        return error;
    const bool date1904 = context.date1904();
    if (from.day == 31)
        from.day = 30;
    if (european) {
        if (to.day == 31)
            to.day = 30;
    } else {
        if (from.month == 2 && from.day == daysInMonth(from.year, 2, date1904))
            from.day = 30;
        if (to.day == 31) {
            if (from.day < 30) {
                to.day = 1;
                ++to.month;
            } else {
                to.day = 30;
            }
        }
    }
    return Value::number(double(to.year - from.year) * 360 + (to.month - from.month) * 30 + to.day - from.day);
}

// The days off of NETWORKDAYS.INTL and WORKDAY.INTL, by weekday (0 Sunday): a code 1-7 (two days, Saturday and
// Sunday first), 11-17 (one day, Sunday first) or seven "0"/"1" from Monday.
bool weekendOf(Context &context, const Value &value, bool off[7], Value &error)
{
    for (int i = 0; i < 7; ++i)
        off[i] = i == 0 || i == 6;
    if (value.isBlank())
        return true;
    if (value.isText()) {
        static const QRegularExpression days(QStringLiteral("^[01]{7}$"));
        if (!days.match(value.asText()).hasMatch()) {
            error = valueError();
            return false;
        }
        for (int i = 0; i < 7; ++i)
            off[(i + 1) % 7] = value.asText().at(i) == QLatin1Char('1');
        return true;
    }
    qint64 code = 0;
    if (!integerOf(context, value, code, error))
        return false;
    for (int i = 0; i < 7; ++i)
        off[i] = false;
    if (code >= 1 && code <= 7) {
        off[(code + 5) % 7] = true; // 1: Saturday and Sunday, 2: Sunday and Monday ...
        off[(code + 6) % 7] = true;
    } else if (code >= 11 && code <= 17) {
        off[(code - 11) % 7] = true; // 11: Sunday, 12: Monday ...
    } else {
        error = numError();
        return false;
    }
    return true;
}

// The holidays' whole days. Dates in cells must be numbers (a text there is #VALUE!); blank cells are passed over.
bool holidaysOf(Context &context, const Value &argument, QSet<qint64> &days, Value &error)
{
    bool ok = true;
    forEachValue(context, argument, [&](const Value &v, bool fromReference) {
        double serial = 0;
        if (v.isBlank())
            return true;
        if ((fromReference && !v.isNumber()) || !toNumber(v, serial, error, context.date1904())) {
            if (!v.isError())
                error = valueError();
            return ok = false;
        }
        if (serial < 0 || serial > lastSerial(context.date1904())) {
            error = numError();
            return ok = false;
        }
        days.insert(qint64(std::floor(serial)));
        return true;
    });
    return ok;
}

// NETWORKDAYS(start, end, [holidays]) and NETWORKDAYS.INTL(start, end, [weekend], [holidays]).
Value networkDays(Context &context, const Arguments &a, int weekendArgument)
{
    double start = 0, end = 0;
    bool off[7];
    QSet<qint64> holidays;
    Value error;
    const int holidaysArgument = weekendArgument + (weekendArgument < 0 ? 3 : 1);
    if (!dayOf(context, a.at(0), start, error) || !dayOf(context, a.at(1), end, error)
        || !weekendOf(context, weekendArgument >= 0 && a.size() > weekendArgument ? a.at(weekendArgument) : Value(),
                      off, error)
        || (a.size() > holidaysArgument && !holidaysOf(context, a.at(holidaysArgument), holidays, error)))
        return error;
    const bool date1904 = context.date1904();
    const double sign = start <= end ? 1 : -1;
    if (start > end)
        std::swap(start, end);
    const auto working = [&](double day) { return !off[weekdayOf(day, date1904)]; };
    int perWeek = 0;
    for (int i = 0; i < 7; ++i)
        perWeek += off[i] ? 0 : 1;
    const qint64 span = qint64(end - start) + 1;
    double count = double(span / 7) * perWeek;
    for (double day = start + double(span / 7 * 7); day <= end; ++day)
        count += working(day) ? 1 : 0;
    for (const qint64 day : holidays)
        if (day >= start && day <= end && working(double(day)))
            --count;
    return Value::number(sign * count);
}

Value fnNetworkDays(Context &context, const Arguments &a)
{
    return networkDays(context, a, -1);
}

Value fnNetworkDaysIntl(Context &context, const Arguments &a)
{
    return networkDays(context, a, 2);
}

// WORKDAY(start, days, [holidays]) and WORKDAY.INTL(start, days, [weekend], [holidays]).
Value workday(Context &context, const Arguments &a, int weekendArgument)
{
    double start = 0;
    qint64 days = 0;
    bool off[7];
    QSet<qint64> holidays;
    Value error;
    const int holidaysArgument = weekendArgument + (weekendArgument < 0 ? 3 : 1);
    if (!dayOf(context, a.at(0), start, error) || !integerOf(context, a.at(1), days, error)
        || !weekendOf(context, weekendArgument >= 0 && a.size() > weekendArgument ? a.at(weekendArgument) : Value(),
                      off, error)
        || (a.size() > holidaysArgument && !holidaysOf(context, a.at(holidaysArgument), holidays, error)))
        return error;
    if (off[0] && off[1] && off[2] && off[3] && off[4] && off[5] && off[6])
        return valueError();
    const bool date1904 = context.date1904();
    const double last = lastSerial(date1904);
    if (std::abs(days) > qint64(last))
        return numError();
    const int step = days < 0 ? -1 : 1;
    double day = start;
    for (qint64 left = std::abs(days); left > 0;) {
        day += step;
        if (day < 0 || day > last)
            return numError();
        if (!off[weekdayOf(day, date1904)] && !holidays.contains(qint64(day)))
            --left;
    }
    return Value::number(day);
}

Value fnWorkday(Context &context, const Arguments &a)
{
    return workday(context, a, -1);
}

Value fnWorkdayIntl(Context &context, const Arguments &a)
{
    return workday(context, a, 2);
}

bool lastOfMonth(const Ymd &parts, bool date1904)
{
    return parts.day == daysInMonth(parts.year, parts.month, date1904);
}

// YEARFRAC's actual/actual basis: within a year the days over 365 or 366 (a 29 February within the span, or in the
// one year), over several years the days over the average length of the years the span touches.
double actualYears(double start, double end, const Ymd &from, const Ymd &to, bool date1904)
{
    const bool withinYear = from.year == to.year
        || (to.year == from.year + 1 && (from.month > to.month || (from.month == to.month && from.day >= to.day)));
    if (withinYear) {
        bool leap = from.year == to.year && QDate::isLeapYear(from.year);
        for (int year = from.year; !leap && year <= to.year; ++year) {
            double february29 = 0;
            leap = QDate::isLeapYear(year) && serialOf(year, 2, 29, date1904, february29) && february29 >= start
                && february29 <= end;
        }
        leap = leap || (to.month == 2 && to.day == 29);
        return (end - start) / (leap ? 366 : 365);
    }
    double first = 0, after = 0;
    serialOf(from.year, 1, 1, date1904, first);
    if (!serialOf(qint64(to.year) + 1, 1, 1, date1904, after))
        after = first + double(to.year - from.year + 1) * 365.25;
    return (end - start) / ((after - first) / (to.year - from.year + 1));
}

Value fnYearFrac(Context &context, const Arguments &a)
{
    double start = 0, end = 0;
    Ymd from, to;
    qint64 basis = 0;
    Value error;
    if (!datePartsOf(context, a.at(0), start, from, error) || !datePartsOf(context, a.at(1), end, to, error)
        || (a.size() > 2 && !integerOf(context, a.at(2), basis, error)))
        return error;
    if (basis < 0 || basis > 4)
        return numError();
    if (start > end) {
        std::swap(start, end);
        std::swap(from, to);
    }
    const bool date1904 = context.date1904();
    switch (basis) {
    case 1:
        return Value::number(actualYears(start, end, from, to, date1904));
    case 2:
        return Value::number((end - start) / 360);
    case 3:
        return Value::number((end - start) / 365);
    case 4:
        from.day = std::min(from.day, 30);
        to.day = std::min(to.day, 30);
        break;
    default: // US (NASD) 30/360, the last day of February counting as the 30th
        if (from.day == 31 && to.day == 31) {
            from.day = to.day = 30;
        } else if (from.day == 31) {
            from.day = 30;
        } else if (from.day == 30 && to.day == 31) {
            to.day = 30;
        } else if (from.month == 2 && to.month == 2 && lastOfMonth(from, date1904) && lastOfMonth(to, date1904)) {
            from.day = to.day = 30;
        } else if (from.month == 2 && lastOfMonth(from, date1904)) {
            from.day = 30;
        }
        break;
    }
    return Value::number((double(to.year - from.year) * 360 + (to.month - from.month) * 30 + to.day - from.day) / 360);
}

} // namespace

QVector<FunctionEntry> dateFunctions()
{
    return {
        {"DATE", 3, 3, "vvv", fnDate},
        {"DATEVALUE", 1, 1, "v", fnDateValue},
        {"TIME", 3, 3, "vvv", fnTime},
        {"TIMEVALUE", 1, 1, "v", fnTimeValue},
        {"TODAY", 0, 0, "v", fnToday, FunctionEntry::Volatile},
        {"NOW", 0, 0, "v", fnNow, FunctionEntry::Volatile},
        {"YEAR", 1, 1, "v", fnYear},
        {"MONTH", 1, 1, "v", fnMonth},
        {"DAY", 1, 1, "v", fnDay},
        {"HOUR", 1, 1, "v", fnHour},
        {"MINUTE", 1, 1, "v", fnMinute},
        {"SECOND", 1, 1, "v", fnSecond},
        {"WEEKDAY", 1, 2, "vv", fnWeekday},
        {"WEEKNUM", 1, 2, "vv", fnWeekNum},
        {"ISOWEEKNUM", 1, 1, "v", fnIsoWeekNum},
        {"EDATE", 2, 2, "vv", fnEdate},
        {"EOMONTH", 2, 2, "vv", fnEomonth},
        {"DATEDIF", 3, 3, "vvv", fnDatedif},
        {"DAYS", 2, 2, "vv", fnDays},
        {"DAYS360", 2, 3, "vvv", fnDays360},
        {"NETWORKDAYS", 2, 3, "vvr", fnNetworkDays},
        {"NETWORKDAYS.INTL", 2, 4, "vvvr", fnNetworkDaysIntl},
        {"WORKDAY", 2, 3, "vvr", fnWorkday},
        {"WORKDAY.INTL", 2, 4, "vvvr", fnWorkdayIntl},
        {"YEARFRAC", 2, 3, "vvv", fnYearFrac},
    };
}

} // namespace Formula
