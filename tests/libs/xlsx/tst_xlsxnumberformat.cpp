// Number format codes applied to values as the suites show them: digits, grouping and scaling, percentages,
// scientific notation, fractions, sections with colours and conditions, literal text and "@", dates and times in
// both date systems, and the built-in ids a Chinese system shows in its own way.
#include <xlsxformat.h>
#include <xlsxnumberformat.h>

#include <QtTest>

using Xlsx::NumberFormats::formatNumber;
using Xlsx::NumberFormats::formatText;
using Xlsx::NumberFormats::shownCode;

namespace {
const double may3 = 45415; // 2024-05-03 in the 1900 date system
// The 1904 system counts from a day 1,462 days later: 45415 - 1462 = 43953.
const double may3of1904 = 43953; // the same day in the 1904 system
const double second = 1.0 / 86400;
} // namespace

// Checks the number format functions against tables of expected texts. Most cases go straight from
// a code and a value to the shown text; the built-in ids first pass through shownCode, which turns
// a format into the code to apply. General has two forms here, the short one of a cell through
// formatNumber and the fifteen-digit one of formulas through generalText, and the latter is also
// compared with Qt's own conversion over many generated numbers. The tests share only constants
// and can run in any order.
class TestXlsxNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
    void builtInCodes_data();
    void builtInCodes();
    void generalTextRoundsToFifteenDigits();
    void generalTextWritesTheSuitesExponent_data();
    void generalTextWritesTheSuitesExponent();
};

