// Cells, roles, header texts and flags of the table model, read back through the item-model interface
// with Qt's model tester attached.
#include "gridfixture.h"

#include <QColor>
#include <QStandardItemModel>
#include <QSet>

#include <memory>
#include <thread>
#include <vector>

// Drives the table model through its item-model interface and through direct cell pointers, and
// checks values, roles, flags, headers and the notifications sent. Most tests use a watched grid,
// which logs each notification as a short line, so an expected log fixes both what is announced
// and in which order. Later tests go below the model: looks shared between cells, cells handed out
// from shared storage while other threads free theirs, and texts cut to their exact size. Those on
// large tables use a bare store, since the model tester walks the whole table at each
// notification.
class TestGridCells : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void newCellDefaults_data();
    void newCellDefaults();
    void setDataByRole_data();
    void setDataByRole();
    void setDataRefused_data();
    void setDataRefused();
    void checkStateNeedsCheckableCell();
    void directCellWrites();
    void changeBatches_data();
    void changeBatches();
    void changeBatchOnOtherModels();
    void errorMarkFollowsTheValue();
    void copyDataAsSetData_data();
    void copyDataAsSetData();
    void looksAreSharedNotAliased();
    void flags_data();
    void flags();
    void headerData_data();
    void headerData();
    void setHeaderData_data();
    void setHeaderData();
    void setHeadList_data();
    void setHeadList();
    void clearKeepsCheckable();
    void cellsOfLargeTablesStayApart_data();
    void cellsOfLargeTablesStayApart();
    void cellsOfEveryShapeChangeStayApart_data();
    void cellsOfEveryShapeChangeStayApart();
    void squeezedTextsKeepTheirValues();
};

void TestGridCells::emptyModel()
{
    WatchedGrid grid;
    QCOMPARE(grid.model.rowCount(), 0);
    QCOMPARE(grid.model.columnCount(), 0);
    // Reads outside the table answer with an invalid value, a null cell or an empty text, so
    // callers may probe without checking bounds first.
    QVERIFY(!grid.model.data(0, 0, Qt::DisplayRole).isValid());
    QVERIFY(!grid.model.index(0, 0).isValid());
    QCOMPARE(grid.model.item(0, 0), nullptr);
    QCOMPARE(grid.model.headText(0), QString());
    QVERIFY(!grid.model.isCheckable());
}

void TestGridCells::newCellDefaults_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // Roles are written as Qt's numbers: 0 display, 2 edit, 6 font, 7 alignment, 8 background, 9
    // foreground, 10 check state.
    for (bool checkable : {false, true}) {
        const char *kind = checkable ? "checkable" : "plain";
        QTest::addRow("%s display", kind) << checkable << 0 << QVariant();
        QTest::addRow("%s edit", kind) << checkable << 2 << QVariant();
        QTest::addRow("%s font", kind) << checkable << 6 << QVariant(QFont(QStringLiteral("Arial")));
        // 0x81 is left (0x01) plus vertically centred (0x80), held as unsigned; the test compares
        // the type as well.
        QTest::addRow("%s alignment", kind) << checkable << 7 << QVariant(0x81u);
        QTest::addRow("%s background", kind) << checkable << 8 << QVariant(QBrush()); // no fill
        QTest::addRow("%s foreground", kind) << checkable << 9 << QVariant(QBrush(Qt::black, Qt::SolidPattern));
        QTest::addRow("%s tooltip", kind) << checkable << int(Qt::ToolTipRole) << QVariant();
    }
    // A cell that isn't checkable reports no state at all, because views draw a check box as soon
    // as this role has a value, even 0.
    QTest::newRow("plain check state") << false << 10 << QVariant();
    QTest::newRow("checkable check state") << true << 10 << QVariant(0);
}

void TestGridCells::newCellDefaults()
{
    QFETCH(bool, checkable);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    // Cells made by every way the table grows start alike.
    WatchedGrid grid(checkable);
    // The steps lead to 3 rows and 4 columns: 1 × 2, a row inserted, a column inserted, a row
    // appended, and a fourth column by count.
    grid.model.setColumnCount(2);
    grid.model.setRowCount(1);
    grid.model.insertRows(0, 1);
    grid.model.insertColumns(1, 1);
    grid.model.appendRow({1});
    grid.model.setColumnCount(4);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (r == 2 && c == 0 && role <= 2)
                continue;   // the appended value
            const QVariant actual = grid.model.data(grid.model.index(r, c), role);
            // The type is compared first because QVariant's == may convert between number types,
            // so an int would pass for a uint.
            QCOMPARE(actual.userType(), expected.userType());
            QCOMPARE(actual, expected);
        }
    }
    QCOMPARE(grid.model.item(0, 0)->font().family(), QStringLiteral("Arial"));
}

