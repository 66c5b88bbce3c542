// The tool catalogue and the rules the main window derives from it: groups, icons, title, splitter shares.
#include "app/AppInfo.h"
#include "app/AppWindow.h"

#include <QFile>
#include <QImage>
#include <QtTest>

// Walks appInfoList to pin its length, id order, uniqueness and grouping, and feeds fixed inputs
// to toolIconName, appWindowTitle and splitterShares. A slot with a twin ending in _data runs once
// per row of that table: Qt Test calls the _data slot first, then QFETCH and QTEST read the row's
// columns by name, so names and types must agree in both. The slots share no state beyond the list
// itself. Adding, moving or regrouping a tool means changing the count, the group ranges and the
// sampled rows together.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void idsRunInOrderWithoutGaps()
    {
        QCOMPARE(appInfoList.size(), 61);
        for (int i = 0; i < appInfoList.size(); ++i) {
            const AppInfo &info = appInfoList.at(i);
            // Ids are one-based positions in the list. recordsAsListed relies on this when it
            // fetches a record with at(id - 1).
            QCOMPARE(info.id, i + 1);
            QVERIFY2(!info.className.isEmpty() && !info.name.isEmpty() && !info.descriptions.isEmpty(),
                     qPrintable(info.className));
        }
    }

    void namesAndClassNamesAreUnique()
    {
        QSet<QString> names, classNames;
        for (const AppInfo &info : appInfoList) {
            names.insert(info.name);
            classNames.insert(info.className);
        }
        // A set drops repeats, so it reaches the full count only if no two records share the
        // value.
        QCOMPARE(names.size(), 61);
        QCOMPARE(classNames.size(), 61);
    }

    void groupsAreContiguousAndInOrder()
    {
        struct Range {
            QString group;
            int first;
            int last;
        };
        const QList<Range> expected = {
            {"表格合并", 1, 3},  {"表格拆分", 4, 12},  {"表格转换", 13, 19}, {"校验提取", 20, 22},
            {"函数简化", 23, 25}, {"批量创建", 26, 30}, {"打印相关", 31, 33}, {"批量作业", 34, 46},
            {"工作表", 47, 51},   {"批量提取", 52, 57}, {"其他功能", 58, 61},
        };
        // Collapses the list into runs of equal group: a changed group name opens a run, the same
        // name moves the run's end. Ids 1 to 3 share a group and become {group, 1, 3}; id 4 opens
        // the next run. A group split in two places would yield an extra run.
        QList<Range> found;
        for (const AppInfo &info : appInfoList) {
            if (found.isEmpty() || found.last().group != info.group)
                found.append({info.group, info.id, info.id});
            else
                found.last().last = info.id;
        }
        // Must come before the loop: a failed QCOMPARE returns from the slot, so at(i) below
        // cannot run past the end of found.
        QCOMPARE(found.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(found.at(i).group, expected.at(i).group);
            QCOMPARE(found.at(i).first, expected.at(i).first);
            QCOMPARE(found.at(i).last, expected.at(i).last);
        }
    }

    void recordsAsListed_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("first") << 1 << "UnionBook" << "合并工作簿" << 2 << "第一步：将需要合并的表格文件拖入窗口"
                               << "第二步：点击执行，所有工作表合并到一个xlsx文件中";
        QTest::newRow("data toolbox") << 20 << "DataToolBox" << "列数据处理" << 48 << "身份证号校验"
                                      << "提取首个有效数";
        QTest::newRow("lookup") << 24 << "VLookup2" << "条件引用2" << 3
                                << "功能一：与vlookup函数类似，从其他表引用数据到本表"
                                << "特点：全鼠标拖拽，勾选操作，简单、快";
        // Line breaks and tabs inside an entry do not split it: the first description spans three
        // lines on screen, yet the record counts two.
        QTest::newRow("line breaks and tabs")
            << 29 << "CreateDir" << "批量创建文件夹" << 2
            << "第一步：拖入一张表格，该表格每一行第一列填写文件夹名称\n\t该表格列数只需要一列。行数需要一行标题行，"
               "可任意填写\n\t如需一次创建多层文件夹，使用“/”分隔"
            << "第二步：点击开始按钮，批量创建文件夹";
        QTest::newRow("last") << 61 << "DiffColor" << "隔行背景色" << 3 << "第一步：导入" << "第三步：导出";
    }

    void recordsAsListed()
    {
        QFETCH(int, id);
        const AppInfo &info = appInfoList.at(id - 1);
        QTEST(info.className, "className");
        QTEST(info.name, "name");
        QTEST(int(info.descriptions.size()), "lineCount");
        QTEST(info.descriptions.first(), "firstLine");
        QTEST(info.descriptions.last(), "lastLine");
    }

    void iconNames_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("icon");
        QTest::newRow("plain") << "UnionBook" << "UnionBook";
        QTest::newRow("split sheet by field") << "SplitSheetField" << "SplitSheet";
        QTest::newRow("split sheet by area") << "SplitSheetArea" << "SplitSheet";
        QTest::newRow("split book keeps its own") << "SplitBook" << "SplitBook";
        QTest::newRow("trailing 1") << "PrintSet1" << "PrintSet";
        QTest::newRow("trailing 2") << "VLookup2" << "VLookup";
        // Not every trailing digit goes: Tool10 loses both of its digits, while Tool12 loses only
        // the 2 and keeps Tool1.
        QTest::newRow("two digits, low first") << "Tool10" << "Tool";
        QTest::newRow("two digits, high last") << "Tool12" << "Tool1";
        QTest::newRow("case-sensitive prefix") << "splitSheetRow" << "splitSheetRow";
    }

    void iconNames()
    {
        QFETCH(QString, className);
        QTEST(toolIconName(className), "icon");
    }

    // Every tool shows an icon of its own; the fallback is for classes the catalogue does not hold.
    void everyToolHasItsIcon()
    {
        for (const AppInfo &info : appInfoList) {
            // Goes through toolIconName, so tools whose class names reduce to the same icon name
            // share one picture. A null image means the resource is absent or cannot be decoded.
            const QString path = QStringLiteral(":/images/app/%1.png").arg(toolIconName(info.className));
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
        QVERIFY(!QImage(QStringLiteral(":/images/app/item.png")).isNull());
    }

    void windowTitle_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("wordSize");
        QTest::addColumn<QString>("title");
        QTest::newRow("program version") << "4.4.0.0" << 64 << "Tabulon V4.4.0 64位";
        QTest::newRow("32-bit build") << "4.4.0.0" << 32 << "Tabulon V4.4.0 32位";
        QTest::newRow("two parts") << "5.1" << 64 << "Tabulon V5 64位";
        QTest::newRow("no dot") << "44" << 64 << "Tabulon V4 64位";
        QTest::newRow("leading dot only") << ".5" << 64 << "Tabulon V. 64位";
        QTest::newRow("empty") << "" << 64 << "Tabulon V 64位";
    }

    void windowTitle()
    {
        QFETCH(QString, version);
        QFETCH(int, wordSize);
        QTEST(appWindowTitle(version, wordSize), "title");
    }

    void splitterSharesFollowDpi_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("treeShare");
        QTest::newRow("96") << 96.0 << 10000;
        QTest::newRow("120") << 120.0 << 12500;
        QTest::newRow("144") << 144.0 << 15000;
        // The tree's share is 10000 scaled by dpi / 96 and rounded up: 97 / 96 * 10000 is
        // 10104.17, hence 10105. The second share stays at 40000.
        QTest::newRow("rounded up") << 97.0 << 10105;
    }

    void splitterSharesFollowDpi()
    {
        QFETCH(double, dpi);
        QFETCH(int, treeShare);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(splitterShares(dpi), (QList<int>{treeShare, 40000}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
