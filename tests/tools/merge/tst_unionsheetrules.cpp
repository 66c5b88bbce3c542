// The merge-sheets options: the dialog "合并模式设置" driven through its controls, the settings text, and the
// mapping of merged areas into the merged output that both working modes share.
#include "tools/merge/UnionSetDialog.h"
#include "tools/merge/UnionSheetRules.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using UnionSheetRules::CellOrigin;

// Checks the merge-sheets dialog and the rules behind it with no workbook file involved. The
// dialog tests press real controls and compare the emitted UnionInfo records, while the rule tests
// feed plain values into UnionSheetRules and compare texts, ranges and keys. Slots ending in _data
// supply rows to the slot of the same name, which fetches the columns by name. The list types are
// declared as metatypes because QtTest stores those columns as QVariant.
Q_DECLARE_METATYPE(QList<Xlsx::CellRange>)
Q_DECLARE_METATYPE(QList<CellOrigin>)

namespace {

// Searches the whole widget tree by object name and type. A missing widget aborts the entire run
// through qFatal, so callers use the result without a null check.
template <class Widget> Widget *child(QWidget *parent, const char *name)
{
    auto *widget = parent->findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// The record the dialog emits when "确定" is pressed after `act`; nothing when `act` closes it.
QList<UnionInfo> accepted(const UnionInfo &start, bool isCom, const std::function<void(UnionSetDialog &)> &act,
                          bool accept = true)
{
    // The dialog lives on the stack and is neither shown nor executed here; clicks reach its
    // controls directly, without an event loop.
    UnionSetDialog dialog(start, isCom);
    QList<UnionInfo> records;
    // The connection is direct, so a record emitted by the click is already in the list when
    // click() returns.
    QObject::connect(&dialog, &UnionSetDialog::signalOnDialogAccept,
                     [&records](UnionInfo info) { records.append(info); });
    act(dialog);
    if (accept)
        child<QPushButton>(&dialog, "pushButtonAccept")->click();
    return records;
}

} // namespace

class TestUnionSheetRules : public QObject
{
    Q_OBJECT

private slots:
    // A sheet name holding "%1".."%9" stands in the skip warning as it is.
    void skipWarningKeepsTheName()
    {
        // The name carries %1 and %2 because chained QString::arg calls would replace such marks
        // inside a name inserted earlier. The quoted range 1~2 comes from the first two values:
        // two columns against two title columns leaves no data, hence the skip.
        const UnionSheetRules::SheetLines lines{1, 2, 1, 3};
        QCOMPARE(UnionSheetRules::skipWarning(UnionSheetRules::SideBySide, QStringLiteral("A%2B%1"), lines, 2),
                 QStringLiteral("【A%2B%1】提取的列范围（1~2）小于等于标题列数：2，跳过"));
    }

    void dialogDefaults()
    {
        UnionSetDialog dialog(UnionInfo(), false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("合并模式设置"));
        QVERIFY(child<QRadioButton>(&dialog, "radioButtonVertical")->isChecked());
        auto *plain = child<QRadioButton>(&dialog, "radioButtonNotAuto1");
        QVERIFY(plain->isChecked());
        QCOMPARE(plain->text(), QStringLiteral("不自动匹配"));
        QCOMPARE(child<QLabel>(&dialog, "label_7")->text(), QStringLiteral("  按原始顺序全部提取"));
        // Both counts stay disabled while no title matching is chosen, yet they already hold 1.
        for (const char *name : {"spinBoxHeadSize1", "spinBoxHeadSize2"}) {
            QVERIFY(!child<QSpinBox>(&dialog, name)->isEnabled());
            QCOMPARE(child<QSpinBox>(&dialog, name)->value(), 1);
        }
        QVERIFY(child<QRadioButton>(&dialog, "radioButtonType1")->isChecked());
        QCOMPARE(child<QRadioButton>(&dialog, "radioButtonType1")->text(), QStringLiteral("合并为一个工作表"));
        // Goes through every check box in the dialog, so an added option that starts checked fails
        // here too.
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
            QVERIFY(!box->isChecked());
        QCOMPARE(child<QLabel>(&dialog, "label")->text(), QStringLiteral("顶部"));
        QCOMPARE(child<QLabel>(&dialog, "labelHeadName1")->text(), QStringLiteral("行"));
        QCOMPARE(child<QLabel>(&dialog, "labelHeadName2")->text(), QStringLiteral("行"));
        // A label without a picture returns a null pixmap, so this shows that the illustration was
        // really loaded.
        QVERIFY(!child<QLabel>(&dialog, "labelType1")->pixmap(Qt::ReturnByValue).isNull());
    }

