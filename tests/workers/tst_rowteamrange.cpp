// The row and column range record: defaults, independent copies, the trip through a queued signal and the one-line
// description written to the task log.
#include "workers/RowTeamRange.h"

#include <QThread>
#include <QtTest>

namespace {

using Runs = QList<RowTeam>;

// The signal passes the record by value under its plain type name, the name that has to be
// registered before a queued connection can carry it.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void sent(RowTeamRange range);
};

// Lives in a second thread during the test and keeps both the record that arrived and the thread
// its slot ran in.
class Receiver : public QObject
{
    Q_OBJECT
public:
    RowTeamRange received;
    // Null until the slot has run; the test waits for this pointer to change.
    QThread *thread = nullptr;
public slots:
    void receive(RowTeamRange range)
    {
        // The record is stored before the thread pointer, so once the pointer is set the record
        // has already been filled.
        received = range;
        thread = QThread::currentThread();
    }
};

// The values differ from the defaults checked in defaults(), so a field that gets lost in a copy
// or on the way through a signal shows up as a difference. A field added to the record should get
// a non-default value here too.
RowTeamRange everyFieldChanged()
{
    RowTeamRange range;
    range.action = QStringLiteral("删除");
    range.unit = QStringLiteral("列");
    range.posType = 4;
    range.positions = {RowTeam(2, 4)};
    range.tailCount = 7;
    range.filterIndexes = {RowTeam(1, 1), RowTeam(3, 5)};
    range.filterLogic = OperType::Contains;
    range.filterKeyword = QStringLiteral("合计");
    range.cellTypeIndexes = {RowTeam(6, 6)};
    range.cellType = 3;
    range.endType = 2;
    range.beginIndex = 3;
    range.endIndex = 9;
    range.beginLogic = OperType::StartsWith;
    range.endLogic = OperType::EndsWith;
    range.beginKeyword = QStringLiteral("姓名");
    range.endKeyword = QStringLiteral("小计");
    range.totalCount = 12;
    range.showSource = false;
    return range;
}

} // namespace

