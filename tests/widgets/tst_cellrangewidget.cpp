// The cell-range example box: its forms can be copied but not changed, and building it lets typed ranges travel
// through queued signals.
#include "widgets/CellRangeWidget.h"

#include <xlsxcellrange.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QThread>
#include <QtTest>

namespace {

// Two checks on the cell-range box: its example edits keep their texts while still allowing a
// copy, and a list of ranges survives a queued hop between threads. For the second, Sender emits
// on the test's thread while Receiver lives on a worker thread, so Qt has to look the argument
// type up by name and copy the list into an event. That lookup depends on the widget having been
// built first. The test then polls the receiver's flag, ends the worker and only afterwards reads
// what arrived.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void sent(QList<Xlsx::CellRange> ranges);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<Xlsx::CellRange> received;
    bool arrived = false;
public slots:
    void receive(QList<Xlsx::CellRange> ranges)
    {
        received = ranges;
        arrived = true;
    }
};

} // namespace

class TestCellRangeWidget : public QObject
{
    Q_OBJECT

private slots:
    void formsAreReadOnly()
    {
        CellRangeWidget widget;
        widget.show();
        QStringList forms;
        for (QLineEdit *edit : widget.findChildren<QLineEdit *>()) {
            forms << edit->text();
            QVERIFY(edit->isReadOnly());
        }
        // The expected order is the order in which findChildren yields the edits; index 3 below
        // relies on it to reach "A1:B10".
        QCOMPARE(forms, (QStringList{"A:A", "A:B", "1:5", "A1:B10", "A5", "A:B;E:F"}));

        QLineEdit *edit = widget.findChildren<QLineEdit *>().at(3);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("X"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("A1:B10"));
        edit->selectAll();
        edit->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A1:B10"));
    }

    void rangesTravelQueued()
    {
        CellRangeWidget widget;
        // A queued connection made from signature text can only copy its argument if exactly this
        // type name is registered.
        QVERIFY(QMetaType::type("QList<Xlsx::CellRange>") != QMetaType::UnknownType);
        QThread thread;
        Sender sender;
        Receiver receiver;
        // Moved before the thread starts, so the slot runs in the worker's event loop; an event
        // posted before that loop is running waits in the queue.
        receiver.moveToThread(&thread);
        // By the signature text, as queued connections across pages and workers resolve it.
        QVERIFY(connect(&sender, SIGNAL(sent(QList<Xlsx::CellRange>)), &receiver,
                        SLOT(receive(QList<Xlsx::CellRange>)), Qt::QueuedConnection));
        thread.start();
        // The arguments are first row, first column, last row, last column: A1:B10 and the single
        // cell C5, hence the last row 10 and first column 3 checked below.
        const QList<Xlsx::CellRange> ranges = {Xlsx::CellRange(1, 1, 10, 2), Xlsx::CellRange(5, 3, 5, 3)};
        emit sender.sent(ranges);
        QTRY_VERIFY(receiver.arrived);
        thread.quit();
        // Waiting for the worker to end means that nothing else touches the receiver when its list
        // is read and when it is destroyed.
        thread.wait();
        QCOMPARE(receiver.received.size(), 2);
        QCOMPARE(receiver.received.at(0).lastRow(), 10);
        QCOMPARE(receiver.received.at(1).firstColumn(), 3);
    }
};

QTEST_MAIN(TestCellRangeWidget)
#include "tst_cellrangewidget.moc"
