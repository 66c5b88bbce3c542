// Opening workbooks of every kind of path, and the sheets of a workbook.
#include "sheetdoctest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using SheetDocTest::ErrorLog;

namespace {

// Fills the folder given as its argument. Tests address sheets by index, so their order in a
// workbook is part of the fixture: in book.xlsx 0 is Data, 3 Empty, 4 BlankRow with formats only,
// and 5 Offset, the active one, with cells from C3 to E7. xlwt counts rows and columns from 0
// while SheetDoc counts from 1, so write(1, 1, 2.5) lands in B2. The pipes come with no writer, so
// a plain blocking open for reading would wait on them.
const char *FixtureScript = R"(
import sys, os, shutil, openpyxl, xlwt
from openpyxl.styles import Font
d = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for row in [["ID", "Name", "ID"], [1, "a", 2], [2, "b", 3], [3, "c", 4]]:
    ws.append(row)
h = wb.create_sheet("Hidden"); h["A1"] = "x"; h.sheet_state = "hidden"
v = wb.create_sheet("VeryHidden"); v["A1"] = "y"; v.sheet_state = "veryHidden"
wb.create_sheet("Empty")
b = wb.create_sheet("BlankRow")
for c in range(1, 4):
    b.cell(1, c).font = Font(bold=True)
o = wb.create_sheet("Offset"); o["C3"] = "z"; o["E7"] = 5
wb.active = 5
for s in wb.worksheets:
    s.sheet_view.tabSelected = s.title == "Offset"
wb.save(d + "/book.xlsx")

x = xlwt.Workbook()
x.add_sheet("First").write(0, 0, "hello")
x.get_sheet(0).write(1, 1, 2.5)
x.add_sheet("Second").write(0, 0, "x")
x.save(d + "/book.xls")
one = xlwt.Workbook(); one.add_sheet("Only").write(0, 0, "o"); one.save(d + "/one.xls")

# Sheets whose extent reaches the format's limits through a formatted blank cell.
style = xlwt.easyxf("font: bold on")
tall = xlwt.Workbook()
t = tall.add_sheet("Tall")
for r in range(120):
    t.write(r, 0, "r%d" % r)
t.write(65535, 0, None, style)
t2 = tall.add_sheet("TopOnly"); t2.write(0, 0, "head"); t2.write(65535, 1, None, style)
t3 = tall.add_sheet("Wide"); t3.write(0, 0, "a"); t3.write(0, 9, "j"); t3.write(3, 255, None, style)
tall.save(d + "/tall.xls")

# Blanks with a fill and a border far from the data, as Ctrl+End clean-ups leave them; one sheet has nothing else.
from openpyxl.styles import PatternFill, Border, Side
def decorate(cell):
    side = Side(style="thin")
    cell.fill = PatternFill("solid", fgColor="FFFF00")
    cell.border = Border(left=side, right=side, top=side, bottom=side)
far = openpyxl.Workbook()
f = far.active; f.title = "Far"
for row in [["ID", "Name", "Sum"], ["00123", "a", 1.5], ["00124", "b", "=C2*2"]]:
    f.append(row)
decorate(f["XFD1048576"]); decorate(f["E9"])
decorate(far.create_sheet("FormatOnly")["Z500"])
far.save(d + "/far.xlsx")

with open(d + "/data.csv", "w", newline="") as f:
    f.write("a,b,c\r\n1,2,3,4,5\r\nx,y,z,w\r\n")
with open(d + "/notes.txt", "w") as f:
    f.write("not a workbook")
with open(d + "/garbage.xlsx", "w") as f:
    f.write("not a workbook either")
shutil.copy(d + "/garbage.xlsx", d + "/garbage.xls")
shutil.copy(d + "/book.xlsx", d + "/UPPER.XLSX")
shutil.copy(d + "/book.xls", d + "/xlsinside.xlsx")
shutil.copy(d + "/book.xlsx", d + "/xlsxinside.xls")
shutil.copy(d + "/book.xls", d + "/中文.xls")
os.mkdir(d + "/folder.xlsx")
os.symlink(d + "/book.xlsx", d + "/link.xlsx")
os.symlink("link.xlsx", d + "/linktolink.lnk")
os.symlink(d + "/missing.xlsx", d + "/dangling.xlsx")
os.symlink(d + "/loopB.xlsx", d + "/loopA.xlsx")
os.symlink(d + "/loopA.xlsx", d + "/loopB.xlsx")
shutil.copy(d + "/book.xlsx", d + "/r%2x.xlsx")
for name in ("pipe.xlsx", "pipe.xls", "pipe.csv"):
    os.mkfifo(d + "/" + name)
os.symlink(d + "/pipe.xlsx", d + "/linktopipe.xlsx")
)";