    void dialogChoices()
    {
        // Side by side relabels at once.
        QList<UnionInfo> records = accepted(UnionInfo(), false, [](UnionSetDialog &dialog) {
            // A failing QCOMPARE inside the lambda leaves only the lambda; accepted() still
            // presses the button and the checks after it still run.
            child<QRadioButton>(&dialog, "radioButtonHorizontal")->click();
            QCOMPARE(child<QLabel>(&dialog, "label")->text(), QStringLiteral("左侧"));
            QCOMPARE(child<QLabel>(&dialog, "labelHeadName1")->text(), QStringLiteral("列"));
            QCOMPARE(child<QLabel>(&dialog, "labelHeadName2")->text(), QStringLiteral("列"));
        });
        // One press must emit exactly one record.
        QCOMPARE(records.size(), 1);
        // Direction 1 is side by side, the same value the "side by side" row of
        // mapMergedRanges_data passes.
        QCOMPARE(records.first().direction, 1);

        // The count set for matched titles carries over to fixed titles.
        records = accepted(UnionInfo(), false, [](UnionSetDialog &dialog) {
            // Matched titles use spinBoxHeadSize2 and fixed titles spinBoxHeadSize1, so the 5 has
            // to move from one box to the other when the choice changes.
            child<QRadioButton>(&dialog, "radioButtonAuto")->click();
            child<QSpinBox>(&dialog, "spinBoxHeadSize2")->setValue(5);
            child<QRadioButton>(&dialog, "radioButtonNotAuto2")->click();
            QCOMPARE(child<QSpinBox>(&dialog, "spinBoxHeadSize1")->value(), 5);
            QVERIFY(!child<QSpinBox>(&dialog, "spinBoxHeadSize2")->isEnabled());
            child<QRadioButton>(&dialog, "radioButtonType3")->click();
            child<QCheckBox>(&dialog, "checkBoxShowSource")->setChecked(true);
        });
        // One signed number holds both the choice and the count: positive for matched titles,
        // negative for fixed ones, 0 for no matching. Fixed titles with a count of 5 therefore
        // give -5.
        QCOMPARE(records.first().titleRows, -5);
        QCOMPARE(records.first().mergeMode, 3);
        QVERIFY(records.first().addSource);

        // Normal mode hides "提取公式" and keeps the value the dialog came with.
        UnionInfo formula;
        formula.copyFormula = true;
        records = accepted(formula, false, [](UnionSetDialog &dialog) {
            // isHidden() reports an explicit hide; isVisible() would be false for any control of a
            // dialog that has not been shown, and so would prove nothing.
            QVERIFY(child<QCheckBox>(&dialog, "checkBoxFormula")->isHidden());
        });
        QVERIFY(records.first().copyFormula);
        records = accepted(UnionInfo(), true, [](UnionSetDialog &dialog) {
            QVERIFY(!child<QCheckBox>(&dialog, "checkBoxFormula")->isHidden());
        });
        QVERIFY(!records.first().copyFormula);

        // A stored count above the form's range shows as 10; closing emits nothing.
        UnionInfo many;
        many.titleRows = 15;
        records = accepted(many, false, [](UnionSetDialog &dialog) {
            QCOMPARE(child<QSpinBox>(&dialog, "spinBoxHeadSize2")->value(), 10);
        });
        // Accepting writes back what the box shows, so the stored 15 becomes 10 even though the
        // user changed nothing.
        QCOMPARE(records.first().titleRows, 10);
        records = accepted(many, false, [](UnionSetDialog &dialog) { dialog.close(); }, false);
        QVERIFY(records.isEmpty());
    }

    void settingsText_data()
    {
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<int>("mergeMode");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        // The three rows cover the three signs of titleRows; the text shows the count without its
        // sign, so -2 reads 跳过2.
        QTest::newRow("defaults") << 0 << 1 << "标题匹配：不自动匹配" << "合并模式：合并所有工作表";
        QTest::newRow("matched 3") << 3 << 2 << "标题匹配：自动匹配:3" << "合并模式：整合工作簿";
        QTest::newRow("fixed 2, mode 4") << -2 << 4 << "标题匹配：跳过2" << "合并模式：合并同名表";
    }

