// Sorting the table model: the value comparison by type, one and several sort columns, the order of
// rows with equal keys, and whole rows travelling with their cells.
#include "gridfixture.h"

#include <QRandomGenerator>

#include <algorithm>

// Checks sorting through the fixture's WatchedGrid, which pairs a model with a log of its
// notifications. The tests fill a small table, sort it, and compare the rows with a hand-worked or
// independently sorted order. The comparison test pins down the rules the sort expectations build
// on: a small numeric tolerance, the left value's type deciding, and empty values reading as zero
// or empty text on the right.
class TestGridSort : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the test functions as private slots. A slot ending in _data fills a table for
    // its namesake, which then runs once per row, so the two names must stay in step.
    void compareValues_data();
    void compareValues();
    void sortOneColumn_data();
    void sortOneColumn();
    void sortSeveralColumns_data();
    void sortSeveralColumns();
    void equalKeysKeepTheirOrder_data();
    void equalKeysKeepTheirOrder();
    void matchesReferenceSort();
    void sortNotifications();
    void sortInTwoSteps();
    void cellsTravelWithTheirRows();
};

void TestGridSort::compareValues_data()
{
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("right");
    // The three results are listed separately because they are not complements of each other: for
    // an empty left value and a number, all three are false.
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("greater");

    QTest::newRow("doubles") << QVariant(2.0) << QVariant(9.5) << false << true << false;
    // The values differ by 0.000008 and count as equal, while the next row's difference of 0.00002
    // already orders them. The tolerance lies between the two.
    QTest::newRow("doubles within tolerance") << QVariant(1.000001) << QVariant(1.000009) << true << false << false;
    QTest::newRow("doubles just apart") << QVariant(1.0) << QVariant(1.00002) << false << true << false;
    // Two texts compare character by character even if both read as numbers: '1' comes before '2',
    // so "10" is less than "2".
    QTest::newRow("number texts as texts") << QVariant("10") << QVariant("2") << false << true << false;
    QTest::newRow("upper case first") << QVariant("ABC") << QVariant("abc") << false << true << false;
    QTest::newRow("B before a") << QVariant("a") << QVariant("B") << false << false << true;
    QTest::newRow("same text") << QVariant("x") << QVariant("x") << true << false << false;
    // The left value's type decides how the right one is read, so the comparison is not symmetric.
    // Here 3.2 becomes the int 3 and the two are equal; with the sides swapped, in the next row,
    // 3.2 is greater than 3.
    QTest::newRow("int takes the right as int") << QVariant(3) << QVariant(3.2) << true << false << false;
    QTest::newRow("double against int") << QVariant(3.2) << QVariant(3) << false << false << true;
    QTest::newRow("number against number text") << QVariant(5.0) << QVariant("7") << false << true << false;
    // A text that is no number reads as 0 beside a double, so 5.0 is greater.
    QTest::newRow("number against other text") << QVariant(5.0) << QVariant("abc") << false << false << true;
    // With the text on the left the number becomes the text "10", and '5' comes after '1'.
    // Compared as numbers the result would be the opposite.
    QTest::newRow("text against number") << QVariant("5") << QVariant(10.0) << false << false << true;
    QTest::newRow("both empty") << QVariant() << QVariant() << true << false << false;
    // An empty left value is equal only to another empty one and is neither less nor greater than
    // a number or a text, even an empty text.
    QTest::newRow("empty against number") << QVariant() << QVariant(5) << false << false << false;
    QTest::newRow("empty against text") << QVariant() << QVariant("") << false << false << false;
    // An empty right value is converted to the left value's type, giving 0 here. So -3 lies before
    // it, 3 after it, and 0.0 equals it.
    QTest::newRow("negative against empty") << QVariant(-3.0) << QVariant() << false << true << false;
    QTest::newRow("positive against empty") << QVariant(3) << QVariant() << false << false << true;
    QTest::newRow("zero against empty") << QVariant(0.0) << QVariant() << true << false << false;
    QTest::newRow("empty text against empty") << QVariant("") << QVariant() << true << false << false;
    QTest::newRow("text against empty") << QVariant("x") << QVariant() << false << false << true;
    // Both values exceed the largest int, 2147483647, so a comparison through int would not see
    // them as they are.
    QTest::newRow("uint") << QVariant(4000000000u) << QVariant(4000000001u) << false << true << false;
    QTest::newRow("long long") << QVariant(qlonglong(1) << 40) << QVariant((qlonglong(1) << 40) + 1) << false << true
                               << false;
    // The largest unsigned value would be -1 if read as signed, and would then wrongly come before
    // 1.
    QTest::newRow("unsigned long long") << QVariant(~qulonglong(0)) << QVariant(qulonglong(1)) << false << false
                                        << true;
    QTest::newRow("floats within tolerance") << QVariant(1.0f) << QVariant(1.000005f) << true << false << false;
    QTest::newRow("floats apart") << QVariant(1.5f) << QVariant(1.0f) << false << false << true;
    QTest::newRow("chars") << QVariant(QChar('a')) << QVariant(QChar('b')) << false << true << false;
    QTest::newRow("dates") << QVariant(QDate(2024, 1, 2)) << QVariant(QDate(2023, 12, 31)) << false << false << true;
    QTest::newRow("same date") << QVariant(QDate(2024, 1, 2)) << QVariant(QDate(2024, 1, 2)) << true << false << false;
    QTest::newRow("times") << QVariant(QTime(8, 0)) << QVariant(QTime(8, 0, 1)) << false << true << false;
    QTest::newRow("date times") << QVariant(QDateTime(QDate(2024, 1, 1), QTime(23, 59)))
                                << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) << false << true << false;
    QTest::newRow("text lists") << QVariant(QStringList{"a", "b"}) << QVariant(QStringList{"a", "c"}) << false << true
                                << false;
    // Lists compare element by element. When one list is the beginning of the other, the shorter
    // one comes first.
    QTest::newRow("text list beginning") << QVariant(QStringList{"a", "b"}) << QVariant(QStringList{"a", "b", "c"})
                                         << false << true << false;
    QTest::newRow("text list later") << QVariant(QStringList{"b"}) << QVariant(QStringList{"a", "z"}) << false << false
                                     << true;
    QTest::newRow("same text lists") << QVariant(QStringList{"a"}) << QVariant(QStringList{"a"}) << true << false
                                     << false;
    QTest::newRow("truth values") << QVariant(false) << QVariant(true) << false << true << false;
}

