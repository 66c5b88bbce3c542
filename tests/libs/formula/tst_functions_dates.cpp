// The date functions called as the evaluator calls them, in the 1900 system (with its 29 February 1900 and its day
// 0) and in the 1904 system; holidays read from a small sheet of cells.
#include "fakecontext.h"

#include <QtTest>

using namespace Formula;
using namespace values;

namespace {

// Serials of the 1900 system.
constexpr double jan15_2024 = 45306, jan31_2024 = 45322, feb29_2024 = 45351;

} // namespace

// Checks date and time functions by calling them by name through a FakeContext and comparing the
// value that comes back. Qt Test runs scalar() once for each row that scalar_data() adds, and the
// row says which date system to set before the call. holidays() and volatileToday() make their
// calls directly, since they need cells or switch the system halfway. Each test builds its own
// context, so nothing carries over from one to the next.
class DateFunctionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with scalar() by the _data suffix, so the two names must change together.
    void scalar_data();
    void scalar();
    void holidays();
    void volatileToday();
};

void DateFunctionsTest::scalar_data()
{
    // The row helper below streams its values in this column order, and scalar() fetches them by
    // these names, so a change here has to be made in both places.
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("function");
    QTest::addColumn<Arguments>("arguments");
    QTest::addColumn<Value>("expected");
    const auto row = [](const char *name, bool in1904, const char *function, const Arguments &arguments,
                        const Value &expected) {
        QTest::newRow(name) << in1904 << QString::fromLatin1(function) << arguments << expected;
    };
    // The 1900 system's 29 February and day 0; years 0-1899 counted from 1900; months and days overflowing.
    row("date leap 1900", false, "DATE", {n(1900), n(2), n(29)}, n(60));
    // Day 0 is the lowest date the 1900 system accepts: 1 January is serial 1, the day before it
    // is 0, and day -1 in the next row falls below the range and gives #NUM!.
    row("date day 0", false, "DATE", {n(1900), n(1), n(0)}, n(0));
    row("date before first", false, "DATE", {n(1900), n(1), n(-1)}, e(ErrorCode::Num));
    // A year below 1900 is added to 1900, so 99 means 1999, whose 1 January is 36161. Year 0 in
    // the next row is 1900 itself, serial 1.
    row("date short year", false, "DATE", {n(99), n(1), n(1)}, n(36161));
    row("date year 0", false, "DATE", {n(0), n(1), n(1)}, n(1));
    // Month 14 of 2024 runs on into February 2025, whose first day is 45689.
    row("date months over", false, "DATE", {n(2024), n(14), n(1)}, n(45689));
    // Month 0 is December 2023, so month -13 lies thirteen months before that, in November 2022;
    // the 1st is 44866.
    row("date months under", false, "DATE", {n(2024), n(-13), n(1)}, n(44866));
    // 1 January 2024 is 45292 and day 0 is 45291, so day -30 is 45261, which is 1 December 2023.
    row("date days under", false, "DATE", {n(2024), n(1), n(-30)}, n(45261));
    row("date year 10000", false, "DATE", {n(10000), n(1), n(1)}, e(ErrorCode::Num));
    // A numeric text is converted, and fractions are cut rather than rounded: month 1.9 is January
    // and day 15.9 is the 15th.
    row("date text year", false, "DATE", {t("2024"), n(1.9), n(15.9)}, n(jan15_2024));
    // 1 January 1904 is serial 1462 in the 1900 system and 0 in the 1904 system, so the same day
    // is 1462 lower there.
    row("date 1904", true, "DATE", {n(2024), n(1), n(15)}, n(jan15_2024 - 1462));
    // Short years count from 1900 in the 1904 system too: year 4 is 1904, whose first day is
    // serial 0. The day before it, in the next row, has no serial.
    row("date 1904 first", true, "DATE", {n(4), n(1), n(1)}, n(0));
    row("date 1904 before", true, "DATE", {n(1904), n(1), n(0)}, e(ErrorCode::Num));
    row("year 60", false, "YEAR", {n(60)}, n(1900));
    row("month 60", false, "MONTH", {n(60)}, n(2));
    row("day 60", false, "DAY", {n(60)}, n(29));
    // Serial 60 is the 29 February that the real calendar lacks, so 1 March 1900 is 61.
    row("day 61", false, "DAY", {n(61)}, n(1));
    row("day 0", false, "DAY", {n(0)}, n(0));
    // Serial 0 reads as day 0 of January 1900, hence month 1 beside day 0; in the 1904 system
    // serial 0 is an ordinary 1 January.
    row("month 0", false, "MONTH", {n(0)}, n(1));
    row("day 0 in 1904", true, "DAY", {n(0)}, n(1));
    row("year blank", false, "YEAR", {Value()}, n(1900));
    row("day negative", false, "DAY", {n(-1)}, e(ErrorCode::Num));
    // 31 December 9999 is 2958465, so this is the first serial out of range.
    row("year past 9999", false, "YEAR", {n(2958466)}, e(ErrorCode::Num));
    row("year of text", false, "YEAR", {t("2024年3月5日")}, n(2024));
    row("month of text 1904", true, "MONTH", {t("2024-3-5")}, n(3));
    // The time of day is dropped, leaving the whole serial of 5 March 2024.
    row("datevalue", false, "DATEVALUE", {t("3/5/2024 14:30")}, n(45356));
    row("datevalue 1904", true, "DATEVALUE", {t("2024-3-5")}, n(45356 - 1462));
    // A date before the system's first day is #VALUE! here, where DATE gives #NUM!, because the
    // text as a whole fails to be a date.
    row("datevalue before 1904", true, "DATEVALUE", {t("1903-12-31")}, e(ErrorCode::Value));
    row("datevalue number", false, "DATEVALUE", {n(jan15_2024)}, e(ErrorCode::Value));
    // A text holding a bare number is refused, although YEAR and DATE accept numbers.
    row("datevalue number text", false, "DATEVALUE", {t("123")}, e(ErrorCode::Value));
    row("timevalue", false, "TIMEVALUE", {t("2:30 PM")}, n(14.5 / 24));
    row("timevalue of a date", false, "TIMEVALUE", {t("2024-3-5")}, n(0));
    row("timevalue after a date", false, "TIMEVALUE", {t("3/5/2024 14:30")}, n(14.5 / 24));
    // Whole days are discarded: 25 hours leave 1 hour, or 1/24 of a day.
    row("time wraps", false, "TIME", {n(25), n(0), n(0)}, n(1.0 / 24));
    // Each part is truncated before they are combined, giving 23:59:59, which is 86399 of the
    // day's 86400 seconds.
    row("time truncates", false, "TIME", {n(23.9), n(59.9), n(59.9)}, n(86399.0 / 86400));
    row("time negative", false, "TIME", {n(0), n(-1), n(0)}, e(ErrorCode::Num));
    // A negative part is allowed as long as the total is not negative: 1 hour less 1 minute is 59
    // of 1440 minutes. The row above totals -1 minute and fails.
    row("time borrows", false, "TIME", {n(1), n(-1), n(0)}, n(59.0 / 1440));
    row("time too big", false, "TIME", {n(32768), n(0), n(0)}, e(ErrorCode::Num));
    row("hour", false, "HOUR", {n(jan15_2024 + 0.75)}, n(18));
    // The serial lies a tiny fraction of a second below 8:30. Cutting it would give minute 29, so
    // the time has to be rounded before the minute is taken.
    row("minute rounds", false, "MINUTE", {n(8.5 / 24 - 1e-12)}, n(30));
    row("second text", false, "SECOND", {t("14:30:15")}, n(15));
    row("hour negative", false, "HOUR", {n(-0.5)}, e(ErrorCode::Num));
    // 2024-01-15 is a Monday.
    row("weekday 1", false, "WEEKDAY", {n(jan15_2024)}, n(2));
    // The type moves the start of the week. For this Monday, type 2 counts Monday as 1, type 3
    // counts it as 0, type 12 starts on Tuesday and gives 7, type 16 starts on Saturday and gives
    // 3, and type 17 starts on Sunday and gives 2.
    row("weekday 2", false, "WEEKDAY", {n(jan15_2024), n(2)}, n(1));
    row("weekday 3", false, "WEEKDAY", {n(jan15_2024), n(3)}, n(0));
    row("weekday 12", false, "WEEKDAY", {n(jan15_2024), n(12)}, n(7));
    row("weekday 16", false, "WEEKDAY", {n(jan15_2024), n(16)}, n(3));
    row("weekday 17", false, "WEEKDAY", {n(jan15_2024), n(17)}, n(2));
    row("weekday bad type", false, "WEEKDAY", {n(jan15_2024), n(4)}, e(ErrorCode::Num));
    // Weekdays follow the serial modulo 7, with remainder 0 as 7: 45306 leaves 2, a Monday, and 0
    // gives 7. In the 1904 system serial 0 corresponds to 1462, which leaves 6, a Friday.
    row("weekday 0", false, "WEEKDAY", {n(0)}, n(7));
    row("weekday 1904 0", true, "WEEKDAY", {n(0)}, n(6));
    row("weeknum", false, "WEEKNUM", {n(jan15_2024)}, n(3));
    row("weeknum last day", false, "WEEKNUM", {n(45657)}, n(53));
    // 1 January 2023 was a Sunday, so with weeks from Monday it is a week by itself; the other 364
    // days make 52 more, and 31 December falls in week 53.
    row("weeknum 11 2023-12-31", false, "WEEKNUM", {n(45291), n(11)}, n(53));
    row("weeknum 12 2023-12-31", false, "WEEKNUM", {n(45291), n(12)}, n(53));
    // With weeks from Saturday, week 1 of 2024 is 1 to 5 January. 15 March is day 75, and the 70
    // days after week 1 fill ten weeks, hence 11.
    row("weeknum 16", false, "WEEKNUM", {n(45366), n(16)}, n(11));
    // 1 January 2021 was a Friday, so ISO numbering puts it in week 53 of 2020. In the other
    // direction, Monday 30 December 2024 below already belongs to week 1 of 2025.
    row("weeknum iso", false, "WEEKNUM", {n(44197), n(21)}, n(53));
    row("weeknum bad type", false, "WEEKNUM", {n(jan15_2024), n(3)}, e(ErrorCode::Num));
    row("isoweeknum new year", false, "ISOWEEKNUM", {n(45656)}, n(1));
    row("isoweeknum 1904", true, "ISOWEEKNUM", {n(jan15_2024 - 1462)}, n(3));
    // End-of-month clamping; the 1900 system's February has 29 days.
    row("edate clamps", false, "EDATE", {n(jan31_2024), n(1)}, n(feb29_2024));
    row("edate leap back", false, "EDATE", {n(feb29_2024), n(-12)}, n(44985));
    row("edate truncates months", false, "EDATE", {n(jan15_2024), n(-1.9)}, n(45275));
    row("edate to 1900-02-29", false, "EDATE", {n(31), n(1)}, n(60));
    // 29 February 1900 moves to 29 March: 1 March is 61, so the 29th is 89.
    row("edate from 60", false, "EDATE", {n(60), n(1)}, n(89));
    row("edate before first", false, "EDATE", {n(1), n(-1)}, e(ErrorCode::Num));
    row("edate text", false, "EDATE", {t("x"), n(1)}, e(ErrorCode::Value));
    row("eomonth", false, "EOMONTH", {n(jan15_2024), n(1)}, n(feb29_2024));
    row("eomonth back", false, "EOMONTH", {n(jan15_2024), n(-1.5)}, n(45291));
    row("eomonth 1900 feb", false, "EOMONTH", {n(15), n(1)}, n(60));
    row("eomonth 1904 before", true, "EOMONTH", {n(0), n(-1)}, e(ErrorCode::Num));
    // 2023-05-20 to 2024-03-15, and a start late in a month.
    row("datedif y", false, "DATEDIF", {n(43890), n(45350), t("Y")}, n(3));
    row("datedif m", false, "DATEDIF", {n(45082), n(45366), t("m")}, n(9));
    row("datedif md", false, "DATEDIF", {n(45066), n(45366), t("MD")}, n(24));
    // The day difference is 1 - 31, and the 29 days of February 2024 are added because it is
    // negative. That still leaves -1, which is the expected result and not an error.
    row("datedif md overflow", false, "DATEDIF", {n(jan31_2024), n(45352), t("MD")}, n(-1));
    row("datedif ym", false, "DATEDIF", {n(45066), n(45366), t("YM")}, n(9));
    row("datedif yd", false, "DATEDIF", {n(45066), n(45366), t("YD")}, n(300));
    row("datedif reversed", false, "DATEDIF", {n(45352), n(45292), t("D")}, e(ErrorCode::Num));
    row("datedif unit", false, "DATEDIF", {n(45292), n(45352), t("X")}, e(ErrorCode::Num));
    row("days", false, "DAYS", {t("2024-3-1"), t("2024-2-1")}, n(29));
    // 31 March after a start on the 15th keeps its 31 in the US method: 2 * 30 + 31 - 15 = 76. The
    // European method below turns it into 30 and gives 75.
    row("days360 us", false, "DAYS360", {n(jan15_2024), n(45382)}, n(76));
    row("days360 february end", false, "DAYS360", {n(feb29_2024), n(45382)}, n(30));
    row("days360 european", false, "DAYS360", {n(jan15_2024), n(45382), Value::boolean(true)}, n(75));
    row("yearfrac 0", false, "YEARFRAC", {n(44957), n(44985)}, n(28.0 / 360));
    // Both dates end a February, so both count as day 30 and the span is exactly 360 days. In the
    // row above the start is 31 January, so 28 February stays day 28.
    row("yearfrac 0 february ends", false, "YEARFRAC", {n(feb29_2024), n(45716), n(0)}, n(1));
    // The span is under a year and contains 29 February 2024, so its 274 days are divided by 366.
    row("yearfrac 1 leap span", false, "YEARFRAC", {n(45078), n(45352), n(1)}, n(274.0 / 366));
    // Over several years the divisor is the mean length of the calendar years touched: 2022 to
    // 2025 have 1461 days, and 1461 / 4 is 365.25.
    row("yearfrac 1 years", false, "YEARFRAC", {n(44621), n(45838), n(1)}, n(1217 / 365.25));
    row("yearfrac 2", false, "YEARFRAC", {n(45292), n(45474), n(2)}, n(182.0 / 360));
    row("yearfrac 4", false, "YEARFRAC", {n(45016), n(45077), n(4)}, n(60.0 / 360));
    row("yearfrac reversed", false, "YEARFRAC", {n(45474), n(45292), n(3)}, n(182.0 / 365));
    row("yearfrac basis", false, "YEARFRAC", {n(45292), n(45474), n(5)}, e(ErrorCode::Num));
}