void TestXlsxNumberFormat::numbers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("color"); // empty: the code names none

    // Puts the seldom used colour and date system last so that they can be left out. The stream
    // below must keep the order in which the columns were added, with date1904 before the shown
    // text.
    auto row = [](const char *name, const QString &code, double value, const QString &shown,
                  const QString &color = QString(), bool date1904 = false) {
        QTest::newRow(name) << code << value << date1904 << shown << color;
    };

    // General and plain digits.
    row("general", "General", 1234.5, "1234.5");
    // The sum is 0.30000000000000004 as a double; rounding to fifteen digits hides the tail.
    row("general 15 digits", "General", 0.1 + 0.2, "0.3");
    row("general negative integer", "General", -42, "-42");
    // The Chinese name of General has to be recognised as a whole, with the quoted unit still
    // following it.
    row("general in Chinese", QStringLiteral("G/通用格式\"元\""), 12, QStringLiteral("12元"));
    row("0 rounds half up", "0", 2.5, "3");
    // Halves go away from zero on both sides, not to the even neighbour, which would give -2.
    row("0 negative", "0", -2.5, "-3");
    row("0 small negative keeps its sign", "0", -0.2, "-0");
    // The double nearest to 1.005 lies just below it, so rounding its binary value would give
    // 1.00. The expected text needs rounding on the decimal digits.
    row("0.00 decimal rounding", "0.00", 1.005, "1.01");
    row("0.00 zero", "0.00", 0, "0.00");
    row("00000 pads", "00000", 123, "00123");
    row("# shows no zero", "#", 0, "");
    row("#.## keeps its point", "#.##", 1, "1.");
    // A "?" without a digit leaves a space, where "0" would write a zero and "#" nothing.
    row("0.0? pads with a space", "0.0?", 1.5, "1.5 ");
    // Integer digits show even when the code has no place for them.
    row("no integer room", ".00", 12.5, "12.50");
    // Digits fill the places from the right, across the hyphen: 1234 goes to the last four, 555 to
    // the first three.
    row("digits around a literal", "000-0000", 5551234, "555-1234");
    // Larger than a 64-bit integer can hold, so a conversion through one would lose the number.
    row("large number", "0", 1e20, "100000000000000000000");

    // General in a cell shows at most eleven positions besides the sign, switching to "E+" notation beyond them
    // and below 1E-4; as text in a formula (generalText) it keeps fifteen digits.
    row("general ID number", "General", 110101199003071234.0, "1.10101E+17");
    // Twelve digits are one too many, while the eleven of the next case still fit.
    row("general twelve digits", "General", 110000000000.0, "1.1E+11");
    row("general eleven digits", "General", 12345678901.0, "12345678901");
    // The point takes a position: four digits, the point and six decimals make 1234.567890, and
    // the last zero is dropped.
    row("general decimals cut to eleven places", "General", 1234.56789012345, "1234.56789");
    row("general small fraction", "General", 0.123456789012, "0.123456789");
    row("general small", "General", 0.000012345, "1.2345E-05");
    row("general ten thousandth", "General", 0.0001, "0.0001");
    row("general tiny", "General", 1e-10, "1E-10");
    row("general huge", "General", 1e100, "1E+100");
    // A three-digit exponent costs the mantissa a digit: "1.2346E+100" is eleven characters, as
    // "1.23457E+11" is.
    row("general huge mantissa", "General", 1.23456789e100, "1.2346E+100");
    // The eleven integer digits leave no room for the decimal, and rounding it away carries to
    // twelve digits. The form must therefore be chosen after rounding.
    row("general rounds into scientific", "General", 99999999999.9, "1E+11");
    row("general negative scientific", "General", -110000000000.0, "-1.1E+11");
    row("general in a coloured section", "[Red]General", 123456789012.0, "1.23457E+11", "#ff0000");

    // Grouping and scaling.
    row("#,##0", "#,##0", 1234567.891, "1,234,568");
    // The carry adds a digit, so separators have to be placed after rounding.
    row("#,##0 carries", "#,##0", 999.5, "1,000");
    row("#,##0.00", "#,##0.00", 1234.5, "1,234.50");
    row("#,##0.00 negative", "#,##0.00", -1234.5, "-1,234.50");
    row("#,##0.00 small", "#,##0.00", 0.5, "0.50");
    // A comma behind the last digit place divides by 1,000: 1234.567 rounds to 1,235. Two of them,
    // as in the next case, divide by a million.
    row("thousands scaled", "#,##0,", 1234567, "1,235");
    row("millions scaled", "0.0,,\"M\"", 1234567, "1.2M");

    // Percentages and scientific notation.
    row("0%", "0%", 0.15, "15%");
    row("0.00%", "0.00%", 0.1234, "12.34%");
    row("0% negative", "0%", -0.5, "-50%");
    row("0.00E+00", "0.00E+00", 12345, "1.23E+04");
    row("0.00E+00 small", "0.00E+00", 0.00012345, "1.23E-04");
    row("0.00E+00 zero", "0.00E+00", 0, "0.00E+00");
    row("0.00E+00 negative", "0.00E+00", -12345, "-1.23E+04");
    // 9.999 rounds to 10.00 at two decimals, so the mantissa goes back to 1.00 and the exponent
    // rises from 5 to 6.
    row("0.00E+00 rounds into the next power", "0.00E+00", 999900, "1.00E+06");
    row("0.00E-00 shows no plus", "0.00E-00", 12345, "1.23E04");
    // Three integer places keep the exponent a multiple of three: 12345 is 12.345 times 10^3, not
    // 1.2345 times 10^4.
    row("engineering", "##0.0E+0", 12345, "12.3E+3");
    row("engineering millions", "##0.0E+0", 1234567, "1.2E+6");

    // Fractions.
    row("fraction with whole", "# ?/?", 1.5, "1 1/2");
    // "#" shows nothing for a whole part of zero, but the space after it stays.
    row("fraction below one", "# ?/?", 0.75, " 3/4");
    row("fraction two digits", "# ?\?/??", 3.14159, "3 14/99");
    row("improper fraction", "?/?", 1.5, "3/2");
    row("fixed denominator", "# ?/4", 1.25, "1 1/4");
    // Without a fraction, "?/?" still takes its three characters as spaces after the literal one,
    // so whole numbers line up with fractions.
    row("fraction of a whole number keeps its room", "# ?/?", 3, "3    ");
    row("fraction of a huge number", "# ?/?", 1e20, "100000000000000000000    ");
    row("improper fraction of a huge number", "?/?", 1e20, "100000000000000000000/1");
    // The numerator is padded on its left and the denominator on its right, which keeps the
    // slashes in line.
    row("fraction padded both sides", "# ?\?/??", 1.0 + 1.0 / 3, "1  1/3 ");
    row("fraction between literal texts", "\"|\"# ?/?\"|\"", 1.25, "|1 1/4|");
    row("whole number between literal texts", "\"|\"# ?/?\"|\"", 3, "|3    |");
    row("fraction with a unit", "# ?/? \"kg\"", 2.5, "2 1/2 kg");
    row("negative fraction", "# ?/?", -1.5, "-1 1/2");

    // Literal text.
    row("quoted currency", "\"¥\"#,##0.00", 1234.5, QStringLiteral("¥1,234.50"));
    row("quoted suffix", QStringLiteral("0.00\"元\""), 3, QStringLiteral("3.00元"));
    row("unquoted CJK suffix", QStringLiteral("0.00元"), 3, QStringLiteral("3.00元"));
    row("escaped character", "\\$0", 5, "$5");
    row("minus before the literal", "$#,##0", -5, "-$5");
    // "_)" leaves room as wide as a parenthesis, shown in plain text as one space.
    row("room for a parenthesis", "0_);(0)", 5, "5 ");
    // Only the symbol before the hyphen is shown; the rest of the tag names a locale.
    row("currency from a locale tag", "[$€-407]#,##0.00", 3, "€3.00");
    row("fill left out", "* #,##0", 1234, "1,234");

    // Sections.
    row("negative section", "#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)");
    // The negative case above uses the second section, where the parentheses stand for the sign
    // and no minus is added.
    row("positive of two sections", "#,##0.00;(#,##0.00)", 1234.5, "1,234.50");
    // With two sections zero belongs to the first; it takes a third one to treat it apart.
    row("zero of two sections", "0;(0)", 0, "0");
    row("zero section", "0;-0;\"zero\"", 0, "zero");
    row("empty zero section", "0;-0;;@", 0, "");
    row("hidden", ";;;", 5, "");
    // The minus comes from the section's own text and must not be doubled by the value's sign.
    row("red negative", "0.00;[Red]-0.00", -1, "-1.00", "#ff0000");
    row("built-in 38 negative", "#,##0 ;[Red](#,##0)", -5, "(5)", "#ff0000");
    row("built-in 38 positive", "#,##0 ;[Red](#,##0)", 5, "5 ");
    row("escaped minus in red", "#,##0.00_ ;[Red]\\-#,##0.00\\ ", -3, "-3.00 ", "#ff0000");
    row("palette colour", "[Color10]0", 7, "7", "#008000");
    row("text section ignored by numbers", "0.00;@", 5, "5.00");
    // With no section for numbers, the value shows as General would.
    row("only a text section", "@", 5, "5");

    // Conditions.
    row("condition met", "[>=100]\"big\";\"small\"", 150, "big");
    // A value that fails the condition falls to the next section, which has none of its own.
    row("condition not met", "[>=100]\"big\";\"small\"", 5, "small");
    row("grams", "[<1000]0\" g\";0.0,\" kg\"", 500, "500 g");
    row("kilograms", "[<1000]0\" g\";0.0,\" kg\"", 2500, "2.5 kg");
    row("coloured conditions, first", "[Blue][<=100]0;[Red][>100]0", 50, "50", "#0000ff");
    row("coloured conditions, second", "[Blue][<=100]0;[Red][>100]0", 150, "150", "#ff0000");
    row("equal conditions", "[=1]\"one\";[=2]\"two\";\"many\"", 2, "two");
    row("else section", "[=1]\"one\";[=2]\"two\";\"many\"", 3, "many");
    row("three conditions, first", "[>10]\"big\";[<0]\"neg\";\"small\"", 15, "big");
    row("three conditions, else", "[>10]\"big\";[<0]\"neg\";\"small\"", 5, "small");
    // The condition tests the value before scaling: 12345 meets 1,000 first, then the comma makes
    // it 12.345.
    row("conditions with digits", "[>=1000]#,##0.0,\"K\";0", 12345, "12.3K");
    row("conditions with digits, else", "[>=1000]#,##0.0,\"K\";0", 999, "999");

    // Dates in the 1900 system, with its day 0 and its 29 February 1900.
    row("yyyy-mm-dd", "yyyy-mm-dd", may3, "2024-05-03");
    row("yyyy/m/d", "yyyy/m/d", may3, "2024/5/3");
    row("yy", "yy", may3, "24");
    row("d-mmm-yy", "d-mmm-yy", may3, "3-May-24");
    row("names", "dddd, mmmm d, yyyy", may3, "Friday, May 3, 2024");
    row("short names", "ddd mmm", may3, "Fri May");
    row("month initial", "mmmmm", may3, "M");
    row("Chinese weekday", QStringLiteral("yyyy\"年\"m\"月\"d\"日\" aaaa"), may3,
        QStringLiteral("2024年5月3日 星期五"));
    row("Chinese weekday short", "aaa", may3, QStringLiteral("五"));
    // Serial 0 has no calendar day, so the day shows as 00.
    row("day 0", "yyyy-mm-dd", 0, "1900-01-00");
    row("first day", "yyyy-mm-dd", 1, "1900-01-01");
    // The real 1 January 1900 was a Monday. The system counts a 29 February that never was, which
    // shifts the weekdays before March 1900 by one.
    row("first day's weekday", "dddd", 1, "Sunday");
    row("28 February 1900", "yyyy-mm-dd", 59, "1900-02-28");
    row("29 February 1900", "yyyy-mm-dd", 60, "1900-02-29");
    row("1 March 1900", "yyyy-mm-dd", 61, "1900-03-01");
    row("negative date", "yyyy-mm-dd", -1, "########");
    // 2958465 is 31 December 9999. Serials outside the range show hashes, as negative ones do.
    row("past the last day", "yyyy-mm-dd", 2958466, "########");
    row("date and time", "yyyy-mm-dd hh:mm:ss", may3 + 0.75, "2024-05-03 18:00:00");

    // The 1904 system.
    row("1904 date", "yyyy-mm-dd", may3of1904, "2024-05-03", QString(), true);
    row("1904 first day", "yyyy-mm-dd dddd", 0, "1904-01-01 Friday", QString(), true);

    // Times.
    row("h:mm:ss", "h:mm:ss", 0.5 + 5 * second, "12:00:05");
    row("hh:mm", "hh:mm", 0.25, "06:00");
    row("rounded to the second", "h:mm:ss", 0.5 + 0.6 * second, "12:00:01");
    // Compare the case above, where 0.6 seconds round up: when the code shows no seconds, 59.4 of
    // them are dropped and not carried into the minute.
    row("minutes not rounded up", "h:mm", 0.5 + 59.4 * second, "12:00");
    row("AM/PM afternoon", "h:mm AM/PM", 0.75, "6:00 PM");
    row("AM/PM midnight", "h:mm AM/PM", 0, "12:00 AM");
    row("a/p", "h:mm:ss a/p", 0.25, "6:00:00 a");
    row("Chinese AM/PM", QStringLiteral("上午/下午h\"时\"mm\"分\""), 0.75, QStringLiteral("下午6时00分"));
    // Brackets count the whole time instead of the hour of the day: 1.5 days are 36 hours, where
    // "h" would show 12.
    row("elapsed hours", "[h]:mm:ss", 1.5, "36:00:00");
    row("elapsed minutes", "[mm]:ss", 0.5 / 24, "30:00");
    row("elapsed hours with text", "[h]\" hours\"", 1.5, "36 hours");
    row("elapsed hours and minutes with text", "[h]:mm\" h\"", 1.5 + 1.0 / 1440, "36:01 h");
    row("elapsed hours in Chinese", QStringLiteral("[h]\"小时\"mm\"分\""), 4.25, QStringLiteral("102小时00分"));
    row("elapsed minutes with text", "[m]\" min\"", 2.0 / 24, "120 min");
    row("elapsed seconds with text", "[s]\" s\"", 1.0 / 1440, "60 s");
    // 61.5 seconds carry into one minute and 1.5 seconds; the digit after the point is a fraction
    // of the second.
    row("tenths of a second", "mm:ss.0", 61.5 * second, "01:01.5");
    // "mm" is the month beside the day and the minutes after the hours, both within one code.
    row("month beside minutes", "mm/dd hh:mm", may3 + 10.0 / 1440, "05/03 00:10");
}