void TestGridSort::compareValues()
{
    QFETCH(QVariant, left);
    QFETCH(QVariant, right);
    QFETCH(bool, equal);
    QFETCH(bool, less);
    QFETCH(bool, greater);

    QCOMPARE(GridStore::variantEqual(left, right), equal);
    QCOMPARE(GridStore::variantLessThan(left, right), less);
    QCOMPARE(GridStore::variantGreaterThan(left, right), greater);
    // No value comes before itself, in either order.
    QVERIFY(!GridStore::variantLessThan(left, left));
    // A sort needs this irreflexive rule: a value that came before itself would give the sort a
    // contradictory order.
    QVERIFY(!GridStore::variantGreaterThan(left, left));
}

void TestGridSort::sortOneColumn_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("order");
    // The expected column is given as the texts the fixture shows: 10.0 appears as "10", a date in
    // ISO form and an empty cell as "-".
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("numbers") << QVariantList{10.0, 9.5, 2.0} << int(Qt::AscendingOrder)
                             << QStringList{"2", "9.5", "10"};
    QTest::newRow("numbers descending") << QVariantList{2.0, 10.0, 9.5} << int(Qt::DescendingOrder)
                                        << QStringList{"10", "9.5", "2"};
    // The same three values as in the first row, but stored as texts, so "10" now leads because
    // '1' is the lowest first character.
    QTest::newRow("numbers as texts") << QVariantList{"10", "9.5", "2"} << int(Qt::AscendingOrder)
                                      << QStringList{"10", "2", "9.5"};
    // Upper-case letters have lower character codes than lower-case ones, so both capitals come
    // before "abc".
    QTest::newRow("case") << QVariantList{"abc", "b", "ABC", "B"} << int(Qt::AscendingOrder)
                          << QStringList{"ABC", "B", "abc", "b"};
    QTest::newRow("case descending") << QVariantList{"abc", "b", "ABC", "B"} << int(Qt::DescendingOrder)
                                     << QStringList{"b", "abc", "B", "ABC"};
    // Only a comparison with the number on the left tells these apart: -2.0 is less than an empty
    // cell read as 0, while an empty cell on the left is less than nothing. The sort must still
    // bring -2 up past the first empty cell.
    QTest::newRow("negative before empty") << QVariantList{QVariant(), -2.0, QVariant()} << int(Qt::AscendingOrder)
                                           << QStringList{"-2", "-", "-"};
    // Both numbers are greater than an empty cell read as 0, so in descending order the empty
    // cells sink to the end.
    QTest::newRow("empty last descending") << QVariantList{QVariant(), 5, QVariant(), 7} << int(Qt::DescendingOrder)
                                           << QStringList{"7", "5", "-", "-"};
    QTest::newRow("texts before empty descending") << QVariantList{QVariant(), "a", "b"} << int(Qt::DescendingOrder)
                                                   << QStringList{"b", "a", "-"};
    QTest::newRow("dates") << QVariantList{QDate(2024, 3, 1), QDate(2023, 1, 1), QDate(2024, 2, 29)}
                           << int(Qt::AscendingOrder) << QStringList{"2023-01-01", "2024-02-29", "2024-03-01"};
    QTest::newRow("integers") << QVariantList{3, -1, 20, 0} << int(Qt::AscendingOrder)
                              << QStringList{"-1", "0", "3", "20"};
    // Forty cells of which none comes before another. The test then checks that such a column
    // keeps its rows whole and still gives a single reset.
    QVariantList empties;
    QStringList dashes;
    for (int i = 0; i < 40; ++i) {
        empties << QVariant();
        dashes << "-";
    }
    QTest::newRow("only empty cells") << empties << int(Qt::AscendingOrder) << dashes;
}

