// Changing the shape of the table model: row and column counts, insertion, removal, moves, exchanges and
// appended rows. Each case checks the table afterwards, the notifications, and that persistent indexes
// still name the cells they were taken on (views and proxies rely on that).
#include "gridfixture.h"

#include <random>

namespace {

// Used both as row letters in column 0 and as the six titles in moveColumns. Its length caps
// fillLetters at six rows, since at() must not be asked for a seventh letter.
const QStringList Letters{"A", "B", "C", "D", "E", "F"};

// Rows A to F (as many as asked) under the titles a, b, c: column 0 the letter, column 1 its lower
// case, column 2 the row number.
void fillLetters(WatchedGrid &grid, int rows = 6)
{
    // Column 1 repeats the letter in lower case and column 2 keeps the starting row number, so a
    // test can tell after a change whether a row travelled whole: the row that began as C must
    // still read C, c, 2.
    ValueRows values;
    for (int r = 0; r < rows; ++r)
        values.append({Letters.at(r), Letters.at(r).toLower(), r});
    grid.fill({"a", "b", "c"}, values);
    // Comes after the fill because the cells to be followed have to exist first.
    // VERIFY_CELLS_TRACKED at the end of a test relies on this call.
    grid.watchCells();
}

// The letters of the rows in order, one text: "ABCDEF".
QString letters(const WatchedGrid &grid)
{
    // Each row gives one character, a letter or "-" for a cell without a value, so a position in
    // the text is a row number and the length of the text is the row count.
    return grid.column(0).join(QString());
}

} // namespace

// Qt Test finds these slots by name: a slot ending in _data fills a table of cases, and the slot
// without that ending runs once for each of them. A plain helper must therefore stay out of this
// section, or it would run as a test. Each run builds its own grid, so no case depends on what an
// earlier one left behind.
class TestGridShape : public QObject
{
    Q_OBJECT

private slots:
    void setRowCount_data();
    void setRowCount();
    void unmadeRows();
    void setColumnCount_data();
    void setColumnCount();
    void insertRows_data();
    void insertRows();
    void removeRows_data();
    void removeRows();
    void insertColumns_data();
    void insertColumns();
    void removeColumns_data();
    void removeColumns();
    void moveRows_data();
    void moveRows();
    void moveColumns_data();
    void moveColumns();
    void appendRow_data();
    void appendRow();
    void swapRowItems_data();
    void swapRowItems();
    void repeatRows_data();
    void repeatRows();
    void repeatRowsStoppedMidway();
    void columnChangesMatchAPlainTable();
};

void TestGridShape::setRowCount_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("log");

    // The count is the wanted total, not the number to add: from 2 rows to 5, the new ones are 2,
    // 3 and 4. They appear as "-" because they have cells without values.
    QTest::newRow("grow") << 2 << 5 << "AB---" << QStringList{"rowsInserted 2-4"};
    QTest::newRow("grow from none") << 0 << 3 << "---" << QStringList{"rowsInserted 0-2"};
    QTest::newRow("shrink") << 5 << 2 << "AB" << QStringList{"rowsRemoved 2-4"};
    // Going down to zero is announced as a reset, unlike removeRows, which reports rowsRemoved
    // even when it takes all the rows.
    QTest::newRow("to none") << 4 << 0 << "" << QStringList{"reset"};
    QTest::newRow("same") << 3 << 3 << "ABC" << QStringList();
    // A negative count is ignored rather than taken as zero, so the three rows stay and nothing is
    // announced.
    QTest::newRow("negative") << 3 << -1 << "ABC" << QStringList();
}

void TestGridShape::setRowCount()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, count);
    QFETCH(QString, after);
    QFETCH(QStringList, log);

    WatchedGrid grid(true);
    fillLetters(grid, rowsBefore);
    grid.model.setRowCount(count);
    QCOMPARE(letters(grid), after);
    QCOMPARE(grid.log, log);
    // The titles must survive changes in the number of rows, the drop to zero rows included.
    QCOMPARE(grid.model.headList(), (QStringList{"a", "b", "c"}));
    // Covers the added rows as well as the filled ones: growing must give a row its cells out to
    // the last column, and with the same checkable setting as the rest of the table.
    for (int r = 0; r < grid.model.rowCount(); ++r) {
        QVERIFY(grid.model.item(r, 2));
        QCOMPARE(grid.model.item(r, 2)->checkable, true);
    }
    VERIFY_CELLS_TRACKED(grid);
}

void TestGridShape::setColumnCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("log");

    // Columns added by count get empty titles, whereas insertColumns numbers its new ones from 1.
    // From 3 columns to 5, the new ones are 3 and 4.
    QTest::newRow("grow") << 2 << 5 << QStringList{"a", "b", "c", "", ""} << QStringList{"columnsInserted 3-4"};
    QTest::newRow("grow without rows") << 0 << 4 << QStringList{"a", "b", "c", ""}
                                       << QStringList{"columnsInserted 3-3"};
    QTest::newRow("shrink") << 2 << 1 << QStringList{"a"} << QStringList{"columnsRemoved 1-2"};
    // With no columns left the rows go too, and the single reset covers both. removeColumns
    // reports the same outcome as two separate removals.
    QTest::newRow("to none") << 2 << 0 << QStringList() << QStringList{"reset"};
    QTest::newRow("same") << 2 << 3 << QStringList{"a", "b", "c"} << QStringList();
    QTest::newRow("negative") << 2 << -2 << QStringList{"a", "b", "c"} << QStringList();
}

