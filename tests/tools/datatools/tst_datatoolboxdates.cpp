// The date work of the data toolbox: the parser of free-text dates rule by rule, the date a cell holds, ages and
// delayed retirement, and the fourteen operations driven from the header menu of a page showing a workbook written
// by openpyxl, the person-type dialog answered through the prompt script. "Now" is set through the module's clock.
#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/DateConvert.h"

#include "DataToolFixtures.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>

using namespace DataToolTest;
using namespace TablePageTest;

namespace {

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}





// Draws numbers below a bound from a fixed seed, the same sequence on every run.
struct Draw
{
    quint32 seed;
    int operator()(int bound)
    {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(bound));
    }
};

// `text` changed `changes` times at drawn places: a character of `alphabet` put in, one taken out or one replaced.
QString changedText(QString text, int changes, const QString &alphabet, Draw &next)
{
    for (int c = 0; c < changes && !text.isEmpty(); ++c) {
        const int at = next(text.size() + 1);
        switch (next(3)) {
        case 0:
            text.insert(at, alphabet.at(next(alphabet.size())));
            break;
        case 1:
            text.remove(qMin(at, text.size() - 1), 1);
            break;
        default:
            text[qMin(at, text.size() - 1)] = alphabet.at(next(alphabet.size()));
        }
    }
    return text;
}

// Sets the time zone of local times (TZ) while it lives, then puts the one before back.
class ZoneSetting
{
public:
    explicit ZoneSetting(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneSetting()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_before;
};

// A local moment with its offset and daylight-saving status, for messages.
QString describe(const QDateTime &moment)
{
    if (!moment.isValid())
        return QStringLiteral("invalid ") + moment.toString(Qt::ISODate);
    return moment.toString(Qt::ISODate) + QStringLiteral(" UTC%1%2").arg(moment.offsetFromUtc())
        .arg(moment.isDaylightTime() ? QStringLiteral(" daylight saving") : QString());
}

// Whether `moment` is one of the readings of its local date and time: the moment its UTC time gives back.
bool isReadingOf(const QDateTime &moment)
{
    const QDateTime back = QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), Qt::LocalTime);
    return back.date() == moment.date() && back.time() == moment.time();
}

// Whether two local moments read from one text agree: the same spec and validity, the same moment, offset,
// daylight-saving status and text. A time that a change of offset gives twice (clocks turned back) has two
// readings, and Qt takes the one of the time zone functions' latest conversion: there either reading agrees.
bool sameReading(const QDateTime &result, const QDateTime &expected)
{
    if (result.isValid() != expected.isValid() || result.timeSpec() != expected.timeSpec()
        || result.toString(Qt::ISODate) != expected.toString(Qt::ISODate))
        return false;
    if (!result.isValid())
        return true;
    if (result == expected && result.isDaylightTime() == expected.isDaylightTime()
        && result.offsetFromUtc() == expected.offsetFromUtc()
        && result.toMSecsSinceEpoch() == expected.toMSecsSinceEpoch())
        return true;
    return result.date() == expected.date() && result.time() == expected.time() && isReadingOf(result)
        && isReadingOf(expected);
}

const QString man1970 = QStringLiteral("110101197006150018");
const QString woman1985 = withCheck(QStringLiteral("11010119850310002"));
const QString february30 = QStringLiteral("11010119900231001X");

} // namespace

class DataToolBoxDatesTest : public PageCase
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        setDataToolNow(at("2025-06-01 12:00:00"));
        static const char *script = R"(
import sys, datetime, openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['身份证号', '备注'])
for row in [['110101197006150018', 'a'], ['11010119700615001', 'b'], [sys.argv[2], 'c'], [None, 'd'],
            ['11010119900231001X', 'e']]:
    ws.append(row)
