// The merge-sheets page in normal mode as a user drives it, offscreen: workbooks dropped, the merge options chosen
// in the dialog, the output file or folder chosen, the task run or cancelled; the outputs read back by openpyxl
// and checked by the xlsx lint tool.
#include "tools/merge/UnionSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/farcellbook.h"
#include "tests/tools/merge/UnionSheetFixtures.h"
#include "tools/merge/UnionSheetObjects.h"
#include "tests/support/awkwardbook.h"
#include "workers/TextFunctions.h"

#include <xlsxchart.h>
#include <xlsxdocument.h>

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
#include <sys/resource.h>
#include <QTextBrowser>
#include <QThread>

using namespace MergeFixtures;
using namespace UnionSheetFixtures;

namespace {

using HeldUnionSheet = HeldPage<UnionSheet>;

// Two xlsx reports made by openpyxl in `dir`, 一.xlsx and 二.xlsx, each with sheet "Data" (月 收入 支出 over five
// months) holding a bar chart at E2 (收入 named by B1, the months as categories) and a line chart at E20 (收入 and
// 支出 named by their head cells). 一.xlsx also has sheet "Lists" (1..5 in A1:A5) and, on "Data", a line chart at
// E38 reading Lists!$A$1:$A$5; 二.xlsx also has a text box over G2:H4 on "Data", put there by our library.
QStringList chartedXlsxReports(const QString &dir)
{
    const TestSupport::ProcessResult made = TestSupport::runPython(QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.chart import BarChart, LineChart, Reference
for name in ("一", "二"):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Data"
    ws.append(["月", "收入", "支出"])
    for i in range(1, 6):
        ws.append(["m%d" % i, i * 10, i * 3])
    bar = BarChart()
    bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=6), titles_from_data=True)
    bar.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
    ws.add_chart(bar, "E2")
    line = LineChart()
    line.add_data(Reference(ws, min_col=2, max_col=3, min_row=1, max_row=6), titles_from_data=True)
    ws.add_chart(line, "E20")
    if name == "一":
        lists = wb.create_sheet("Lists")
        for i in range(1, 6):
            lists.append([i])
        other = LineChart(); other.add_data(Reference(lists, min_col=1, min_row=1, max_row=5))
        ws.add_chart(other, "E38")
    wb.save("%s/%s.xlsx" % (sys.argv[1], name))
)PY"),
                                                                 {dir});
    if (!made.ok())
        return {made.errors};
    const QString second = QDir(dir).filePath(QStringLiteral("二.xlsx"));
    Xlsx::Document book(second);
    if (!Xlsx::insertTextBox(book.currentWorksheet(), Xlsx::CellRange("G2:H4"), QStringLiteral("说明")) || !book.save())
        return {QStringLiteral("no text box")};
    return {QDir(dir).filePath(QStringLiteral("一.xlsx")), second};
}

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
        QStringList paths;
        for (const QString &name : names)
            paths.append(input(name));
        loadInto(page, paths);
    }

    // Runs a merge of the named inputs with the options to `target` (a file, or a folder in mode 3) and waits
    // for its end; the prompts shown on the way.
    QList<Prompt::Request> merge(const QStringList &names, const Choice &choice, const QString &target)
    {
        load(names);
        return runMerge(page, choice, target);
    }

    QString log() const { return PageTest::logLines(page->textBrowserLog).join('\n'); }

    // Merges `inputs` into `target` in the direction and with the title rows of the test's data, and checks the
    // package.
    void mergeAsDataSays(const QStringList &inputs, const QString &target)
    {
        QFETCH(int, direction);
        QFETCH(int, titleRows);
        loadInto(page, inputs);
        Choice choice;
        choice.direction = direction;
        choice.titleRows = titleRows;
        runMerge(page, choice, target);
        TABULON_VERIFY_LINT(target);
    }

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

    // Stacking a sheet whose formats reach far past its data (a formatted empty cell at XFD1048576, XFD1 or
    // A1048576) under its title row gives what the same sheet without that cell gives, within 2 GB of address space.
    void farFormattedCell_data()
    {
        QTest::addColumn<QString>("far");
        for (const char *far : {"XFD1048576", "XFD1", "A1048576"})
            QTest::newRow(far) << QString::fromLatin1(far);
    }

    void farFormattedCell()
    {
        QFETCH(QString, far);
        QTemporaryDir dir;
        QVERIFY(FarCellBook::write(dir.filePath("clean.xlsx"), "none", 300));
        QVERIFY(FarCellBook::write(dir.filePath("far.xlsx"), far, 300));
        Choice choice;
        choice.titleRows = 1;
        loadInto(page, {dir.filePath("clean.xlsx"), dir.filePath("clean.xlsx")});
        const QString expected = dir.filePath("expected.xlsx");
        runMerge(page, choice, expected, QString());
        delete page;
        page = new HeldUnionSheet(1);
        loadInto(page, {dir.filePath("far.xlsx"), dir.filePath("far.xlsx")});
        const QString target = dir.filePath("merged.xlsx");
        struct rlimit before;
        getrlimit(RLIMIT_AS, &before);
        FarCellBook::limitMemory();
        runMerge(page, choice, target, QString());
        setrlimit(RLIMIT_AS, &before);
        QVERIFY2(!log().contains(QStringLiteral("失败")), qPrintable(log()));
        TABULON_VERIFY_LINT(target);
        QCOMPARE(cellDifferences(expected, target), QString());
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

    // Two awkward workbooks stacked under one title row in each working mode: every record arrives as it was (text
    // IDs, 1904 dates as the same days, "¥#,##0" amounts, booleans, errors, a formula without a stored result as
    // its value) and the hidden row and column stay hidden.
    void keepsWhatUsersHad_data() { AwkwardBook::addWorkingModes(); }

    void keepsWhatUsersHad()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        const QString a = dir.filePath("a.xlsx");
        const QString b = dir.filePath("b.xlsx");
        QVERIFY(AwkwardBook::write(a));
        QVERIFY(QFile::copy(a, b));
        const QStringList seen = AwkwardBook::content(a);
        const QStringList expected = QStringList{QStringLiteral("sheet 合并工作表 visible")}
            + AwkwardBook::tableLines(seen, {{1, 1}, {2, 2}, {3, 3}, {4, 4}})
            + AwkwardBook::tableLines(seen, {{2, 5}, {3, 6}, {4, 7}})
            + QStringList{QStringLiteral("hidden rows [3, 6]"), QStringLiteral("hidden columns ['H']")};
        loadInto(page, {a, b});
        Choice choice;
        choice.titleRows = -1;
        const QString target = dir.filePath("out/合并.xlsx");
        QDir().mkpath(dir.filePath("out"));
        const QList<Prompt::Request> asked = runMerge(page, choice, target, office);
        QCOMPARE(asked.last().text, QStringLiteral("任务完成，导出位置：") + target);
        TABULON_VERIFY_LINT(target);
        AWKWARD_COMPARE(AwkwardBook::content(target, true).mid(1), expected);
    }

    // A csv whose name is no sheet name (brackets, more than 31 characters) grouped by sheet name into one workbook
    // (mode 2) and into a workbook per group (mode 3), in each working mode: its sheet gets the cleaned name.
    void csvNamedAsNoSheet_data() { keepsWhatUsersHad_data(); }

    void csvNamedAsNoSheet()
    {
        QFETCH(QString, office);
        QTemporaryDir dir;
        const QString base = QStringLiteral("long name [2024] quarterly sales summary final");
        const QString csv = dir.filePath(base + ".csv");
        QVERIFY(PageTest::makeFile(csv, "x,1\r\ny,2\r\n").size() > 0);
        const QString sheetLine = "sheet " + validName(base, 2) + " visible";
        for (const int mode : {2, 3}) {
            delete page;
            page = new HeldUnionSheet(1);
            loadInto(page, {csv});
            Choice choice;
            choice.mode = mode;
            QTemporaryDir out;
            const QString target = mode == 2 ? out.filePath("合并.xlsx") : out.path();
            Prompt::Script prompts;
            prompts.answerButton(QMessageBox::Ok); // the advice on csv inputs
            startMerge(page, choice, target, prompts, office);
            QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 120000);
            QCOMPARE(prompts.requests().last().text, QStringLiteral("任务完成，导出位置：") + target);
            const QStringList files = QDir(out.path()).entryList({"*.xlsx"}, QDir::Files);
            QCOMPARE(files.size(), 1);
            TABULON_VERIFY_LINT(out.filePath(files.first()));
            const QStringList seen = AwkwardBook::content(out.filePath(files.first()));
            QCOMPARE(seen.filter(QRegularExpression("^sheet ")), QStringList{sheetLine});
            QVERIFY2(seen.filter(QRegularExpression("^A2 s 'y' ")).size() == 1, qPrintable(seen.join('\n')));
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

    // Every listed sheet too short for the titles: no file is written, an old file of the output's name stays where
    // it was, and the task ends saying that nothing was merged; in both modes and for every merge mode.
    void everySheetSkipped_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("mode");
        for (const QString office : {"", "Excel", "WPS"}) {
            for (const int mode : {1, 2, 3})
                QTest::addRow("%s mode %d", office.isEmpty() ? "normal" : qPrintable(office), mode) << office << mode;
        }
    }

    void everySheetSkipped()
    {
        QFETCH(QString, office);
        QFETCH(int, mode);
        QTemporaryDir out;
        const QString target = mode == 3 ? out.path() : out.filePath("合并.xlsx");
        if (mode != 3)
            PageTest::makeFile(target, "old");
        Choice choice;
        choice.mode = mode;
        choice.titleRows = 10;
        load({"a.xlsx", "b.xlsx"});
        const QList<Prompt::Request> asked = runMerge(page, choice, target, office);
        QCOMPARE(asked.last().text, QStringLiteral("没有可合并的工作表"));
        QVERIFY2(log().contains(QStringLiteral("跳过")), qPrintable(log()));
        QVERIFY(!log().contains(QStringLiteral("任务完成")));
        const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, mode == 3 ? QStringList() : QStringList{"合并.xlsx"});
        if (mode != 3) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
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

    // Pictures and notes of the copied ranges land with their cells, from xlsx and xls sources alike (stacked by
    // position: 图.xlsx rows 1-5, 图.xls rows 6-10, noted.xls "Data" rows 11-14), and so does the chart of 图.xlsx.
    void carriesPicturesAndNotes()
    {
        QTemporaryDir dir;
        writeObjectInputs(dir.path());
        const QStringList inputs{dir.filePath("图.xlsx"), dir.filePath("图.xls"), dir.filePath("noted.xls")};
        loadInto(page, inputs);
        const QString target = dir.filePath("合并.xlsx");
        runMerge(page, Choice(), target);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(objectsAt(target, dir.path()),
                 (QStringList{"B12 checked Tester", "B4 核对 张三", "C3 png png", "C8 bmp bmp"}));
        QCOMPARE(chartsAt(target), QStringList{"barChart 1,4 None None 合并工作表!$A$2:$A$5"});
        QVERIFY2(!log().contains(QStringLiteral("图表")), qPrintable(log()));
        // The logo beside the table and the note below it stay behind, named.
        for (const char *kind : {"图片", "批注"}) {
            const QString line = UnionSheetObjects::skipWarning(inputs.first(), QStringLiteral("S"), QString::fromUtf8(kind));
            QVERIFY2(log().contains(line), qPrintable(line + '\n' + log()));
        }
    }

    // With a title row copied, the logo beside it on the first sheet comes along with it; the note below the table
    // still stays behind, named.
    void carriesLogoWithTitles()
    {
        QTemporaryDir dir;
        writeObjectInputs(dir.path());
        const QStringList inputs{dir.filePath("图.xlsx"), dir.filePath("图.xls")};
        loadInto(page, inputs);
        const QString target = dir.filePath("合并.xlsx");
        Choice choice;
        choice.titleRows = 1;
        runMerge(page, choice, target);
        TABULON_VERIFY_LINT(target);
        QCOMPARE(objectsAt(target, dir.path()), (QStringList{"B4 核对 张三", "C3 png png", "C7 bmp bmp", "J1 png png"}));
        QVERIFY2(!log().contains(UnionSheetObjects::skipWarning(inputs.first(), QStringLiteral("S"), QStringLiteral("图片"))),
                 qPrintable(log()));
        const QString note = UnionSheetObjects::skipWarning(inputs.first(), QStringLiteral("S"), QStringLiteral("批注"));
        QVERIFY2(log().contains(note), qPrintable(note + '\n' + log()));
    }

    // The charts of an xls report go with the lines they read to where those landed, beside them, their series
    // naming the merged sheet (each report's "Notes" sheet takes a line between the two "Data" sheets); a chart reading a title line that a later sheet only matches is named in the log.
    void carriesXlsCharts_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("named");
        const QString column = QStringLiteral("barChart %1 '合并工作表'!$%2 '合并工作表'!$%3 '合并工作表'!$%4");
        const QString pie = QStringLiteral("pieChart %1 '合并工作表'!$%2 '合并工作表'!$%3 '合并工作表'!$%4");
        QTest::newRow("stacked")
            << 2 << 0
            << QStringList{column.arg("1,8", "D$1", "B$2:$B$10", "D$2:$D$10"),
                           column.arg("12,8", "D$12", "B$13:$B$21", "D$13:$D$21"),
                           pie.arg("19,8", "D$1", "B$2:$B$5", "D$2:$D$5"),
                           pie.arg("30,8", "D$12", "B$13:$B$16", "D$13:$D$16")}
            << false;
        QTest::newRow("side by side")
            << 1 << 0
            << QStringList{column.arg("1,13", "I$1", "G$2:$G$10", "I$2:$I$10"),
                           column.arg("1,8", "D$1", "B$2:$B$10", "D$2:$D$10"),
                           pie.arg("19,13", "I$1", "G$2:$G$5", "I$2:$I$5"),
                           pie.arg("19,8", "D$1", "B$2:$B$5", "D$2:$D$5")}
            << false;
        QTest::newRow("matched titles")
            << 2 << 1
            << QStringList{column.arg("1,8", "D$1", "B$2:$B$10", "D$2:$D$10"),
                           pie.arg("19,8", "D$1", "B$2:$B$5", "D$2:$D$5")}
            << true;
    }

    void carriesXlsCharts()
    {
        QFETCH(QStringList, charts);
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QStringList inputs = chartedReports(dir.path());
        const QString target = dir.filePath("合并.xlsx");
        mergeAsDataSays(inputs, target);
        QCOMPARE(chartsAt(target), charts);
        QCOMPARE(log().contains(QStringLiteral("<%1>的工作表<Data>中的图表无法复制到合并后的工作表，已略过").arg(inputs.at(1))),
                 named);
        QVERIFY2(!log().contains(QStringLiteral("<%1>的工作表<Data>中的图表").arg(inputs.at(0))), qPrintable(log()));
    }

    // The charts of xlsx reports go with the cells they read to where those landed, their references naming the
    // merged sheet ("Lists" of 一.xlsx takes five lines between the two "Data" sheets). A chart reading another
    // sheet, or a head row a later sheet only matches, is named in the log, and so is the text box.
    void carriesXlsxCharts_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("titleRows");
        QTest::addColumn<QStringList>("charts");
        const QString bar = QStringLiteral("barChart %1 合并工作表!%2 合并工作表!$%3 合并工作表!$%4");
        const QString line = QStringLiteral("lineChart %1 合并工作表!%2 None 合并工作表!$%3 合并工作表!%4 None "
                                            "合并工作表!$%5");
        QTest::newRow("stacked")
            << 2 << 0
            << QStringList{bar.arg("1,4", "B1", "A$2:$A$6", "B$2:$B$6"), bar.arg("12,4", "B12", "A$13:$A$17", "B$13:$B$17"),
                           line.arg("19,4", "B1", "B$2:$B$6", "C1", "C$2:$C$6"),
                           line.arg("30,4", "B12", "B$13:$B$17", "C12", "C$13:$C$17")};
        QTest::newRow("side by side")
            << 1 << 0
            << QStringList{bar.arg("1,4", "B1", "A$2:$A$6", "B$2:$B$6"), bar.arg("1,8", "F1", "E$2:$E$6", "F$2:$F$6"),
                           line.arg("19,4", "B1", "B$2:$B$6", "C1", "C$2:$C$6"),
                           line.arg("19,8", "F1", "F$2:$F$6", "G1", "G$2:$G$6")};
        QTest::newRow("matched titles")
            << 2 << 1
            << QStringList{bar.arg("1,4", "B1", "A$2:$A$6", "B$2:$B$6"),
                           line.arg("19,4", "B1", "B$2:$B$6", "C1", "C$2:$C$6")};
    }

    void carriesXlsxCharts()
    {
        QFETCH(int, titleRows);
        QFETCH(QStringList, charts);
        QTemporaryDir dir;
        const QStringList inputs = chartedXlsxReports(dir.path());
        QCOMPARE(inputs.size(), 2);
        const QString target = dir.filePath("合并.xlsx");
        mergeAsDataSays(inputs, target);
        QCOMPARE(chartsAt(target), charts);
        const QString named = QStringLiteral("<%1>的工作表<Data>中的%2无法复制到合并后的工作表，已略过");
        QStringList lines = log().split('\n').filter(QStringLiteral("无法复制"));
        lines.replaceInStrings(QRegularExpression(QStringLiteral("^[0-9:]+ ")), QString());
        QStringList expected{named.arg(inputs.at(0), QStringLiteral("图表"))};
        if (titleRows > 0)
            expected.append(named.arg(inputs.at(1), QStringLiteral("图表")));
        expected.append(named.arg(inputs.at(1), QStringLiteral("图表或形状")));
        QCOMPARE(lines, expected);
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
        verifyCancel(page, mode);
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
        // The old file stays until something is merged; then the task, unable to move it, ends with the error.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        const QList<Prompt::Request> asked = prompts.requests();
        QCOMPARE(asked.first().kind, Prompt::Kind::SaveFile);
        QCOMPARE(asked.first().directory, desktopPath + QStringLiteral("/合并工作表-")
                                              + QDate::currentDate().toString("yyyyMMdd") + ".xlsx");
        QCOMPARE(asked.last().text, QStringLiteral("导出失败：导出位置存在同名文件且无法删除：\n") + target);
        QCOMPARE(page->unionInfo.mergeMode, 1);

        // "清空" resets the options the next dialog opens with.
        page->unionInfo.titleRows = 3;
        prompts.answerButton(QMessageBox::No);
        page->pushButtonClear->click();
        QCOMPARE(page->unionInfo.titleRows, 3); // answered no: the page keeps its list and its options
        prompts.answerButton(QMessageBox::Yes);
        page->pushButtonClear->click();
        QCOMPARE(page->unionInfo.titleRows, 0);
    }

    // Side by side, two sheets of 9,000 columns would pass the last column: the merge stops before the second
    // sheet is written, naming it, the column it would reach and the limit; nothing is saved.
    void refusesPastTheLastColumn()
    {
        QTemporaryDir out;
        const QString target = out.filePath("合并.xlsx");
        Choice choice;
        choice.direction = 1;
        const QList<Prompt::Request> asked = merge({"wide9000.xlsx"}, choice, target);
        QCOMPARE(asked.last().text, pastLastColumn(target));
        QVERIFY(!QFileInfo::exists(target));
    }
};

QTEST_MAIN(TestUnionSheet)
#include "tst_unionsheet.moc"