void TestGridShape::setColumnCount()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(QStringList, header);
    QFETCH(QStringList, log);

    WatchedGrid grid;
    fillLetters(grid, rows);
    grid.model.setColumnCount(count);
    QCOMPARE(grid.model.headList(), header);
    QCOMPARE(grid.log, log);
    // An empty header stands for the case that drops all the columns, which must also leave no
    // rows.
    QCOMPARE(grid.model.rowCount(), header.isEmpty() ? 0 : rows);
    // Row 0 as it would look at the widest count tested, 5. Cutting it to the header's length
    // gives the expectation for each case: a count of 1 leaves only "A". The loop below stops
    // after row 0 and is skipped when the table has no rows.
    const QStringList full{"A", "a", "0", "-", "-"};
    for (int r = 0; r < grid.model.rowCount() && r < 1; ++r)
        QCOMPARE(grid.row(r), full.mid(0, header.size()));
    VERIFY_CELLS_TRACKED(grid);
}

void TestGridShape::insertRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("validParent");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("at the start") << 0 << 1 << false << "-ABCD" << QStringList{"rowsInserted 0-0"};
    QTest::newRow("in the middle") << 2 << 2 << false << "AB--CD" << QStringList{"rowsInserted 2-3"};
    // Row 4 is one past the last of four rows and is still accepted, which is how rows are added
    // at the end. Row 5 would leave a gap and is refused.
    QTest::newRow("at the end") << 4 << 2 << false << "ABCD--" << QStringList{"rowsInserted 4-5"};
    QTest::newRow("past the end") << 5 << 1 << false << "ABCD" << QStringList();
    QTest::newRow("negative row") << -1 << 1 << false << "ABCD" << QStringList();
    QTest::newRow("no count") << 0 << 0 << false << "ABCD" << QStringList();
    QTest::newRow("valid parent") << 0 << 1 << true << "ABCD" << QStringList();
}

void TestGridShape::insertRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, validParent);
    QFETCH(QString, after);
    QFETCH(QStringList, log);

    WatchedGrid grid;
    fillLetters(grid, 4);
    const QModelIndex parent = validParent ? grid.model.index(0, 0) : QModelIndex();
    // The expected log doubles as the expected answer: a case without notices is one the model
    // must refuse by returning false.
    QCOMPARE(grid.model.insertRows(row, count, parent), !log.isEmpty());
    QCOMPARE(letters(grid), after);
    QCOMPARE(grid.log, log);
    QCOMPARE(grid.model.columnCount(), 3);
    VERIFY_CELLS_TRACKED(grid);

    // Rows cannot exist without columns.
    WatchedGrid empty;
    QVERIFY(!empty.model.insertRows(0, 1));
    // setRowCount returns nothing, so its refusal shows only in the row count staying at 0 and in
    // the empty log.
    empty.model.setRowCount(5);
    QCOMPARE(empty.model.rowCount(), 0);
    QVERIFY(empty.log.isEmpty());
}

void TestGridShape::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("validParent");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("first") << 0 << 1 << false << "BCD" << QStringList{"rowsRemoved 0-0"};
    QTest::newRow("middle") << 1 << 2 << false << "AD" << QStringList{"rowsRemoved 1-2"};
    QTest::newRow("last") << 3 << 1 << false << "ABC" << QStringList{"rowsRemoved 3-3"};
    // Removing all the rows this way is an ordinary removal, so views get a range and not a reset,
    // and the columns with their titles remain.
    QTest::newRow("all") << 0 << 4 << false << "" << QStringList{"rowsRemoved 0-3"};
    // A range that runs over the end is refused as a whole, not cut to fit: rows 3 and 4 are asked
    // for, only row 3 exists, and row 3 stays.
    QTest::newRow("past the end") << 3 << 2 << false << "ABCD" << QStringList();
    QTest::newRow("negative row") << -1 << 2 << false << "ABCD" << QStringList();
    QTest::newRow("no count") << 1 << 0 << false << "ABCD" << QStringList();
    QTest::newRow("valid parent") << 0 << 1 << true << "ABCD" << QStringList();
}

void TestGridShape::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, validParent);
    QFETCH(QString, after);
    QFETCH(QStringList, log);

    WatchedGrid grid;
    fillLetters(grid, 4);
    const QModelIndex parent = validParent ? grid.model.index(0, 0) : QModelIndex();
    // As in insertRows, an empty expected log means that the call must return false.
    QCOMPARE(grid.model.removeRows(row, count, parent), !log.isEmpty());
    QCOMPARE(letters(grid), after);
    QCOMPARE(grid.log, log);
    QCOMPARE(grid.model.headList(), (QStringList{"a", "b", "c"}));
    VERIFY_CELLS_TRACKED(grid);
}