void TestGridSort::sortOneColumn()
{
    QFETCH(QVariantList, values);
    QFETCH(int, order);
    QFETCH(QStringList, sorted);

    // Column 1 holds the sort values, column 0 the original position.
    WatchedGrid grid;
    ValueRows rows;
    for (int i = 0; i < values.size(); ++i)
        rows << QVariantList{i, values.at(i)};
    grid.fill({"position", "value"}, rows);
    // The order travels through the test table as an int and is turned back into the enum here.
    grid.model.sort(1, Qt::SortOrder(order));
    QCOMPARE(grid.column(1), sorted);
    // The log holds the sort's reset alone; one entry for the whole sort means that views are told
    // once, not for each moved row.
    QCOMPARE(grid.log, QStringList{"reset"});
    // Every row arrived whole.
    for (int r = 0; r < values.size(); ++r)
        QCOMPARE(grid.model.data(r, 1), values.at(grid.model.data(r, 0).toInt()));
}

void TestGridSort::sortSeveralColumns_data()
{
    QTest::addColumn<ValueRows>("rows");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");

    // Column 0 is the row's id; the keys follow.
    QTest::newRow("tolerance hands over to the next column")
        << ValueRows{{"p", 1.000009, "b"}, {"q", 1.000001, "a"}, {"r", 0.5, "z"}} << QList<int>{1, 2}
        << int(Qt::AscendingOrder) << QStringList{"r", "q", "p"};
    // "X" comes before "x", so s leads despite its 9.0. Rows p and r tie on "x" and the number
    // puts r (1.0) before p (2.0); "y" leaves q last.
    QTest::newRow("text then number")
        << ValueRows{{"p", "x", 2.0}, {"q", "y", 1.0}, {"r", "x", 1.0}, {"s", "X", 9.0}} << QList<int>{1, 2}
        << int(Qt::AscendingOrder) << QStringList{"s", "r", "p", "q"};
    // Columns 7 and -1 are skipped, not treated as a reason to refuse the sort, so the keys that
    // remain are 1 and 2.
    QTest::newRow("columns the table lacks are left out")
        << ValueRows{{"p", "x", 2.0}, {"q", "y", 1.0}, {"r", "x", 1.0}} << QList<int>{7, -1, 1, 2}
        << int(Qt::AscendingOrder) << QStringList{"r", "p", "q"};
    QTest::newRow("text then number descending")
        << ValueRows{{"p", "x", 2.0}, {"q", "y", 1.0}, {"r", "x", 1.0}, {"s", "X", 9.0}} << QList<int>{1, 2}
        << int(Qt::DescendingOrder) << QStringList{"q", "p", "r", "s"};
    // The 0 puts s first in spite of its latest date. Among the 1s the 2023 date puts r next, and
    // the text settles p and q, whose dates are the same.
    QTest::newRow("number then date then text")
        << ValueRows{{"p", 1, QDate(2024, 5, 1), "b"},
                     {"q", 1, QDate(2024, 5, 1), "a"},
                     {"r", 1, QDate(2023, 5, 1), "c"},
                     {"s", 0, QDate(2025, 1, 1), "d"}}
        << QList<int>{1, 2, 3} << int(Qt::AscendingOrder) << QStringList{"s", "r", "q", "p"};
    // In descending order "w" goes last, which places s. Of the rest p has the highest number,
    // 2.0, while 1.0 and 1.000001 are equal within the tolerance, so q stays before r although r's
    // number is slightly larger.
    QTest::newRow("fourth column decides")
        << ValueRows{{"p", 1, "x", QDate(2024, 5, 1), 2.0},
                     {"q", 1, "x", QDate(2024, 5, 1), 1.0},
                     {"r", 1, "x", QDate(2024, 5, 1), 1.000001},
                     {"s", 1, "w", QDate(2024, 5, 1), 3.0}}
        << QList<int>{1, 2, 3, 4} << int(Qt::DescendingOrder) << QStringList{"p", "q", "r", "s"};
    // The order of the list ranks the keys, not the column positions: q and r tie on 1.0 and the
    // text then puts r ("x") before q ("y"), with p's 2.0 last.
    QTest::newRow("later column first")
        << ValueRows{{"p", "x", 2.0}, {"q", "y", 1.0}, {"r", "x", 1.0}} << QList<int>{2, 1}
        << int(Qt::AscendingOrder) << QStringList{"r", "q", "p"};
    // Rows p and q tie on "x"; -1.0 is less than an empty cell read as 0, so q passes p.
    QTest::newRow("empty cells in the second key")
        << ValueRows{{"p", "x", QVariant()}, {"q", "x", -1.0}, {"r", "w", QVariant()}} << QList<int>{1, 2}
        << int(Qt::AscendingOrder) << QStringList{"r", "q", "p"};
    // Without keys all rows are equal, so they stay in the order they were filled in.
    QTest::newRow("no columns") << ValueRows{{"p", 2}, {"q", 1}} << QList<int>() << int(Qt::AscendingOrder)
                                << QStringList{"p", "q"};
}

