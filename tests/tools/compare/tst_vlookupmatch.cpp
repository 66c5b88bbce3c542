// The row matching the two lookup tools share: key normalisation and comparison, the links of one compare group
// (against a plain pairwise scan on random tables), the grouping of table 1, the description text, and the new
// columns the write-back computes from the links.
#include "tools/compare/VLookupMatch.h"
#include "tools/compare/WorkerVlookup1.h"

#include "tests/Base/TablePageTestSupport.h"

#include <GridStore.h>

#include <QBrush>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <thread>
#include <vector>

using namespace VLookup;

namespace {

using Links = QList<QList<int>>;

// Returns the second column of table 2 and leaves the other options at their defaults; a test sets
// just those it is about.
VLookupInfo lookup(const QList<FilterInfo> &filters, RefType refType = FirstMarkRed)
{
    VLookupInfo info;
    info.filters = filters;
    info.refCols = {1};
    info.refType = refType;
    return info;
}

// Ascending row numbers from 0. The order matters, since the matching tries the free rows in the
// order of this list.
QList<int> allRows(int count)
{
    QList<int> rows;
    for (int r = 0; r < count; ++r)
        rows.append(r);
    return rows;
}

// The links of one group, the slot called as the page's queued request would call it.
Links compare(const GridStore &model1, const GridStore &model2, int first, int last, const VLookupInfo &info,
              QList<int> *freeRows = nullptr, int *completes = nullptr, QString *finished = nullptr)
{
    // Used when the caller passes no list. It is made afresh for each call, so two calls without a
    // list don't see what the other one withdrew under accelerate.
    QList<int> own = allRows(model2.rowCount());
    WorkerVlookup1 worker;
    // The slot is called directly on this thread, so both spies have what it sent as soon as it
    // returns.
    QSignalSpy complete(&worker, &Worker::workerComplete);
    QSignalSpy done(&worker, &Worker::workerFinished);
    Links links;
    // The slot takes pointers to non-const tables, hence the casts; the helper itself keeps its
    // parameters const so that the tests can hand over one table again and again.
    worker.slotToCompare(const_cast<GridStore *>(&model1), const_cast<GridStore *>(&model2), first, last, info,
                         &links, freeRows ? freeRows : &own);
    if (completes) {
        // Every report says one row; another value counts as none.
        *completes = 0;
        // Three good reports add up to 3, while one wrong value among them gives 2 - 1000 = -998,
        // which no expected count can equal.
        for (const QList<QVariant> &args : complete)
            *completes += args.first().toInt() == 1 ? 1 : -1000;
    }
    if (finished) {
        *finished = done.size() == 1 ? done.first().first().toString() : QStringLiteral("<%1>").arg(done.size());
    }
    return links;
}

// The matching as the rules state it: every free row tried in order, its keys collected again for every pair.
Links pairwise(const GridStore &model1, const GridStore &model2, const VLookupInfo &info)
{
    // compareKeys takes the logics as a list beside the keys, so entry i of all three lists
    // belongs to filter i.
    QList<OperType> logics;
    for (const FilterInfo &filter : info.filters)
        logics.append(filter.logic);
    QList<int> freeRows = allRows(model2.rowCount());
    Links links;
    for (int r = 0; r < model1.rowCount(); ++r) {
        const QStringList keys1 = collectKeys(&model1, r, 1, info, info.reverse);
        // The loop runs over a copy because accelerate takes rows out of freeRows while it is
        // going on.
        const QList<int> copy = freeRows;
        int matches = 0;
        for (int w : copy) {
            const QStringList keys2 = collectKeys(&model2, w, 2, info, info.reverse);
            if (!compareKeys(keys1, keys2, logics, info.reverse, info.ignoreCase, info.ignoreSpace, info.ignoreLine,
                             info.ignoreSymbols, info.excludeChars))
                continue;
            ++matches;
            links.append({r, w});
            // The row is withdrawn before the stop rule is looked at, so the match that ends the
            // search is used up as well.
            if (info.accelerate)
                freeRows.removeOne(w);
            // First needs one match. FirstMarkRed and SkipRow go on to a second, since only that
            // tells a single match from several. JoinAll and SumAll run through all the free rows.
            if (info.refType == First
                || ((info.refType == FirstMarkRed || info.refType == SkipRow) && matches == 2))
                break;
        }
    }
    return links;
}

} // namespace

// The links are checked in two ways: against lists worked out by hand for small tables, and
// against pairwise() for random ones. The write-back tests fill in the links themselves, so they
// don't depend on the matching.
class VLookupMatchTest : public QObject
{
    Q_OBJECT

private slots:
    void keyComparison_data();
    void keyComparison();
    void keysOfARow();
    void blankRowsMatchNothing_data();
    void blankRowsMatchNothing();
    void stopRulesOfEachMode_data();
    void stopRulesOfEachMode();
    void accelerateWithdrawsMatchedRows();
    void emptyGroupStillFinishes();
    void sameLinksAsPairwiseScan();
    void groupsOnThreadsAtOnce();
    void reversedContainsAsPairwiseScan_data();
    void reversedContainsAsPairwiseScan();
    void stoppedGroupEndsBetweenRows();
    void descriptionText();
    void grouping_data();
    void grouping();
    void writeBackColumns();
    void writeBackValues_data();
    void writeBackValues();
    void writeBackProgress();
};