void TestGridCells::setDataByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("text by display") << 0 << QVariant("abc") << QVariant("abc");
    QTest::newRow("number by edit") << 2 << QVariant(1.5) << QVariant(1.5);
    QTest::newRow("date keeps its type") << 2 << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("empty value empties") << 2 << QVariant() << QVariant();
    QFont courier(QStringLiteral("Courier"), 14);
    courier.setBold(true);
    QTest::newRow("font") << 6 << QVariant(courier) << QVariant(courier);
    // The text is in the form QFont::toString writes, and it is read back into a font.
    QTest::newRow("font from text") << 6 << QVariant(QStringLiteral("Courier,9,-1,5,50,0,0,0,0,0"))
                                    << QVariant(QFont(QStringLiteral("Courier"), 9));
    // A value of the wrong type isn't refused: it is stored as the default of the role, here and
    // for alignment, brushes and check state below.
    QTest::newRow("no font gives default") << 6 << QVariant(5) << QVariant(QFont());
    // An int goes in and a uint comes out.
    QTest::newRow("alignment") << 7 << QVariant(0x84) << QVariant(0x84u);
    QTest::newRow("alignment from text") << 7 << QVariant("130") << QVariant(130u);
    QTest::newRow("alignment not a number") << 7 << QVariant("right") << QVariant(0u);
    QTest::newRow("background brush") << 8 << QVariant(QBrush(Qt::red, Qt::Dense3Pattern))
                                       << QVariant(QBrush(Qt::red, Qt::Dense3Pattern));
    QTest::newRow("background from colour") << 8 << QVariant(QColor(Qt::yellow)) << QVariant(QBrush(Qt::yellow));
    QTest::newRow("background no brush") << 8 << QVariant(QDate(2020, 1, 1)) << QVariant(QBrush());
    QTest::newRow("foreground from colour") << 9 << QVariant(QColor(255, 0, 0)) << QVariant(QBrush(QColor(255, 0, 0)));
    QTest::newRow("foreground no brush") << 9 << QVariant(7) << QVariant(QBrush());
    QTest::newRow("checked") << 10 << QVariant(2) << QVariant(2);
    // An enumerator is accepted, but the state is read back as a plain int.
    QTest::newRow("partly checked enumerator") << 10 << QVariant::fromValue(Qt::PartiallyChecked) << QVariant(1);
    QTest::newRow("check state from text") << 10 << QVariant("2") << QVariant(2);
    QTest::newRow("check state not a state") << 10 << QVariant("yes") << QVariant(0);
    // States run from 0 to 2; anything else becomes 0, unchecked.
    QTest::newRow("check state out of range") << 10 << QVariant(7) << QVariant(0);
    QTest::newRow("error mark") << int(GridStore::ErrorValueRole) << QVariant(true) << QVariant(true);
    QTest::newRow("hidden column") << int(GridStore::HiddenLinesRole) << QVariant(2) << QVariant(2);
    // 12 holds neither of the line flags 1 and 2, so 0 is stored.
    QTest::newRow("hidden lines not lines") << int(GridStore::HiddenLinesRole) << QVariant(12) << QVariant(0);
}

void TestGridCells::setDataByRole()
{
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    WatchedGrid grid(true);
    grid.fill({"a", "b", "c"}, {{1, 2, 3}, {4, 5, 6}});
    // Role 10 is set to something else first, so that storing 0 shows.
    grid.model.item(1, 2)->checkState = Qt::Checked;
    // An old value makes the row that writes an empty value show that it really empties the cell.
    grid.model.item(1, 2)->value = "old";

    QVERIFY(grid.model.setData(grid.model.index(1, 2), value, role));
    // One write gives one notification, for exactly this cell and naming only the role that was
    // passed, even where another role reads the same value.
    QCOMPARE(grid.log, QStringList{QStringLiteral("data 1,2-1,2 [%1]").arg(role)});
    const QVariant actual = grid.model.data(1, 2, role);
    QCOMPARE(actual.userType(), expected.userType());
    QCOMPARE(actual, expected);
    // Display and edit read the same value; the neighbours are untouched.
    if (role <= 2)
        QCOMPARE(grid.model.data(1, 2, 2 - role), expected);
    QCOMPARE(grid.row(0), (QStringList{"1", "2", "3"}));
    if (role > 2)
        QCOMPARE(grid.model.data(1, 1, role), grid.model.data(0, 1, role));

    // Storing the same again still announces it.
    QVERIFY(grid.model.setData(1, 2, value, role));
    QCOMPARE(grid.log.size(), 2);
}

void TestGridCells::setDataRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");

    QTest::newRow("size hint role") << 0 << 0 << int(Qt::SizeHintRole);
    QTest::newRow("tooltip role") << 0 << 0 << int(Qt::ToolTipRole);
    // 11 is the role number right after the check state.
    QTest::newRow("role past check state") << 0 << 0 << 11;
    QTest::newRow("user role") << 0 << 0 << int(Qt::UserRole);
    // The table is 2 by 2, so -1 and 2 are the nearest positions outside it.
    QTest::newRow("row below") << -1 << 0 << 2;
    QTest::newRow("row past") << 2 << 0 << 2;
    QTest::newRow("column below") << 0 << -1 << 2;
    QTest::newRow("column past") << 1 << 2 << 2;
}

void TestGridCells::setDataRefused()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);

    WatchedGrid grid;
    grid.fill({"a", "b"}, {{1, 2}, {3, 4}});
    // Both ways in must refuse alike: by row and column, and by an index, which is invalid when
    // the position is outside the table.
    QVERIFY(!grid.model.setData(row, column, "x", role));
    QVERIFY(!grid.model.setData(grid.model.index(row, column), "x", role));
    QVERIFY(grid.log.isEmpty());
    // The columns are read one after the other, hence 1, 3, 2, 4; no cell may have changed.
    QCOMPARE(grid.column(0) + grid.column(1), (QStringList{"1", "3", "2", "4"}));
}

void TestGridCells::checkStateNeedsCheckableCell()
{
    WatchedGrid grid;
    grid.fill({"a"}, {{1}});
    // The write succeeds and is announced although the cell isn't checkable; only reading the role
    // back gives nothing.
    QVERIFY(grid.model.setData(0, 0, 2, Qt::CheckStateRole));
    QCOMPARE(grid.log, QStringList{"data 0,0-0,0 [10]"});
    QVERIFY(!grid.model.data(0, 0, Qt::CheckStateRole).isValid());
    // Stored all the same: the cell shows it once it becomes checkable.
    grid.model.item(0, 0)->checkable = true;
    QCOMPARE(grid.model.data(0, 0, Qt::CheckStateRole), QVariant(2));
}

void TestGridCells::directCellWrites()
{
    WatchedGrid grid(true);
    grid.fill({"a", "b"}, {{1, 2}});
    // Writing through the pointer bypasses the model: the value is there at once but no view is
    // told. Code that writes this way has to announce the change itself.
    GridCell *cell = grid.model.item(0, 1);
    QVERIFY(cell);
    QCOMPARE(cell->value, QVariant(2));
    cell->checkState = Qt::Checked;
    cell->value = "changed";
    QVERIFY(grid.log.isEmpty());
    QCOMPARE(grid.model.data(0, 1, Qt::CheckStateRole), QVariant(2));
    QCOMPARE(grid.model.data(0, 1, Qt::DisplayRole), QVariant("changed"));
    // Positions past the last column or row and negative rows give a null pointer, so a caller
    // must test it before use.
    QCOMPARE(grid.model.item(0, 2), nullptr);
    QCOMPARE(grid.model.item(1, 0), nullptr);
    QCOMPARE(grid.model.item(-1, 0), nullptr);
    // A cache hint for any row, in the table or not, changes nothing and tells nothing; so does one for the texts
    // of a row (a text and an empty one).
    grid.model.item(0, 0)->value = QString();
    // The range covers rows before, in and after the one-row table.
    for (int row : {-8, -1, 0, 1, 9}) {
        grid.model.prefetchRow(row);
        grid.model.prefetchTexts(row);
    }
    QVERIFY(grid.log.isEmpty());
    QCOMPARE(grid.model.data(0, 1, Qt::DisplayRole), QVariant("changed"));
    QCOMPARE(grid.model.data(0, 0, Qt::DisplayRole), QVariant(QString()));
}

