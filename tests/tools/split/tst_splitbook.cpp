// The split-workbooks page driven as a user drives it, offscreen, in normal mode and in call mode under both
// suites: workbooks dropped, the naming chosen, the export folder chosen, the task run, cancelled or failing;
// every workbook written read back by openpyxl and checked by the xlsx lint tool.
#include "tools/split/SplitBook.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"
#include "workers/TextFunctions.h"
#include "workers/WorkerCom.h"
#include "tests/support/awkwardbook.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;

namespace {

// In `dir`:
// - 销售.xlsx: sheets 一月 (5 x 3, a bold head row, B2:B5 "0.00", C2 "=B2*2", column A 18 wide, A5:B5 merged) and
//   二月 (3 x 2);
// - names.xlsx: sheets "a|b" and "ab"; p.xlsx, q.xlsx, nn.xlsx (Sheet1, NNNNNN), a.b.xlsx, a.c.xlsx: Sheet1 each;
// - small.xlsx: sheet 小, 12 x 5 of "R<r>C<c>", B2 bold, D5 "0.0%", C3:D4 and A8:B9 merged;
// - rows30000.xlsx, rows30001.xlsx: sheet R, that many rows of n and n * 0.5 as "0.00";
// - gbk.csv: "名称,数量" and "苹果,3" in GBK;
// - old.xls: sheet X, 3 rows;
// - 人员.xlsx: sheet 汇总 counting, with a whole-column COUNTIF, the rows of sheet 在职员工.
void writeBookInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl, xlwt
from openpyxl.styles import Font
d = sys.argv[1]

def book(name, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for row in rows:
            ws.append(row)
    wb.save(os.path.join(d, name))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "一月"
ws.append(["名称", "数量", "两倍"])
for r in range(2, 6):
    ws.append(["货%d" % r, r * 1.5, "=B%d*2" % r if r == 2 else r])
for c in range(1, 4):
    ws.cell(1, c).font = Font(bold=True)
for r in range(2, 6):
    ws.cell(r, 2).number_format = "0.00"
ws.column_dimensions["A"].width = 18
ws.merge_cells("A5:B5")
two = wb.create_sheet("二月")
for r in range(1, 4):
    two.append(["二%d" % r, r])
wb.save(os.path.join(d, "销售.xlsx"))

grid = [["x", 1], ["y", 2]]
book("names.xlsx", [("a|b", grid), ("ab", [["z", 3]])])
for name in ("p", "q", "a.b", "a.c"):
    book(name + ".xlsx", [("Sheet1", [[name, 1]])])
book("nn.xlsx", [("Sheet1", [["one", 1]]), ("NNNNNN", [["two", 2]])])

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "小"
for r in range(1, 13):
    ws.append(["R%dC%d" % (r, c) for c in range(1, 6)])
ws["B2"].font = Font(bold=True)
ws["D5"].number_format = "0.0%"
ws.merge_cells("C3:D4")
ws.merge_cells("A8:B9")
wb.save(os.path.join(d, "small.xlsx"))

for rows in (30000, 30001):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("R")
    from openpyxl.cell import WriteOnlyCell
    for n in range(1, rows + 1):
        half = WriteOnlyCell(ws, n * 0.5)
        half.number_format = "0.00"
        ws.append([n, half])
    wb.save(os.path.join(d, "rows%d.xlsx" % rows))

with open(os.path.join(d, "gbk.csv"), "wb") as f:
    f.write("名称,数量\r\n苹果,3\r\n".encode("gbk"))

wb = openpyxl.Workbook()
s = wb.active
s.title = "汇总"
staff = wb.create_sheet("在职员工")
for r, dept in enumerate(["部门", "甲", "乙", "甲"], 1):
    staff.cell(r, 4, dept)
    staff.cell(r, 5, r - 1)
s["A2"] = "甲"
s["B2"] = '=COUNTIF(在职员工!D:D,A2)'
s["C2"] = '=SUM(在职员工!E:E)'
wb.save(os.path.join(d, "人员.xlsx"))

old = xlwt.Workbook()
sh = old.add_sheet("X")
for r in range(3):
    sh.write(r, 0, "旧%d" % r)
    sh.write(r, 1, r)
old.save(os.path.join(d, "old.xls"))
)"),
                   {dir});
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