// The cells of each row follow the order of the columns added here. The flags are all bool, so
// swapping two of them would still compile and test something else.
void VLookupMatchTest::keyComparison_data()
{
    QTest::addColumn<QString>("key1");
    QTest::addColumn<QString>("key2");
    QTest::addColumn<int>("logic");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("ignoreSpace");
    QTest::addColumn<bool>("ignoreLine");
    QTest::addColumn<bool>("ignoreSymbols");
    QTest::addColumn<QString>("exclude");
    QTest::addColumn<bool>("expected");

    const QString none;
    // A blank key is no key: two of them are not equal, and it is contained in, starts and ends nothing.
    QTest::newRow("two empty keys") << "" << "" << int(Equal) << false << false << false << false << false << none
                                    << false;
    QTest::newRow("empty once spaces are ignored") << " " << " " << int(Equal) << false << false << true << false
                                                   << false << none << false;
    // Plain string tests find an empty text in every text, at its start and at its end, so blank
    // keys need a rule of their own. It is checked with the blank on either side and in both
    // directions.
    for (const auto &logic : {std::make_pair("contains", Contains), std::make_pair("starts", StartsWith),
                              std::make_pair("ends", EndsWith)}) {
        const QByteArray name(logic.first);
        for (bool reverse : {false, true}) {
            const QByteArray way = reverse ? " reversed" : "";
            QTest::newRow(name + " empty key2" + way) << "abc" << "" << int(logic.second) << reverse << false << false
                                                      << false << false << none << false;
            QTest::newRow(name + " empty key1" + way) << "" << "abc" << int(logic.second) << reverse << false << false
                                                      << false << false << none << false;
        }
    }
    QTest::newRow("full-width brackets") << "（A）" << "(A)" << int(Equal) << false << false << false << false << true
                                         << none << true;
    QTest::newRow("book-title marks") << "《A》" << "«A»" << int(Equal) << false << false << false << false << true
                                      << none << true;
    // The book-title marks are mapped to the double angle quotes only, so a plain less-than sign
    // remains a different character.
    QTest::newRow("not angle brackets") << "《A》" << "<A>" << int(Equal) << false << false << false << false << true
                                        << none << false;
    QTest::newRow("symbols off") << "（A）" << "(A)" << int(Equal) << false << false << false << false << false
                                 << none << false;
    // Shows the order of the steps: the wide bracket first becomes a plain one, and the excluded
    // plain bracket then removes it, leaving A on both sides.
    QTest::newRow("symbol mapped, then excluded") << "（A" << "A" << int(Equal) << false << false << false << false
                                                  << true << "(" << true;
    // With the mapping off the wide bracket is not the excluded plain one, so it stays in the key
    // and the two differ.
    QTest::newRow("excluded without symbols") << "（A" << "A" << int(Equal) << false << false << false << false
                                              << false << "(" << false;
    // The excluded text is removed as one piece: "ab1a" loses "ab" and keeps its last letter,
    // giving "1a". Removed letter by letter it would give "1".
    QTest::newRow("excluded as a whole") << "ab1a" << "1a" << int(Equal) << false << false << false << false << false
                                         << "ab" << true;
    // Ignoring case applies to the comparison and not to the exclusion: "AB" is not the excluded
    // "ab", so "AB1" keeps it.
    QTest::newRow("excluded, case counts") << "AB1" << "1" << int(Equal) << false << true << false << false << false
                                           << "ab" << false;
    QTest::newRow("blanks and breaks") << "a b\r\nc" << "abc" << int(Equal) << false << false << true << true << false
                                       << none << true;
    // The flag for spaces also takes out tabs and no-break spaces; the flag for line breaks is off
    // here.
    QTest::newRow("no-break space and tab") << QString::fromUtf8("a\u00A0b\tc") << "abc" << int(Equal) << false
                                            << false << true << false << false << none << true;
    // The space goes, but the carriage return and line feed stay between b and c, so the keys
    // still differ.
    QTest::newRow("breaks kept without the flag") << "a b\r\nc" << "abc" << int(Equal) << false << false << true
                                                  << false << false << none << false;
    const QList<std::tuple<const char *, OperType, const char *, const char *>> cased = {
        {"equal", Equal, "ABC", "abc"},
        {"contains", Contains, "xABCx", "abc"},
        {"starts", StartsWith, "ABCx", "abc"},
        {"ends", EndsWith, "xABC", "abc"}};
    // The upper-case text is key1 in each case, so both rows of a logic differ in nothing but the
    // flag and the expected result.
    for (const auto &c : cased) {
        const QByteArray name(std::get<0>(c));
        QTest::newRow(name + " ignoring case") << std::get<2>(c) << std::get<3>(c) << int(std::get<1>(c)) << false
                                               << true << false << false << false << none << true;
        QTest::newRow(name + " with case") << std::get<2>(c) << std::get<3>(c) << int(std::get<1>(c)) << false
                                           << false << false << false << false << none << false;
    }
    QTest::newRow("equal reversed") << "a" << "a" << int(Equal) << true << false << false << false << false << none
                                    << true;
    QTest::newRow("unequal reversed") << "a" << "b" << int(Equal) << true << false << false << false << false << none
                                      << false;
    QTest::newRow("contains") << "abc" << "b" << int(Contains) << false << false << false << false << false << none
                              << true;
    // Reversed, the question is whether "b" contains "abc", which it doesn't. The next row swaps
    // the keys and turns the answer round.
    QTest::newRow("contains reversed") << "abc" << "b" << int(Contains) << true << false << false << false << false
                                       << none << false;
    QTest::newRow("key2 contains key1") << "b" << "abc" << int(Contains) << true << false << false << false << false
                                        << none << true;
    QTest::newRow("starts reversed") << "ab" << "abc" << int(StartsWith) << true << false << false << false << false
                                     << none << true;
    QTest::newRow("ends reversed") << "bc" << "abc" << int(EndsWith) << true << false << false << false << false
                                   << none << true;
}