// A batch announces one rectangle around all cells written, with each role named once. Writes at
// (0,1), (2,0) and (1,1) give 0,0-2,1 [8,9], which also covers cells nobody wrote.
void TestGridCells::changeBatches_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // Steps: "open" / "close" a batch, "set ROW COL ROLE", "removeRow ROW", "insertColumn COL", "sort", "clear",
    // "mark" (the log so far gets a line "|").
    QTest::newRow("one rectangle, every role written")
        << QStringList{"open", "set 0 1 8", "set 2 0 9", "set 1 1 8", "mark", "close"}
        << QStringList{"|", "data 0,0-2,1 [8,9]"};
    // Batches nest, and only the outermost one announces on closing. The inner write therefore
    // appears after the mark, joined with the later one.
    QTest::newRow("inner batch closing announces nothing")
        << QStringList{"open", "open", "set 1 2 2", "close", "mark", "set 0 0 6", "close"}
        << QStringList{"|", "data 0,0-1,2 [2,6]"};
    // The gathered rectangle has to go out while its row numbers still hold. After the removal the
    // same batch starts a new rectangle, announced at its close.
    QTest::newRow("a removed row announces first")
        << QStringList{"open", "set 1 1 2", "set 2 2 2", "removeRow 0", "set 0 0 7", "close"}
        << QStringList{"data 1,1-2,2 [2]", "rowsRemoved 0-0", "data 0,0-0,0 [7]"};
    // Inserting in front would move the written cell from column 2 to 3, so it is announced under
    // its old place first.
    QTest::newRow("an inserted column announces first")
        << QStringList{"open", "set 0 2 8", "insertColumn 0", "close"}
        << QStringList{"data 0,2-0,2 [8]", "columnsInserted 0-0"};
    // Sorting and clearing end in a reset; what was gathered must precede it, as the positions
    // mean nothing afterwards.
    QTest::newRow("a sort announces first") << QStringList{"open", "set 2 0 2", "sort", "close"}
                                            << QStringList{"data 2,0-2,0 [2]", "reset"};
    QTest::newRow("a clear announces first") << QStringList{"open", "set 0 0 2", "clear", "close"}
                                             << QStringList{"data 0,0-0,0 [2]", "reset"};
    QTest::newRow("nothing written, nothing announced") << QStringList{"open", "close"} << QStringList{};
    // Role 11 is not stored and row 5 lies outside the three rows, so the batch has nothing to
    // announce.
    QTest::newRow("refused writes are not gathered") << QStringList{"open", "set 0 0 11", "set 5 0 2", "close"}
                                                     << QStringList{};
    QTest::newRow("after the batch, cell by cell again")
        << QStringList{"open", "set 0 0 2", "close", "set 2 2 8"}
        << QStringList{"data 0,0-0,0 [2]", "data 2,2-2,2 [8]"};
}

void TestGridCells::changeBatches()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    WatchedGrid grid;
    grid.fill({"a", "b", "c"}, {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}});
    // The open batches form a stack. It is declared after the grid, so batches left open when a
    // failed check returns early are closed before the model is destroyed.
    std::vector<std::unique_ptr<GridStore::ChangeBatch>> open;
    for (const QString &step : steps) {
        const QStringList word = step.split(' ');
        if (word.at(0) == "open") {
            open.push_back(std::make_unique<GridStore::ChangeBatch>(&grid.model));
        } else if (word.at(0) == "close") {
            // Destroying the last batch is what closes it.
            open.pop_back();
        } else if (word.at(0) == "set") {
            const int row = word.at(1).toInt();
            const int column = word.at(2).toInt();
            const int role = word.at(3).toInt();
            // The brush roles get a brush; the others get the step's own words as text, which
            // makes each written value distinct.
            const QVariant value = role == 8 || role == 9 ? QVariant(QBrush(Qt::red)) : QVariant(step);
            // Refused steps are allowed here: the result only decides whether the value is read
            // back, and the log shows the rest.
            const bool stored = grid.model.setData(row, column, value, role);
            // A write under a batch is in the cell at once.
            if (stored && role == 2)
                QCOMPARE(grid.model.data(row, column, role), value);
        } else if (word.at(0) == "removeRow") {
            QVERIFY(grid.model.removeRows(word.at(1).toInt(), 1));
        } else if (word.at(0) == "insertColumn") {
            QVERIFY(grid.model.insertColumns(word.at(1).toInt(), 1));
        } else if (word.at(0) == "sort") {
            grid.model.sort(0);
        } else if (word.at(0) == "clear") {
            grid.model.clear();
        } else if (word.at(0) == "mark") {
            grid.log << "|";
        }
    }
    QCOMPARE(grid.log, expected);
}

void TestGridCells::changeBatchOnOtherModels()
{
    // A model that is not a GridStore, or none, is left alone; a GridStore deleted under an open batch is not
    // touched when the batch closes.
    QStandardItemModel other(1, 1);
    QSignalSpy changed(&other, &QAbstractItemModel::dataChanged);
    {
        // On a foreign model a batch holds nothing back: the change is announced inside the block,
        // and closing adds no second notification.
        const GridStore::ChangeBatch batch(&other);
        const GridStore::ChangeBatch none(nullptr);
        other.setData(other.index(0, 0), 5);
        QCOMPARE(changed.size(), 1);
    }
    QCOMPARE(changed.size(), 1);
    // The store is on the heap so that it can be deleted inside the block, before the batch's
    // destructor runs; the batch has to notice that its model is gone.
    auto *store = new GridStore;
    store->setColumnCount(1);
    store->setRowCount(1);
    {
        const GridStore::ChangeBatch batch(store);
        store->setData(0, 0, 1);
        delete store;
    }
}