void TestGridSort::sortSeveralColumns()
{
    QFETCH(ValueRows, rows);
    QFETCH(QList<int>, columns);
    QFETCH(int, order);
    QFETCH(QStringList, ids);

    WatchedGrid grid;
    QStringList header;
    // The header texts are just the column numbers, as many as the first row has cells. The check
    // at the end shows that the sort moves rows and not the headers.
    for (int c = 0; c < rows.first().size(); ++c)
        header << QString::number(c);
    grid.fill(header, rows);
    grid.model.sortByColumns(columns, Qt::SortOrder(order));
    QCOMPARE(grid.column(0), ids);
    QCOMPARE(grid.log, QStringList{"reset"});
    QCOMPARE(grid.model.headList(), header);
}

void TestGridSort::equalKeysKeepTheirOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("ascending") << int(Qt::AscendingOrder);
    QTest::newRow("descending") << int(Qt::DescendingOrder);
}

void TestGridSort::equalKeysKeepTheirOrder()
{
    QFETCH(int, order);

    // Enough rows that the sort works in several runs; keys repeat, some only within the tolerance.
    WatchedGrid grid;
    ValueRows rows;
    for (int i = 0; i < 200; ++i) {
        // A key is 0, 1 or 2, either as a text or as a number with up to 0.000004 added. Row 7
        // gives "1" and row 8 gives 2.000003; the next loop rounds both kinds into plain texts.
        const QVariant key = (i % 7 == 0) ? QVariant(QString::number(i % 3)) : QVariant(double(i % 3) + 1e-6 * (i % 5));
        rows << QVariantList{i, i % 2 ? QVariant("odd") : QVariant("even"), key};
    }
    // Texts compare as texts only when the left value is one: keep the key column of one type.
    for (QVariantList &row : rows)
        row[2] = QString::number(qRound(row.at(2).toDouble()));
    grid.fill({"id", "parity", "key"}, rows);

    grid.model.sortByColumns({1, 2}, Qt::SortOrder(order));
    // Parity and key form six groups of 33 or 34 rows. Inside a group the ids must rise in both
    // directions, so a descending sort must not be an ascending one turned round, which would
    // reverse equal rows as well.
    for (int r = 1; r < rows.size(); ++r) {
        const bool sameKeys = grid.model.data(r, 1) == grid.model.data(r - 1, 1)
                              && grid.model.data(r, 2) == grid.model.data(r - 1, 2);
        if (sameKeys)
            QVERIFY2(grid.model.data(r, 0).toInt() > grid.model.data(r - 1, 0).toInt(), qPrintable(QString::number(r)));
    }

    // Numbers within the tolerance are equal keys too.
    WatchedGrid numbers;
    ValueRows close;
    // Keys lie at 0 or 1 plus at most 0.000008, within the tolerance. Row 8 holds 0.000008 and row
    // 18 holds 0, yet ascending order must leave row 8 first.
    for (int i = 0; i < 50; ++i)
        close << QVariantList{i, double(i % 2) + 1e-6 * (i % 9)};
    numbers.fill({"id", "key"}, close);
    numbers.model.sort(1, Qt::SortOrder(order));
    for (int r = 1; r < close.size(); ++r) {
        // Rounding finds the group, 0 or 1, that a key belongs to, since the stored numbers
        // themselves differ.
        if (qRound(numbers.model.data(r, 1).toDouble()) == qRound(numbers.model.data(r - 1, 1).toDouble()))
            QVERIFY(numbers.model.data(r, 0).toInt() > numbers.model.data(r - 1, 0).toInt());
    }
    // The loop above looks only at neighbours in one group; this check shows that the groups
    // themselves follow the requested direction.
    QCOMPARE(numbers.model.data(0, 1).toDouble() < 0.5, order == Qt::AscendingOrder);
}

