// The rules every function shares: texts read as numbers, comparison order, criteria and wildcards, serials.
#include "coerce.h"

#include <QtTest>

using namespace Formula;

// Needed for Value columns in the data tables below. fakecontext.h makes the same declaration, so
// including it here as well would define it twice.
Q_DECLARE_METATYPE(Formula::Value)

class FormulaCoerceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills a table, and its partner runs
    // once for each row.
    void textToNumber_data();
    void textToNumber();
    void compare_data();
    void compare();
    void criterion_data();
    void criterion();
    void wildcard_data();
    void wildcard();
    void serials();
    void errors();
};

void FormulaCoerceTest::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("number");
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("spaces exponent") << " 1.5e3 " << true << 1500.0;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("grouping") << "1,234.5" << true << 1234.5;
    // A comma counts only as a thousands separator with three digits after it, so "1,234.5" is a
    // number and "1,2" is not.
    QTest::newRow("bad grouping") << "1,2" << false << 0.0;
    QTest::newRow("percent") << "50%" << true << 0.5;
    QTest::newRow("dollar") << "$12" << true << 12.0;
    QTest::newRow("yen") << QString::fromUtf8("¥12") << true << 12.0;
    QTest::newRow("fullwidth yen") << QString::fromUtf8("￥12") << true << 12.0;
    // Parentheses mark a negative amount, as in bookkeeping.
    QTest::newRow("parentheses") << "(5)" << true << -5.0;
    // All the spellings of 5 March 2024 must give the same serial: 1 January 2024 is 45292, and 31
    // + 29 + 4 days later is 45356.
    QTest::newRow("iso date") << "2024-3-5" << true << 45356.0;
    QTest::newRow("slash date") << "2024/3/5" << true << 45356.0;
    QTest::newRow("us date") << "3/5/2024" << true << 45356.0;
    QTest::newRow("month name") << "5-Mar-2024" << true << 45356.0;
    QTest::newRow("month first") << "March 5, 2024" << true << 45356.0;
    QTest::newRow("cjk date") << QString::fromUtf8("2024年3月5日") << true << 45356.0;
    // Times are fractions of a day: 15:43 is 943 minutes of 1440, about 0.655. A date with a time
    // adds the two, so noon adds 0.5.
    QTest::newRow("time") << "15:43" << true << (15 * 60 + 43) / 1440.0;
    QTest::newRow("time pm") << "8:05:30 PM" << true << (20 * 3600 + 5 * 60 + 30) / 86400.0;
    QTest::newRow("date time") << "2024-3-5 12:00" << true << 45356.5;
    QTest::newRow("pre march 1900") << "1900-1-1" << true << 1.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("id") << "00123" << true << 123.0;
    // The date has to exist: February 2024 ends on the 29th.
    QTest::newRow("bad date") << "2024-2-30" << false << 0.0;
    QTest::newRow("two signs") << "--3" << false << 0.0;
}

void FormulaCoerceTest::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, number);
    double got = -999;
    // The namespace has to be written out, because inside the class the plain name finds the test
    // slot and hides the function.
    QCOMPARE(Formula::textToNumber(text, got), ok);
    // On failure only the returned flag is checked; the 0.0 in those rows is a filler.
    if (ok)
        QCOMPARE(got, number);
}

void FormulaCoerceTest::compare_data()
{
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("numbers") << Value::number(1) << Value::number(2) << -1;
    // The sum is 0.30000000000000004 in binary arithmetic, yet it has to count as equal to 0.3.
    QTest::newRow("close numbers equal") << Value::number(0.1 + 0.2) << Value::number(0.3) << 0;
    // Kinds order before contents: any number comes before a text, and a text before a logical,
    // whatever their values.
    QTest::newRow("number before text") << Value::number(1e9) << Value::text("a") << -1;
    QTest::newRow("text before logical") << Value::text("zzz") << Value::boolean(false) << -1;
    QTest::newRow("case ignored") << Value::text("ABC") << Value::text("abc") << 0;
    // Texts order as their lower-case forms: letters after the signs between "Z" and "a".
    QTest::newRow("letter after bracket") << Value::text("A") << Value::text("[") << 1;
    QTest::newRow("shorter first") << Value::text("AB") << Value::text("abc") << -1;
    // In lower case the second letters, b and c, already differ, so the accented third letter must
    // not affect the result.
    QTest::newRow("first difference decides") << Value::text("ab\u00e9") << Value::text("AC") << -1;
    QTest::newRow("case ignored beyond ASCII") << Value::text("\u00c41") << Value::text("\u00e41") << 0;
    // A blank takes on the kind of the other side and equals 0, the empty text and FALSE alike.
    // Equality is therefore not transitive, and sorting or indexing code cannot assume that it is.
    QTest::newRow("blank as zero") << Value() << Value::number(0) << 0;
    QTest::newRow("blank as empty text") << Value() << Value::text("") << 0;
    QTest::newRow("blank as false") << Value() << Value::boolean(false) << 0;
    QTest::newRow("blank below one") << Value() << Value::number(1) << -1;
}