// An error value stays one while its text stays; another value written or copied in is a plain value.
void TestGridCells::errorMarkFollowsTheValue()
{
    WatchedGrid grid;
    grid.fill({"a", "b"}, {{"#N/A", "#N/A"}, {"#DIV/0!", 1}});
    for (const auto &at : {std::make_pair(0, 0), std::make_pair(0, 1), std::make_pair(1, 0)})
        QVERIFY(grid.model.setData(at.first, at.second, true, GridStore::ErrorValueRole));
    // Writing the same text again keeps the mark. In the next case #n/a differs in case, so it
    // counts as another text and the mark goes.
    QVERIFY(grid.model.setData(0, 0, QStringLiteral("#N/A")));
    QVERIFY(grid.model.data(0, 0, GridStore::ErrorValueRole).toBool());
    QVERIFY(grid.model.setData(0, 1, QStringLiteral("#n/a")));
    QVERIFY(!grid.model.data(0, 1, GridStore::ErrorValueRole).toBool());
    // copyData takes the source row and column first, then the target's. The number 1 replaces
    // #DIV/0! here, so the mark has to go.
    QVERIFY(grid.model.copyData(1, 1, 1, 0, Qt::EditRole));
    QVERIFY(!grid.model.data(1, 0, GridStore::ErrorValueRole).toBool());
    // Copying the value brings the text #N/A without its mark; the mark is a role of its own and
    // is copied separately below.
    QVERIFY(grid.model.copyData(0, 0, 1, 1, Qt::EditRole));
    QVERIFY(!grid.model.data(1, 1, GridStore::ErrorValueRole).toBool());
    QVERIFY(grid.model.copyData(0, 0, 1, 1, GridStore::ErrorValueRole));
    QVERIFY(grid.model.data(1, 1, GridStore::ErrorValueRole).toBool());
}

void TestGridCells::copyDataAsSetData_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("sourceCheckable");

    for (int role : {0, 2, 6, 7, 8, 9, 10, int(GridStore::NumberFormatRole), int(GridStore::ErrorValueRole),
                     int(GridStore::HiddenLinesRole)})
        QTest::addRow("role %d", role) << role << true;
    // Reading the state of an uncheckable cell gives no value, so copyData must store what setData
    // makes of an empty value and not the state kept in the source.
    QTest::newRow("state of an uncheckable cell") << 10 << false;
    QTest::newRow("refused role") << int(Qt::ToolTipRole) << true;
}

void TestGridCells::copyDataAsSetData()
{
    QFETCH(int, role);
    QFETCH(bool, sourceCheckable);

    // Two tables alike: one takes setData of the source's data, the other copyData; every role of every cell
    // and the announcements must come out the same.
    WatchedGrid byValue(true);
    WatchedGrid byCopy(true);
    for (WatchedGrid *grid : {&byValue, &byCopy}) {
        grid->fill({"a", "b"}, {{QDate(2024, 5, 3), "x"}, {1.5, QVariant()}});
        GridCell *source = grid->model.item(0, 0);
        QFont font(QStringLiteral("Courier"), 14);
        font.setItalic(true);
        source->setFont(font);
        source->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        source->setBackground(QBrush(Qt::yellow, Qt::Dense4Pattern));
        source->setForeground(QBrush(Qt::blue));
        source->checkable = sourceCheckable;
        source->checkState = Qt::PartiallyChecked;
        source->setNumberFormat(QStringLiteral("yyyy-mm-dd"));
        source->error = true;
        source->hiddenLines = GridCell::HiddenRow | GridCell::HiddenColumn;
        // The target starts checked and marked as an error, so a copy that leaves these alone
        // shows up against one that resets them.
        grid->model.item(1, 1)->checkState = Qt::Checked;
        grid->model.item(1, 1)->error = true;
    }
    // setData with the value read from the source sets the standard that copyData has to match,
    // including its return value.
    const bool stored = byValue.model.setData(1, 1, byValue.model.data(0, 0, role), role);
    QCOMPARE(byCopy.model.copyData(0, 0, 1, 1, role), stored);
    QCOMPARE(byCopy.log, byValue.log);
    // All roles are compared and not just the copied one, because writing a value may also change
    // the error mark.
    for (int r : {0, 1, 2, 6, 7, 8, 9, 10, int(GridStore::NumberFormatRole), int(GridStore::ErrorValueRole),
                  int(GridStore::HiddenLinesRole)})
        QCOMPARE(byCopy.model.data(1, 1, r), byValue.model.data(1, 1, r));
    // Cells outside the table are refused.
    QVERIFY(!byCopy.model.copyData(0, 0, 2, 0, role));
    QVERIFY(!byCopy.model.copyData(0, 2, 1, 1, role));
}

