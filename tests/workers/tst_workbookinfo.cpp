// Workbook records: reading a workbook's sheets into records with their used size and whole range.
#include "workers/WorkBookInfo.h"

#include "tests/support/testsupport.h"

#include <SheetDoc.h>
#include <sheetdoc_list.h>

#include <QAxObject>

#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <QtTest>

// Feeds generated workbooks to WorkBookInfo and compares the sheet records it fills with expected
// names, tab numbers, states and sizes. Qt Test runs the private slots one after another, and a
// slot ending in _data supplies the rows that the slot of the same name fetches. Each test that
// reads a file makes it in its own temporary directory, so no test depends on another's files or
// on the order of the slots. Two tests go further and read the same file again through SheetDoc,
// one of them through Excel's object model too, so that a sheet number means the same sheet
// everywhere.
class TestWorkBookInfo : public QObject
{
    Q_OBJECT

private slots:
    void readsSheetsAndEmptySheets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("三表.xlsx"));
        // The script gets the workbook's path as sys.argv[1]. The raw string ends at the first
        // closing parenthesis followed directly by a double quote, so no Python line may contain
        // that pair.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数据"
for r in range(1, 5):
    for c in range(1, 4):
        ws.cell(r, c, r * c)
wb.create_sheet("空表")
hidden = wb.create_sheet("隐藏")
hidden["B7"] = "x"
hidden.sheet_state = "hidden"
wb.save(sys.argv[1])
)"),
                       {path});

        const WorkBookInfo book(path);
        QCOMPARE(book.filePath, path);
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.emptySheets.size(), 1);

        // Only the fields that differ from a default SheetInfo are set. The comparison thus also
        // expects the defaults elsewhere, such as a visible sheet.
        SheetInfo first;
        first.index = 0;
        first.name = QStringLiteral("数据");
        first.rowCount = first.lastRow = 4;
        first.colCount = first.lastCol = 3;
        QVERIFY(book.sheets.at(0) == first);

        // Second in the list but third in the workbook: index counts every tab, and the empty
        // sheet between them took number 1. The single value in B7 gives 7 rows and 2 columns,
        // because the range is measured from A1 and not from the first filled cell.
        const SheetInfo &hidden = book.sheets.at(1);
        QCOMPARE(hidden.index, 2);
        QCOMPARE(hidden.name, QStringLiteral("隐藏"));
        QVERIFY(!hidden.visible);
        QCOMPARE(hidden.rowCount, 7);
        QCOMPARE(hidden.colCount, 2);
        QCOMPARE(hidden.firstRow, 1);
        QCOMPARE(hidden.lastRow, 7);
        QCOMPARE(hidden.firstCol, 1);
        QCOMPARE(hidden.lastCol, 2);

        QCOMPARE(book.emptySheets.at(0).index, 1);
        QCOMPARE(book.emptySheets.at(0).name, QStringLiteral("空表"));
    }

    // Chart sheets are listed as chart sheets and numbered in tab order, in an xls (make_chartsheets.py: the surface
    // chart sheet, of no common kind, is no sheet to either mode) as in an xlsx: a listed number opens the same
    // sheet through SheetDoc and through the office engine's Sheets.
    void chartSheetsNumberedInTabOrder()
    {
        QTemporaryDir dir;
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {dir.path()}).ok());
        const QString path = dir.filePath(QStringLiteral("chartsheets.xls"));
        const WorkBookInfo book(path);
        // Checked before the lists, so that a failed read shows its message here rather than as a
        // puzzling difference between sheet names.
        QCOMPARE(book.readError, QString());
        // The arg call with two strings fills %2 and %3 in one pass, so a percent sign in a sheet
        // name is not taken for a place marker.
        const auto describe = [](const QList<SheetInfo> &sheets) {
            QStringList out;
            for (const SheetInfo &sheet : sheets)
                out << QStringLiteral("%1 %2%3").arg(sheet.index).arg(sheet.name, sheet.visible ? QString() : QStringLiteral(" hidden"));
            return out;
        };
        QCOMPARE(describe(book.sheets), (QStringList{"1 Data", "3 Plain"}));
        QCOMPARE(describe(book.chartSheets), (QStringList{"0 趋势", "2 柱形图", "4 饼图 hidden", "5 面积"}));
        QVERIFY(book.emptySheets.isEmpty());
        SheetDoc doc(path);
        // Needs Windows with Excel installed, since the object is created by its COM name.
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *opened = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", path);
        QVERIFY(opened);
        // Sheets counts worksheets and chart sheets together, while Excel's Worksheets would leave
        // the chart sheets out and shift the numbers.
        QAxObject *sheets = opened->querySubObject("Sheets");
        QCOMPARE(sheets->property("Count").toInt(), 6);
        QCOMPARE(doc.sheetCount(), 6);
        for (const SheetInfo &sheet : book.sheets + book.chartSheets) {
            QCOMPARE(doc.sheetName(sheet.index), sheet.name);
            QCOMPARE(doc.isChartSheet(sheet.index), book.chartSheets.contains(sheet));
            // Excel's Item counts from 1 and the records from 0: "3 Plain" is Item(4).
            QCOMPARE(sheets->querySubObject("Item(int)", sheet.index + 1)->property("Name").toString(), sheet.name);
        }
        // openSheet takes the number from the records: 1 is the worksheet Data, while 0 is a chart
        // sheet, which has no cells to open and is refused.
        QVERIFY(doc.openSheet(1));
        QCOMPARE(doc.readText(1, 1), QStringLiteral("月份"));
        QVERIFY(!doc.openSheet(0));
    }

    // Sheets holding pictures, charts or notes are marked, whether their cells hold values or none: those without
    // values are the object sheets a copy of whole sheets takes, the truly empty one is not among them.
    void objectsFlagged_data()
    {
        // Column names and types must match the QFETCH lines of the test. The kind serves as the
        // file's extension, and through it picks the branch of the script.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("objectSheets");
        QTest::newRow("xlsx listed") << "xlsx" << false << QStringList{"图", "注"};
        QTest::newRow("xlsx read whole") << "xlsx" << true << QStringList{"图", "注"};
        QTest::newRow("xls") << "xls" << false << QStringList{"标"};
    }
    void objectsFlagged()
    {
        QFETCH(QString, kind);
        QFETCH(bool, keep);
        QFETCH(QStringList, objectSheets);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("物件.") + kind);
        // The picture is a bitmap because xlwt's insert_bitmap takes no other format. It is saved
        // beside the workbook and goes with the temporary directory. In the xlsx the sheet 数据
        // holds both values and a picture; in the xls it holds a value only, so just the xlsx is
        // expected to flag it.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl, xlwt
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as Picture
path = sys.argv[1]
logo = path + ".bmp"
Picture.new("RGB", (8, 8), (0, 0, 255)).save(logo)
if path.endswith(".xls"):
    book = xlwt.Workbook()
    book.add_sheet("数据").write(0, 0, 1)
    book.add_sheet("空")
    book.add_sheet("标").insert_bitmap(logo, 1, 1)
    book.save(path)