void FormulaCoerceTest::compare()
{
    QFETCH(Value, a);
    QFETCH(Value, b);
    QFETCH(int, order);
    QCOMPARE(compareValues(a, b), order);
    // Swapping the sides must flip the sign, so each row checks both directions.
    QCOMPARE(compareValues(b, a), -order);
}

void FormulaCoerceTest::criterion_data()
{
    QTest::addColumn<Value>("criterion");
    QTest::addColumn<Value>("cell");
    QTest::addColumn<bool>("matches");
    QTest::newRow("number") << Value::number(5) << Value::number(5) << true;
    // A plain number also matches a text that reads as that number, but with an ordering sign, as
    // in ">4" against the text "5", text cells do not match.
    QTest::newRow("number text cell") << Value::number(5) << Value::text("5") << true;
    QTest::newRow("greater") << Value::text(">=5") << Value::number(5) << true;
    QTest::newRow("greater text cell") << Value::text(">4") << Value::text("5") << false;
    QTest::newRow("not equal blank") << Value::text("<>x") << Value() << true;
    QTest::newRow("not equal same") << Value::text("<>X") << Value::text("x") << false;
    // Case is ignored: the star takes "xx", b matches b, and the question mark takes Z. In the
    // next row nothing is left after b for the question mark, so it fails.
    QTest::newRow("wildcard") << Value::text("a*b?") << Value::text("AxxbZ") << true;
    QTest::newRow("wildcard miss") << Value::text("a*b?") << Value::text("axxb") << false;
    // A tilde makes the following wildcard an ordinary character, so only a real star matches.
    QTest::newRow("escaped star") << Value::text("~*") << Value::text("*") << true;
    QTest::newRow("escaped star literal") << Value::text("~*") << Value::text("a") << false;
    // Three criteria look alike but differ on empty cells. An empty criterion matches both a blank
    // and an empty text, "=" matches a blank but not an empty text, and "<>" matches an empty text
    // or 0 but not a blank.
    QTest::newRow("empty matches blank") << Value::text("") << Value() << true;
    QTest::newRow("empty misses text") << Value::text("") << Value::text("a") << false;
    QTest::newRow("not empty") << Value::text("<>") << Value::text("a") << true;
    QTest::newRow("not empty blank") << Value::text("<>") << Value() << false;
    QTest::newRow("not empty empty text") << Value::text("<>") << Value::text("") << true;
    QTest::newRow("not empty zero") << Value::text("<>") << Value::number(0) << true;
    QTest::newRow("equal sign blank") << Value::text("=") << Value() << true;
    QTest::newRow("equal sign empty text") << Value::text("=") << Value::text("") << false;
    QTest::newRow("equal sign zero") << Value::text("=") << Value::number(0) << false;
    QTest::newRow("empty empty text") << Value::text("") << Value::text("") << true;
    QTest::newRow("blank criterion empty text") << Value() << Value::text("") << true;
    QTest::newRow("less than nothing") << Value::text("<") << Value() << false;
    QTest::newRow("logical") << Value::boolean(true) << Value::boolean(true) << true;
    // The text "TRUE" is read as a logical, and a logical does not match the number 1.
    QTest::newRow("logical text") << Value::text("TRUE") << Value::number(1) << false;
    QTest::newRow("error") << Value::text("#N/A") << Value::error(ErrorCode::NA) << true;
    // The operand is read as a date first: 1 January 2024 is 45292, and 45356 is not below it.
    QTest::newRow("date text") << Value::text(">=2024-1-1") << Value::number(45356) << true;
    QTest::newRow("text less") << Value::text("<b") << Value::text("A") << true;
    QTest::newRow("number misses text") << Value::text("<5") << Value::text("a") << false;
}

