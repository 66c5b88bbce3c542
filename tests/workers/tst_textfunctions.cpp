// Column letters, name cleaning, unique names, display text of values and the character tests.
#include "workers/TextFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtTest>

#include <cmath>

// Checks the text helpers of the workers with fixed inputs and results: column letters, names for
// files and sheets, display text of values, blanks, comparison text, and numbers read from and
// written to text. Qt Test calls the private slots in order; a slot ending in _data fills a table
// first, and the slot of the same name then runs once per row, fetching the columns by name and
// type. The class has no fields, so no case depends on another. Some helpers return their result,
// while others change the string or list they are given, and there the test compares the argument
// after the call.
class TestTextFunctions : public QObject
{
    Q_OBJECT

private slots:
    void columnLetters_data()
    {
        // Letters count in base 26 without a zero, so each width ends at Z: 702 = 26 * 26 + 26 is
        // ZZ and 703 starts three letters. The last row is 24 * 676 + 6 * 26 + 4 = 16384, XFD. The
        // rows sit on both sides of each change of width.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        QTest::newRow("1") << 1 << "A";
        QTest::newRow("26") << 26 << "Z";
        QTest::newRow("27") << 27 << "AA";
        QTest::newRow("52") << 52 << "AZ";
        QTest::newRow("53") << 53 << "BA";
        QTest::newRow("702") << 702 << "ZZ";
        QTest::newRow("703") << 703 << "AAA";
        QTest::newRow("16384") << 16384 << "XFD";
    }
    void columnLetters()
    {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(columnToLetters(column), letters);
        // The way back must give the same number, and lower-case letters must read like capitals.
        QCOMPARE(lettersToColumn(letters), column);
        QCOMPARE(lettersToColumn(letters.toLower()), column);
    }

