// The options dialog of batch printing: what it shows for a record, which boxes its check boxes enable, the three
// refusals and the record it accepts, as a user fills it.
#include "tools/print/PrintExcelDialog.h"

#include "dialogs/Prompt.h"
#include "tests/Base/PageTestSupport.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>


namespace {

// Drives the options dialog through real widgets and checks both directions: a record passed to
// the constructor appears in the boxes, and what is entered comes back in the accept signal or is
// stopped by a prompt. The data-driven test fills the dialog in one fixed sequence for each row,
// then branches on whether the row names a refusal text. The helper here selects the old number
// first so that the typed digits replace it, and it needs an enabled spin box because a disabled
// widget drops key events.
void setNumber(QSpinBox *box, int value)
{
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
}

} // namespace

class TestPrintExcelDialog : public QObject
{
    Q_OBJECT

private slots:
    // A record shows as it is, the boxes enabled exactly while their check box is ticked.
    void showsTheRecord()
    {
        PrintExcelInfo info;
        info.sheetFilter.type = SheetFilterType::SheetNumber;
        info.sheetFilter.sheetNumbers = {2, 3};
        info.pageRange = true;
        info.pageBegin = 4;
        info.pageEnd = 7;
        info.firstNumber = 25;
        PrintExcelDialog dialog(info);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint)));
        // The lookup by name succeeds only once the type is registered, which must have happened
        // by the time a dialog exists.
        QVERIFY(QMetaType::type("PrintExcelInfo") != QMetaType::UnknownType);
        QVERIFY(PageTest::buttonWithText(dialog, QStringLiteral("工作表编号"))->isChecked());
        QCOMPARE(dialog.spinBoxBegin->value(), 4);
        QCOMPARE(dialog.spinBoxEnd->value(), 7);
        QCOMPARE(dialog.spinBoxBegin->maximum(), 999);
        QCOMPARE(dialog.spinBoxFirstNumber->maximum(), 9999);
        QVERIFY(dialog.checkBoxRange->isChecked() && dialog.spinBoxBegin->isEnabled() && dialog.spinBoxEnd->isEnabled());
        QVERIFY(!dialog.checkBoxUnionPages->isChecked());
        // The stored 25 is displayed although its box is disabled: a default record leaves
        // continuous numbering off, and that governs only the enabled state.
        QCOMPARE(dialog.spinBoxFirstNumber->value(), 25);
        QVERIFY(!dialog.spinBoxFirstNumber->isEnabled());

        // The click lands 5 pixels from the left edge, on the indicator. A layout can stretch the
        // check box well past its label, and a click at the centre might then miss the clickable
        // area.
        QTest::mouseClick(dialog.checkBoxUnionPages, Qt::LeftButton, {}, QPoint(5, dialog.checkBoxUnionPages->height() / 2));
        QVERIFY(dialog.spinBoxFirstNumber->isEnabled());
        QTest::mouseClick(dialog.checkBoxRange, Qt::LeftButton, {}, QPoint(5, dialog.checkBoxRange->height() / 2));
        QVERIFY(!dialog.spinBoxBegin->isEnabled() && !dialog.spinBoxEnd->isEnabled());
        dialog.checkBoxUnionPages->setChecked(false);
        QVERIFY(!dialog.spinBoxFirstNumber->isEnabled());
    }

    // Refusals keep the dialog open and emit nothing; accepted records carry every field unchanged.
    void acceptsOrRefuses_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<bool>("byEmptyNumbers");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("range end before begin") << true << 3 << 2 << false << false << "页码范围填写有误";
        // An empty refusal text marks a row that must be accepted. Here 3 to 2 passes because the
        // range is off.
        QTest::newRow("range off, end before begin") << false << 3 << 2 << false << false << "";
        QTest::newRow("range of one page") << true << 2 << 2 << false << false << "";
        // The range 2 to 4 is valid in itself, so only the rule tying continuous numbering to page
        // 1 can refuse this row.
        QTest::newRow("continuous from page 2") << true << 2 << 4 << true << false
                                                << "设置连续页码时，每个工作表必须从第1页开始打印";
        QTest::newRow("continuous from page 1") << true << 1 << 4 << true << false << "";
        QTest::newRow("continuous, range off, begin 5") << false << 5 << 9 << true << false << "";
        // This row breaks all three rules at once: no sheet numbers, end 2 before begin 3, and
        // continuous numbering not starting at 1. Expecting this text pins the sheet number check
        // as the first one made.
        QTest::newRow("by number without numbers") << true << 3 << 2 << true << true << "未填写工作表编号";
    }
    void acceptsOrRefuses()
    {
        QFETCH(bool, range);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(bool, continuous);
        QFETCH(bool, byEmptyNumbers);
        QFETCH(QString, refusal);
        Prompt::Script script;
        PrintExcelDialog dialog(PrintExcelInfo{});
        QSignalSpy accepted(&dialog, &PrintExcelDialog::signalOnDialogAccept);
        dialog.show();
        if (byEmptyNumbers)
            QTest::mouseClick(PageTest::buttonWithText(dialog, QStringLiteral("工作表编号")), Qt::LeftButton);
        else
            QTest::mouseClick(PageTest::buttonWithText(dialog, QStringLiteral("末尾工作表")), Qt::LeftButton);
        // The range is ticked for every row so that both boxes accept typing; the row's own state
        // is set only afterwards. Begin 3 with end 2 also relies on neither box clamping the
        // other.
        dialog.checkBoxRange->setChecked(true);
        setNumber(dialog.spinBoxBegin, begin);
        setNumber(dialog.spinBoxEnd, end);
        dialog.checkBoxRange->setChecked(range);
        dialog.checkBoxUnionPages->setChecked(true);
        setNumber(dialog.spinBoxFirstNumber, 10);
        dialog.checkBoxUnionPages->setChecked(continuous);
        QTest::mouseClick(dialog.pushButtonAccept, Qt::LeftButton);

        if (!refusal.isEmpty()) {
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().first().title, QStringLiteral("提示"));
            QCOMPARE(script.requests().first().text, refusal);
            QCOMPARE(accepted.count(), 0);
            QVERIFY(dialog.isVisible());
            // Nothing was emitted, so reading the first signal below would fail on an empty spy.
            return;
        }
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());
        const auto info = accepted.first().at(0).value<PrintExcelInfo>();
        QCOMPARE(info.sheetFilter.type, SheetFilterType::LastSheet);
        QCOMPARE(info.pageRange, range);
        // The typed numbers survive unticking: the row with the range off and 3 to 2 still returns
        // 3 and 2, with only the flag false.
        QCOMPARE(info.pageBegin, begin);
        QCOMPARE(info.pageEnd, end);
        QCOMPARE(info.continuousPages, continuous);
        // Likewise, 10 is returned even when continuous numbering is off.
        QCOMPARE(info.firstNumber, 10);
    }
};

QTEST_MAIN(TestPrintExcelDialog)
#include "tst_printexceldialog.moc"