void VLookupMatchTest::keyComparison()
{
    QFETCH(QString, key1);
    QFETCH(QString, key2);
    QFETCH(int, logic);
    QFETCH(bool, reverse);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, ignoreSpace);
    QFETCH(bool, ignoreLine);
    QFETCH(bool, ignoreSymbols);
    QFETCH(QString, exclude);
    QFETCH(bool, expected);
    // Each list holds one key, so the result is that of this condition alone.
    QCOMPARE(compareKeys({key1}, {key2}, {OperType(logic)}, reverse, ignoreCase, ignoreSpace, ignoreLine,
                         ignoreSymbols, exclude),
             expected);
    // A second condition that fails makes the pair fail.
    QVERIFY(!compareKeys({key1, "x"}, {key2, "y"}, {OperType(logic), Equal}, reverse, ignoreCase, ignoreSpace,
                         ignoreLine, ignoreSymbols, exclude));
}

// A key is a text made from the cell's value: 1.0 gives "1", a date at midnight has no time, and a
// bool is written in lower case. The keys come in the order of the filters, not of the columns.
void VLookupMatchTest::keysOfARow()
{
    GridStore model;
    TablePageTest::fillModel(&model, {"a", "b", "c"},
                             {{QVariant(1.0), QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))), QVariant(true)}});
    VLookupInfo info = lookup({{0, Equal, 2}, {1, Contains, 0}, {2, Equal, 1}});
    QCOMPARE(collectKeys(&model, 0, 1, info, false), (QStringList{"1", "2024-05-01", "true"}));
    // For table 2 the second column of each filter counts: 2, 0, 1 pick the bool, the number and
    // the date.
    QCOMPARE(collectKeys(&model, 0, 2, info, false), (QStringList{"true", "1", "2024-05-01"}));
    // Reversed, col1 names table 2.
    QCOMPARE(collectKeys(&model, 0, 1, info, true), (QStringList{"true", "1", "2024-05-01"}));
    // A row past the end still gives one blank key per filter, so the list keeps the length that
    // the logics have.
    QCOMPARE(collectKeys(&model, 5, 1, info, false), (QStringList{"", "", ""}));
}

// A blank row of table 1 and the 合计 row of table 2 (no key, the grand total) take part in no match, whichever way
// the rows are found (index of equal keys, index of parts, or one by one); a row with some of its keys blank still
// matches on the others.
void VLookupMatchTest::blankRowsMatchNothing_data()
{
    QTest::addColumn<int>("logic");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<Links>("links");
    QTest::newRow("equal") << int(Equal) << false << Links{{0, 0}, {2, 1}, {3, 3}};
    // AB contains A, which adds {2, 0}. Reversed, table 2's AB contains table 1's A, which adds
    // {0, 1} instead. AB doesn't end with A, so the last row keeps to the equal pairs.
    QTest::newRow("contains") << int(Contains) << false << Links{{0, 0}, {2, 0}, {2, 1}, {3, 3}};
    QTest::newRow("contains reversed") << int(Contains) << true << Links{{0, 0}, {0, 1}, {2, 1}, {3, 3}};
    QTest::newRow("starts") << int(StartsWith) << false << Links{{0, 0}, {2, 0}, {2, 1}, {3, 3}};
    QTest::newRow("ends reversed") << int(EndsWith) << true << Links{{0, 0}, {2, 1}, {3, 3}};
}

void VLookupMatchTest::blankRowsMatchNothing()
{
    QFETCH(int, logic);
    QFETCH(bool, reverse);
    QFETCH(Links, links);
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号", "部门"}, {{"A", "x"}, {"", ""}, {"AB", "x"}, {"C", ""}});
    TablePageTest::fillModel(&table2, {"编号", "部门", "金额"},
                             {{"A", "x", 10}, {"AB", "x", 5}, {"", "", 15}, {"C", "", 1}});
    // The second condition compares the departments. They are blank on both sides for C, and {3,
    // 3} must still be found because its first key is filled; so both passes expect the same
    // links.
    for (bool secondKey : {false, true}) {
        VLookupInfo info = lookup({{0, OperType(logic), 0}}, SumAll);
        info.reverse = reverse;
        if (secondKey)
            info.filters.append({1, Equal, 1});
        QCOMPARE(compare(table1, table2, 0, 3, info), links);
        QCOMPARE(pairwise(table1, table2, info), links);
        // Turns the pairs into one list of table-2 rows for each of the four table-1 rows. Row 1
        // is the blank one, so its list is empty.
        const QVector<QVector<int>> byRow = matchesByRow(links, 4);
        // returnedValue gets the values of the amount column through two functions, one for the
        // value itself and one for its text. With no matches the result is NoMatch, so the total
        // of 15 doesn't reach a blank row.
        const ReturnedValue blank = returnedValue(byRow.at(1), info, [&](int row) { return table2.data(row, 2); },
                                                  [&](int row) { return table2.data(row, 2).toString(); });
        QCOMPARE(int(blank.kind), int(ReturnedValue::NoMatch));
    }
}

// The key k occurs five times in table 2, so the counts show where each mode stops: at the first
// match, at the second, or not before the end.
void VLookupMatchTest::stopRulesOfEachMode_data()
{
    QTest::addColumn<int>("refType");
    QTest::addColumn<int>("links");
    QTest::newRow("FirstMarkRed") << int(FirstMarkRed) << 2;
    QTest::newRow("First") << int(First) << 1;
    QTest::newRow("JoinAll") << int(JoinAll) << 5;
    QTest::newRow("SumAll") << int(SumAll) << 5;
    QTest::newRow("SkipRow") << int(SkipRow) << 2;
}