void TestGridShape::insertColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("validParent");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("firstRow");

    // The new columns are numbered from 1 within the block, wherever it lies.
    QTest::newRow("in the middle") << 1 << 3 << false << QStringList{"a", "1", "2", "3", "b", "c"}
                                   << QStringList{"A", "-", "-", "-", "a", "0"};
    QTest::newRow("at the start") << 0 << 1 << false << QStringList{"1", "a", "b", "c"}
                                  << QStringList{"-", "A", "a", "0"};
    QTest::newRow("at the end") << 3 << 2 << false << QStringList{"a", "b", "c", "1", "2"}
                                << QStringList{"A", "a", "0", "-", "-"};
    QTest::newRow("past the end") << 4 << 1 << false << QStringList{"a", "b", "c"} << QStringList{"A", "a", "0"};
    QTest::newRow("negative") << -1 << 1 << false << QStringList{"a", "b", "c"} << QStringList{"A", "a", "0"};
    QTest::newRow("no count") << 1 << 0 << false << QStringList{"a", "b", "c"} << QStringList{"A", "a", "0"};
    QTest::newRow("valid parent") << 1 << 1 << true << QStringList{"a", "b", "c"} << QStringList{"A", "a", "0"};
}

void TestGridShape::insertColumns()
{
    QFETCH(int, column);
    QFETCH(int, count);
    QFETCH(bool, validParent);
    QFETCH(QStringList, header);
    QFETCH(QStringList, firstRow);

    WatchedGrid grid;
    fillLetters(grid, 2);
    const QModelIndex parent = validParent ? grid.model.index(0, 0) : QModelIndex();
    // The table starts with three titles, so a longer expected header marks the cases in which
    // columns were really inserted. The expected log is built from this: column 1 with count 3
    // gives "columnsInserted 1-3".
    const bool accepted = header.size() > 3;
    QCOMPARE(grid.model.insertColumns(column, count, parent), accepted);
    QCOMPARE(grid.model.headList(), header);
    QCOMPARE(grid.row(0), firstRow);
    QCOMPARE(grid.row(1).size(), header.size());
    QCOMPARE(grid.log, accepted ? QStringList{QStringLiteral("columnsInserted %1-%2").arg(column).arg(column + count - 1)}
                                : QStringList());
    VERIFY_CELLS_TRACKED(grid);

    // One column inserted with its cells filled in the same pass: the same table and the same single notice, no
    // notice of the cells; the filler sees its row's new cell in place.
    if (count == 1 && !validParent) {
        // insertColumnWith takes neither a count nor a parent, which is why only the cases with a
        // count of 1 and no parent are repeated through it. They include the refused columns 4 and
        // -1, where the filler must not be called.
        WatchedGrid filled;
        fillLetters(filled, 2);
        QList<int> rows;
        const bool inserted = filled.model.insertColumnWith(column, [&](int row, GridCell &cell) {
            rows.append(row);
            // Compares addresses: the filler must be handed the cell that is already in the table,
            // not a temporary copied in afterwards. The lambda has to return void because QCOMPARE
            // leaves it with a bare return on failure.
            QCOMPARE(filled.model.item(row, column), &cell);
            cell.value = QStringLiteral("n%1").arg(row);
        });
        QCOMPARE(inserted, accepted);
        // The filler runs once per row from the top down, and not once for a refused column.
        QCOMPARE(rows, accepted ? (QList<int>{0, 1}) : QList<int>());
        QCOMPARE(filled.model.headList(), header);
        // Works on a copy since replaceInStrings changes the list it is called on. For column 0
        // the expected row "-", A, a, 0 becomes n0, A, a, 0; a refused case has no "-" and stays
        // as it is.
        QCOMPARE(filled.row(0), QStringList(firstRow).replaceInStrings(QStringLiteral("-"), QStringLiteral("n0")));
        // value() is used because the refused columns 4 and -1 lie outside the row, where it gives
        // an empty string instead of failing on the index.
        QCOMPARE(filled.row(1).value(column), accepted ? QStringLiteral("n1") : filled.row(1).value(column));
        QCOMPARE(filled.log, grid.log);
        VERIFY_CELLS_TRACKED(filled);
    }

    // A table without columns takes column 0, and gets titles only.
    WatchedGrid empty;
    // Columns can be put into an empty table although rows cannot, so a table built up by hand
    // needs its columns first.
    QVERIFY(empty.model.insertColumns(0, 2));
    QCOMPARE(empty.model.headList(), (QStringList{"1", "2"}));
    QCOMPARE(empty.model.rowCount(), 0);
}

void TestGridShape::removeColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("validParent");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("log");

    // The log names columns by their positions before the removal, as with rows.
    QTest::newRow("first") << 0 << 1 << false << QStringList{"b", "c"} << QStringList{"columnsRemoved 0-0"};
    QTest::newRow("middle") << 1 << 1 << false << QStringList{"a", "c"} << QStringList{"columnsRemoved 1-1"};
    QTest::newRow("last two") << 1 << 2 << false << QStringList{"a"} << QStringList{"columnsRemoved 1-2"};
    // Rows cannot outlive their last column; views are told they went.
    QTest::newRow("all") << 0 << 3 << false << QStringList() << QStringList{"columnsRemoved 0-2", "rowsRemoved 0-2"};
    QTest::newRow("past the end") << 2 << 2 << false << QStringList{"a", "b", "c"} << QStringList();
    QTest::newRow("negative") << -1 << 1 << false << QStringList{"a", "b", "c"} << QStringList();
    QTest::newRow("no count") << 0 << 0 << false << QStringList{"a", "b", "c"} << QStringList();
    QTest::newRow("valid parent") << 0 << 1 << true << QStringList{"a", "b", "c"} << QStringList();
}