void TestGridSort::matchesReferenceSort()
{
    // A few thousand rows of repeating text and number keys against the standard library's stable sort.
    struct Key
    {
        QString text;
        double number;
        int id;
    };
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    QVector<Key> keys;
    ValueRows rows;
    const QStringList words{"beta", "Alpha", "alpha", "gamma", "", "Beta", "delta"};
    for (int i = 0; i < 3000; ++i) {
        // Seven texts and forty numbers, from -5 to 4.75 in steps of 0.25, allow 280 pairs for
        // 3000 rows, so equal keys are certain. The steps are far wider than the tolerance, which
        // lets the reference use a plain less-than.
        const Key key{words.at(random.bounded(words.size())), double(random.bounded(-20, 20)) / 4, i};
        keys << key;
        rows << QVariantList{key.text, key.number, i};
    }
    WatchedGrid grid;
    grid.fill({"text", "number", "id"}, rows);

    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        // A stable sort keeps the order it finds among equal keys, so the reference goes back to
        // id order before each round. The model does the same below by sorting on its id column;
        // without both steps the descending round would start from the ascending result.
        std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a.id < b.id; });
        std::stable_sort(keys.begin(), keys.end(), [order](const Key &a, const Key &b) {
            // Descending order swaps the operands and leaves equal keys equal. Negating the
            // ascending result instead would make equal keys come before each other, which
            // stable_sort does not allow.
            if (a.text != b.text)
                return order == Qt::AscendingOrder ? a.text < b.text : b.text < a.text;
            return order == Qt::AscendingOrder ? a.number < b.number : b.number < a.number;
        });
        grid.model.sort(2, Qt::AscendingOrder);
        grid.model.sortByColumns({0, 1}, order);
        for (int r = 0; r < keys.size(); ++r)
            QCOMPARE(grid.model.data(r, 2).toInt(), keys.at(r).id);
    }
}

void TestGridSort::sortNotifications()
{
    WatchedGrid grid;
    grid.fill({"a", "b"}, {{2, "x"}, {1, "y"}});
    // The table has columns 0 and 1, so -1 and 2 name none. Sorting by a single missing column
    // does nothing and sends no notification.
    grid.model.sort(-1);
    grid.model.sort(2);
    grid.model.sort(-1, Qt::DescendingOrder);
    QVERIFY(grid.log.isEmpty());
    QCOMPARE(grid.column(0), (QStringList{"2", "1"}));

    // An empty list of columns, unlike a missing single column, still goes through the reset,
    // though the rows keep their places.
    grid.model.sortByColumns({});
    QCOMPARE(grid.log, QStringList{"reset"});
    QCOMPARE(grid.column(0), (QStringList{"2", "1"}));

    grid.model.sort(0);
    // The log is not cleared between the steps, so the second entry is the one from this sort.
    QCOMPARE(grid.log, (QStringList{"reset", "reset"}));
    QCOMPARE(grid.column(0), (QStringList{"1", "2"}));

    // Without rows a sort still resets once.
    WatchedGrid empty;
    empty.fill({"a"});
    empty.model.sortByColumns({0});
    QCOMPARE(empty.log, QStringList{"reset"});
}

