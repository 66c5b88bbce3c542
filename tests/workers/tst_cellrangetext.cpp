// Cell ranges as text: what the entry fields show and what users may type.
#include "workers/CellRangeText.h"

#include <QtTest>

using Range = Xlsx::CellRange;
using Ranges = QList<Xlsx::CellRange>;

class TestCellRangeText : public QObject
{
    Q_OBJECT

private slots:
    // A Range takes first row, first column, last row, last column. A sheet has 1048576 rows and
    // 16384 columns, and a range that spans one side fully is written without it: rows 1 to
    // 1048576 of columns 3 to 5 become C:E.
    void toText_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole columns") << Range(1, 3, 1048576, 5) << "C:E";
        QTest::newRow("whole rows") << Range(1, 1, 5, 16384) << "1:5";
        QTest::newRow("whole sheet") << Range(1, 1, 1048576, 16384) << "";
        QTest::newRow("one cell") << Range(5, 3, 5, 3) << "C5";
        QTest::newRow("block") << Range(1, 1, 10, 2) << "A1:B10";
        QTest::newRow("rows from 2 to the end") << Range(2, 1, 1048576, 16384) << "2:1048576";
        QTest::newRow("last column") << Range(7, 16384, 9, 16384) << "XFD7:XFD9";
    }
    void toText()
    {
        QFETCH(Range, range);
        QFETCH(QString, text);
        QCOMPARE(rangeToString(range), text);
        // The overload taking four numbers must give the same text as the one taking a range.
        QCOMPARE(rangeToString(range.firstRow(), range.firstColumn(), range.lastRow(), range.lastColumn()), text);
        // What is shown reads back as the same range.
        QCOMPARE(parseCellRange(text), range);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Range>("range");
        QTest::newRow("lower-case columns") << "c:e" << Range(1, 3, 1048576, 5);
        QTest::newRow("rows") << "1:5" << Range(1, 1, 5, 16384);
        QTest::newRow("cell") << "a5" << Range(5, 1, 5, 1);
        QTest::newRow("block") << "A1:B10" << Range(1, 1, 10, 2);
        QTest::newRow("spaces") << " A1 : B10 " << Range(1, 1, 10, 2);
        QTest::newRow("full-width colon") << QString::fromUtf8("A1：B2") << Range(1, 1, 2, 2);
        QTest::newRow("empty is whole sheet") << "" << Range(1, 1, 1048576, 16384);
        QTest::newRow("only spaces is whole sheet") << "   " << Range(1, 1, 1048576, 16384);
    }
    void parse()
    {
        QFETCH(QString, text);
        QTEST(parseCellRange(text), "range");
    }

    // Refused are missing or reversed ends, a column paired with a row, a lone column or row, row
    // 0, wrong separators, and anything past row 1048576 or column XFD. The very long numbers do
    // not fit an int and must not wrap into a valid row.
    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"0:5", ":5", "5:", "5:3", "E:C", "A:5", "5:A", "A1:B:C", "1;2", "A,B",
                                 "B10:A1", "A1:5", "0A1", "A0", "A1:B0", "A1-B2", "X", "1", "A1:B1048577",
                                 "99999999999:99999999999", "1:1048577", "A:XFE", "XFE1"})
            QTest::newRow(text) << QString::fromLatin1(text);
        QTest::newRow("full-width comma") << QString::fromUtf8("A1，B2");
        // Only spaces are dropped, so a tab makes the text unreadable as a range.
        QTest::newRow("tab is not removed") << "A1\t";
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!parseCellRange(text).isValid());
    }

    void lists()
    {
        // Empty pieces between or after semicolons are skipped.
        QCOMPARE(parseRangeList("A:B;;C:D;"), (Ranges{Range(1, 1, 1048576, 2), Range(1, 3, 1048576, 4)}));
        // One unreadable piece empties the whole result, so a caller never gets part of a list.
        QCOMPARE(parseRangeList("A:B;X"), Ranges{});
        QCOMPARE(parseRangeList("A:B,C:D"), Ranges{});
        // A piece holding only a space is not empty and reads as the whole sheet, whereas the
        // empty text below gives no range at all.
        QCOMPARE(parseRangeList(" ;A1"), (Ranges{Range(1, 1, 1048576, 16384), Range(1, 1, 1, 1)}));
        QCOMPARE(parseRangeList(""), Ranges{});

        const Ranges ranges{Range(1, 3, 1048576, 5), Range(2, 2, 4, 4), Range(1, 1, 3, 16384)};
        QCOMPARE(rangeListToString(ranges), QStringLiteral("C:E;B2:D4;1:3"));
        QCOMPARE(parseRangeList(rangeListToString(ranges)), ranges);
        QCOMPARE(rangeListToString({wholeSheetRange, Range(1, 1, 1, 1)}), QStringLiteral(";A1"));
        // Writing does not check a range: the reversed one comes out as B2:A1, a form that parsing
        // refuses.
        QCOMPARE(rangeListToString({Range(1, 1, 1, 1), Range(2, 2, 1, 1)}), QStringLiteral("A1;B2:A1"));
    }
};

QTEST_GUILESS_MAIN(TestCellRangeText)
#include "tst_cellrangetext.moc"