QPushButton *rangeButton(SplitBook *page, int row)
{
    return qobject_cast<QPushButton *>(page->m_tableWidget->cellWidget(row, 6));
}

} // namespace

class TestSplitBook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_inputs;
    std::unique_ptr<Held<SplitBook>> m_page;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    void openTool(const QString &mode)
    {
        m_page.reset(new Held<SplitBook>(4));
        m_page->comboBoxMode->setCurrentText(mode);
    }

    void load(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << input(name);
        PageTest::drop(m_page.get(), paths);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 60000);
    }

    // Narrows the first listed sheet through its "调整" button (normal mode), then goes back to `mode`.
    void narrow(int first, int last, int firstCol, int lastCol, const QString &mode)
    {
        m_page->comboBoxMode->setCurrentText(NormalMode);
        onNextModal([=](QWidget *dialog) {
            dialog->findChild<QSpinBox *>("spinBoxFirstRow")->setValue(first);
            dialog->findChild<QSpinBox *>("spinBoxLastRow")->setValue(last);
            dialog->findChild<QSpinBox *>("spinBoxFirstCol")->setValue(firstCol);
            dialog->findChild<QSpinBox *>("spinBoxLastCol")->setValue(lastCol);
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        rangeButton(m_page.get(), 0)->click();
        m_page->comboBoxMode->setCurrentText(mode);
    }

    // Presses "执行", picks the naming choice at `choice`, answers the folder dialog and, unless `wait` is false,
    // lets the task run to its end.
    void run(int choice, Prompt::Script &prompts, const QString &folder, bool wait = true)
    {
        prompts.answerPath(folder);
        onNextModal([choice](QWidget *dialog) {
            dialog->findChildren<QRadioButton *>().at(choice)->click();
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        m_page->pushButtonExport->click();
        if (wait)
            QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 120000);
    }

    QStringList log() const
    {
        QStringList lines = PageTest::logLines(m_page->textBrowserLog);
        for (QString &line : lines)
            line.remove(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ")));
        return lines;
    }

    static QString lastBox(const Prompt::Script &prompts)
    {
        return prompts.requests().isEmpty() ? QString() : prompts.requests().last().text;
    }

    static QString trashed(const QString &name)
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + name;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeBookInputs(m_inputs.path());
    }

    void cleanup()
    {
        m_page.reset();
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
    }

    void factoryMakesThePageInCallMode()
    {
        std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(3)));
        auto *page = qobject_cast<SplitBook *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("拆分工作簿"));
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->comboBoxMode->currentText(), CallMode);
        QVERIFY(page->isCom);
        QCOMPARE(page->rangeButtonText, QStringLiteral("详情"));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(page->aboutList.first().lines.size(), 2);
    }

    // The range buttons read "详情" in call mode and "调整" in normal mode, on rows listed before and after a
    // switch; the name dialog offers the two choices, the first ticked; closing it, or the folder dialog, starts
    // nothing.
    void pageSteps()
    {
        openTool(CallMode);
        load({"销售.xlsx"});
        const auto texts = [this] {
            QStringList all;
            for (int row = 0; row < m_page->m_tableWidget->rowCount(); ++row)
                all << rangeButton(m_page.get(), row)->text();
            return all;
        };
        QCOMPARE(texts(), (QStringList{"详情", "详情"}));
        m_page->comboBoxMode->setCurrentText(NormalMode);
        QCOMPARE(texts(), (QStringList{"调整", "调整"}));
        load({"p.xlsx"});
        QCOMPARE(texts(), (QStringList{"调整", "调整", "调整"}));
        m_page->comboBoxMode->setCurrentText(CallMode);
        QCOMPARE(texts(), (QStringList{"详情", "详情", "详情"}));

        Prompt::Script prompts;
        QStringList offered;
        bool firstTicked = false;
        onNextModal([&](QWidget *dialog) {
            for (QRadioButton *choice : dialog->findChildren<QRadioButton *>())
                offered << choice->text();
            firstTicked = dialog->findChildren<QRadioButton *>().first()->isChecked();
            dialog->close();
        });
        m_page->pushButtonExport->click();
        QCOMPARE(offered, (QStringList{"原工作表名", "原文件名+原工作表名"}));
        QVERIFY(firstTicked);
        QVERIFY(prompts.requests().isEmpty());

        run(0, prompts, QString(), false);
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().first().title, QStringLiteral("选择文件夹"));
        QCOMPARE(prompts.requests().first().kind, Prompt::Kind::ExistingFolder);
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    void splits_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QStringList>("books");
        QTest::addColumn<int>("choice"); // 0 原工作表名, 1 原文件名+原工作表名
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("checks"); // as SplitPageSupport::check reads them

        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray tag = (office.isEmpty() ? QStringLiteral("normal") : office).toUtf8();
            const bool call = !office.isEmpty();
            QTest::addRow("%s: sheet names, a folder per workbook", tag.constData())
                << office << QStringList{"销售.xlsx"} << 0 << QStringList{"销售/一月.xlsx", "销售/二月.xlsx"}
                << QStringList{"销售/一月.xlsx||sheets|一月", "销售/一月.xlsx|一月|A1|名称",
                               "销售/一月.xlsx|一月|B2|3", "销售/一月.xlsx|一月|format:B2|0.00",
                               "销售/一月.xlsx|一月|bold|A1,B1,C1", "销售/一月.xlsx|一月|width:A|18",
                               "销售/一月.xlsx|一月|merges|A5:B5", "销售/二月.xlsx||sheets|二月",
                               "销售/二月.xlsx|二月|B3|3",
                               // Only the suite keeps formulas.
                               call ? "销售/一月.xlsx|一月|C2|=B2*2" : "销售/一月.xlsx|一月|C3|3"};
            QTest::addRow("%s: file and sheet names", tag.constData())
                << office << QStringList{"销售.xlsx"} << 1 << QStringList{"销售-一月.xlsx", "销售-二月.xlsx"}
                << QStringList{"销售-一月.xlsx||sheets|一月", "销售-二月.xlsx||sheets|二月", "销售-二月.xlsx|二月|A1|二1"};
            QTest::addRow("%s: names alike once cleaned", tag.constData())
                << office << QStringList{"names.xlsx"} << 0 << QStringList{"names/ab-1.xlsx", "names/ab.xlsx"}
                << QStringList{"names/ab.xlsx||sheets|a|b", "names/ab-1.xlsx||sheets|ab",
                               "names/ab-1.xlsx|ab|A1|z"};
            QTest::addRow("%s: one sheet name in two workbooks", tag.constData())
                << office << QStringList{"p.xlsx", "q.xlsx"} << 0 << QStringList{"p/Sheet1.xlsx", "q/Sheet1.xlsx"}
                << QStringList{"p/Sheet1.xlsx|Sheet1|A1|p", "q/Sheet1.xlsx|Sheet1|A1|q"};
            QTest::addRow("%s: an xls workbook", tag.constData())
                << office << QStringList{"old.xls"} << 1 << QStringList{"old-X.xlsx"}
                << QStringList{"old-X.xlsx||sheets|X", "old-X.xlsx|X|A3|旧2"};
            QTest::addRow("%s: sheets named as a new workbook's own", tag.constData())
                << office << QStringList{"nn.xlsx"} << 1 << QStringList{"nn-NNNNNN.xlsx", "nn-Sheet1.xlsx"}
                << QStringList{"nn-Sheet1.xlsx||sheets|Sheet1", "nn-Sheet1.xlsx|Sheet1|A1|one",
                               "nn-NNNNNN.xlsx||sheets|NNNNNN", "nn-NNNNNN.xlsx|NNNNNN|A1|two"};
            // The suites name a workbook up to its first ".", normal mode up to its last.
            QTest::addRow("%s: names with two dots", tag.constData())
                << office << QStringList{"a.b.xlsx", "a.c.xlsx"} << 1
                << (call ? QStringList{"a-Sheet1-1.xlsx", "a-Sheet1.xlsx"}
                         : QStringList{"a.b-Sheet1.xlsx", "a.c-Sheet1.xlsx"})
                << (call ? QStringList{"a-Sheet1.xlsx|Sheet1|A1|a.b", "a-Sheet1-1.xlsx|Sheet1|A1|a.c"}
                         : QStringList{"a.b-Sheet1.xlsx|Sheet1|A1|a.b", "a.c-Sheet1.xlsx|Sheet1|A1|a.c"});
        }
        // A summary split from the sheet it reads (formulas without stored results): the suites read that sheet
        // through a link to the source, whole columns too; normal mode writes the value a formula gives.
        for (const QString office : {"", "Excel", "WPS"})
            QTest::addRow("%s: a summary of another sheet", office.isEmpty() ? "normal" : qPrintable(office))
                << office << QStringList{"人员.xlsx"} << 0 << QStringList{"人员/在职员工.xlsx", "人员/汇总.xlsx"}
                << (office.isEmpty() ? QStringList{"人员/汇总.xlsx||sheets|汇总", "人员/汇总.xlsx|汇总|C2|6",
                                                   "人员/汇总.xlsx|汇总|B2|2"}
                                     : QStringList{"人员/汇总.xlsx||sheets|汇总",
                                                   "人员/汇总.xlsx|汇总|B2|=COUNTIF([1]在职员工!D:D,A2)",
                                                   "人员/汇总.xlsx|汇总|C2|=SUM([1]在职员工!E:E)",
                                                   "人员/汇总.xlsx|汇总|result:C2|6"});
        QTest::newRow("normal: a csv file in the configured encoding")
            << QString() << QStringList{"gbk.csv"} << 1 << QStringList{"gbk-gbk.xlsx"}
            << QStringList{"gbk-gbk.xlsx||sheets|gbk", "gbk-gbk.xlsx|gbk|A2|苹果", "gbk-gbk.xlsx|gbk|A1|名称"};
    }

    // Every output is linted; the inputs stay as they were; an unrelated file in the export folder stays, nothing
    // goes to the trash.
    void splits()
    {
        QFETCH(QString, office);
        QFETCH(QStringList, books);
        QFETCH(int, choice);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checks);

        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        QList<QByteArray> before;
        for (const QString &book : books)
            before << digest(input(book));
        load(books);
        QTemporaryDir out;
        QFile other(out.filePath("other.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        Prompt::Script prompts;
        if (books.first().endsWith(".csv"))
            prompts.answerButton(QMessageBox::Ok); // the advice on csv inputs
        run(choice, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());

        QStringList expected = QStringList(files) << "other.txt";
        expected.sort();
        QCOMPARE(filesUnder(out.path()), expected);
        QStringList paths;
        for (const QString &file : files)
            paths << out.filePath(file);
        TABULON_VERIFY_LINT(paths);
        const QString failures = checkAll(out.path(), checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        for (int i = 0; i < books.size(); ++i)
            QCOMPARE(digest(input(books.at(i))), before.at(i));
        for (const QString &file : files)
            QVERIFY2(!QFileInfo::exists(trashed(QFileInfo(file).fileName())), qPrintable(file));
    }

    // In call mode a piece keeps every stored result of its sheet, a stale one too (saved under manual
    // calculation: B2 =A2*3 stores 5 while A2 is 2), those of functions the engine does not know and of volatile
    // functions: nothing the piece's formulas read changed.
    void callSplitKeepsStoredResults_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << QStringLiteral("Excel");
        QTest::newRow("WPS") << QStringLiteral("WPS");
    }

    void callSplitKeepsStoredResults()
    {
        QFETCH(QString, office);
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("office/stored_results.py"), {"stale", input("stale.xlsx")});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        WorkerCom::defaultOffice = office;
        openTool(CallMode);
        load({"stale.xlsx"});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(0, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(out.filePath("stale/Sheet1.xlsx"));
        QStringList checks;
        for (const char *result : {"B2|5", "B3|9", "E2|ab", "E3|ab", "F2|40000", "F3|40000.5", "F4|0.25"})
            checks << QStringLiteral("stale/Sheet1.xlsx|Sheet1|result:") + result;
        const QString failures = checkAll(out.path(), checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // An xls sheet's note comes into its piece; its picture, whose image the file does not hold, is named in the
    // log in both modes (in call mode as the suite's save reports it) and the split goes on.
    void xlsObjectLeftOutIsNamed_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("named");
        QTest::addRow("normal") << QString() << QStringLiteral("【drawn.xls】【Data】中的图片无法转换，已略过");
        for (const char *office : {"Excel", "WPS"})
            QTest::addRow("%s", office) << office << QStringLiteral("【drawn.xls】【Data】中的图片无法转换，已略过");
    }

    void xlsObjectLeftOutIsNamed()
    {
        QFETCH(QString, office);
        QFETCH(QString, named);
        QTemporaryDir made;
        const TestSupport::ProcessResult kept = TestSupport::runDataScript(QStringLiteral("xls/make_kept.py"), {made.path()});
        QVERIFY2(kept.ok(), qPrintable(kept.errors));
        QFile::remove(input("drawn.xls"));
        QVERIFY(QFile::copy(made.filePath("drawn.xls"), input("drawn.xls")));
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        load({"drawn.xls"});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QString piece = out.filePath("drawn-Data.xlsx");
        TABULON_VERIFY_LINT(piece);
        const QStringList lines = log();
        const QString line = named.contains("%1") ? named.arg(input("drawn.xls")) : named;
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
        const TestSupport::ProcessResult note = TestSupport::runPython(
            QStringLiteral("import sys, openpyxl\nc = openpyxl.load_workbook(sys.argv[1])['Data']['B2'].comment\n"
                           "print(c.text, c.author)\n"),
            {piece});
        QCOMPARE(note.output.trimmed(), QStringLiteral("checked Tester"));
    }

    // A report split one sheet per file: the table's piece keeps its logo, notes and chart; the 图 sheet's chart,
    // whose 数据 is not in its piece, is left out and named, as is the chart sheet, which makes no workbook alone;
    // the protected sheet keeps its protection.
    void reportPiecesNameWhatCannotGo_data() { AwkwardBook::addWorkingModes(); }

    void reportPiecesNameWhatCannotGo()
    {
        QFETCH(QString, office);
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {input("x_a.xlsx")});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        load({"x_a.xlsx"});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        QStringList seen;
        for (const QString piece : {"x_a-数据.xlsx", "x_a-图.xlsx", "x_a-保护.xlsx"}) {
            TABULON_VERIFY_LINT(out.filePath(piece));
            const TestSupport::ProcessResult read =
                TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {out.filePath(piece)});
            QVERIFY2(read.ok(), qPrintable(read.errors));
            seen << read.output.trimmed();
        }
        QCOMPARE(seen, QStringList({"数据 visible 1 B2,E9 '数据'!$B$2:$B$6,'数据'!B1 -", "图 visible 0 - - -",
                                    "保护 visible 0 - - CC1A"}));
        QVERIFY(!QFileInfo::exists(out.filePath("x_a-图表.xlsx")));
        const QStringList lines = log();
        for (const QString &line : {QStringLiteral("【x_a.xlsx】【图】中的图表（读取的工作表【数据】不在输出中）无法复制，已略过"),
                                    QStringLiteral("【x_a.xlsx】中的图表工作表【图表】没有单元格，不单独拆分，已略过")})
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // Sheets holding only a chart, a picture or a note each become a file of their own, called empty nowhere; the
    // chart, whose 数据 is not in its piece, is left out and named, and the chart sheet is named, in every mode.
    void sheetsHoldingOnlyObjects_data() { AwkwardBook::addWorkingModes(); }

    void sheetsHoldingOnlyObjects()
    {
        QFETCH(QString, office);
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("xlsx/make_object_sheets.py"), {input("o_a.xlsx")});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        Prompt::Script prompts;
        load({"o_a.xlsx"});
        QCOMPARE(lastBox(prompts), QString());
        QTemporaryDir out;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QStringList pieces{"o_a-数据.xlsx", "o_a-图.xlsx", "o_a-标.xlsx", "o_a-注.xlsx"};
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), pieces.size());
        QStringList seen;
        for (const QString &piece : pieces) {
            TABULON_VERIFY_LINT(out.filePath(piece));
            const TestSupport::ProcessResult read =
                TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {out.filePath(piece)});
            QVERIFY2(read.ok(), qPrintable(read.errors));
            seen << read.output.trimmed();
        }
        QCOMPARE(seen, (QStringList{"数据 visible 0 - - -", "图 visible 0 - - -", "标 visible 1 - - -",
                                    "注 visible 0 A1 - -"}));
        const QStringList lines = log();
        for (const QString &line : {QStringLiteral("【o_a.xlsx】【图】中的图表（读取的工作表【数据】不在输出中）无法复制，已略过"),
                                    QStringLiteral("【o_a.xlsx】中的图表工作表【图表】没有单元格，不单独拆分，已略过")})
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // A workbook holding only a chart sheet and a sheet holding a chart is listed beside an ordinary one, its rows
    // saying what they are and offering no range; a removal, a second drop and 清空 keep the table and the list in
    // step; the split makes a file of the sheet holding the chart, whose chart reads that sheet, and names the
    // chart sheet, which makes no workbook alone, in every mode.
    void chartOnlyWorkbookListedAndSplit_data() { AwkwardBook::addWorkingModes(); }

    void chartOnlyWorkbookListedAndSplit()
    {
        QFETCH(QString, office);
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("xlsx/make_chart_only.py"), {input("c_only.xlsx")});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        Prompt::Script prompts;
        load({"销售.xlsx", "c_only.xlsx"});
        const QStringList chartRows{"图表|图表工作表|||", "图|仅含对象|||"};
        const QString range = QStringLiteral("|调整"); // enabled: the button reads "详情" in call mode
        QCOMPARE(TablePageTest::sheetRows(m_page->m_tableWidget),
                 QStringList({"一月|5|3|1~5|1~3" + range, "二月|3|2|1~3|1~2" + range}) + chartRows);
        qobject_cast<QPushButton *>(m_page->m_tableWidget->cellWidget(1, 7))->click();
        load({"c_only.xlsx"});
        QCOMPARE(TablePageTest::sheetRows(m_page->m_tableWidget), QStringList{"一月|5|3|1~5|1~3" + range} + chartRows);

        QTemporaryDir out;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        QCOMPARE(filesUnder(out.path()), (QStringList{"c_only-图.xlsx", "销售-一月.xlsx"}));
        TABULON_VERIFY_LINT(out.filePath("c_only-图.xlsx"));
        const TestSupport::ProcessResult read =
            TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {out.filePath("c_only-图.xlsx")});
        QCOMPARE(read.output.trimmed(), QStringLiteral("图 visible 0 - '图'!$B$2:$B$4 -"));
        const QString named = QStringLiteral("【c_only.xlsx】中的图表工作表【图表】没有单元格，不单独拆分，已略过");
        QVERIFY2(log().contains(named), qPrintable(log().join('\n')));

        prompts.answerButton(QMessageBox::Yes);
        m_page->pushButtonClear->click();
        QCOMPARE(m_page->m_tableWidget->rowCount(), 0);
        QVERIFY(m_page->workBookList.isEmpty());
        load({"c_only.xlsx"});
        QCOMPARE(TablePageTest::sheetRows(m_page->m_tableWidget), chartRows);
        for (const Prompt::Request &asked : prompts.requests())
            QVERIFY2(!asked.text.contains(QStringLiteral("为空")), qPrintable(asked.text));
    }

    // An xls report whose charts are sheets of their own, split one sheet per file: as in an xlsx, each file holds
    // its one sheet and every chart sheet is named, not split off, the one of a kind no mode reads included.
    void xlsChartSheetsNamedAsInXlsx_data() { AwkwardBook::addWorkingModes(); }

    void xlsChartSheetsNamedAsInXlsx()
    {
        QFETCH(QString, office);
        QTemporaryDir made;
        QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {made.path()}).ok());
        QFile::remove(input("chartsheets.xls"));
        QVERIFY(QFile::copy(made.filePath("chartsheets.xls"), input("chartsheets.xls")));
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        load({"chartsheets.xls"});
        QTemporaryDir out;
        Prompt::Script prompts;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        QStringList seen;
        for (const QString &piece : QDir(out.path()).entryList(QDir::Files)) {
            TABULON_VERIFY_LINT(out.filePath(piece));
            const TestSupport::ProcessResult read =
                TestSupport::runDataScript(QStringLiteral("xls/xlsx_chartsheets.py"), {out.filePath(piece)});
            QVERIFY2(read.ok(), qPrintable(read.errors));
            seen << piece + QLatin1Char('|') + read.output.trimmed().replace(QLatin1Char('\n'), QLatin1Char('|'));
        }
        QCOMPARE(seen, (QStringList{"chartsheets-Data.xlsx|sheet Data", "chartsheets-Plain.xlsx|sheet Plain"}));
        const QStringList lines = log();
        for (const char *chart : {"趋势", "柱形图", "饼图", "曲面", "面积"}) {
            const QString named =
                QStringLiteral("【chartsheets.xls】中的图表工作表【%1】没有单元格，不单独拆分，已略过").arg(QString::fromUtf8(chart));
            QVERIFY2(lines.contains(named), qPrintable(named + QStringLiteral(" not in\n") + lines.join('\n')));
        }
    }

    // A csv whose name is no sheet name (brackets, more than 31 characters): its one piece holds one sheet under
    // the cleaned name, with the csv's rows.
    void csvNamedAsNoSheet_data() { AwkwardBook::addWorkingModes(); }

    void csvNamedAsNoSheet()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        const QString base = QStringLiteral("long name [2024] quarterly sales summary final");
        const QString csv = dir.filePath(base + ".csv");
        QVERIFY(PageTest::makeFile(csv, "x,1\r\ny,2\r\n").size() > 0);
        WorkerCom::defaultOffice = office;
        openTool(office.isEmpty() ? NormalMode : CallMode);
        PageTest::drop(m_page.get(), {csv});
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 60000);
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerButton(QMessageBox::Ok); // the advice on csv inputs
        run(0, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QStringList files = filesUnder(out.path());
        QCOMPARE(files.size(), 1);
        const QString piece = out.filePath(files.first());
        TABULON_VERIFY_LINT(piece);
        const QStringList seen = AwkwardBook::content(piece);
        QCOMPARE(seen.filter(QRegularExpression("^sheet ")), QStringList{"sheet " + validName(base, 2) + " visible"});
        QVERIFY2(seen.contains("A2 s 'y' General") || seen.contains("A2 s 'y' @"), qPrintable(seen.join('\n')));
    }

    // Normal mode copies the listed range to A1 with its formats and the merged areas inside it; a sheet of more
    // than 30,000 rows goes in groups of values.
    void normalRanges_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("a range inside a small sheet")
            << "small.xlsx" << "2,10,2,4" << "small-小.xlsx"
            << QStringList{"small-小.xlsx|小|A1|R2C2", "small-小.xlsx|小|C9|R10C4", "small-小.xlsx|小|maxRow|9",
                           "small-小.xlsx|小|maxCol|3", "small-小.xlsx|小|bold|A1", "small-小.xlsx|小|format:C4|0.0%",
                           "small-小.xlsx|小|merges|B2:C3"}
            << QStringList{"提取：small.xlsx - 小"} << false;
        QTest::newRow("30,000 rows at once")
            << "rows30000.xlsx" << "" << "rows30000-R.xlsx"
            << QStringList{"rows30000-R.xlsx|R|maxRow|30000", "rows30000-R.xlsx|R|B30000|15000",
                           "rows30000-R.xlsx|R|format:B2|0.00"}
            << QStringList{} << false;
        QTest::newRow("30,001 rows in groups")
            << "rows30001.xlsx" << "" << "rows30001-R.xlsx"
            << QStringList{"rows30001-R.xlsx|R|maxRow|30001", "rows30001-R.xlsx|R|B30001|15000.5",
                           "rows30001-R.xlsx|R|A25001|25001", "rows30001-R.xlsx|R|format:B2|"}
            << QStringList{"分组个数：6", "第1组：1 - 5000", "第6组：25001 - 30001"} << true;
        QTest::newRow("a small range of a large sheet, still grouped")
            << "rows30001.xlsx" << "3,100,1,2" << "rows30001-R.xlsx"
            << QStringList{"rows30001-R.xlsx|R|maxRow|98", "rows30001-R.xlsx|R|A1|3", "rows30001-R.xlsx|R|B98|50"}
            << QStringList{"分组个数：1", "第1组：3 - 100"} << true;
    }

    void normalRanges()
    {
        QFETCH(QString, book);
        QFETCH(QString, range);
        QFETCH(QString, file);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, logged);
        QFETCH(bool, grouped);
        openTool(NormalMode);
        load({book});
        if (!range.isEmpty()) {
            const QStringList b = range.split(',');
            narrow(b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt(), NormalMode);
        }
        QTemporaryDir out;
        Prompt::Script prompts;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        QCOMPARE(filesUnder(out.path()), QStringList{file});
        TABULON_VERIFY_LINT(out.filePath(file));
        const QString failures = checkAll(out.path(), checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        const QStringList lines = log();
        for (const QString &line : logged)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
        QCOMPARE(lines.contains(QStringLiteral("分组个数：6")) || lines.contains(QStringLiteral("分组个数：1")), grouped);
        QCOMPARE(m_page->highest.load(), 100);
    }

    // Call mode copies whole sheets whatever range is listed; the bar still ends at 100.
    void callIgnoresRanges()
    {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(CallMode);
        load({"small.xlsx"});
        narrow(2, 10, 2, 4, CallMode);
        QTemporaryDir out;
        Prompt::Script prompts;
        run(1, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QString failures = checkAll(out.path(), {"small-小.xlsx|小|A1|R1C1", "small-小.xlsx|小|E12|R12C5",
                                                       "small-小.xlsx|小|merges|A8:B9,C3:D4"});
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        QCOMPARE(m_page->highest.load(), 100);
    }

    // A partial range whose output cannot be written ends the task with the output and the sheet named.
    void normalSaveRefused()
    {
        openTool(NormalMode);
        load({"small.xlsx"});
        narrow(2, 10, 2, 4, NormalMode);
        QTemporaryDir out;
        // An immutable folder takes no new file, not even from root.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), out.path()}) != 0)
            QSKIP("this file system cannot make a folder immutable");
        Prompt::Script prompts;
        run(1, prompts, out.path());
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), out.path()});
        QCOMPARE(lastBox(prompts),
                 QStringLiteral("文件暂存失败：\n") + out.filePath("small-小.xlsx") + QStringLiteral("\n小"));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
        QCOMPARE(filesUnder(out.path()), QStringList());
    }

    void callFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("box"); // "<out>" stands for the export folder
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the listed sheet is gone") << "Excel" << "Item" << 0 << "打开工作表失败：\n销售.xlsx\n一月"
                                                  << QStringList();
        QTest::newRow("the sheet copy fails") << "Excel" << "Copy" << 1
                                              << "复制工作表到新文件失败：\n<out>/销售-二月.xlsx\n二月"
                                              << QStringList{"销售-一月.xlsx"};
        for (const char *office : {"Excel", "WPS"})
            QTest::addRow("%s refuses the save", office)
                << office << "SaveAs" << 0 << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/销售-一月.xlsx"
                << QStringList();
    }

    void callFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, box);
        QFETCH(QStringList, left);
        WorkerCom::defaultOffice = office;
        openTool(CallMode);
        load({"销售.xlsx"});
        QTemporaryDir out;
        box.replace("<out>", out.path());
        Prompt::Script prompts;
        Office::TestSeam::failNext(member, skip);
        run(1, prompts, out.path());
        QCOMPARE(prompts.requests().last().kind, Prompt::Kind::Warning);
        QCOMPARE(lastBox(prompts), box);
        QCOMPARE(filesUnder(out.path()), left);
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    // A cancel lets the sheet being copied finish, then deletes every output of the task; no box.
    void cancel_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("normal") << NormalMode;
        QTest::newRow("call") << CallMode;
    }

    void cancel()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        openTool(mode);
        load({"销售.xlsx"});
        m_page->holdAt = QStringLiteral("工作表 2 / 2");
        QTemporaryDir out;
        Prompt::Script prompts;
        run(0, prompts, out.path(), false);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->held, 60000);
        QCOMPARE(filesUnder(out.path()), QStringList{"销售/一月.xlsx"});
        prompts.clearRequests();
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), QStringList(), 30000);
        QVERIFY(prompts.requests().isEmpty());
    }
};

QTEST_MAIN(TestSplitBook)
#include "tst_splitbook.moc"
