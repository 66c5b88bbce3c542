#pragma once
// Dates read from free text, the date a cell holds, and the date arithmetic of ages and delayed retirement. No
// state but the clock tests may set; any thread may call them.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>

// "Now" for the century of two-digit years and for ages: the system clock, unless a test has set a moment.
QDateTime dataToolNow();
// Sets the moment dataToolNow() gives; an invalid one gives the system clock back.
void setDataToolNow(const QDateTime &now);

// "19" when the current year's last two digits are below the two-digit number `twoDigits`, else "20".
QString getCenturyPrefix(const QString &twoDigits);

// A date and time read from free text ("2024年5月3日", "20240503", "24-5-3 10:30", "2024/05/03 10:30:00",
// "2024年5月", "10:30" ...); invalid when no shape of its length fits.
QDateTime parseDateTime(const QString &text);
// The same reading done on texts step by step: each replacement on a copy of the text, each rule's input built as a
// text and read by readMoment. Slower than parseDateTime; the reference its reading is checked against.
QDateTime parseDateTimeByTexts(const QString &text);

// Reads free-text moments as parseDateTime does, one text after another (a column of them): the clock's year for
// two-digit years is read once, and the local moments of a day are made from the day's start: a local moment is
// converted through the time zone when made, so that is done once per day, and a moment with a time of day is the
// start moved on by that time when the day has the same offset from UTC and daylight-saving status from start to
// end (otherwise it is made on its own). One reader per thread.
class DateTimeReader
{
public:
    DateTimeReader();
    ~DateTimeReader();
    DateTimeReader(const DateTimeReader &) = delete;
    DateTimeReader &operator=(const DateTimeReader &) = delete;

    // A text read up to its moment: the moment itself (julianDay -1), or the day and the time of day (milliseconds
    // since midnight) it is made from.
    struct Fields
    {
        QDateTime moment;
        qint32 julianDay = -1;
        int msecs = 0;
    };

    QDateTime read(QStringView text) { return finish(prepare(text)); }
    // read() in two steps, for a column read a text ahead: a text's fields (the reader's record of their day is
    // fetched meanwhile), then their moment. The fields of one text may be read between those of another and its
    // moment.
    Fields prepare(QStringView text);
    QDateTime finish(const Fields &fields);

private:
    friend QDateTime parseDateTime(const QString &text);
    struct Days;
    struct Layouts;
    // The reading itself: a date and time of a day the reader keeps as fields when `dayFields`, else as a moment.
    // With `layouts`, texts of a layout read before are read as the first of them was.
    static Fields readText(QStringView text, int *yearDigits, bool dayFields, Layouts *layouts = nullptr);

    int m_yearDigits = -1; // the clock's year modulo 100, once read
    std::unique_ptr<Days> m_days;
    std::unique_ptr<Layouts> m_layouts;
};

// QDateTime::fromString(text, format) for the formats of parseDateTime's rules (fields yyyy, M, MM, d, dd, hh, mm,
// ss and literal characters), quicker for plain texts.
QDateTime readMoment(const QString &text, const char *format);

// The moment a cell value holds as a date: a Double through its text (at most 14 characters), a String through
// parseDateTime, a Date at 00:00, a DateTime itself; invalid for every other value. Numbers are never serial days.
QDateTime cellDateTime(const QVariant &value);

// The age at `now` of someone born on `birthday`, as "24岁", "11个月" or "21天"; a null text for an invalid
// birthday or one after now.
QString getAgeText(const QDate &birthday, const QDateTime &now);
// The age of a moment at least a day old; otherwise the minutes (below an hour) or hours since it.
QString getDurationText(const QDateTime &value, const QDateTime &now);
QString getDurationTextOfText(const QString &text, const QDateTime &now);
// Months from date1's month to date2's month.
int monthBetween(const QDate &date1, const QDate &date2);
// Months by which the retirement of someone born on `birthday` is delayed, for the former retirement age `oriAge`
// (60, 55 or 50).
int getAddMonth(const QDate &birthday, int oriAge);
// The retirement date: oriAge years and the delay after the birthday.
QDate getLeaveDate(const QDate &birthday, int oriAge);