else:
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "数据"
    data.append((1,))
    data.append((2,))
    data.add_image(Image(logo), "C2")
    wb.create_sheet("空")
    bar = BarChart()
    bar.add_data(Reference(data, min_col=1, min_row=1, max_row=2))
    wb.create_sheet("图").add_chart(bar, "B3")
    wb.create_sheet("注")["A1"].comment = Comment("只有批注", "王")
    wb.save(path)
)"),
                       {path});
        // The KeepRead object exists only while the book is read, and is destroyed before dropKept
        // is called. Without keep the pointer is null and the reset does nothing.
        std::unique_ptr<SheetDocList::KeepRead> kept(keep ? new SheetDocList::KeepRead : nullptr);
        const WorkBookInfo book(path);
        kept.reset();
        SheetDocList::dropKept();
        const auto names = [](const QList<SheetInfo> &sheets) {
            QStringList out;
            for (const SheetInfo &sheet : sheets)
                out << sheet.name + (sheet.objects ? QStringLiteral("*") : QString());
            return out;
        };
        QCOMPARE(names(book.sheets), QStringList{kind == QLatin1String("xlsx") ? "数据*" : "数据"});
        QStringList marked;
        for (const QString &name : objectSheets)
            marked << name + QLatin1Char('*');
        QCOMPARE(names(book.objectSheets()), marked);
        // Object sheets stay in emptySheets as well, since their cells hold no values;
        // objectSheets() gives only the flagged ones. For the xlsx that makes 空, 图*, 注* against
        // 图*, 注*.
        QCOMPARE(names(book.emptySheets), QStringList{"空"} + marked);
    }

    // The listing reads names, states, extents and objects without loading the cells, and gives what a whole read
    // gives: the extent of the cells holding values (a formatted blank at the sheet's far corner adds nothing), a
    // hidden sheet as hidden, a chart sheet as a chart sheet in its place; a sheet of formatted blanks is empty in an
    // xlsx, and sized by its blank records in an xls, as a whole read of each sizes it.
    void listingEqualsAWholeRead_data()
    {
        // Each expected line is the tab number, the name and then the size or kind. The xls has no
        // chart sheet, so 格式 is number 2 there and 3 in the xlsx.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("xlsx") << "xlsx"
                              << QStringList{"0 数据 5x3", "1 隐藏 hidden 7x2", "2 图表 chart", "3 格式 empty",
                                             "4 长表 1200x4"};
        QTest::newRow("xls") << "xls"
                             << QStringList{"0 数据 5x3", "1 隐藏 hidden 7x2", "2 格式 4x4", "3 长表 1200x4"};
    }

    void listingEqualsAWholeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("列表.") + kind);
        // xlwt counts cells from 0 and openpyxl from 1, so write(6, 1) and "B7" are the same cell
        // and both give 7x2. openpyxl stores formulas without results, yet the last columns of 数据
        // and 长表 hold nothing else in the xlsx: their sizes of 5x3 and 1200x4 show that such cells
        // count. The empty string in E9 does not. The +0 ending the long formula keeps its
        // parenthesis away from the quote, which would close the raw string.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl, xlwt
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import PatternFill
path = sys.argv[1]
if path.endswith(".xls"):
    book = xlwt.Workbook()
    filled = xlwt.easyxf("pattern: pattern solid, fore_colour yellow")
    data = book.add_sheet("数据")
    for r in range(5):
        for c in range(3):
            data.write(r, c, "00%d" % r if c == 0 else r * c + 0.5)
    data.write(65535, 255, None, filled)
    hidden = book.add_sheet("隐藏")
    hidden.write(6, 1, True)
    hidden.visibility = 1
    book.add_sheet("格式").write(3, 3, None, filled)
    tall = book.add_sheet("长表")
    for r in range(1200):
        for c in range(4):
            tall.write(r, c, "编号%d" % r if c == 0 else r + c)
    book.save(path)