void TestXlsxNumberFormat::numbers()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(bool, date1904);
    QFETCH(QString, shown);
    QFETCH(QString, color);
    const Xlsx::ShownValue result = formatNumber(value, code, date1904);
    QCOMPARE(result.text, shown);
    // An invalid colour is compared as empty text, so a colour the code doesn't ask for fails the
    // case too.
    QCOMPARE(result.color.isValid() ? result.color.name() : QString(), color);
}

void TestXlsxNumberFormat::texts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text format") << "@" << "00123" << "00123";
    QTest::newRow("general") << "General" << "abc" << "abc";
    QTest::newRow("number code") << "0.00" << "abc" << "abc";
    // Text takes the fourth section, and "@" is replaced by it. In the next case the section has
    // no "@", so its literal stands in place of the text.
    QTest::newRow("text section") << "0;-0;0;\"<\"@\">\"" << "abc" << "<abc>";
    QTest::newRow("text section without @") << "0;-0;0;\"text\"" << "abc" << "text";
    QTest::newRow("prefix") << QStringLiteral("\"名称：\"@") << "x" << QStringLiteral("名称：x");
    // A text section may also come second: its "@" marks it, not its position.
    QTest::newRow("last of two") << "0.00;@\"!\"" << "t" << "t!";
}

void TestXlsxNumberFormat::texts()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(formatText(text, code).text, shown);
}

