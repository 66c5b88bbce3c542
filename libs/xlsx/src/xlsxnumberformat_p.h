#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Xlsx {

// Built-in number formats, date detection and the conversion between serial numbers and dates.
namespace NumberFormats {
constexpr int FirstCustomId = 164;

// The code of a built-in format; empty for ids that have none (the CJK date ids, unused ids).
QString builtInCode(int id);
// The built-in id whose code is exactly `code`, or -1.
int builtInId(const QString &code);
bool isDateTimeId(int id);
// A code shows a date or time when it holds d, m, y, h or s outside quoted text, escapes and brackets
// ([h], [m] and [s] count as time).
bool isDateTimeCode(const QString &code);

// The date a serial number stands for, rounded to the millisecond; invalid when out of range. Serials below 1 are
// times of day and fall on 1900-01-01.
QDateTime serialToDateTime(double serial, bool date1904);
// The serial number of a date, time or date-time value. A time of day (a QTime, or a QDateTime on 1900-01-01 as
// serialToDateTime gives it) is below 1 in both systems. `ok` false for other values, invalid ones and dates the
// system cannot hold (before 1900-01-01, or 1904-01-01 in the 1904 system; after 9999-12-31).
double valueToSerial(const QVariant &value, bool date1904, bool *ok);
} // namespace NumberFormats

} // namespace Xlsx