void VLookupMatchTest::stopRulesOfEachMode()
{
    QFETCH(int, refType);
    QFETCH(int, links);
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号"}, {{"x"}, {"k"}, {"y"}});
    TablePageTest::fillModel(&table2, {"编号", "金额"},
                             {{"k", 1}, {"z", 2}, {"k", 3}, {"k", 4}, {"k", 5}, {"k", 6}});
    int completes = 0;
    QString finished;
    const Links found =
        compare(table1, table2, 0, 2, lookup({{0, Equal, 0}}, RefType(refType)), nullptr, &completes, &finished);
    QCOMPARE(found.size(), links);
    // Table 2's row 1 holds z and is left out. A mode that stops early must give the beginning of
    // this list, which also checks that the rows are tried in ascending order.
    const Links all{{1, 0}, {1, 2}, {1, 3}, {1, 4}, {1, 5}};
    QCOMPARE(found, all.mid(0, links));
    // The rows x and y match nothing and are reported all the same, so progress counts rows and
    // not matches.
    QCOMPARE(completes, 3);
    QCOMPARE(finished, QString());
}

// The first k takes row 0, the second takes row 2, and the third finds none left. Without
// accelerate all three get row 0, as First stops there.
void VLookupMatchTest::accelerateWithdrawsMatchedRows()
{
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号"}, {{"k"}, {"k"}, {"k"}, {"j"}});
    TablePageTest::fillModel(&table2, {"编号"}, {{"k"}, {"j"}, {"k"}});
    VLookupInfo info = lookup({{0, Equal, 0}}, First);
    info.accelerate = true;
    // The slot removes rows from the caller's list, so it is filled again before each run.
    QList<int> freeRows = allRows(3);
    QCOMPARE(compare(table1, table2, 0, 3, info, &freeRows), (Links{{0, 0}, {1, 2}, {3, 1}}));
    QVERIFY(freeRows.isEmpty());
    // Also where the rows are tried one by one.
    info.filters = {{0, Contains, 0}};
    freeRows = allRows(3);
    QCOMPARE(compare(table1, table2, 0, 3, info, &freeRows), (Links{{0, 0}, {1, 2}, {3, 1}}));
    // Without it, every row is offered to every table-1 row.
    info.accelerate = false;
    freeRows = allRows(3);
    QCOMPARE(compare(table1, table2, 0, 3, info, &freeRows), (Links{{0, 0}, {1, 0}, {2, 0}, {3, 1}}));
    // Without accelerate the list comes back as it was handed over.
    QCOMPARE(freeRows, allRows(3));
}

// A group whose last row lies before its first is a normal case: compareGroups gives 1-0 when one
// row is shared among eight threads. It has to report its end like the others, but no row.
void VLookupMatchTest::emptyGroupStillFinishes()
{
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号"}, {{"k"}});
    TablePageTest::fillModel(&table2, {"编号"}, {{"k"}});
    // Both start with values the checks below would reject, so the test can't pass on variables
    // that were never written.
    int completes = -1;
    QString finished = QStringLiteral("none");
    QVERIFY(compare(table1, table2, 1, 0, lookup({{0, Equal, 0}}), nullptr, &completes, &finished).isEmpty());
    QCOMPARE(completes, 0);
    QCOMPARE(finished, QString());
}

void VLookupMatchTest::sameLinksAsPairwiseScan()
{
    // Short keys from a small alphabet, letters of both cases and symbols of both widths, so that every option
    // changes some comparisons; in half of the runs also a letter pair beyond the first plane (its folding depends
    // on both halves of the pair).
    const QStringList plain = {"a", "A", "b", "B", "（", "(", " ", "\n", "-", "ß", "Σ", "σ", "ς", "\u212A", "k"};
    // The seeds are fixed, so a failure comes back with the same tables and options. The later
    // ones bring in the letter pair from beyond the first plane.
    for (quint32 seed = 1; seed <= 24; ++seed) {
        const QStringList alphabet =
            seed <= 12 ? plain : plain + QStringList{QString::fromUtf8("𐐀"), QString::fromUtf8("𐐨")};
        QRandomGenerator random(seed);
        const auto key = [&] {
            QString text;
            // bounded() leaves out its upper limit, so a key has 0 to 3 pieces and blank keys turn
            // up as well.
            const int length = random.bounded(4);
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            return text;
        };
        const auto table = [&](GridStore &model, int rows) {
            QList<QVariantList> cells;
            for (int r = 0; r < rows; ++r)
                cells.append({key(), key(), r});
            TablePageTest::fillModel(&model, {"k1", "k2", "n"}, cells);
        };
        GridStore table1;
        GridStore table2;
        table(table1, 40);
        table(table2, 30);
        // This loop and the next count through the enum values, so they rely on the values between
        // the two named ends all being valid.
        for (int logic = Equal; logic <= EndsWith; ++logic) {
            for (int refType = FirstMarkRed; refType <= SkipRow; ++refType) {
                // Table 1's first column is compared with table 2's second, so a mix-up of the two
                // sides changes the links. The second condition, added for even seeds, crosses the
                // columns the other way.
                VLookupInfo info = lookup({{0, OperType(logic), 1}}, RefType(refType));
                if (seed % 2 == 0)
                    info.filters.append({1, Equal, 0});
                info.reverse = random.bounded(2) == 1;
                info.ignoreCase = random.bounded(2) == 1;
                info.ignoreSpace = random.bounded(2) == 1;
                info.ignoreLine = random.bounded(2) == 1;
                info.ignoreSymbols = random.bounded(2) == 1;
                info.excludeChars = random.bounded(3) == 0 ? QStringLiteral("-") : QString();
                info.accelerate = seed % 3 == 0; // one group: the scan order is the same
                const Links expected = pairwise(table1, table2, info);
                QCOMPARE(compare(table1, table2, 0, table1.rowCount() - 1, info), expected);
                // Split into groups, without accelerate the links of the groups joined are the same.
                if (!info.accelerate) {
                    // Rows 0 to 16 and 17 to 39, the whole of table 1. Accelerate is left out
                    // because each of these calls starts with a full list of free rows, so the
                    // second group would be offered rows the first had used up.
                    Links joined = compare(table1, table2, 0, 16, info);
                    joined += compare(table1, table2, 17, table1.rowCount() - 1, info);
                    QCOMPARE(joined, expected);
                }
            }
        }
    }
}