    void lettersToColumnOddInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        // Plain digits are taken as the column number itself, so a user may type either form; -1
        // stands for text that is neither.
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("mixed case") << "aB" << 28;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("negative") << "-5" << -1;
        // Letters followed by digits are refused as a whole; the letter part is not picked out.
        QTest::newRow("cell") << "A1" << -1;
        QTest::newRow("dash") << "A-B" << -1;
        QTest::newRow("umlaut") << "Ä" << -1;
        // Ten letters exceed the range of int, so the result must be -1 and not a wrapped number.
        QTest::newRow("overflow") << "ZZZZZZZZZZ" << -1;
    }
    void lettersToColumnOddInput()
    {
        QFETCH(QString, text);
        // QTEST compares with the value the current row holds in the named column, so that column
        // needs no QFETCH.
        QTEST(lettersToColumn(text), "column");
    }

    void columnToLettersBelowOne()
    {
        // QString compares a null and an empty string as equal, so either one passes here.
        QCOMPARE(columnToLetters(0), QString());
        QCOMPARE(columnToLetters(-3), QString());
    }

    void validNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("cleaned");
        // The type picks the rules: 1 is a file name, 2 a sheet name. The slash turns into a
        // blank, while the colon and the question mark vanish.
        QTest::newRow("file: separators and reserved") << "a/b:c?.xlsx" << 1 << "a bc.xlsx";
        QTest::newRow("sheet: separators and reserved") << "a/b:c?.xlsx" << 2 << "a bc.xlsx";
        QTest::newRow("file: empty") << "" << 1 << "工作簿";
        QTest::newRow("sheet: empty") << "" << 2 << "工作表";
        // The fallback name also applies when cleaning leaves nothing, not only when the input was
        // empty.
        QTest::newRow("file: only question marks") << "???" << 1 << "工作簿";
        QTest::newRow("sheet: only question marks") << "？?" << 2 << "工作表";
        QTest::newRow("sheet: brackets and full-width colon") << "[Sheet]：1" << 2 << "Sheet1";
        // The tab, line breaks, no-break space, soft hyphen, line separator and replacement
        // character vanish without leaving a blank. The ordinary blank before d stays, and those
        // at both ends go.
        QTest::newRow("invisible characters and blanks")
            << QString::fromUtf8("  a\tb\\c\r\n d\u00A0e\u00ADf\u2028g\uFFFD ") << 3 << "abc defg";
        QTest::newRow("file: quotes and pipes") << "x<y>|\"z'*" << 1 << "xyz";
        QTest::newRow("sheet keeps what files drop") << "x<y>|\"z" << 2 << "x<y>|\"z";
        QTest::newRow("file: dot-dot names the parent") << ".." << 1 << "工作簿";
        // Once the slash is a blank, the rest no longer equals dot-dot and is kept, unlike the row
        // before.
        QTest::newRow("file: slash dot-dot") << "../.." << 1 << ".. ..";
        QTest::newRow("sheet: cut to 31") << QString(40, QLatin1Char('s')) << 2 << QString(31, QLatin1Char('s'));
        QTest::newRow("file: cut to 230") << QString(300, QLatin1Char('f')) << 1 << QString(230, QLatin1Char('f'));
        // Linux allows 255 bytes per name: 230 Chinese characters would be 690.
        QTest::newRow("file: cut by UTF-8 bytes") << QString(100, QChar(0x8868)) << 1 << QString(76, QChar(0x8868));
        // Names clean already come back as they are; one blank too many, a blank at an end or a byte too many not.
        QTest::newRow("file: clean name kept") << QString::fromUtf8("部门 1.2(副本)") << 1
                                               << QString::fromUtf8("部门 1.2(副本)");
        QTest::newRow("file: blanks collapsed") << " a  b " << 1 << "a b";
        // The literal is split in two because a hex escape takes all hex digits that follow, and b
        // is one of them.
        QTest::newRow("file: control character kept") << QStringLiteral("a\x01" "b") << 1 << QStringLiteral("a\x01" "b");
        QTest::newRow("file: 76 Chinese kept") << QString(76, QChar(0x8868)) << 1 << QString(76, QChar(0x8868));
        // Each of these characters takes three bytes in UTF-8: 76 make 228 and fit the limit of
        // 230, 77 make 231 and lose one.
        QTest::newRow("file: 77 Chinese cut") << QString(77, QChar(0x8868)) << 1 << QString(76, QChar(0x8868));
        QTest::newRow("file: 230 kept") << QString(230, QLatin1Char('f')) << 1 << QString(230, QLatin1Char('f'));
        // Here the character count is exactly 230, so only the byte count can trigger the cut: 228
        // + 2 * 2 = 232, and dropping one letter gives 230.
        QTest::newRow("file: 228 and two-byte letters cut by bytes")
            << QString(228, QLatin1Char('f')) + QString(2, QChar(0x00E9)) << 1
            << QString(228, QLatin1Char('f')) + QChar(0x00E9);
        QTest::newRow("file: pair kept") << QString::fromUtf8("a😀") << 1 << QString::fromUtf8("a😀");
        QTest::newRow("file: dot kept in a name") << ".x" << 1 << ".x";
        QTest::newRow("file: a lone dot names the folder") << "." << 1 << "工作簿";
        // The emoji takes two UTF-16 units, so the name has 32. A plain cut at 31 would keep the
        // first half of the pair, so the whole pair goes and 30 remain.
        QTest::newRow("sheet: no half surrogate pair")
            << QString(30, QLatin1Char('s')) + QString::fromUtf8("😀") << 2 << QString(30, QLatin1Char('s'));
    }
    void validNames()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QTEST(validName(name, type), "cleaned");
    }

    void uniqueNames()
    {
        QStringList used;
        QCOMPARE(uniqueName("a", used), QStringLiteral("a"));
        QCOMPARE(uniqueName("a", used), QStringLiteral("a-1"));
        // Names are compared without case but returned in the case asked for: A meets a, A-1 meets
        // a-1, so A-2 is the first free one.
        QCOMPARE(uniqueName("A", used), QStringLiteral("A-2"));
        // Each call adds the name it returns to the list, which is what makes the next call avoid
        // it.
        QCOMPARE(used, QStringList({"a", "a-1", "A-2"}));

        QStringList sheets{"sheet", "SHEET-1"};
        QCOMPARE(uniqueName("Sheet", sheets), QStringLiteral("Sheet-2"));
        QCOMPARE(sheets.last(), QStringLiteral("Sheet-2"));

        // Sheet names stay within 31 characters: the stem gives way to the number, never half a surrogate pair.
        const QString full(31, QLatin1Char('L'));
        QStringList longNames{full};
        // The suffix takes two of the 31 characters, so the stem is cut to 29.
        QCOMPARE(uniqueName(full, longNames), QString(29, QLatin1Char('L')) + "-1");
        QStringList wide{QString(28, QLatin1Char('x')) + QStringLiteral("😀")};
        // The stem may keep 29 units, but the 29th is the first half of the emoji, so it shrinks
        // to 28 and the result has 30.
        QCOMPARE(uniqueName(wide.first(), wide), QString(28, QLatin1Char('x')) + "-1");
    }

    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid") << QVariant() << "";
        QTest::newRow("bool") << QVariant(true) << "true";
        QTest::newRow("string list") << QVariant(QStringList{"a", "b"}) << "a;b";
        QTest::newRow("date") << QVariant(QDate(2023, 5, 1)) << "2023-05-01";
        // Only a time just short of the next second moves up; the next row shows that .600 is cut,
        // not rounded to the nearest second.
        QTest::newRow("time rounds up from .999") << QVariant(QTime(8, 29, 59, 999)) << "08:30:00";
        QTest::newRow("time keeps .600") << QVariant(QTime(8, 29, 59, 600)) << "08:29:59";
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2023, 5, 1), QTime(0, 0))) << "2023-05-01";
        // On this date the date part is left out and the value reads as a time alone, while
        // midnight on another date reads as a date alone.
        QTest::newRow("time on 1900-01-01") << QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30))) << "08:30:00";
        // Rounding up carries into the next day. The time part stays, although the rounded value
        // is itself a midnight.
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2023, 5, 1), QTime(23, 59, 59, 999)))
                                   << "2023-05-02 00:00:00";
        // The double is written with all the digits needed to read it back exactly;
        // numberToDigits, tested below, rounds such noise away.
        QTest::newRow("double") << QVariant(0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("whole double") << QVariant(3.0) << "3";
        QTest::newRow("integer") << QVariant(qint64(12345678901)) << "12345678901";
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << "x";
    }
    void displayText()
    {
        QFETCH(QVariant, value);
        QTEST(variantToText(value), "text");
    }

    void blanks_data()
    {
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<bool>("newlines");
        QTest::addColumn<QString>("result");
        const QString all = QString::fromUtf8("a b\u00A0c\td\re\nf");
        // Blank, no-break space and tab count as spaces; carriage return and line feed belong to
        // the other switch.
        QTest::newRow("spaces") << true << false << QString::fromUtf8("abcd\re\nf");
        QTest::newRow("newlines") << false << true << QString::fromUtf8("a b\u00A0c\tdef");
        QTest::newRow("both") << true << true << "abcdef";
        QTest::newRow("neither") << false << false << all;
    }
    void blanks()
    {
        QFETCH(bool, spaces);
        QFETCH(bool, newlines);
        // Must be the same string as in the data slot, since the row with both switches off
        // expects it back unchanged.
        QString text = QString::fromUtf8("a b\u00A0c\td\re\nf");
        removeBlank(text, spaces, newlines);
        QTEST(text, "result");
    }

    void characterTests()
    {
        QVERIFY(hasDigit("ab3"));
        QVERIFY(!hasDigit(QString::fromUtf8("ab٣"))); // Arabic-Indic digits are not digits here
        QVERIFY(hasChinese(QString::fromUtf8("x表")));
        // A full-width Latin letter and the ideographic full stop do not count as Chinese.
        QVERIFY(!hasChinese(QString::fromUtf8("ｘ。")));
        QVERIFY(isAllDigits("0123"));
        // In a regular expression, $ also matches before a final line feed, so a check built on it
        // could let this text through.
        QVERIFY(!isAllDigits("12\n"));
        QVERIFY(isAllLetters("AbC"));
        QVERIFY(!isAllLetters("A1"));
        QVERIFY(isAllAlnum("A1b2"));
        QVERIFY(!isAllAlnum("A 1"));
        // Null and empty strings must both give false, also for the tests on all characters, which
        // a plain loop would answer with true.
        for (const QString &empty : {QString(), QString("")})
            QVERIFY(!hasDigit(empty) && !hasChinese(empty) && !isAllDigits(empty) && !isAllLetters(empty)
                    && !isAllAlnum(empty));
    }

    void punctuationTable()
    {
        QString text = QString::fromUtf8("（a）【b】《c》“d”‘e’，。！？：；");
        for (const auto &pair : punctuationPairs)
            text.replace(pair.first, pair.second);
        QCOMPARE(text, QString::fromUtf8("(a)[b]«c»\"d\"'e',.!?:;"));
        // The text above holds 16 marks, one for each pair. A pair added to the table fails here
        // until the text covers it too.
        QCOMPARE(punctuationPairs.size(), 16);
    }

    // Blanks go first, then punctuation, then the excluded text as a whole, with case.
    void compareNormalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<bool>("newlines");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << "a b\n（1）" << false << false << false << "" << "a b\n（1）";
        // The ideographic space U+3000 is not among the blanks removed.
        QTest::newRow("spaces, not U+3000") << QString::fromUtf8("a\u00a0b\tc d\u3000e") << true << false << false << ""
                                           << QString::fromUtf8("abcd\u3000e");
        QTest::newRow("newlines") << "a\r\nb" << false << true << false << "" << "ab";
        QTest::newRow("symbols") << QString::fromUtf8("（1），") << false << false << true << "" << "(1),";
        // Only the sequence -/ is taken out; the single dash and the single slash further on stay.
        QTest::newRow("exclude whole, with case") << "x-/y-z/AB ab" << false << false << false << "-/" << "xy-z/AB ab";
        // Removing blanks first turns the text into AB, which then matches. In the other order AB
        // would be left over.
        QTest::newRow("exclude after blanks") << "A B" << true << false << false << "AB" << "";
        // The full-width comma becomes a plain one before the exclusion looks for it; otherwise
        // a,b would remain.
        QTest::newRow("exclude after symbols") << QString::fromUtf8("a，b") << false << false << true << "," << "ab";
    }
    void compareNormalisation()
    {
        QFETCH(QString, text);
        QFETCH(bool, spaces);
        QFETCH(bool, newlines);
        QFETCH(bool, symbols);
        QFETCH(QString, exclude);
        QFETCH(QString, expected);
        normaliseForCompare(text, spaces, newlines, symbols, exclude);
        QCOMPARE(text, expected);
    }

    // One reading of numbers in texts (and of those a cell holds as numbers without changing what they show) and
    // one writing of numbers as digits.
    void numbersInTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("cellNumber");
        QTest::newRow("whole") << " 42 " << true << 42.0 << true;
        QTest::newRow("decimal below 1") << "0.1" << true << 0.1 << true;
        QTest::newRow("point first") << "-.5" << true << -0.5 << true;
        // Reads as a number, but a cell holding 1500 would no longer show the text as written, so
        // the cell reading refuses it. The padded codes below would likewise lose their zeros.
        QTest::newRow("exponent") << "1.5E+3" << true << 1500.0 << false;
        QTest::newRow("exponent with a sign") << "-1E5" << true << -100000.0 << false;
        QTest::newRow("zero-padded code") << "007" << true << 7.0 << false;
        QTest::newRow("signed zero-padded code") << "-0012" << true << -12.0 << false;
        QTest::newRow("zero") << "0" << true << 0.0 << true;
        QTest::newRow("ten digits") << "1234567890" << true << 1234567890.0 << true;
        // Eleven digits are refused for a cell, while the ten of the row before still pass.
        QTest::newRow("phone number") << "13812345678" << true << 13812345678.0 << false;
        QTest::newRow("sixteen significant digits") << "1.234567890123456" << true << 1.234567890123456 << false;
        // Trailing zeros after the point do not count as significant digits, so this passes where
        // the sixteen digits above do not.
        QTest::newRow("trailing zeros") << "2.50000000000000000" << true << 2.5 << true;
        QTest::newRow("group separator") << "1,234" << false << 0.0 << false;
        QTest::newRow("nan") << "nan" << false << 0.0 << false;
        QTest::newRow("NaN") << "NaN" << false << 0.0 << false;
        QTest::newRow("inf") << "-inf" << false << 0.0 << false;
        QTest::newRow("out of range") << "1e999" << false << 0.0 << false;
        QTest::newRow("hexadecimal") << "0x10" << false << 0.0 << false;
        QTest::newRow("point only") << "." << false << 0.0 << false;
        QTest::newRow("empty") << "" << false << 0.0 << false;
    }
    void numbersInTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        QFETCH(bool, cellNumber);
        // Starts as the opposite of the expected flag, so a function that never writes it fails
        // the check.
        bool ok = !number;
        QCOMPARE(numberFromText(text, &ok), value);
        QCOMPARE(ok, number);
        ok = !cellNumber;
        // A refused text must give 0.0 even where numberFromText reads a value. QCOMPARE is
        // tolerant with doubles, but against zero only zero passes.
        QCOMPARE(cellNumberFromText(text, &ok), cellNumber ? value : 0.0);
        QCOMPARE(ok, cellNumber);
    }

    void numbersAsDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("digits");
        QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
        // Rounded to 15 significant digits, with a zero filling the last place: 1234567890123456
        // ends in 460.
        QTest::newRow("16 digits") << 1234567890123456.0 << "1234567890123460";
        QTest::newRow("carry") << 9999999999999999.0 << "10000000000000000";
        // The product is slightly below 435 in binary; rounding to 15 digits restores it.
        QTest::newRow("noise") << 4.35 * 100 << "435";
        // Small values are written out too, never as 1e-05.
        QTest::newRow("small") << 0.00001 << "0.00001";
        QTest::newRow("negative") << -0.1 * 3 << "-0.3";
        // Negative zero loses its sign.
        QTest::newRow("zero") << -0.0 << "0";
        QTest::newRow("nan") << std::nan("") << "";
    }
    void numbersAsDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, digits);
        QCOMPARE(numberToDigits(value), digits);
    }
};

// Provides a main without a GUI application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestTextFunctions)
#include "tst_textfunctions.moc"
