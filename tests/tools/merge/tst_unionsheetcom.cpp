// The merge-sheets page in call mode as a user drives it, offscreen, on the built-in office engine in its Excel and
// its WPS flavour: stacking and side by side, labels, fixed and matched titles, sizes, merged areas, grouping,
// the suite's failures and a cancel; the outputs read back by openpyxl and checked by the xlsx lint tool.
#include "evaluatorready.h"
#include "tools/merge/UnionSheet.h"

#include "tests/Base/PageTestSupport.h"
#include "tests/support/farcellbook.h"
#include "tests/tools/merge/UnionSheetFixtures.h"
#include "tools/merge/UnionSheetObjects.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <QTextBrowser>

using namespace MergeFixtures;
using namespace UnionSheetFixtures;

namespace {

using HeldUnionSheet = HeldPage<UnionSheet>;

// One data row per office flavour, tagged with it.
template <class Fill>
void bothFlavours(const QString &tag, Fill fill)
{
    for (const QString office : {"Excel", "WPS"})
        fill(QTest::newRow(qPrintable(tag + QLatin1Char(' ') + office)) << office);
}

} // namespace

class TestUnionSheetCom : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_inputs;
    HeldUnionSheet *page = nullptr;

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    void load(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths.append(input(name));
        loadInto(page, paths);
    }

    // Runs a merge of the named inputs in call mode, with the suite of `office` preferred, to `target` (a file, or
    // a folder in mode 3); the prompts shown on the way.
    QList<Prompt::Request> merge(const QString &office, const QStringList &names, const Choice &choice,
                                 const QString &target)
    {
        load(names);
        return runMerge(page, choice, target, office);
    }

    QString log() const { return PageTest::logLines(page->textBrowserLog).join('\n'); }

    QJsonObject merged(const QString &target) { return sheetOf(describe(target), QStringLiteral("合并工作表")); }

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
        WorkerCom::defaultOffice.clear();
        Office::TestSeam::reset();
    }

    // Stacking a sheet whose formats reach far past its data (a formatted empty cell at XFD1048576, XFD1 or
    // A1048576) under its title row gives what the same sheet without that cell gives, within 2 GB of address space.
    void farFormattedCell_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("far");
        for (const char *far : {"XFD1048576", "XFD1", "A1048576"})
            bothFlavours(QString::fromLatin1(far), [far](QTestData &row) { row << QString::fromLatin1(far); });
    }

    void farFormattedCell()
    {
        QFETCH(QString, office);
        QFETCH(QString, far);
        QTemporaryDir dir;
        QVERIFY(FarCellBook::write(dir.filePath("clean.xlsx"), "none", 300));
        QVERIFY(FarCellBook::write(dir.filePath("far.xlsx"), far, 300));
        Choice choice;
        choice.titleRows = 1;
        loadInto(page, {dir.filePath("clean.xlsx"), dir.filePath("clean.xlsx")});
        const QString expected = dir.filePath("expected.xlsx");
        runMerge(page, choice, expected, office);
        delete page;
        page = new HeldUnionSheet(1);
        loadInto(page, {dir.filePath("far.xlsx"), dir.filePath("far.xlsx")});
        const QString target = dir.filePath("merged.xlsx");
        struct rlimit before;
        getrlimit(RLIMIT_AS, &before);
        FarCellBook::limitMemory();
        runMerge(page, choice, target, office);
        setrlimit(RLIMIT_AS, &before);
        QVERIFY2(!log().contains(QStringLiteral("失败")), qPrintable(log()));
        TABULON_VERIFY_LINT(target);
        QCOMPARE(cellDifferences(expected, target), QString());
    }

    void stackedLabels_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("labels", [](QTestData &) {});
    }

    // Sheets of 5, 3 and 4 rows with labels: base and sheet name beside each block, coloured by sheet number.
    void stackedLabels()
    {
        QFETCH(QString, office);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.addSource = true;
        const QList<Prompt::Request> asked = merge(office, {"c543.xlsx"}, choice, target);
        QCOMPARE(asked.last().text, QStringLiteral("任务完成，导出位置：") + target);
        QVERIFY(log().contains(QStringLiteral("导出成功：") + target));
        TABULON_VERIFY_LINT(target);
        const QJsonObject sheet = merged(target);
        QCOMPARE(sheet.value("maxRow").toInt(), 12);
        const QJsonObject cells = sheet.value("cells").toObject();
        QCOMPARE(cells.value("A1").toString(), QStringLiteral("c543"));
        QCOMPARE(cells.value("B1").toString(), QStringLiteral("一"));
        QCOMPARE(cells.value("C1").toString(), QStringLiteral("一-1"));
        QCOMPARE(cells.value("B6").toString(), QStringLiteral("二"));
        QCOMPARE(cells.value("C9").toString(), QStringLiteral("三-1"));
        QCOMPARE(cells.value("D12").toInt(), 4);
        const QJsonObject widths = sheet.value("widths").toObject();
        QCOMPARE(widths.value("A").toDouble(), 16.0);
        QCOMPARE(widths.value("B").toDouble(), 10.0);
        const QJsonObject colors = sheet.value("colors").toObject();
        QCOMPARE(colors.value("A1").toString(), QStringLiteral("FF7030A0"));
        QCOMPARE(colors.value("B8").toString(), QStringLiteral("FF00B0F0"));
        QCOMPARE(colors.value("A9").toString(), QStringLiteral("FF7030A0"));
    }

    void stackedTitles_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<QStringList>("expected"); // cells "A1=v" that must hold
        QTest::addColumn<QStringList>("merges");
        bothFlavours("fixed 2, labels", [](QTestData &row) {
            row << QStringList{"fixed.xlsx"} << -2
                << QStringList{"A1=原文件名", "B1=原工作表", "C1=甲-1", "A3=fixed", "B3=甲", "C4=甲-4", "C5=乙-3",
                               "B5=乙", "C12=乙-10"}
                << QStringList{"A1:A2", "B1:B2"};
        });
        bothFlavours("matched 1, labels", [](QTestData &row) {
            row << QStringList{"a.xlsx", "b.xlsx"} << 1
                << QStringList{"A1=原文件名", "B1=原工作表", "C1=T1", "E1=T3", "A2=a", "C2=a1", "C4=b1", "B6=Sheet1"}
                << QStringList();
        });
        bothFlavours("matched 2, reordered and new", [](QTestData &row) {
            row << QStringList{"p1.xlsx", "p2.xlsx", "p3.xlsx"} << 2
                << QStringList{"A1=K", "B1=A", "C1=B", "D1=N", "A2=k", "C2=b", "A3=1", "C3=3", "A4=10", "B4=20",
                               "C4=30", "A5=100", "D5=400"}
                << QStringList();
        });
    }

    void stackedTitles()
    {
        QFETCH(QString, office);
        QFETCH(QStringList, inputs);
        QFETCH(int, titleRows);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, merges);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = titleRows;
        choice.addSource = titleRows != 2;
        merge(office, inputs, choice, target);
        TABULON_VERIFY_LINT(target);
        const QJsonObject sheet = merged(target);
        const QStringList cells = cellTexts(sheet);
        for (const QString &cell : expected)
            QVERIFY2(cells.contains(cell), qPrintable(cell + " not in " + cells.join(' ')));
        for (const QString &range : merges)
            QVERIFY(stringsOf(sheet.value("merges")).contains(range));
        if (titleRows == 1) { // the title row with its format and sizes, no merged headers
            QVERIFY(stringsOf(sheet.value("merges")).isEmpty());
            QVERIFY(stringsOf(sheet.value("bold")).contains("C1"));
            QCOMPARE(sheet.value("widths").toObject().value("C").toDouble(), 12.0);
            QCOMPARE(sheet.value("heights").toObject().value("1").toDouble(), 22.0);
        }
    }

    void stackedSizesAndBlocks_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("sizes", [](QTestData &) {});
    }

    // Widths without "最大列宽": the first sheet's, then a wider later sheet's beyond them; 7,000 rows in blocks
    // without a gap, formulas as values or kept; sheets too short for their titles skipped.
    void stackedSizesAndBlocks()
    {
        QFETCH(QString, office);
        QTemporaryDir out;
        merge(office, {"h3.xlsx", "w5.xlsx"}, Choice(), out.filePath("宽.xlsx"));
        const QJsonObject widths = merged(out.filePath("宽.xlsx")).value("widths").toObject();
        QCOMPARE((QList<double>{widths.value("A").toDouble(), widths.value("C").toDouble(),
                                widths.value("D").toDouble(), widths.value("E").toDouble()}),
                 (QList<double>{11.0, 13.0, 24.0, 25.0}));

        for (bool formulas : {false, true}) {
            delete page;
            page = new HeldUnionSheet(1);
            const QString target = out.filePath(QStringLiteral("公式%1.xlsx").arg(formulas));
            Choice choice;
            choice.copyFormula = formulas;
            merge(office, {"big7.xlsx"}, choice, target);
            const QStringList expected = formulas
                ? QStringList{"=A1*2", "=A3000*2", "=A3001*2", "=A6001*2", "=A7000*2", "7000"}
                : QStringList{"2", "6000", "6002", "12002", "14000", "7000"};
            QCOMPARE(valuesAt(target, {"B1", "B3000", "B3001", "B6001", "B7000", "A7000"}), expected);
        }

        delete page;
        page = new HeldUnionSheet(1);
        Choice titled;
        titled.titleRows = 3;
        const QString target = out.filePath("空.xlsx");
        const QList<Prompt::Request> asked = merge(office, {"short3.xlsx"}, titled, target);
        QVERIFY(log().contains(QStringLiteral("【x】提取的行范围（1~3）小于等于标题行数：3，跳过")));
        QVERIFY(log().contains(QStringLiteral("【y】提取的行范围（1~3）小于等于标题行数：3，跳过")));
        // Nothing merged: no workbook is written.
        QCOMPARE(asked.last().text, QStringLiteral("没有可合并的工作表"));
        QVERIFY(!QFile::exists(target));
    }

    void formulasWithoutResults_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("formulas", [](QTestData &) {});
    }

    // Formulas without stored results merged as values take what they compute (a text format, a lookup, a chain
    // three deep); one nothing can compute becomes an empty cell, and the log names it.
    void formulasWithoutResults()
    {
        TABULON_NEEDS_EVALUATOR({"=TEXT(A1,\"0.00\")", "=VLOOKUP(2,A1:A3,1,FALSE)"});
        QFETCH(QString, office);
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "式"
for r in (1, 2, 3):
    ws.cell(r, 1, r)
ws["B1"] = '=TEXT(A1,"0.00")'; ws["B2"] = "=VLOOKUP(2,A1:A3,1,FALSE)"; ws["B3"] = "=NOSUCHFUNCTION(A3)"
ws["C1"] = "=A1*2"; ws["D1"] = "=C1+1"; ws["E1"] = "=D1*10"
wb.save(sys.argv[1])
)PY"),
                       {input(QStringLiteral("式.xlsx"))});
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        const QList<Prompt::Request> asked = merge(office, {"式.xlsx"}, Choice(), target);
        QCOMPARE(asked.last().text, QStringLiteral("任务完成，导出位置：") + target);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(valuesAt(target, {"B1", "B2", "B3", "C1", "D1", "E1"}),
                 (QStringList{"1.00", "2", "None", "2", "3", "30"}));
        QVERIFY2(log().contains(QStringLiteral("文件【式.xlsx】工作表【式】单元格B3的公式“=NOSUCHFUNCTION(A3)”没有保存的结果，"
                                               "也无法计算，复制为空单元格")),
                 qPrintable(log()));
    }

    void sideBySide_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<bool>("addSource");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("merges");
        bothFlavours("by position", [](QTestData &row) {
            row << QStringList{"cols352.xlsx"} << 0 << false
                << QStringList{"A1=三1-1", "C2=三2-3", "D1=五1-1", "H1=五1-5", "I1=二1-1", "J2=二2-2"} << QStringList();
        });
        bothFlavours("by position, labels", [](QTestData &row) {
            row << QStringList{"cols352.xlsx"} << 0 << true
                << QStringList{"A1=cols352", "C1=cols352", "J1=cols352", "A2=三", "D2=五", "J2=二", "A3=三1-1",
                               "J4=二2-2"}
                << QStringList();
        });
        bothFlavours("fixed 2, labels", [](QTestData &row) {
            row << QStringList{"cols352.xlsx"} << -2 << true
                << QStringList{"A1=原文件名", "A2=原工作表", "C1=cols352", "C2=三", "A3=三1-1", "C4=三2-3", "D3=五1-3",
                               "F4=五2-5", "D2=五"}
                << QStringList{"A1:B1", "A2:B2"};
        });
        bothFlavours("matched 2", [](QTestData &row) {
            row << QStringList{"q1.xlsx", "q2.xlsx", "q3.xlsx"} << 2 << false
                << QStringList{"A1=K", "B1=k", "C1=1", "D1=10", "E1=100", "A2=A", "D2=20", "A3=B", "E3=300", "A4=N",
                               "B4=n", "E4=400"}
                << QStringList();
        });
    }

    void sideBySide()
    {
        QFETCH(QString, office);
        QFETCH(QStringList, inputs);
        QFETCH(int, titleRows);
        QFETCH(bool, addSource);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, merges);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.direction = 1;
        choice.titleRows = titleRows;
        choice.addSource = addSource;
        merge(office, inputs, choice, target);
        TABULON_VERIFY_LINT(target);
        const QJsonObject sheet = merged(target);
        const QStringList cells = cellTexts(sheet);
        for (const QString &cell : expected)
            QVERIFY2(cells.contains(cell), qPrintable(cell + " not in " + cells.join(' ')));
        QCOMPARE(stringsOf(sheet.value("merges")), merges);
        if (titleRows == 0 && !addSource) {
            const QJsonObject widths = sheet.value("widths").toObject();
            QCOMPARE(widths.value("C").toDouble(), 13.0);
            QCOMPARE(widths.value("H").toDouble(), 15.0);
            QCOMPARE(widths.value("J").toDouble(), 12.0);
        }
        if (addSource && titleRows == 0) {
            const QJsonObject colors = sheet.value("colors").toObject();
            QCOMPARE(colors.value("A1").toString(), QStringLiteral("FF7030A0"));
            QCOMPARE(colors.value("D2").toString(), QStringLiteral("FF00B0F0"));
        }
    }

    void formulasFollowMatchedLines_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("side by side", [](QTestData &) {});
    }

    // Side by side with matched titles and "提取公式": a sheet whose lines match out of order keeps formulas that
    // point at its own lines where they landed (the ratio of 二月 reads its own 费用 and 收入), and a sheet in order
    // keeps them as pasted.
    void formulasFollowMatchedLines()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