void VLookupMatchTest::groupsOnThreadsAtOnce()
{
    // A run's groups compare at the same time on threads of their own, over one list of free rows, with a table 2 of
    // several thousand rows: joined in group order their links are those of the pairwise scan.
    const QStringList alphabet = {"a", "A", "b", " ", "ß", "k", "K"};
    QRandomGenerator random(7);
    // The longest length is included, so key(2) gives 0 to 2 letters. Table 2's keys are kept
    // short so that they occur often within the longer ones of table 1.
    const auto key = [&](int longest) {
        QString text;
        const int length = random.bounded(longest + 1);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        return text;
    };
    GridStore table1;
    GridStore table2;
    QList<QVariantList> cells1;
    for (int r = 0; r < 120; ++r)
        cells1.append({key(5), key(2)});
    QList<QVariantList> cells2;
    for (int r = 0; r < 2600; ++r)
        cells2.append({key(2), key(3), r});
    TablePageTest::fillModel(&table1, {"k1", "k2"}, cells1);
    TablePageTest::fillModel(&table2, {"k1", "k2", "n"}, cells2);

    struct Case
    {
        QList<FilterInfo> filters;
        RefType refType;
        bool ignoreCase;
        bool ignoreSpace;
    };
    // The cases cover one equality, two equalities, containing and starting, with modes that stop
    // early and modes that go through to the end. In the last two, the long keys of table 1 are
    // searched for the short ones of table 2.
    const QList<Case> cases = {
        {{{1, Equal, 0}}, JoinAll, false, false},
        {{{1, Equal, 0}, {0, Equal, 1}}, FirstMarkRed, true, true},
        {{{0, Contains, 0}}, JoinAll, true, false},
        {{{0, StartsWith, 1}}, SumAll, false, true},
    };
    for (const Case &c : cases) {
        VLookupInfo info = lookup(c.filters, c.refType);
        info.ignoreCase = c.ignoreCase;
        info.ignoreSpace = c.ignoreSpace;
        const Links expected = pairwise(table1, table2, info);
        // One list is shared by all the threads. None of the cases turns accelerate on, so no row
        // is withdrawn from it while the others read it.
        QList<int> freeRows = allRows(table2.rowCount());
        // The groups follow one another without a gap from row 0 to row 119; joining them in this
        // order gives the links in row order.
        const QList<RowGroup> groups = {{0, 29}, {30, 59}, {60, 89}, {90, 119}};
        // Sized before the first thread starts, since each thread keeps a pointer to its own
        // element and growing the vector would move the elements.
        std::vector<Links> teams(size_t(groups.size()));
        std::vector<std::thread> threads;
        for (int g = 0; g < groups.size(); ++g) {
            // The group number is captured by value because the loop goes on changing it; the rest
            // is captured by reference and outlives the threads, which are joined below.
            threads.emplace_back([&, g] {
                // Made inside the thread, so the worker object belongs to the thread that runs it.
                WorkerVlookup1 worker;
                worker.slotToCompare(&table1, &table2, groups.at(g).first, groups.at(g).last, info, &teams[size_t(g)],
                                     &freeRows);
            });
        }
        // All threads must have ended before their lists are read. Leaving the scope with one not
        // joined would end the program.
        for (std::thread &thread : threads)
            thread.join();
        Links joined;
        for (const Links &team : teams)
            joined += team;
        // Compared first, so a wrong number of links shows up as two plain numbers.
        QCOMPARE(joined.size(), expected.size());
        QCOMPARE(joined, expected);
    }
}

// The reversed 包含 (the table-2 text contains the table-1 key) finds its rows by a search of table 2 for all the
// keys of a group at once: the links are those of the pairwise scan, with texts longer than the keys, keys that are
// parts of other keys, repeated keys and texts, blank keys, case pairs whose folding differs from lowering, and the
// contains condition first or after an equality.
void VLookupMatchTest::reversedContainsAsPairwiseScan_data()
{
    QTest::addColumn<QList<FilterInfo>>("filters");
    QTest::addColumn<int>("refType");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("ignoreSpace");
    QTest::addColumn<bool>("accelerate");
    // Reversed: col1 is table 2's column, col2 table 1's.
    const QList<FilterInfo> contains = {{0, Contains, 0}};
    const QList<FilterInfo> afterEqual = {{1, Equal, 1}, {0, Contains, 0}};
    const QList<FilterInfo> twice = {{0, Contains, 0}, {1, Contains, 1}};
    const QList<FilterInfo> withStart = {{1, StartsWith, 1}, {0, Contains, 0}};
    QTest::newRow("join all") << contains << int(JoinAll) << false << false << false;
    QTest::newRow("join all, case") << contains << int(JoinAll) << true << false << false;
    QTest::newRow("first, case") << contains << int(First) << true << false << false;
    QTest::newRow("first red, space") << contains << int(FirstMarkRed) << false << true << false;
    QTest::newRow("skip row, case") << contains << int(SkipRow) << true << false << false;
    QTest::newRow("first, accelerate") << contains << int(First) << true << false << true;
    QTest::newRow("sum, accelerate") << contains << int(SumAll) << false << false << true;
    QTest::newRow("after equal") << afterEqual << int(JoinAll) << true << false << false;
    QTest::newRow("twice") << twice << int(JoinAll) << true << true << false;
    QTest::newRow("after starts") << withStart << int(FirstMarkRed) << false << false << false;
}

