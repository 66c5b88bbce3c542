// Option records travel through queued signals by their registered names: each widget or dialog that fills a
// record registers it when it is built, so a page can forward the record to its worker thread.
#include "dialogs/NameSetDialog.h"
#include "dialogs/RowTeamRangeDialog.h"
#include "dialogs/SheetRangeDialog.h"
#include "widgets/CellRangeWidget.h"
#include "widgets/ComboBoxStat.h"
#include "widgets/DiffTextWidget.h"
#include "widgets/SheetFilterWidget.h"
#include "widgets/StatInfo.h"

#include "dialogs/Prompt.h"

#include <QThread>
#include <QtTest>
#include <functional>
#include <memory>

// Proves that building a widget or dialog registers its record types with Qt's meta-type system
// under the names that queued connections look up. A table pairs a factory with the names expected
// after its widget is built, and one test sends a list of records to an object living in another
// thread. This declaration lets a factory be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(std::function<QWidget *()>)

namespace {

class Sender : public QObject
{
    Q_OBJECT
signals:
    void sent(QList<StatInfo> statistics);
};

// Lives in the worker thread during the test, so its slot runs there and stores the list for
// comparison after the thread has ended.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<StatInfo> received;
public slots:
    void receive(QList<StatInfo> statistics) { received = statistics; }
};

} // namespace

class TestRegisteredTypes : public QObject
{
    Q_OBJECT

private slots:
    void namesAfterConstruction_data()
    {
        QTest::addColumn<std::function<QWidget *()>>("build");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("sheet filter widget") << std::function<QWidget *()>([] { return new SheetFilterWidget; })
                                             << QStringList{"SheetFilterType", "SheetFilterInfo"};
        QTest::newRow("text-compare options") << std::function<QWidget *()>([] { return new DiffTextWidget; })
                                              << QStringList{"DiffInfo"};
        QTest::newRow("cell-range examples") << std::function<QWidget *()>([] { return new CellRangeWidget; })
                                             << QStringList{"QList<Xlsx::CellRange>"};
        QTest::newRow("statistic combo box") << std::function<QWidget *()>([] { return new ComboBoxStat; })
                                             << QStringList{"StatType", "StatInfo", "QList<StatInfo>"};
        QTest::newRow("name choice dialog")
            << std::function<QWidget *()>([] { return new NameSetDialog({NameType::FileName}); })
            << QStringList{"NameType"};
        QTest::newRow("row and column range dialog")
            << std::function<QWidget *()>([] { return new RowTeamRangeDialog(SheetFilterInfo(), RowTeamRange()); })
            << QStringList{"RowTeamRange", "SheetFilterInfo"};
        QTest::newRow("sheet range dialog")
            << std::function<QWidget *()>([] { return new SheetRangeDialog(QString(), SheetInfo(), false); })
            << QStringList{"SheetInfo", "WorkBookInfo", "QList<WorkBookInfo*>"};
    }

    void namesAfterConstruction()
    {
        QFETCH(std::function<QWidget *()>, build);
        QFETCH(QStringList, names);
        Prompt::Script script;
        // The widget is built here and not in the data function, which stores only the factory.
        // The pointer then deletes it at the end of the row.
        std::unique_ptr<QWidget> widget(build());
        for (const QString &name : names) {
            // Looks the type up by its text, as a connection made by signature does; an
            // unregistered name gives UnknownType.
            const int id = QMetaType::type(name.toLatin1());
            QVERIFY2(id != QMetaType::UnknownType, qPrintable(name));
            QVERIFY2(QMetaType::isRegistered(id), qPrintable(name));
        }
    }

    void recordCrossesThreads()
    {
        // Not used again: constructing it registers QList<StatInfo>, which the queued connection
        // below needs to copy its argument.
        ComboBoxStat box;
        StatInfo info;
        info.col = 4;
        info.type = StatType::MaxMin;
        // One filled and one default record, so the final comparison covers both.
        const QList<StatInfo> list = {info, StatInfo()};
        QThread thread;
        Sender sender;
        Receiver receiver;
        // A queued call runs in the receiver's thread, so this move is what makes the list cross
        // threads.
        receiver.moveToThread(&thread);
        // Connected by signature text: the queued call finds the argument type by its registered name.
        QVERIFY(connect(&sender, SIGNAL(sent(QList<StatInfo>)), &receiver, SLOT(receive(QList<StatInfo>)),
                        Qt::QueuedConnection));
        thread.start();
        emit sender.sent(list);
        // Delivery is asynchronous, so the size is polled until it is 2 or the wait times out.
        QTRY_COMPARE(receiver.received.size(), 2);
        thread.quit();
        // The thread has to be finished before the comparison reads the list and before the
        // QThread object is destroyed, since destroying a running one aborts the program.
        thread.wait();
        QCOMPARE(receiver.received, list);
    }
};

QTEST_MAIN(TestRegisteredTypes)
#include "tst_registeredtypes.moc"
