// The merge-sheets page in normal mode as a user drives it, offscreen: workbooks dropped, the merge options chosen
// in the dialog, the output file or folder chosen, the task run or cancelled; the outputs read back by openpyxl
// and checked by the xlsx lint tool.
#include "tools/merge/UnionSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/merge/MergeFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>

using namespace MergeFixtures;
using TablePageTest::onNextModal;

namespace {

// Inputs, each a workbook written by openpyxl:
// a.xlsx  "Sheet1": titles T1..T3 (bold), 2 data rows (B2 "0.00"), row 2 25 high, column A 12 wide;
// b.xlsx  "Sheet1": titles T1..T3, 3 data rows;
// k1.xlsx K T1 T1 V / 1 x y 10; k2.xlsx V T1 K / 20 z 2; k3.xlsx K NEW / 3 n (matched titles);
// rows.xlsx sheets "十" (10 rows), "二" (2 rows), "五" (5 rows), column A "<sheet>-<row>";
// three.xlsx sheets "三" (3 rows), "四" (3 title rows and 2 data rows);
// h3.xlsx 4 rows x 3 columns (widths 11, 12, 13), h4.xlsx 3 rows x 4 columns (widths 14..17);
// r1.xlsx rows A 1 / B 2 / C 3; r2.xlsx rows C 30 / A 10 / D 40 (titles in column A);
// ht5.xlsx 5 rows of 20 pt, ht8.xlsx 8 rows of 30 pt, 2 columns each;
// m1.xlsx titles K A B C / 1 2 3 4; m2.xlsx titles A Z B with A2:C2 merged holding "M";
// big.xlsx sheets "S1".."S3" of 4000 rows each, column A counting on across the sheets (1..12000);
// w1.xlsx, w2.xlsx sheets "A" and "B", A1 "<book>-<sheet>";
// pipe.xlsx sheet "a|b"; d1.xlsx sheet "Data", d2.xlsx sheet "DATA".
void writeSheetInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl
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
    return wb

wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Sheet1"
ws.append(["T1", "T2", "T3"]); ws.append(["a1", 1.5, "x"]); ws.append(["a2", 2.5, "y"])
for c in ws[1]: c.font = Font(bold=True)
ws["B2"].number_format = "0.00"
ws.row_dimensions[2].height = 25
ws.column_dimensions["A"].width = 12
wb.save(os.path.join(d, "a.xlsx"))
book("b.xlsx", [("Sheet1", [["T1", "T2", "T3"], ["b1", 1, "p"], ["b2", 2, "q"], ["b3", 3, "r"]])])
book("k1.xlsx", [("Sheet1", [["K", "T1", "T1", "V"], [1, "x", "y", 10]])])
book("k2.xlsx", [("Sheet1", [["V", "T1", "K"], [20, "z", 2]])])
book("k3.xlsx", [("Sheet1", [["K", "NEW"], [3, "n"]])])
book("rows.xlsx", [(s, [["%s-%d" % (s, r)] for r in range(1, n + 1)]) for s, n in (("十", 10), ("二", 2), ("五", 5))])
book("three.xlsx", [("三", [["H1"], ["H2"], ["H3"]]), ("四", [["H1"], ["H2"], ["H3"], ["d1"], ["d2"]])])
wb = book("h3.xlsx", [("Sheet1", [["%d-%d" % (r, c) for c in range(1, 4)] for r in range(1, 5)])])
ws = wb.active
for i, col in enumerate("ABC"): ws.column_dimensions[col].width = 11 + i
wb.save(os.path.join(d, "h3.xlsx"))
wb = book("h4.xlsx", [("Sheet1", [["g%d-%d" % (r, c) for c in range(1, 5)] for r in range(1, 4)])])
ws = wb.active
for i, col in enumerate("ABCD"): ws.column_dimensions[col].width = 14 + i
wb.save(os.path.join(d, "h4.xlsx"))
book("r1.xlsx", [("Sheet1", [["A", 1], ["B", 2], ["C", 3]])])
book("r2.xlsx", [("Sheet1", [["C", 30], ["A", 10], ["D", 40]])])
for name, n, h in (("ht5.xlsx", 5, 20), ("ht8.xlsx", 8, 30)):
    wb = book(name, [("Sheet1", [[r, r] for r in range(1, n + 1)])])
    for r in range(1, n + 1): wb.active.row_dimensions[r].height = h
    wb.save(os.path.join(d, name))
book("m1.xlsx", [("Sheet1", [["K", "A", "B", "C"], [1, 2, 3, 4]])])
wb = book("m2.xlsx", [("Sheet1", [["A", "Z", "B"], ["M", None, None]])])
wb.active.merge_cells("A2:C2"); wb.save(os.path.join(d, "m2.xlsx"))
wb = openpyxl.Workbook(write_only=True)
for s in range(3):
    ws = wb.create_sheet("S%d" % (s + 1))
    for r in range(1, 4001):
        ws.append([s * 4000 + r, "t"])
wb.save(os.path.join(d, "big.xlsx"))
for w in ("w1", "w2"):
    book(w + ".xlsx", [(s, [["%s-%s" % (w, s)]]) for s in ("A", "B")])
book("pipe.xlsx", [("a|b", [["p"]])])
book("d1.xlsx", [("Data", [["d1"]])])
book("d2.xlsx", [("DATA", [["d2"]])])
)"),
                   {dir});
}