void DateFunctionsTest::scalar()
{
    QFETCH(bool, date1904);
    QFETCH(QString, function);
    QFETCH(Arguments, arguments);
    QFETCH(Value, expected);
    FakeContext context;
    context.in1904 = date1904;
    COMPARE_VALUE(context.call(function.toLatin1().constData(), arguments), expected);
}

// NETWORKDAYS and WORKDAY over January 2024 (23 weekdays) with holidays in cells: blanks passed over, a repeated
// or weekend holiday counted once or not at all, a text among them #VALUE!.
void DateFunctionsTest::holidays()
{
    FakeContext context;
    // Keys are row and column. Column 1 holds the 15th, the 16th, the 15th again and Saturday the
    // 6th, with rows 3 and 6 empty, so two working days are lost. The text sits in column 2, which
    // the wider area below takes in.
    context.cells = {{{1, 1}, n(jan15_2024)}, {{2, 1}, n(jan15_2024 + 1)}, {{4, 1}, n(jan15_2024)},
                     {{5, 1}, n(45297)}, {{1, 2}, t("x")}};
    const Value holidays = Value::reference(Area{nullptr, 1, 1, 6, 1});
    const Value withText = Value::reference(Area{nullptr, 1, 1, 6, 2});
    const Value jan1 = n(45292), jan31 = n(jan31_2024);
    COMPARE_VALUE(context.call("NETWORKDAYS", {jan1, jan31}), n(23));
    // A reversed span counts the same days with a minus sign: 23 weekdays less 2 holidays is -21.
    COMPARE_VALUE(context.call("NETWORKDAYS", {jan31, jan1, holidays}), n(-21));
    COMPARE_VALUE(context.call("NETWORKDAYS", {jan1, jan31, withText}), e(ErrorCode::Value));
    COMPARE_VALUE(context.call("NETWORKDAYS", {n(45297), n(45298)}), n(0));
    // Weekend 11 is Sunday alone, so 31 days lose four.
    COMPARE_VALUE(context.call("NETWORKDAYS.INTL", {jan1, jan31, n(11)}), n(27));
    COMPARE_VALUE(context.call("NETWORKDAYS.INTL", {jan1, jan31, t("0000011"), holidays}), n(21));
    // With no working day in the week a count is simply 0, but WORKDAY.INTL below gives #VALUE!
    // for the same mask, as it could never reach its target day.
    COMPARE_VALUE(context.call("NETWORKDAYS.INTL", {jan1, jan31, t("1111111")}), n(0));
    COMPARE_VALUE(context.call("NETWORKDAYS.INTL", {jan1, jan31, n(8)}), e(ErrorCode::Num));
    COMPARE_VALUE(context.call("NETWORKDAYS.INTL", {jan1, jan31, t("000001")}), e(ErrorCode::Value));
    // Friday 2024-01-12, one working day on past the weekend and the holidays of the 15th and 16th.
    COMPARE_VALUE(context.call("WORKDAY", {n(45303), n(1), holidays}), n(45308));
    // Zero days return the start unchanged, even though it is a Saturday.
    COMPARE_VALUE(context.call("WORKDAY", {n(45297), n(0)}), n(45297));
    COMPARE_VALUE(context.call("WORKDAY", {n(45297), n(-1)}), n(45296));
    COMPARE_VALUE(context.call("WORKDAY", {n(45303), n(1), withText}), e(ErrorCode::Value));
    // Weekend 7 is Friday and Saturday, so the next working day after Friday the 5th is Sunday the
    // 7th.
    COMPARE_VALUE(context.call("WORKDAY.INTL", {n(45296), n(1), n(7)}), n(45298));
    COMPARE_VALUE(context.call("WORKDAY.INTL", {n(45296), n(1), t("1111111")}), e(ErrorCode::Value));
    // The cells still hold serials of the 1900 system, so a holiday list used from here on would
    // need the same shift of 1462.
    context.in1904 = true;
    COMPARE_VALUE(context.call("NETWORKDAYS", {n(45292 - 1462), n(jan31_2024 - 1462)}), n(23));
}

void DateFunctionsTest::volatileToday()
{
    FakeContext context;
    for (const char *name : {"TODAY", "NOW"})
        QVERIFY(findFunction(QString::fromLatin1(name))->flags & FunctionEntry::Volatile);
    // Counting from 30 December 1899 makes up for the extra 29 February: 1 March 1900 comes out as
    // 61. The formula therefore matches the 1900 system from that day on, but not before it.
    const double today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    COMPARE_VALUE(context.call("TODAY", {}), n(today));
    const Value now = context.call("NOW", {});
    // NOW adds a fraction of a day to the date; the upper bound of two days also leaves room for
    // midnight passing since today was read.
    QVERIFY(now.asNumber() >= today && now.asNumber() < today + 2);
    context.in1904 = true;
    COMPARE_VALUE(context.call("TODAY", {}), n(today - 1462));
}

QTEST_GUILESS_MAIN(DateFunctionsTest)
#include "tst_functions_dates.moc"
