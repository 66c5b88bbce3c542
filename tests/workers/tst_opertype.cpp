// The comparison operators: display texts, and their meaning on texts (dates among them) and numbers.
#include "workers/OperType.h"
#include "workers/TextFunctions.h"

#include <QDate>
#include <QtTest>


// Checks the operators through their numeric values: the text shown for each number, the trip
// through QVariant, and the results of matchesText and matchesNumber. The data tables give
// operators as plain ints and cast them at the call, so renumbering the enum would change what the
// rows test. The casts also let the tables include values outside the enum, such as 42.
class TestOperType : public QObject
{
    Q_OBJECT

private slots:
    void texts()
    {
        // The position in this list is the operator's value, 0 to 10, so the order must follow the
        // enum.
        const QStringList expected{"等于", "不等于", "大于", "大于等于", "小于", "小于等于",
                                   "范围包含", "开头是", "结尾是", "包含", "不包含"};
        for (int value = 0; value < expected.size(); ++value)
            QCOMPARE(operTypeText(OperType(value)), expected[value]);
        // The values just outside both ends of the range give an empty text.
        QCOMPARE(operTypeText(OperType(11)), QString());
        QCOMPARE(operTypeText(OperType(-1)), QString());
    }

    void travelsThroughVariant()
    {
        const QVariant value = QVariant::fromValue(OperType::EndsWith);
        QCOMPARE(value.value<OperType>(), OperType::EndsWith);
        // The raw number is pinned as well, because the tables below rely on it.
        QCOMPARE(int(value.value<OperType>()), 8);
    }

    void textComparisons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("logic");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("matches");
        QTest::newRow("equal") << "abc" << 0 << "abc" << true;
        QTest::newRow("equal is case-sensitive") << "ABC" << 0 << "abc" << false;
        QTest::newRow("equal does not trim") << " abc" << 0 << "abc" << false;
        QTest::newRow("equal empty keyword matches blank") << "" << 0 << "" << true;
        QTest::newRow("not equal") << "abc" << 1 << "abd" << true;
        QTest::newRow("not equal empty keyword on text") << "x" << 1 << "" << true;
        // The exact opposite of "equal": a blank text equals the empty keyword, so "not equal" is
        // false.
        QTest::newRow("not equal empty keyword on blank") << "" << 1 << "" << false;
        QTest::newRow("contains") << "合计金额" << 9 << "合计" << true;
        QTest::newRow("contains empty keyword") << "x" << 9 << "" << true;
        QTest::newRow("not contains") << "abc" << 10 << "d" << true;
        QTest::newRow("not contains present") << "abc" << 10 << "b" << false;
        QTest::newRow("starts with") << "abc" << 7 << "ab" << true;
        QTest::newRow("starts with after blank") << " abc" << 7 << "ab" << false;
        QTest::newRow("ends with") << "abc" << 8 << "bc" << true;
        QTest::newRow("ends with wrong case") << "abc" << 8 << "BC" << false;
        // The rows expect the date as "2023-05-01", with month and day padded to two digits. That
        // is why "2023-05" matches as a start while "-1" fails as an end.
        QTest::newRow("date text starts with year")
            << variantToText(QDate(2023, 5, 1)) << 7 << "2023-05" << true;
        QTest::newRow("date text equal") << variantToText(QDate(2023, 5, 1)) << 0 << "2023-05-01" << true;
        QTest::newRow("date text ends with day") << variantToText(QDate(2023, 5, 1)) << 8 << "-1" << false;
        // An operator without a meaning for texts gives false, whatever the two texts are.
        QTest::newRow("greater is no text comparison") << "b" << 2 << "a" << false;
        QTest::newRow("range contains has no evaluation") << "abc" << 6 << "b" << false;
        QTest::newRow("out of range") << "abc" << 42 << "abc" << false;
    }
    void textComparisons()
    {
        QFETCH(QString, text);
        QFETCH(int, logic);
        QFETCH(QString, keyword);
        QTEST(matchesText(text, OperType(logic), keyword), "matches");
    }

    // A difference of 0.0000005 still counts as equal and one of 0.000002 no longer does, so the
    // tolerance must stay between these two.
    void numberComparisons_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("logic");
        QTest::addColumn<double>("target");
        QTest::addColumn<bool>("matches");
        QTest::newRow("equal within tolerance") << 3.0000005 << 0 << 3.0 << true;
        QTest::newRow("equal beyond tolerance") << 3.000002 << 0 << 3.0 << false;
        QTest::newRow("not equal beyond tolerance") << 3.000002 << 1 << 3.0 << true;
        QTest::newRow("not equal within tolerance") << 2.9999995 << 1 << 3.0 << false;
        QTest::newRow("greater") << 4.0 << 2 << 3.0 << true;
        // "Greater" leaves out whatever still counts as equal: 3.0000005 is within tolerance of 3
        // and so is not greater.
        QTest::newRow("greater needs more than tolerance") << 3.0000005 << 2 << 3.0 << false;
        QTest::newRow("greater or equal exact") << 3.0 << 3 << 3.0 << true;
        // The inclusive operators compare exactly. 2.9999995 is not "not equal" to 3, as shown
        // above, and yet it fails "greater or equal" as well.
        QTest::newRow("greater or equal has no tolerance") << 2.9999995 << 3 << 3.0 << false;
        QTest::newRow("less") << -1.0 << 4 << 0.0 << true;
        QTest::newRow("less needs more than tolerance") << 2.9999995 << 4 << 3.0 << false;
        QTest::newRow("less or equal exact") << 3.0 << 5 << 3.0 << true;
        QTest::newRow("less or equal has no tolerance") << 3.0000005 << 5 << 3.0 << false;
        // A date serial compares like any number: 2023-05-01 is 45047.
        QTest::newRow("date serial greater") << 45047.0 << 2 << 45046.5 << true;
        QTest::newRow("contains is no number comparison") << 3.0 << 9 << 3.0 << false;
        QTest::newRow("range contains has no evaluation") << 3.0 << 6 << 3.0 << false;
    }
    void numberComparisons()
    {
        QFETCH(double, value);
        QFETCH(int, logic);
        QFETCH(double, target);
        QTEST(matchesNumber(value, OperType(logic), target), "matches");
    }
};

QTEST_GUILESS_MAIN(TestOperType)
#include "tst_opertype.moc"
