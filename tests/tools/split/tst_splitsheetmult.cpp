// The multi-sheet split page driven as a user drives it, offscreen, in normal mode and in call mode under both
// suites: workbooks of several like sheets dropped, split columns ticked, the naming rule and the folder chosen, the
// task run, refused, cancelled or failing; every workbook written read back by openpyxl and checked by the xlsx lint
// tool.
#include "tools/split/SplitSheetMult.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"
#include "tests/support/chartsheetbook.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;

namespace {

// In `dir`; every sheet has the head row 名称, 类别, 性别 and the tail row 合计 unless said:
// - 报表.xlsx: 一月 with B, A, A, B, B, A in B2:B7 (names m2..m7), 二月 with A, B, C (n2..n4), 三月 with A (p2);
//   "=ROW()" in D of every data row of 一月, "上方" nowhere (see 框.xlsx);
// - 人员.xlsx: S with 北京 男 in B2:C2;
// - 空.xlsx: S with no 类别 in B2;
// - 连.xlsx: S with x-y z and x y-z in B:C;
// - 标题.xlsx: 一月 (类别 in B), 二月 (类别 in D, B holds other texts), 三月 (no 类别);
// - 短.xlsx: 一月 of three rows, 二月 as 报表's;
// - 宽.xlsx: S with 类别 in C (A and B hold 甲 乙);
// - 框.xlsx: 一月 with "上方" in A1, the range rows 2-6 (head 2, A B A in B3:B5, tail 6), "下方" in A7, "旁" in E,
//   "=ROW()" in D3:D5; 二月 as 报表's; 说明 (a note sheet);
// - a  b.xlsx (two spaces): S with A in B2;
// - 旧.xls: 一月 with A, B;
// - staff.csv: name, kind with a A, b B, c A and the tail row total.
void writeMultInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, os, openpyxl, xlwt
d = sys.argv[1]

def sheet(wb, title, rows, head=("名称", "类别", "性别"), tail=True):
    ws = wb.create_sheet(title)
    ws.append(list(head))
    for row in rows:
        ws.append(list(row))
    if tail:
        ws.append(["合计"])
    return ws

def book(name, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    made = [sheet(wb, *s) for s in sheets]
    wb.save(os.path.join(d, name))
    return wb, made

JAN = [("m%d" % (i + 2), k) for i, k in enumerate("BAABBA")]
FEB = [("n2", "A"), ("n3", "B"), ("n4", "C")]
MAR = [("p2", "A")]
book("报表.xlsx", [("一月", JAN), ("二月", FEB), ("三月", MAR)])
book("人员.xlsx", [("S", [("q", "北京", "男")])])
book("空.xlsx", [("S", [("q", None)])])
book("连.xlsx", [("S", [("q", "x-y", "z"), ("r", "x", "y-z")])])
book("标题.xlsx", [("一月", JAN), ("二月", [("n2", "备", "A"), ("n3", "备", "B")], ("名称", "备注", "类别")),
                   ("三月", MAR, ("名称", "种类", "性别"))])
book("短.xlsx", [("一月", [("s", "A")]), ("二月", FEB)])
book("宽.xlsx", [("S", [("甲", "乙", "A"), ("甲", "乙", "B")], ("x", "y", "类别"))])
book("a  b.xlsx", [("S", [("q", "A")])])

wb = openpyxl.Workbook()
wb.remove(wb.active)
ws = wb.create_sheet("一月")
ws["A1"] = "上方"
ws.append(["名称", "类别", "性别"])
for r, k in zip(range(3, 6), "ABA"):
    ws.append(["f%d" % r, k, None, "=ROW()"])
ws.append(["合计"])
ws["A7"] = "下方"
for r in range(1, 8):
    ws.cell(r, 5, "旁%d" % r)
sheet(wb, "二月", FEB)
wb.create_sheet("说明")["A1"] = "note"
wb.save(os.path.join(d, "框.xlsx"))

old = xlwt.Workbook()
sh = old.add_sheet("一月")
for r, row in enumerate([("名称", "类别"), ("a", "A"), ("b", "B"), ("合计", "")]):
    for c, v in enumerate(row):
        sh.write(r, c, v)
old.save(os.path.join(d, "旧.xls"))
with open(os.path.join(d, "staff.csv"), "w", newline="") as f:
    f.write("name,kind\r\na,A\r\nb,B\r\nc,A\r\ntotal,\r\n")
)PY"),
                   {dir});
}