// Cells of equal looks share one kept look, whichever way and thread they got it; a change of one cell's look
// never reaches the cells that shared it.
void TestGridCells::looksAreSharedNotAliased()
{
    WatchedGrid grid(false);
    grid.fill({"a", "b"}, {{1, 2}, {3, 4}, {5, 6}});
    GridStore &model = grid.model;
    // look() returns a pointer, so this compares identity: new cells point to the very same look,
    // not to equal ones.
    QCOMPARE(model.item(0, 0)->look(), model.item(2, 1)->look());

    // Fonts, brushes and codes made apart but equal: one look.
    for (int r = 0; r < 3; ++r) {
        QFont font(QStringLiteral("Courier"), 14);
        font.setItalic(true);
        QVERIFY(model.setData(r, 0, font, Qt::FontRole));
        QVERIFY(model.setData(r, 0, QBrush(QColor(255, 255, 0)), Qt::BackgroundRole));
        QVERIFY(model.setData(r, 0, QString(QStringLiteral("0.00")), GridStore::NumberFormatRole));
    }
    // Three separately built fonts, brushes and codes have to end in one look, while column 1
    // keeps the look it had.
    QCOMPARE(model.item(0, 0)->look(), model.item(2, 0)->look());
    QVERIFY(model.item(0, 0)->look() != model.item(0, 1)->look());
    // The same look asked for on another thread is the same kept look.
    const GridLook wanted = *model.item(1, 0)->look();
    const GridLook *fromThread = nullptr;
    // The join comes before the result is read; without it the comparison would race with the
    // thread.
    std::thread([&] { fromThread = GridLook::keep(wanted); }).join();
    QCOMPARE(fromThread, model.item(1, 0)->look());

    // One cell changed, by role and in place: its neighbours keep their look whole.
    QVERIFY(model.setData(1, 0, QBrush(Qt::red), Qt::BackgroundRole));
    // This setter works on a cell whose look is shared with (0, 0). It has to give the cell
    // another look and leave the shared one as it is, which the checks on row 0 show.
    model.item(2, 0)->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QCOMPARE(model.data(0, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    QCOMPARE(model.data(0, 0, Qt::TextAlignmentRole).toUInt(), uint(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model.data(1, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    // Changing one part of a look carries the others over: the new brush leaves the font and
    // number format in place.
    QCOMPARE(model.data(1, 0, Qt::FontRole).value<QFont>().family(), QStringLiteral("Courier"));
    QCOMPARE(model.data(1, 0, GridStore::NumberFormatRole).toString(), QStringLiteral("0.00"));
    QCOMPARE(model.data(2, 0, Qt::TextAlignmentRole).toUInt(), uint(Qt::AlignRight | Qt::AlignTop));
    QCOMPARE(model.data(2, 0, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    QCOMPARE(model.item(0, 1)->look(), GridLook::plain());
    QCOMPARE(GridLook::plain()->font.family(), QStringLiteral("Arial"));

    // Fonts alike but for what they set (a size by default against the same size set) stay two looks: a view
    // resolves them differently against its own font.
    QFont byDefault(QStringLiteral("Arial"));
    QFont setExplicitly(QStringLiteral("Arial"));
    // The size is the same, but setting it marks it as chosen in the font's resolve mask.
    setExplicitly.setPointSizeF(byDefault.pointSizeF());
    // Confirms the premise: QFont's == ignores the resolve mask, so a look compared by == alone
    // would merge these two.
    QVERIFY(byDefault == setExplicitly && byDefault.resolve() != setExplicitly.resolve());
    GridLook a;
    a.font = byDefault;
    GridLook b;
    b.font = setExplicitly;
    QVERIFY(GridLook::keep(a) != GridLook::keep(b));

    // Thousands of looks kept from four threads at once: each cell given one shows that one, and asking again
    // gives the same kept look.
    constexpr int threads = 4;
    constexpr int perThread = 1500;
    // The outer vector has its full size before the threads start and each thread appends only to
    // its own inner one, so no lock is needed here.
    std::vector<std::vector<const GridLook *>> kept(threads);
    std::vector<std::thread> keepers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        keepers.emplace_back([t, &kept] {
            for (int i = 0; i < perThread; ++i) {
                GridLook look;
                // The colour encodes thread and counter, which makes all 6000 looks different: red
                // is t × 40, and green and blue are the high and low bytes of i.
                look.background = QBrush(QColor(t * 40, i / 256, i % 256));
                kept[t].push_back(GridLook::keep(look));
            }
        });
    }
    for (std::thread &keeper : keepers)
        keeper.join();
    GridCell cell;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            cell.setLook(kept[t][i]);
            QCOMPARE(cell.look(), kept[t][i]);
            QCOMPARE(cell.background().color(), QColor(t * 40, i / 256, i % 256));
            // Only the background was set, so the font must still be the default one.
            QCOMPARE(cell.font().family(), QStringLiteral("Arial"));
        }
    }
    GridLook again;
    // Red 80 is thread 2, and green 1 with blue 2 is 1 × 256 + 2 = 258, so this is the look kept
    // as kept[2][258].
    again.background = QBrush(QColor(80, 1, 2));
    QCOMPARE(GridLook::keep(again), kept[2][258]);
}

void TestGridCells::flags_data()
{
    QTest::addColumn<bool>("checkableFirst");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    // 0xA1 is selectable (1), enabled (32) and never has children (128); a checkable cell adds 16
    // for user checkable. Editable (2) is in neither.
    QTest::newRow("plain cell") << false << 0 << 0 << 0xA1;
    QTest::newRow("checkable cell") << true << 0 << 1 << 0xB1;
    QTest::newRow("no such row") << true << 2 << 0 << 0;
    QTest::newRow("no such column") << true << 0 << 2 << 0;
    QTest::newRow("negative") << true << -1 << -1 << 0;
}

void TestGridCells::flags()
{
    QFETCH(bool, checkableFirst);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, expected);

    // The second setting is the opposite of the first, so a cell that followed the model's current
    // setting instead of its own would show the wrong flags.
    WatchedGrid grid(checkableFirst);
    grid.fill({"a", "b"}, {{1, 2}, {3, 4}});
    // Cells already made keep their own setting.
    grid.model.setCheckable(!checkableFirst);
    QCOMPARE(grid.model.isCheckable(), !checkableFirst);
    const QModelIndex index = grid.model.index(row, column);
    QCOMPARE(int(grid.model.flags(index)), expected);
    QVERIFY(!(grid.model.flags(index) & Qt::ItemIsEditable));
    // An index of the same place in another table is taken as a place in this one.
    WatchedGrid other;
    // This table is 3 by 3 so that row 2 and column 2 give valid indexes here, while the 2 by 2
    // table still has to answer 0 for them.
    other.fill({"x", "y", "z"}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    QCOMPARE(int(grid.model.flags(other.model.index(row, column))), expected);

    // New cells take the new setting.
    grid.model.appendRow({5});
    QCOMPARE(int(grid.model.flags(grid.model.index(2, 0))), checkableFirst ? 0xA1 : 0xB1);
}

void TestGridCells::headerData_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // Row numbers are just the section plus one, without a look at the row count: an empty model
    // still numbers section 5 as 6.
    QTest::newRow("row number without rows") << 0 << 5 << int(Qt::Vertical) << 0 << QVariant(6);
    QTest::newRow("row number by edit role") << 2 << 0 << int(Qt::Vertical) << 2 << QVariant(1);
    QTest::newRow("row number far past") << 2 << 999 << int(Qt::Vertical) << 0 << QVariant(1000);
    // Header alignment is centred both ways, 0x84, and held as an int, unlike the unsigned value
    // of the cells.
    QTest::newRow("row alignment") << 0 << 3 << int(Qt::Vertical) << 7 << QVariant(0x84);
    QTest::newRow("row font") << 2 << 0 << int(Qt::Vertical) << 6 << QVariant();
    QTest::newRow("title") << 2 << 1 << int(Qt::Horizontal) << 0 << QVariant("b");
    QTest::newRow("title by edit role") << 2 << 0 << int(Qt::Horizontal) << 2 << QVariant("a");
    QTest::newRow("title alignment") << 2 << 1 << int(Qt::Horizontal) << 7 << QVariant(0x84);
    QTest::newRow("title tooltip") << 2 << 1 << int(Qt::Horizontal) << 3 << QVariant();
    QTest::newRow("no columns") << 0 << 0 << int(Qt::Horizontal) << 0 << QVariant();
    // Alignment too is given only for columns that exist.
    QTest::newRow("past the titles") << 2 << 2 << int(Qt::Horizontal) << 7 << QVariant();
    QTest::newRow("before the titles") << 2 << -1 << int(Qt::Horizontal) << 0 << QVariant();
    // 0 is neither Qt::Horizontal (1) nor Qt::Vertical (2).
    QTest::newRow("no orientation") << 2 << 0 << 0 << 0 << QVariant();
}

void TestGridCells::headerData()
{
    QFETCH(int, columns);
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    WatchedGrid grid;
    // Without columns the model stays as constructed.
    if (columns)
        grid.fill(QStringList{"a", "b"}.mid(0, columns));
    const QVariant actual = grid.model.headerData(section, Qt::Orientation(orientation), role);
    QCOMPARE(actual.userType(), expected.userType());
    QCOMPARE(actual, expected);
}

void TestGridCells::setHeaderData_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("edit role") << 3 << 1 << int(Qt::Horizontal) << 2 << true;
    QTest::newRow("display role") << 3 << 2 << int(Qt::Horizontal) << 0 << true;
    // Horizontal titles can be written under the display and edit roles; other roles and vertical
    // headers are refused.
    QTest::newRow("font role") << 3 << 1 << int(Qt::Horizontal) << 6 << false;
    QTest::newRow("vertical") << 3 << 0 << int(Qt::Vertical) << 2 << false;
    QTest::newRow("no columns") << 0 << 0 << int(Qt::Horizontal) << 0 << false;
    QTest::newRow("past the titles") << 3 << 3 << int(Qt::Horizontal) << 2 << false;
    QTest::newRow("before the titles") << 3 << -1 << int(Qt::Horizontal) << 2 << false;
}

void TestGridCells::setHeaderData()
{
    QFETCH(int, columns);
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(bool, accepted);

    WatchedGrid grid;
    const QStringList before = QStringList{"a", "b", "c"}.mid(0, columns);
    if (columns)
        grid.fill(before);
    QStringList expected = before;
    if (accepted)
        expected[section] = "12.5";
    // The number is stored as its text: 12.5 becomes "12.5".
    QCOMPARE(grid.model.setHeaderData(section, Qt::Orientation(orientation), 12.5, role), accepted);
    QCOMPARE(grid.model.headList(), expected);
    QCOMPARE(grid.log, accepted ? QStringList{QStringLiteral("header h %1-%1").arg(section)} : QStringList());

    // The plain text setter follows the same bounds.
    grid.log.clear();
    // setHeadText takes neither orientation nor role, so it may succeed in rows where
    // setHeaderData was refused, such as the font role.
    const bool inside = section >= 0 && section < columns;
    QCOMPARE(grid.model.setHeadText(section, "t"), inside);
    QCOMPARE(grid.model.headText(section), inside ? QStringLiteral("t") : QString());
    QCOMPARE(grid.log, inside ? QStringList{QStringLiteral("header h %1-%1").arg(section)} : QStringList());
}

void TestGridCells::setHeadList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("log");

    // An empty list is refused and can't be used to remove the titles.
    QTest::newRow("empty list") << QStringList{"a", "b"} << QStringList() << false << QStringList{"a", "b"}
                                << QStringList();
    QTest::newRow("same length") << QStringList{"a", "b"} << QStringList{"x", "y"} << true
                                 << QStringList{"x", "y"} << QStringList{"header h 0-1"};
    // A shorter list never removes columns. Its titles are announced one by one and then once more
    // as a range.
    QTest::newRow("shorter keeps the rest") << QStringList{"a", "b", "c"} << QStringList{"x", "y"} << true
                                            << QStringList{"x", "y", "c"}
                                            << QStringList{"header h 0-0", "header h 1-1", "header h 0-1"};
    // The missing columns are inserted before the titles are announced, so a view hears of
    // sections 1 and 2 only once they exist.
    QTest::newRow("longer adds columns") << QStringList{"a"} << QStringList{"x", "y", "z"} << true
                                         << QStringList{"x", "y", "z"}
                                         << QStringList{"columnsInserted 1-2", "header h 0-2"};
    QTest::newRow("on a new model") << QStringList() << QStringList{"x", "y"} << true << QStringList{"x", "y"}
                                    << QStringList{"columnsInserted 0-1", "header h 0-1"};
}

void TestGridCells::setHeadList()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, list);
    QFETCH(bool, accepted);
    QFETCH(QStringList, after);
    QFETCH(QStringList, log);

    WatchedGrid grid;
    // A new model is left untouched. Otherwise there are two rows holding 1 and 2 in column 0,
    // which the loop at the end expects to find again.
    if (!before.isEmpty())
        grid.fill(before, {QVariantList{1}, QVariantList{2}});
    QCOMPARE(grid.model.setHeadList(list), accepted);
    QCOMPARE(grid.model.headList(), after);
    QCOMPARE(grid.model.columnCount(), after.size());
    QCOMPARE(grid.log, log);
    // Every row has a cell under every title, and the old cells stay.
    for (int r = 0; r < grid.model.rowCount(); ++r) {
        for (int c = 0; c < after.size(); ++c)
            QVERIFY(grid.model.item(r, c));
        QCOMPARE(grid.model.data(r, 0), QVariant(r + 1));
    }
}

