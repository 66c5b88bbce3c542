// The row and column range dialog, filled through its controls: the record it emits for each locate mode, its
// refusals, the captions that follow the verb and the line kind, and how it shows a record again.
#include "dialogs/RowTeamRangeDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

using Runs = QList<RowTeam>;

// Sets only the verb and the line kind; the other fields keep the defaults of RowTeamRange, so a
// test states just the values that differ from them.
RowTeamRange startRecord(const QString &action, const QString &unit)
{
    RowTeamRange range;
    range.action = action;
    range.unit = unit;
    return range;
}

// A missing control ends the program through qFatal(), so callers can use the result without a
// null check. With QWidget as T it finds a control of any kind by its name, which is how the
// table-driven test looks up its fields.
template <typename T> T *child(QDialog &dialog, const QString &name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// Clicks a radio button on its circle, where a click always lands.
void clickRadio(QRadioButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Types text key by key; characters beyond ASCII (full-width commas, Chinese keywords) arrive as the text of a key
// event, as an input method delivers them.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(widget, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the content of a line edit or spin box as a user would. The line edit is cleared before
// typing; in the spin box everything is selected first so that the digits overwrite the old
// number, and Tab finishes the entry. A control of another kind is left as it is.
void typeInto(QWidget *field, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->clear();
        typeKeys(edit, text);
    } else if (auto *spin = qobject_cast<QSpinBox *>(field)) {
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Tab);
    }
}

// Builds and shows the dialog with a spy on its accept signal. The constructor of the dialog can
// already raise a prompt, so a test that expects one has to create its Prompt::Script before this
// object.
struct Opened
{
    Opened(const SheetFilterInfo &filter, const RowTeamRange &range) : dialog(filter, range), spy(&dialog, &RowTeamRangeDialog::signalOnDialogAccept)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            qWarning("dialog not exposed");
    }
    void accept() { QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("pushButtonAccept")), Qt::LeftButton); }
    // The signal carries the sheet filter as argument 0 and the row and column record as argument
    // 1. It reads the first emission, so the dialog must have been accepted successfully before
    // this is called.
    RowTeamRange emitted() const { return spy.first().at(1).value<RowTeamRange>(); }

    // Has to be declared before the spy: members are built in this order, and the spy connects to
    // a finished dialog. Destruction runs the other way round, so the spy goes first.
    RowTeamRangeDialog dialog;
    QSignalSpy spy;
};

} // namespace

