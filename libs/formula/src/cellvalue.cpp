#include "formulaevaluator.h"

#include <xlsxformulatext.h>
#include <xlsxcell.h>
#include <xlsxformat.h>
#include <xlsxnumberformat.h>
#include <xlsxworksheet.h>

#include <QDateTime>

#include <cmath>

namespace Formula {

double dateToSerial(const QVariant &value)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    QDateTime when;
    switch (value.userType()) {
    case QMetaType::QDate:
        when = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        return QTime(0, 0).msecsTo(value.toTime()) / 86400000.0;
    default:
        when = value.toDateTime();
        break;
    }
    // Times of day read as 1900-01-01 stand for serials below 1; its midnight is the date itself (serial 1).
    if (when.date() == QDate(1900, 1, 1) && when.time() != QTime(0, 0))
        return QTime(0, 0).msecsTo(when.time()) / 86400000.0;
    const QDateTime utc(when.date(), when.time(), Qt::UTC);
    const QDateTime base(epoch.date(), QTime(0, 0), Qt::UTC);
    double serial = base.msecsTo(utc) / 86400000.0;
    // The 1900 system counts a 29 February 1900 that never was.
    if (serial < 61)
        serial -= 1;
    return serial;
}

QVariant serialToDateTime(double serial)
{
    if (serial < 0 || serial > 2958465)
        return serial;
    const qint64 msecs = qRound64(serial * 86400000.0);
    // Serial 0 is the day before the first ("1900-01-00" in the suites), apart from 1900-01-01.
    if (msecs == 0)
        return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    if (serial < 1)
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0).addMSecs(int(msecs)));
    // The 1900 system counts a 29 February 1900 that never was.
    const QDateTime base(serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    QDateTime when = base.addMSecs(msecs);
    when.setTimeSpec(Qt::LocalTime);
    return when;
}

QString generalNumberText(double number)
{
    return Xlsx::NumberFormats::generalText(number);
}

} // namespace Formula