void TestGridShape::removeColumns()
{
    QFETCH(int, column);
    QFETCH(int, count);
    QFETCH(bool, validParent);
    QFETCH(QStringList, header);
    QFETCH(QStringList, log);

    WatchedGrid grid;
    fillLetters(grid, 3);
    const QModelIndex parent = validParent ? grid.model.index(0, 0) : QModelIndex();
    // Refused cases are again those with an empty expected log.
    QCOMPARE(grid.model.removeColumns(column, count, parent), !log.isEmpty());
    QCOMPARE(grid.model.headList(), header);
    QCOMPARE(grid.log, log);
    QCOMPARE(grid.model.rowCount(), header.isEmpty() ? 0 : 3);
    const QStringList titles{"a", "b", "c"};
    // The last of the three rows as it was filled. Each remaining column is looked up by title, so
    // the check does not depend on positions: after "middle" the header is a, c, and column 1 must
    // hold the cell of title c, which is "2".
    const QStringList cells{"C", "c", "2"};
    for (int c = 0; c < header.size(); ++c)
        QCOMPARE(grid.model.data(2, c).toString(), cells.at(titles.indexOf(header.at(c))));
    VERIFY_CELLS_TRACKED(grid);
}

void TestGridShape::moveRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");

    // The block trades places with the rows at the destination; it is not shifted.
    QTest::newRow("one row up") << 2 << 2 << 0 << true << "CBADEF";
    QTest::newRow("one row down") << 1 << 1 << 4 << true << "AECDBF";
    // Moving down, each row of the block in turn trades with the same destination row. For rows 0
    // to 1 going to 3, exchanging 0 with 3 gives DBCAEF, then 1 with 3 gives DACBEF, so only the
    // block's last row ends up at the destination.
    QTest::newRow("block down") << 0 << 1 << 3 << true << "DACBEF";
    QTest::newRow("last rows up") << 4 << 5 << 1 << true << "AEFDBC";
    QTest::newRow("block up overlapping") << 3 << 4 << 2 << true << "ABDECF";
    QTest::newRow("block up by two") << 3 << 5 << 1 << true << "ADEFCB";
    QTest::newRow("right behind the block") << 0 << 0 << 1 << true << "BACDEF";
    QTest::newRow("block right behind") << 2 << 3 << 4 << true << "ABECDF";
    // A destination inside the block is accepted but changes nothing, so the call returns true
    // with no notices. The return value alone does not tell whether anything moved.
    QTest::newRow("into the block") << 1 << 3 << 2 << true << "ABCDEF";
    QTest::newRow("onto itself") << 1 << 1 << 1 << true << "ABCDEF";
    QTest::newRow("negative first") << -1 << 1 << 3 << false << "ABCDEF";
    QTest::newRow("last before first") << 3 << 2 << 0 << false << "ABCDEF";
    QTest::newRow("last past the end") << 4 << 6 << 0 << false << "ABCDEF";
    // The destination names an existing row to trade with, not a gap between rows as in Qt's own
    // moveRows, so 5 is the highest allowed and 6 is refused.
    QTest::newRow("destination past the end") << 0 << 0 << 6 << false << "ABCDEF";
    QTest::newRow("negative destination") << 1 << 1 << -1 << false << "ABCDEF";
}

void TestGridShape::moveRows()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, destination);
    QFETCH(bool, accepted);
    QFETCH(QString, after);

    WatchedGrid grid(true);
    fillLetters(grid);
    QCOMPARE(grid.model.moveRows(QModelIndex(), first, last, QModelIndex(), destination), accepted);
    QCOMPARE(letters(grid), after);
    // Whole rows moved: every cell of a row is still beside its letter.
    for (int r = 0; r < 6; ++r)
        QCOMPARE(grid.model.data(r, 2).toInt(), Letters.indexOf(after.mid(r, 1)));
    const bool changed = after != QLatin1String("ABCDEF");
    // Notices must appear exactly when the order changed; a true answer without a change stays
    // silent.
    QCOMPARE(grid.log.isEmpty(), !changed);
    // Comparing the count of one entry with the size of the log shows that the log holds nothing
    // but rowsMoved. How many of them a move sends is left open, as a block may take several
    // exchanges.
    QCOMPARE(grid.log.count(QStringLiteral("rowsMoved")), grid.log.size());
    VERIFY_CELLS_TRACKED(grid);

    // Any valid parent is refused.
    grid.log.clear();
    QVERIFY(!grid.model.moveRows(grid.model.index(0, 0), 0, 0, QModelIndex(), 3));
    QVERIFY(!grid.model.moveRows(QModelIndex(), 0, 0, grid.model.index(1, 0), 3));
    QVERIFY(grid.log.isEmpty());
}