struct Choice
{
    int head = 1;
    int tail = 1;
    bool byTitle = false;
    int rule = 0; // the position in the name dialog: 单元格文字, 原文件名, 原文件名+单元格文字
};

} // namespace

Q_DECLARE_METATYPE(Choice)

class TestSplitSheetMult : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_inputs;
    std::unique_ptr<Held<SplitSheetMult>> m_page;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    void openTool(const QString &office)
    {
        WorkerCom::defaultOffice = office;
        m_page.reset(new Held<SplitSheetMult>(6));
        m_page->comboBoxMode->setCurrentText(office.isEmpty() ? NormalMode : CallMode);
    }

    void load(const QStringList &paths)
    {
        PageTest::drop(m_page.get(), paths);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 30000);
    }

    // Fills the settings (the split columns are those the page holds), picks the naming rule and lets `prompts`
    // answer the folder.
    void start(const Choice &choice)
    {
        onNextModal([=](QWidget *dialog) {
            dialog->findChild<QSpinBox *>("spinBoxHead")->setValue(choice.head);
            dialog->findChild<QSpinBox *>("spinBoxBottom")->setValue(choice.tail);
            dialog->findChild<QRadioButton *>(choice.byTitle ? "radioButtonColName" : "radioButtonColNumb")->click();
            onNextModal([rule = choice.rule](QWidget *names) {
                names->findChildren<QRadioButton *>().at(rule)->click();
                names->findChild<QPushButton *>("pushButtonAccept")->click();
            });
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        m_page->pushButtonExport->click();
    }

    void run(const Choice &choice, Prompt::Script &prompts, const QString &folder)
    {
        prompts.answerPath(folder);
        start(choice);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

    void verifyWritten(const QString &folder, QStringList files, const QStringList &checks)
    {
        files.sort();
        QCOMPARE(filesUnder(folder), files);
        QStringList paths;
        for (const QString &file : files)
            paths << QDir(folder).filePath(file);
        if (!paths.isEmpty())
            TABULON_VERIFY_LINT(paths);
        const QString failures = checkAll(folder, checks);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeMultInputs(m_inputs.path());
        QVERIFY(!ChartSheetBook::place(QStringLiteral("xlsx"), m_inputs.path()).isEmpty());
        QVERIFY(!ChartSheetBook::place(QStringLiteral("xls"), m_inputs.path()).isEmpty());
    }

    void cleanup()
    {
        m_page.reset();
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
    }

    void factoryMakesThePage()
    {
        std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(5)));
        auto *page = qobject_cast<SplitSheetMult *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), NormalMode);
        QVERIFY(page->comboBoxMode->isEnabled());
        QCOMPARE(page->rangeButtonText, QStringLiteral("调整"));
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(page->splitInfo.mode, 0);
        QCOMPARE(page->splitInfo.exportMode, 0);
        QCOMPARE(page->splitInfo.locateMode, 2);
    }

    void splits_data()
    {
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("book");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("logged");

        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray tag = (office.isEmpty() ? QStringLiteral("normal") : office).toUtf8();
            const bool call = !office.isEmpty();
            QTest::addRow("%s: a workbook per key with the sheets holding it", tag.constData())
                << office << "报表.xlsx" << QVector<int>{2} << "" << Choice{}
                << QStringList{"报表/A.xlsx", "报表/B.xlsx", "报表/C.xlsx"}
                << QStringList{"报表/A.xlsx||sheets|一月,二月,三月", "报表/A.xlsx||active|0",
                               "报表/A.xlsx|一月|A1|名称", "报表/A.xlsx|一月|A2|m3", "报表/A.xlsx|一月|A3|m4",
                               "报表/A.xlsx|一月|A4|m7", "报表/A.xlsx|一月|A5|合计", "报表/A.xlsx|一月|maxRow|5",
                               "报表/A.xlsx|二月|A2|n2", "报表/A.xlsx|二月|A3|合计", "报表/A.xlsx|三月|A2|p2",
                               "报表/B.xlsx||sheets|一月,二月", "报表/B.xlsx|一月|A4|m6", "报表/B.xlsx|二月|A2|n3",
                               "报表/C.xlsx||sheets|二月", "报表/C.xlsx|二月|A2|n4", "报表/C.xlsx|二月|selection|A1 A1"}
                << (call ? QStringList{"三月 没有 B", "一月 没有 C"} : QStringList{"【报表】【三月】数据分组完成"});
            QTest::addRow("%s: two split columns, by cell text", tag.constData())
                << office << "人员.xlsx" << QVector<int>{2, 3} << "" << Choice{1, 1, false, 0}
                << QStringList{"人员/北京-男.xlsx"} << QStringList{"人员/北京-男.xlsx|S|A2|q"} << QStringList{};
            QTest::addRow("%s: two split columns, by file", tag.constData())
                << office << "人员.xlsx" << QVector<int>{2, 3} << "" << Choice{1, 1, false, 1}
                << QStringList{"北京-男/人员.xlsx"} << QStringList{} << QStringList{};
            QTest::addRow("%s: two split columns, by file and cell text", tag.constData())
                << office << "人员.xlsx" << QVector<int>{2, 3} << "" << Choice{1, 1, false, 2}
                << QStringList{"人员-北京-男.xlsx"} << QStringList{} << QStringList{};
            QTest::addRow("%s: empty split cells", tag.constData())
                << office << "空.xlsx" << QVector<int>{2} << "" << Choice{} << QStringList{"空/工作簿.xlsx"}
                << QStringList{"空/工作簿.xlsx|S|A2|q"} << QStringList{};
            QTest::addRow("%s: keys joining to one name", tag.constData())
                << office << "连.xlsx" << QVector<int>{2, 3} << "" << Choice{1, 1, false, 0}
                << QStringList{"连/x-y-z.xlsx", "连/x-y-z-1.xlsx"}
                << QStringList{"连/x-y-z.xlsx|S|A2|r", "连/x-y-z.xlsx|S|A3|合计", "连/x-y-z.xlsx|S|maxRow|3",
                               "连/x-y-z-1.xlsx|S|A2|q", "连/x-y-z-1.xlsx|S|maxRow|3"}
                << QStringList{};
            QTest::addRow("%s: titles searched", tag.constData())
                << office << "标题.xlsx" << QVector<int>{2} << "" << Choice{1, 1, true, 0}
                << QStringList{"标题/A.xlsx", "标题/B.xlsx"}
                << QStringList{"标题/A.xlsx||sheets|一月,二月", "标题/B.xlsx|二月|A2|n3"}
                << QStringList{"【标题】【三月】未能匹配到要拆分的列标题，跳过"};
            QTest::addRow("%s: a sheet too short", tag.constData())
                << office << "短.xlsx" << QVector<int>{2} << "" << Choice{2, 1, false, 0}
                << QStringList{"短/B.xlsx", "短/C.xlsx"} << QStringList{"短/B.xlsx||sheets|二月", "短/B.xlsx|二月|A3|n3"}
                << QStringList{"【一月】提取总行数：3，小于等于表头+表尾行数：3，跳过"};
            QTest::addRow("%s: an xls workbook", tag.constData())
                << office << "旧.xls" << QVector<int>{2} << "" << Choice{}
                << QStringList{"旧/A.xlsx", "旧/B.xlsx"} << QStringList{"旧/B.xlsx|一月|A2|b"} << QStringList{};
            // Each key's workbook holds its own rows only (the csv's one sheet is found).
            QTest::addRow("%s: a csv file", tag.constData())
                << office << "staff.csv" << QVector<int>{2} << "" << Choice{}
                << QStringList{"staff/A.xlsx", "staff/B.xlsx"}
                << QStringList{"staff/A.xlsx|staff|A2|a", "staff/A.xlsx|staff|A3|c", "staff/A.xlsx|staff|A4|total",
                               "staff/A.xlsx|staff|maxRow|4", "staff/B.xlsx|staff|A2|b", "staff/B.xlsx|staff|maxRow|3"}
                << QStringList{};
            // A chart sheet goes into no key's workbook and is named, whatever the format.
            const QString chartLine = QStringLiteral("【%1】中的图表工作表【%2】没有单元格，不单独拆分，已略过");
            QTest::addRow("%s: an xlsx chart sheet named", tag.constData())
                << office << "chartsheet01.xlsx" << QVector<int>{1} << "" << Choice{1, 0, false, 0}
                << QStringList{"chartsheet01/2.xlsx", "chartsheet01/3.xlsx", "chartsheet01/4.xlsx", "chartsheet01/5.xlsx"}
                << QStringList{"chartsheet01/2.xlsx||sheets|Sheet1", "chartsheet01/5.xlsx|Sheet1|C2|15"}
                << QStringList{chartLine.arg("chartsheet01.xlsx", "Chart1")};
            QStringList xlsCharts;
            for (const char *chart : {"趋势", "柱形图", "饼图", "曲面", "面积"})
                xlsCharts << chartLine.arg("chartsheets.xls", QString::fromUtf8(chart));
            QTest::addRow("%s: xls chart sheets named", tag.constData())
                << office << "chartsheets.xls" << QVector<int>{1} << "" << Choice{1, 0, false, 0}
                << QStringList{"chartsheets/1月.xlsx", "chartsheets/2月.xlsx", "chartsheets/3月.xlsx", "chartsheets/4月.xlsx"}
                << QStringList{"chartsheets/1月.xlsx||sheets|Data", "chartsheets/4月.xlsx|Data|B2|40"} << xlsCharts;
        }
        QTest::newRow("normal: a range from column C")
            << QString() << "宽.xlsx" << QVector<int>{3} << "1,3,3,3" << Choice{1, 0, false, 0}
            << QStringList{"宽/A.xlsx", "宽/B.xlsx"}
            << QStringList{"宽/A.xlsx|S|A1|类别", "宽/A.xlsx|S|A2|A", "宽/A.xlsx|S|maxCol|1"} << QStringList{};
        QTest::newRow("call: rows and columns beside the ranges, formulas, a sheet without the key")
            << QStringLiteral("Excel") << "框.xlsx" << QVector<int>{2} << "2,6,1,4" << Choice{}
            << QStringList{"框/A.xlsx", "框/B.xlsx", "框/C.xlsx"}
            << QStringList{"框/A.xlsx||sheets|一月,二月", "框/A.xlsx|一月|A1|上方", "框/A.xlsx|一月|A2|名称",
                           "框/A.xlsx|一月|A3|f3", "框/A.xlsx|一月|A4|f5", "框/A.xlsx|一月|D4|=ROW()",
                           "框/A.xlsx|一月|A5|合计", "框/A.xlsx|一月|A6|下方", "框/A.xlsx|一月|E6|旁7",
                           "框/C.xlsx||sheets|二月"}
            << QStringList{"说明 没有 A"};
    }

    void splits()
    {
        QFETCH(QString, office);
        QFETCH(QString, book);
        QFETCH(QVector<int>, columns);
        QFETCH(QString, range);
        QFETCH(Choice, choice);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, logged);

        openTool(office);
        load({input(book)});
        if (!range.isEmpty()) {
            const QStringList b = range.split(',');
            narrow(m_page.get(), b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt());
        }
        m_page->splitInfo.splitColumns = columns;
        QTemporaryDir out;
        Prompt::Script prompts;
        if (book.endsWith(".csv"))
            prompts.answerButton(QMessageBox::Ok); // the advice on csv inputs
        run(choice, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        verifyWritten(out.path(), files, checks);
        const QStringList lines = logOf(m_page.get());
        for (const QString &line : logged)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // An unrelated file at an output path goes to the trash; the new one holds only the task's sheets.
    void existingOutputTrashed()
    {
        for (const QString &office : {QString(), QStringLiteral("Excel")}) {
            openTool(office);
            load({input("报表.xlsx")});
            m_page->splitInfo.splitColumns = {2};
            QTemporaryDir out;
            QVERIFY(QDir(out.path()).mkpath("A"));
            QVERIFY(QFile::copy(input("人员.xlsx"), out.filePath("A/报表.xlsx")));
            const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
            QDir(trash).removeRecursively();
            Prompt::Script prompts;
            run(Choice{1, 1, false, 1}, prompts, out.path());
            QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
            QCOMPARE(QDir(trash).entryList({QStringLiteral("报表.xlsx*")}, QDir::Files).size(), 1);
            verifyWritten(out.path(), {"A/报表.xlsx", "B/报表.xlsx", "C/报表.xlsx"},
                          {"A/报表.xlsx||sheets|一月,二月,三月"});
        }
    }

    void pageChecksTheFolder()
    {
        openTool(QString());
        load({input("报表.xlsx"), input("a  b.xlsx")});
        m_page->splitInfo.splitColumns = {2};
        QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkpath("报表/x"));
        Prompt::Script prompts;
        run(Choice{}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("请选择一个空白的文件夹导出"));
        QCOMPARE(prompts.requests().last().title, QStringLiteral("提示"));
        QCOMPARE(filesUnder(out.path()), QStringList());

        // Other files and folders do not stop it; the folder of "a  b" is "a b", for the check and the workers.
        QVERIFY(QDir(out.path()).rmpath("报表/x"));
        QVERIFY(QDir(out.path()).mkpath("other/y"));
        QFile other(out.filePath("other.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(QDir(out.path()).mkpath("a  b/z"));
        prompts.clearRequests();
        run(Choice{}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        QVERIFY(QFileInfo::exists(out.filePath("a b/A.xlsx")));
        QVERIFY(QFileInfo::exists(out.filePath("报表/C.xlsx")));

        // The name dialog closed, the folder dialog cancelled: nothing starts.
        prompts.clearRequests();
        onNextModal([](QWidget *dialog) {
            onNextModal([](QWidget *names) { names->close(); });
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        m_page->pushButtonExport->click();
        QVERIFY(prompts.requests().isEmpty());
        prompts.answerPath(QString());
        start(Choice{});
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    void callFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member"); // the suite's member that fails once
        QTest::addColumn<int>("skip");       // after so many uses
        QTest::addColumn<QString>("box");    // %1 the export folder
        QTest::addColumn<QStringList>("saved");
        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: a refused save", qPrintable(office))
                << office << "SaveAs" << 1 << QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n%1/报表/B.xlsx")
                << QStringList{"报表/A.xlsx"};
            // The name of A's last sheet (三月) does not read: A's copy lacks a sheet of the key, and saving it
            // would leak the rows of every other key.
            QTest::addRow("%s: a sheet of the key missing from its copy", qPrintable(office))
                << office << "Name" << 0 << QStringLiteral("打开工作表失败：\n%1/报表/A.xlsx") << QStringList{};
        }
    }

    // A failure ends the task with its message: no "任务完成", no copy left at the failing path and no success
    // logged for it.
    void callFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, box);
        QFETCH(QStringList, saved);
        openTool(office);
        load({input("报表.xlsx")});
        m_page->splitInfo.splitColumns = {2};
        QTemporaryDir out;
        Prompt::Script prompts;
        Office::TestSeam::failNext(member, skip);
        run(Choice{}, prompts, out.path());
        QCOMPARE(lastBox(prompts), box.arg(out.path()));
        for (const Prompt::Request &request : prompts.requests())
            QVERIFY(!request.text.startsWith(QStringLiteral("任务完成")));
        QCOMPARE(filesUnder(out.path()), saved);
        QStringList succeeded;
        for (const QString &line : logOf(m_page.get())) {
            if (line.startsWith(QStringLiteral("导出成功：")))
                succeeded << QDir(out.path()).relativeFilePath(line.mid(5).trimmed());
        }
        QCOMPARE(succeeded, saved);
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("normal") << QString();
        QTest::newRow("call") << QStringLiteral("Excel");
    }

    // A cancel deletes every output of the task and shows no finish box.
    void cancel()
    {
        QFETCH(QString, office);
        openTool(office);
        load({input("报表.xlsx"), input("短.xlsx")});
        m_page->splitInfo.splitColumns = {2};
        m_page->holdAt = office.isEmpty() ? QStringLiteral("工作表 5 / 5") : QStringLiteral("导出【2/2】");
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerPath(out.path());
        start(Choice{});
        QTRY_VERIFY_WITH_TIMEOUT(m_page->held, 60000);
        QVERIFY(!filesUnder(out.path()).isEmpty());
        prompts.clearRequests();
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), QStringList(), 30000);
        QVERIFY(prompts.requests().isEmpty());
    }

    // A report split by 部门 (column 3): its logo (on the head row) goes into every key's workbook, its note into
    // the key holding its row, at the row it lands on, alike in every mode. Normal mode brings a chart into the key
    // holding every row it reads (乙's column chart of the xlsx report) and names the charts no one key holds
    // (reading rows of both keys, or another sheet) once. The suites' copies keep those reading the sheet, their
    // series shrunk to the rows left, leave out the one reading another sheet, and name them once as normal mode
    // does, whatever each key's save could not convert.
    void objectsGoWithTheirKey_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("objects"); // file|sheet|object, charts left out in call mode
        QTest::addColumn<QStringList>("logged");  // %1 the report
        const QStringList xls{"lo-objects/乙.xlsx|Data|picture F1 same", "lo-objects/甲.xlsx|Data|picture F1 same",
                              "lo-objects/甲.xlsx|Data|note B4  : 请复核"};
        const QStringList xlsx{"split-objects/乙.xlsx|Sheet|picture F1 same", "split-objects/乙.xlsx|Sheet|note B3 审核: 请复核",
                               "split-objects/甲.xlsx|Sheet|picture F1 same"};
        const QString chart = QStringLiteral("split-objects/乙.xlsx|Sheet|chart barChart F2 Sheet!$D$1 Sheet!$B$2:$B$5 Sheet!$D$2:$D$5");
        for (const QString &office : {QString(), QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray mode = office.isEmpty() ? QByteArray("normal") : office.toLatin1();
            // Each chart no key's workbook holds whole is named once, in both modes.
            QTest::addRow("%s, xls", mode.constData())
                << office << "xls/lo-objects.xls" << xls
                << QStringList{"<%1>的工作表<Data>中的图表不在拆分的区域内，已略过"};
            QTest::addRow("%s, xlsx", mode.constData())
                << office << "xlsx" << (office.isEmpty() ? QStringList(xlsx) << chart : xlsx)
                << QStringList{"<%1>的工作表<Sheet>中的图表不在拆分的区域内，已略过"};
        }
    }

    void objectsGoWithTheirKey()
    {
        QFETCH(QString, office);
        QFETCH(QString, source);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, logged);
        openTool(office);
        QString logo;
        const QString book = splitObjectsBook(source, m_inputs.path(), logo);
        QVERIFY(!book.isEmpty());
        load({book});
        m_page->splitInfo.splitColumns = {3};
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Choice{1, 0, false, 0}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        QStringList seen = objectLines(out.path(), logo);
        // Every chart kept reads the sheet it is on, which its workbook holds: the chart reading Other, a sheet no
        // piece holds, is left out (and named), never kept reading #REF!.
        for (const QString &line : seen.filter(QStringLiteral("|chart "))) {
            const QString sheet = line.section(QLatin1Char('|'), 1, 1);
            const QStringList references = line.section(QLatin1Char('|'), 2).split(QLatin1Char(' ')).mid(3);
            for (const QString &reference : references)
                QVERIFY2(reference.startsWith(sheet + QLatin1Char('!')) || reference.startsWith("'" + sheet + "'!"),
                         qPrintable(line));
        }
        if (!office.isEmpty())
            seen = seen.filter(QRegularExpression(QStringLiteral("\\|(picture|note) ")));
        objects.sort();
        QCOMPARE(seen, objects);
        for (QString &line : logged)
            line = line.arg(book);
        QCOMPARE(logOf(m_page.get()).filter(QStringLiteral("中的图")), logged);
    }
};

QTEST_MAIN(TestSplitSheetMult)
#include "tst_splitsheetmult.moc"
