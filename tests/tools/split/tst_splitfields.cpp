// The split columns of each sheet found by number or by the first sheet's titles, and the output names by the
// naming rule, as the column-value splits use them.
#include "tools/split/BeginEndInfo.h"
#include "tools/split/SplitFields.h"
#include "workers/Worker.h"

#include <QSignalSpy>
#include <QtTest>

using namespace SplitFields;

class TestSplitFields : public QObject
{
    Q_OBJECT

private slots:
    // A sheet name holding "%1".."%9" stands in the skip warnings as it is, and the numbers after it stay numbers.
    void namesWithPlaceholdersStayWhole()
    {
        SheetInfo sheet;
        sheet.name = QStringLiteral("A%2B%1");
        sheet.firstRow = 1;
        sheet.lastRow = 2;
        sheet.lastCol = 3;
        SplitInfo info;
        info.headRows = 1;
        info.tailRows = 1;
        QCOMPARE(sheetTooSmall(sheet, info), QStringLiteral("【A%2B%1】提取总行数：2，小于等于表头+表尾行数：2，跳过"));

        Worker worker;
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        QVERIFY(!SplitAreas::worthSplitting(&worker, sheet, BeginEndInfo()));
        sheet.lastRow = 9;
        sheet.lastCol = 1;
        QVERIFY(!SplitAreas::worthSplitting(&worker, sheet, BeginEndInfo()));
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("【A%2B%1】总行数：2，不足以拆分，跳过"));
        QCOMPARE(warnings.at(1).at(0).toString(), QStringLiteral("【A%2B%1】总列数：1，小于定位的列编号，跳过"));
    }

    void outputNames_data()
    {
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("path");
        QTest::newRow("cell text") << 1 << 3 << false << "销售/北京";
        QTest::newRow("cell text, two sheets") << 1 << 3 << true << "销售/一月/北京";
        QTest::newRow("sheet name") << 1 << 1 << false << "销售/北京/一月";
        QTest::newRow("sheet and cell text") << 1 << 4 << false << "销售/一月-北京";
        QTest::newRow("file and cell text") << 1 << 5 << false << "一月/销售-北京";
        QTest::newRow("file, sheet and cell text") << 1 << 6 << false << "销售-一月-北京";
        QTest::newRow("per sheet, file name") << 2 << 0 << false << "一月/销售";
        QTest::newRow("per sheet, sheet name") << 2 << 1 << false << "销售/一月";
        QTest::newRow("per sheet, file and sheet") << 2 << 2 << false << "销售-一月";
    }

    void outputNames()
    {
        QFETCH(int, exportMode);
        QFETCH(int, type);
        QFETCH(bool, several);
        QFETCH(QString, path);
        const OutputName name = outputName(exportMode, NameType(type), "销售", "一月", "北京", several);
        QCOMPARE((name.folders + QStringList{name.stem}).join('/'), path);
    }

    void nameChoices()
    {
        QCOMPARE(SplitFields::nameChoices(1).size(), 5);
        QCOMPARE(SplitFields::nameChoices(1).first(), NameType::CellText);
        QCOMPARE(SplitFields::nameChoices(2),
                 (QList<NameType>{NameType::FileName, NameType::SheetName, NameType::FileSheetName}));
    }

    // By title: later sheets take the columns whose head texts equal the first sheet's, in its order; a sheet
    // without one of them, or any sheet after a first sheet that gave no titles, gets none.
    void columnsByTitle()
    {
        SplitInfo info;
        info.locateMode = 1;
        info.headRows = 1;
        info.splitColumns = {3, 1};
        const QList<QStringList> firstHead{{"城市"}, {"名称"}};
        const auto ofColumns = [&](int, int, const QVector<int> &) { return firstHead; };
        QList<QStringList> later{{"x"}, {"名称"}, {"y"}, {"z"}, {"城市"}};
        const auto ofRange = [&](int, int, int, int) { return later; };
        SheetInfo sheet;
        sheet.firstRow = 1;
        sheet.firstCol = 2;
        sheet.lastCol = 6;

        SplitColumns columns(info);
        QCOMPARE(columns.forSheet(sheet, true, ofColumns, ofRange), (QVector<int>{3, 1}));
        QCOMPARE(columns.forSheet(sheet, false, ofColumns, ofRange), (QVector<int>{6, 3}));
        later[4] = QStringList{"城市 "};
        QCOMPARE(columns.forSheet(sheet, false, ofColumns, ofRange), QVector<int>());

        SplitColumns noTitles(info);
        QCOMPARE(noTitles.forSheet(sheet, false, ofColumns, ofRange), QVector<int>());

        info.locateMode = 2;
        SplitColumns byNumber(info);
        QCOMPARE(byNumber.forSheet(sheet, false, ofColumns, ofRange), (QVector<int>{3, 1}));
    }
};

QTEST_MAIN(TestSplitFields)
#include "tst_splitfields.moc"