void TestXlsxNumberFormat::builtInCodes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("14 short date") << 14 << may3 << "2024/5/3";
    QTest::newRow("22 date and time") << 22 << may3 + 0.5 << "2024/5/3 12:00";
    QTest::newRow("31 long date") << 31 << may3 << QStringLiteral("2024年5月3日");
    QTest::newRow("57 year and month") << 57 << may3 << QStringLiteral("2024年5月");
    QTest::newRow("58 month and day") << 58 << may3 << QStringLiteral("5月3日");
    QTest::newRow("32 hours") << 32 << 0.375 << QStringLiteral("9时00分");
    QTest::newRow("35 afternoon") << 35 << 0.75 << QStringLiteral("下午6时00分00秒");
    QTest::newRow("4 #,##0.00") << 4 << 1234.5 << "1,234.50";
    QTest::newRow("9 percent") << 9 << 0.15 << "15%";
    QTest::newRow("11 scientific") << 11 << 12345.0 << "1.23E+04";
    // The minus follows the currency sign here, unlike "$#,##0" above, which gives -$5.
    QTest::newRow("7 yuan") << 7 << -3.5 << QStringLiteral("¥-3.50");
    QTest::newRow("0 general") << 0 << 0.5 << "0.5";
}

void TestXlsxNumberFormat::builtInCodes()
{
    QFETCH(int, id);
    QFETCH(double, value);
    QFETCH(QString, shown);
    Xlsx::Format format;
    format.setNumberFormatIndex(id);
    QCOMPARE(formatNumber(value, shownCode(format)).text, shown);
    // The id counts, not the code a reader gives it: "mm-dd-yy" is the short date of the system.
    if (id == 14) {
        Xlsx::Format typed;
        typed.setNumberFormat(QStringLiteral("mm-dd-yy"));
        QCOMPARE(shownCode(typed), QStringLiteral("yyyy/m/d"));
    }
    // A format with nothing set falls back to General.
    QCOMPARE(shownCode(Xlsx::Format()), QStringLiteral("General"));
}