for path, rows in ((sys.argv[1], [["项目", "一月"], ["收入", 100], ["费用", 30], ["比率", "=B3/B2"], ["合计", "=SUM(B2:B3)"]]),
                   (sys.argv[2], [["项目", "二月"], ["比率", "=B5/B4"], ["合计", "=SUM(B4:B5)"], ["收入", 200], ["费用", 50]])):
    wb = openpyxl.Workbook()
    for row in rows:
        wb.active.append(row)
    wb.save(path)
)PY"),
                       {dir.filePath("p1.xlsx"), dir.filePath("p2.xlsx")});
        loadInto(page, {dir.filePath("p1.xlsx"), dir.filePath("p2.xlsx")});
        Choice choice;
        choice.direction = 1;
        choice.titleRows = 1;
        choice.copyFormula = true;
        const QString target = dir.filePath("合并.xlsx");
        runMerge(page, choice, target, office);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(valuesAt(target, {"A4", "B4", "B5", "C1", "C2", "C3", "C4", "C5"}),
                 (QStringList{"比率", "=B3/B2", "=SUM(B2:B3)", "二月", "200", "50", "=C3/C2", "=SUM(C2:C3)"}));
    }

    // The same reordered sheets merged side by side without formulas in normal mode and with "提取公式" in call
    // mode give the same values: each ratio reads its own row's amount and its sheet's total ("$" rows go through
    // the matching as well), the total sums its own block, a key column reference reads the key, a new key's row
    // reads its own cells. A block whose rows land apart is written over their span and named in the log.
    void matchedFormulasAgreeWithValues_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("ratios", [](QTestData &) {});
    }

    void matchedFormulasAgreeWithValues()
    {
        TABULON_NEEDS_EVALUATOR({"=SUM(B2:B4)", "=B2/B$5", "=A2&B2"});
        QFETCH(QString, office);
        QTemporaryDir dir;
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
books = (
    [["项目", "金额", "占比", "名"], ["甲", 10, "=B2/B$5", "=$A2&B2"], ["乙", 20, "=B3/B$5", "=$A3&B3"],
     ["丙", 30, "=B4/B$5", "=$A4&B4"], ["合计", "=SUM(B2:B4)", "=SUM($C$2:C4)"]],
    [["项目", "金额", "占比", "名"], ["合计", "=SUM(B3:B5)", "=SUM(C$3:C$5)"], ["丙", 60, "=B3/B$2", "=$A3&B3"],
     ["甲", 20, "=B4/$B$2", "=$A4&B4"], ["乙", 40, "=B5/B2", "=$A5&B5"]],
    [["项目", "金额", "占比", "名"], ["甲", 15, "=B2/B$4"], ["丙", 35, "=B3/B$4"], ["合计", "=SUM(B2:B3)"],
     ["丁", 5, "=B5/B$4"]],
)
for path, rows in zip(sys.argv[1:], books):
    wb = openpyxl.Workbook()
    for row in rows:
        wb.active.append(row)
    wb.save(path)
)PY"),
                       {dir.filePath("一月.xlsx"), dir.filePath("二月.xlsx"), dir.filePath("三月.xlsx")});
        const QStringList inputs{dir.filePath("一月.xlsx"), dir.filePath("二月.xlsx"), dir.filePath("三月.xlsx")};
        Choice choice;
        choice.direction = 1;
        choice.titleRows = 1;
        loadInto(page, inputs);
        const QString values = dir.filePath("值.xlsx");
        runMerge(page, choice, values);
        delete page;
        page = new HeldUnionSheet(1);
        loadInto(page, inputs);
        choice.copyFormula = true;
        const QString formulas = dir.filePath("公式.xlsx");
        runMerge(page, choice, formulas, office);
        TABULON_VERIFY_LINT(formulas);
        // Rows: 项目, 甲, 乙, 丙, 合计, 丁; blocks B:D, E:G, H:J.
        QCOMPARE(valuesAt(formulas, {"F2", "F3", "F4", "E5", "F5", "G2", "I2", "H5", "I6"}),
                 (QStringList{"=E2/$E$5", "=E3/E5", "=E4/E$5", "=SUM(E2:E4)", "=SUM(F$2:F$4)", "=$A2&E2", "=H2/H$5",
                              "=SUM(H2:H4)", "=H6/H$5"}));
        QVERIFY2(log().contains(QStringLiteral("文件【三月.xlsx】工作表【Sheet】单元格B4的公式“=SUM(B2:B3)”引用的区域合并后不再相连，"
                                               "已写为“=SUM(H2:H4)”")),
                 qPrintable(log()));
        // Every value the formulas compute is the value the merge without formulas took.
        TABULON_PYTHON(compared, QStringLiteral(R"PY(
import sys, openpyxl
a = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
b = openpyxl.load_workbook(sys.argv[2], data_only=True).worksheets[0]
cells = lambda ws: {c.coordinate: (round(c.value, 9) if isinstance(c.value, float) else c.value)
                    for row in ws.iter_rows() for c in row if c.value is not None}
x, y = cells(a), cells(b)
print(sorted(k for k in set(x) | set(y) if x.get(k) != y.get(k)), x["F2"], x["G3"], x["E5"], x["I6"])
)PY"),
                       {values, formulas});
        QCOMPARE(compared.output.trimmed(), QStringLiteral("[] 0.166666667 乙40 120 0.1"));
    }

    void carriesPicturesAndNotes_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("objects", [](QTestData &) {});
    }

    // The office's copy takes the pictures and notes over the copied cells to where they land, from xlsx and xls
    // sources alike, as normal mode does (stacked by position: 图.xlsx rows 1-5, 图.xls rows 6-10, noted.xls
    // "Data" rows 11-14), and 图.xlsx's chart, whose cells all came along; a chart carried is not named as well.
    void carriesPicturesAndNotes()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        writeObjectInputs(dir.path());
        loadInto(page, {dir.filePath("图.xlsx"), dir.filePath("图.xls"), dir.filePath("noted.xls")});
        const QString target = dir.filePath("合并.xlsx");
        runMerge(page, Choice(), target, office);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(objectsAt(target, dir.path()),
                 (QStringList{"B12 checked Tester", "B4 核对 张三", "C3 png png", "C8 bmp bmp"}));
        QCOMPARE(chartsAt(target), QStringList{"barChart 1,4 None None 合并工作表!$A$2:$A$5"});
        QVERIFY2(!log().contains(QStringLiteral("图表")), qPrintable(log()));
        // The logo beside the table and the note below it stay behind, named.
        for (const char *kind : {"图片", "批注"}) {
            const QString line =
                UnionSheetObjects::skipWarning(dir.filePath("图.xlsx"), QStringLiteral("S"), QString::fromUtf8(kind));
            QVERIFY2(log().contains(line), qPrintable(line + '\n' + log()));
        }
    }

    void carriesLogoWithTitles_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("logo", [](QTestData &) {});
    }

    // With a title line, the logo beside the table of the first sheet comes along with it (copied and pasted as a
    // picture) where normal mode puts it; the note below the table is still named.
    void carriesLogoWithTitles()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        writeObjectInputs(dir.path());
        const QStringList inputs{dir.filePath("图.xlsx"), dir.filePath("图.xls")};
        loadInto(page, inputs);
        const QString target = dir.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = 1;
        runMerge(page, choice, target, office);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(objectsAt(target, dir.path()), (QStringList{"B4 核对 张三", "C3 png png", "C7 bmp bmp", "J1 png png"}));
        const QString picture = UnionSheetObjects::skipWarning(inputs.first(), QStringLiteral("S"), QStringLiteral("图片"));
        QVERIFY2(!log().contains(picture), qPrintable(log()));
        const QString note = UnionSheetObjects::skipWarning(inputs.first(), QStringLiteral("S"), QStringLiteral("批注"));
        QVERIFY2(log().contains(note), qPrintable(note + '\n' + log()));
    }

    void carriesXlsCharts_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<int>("charts");
        QTest::addColumn<bool>("named");
        bothFlavours("stacked", [](QTestData &row) { row << 2 << 0 << 4 << false; });
        bothFlavours("side by side", [](QTestData &row) { row << 1 << 0 << 4 << false; });
        bothFlavours("matched titles", [](QTestData &row) { row << 2 << 1 << 2 << true; });
    }

    // The charts of xls reports come along as in normal mode, their cells copied in blocks (the title line apart
    // from the data lines): each beside where its cells landed, its series at the merged sheet's cells. A chart
    // reading a title line that a later sheet only matches is named in the log, and no chart carried is named.
    void carriesXlsCharts()
    {
        QFETCH(QString, office);
        QFETCH(int, direction);
        QFETCH(int, titleRows);
        QFETCH(int, charts);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QStringList inputs = chartedReports(dir.path());
        loadInto(page, inputs);
        Choice choice;
        choice.direction = direction;
        choice.titleRows = titleRows;
        const QString target = dir.filePath("合并.xlsx");
        runMerge(page, choice, target, office);
        const QString called = log();
        TABULON_VERIFY_LINT(target);
        const QString normal = dir.filePath("普通.xlsx");
        runMerge(page, choice, normal);
        const QStringList carried = chartsAt(target);
        QCOMPARE(carried.size(), charts);
        QCOMPARE(carried, chartsAt(normal));
        const QString line = QStringLiteral("<%1>的工作表<Data>中的图表无法复制到合并后的工作表，已略过");
        QCOMPARE(called.contains(line.arg(inputs.at(1))), named);
        QVERIFY2(!called.contains(line.arg(inputs.at(0))), qPrintable(called));
        QVERIFY2(!called.contains(QStringLiteral("【一.xls】【Data】中的图表")), qPrintable(called));
    }

    void sideBySideLongAndWide_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("long and wide", [](QTestData &) {});
    }

    // A reordered later sheet of 1,200 rows lands row by row on its titles; 650 columns go in blocks of 300 and
    // the next sheet starts after them; heights by the first sheet or the greatest; kept merged areas.
    void sideBySideLongAndWide()
    {
        QFETCH(QString, office);
        QTemporaryDir out;
        Choice matched;
        matched.direction = 1;
        matched.titleRows = 1;
        merge(office, {"long1.xlsx", "long2.xlsx"}, matched, out.filePath("长.xlsx"));
        TABULON_PYTHON(longRead, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(ws.iter_rows(values_only=True))
print(len(rows), all(r[0] == "k%d" % r[2] for r in rows), [r[1] for r in rows[:4]])
)"),
                       {out.filePath("长.xlsx")});
        QCOMPARE(longRead.output.trimmed(), QStringLiteral("1200 True [1, 2, 3, None]"));

        delete page;
        page = new HeldUnionSheet(1);
        Choice sideBySide;
        sideBySide.direction = 1;
        merge(office, {"wide.xlsx"}, sideBySide, out.filePath("宽.xlsx"));
        TABULON_PYTHON(wideRead, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
row = [c.value for c in ws[2]]
print(len(row), row[:650] == list(range(1, 651)), row[650:])
)"),
                       {out.filePath("宽.xlsx")});
        QCOMPARE(wideRead.output.trimmed(), QStringLiteral("653 True ['n1', 'n2', 'n3']"));

        for (bool greatest : {false, true}) {
            delete page;
            page = new HeldUnionSheet(1);
            const QString target = out.filePath(QStringLiteral("高%1.xlsx").arg(greatest));
            sideBySide.maxHeight = greatest;
            merge(office, {"ht5.xlsx", "ht8.xlsx"}, sideBySide, target);
            const QJsonObject heights = merged(target).value("heights").toObject();
            for (int r = 1; r <= 8; ++r)
                QCOMPARE(heights.value(QString::number(r)).toDouble(), greatest || r > 5 ? 30.0 : 20.0);
        }

        delete page;
        page = new HeldUnionSheet(1);
        matched.keepMerged = true;
        const QString target = out.filePath("合并单元格.xlsx");
        merge(office, {"hm1.xlsx", "hm2.xlsx"}, matched, target);
        TABULON_VERIFY_LINT(target);
        const QJsonObject sheet = merged(target);
        QCOMPARE(stringsOf(sheet.value("merges")), QStringList{"C3:C4"});
        QCOMPARE(sheet.value("cells").toObject().value("C3").toString(), QStringLiteral("M"));
        QCOMPARE(sheet.value("cells").toObject().value("A6").toString(), QStringLiteral("Z"));
    }

    void grouped_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("groups", [](QTestData &) {});
    }

    // Stacked into one workbook with a sheet per name; side by side into a workbook per name, an unrelated file of
    // that name going to the trash; a skipped file named with its extension.
    void grouped()
    {
        QFETCH(QString, office);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.mode = 2;
        choice.addSource = true;
        merge(office, {"w1.xlsx", "w2.xlsx"}, choice, target);
        TABULON_VERIFY_LINT(target);
        const QJsonObject book = describe(target);
        QCOMPARE(stringsOf(book.value("sheets")), (QStringList{"A", "B"}));
        QCOMPARE(book.value("active").toInt(), 0);
        QCOMPARE(cellTexts(sheetOf(book, "B")), (QStringList{"A1=w1", "B1=w1-B", "A2=w2", "B2=w2-B"}));
        QCOMPARE(sheetOf(book, "A").value("widths").toObject().value("A").toDouble(), 10.0);

        delete page;
        page = new HeldUnionSheet(1);
        PageTest::makeFile(out.filePath("A.xlsx"), "an earlier file");
        choice.mode = 3;
        choice.direction = 1;
        const QList<Prompt::Request> asked = merge(office, {"w1.xlsx", "w2.xlsx"}, choice, out.path());
        QCOMPARE(asked.last().text, QStringLiteral("任务完成，导出位置：") + out.path());
        for (const QString name : {"A", "B"}) {
            const QString path = out.filePath(name + ".xlsx");
            TABULON_VERIFY_LINT(path);
            const QJsonObject one = describe(path);
            QCOMPARE(stringsOf(one.value("sheets")), QStringList{name});
            QCOMPARE(cellTexts(sheetOf(one, name)), (QStringList{"A1=w1", "B1=w2", "A2=w1-" + name, "B2=w2-" + name}));
        }
        QFile trashed(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/A.xlsx"));
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("an earlier file"));

        delete page;
        page = new HeldUnionSheet(1);
        choice.mode = 2;
        choice.titleRows = 1;
        merge(office, {"g1.xlsx", "g2.xlsx"}, choice, out.filePath("跳过.xlsx"));
        QVERIFY2(log().contains(QStringLiteral("【g2.xlsx】提取的列范围（1~1）小于等于标题列数：1，跳过")), qPrintable(log()));
    }

    void suiteFailures_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("said"); // "%1" stands for the output path
        bothFlavours("open", [](QTestData &row) { row << "Open" << "打开工作簿失败：\nc543.xlsx"; });
        bothFlavours("save", [](QTestData &row) { row << "SaveAs" << "保存失败，请检查导出位置是否有同名文件且被占用：\n%1"; });
        bothFlavours("copy", [](QTestData &row) { row << "Copy" << "复制数据失败"; });
    }

    void suiteFailures()
    {
        QFETCH(QString, office);
        QFETCH(QString, member);
        QFETCH(QString, said);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Office::TestSeam::failNext(member);
        const QList<Prompt::Request> asked = merge(office, {"c543.xlsx"}, Choice(), target);
        QVERIFY2(asked.last().text.startsWith(said.arg(target)), qPrintable(asked.last().text));
        for (const Prompt::Request &request : asked)
            QVERIFY(!request.text.startsWith(QStringLiteral("任务完成")));
        QVERIFY(!log().contains(QStringLiteral("导出成功：")));
        QVERIFY(!QFileInfo::exists(target));
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("mode");
        bothFlavours("one sheet", [](QTestData &row) { row << 1; });
        bothFlavours("a workbook per name", [](QTestData &row) { row << 3; });
    }

    void cancel()
    {
        QFETCH(QString, office);
        QFETCH(int, mode);
        load({"w1.xlsx", "w2.xlsx"});
        verifyCancel(page, mode, office);
    }

    // Side by side, two sheets of 9,000 columns would pass the last column: the merge stops before the second
    // sheet is written, naming it, the column it would reach and the limit; nothing is saved.
    void refusesPastTheLastColumn_data()
    {
        QTest::addColumn<QString>("office");
        bothFlavours("wide", [](QTestData &) {});
    }

    void refusesPastTheLastColumn()
    {
        QFETCH(QString, office);
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.direction = 1;
        const QList<Prompt::Request> asked = merge(office, {"wide9000.xlsx"}, choice, target);
        QCOMPARE(asked.last().text, pastLastColumn(target));
        QVERIFY(!QFileInfo::exists(target));
    }
};

QTEST_MAIN(TestUnionSheetCom)
#include "tst_unionsheetcom.moc"