void TestGridCells::clearKeepsCheckable()
{
    WatchedGrid grid(true);
    grid.fill({"a", "b"}, {{1, 2}, {3, 4}});
    grid.model.clear();
    // Clearing is one reset, with no separate removal of rows or columns.
    QCOMPARE(grid.log, QStringList{"reset"});
    QCOMPARE(grid.model.rowCount(), 0);
    QCOMPARE(grid.model.columnCount(), 0);
    QVERIFY(grid.model.headList().isEmpty());
    QVERIFY(grid.model.isCheckable());
    grid.fill({"c"}, {{5}});
    // A cell made after the clear is checkable, so the setting not only reads back but still takes
    // effect.
    QCOMPARE(int(grid.model.flags(grid.model.index(0, 0))), 0xB1);
}

void TestGridCells::cellsOfLargeTablesStayApart_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    QTest::newRow("a few rows") << 5;
    QTest::newRow("cells of many blocks") << 60000;
    // Enough cells for blocks mapped ahead and made ready on a helper thread while the cells are made.
    QTest::newRow("cells of blocks made ready ahead") << 200000;
}

// Cells come from shared blocks: cells given back, on any thread, are handed out again, and no live cell is ever
// handed out twice or overwritten.
void TestGridCells::cellsOfLargeTablesStayApart()
{
    QFETCH(int, rows);
    GridStore table;
    table.setColumnCount(3);
    table.setRowCount(rows);
    // These cells belong to no table and must be deleted by hand; they draw on the same storage as
    // the table's cells.
    std::vector<GridCell *> loose;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c)
            table.item(r, c)->value = r * 3 + c;
        loose.push_back(new GridCell);
        loose.back()->value = -r;
    }
    // Slots freed all over the blocks: one cell per row of the table, the loose cells on another thread.
    table.removeColumns(1, 1);
    // The deletes run while the main thread inserts columns, so slots are given back on one thread
    // and handed out on another at the same time.
    std::thread other([&loose] {
        for (GridCell *cell : loose)
            delete cell;
    });
    // After one column is removed and two go in front, the surviving values r × 3 and r × 3 + 2
    // stand in columns 2 and 3.
    table.insertColumns(0, 2);
    // Joined before the cells are written, so the checks below run with all loose cells freed.
    other.join();
    for (int r = 0; r < rows; ++r) {
        table.item(r, 0)->value = QStringLiteral("a%1").arg(r);
        table.item(r, 1)->value = QStringLiteral("b%1").arg(r);
    }
    QSet<GridCell *> cells;
    QString fault;
    // The first wrong cell ends the loop and is reported once, after it; a test macro for each
    // cell would be slow on large tables.
    for (int r = 0; r < rows && fault.isEmpty(); ++r) {
        const QVariantList expected{QStringLiteral("a%1").arg(r), QStringLiteral("b%1").arg(r), r * 3, r * 3 + 2};
        for (int c = 0; c < 4; ++c) {
            cells.insert(table.item(r, c));
            if (table.data(r, c) != expected.at(c))
                fault = QStringLiteral("cell %1,%2 holds %3").arg(r).arg(c).arg(table.data(r, c).toString());
        }
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The set holds cell addresses, so a cell handed out twice would make it smaller than four per
    // row.
    QCOMPARE(cells.size(), rows * 4);
}