void VLookupMatchTest::reversedContainsAsPairwiseScan()
{
    QFETCH(QList<FilterInfo>, filters);
    QFETCH(int, refType);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, ignoreSpace);
    QFETCH(bool, accelerate);
    const QStringList alphabet = {"a", "A", "b", "B", "c", " ", "ß", "Σ", "σ", "ς", "\u212A", "k", "K", "华", "东", "-"};
    QRandomGenerator random(99);
    // Both lengths are included: text(0, 3) may be blank, while text(1, 4) has at least one
    // character.
    const auto text = [&](int shortest, int longest) {
        QString result;
        const int length = shortest + random.bounded(longest - shortest + 1);
        for (int i = 0; i < length; ++i)
            result += alphabet.at(random.bounded(alphabet.size()));
        return result;
    };
    QList<QVariantList> cells2;
    for (int w = 0; w < 300; ++w)
        cells2.append({text(0, 12), text(0, 3), w});
    // Table-1 keys: pieces of table-2 texts (as they are or with the case of a letter changed), keys of their own,
    // blanks, and numbers (a 1 is contained in the text "10").
    QList<QVariantList> cells1;
    // Two of the five draws cut a piece out of a table-2 text, which makes sure of real matches;
    // the others give a random key, a blank one or a number.
    for (int r = 0; r < 200; ++r) {
        QString key;
        switch (random.bounded(5)) {
        case 0:
        case 1: {
            const QString source = cells2.at(random.bounded(cells2.size())).first().toString();
            // bounded() needs a limit above zero, so an empty text is cut from 0 and gives one
            // more blank key.
            const int from = source.isEmpty() ? 0 : random.bounded(source.size());
            key = source.mid(from, 1 + random.bounded(4));
            if (random.bounded(2) == 1)
                key = key.toUpper();
            break;
        }
        case 2:
            key = text(1, 4);
            break;
        case 3:
            key = QString();
            break;
        default:
            // The number goes into the cell as an int and becomes text only when the keys are
            // collected. The continue belongs to the for loop, so the append after the switch is
            // skipped.
            cells1.append({random.bounded(12), text(0, 1)});
            continue;
        }
        cells1.append({key, text(0, 1)});
    }
    // Added after the pieces were drawn, so no key is cut from it. As row 300 it gives the numbers
    // 0, 1 and 10 a text that contains them.
    cells2.append({QStringLiteral("10"), QString(), 300});
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"k1", "k2"}, cells1);
    TablePageTest::fillModel(&table2, {"t1", "t2", "n"}, cells2);

    VLookupInfo info = lookup(filters, RefType(refType));
    info.reverse = true;
    info.ignoreCase = ignoreCase;
    info.ignoreSpace = ignoreSpace;
    info.accelerate = accelerate;
    const Links expected = pairwise(table1, table2, info);
    // With too few links two nearly empty lists would agree and prove little, so the tables must
    // give more than 20.
    QVERIFY(expected.size() > 20);
    QCOMPARE(compare(table1, table2, 0, table1.rowCount() - 1, info), expected);
    // As in the test above, splitting is compared only without accelerate, because each group here
    // starts with its own full list. The groups are rows 0 to 70 and 71 to 199.
    if (!accelerate) {
        Links joined = compare(table1, table2, 0, 70, info);
        joined += compare(table1, table2, 71, table1.rowCount() - 1, info);
        QCOMPARE(joined, expected);
    }
}

// A group whose run flag is down (取消) ends between rows and sends neither a row nor its end.
void VLookupMatchTest::stoppedGroupEndsBetweenRows()
{
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"k"}, {{"a"}, {"b"}, {"c"}, {"d"}});
    TablePageTest::fillModel(&table2, {"k", "n"}, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    // Equal and the reversed contains find their rows in different ways, and both have to notice
    // the stop.
    for (const OperType logic : {Equal, Contains}) {
        VLookupInfo info = lookup({{0, logic, 0}});
        info.reverse = logic == Contains;
        WorkerVlookup1 worker;
        QSignalSpy complete(&worker, &Worker::workerComplete);
        QSignalSpy done(&worker, &Worker::workerFinished);
        QList<int> freeRows = allRows(4);
        Links links;
        // The hook is called before a row is matched. The stop comes at row 1, and this row is
        // still finished: its link {1, 1} is there and two rows are reported, while rows 2 and 3
        // are not begun.
        TestSeam::beforeRow = [&worker](int row) {
            if (row == 1)
                worker.stop();
        };
        worker.slotToCompare(&table1, &table2, 0, 3, info, &links, &freeRows);
        // Taken down before the checks, because a failing QCOMPARE leaves the function at once.
        // The hook refers to this pass's worker and would otherwise be called in later tests after
        // the worker is gone.
        TestSeam::beforeRow = nullptr;
        QCOMPARE(links, (Links{{0, 0}, {1, 1}}));
        QCOMPARE(complete.size(), 2);
        QCOMPARE(done.size(), 0);
    }
}

