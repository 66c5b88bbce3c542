// The sheet selection dialog: one tick at a time, the position of the last ticked row on accept, -1 otherwise.
#include "dialogs/SelectSheetDialog.h"

#include "dialogs/Prompt.h"
#include "tests/Base/TablePageTestSupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// The order matters: the tests expect these as rows 0 to 2, with "二月" at row 1.
const QStringList names = {QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月")};


// Column 0 holds the tick and column 1 the sheet name. The item is dereferenced without a null
// check, so the row must exist.
bool ticked(QTableWidget *table, int row)
{
    return table->item(row, 0)->checkState() == Qt::Checked;
}

} // namespace

// Each test builds its own dialog over the same three names, so no tick carries over. Tests that
// end the dialog attach a signal spy first, then tick, press a button or close, and read the
// emitted position from the spy's first argument.
class TestSelectSheetDialog : public QObject
{
    Q_OBJECT

private slots:
    // Clicking the first tick, in the program's look, shows the tick alone: no box beside it.
    void nothingBesideTheTick()
    {
        SelectSheetDialog dialog(nullptr, names);
        TablePageTest::wearProgramLook(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        table->setFocus();
        QCOMPARE(TablePageTest::besideTheTick(table, 0, 0), QStringList());
    }

    void lastTickWins()
    {
        SelectSheetDialog dialog(nullptr, names);
        QSignalSpy chosen(&dialog, &SelectSheetDialog::signalOnSelectDialogAccept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("二月"));

        table->item(2, 0)->setCheckState(Qt::Checked);
        // Row 0 is ticked after row 2, so the expected result 0 follows the latest tick, not the
        // highest row. The earlier row must lose its tick and turn grey.
        table->item(0, 0)->setCheckState(Qt::Checked);
        QVERIFY(ticked(table, 0));
        QVERIFY(!ticked(table, 2));
        QCOMPARE(table->item(2, 1)->foreground().color(), QColor(Qt::lightGray));
        QCOMPARE(table->item(0, 1)->foreground().color(), QColor(Qt::black));

        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept")), Qt::LeftButton);
        // QCOMPARE leaves the test on a mismatch, so first() is reached only when a signal was
        // recorded.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).toInt(), 0);
        QVERIFY(!dialog.isVisible());
    }

    void keyboardTicks()
    {
        SelectSheetDialog dialog(nullptr, names);
        QSignalSpy chosen(&dialog, &SelectSheetDialog::signalOnSelectDialogAccept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        table->setFocus();
        // Space toggles the current cell, so the tick column of row 1 has to be current first.
        table->setCurrentCell(1, 0);
        QTest::keyClick(table, Qt::Key_Space);
        QVERIFY(ticked(table, 1));
        QTest::keyClick(table, Qt::Key_Space); // unticking keeps the choice
        QVERIFY(!ticked(table, 1));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept")), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        // No row is ticked by now, yet 1 is expected: the position cannot come from scanning the
        // ticks on accept.
        QCOMPARE(chosen.first().at(0).toInt(), 1);
    }

    void acceptWithoutTickIsRefused()
    {
        // Created before the click, because the refusal prompt is read back from its requests.
        Prompt::Script script;
        SelectSheetDialog dialog(nullptr, names);
        QSignalSpy chosen(&dialog, &SelectSheetDialog::signalOnSelectDialogAccept);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept")), Qt::LeftButton);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).title, QStringLiteral("提示"));
        QCOMPARE(script.requests().at(0).text, QStringLiteral("请选择一个工作表"));
        QCOMPARE(chosen.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void endingWithoutChoiceGivesMinusOne_data()
    {
        // The name and type must match the QFETCH in the test that shares this function's name
        // without "_data".
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("cancel button") << true;
        QTest::newRow("close button") << false;
    }

    void endingWithoutChoiceGivesMinusOne()
    {
        QFETCH(bool, byCancel);
        SelectSheetDialog dialog(nullptr, names);
        QSignalSpy chosen(&dialog, &SelectSheetDialog::signalOnSelectDialogAccept);
        dialog.show();
        // With row 1 ticked first, -1 proves that ending the dialog drops an earlier tick instead
        // of sending 1.
        dialog.findChild<QTableWidget *>()->item(1, 0)->setCheckState(Qt::Checked);
        if (byCancel)
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonCancel")), Qt::LeftButton);
        else
            dialog.close();
        // Exactly one signal is allowed, even where a cancel also closes the window.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).toInt(), -1);
        QVERIFY(!dialog.isVisible());
    }

    void tickColumnKeepsItsWidth()
    {
        SelectSheetDialog dialog(nullptr, names);
        dialog.show();
        auto *table = dialog.findChild<QTableWidget *>();
        for (const QSize size : {QSize(500, 400), QSize(300, 250)}) {
            dialog.resize(size);
            // The layout may settle only after events run, so both checks retry. The name column
            // fills what the viewport leaves: 280 px wide would give 230.
            QTRY_COMPARE(table->columnWidth(0), 50);
            QTRY_COMPARE(table->columnWidth(1), table->viewport()->width() - 50);
        }
    }
};

// Supplies main() with the QApplication that widgets need, then runs the private slots as tests.
QTEST_MAIN(TestSelectSheetDialog)
#include "tst_selectsheetdialog.moc"