void TestGridCells::cellsOfEveryShapeChangeStayApart_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rows");
    // Counts below, at and past the slots a shape change takes at once, and enough for helper threads.
    const QStringList changes{"setRowCount", "insertRows", "appendRow", "setColumnCount", "insertColumns",
                              "insertColumnWith"};
    for (const QString &change : changes) {
        for (const int rows : {1, 21, 64, 65, 200000}) {
            // appendRow makes a single row per call, so the large count would mean 200000 separate
            // changes.
            if (change == QLatin1String("appendRow") && rows > 65)
                continue;
            QTest::addRow("%s, %d rows", qPrintable(change), rows) << change << rows;
        }
    }
}

// Each way of making cells hands out every cell once: a table half made one way and half the other, its cells
// written and read back, with cells of other tables made and freed on another thread meanwhile.
void TestGridCells::cellsOfEveryShapeChangeStayApart()
{
    QFETCH(QString, change);
    QFETCH(int, rows);
    GridStore table;
    table.setColumnCount(3);
    // Slots freed all over the blocks before the change: it takes given-back slots as well as unused ones.
    table.setRowCount(rows);
    table.removeColumns(1, 1);
    const int kept = table.rowCount();
    // The other thread makes and destroys 1000 small tables of 1 to 70 rows and three columns, so
    // cells are taken and given back there while the main thread changes its table.
    std::thread other([] {
        for (int i = 0; i < 1000; ++i) {
            GridStore loose;
            loose.setColumnCount(3);
            loose.setRowCount(1 + i % 70);
        }
    });
    if (change == QLatin1String("setRowCount")) {
        table.setRowCount(kept + rows);
    } else if (change == QLatin1String("insertRows")) {
        // The new rows go into the middle, so existing rows have to move apart around them.
        table.insertRows(kept / 2, rows);
    } else if (change == QLatin1String("appendRow")) {
        for (int r = 0; r < rows; ++r)
            table.appendRow({-r});
    } else if (change == QLatin1String("setColumnCount")) {
        // Two columns are left after the removal; this and the next case both bring them to five.
        table.setColumnCount(5);
    } else if (change == QLatin1String("insertColumns")) {
        table.insertColumns(1, 3);
    } else {
        // The last case, insertColumnWith, hands each new cell to a callback that fills it with
        // its row.
        table.insertColumnWith(1, [](int row, GridCell &cell) { cell.value = -row; });
    }
    other.join();
    QSet<GridCell *> cells;
    // Each position gets a text of its own. If two positions shared a cell, the later write would
    // replace the earlier one and the reading loop would find it.
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            cells.insert(table.item(r, c));
            table.item(r, c)->value = QStringLiteral("%1,%2").arg(r).arg(c);
        }
    }
    // Distinct addresses must match the number of positions in the changed table, old and new
    // cells together.
    QCOMPARE(cells.size(), table.rowCount() * table.columnCount());
    QString fault;
    for (int r = 0; r < table.rowCount() && fault.isEmpty(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (table.data(r, c) != QStringLiteral("%1,%2").arg(r).arg(c))
                fault = QStringLiteral("cell %1,%2 holds %3").arg(r).arg(c).arg(table.data(r, c).toString());
        }
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

namespace {

// A text whose block has room to spare, as a reader's is (sized by its UTF-8 bytes).
QString roomyText(const QString &text)
{
    QString roomy;
    // A text never has fewer UTF-8 bytes than UTF-16 units, so this always leaves room: five
    // Chinese characters take 15 bytes, which reserves 23 units.
    roomy.reserve(text.toUtf8().size() + 8);
    // Appending copies into the reserved block. An assignment would share the other text's block
    // and lose the room.
    roomy.append(text);
    return roomy;
}

} // namespace

// Texts of a loaded table come to their exact size; every value keeps its type and content through every later
// change, and a text shared with a value outside the table stays shared (a copy would take more room).
void TestGridCells::squeezedTextsKeepTheirValues()
{
    // Kept in a variable so that one owner outside the table holds the block for the whole test.
    const QString shared = roomyText(QStringLiteral("共用的文字"));
    // The positions matter below: 3 is the shared text, 4 a constant's, 5 a null text, 8 the
    // error, and the rest mixes numbers, a logical value and an empty one.
    const QVariantList values = {QStringLiteral("00123"), QStringLiteral("110101199001011234"),
                                 QStringLiteral("员工12;员工13"), shared, QStringLiteral("常量"), QString(), 123.0, true,
                                 QStringLiteral("#N/A"), QVariant(), 42, qlonglong(123456789012345678)};
    WatchedGrid grid;
    grid.fill({QStringLiteral("a"), QStringLiteral("b")});
    grid.model.setRowCount(values.size());
    for (int r = 0; r < values.size(); ++r) {
        // The table's own texts, with room to spare (the fourth shares its block, the fifth is a constant's).
        const bool own = values.at(r).userType() == QMetaType::QString && r != 3 && r != 4;
        grid.model.item(r, 0)->value = own ? QVariant(roomyText(values.at(r).toString())) : values.at(r);
        // Column 1 holds the original row number, which serves as the sort key later.
        grid.model.item(r, 1)->value = r;
    }
    grid.model.item(8, 0)->error = true;
    grid.log.clear();
    // Rows outside the range stay as they are.
    grid.model.squeezeTexts(0, 1);
    // The text in row 1 has 18 characters; a larger capacity shows that the range given ended
    // before it.
    QVERIFY(static_cast<const QString *>(grid.model.item(1, 0)->value.constData())->capacity() > 18);
    // A range that reaches past both ends is cut to the rows there are.
    grid.model.squeezeTexts(-5, 1000);
    for (int r = 0; r < values.size(); ++r) {
        const QVariant &value = grid.model.item(r, 0)->value;
        // Types are checked apart from values, so a null text must still be a text and 42 must
        // still be an int.
        QCOMPARE(value.userType(), values.at(r).userType());
        QCOMPARE(value, values.at(r));
        if (value.userType() == QMetaType::QString && r != 3 && r != 4) {
            const auto *text = static_cast<const QString *>(value.constData());
            QVERIFY2(text->capacity() <= text->size() || text->isNull(), qPrintable(text->toUtf8()));
        }
    }
    QVERIFY(grid.model.item(8, 0)->error);
    QCOMPARE(grid.model.data(8, 0, GridStore::ErrorValueRole).toBool(), true);
    // Still the same block as the outside text, not an equal copy.
    QVERIFY(static_cast<const QString *>(grid.model.item(3, 0)->value.constData())->isSharedWith(shared));
    QVERIFY(grid.log.isEmpty()); // nothing a view shows changed

    // The squeezed texts go on as any text: copied, sorted, written over, traded, repeated and cleared.
    const QVariant copy = grid.model.item(0, 0)->value;
    grid.model.setData(1, 0, QStringLiteral("替换"));
    // Descending by the row number turns the table round: the row that was 0 comes last, 1 comes
    // before it, and 2 stands third from the end.
    grid.model.sort(1, Qt::DescendingOrder);
    QCOMPARE(grid.model.data(values.size() - 1, 0).toString(), QStringLiteral("00123"));
    QCOMPARE(grid.model.data(values.size() - 2, 0).toString(), QStringLiteral("替换"));
    GridStore other;
    // The rows now belong to the other store, which carries on from here.
    grid.model.swapContents(other);
    QCOMPARE(other.rowCount(), values.size());
    QVector<int> counts(values.size(), 1);
    // The third row from the end, row 9 of 12, is to appear three times, filling rows 9 to 11. The
    // row after it moves from 10 to 12, which is values.size().
    counts[values.size() - 3] = 3;
    QVERIFY(other.repeatRows(counts, {}, {}));
    for (int r = values.size() - 3; r < values.size(); ++r)
        QCOMPARE(other.data(r, 0).toString(), QStringLiteral("员工12;员工13"));
    QCOMPARE(other.data(values.size(), 0).toString(), QStringLiteral("替换"));
    // Runs once more on texts that are already squeezed, some of them in repeated rows.
    other.squeezeTexts(0, other.rowCount());
    // A cell written after the squeeze is a cell as any other.
    other.item(0, 0)->value = roomyText(QStringLiteral("新写的"));
    QCOMPARE(other.data(0, 0).toString(), QStringLiteral("新写的"));
    other.clear();
    // Clearing the table must not take the text away from a copy held outside.
    QCOMPARE(copy.toString(), QStringLiteral("00123"));
    QCOMPARE(copy.userType(), int(QMetaType::QString));
}


QTEST_GUILESS_MAIN(TestGridCells)
#include "tst_gridcells.moc"
