// Batch printing (批量打印表格): the worker on the office engine under both suites' call forms, and the page as a
// user drives it offscreen. Pages print through the engine's print seam into PDF files, read back with pdfinfo and
// pdftotext; every input must come out unchanged, bytes and permissions.
#include "tools/print/PrintExcel.h"
#include "tools/print/PrintExcelDialog.h"
#include "tools/print/WorkerPrintExcel.h"

#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/testsupport.h"
#include "tests/tools/print/PrintFixtures.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "workers/FileAccess.h"

#include <officetestseam.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Workbooks written by openpyxl (xlwt for ".xls"), on A4 with the default margins and rows of 15 points, so that
// 48 rows fill a page. "long": 200 rows (5 pages) with the footer "第 &P 页"; "short": 10 rows with that footer;
// "three": sheets S1 to S3, the third active; "blank": Data1, an empty sheet, Data2; "hidden": Sheet1 with all its
// rows hidden, Sheet2 of 3 rows; "filter": a filter hiding rows 3 to 5; "awkward": IDs stored as text, a 1904 date
// system, a boolean, an error, a formula without a stored result, a hidden row, column and sheet.
const char *fixtureScript = R"PY(
import sys, datetime, openpyxl, xlwt
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import PatternFill
from openpyxl.utils.datetime import CALENDAR_MAC_1904
kind, path = sys.argv[1], sys.argv[2]

def sheet(wb, title, rows, footer=False, first=None):
    ws = first if first is not None else wb.create_sheet(title)
    ws.title = title
    ws.page_setup.paperSize = 9
    ws.sheet_format.defaultRowHeight = 15
    for r in range(1, rows + 1):
        ws.append(["%s-%d" % (title, r), r, r * 2])
    if footer:
        ws.oddFooter.center.text = "第 &P 页"
    return ws

if path.endswith(".xls"):
    b = xlwt.Workbook()
    s = b.add_sheet("Old")
    for r in range(3):
        s.write(r, 0, "Old-%d" % (r + 1))
    b.save(path)
    sys.exit()
wb = openpyxl.Workbook()
first = wb.active
if kind == "long":
    sheet(wb, "Sheet1", 200, True, first)
elif kind == "short":
    sheet(wb, "Sheet1", 10, True, first)
elif kind == "three":
    for n in range(1, 4):
        sheet(wb, "S%d" % n, 3, False, first if n == 1 else None)
    wb.active = 2
elif kind == "blank":
    sheet(wb, "Data1", 3, False, first)
    wb.create_sheet("Empty")
    sheet(wb, "Data2", 3)
elif kind == "hidden":
    ws = sheet(wb, "Sheet1", 5, True, first)
    for r in range(1, 6):
        ws.row_dimensions[r].hidden = True
    sheet(wb, "Sheet2", 3, True)
elif kind == "filter":
    ws = sheet(wb, "Sheet1", 6, False, first)
    ws.auto_filter.ref = "A1:C6"
    ws.auto_filter.add_filter_column(1, ["1", "2", "6"])
    for r in range(3, 6):
        ws.row_dimensions[r].hidden = True
elif kind == "awkward":
    wb.epoch = CALENDAR_MAC_1904
    ws = first
    ws.title = "数据"
    ws.append(["00123", "110101199003077777", True, "#N/A", "=SUM(1,2)"])
    ws["A2"] = datetime.datetime(2024, 5, 3)
    ws["A2"].number_format = "yyyy-mm-dd"
    ws.column_dimensions["A"].width = 14
    ws["A3"] = "藏起的行"
    ws.row_dimensions[3].hidden = True
    ws.column_dimensions["F"].hidden = True
    ws["F1"] = "藏起的列"
    other = wb.create_sheet("隐藏")
    other["A1"] = "藏起的表"
    other.sheet_state = "hidden"
elif kind == "sparse":
    ws = sheet(wb, "Sheet1", 28, False, first)
    ws["AD2000"].fill = PatternFill("solid", fgColor="FFFF00")