// The order found apart (as on another thread) leaves the table and its views alone; the rows then go into it in
// one reset. A stopped sort gives no order, and an order that is no permutation of the rows changes nothing.
void TestGridSort::sortInTwoSteps()
{
    WatchedGrid grid;
    ValueRows rows;
    // 7919 and 5000 share no factor, so each of the 5000 keys occurs exactly four times and the
    // order found must also settle ties. The largest product, 19999 * 7919, still fits an int.
    for (int i = 0; i < 20000; ++i)
        rows << QVariantList{QStringLiteral("k%1").arg((i * 7919) % 5000), i};
    grid.fill({"key", "id"}, rows);
    const QVector<int> order = grid.model.sortedOrder({0}, Qt::AscendingOrder);
    QVERIFY(grid.log.isEmpty());
    QCOMPARE(grid.model.data(1, 1).toInt(), 1);
    QCOMPARE(order.size(), 20000);

    int asked = 0;
    // The callback's answer decides whether the sort goes on: false, given here from the halfway
    // point, stops it, and the result is then empty. More than one call shows that it is asked
    // while the work is under way.
    QVERIFY(grid.model.sortedOrder({0}, Qt::AscendingOrder, [&asked](qint64 done, qint64 total) {
        ++asked;
        return done < total / 2;
    }).isEmpty());
    QVERIFY(asked > 1);

    // The first order is too short. The second has the right length but names row 3 throughout, so
    // checking the size alone would not reject it; applying it would lose the other rows.
    for (const QVector<int> &wrong : {QVector<int>{0, 1}, QVector<int>(20000, 3)})
        grid.model.arrangeRows(wrong);
    QVERIFY(grid.log.isEmpty());
    QCOMPARE(grid.model.data(1, 1).toInt(), 1);

    grid.model.arrangeRows(order);
    QCOMPARE(grid.log, QStringList{"reset"});
    WatchedGrid direct;
    direct.fill({"key", "id"}, rows);
    direct.model.sort(0);
    // The ids are compared, not the keys, so rows with equal keys must also agree between the
    // two-step and the direct sort.
    QCOMPARE(grid.column(1), direct.column(1));
}

void TestGridSort::cellsTravelWithTheirRows()
{
    WatchedGrid grid(true);
    grid.fill({"key", "other"}, {{3, "c"}, {1, "a"}, {2, "b"}});
    // Four slots let the keys 1 to 3 serve as indexes; slot 0 stays unused.
    QVector<QVector<GridCell *>> cellsByKey(4);
    for (int r = 0; r < 3; ++r) {
        const int key = grid.model.data(r, 0).toInt();
        cellsByKey[key] = {grid.model.item(r, 0), grid.model.item(r, 1)};
        // Each row gets values derived from its key, spread over both columns, so the expected
        // ones can be worked out again after the sort without a second table.
        grid.model.setData(r, 1, key == 1 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        grid.model.setData(r, 1, QColor(key * 40, 0, 0), Qt::BackgroundRole);
        grid.model.setData(r, 0, QFont(QStringLiteral("Serif"), 8 + key), Qt::FontRole);
        grid.model.setData(r, 0, int(Qt::AlignRight) + key, Qt::TextAlignmentRole);
    }
    grid.model.sort(0, Qt::DescendingOrder);
    QCOMPARE(grid.column(1), (QStringList{"c", "b", "a"}));
    for (int r = 0; r < 3; ++r) {
        // Descending keys 3, 2, 1 stand in rows 0, 1, 2, so row 0 must hold what was recorded
        // under key 3.
        const int key = 3 - r;
        // The pointers must be the same as before: the sort moves the cell objects along with
        // their rows and does not copy values between cells, so a pointer taken earlier still
        // belongs to its row's data.
        QCOMPARE(grid.model.item(r, 0), cellsByKey.at(key).at(0));
        QCOMPARE(grid.model.item(r, 1), cellsByKey.at(key).at(1));
        // Qt::Checked is 2 and Qt::Unchecked is 0; the model hands the state back as an int.
        QCOMPARE(grid.model.data(r, 1, Qt::CheckStateRole), QVariant(key == 1 ? 2 : 0));
        // The background was set as a QColor but is read back as a QBrush, so the expected value
        // is wrapped in one.
        QCOMPARE(grid.model.data(r, 1, Qt::BackgroundRole), QVariant(QBrush(QColor(key * 40, 0, 0))));
        QCOMPARE(grid.model.data(r, 0, Qt::FontRole), QVariant(QFont(QStringLiteral("Serif"), 8 + key)));
        QCOMPARE(grid.model.data(r, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight) + key);
    }
    QCOMPARE(grid.model.headList(), (QStringList{"key", "other"}));
}

QTEST_GUILESS_MAIN(TestGridSort)
#include "tst_gridsort.moc"