// Checks the record as a value: its defaults, copies that do not affect each other, the passage
// through a queued signal and through QVariant, and the text made by toString(). The copy and
// signal tests share everyFieldChanged() and compare with the record's own operator==, so their
// reach depends on that operator looking at the fields.
class TestRowTeamRange : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        const RowTeamRange range;
        QCOMPARE(range.action, QStringLiteral("提取"));
        QCOMPARE(range.unit, QStringLiteral("行"));
        QCOMPARE(range.posType, 1);
        // The extra parentheses are needed because QCOMPARE is a macro and would split its
        // arguments at the commas inside the braces.
        QCOMPARE(range.positions, (Runs{RowTeam(1, 10), RowTeam(30, 30), RowTeam(50, 60)}));
        QCOMPARE(range.tailCount, 10);
        QVERIFY(range.filterIndexes.isEmpty());
        QCOMPARE(range.filterLogic, OperType::Equal);
        QVERIFY(range.cellTypeIndexes.isEmpty());
        QCOMPARE(range.cellType, 1);
        QCOMPARE(range.endType, 1);
        QCOMPARE(range.beginIndex, 0);
        QCOMPARE(range.endIndex, 0);
        QCOMPARE(range.beginLogic, OperType::Equal);
        QCOMPARE(range.endLogic, OperType::Equal);
        QCOMPARE(range.totalCount, 10);
        QVERIFY(range.showSource);
    }

    void copiesAreIndependent()
    {
        const RowTeamRange original = everyFieldChanged();
        RowTeamRange copy = original;
        QVERIFY(copy == original);
        copy.positions.append(RowTeam(9, 9));
        // Changes an element inside the list, not just the list itself. The original must still
        // hold 1-1 afterwards, so the shared list data has to be detached by this write.
        copy.filterIndexes[0].last = 2;
        copy.cellTypeIndexes.clear();
        copy.beginKeyword = QStringLiteral("x");
        QCOMPARE(original.positions, Runs{RowTeam(2, 4)});
        QCOMPARE(original.filterIndexes, (Runs{RowTeam(1, 1), RowTeam(3, 5)}));
        QCOMPARE(original.cellTypeIndexes, Runs{RowTeam(6, 6)});
        QCOMPARE(original.beginKeyword, QStringLiteral("姓名"));

        // Assignment to an existing record is checked apart from the copy construction above.
        RowTeamRange assigned;
        assigned = original;
        QVERIFY(assigned == original);
    }

    void travelsThroughQueuedSignal()
    {
        // Qt finds the type by name when it queues the argument; without the registration the
        // signal could not be delivered to the other thread.
        qRegisterMetaType<RowTeamRange>("RowTeamRange");
        QThread thread;
        Sender sender;
        Receiver receiver;
        // The receiver changes threads before the connection is used, so its slot runs in the
        // event loop of that thread.
        receiver.moveToThread(&thread);
        connect(&sender, &Sender::sent, &receiver, &Receiver::receive, Qt::QueuedConnection);
        thread.start();
        const RowTeamRange range = everyFieldChanged();
        emit sender.sent(range);
        // A queued emit returns before the slot has run, so the check is repeated until the slot
        // reports the other thread or the time is up.
        QTRY_VERIFY(receiver.thread == &thread);
        thread.quit();
        // The thread must have finished before its QThread object is destroyed, and the received
        // record is read only after that.
        thread.wait();
        QVERIFY(receiver.received == range);

        // By its registered name, as the string-based connections of the pages use it.
        const int id = QMetaType::type("RowTeamRange");
        QVERIFY(id != QMetaType::UnknownType);
        // Builds the variant from the type id alone, copying the record behind the pointer, so the
        // name and the C++ type must stand for the same registration.
        QVariant variant(id, &range);
        QVERIFY(variant.value<RowTeamRange>() == range);
    }

    // Each mode prints only the fields it uses. The blank at the end of some expected texts is
    // part of the format.
    void description_data()
    {
        QTest::addColumn<RowTeamRange>("range");
        QTest::addColumn<QString>("expected");

        RowTeamRange rows;
        QTest::newRow("absolute rows") << rows << QStringLiteral("提取行 定位方式：按绝对位置 范围：1-10,30,50-60");

        RowTeamRange columns;
        columns.unit = QStringLiteral("列");
        // Positions of columns are written as letters: 27 is the first after Z, hence AA.
        columns.positions = {RowTeam(1, 3), RowTeam(27, 27)};
        QTest::newRow("absolute columns") << columns << QStringLiteral("提取列 定位方式：按绝对位置 范围：A-C,AA");

        RowTeamRange tail;
        tail.action = QStringLiteral("隐藏");
        tail.posType = 2;
        tail.tailCount = 5;
        QTest::newRow("last lines") << tail << QStringLiteral("隐藏行 定位方式：按相对位置 尾部数量：5");

        // When columns are located, the cells to check are rows, so the filter index is written in
        // digits with 行.
        RowTeamRange filter;
        filter.unit = QStringLiteral("列");
        filter.posType = 3;
        filter.filterIndexes = {RowTeam(2, 3)};
        filter.filterLogic = OperType::Contains;
        filter.filterKeyword = QStringLiteral("合计");
        QTest::newRow("filter on columns")
            << filter << QStringLiteral("提取列 定位方式：按关键词筛选 该列2-3行文字包含合计 ");

        RowTeamRange toLast;
        toLast.posType = 4;
        toLast.beginIndex = 1;
        toLast.beginKeyword = QStringLiteral("姓名");
        toLast.endType = 3;
        QTest::newRow("blocks to the last line")
            << toLast << QStringLiteral("提取行 定位方式：按关键词查找 起始：A列等于姓名 结束：最后行");

        // Starts from the previous record and changes only the end. Index 28 is AB, as 27 is AA.
        RowTeamRange byKeyword = toLast;
        byKeyword.endType = 1;
        byKeyword.endIndex = 28;
        byKeyword.endLogic = OperType::EndsWith;
        byKeyword.endKeyword = QStringLiteral("计");
        QTest::newRow("blocks ended by keyword")
            << byKeyword << QStringLiteral("提取行 定位方式：按关键词查找 起始：A列等于姓名 结束：AB列结尾是计");

        // Switching the unit to columns also switches the begin index: 4 is now a row and is
        // written as "4行" instead of a letter.
        RowTeamRange counted = toLast;
        counted.unit = QStringLiteral("列");
        counted.beginIndex = 4;
        counted.endType = 2;
        counted.totalCount = 6;
        QTest::newRow("blocks by count on columns")
            << counted << QStringLiteral("提取列 定位方式：按关键词查找 起始：4行等于姓名 结束：一共6列");

        RowTeamRange types;
        types.posType = 5;
        types.cellTypeIndexes = {RowTeam(1, 2), RowTeam(5, 5)};
        types.cellType = 2;
        QTest::newRow("cell type") << types << QStringLiteral("提取行 定位方式：按单元格类型 该行A-B,E列单元格类型是日期 ");

        // An unknown mode ends the text after the common opening and adds no details.
        RowTeamRange unknown;
        unknown.posType = 9;
        QTest::newRow("unknown mode") << unknown << QStringLiteral("提取行 定位方式：按");
    }

    void description()
    {
        QFETCH(RowTeamRange, range);
        QFETCH(QString, expected);
        QCOMPARE(range.toString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestRowTeamRange)
#include "tst_rowteamrange.moc"
