// The name order of listed folders: what a file manager shows.
#include "Base/FileBatch.h"

#include <QtTest>
#include <algorithm>

// Each data row lists names in the order they should end up in; the test scrambles the list, sorts
// it with FileBatch::naturalLess and expects the row back.
class TestFileBatch : public QObject
{
    Q_OBJECT

private slots:
    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("names"); // in the order a user expects
        QTest::newRow("numbers by value") << QStringList{"分公司1", "分公司2", "分公司9", "分公司10", "分公司12", "分公司100"};
        QTest::newRow("numbers inside names") << QStringList{"2024-1月.xlsx", "2024-2月.xlsx", "2024-11月.xlsx", "2025-1月.xlsx"};
        QTest::newRow("letters in any case") << QStringList{"a.xlsx", "B.xlsx", "c.xlsx", "Z.xlsx"};
        QTest::newRow("a shorter name first") << QStringList{"表", "表1", "表a"};
        // "01" and "1" have equal value, so the longer spelling goes first, while "010" counts as
        // ten and follows "2".
        QTest::newRow("leading zeros") << QStringList{"01", "1", "02", "2", "010"};
        QTest::newRow("numbers past any integer") << QStringList{"99999999999999999999", "100000000000000000000"};
        QTest::newRow("full-width digits count too") << QStringList{"第２期", "第１０期"};
    }
    void naturalOrder()
    {
        QFETCH(QStringList, names);
        QStringList shuffled = names;
        std::reverse(shuffled.begin(), shuffled.end());
        // Reversing and then rotating by half turns a, B, c, Z into B, a, Z, c.
        std::rotate(shuffled.begin(), shuffled.begin() + shuffled.size() / 2, shuffled.end());
        std::sort(shuffled.begin(), shuffled.end(), FileBatch::naturalLess);
        QCOMPARE(shuffled, names);
        // std::sort needs a strict order, so no name may be less than itself.
        for (const QString &name : names)
            QVERIFY(!FileBatch::naturalLess(name, name));
    }
};

QTEST_GUILESS_MAIN(TestFileBatch)
#include "tst_filebatch.moc"