// Columns are counted from 1 in the text, so the returned columns 1 and 3 read 2,4. The conditions
// follow each other without a separator, and the joiner has a line only in the joining mode.
void VLookupMatchTest::descriptionText()
{
    VLookupInfo info = lookup({{0, Equal, 2}});
    info.refCols = {1, 3};
    QCOMPARE(info.toString(),
             QStringLiteral("表1的第1列 等于 表2的第3列\n引用方式：引用首个\n引用列号：2,4\n是否加速：否\n是否反向：否\n"
                            "是否忽略大小写：否\n是否忽略空格：否\n是否忽略换行符：否\n是否忽略中英文符号：否\n排除字符："));
    info.filters = {{0, Equal, 0}, {1, Contains, 2}};
    QVERIFY(info.toString().startsWith(QStringLiteral("表1的第1列 等于 表2的第1列表1的第2列 包含 表2的第3列\n")));
    QVERIFY(!info.toString().contains(QStringLiteral("拼接符号")));
    info.refType = JoinAll;
    info.joiner = QStringLiteral("、");
    // Reversed, the first column of a filter is table 2's, so the same {0, Equal, 0} now begins
    // with 表2.
    info.reverse = true;
    info.excludeChars = QStringLiteral("-");
    const QString text = info.toString();
    QVERIFY(text.startsWith(QStringLiteral("表2的第1列 等于 表1的第1列")));
    QVERIFY(text.contains(QStringLiteral("\n引用方式：引用拼接\n拼接符号：、\n引用列号：")));
    QVERIFY(text.contains(QStringLiteral("\n是否反向：是\n")));
    QVERIFY(text.endsWith(QStringLiteral("\n排除字符：-")));
    // A value outside the modes gives an empty text.
    QCOMPARE(refTypeToString(RefType(0)), QString());
    QCOMPARE(refTypeToString(SkipRow), QStringLiteral("跳过该行"));
}

// The group size is the row count divided by the threads and rounded up: 10 rows on 4 threads give
// 3, so the last group has row 9 alone. Up to 5000 rows in both tables together make one group.
void VLookupMatchTest::grouping_data()
{
    QTest::addColumn<int>("rows1");
    QTest::addColumn<int>("rows2");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("groups");
    QTest::newRow("4 threads") << 10 << 6000 << 4 << "0-2 3-5 6-8 9-9";
    // One group is made per thread even where no rows are left for it. Such a group starts past
    // the end and has its last row before its first, like 1-0.
    QTest::newRow("8 threads, one row") << 1 << 6000 << 8 << "0-0 1-0 2-0 3-0 4-0 5-0 6-0 7-0";
    // Groups of 2 use up the ten rows after five groups; the remaining three start at 10, 12 and
    // 14 and all end at 9.
    QTest::newRow("8 threads, ten rows") << 10 << 6000 << 8 << "0-1 2-3 4-5 6-7 8-9 10-9 12-9 14-9";
    // Sixteen threads still give eight groups of two rows, so the number of groups stops at eight.
    QTest::newRow("16 threads") << 16 << 6000 << 16 << "0-1 2-3 4-5 6-7 8-9 10-11 12-13 14-15";
    QTest::newRow("5000 rows in all") << 3000 << 2000 << 8 << "0-2999";
    QTest::newRow("5001 rows in all") << 3000 << 2001 << 2 << "0-1499 1500-2999";
    QTest::newRow("one thread") << 3000 << 6000 << 1 << "0-2999";
}

void VLookupMatchTest::grouping()
{
    QFETCH(int, rows1);
    QFETCH(int, rows2);
    QFETCH(int, threads);
    QFETCH(QString, groups);
    QStringList texts;
    for (const RowGroup &group : compareGroups(rows1, rows2, threads))
        texts.append(QStringLiteral("%1-%2").arg(group.first).arg(group.last));
    QCOMPARE(texts.join(QLatin1Char(' ')), groups);
}