// The cells as "A1=v" texts in row order, for comparing a whole small sheet at once.
QStringList cellTexts(const QJsonObject &sheet)
{
    const QJsonObject cells = sheet.value("cells").toObject();
    QList<QPair<QPair<int, int>, QString>> sorted;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString ref = it.key();
        int split = 0;
        while (split < ref.size() && ref.at(split).isLetter())
            ++split;
        int col = 0;
        for (int i = 0; i < split; ++i)
            col = col * 26 + (ref.at(i).unicode() - 'A' + 1);
        sorted.append({{ref.mid(split).toInt(), col}, ref + '=' + it.value().toVariant().toString()});
    }
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (const auto &entry : sorted)
        texts.append(entry.second);
    return texts;
}

// The options as a user sets them in the dialog.
struct Choice
{
    int direction = 2;
    int titleRows = 0;
    int mode = 1;
    bool addSource = false;
    bool maxHeight = false;
    bool maxWidth = false;
    bool keepMerged = false;
};

void answerDialog(const Choice &choice)
{
    onNextModal([choice](QWidget *modal) {
        const auto radio = [modal](const QString &name) { modal->findChild<QRadioButton *>(name)->click(); };
        radio(choice.direction == 1 ? "radioButtonHorizontal" : "radioButtonVertical");
        if (choice.titleRows == 0) {
            radio("radioButtonNotAuto1");
        } else if (choice.titleRows < 0) {
            radio("radioButtonNotAuto2");
            modal->findChild<QSpinBox *>("spinBoxHeadSize1")->setValue(-choice.titleRows);
        } else {
            radio("radioButtonAuto");
            modal->findChild<QSpinBox *>("spinBoxHeadSize2")->setValue(choice.titleRows);
        }
        radio(QStringLiteral("radioButtonType%1").arg(choice.mode));
        modal->findChild<QCheckBox *>("checkBoxShowSource")->setChecked(choice.addSource);
        modal->findChild<QCheckBox *>("checkBoxMaxHeight")->setChecked(choice.maxHeight);
        modal->findChild<QCheckBox *>("checkBoxMaxWidth")->setChecked(choice.maxWidth);
        modal->findChild<QCheckBox *>("checkBoxHaveSpan")->setChecked(choice.keepMerged);
        modal->findChild<QPushButton *>("pushButtonAccept")->click();
    });
}

using HeldUnionSheet = HeldPage<UnionSheet>;

} // namespace