elif kind == "narrow":
    ws = first
    ws.title = "Sheet1"
    ws.column_dimensions["B"].width = 5
    ws.column_dimensions["D"].width = 5
    ws["A1"] = "a long text runs over the empty neighbours"
    ws["B2"] = 1234567.89
    ws["B2"].number_format = "#,##0.00"
    ws["B3"] = datetime.datetime(2024, 5, 3)
    ws["B3"].number_format = "yyyy-mm-dd"
    ws["B4"] = 7
    ws["D2"] = "=B2*2"
    ws["D2"].number_format = "#,##0.00"
elif kind == "chart":
    ws = sheet(wb, "Sheet1", 3, False, first)
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=3))
    wb.create_chartsheet("图表").add_chart(chart)
    sheet(wb, "Sheet2", 3)
wb.save(path)
)PY";

// A file as the task must leave it: its bytes and its permissions.
QString stateOf(const QString &path)
{
    return QString::fromLatin1(PrintFixtures::hashOf(path).toHex()) + QLatin1Char(' ')
        + QString::number(int(QFile::permissions(path)), 16);
}

// The print jobs as "workbook|sheet|from-to|first page number".
QStringList jobsOf(const QList<Office::TestSeam::PrintJob> &jobs)
{
    QStringList texts;
    for (const Office::TestSeam::PrintJob &job : jobs)
        texts << QStringLiteral("%1|%2|%3-%4|%5").arg(job.workbook, job.sheet).arg(job.from).arg(job.to).arg(job.firstPageNumber);
    return texts;
}

QString pageText(const QString &pdf, int page)
{
    return TestSupport::pdfText(pdf, page).remove(QRegularExpression(QStringLiteral("\\s+")));
}

struct Outcome : PrintFixtures::Outcome
{
    QStringList jobs;
    bool quit = false; // the suite was let go at the end
};

Outcome runTask(const QString &office, const QStringList &inputs, const PrintExcelInfo &info,
                const std::function<void(Worker &, const QString &)> &during = {})
{
    WorkerCom::defaultOffice = office;
    WorkerPrintExcel worker;
    const PrintFixtures::Recorder recorder(worker, during);
    worker.slotToPrintExcel(inputs, info);
    Outcome outcome;
    static_cast<PrintFixtures::Outcome &>(outcome) = recorder.outcome();
    outcome.jobs = jobsOf(Office::TestSeam::takePrintJobs());
    outcome.quit = !worker.excelApp && !worker.workBooks;
    return outcome;
}

PrintExcelInfo options(SheetFilterType type, bool continuous = false, int first = 1, bool range = false,
                       int begin = 1, int end = 1)
{
    PrintExcelInfo info;
    info.sheetFilter.type = type;
    info.continuousPages = continuous;
    info.firstNumber = first;
    info.pageRange = range;
    info.pageBegin = begin;
    info.pageEnd = end;
    return info;
}

} // namespace

class PrintExcelTest : public QObject
{
    Q_OBJECT

private:
    PrintFixtures::Maker m_maker{fixtureScript};
    SheetFixtures::TaskFolders m_folders;

    // A copy of a fixture at `name` under the input folder.
    QString place(const QString &kind, const QString &name)
    {
        const QString path = m_folders.in + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return m_maker.place(kind, path);
    }