// The worker only computes the new columns; table 1 changes when applyTo is called. The split
// matters because the page can then apply them at a time of its own choosing.
void VLookupMatchTest::writeBackColumns()
{
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号"}, {{"a"}, {"b"}});
    TablePageTest::fillModel(&table2, {"姓名", "编号", "金额"}, {{"张", "a", 10}, {"李", "c", 20}});
    QFont bold(QStringLiteral("宋体"));
    bold.setBold(true);
    // The font of the matched cell is to travel with its value into the new column.
    table2.setData(0, 2, bold, Qt::FontRole);
    VLookupInfo info = lookup({{0, Equal, 1}}, First);
    // The new columns follow the order of this list and not that of table 2, so the amount comes
    // before the name.
    info.refCols = {2, 0};
    WorkerVlookup1 worker;
    QSignalSpy log(&worker, &Worker::workerShowLog);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    // One link, written by hand: row b has no match and its new cells must stay without a value.
    Links links{{0, 0}};
    worker.slotToWriteBack(&table1, &table2, info, &links);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().first().toString(), QStringLiteral("任务完成"));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("任务完成"));
    // Nothing changes in table 1 until the page applies the columns.
    QCOMPARE(table1.columnCount(), 1);
    QVERIFY(worker.newColumns.applyTo(&table1));
    QCOMPARE(table1.headList(), (QStringList{"编号", "金额-引用一个", "姓名-引用一个"}));
    QCOMPARE(table1.data(0, 1, Qt::EditRole), QVariant(10));
    QVERIFY(table1.data(0, 1, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(table1.data(0, 2, Qt::EditRole), QVariant("张"));
    QVERIFY(!table1.data(1, 1, Qt::EditRole).isValid());
    QVERIFY(!table1.data(1, 2, Qt::EditRole).isValid());
    // A table changed meanwhile is left alone.
    QVERIFY(!worker.newColumns.applyTo(&table1));
    QCOMPARE(table1.columnCount(), 3);
}

// Besides the value, each row states its kind, since a sum is a double (10.0) while a first match
// keeps the int 10 of its cell.
void VLookupMatchTest::writeBackValues_data()
{
    QTest::addColumn<int>("refType");
    QTest::addColumn<QString>("joiner");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QStringList>("formats");

    const QVariantList two{10, "x"};
    QTest::newRow("SumAll") << int(SumAll) << ";" << two << QVariant(10.0) << false << QStringList();
    // Texts add nothing, and a sum without a single number gives no value instead of 0. Among
    // numbers a text is skipped: 1.5 and 2 make 3.5.
    QTest::newRow("SumAll of texts") << int(SumAll) << ";" << QVariantList{"x", "y"} << QVariant() << false << QStringList();
    QTest::newRow("SumAll of numbers") << int(SumAll) << ";" << QVariantList{1.5, "abc", 2} << QVariant(3.5) << false << QStringList();
    QTest::newRow("JoinAll") << int(JoinAll) << ";" << two << QVariant("10;x") << false << QStringList();
    QTest::newRow("JoinAll joiner") << int(JoinAll) << "、" << two << QVariant("10、x") << false << QStringList();
    QTest::newRow("FirstMarkRed") << int(FirstMarkRed) << ";" << two << QVariant(10) << true << QStringList();
    QTest::newRow("First") << int(First) << ";" << two << QVariant(10) << false << QStringList();
    // Two matches make this mode leave the cell blank; with a single match it returns the value
    // like the other modes, as the rows below show.
    QTest::newRow("SkipRow") << int(SkipRow) << ";" << two << QVariant() << false << QStringList();
    const QVariant date(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    // A single match is handed on unchanged in every mode: even the sum returns the date as a
    // date, and the joining doesn't turn 7.25 into text.
    for (int type = FirstMarkRed; type <= SkipRow; ++type) {
        QTest::newRow(qPrintable(QStringLiteral("single %1").arg(type))) << type << ";" << QVariantList{date} << date
                                                                         << false << QStringList();
        QTest::newRow(qPrintable(QStringLiteral("single number %1").arg(type)))
            << type << ";" << QVariantList{7.25} << QVariant(7.25) << false << QStringList();
    }
    // Joined parts are the texts the cells show; blank cells are left out.
    QTest::newRow("JoinAll shown texts")
        << int(JoinAll) << ";" << QVariantList{QDateTime(QDate(2024, 1, 1), QTime(0, 0)), true, 1234.5}
        << QVariant("2024年1月1日;TRUE;¥1,234.50") << false
        << QStringList{"yyyy\"年\"m\"月\"d\"日\"", "General", "\"¥\"#,##0.00"};
    QTest::newRow("JoinAll blanks left out") << int(JoinAll) << ";" << QVariantList{10, QVariant(), "x"}
                                             << QVariant("10;x") << false << QStringList();
    // When all the parts are blank the result is no value at all, not an empty text.
    QTest::newRow("JoinAll of blanks") << int(JoinAll) << ";" << QVariantList{QVariant(), QString()} << QVariant()
                                       << false << QStringList();
    // The blank is dropped first, and the one part that is left counts as a single match: 7.25
    // stays a number.
    QTest::newRow("JoinAll one left keeps its kind")
        << int(JoinAll) << ";" << QVariantList{QVariant(), 7.25} << QVariant(7.25) << false << QStringList();
}

void VLookupMatchTest::writeBackValues()
{
    QFETCH(int, refType);
    QFETCH(QString, joiner);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, expected);
    QFETCH(bool, red);
    QFETCH(QStringList, formats);
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号"}, {{"a"}});
    QList<QVariantList> rows;
    Links links;
    // The filler rows have another key and no value, so reading a wrong row shows up as a missing
    // value.
    for (int i = 0; i < 10; ++i)
        rows.append({"b", QVariant()});
    // The matches lie in rows 4, 9 (and 7).
    const QList<int> at{4, 9, 7};
    for (int i = 0; i < values.size(); ++i) {
        // Value i goes to row at[i] and format i to the same cell, so a case can have three values
        // at most.
        rows[at.at(i)] = {"a", values.at(i)};
        links.append({0, at.at(i)});
    }
    TablePageTest::fillModel(&table2, {"编号", "值"}, rows);
    for (int i = 0; i < formats.size(); ++i)
        QVERIFY(table2.setData(table2.index(at.at(i), 1), formats.at(i), GridStore::NumberFormatRole));
    VLookupInfo info = lookup({{0, Equal, 0}}, RefType(refType));
    info.joiner = joiner;
    WorkerVlookup1 worker;
    worker.slotToWriteBack(&table1, &table2, info, &links);
    QVERIFY(worker.newColumns.applyTo(&table1));
    const QVariant value = table1.data(0, 1, Qt::EditRole);
    QCOMPARE(value, expected);
    // QVariant can treat an int and a double of equal value as equal, so the type is compared
    // separately.
    QCOMPARE(value.userType(), expected.userType());
    // A cell without a colour gives a default brush, whose colour is black; that is why black
    // stands for unmarked.
    const QColor colour = table1.data(0, 1, Qt::ForegroundRole).value<QBrush>().color();
    QCOMPARE(colour, red ? QColor(255, 0, 0) : QColor(Qt::black));
}

// In the write-back workerComplete carries a percentage, not the 1 per row of the matching. Four
// rows times two columns make eight steps of 12.5, rounded up at the half: 13, 25, 38 and so on to
// 100. Rows without a match count too.
void VLookupMatchTest::writeBackProgress()
{
    GridStore table1;
    GridStore table2;
    TablePageTest::fillModel(&table1, {"编号"}, {{"a"}, {"b"}, {"c"}, {"d"}});
    TablePageTest::fillModel(&table2, {"编号", "x", "y"}, {{"a", 1, 2}});
    VLookupInfo info = lookup({{0, Equal, 0}});
    info.refCols = {1, 2};
    WorkerVlookup1 worker;
    QSignalSpy progress(&worker, &Worker::workerComplete);
    Links links{{0, 0}};
    worker.slotToWriteBack(&table1, &table2, info, &links);
    QList<int> values;
    for (const QList<QVariant> &args : progress)
        values.append(args.first().toInt());
    QCOMPARE(values, (QList<int>{13, 25, 38, 50, 63, 75, 88, 100}));
}

// Supplies main() with an application object and runs the slots. The include after it brings in
// the meta-object code, which is needed because the class is declared in this source file.
QTEST_MAIN(VLookupMatchTest)
#include "tst_vlookupmatch.moc"
