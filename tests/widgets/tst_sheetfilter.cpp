// The sheet choice: which sheet numbers a record picks in a workbook, and what the widget makes of the user's input.
#include "widgets/SheetFilterWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

namespace {

using Numbers = QVector<int>;

// The comparison goes in as a bare number, so a row can also pass one that stands for no
// comparison, such as 8. The fields not set here keep the record's defaults.
SheetFilterInfo byName(int nameLogic, const QString &keyword)
{
    SheetFilterInfo info;
    info.type = SheetFilterType::SheetName;
    info.nameLogic = nameLogic;
    info.keyword = keyword;
    return info;
}

// The controls of a widget, found as a user sees them.
struct Controls
{
    // Collects pointers to children the widget owns, so a Controls must not be used after its
    // widget is gone. Build it once the widget is set up, because the line edits are told apart by
    // the placeholder they have at that moment.
    explicit Controls(SheetFilterWidget &widget)
    {
        for (QRadioButton *button : widget.findChildren<QRadioButton *>())
            types.append(button);
        logic = widget.findChild<QComboBox *>();
        const QList<QLineEdit *> edits = widget.findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            // The sheet number field is known by its placeholder beginning with 举例. The keyword
            // field cannot be recognised that way, since its placeholder changes with the
            // comparison, so it is whichever edit is left.
            if (edit->placeholderText().startsWith(QStringLiteral("举例")))
                numbers = edit;
            else
                keyword = edit;
        }
    }
    // Needs the button's exact label. An unknown label gives nullptr, which the tests pass on or
    // dereference unchecked, so a renamed button has to be renamed here too.
    QRadioButton *type(const QString &text) const
    {
        for (QRadioButton *button : types) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // The order matters: a button's position is compared with the integer value of its
    // SheetFilterType, and hideFilterType() looks up the hidden button by the same number.
    QList<QRadioButton *> types;
    QComboBox *logic = nullptr;
    QLineEdit *keyword = nullptr;
    QLineEdit *numbers = nullptr;
};

} // namespace

