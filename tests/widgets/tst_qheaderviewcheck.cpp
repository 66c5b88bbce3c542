// The check-box header on a table of the shared table model: presses toggle sections, states follow the model's
// shape, and the chosen columns (or rows) come back in order.
#include "widgets/QHeaderViewCheck.h"

#include <GridStore.h>

#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// Exercises QHeaderViewCheck inside a real QTableView over a GridStore, since the header takes its
// sections from the view's model. pressSection sends mouse events to the middle of a section, and
// the tests read the result through checkState, getCheckedColumns and the checkStateChanged
// signal. They cover toggling by press, states kept in step as columns are added, removed or
// moved, and the same behaviour for rows on a vertical header.
GridStore *tableOf(int rows, int columns, QObject *parent)
{
    auto *model = new GridStore(parent);
    model->setColumnCount(columns);
    model->setRowCount(rows);
    return model;
}

void pressSection(QHeaderView *header, int logicalIndex, Qt::MouseButton button = Qt::LeftButton)
{
    // The position is looked up from the logical index, so it is right wherever the section is
    // shown. A section starting at 200 and 100 wide is pressed at 250.
    const int position = header->sectionViewportPosition(logicalIndex) + header->sectionSize(logicalIndex) / 2;
    const QPoint point = header->orientation() == Qt::Horizontal ? QPoint(position, header->height() / 2)
                                                                 : QPoint(header->width() / 2, position);
    // A header is a scroll area and receives its mouse events through the viewport, so they are
    // sent there.
    QTest::mousePress(header->viewport(), button, Qt::NoModifier, point);
    QTest::mouseRelease(header->viewport(), button, Qt::NoModifier, point);
}

} // namespace

class TestHeaderViewCheck : public QObject
{
    Q_OBJECT

private slots:
    void pressesToggleSections()
    {
        QTableView view;
        GridStore *model = tableOf(3, 5, &view);
        auto *header = new QHeaderViewCheck(Qt::Horizontal, &view);
        view.setModel(model);
        view.setHorizontalHeader(header);
        view.resize(800, 300);
        view.show();
        // Sections need their final geometry before a press can be aimed at them.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        for (int column = 0; column < 5; ++column)
            QCOMPARE(header->checkState(column), int(Qt::Unchecked));
        QVERIFY(header->getCheckedColumns().isEmpty());

        QSignalSpy toggled(header, &QHeaderViewCheck::checkStateChanged);
        header->setCheckState(2, Qt::PartiallyChecked);
        // Setting a state from code does not emit the signal, so the counts below come from
        // presses alone.
        QCOMPARE(toggled.count(), 0);
        QVERIFY(header->getCheckedColumns().isEmpty()); // partly checked is not chosen

        pressSection(header, 2);
        // A press on a partly checked section checks it fully.
        QCOMPARE(header->checkState(2), int(Qt::Checked));
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.last().at(0).toInt(), 2);
        pressSection(header, 4);
        pressSection(header, 0);
        // Pressed in the order 2, 4, 0, but returned in ascending order.
        QCOMPARE(header->getCheckedColumns(), (QVector<int>{0, 2, 4}));
        pressSection(header, 2);
        QCOMPARE(header->checkState(2), int(Qt::Unchecked));
        // Four left presses so far, on 2, 4, 0 and 2 again: the signal comes for unchecking as
        // well as for checking.
        QCOMPARE(toggled.count(), 4);

        pressSection(header, 4, Qt::RightButton);
        // Only the left button toggles, so the right press changes no state and emits nothing.
        QCOMPARE(header->checkState(4), int(Qt::Checked));
        QCOMPARE(toggled.count(), 4);
        QCOMPARE(header->getCheckedColumns(), (QVector<int>{0, 4}));

        // Painting draws the boxes without complaint.
        view.grab();
    }

    void statesFollowTheModel()
    {
        QTableView view;
        GridStore *model = tableOf(2, 5, &view);
        auto *header = new QHeaderViewCheck(Qt::Horizontal, &view);
        view.setModel(model);
        view.setHorizontalHeader(header);
        header->setCheckState(1, Qt::Checked);
        header->setCheckState(4, Qt::Checked);

        // Must be announced before the call that causes it; the test also fails if the warning
        // never comes. With five columns the valid indices are 0 to 4, so 5 is the first one
        // refused.
        QTest::ignoreMessage(QtWarningMsg,
                             "QHeaderViewCheck::setCheckState column out of range, column = 5 , size = 5");
        header->setCheckState(5, Qt::Checked);
        QCOMPARE(header->getCheckedColumns(), (QVector<int>{1, 4}));

        // Appends columns 5 and 6, which must start unchecked without disturbing 1 and 4.
        model->insertColumns(5, 2);
        QCOMPARE(header->count(), 7);
        QCOMPARE(header->getCheckedColumns(), (QVector<int>{1, 4}));
        QCOMPARE(header->checkState(6), int(Qt::Unchecked));
        // Removes columns 3 to 6, leaving 0 to 2; the check on 4 goes with them and the one on 1
        // remains.
        model->removeColumns(3, 4); // drops states from the end
        QCOMPARE(header->count(), 3);
        QCOMPARE(header->getCheckedColumns(), QVector<int>{1});
        // moveSection takes visual positions, so the column shown second moves to the front while
        // its logical index is still 1.
        header->moveSection(1, 0); // states stay with logical indices
        QCOMPARE(header->getCheckedColumns(), QVector<int>{1});
    }

    void verticalHeaderTogglesEveryRow()
    {
        QTableView view;
        GridStore *model = tableOf(6, 2, &view);
        auto *header = new QHeaderViewCheck(Qt::Vertical, &view);
        view.setModel(model);
        view.setVerticalHeader(header);
        view.resize(400, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        for (int row = 0; row < model->rowCount(); ++row)
            pressSection(header, row);
        // On a vertical header the same method returns row numbers.
        QCOMPARE(header->getCheckedColumns(), (QVector<int>{0, 1, 2, 3, 4, 5}));
        // A second round of presses must undo the first, row by row.
        for (int row = 0; row < model->rowCount(); ++row)
            pressSection(header, row);
        QVERIFY(header->getCheckedColumns().isEmpty());
    }
};

QTEST_MAIN(TestHeaderViewCheck)
#include "tst_qheaderviewcheck.moc"
