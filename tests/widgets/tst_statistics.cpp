// Statistic types: the computed values and display texts, and the combo box the sum dialogs choose them with.
#include "widgets/ComboBoxStat.h"
#include "widgets/StatInfo.h"

#include <QLineEdit>
#include <QListView>
#include <QtTest>

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    // An invalid expected value means that there is no result. Otherwise its type counts as well:
    // an int for the counts and a double for the rest.
    void calculate_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected");

        // Two numbers, one of them as text, then a plain text and two blanks. The sum is 3 + 4.5 =
        // 7.5 and the count is 3, as the plain text counts but the blanks do not.
        const QVariantList mixed = {QStringLiteral("3"), 4.5, QStringLiteral("abc"), QString(), QVariant()};
        QTest::newRow("sum of numbers and number texts") << mixed << 0 << QVariant(7.5);
        QTest::newRow("sumif as sum") << mixed << 5 << QVariant(7.5);
        QTest::newRow("count skips blanks and empty text") << mixed << 1 << QVariant(3);
        QTest::newRow("countif as count") << mixed << 6 << QVariant(3);
        // Texts that spell a non-number, booleans and dates are no numbers; they still count as values.
        const QVariantList odd = {QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-inf"),
                                  QStringLiteral("NaN"), true, false, QDate(2024, 1, 2), QStringLiteral(" 2 ")};
        // Only " 2 " is read as a number, despite its blanks. A nan or inf let through would spoil
        // the sum and the maximum.
        QTest::newRow("non-numbers not summed") << odd << 0 << QVariant(2.0);
        QTest::newRow("non-numbers not in max") << odd << 3 << QVariant(2.0);
        QTest::newRow("non-numbers counted as values") << odd << 1 << QVariant(8);
        // Without a single number the sum has no value. It is not 0, so a total of nothing can be
        // told from a true zero.
        QTest::newRow("only non-numbers") << QVariantList{QStringLiteral("nan"), true} << 0 << QVariant();
        // Divided by the two numbers, not by the three counted values: 7.5 / 2 = 3.75.
        QTest::newRow("average over numbers only") << mixed << 2 << QVariant(3.75);
        QTest::newRow("max") << mixed << 3 << QVariant(4.5);
        QTest::newRow("min") << mixed << 4 << QVariant(3.0);
        QTest::newRow("max minus min") << mixed << 13 << QVariant(1.5);
        // Count is the exception for an empty list: it gives 0, where the types in the loop below
        // give no value.
        QTest::newRow("empty list count") << QVariantList() << 1 << QVariant(0);
        for (int type : {0, 2, 3, 4, 13})
            QTest::newRow(qPrintable(QStringLiteral("empty list type %1").arg(type))) << QVariantList() << type
                                                                                    << QVariant();
        const QVariantList texts = {QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("texts count") << texts << 1 << QVariant(2);
        QTest::newRow("texts sum") << texts << 0 << QVariant();
        QTest::newRow("dates are not numbers") << QVariantList{QDate(2024, 1, 2), 2} << 0 << QVariant(2.0);
        // A later value replaces the maximum only if it is larger by more than a small tolerance.
        // A difference of 0.000000005 keeps the 1, one of 0.00000002 does not. The minimum follows
        // the same rule downwards.
        QTest::newRow("max within tolerance") << QVariantList{1, 1.000000005} << 3 << QVariant(1.0);
        QTest::newRow("max beyond tolerance") << QVariantList{1, 1.00000002} << 3 << QVariant(1.00000002);
        QTest::newRow("min within tolerance") << QVariantList{1, 0.999999995} << 4 << QVariant(1.0);
        QTest::newRow("min beyond tolerance") << QVariantList{1, 0.99999998} << 4 << QVariant(0.99999998);
        QTest::newRow("range of one number") << QVariantList{7} << 13 << QVariant(0.0);
        // These types have names but calculate() gives no value for them, even for plain numbers
        // that do have a median or a variance.
        for (int type : {7, 8, 9, 10, 11, 12, 14, 15, 16})
            QTest::newRow(qPrintable(QStringLiteral("no value for type %1").arg(type)))
                << QVariantList{1, 2, 3} << type << QVariant();
    }

    void calculate()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, type);
        QFETCH(QVariant, expected);
        const QVariant result = StatInfo::calculate(values, StatType(type));
        // Validity is compared first because an invalid QVariant converts to 0 and would pass for
        // a real zero.
        QCOMPARE(result.isValid(), expected.isValid());
        if (!expected.isValid())
            return;
        if (expected.userType() == QMetaType::Int) {
            QCOMPARE(result.userType(), int(QMetaType::Int));
            QCOMPARE(result.toInt(), expected.toInt());
        } else {
            QCOMPARE(result.userType(), int(QMetaType::Double));
            QCOMPARE(result.toDouble(), expected.toDouble());
        }
    }

    void typeNames()
    {
        QCOMPARE(StatInfo::typeName(StatType::Sum), QStringLiteral("合计"));
        QCOMPARE(StatInfo::typeName(StatType::SumIf), QStringLiteral("合计"));
        QCOMPARE(StatInfo::typeName(StatType::Count), QStringLiteral("计数"));
        QCOMPARE(StatInfo::typeName(StatType::CountIf), QStringLiteral("计数"));
        QCOMPARE(StatInfo::typeName(StatType::MaxMin), QStringLiteral("极差"));
        QCOMPARE(StatInfo::typeName(StatType::StdevP), QStringLiteral("总体标准差"));
        QCOMPARE(StatInfo::typeName(StatType::Custom), QStringLiteral("自定义"));
        // A number outside the enum falls back to the custom name, while funcName() gives an empty
        // text for it.
        QCOMPARE(StatInfo::typeName(StatType(99)), QStringLiteral("自定义"));
        // The function names the totals write, with the custom and unknown ones left to the user.
        const QStringList names{"Sum",    "Count", "Average", "Max",  "Min",  "SumIf",   "CountIf", "Rank",
                                "Median", "Stdev", "StdevP",  "Var",  "VarP", "Max-Min", "Mode",    "TextJoin"};
        // The position in the list is the value of the type, so the order must follow the enum:
        // SumIf is 5 and Max-Min is 13.
        for (int type = 0; type < names.size(); ++type)
            QCOMPARE(StatInfo::funcName(StatType(type)), names.at(type));
        QVERIFY(StatInfo::funcName(StatType::Custom).isEmpty());
        QVERIFY(StatInfo::funcName(StatType(99)).isEmpty());
        QVERIFY(StatInfo::funcName(StatType(-1)).isEmpty());
        const StatInfo info;
        QCOMPARE(info.col, 1);
        QCOMPARE(info.type, StatType::SumIf);
    }

    // Index and type agree up to 4. The last entry breaks the pattern, with index 5 carrying type
    // 16, so the type must be read from the item's data and not from the index.
    void comboBoxChoices_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("count") << 1 << "Count" << 1;
        QTest::newRow("average") << 2 << "Average" << 2;
        QTest::newRow("max") << 3 << "Max" << 3;
        QTest::newRow("min") << 4 << "Min" << 4;
        QTest::newRow("custom empties the edit") << 5 << "" << 16;
    }

    void comboBoxChoices()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, type);
        ComboBoxStat box;
        QCOMPARE(box.currentIndex(), 0);
        QCOMPARE(box.currentText(), QStringLiteral("合计"));
        box.setCurrentIndex(index);
        QCOMPARE(box.currentText(), text);
        const QVariant data = box.currentData();
        // QMetaType::type() gives 0 for an unregistered name, so this also needs StatType to be
        // registered under exactly that name.
        QCOMPARE(data.userType(), QMetaType::type("StatType"));
        QCOMPARE(int(data.value<StatType>()), type);
        // A new box shows 合计 at index 0, but coming back to the same index shows the function name
        // Sum.
        box.setCurrentIndex(0);
        QCOMPARE(box.currentText(), QStringLiteral("Sum"));
    }

    void typingKeepsTheChoice()
    {
        ComboBoxStat box;
        box.show();
        box.setCurrentIndex(3);
        // The typed text has to replace Max; without the selection it would be added to it.
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), QStringLiteral("Median"));
        QCOMPARE(box.currentText(), QStringLiteral("Median"));
        // The type belongs to the chosen item, not to the text, so typing a function name changes
        // what is shown but leaves the type at Max.
        QCOMPARE(box.currentData().value<StatType>(), StatType::Max);
        QVERIFY(box.isEditable());
        QVERIFY(qobject_cast<QListView *>(box.view()));
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