class TestSheetFilter : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a record, the workbook's sheet names in order, and the sheet numbers expected
    // from them, counted from 1.
    void selectSheets_data()
    {
        QTest::addColumn<SheetFilterInfo>("info");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Numbers>("expected");

        const QStringList three = {QStringLiteral("Sheet1"), QStringLiteral("x"), QStringLiteral("SHEET1")};
        QTest::newRow("default takes every sheet") << SheetFilterInfo() << three << Numbers{1, 2, 3};
        // The names alone do not tell which sheet is active, so the result is empty and the caller
        // has to handle this kind itself.
        SheetFilterInfo active;
        active.type = SheetFilterType::ActiveSheet;
        QTest::newRow("active left to the caller") << active << three << Numbers{};
        SheetFilterInfo first;
        first.type = SheetFilterType::FirstSheet;
        QTest::newRow("first") << first << QStringList{QStringLiteral("a")} << Numbers{1};
        SheetFilterInfo last;
        last.type = SheetFilterType::LastSheet;
        QTest::newRow("last") << last << three << Numbers{3};
        // Sheets 1 and 3 both equal the keyword when case is ignored, yet only 1 is expected. The
        // other name comparisons return every match, as "starts with" does with 1 and 3 for the
        // same names.
        QTest::newRow("equal ignores case, first match only") << byName(1, QStringLiteral("sheet1")) << three
                                                              << Numbers{1};
        const QStringList chinese = {QStringLiteral("表1"), QStringLiteral("Sheet"), QStringLiteral("汇总表")};
        QTest::newRow("contains") << byName(2, QStringLiteral("表")) << chinese << Numbers{1, 3};
        QTest::newRow("does not contain") << byName(6, QStringLiteral("表")) << chinese << Numbers{2};
        QTest::newRow("starts with") << byName(3, QStringLiteral("sh")) << three << Numbers{1, 3};
        QTest::newRow("ends with") << byName(4, QStringLiteral("X")) << three << Numbers{2};
        // Case is ignored here too: Sheet1 and SHEET1 both equal the keyword and drop out, which
        // leaves x, number 2.
        QTest::newRow("not equal") << byName(5, QStringLiteral("SHEET1")) << three << Numbers{2};
        const QStringList list = {QStringLiteral("sheet1"), QStringLiteral("Sheet2"), QStringLiteral("SHEET3")};
        // The keyword is split at the ASCII semicolon and each part is compared ignoring case, so
        // Sheet1 finds sheet1 and Sheet3 finds SHEET3.
        QTest::newRow("list") << byName(7, QStringLiteral("Sheet1;Sheet3")) << list << Numbers{1, 3};
        // A full-width semicolon does not split the keyword. The whole text is compared as one
        // name, which no sheet has, so nothing is picked.
        QTest::newRow("list with full-width separator is one name")
            << byName(7, QStringLiteral("Sheet1；Sheet3")) << list << Numbers{};
        // The comparisons run from 1 to 7. A number outside them picks no sheet, even though a
        // sheet named like the keyword is there.
        QTest::newRow("unknown comparison") << byName(8, QStringLiteral("Sheet1")) << list << Numbers{};
        SheetFilterInfo numbers;
        numbers.type = SheetFilterType::SheetNumber;
        // The workbook has three sheets, but 9 still comes back. The numbers are not cut to the
        // workbook, so a caller must check them before opening a sheet.
        numbers.sheetNumbers = {2, 9};
        QTest::newRow("numbers kept beyond the workbook") << numbers << three << Numbers{2, 9};
    }

    void selectSheets()
    {
        QFETCH(SheetFilterInfo, info);
        QFETCH(QStringList, names);
        QFETCH(Numbers, expected);
        QCOMPARE(info.selectSheets(names), expected);
    }

    // An empty message means the input must be accepted. The expected numbers are compared for
    // every row, the expected keyword only for accepted ones.
    void checkInput_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("logicIndex");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<bool>("onlyEqual");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Numbers>("expectedNumbers");
        QTest::addColumn<QString>("expectedKeyword");

        const QString byNumber = QStringLiteral("工作表编号");
        const QString byName = QStringLiteral("工作表名称");
        // A run typed backwards is turned round, not refused: 3-1 gives 1, 2, 3.
        QTest::newRow("reversed run") << byNumber << 0 << QString() << QStringLiteral("3-1") << false << QString()
                                      << Numbers{1, 2, 3} << QString();
        // Full-width commas and semicolons do separate sheet numbers, unlike the names in a
        // keyword list. Blanks around a part are dropped and 5-6 is spelled out, giving 1, 3, 5,
        // 6.
        QTest::newRow("blanks and full-width separators")
            << byNumber << 0 << QString() << QStringLiteral(" 1 ， 3；5-6 ") << false << QString()
            << Numbers{1, 3, 5, 6} << QString();
        QTest::newRow("empty numbers") << byNumber << 0 << QString() << QString() << false
                                       << QStringLiteral("未填写工作表编号") << Numbers{} << QString();
        // Refused are a number given twice (1-3,2 covers 2 already), an empty part, zero, a dash
        // without numbers, a second dash, and a run of two billion numbers. All of them leave the
        // number list empty and share one message.
        for (const QString &bad : {QStringLiteral("1-3,2"), QStringLiteral("1,1"), QStringLiteral("1,,2"),
                                   QStringLiteral("0"), QStringLiteral("-"), QStringLiteral("1-2-3"),
                                   QStringLiteral("1-2000000000")}) {
            QTest::newRow(qPrintable(QStringLiteral("refused ") + bad))
                << byNumber << 0 << QString() << bad << false << QStringLiteral("解析工作表编号失败") << Numbers{}
                << QString();
        }
        // The text itself parses, so the record already holds 1 and 2 when the limit to one number
        // refuses it. A refused input therefore does not always leave the list empty.
        QTest::newRow("one number only: two refused") << byNumber << 0 << QString() << QStringLiteral("1,2") << true
                                                      << QStringLiteral("只能填写一个工作表编号") << Numbers{1, 2}
                                                      << QString();
        QTest::newRow("one number only: one passes")
            << byNumber << 0 << QString() << QStringLiteral("2") << true << QString() << Numbers{2} << QString();
        QTest::newRow("empty keyword") << byName << 1 << QString() << QString() << false
                                       << QStringLiteral("未填写工作表名关键词") << Numbers{} << QString();
        // The brackets are removed before the check for emptiness. Nothing remains of this
        // keyword, so it gets the same message as an empty one.
        QTest::newRow("keyword of forbidden characters")
            << byName << 1 << QStringLiteral("[]") << QString() << false << QStringLiteral("未填写工作表名关键词")
            << Numbers{} << QStringLiteral("[]");
        QTest::newRow("the keyword 工作表 itself") << byName << 0 << QStringLiteral("工作表") << QString() << false
                                                 << QString() << Numbers{} << QStringLiteral("工作表");
        // Index 6 is the list comparison, so the semicolon stays while brackets and colon go. That
        // leaves abc; and 40 d, 44 characters, cut to 31: the 4 of abc; and 27 d. The limit
        // applies to the whole text, not to each name in the list.
        QTest::newRow("keyword cleaned and cut")
            << byName << 6 << QStringLiteral("a[b]:c;") + QString(40, QLatin1Char('d')) << QString() << false
            << QString() << Numbers{} << QStringLiteral("abc;") + QString(27, QLatin1Char('d'));
        // The x would be refused as a sheet number, but the first-sheet kind does not read that
        // field, so the input passes with no numbers.
        QTest::newRow("numbers ignored for other kinds")
            << QStringLiteral("首个工作表") << 0 << QString() << QStringLiteral("x") << false << QString()
            << Numbers{} << QString();
    }

    void checkInput()
    {
        QFETCH(QString, type);
        QFETCH(int, logicIndex);
        QFETCH(QString, keyword);
        QFETCH(QString, numbers);
        QFETCH(bool, onlyEqual);
        QFETCH(QString, message);
        QFETCH(Numbers, expectedNumbers);
        QFETCH(QString, expectedKeyword);

        SheetFilterWidget widget;
        widget.setSheetFilterInfo(SheetFilterInfo());
        if (onlyEqual)
            widget.keepOnlyEqualLogic();
        widget.show();
        Controls controls(widget);
        QTest::mouseClick(controls.type(type), Qt::LeftButton);
        // A user cannot change a disabled combo box, though setCurrentIndex() would. The index of
        // a row therefore counts only where the chosen kind leaves the box enabled.
        if (controls.logic->isEnabled())
            controls.logic->setCurrentIndex(logicIndex);
        // setText() works on disabled fields as well, which is how text gets into a field that the
        // chosen kind does not use.
        controls.keyword->setText(keyword);
        controls.numbers->setText(numbers);

        // checkInput() fills both the message and the record, so the comparisons below have to
        // come after it.
        QCOMPARE(widget.checkInput(), message.isEmpty());
        QCOMPARE(widget.message, message);
        QCOMPARE(widget.sheetFilter.sheetNumbers, expectedNumbers);
        if (message.isEmpty()) {
            QCOMPARE(widget.sheetFilter.keyword, expectedKeyword);
            QCOMPARE(int(widget.sheetFilter.type), controls.types.indexOf(controls.type(type)));
        }
    }

    void showsRecord()
    {
        SheetFilterInfo info;
        info.type = SheetFilterType::SheetNumber;
        // Neighbouring numbers are shown as runs, and two are enough for one: 7 and 8 become 7-8,
        // while 5 stands alone.
        info.sheetNumbers = {1, 2, 3, 5, 7, 8};
        // The comparison and keyword are filled in although the kind is by number. They must still
        // show in their disabled fields and survive checkInput().
        info.nameLogic = 7;
        info.keyword = QStringLiteral("a;b");
        SheetFilterWidget widget;
        widget.setSheetFilterInfo(info);
        Controls controls(widget);
        QCOMPARE(controls.numbers->text(), QStringLiteral("1-3,5,7-8"));
        QVERIFY(controls.type(QStringLiteral("工作表编号"))->isChecked());
        QVERIFY(controls.numbers->isEnabled());
        QVERIFY(!controls.logic->isEnabled());
        QVERIFY(!controls.keyword->isEnabled());
        QCOMPARE(controls.logic->currentText(), QStringLiteral("列表"));
        QCOMPARE(controls.keyword->placeholderText(), QStringLiteral("Sheet1;Sheet2;Sheet3"));
        QVERIFY(widget.sheetFilter == info);

        // What the widget yields shows again as the user left it.
        QVERIFY(widget.checkInput());
        QVERIFY(widget.sheetFilter == info);

        // The click alone has to change the record and switch the fields over, without a call to
        // checkInput().
        QTest::mouseClick(controls.type(QStringLiteral("工作表名称")), Qt::LeftButton);
        QCOMPARE(widget.sheetFilter.type, SheetFilterType::SheetName);
        QVERIFY(controls.logic->isEnabled());
        QVERIFY(controls.keyword->isEnabled());
        QVERIFY(!controls.numbers->isEnabled());
        // The combo box counts from 0 and the comparisons from 1, so index 1 is comparison 2.
        // Leaving the list comparison also takes away the example of a list in the keyword field.
        controls.logic->setCurrentIndex(1);
        QCOMPARE(widget.sheetFilter.nameLogic, 2);
        QCOMPARE(controls.keyword->placeholderText(), QString());
    }

    void hideFilterType_data()
    {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<SheetFilterType>("expected");
        // The default choice is AllSheets, at position 1. Hiding it moves the choice to
        // ActiveSheet, while the other rows hide a kind that is not chosen and leave the choice
        // alone.
        QTest::newRow("all sheets hidden") << 1 << SheetFilterType::ActiveSheet;
        QTest::newRow("active hidden") << 0 << SheetFilterType::AllSheets;
        QTest::newRow("last hidden keeps the choice") << 3 << SheetFilterType::AllSheets;
    }

    void hideFilterType()
    {
        QFETCH(int, hidden);
        QFETCH(SheetFilterType, expected);
        SheetFilterWidget widget;
        widget.setSheetFilterInfo(SheetFilterInfo());
        // The children of a window that is not shown all report isVisible() as false, so without
        // this the check on the hidden button would pass whatever hideFilterType() did.
        widget.show();
        widget.hideFilterType(hidden);
        Controls controls(widget);
        QVERIFY(!controls.types.at(hidden)->isVisible());
        QCOMPARE(widget.sheetFilter.type, expected);
        // Checking the input must not bring the hidden kind back, so the type is compared once
        // more afterwards.
        QVERIFY(widget.checkInput());
        QCOMPARE(widget.sheetFilter.type, expected);
    }

    void hidingNameAndNumberTakesTheirFields()
    {
        SheetFilterWidget widget;
        widget.setSheetFilterInfo(SheetFilterInfo());
        widget.show();
        Controls controls(widget);
        widget.hideFilterType(SheetFilterType::SheetName);
        widget.hideFilterType(SheetFilterType::SheetNumber);
        QVERIFY(!controls.logic->isVisible());
        QVERIFY(!controls.keyword->isVisible());
        QVERIFY(!controls.numbers->isVisible());

        widget.setOptionsEnabled(false);
        for (QRadioButton *button : controls.types)
            QVERIFY(!button->isEnabled());
        widget.setOptionsEnabled(true);
        // Switching the options on enables all three fields, although no kind that uses them has
        // been clicked. After a click only the fields of the chosen kind are enabled.
        QVERIFY(controls.numbers->isEnabled() && controls.keyword->isEnabled() && controls.logic->isEnabled());
    }
};

QTEST_MAIN(TestSheetFilter)
#include "tst_sheetfilter.moc"