// The general text is the number rounded to 15 significant digits without trailing zeros: short decimals take a
// path of their own, which must give the very text of the full conversion, also next to the edges where rounding,
// leading zeros or the scientific form come in.
void TestXlsxNumberFormat::generalTextRoundsToFifteenDigits()
{
    // Qt's "G" conversion drops trailing zeros and changes to the exponent form at the same
    // bounds, so it can serve as the yardstick.
    const auto reference = [](double v) { return QString::number(v, 'G', 15); };
    // Picked around the edges: 0.00009 falls below the bound for plain decimals, 999999999999999.9
    // rounds up to 1E+15, and 5e-324 is the smallest positive double.
    const QList<double> values = {0.1, 0.05, -0.05, 0.0001, 0.00015, 0.00009, 1e-5, 123.45, -123.45, 0.1 + 0.2,
                                  1.005, 2.675, 99999999999999.9, 12345678901234.5, 999999999999999.9, 1e15 + 0.5,
                                  3.0000000000000004, 2.9999999999999996, 0.30000000000000004, 1234567.891,
                                  4.35, 0.000123456789, 1.23456789012345678, 100.10, 5e-324, -0.7};
    for (const double v : values)
        QCOMPARE(Xlsx::NumberFormats::generalText(v), reference(v));
    // Decimals of one to nine places over many magnitudes, and their neighbours one binary place away.
    quint64 seed = 12345;
    // A linear congruential generator with a fixed start, so a failure comes back on every run.
    // Unsigned overflow wraps by definition, and the shift drops the low bits, which repeat
    // soonest.
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 11;
    };
    for (int i = 0; i < 200000; ++i) {
        const int places = int(next() % 10);
        // Up to fifteen digits divided by 1 to 10^15, which spreads the values from whole numbers
        // of that length down to tiny fractions.
        const double whole = double(next() % 1000000000000000ULL) / std::pow(10.0, double(next() % 16));
        double v = std::round(whole * std::pow(10.0, places)) / std::pow(10.0, places);
        // One in three stays the rounded decimal, one moves to the next double above, and one to
        // the next nearer zero with its sign turned. The neighbours look like short decimals but
        // aren't, so the short path must not cut corners on them.
        if (i % 3 == 1)
            v = std::nextafter(v, 1e300);
        else if (i % 3 == 2)
            v = -std::nextafter(v, 0.0);
        if (v == 0)
            continue; // -0 has a text of its own ("0"), not the conversion's
        const QString shown = Xlsx::NumberFormats::generalText(v);
        // Seventeen digits in the message identify the double exactly, so the failing value can be
        // entered again.
        if (shown != reference(v))
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(v, 0, 'g', 17).arg(shown, reference(v))));
    }
}

// Numbers turned into text in formulas ("&", CONCAT) keep fifteen digits and write the exponent as the suites do.
void TestXlsxNumberFormat::generalTextWritesTheSuitesExponent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1E+20") << 1e20 << "1E+20";
    // Sixteen digits are one too many: the last 2 is rounded off and the exponent form begins.
    QTest::newRow("2^53") << 9007199254740992.0 << "9.00719925474099E+15";
    // The same number in a cell shows only 1.10101E+17, as numbers_data expects.
    QTest::newRow("ID number") << 110101199003071234.0 << "1.10101199003071E+17";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    // Together with the case above this fixes the bound: fifteen digits stay plain, the sixteenth
    // brings the exponent.
    QTest::newRow("1E+15") << 1e15 << "1E+15";
    QTest::newRow("small") << 0.000012345 << "1.2345E-05";
    QTest::newRow("ten thousandth") << 0.0001 << "0.0001";
    QTest::newRow("negative tiny") << -1e-300 << "-1E-300";
}

void TestXlsxNumberFormat::generalTextWritesTheSuitesExponent()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Xlsx::NumberFormats::generalText(value), text);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestXlsxNumberFormat)
#include "tst_xlsxnumberformat.moc"