void FormulaCoerceTest::criterion()
{
    QFETCH(Value, criterion);
    QFETCH(Value, cell);
    QFETCH(bool, matches);
    QCOMPARE(Criterion(criterion).matches(cell), matches);
}

void FormulaCoerceTest::wildcard_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star any") << "*" << "" << true;
    // One way to match is for the first star to take nothing, "ab" to match, and the second star
    // to take "xab" before "cd". The matcher must keep extending a star after a failed attempt.
    QTest::newRow("backtrack") << "*ab*cd" << "abxabcd" << true;
    QTest::newRow("question") << "??" << "a" << false;
    QTest::newRow("tilde question") << "a~?" << "a?" << true;
    QTest::newRow("tilde question literal") << "a~?" << "ab" << false;
    QTest::newRow("unicode case") << QString::fromUtf8("É*") << QString::fromUtf8("école") << true;
}

void FormulaCoerceTest::wildcard()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(wildcardMatch(pattern, text), matches);
}

void FormulaCoerceTest::serials()
{
    QDate date;
    bool leap = false;
    // Serial 60 is 29 February 1900, a day that worksheets count but the calendar lacks. It comes
    // back as 28 February with the flag set, and serial 59 gives the same date, so only the flag
    // tells the two apart.
    QVERIFY(serialToDate(60, false, date, &leap));
    QCOMPARE(date, QDate(1900, 2, 28));
    QVERIFY(leap);
    // The flag is still true from the call before, so this also checks that it gets cleared.
    QVERIFY(serialToDate(61, false, date, &leap));
    QCOMPARE(date, QDate(1900, 3, 1));
    QVERIFY(!leap);
    QVERIFY(serialToDate(59, false, date));
    QCOMPARE(date, QDate(1900, 2, 28));
    QVERIFY(serialToDate(0, true, date));
    QCOMPARE(date, QDate(1904, 1, 1));
    QCOMPARE(dateToSerial(QDate(2024, 3, 5), false), 45356.0);
    // The 1904 count starts 1462 days later, so the same day is 45356 - 1462 = 43894.
    QCOMPARE(dateToSerial(QDate(2024, 3, 5), true), 45356.0 - 1462);
    QVERIFY(!serialToDate(-1, false, date));
    double n = 0;
    QVERIFY(Formula::textToNumber("2024-3-5", n, true));
    QCOMPARE(n, 45356.0 - 1462);
}

void FormulaCoerceTest::errors()
{
    // Each error code must survive being written as text and read back.
    for (auto code : {ErrorCode::Null, ErrorCode::Div0, ErrorCode::Value, ErrorCode::Ref, ErrorCode::Name,
                      ErrorCode::Num, ErrorCode::NA, ErrorCode::GettingData, ErrorCode::Spill, ErrorCode::Calc}) {
        ErrorCode back;
        QVERIFY(errorFromText(errorText(code), back));
        QCOMPARE(back, code);
    }
    ErrorCode ignored;
    // Error names are matched with their case, unlike the logical names further down.
    QVERIFY(!errorFromText("#n/a", ignored));
    Value error;
    double number = 0;
    // A text that is no number gives #VALUE!, while an error passed in comes out unchanged, so the
    // first cause is kept.
    QVERIFY(!toNumber(Value::text("abc"), number, error));
    QCOMPARE(error, Value::error(ErrorCode::Value));
    QVERIFY(!toNumber(Value::error(ErrorCode::NA), number, error));
    QCOMPARE(error, Value::error(ErrorCode::NA));
    bool flag = false;
    QVERIFY(toBoolean(Value::text("tRue"), flag, error) && flag);
    QVERIFY(!toBoolean(Value::text("yes"), flag, error));
    QCOMPARE(toText(Value::boolean(true)), QStringLiteral("TRUE"));
    QCOMPARE(toText(Value::number(0.1 + 0.2)), QStringLiteral("0.3"));
    QCOMPARE(toText(Value::error(ErrorCode::Div0)), QStringLiteral("#DIV/0!"));
    // Dividing by zero in floating point gives infinity, which must not reach a cell as a number
    // and becomes #NUM!.
    QCOMPARE(numberOrError(1.0 / 0.0), Value::error(ErrorCode::Num));
}

// Runs the tests without creating an application object, as nothing here needs an event loop. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(FormulaCoerceTest)
#include "tst_formula_coerce.moc"
