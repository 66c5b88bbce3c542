// The column-value split page driven as a user drives it, offscreen, in normal mode and in call mode under both
// suites: workbooks dropped, a range narrowed, split columns ticked, the naming rule and the folder chosen, the task
// run, cancelled or failing; every workbook written read back by openpyxl and checked by the xlsx lint tool.
#include "tools/split/SplitSheetField.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tests/tools/split/SplitPageSupport.h"
#include "tests/support/awkwardbook.h"
#include "widgets/QHeaderViewCheck.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBrowser>

using namespace SplitFixtures;
using namespace SplitPageSupport;
using TablePageTest::onNextModal;

namespace {

// In `dir`; every sheet has the head row 名称, 数, 城市 (bold) unless said:
// - 销售.xlsx: 一月 with a 北京, b 上海, c 北京, d (no city), the tail 合计; B as "0.00"; row 3 24 high;
// - 两表.xlsx: 一月 as above and 二月 with e 北京, f 天津;
// - 四城.xlsx: 一月 with 北京, 上海, 北京, 天津 in C;
// - 空格.xlsx: S with the texts A, 1 and "A ", 1 in A and B (no head row);
// - 合并.xlsx: S with 上海 in C2, 北京 in C3:C5 merged, 上海 in C6, "h" in A6:B6 merged;
// - 斜杠.xlsx: S with a/b and "a b" in C;
// - 标题.xlsx: 一月 (城市 in C), 二月 (城市 in E, other texts in C) and 三月 (no 城市);
// - 框.xlsx: S with "上方" in A1, the range rows 2-7 (head 2, 北京 上海 北京 天津 in C3:C6, tail 7), "下方" in A8,
//   "旁" in E1:E8, "=B<r>*2" in D3:D6, "=SUM(B3:B6)" in B7 (formulas without stored results);
// - 跨列.xlsx: S with B3:C4 merged holding 北京 and 上海 in C5;
// - 短.xlsx: 一月 of the head row only, 二月 as in 销售.xlsx;
// - 旧.xls: 一月 as in 销售.xlsx without the tail;
// - cities.csv: name, n, city with a bj, b sh, c bj and the tail row total.
void writeFieldInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl, xlwt
from openpyxl.styles import Font
d = sys.argv[1]

def month(ws, rows, tail=True, head=("名称", "数", "城市")):
    ws.append(list(head))
    for c in range(1, 4):
        ws.cell(1, c).font = Font(bold=True)
    for i, (name, city) in enumerate(rows):
        ws.append([name, i + 1.5, city])
        ws.cell(i + 2, 2).number_format = "0.00"
    if tail:
        ws.append(["合计", 99, None])
    ws.row_dimensions[3].height = 24

JAN = [("a", "北京"), ("b", "上海"), ("c", "北京"), ("d", None)]

def book(name, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, rows in sheets:
        month(wb.create_sheet(title), rows)
    wb.save(os.path.join(d, name))

book("销售.xlsx", [("一月", JAN)])
book("两表.xlsx", [("一月", JAN), ("二月", [("e", "北京"), ("f", "天津")])])
book("四城.xlsx", [("一月", [("a", "北京"), ("b", "上海"), ("c", "北京"), ("d", "天津")])])
book("斜杠.xlsx", [("S", [("a", "a/b"), ("b", "a b")])])

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
ws.append(["A", 1])
ws.append(["A ", 1])
ws.append(["A", 1])
wb.save(os.path.join(d, "空格.xlsx"))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
month(ws, [("a", "上海"), ("b", "北京"), ("c", None), ("d", None), ("e", "上海")], tail=False)
ws.merge_cells("C3:C5")
ws["A6"] = "h"
ws["B6"] = None
ws.merge_cells("A6:B6")
wb.save(os.path.join(d, "合并.xlsx"))

wb = openpyxl.Workbook()
wb.remove(wb.active)
month(wb.create_sheet("一月"), JAN)
feb = wb.create_sheet("二月")
feb.append(["名称", "数", "备注", "x", "城市"])
feb.append(["e", 1, "北京", 0, "天津"])
feb.append(["f", 2, "北京", 0, "上海"])
mar = wb.create_sheet("三月")
mar.append(["名称", "数", "地区"])
mar.append(["g", 1, "北京"])
wb.save(os.path.join(d, "标题.xlsx"))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
ws["A1"] = "上方"
ws.append(["名称", "数", "城市", "双"])
for r, city in enumerate(["北京", "上海", "北京", "天津"], start=3):
    ws.cell(r, 1, "n%d" % r)
    ws.cell(r, 2, r)
    ws.cell(r, 3, city)
    ws.cell(r, 4, "=B%d*2" % r)
ws.cell(7, 1, "合计")
ws.cell(7, 2, '=SUM(B3:B6)')
ws.cell(8, 1, "下方")
for r in range(1, 9):
    ws.cell(r, 5, "旁%d" % r)
wb.save(os.path.join(d, "框.xlsx"))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
month(ws, [("a", None), ("b", None), ("c", "上海")], tail=False)
ws["B3"] = "北京"
ws.merge_cells("B3:C4")
wb.save(os.path.join(d, "跨列.xlsx"))

wb = openpyxl.Workbook()
wb.remove(wb.active)
wb.create_sheet("一月").append(["名称", "数", "城市"])
month(wb.create_sheet("二月"), JAN)
wb.save(os.path.join(d, "短.xlsx"))

old = xlwt.Workbook()
sh = old.add_sheet("一月")
for c, v in enumerate(["名称", "数", "城市"]):
    sh.write(0, c, v)
for r, (name, city) in enumerate(JAN[:3], start=1):
    sh.write(r, 0, name)
    sh.write(r, 1, r)
    sh.write(r, 2, city)
old.save(os.path.join(d, "旧.xls"))
with open(os.path.join(d, "cities.csv"), "w", newline="") as f:
    f.write("name,n,city\r\na,1,bj\r\nb,2,sh\r\nc,3,bj\r\ntotal,6,\r\n")
)"),
                   {dir});
}