wb.save(d + '/ids.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['值', '备注'])
for row in [[1234567, 'a'], [12.5, 'b'], ['12.5', 'c'], ['12a', 'd'], [None, 'e'], ['2024/5/3', 'f'],
            [datetime.datetime(2024, 5, 3), 'g'], [datetime.time(10, 30), 'h'], [20240503, 'i'],
            [datetime.datetime(1965, 5, 20), 'j'], ['1965年5月20日', 'k'], [True, 'l']]:
    ws.append(row)
wb.save(d + '/values.xlsx')
)";
        TABULON_PYTHON(result, QString::fromUtf8(script), {dir.path(), woman1985});
    }

    void cleanupTestCase() { setDataToolNow(QDateTime()); }

    void parser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("moment"); // empty: invalid
        // Shapes users write.
        const QString may3 = "2024-05-03 00:00:00";
        const QString may1 = "2024-05-01 00:00:00";
        for (const char *text : {"2024.5.3", "2024_5_3", "2024/5/3", "2024年5月3日", "20240503"})
            QTest::newRow(text) << text << may3;
        for (const char *text : {"2024年5月", "2024年05月", "2024-05", "2024-5"})
            QTest::newRow(text) << text << may1;
        QTest::newRow("年月日 time") << "2024年05月03日 10:30" << "2024-05-03 10:30:00";
        QTest::newRow("two-digit year time") << "24-05-03 10:30" << "2024-05-03 10:30:00";
        QTest::newRow("24年5月") << "24年5月" << may1;
        QTest::newRow("26年5月") << "26年5月" << "1926-05-01 00:00:00";
        QTest::newRow("240503") << "240503" << may3;
        QTest::newRow("30-01-01") << "30-01-01" << "1930-01-01 00:00:00";
        QTest::newRow("24-05-3 10") << "24-05-3 10" << "2024-05-03 10:00:00";
        QTest::newRow("10:30") << "10:30" << "1900-01-01 10:30:00";
        QTest::newRow("10:30:00") << "10:30:00" << "1900-01-01 10:30:00";
        QTest::newRow("milliseconds cut") << "2024-05-03 10:30:00.123" << "2024-05-03 10:30:00";
        QTest::newRow("full-width colon") << "2024-05-03 10：30" << "2024-05-03 10:30:00";
        QTest::newRow("double spaces") << "2024-05-03  10:30" << "2024-05-03 10:30:00";
        QTest::newRow("T") << "2024-05-03T10:30:00" << "";
        QTest::newRow("leading space") << " 2024-05-03" << "";
        QTest::newRow("2024") << "2024" << "";
        QTest::newRow("no such day") << "2024-02-30" << "";
        // Leap days of the Gregorian calendar, the first year and the year 0, which has no days.
        QTest::newRow("29 February 2000") << "2000-02-29" << "2000-02-29 00:00:00";
        QTest::newRow("29 February 2024 late") << "2024/2/29 23:59:59" << "2024-02-29 23:59:59";
        QTest::newRow("29 February 1900") << "1900-02-29" << "";
        QTest::newRow("29 February 2100 10:00") << "2100-02-29 10:00" << "";
        QTest::newRow("31 April") << "2024-04-31 10:00:00" << "";
        QTest::newRow("31 December 9999") << "9999-12-31 23:59:59" << "9999-12-31 23:59:59";
        QTest::newRow("year 1") << "0001-01-01" << "0001-01-01 00:00:00";
        QTest::newRow("year 0") << "0000-01-01 10:00" << "";
        QTest::newRow("hour 24") << "2024-05-03 24:00" << "";
        QTest::newRow("second 60") << "2024-05-03 10:30:60" << "";

        // One text per rule, in table order within each length: every text but a length's first is refused by
        // the rules before it and taken by its own.
        const QList<QPair<const char *, const char *>> rules = {
            {"10:30", "1900-01-01 10:30:00"},            {"24年5月", "2024-05-01 00:00:00"},
            {"240503", "2024-05-03 00:00:00"},           {"24-5-3", "2024-05-03 00:00:00"},
            {"2024-5", "2024-05-01 00:00:00"},           {"24年05月", "2024-05-01 00:00:00"},
            {"24-05-3", "2024-05-03 00:00:00"},          {"24-5-03", "2024-05-03 00:00:00"},
            {"2024-05", "2024-05-01 00:00:00"},          {"2024年5月", "2024-05-01 00:00:00"},
            {"20240503", "2024-05-03 00:00:00"},         {"10:30:00", "1900-01-01 10:30:00"},
            {"2024-5-3", "2024-05-03 00:00:00"},         {"24-05-03", "2024-05-03 00:00:00"},
            {"2024年05月", "2024-05-01 00:00:00"},       {"2024-5-03", "2024-05-03 00:00:00"},
            {"2024-05-3", "2024-05-03 00:00:00"},        {"2024 5 03", "2024-05-03 00:00:00"},
            {"2024-05-03", "2024-05-03 00:00:00"},       {"2024 05 03", "2024-05-03 00:00:00"},
            {"2405031030", "2024-05-03 10:30:00"},       {"24-5-03 10", "2024-05-03 10:00:00"},
            {"24-05-3 10", "2024-05-03 10:00:00"},       {"20240503 10", "2024-05-03 10:00:00"},
            {"24-05-03 10", "2024-05-03 10:00:00"},      {"24-5-3 1030", "2024-05-03 10:30:00"},
            {"202405031030", "2024-05-03 10:30:00"},     {"24-5-03 1030", "2024-05-03 10:30:00"},
            {"24-05-3 1030", "2024-05-03 10:30:00"},     {"24-5-3 10:30", "2024-05-03 10:30:00"},
            {"2024-05-03 10", "2024-05-03 10:00:00"},    {"20240503 1030", "2024-05-03 10:30:00"},
            {"24-05-03 1030", "2024-05-03 10:30:00"},    {"24-5-03 10:30", "2024-05-03 10:30:00"},
            {"24-05-3 10:30", "2024-05-03 10:30:00"},    {"20240503103000", "2024-05-03 10:30:00"},
            {"20240503 10:30", "2024-05-03 10:30:00"},   {"2024-5-3 10:30", "2024-05-03 10:30:00"},
            {"2024-05-3 1030", "2024-05-03 10:30:00"},   {"2024-5-03 1030", "2024-05-03 10:30:00"},
            {"24-05-03 10:30", "2024-05-03 10:30:00"},   {"24-5-03 103000", "2024-05-03 10:30:00"},
            {"24-05-3 103000", "2024-05-03 10:30:00"},   {"20240503 103000", "2024-05-03 10:30:00"},
            {"2024-05-03 1030", "2024-05-03 10:30:00"},  {"2024-5-3 103000", "2024-05-03 10:30:00"},
            {"2024-5-03 10:30", "2024-05-03 10:30:00"},  {"2024-05-3 10:30", "2024-05-03 10:30:00"},
            {"24-05-03 103000", "2024-05-03 10:30:00"},  {"24-5-3 10:30:00", "2024-05-03 10:30:00"},
            {"240503 10:30:00", "2024-05-03 10:30:00"},  {"2024-05-03 10:30", "2024-05-03 10:30:00"},
            {"2024050310:30:00", "2024-05-03 10:30:00"}, {"24-05-3 10:30:00", "2024-05-03 10:30:00"},
            {"24-5-03 10:30:00", "2024-05-03 10:30:00"}, {"2024-5-3 10:30:00", "2024-05-03 10:30:00"},
            {"20240503 10:30:00", "2024-05-03 10:30:00"}, {"2024-05-03 103000", "2024-05-03 10:30:00"},
            {"24-05-03 10:30:00", "2024-05-03 10:30:00"}, {"2024-05-3 10:30:00", "2024-05-03 10:30:00"},
            {"2024-5-03 10:30:00", "2024-05-03 10:30:00"}, {"2024-05-03 10:30:00", "2024-05-03 10:30:00"},
        };
        QCOMPARE(rules.size(), 62);
        for (int i = 0; i < rules.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("rule %1: %2").arg(i + 1).arg(QString::fromUtf8(rules.at(i).first))))
                << QString::fromUtf8(rules.at(i).first) << QString::fromUtf8(rules.at(i).second);
        // Per length, a text that every rule of its length refuses.
        for (const char *text : {"12345", "2024 5", "2024 05", "2024 5 3", "2024-0503", "2024-05 03", "2024-05 031",
                                 "2024-05 0310", "2024-0503 103", "2024-0503 1030", "2024-0503 10300",
                                 "2024-0503 10:300", "2024-0503 10:30:0", "2024-0503 10:30:00",
                                 "2024-0503 10:30:000"})
            QTest::newRow(qPrintable(QStringLiteral("none of length %1").arg(QString::fromUtf8(text).size())))
                << QString::fromUtf8(text) << "";
    }

    void parser()
    {
        QFETCH(QString, text);
        QFETCH(QString, moment);
        const QDateTime parsed = parseDateTime(text);
        if (moment.isEmpty())
            QVERIFY2(!parsed.isValid(), qPrintable(parsed.toString(Qt::ISODate)));
        else
            QCOMPARE(parsed, at(moment));
    }

    // The column reader and parseDateTime read every text as the reading built from texts step by step does: each
    // text of the table above, then the same changed character by character (digits, separators the reading
    // replaces, runs of spaces, 年月日, other characters, texts past 19 characters), in the machine's time zone and
    // in two with daylight saving. The reader reads each text twice, the second time through the days it keeps.
    void readersAgree_data() { parser_data(); }

    void readersAgree()
    {
        QFETCH(QString, text);
        const QString alphabet = QStringLiteral("0123456789-:.  _/：年月日aT+");
        for (const char *zone : {"", "Europe/Berlin", "America/New_York"}) {
            std::unique_ptr<ZoneSetting> setting(*zone ? new ZoneSetting(zone) : nullptr);
            Draw next{qHash(text)};
            DateTimeReader reader;
            for (int i = 0; i < 400; ++i) {
                const QString changed = changedText(text, i == 0 ? 0 : 1 + next(3), alphabet, next);
                const QDateTime expected = parseDateTimeByTexts(changed);
                const QDateTime results[] = {parseDateTime(changed), reader.read(changed), reader.read(changed)};
                for (const QDateTime &result : results)
                    QVERIFY2(sameReading(result, expected),
                             qPrintable(QStringLiteral("%1 (%2): %3 / %4")
                                            .arg(changed, QString::fromLatin1(zone), describe(result),
                                                 describe(expected))));
            }
        }
    }

    // The column reader reads the texts of a layout (digits and separators at the same places) as the first text of
    // that layout was read: what it keeps of a layout must not depend on the first text's digits. Each row's texts
    // share a layout; they are read in turn, and backwards, by fresh readers, each as the step-by-step reading has it.
    void readersAgreeWithinLayouts_data()
    {
        QTest::addColumn<QStringList>("texts");
        const QList<QStringList> rows = {
            // Two-digit years on both sides of the century's turn (the clock's year is 2025).
            {"30-01-01", "24-05-03", "25-12-31", "26-02-28", "99-02-29", "00-02-29"},
            {"240503", "990101", "251231", "260101"},
            {"24-05-3 10", "31-12-1 23", "26-2-3 07"},
            // A date that does not exist first, then ones that do; hours, minutes and seconds out of range.
            {"2024-02-30", "2024-02-29", "2023-02-29", "2024-13-01", "2024-00-10", "0000-01-01", "0001-01-01"},
            {"2024-05-03 24:00", "2024-05-03 23:59", "2024-05-03 10:60", "2024-05-03 10:30"},
            {"2024-05-03 10:30:60", "1999-12-31 23:59:59", "2024-05-03 10:30:00"},
            {"10:30", "23:59", "24:00", "00:00", "09:75"},
            {"10:30:00", "23:59:59", "12:00:60"},
            // A month alone: the day comes from the rule, not from the text.
            {"2024-5", "1999-9", "2024-0", "2025-13"},
            {"2024-05", "1999-12", "2024-00"},
            // One- and two-digit fields, in every order of first reading.
            {"2024-5-3", "1999-9-9", "2024-9-31"},
            {"2024-05-3", "2024-12-9"},
            {"20240503", "19991231", "20240230", "00000101"},
            {"2024-05-03 1030", "2024-05-03 2359", "2024-05-03 2400"},
            // Layouts no rule takes, and texts the quick reading leaves to Qt's reader.
            {"2024-05-03-01", "1999-12-31-23"},
            {"1-2-3-4-5", "9-9-9-9-9"},
            {"2024", "99999"},
        };
        for (const QStringList &row : rows)
            QTest::newRow(qPrintable(row.first())) << row;
    }

    void readersAgreeWithinLayouts()
    {
        QFETCH(QStringList, texts);
        for (const bool backwards : {false, true}) {
            QStringList order = texts;
            if (backwards)
                std::reverse(order.begin(), order.end());
            DateTimeReader reader;
            for (const QString &text : order) {
                const QDateTime expected = parseDateTimeByTexts(text);
                const QDateTime result = reader.read(text);
                QVERIFY2(sameReading(result, expected),
                         qPrintable(QStringLiteral("%1: %2 / %3").arg(text, describe(result), describe(expected))));
            }
        }
    }

    // The column reader makes the moments of a day from the day's start only where the whole day keeps one offset
    // from UTC and one daylight-saving status. Under zones whose offset changes (daylight saving starting and
    // ending, a change of standard time, at 02:00 or at midnight, before 1970 and after 2037), the day of the change
    // and the days beside it read as the step-by-step reading has them: the same moment, spec, validity (a time in
    // a gap is invalid), daylight-saving status, offset and text, whichever day the reader met first and after the
    // day's place in the reader's table was taken by a day 2^15 days away. After 2037 Qt takes the changes from
    // another year of the same zone: Berlin's 2040 changes fall on 29 March and 25 October for it (the time zone
    // data has 25 March and 28 October).
    void readersAgreeAcrossOffsetChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        const QList<QPair<const char *, QDate>> rows = {
            {"Europe/Berlin", QDate(2024, 3, 31)},     {"Europe/Berlin", QDate(2024, 10, 27)},
            {"Europe/Berlin", QDate(1980, 4, 6)},      {"Europe/Berlin", QDate(1949, 4, 10)},
            {"Europe/Berlin", QDate(2040, 3, 29)},     {"Europe/Berlin", QDate(2040, 10, 25)},
            {"Europe/Berlin", QDate(2040, 3, 25)},     {"Europe/Berlin", QDate(1970, 1, 1)},
            {"America/New_York", QDate(2024, 3, 10)},  {"America/New_York", QDate(2024, 11, 3)},
            {"America/New_York", QDate(1965, 4, 25)},  {"America/New_York", QDate(1969, 12, 31)},
            {"Asia/Shanghai", QDate(1988, 4, 17)},     {"Asia/Shanghai", QDate(1988, 9, 11)},
            {"America/Sao_Paulo", QDate(2018, 11, 4)}, {"America/Sao_Paulo", QDate(2018, 2, 17)},
            {"Europe/Moscow", QDate(2011, 3, 27)},     {"Europe/Moscow", QDate(2014, 10, 26)},
            {"Asia/Pyongyang", QDate(2015, 8, 14)},    {"Asia/Pyongyang", QDate(2018, 5, 4)},
        };
        for (const auto &row : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(row.first),
                                                                 row.second.toString(Qt::ISODate))))
                << QByteArray(row.first) << row.second;
    }

    void readersAgreeAcrossOffsetChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QVERIFY2(QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)),
                 "the time zone data (tzdata) is missing");
        const ZoneSetting setting(zone);
        // Texts of the three days and of the days 2^15 days later: every ten minutes, the last second, the date
        // alone, and other shapes of the same moments.
        QStringList texts;
        const QDate far = day.addDays(1 << 15);
        for (const QDate &date : {day.addDays(-1), day, day.addDays(1), far, far.addDays(1)}) {
            const QString ymd = date.toString(QStringLiteral("yyyy-MM-dd"));
            for (int minute = 0; minute < 24 * 60; minute += 10)
                texts << ymd + QTime(0, 0).addSecs(minute * 60).toString(QStringLiteral(" hh:mm:ss"));
            texts << ymd + QStringLiteral(" 23:59:59") << ymd << date.toString(QStringLiteral("yyyy/M/d"))
                  << date.toString(QStringLiteral("yyyy年M月d日 ")) + QStringLiteral("23:45")
                  << date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0030");
        }
        // Orders: onwards, backwards, and every seventh text in turn (days met in the middle, far days between).
        QList<QStringList> orders{texts, {}, {}};
        std::reverse_copy(texts.begin(), texts.end(), std::back_inserter(orders[1]));
        for (int start = 0; start < 7; ++start)
            for (int i = start; i < texts.size(); i += 7)
                orders[2] << texts.at(i);
        for (const QStringList &order : orders) {
            DateTimeReader reader;
            for (const QString &text : order) {
                const QDateTime expected = parseDateTimeByTexts(text);
                for (const QDateTime &result : {reader.read(text), reader.read(text)})
                    QVERIFY2(sameReading(result, expected),
                             qPrintable(QStringLiteral("%1: %2 / %3").arg(text, describe(result), describe(expected))));
            }
        }
    }

    // The quick reader of the rules' formats agrees with Qt's own on every text: texts built for each format,
    // then changed character by character (digits, signs, separators, spaces, other widths).
    void quickReaderAgreesWithQt()
    {
        const QStringList formats{"hh:mm", "yyyy-M-d", "yyyyMMdd", "yyyy-MM-dd", "yyyy-MM-d", "yyyy-M-dd",
                                  "yyyy年M月d日", "yyyy年MM月dd日", "hh:mm:ss", "yyyy M dd", "yyyy MM dd",
                                  "yyyyMMddhhmm", "yyyy-M-dd hh", "yyyy-MM-d hh", "yyyyMMdd hh", "yyyy-MM-dd hh",
                                  "yyyy-M-d hhmm", "yyyy-M-dd hhmm", "yyyy-MM-d hhmm", "yyyy-M-d hh:mm",
                                  "yyyyMMdd hhmm", "yyyy-MM-dd hhmm", "yyyy-M-dd hh:mm", "yyyy-MM-d hh:mm",
                                  "yyyyMMddhhmmss", "yyyyMMdd hh:mm", "yyyy-M-d hhmmss", "yyyy-MM-dd hh:mm",
                                  "yyyy-M-dd hhmmss", "yyyy-MM-d hhmmss", "yyyyMMdd hhmmss", "yyyy-MM-dd hhmmss",
                                  "yyyy-M-d hh:mm:ss", "yyyyMMdd hh:mm:ss", "yyyyMMddhh:mm:ss",
                                  "yyyy-MM-d hh:mm:ss", "yyyy-M-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss"};
        const QString alphabet = QStringLiteral("0123456789-: +年月日a");
        Draw next{20250601};
        int checked = 0;
        for (const QString &format : formats) {
            const QByteArray formatBytes = format.toUtf8();
            for (int i = 0; i < 3000; ++i) {
                const QDateTime moment(QDate(1 + next(2999), 1 + next(12), 1 + next(31)),
                                       QTime(next(25), next(61), next(61)));
                QString text = moment.isValid() ? moment.toString(format)
                                                : QString(format).replace(QRegularExpression("[yMdhms]"), "1");
                text = changedText(text, next(4), alphabet, next);
                const QDateTime quick = readMoment(text, formatBytes.constData());
                const QDateTime qt = QDateTime::fromString(text, format);
                QVERIFY2(quick == qt && quick.isValid() == qt.isValid(),
                         qPrintable(QStringLiteral("%1 | %2: %3 / %4").arg(text, format, quick.toString(Qt::ISODate),
                                                                          qt.toString(Qt::ISODate))));
                ++checked;
            }
        }
        QCOMPARE(checked, formats.size() * 3000);
    }

    void centuryFollowsTheClock()
    {
        QCOMPARE(getCenturyPrefix("25"), QStringLiteral("20"));
        QCOMPARE(getCenturyPrefix("26"), QStringLiteral("19"));
        QCOMPARE(getCenturyPrefix("05"), QStringLiteral("20"));
        setDataToolNow(at("2031-01-01 00:00:00"));
        QCOMPARE(parseDateTime("30-01-01"), at("2030-01-01 00:00:00"));
        setDataToolNow(at("2025-06-01 12:00:00"));
    }

    void cellReading()
    {
        QCOMPARE(cellDateTime(20240503.0), at("2024-05-03 00:00:00"));
        QVERIFY(!cellDateTime(45000.0).isValid());
        QVERIFY(!cellDateTime(1.2345678901234567e+20).isValid());
        QCOMPARE(cellDateTime(QDate(2024, 5, 3)), at("2024-05-03 00:00:00"));
        QCOMPARE(cellDateTime(QStringLiteral("2024/5/3")), at("2024-05-03 00:00:00"));
        QVERIFY(!cellDateTime(QTime(10, 30)).isValid());
        QVERIFY(!cellDateTime(20240503).isValid()); // an Int is no date
        QVERIFY(!cellDateTime(QVariant()).isValid());
    }

    void ages_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("age"); // null: a null text
        QTest::newRow("birthday today") << QDate(2000, 5, 3) << QDate(2024, 5, 3) << "24岁";
        QTest::newRow("birthday tomorrow") << QDate(2000, 5, 3) << QDate(2024, 5, 2) << "23岁";
        QTest::newRow("11 months") << QDate(2023, 5, 20) << QDate(2024, 5, 10) << "11个月";
        QTest::newRow("8 months") << QDate(2023, 8, 20) << QDate(2024, 5, 10) << "8个月";
        QTest::newRow("0 months") << QDate(2023, 12, 20) << QDate(2024, 1, 10) << "0个月";
        QTest::newRow("2 months") << QDate(2024, 3, 5) << QDate(2024, 5, 10) << "2个月";
        QTest::newRow("21 days") << QDate(2024, 4, 20) << QDate(2024, 5, 10) << "21天";
        QTest::newRow("10 days") << QDate(2024, 5, 1) << QDate(2024, 5, 10) << "10天";
        QTest::newRow("born today") << QDate(2024, 5, 10) << QDate(2024, 5, 10) << "1天";
        QTest::newRow("not born") << QDate(2024, 5, 11) << QDate(2024, 5, 10) << QString();
        QTest::newRow("invalid") << QDate() << QDate(2024, 5, 10) << QString();
    }

    void ages()
    {
        QFETCH(QDate, birthday);
        QFETCH(QDate, today);
        QFETCH(QString, age);
        const QString text = getAgeText(birthday, QDateTime(today, QTime(9, 0)));
        QCOMPARE(text.isNull(), age.isNull());
        QCOMPARE(text, age);
    }

    void durations()
    {
        const QDateTime now = at("2024-05-10 14:30:00");
        QCOMPARE(getDurationText(at("2024-05-10 00:00:00"), now), QStringLiteral("14小时"));
        QCOMPARE(getDurationText(now.addSecs(-30 * 60), now), QStringLiteral("30分钟"));
        QCOMPARE(getDurationText(now.addSecs(-3599), now), QStringLiteral("59分钟"));
        QCOMPARE(getDurationText(now.addSecs(120), now), QStringLiteral("-2分钟"));
        QCOMPARE(getDurationText(at("2023-05-20 08:00:00"), now), QStringLiteral("11个月"));
        QVERIFY(getDurationText(QDateTime(), now).isNull());
        QCOMPARE(getDurationTextOfText(QStringLiteral("2024-05-10 14:00"), now), QStringLiteral("30分钟"));
    }

    void delays_data()
    {
        QTest::addColumn<int>("oriAge");
        QTest::addColumn<QDate>("born");
        QTest::addColumn<int>("months");
        QTest::newRow("60 1964-12") << 60 << QDate(1964, 12, 31) << 0;
        for (int month = 1; month <= 4; ++month)
            QTest::newRow(qPrintable(QStringLiteral("60 1965-%1").arg(month))) << 60 << QDate(1965, month, 15) << 1;
        QTest::newRow("60 1965-05") << 60 << QDate(1965, 5, 1) << 2;
        QTest::newRow("60 1976-12") << 60 << QDate(1976, 12, 1) << 36;
        QTest::newRow("60 1977") << 60 << QDate(1977, 1, 1) << 36;
        QTest::newRow("60 1990") << 60 << QDate(1990, 7, 1) << 36;
        QTest::newRow("55 1970-01") << 55 << QDate(1970, 1, 1) << 1;
        QTest::newRow("55 1981-12") << 55 << QDate(1981, 12, 1) << 36;
        QTest::newRow("50 1974-12") << 50 << QDate(1974, 12, 1) << 0;
        QTest::newRow("50 1975-01") << 50 << QDate(1975, 1, 1) << 1;
        QTest::newRow("50 1975-02") << 50 << QDate(1975, 2, 28) << 1;
        QTest::newRow("50 1975-03") << 50 << QDate(1975, 3, 1) << 2;
        QTest::newRow("50 1984-12") << 50 << QDate(1984, 12, 1) << 60;
        QTest::newRow("50 1985") << 50 << QDate(1985, 1, 1) << 60;
        QTest::newRow("50 2000") << 50 << QDate(2000, 1, 1) << 60;
        QTest::newRow("other age") << 45 << QDate(1980, 1, 1) << 0;
    }

    void delays()
    {
        QFETCH(int, oriAge);
        QFETCH(QDate, born);
        QFETCH(int, months);
        QCOMPARE(getAddMonth(born, oriAge), months);
    }

    void leaveDates()
    {
        QCOMPARE(monthBetween(QDate(1965, 1, 1), QDate(1970, 6, 15)), 65);
        QCOMPARE(getAddMonth(QDate(1970, 6, 15), 60), 17);
        QCOMPARE(getLeaveDate(QDate(1970, 6, 15), 60), QDate(2031, 11, 15));
        QCOMPARE(getAddMonth(QDate(1985, 3, 10), 55), 36);
        QCOMPARE(getLeaveDate(QDate(1985, 3, 10), 55), QDate(2043, 3, 10));
        // The day is clamped to the shorter month.
        QCOMPARE(getLeaveDate(QDate(1965, 5, 31), 60), QDate(2025, 7, 31));
        QCOMPARE(getLeaveDate(QDate(1965, 7, 31), 60), QDate(2025, 9, 30));
    }

    // The four ID-based entries on [a man of 1970, 17 characters, a woman cadre of 1985, empty, 30 February].
    void idOperations_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("man");
        QTest::addColumn<QVariant>("woman");
        QTest::addColumn<bool>("centred");
        QTest::newRow("age") << "提取年龄" << "年龄" << "提取年龄完成" << QVariant("54岁") << QVariant("40岁") << false;
        QTest::newRow("months") << "计算延迟退休月数" << "延迟退休月数" << "计算延迟退休月数完成" << QVariant(17)
                                << QVariant(36) << true;
        QTest::newRow("retirement age") << "计算延迟退休年龄" << "延迟退休年龄" << "计算延迟退休年龄完成"
                                        << QVariant("61岁5个月") << QVariant("58岁") << false;
        QTest::newRow("retirement month") << "计算延迟退休年月" << "延迟退休年月" << "计算延迟退休年月完成"
                                          << QVariant("2031年11月") << QVariant("2043年3月") << true;
    }

    void idOperations()
    {
        QFETCH(QString, label);
        QFETCH(QString, header);
        QFETCH(QString, status);
        QFETCH(QVariant, man);
        QFETCH(QVariant, woman);
        QFETCH(bool, centred);
        QVERIFY(open("ids.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        Prompt::Script script;
        // The man gets 60 whatever is chosen; the woman the chosen cadre's 55.
        script.answerText(QStringLiteral("女性干部（原法定55岁退休）"));
        QVERIFY(choose(page, 0, "身份证号", label));
        const bool asks = label != "提取年龄";
        QCOMPARE(script.requests().size(), asks ? 1 : 0);
        if (asks) {
            const Prompt::Request request = script.requests().first();
            QCOMPARE(request.kind, Prompt::Kind::ItemChoice);
            QCOMPARE(request.title, QStringLiteral("选择"));
            QCOMPARE(request.text, QStringLiteral("请选择性别及人员类型（男性身份证号自动识别）"));
            QCOMPARE(request.items, (QStringList{"女性干部（原法定55岁退休）", "女性职工（原法定50岁退休）"}));
            QCOMPARE(request.currentItem, 0);
            QVERIFY(!request.editable);
        }
        QCOMPARE(headerOf(model, 1), header);
        QCOMPARE(page->labelMessage->text(), status);
        QVERIFY(!page->isRunning);
        QCOMPARE(valueOf(model, 0, 1), man);
        QCOMPARE(valueOf(model, 2, 1), woman);
        QCOMPARE(fontOf(model, 0, 1), fontOf(model, 0, 0));
        QCOMPARE(alignmentOf(model, 0, 1), centred ? 132 : int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(valueOf(model, 1, 1), QVariant("位数错误"));
        QVERIFY(!valueOf(model, 3, 1).isValid());
        // A date that does not exist: an empty text with the font.
        QCOMPARE(valueOf(model, 4, 1).toString(), QString());
        QVERIFY(valueOf(model, 4, 1).isValid());
        QCOMPARE(fontOf(model, 4, 1), fontOf(model, 4, 0));
    }

    // The man under "女性职工" still retires at 60; cancelling the dialog leaves the table as it was.
    void dialogChoices()
    {
        QVERIFY(open("ids.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        Prompt::Script script;
        script.answerText(QStringLiteral("女性职工（原法定50岁退休）"));
        QVERIFY(choose(page, 0, "身份证号", "计算延迟退休年龄"));
        QCOMPARE(valueOf(model, 0, 1), QVariant("61岁5个月"));
        QCOMPARE(valueOf(model, 2, 1), QVariant("55岁")); // the woman as a worker: 50 + 60 months

        for (const QString &label : QStringList{"计算延迟退休月数", "计算延迟退休年龄", "计算延迟退休年月"}) {
            script.cancelText();
            QVERIFY(choose(page, 0, "身份证号", label));
        }
        script.clearRequests();
        for (const QString &label :
             QStringList{"出生日期计算延迟退休月数", "出生日期计算延迟退休年龄", "出生日期计算延迟退休年月"}) {
            script.cancelText();
            QVERIFY(choose(page, 0, "日期时间格式", label));
        }
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(script.requests().size(), 3);
        const Prompt::Request request = script.requests().first();
        QCOMPARE(request.text, QStringLiteral("请选择性别及人员类型"));
        QCOMPARE(request.items, (QStringList{"男性职工（原法定60岁退休）", "女性干部（原法定55岁退休）",
                                             "女性职工（原法定50岁退休）"}));
        // A choice that is not in the list.
        script.clearRequests();
        script.answerText(QStringLiteral("其他"));
        QVERIFY(choose(page, 0, "日期时间格式", "出生日期计算延迟退休月数"));
        QCOMPARE(messages(script), QStringList{"错误|获取选项失败"});
        QCOMPARE(model->columnCount(), 3);
    }

    // "文本转日期" reads each text a row ahead of the row it writes: every row gets its own cell's moment, whatever
    // stands beside it (texts of other days and of the same day, times of day, texts that are no date, empty cells,
    // numbers, dates), and the rows past those asked for stay as they were.
    void textToDateRowByRow()
    {
        AppInfo info;
        info.id = 20;
        info.name = QStringLiteral("列数据处理");
        DataToolBox page(info);
        GridStore *model = page.model;
        QList<QVariant> cells = {"2024-05-03", "2024-05-03 10:30", "2024/5/4", "1999-12-31 23:59:59", "no date",
                                 "", QVariant(), 20240503.0, "2024-05-03", "10:30", "2024年5月", "24-05-03 10:30",
                                 "2024-02-30", QDate(2024, 5, 3), "1988-04-17 02:30", "2024-05-04 00:00:01"};
        for (int i = cells.size() - 1; i >= 0; --i)
            cells << cells.at(i);
        cells << "2030-01-01" << "2030-01-02 10:00";
        const int asked = cells.size() - 2;
        model->setColumnCount(1);
        model->setHeadList({QStringLiteral("日期")});
        model->setRowCount(cells.size());
        for (int r = 0; r < cells.size(); ++r)
            model->item(r, 0)->value = cells.at(r);
        DataTools::textToDate(&page, 0, asked);
        for (int r = 0; r < cells.size(); ++r) {
            const QVariant &cell = cells.at(r);
            QVariant expected;
            if (r < asked && cell.userType() == QMetaType::QString)
                expected = parseDateTime(cell.toString());
            else if (r < asked && cell.userType() == QMetaType::Double)
                expected = parseDateTime(cell.toString());
            else if (r < asked)
                expected = cell;
            const QVariant result = valueOf(model, r, 1);
            QVERIFY2(result.userType() == expected.userType()
                         && (expected.userType() == QMetaType::QDateTime
                                 ? sameReading(result.toDateTime(), expected.toDateTime())
                                 : result == expected),
                     qPrintable(QStringLiteral("row %1 (%2): %3").arg(r).arg(cell.toString(), result.toString())));
        }
    }

    // Long numbers become their digits, never an exponent; words that spell nan or inf are no numbers.
    void numbersAndWords()
    {
        QVERIFY(open("values.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        const QVariantList cells{1234567890123456.0, 123456789012345.0, 4.35 * 100, QStringLiteral("nan"),
                                 QStringLiteral("inf"), QStringLiteral("-inf"), QStringLiteral(" 0.1 "),
                                 QStringLiteral("1,234")};
        for (int r = 0; r < cells.size(); ++r)
            model->setData(model->index(r, 0), cells.at(r), Qt::EditRole);
        QVERIFY(choose(page, 0, "日期时间格式", "数字转文本"));
        QCOMPARE(valueOf(model, 0, 1), QVariant("1234567890123460"));
        QCOMPARE(valueOf(model, 1, 1), QVariant("123456789012345"));
        QCOMPARE(valueOf(model, 2, 1), QVariant("435"));
        QVERIFY(choose(page, 0, "日期时间格式", "文本转数字"));
        for (int r : {3, 4, 5, 7})
            QVERIFY2(!valueOf(model, r, 1).isValid(), qPrintable(valueOf(model, r, 1).toString()));
        QCOMPARE(valueOf(model, 6, 1), QVariant(0.1));
    }

    // The conversions and the date-based entries on one column of numbers, texts, dates and an empty cell:
    // 1234567, 12.5, «12.5», «12a», empty, «2024/5/3», 2024-05-03 (date-time), 10:30 (time), 20240503, 1965-05-20,
    // «1965年5月20日», TRUE.
    void conversions()
    {
        QVERIFY(open("values.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        // An Int cell as a model may hold one.
        model->setData(model->index(11, 0), QVariant(42), Qt::EditRole);
        QCOMPARE(valueOf(model, 0, 0).userType(), int(QMetaType::Double));
        Prompt::Script script;
        const int leftCentre = int(Qt::AlignLeft | Qt::AlignVCenter);

        QVERIFY(choose(page, 0, "日期时间格式", "数字转文本"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("数字转文本"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("数字转文本完成"));
        QCOMPARE(valueOf(model, 0, 1), QVariant("1234567"));
        QCOMPARE(valueOf(model, 1, 1), QVariant("12.5"));
        QCOMPARE(valueOf(model, 11, 1), QVariant("42"));
        QCOMPARE(valueOf(model, 3, 1), QVariant("12a"));
        QCOMPARE(alignmentOf(model, 0, 1), leftCentre);
        QVERIFY(!valueOf(model, 4, 1).isValid());

        QVERIFY(choose(page, 0, "日期时间格式", "文本转数字"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("文本转数字完成"));
        QCOMPARE(valueOf(model, 2, 1), QVariant(12.5));
        QCOMPARE(valueOf(model, 0, 1), QVariant(1234567.0));
        QVERIFY(!valueOf(model, 3, 1).isValid());
        QCOMPARE(alignmentOf(model, 3, 1), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(fontOf(model, 3, 1), fontOf(model, 3, 0));
        QVERIFY(!valueOf(model, 4, 1).isValid());
        QCOMPARE(alignmentOf(model, 4, 1), leftCentre);

        QVERIFY(choose(page, 0, "日期时间格式", "日期转文本"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("日期转文本完成"));
        QCOMPARE(valueOf(model, 4, 1), QVariant(""));
        QCOMPARE(alignmentOf(model, 4, 1), 132);
        QCOMPARE(valueOf(model, 5, 1), QVariant("2024-05-03"));
        QCOMPARE(valueOf(model, 6, 1), QVariant("2024-05-03"));
        QCOMPARE(valueOf(model, 8, 1), QVariant("2024-05-03"));
        QCOMPARE(valueOf(model, 0, 1), QVariant(""));

        QVERIFY(choose(page, 0, "日期时间格式", "日期时间转文本"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("日期时间转文本完成"));
        QCOMPARE(valueOf(model, 6, 1), QVariant("2024-05-03 00:00:00"));
        QCOMPARE(valueOf(model, 5, 1), QVariant("2024-05-03 00:00:00"));
        QCOMPARE(valueOf(model, 4, 1), QVariant(""));
        // A Date and a Time as a model may hold them.
        model->setData(model->index(6, 0), QDate(2024, 5, 3), Qt::EditRole);
        model->setData(model->index(7, 0), QTime(10, 30), Qt::EditRole);
        QVERIFY(choose(page, 0, "日期时间格式", "日期时间转文本"));
        QCOMPARE(valueOf(model, 6, 1), QVariant("2024-05-03 00:00:00"));
        QCOMPARE(valueOf(model, 7, 1), QVariant("10:30:00"));

        QVERIFY(choose(page, 0, "日期时间格式", "文本转日期"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("文本转日期完成"));
        QVERIFY(!valueOf(model, 4, 1).isValid());
        QCOMPARE(alignmentOf(model, 4, 1), leftCentre);
        QCOMPARE(valueOf(model, 5, 1), QVariant(at("2024-05-03 00:00:00")));
        QCOMPARE(alignmentOf(model, 5, 1), 132);
        QCOMPARE(valueOf(model, 6, 1), QVariant(QDate(2024, 5, 3)));
        QCOMPARE(valueOf(model, 7, 1), QVariant(QTime(10, 30)));
        QCOMPARE(alignmentOf(model, 7, 1), 132);
        QCOMPARE(valueOf(model, 8, 1), QVariant(at("2024-05-03 00:00:00")));
        QCOMPARE(valueOf(model, 3, 1).userType(), int(QMetaType::QDateTime));
        QVERIFY(!valueOf(model, 3, 1).toDateTime().isValid());
        QCOMPARE(fontOf(model, 5, 1), fontOf(model, 5, 0));

        // Date-based: the month of birth, with its box; the delay of 1965-05-20 for a man.
        QVERIFY(choose(page, 0, "日期时间格式", "出生日期提取年月"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("出生年月"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("提取出生年月完成"));
        QCOMPARE(valueOf(model, 9, 1), QVariant("1965年5月"));
        QCOMPARE(valueOf(model, 10, 1), QVariant("1965年5月"));
        QCOMPARE(alignmentOf(model, 9, 1), 132);
        QVERIFY(!valueOf(model, 0, 1).isValid());
        QVERIFY(!valueOf(model, 4, 1).isValid());
        QCOMPARE(messages(script), QStringList{"提示|提取完成"});

        script.answerText(QStringLiteral("男性职工（原法定60岁退休）"));
        QVERIFY(choose(page, 0, "日期时间格式", "出生日期计算延迟退休月数"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("延迟退休月数"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("计算延迟退休月数完成"));
        QCOMPARE(valueOf(model, 9, 1), QVariant(2));
        QCOMPARE(alignmentOf(model, 9, 1), 132);
        QCOMPARE(valueOf(model, 10, 1), QVariant(2));
        QVERIFY(!valueOf(model, 3, 1).isValid());

        script.answerText(QStringLiteral("女性干部（原法定55岁退休）"));
        QVERIFY(choose(page, 0, "日期时间格式", "出生日期计算延迟退休年龄"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("延迟退休年龄"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("计算延迟退休年龄完成"));
        QCOMPARE(valueOf(model, 9, 1), QVariant("55岁"));
        script.answerText(QStringLiteral("男性职工（原法定60岁退休）"));
        QVERIFY(choose(page, 0, "日期时间格式", "出生日期计算延迟退休年月"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("延迟退休年月"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("计算延迟退休年月完成"));
        QCOMPARE(valueOf(model, 9, 1), QVariant("2025年7月"));

        QVERIFY(choose(page, 0, "日期时间格式", "出生日期提取年龄"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("年龄"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("提取年龄完成"));
        QCOMPARE(valueOf(model, 9, 1), QVariant("60岁"));
        QCOMPARE(valueOf(model, 5, 1), QVariant("1岁"));
        QVERIFY(!valueOf(model, 7, 1).isValid()); // a time is no date
        QCOMPARE(alignmentOf(model, 9, 1), int(Qt::AlignLeft | Qt::AlignVCenter));
        // None of the fourteen entries says it is not available.
        for (const QString &text : messages(script))
            QVERIFY2(!text.contains(QStringLiteral("暂未开放")), qPrintable(text));
    }
};

QTEST_MAIN(DataToolBoxDatesTest)
#include "tst_datatoolboxdates.moc"