void TestGridShape::moveColumns_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");

    // The same trading rule as for rows, on a choice of its cases: columns 3 to 4 going to 2 give
    // ABDCEF after the first exchange and ABDECF after the second.
    QTest::newRow("one column up") << 2 << 2 << 0 << true << "CBADEF";
    QTest::newRow("block down") << 0 << 1 << 3 << true << "DACBEF";
    QTest::newRow("block up overlapping") << 3 << 4 << 2 << true << "ABDECF";
    QTest::newRow("right behind the block") << 4 << 4 << 5 << true << "ABCDFE";
    QTest::newRow("into the block") << 0 << 2 << 1 << true << "ABCDEF";
    QTest::newRow("last past the end") << 5 << 6 << 0 << false << "ABCDEF";
    QTest::newRow("destination past the end") << 0 << 0 << 6 << false << "ABCDEF";
}

void TestGridShape::moveColumns()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, destination);
    QFETCH(bool, accepted);
    QFETCH(QString, after);

    // Titles A to F; row r holds the title's letter followed by r.
    WatchedGrid grid;
    // Each value names both its column and its row, such as C1, so a title moved without its
    // cells, or cells mixed between the rows, would show.
    ValueRows rows;
    for (int r = 0; r < 2; ++r) {
        QVariantList values;
        for (const QString &letter : Letters)
            values << letter + QString::number(r);
        rows << values;
    }
    grid.fill(Letters, rows);
    grid.watchCells();

    QCOMPARE(grid.model.moveColumns(QModelIndex(), first, last, QModelIndex(), destination), accepted);
    QCOMPARE(grid.model.headList().join(QString()), after);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            QCOMPARE(grid.model.data(r, c).toString(), after.mid(c, 1) + QString::number(r));
    // The two refused cases and the move into the block leave the order as it was, and none of
    // them may send a notice.
    QCOMPARE(grid.log.isEmpty(), after == QLatin1String("ABCDEF"));
    QCOMPARE(grid.log.count(QStringLiteral("columnsMoved")), grid.log.size());
    VERIFY_CELLS_TRACKED(grid);
    QVERIFY(!grid.model.moveColumns(grid.model.index(0, 0), 0, 0, QModelIndex(), 3));
}

void TestGridShape::appendRow_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("lastRow");
    QTest::addColumn<QStringList>("log");

    // Missing values leave cells without a value at the end of the new row, and the table keeps
    // its width.
    QTest::newRow("fewer values") << 3 << QVariantList{"x"} << QStringList{"a", "b", "c"}
                                  << QStringList{"x", "-", "-"} << QStringList{"rowsInserted 1-1"};
    QTest::newRow("as many values") << 2 << QVariantList{"x", 2.5} << QStringList{"a", "b"}
                                    << QStringList{"x", "2.5"} << QStringList{"rowsInserted 1-1"};
    // Extra values widen the table first, the existing rows included.
    QTest::newRow("more values") << 2 << QVariantList{"x", "y", QVariant()} << QStringList{"a", "b", ""}
                                 << QStringList{"x", "y", "-"}
                                 << QStringList{"columnsInserted 2-2", "rowsInserted 1-1"};
    // An empty list adds no row at all, so the last row is still the one the table was filled
    // with.
    QTest::newRow("no values") << 2 << QVariantList() << QStringList{"a", "b"} << QStringList{"A", "a"}
                               << QStringList();
}

void TestGridShape::appendRow()
{
    QFETCH(int, columns);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, header);
    QFETCH(QStringList, lastRow);
    QFETCH(QStringList, log);

    WatchedGrid grid;
    // Two values are given whatever the number of columns, so with three columns the first row is
    // itself short of a value.
    grid.fill(QStringList{"a", "b", "c"}.mid(0, columns), {QVariantList{"A", "a"}});
    grid.model.appendRow(values);
    QCOMPARE(grid.model.headList(), header);
    QCOMPARE(grid.row(grid.model.rowCount() - 1), lastRow);
    // The row that was there before must have been widened along with the table.
    QCOMPARE(grid.row(0).size(), header.size());
    QCOMPARE(grid.log, log);

    // Without columns nothing is appended.
    WatchedGrid empty;
    // In a table without columns the values do not create any, unlike extra values in a table that
    // has some.
    empty.model.appendRow(values);
    QCOMPARE(empty.model.rowCount(), 0);
    QCOMPARE(empty.model.columnCount(), 0);
}

void TestGridShape::swapRowItems_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("log");

    // The notice runs from the lower row to the higher one whichever is given first: rows 3 and 1
    // give one range from 1,0 to 3,2. It also spans the rows in between, which did not change.
    QTest::newRow("down to up") << 3 << 1 << "ADCBEF" << QStringList{"data 1,0-3,2 [0,10,7]"};
    QTest::newRow("first and last") << 0 << 5 << "FBCDEA" << QStringList{"data 0,0-5,2 [0,10,7]"};
    QTest::newRow("neighbours") << 4 << 5 << "ABCDFE" << QStringList{"data 4,0-5,2 [0,10,7]"};
    QTest::newRow("same row") << 1 << 1 << "ABCDEF" << QStringList();
    QTest::newRow("past the end") << 0 << 6 << "ABCDEF" << QStringList();
    QTest::newRow("negative") << -1 << 2 << "ABCDEF" << QStringList();
}