class TestUnionSheet : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_inputs;
    HeldUnionSheet *page = nullptr;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    void load(const QStringList &names)
    {
        if (names.isEmpty())
            return;
        QStringList paths;
        for (const QString &name : names)
            paths.append(input(name));
        PageTest::drop(page, paths);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isListInUse(), 30000);
    }

    // Runs a merge of the named inputs with the options to `target` (a file, or a folder in mode 3) and waits
    // for its end; the prompts shown on the way.
    QList<Prompt::Request> merge(const QStringList &names, const Choice &choice, const QString &target)
    {
        load(names);
        Prompt::Script prompts;
        prompts.answerPath(target);
        answerDialog(choice);
        page->pushButtonExport->click();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 120000); }();
        return prompts.requests();
    }

    QString log() const { return PageTest::logLines(page->textBrowserLog).join('\n'); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_inputs.isValid());
        writeSheetInputs(m_inputs.path());
    }

    void init() { page = new HeldUnionSheet(1); }

    void cleanup()
    {
        delete page;
        page = nullptr;
        FileAccess::setOverrides({});
    }

    void factoryMakesPage()
    {
        QWidget *made = createToolPage(appInfoList.at(1));
        auto *sheet = qobject_cast<UnionSheet *>(made);
        QVERIFY(sheet);
        QCOMPARE(made->windowTitle(), QStringLiteral("合并工作表"));
        QVERIFY(made->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(sheet->comboBoxMode->currentText(), QStringLiteral("普通模式"));
        QCOMPARE(sheet->rangeButtonText, QStringLiteral("调整"));
        QCOMPARE(sheet->aboutList.at(1).title, QStringLiteral("标题自动匹配失败？"));
        delete made;
    }

    // Stacking two sheets by position, with fixed titles, with source labels.
    void stacks_data()
    {
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<bool>("addSource");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("b1Row"); // where b's first data row lands
        QTest::newRow("by position") << 0 << false << 7 << "A5";
        QTest::newRow("fixed titles") << -1 << false << 6 << "A4";
        QTest::newRow("labels, no titles") << 0 << true << 7 << "C5";
        QTest::newRow("labels, matched titles") << 1 << true << 6 << "C4";
    }

    void stacks()
    {
        QFETCH(int, titleRows);
        QFETCH(bool, addSource);
        QFETCH(int, rows);
        QFETCH(QString, b1Row);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = titleRows;
        choice.addSource = addSource;
        const QList<Prompt::Request> asked = merge({"a.xlsx", "b.xlsx"}, choice, target);
        QCOMPARE(asked.last().text, QStringLiteral("任务完成，导出位置：") + target);
        TABULON_VERIFY_LINT(target);
        const QJsonObject output = describe(target);
        QCOMPARE(stringsOf(output.value("sheets")), QStringList{"合并工作表"});
        const QJsonObject sheet = sheetOf(output, "合并工作表");
        QCOMPARE(sheet.value("maxRow").toInt(), rows);
        const QJsonObject cells = sheet.value("cells").toObject();
        QCOMPARE(cells.value(b1Row).toString(), QStringLiteral("b1"));
        const QString firstData = addSource ? "C" : "A";
        QCOMPARE(cells.value(firstData + "1").toString(), QStringLiteral("T1"));
        // The sources' formats and sizes come along.
        QCOMPARE(sheet.value("formats").toObject().value(addSource ? "D2" : "B2").toString(), QStringLiteral("0.00"));
        QVERIFY(stringsOf(sheet.value("bold")).contains(firstData + "1"));
        QCOMPARE(sheet.value("heights").toObject().value("2").toDouble(), 25.0);
        if (!addSource) {
            QCOMPARE(sheet.value("widths").toObject().value("A").toDouble(), 12.0);
            return;
        }
        const QJsonObject widths = sheet.value("widths").toObject();
        QCOMPARE(widths.value("A").toDouble(), 16.0);
        QCOMPARE(widths.value("B").toDouble(), 10.0);
        const QJsonObject colors = sheet.value("colors").toObject();
        const int aRow = titleRows > 0 ? 2 : 1;
        QCOMPARE(cells.value(QStringLiteral("A%1").arg(aRow)).toString(), QStringLiteral("a"));
        QCOMPARE(cells.value(QStringLiteral("B%1").arg(aRow)).toString(), QStringLiteral("Sheet1"));
        QCOMPARE(colors.value(QStringLiteral("A%1").arg(aRow)).toString(), QStringLiteral("FF7030A0"));
        QCOMPARE(colors.value("A" + b1Row.mid(1)).toString(), QStringLiteral("FF00B0F0"));
        QCOMPARE(cells.value("A" + b1Row.mid(1)).toString(), QStringLiteral("b"));
        if (titleRows > 0) {
            QCOMPARE(cells.value("A1").toString(), QStringLiteral("原文件名"));
            QCOMPARE(cells.value("B1").toString(), QStringLiteral("原工作表"));
            QCOMPARE(colors.value("A1").toString(), QStringLiteral("FF000000"));
            QVERIFY(stringsOf(sheet.value("borders")).contains("A1"));
        }
    }

    // Sheets too short for the titles are passed over with a warning; the next merged sheet is the first one.
    void skipsShortSheets_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("column");
        QStringList ten;
        for (int r = 1; r <= 10; ++r)
            ten.append(QStringLiteral("十-%1").arg(r));
        QTest::newRow("fixed 2") << "rows.xlsx" << -2 << "【二】提取的行范围（3~2）小于等于标题行数：0，跳过"
                                 << ten + QStringList{"五-3", "五-4", "五-5"};
        QTest::newRow("matched 3, first too short")
            << "three.xlsx" << 3 << "【三】提取的行范围（1~3）小于等于标题行数：3，跳过"
            << QStringList{"H1", "H2", "H3", "d1", "d2"};
    }

    void skipsShortSheets()
    {
        QFETCH(QString, book);
        QFETCH(int, titleRows);
        QFETCH(QString, warning);
        QFETCH(QStringList, column);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = titleRows;
        merge({book}, choice, target);
        QVERIFY2(log().contains(warning), qPrintable(log()));
        const QJsonObject cells = sheetOf(describe(target), "合并工作表").value("cells").toObject();
        QStringList found;
        for (int r = 1; cells.contains(QStringLiteral("A%1").arg(r)); ++r)
            found.append(cells.value(QStringLiteral("A%1").arg(r)).toString());
        QCOMPARE(found, column);
    }

    // Matched titles: reordered columns land under their titles, a new title opens a column at the right, two
    // equal titles of one sheet stay two columns and a later single one fills the first.
    void matchesTitles()
    {
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = 1;
        merge({"k1.xlsx", "k2.xlsx", "k3.xlsx"}, choice, target);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(cellTexts(sheetOf(describe(target), "合并工作表")),
                 (QStringList{"A1=K", "B1=T1", "C1=T1", "D1=V", "E1=NEW", "A2=1", "B2=x", "C2=y", "D2=10", "A3=2",
                              "B3=z", "D3=20", "A4=3", "E4=n"}));
    }

    void sideBySide_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<bool>("addSource");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("by position")
            << QStringList{"r1.xlsx", "r2.xlsx"} << 0 << false
            << QStringList{"A1=A", "B1=1", "C1=C", "D1=30", "A2=B", "B2=2", "C2=A", "D2=10", "A3=C", "B3=3", "C3=D",
                           "D3=40"};
        QTest::newRow("matched rows")
            << QStringList{"r1.xlsx", "r2.xlsx"} << 1 << false
            << QStringList{"A1=A", "B1=1", "C1=10", "A2=B", "B2=2", "A3=C", "B3=3", "C3=30", "A4=D", "C4=40"};
        QTest::newRow("fixed titles, labels")
            << QStringList{"r1.xlsx", "r2.xlsx"} << -1 << true
            << QStringList{"A1=原文件名", "B1=r1", "C1=r2", "A2=原工作表", "B2=Sheet1", "C2=Sheet1", "A3=A", "B3=1",
                           "C3=30", "A4=B", "B4=2", "C4=10", "A5=C", "B5=3", "C5=40"};
    }

    void sideBySide()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, titleRows);
        QFETCH(bool, addSource);
        QFETCH(QStringList, cells);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.direction = 1;
        choice.titleRows = titleRows;
        choice.addSource = addSource;
        merge(inputs, choice, target);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(cellTexts(sheetOf(describe(target), "合并工作表")), cells);
    }

    void sideBySideSizes()
    {
        QTemporaryDir out;
        Choice choice;
        choice.direction = 1;
        merge({"h3.xlsx", "h4.xlsx"}, choice, out.filePath("宽.xlsx"));
        const QJsonObject wide = sheetOf(describe(out.filePath("宽.xlsx")), "合并工作表");
        QCOMPARE(wide.value("maxCol").toInt(), 7);
        QCOMPARE(wide.value("cells").toObject().value("D1").toString(), QStringLiteral("g1-1"));
        QCOMPARE(wide.value("cells").toObject().value("C4").toString(), QStringLiteral("4-3"));
        const QJsonObject widths = wide.value("widths").toObject();
        const QStringList letters{"A", "B", "C", "D", "E", "F", "G"};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(widths.value(letters.at(i)).toDouble(), 11.0 + i);

        for (bool greatest : {false, true}) {
            delete page;
            page = new HeldUnionSheet(1);
            const QString target = out.filePath(QStringLiteral("高%1.xlsx").arg(greatest));
            choice.maxHeight = greatest;
            merge({"ht5.xlsx", "ht8.xlsx"}, choice, target);
            const QJsonObject heights = sheetOf(describe(target), "合并工作表").value("heights").toObject();
            for (int r = 1; r <= 8; ++r)
                QCOMPARE(heights.value(QString::number(r)).toDouble(), greatest || r > 5 ? 30.0 : 20.0);
        }
    }

    // A merged data area whose columns land apart is merged run by run, each run showing the area's value.
    void keepsMergedAreas()
    {
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = 1;
        choice.keepMerged = true;
        merge({"m1.xlsx", "m2.xlsx"}, choice, target);
        TABULON_VERIFY_LINT(target);
        const QJsonObject sheet = sheetOf(describe(target), "合并工作表");
        QCOMPARE(stringsOf(sheet.value("merges")), QStringList{"B3:C3"});
        QCOMPARE(sheet.value("cells").toObject().value("B3").toString(), QStringLiteral("M"));
        QCOMPARE(sheet.value("cells").toObject().value("E1").toString(), QStringLiteral("Z"));
    }

    void stacksLargeSheetsInOrder()
    {
        QTemporaryDir out;
        const QString target = out.filePath("大.xlsx");
        merge({"big.xlsx"}, Choice(), target);
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
column = [row[0] for row in ws.iter_rows(values_only=True)]
print(len(column), column == list(range(1, len(column) + 1)))
)"),
                       {target});
        QCOMPARE(read.output.trimmed(), QStringLiteral("12000 True"));
    }

    // Grouped by sheet name: one workbook with a sheet per name, or one workbook per name in a folder, where an
    // unrelated file of that name goes to the trash first.
    void groupsBySheetName()
    {
        load({"w1.xlsx", "w2.xlsx"});
        QCOMPARE(page->sheetGroups(), (QList<QStringList>{{"A", input("w1.xlsx"), input("w2.xlsx")},
                                                          {"B", input("w1.xlsx"), input("w2.xlsx")}}));
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.mode = 2;
        merge({}, choice, target);
        const QJsonObject output = describe(target);
        QCOMPARE(stringsOf(output.value("sheets")), (QStringList{"A", "B"}));
        QCOMPARE(output.value("active").toInt(), 0);
        QCOMPARE(cellTexts(sheetOf(output, "B")), (QStringList{"A1=w1-B", "A2=w2-B"}));

        PageTest::makeFile(out.filePath("A.xlsx"), "an earlier file");
        choice.mode = 3;
        const QList<Prompt::Request> asked = merge({}, choice, out.path());
        QCOMPARE(asked.first().kind, Prompt::Kind::ExistingFolder);
        QCOMPARE(asked.last().text, QStringLiteral("任务完成，导出位置：") + out.path());
        for (const QString name : {"A", "B"}) {
            const QString path = out.filePath(name + ".xlsx");
            TABULON_VERIFY_LINT(path);
            const QJsonObject book = describe(path);
            QCOMPARE(stringsOf(book.value("sheets")), QStringList{name});
            QCOMPARE(cellTexts(sheetOf(book, name)), (QStringList{"A1=w1-" + name, "A2=w2-" + name}));
        }
        QFile trashed(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/A.xlsx"));
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("an earlier file"));
    }

    // Sheet names that make no file name, or that a workbook takes as one name.
    void groupNames()
    {
        QTemporaryDir out;
        Choice choice;
        choice.mode = 3;
        merge({"pipe.xlsx"}, choice, out.path());
        QCOMPARE(stringsOf(describe(out.filePath("ab.xlsx")).value("sheets")), QStringList{"a|b"});

        delete page;
        page = new HeldUnionSheet(1);
        choice.mode = 2;
        const QString target = out.filePath("名.xlsx");
        merge({"d1.xlsx", "d2.xlsx"}, choice, target);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(stringsOf(describe(target).value("sheets")), (QStringList{"Data", "DATA-1"}));
    }

    void cancelLeavesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("one sheet") << 1;
        QTest::newRow("one workbook") << 2;
        QTest::newRow("a workbook per name") << 3;
    }

    void cancelLeavesNothing()
    {
        QFETCH(int, mode);
        load({"w1.xlsx", "w2.xlsx"});
        page->holdAt = QStringLiteral("工作表 4 / 4");
        QTemporaryDir out;
        Prompt::Script prompts;
        prompts.answerPath(mode == 3 ? out.path() : out.filePath("取消.xlsx"));
        Choice choice;
        choice.mode = mode;
        answerDialog(choice);
        page->pushButtonExport->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->held, 30000);
        prompts.clearRequests();
        page->pushButtonExport->click();
        QTRY_COMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(prompts.requests().isEmpty());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void pageChoices()
    {
        load({"a.xlsx"});
        // The save dialog proposes the Desktop file of the day; a file there that cannot go to the trash stops it.
        QTemporaryDir out;
        const QString target = out.filePath("占用.xlsx");
        PageTest::makeFile(target, "kept");
        FileAccess::setOverrides({{}, {}, [](const QString &) { return false; }});
        Prompt::Script prompts;
        prompts.answerPath(target);
        answerDialog(Choice());
        page->pushButtonExport->click();
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        const QList<Prompt::Request> asked = prompts.requests();
        QCOMPARE(asked.first().kind, Prompt::Kind::SaveFile);
        QCOMPARE(asked.first().directory, desktopPath + QStringLiteral("/合并工作表-")
                                              + QDate::currentDate().toString("yyyyMMdd") + ".xlsx");
        QCOMPARE(asked.last().title + '|' + asked.last().text,
                 QStringLiteral("提示|导出失败：导出位置存在同名文件且无法删除：\n") + target);
        QCOMPARE(page->unionInfo.mergeMode, 1);

        // "清空" resets the options the next dialog opens with.
        page->unionInfo.titleRows = 3;
        page->pushButtonClear->click();
        QCOMPARE(page->unionInfo.titleRows, 0);
    }
};

QTEST_MAIN(TestUnionSheet)
#include "tst_unionsheet.moc"
