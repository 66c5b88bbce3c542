// Runs of rows and columns: one run from text, lists typed by users, their text forms.
#include "workers/RowTeam.h"

#include <QtTest>

using Runs = QList<RowTeam>;

// Checks how runs are read from text and written back. RowTeam::fromString handles a single run
// and answers with a default RowTeam for anything it rejects; parseRowTeamList handles a list and
// answers with an empty one. The text forms are then fed back to the list parser, so writer and
// parser must agree on both digits and letters.
class TestRowTeam : public QObject
{
    Q_OBJECT

private slots:
    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RowTeam>("run");
        QTest::newRow("number") << "5" << RowTeam(5, 5);
        // The ends are swapped into order, so a parsed run has first <= last.
        QTest::newRow("reversed") << "7-3" << RowTeam(3, 7);
        QTest::newRow("lower-case letter") << "c" << RowTeam(3, 3);
        // Each end is read on its own, so letters and digits can be mixed: A is 1, giving 1-3.
        QTest::newRow("letters and number") << "A-3" << RowTeam(1, 3);
        QTest::newRow("letters") << "c-e" << RowTeam(3, 5);
        // Counting starts at 1, so 0 is rejected.
        QTest::newRow("zero") << "0" << RowTeam();
        QTest::newRow("leading minus") << "-5" << RowTeam();
        QTest::newRow("two dashes") << "1-2-3" << RowTeam();
        // An end must be letters only or digits only.
        QTest::newRow("cell reference") << "A1" << RowTeam();
        QTest::newRow("open end") << "3-" << RowTeam();
        QTest::newRow("empty") << "" << RowTeam();
    }
    void fromString()
    {
        QFETCH(QString, text);
        QTEST(RowTeam::fromString(text), "run");
    }

    void parseList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rejectOverlap");
        QTest::addColumn<Runs>("runs");
        // Blanks are dropped even inside a run, and the full-width comma and semicolon separate
        // like the plain ones.
        QTest::newRow("blanks and full-width separators")
            << QString::fromUtf8(" 1 - 3，5；8\t") << false << Runs{{1, 3}, {5, 5}, {8, 8}};
        QTest::newRow("no-break space and semicolon")
            << QString::fromUtf8("2\u00A0-\u00A04;6") << false << Runs{{2, 4}, {6, 6}};
        QTest::newRow("sorted") << "3,1" << false << Runs{{1, 1}, {3, 3}};
        // With equal first lines the shorter run comes first.
        QTest::newRow("sorted by last on equal first") << "1-5,1-2" << false << Runs{{1, 2}, {1, 5}};
        QTest::newRow("reversed run") << "9-7,a" << false << Runs{{1, 1}, {7, 9}};
        QTest::newRow("letters") << "a-c,F,h-K" << false << Runs{{1, 3}, {6, 6}, {8, 11}};
        QTest::newRow("empty text") << "" << false << Runs{};
        QTest::newRow("only blanks") << " \t" << false << Runs{};
        // One bad part, here the empty one after the last comma, rejects the whole list and not
        // only that part.
        QTest::newRow("trailing comma") << "1,2," << false << Runs{};
        QTest::newRow("doubled comma") << "1,,3" << false << Runs{};
        QTest::newRow("junk part") << "1,x1" << false << Runs{};
        QTest::newRow("zero") << "0,3" << false << Runs{};
        QTest::newRow("overlap kept without the flag") << "1-5,2,2" << false << Runs{{1, 5}, {2, 2}, {2, 2}};
        QTest::newRow("overlap inside") << "1-5,2" << true << Runs{};
        QTest::newRow("duplicate") << "2,2" << true << Runs{};
        QTest::newRow("shared end") << "1-3,3-4" << true << Runs{};
        QTest::newRow("single on end") << "1-3,3" << true << Runs{};
        // The overlapping runs 10-20 and 15 are not neighbours as typed, so comparing adjacent
        // parts of the input would miss them.
        QTest::newRow("overlap far apart in input") << "10-20,1-2,15" << true << Runs{};
        // 1-2 and 3-4 share no line, so they pass the overlap check; they are sorted but not
        // joined.
        QTest::newRow("touching runs pass") << "3-4,1-2" << true << Runs{{1, 2}, {3, 4}};
    }
    void parseList()
    {
        QFETCH(QString, text);
        QFETCH(bool, rejectOverlap);
        QTEST(parseRowTeamList(text, rejectOverlap), "runs");
    }

    void textForms()
    {
        // 27 and 28 lie just past Z, so the letter form needs two letters: AA and AB.
        const Runs runs{{1, 3}, {5, 5}, {27, 28}};
        QCOMPARE(rowTeamListToString(runs, 1), QStringLiteral("1-3,5,27-28"));
        QCOMPARE(rowTeamListToString(runs, 2), QStringLiteral("A-C,E,AA-AB"));
        // An invalid run has a digit form, "0", but its letter form is empty.
        QCOMPARE(RowTeam().toString(), QStringLiteral("0"));
        QCOMPARE(RowTeam().toLetterString(), QString());
        // What the list forms write, the parser reads back.
        QCOMPARE(parseRowTeamList(rowTeamListToString(runs, 1), true), runs);
        QCOMPARE(parseRowTeamList(rowTeamListToString(runs, 2), true), runs);
    }

    void sizes()
    {
        // Both ends belong to the run: 7 - 3 + 1 = 5.
        QCOMPARE(RowTeam(3, 7).count(), 5);
        QCOMPARE(RowTeam(3, 7).size(), 5);
        QVERIFY(RowTeam(1, 1).isValid());
        // A valid run starts at 1 or later and does not end before it starts.
        QVERIFY(!RowTeam(0, 1).isValid());
        QVERIFY(!RowTeam(4, 3).isValid());
    }
};

QTEST_GUILESS_MAIN(TestRowTeam)
#include "tst_rowteam.moc"