    void settingsText()
    {
        QFETCH(int, titleRows);
        QFETCH(int, mergeMode);
        QFETCH(QString, second);
        QFETCH(QString, third);
        UnionInfo info;
        info.titleRows = titleRows;
        info.mergeMode = mergeMode;
        const QStringList lines = info.toString().split('\n');
        // Each option puts its label and its value on separate lines, giving 3 + 5 × 2 = 13
        // entries. The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(lines, (QStringList{"合并方向：纵向", second, third, "最大行高：", "false", "最大列宽：", "false",
                                     "合并单元格：", "false", "提取公式：", "false", "添加来源：", "false"}));
    }

    void mapMergedRanges_data()
    {
        // An area is given as first row, first column, last row, last column. mapPairs lists
        // source line and output line alternately: columns when stacking (direction 2), rows when
        // side by side (direction 1).
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<Xlsx::CellRange>>("areas");
        QTest::addColumn<Xlsx::CellRange>("taken");
        QTest::addColumn<QList<int>>("mapPairs");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QList<CellOrigin>>("origins");

        // Rows 5 to 20 of columns B to D are taken; B4:C6 begins one row above them.
        const Xlsx::CellRange stacked(5, 2, 20, 4);
        const Xlsx::CellRange cutTop(4, 2, 6, 3);
        // Rows 5 and 6 survive the cut and land on rows 11 and 12, after the 10 lines already
        // there; columns 2 and 3 become C and D. The origin stays {4, 2}, the corner of the uncut
        // area, which lies outside the taken rows.
        QTest::newRow("cut at the top") << 2 << QList<Xlsx::CellRange>{cutTop} << stacked << QList<int>{2, 3, 3, 4}
                                        << QStringList{"C11:D12"} << QList<CellOrigin>{{4, 2}};
        // Columns 2 and 3 land on 5 and 3, which do not touch, so no range and no origin are
        // produced.
        QTest::newRow("lines apart") << 2 << QList<Xlsx::CellRange>{cutTop} << stacked << QList<int>{2, 5, 3, 3}
                                     << QStringList() << QList<CellOrigin>();
        // Columns 2 and 3 become the neighbours 3 and 4 and form one range; column 4 goes to 7 and
        // is left unmerged.
        QTest::newRow("one run of two") << 2 << QList<Xlsx::CellRange>{Xlsx::CellRange(5, 2, 6, 4)} << stacked
                                        << QList<int>{2, 3, 3, 4, 4, 7} << QStringList{"C11:D12"}
                                        << QList<CellOrigin>{{5, 2}};
        // As far apart as the source lines but not adjacent: no range over another column's data.
        QTest::newRow("ends as far apart, middle elsewhere")
            << 2 << QList<Xlsx::CellRange>{Xlsx::CellRange(5, 2, 6, 4)} << stacked << QList<int>{2, 5, 3, 9, 4, 7}
            << QStringList() << QList<CellOrigin>();
        // An area carried over whole gets the origin {0, 0}. B20:B21 is cut to row 20 alone, and a
        // single cell makes no range.
        QTest::newRow("whole, and one cell left")
            << 2 << QList<Xlsx::CellRange>{Xlsx::CellRange(5, 2, 6, 3), Xlsx::CellRange(20, 2, 21, 2)} << stacked
            << QList<int>{2, 3, 3, 4} << QStringList{"C11:D12"} << QList<CellOrigin>{{0, 0}};
        // The same cut turned sideways: columns 5 and 6 of D2:F3 remain and become 11 and 12 (K
        // and L), while the map moves rows 2 and 3 to 3 and 4.
        QTest::newRow("side by side") << 1 << QList<Xlsx::CellRange>{Xlsx::CellRange(2, 4, 3, 6)}
                                      << Xlsx::CellRange(2, 5, 4, 20) << QList<int>{2, 3, 3, 4}
                                      << QStringList{"K3:L4"} << QList<CellOrigin>{{2, 4}};
    }

    void mapMergedRanges()
    {
        QFETCH(int, direction);
        QFETCH(QList<Xlsx::CellRange>, areas);
        QFETCH(Xlsx::CellRange, taken);
        QFETCH(QList<int>, mapPairs);
        QFETCH(QStringList, ranges);
        QFETCH(QList<CellOrigin>, origins);
        QMap<int, int> map;
        for (int i = 0; i + 1 < mapPairs.size(); i += 2)
            map.insert(mapPairs.at(i), mapPairs.at(i + 1));
        QList<Xlsx::CellRange> out;
        QList<CellOrigin> from;
        UnionSheetRules::mapMergedRanges(areas, out, from, direction, 10, taken, map);
        QStringList texts;
        for (const Xlsx::CellRange &range : out)
            texts.append(range.toString(false, false));
        QCOMPARE(texts, ranges);
        QCOMPARE(from, origins);
    }

    // The keys of a sheet's title lines in both modes: normal mode numbers every line's texts by their occurrence,
    // call mode numbers only repeated texts; a sheet of 16,384 blank titles (a title row reaching XFD) is keyed in
    // one pass, each key found again at its first place.
    void titleKeys_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("normal");
        QTest::addColumn<QStringList>("call");
        QTest::newRow("distinct") << QStringList{"a", "b"} << QStringList{"a0", "b0"} << QStringList{"a", "b"};
        // Normal mode counts from 0 and numbers even the single "b"; call mode counts from 1 and
        // leaves "b" bare.
        QTest::newRow("repeated") << QStringList{"a", "", "a", "", "b", "a"}
                                  << QStringList{"a0", "0", "a1", "1", "b0", "a2"}
                                  << QStringList{"a1", "1", "a2", "2", "b", "a3"};
        // "a0" is a text of its own here and must not be counted as an occurrence of "a".
        QTest::newRow("texts that look numbered") << QStringList{"a", "a0", "a"} << QStringList{"a0", "a00", "a1"}
                                                  << QStringList{"a1", "a0", "a2"};
        QStringList blanks;
        QStringList normal;
        QStringList call;
        for (int i = 0; i < 16384; ++i) {
            blanks.append(QString());
            normal.append(QString::number(i));
            call.append(QString::number(i + 1));
        }
        QTest::newRow("16,384 blank titles") << blanks << normal << call;
    }

    void titleKeys()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, normal);
        QFETCH(QStringList, call);
        // The counts live in this object, so the same one must be passed for every title of a
        // sheet.
        UnionSheetRules::TextsMet met;
        UnionSheetRules::TitleKeys keys;
        QList<QStringList> callKeys;
        QStringList numbered;
        for (const QString &text : texts) {
            const QStringList key = UnionSheetRules::numberedKey({text}, met);
            numbered.append(key.join(QString()));
            keys.append(key);
            callKeys.append({text});
        }
        QCOMPARE(numbered, normal);
        // Works on the finished list in place, because the first "a" can be numbered only once a
        // later "a" is known.
        UnionSheetRules::numberRepeatedKeys(callKeys);
        QStringList callTexts;
        for (const QStringList &key : qAsConst(callKeys))
            callTexts.append(key.join(QString()));
        QCOMPARE(callTexts, call);
        // Found where they were listed first; an unknown key is not found.
        keys.append(UnionSheetRules::numberedKey({texts.first()}, met));
        // The extra key continues the count (in the "repeated" row a fourth "a" gets 3), so it
        // adds an entry and repeats none.
        QCOMPARE(keys.size(), texts.size() + 1);
        // Cutting the text off the joined key leaves its number: "a2" gives {"a", "2"}, found at
        // index 5 of the "repeated" row.
        QCOMPARE(keys.indexOf({texts.last(), normal.last().mid(texts.last().size())}), texts.size() - 1);
        QCOMPARE(keys.indexOf({QStringLiteral("none"), QStringLiteral("0")}), -1);
        UnionSheetRules::TitleKeys assigned;
        // Assigning a plain list must also make its keys findable, not just store them.
        assigned = callKeys;
        QCOMPARE(assigned.indexOf(callKeys.first()), 0);
    }
};

// The dialog tests create widgets, which need the application object this macro sets up.
QTEST_MAIN(TestUnionSheetRules)
#include "tst_unionsheetrules.moc"