else:
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "数据"
    for r in range(1, 6):
        data.append(["00%d" % r, r * 2 + 0.5, "=B%d*2" % r])
    data["XFD1048576"].fill = PatternFill("solid", fgColor="FFFF00")
    hidden = wb.create_sheet("隐藏")
    hidden["B7"] = True
    hidden.sheet_state = "hidden"
    chart = wb.create_chartsheet("图表")
    bar = BarChart()
    bar.add_data(Reference(data, min_col=2, min_row=1, max_row=5))
    chart.add_chart(bar)
    blank = wb.create_sheet("格式")
    blank["D4"].fill = PatternFill("solid", fgColor="FFFF00")
    blank["E9"].value = ""
    tall = wb.create_sheet("长表")
    for r in range(1200):
        tall.append(["编号 <%d> & %d" % (r, r), r, r * 0.5, "=IF(B%d>0,B%d+1,0)+0" % (r + 1, r + 1)])
    wb.save(path)
)"),
                       {path});
        const WorkBookInfo book(path);
        QCOMPARE(book.readError, QString());
        // Keyed by tab number, so values() returns the three lists merged in tab order. Two
        // records with the same number would overwrite each other and leave a line missing.
        QMap<int, QString> listed;
        // An empty kindOf asks for the size. A QCOMPARE failing in here leaves only the lambda,
        // but the test is still marked as failed.
        const auto add = [&listed](const QList<SheetInfo> &sheets, const QString &kindOf) {
            for (const SheetInfo &sheet : sheets) {
                QString line = QStringLiteral("%1 %2").arg(sheet.index).arg(sheet.name);
                if (!sheet.visible)
                    line += QStringLiteral(" hidden");
                line += kindOf.isEmpty() ? QStringLiteral(" %1x%2").arg(sheet.rowCount).arg(sheet.colCount) : kindOf;
                // Holds for chart and empty sheets too, whose sizes are not printed.
                QCOMPARE(sheet.lastRow, sheet.rowCount);
                QCOMPARE(sheet.lastCol, sheet.colCount);
                listed.insert(sheet.index, line);
            }
        };
        add(book.sheets, QString());
        add(book.chartSheets, QStringLiteral(" chart"));
        add(book.emptySheets, QStringLiteral(" empty"));
        QCOMPARE(listed.values(), expected);

        // A whole read of every sheet says the same.
        SheetDoc doc(path);
        QStringList read;
        for (int i = 0; i < doc.sheetCount(); ++i) {
            QString line = QStringLiteral("%1 %2").arg(i).arg(doc.sheetName(i));
            if (!doc.sheetVisible(i))
                line += QStringLiteral(" hidden");
            if (doc.isChartSheet(i)) {
                line += QStringLiteral(" chart");
            } else {
                QVERIFY(doc.openSheet(i));
                const int rows = doc.lastValidRow();
                const int columns = doc.lastValidCol();
                // A sheet counts as empty as soon as either last row or last column is not
                // positive.
                line += rows > 0 && columns > 0 ? QStringLiteral(" %1x%2").arg(rows).arg(columns)
                                                : QStringLiteral(" empty");
            }
            read << line;
        }
        QCOMPARE(read, expected);
    }

    void recordsCopyAndCompare()
    {
        const SheetInfo defaults;
        QCOMPARE(defaults.index, 0);
        QVERIFY(defaults.visible);
        QCOMPARE(defaults.rowCount, 1);
        QCOMPARE(defaults.lastCol, 1);
        SheetInfo changed = defaults;
        changed.lastRow = 2;
        QVERIFY(changed != defaults);

        // Built without a path, the book has no file and no sheets, and can be filled by hand.
        WorkBookInfo book;
        QVERIFY(book.filePath.isEmpty());
        QVERIFY(book.sheets.isEmpty());
        book.sheets.append(changed);
        // Copied before the original changes: the copy must keep lastRow 2 when the book's own
        // record becomes 9.
        const WorkBookInfo copy = book;
        book.sheets[0].lastRow = 9;
        QCOMPARE(copy.sheets.at(0).lastRow, 2);

        // Has to run before the lookups, which search by the exact type name and give UnknownType
        // for a name that was not registered.
        registerWorkBookTypes();
        QVERIFY(QMetaType::type("SheetInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<WorkBookInfo*>") != QMetaType::UnknownType);
    }

    void unreadableFileGivesNoSheets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        // Closing writes the buffered bytes to disk, so the book meets the bad content and not an
        // empty file.
        file.close();
        const WorkBookInfo book(path);
        QVERIFY(book.sheets.isEmpty());
        QVERIFY(book.emptySheets.isEmpty());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header; its name follows that of the source file.
QTEST_MAIN(TestWorkBookInfo)
#include "tst_workbookinfo.moc"