// %1 takes the bare file name, not the path as in the other messages.
const QString NotOpenText = QStringLiteral(
    "%1打开失败！\n可能的原因：\n1.文件格式与文件扩展名不符\n2.文件损坏\n3.文件有密码保护\n4.文件被其他程序占用中");

} // namespace

// Opens each kind of path with SheetDoc and checks the document's own fields along with the
// messages it reports, which an ErrorLog attached to the document collects. One fixture folder
// serves all tests, so a test that changes a fixture workbook leaves it unsaved, and files that
// are written get names of their own. Where a file is written, it is read back from disk, mostly
// with openpyxl, after the document that wrote it has gone.
class TestSheetDocOpen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root; // the fixture folder, as a canonical path
    QString path(const QString &name) const { return m_root + QLatin1Char('/') + name; }
    // "{dir}" in a text stands for the fixture folder.
    QString expand(QString text) const { return text.replace(QStringLiteral("{dir}"), m_root); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Links are expected to resolve to "{dir}/book.xlsx". Were the temporary folder itself
        // reached through a link, a path that is not canonical would not match the resolved one.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        TABULON_PYTHON(result, QString::fromUtf8(FixtureScript), {m_root});
    }

    // The file type is 0 for not open, 1 xlsx, 2 xls and 3 csv, the order of the realSuff() list
    // in openPath(). Type and suffix are separate columns because the type follows the content and
    // the suffix the name: xls content named xlsinside.xlsx gives 2 and "xlsx". An empty message
    // means that sheetCount() reports nothing.
    void openPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("message");

        QTest::newRow("xlsx") << "book.xlsx" << 1 << "xlsx" << 6 << "book.xlsx" << "{dir}/book.xlsx" << false << "";
        QTest::newRow("suffix in capitals") << "UPPER.XLSX" << 1 << "xlsx" << 6 << "UPPER.XLSX" << "{dir}/UPPER.XLSX"
                                            << false << "";
        QTest::newRow("link to a workbook opens the target")
            << "link.xlsx" << 1 << "xlsx" << 6 << "book.xlsx" << "{dir}/book.xlsx" << false << "";
        // The link's own suffix plays no part; the file at the end of the chain decides.
        QTest::newRow("chain of links, any name")
            << "linktolink.lnk" << 1 << "xlsx" << 6 << "book.xlsx" << "{dir}/book.xlsx" << false << "";
        QTest::newRow("xls") << "book.xls" << 2 << "xls" << 2 << "book.xls" << "{dir}/book.xls" << false << "";
        QTest::newRow("xls with a Chinese name") << "中文.xls" << 2 << "xls" << 2 << "中文.xls" << "{dir}/中文.xls"
                                                << false << "";
        QTest::newRow("xls content under an xlsx name")
            << "xlsinside.xlsx" << 2 << "xlsx" << 2 << "xlsinside.xlsx" << "{dir}/xlsinside.xlsx" << false << "";
        QTest::newRow("xlsx content under an xls name")
            << "xlsxinside.xls" << 1 << "xls" << 6 << "xlsxinside.xls" << "{dir}/xlsxinside.xls" << false << "";
        QTest::newRow("csv") << "data.csv" << 3 << "csv" << 1 << "data.csv" << "{dir}/data.csv" << false << "";
        // A missing file is no error. A new workbook has 0 sheets until one is opened, while a new
        // CSV has its one sheet at once.
        QTest::newRow("missing xlsx is new") << "new.xlsx" << 1 << "xlsx" << 0 << "new.xlsx" << "{dir}/new.xlsx"
                                             << true << "";
        // A new file is held as xlsx (type 1) even under an xls name; only the suffix keeps "xls".
        QTest::newRow("missing xls is a new xlsx") << "new.xls" << 1 << "xls" << 0 << "new.xls" << "{dir}/new.xls"
                                                   << true << "";
        QTest::newRow("missing csv is new") << "new.csv" << 3 << "csv" << 1 << "new.csv" << "{dir}/new.csv" << true
                                            << "";
        // The folder's name ends in .xlsx, so this also checks that being a folder outweighs the
        // suffix.
        QTest::newRow("folder") << "folder.xlsx" << 0 << "dir" << 0 << "" << "{dir}/folder.xlsx" << false
                                << "无法加载文件夹，请导入表格文件";
        // With no target to resolve to, path and message name the link itself; the loop in the
        // next row ends the same way.
        QTest::newRow("dangling link") << "dangling.xlsx" << 0 << "emptyLink" << 0 << "" << "{dir}/dangling.xlsx"
                                       << false << "快捷方式指向的文件不存在：{dir}/dangling.xlsx";
        QTest::newRow("loop of links") << "loopA.xlsx" << 0 << "emptyLink" << 0 << "" << "{dir}/loopA.xlsx" << false
                                       << "快捷方式指向的文件不存在：{dir}/loopA.xlsx";
        QTest::newRow("unsupported suffix") << "notes.txt" << 0 << "txt" << 0 << "" << "{dir}/notes.txt" << false
                                            << "文件类型不支持：{dir}/notes.txt";
        // Unlike the refusals above, the file name is filled in here: the suffix was supported and
        // only reading the content failed.
        QTest::newRow("text under an xlsx name") << "garbage.xlsx" << 0 << "xlsx" << 0 << "garbage.xlsx"
                                                 << "{dir}/garbage.xlsx" << false << NotOpenText.arg("garbage.xlsx");
        QTest::newRow("text under an xls name") << "garbage.xls" << 0 << "xls" << 0 << "garbage.xls"
                                                << "{dir}/garbage.xls" << false << NotOpenText.arg("garbage.xls");
    }

    void openPath()
    {
        QFETCH(QString, name);
        QFETCH(int, fileType);
        QFETCH(QString, suffix);
        QFETCH(int, sheets);
        QFETCH(QString, fileName);
        QFETCH(QString, filePath);
        QFETCH(bool, isNew);
        QFETCH(QString, message);

        SheetDoc doc(path(name));
        ErrorLog errors(&doc);
        QCOMPARE(doc.m_fileType, fileType);
        QCOMPARE(doc.m_suffix, suffix);
        QCOMPARE(doc.m_fileName, fileName);
        QCOMPARE(doc.m_filePath, expand(filePath));
        QCOMPARE(doc.m_isNew, isNew);
        QCOMPARE(doc.realSuff(), QStringList({"unknown", "xlsx", "xls", "csv"}).at(fileType));
        QVERIFY(errors.messages().isEmpty()); // the constructor reports nothing

        // The first question put to the document, and the one that brings out the failure the
        // constructor kept to itself; the check for no messages therefore has to come before it.
        QCOMPARE(doc.sheetCount(), sheets);
        QCOMPARE(errors.messages(), message.isEmpty() ? QStringList() : QStringList{expand(message)});
        if (fileType == 0) { // every later question repeats the report and gives nothing
            QVERIFY(doc.sheetNames().isEmpty());
            QCOMPARE(doc.m_sheetIndex, -1);
            QVERIFY(!doc.openSheet(0));
        }
    }

    // A named pipe never holds a workbook: it is refused at once as not supported, never opened (reading it would
    // wait for a writer for ever).
    void namedPipesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "pipe.xlsx";
        QTest::newRow("xls") << "pipe.xls";
        QTest::newRow("csv") << "pipe.csv";
        QTest::newRow("link to a pipe") << "linktopipe.xlsx";
    }

    void namedPipesAreRefusedAtOnce()
    {
        QFETCH(QString, name);
        // Should the document wait on the pipe after all, a writer that opens and closes it ends the wait, so the
        // test fails instead of hanging.
        std::atomic<bool> done{false};
        // The pipe's path is worked out here, on the test's thread, and owned by the lambda, so
        // the watchdog touches neither the test object nor `name`. For the link row it is the pipe
        // behind the link.
        std::thread watchdog([&done, pipe = QFile::encodeName(path(name.startsWith("link") ? "pipe.xlsx" : name))] {
            // Waits 100 times 50 ms, 5 seconds in all, before stepping in, which matches the limit
            // checked below. Looking at `done` each time lets the join return within about 50 ms
            // when all goes well.
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!done) {
                // Without O_NONBLOCK this open would itself wait for a reader. With it, the open
                // fails at once while nobody reads; when the document is waiting, it succeeds, and
                // closing it again gives the reader end of file. It is repeated in case the
                // document opens the pipe more than once.
                const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        QElapsedTimer timer;
        timer.start();
        QStringList messages;
        int fileType = -1;
        bool opened = true;
        {
            // In a block of its own, so the time taken to destroy the document counts as well.
            SheetDoc doc(path(name));
            ErrorLog errors(&doc);
            fileType = doc.m_fileType;
            opened = doc.openSheet(0);
            doc.sheetCount();
            messages = errors.messages();
        }
        const qint64 elapsed = timer.elapsed();
        // Set and joined before the first QVERIFY: a failed check returns from the function, and
        // destroying a thread that was not joined would end the whole program.
        done = true;
        watchdog.join();
        QVERIFY2(elapsed < 5000, qPrintable(QStringLiteral("waited %1 ms on the pipe").arg(elapsed)));
        QCOMPARE(fileType, 0);
        QVERIFY(!opened);
        // Entry 1 is the report of sheetCount(), which names the path; openSheet() reported first.
        // value() gives an empty string if there is no second message, so the comparison fails
        // without a crash. A link is named by its own path.
        QCOMPARE(messages.value(1), expand(QStringLiteral("文件类型不支持：{dir}/")) + name);
    }

    void newDocumentNames()
    {
        SheetDoc doc(path("new.data.xlsx"));
        QCOMPARE(doc.m_fileName, QStringLiteral("new.data.xlsx"));
        // Only the last suffix is cut off, so a dot inside the name stays.
        QCOMPARE(doc.m_baseName, QStringLiteral("new.data"));
        SheetDoc csv(path("report.csv"));
        // The file does not exist; the one sheet takes its name from the file name without the
        // suffix.
        QCOMPARE(csv.sheetNames(), QStringList{"report"});
    }

    // Rows and columns are the last row and column holding data, counted from 1, and are 0 where
    // the sheet has no data or does not open. The index counts from 0 but the messages count from
    // 1, so index 6 is reported as sheet 7 and index -1 as sheet 0.
    void openSheetByIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("message");

        QTest::newRow("xlsx first sheet") << "book.xlsx" << 0 << true << 4 << 3 << "";
        // The cells C3 and E7 give 7x5; a size measured from the first cell would be 5x3.
        QTest::newRow("xlsx data from C3: size is the last cell") << "book.xlsx" << 5 << true << 7 << 5 << "";
        QTest::newRow("xlsx sheet without cells") << "book.xlsx" << 3 << true << 0 << 0 << "";
        QTest::newRow("xlsx only row holds empty cells") << "book.xlsx" << 4 << true << 0 << 0 << "";
        QTest::newRow("xlsx index past the end") << "book.xlsx" << 6 << false << 0 << 0
                                                 << "工作表序号超范围：{dir}/book.xlsx 没有第7个工作表";
        QTest::newRow("xlsx index -1") << "book.xlsx" << -1 << false << 0 << 0
                                       << "工作表序号超范围：{dir}/book.xlsx 没有第0个工作表";
        // The path holds "%2". Filling in path and number one after the other would put the number
        // into the file name, so the message must show the name intact.
        QTest::newRow("xlsx index past the end, %2 in the name") << "r%2x.xlsx" << 6 << false << 0 << 0
                                                                 << "工作表序号超范围：{dir}/r%2x.xlsx 没有第7个工作表";
        // The data ends at C3. The filled and bordered blanks in E9 and in the sheet's very last
        // cell do not count.
        QTest::newRow("xlsx formatted blanks beyond the data") << "far.xlsx" << 0 << true << 3 << 3 << "";
        QTest::newRow("xlsx formatted blank only") << "far.xlsx" << 1 << true << 0 << 0 << "";
        QTest::newRow("xls") << "book.xls" << 0 << true << 2 << 2 << "";
        QTest::newRow("xls index past the end") << "book.xls" << 2 << false << 0 << 0 << "工作表打开失败：{dir}/book.xls";
        // Texts fill A1 to A120, and a formatted blank in A65536 stretches the sheet to the
        // format's last row; the size stops at 120.
        QTest::newRow("xls tall extent ends at the last text") << "tall.xls" << 0 << true << 120 << 1 << "";
        // The only text is in A1 and the formatted blank is in B65536. Here the size does reach
        // the blank, in rows and columns alike.
        QTest::newRow("xls tall extent with text only in row 1") << "tall.xls" << 1 << true << 65536 << 2 << "";
        // The columns stop at the text in J1 and not at the blank in column 256, while the rows
        // still run to that blank's row 4.
        QTest::newRow("xls full width ends at the last text") << "tall.xls" << 2 << true << 4 << 10 << "";
        // A CSV has one sheet and takes any index for it; its width is that of the longest row,
        // here 5 fields.
        QTest::newRow("csv rows of 3, 5 and 4 fields, any index") << "data.csv" << 7 << true << 3 << 5 << "";
        QTest::newRow("new csv starts empty") << "new.csv" << 0 << true << 0 << 0 << "";
        QTest::newRow("not open") << "notes.txt" << 0 << false << 0 << 0 << "文件类型不支持：";
    }

    void openSheetByIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(bool, opened);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, message);

        SheetDoc doc(path(name));
        ErrorLog errors(&doc);
        QCOMPARE(doc.openSheet(index), opened);
        QCOMPARE(doc.m_rows, rows);
        QCOMPARE(doc.m_cols, cols);
        // A CSV settles on index 0 whatever was asked for, and a refused open leaves -1.
        QCOMPARE(doc.m_sheetIndex, opened ? (doc.m_fileType == SheetDoc::CsvType ? 0 : index) : -1);
        QCOMPARE(errors.messages(), message.isEmpty() ? QStringList() : QStringList{expand(message)});
    }

    void newXlsxGetsSheet1()
    {
        // Never saved, and it must stay so: createXlsx() uses the same name and expects to find no
        // such file at its end.
        SheetDoc doc(path("fresh.xlsx"));
        QVERIFY(doc.openSheet(0));
        QCOMPARE(doc.m_rows, 0);
        QCOMPARE(doc.m_cols, 0);
        // The sheet appears through openSheet(0); openPath() shows that a new workbook has none
        // before.
        QCOMPARE(doc.sheetNames(), QStringList{"Sheet1"});
        QCOMPARE(doc.m_sheetCount, 1);
    }

    // Formats on blanks are no data, yet they are part of the sheet: the used range reaches them and a copy of the
    // whole sheet keeps them.
    void formattedBlanksAreNoData()
    {
        SheetDoc doc(path("far.xlsx"));
        ErrorLog errors(&doc);
        QVERIFY(doc.openSheet(0));
        QCOMPARE(doc.lastValidRow(), 3);
        QCOMPARE(doc.lastValidCol(), 3);
        // Reaches from A1 to the last cell the format allows, because of the blank in XFD1048576.
        QCOMPARE(doc.usedRange(), Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns));
        QCOMPARE(doc.headList(), (QStringList{"ID", "Name", "Sum"}));
        QVERIFY(doc.openSheet(1));
        QCOMPARE(doc.lastValidRow(), 0);
        QCOMPARE(doc.lastValidCol(), 0);
        // The one cell is Z500, row 500 and column 26, yet the range begins at A1.
        QCOMPARE(doc.usedRange(), Xlsx::CellRange(1, 1, 500, 26));
        // A value written later moves the data's end.
        QVERIFY(doc.write(7, 4, QStringLiteral("v")));
        // The size was 0x0 a moment ago, so it must not be held over from the opening. The
        // document is not saved, and the copy below reads the fixture unchanged.
        QCOMPARE(doc.lastValidRow(), 7);
        QCOMPARE(doc.lastValidCol(), 4);

        SheetDoc fresh(path("book.xlsx"));
        QVERIFY(fresh.openSheet(3));
        // A sheet without any cells, formatted ones included, gives a default-made range and not
        // A1.
        QCOMPARE(fresh.usedRange(), Xlsx::CellRange());
        SheetDoc xls(path("book.xls"));
        QVERIFY(xls.openSheet(0));
        QCOMPARE(xls.usedRange(), Xlsx::CellRange(1, 1, 2, 2));

        const QString copyPath = path("farcopy.xlsx");
        // The target has to start as a new workbook, so a file left at this path would change the
        // test.
        QFile::remove(copyPath);
        {
            SheetDoc source(path("far.xlsx"));
            QVERIFY(source.openSheet(0));
            SheetDoc target(copyPath);
            ErrorLog targetErrors(&target);
            QString given;
            // In a new workbook this makes Sheet1; the copy is then added next to it.
            QVERIFY(target.openSheet(0));
            QVERIFY(target.addSheetCopy(&source, 0, QStringLiteral("Far"), &given));
            QVERIFY(target.save());
            QCOMPARE(targetErrors.messages(), QStringList());
        }
        TABULON_VERIFY_LINT(copyPath);
        QString error;
        // Checks both sides of the copy: the far blank keeps fill and border but gains no value,
        // while "00123" stays text with its zeros and C3, =C2*2 with 1.5 in C2, arrives as 3.
        const QJsonObject read = SheetDocTest::pythonJson(
            SheetDocTest::openpyxlReader(
                "ws = wb['Far']\n"
                "print(json.dumps({'far': rgb(ws['XFD1048576'].fill.fgColor), 'near': rgb(ws['E9'].fill.fgColor),\n"
                "    'border': ws['XFD1048576'].border.left.style, 'value': ws['XFD1048576'].value,\n"
                "    'id': ws['A2'].value, 'formula': ws['C3'].value}))\n"),
            {copyPath}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.value("far").toString(), QStringLiteral("FFFF00"));
        QCOMPARE(read.value("near").toString(), QStringLiteral("FFFF00"));
        QCOMPARE(read.value("border").toString(), QStringLiteral("thin"));
        QVERIFY(read.value("value").isNull());
        QCOMPARE(read.value("id").toString(), QStringLiteral("00123"));
        QCOMPARE(read.value("formula").toDouble(), 3.0); // computed, as a copy gives a formula without a result
        QCOMPARE(errors.messages(), QStringList());
    }

    void openingAnotherXlsSheetReplacesTheFirst()
    {
        SheetDoc doc(path("book.xls"));
        // The second sheet is opened first, so cells left over from it would show as "x" in the
        // checks that follow.
        QVERIFY(doc.openSheet(1));
        QCOMPARE(doc.readText(1, 1), QStringLiteral("x"));
        QVERIFY(doc.openSheet(0));
        QCOMPARE(doc.readText(1, 1), QStringLiteral("hello"));
        QCOMPARE(doc.read(2, 2, 0).toDouble(), 2.5);
    }

    void sheetsOfXlsx()
    {
        SheetDoc doc(path("book.xlsx"));
        ErrorLog errors(&doc);
        QCOMPARE(doc.sheetNames(), QStringList({"Data", "Hidden", "VeryHidden", "Empty", "BlankRow", "Offset"}));
        // Data, Empty, BlankRow and Offset. With one sheet hidden and one very hidden, the visible
        // and hidden counts add up to 5 of the 6 sheets.
        QCOMPARE(doc.visibleSheetCount(), 4);
        QCOMPARE(doc.hideSheetCount(), 1); // a very hidden sheet is not counted as hidden
        QVERIFY(doc.sheetVisible(0));
        QVERIFY(!doc.sheetVisible(1));
        QVERIFY(!doc.sheetVisible(2));
        // An index past the end is simply not visible, and sheetName(6) below is empty; neither
        // reports an error, as the check on the messages shows.
        QVERIFY(!doc.sheetVisible(9));
        QCOMPARE(doc.activeSheetName(), QStringLiteral("Offset"));
        QCOMPARE(doc.sheetName(2), QStringLiteral("VeryHidden"));
        QCOMPARE(doc.sheetName(6), QString());
        // Available before any openSheet() call.
        QVERIFY(doc.currentWorksheet());

        QVERIFY(doc.openSheet(QStringLiteral("Data")));
        QCOMPARE(doc.m_sheetIndex, 0);
        QCOMPARE(doc.lastValidRow(), 4);
        QCOMPARE(doc.lastValidCol(), 3);
        QVERIFY(errors.messages().isEmpty());

        QVERIFY(!doc.openSheet(QStringLiteral("data"))); // names are matched exactly
        QCOMPARE(errors.messages(), QStringList{expand("打开工作表失败：未找到表名：{dir}/book.xlsx data")});
        // A failed open also gives up the sheet that was open: the index goes from 0 back to -1.
        QCOMPARE(doc.m_sheetIndex, -1);
    }

    void sheetsOfXlsAndCsv()
    {
        SheetDoc xls(path("book.xls"));
        QCOMPARE(xls.sheetNames(), QStringList({"First", "Second"}));
        QCOMPARE(xls.activeSheetName(), QString()); // unknown for several sheets
        QCOMPARE(xls.visibleSheetCount(), 2);
        QCOMPARE(xls.hideSheetCount(), 0);
        QVERIFY(xls.sheetVisible(1));
        // There is no worksheet object for an xls, so callers have to expect null.
        QVERIFY(!xls.currentWorksheet());
        QVERIFY(xls.openSheet(QStringLiteral("Second")));
        QCOMPARE(xls.m_sheetIndex, 1);

        SheetDoc one(path("one.xls"));
        // With a single sheet there is no doubt which one is active.
        QCOMPARE(one.activeSheetName(), QStringLiteral("Only"));

        SheetDoc csv(path("data.csv"));
        QCOMPARE(csv.sheetNames(), QStringList{"data"});
        QCOMPARE(csv.activeSheetName(), QStringLiteral("data"));
        QCOMPARE(csv.visibleSheetCount(), 1);
        // As with the index, a CSV ignores which sheet is asked for.
        QVERIFY(csv.openSheet(QStringLiteral("any name")));
        // The fifth field of the second row, beyond the three fields of the first.
        QCOMPARE(csv.readText(2, 5), QStringLiteral("5"));

        SheetDoc none(path("notes.txt"));
        ErrorLog errors(&none);
        QCOMPARE(none.activeSheetName(), QString());
        // Asking for the active sheet's name reports nothing on a document that is not open,
        // unlike sheetCount() and openSheet().
        QVERIFY(errors.messages().isEmpty());
    }

    void csvChangesSurviveReopening()
    {
        SheetDoc csv(path("data.csv"));
        QVERIFY(csv.openSheet(0));
        QVERIFY(csv.setHead(2, QStringLiteral("B"), 5));
        QVERIFY(csv.openSheet(0)); // not read again
        // The change was never saved, so "B" can come only from the document itself. The first row
        // has three fields, and the list is filled up with empty texts to five.
        QCOMPARE(csv.headList(), QStringList({"a", "B", "c", "", ""}));
    }

    // A name not in use, compared without regard to case, is taken as it is. Otherwise a number is
    // added, starting from how many existing names begin with it and going up past those taken.
    void addSheetForCopy_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("newName");

        QTest::newRow("unused name") << QStringList{"Sheet1"} << "Data" << "Data";
        QTest::newRow("name and name-1") << QStringList{"Data", "Data-1"} << "Data" << "Data-2";
        // Data and Database both begin with the name, which makes 2, so the copy becomes Data-2
        // although Data-1 is free.
        QTest::newRow("longer name beginning with it") << QStringList{"Data", "Database"} << "Data" << "Data-2";
        QTest::newRow("counted ignoring case") << QStringList{"data"} << "Data" << "Data-1";
        // Two names begin with Data, but Data-2 exists, so the number moves on to 3.
        QTest::newRow("number already taken") << QStringList{"Data", "Data-2"} << "Data" << "Data-3";
        // Sheet10 begins with Sheet1 but is another name, so no number is needed.
        QTest::newRow("Sheet1 next to Sheet10") << QStringList{"Sheet10"} << "Sheet1" << "Sheet1";
        QTest::newRow("Sheet1 next to sheet1") << QStringList{"sheet1"} << "Sheet1" << "Sheet1-1";
        QTest::newRow("Sheet1-1 taken") << QStringList{"Sheet1", "Sheet1-1"} << "Sheet1" << "Sheet1-2";
        // Excel allows 31 characters in a sheet name, so the name is cut to 29 to make room for
        // the two of "-1".
        QTest::newRow("31 characters twice")
            << QStringList{QString(31, 'L')} << QString(31, 'l') << QString(29, 'l') + "-1";
        QTest::newRow("31 characters, number taken")
            << QStringList{QString(31, 'L'), QString(29, 'L') + "-1"} << QString(31, 'L') << QString(29, 'L') + "-2";
    }

    void addSheetForCopy()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, newName);

        // The row's name goes into the file name, so that no row meets another's sheets.
        const QString file = path(QStringLiteral("copy-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(SheetDoc::createXlsx(file, existing));
        {
            SheetDoc doc(file);
            ErrorLog errors(&doc);
            QString picked;
            // Nothing in this test calls save(), yet the new sheet is read back from the file
            // below, last in order and active.
            QVERIFY(doc.addSheetNameForCopySheet(name, picked));
            QCOMPARE(picked, newName);
            // Adding the sheet does not open it; a caller has to do that before reading or writing
            // cells.
            QCOMPARE(doc.m_sheetIndex, -1);
            QVERIFY(errors.messages().isEmpty());
        }
        SHEETDOC_READ_BACK(book, file, "print(json.dumps({'names': wb.sheetnames, 'active': wb.active.title}))");
        QCOMPARE(book.value("names").toVariant().toStringList(), existing + QStringList{newName});
        QCOMPARE(book.value("active").toString(), newName);
    }

    void addSheetForCopyRefusals()
    {
        SheetDoc doc(path("book.xlsx"));
        ErrorLog errors(&doc);
        QString picked;
        QVERIFY(!doc.addSheetNameForCopySheet(QString(), picked));
        QCOMPARE(errors.messages(), QStringList{"未获取到原文件的工作表名"});

        SheetDoc xls(path("book.xls"));
        ErrorLog xlsErrors(&xls);
        // Refused for an xls too, but silently: a caller has only the return value to go by.
        QVERIFY(!xls.addSheetNameForCopySheet(QStringLiteral("Data"), picked));
        QVERIFY(xlsErrors.messages().isEmpty());
    }

    void createXlsx()
    {
        const QString file = path("created.xlsx");
        QFile old(file);
        // The old content is no workbook, so createXlsx() has to replace the file without reading
        // it.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old file in the way");
        old.close();

        QVERIFY(SheetDoc::createXlsx(file, {"甲", "B", "C"}));
        SHEETDOC_READ_BACK(book, file,
                           "print(json.dumps({'names': wb.sheetnames, 'empty': all(ws.max_row == 1 and ws.max_column == 1 "
                           "and ws['A1'].value is None for ws in wb.worksheets)}))");
        QCOMPARE(book.value("names").toVariant().toStringList(), QStringList({"甲", "B", "C"}));
        QVERIFY(book.value("empty").toBool());

        // No sheet names or no path is refused; the first of these must not harm the file made
        // above, which is checked below.
        QVERIFY(!SheetDoc::createXlsx(file, {}));
        QVERIFY(!SheetDoc::createXlsx(QString(), {"A"}));
        // Names that cannot all be added leave the existing file alone.
        QVERIFY(!SheetDoc::createXlsx(file, {"A", "a"}));
        SheetDoc kept(file);
        QCOMPARE(kept.sheetNames(), QStringList({"甲", "B", "C"}));

        // A save that fails (here a file size limit lets no workbook be written) leaves the file that was there.
        struct rlimit limit;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Only the soft limit is lowered, to 256 bytes, less than a workbook needs. Keeping the
        // hard limit as it was lets the process raise the soft one again.
        const struct rlimit tiny = {256, limit.rlim_max};
        // Writing past the limit raises SIGXFSZ, which by default ends the process; when it is
        // ignored, the write fails with an error that the code under test can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // Kept in a variable and checked only once limit and handler are restored, since a QVERIFY
        // failing here would return with the limit still in force for the tests' later writes.
        const bool created = SheetDoc::createXlsx(file, {"New"});
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!created);
        // Opened afresh from disk, so the names show what the failed save left in the file.
        SheetDoc survivor(file);
        QCOMPARE(survivor.sheetNames(), QStringList({"甲", "B", "C"}));

        // A new file that cannot be written whole leaves nothing behind.
        const QString fresh = path("fresh.xlsx");
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        std::signal(SIGXFSZ, SIG_IGN);
        const bool freshCreated = SheetDoc::createXlsx(fresh, {"New"});
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!freshCreated);
        // A partly written file would later be taken for an existing but damaged workbook, where a
        // missing one counts as new.
        QVERIFY(!QFileInfo::exists(fresh));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSheetDocOpen)
#include "tst_sheetdoc_open.moc"
