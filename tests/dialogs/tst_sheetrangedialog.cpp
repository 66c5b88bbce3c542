// The sheet range dialog: the range it hands back for one sheet, the four values of a batch, its refusals, and the
// read-only detail form.
#include "dialogs/SheetRangeDialog.h"

#include "dialogs/Prompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

using Values = QList<int>;

// Every bound lies inside the sheet's edges (rows 3 to 95 of 100, columns 2 to 7 of 8), so a test
// can tell a kept current bound from the sheet's total.
SheetInfo hundredRows()
{
    SheetInfo sheet;
    sheet.index = 2;
    sheet.name = QStringLiteral("明细");
    sheet.rowCount = 100;
    sheet.colCount = 8;
    sheet.firstRow = 3;
    sheet.lastRow = 95;
    sheet.firstCol = 2;
    sheet.lastCol = 7;
    return sheet;
}

// Looks the dialog's widgets up by object name. The dialog owns them, so a Boxes must not outlive
// its dialog, and the strings here must match the names set there, since findChild gives null for
// an unknown one.
struct Boxes
{
    explicit Boxes(QDialog &dialog)
        : firstRow(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxFirstRow"))),
          lastRow(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxLastRow"))),
          firstCol(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxFirstCol"))),
          lastCol(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxLastCol"))),
          batch(dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxMult"))),
          accept(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))),
          hint(dialog.findChild<QLabel *>(QStringLiteral("stateLabel")))
    {
    }
    // Types the values into the boxes as a user does.
    void enter(const Values &values) const
    {
        // The order here is the order of every Values in these tests: first row, last row, first
        // column, last column. values() below must keep it too.
        const QList<QSpinBox *> boxes = {firstRow, lastRow, firstCol, lastCol};
        for (int i = 0; i < boxes.size(); ++i) {
            // Selecting the old text makes the typed digits replace it; otherwise they would be
            // added to the number already shown.
            boxes.at(i)->selectAll();
            QTest::keyClicks(boxes.at(i), QString::number(values.at(i)));
            QTest::keyClick(boxes.at(i), Qt::Key_Tab);
        }
    }
    Values values() const { return {firstRow->value(), lastRow->value(), firstCol->value(), lastCol->value()}; }
    QSpinBox *firstRow;
    QSpinBox *lastRow;
    QSpinBox *firstCol;
    QSpinBox *lastCol;
    QCheckBox *batch;
    QPushButton *accept;
    QLabel *hint;
};

} // namespace

class TestSheetRangeDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsTheSheet()
    {
        SheetRangeDialog dialog(QStringLiteral("/data/账.xlsx"), hundredRows(), false);
        dialog.show();
        Boxes boxes(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("调整提取范围"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFileName"))->text(),
                 QStringLiteral("/data/账.xlsx"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditSheetName"))->text(), QStringLiteral("明细"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditRange"))->text(),
                 QStringLiteral("文件总行数：100, 列数：8"));
        // The extra parentheses are needed: without them the macro would take the commas inside
        // the braces as argument separators.
        QCOMPARE(boxes.values(), (Values{3, 95, 2, 7}));
        // The lowest entry still leaves one row: 100 - 99 = 1.
        QCOMPARE(boxes.lastRow->minimum(), -99);
        QCOMPARE(boxes.lastCol->maximum(), 8);
        QCOMPARE(boxes.hint->text(), QStringLiteral("结束行列填负数代表跳过尾部数量"));

        // Batch state and back restores the sheet's own ranges and values.
        QTest::mouseClick(boxes.batch, Qt::LeftButton);
        QCOMPARE(boxes.values(), (Values{0, 0, 0, 0}));
        // In the batch state the limits no longer follow this sheet's 100 rows and 8 columns.
        QCOMPARE(boxes.firstRow->maximum(), 9999);
        QCOMPARE(boxes.lastCol->minimum(), -9999);
        QCOMPARE(boxes.hint->text(), QStringLiteral("四个值，不需要批量调整的填0\n结束行列填负数代表跳过尾部数量"));
        QTest::mouseClick(boxes.batch, Qt::LeftButton);
        QCOMPARE(boxes.values(), (Values{3, 95, 2, 7}));
        QCOMPARE(boxes.firstRow->maximum(), 100);
        QCOMPARE(boxes.lastRow->minimum(), -99);
        QCOMPARE(boxes.hint->text(), QStringLiteral("结束行列填负数代表跳过尾部数量"));
    }

    // An empty refusal marks a row that must be accepted. For refused rows the range stays empty
    // and is not compared.
    void oneSheet_data()
    {
        QTest::addColumn<Values>("entered");
        QTest::addColumn<Values>("range");
        QTest::addColumn<QString>("refusal");
        // A negative value counts back from the sheet's total, not from its current last row: 100
        // - 10 = 90, where 95 - 10 would give 85.
        QTest::newRow("negative last row skips the tail") << Values{1, -10, 1, 8} << Values{1, 90, 1, 8} << "";
        QTest::newRow("zero keeps the current last bounds") << Values{5, 0, 3, 0} << Values{5, 95, 3, 7} << "";
        QTest::newRow("negative last column") << Values{1, 100, 2, -2} << Values{1, 100, 2, 6} << "";
        // The check works on resolved values: -60 becomes 100 - 60 = 40, and 50 is greater than
        // 40.
        QTest::newRow("rows cross") << Values{50, -60, 1, 8} << Values{} << "起始行不能大于终止行";
        QTest::newRow("columns cross") << Values{1, 100, 6, 5} << Values{} << "起始列不能大于终止列";
        // Both pairs cross (50 > 40 and 6 > 5), yet just the row message may appear.
        QTest::newRow("rows tested first") << Values{50, -60, 6, 5} << Values{} << "起始行不能大于终止行";
    }

    void oneSheet()
    {
        QFETCH(Values, entered);
        QFETCH(Values, range);
        QFETCH(QString, refusal);
        Prompt::Script script;
        SheetRangeDialog dialog(QStringLiteral("/data/账.xlsx"), hundredRows(), false);
        QSignalSpy single(&dialog, &SheetRangeDialog::signalOnDialogAccept);
        QSignalSpy batch(&dialog, &SheetRangeDialog::signalOnDialogMuliAccept);
        dialog.show();
        Boxes boxes(dialog);
        boxes.enter(entered);
        // A spin box may turn down or clamp what is typed, so this proves the values arrived
        // before the result of accepting them is judged.
        QCOMPARE(boxes.values(), entered);
        QTest::mouseClick(boxes.accept, Qt::LeftButton);
        QCOMPARE(batch.count(), 0);
        if (!refusal.isEmpty()) {
            QCOMPARE(single.count(), 0);
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).title, QStringLiteral("提示"));
            QCOMPARE(script.requests().at(0).text, refusal);
            // After a refusal the dialog stays open, so the entry can be corrected.
            QVERIFY(dialog.isVisible());
            return;
        }
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(single.count(), 1);
        QCOMPARE(single.first().at(0).toString(), QStringLiteral("/data/账.xlsx"));
        const SheetInfo sheet = single.first().at(1).value<SheetInfo>();
        QCOMPARE((Values{sheet.firstRow, sheet.lastRow, sheet.firstCol, sheet.lastCol}), range);
        // The four bounds were compared above; copying them into a fresh fixture leaves the
        // comparison to show that the other fields came back unchanged.
        SheetInfo expected = hundredRows();
        expected.firstRow = sheet.firstRow;
        expected.lastRow = sheet.lastRow;
        expected.firstCol = sheet.firstCol;
        expected.lastCol = sheet.lastCol;
        QVERIFY(sheet == expected);
        QVERIFY(!dialog.isVisible());
    }

    void batch_data()
    {
        QTest::addColumn<Values>("entered");
        QTest::addColumn<bool>("emitted");
        // Negative values go out unresolved: -2 arrives as -2, not as 100 - 2 = 98.
        QTest::newRow("values as entered") << Values{2, -2, 0, 0} << true;
        QTest::newRow("four zeros emit nothing") << Values{0, 0, 0, 0} << false;
        QTest::newRow("columns only") << Values{0, 0, 3, -1} << true;
    }

    void batch()
    {
        QFETCH(Values, entered);
        QFETCH(bool, emitted);
        SheetRangeDialog dialog(QStringLiteral("a.xlsx"), hundredRows(), false);
        QSignalSpy single(&dialog, &SheetRangeDialog::signalOnDialogAccept);
        QSignalSpy batch(&dialog, &SheetRangeDialog::signalOnDialogMuliAccept);
        dialog.show();
        Boxes boxes(dialog);
        QTest::mouseClick(boxes.batch, Qt::LeftButton);
        // Typing must follow the click on the batch box, because switching state resets all four
        // values and their limits.
        boxes.enter(entered);
        QTest::mouseClick(boxes.accept, Qt::LeftButton);
        QCOMPARE(single.count(), 0);
        QCOMPARE(batch.count(), emitted ? 1 : 0);
        if (emitted) {
            const QVariantList arguments = batch.first();
            QCOMPARE((Values{arguments.at(0).toInt(), arguments.at(1).toInt(), arguments.at(2).toInt(),
                             arguments.at(3).toInt()}),
                     entered);
        }
        // Four zeros still close the dialog; they are not treated as a refusal.
        QVERIFY(!dialog.isVisible());
    }

    void detailFormOnlyShows()
    {
        SheetRangeDialog dialog(QStringLiteral("a.xlsx"), hundredRows(), true);
        QSignalSpy single(&dialog, &SheetRangeDialog::signalOnDialogAccept);
        QSignalSpy batch(&dialog, &SheetRangeDialog::signalOnDialogMuliAccept);
        dialog.show();
        Boxes boxes(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("工作表详情"));
        // These checks mean something only after show(), as children of a hidden dialog are not
        // visible either.
        QVERIFY(!boxes.accept->isVisible());
        QVERIFY(!boxes.batch->isVisible());
        QVERIFY(!boxes.hint->isVisible());
        boxes.firstRow->setFocus();
        // In an editable form this key would step 3 to 4 and the typed 5 would change the last
        // row, so unchanged values prove the boxes read-only.
        QTest::keyClick(boxes.firstRow, Qt::Key_Up);
        QTest::keyClicks(boxes.lastRow, QStringLiteral("5"));
        QCOMPARE(boxes.values(), (Values{3, 95, 2, 7}));
        dialog.close();
        QCOMPARE(single.count() + batch.count(), 0);
    }

    // Zero keeps the current bound, a positive value stands as given, and a negative last bound is
    // added to the total: 100 - 10 = 90, whatever the current 40.
    void resolvingRule()
    {
        QCOMPARE(SheetRangeDialog::resolveFirst(0, 4), 4);
        QCOMPARE(SheetRangeDialog::resolveFirst(2, 4), 2);
        QCOMPARE(SheetRangeDialog::resolveLast(0, 40, 100), 40);
        QCOMPARE(SheetRangeDialog::resolveLast(-10, 40, 100), 90);
        QCOMPARE(SheetRangeDialog::resolveLast(7, 40, 100), 7);
    }
};

// The dialogs are widgets and need the application object this macro creates before the tests run.
QTEST_MAIN(TestSheetRangeDialog)
#include "tst_sheetrangedialog.moc"