    QStringList printed() const
    {
        QStringList found;
        for (const QString &file : QDir(m_folders.out).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            found << m_folders.out + QLatin1Char('/') + file;
        return found;
    }

    static QStringList flavours() { return {QStringLiteral("Excel"), QStringLiteral("WPS")}; }

    // One data row per suite, in the column "office".
    static void officeRows()
    {
        QTest::addColumn<QString>("office");
        for (const QString &office : flavours())
            QTest::newRow(qPrintable(office)) << office;
    }

private slots:
    void init()
    {
        m_folders.next();
        Office::TestSeam::reset();
        Office::TestSeam::printToFolder(m_folders.out);
    }
    void cleanup()
    {
        Office::TestSeam::reset();
        FileAccess::setOverrides({});
    }

    // Numbered on across the task: the 5-page sheet prints its pages 1 and 2 as 第 10 页 and 第 11 页, the next
    // workbook's page as 第 12 页. The inputs (one read-only, which the task must not make writable) come out as
    // they were, and nothing is saved.
    void numbersPagesOnAcrossWorkbooks_data()
    {
        officeRows();
    }
    void numbersPagesOnAcrossWorkbooks()
    {
        QFETCH(QString, office);
        const QString book1 = place("long", "long.xlsx");
        const QString book2 = place("short", "short.xlsx");
        QFile::setPermissions(book2, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        FileAccess::setOverrides({{}, [](const QString &) { return false; }, {}});
        const QString before1 = stateOf(book1);
        const QString before2 = stateOf(book2);
        Office::TestSeam::startTrace();

        const Outcome outcome =
            runTask(office, {book1, book2}, options(SheetFilterType::ActiveSheet, true, 10, true, 1, 2));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.jobs, (QStringList{"long.xlsx|Sheet1|1-2|10", "short.xlsx|Sheet1|1-1|12"}));
        QCOMPARE(outcome.finished, QStringList{"任务完成"});
        QCOMPARE(outcome.progress, (QList<int>{50, 100}));
        QCOMPARE(outcome.logs.mid(1), (QStringList{"打开：long.xlsx", "【Sheet1】总行数：200，总列数：3", "关闭：long.xlsx\n",
                                            "打开：short.xlsx", "【Sheet1】总行数：10，总列数：3", "关闭：short.xlsx\n",
                                            "任务完成"}));
        QVERIFY(outcome.quit);

        const QStringList files = printed();
        QCOMPARE(files.size(), 2);
        QCOMPARE(TestSupport::pdfPages(files.at(0)), 2);
        QVERIFY2(pageText(files.at(0), 1).contains(QStringLiteral("第10页")), qPrintable(pageText(files.at(0), 1)));
        QVERIFY(pageText(files.at(0), 2).contains(QStringLiteral("第11页")));
        QVERIFY(pageText(files.at(0), 2).contains(QStringLiteral("Sheet1-49")));
        QCOMPARE(TestSupport::pdfPages(files.at(1)), 1);
        QVERIFY(pageText(files.at(1), 1).contains(QStringLiteral("第12页")));

        QCOMPARE(stateOf(book1), before1);
        QCOMPARE(stateOf(book2), before2);
        const QString trace = Office::TestSeam::takeTrace().join(QLatin1Char('\n'));
        QVERIFY(trace.contains(QStringLiteral("Workbooks.Open(%1,0,true)").arg(QDir::toNativeSeparators(book1))));
        QVERIFY(!trace.contains(QStringLiteral(".Save")));
        QCOMPARE(QDir(m_folders.in).entryList(QDir::Files).size(), 2);
    }

    // Which sheets print, by the sheet choice, and what is said about the others.
    void choosesSheets_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<PrintExcelInfo>("info");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<QStringList>("warnings");
        for (const QString &office : flavours()) {
            const auto row = [&office](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(office + ": " + name)) << office;
            };
            PrintExcelInfo numbers = options(SheetFilterType::SheetNumber);
            numbers.sheetFilter.sheetNumbers = {2, 9};
            row("numbers 2 and 9") << numbers << "three" << "" << QStringList{"three.xlsx|S2|1-1|1"}
                                   << QStringList{"输入的工作表编号：9，大于当前文件的工作表个数：3"};
            PrintExcelInfo byName = options(SheetFilterType::SheetName);
            byName.sheetFilter.nameLogic = 1;
            byName.sheetFilter.keyword = "s2";
            row("name equal, ignoring case") << byName << "three" << "" << QStringList{"three.xlsx|S2|1-1|1"} << QStringList{};
            row("active sheet") << options(SheetFilterType::ActiveSheet) << "three" << ""
                                << QStringList{"three.xlsx|S3|1-1|1"} << QStringList{};
            row("no active sheet") << options(SheetFilterType::ActiveSheet) << "three" << "ActiveSheet" << QStringList{}
                                   << QStringList{"【three.xlsx】定位活动工作表失败，跳过该文件"};
            row("empty sheet uses no number") << options(SheetFilterType::AllSheets, true, 4) << "blank" << ""
                                              << QStringList{"blank.xlsx|Data1|1-1|4", "blank.xlsx|Data2|1-1|5"}
                                              << QStringList{"跳过空白的工作表【Empty】"};
            row("pages not to be had") << options(SheetFilterType::AllSheets, true, 4) << "blank" << "Pages"
                                       << QStringList{"blank.xlsx|Data2|1-1|4"}
                                       << QStringList{"获取页面设置失败：\n文件名：blank.xlsx\n工作表名：Data1",
                                                      "跳过空白的工作表【Empty】"};
            row("all sheets skipped") << byName << "blank" << "" << QStringList{}
                                      << QStringList{"【blank.xlsx】没有匹配到满足条件的工作表，跳过该文件"};
            // Continuous from 5 with the range 1 to 3: the sheet without pages is skipped and uses no number.
            row("a sheet of no pages") << options(SheetFilterType::AllSheets, true, 5, true, 1, 3) << "hidden" << ""
                                       << QStringList{"hidden.xlsx|Sheet2|1-1|5"}
                                       << QStringList{"文件名：hidden.xlsx\n工作表名：Sheet1\n表格页码数量(0)小于设置的页码范围(1~3)"};
            row("a print that fails") << options(SheetFilterType::AllSheets) << "three" << "PrintOut"
                                      << QStringList{"three.xlsx|S2|1-1|1", "three.xlsx|S3|1-1|1"}
                                      << QStringList{"打印失败：\n文件名：three.xlsx\n工作表名：S1"};
        }
    }
    void choosesSheets()
    {
        QFETCH(QString, office);
        QFETCH(PrintExcelInfo, info);
        QFETCH(QString, kind);
        QFETCH(QString, failing);
        QFETCH(QStringList, jobs);
        QFETCH(QStringList, warnings);
        const QString input = place(kind, kind + ".xlsx");
        const QString before = stateOf(input);
        if (!failing.isEmpty())
            Office::TestSeam::failNext(failing);
        const Outcome outcome = runTask(office, {input}, info);
        QCOMPARE(outcome.warnings, warnings);
        QCOMPARE(outcome.jobs, jobs);
        if (jobs.isEmpty()) {
            // The only workbook passed: the task ends as an error naming it and why.
            QCOMPARE(outcome.errors.size(), 1);
            QVERIFY2(outcome.errors.first().startsWith(QStringLiteral("没有处理任何文件\n未处理的文件1个：\n%1.xlsx：").arg(kind)),
                     qPrintable(outcome.errors.first()));
            QVERIFY(outcome.finished.isEmpty());
        } else {
            QCOMPARE(outcome.errors, QStringList());
            QCOMPARE(outcome.finished.size(), 1);
            QCOMPARE(outcome.finished.first().section('\n', 0, 0), QStringLiteral("任务完成"));
            QVERIFY(!outcome.finished.first().contains(QStringLiteral("\n%1.xlsx：").arg(kind)));
        }
        QCOMPARE(outcome.progress, QList<int>{100});
        QVERIFY(outcome.logs.contains(QStringLiteral("关闭：%1.xlsx\n").arg(kind)));
        QCOMPARE(printed().size(), jobs.size());
        QCOMPARE(stateOf(input), before);
    }

    // A page range without continuous numbering asks every chosen sheet for the same pages, whatever its count;
    // a sheet without them prints nothing. Two workbooks of one name from two folders both print.
    void printsTheRangeOfEverySheet()
    {
        const QString first = place("long", "a/报表.xlsx");
        const QString second = place("short", "b/报表.xlsx");
        Office::TestSeam::startTrace();
        const Outcome outcome = runTask("Excel", {first, second}, options(SheetFilterType::AllSheets, false, 1, true, 2, 3));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.jobs, QStringList{"报表.xlsx|Sheet1|2-3|1"});
        QCOMPARE(Office::TestSeam::takeTrace().filter(QStringLiteral("PrintOut")),
                 (QStringList{"Worksheet.PrintOut(2,3)", "Worksheet.PrintOut(2,3)"}));
        QCOMPARE(outcome.logs.filter(QStringLiteral("打开：")), (QStringList{"打开：报表.xlsx", "打开：报表.xlsx"}));
        QCOMPARE(TestSupport::pdfPages(printed().value(0)), 2);
    }

    // A filtered sheet prints every row; an xls and an xlsm print as they are (nothing converted or saved); an
    // awkward workbook prints its shown texts, without its hidden row, column and sheet. Every file stays as it was.
    void printsAsTheyAre_data()
    {
        officeRows();
    }
    void printsAsTheyAre()
    {
        QFETCH(QString, office);
        const QString filtered = place("filter", "filter.xlsx");
        const QString old = place("xls", "old.xls");
        const QString macro = m_folders.in + "/macro.xlsm";
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + "/macro01.xlsm", macro));
        const QString awkward = place("awkward", "awkward.xlsx");
        const QStringList inputs{filtered, old, macro, awkward};
        QStringList before;
        for (const QString &input : inputs)
            before << stateOf(input);

        const Outcome outcome = runTask(office, inputs, options(SheetFilterType::ActiveSheet));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.jobs.size(), 4);
        QVERIFY(outcome.jobs.at(3).startsWith(QStringLiteral("awkward.xlsx|数据|")));
        const QStringList files = printed();
        QCOMPARE(files.size(), 4);
        const QString filterText = pageText(files.at(0), 1);
        for (int r = 1; r <= 6; ++r)
            QVERIFY2(filterText.contains(QStringLiteral("Sheet1-%1").arg(r)), qPrintable(filterText));
        QVERIFY(pageText(files.at(1), 1).contains(QStringLiteral("Old-3")));
        const QString awkwardText = pageText(files.at(3), 1);
        for (const char *shown : {"00123", "110101199003077777", "TRUE", "#N/A", "2024-05-03"})
            QVERIFY2(awkwardText.contains(QString::fromUtf8(shown)), qPrintable(awkwardText));
        for (const char *hidden : {"藏起的行", "藏起的列", "藏起的表"})
            QVERIFY2(!awkwardText.contains(QString::fromUtf8(hidden)), qPrintable(awkwardText));
        for (int i = 0; i < inputs.size(); ++i)
            QCOMPARE(stateOf(inputs.at(i)), before.at(i));
        QCOMPARE(QDir(m_folders.in).entryList(QDir::Files).size(), 4);
    }

    // A sheet with one filled empty cell far below and right of 28 rows prints the page of its rows and the page
    // holding that cell, not the empty pages between them.
    void leavesOutPagesShowingNothing_data()
    {
        officeRows();
    }
    void leavesOutPagesShowingNothing()
    {
        QFETCH(QString, office);
        const QString sparse = place("sparse", "sparse.xlsx");
        const Outcome outcome = runTask(office, {sparse}, options(SheetFilterType::ActiveSheet));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        const QStringList files = printed();
        QCOMPARE(files.size(), 1);
        QCOMPARE(TestSupport::pdfPages(files.first()), 2);
        QVERIFY(pageText(files.first(), 1).contains(QStringLiteral("Sheet1-28")));
        QCOMPARE(pageText(files.first(), 2), QString());
        const QString image = m_folders.out + "/sparse";
        TestSupport::runTool("pdftoppm", {"-r", "36", "-png", "-f", "2", "-l", "2", "-singlefile", files.first(), image});
        const QImage page(image + ".png");
        QVERIFY(!page.isNull());
        int yellow = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                yellow += c.red() > 200 && c.green() > 200 && c.blue() < 60 ? 1 : 0;
            }
        }
        QVERIFY2(yellow > 100, qPrintable(QString::number(yellow)));
    }

    // A number or date wider than its column prints as "#" across the cell, never with its leading digits cut
    // (the text layer would hold the whole number even where the drawing clips it); a number that fits and a
    // text running over empty neighbours print as they are.
    void tooNarrowNumbersPrintHashes()
    {
        const QString narrow = place("narrow", "narrow.xlsx");
        const Outcome outcome = runTask("Excel", {narrow}, options(SheetFilterType::ActiveSheet));
        QCOMPARE(outcome.errors, QStringList());
        const QStringList files = printed();
        QCOMPARE(files.size(), 1);
        const QString text = TestSupport::pdfText(files.first(), 1);
        for (const char *cut : {"1,234,567.89", "567.89", "2024-05-03", "05-03", "2,469,135.78"})
            QVERIFY2(!text.contains(QLatin1String(cut)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("a long text runs over the empty neighbours")), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\s)7(\\s|$)")).match(text).hasMatch(), qPrintable(text));
        // Three cells of hashes, as many as a 5-character column holds, and no other '#'.
        const QStringList hashes = text.split(QRegularExpression(QStringLiteral("[^#]+")), Qt::SkipEmptyParts);
        QCOMPARE(hashes.size(), 3);
        for (const QString &run : hashes)
            QVERIFY2(run.size() >= 2 && run.size() <= 6, qPrintable(run));
    }

    // A chart sheet among the chosen sheets is passed with a warning naming it; the other sheets print.
    void passesChartSheets_data()
    {
        officeRows();
    }
    void passesChartSheets()
    {
        QFETCH(QString, office);
        const QString chart = place("chart", "chart.xlsx");
        const Outcome outcome = runTask(office, {chart}, options(SheetFilterType::AllSheets));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList{"图表工作表【图表】无法打印，已跳过"});
        QCOMPARE(outcome.jobs, (QStringList{"chart.xlsx|Sheet1|1-1|1", "chart.xlsx|Sheet2|1-1|1"}));
        QCOMPARE(outcome.finished, QStringList{"任务完成"});
    }

    // Without a printer the task is refused once, before any workbook is opened; nothing says it completed.
    void refusesWithoutPrinter_data()
    {
        officeRows();
    }
    void refusesWithoutPrinter()
    {
        QFETCH(QString, office);
        Office::TestSeam::setPrinterAvailable(false);
        const QStringList inputs{place("short", "a.xlsx"), place("three", "b.xlsx")};
        const Outcome outcome = runTask(office, inputs, options(SheetFilterType::AllSheets));
        QCOMPARE(outcome.errors, QStringList{"没有可用的打印机，请先安装打印机并设为默认打印机"});
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.jobs, QStringList());
        QVERIFY(!outcome.logs.join('\n').contains(QStringLiteral("打开：")));
        QVERIFY(outcome.quit);
    }

    // A workbook that does not open ends the task: nothing after it prints and the task does not finish.
    void stopsAtAWorkbookThatDoesNotOpen()
    {
        const QString broken = PageTest::makeFile(m_folders.in + "/broken.xlsx", "PK\x03\x04 not a package");
        const QString good = place("short", "good.xlsx");
        const Outcome outcome = runTask("Excel", {broken, good}, options(SheetFilterType::ActiveSheet));
        QCOMPARE(outcome.errors, QStringList{"打开工作簿失败：\nbroken.xlsx：文件损坏\n\n已完成0个\n未处理1个：good.xlsx"});
        QCOMPARE(outcome.jobs, QStringList());
        QCOMPARE(outcome.finished, QStringList());
        QVERIFY(outcome.quit);
    }

    // A cancel while the first of three workbooks prints: it closes, reports 33 and its close line, then the suite
    // quits without the finish.
    void cancelsAfterTheSheetInHand()
    {
        QStringList inputs;
        for (const char *name : {"a.xlsx", "b.xlsx", "c.xlsx"})
            inputs << place("short", QString::fromLatin1(name));
        const Outcome outcome = runTask("Excel", inputs, options(SheetFilterType::ActiveSheet),
                                        [](Worker &worker, const QString &line) {
                                            if (line.startsWith(QStringLiteral("【Sheet1】")))
                                                worker.stop();
                                        });
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.jobs, QStringList{"a.xlsx|Sheet1|1-1|1"});
        QCOMPARE(outcome.progress, QList<int>{33});
        QCOMPARE(outcome.logs.last(), QStringLiteral("关闭：a.xlsx\n"));
        QCOMPARE(outcome.finished, QStringList());
        QVERIFY(outcome.quit);
    }

    // The page as a user meets it: call mode fixed, no overwrite box, two workbooks of one name dropped, "执行",
    // the dialog filled; the next start opens the dialog with the accepted choices, and closing it starts nothing.
    void pageRunsTheTask()
    {
        WorkerCom::defaultOffice = "Excel";
        const QString first = place("long", "a/报表.xlsx");
        const QString second = place("short", "b/报表.xlsx");
        std::unique_ptr<PrintExcel> page(qobject_cast<PrintExcel *>(createToolPage(PageTest::toolRecord(33))));
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls", "xlsm"}));
        QCOMPARE(page->aboutList.at(0).title, QStringLiteral("功能说明"));
        QCOMPARE(page->aboutList.at(1).title, QStringLiteral("特别说明"));
        QCOMPARE(page->printExcelInfo.sheetFilter.type, SheetFilterType::ActiveSheet);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY(!page->checkBoxCover->isVisible());
        PageTest::drop(page.get(), {first, second}, page->dropLabel->mapTo(page.get(), page->dropLabel->rect().center()));
        QCOMPARE(page->filePathList.size(), 2);

        Prompt::Script script;
        TablePageTest::onNextModal([](QWidget *modal) {
            auto *dialog = qobject_cast<PrintExcelDialog *>(modal);
            QVERIFY(dialog);
            dialog->checkBoxRange->setChecked(true);
            dialog->spinBoxEnd->setValue(2);
            dialog->checkBoxUnionPages->setChecked(true);
            dialog->spinBoxFirstNumber->setValue(10);
            dialog->pushButtonAccept->click();
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成"));
        QCOMPARE(page->progressBar->value(), 100);
        QCOMPARE(jobsOf(Office::TestSeam::takePrintJobs()),
                 (QStringList{"报表.xlsx|Sheet1|1-2|10", "报表.xlsx|Sheet1|1-1|12"}));

        // Again: the dialog shows the accepted record; its close button leaves the page's record as it was.
        const PrintExcelInfo kept = page->printExcelInfo;
        QVERIFY(kept.pageRange && kept.continuousPages && kept.firstNumber == 10 && kept.pageEnd == 2);
        bool shown = false;
        TablePageTest::onNextModal([&shown](QWidget *modal) {
            auto *dialog = qobject_cast<PrintExcelDialog *>(modal);
            shown = dialog && dialog->checkBoxRange->isChecked() && dialog->spinBoxEnd->value() == 2
                && dialog->checkBoxUnionPages->isChecked() && dialog->spinBoxFirstNumber->value() == 10;
            dialog->checkBoxRange->setChecked(false);
            modal->close();
        });
        page->pushButtonExport->click();
        QVERIFY(shown);
        QCOMPARE(page->printExcelInfo, kept);
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QCOMPARE(Office::TestSeam::takePrintJobs().size(), 0);
    }
};


QTEST_MAIN(PrintExcelTest)
#include "tst_printexcel.moc"
