// The text-compare options: what the widget yields from the user's ticks and from a record it was given.
#include "widgets/DiffTextWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Checks that DiffTextWidget turns its check boxes and exclusion field into a DiffInfo, and that a
// DiffInfo put in with setDiffInfo comes back through getDiffInfo. The boxes are found by their
// labels, which must match the widget's exactly, since a missing one gives null. Whole records are
// compared with ==, so an option changed by mistake fails the test as well as one that was not
// set.
QCheckBox *box(QWidget &widget, const QString &text)
{
    for (QCheckBox *check : widget.findChildren<QCheckBox *>()) {
        if (check->text() == text)
            return check;
    }
    return nullptr;
}

} // namespace

class TestDiffTextWidget : public QObject
{
    Q_OBJECT

private slots:
    void newWidgetGivesDefaults()
    {
        DiffTextWidget widget;
        QVERIFY(widget.getDiffInfo() == DiffInfo());
        QVERIFY(QMetaType::type("DiffInfo") != QMetaType::UnknownType);
    }

    void userInput_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<DiffInfo>("expected");
        // Expected records start from the defaults and name only what the row changes, so the
        // options left unticked are checked too.
        DiffInfo caseAndSymbols;
        caseAndSymbols.ignoreCase = true;
        caseAndSymbols.ignoreSymbols = true;
        caseAndSymbols.excludeChars = QStringLiteral("-");
        QTest::newRow("case and symbols") << QStringList{"忽略大小写", "中英文符号"} << "-" << caseAndSymbols;
        DiffInfo blanks;
        blanks.ignoreSpace = true;
        blanks.ignoreLine = true;
        QTest::newRow("spaces and line breaks") << QStringList{"忽略空格", "忽略换行符"} << "" << blanks;
    }

    void userInput()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, excluded);
        QFETCH(DiffInfo, expected);
        DiffTextWidget widget;
        widget.show();
        // A click toggles, so the rows rely on each named box starting unticked.
        for (const QString &text : ticked)
            QTest::mouseClick(box(widget, text), Qt::LeftButton);
        QTest::keyClicks(widget.findChild<QLineEdit *>(), excluded);
        QVERIFY(widget.getDiffInfo() == expected);
    }

    void recordRoundTrip()
    {
        DiffInfo info;
        // Set against the value expected back, to show that the widget does not carry this field
        // over.
        info.toText = false;
        info.ignoreCase = true;
        info.ignoreLine = true;
        info.excludeChars = QStringLiteral("ab");
        DiffTextWidget widget;
        widget.setDiffInfo(info);
        const DiffInfo back = widget.getDiffInfo();
        QVERIFY(back.toText); // the embedding dialog owns that switch
        // With that one field aligned, a single comparison covers all the others.
        info.toText = true;
        QVERIFY(back == info);
    }

    void disablingKeepsTheLabel()
    {
        DiffTextWidget widget;
        widget.setOptionsEnabled(false);
        for (QCheckBox *check : widget.findChildren<QCheckBox *>())
            QVERIFY(!check->isEnabled());
        QVERIFY(!widget.findChild<QLineEdit *>()->isEnabled());
        // Only the inputs follow the switch; the label must stay enabled while they are off.
        QVERIFY(widget.findChild<QLabel *>()->isEnabled());
        widget.setOptionsEnabled(true);
        QVERIFY(widget.findChild<QLineEdit *>()->isEnabled());
    }
};

QTEST_MAIN(TestDiffTextWidget)
#include "tst_difftextwidget.moc"