void TestGridShape::swapRowItems()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, after);
    QFETCH(QStringList, log);

    WatchedGrid grid(true);
    fillLetters(grid);
    // Taken before the exchange to recognise the cell afterwards by its address. The bounds check
    // is for the case with row -1, which has no cell to mark.
    GridCell *moving = a >= 0 && a < 6 ? grid.model.item(a, 1) : nullptr;
    if (moving)
        moving->checkState = Qt::Checked;
    grid.model.swapRowItems(a, b);
    QCOMPARE(letters(grid), after);
    QCOMPARE(grid.log, log);
    // The cells themselves travel, with their check states.
    if (!log.isEmpty()) {
        // The same address at the other row shows that cells were exchanged rather than their
        // values copied. Qt::Checked has the value 2, which the next line expects from the check
        // state role.
        QCOMPARE(grid.model.item(b, 1), moving);
        QCOMPARE(grid.model.data(b, 1, Qt::CheckStateRole), QVariant(2));
    }
}

// Rows added unmade hold no cells (and take no cell memory) until made; making them leaves made rows as they are,
// and a table whose rows are all made is whole again.
void TestGridShape::unmadeRows()
{
    GridStore model;
    model.setColumnCount(3);
    // Rows added this way are made at once, so the cell of row 1 can be written to directly below.
    model.setRowCount(2);
    model.item(1, 2)->value = QStringLiteral("00123");
    model.item(1, 2)->setBackground(QBrush(Qt::yellow));
    QStringList log;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&log](const QModelIndex &, int first, int last) { log << QStringLiteral("%1-%2").arg(first).arg(last); });
    // The argument is the new total, as with setRowCount: from 2 rows to 6, views are told of rows
    // 2 to 5 although these hold no cells yet.
    model.setRowCountUnmade(6);
    QCOMPARE(log, QStringList{QStringLiteral("2-5")});
    QCOMPARE(model.rowCount(), 6);
    for (const int row : {2, 3, 4, 5}) {
        QVERIFY(!model.item(row, 0));
        // An unmade row counts in rowCount but has no valid index, so code walking over the rows
        // must be ready for a null item and an invalid index.
        QVERIFY(!model.index(row, 0).isValid());
        QVERIFY(!model.data(row, 0).isValid());
    }
    // The arguments are a first row and a count, so this makes rows 3 and 4 and leaves their
    // neighbours 2 and 5 unmade.
    model.makeRows(3, 2);
    QVERIFY(!model.item(2, 0) && !model.item(5, 2));
    for (const int row : {3, 4}) {
        for (int column = 0; column < 3; ++column) {
            const GridCell *cell = model.item(row, column);
            QVERIFY(cell);
            QVERIFY(!cell->value.isValid());
            QCOMPARE(cell->look(), GridLook::plain());
        }
    }
    model.item(3, 1)->value = 2.5;
    // The range asked for runs from -4 to 95 and is cut to the rows that exist, 0 to 5. Rows 1 and
    // 3 are made already, and the values checked below must come through.
    model.makeRows(-4, 100); // out of range parts are ignored
    for (int row = 0; row < 6; ++row)
        QVERIFY(model.item(row, 2));
    QCOMPARE(model.data(1, 2).toString(), QStringLiteral("00123"));
    QCOMPARE(model.item(1, 2)->background().color(), QColor(Qt::yellow));
    QCOMPARE(model.data(3, 1).toDouble(), 2.5);
    // Made whole, the table works as any other.
    model.sort(1, Qt::DescendingOrder);
    // Only row 3 has a value in column 1, so sorting in descending order brings 2.5 to the top,
    // ahead of the cells without a value.
    QCOMPARE(model.data(0, 1).toDouble(), 2.5);
    // Fewer rows than it has: rows go as with setRowCount.
    model.setRowCountUnmade(4);
    QCOMPARE(model.rowCount(), 4);
}

void TestGridShape::repeatRows_data()
{
    QTest::addColumn<QVector<int>>("counts");
    QTest::addColumn<int>("stopAt"); // the row at which goOn answers false; -1 never
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("log");

    // A count is the total for its row, the row itself included: 3 for B means B and two copies.
    // The counts add up to 1+3+1+2+1+1 = 9 rows.
    QTest::newRow("some rows repeated") << QVector<int>{1, 3, 1, 2, 1, 1} << -1 << "ABBBCDDEF" << QStringList{"reset"};
    // A count of 0 or less is taken as 1, so repeating cannot remove a row; here only F gets a
    // copy.
    QTest::newRow("none below one") << QVector<int>{0, -2, 1, 1, 1, 2} << -1 << "ABCDEFF" << QStringList{"reset"};
    QTest::newRow("every row") << QVector<int>{2, 2, 2, 2, 2, 2} << -1 << "AABBCCDDEEFF" << QStringList{"reset"};
    QTest::newRow("stopped at the start") << QVector<int>{3, 3, 3, 3, 3, 3} << 0 << "ABCDEF" << QStringList();
    // There must be one count per row. Two counts for six rows are refused before anything
    // changes.
    QTest::newRow("wrong number of counts") << QVector<int>{2, 2} << -1 << "ABCDEF" << QStringList();
}