// Fills the dialog through its controls and compares the record it emits. accept() runs a table
// over the five locate modes, including inputs that have to be refused; further tests check that a
// given record is shown and returned unchanged, that captions follow the line kind, and what
// happens with a mode number out of range. Prompts are caught by a script, so a refusal can be
// read as a recorded request.
class TestRowTeamRangeDialog : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a start record, the mode and end option to click, and what to type and
    // choose. It then gives either a refusal text or the expected record. Where a refusal is
    // given, the record column is a mere default, because accept() returns before comparing it.
    void accept_data()
    {
        QTest::addColumn<RowTeamRange>("start");
        QTest::addColumn<int>("mode");       // the locate mode clicked
        QTest::addColumn<int>("endMode");    // the end option clicked in mode 4, 0 for none
        QTest::addColumn<QVariantMap>("typed");   // control name -> text typed into it
        QTest::addColumn<QVariantMap>("chosen");  // combo box name -> index chosen
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<RowTeamRange>("expected");

        const QString extract = QStringLiteral("提取");
        const QString remove = QStringLiteral("删除");
        const QString hide = QStringLiteral("隐藏");
        const QString rows = QStringLiteral("行");
        const QString columns = QStringLiteral("列");
        const QString badRange = QStringLiteral("您输入的范围有误\n连续的范围用横杠拼接数字\n多个范围用逗号拼接\n"
                                                "您可以点击输入位置右侧的按钮查看示例");
        // Takes the record by value, so the start record passed in is not changed. It marks the
        // result as mode 1 with the given runs.
        const auto positions = [](RowTeamRange range, const Runs &runs) {
            range.posType = 1;
            range.positions = runs;
            return range;
        };
        const auto pos1 = [](const QString &text) { return QVariantMap{{QStringLiteral("lineEditPos1"), text}}; };

        // Mode 1.
        QTest::newRow("extract: empty box is the whole sheet")
            << startRecord(extract, rows) << 1 << 0 << pos1(QString()) << QVariantMap() << QString()
            << positions(startRecord(extract, rows), {RowTeam(1, 1048576)});
        // The line kind decides what an empty box stands for: 16384 columns here, against 1048576
        // rows in the row above.
        QTest::newRow("show hidden columns: empty box is every column")
            << startRecord(QStringLiteral("取消隐藏"), columns) << 1 << 0 << pos1(QString()) << QVariantMap()
            << QString() << positions(startRecord(QStringLiteral("取消隐藏"), columns), {RowTeam(1, 16384)});
        // The verb decides whether an empty box is allowed: extracting and unhiding read it as
        // everything, while deleting insists on a range.
        QTest::newRow("delete: empty box refused") << startRecord(remove, rows) << 1 << 0 << pos1(QString())
                                                   << QVariantMap() << QStringLiteral("行范围未填写") << RowTeamRange();
        // 1-3 and 2-5 share rows 2 and 3. For deleting, that refuses the input, and the reason is
        // added as an extra line below the general hint.
        QTest::newRow("delete: crossing runs refused")
            << startRecord(remove, rows) << 1 << 0 << pos1(QStringLiteral("1-3,2-5")) << QVariantMap()
            << badRange + QStringLiteral("\n删除行时，多段行号不能交叉") << RowTeamRange();
        // The same two runs are accepted for hiding. They are typed in the other order and with a
        // space, and come back sorted by their start: 1-3, then 2-5.
        QTest::newRow("hide: crossing runs accepted")
            << startRecord(hide, rows) << 1 << 0 << pos1(QStringLiteral("2-5, 1-3")) << QVariantMap() << QString()
            << positions(startRecord(hide, rows), {RowTeam(1, 3), RowTeam(2, 5)});
        // Two commas in a row leave an empty item between them, which makes the list invalid.
        QTest::newRow("extract: broken list") << startRecord(extract, rows) << 1 << 0 << pos1(QStringLiteral("1,,2"))
                                              << QVariantMap() << badRange << RowTeamRange();
        QTest::newRow("rows: letters refused") << startRecord(extract, rows) << 1 << 0 << pos1(QStringLiteral("A-C"))
                                               << QVariantMap() << QStringLiteral("行号不能填写字母")
                                               << RowTeamRange();
        // Lower case, a reversed run and a full-width comma in one input: c-a becomes 1 to 3, and
        // f becomes 6 to 6.
        QTest::newRow("columns: letters read")
            << startRecord(extract, columns) << 1 << 0 << pos1(QStringLiteral("c-a，f")) << QVariantMap()
            << QString() << positions(startRecord(extract, columns), {RowTeam(1, 3), RowTeam(6, 6)});
        // XFE is 24*676 + 6*26 + 5 = 16385, one past the last column.
        QTest::newRow("columns: beyond the last column")
            << startRecord(extract, columns) << 1 << 0 << pos1(QStringLiteral("XFE")) << QVariantMap()
            << QStringLiteral("xlsx格式文件的列数上限是16384，请检查") << RowTeamRange();
        // The end of the run is one row past the limit; the next row of the table shows that
        // 1048576 itself is accepted.
        QTest::newRow("rows: beyond the last row")
            << startRecord(extract, rows) << 1 << 0 << pos1(QStringLiteral("1-1048577")) << QVariantMap()
            << QStringLiteral("xlsx格式文件的行数上限是1048576，请检查") << RowTeamRange();
        QTest::newRow("rows: up to the last row")
            << startRecord(remove, rows) << 1 << 0 << pos1(QStringLiteral("1-1048576")) << QVariantMap() << QString()
            << positions(startRecord(remove, rows), {RowTeam(1, 1048576)});

        // Mode 2.
        RowTeamRange tail = startRecord(hide, rows);
        // Mode 2 uses just a count: 25 typed into the spin box has to arrive as tailCount.
        tail.posType = 2;
        tail.tailCount = 25;
        QTest::newRow("last lines") << startRecord(hide, rows) << 2 << 0
                                    << QVariantMap{{QStringLiteral("spinBoxFoot"), QStringLiteral("25")}}
                                    << QVariantMap() << QString() << tail;

        // Mode 3.
        const auto filterTyped = [](const QString &numbers, const QString &keyword) {
            return QVariantMap{{QStringLiteral("lineEditNumFilter"), numbers},
                               {QStringLiteral("lineEditKeyFilter"), keyword}};
        };
        // Index 1 of this combo box is the contains comparison. Unlike equal, it cannot work with
        // an empty keyword.
        const QVariantMap containsChosen{{QStringLiteral("comboBoxFilter"), 1}};
        QTest::newRow("filter: contains needs a keyword")
            << startRecord(extract, rows) << 3 << 0 << filterTyped(QStringLiteral("a,c-d"), QString())
            << containsChosen << QStringLiteral("按关键词筛选：关键词未填写") << RowTeamRange();
        RowTeamRange blankFilter = startRecord(extract, rows);
        blankFilter.posType = 3;
        // "a,c-d" read as columns: a is 1, c-d is 3 to 4.
        blankFilter.filterIndexes = {RowTeam(1, 1), RowTeam(3, 4)};
        // The combo box stays on equal, for which an empty keyword is accepted, so blank cells can
        // be searched for.
        QTest::newRow("filter: equal to nothing matches blanks")
            << startRecord(extract, rows) << 3 << 0 << filterTyped(QStringLiteral("a,c-d"), QString())
            << QVariantMap() << QString() << blankFilter;
        RowTeamRange endsWith = startRecord(extract, columns);
        endsWith.posType = 3;
        endsWith.filterIndexes = {RowTeam(2, 2)};
        endsWith.filterLogic = OperType::EndsWith;
        endsWith.filterKeyword = QStringLiteral("计");
        // When columns are extracted, the filter looks along rows, so its box takes the digit 2
        // where the rows above took letters. Index 3 of the combo box is the ends-with comparison.
        QTest::newRow("filter on columns: row numbers")
            << startRecord(extract, columns) << 3 << 0 << filterTyped(QStringLiteral("2"), QStringLiteral("计"))
            << QVariantMap{{QStringLiteral("comboBoxFilter"), 3}} << QString() << endsWith;
        QTest::newRow("filter: numbers missing")
            << startRecord(extract, rows) << 3 << 0 << filterTyped(QString(), QStringLiteral("x")) << QVariantMap()
            << QStringLiteral("按关键词筛选：列号范围未填写") << RowTeamRange();
        // A-C covers columns 1 to 3 and B is 2, so the runs overlap; the filter refuses this even
        // though the verb is extract.
        QTest::newRow("filter: overlapping numbers")
            << startRecord(extract, rows) << 3 << 0 << filterTyped(QStringLiteral("A-C,B"), QStringLiteral("x"))
            << QVariantMap() << QStringLiteral("按关键词筛选：列号范围填写错误") << RowTeamRange();

        // Mode 4.
        const auto blockTyped = [](const QString &begin, const QString &beginKey, const QString &end,
                                   const QString &endKey) {
            // Gives all four boxes a value, so an empty text here clears what the dialog had shown
            // in that box.
            return QVariantMap{{QStringLiteral("lineEditNum1"), begin},
                               {QStringLiteral("lineEditKey1"), beginKey},
                               {QStringLiteral("lineEditNum2"), end},
                               {QStringLiteral("lineEditKey2"), endKey}};
        };
        // The keyword and end column are filled in, so the missing start number is the one thing
        // left to refuse.
        QTest::newRow("blocks: start number missing")
            << startRecord(extract, rows) << 4 << 1 << blockTyped(QString(), QStringLiteral("姓名"), "C", "")
            << QVariantMap() << QStringLiteral("起始行：未填写") << RowTeamRange();
        // The start needs a keyword with every comparison, equal included; the end may leave it
        // empty with equal, as a later row shows.
        QTest::newRow("blocks: start keyword needed even with equal")
            << startRecord(extract, rows) << 4 << 1 << blockTyped("B", QString(), "C", "") << QVariantMap()
            << QStringLiteral("起始行：关键词未填写") << RowTeamRange();
        // With columns as the line kind, the start and end boxes hold row numbers. The end, 3,
        // would be valid, so the refusal is about the letter B.
        QTest::newRow("blocks on columns: letters are no row number")
            << startRecord(extract, columns) << 4 << 1 << blockTyped("B", QStringLiteral("姓名"), "3", "")
            << QVariantMap() << QStringLiteral("起始列：填写错误") << RowTeamRange();
        // Counting starts at 1, so an end number of 0 is refused as wrongly filled, not as
        // missing.
        QTest::newRow("blocks: end number zero")
            << startRecord(extract, rows) << 4 << 1 << blockTyped("B", QStringLiteral("姓名"), "0", "")
            << QVariantMap() << QStringLiteral("结束行：填写错误") << RowTeamRange();
        QTest::newRow("blocks: end keyword needed with contains")
            << startRecord(extract, rows) << 4 << 1 << blockTyped("B", QStringLiteral("姓名"), "C", "")
            << QVariantMap{{QStringLiteral("comboBoxKey2"), 1}} << QStringLiteral("结束行：关键词未填写")
            << RowTeamRange();
        RowTeamRange byKeyword = startRecord(extract, rows);
        byKeyword.posType = 4;
        byKeyword.endType = 1;
        byKeyword.beginIndex = 2;
        byKeyword.beginLogic = OperType::StartsWith;
        byKeyword.beginKeyword = QStringLiteral("姓名");
        // "aB" is 1*26 + 2 = 28, whatever the case of the letters; " b " in the start box gives 2
        // once the spaces around it are dropped.
        byKeyword.endIndex = 28;
        QTest::newRow("blocks: empty end keyword with equal")
            << startRecord(extract, rows) << 4 << 1 << blockTyped(" b ", QStringLiteral("姓名"), "aB", "")
            << QVariantMap{{QStringLiteral("comboBoxKey1"), 2}} << QString() << byKeyword;
        RowTeamRange counted = startRecord(remove, columns);
        counted.posType = 4;
        counted.endType = 2;
        counted.beginIndex = 12;
        counted.beginLogic = OperType::Contains;
        counted.beginKeyword = QStringLiteral("合计");
        counted.totalCount = 5;
        // The space inside "1 2" does not count: the start number comes out as 12. Both end boxes
        // stay empty, which is no error with end option 2.
        QVariantMap countTyped = blockTyped(QStringLiteral("1 2"), QStringLiteral("合计"), QString(), QString());
        // With end option 2 the block ends after a number of lines, so the 5 goes into the count
        // box and arrives as totalCount.
        countTyped.insert(QStringLiteral("spinBoxCount"), QStringLiteral("5"));
        QTest::newRow("blocks on columns: a count of columns")
            << startRecord(remove, columns) << 4 << 2 << countTyped << QVariantMap{{QStringLiteral("comboBoxKey1"), 1}}
            << QString() << counted;
        // End option 3 runs to the last line and needs neither an end number nor a count, so the
        // empty end boxes are accepted.
        RowTeamRange toLast = startRecord(extract, rows);
        toLast.posType = 4;
        toLast.endType = 3;
        toLast.beginIndex = 1;
        toLast.beginKeyword = QStringLiteral("序号");
        QTest::newRow("blocks: to the last row")
            << startRecord(extract, rows) << 4 << 3 << blockTyped("A", QStringLiteral("序号"), "", "")
            << QVariantMap() << QString() << toLast;

        // Mode 5.
        RowTeamRange texts = startRecord(hide, columns);
        texts.posType = 5;
        // The typed "3-2" is put in order and becomes 2 to 3.
        texts.cellTypeIndexes = {RowTeam(2, 3)};
        // The combo box index chosen is 2 and the record holds 3, so the stored cell type is not
        // the plain index.
        texts.cellType = 3;
        QTest::newRow("cell type on columns") << startRecord(hide, columns) << 5 << 0
                                              << QVariantMap{{QStringLiteral("lineEditCellType"), "3-2"}}
                                              << QVariantMap{{QStringLiteral("comboBoxCellType"), 2}} << QString()
                                              << texts;
        QTest::newRow("cell type: numbers missing")
            << startRecord(hide, columns) << 5 << 0 << QVariantMap{{QStringLiteral("lineEditCellType"), ""}}
            << QVariantMap() << QStringLiteral("按单元格类型：行号范围未填写") << RowTeamRange();
        // A-B covers columns 1 and 2 and B is 2 again. Hiding tolerates crossing runs in the mode
        // 1 list but not in this box.
        QTest::newRow("cell type: overlapping numbers")
            << startRecord(hide, rows) << 5 << 0 << QVariantMap{{QStringLiteral("lineEditCellType"), "A-B,B"}}
            << QVariantMap() << QStringLiteral("按单元格类型：列号范围填写错误") << RowTeamRange();
    }

    void accept()
    {
        QFETCH(RowTeamRange, start);
        QFETCH(int, mode);
        QFETCH(int, endMode);
        QFETCH(QVariantMap, typed);
        QFETCH(QVariantMap, chosen);
        QFETCH(QString, refusal);
        QFETCH(RowTeamRange, expected);

        Prompt::Script script;
        Opened opened(SheetFilterInfo(), start);
        RowTeamRangeDialog &dialog = opened.dialog;
        // The mode is clicked before anything is typed, because the group boxes of the modes not
        // chosen are disabled and would ignore the input. The end option comes after it for the
        // same reason.
        clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonPos%1").arg(mode)));
        if (endMode > 0)
            clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonEnd%1").arg(endMode)));
        // A QVariantMap iterates by key, so the controls are filled in the order of their names
        // and not in the order written in the table.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            typeInto(child<QWidget>(dialog, it.key()), it.value().toString());
        for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
            child<QComboBox>(dialog, it.key())->setCurrentIndex(it.value().toInt());
        opened.accept();

        if (!refusal.isEmpty()) {
            // A refusal emits no signal, shows exactly one message and leaves the dialog open, so
            // the user can correct the input.
            QCOMPARE(opened.spy.count(), 0);
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).kind, Prompt::Kind::Information);
            QCOMPARE(script.requests().at(0).title, QStringLiteral("提示"));
            QCOMPARE(script.requests().at(0).text, refusal);
            QVERIFY(dialog.isVisible());
            return;
        }
        // value(0) returns a default request when the list is empty, which is the good case here;
        // at(0) would be out of range if the message text is evaluated anyway.
        QVERIFY2(script.requests().isEmpty(), qPrintable(script.requests().value(0).text));
        QCOMPARE(opened.spy.count(), 1);
        QVERIFY(!dialog.isVisible());
        const RowTeamRange result = opened.emitted();
        QVERIFY2(result == expected, qPrintable(result.toString() + QStringLiteral(" / ") + expected.toString()));
    }

    void wholeSheetShowsAsEmptyBox()
    {
        RowTeamRange whole = startRecord(QStringLiteral("提取"), QStringLiteral("行"));
        // The run over all rows is shown as an empty box and read back as the same run, so the
        // limit itself does not appear in the dialog.
        whole.positions = {RowTeam(1, 1048576)};
        Opened opened(SheetFilterInfo(), whole);
        auto *box = child<QLineEdit>(opened.dialog, QStringLiteral("lineEditPos1"));
        QVERIFY(box->text().isEmpty());
        QCOMPARE(box->placeholderText(), QStringLiteral("什么都不填代表整张表"));
        opened.accept();
        QCOMPARE(opened.emitted().positions, Runs{RowTeam(1, 1048576)});
    }

    void showsTheRecord()
    {
        RowTeamRange range = startRecord(QStringLiteral("删除"), QStringLiteral("列"));
        range.posType = 4;
        range.endType = 2;
        // Shown in letters because the line kind is columns: 1 to 3 is A-C, and 27 is AA.
        range.positions = {RowTeam(1, 3), RowTeam(27, 27)};
        // The filter of a column record holds row numbers, so this run is shown as 2-4 in digits.
        range.filterIndexes = {RowTeam(2, 4)};
        range.cellTypeIndexes = {RowTeam(5, 5)};
        range.beginIndex = 3;
        // End option 2 counts lines, so an end number of 0 is no obstacle: the untouched record is
        // still accepted below.
        range.endIndex = 0;
        range.beginLogic = OperType::EndsWith;
        range.filterLogic = OperType::Contains;
        range.cellType = 2;
        range.totalCount = 42;
        range.beginKeyword = QStringLiteral("起");
        Opened opened(SheetFilterInfo(), range);
        RowTeamRangeDialog &dialog = opened.dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("删除行列设置"));
        QCOMPARE(child<QRadioButton>(dialog, QStringLiteral("radioButtonCol"))->text(), QStringLiteral("删除列"));
        QVERIFY(child<QRadioButton>(dialog, QStringLiteral("radioButtonCol"))->isChecked());
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->text(), QStringLiteral("A-C,AA"));
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->placeholderText().isEmpty());
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditNumFilter"))->text(), QStringLiteral("2-4"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditCellType"))->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditNum1"))->text(), QStringLiteral("3"));
        QCOMPARE(child<QComboBox>(dialog, QStringLiteral("comboBoxKey1"))->currentText(), QStringLiteral("结尾是"));
        QCOMPARE(child<QComboBox>(dialog, QStringLiteral("comboBoxFilter"))->currentText(), QStringLiteral("包含"));
        QCOMPARE(child<QComboBox>(dialog, QStringLiteral("comboBoxCellType"))->currentText(),
                 QStringLiteral("日期时间"));
        QCOMPARE(child<QSpinBox>(dialog, QStringLiteral("spinBoxCount"))->value(), 42);
        QVERIFY(child<QRadioButton>(dialog, QStringLiteral("radioButtonPos4"))->isChecked());
        QVERIFY(child<QRadioButton>(dialog, QStringLiteral("radioButtonEnd2"))->isChecked());
        QVERIFY(child<QGroupBox>(dialog, QStringLiteral("groupBoxPos4"))->isEnabled());
        // One mode's group is enabled at a time; the boxes of the others still show their part of
        // the record.
        QVERIFY(!child<QGroupBox>(dialog, QStringLiteral("groupBoxPos1"))->isEnabled());
        QVERIFY(child<QSpinBox>(dialog, QStringLiteral("spinBoxCount"))->isEnabled());
        // End option 2 uses the count box, so the end number box is disabled while that count box
        // is enabled.
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("lineEditNum2"))->isEnabled());
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditKey2"))->placeholderText(),
                 QStringLiteral("什么都不填可匹配空白单元格"));
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("checkBoxSource"))->isVisible());

        // Accepted untouched, the record comes back as it was given.
        opened.accept();
        QCOMPARE(opened.spy.count(), 1);
        // The record also fills boxes of modes other than the active mode 4, such as the positions
        // and the cell type rows, and is compared with the record given at the start.
        QVERIFY(opened.emitted() == range);
    }

    // Every list and number goes through its text form and back: shown, then read again on accept.
    void untouchedRecordComesBack_data()
    {
        QTest::addColumn<RowTeamRange>("range");
        RowTeamRange runs = startRecord(QStringLiteral("隐藏"), QStringLiteral("行"));
        // A single row, a longer run and a row just before the limit, none of which may be changed
        // by the way through text.
        runs.positions = {RowTeam(2, 2), RowTeam(4, 900), RowTeam(1048575, 1048575)};
        QTest::newRow("row runs") << runs;
        RowTeamRange columnRuns = startRecord(QStringLiteral("删除"), QStringLiteral("列"));
        // The runs meet the points where the letters grow longer: 26 is Z, 27 is AA, 702 is 26*26
        // + 26 = ZZ, and 16384 is XFD.
        columnRuns.positions = {RowTeam(1, 26), RowTeam(27, 702), RowTeam(16384, 16384)};
        QTest::newRow("column runs in letters") << columnRuns;
        RowTeamRange filter = startRecord(QStringLiteral("提取"), QStringLiteral("行"));
        filter.posType = 3;
        // 26 to 28 goes from one letter to two: Z-AB.
        filter.filterIndexes = {RowTeam(1, 1), RowTeam(26, 28)};
        filter.filterLogic = OperType::StartsWith;
        // The spaces around a keyword are part of the search text and have to survive, unlike
        // those around a typed number.
        filter.filterKeyword = QStringLiteral(" 带空格 ");
        filter.showSource = false;
        QTest::newRow("filter columns in letters") << filter;
        RowTeamRange blocks = startRecord(QStringLiteral("提取"), QStringLiteral("行"));
        blocks.posType = 4;
        // 703 is 676 + 26 + 1 = AAA, the first column with three letters; the end number, 26, is
        // Z, the last one with a single letter.
        blocks.beginIndex = 703;
        blocks.endIndex = 26;
        blocks.beginKeyword = QStringLiteral("起");
        blocks.endLogic = OperType::Contains;
        blocks.endKeyword = QStringLiteral("止");
        QTest::newRow("block columns in letters") << blocks;
        RowTeamRange types = startRecord(QStringLiteral("取消隐藏"), QStringLiteral("列"));
        types.posType = 5;
        // Hiding or showing columns by cell type looks at rows, so these runs go through digits,
        // not letters.
        types.cellTypeIndexes = {RowTeam(3, 4), RowTeam(100, 100)};
        types.cellType = 1;
        QTest::newRow("cell type rows in digits") << types;
    }

    void untouchedRecordComesBack()
    {
        QFETCH(RowTeamRange, range);
        Opened opened(SheetFilterInfo(), range);
        opened.accept();
        QCOMPARE(opened.spy.count(), 1);
        QVERIFY2(opened.emitted() == range, qPrintable(opened.emitted().toString()));
    }

    void lineKindChangesCaptions()
    {
        RowTeamRange range = startRecord(QStringLiteral("提取"), QStringLiteral("行"));
        range.filterIndexes = {RowTeam(1, 2)};
        range.cellTypeIndexes = {RowTeam(3, 3)};
        range.beginIndex = 2;
        Opened opened(SheetFilterInfo(), range);
        RowTeamRangeDialog &dialog = opened.dialog;
        // Reads a caption from a label or a button. The name has to belong to one of the two,
        // because the second cast is used without a check.
        const auto text = [&dialog](const char *name) {
            QWidget *widget = child<QWidget>(dialog, QLatin1String(name));
            if (auto *label = qobject_cast<QLabel *>(widget))
                return label->text();
            return qobject_cast<QAbstractButton *>(widget)->text();
        };
        QCOMPARE(text("labelFoot"), QStringLiteral("提取底部："));
        QCOMPARE(text("labelList"), QStringLiteral("提取行号："));
        QCOMPARE(text("labelFan1"), QStringLiteral("列文字"));
        QCOMPARE(text("labelFanCellType"), QStringLiteral("列类型"));
        QCOMPARE(text("radioButtonEnd3"), QStringLiteral("最后行"));
        // For rows, the start of a block is searched in a column, so index 2 is shown as B.
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditNum1"))->text(), QStringLiteral("B"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditNum1"))->toolTip(),
                 QStringLiteral("填写列编号数字或字母\n例如：A"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->toolTip(), rowTeamNumberExample);

        // From here on the line kind is columns, so the captions that named columns now name rows
        // and the other way round, while the verb stays the same.
        clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonCol")));
        QCOMPARE(text("labelFoot"), QStringLiteral("提取右侧："));
        QCOMPARE(text("labelList"), QStringLiteral("提取列号："));
        QCOMPARE(text("labelFilter"), QStringLiteral("该列"));
        QCOMPARE(text("labelFan2"), QStringLiteral("行文字"));
        QCOMPARE(text("labelBegin"), QStringLiteral("起始列："));
        QCOMPARE(text("labelEnd"), QStringLiteral("结束列："));
        QCOMPARE(text("radioButtonEnd1"), QStringLiteral("该列"));
        QCOMPARE(text("labelRange1"), QStringLiteral("列"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->toolTip(), rowTeamLetterExample);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditNum2"))->toolTip(),
                 QStringLiteral("填写行号\n例如：1"));
        // The change of kind empties the position and filter boxes. The cell type and start number
        // boxes keep their text, C and B, checked just below.
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->text().isEmpty());
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEditNumFilter"))->text().isEmpty());
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditCellType"))->text(), QStringLiteral("C"));
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditNum1"))->text(), QStringLiteral("B"));

        // The kind already chosen, clicked again, clears the same two boxes.
        typeInto(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1")), QStringLiteral("A"));
        typeInto(child<QLineEdit>(dialog, QStringLiteral("lineEditNumFilter")), QStringLiteral("1"));
        clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonCol")));
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->text().isEmpty());
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEditNumFilter"))->text().isEmpty());
    }

    void endOptionFollowsWhatIsChecked()
    {
        RowTeamRange range = startRecord(QStringLiteral("提取"), QStringLiteral("行"));
        // The record names mode 2 together with end option 3, which belongs to mode 4.
        range.posType = 2;
        range.endType = 3;
        range.beginIndex = 1;
        range.beginKeyword = QStringLiteral("a");
        range.endIndex = 1;
        Opened opened(SheetFilterInfo(), range);
        RowTeamRangeDialog &dialog = opened.dialog;
        // Outside mode 4 the end option of the record is not applied, so the dialog starts on
        // option 1 and not on 3.
        QVERIFY(child<QRadioButton>(dialog, QStringLiteral("radioButtonEnd1"))->isChecked());
        QVERIFY(!child<QGroupBox>(dialog, QStringLiteral("groupBoxPos4"))->isEnabled());
        clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonPos4")));
        QVERIFY(child<QGroupBox>(dialog, QStringLiteral("groupBoxPos4"))->isEnabled());
        QVERIFY(!child<QGroupBox>(dialog, QStringLiteral("groupBoxPos2"))->isEnabled());
        // Choosing mode 4 enables its group as a whole, but the count box stays disabled because
        // it depends on end option 2.
        QVERIFY(!child<QSpinBox>(dialog, QStringLiteral("spinBoxCount"))->isEnabled());
        // Option 3 runs to the last line, so both the end number and the count are disabled.
        clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonEnd3")));
        QVERIFY(!child<QLineEdit>(dialog, QStringLiteral("lineEditNum2"))->isEnabled());
        QVERIFY(!child<QSpinBox>(dialog, QStringLiteral("spinBoxCount"))->isEnabled());
        clickRadio(child<QRadioButton>(dialog, QStringLiteral("radioButtonEnd1")));
        QVERIFY(child<QLineEdit>(dialog, QStringLiteral("lineEditNum2"))->isEnabled());
        opened.accept();
        QCOMPARE(opened.spy.count(), 1);
        // The result follows the checked button, 1, and not the 3 the record came with.
        QCOMPARE(opened.emitted().endType, 1);
        QCOMPARE(opened.emitted().posType, 4);
    }

    void refusalThenCorrection()
    {
        Prompt::Script script;
        SheetFilterInfo filter;
        // Filtering sheets by number with no number given is refused on accept. The position box
        // is empty too, which deleting would refuse as well, but the sheet filter is checked first
        // and a single message appears.
        filter.type = SheetFilterType::SheetNumber;
        Opened opened(filter, startRecord(QStringLiteral("删除"), QStringLiteral("行")));
        RowTeamRangeDialog &dialog = opened.dialog;
        opened.accept();
        QCOMPARE(script.requests().last().text, QStringLiteral("未填写工作表编号"));
        QCOMPARE(opened.spy.count(), 0);

        QLineEdit *numbers = nullptr;
        // The number box is recognised by the start of its placeholder text, since the widget
        // holds more than one line edit.
        for (QLineEdit *edit : child<SheetFilterWidget>(dialog, QStringLiteral("sheetWidget"))->findChildren<QLineEdit *>())
            if (edit->placeholderText().startsWith(QStringLiteral("举例")))
                numbers = edit;
        typeInto(numbers, QStringLiteral("2"));
        // 3-1 is read as 1 to 3, which contains 2, so the runs cross and deleting refuses them.
        typeInto(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1")), QStringLiteral("3-1,2"));
        opened.accept();
        QCOMPARE(script.requests().size(), 2);
        QVERIFY(script.requests().last().text.endsWith(QStringLiteral("删除行时，多段行号不能交叉")));
        // The typed text is left as it was, neither cleared nor put in order, so the user can go
        // on from it.
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1"))->text(), QStringLiteral("3-1,2"));

        // 1 to 3 and 5 do not touch, so this is accepted: the count of prompts stays at 2 and the
        // spy has its first emission.
        typeInto(child<QLineEdit>(dialog, QStringLiteral("lineEditPos1")), QStringLiteral("3-1,5"));
        opened.accept();
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(opened.spy.count(), 1);
        QCOMPARE(opened.spy.first().at(0).value<SheetFilterInfo>().sheetNumbers, QVector<int>{2});
        QCOMPARE(opened.emitted().positions, (Runs{RowTeam(1, 3), RowTeam(5, 5)}));
    }

    void showSourceChoice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("click");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("expected");
        QTest::newRow("extract: unticked by the user") << "提取" << true << true << true << false;
        QTest::newRow("extract: kept") << "提取" << true << false << true << true;
        // The check box is hidden for verbs other than extract, and then the value of the given
        // record has to come back as it was: false here, true in the next row.
        QTest::newRow("hide: passes false through") << "隐藏" << false << false << false << false;
        QTest::newRow("delete: passes true through") << "删除" << true << false << false << true;
    }

    void showSourceChoice()
    {
        QFETCH(QString, action);
        QFETCH(bool, start);
        QFETCH(bool, click);
        QFETCH(bool, shown);
        QFETCH(bool, expected);
        RowTeamRange range = startRecord(action, QStringLiteral("行"));
        range.showSource = start;
        Opened opened(SheetFilterInfo(), range);
        auto *source = child<QCheckBox>(opened.dialog, QStringLiteral("checkBoxSource"));
        QCOMPARE(source->isVisible(), shown);
        // Clicked only in the row where the box is visible; there it turns the starting true into
        // false.
        if (click)
            QTest::mouseClick(source, Qt::LeftButton);
        opened.accept();
        QCOMPARE(opened.spy.count(), 1);
        QCOMPARE(opened.emitted().showSource, expected);
    }

    void recordOutOfRange()
    {
        // The messages come from the dialog's constructor, so the script has to be in place before
        // either dialog is built. It serves both, which is why the second message is found at
        // index 1.
        Prompt::Script script;
        RowTeamRange badMode = startRecord(QStringLiteral("提取"), QStringLiteral("行"));
        // The modes run from 1 to 5, so 9 matches no radio button.
        badMode.posType = 9;
        {
            Opened opened(SheetFilterInfo(), badMode);
            QCOMPARE(script.requests().size(), 1);
            QCOMPARE(script.requests().at(0).kind, Prompt::Kind::Critical);
            QCOMPARE(script.requests().at(0).title, QStringLiteral("错误"));
            QCOMPARE(script.requests().at(0).text, QStringLiteral("获取定位方式失败！"));
            // With an unknown mode no radio button is checked and none of the five groups is
            // disabled; the dialog does not fall back to mode 1.
            for (int mode = 1; mode <= 5; ++mode) {
                QVERIFY(child<QGroupBox>(opened.dialog, QStringLiteral("groupBoxPos%1").arg(mode))->isEnabled());
                QVERIFY(!child<QRadioButton>(opened.dialog, QStringLiteral("radioButtonPos%1").arg(mode))->isChecked());
            }
        }
        RowTeamRange badEnd = startRecord(QStringLiteral("提取"), QStringLiteral("列"));
        badEnd.posType = 4;
        // The end options run from 1 to 3. The mode itself is valid here, so the message is about
        // the end option and names columns, after the line kind of the record.
        badEnd.endType = 7;
        Opened opened(SheetFilterInfo(), badEnd);
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().at(1).text, QStringLiteral("获取结束列定位方式失败！"));
        QVERIFY(opened.dialog.isVisible());
    }

    void helpButtons()
    {
        Prompt::Script script;
        Opened opened(SheetFilterInfo(), startRecord(QStringLiteral("提取"), QStringLiteral("列")));
        QTest::mouseClick(child<QPushButton>(opened.dialog, QStringLiteral("pushButtonAbout1")), Qt::LeftButton);
        // The line kind is columns, so the help shows the example in letters, the same text the
        // box has as its tool tip.
        QCOMPARE(script.requests().at(0).text, rowTeamLetterExample);
        // Mode 2 is chosen before its help button is pressed, because a button inside a disabled
        // group does not react to clicks.
        clickRadio(child<QRadioButton>(opened.dialog, QStringLiteral("radioButtonPos2")));
        QTest::mouseClick(child<QPushButton>(opened.dialog, QStringLiteral("pushButtonAbout2")), Qt::LeftButton);
        QVERIFY(script.requests().at(1).text.startsWith(QStringLiteral("例如：提取最右侧的10列\n注意：如结果不符合预期\n")));
        QCOMPARE(script.requests().at(1).title, QStringLiteral("提示"));
    }
};

QTEST_MAIN(TestRowTeamRangeDialog)
#include "tst_rowteamrangedialog.moc"