struct Choice
{
    int head = 1;
    int tail = 1;
    int exportMode = 1;
    bool byTitle = false;
    int rule = 0; // the position in the name dialog
};

void pressSection(QHeaderView *header, int section)
{
    const QPoint point(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace

class TestSplitSheetField : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_inputs;
    std::unique_ptr<Held<SplitSheetField>> m_page;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    void openTool(const QString &office)
    {
        WorkerCom::defaultOffice = office;
        m_page.reset(new Held<SplitSheetField>(5));
        m_page->comboBoxMode->setCurrentText(office.isEmpty() ? NormalMode : CallMode);
    }

    void load(const QStringList &paths)
    {
        PageTest::drop(m_page.get(), paths);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->isListInUse(), 30000);
    }

    // Fills the settings (the split columns are those the page holds, ticked again by the dialog), picks the naming
    // rule and lets `prompts` answer the folder; with `ticks` the header sections are pressed first.
    void start(const Choice &choice, const QVector<int> &ticks = {})
    {
        onNextModal([=](QWidget *dialog) {
            auto *header = qobject_cast<QHeaderViewCheck *>(
                dialog->findChild<QTableWidget *>("tableWidget")->horizontalHeader());
            for (const int section : ticks)
                pressSection(header, section);
            dialog->findChild<QSpinBox *>("spinBoxHead")->setValue(choice.head);
            dialog->findChild<QSpinBox *>("spinBoxBottom")->setValue(choice.tail);
            dialog->findChild<QRadioButton *>(choice.byTitle ? "radioButtonColName" : "radioButtonColNumb")->click();
            dialog->findChild<QRadioButton *>(choice.exportMode == 1 ? "radioButtonBook" : "radioButtonSheet")->click();
            onNextModal([rule = choice.rule](QWidget *names) {
                names->findChildren<QRadioButton *>().at(rule)->click();
                names->findChild<QPushButton *>("pushButtonAccept")->click();
            });
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        m_page->pushButtonExport->click();
    }

    void run(const Choice &choice, Prompt::Script &prompts, const QString &folder, const QVector<int> &ticks = {})
    {
        prompts.answerPath(folder);
        start(choice, ticks);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
    }

    void verifyWritten(const QString &folder, const QStringList &files, const QStringList &checks)
    {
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
        writeFieldInputs(m_inputs.path());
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
        std::unique_ptr<QWidget> made(createToolPage(appInfoList.at(4)));
        auto *page = qobject_cast<SplitSheetField *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), NormalMode);
        QVERIFY(page->comboBoxMode->isEnabled());
        QCOMPARE(page->rangeButtonText, QStringLiteral("调整"));
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(page->splitInfo.mode, 0);
        QCOMPARE(page->splitInfo.locateMode, 2);
        QCOMPARE(page->splitInfo.exportMode, 1);
    }

    // The rules offered after each export mode; closing any of the three dialogs starts nothing; the settings
    // dialog opens with the settings accepted last.
    void dialogs()
    {
        openTool(QString());
        load({input("销售.xlsx")});
        m_page->splitInfo.splitColumns = {3};
        Prompt::Script prompts;
        QStringList offered;
        for (const int exportMode : {1, 2}) {
            onNextModal([&, exportMode](QWidget *dialog) {
                dialog->findChild<QSpinBox *>("spinBoxBottom")->setValue(exportMode);
                dialog->findChild<QRadioButton *>(exportMode == 1 ? "radioButtonBook" : "radioButtonSheet")->click();
                onNextModal([&](QWidget *names) {
                    QStringList texts;
                    for (QRadioButton *button : names->findChildren<QRadioButton *>())
                        texts << button->text() + (button->isChecked() ? "*" : "");
                    offered << texts.join(',');
                    names->close();
                });
                dialog->findChild<QPushButton *>("pushButtonAccept")->click();
            });
            m_page->pushButtonExport->click();
        }
        QCOMPARE(offered, (QStringList{"单元格文字*,原工作表名,原工作表名+单元格文字,原文件名+单元格文字,"
                                       "原文件名+原工作表名+单元格文字",
                                       "原文件名*,原工作表名,原文件名+原工作表名"}));
        QVERIFY(prompts.requests().isEmpty());

        // The folder dialog cancelled.
        prompts.answerPath(QString());
        start(Choice{1, 0, 1, false, 0});
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().first().title, QStringLiteral("请选择一个空文件夹"));
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));

        // The settings dialog closed: it showed what was accepted last.
        QList<int> seen;
        onNextModal([&](QWidget *dialog) {
            seen = {dialog->findChild<QSpinBox *>("spinBoxHead")->value(),
                    dialog->findChild<QSpinBox *>("spinBoxBottom")->value(),
                    dialog->findChild<QRadioButton *>("radioButtonBook")->isChecked() ? 1 : 2};
            dialog->close();
        });
        m_page->pushButtonExport->click();
        QCOMPARE(seen, (QList<int>{1, 0, 1}));
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(m_page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    void normalSplits_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<bool>("byTitle");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("one workbook per group, by cell text")
            << "销售.xlsx" << QVector<int>{3} << "" << 1 << 1 << 1 << false << 0
            << QStringList{"销售/上海.xlsx", "销售/北京.xlsx", "销售/工作簿.xlsx"}
            << QStringList{"销售/北京.xlsx||sheets|Sheet1", "销售/北京.xlsx|Sheet1|A1|名称",
                           "销售/北京.xlsx|Sheet1|bold|A1,B1,C1", "销售/北京.xlsx|Sheet1|A2|a",
                           "销售/北京.xlsx|Sheet1|A3|c", "销售/北京.xlsx|Sheet1|B3|3.5",
                           "销售/北京.xlsx|Sheet1|format:B3|0.00", "销售/北京.xlsx|Sheet1|A4|合计",
                           "销售/北京.xlsx|Sheet1|maxRow|4", "销售/上海.xlsx|Sheet1|A2|b",
                           "销售/上海.xlsx|Sheet1|height:2|24", "销售/上海.xlsx|Sheet1|A3|合计",
                           "销售/工作簿.xlsx|Sheet1|A2|d", "销售/工作簿.xlsx|Sheet1|maxRow|3"}
            << QStringList{"开始处理：【销售】", "导出(第1组)(行数：2)(北京)", "【一月】拆分完成"};
        QTest::newRow("two listed sheets, by cell text")
            << "两表.xlsx" << QVector<int>{3} << "" << 1 << 1 << 1 << false << 0
            << QStringList{"两表/一月/上海.xlsx", "两表/一月/北京.xlsx", "两表/一月/工作簿.xlsx",
                           "两表/二月/北京.xlsx", "两表/二月/天津.xlsx"}
            << QStringList{"两表/二月/北京.xlsx|Sheet1|A2|e", "两表/二月/北京.xlsx|Sheet1|A3|合计"} << QStringList{};
        QTest::newRow("by file, sheet and cell text")
            << "销售.xlsx" << QVector<int>{3} << "" << 1 << 0 << 1 << false << 4
            << QStringList{"销售-一月-上海.xlsx", "销售-一月-北京.xlsx", "销售-一月-.xlsx"}
            << QStringList{"销售-一月-.xlsx|Sheet1|A2|d", "销售-一月-.xlsx|Sheet1|A3|合计"} << QStringList{};
        QTest::newRow("two split columns, spaces count")
            << "空格.xlsx" << QVector<int>{1, 2} << "" << 0 << 0 << 1 << false << 0
            << QStringList{"空格/A -1.xlsx", "空格/A-1.xlsx"}
            << QStringList{"空格/A-1.xlsx|Sheet1|A1|A", "空格/A-1.xlsx|Sheet1|A2|A", "空格/A -1.xlsx|Sheet1|maxRow|1"}
            << QStringList{};
        QTest::newRow("merged split cells and a merge in one row")
            << "合并.xlsx" << QVector<int>{3} << "" << 1 << 0 << 1 << false << 0
            << QStringList{"合并/上海.xlsx", "合并/北京.xlsx"}
            << QStringList{"合并/北京.xlsx|Sheet1|C2|北京", "合并/北京.xlsx|Sheet1|merges|C2:C4", "合并/北京.xlsx|Sheet1|A4|d",
                           "合并/上海.xlsx|Sheet1|A3|h", "合并/上海.xlsx|Sheet1|merges|"}
            << QStringList{};
        QTest::newRow("one workbook per sheet, keys cleaning to one sheet name")
            << "斜杠.xlsx" << QVector<int>{3} << "" << 1 << 0 << 2 << false << 0 << QStringList{"S/斜杠.xlsx"}
            << QStringList{"S/斜杠.xlsx||sheets|a b,a b-1,工作表", "S/斜杠.xlsx||active|0", "S/斜杠.xlsx|a b|A2|a",
                           "S/斜杠.xlsx|a b|maxRow|2", "S/斜杠.xlsx|a b-1|A2|b", "S/斜杠.xlsx|a b-1|A1|名称"}
            << QStringList{};
        QTest::newRow("one workbook per sheet, named by file")
            << "销售.xlsx" << QVector<int>{3} << "" << 1 << 1 << 2 << false << 0 << QStringList{"一月/销售.xlsx"}
            << QStringList{"一月/销售.xlsx||sheets|北京,上海,工作表", "一月/销售.xlsx|上海|A3|合计"} << QStringList{};
        QTest::newRow("one workbook per sheet, by file and sheet")
            << "销售.xlsx" << QVector<int>{3} << "" << 1 << 1 << 2 << false << 2 << QStringList{"销售-一月.xlsx"}
            << QStringList{"销售-一月.xlsx||sheets|北京,上海,工作表"} << QStringList{};
        QTest::newRow("titles searched in later sheets")
            << "标题.xlsx" << QVector<int>{3} << "" << 1 << 0 << 1 << true << 4
            << QStringList{"标题-一月-上海.xlsx", "标题-一月-北京.xlsx", "标题-一月-.xlsx", "标题-二月-上海.xlsx",
                           "标题-二月-天津.xlsx"}
            << QStringList{"标题-二月-天津.xlsx|Sheet1|A2|e", "标题-二月-天津.xlsx|Sheet1|E1|城市"}
            << QStringList{"未能匹配到要拆分的列标题，跳过"};
        QTest::newRow("too few columns for the split columns")
            << "框.xlsx" << QVector<int>{3, 4} << "2,7,3,3" << 1 << 0 << 1 << false << 0 << QStringList{}
            << QStringList{} << QStringList{"总列数：1，小于拆分列个数：2，跳过"};
        QTest::newRow("too few rows")
            << "短.xlsx" << QVector<int>{3} << "" << 1 << 1 << 1 << false << 3
            << QStringList{"二月/短-上海.xlsx", "二月/短-北京.xlsx", "二月/短-.xlsx"}
            << QStringList{"二月/短-北京.xlsx|Sheet1|A3|c"} << QStringList{"【一月】提取总行数：1，小于等于表头+表尾行数：2，跳过"};
        QTest::newRow("an xls workbook")
            << "旧.xls" << QVector<int>{3} << "" << 1 << 0 << 1 << false << 0
            << QStringList{"旧/上海.xlsx", "旧/北京.xlsx"}
            << QStringList{"旧/北京.xlsx|Sheet1|A3|c", "旧/北京.xlsx|Sheet1|C1|城市"} << QStringList{};
    }

    void normalSplits()
    {
        QFETCH(QString, book);
        QFETCH(QVector<int>, columns);
        QFETCH(QString, range);
        QFETCH(int, head);
        QFETCH(int, tail);
        QFETCH(int, exportMode);
        QFETCH(bool, byTitle);
        QFETCH(int, rule);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, logged);

        openTool(QString());
        load({input(book)});
        if (!range.isEmpty()) {
            const QStringList b = range.split(',');
            narrow(m_page.get(), b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt());
        }
        m_page->splitInfo.splitColumns = columns;
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Choice{head, tail, exportMode, byTitle, rule}, prompts, out.path());
        // A task that wrote nothing ends with the sheets it passed over.
        QCOMPARE(lastBox(prompts), files.isEmpty() ? QStringLiteral("没有拆分出任何文件\n跳过的工作表%1个：\n%2")
                                                         .arg(logged.size()).arg(logged.join(QLatin1Char('\n')))
                                                   : QStringLiteral("任务完成，导出位置：") + out.path());
        files.sort();
        verifyWritten(out.path(), files, checks);
        const QStringList lines = logOf(m_page.get());
        for (const QString &line : logged)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join('\n')));
    }

    // A range from column C: its first header section stands for column C.
    void rangeFromColumnC()
    {
        openTool(QString());
        load({input("销售.xlsx")});
        narrow(m_page.get(), 1, 6, 3, 3);
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Choice{1, 1, 1, false, 0}, prompts, out.path(), {0});
        QCOMPARE(m_page->splitInfo.splitColumns, QVector<int>{3});
        verifyWritten(out.path(), {"销售/上海.xlsx", "销售/北京.xlsx", "销售/工作簿.xlsx"},
                      {"销售/北京.xlsx|Sheet1|A1|城市", "销售/北京.xlsx|Sheet1|A2|北京", "销售/北京.xlsx|Sheet1|maxCol|1"});
    }

    void callSplits_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("range"); // first row, last row, first column, last column; empty: the sheet
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("firstPiece"); // the first "导出(" line of the log; empty: not checked

        for (const QString &office : {QStringLiteral("Excel"), QStringLiteral("WPS")}) {
            const QByteArray tag = office.toUtf8();
            QTest::addRow("%s: sheets in key order", tag.constData())
                << office << "四城.xlsx" << "" << 1 << 2 << 1 << QStringList{"四城/一月.xlsx"}
                << QStringList{"四城/一月.xlsx||sheets|上海,北京,天津", "四城/一月.xlsx|北京|A2|a",
                               "四城/一月.xlsx|北京|A3|c", "四城/一月.xlsx|北京|A4|合计", "四城/一月.xlsx|天津|maxRow|3",
                               "四城/一月.xlsx|上海|selection|A1 A1"}
                << "导出(第3组)(天津)";
            QTest::addRow("%s: rows and columns beside the range, formulas", tag.constData())
                << office << "框.xlsx" << "2,7,1,4" << 1 << 1 << 0
                << QStringList{"框/上海.xlsx", "框/北京.xlsx", "框/天津.xlsx"}
                << QStringList{"框/北京.xlsx||sheets|北京", "框/北京.xlsx|北京|A1|上方", "框/北京.xlsx|北京|A2|名称",
                               "框/北京.xlsx|北京|A3|n3", "框/北京.xlsx|北京|A4|n5", "框/北京.xlsx|北京|D4|=B4*2",
                               "框/北京.xlsx|北京|A5|合计", "框/北京.xlsx|北京|A6|下方", "框/北京.xlsx|北京|E6|旁8",
                               "框/北京.xlsx|北京|B5|=SUM(B3:B4)", "框/北京.xlsx|北京|result:B5|8",
                               "框/北京.xlsx|北京|result:D4|10",
                               "框/天津.xlsx|天津|A3|n6", "框/天津.xlsx|天津|maxRow|5"}
                << "";
            QTest::addRow("%s: a merge across two columns", tag.constData())
                << office << "跨列.xlsx" << "" << 0 << 1 << 0 << QStringList{"跨列/北京.xlsx", "跨列/工作簿.xlsx"}
                << QStringList{"跨列/北京.xlsx|北京|A2|b", "跨列/北京.xlsx|北京|A3|c", "跨列/北京.xlsx|北京|maxRow|3"}
                << "";
            QTest::addRow("%s: the first sheet too short", tag.constData())
                << office << "短.xlsx" << "" << 1 << 1 << 0
                << QStringList{"短/二月/上海.xlsx", "短/二月/北京.xlsx", "短/二月/工作簿.xlsx"}
                << QStringList{"短/二月/北京.xlsx|北京|A3|c"} << "";
            QTest::addRow("%s: an xls workbook", tag.constData())
                << office << "旧.xls" << "" << 0 << 1 << 0 << QStringList{"旧/上海.xlsx", "旧/北京.xlsx"}
                << QStringList{"旧/北京.xlsx|北京|A3|c"} << "";
            // Each key's workbook holds its own rows only (the csv's one sheet is found).
            QTest::addRow("%s: a csv file", tag.constData())
                << office << "cities.csv" << "" << 1 << 1 << 0 << QStringList{"cities/bj.xlsx", "cities/sh.xlsx"}
                << QStringList{"cities/bj.xlsx||sheets|bj", "cities/bj.xlsx|bj|A2|a", "cities/bj.xlsx|bj|A3|c",
                               "cities/bj.xlsx|bj|A4|total", "cities/bj.xlsx|bj|maxRow|4", "cities/sh.xlsx|sh|A2|b",
                               "cities/sh.xlsx|sh|maxRow|3"}
                << "";
        }
    }

    void callSplits()
    {
        QFETCH(QString, office);
        QFETCH(QString, book);
        QFETCH(QString, range);
        QFETCH(int, tail);
        QFETCH(int, exportMode);
        QFETCH(int, rule);
        QFETCH(QStringList, files);
        QFETCH(QStringList, checks);
        QFETCH(QString, firstPiece);

        openTool(office);
        load({input(book)});
        if (!range.isEmpty()) {
            const QStringList b = range.split(',');
            narrow(m_page.get(), b.at(0).toInt(), b.at(1).toInt(), b.at(2).toInt(), b.at(3).toInt());
        }
        m_page->splitInfo.splitColumns = {3};
        QTemporaryDir out;
        Prompt::Script prompts;
        if (book.endsWith(".csv"))
            prompts.answerButton(QMessageBox::Ok); // the advice on csv inputs
        run(Choice{1, tail, exportMode, false, rule}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        files.sort();
        verifyWritten(out.path(), files, checks);
        if (!firstPiece.isEmpty())
            QCOMPARE(logOf(m_page.get()).filter(QStringLiteral("导出(")).value(0), firstPiece);
    }

    // An xls report split by 部门 (甲 in rows 2, 4, 6, 8, 10): its logo (on the head row) in every piece, its note
    // (on B6) in 甲's at the row it lands on (B4), in both modes. Normal mode names the charts (one beside row 2,
    // one below the data, each reading rows of both groups) once as in no piece; call mode keeps the rows around the data in every
    // piece, 甲's column chart reading 甲's rows.
    void xlsObjectsGoWithTheirRows_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addRow("normal") << QString();
        QTest::addRow("call") << QStringLiteral("Excel");
    }

    void xlsObjectsGoWithTheirRows()
    {
        QFETCH(QString, office);
        openTool(office);
        const QString book = placeDataFile(m_inputs.path(), "xls/lo-objects.xls");
        QVERIFY(!book.isEmpty());
        load({book});
        m_page->splitInfo.splitColumns = {3};
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Choice{1, 0, 1, false, 0}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QStringList files{"lo-objects/Data/乙.xlsx", "lo-objects/Data/甲.xlsx"};
        QCOMPARE(filesUnder(out.path()).filter(QStringLiteral("Data")), files);

        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        const QJsonObject objects = describeObjects(out.path(), fixtureLogo());
        const auto of = [&](const QString &file) {
            const QJsonObject sheets = objects.value(file).toObject();
            return sheets.value(sheets.keys().value(0)).toVariant().toStringList();
        };
        QCOMPARE(of(files.at(0)), QStringList{"picture F1 same"});
        QStringList first{"picture F1 same", "note B4  : 请复核"};
        if (!office.isEmpty()) // the engine's copy deletes 乙's rows under the column chart, which shrinks its series
            first << QStringLiteral("chart barChart I2 '甲'!$D$1 '甲'!$B$2:$B$6 '甲'!$D$2:$D$6");
        QCOMPARE(of(files.at(1)), first);
        const QStringList lines = logOf(m_page.get());
        // Named once in both modes, though each call-mode piece's save left the pie chart out.
        QCOMPARE(lines.filter(QStringLiteral("中的图")),
                 QStringList{QStringLiteral("<%1>的工作表<Data>中的图表不在拆分的区域内，已略过").arg(book)});
    }

    // Split by 部门 (甲 in rows 2-5, 乙 in rows 6-9), the chart reading D1 and 乙's rows comes into 乙's sheet, its
    // series at the rows they landed on; the chart over both groups' rows is named once. The xlsx report's logo (on
    // the head row) goes into both groups, its note (B7) into 乙's where row 7 went, and its chart reading another
    // sheet (below the data) is named as in no piece. Call mode brings the xls report's chart alike and names the
    // other once, as normal mode does, though the save of 甲's piece, which kept its place, left it out too. The
    // suite's copies of the xlsx report keep what reads the sheet (series shrunk to the rows left) and leave out
    // the chart reading Other, named once however the pieces were made.
    void chartsGoWithTheirGroup_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<QStringList>("objects"); // file|sheet|object
        QTest::addColumn<QStringList>("logged");  // %1 the report
        const QString chart = QStringLiteral("chart barChart F2 %1$D$1 %1$B$2:$B$5 %1$D$2:$D$5");
        const QString named = QStringLiteral("<%1>的工作表<Sheet>中的图表");
        const QStringList once{named + "不在拆分的区域内，已略过"};
        QTest::addRow("xls, a workbook a group")
            << QString() << "xls" << 1 << QStringList{"split-charts/乙.xlsx|Sheet1|" + chart.arg("'Sheet1'!")} << once;
        QTest::addRow("xls, a sheet a group")
            << QString() << "xls" << 2 << QStringList{"Sheet/split-charts.xlsx|乙|" + chart.arg("'乙'!")} << once;
        QTest::addRow("xls, call, a workbook a group")
            << QStringLiteral("Excel") << "xls" << 1 << QStringList{"split-charts/乙.xlsx|乙|" + chart.arg("'乙'!")}
            << once;
        for (const int exportMode : {1, 2}) {
            const QString group = exportMode == 1 ? "split-objects/Sheet/%1.xlsx|Sheet1|" : "Sheet/split-objects.xlsx|%1|";
            const QString sheet = group.arg("乙").section('|', 1, 1) + QLatin1Char('!');
            QTest::addRow("xlsx, export %d", exportMode)
                << QString() << "xlsx" << exportMode
                << QStringList({group.arg("乙") + chart.arg(sheet), group.arg("乙") + "note B3 审核: 请复核",
                                group.arg("乙") + "picture F1 same", group.arg("甲") + "picture F1 same"})
                << once;
            // The suite's copies keep the charts reading the sheet, their series shrunk to the rows left, and
            // leave out the one reading Other, a sheet no piece holds; it is named once.
            const QString shrunk = QStringLiteral("chart barChart F6 %1$D$1 %1#REF! %1#REF!");
            const QString pie = QStringLiteral("chart pieChart L2 %1D1 %1$B$2:$B$5 %1$D$2:$D$5");
            QStringList kept;
            for (const QString &key : {QStringLiteral("甲"), QStringLiteral("乙")}) {
                const QString at = QString(exportMode == 1 ? "split-objects/Sheet/%1.xlsx|%1|" : "Sheet/split-objects.xlsx|%1|").arg(key);
                kept << at + pie.arg(key + '!') << at + "picture F1 same";
                if (key == QStringLiteral("乙"))
                    kept << at + chart.arg(key + '!') << at + "note B3 审核: 请复核";
                else
                    kept << at + shrunk.arg(key + '!');
            }
            kept.sort();
            QTest::addRow("xlsx, call, export %d", exportMode) << QStringLiteral("Excel") << "xlsx" << exportMode << kept
                                                               << once;
        }
    }

    void chartsGoWithTheirGroup()
    {
        QFETCH(QString, office);
        QFETCH(QString, source);
        QFETCH(int, exportMode);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, logged);
        openTool(office);
        if (!office.isEmpty() && source == QLatin1String("xls"))
            QTest::ignoreMessage(QtWarningMsg, "Office: 拆分-甲.xls【甲】中的图表无法转换，已略过");
        QString logo;
        const QString book = splitObjectsBook(source, m_inputs.path(), logo);
        QVERIFY(!book.isEmpty());
        load({book});
        m_page->splitInfo.splitColumns = {3};
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Choice{1, 0, exportMode, false, 0}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        TABULON_VERIFY_LINT(pathsUnder(out.path()));
        QCOMPARE(objectLines(out.path(), logo), objects);
        for (QString &line : logged)
            line = line.arg(book);
        QCOMPARE(logOf(m_page.get()).filter(QStringLiteral("中的图")), logged);
    }

    // The awkward workbook split by its text IDs in each working mode: each piece holds its records as they were
    // (text IDs, 1904 dates as the same days, "¥#,##0" amounts, booleans, errors, a formula without a stored result
    // giving its value), a hidden record stays hidden and the hidden column too.
    void keepsWhatUsersHad_data() { AwkwardBook::addWorkingModes(); }

    void keepsWhatUsersHad()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        const QString input = dir.filePath("awkward.xlsx");
        QVERIFY(AwkwardBook::write(input));
        const QStringList seen = AwkwardBook::content(input);
        openTool(office);
        load({input});
        m_page->splitInfo.splitColumns = {1};
        QTemporaryDir out;
        Prompt::Script prompts;
        run(Choice{1, 0, 1, false, 0}, prompts, out.path());
        QCOMPARE(lastBox(prompts), QStringLiteral("任务完成，导出位置：") + out.path());
        const QStringList files = filesUnder(out.path());
        const QStringList first = files.filter(QRegularExpression("00123\\.xlsx$"));
        const QStringList second = files.filter(QRegularExpression("00456\\.xlsx$"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        const QString firstPath = QDir(out.path()).filePath(first.first());
        const QString secondPath = QDir(out.path()).filePath(second.first());
        TABULON_VERIFY_LINT(QStringList({firstPath, secondPath}));
        const QString hiddenColumns = QStringLiteral("hidden columns ['H']");
        AWKWARD_COMPARE(AwkwardBook::content(firstPath, true).mid(2),
                        (AwkwardBook::tableLines(seen, {{1, 1}, {2, 2}, {4, 3}})
                            + QStringList{QStringLiteral("hidden rows []"), hiddenColumns}));
        AWKWARD_COMPARE(AwkwardBook::content(secondPath, true).mid(2),
                        (AwkwardBook::tableLines(seen, {{1, 1}, {3, 2}})
                            + QStringList{QStringLiteral("hidden rows [2]"), hiddenColumns}));
    }

    void callFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("box"); // "<out>" stands for the export folder
        QTest::newRow("the sheet cannot be renamed")
            << "Excel" << "Name" << 2 << "复制工作表到新文件失败，更换导出方式：\n<out>/销售/北京.xlsx\n北京";
        // The copy's one sheet does not read as 一月: the piece would be some other sheet, trimmed and saved.
        for (const QString office : {"Excel", "WPS"})
            QTest::addRow("%s: the listed sheet missing from its copy", qPrintable(office))
                << office << "Name" << 0 << "打开工作表失败：\n<out>/销售/北京.xlsx";
        QTest::newRow("Excel refuses the save")
            << "Excel" << "SaveAs" << 0 << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/销售/北京.xlsx";
        QTest::newRow("WPS refuses the save")
            << "WPS" << "SaveAs" << 0 << "保存失败，请检查导出位置是否有同名文件且被占用：\n<out>/销售/北京.xlsx";
    }

    // A failure ends the task with its message; the piece is not left at its path.
    void callFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, box);
        openTool(office);
        load({input("销售.xlsx")});
        m_page->splitInfo.splitColumns = {3};
        QTemporaryDir out;
        box.replace("<out>", out.path());
        Prompt::Script prompts;
        Office::TestSeam::failNext(member, skip);
        run(Choice{1, 1, 1, false, 0}, prompts, out.path());
        QCOMPARE(lastBox(prompts), box);
        QCOMPARE(filesUnder(out.path()), QStringList());
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("exportMode");
        QTest::newRow("normal, a workbook per group") << QString() << 1;
        QTest::newRow("normal, a workbook per sheet") << QString() << 2;
        QTest::newRow("call, a workbook per group") << QStringLiteral("Excel") << 1;
    }

    // A cancel leaves no output of the task and no finish box.
    void cancel()
    {
        QFETCH(QString, office);
        QFETCH(int, exportMode);
        openTool(office);
        load({input("两表.xlsx")});
        m_page->splitInfo.splitColumns = {3};
        m_page->holdAt = office.isEmpty() ? QStringLiteral("工作表 2 / 2") : QStringLiteral("【1/1】【2/2】");
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerPath(out.path());
        start(Choice{1, 0, exportMode, false, 0});
        QTRY_VERIFY_WITH_TIMEOUT(m_page->held, 60000);
        QVERIFY(!filesUnder(out.path()).isEmpty());
        prompts.clearRequests();
        m_page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(filesUnder(out.path()), QStringList(), 30000);
        QVERIFY(prompts.requests().isEmpty());
    }
};

QTEST_MAIN(TestSplitSheetField)
#include "tst_splitsheetfield.moc"