// Rows made into several: the row itself stays (the same cells), its copies follow it with their own cells holding
// what it holds, each handed to `fill` once as it is made; stopped, the table is as it was.
void TestGridShape::repeatRows()
{
    QFETCH(QVector<int>, counts);
    QFETCH(int, stopAt);
    QFETCH(QString, after);
    QFETCH(QStringList, log);

    WatchedGrid grid(true);
    fillLetters(grid);
    // Gives one cell of row B a background and a check state, so that the comparison of copies
    // with their source covers more than values.
    grid.model.item(1, 2)->setBackground(QBrush(Qt::red));
    grid.model.item(1, 2)->checkState = Qt::Checked;
    QVector<GridCell *> firstCells;
    for (int r = 0; r < 6; ++r)
        firstCells.append(grid.model.item(r, 0));
    QStringList filled;
    const bool done = grid.model.repeatRows(
        counts, [stopAt](int r) { return stopAt < 0 || r < stopAt; },
        [&filled](const QVector<GridCell *> &cells, int source, int copy) {
            filled << QStringLiteral("%1.%2").arg(source).arg(copy);
            // Appending to what the cell holds shows that a copy already carries its source's
            // values when it is handed over: the copies of B turn from "b" into "b1" and "b2",
            // while B itself must keep "b".
            cells[1]->value = cells.at(1)->value.toString() + QString::number(copy);
        });
    QCOMPARE(done, log == QStringList{"reset"});
    QCOMPARE(letters(grid), after);
    QCOMPARE(grid.log, log);
    // Each row adds one character to the text, so its length is the expected number of rows.
    QCOMPARE(grid.model.rowCount(), after.size());
    if (!done) {
        QCOMPARE(grid.column(1), (QStringList{"a", "b", "c", "d", "e", "f"}));
        for (int r = 0; r < 6; ++r)
            QCOMPARE(grid.model.item(r, 0), firstCells.at(r));
        return;
    }
    // Each source row is still there, first of its group, with its own cells and values; its copies carry what
    // fill wrote and every property of their cells.
    int row = 0;
    QStringList expectedFills;
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(grid.model.item(row, 0), firstCells.at(r));
        QCOMPARE(grid.model.data(row, 1).toString(), Letters.at(r).toLower());
        // The source is number 0 of its group and the copies count from 1, so a count of 3 checks
        // k = 1 and 2, and a count of 1 or less checks no copies.
        for (int k = 1; k < qMax(1, counts.at(r)); ++k) {
            expectedFills << QStringLiteral("%1.%2").arg(r).arg(k);
            QVERIFY(grid.model.item(row + k, 0) != firstCells.at(r));
            QCOMPARE(grid.model.data(row + k, 1).toString(), Letters.at(r).toLower() + QString::number(k));
            QCOMPARE(grid.model.data(row + k, 2), grid.model.data(row, 2));
            QCOMPARE(grid.model.data(row + k, 2, Qt::BackgroundRole), grid.model.data(row, 2, Qt::BackgroundRole));
            QCOMPARE(grid.model.data(row + k, 2, Qt::CheckStateRole), grid.model.data(row, 2, Qt::CheckStateRole));
        }
        // Moves on to where the next source row lies in the longer table. With the counts 1, 3, 1,
        // row A is at 0, B at 1 and C at 4.
        row += qMax(1, counts.at(r));
    }
    // Also fixes the order of the calls: sources from the top down, and the copies of each in
    // rising order.
    QCOMPARE(filled, expectedFills);
}

// Stopped after thousands of rows were made into several, the table gets its own rows back in their places.
void TestGridShape::repeatRowsStoppedMidway()
{
    GridStore grid;
    grid.setHeadList({"a", "b"});
    grid.setRowCount(3000);
    QVector<GridCell *> cells;
    for (int r = 0; r < 3000; ++r) {
        grid.item(r, 0)->value = r;
        // Two cells per row in one flat list, so row r has its cells at 2r and 2r+1. Column 1 is
        // left without values on purpose: whatever turns up there later must have been written by
        // the filler.
        cells << grid.item(r, 0) << grid.item(r, 1);
    }
    QVector<int> asked;
    const bool done = grid.repeatRows(QVector<int>(3000, 3), [&asked](int r) {
        asked << r;
        return r < 2048;
    }, [](const QVector<GridCell *> &copy, int, int k) { copy[1]->value = k; });
    QVERIFY(!done);
    // The question whether to go on is put once every 1024 rows, not for each row. The answer at
    // 2048 is the first false one, so by then the rows before it have been repeated and must be
    // undone.
    QCOMPARE(asked, (QVector<int>{0, 1024, 2048}));
    QCOMPARE(grid.rowCount(), 3000);
    for (int r = 0; r < 3000; ++r) {
        // Addresses are compared, so rows rebuilt with equal values would not pass: the table must
        // get back the very cells it had.
        QCOMPARE(grid.item(r, 0), cells.at(2 * r));
        QCOMPARE(grid.item(r, 1), cells.at(2 * r + 1));
        QCOMPARE(grid.data(r, 0).toInt(), r);
        // The filler wrote its number into column 1 of the copies; nothing of that may remain in
        // the source rows.
        QVERIFY(!grid.data(r, 1).isValid());
    }
}

// Long runs of column changes of every kind, at every place and on tables one to eight cells wide, unmade rows
// among them: each row keeps its cells (the same cells, not copies) in the order a plain list of them has.
void TestGridShape::columnChangesMatchAPlainTable()
{
    // A fixed seed gives the same run of changes each time with a given standard library, so the
    // round and step named in a failure can be reached again.
    std::mt19937 random(20261217);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 40; ++round) {
        GridStore model;
        // At least one row, as the width of the plain table is read from its first row at the end
        // of each step.
        const int rows = pick(1, 6);
        model.setColumnCount(pick(1, 8));
        model.setRowCount(rows);
        // The plain table: per row, its cells in order; a new cell is named by its place when it came.
        QVector<QVector<const GridCell *>> plain(rows);
        int named = 0;
        // Takes a new cell of the model into the plain table. The cell must come without a value,
        // and naming it makes an old cell passed off as new show up later. Several new cells in a
        // row have to be named from left to right: insert() needs c to be no greater than the
        // row's length so far.
        const auto nameNew = [&](int r, int c) {
            GridCell *cell = model.item(r, c);
            QVERIFY(cell && !cell->value.isValid());
            cell->value = QStringLiteral("c%1").arg(named++);
            plain[r].insert(c, cell);
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                nameNew(r, c);
        for (int step = 0; step < 60; ++step) {
            const int columns = model.columnCount();
            // If the condition of the chosen change does not hold, the step changes nothing and
            // still runs the checks. The width is tested before the change, so inserting 3 columns
            // into 11 can take it to 14.
            const int change = pick(0, 4);
            if (change == 0 && columns < 12) {
                const int at = pick(0, columns);
                const int count = pick(1, 3);
                QVERIFY(model.insertColumns(at, count));
                for (int r = 0; r < rows; ++r)
                    for (int c = at; c < at + count; ++c)
                        nameNew(r, c);
            } else if (change == 1 && columns > 1) {
                const int at = pick(0, columns - 1);
                const int count = pick(1, qMin(3, columns - at));
                // Possible when the removal starts at column 0 and the table is at most three
                // wide. The rows would go too, and the plain table has no counterpart for that.
                if (count == columns)
                    continue; // a table keeps no rows without columns
                QVERIFY(model.removeColumns(at, count));
                for (int r = 0; r < rows; ++r)
                    plain[r].remove(at, count);
            } else if (change == 2 && columns > 1) {
                const int first = pick(0, columns - 1);
                const int destination = pick(0, columns - 1);
                // First and destination may be equal, which the model must accept while leaving
                // the order alone.
                QVERIFY(model.moveColumns(QModelIndex(), first, first, QModelIndex(), destination));
                if (destination != first) {
                    // One cell trades places with the destination's, as the model documents for a block of one.
                    for (int r = 0; r < rows; ++r) {
                        const int low = qMin(first, destination);
                        const int high = qMax(first, destination);
                        // Two list moves make one exchange. With low 1 and high 4, ABCDEF becomes
                        // AEBCDF, and moving position 2 to 4 then gives AECDBF. For neighbours the
                        // first move has already exchanged them.
                        plain[r].move(high, low);
                        if (high - low > 1)
                            plain[r].move(low + 1, high);
                    }
                }
            } else if (change == 3) {
                const int count = pick(1, 10);
                model.setColumnCount(count);
                for (int r = 0; r < rows; ++r) {
                    // Only shrinking is done with resize(): growing that way would fill in null
                    // pointers, while the new cells have to be taken from the model by nameNew.
                    if (count < plain[r].size())
                        plain[r].resize(count);
                    for (int c = plain[r].size(); c < count; ++c)
                        nameNew(r, c);
                }
            } else if (change == 4 && columns < 12) {
                const int at = pick(0, columns);
                // The filler leaves the cells alone because nameNew expects new ones to have no
                // value yet.
                QVERIFY(model.insertColumnWith(at, [](int, GridCell &) {}));
                for (int r = 0; r < rows; ++r)
                    nameNew(r, at);
            }
            QCOMPARE(model.columnCount(), plain.first().size());
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < model.columnCount(); ++c)
                    QVERIFY2(model.item(r, c) == plain[r][c], qPrintable(QStringLiteral("round %1 step %2 cell %3,%4")
                                                                          .arg(round).arg(step).arg(r).arg(c)));
                // One column past the end must give null, so cells left over after a row became
                // narrower are not reachable.
                QVERIFY(!model.item(r, model.columnCount()));
            }
        }
    }
    // Rows still unmade take part in a change of width as made ones: made at the new width, or left unmade.
    GridStore model;
    model.setColumnCount(3);
    model.setRowCountUnmade(4);
    model.makeRows(1, 1);
    model.setColumnCount(2);
    // Row 1 was made and lost its third cell. Row 0 was not made, and becoming narrower gives it
    // no cells.
    QVERIFY(model.item(1, 1) && !model.item(1, 2) && !model.item(0, 0));
    // Becoming wider is different: afterwards all four rows have a cell in the new last column,
    // including the three that were unmade until now.
    model.setColumnCount(5);
    for (int r = 0; r < 4; ++r)
        QVERIFY(model.item(r, 4));
}

// Starts only a QCoreApplication, which is enough because the model is tested without widgets or
// windows; brushes and colours can be used as plain values.
QTEST_GUILESS_MAIN(TestGridShape)
#include "tst_gridshape.moc"
