// Copying page setup from a template (批量页面设置1): the worker on the office engine under both suites' call forms,
// and the page as a user drives it offscreen. What the tool wrote is read back by openpyxl and xlrd, by our own
// reader through the engine, and checked by the package lint.
#include "tools/print/PrintSet1.h"

#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/support/testsupport.h"
#include "tests/tools/print/PrintFixtures.h"
#include "tests/tools/sheets/SheetFixtures.h"

#include <officetestseam.h>

#include <QAxObject>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Workbooks written by openpyxl (xlwt for ".xls"): "template3" and "template5" with sheets whose page setups differ
// in every way the tool copies, and batch books of a given number of sheets holding A1:C3 (a sheet named "Wide"
// holds C1:H3).
const char *fixtureScript = R"PY(
import sys, openpyxl, xlwt
from openpyxl.chart import BarChart, Reference
from openpyxl.worksheet.properties import PageSetupProperties
kind, path = sys.argv[1], sys.argv[2]

def page(ws, n):
    p, m = ws.page_setup, ws.page_margins
    n = (n - 1) % 3 + 1
    if n == 1:
        p.paperSize, p.orientation, p.scale = 9, "portrait", 85
        m.left, m.right, m.top, m.bottom, m.header, m.footer = 0.5, 0.6, 0.7, 0.8, 0.2, 0.25
        ws.print_options.horizontalCentered = True
        ws.oddHeader.left.text = "左一"
        ws.oddFooter.center.text = "第 &P 页"
        ws.print_area = "A1:C5"
        ws.print_title_rows = "1:1"
    elif n == 2:
        p.paperSize, p.orientation = 8, "landscape"
        ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
        p.fitToWidth, p.fitToHeight = 1, 0
        m.left, m.right, m.top, m.bottom, m.header, m.footer = 0.3, 0.3, 1.2, 1.1, 0.4, 0.45
        ws.print_options.verticalCentered = True
        ws.oddHeader.center.text = "二"
        ws.print_area = "A1:B3"
        ws.print_title_cols = "A:A"
    else:
        p.paperSize, p.orientation, p.scale = 11, "landscape", 70
        m.left, m.right, m.top, m.bottom, m.header, m.footer = 1.0, 0.9, 0.5, 0.55, 0.1, 0.15
        ws.print_options.gridLines = True
        ws.print_options.headings = True
        ws.oddHeader.right.text = "三"
        ws.oddFooter.left.text = "尾"

if kind == "templatechart" or kind == "chartbook":
    wb = openpyxl.Workbook()
    first = wb.active
    first.title = "T1" if kind == "templatechart" else "S1"
    first.cell(1, 1, 11)
    chart = BarChart()
    chart.add_data(Reference(first, min_col=1, min_row=1, max_row=1))
    wb.create_chartsheet("图表").add_chart(chart)
    last = wb.create_sheet("T3" if kind == "templatechart" else "S3")
    last.cell(1, 1, 33)
    if kind == "templatechart":
        page(first, 1)
        page(last, 3)
    wb.save(path)
elif kind.startswith("template"):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for n in range(1, int(kind[8:]) + 1):
        ws = wb.create_sheet("T%d" % n)
        for c in range(1, 5):
            ws.cell(1, c, "t%d" % c)
            ws.column_dimensions["ABCD"[c - 1]].width = 10 * n + c
        page(ws, n)
    wb.save(path)
elif path.endswith(".xls"):
    b = xlwt.Workbook()
    for n in range(1, int(kind) + 1):
        s = b.add_sheet("S%d" % n)
        for r in range(3):
            for c in range(3):
                s.write(r, c, r * 10 + c)
    b.save(path)
else:
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    names = kind.split(",") if "," in kind or not kind.isdigit() else ["S%d" % n for n in range(1, int(kind) + 1)]
    for name in names:
        ws = wb.create_sheet(name)
        first = 3 if name == "Wide" else 1
        for r in range(1, 4):
            for c in range(first, first + (6 if name == "Wide" else 3)):
                ws.cell(r, c, r * 10 + c)
    wb.save(path)
)PY";

// Each work sheet's page setup as openpyxl reads it (chart sheets left out), with the fields the tool copies; the
// print names without their sheet; and the widths of columns A to H.
const char *dumpScript = R"PY(
import sys, json, openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1], keep_vba=sys.argv[1].endswith(".xlsm"))
def widths(ws):
    seen = [None] * 8
    for d in ws.column_dimensions.values():
        if d.width and d.customWidth:
            for c in range(d.min, min(d.max, 8) + 1):
                seen[c - 1] = round(d.width, 4)
    return seen
out = []
for ws in wb.worksheets:
    if not hasattr(ws, "print_options"):  # a chart sheet
        continue
    p, m, o = ws.page_setup, ws.page_margins, ws.print_options
    pr = ws.sheet_properties.pageSetUpPr
    fit = bool(pr is not None and pr.fitToPage)
    strip = lambda t: None if not t else ",".join(x.split("!")[-1] for x in str(t).replace("$", "").split(","))
    out.append({
        "page": [int(p.paperSize or 0), p.orientation, fit, (p.fitToWidth, p.fitToHeight) if fit else int(p.scale or 100),
                 [round(x, 6) for x in (m.left, m.right, m.top, m.bottom, m.header, m.footer)],
                 [bool(o.horizontalCentered), bool(o.verticalCentered), bool(o.gridLines), bool(o.headings)],
                 [ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text,
                  ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text],
                 strip(ws.print_area), strip(ws.print_title_rows), strip(ws.print_title_cols)],
        "widths": widths(ws)})
print(json.dumps(out, ensure_ascii=False))
)PY";

QJsonArray dump(const QString &path)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(dumpScript), {path});
    if (!result.ok())
        qWarning().noquote() << result.errors;
    return QJsonDocument::fromJson(result.output.toUtf8()).array();
}

// One sheet's page setup of a dump, as compact JSON.
QString pageAt(const QJsonArray &sheets, int index)
{
    return QString::fromUtf8(
        QJsonDocument(sheets.at(index).toObject().value("page").toArray()).toJson(QJsonDocument::Compact));
}

using PrintFixtures::hashOf;
using PrintFixtures::Outcome;

// One task of the worker in the test's thread, its notices recorded; `during` runs at each log line.
Outcome runTask(const QString &office, const QString &templatePath, const QStringList &inputs, const QString &folder,
                bool cover, bool synWidth, const std::function<void(Worker &, const QString &)> &during = {})
{
    WorkerCom::defaultOffice = office;
    WorkerPrintSet1 worker;
    const PrintFixtures::Recorder recorder(worker, during);
    const QStringList targets = PrintFixtures::targetsFor(inputs, folder, cover);
    worker.slotToPrintSet1(templatePath, inputs, targets, cover ? QString() : folder, cover, synWidth);
    return recorder.outcome();
}

} // namespace

class PrintSet1Test : public QObject
{
    Q_OBJECT

private:
    SheetFixtures::TaskFolders m_folders;

    PrintFixtures::Maker m_maker{fixtureScript};

    // A copy of a fixture at `path`.
    QString place(const QString &kind, const QString &path) { return m_maker.place(kind, path); }

private slots:
    void init() { m_folders.next(); }
    void cleanup() { Office::TestSeam::reset(); }

    // Batch sheet k gets template sheet min(k, n), whatever the number of sheets on either side; three files
    // report 33, 66 and 100; a macro workbook keeps its name and macros; the template stays as it was.
    void copiesByPosition_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }
    void copiesByPosition()
    {
        QFETCH(QString, office);
        const QString template3 = place("template3", m_folders.in + "/template.xlsx");
        const QString template5 = place("template5", m_folders.in + "/template5.xlsx");
        const QByteArray templateHash = hashOf(template3);
        const QString five = place("5", m_folders.in + "/five.xlsx");
        const QString two = place("2", m_folders.in + "/two.xlsx");
        const QString macro = m_folders.in + "/m.xlsm";
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + "/macro01.xlsm", macro));

        const Outcome outcome = runTask(office, template3, {five, two, macro}, m_folders.out, false, false);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.progress, (QList<int>{33, 66, 100}));
        QCOMPARE(outcome.finished, QStringList{"任务完成，导出位置：" + m_folders.out});
        QCOMPARE(hashOf(template3), templateHash);
        QCOMPARE(outcome.logs.mid(1, 3), (QStringList{"读取页面设置完成", "打开：five.xlsx", "关闭：five.xlsx\n"}));
        QVERIFY(!outcome.logs.join(QLatin1Char('|')).contains(QLatin1String("同步列宽：")));

        const QJsonArray templ = dump(template3);
        const QJsonArray fiveOut = dump(m_folders.out + "/five.xlsx");
        QCOMPARE(fiveOut.size(), 5);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(pageAt(fiveOut, k), pageAt(templ, std::min(k, 2)));
        const QJsonArray twoOut = dump(m_folders.out + "/two.xlsx");
        for (int k = 0; k < 2; ++k)
            QCOMPARE(pageAt(twoOut, k), pageAt(templ, k));
        TABULON_VERIFY_LINT(m_folders.out + "/five.xlsx");
        TABULON_VERIFY_LINT(m_folders.out + "/two.xlsx");
        TABULON_PYTHON(vba, "import sys, zipfile\nprint('xl/vbaProject.bin' in zipfile.ZipFile(sys.argv[1]).namelist())\n",
                       {m_folders.out + "/m.xlsm"});
        QCOMPARE(vba.output.trimmed(), QStringLiteral("True"));
        QCOMPARE(pageAt(dump(m_folders.out + "/m.xlsm"), 0), pageAt(templ, 0));

        // Five template sheets onto two: the first two are used.
        QDir().mkpath(m_folders.out + "/again");
        const Outcome second = runTask(office, template5, {two}, m_folders.out + "/again", false, false);
        QVERIFY(second.errors.isEmpty());
        const QJsonArray templ5 = dump(template5);
        const QJsonArray again = dump(m_folders.out + "/again/two.xlsx");
        for (int k = 0; k < 2; ++k)
            QCOMPARE(pageAt(again, k), pageAt(templ5, k));
    }

    // With "同步列宽" a sheet's used columns get the template sheet's used column widths by position, the last one
    // for any further column; without it no width changes.
    void syncsColumnWidths_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("synWidth");
        QTest::newRow("Excel ticked") << "Excel" << true;
        QTest::newRow("WPS ticked") << "WPS" << true;
        QTest::newRow("Excel unticked") << "Excel" << false;
    }
    void syncsColumnWidths()
    {
        QFETCH(QString, office);
        QFETCH(bool, synWidth);
        const QString templatePath = place("template3", m_folders.in + "/template.xlsx");
        const QString input = place("Wide", m_folders.in + "/wide.xlsx");
        const Outcome outcome = runTask(office, templatePath, {input}, m_folders.out, false, synWidth);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.logs.contains(QStringLiteral("同步列宽：Wide")), synWidth);
        const QJsonArray widths = dump(m_folders.out + "/wide.xlsx").at(0).toObject().value("widths").toArray();
        QJsonArray expected{QJsonValue(), QJsonValue(), 11, 12, 13, 14, 14, 14};
        if (!synWidth)
            expected = dump(input).at(0).toObject().value("widths").toArray();
        QCOMPARE(widths, expected);
        TABULON_VERIFY_LINT(m_folders.out + "/wide.xlsx");
    }

    // An awkward workbook comes out with its page setup changed and everything else as it was.
    void keepsWhatItDoesNotChange()
    {
        const QString templatePath = place("template3", m_folders.in + "/template.xlsx");
        const QString input = m_folders.in + "/awkward.xlsx";
        TABULON_PYTHON(made, PrintFixtures::awkwardScript, {input});
        TABULON_PYTHON(before, PrintFixtures::contentScript, {input});
        QVERIFY(before.output.contains(QStringLiteral("A1 s '00123'")));
        const Outcome outcome = runTask("Excel", templatePath, {input}, m_folders.out, false, false);
        QCOMPARE(outcome.errors, QStringList());
        const QString target = m_folders.out + "/awkward.xlsx";
        TABULON_PYTHON(after, PrintFixtures::contentScript, {target});
        QCOMPARE(after.output, before.output);
        QCOMPARE(pageAt(dump(target), 0), pageAt(dump(templatePath), 0));
        TABULON_VERIFY_LINT(target);
    }

    // An xls batch file stays xls: xlrd finds the template's print area and titles among its names, and our reader
    // (through the engine) its paper, orientation, margins, centring, header and footer.
    void keepsXlsFiles_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }
    void keepsXlsFiles()
    {
        QFETCH(QString, office);
        const QString templatePath = place("template3", m_folders.in + "/template.xlsx");
        const QString input = place("2", m_folders.in + "/old.xls");
        const Outcome outcome = runTask(office, templatePath, {input}, m_folders.out, false, false);
        QCOMPARE(outcome.errors, QStringList());
        const QString target = m_folders.out + "/old.xls";
        TABULON_PYTHON(names, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                              "print(sorted((n.name, n.scope, n.result.text) for n in b.name_obj_list), b.nsheets)\n",
                       {target});
        QCOMPARE(names.output.trimmed(),
                 QStringLiteral("[('Print_Area', 0, 'S1!$A$1:$C$5'), ('Print_Area', 1, 'S2!$A$1:$B$3'), "
                                "('Print_Titles', 0, 'S1!$A$1:$IV$1'), ('Print_Titles', 1, 'S2!$A$1:$A$65536')] 2"));

        WorkerCom::defaultOffice = office;
        WorkerPrint reader;
        QVERIFY(reader.startExcel());
        QAxObject *copy = reader.workBooks->querySubObject("Open(Variant)", target);
        QAxObject *model = reader.workBooks->querySubObject("Open(Variant)", templatePath);
        QVERIFY(copy && model);
        for (int s = 1; s <= 2; ++s) {
            XlsxPrint::PageInfo seen, wanted;
            reader.getPageInfo(&seen, copy->querySubObject("Sheets")->querySubObject("Item(int)", s)->querySubObject("PageSetup"));
            reader.getPageInfo(&wanted, model->querySubObject("Sheets")->querySubObject("Item(int)", s)->querySubObject("PageSetup"));
            QCOMPARE(seen.paperSize, wanted.paperSize);
            QCOMPARE(seen.orientation, wanted.orientation);
            QCOMPARE(seen.zoom, wanted.zoom);
            for (const auto &[a, b] : {std::pair{seen.topMargin, wanted.topMargin}, {seen.bottomMargin, wanted.bottomMargin},
                                       {seen.leftMargin, wanted.leftMargin}, {seen.rightMargin, wanted.rightMargin},
                                       {seen.headerMargin, wanted.headerMargin}, {seen.footerMargin, wanted.footerMargin}})
                QVERIFY2(qAbs(a - b) < 1e-6, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
            QCOMPARE(seen.centerHorizontally, wanted.centerHorizontally);
            QCOMPARE(seen.centerVertically, wanted.centerVertically);
            QCOMPARE((QStringList{seen.leftHeader, seen.centerHeader, seen.rightHeader, seen.leftFooter, seen.centerFooter}),
                     (QStringList{wanted.leftHeader, wanted.centerHeader, wanted.rightHeader, wanted.leftFooter,
                                  wanted.centerFooter}));
        }
        reader.quitExcel();
    }

    // The first failure ends the task: a refused write names file, sheet and property, leaves the files done
    // before it saved and the ones after it untouched; a template sheet without a page setup stops the task before
    // any batch file; a failed save is an error, never "任务完成".
    void failures_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        // Three reads of the template's sheets and the write in file 1 go first.
        QTest::newRow("Orientation refused in file 2") << "Orientation" << 4;
        QTest::newRow("template sheet without PageSetup") << "PageSetup" << 0;
        QTest::newRow("save of file 2 fails") << "Save" << 1;
    }
    void failures()
    {
        QFETCH(QString, member);
        QFETCH(int, skip);
        const QString templatePath = place("template3", m_folders.in + "/template.xlsx");
        QStringList inputs;
        QList<QByteArray> hashes;
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            inputs << place("1", m_folders.in + "/" + name + ".xlsx");
            hashes << hashOf(inputs.last());
        }
        Office::TestSeam::failNext(member, skip);
        const Outcome outcome = runTask("Excel", templatePath, inputs, m_folders.out, false, false);
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.errors.size(), 1);
        const QStringList left = QDir(m_folders.out).entryList(QDir::Files);
        if (member == "PageSetup") {
            QCOMPARE(outcome.errors.first(), QStringLiteral("获取页面设置失败：\n%1\nT1").arg(templatePath));
            QCOMPARE(left, QStringList());
            QVERIFY(outcome.warnings.isEmpty());
        } else if (member == "Orientation") {
            QCOMPARE(outcome.errors.first(), QStringLiteral("同步页面设置失败：\nb.xlsx\nS1\nOrientation : 1\n\n"
                                                            "已完成1个：a.xlsx\n未处理3个：c.xlsx、d.xlsx、e.xlsx"));
            QCOMPARE(left, QStringList{"a.xlsx"});
            QCOMPARE(pageAt(dump(m_folders.out + "/a.xlsx"), 0),
                     pageAt(dump(templatePath), 0));
        } else {
            const QString target = QDir::toNativeSeparators(m_folders.out + "/b.xlsx");
            QVERIFY2(outcome.errors.first().startsWith("保存失败：\n" + target), qPrintable(outcome.errors.first()));
            QCOMPARE(left, QStringList{"a.xlsx"});
        }
        for (int i = 0; i < inputs.size(); ++i)
            QCOMPARE(hashOf(inputs.at(i)), hashes.at(i));
    }

    // A cancel during file 3 of 5: without overwriting no copy of the task stays; with overwriting files 1 and 2
    // are done and the others as they were.
    // Chart sheets have no page setup here: one in the template passes its batch sheets with a log line, one in a
    // batch workbook is passed with a log line; the batch goes on and every other sheet takes its template's setup.
    void passesChartSheets_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }
    void passesChartSheets()
    {
        QFETCH(QString, office);
        const QString templatePath = place("templatechart", m_folders.in + "/template.xlsx");
        const QString three = place("3", m_folders.in + "/three.xlsx");
        const QString charts = place("chartbook", m_folders.in + "/charts.xlsx");
        const Outcome outcome = runTask(office, templatePath, {three, charts}, m_folders.out, false, false);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QVERIFY(outcome.finished.first().startsWith(QStringLiteral("任务完成")));
        for (const char *line : {"模板中的【图表】是图表工作表，没有页面设置可同步",
                                 "【S2】对应的模板工作表【图表】是图表工作表，未同步页面设置", "【图表】是图表工作表，跳过"})
            QVERIFY2(outcome.logs.contains(QString::fromUtf8(line)), line);
        const QJsonArray model = dump(templatePath);
        const QJsonArray first = dump(m_folders.out + "/three.xlsx");
        QCOMPARE(pageAt(first, 0), pageAt(model, 0));
        QCOMPARE(pageAt(first, 2), pageAt(model, 1));
        QCOMPARE(pageAt(first, 1), pageAt(dump(three), 1));
        const QJsonArray second = dump(m_folders.out + "/charts.xlsx");
        QCOMPARE(pageAt(second, 0), pageAt(model, 0));
        QCOMPARE(pageAt(second, 1), pageAt(model, 1));
    }

    void cancels_data()
    {
        QTest::addColumn<bool>("cover");
        QTest::newRow("copies") << false;
        QTest::newRow("overwriting") << true;
    }
    void cancels()
    {
        QFETCH(bool, cover);
        const QString templatePath = place("template3", m_folders.in + "/template.xlsx");
        QStringList inputs;
        QList<QByteArray> hashes;
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            inputs << place("3", m_folders.in + "/" + name + ".xlsx");
            hashes << hashOf(inputs.last());
        }
        const Outcome outcome = runTask("Excel", templatePath, inputs, m_folders.out, cover, true,
                                        [](Worker &worker, const QString &line) {
                                            if (line == QStringLiteral("同步列宽：S2")
                                                && worker.property("files").toInt() == 2)
                                                worker.stop();
                                            if (line.startsWith(QStringLiteral("关闭：")))
                                                worker.setProperty("files", worker.property("files").toInt() + 1);
                                        });
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished, QStringList());
        if (!cover) {
            QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
            for (int i = 0; i < inputs.size(); ++i)
                QCOMPARE(hashOf(inputs.at(i)), hashes.at(i));
            return;
        }
        const QJsonArray templ = dump(templatePath);
        for (int i = 0; i < 2; ++i) {
            const QJsonArray done = dump(inputs.at(i));
            for (int k = 0; k < 3; ++k)
                QCOMPARE(pageAt(done, k), pageAt(templ, k));
        }
        for (int i = 2; i < inputs.size(); ++i)
            QCOMPARE(hashOf(inputs.at(i)), hashes.at(i));
    }

    // The page as a user meets it: call mode fixed, "同步列宽" in the status row before "覆盖原文件", the template
    // chosen, the batch dropped, the box unticked and ticked again, "开始", the folder chosen; then overwriting.
    void pageRunsTheTask()
    {
        WorkerCom::defaultOffice = "Excel";
        const QString templatePath = place("template3", m_folders.in + "/template.xlsx");
        const QString a = place("Wide", m_folders.in + "/a.xlsx");
        const QString b = place("2", m_folders.in + "/b.xlsx");
        const QString c = place("2", m_folders.in + "/c.xls");

        std::unique_ptr<PrintSet1> page(qobject_cast<PrintSet1 *>(createToolPage(PageTest::toolRecord(31))));
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        QVERIFY(page->checkBoxSynWidth && page->checkBoxSynWidth->isChecked());
        QCOMPARE(page->checkBoxSynWidth->toolTip(), QStringLiteral("将模板文件的列宽同步给批量处理的文件"));
        QBoxLayout *row = nullptr;
        for (QBoxLayout *layout : page->findChildren<QBoxLayout *>()) {
            if (layout->indexOf(page->checkBoxCover) >= 0)
                row = layout;
        }
        QVERIFY(row);
        // The tool's own box leads the options, just before 覆盖原文件.
        QCOMPARE(row->indexOf(page->checkBoxSynWidth) + 1, row->indexOf(page->checkBoxCover));
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        Prompt::Script script;
        script.answerPath(templatePath);
        page->pushButtonTemplate->click();
        QCOMPARE(page->templatePath, templatePath);
        PageTest::drop(page.get(), {a, b, c}, page->dropLabel->mapTo(page.get(), page->dropLabel->rect().center()));
        QCOMPARE(page->filePathList.size(), 3);
        page->checkBoxSynWidth->setChecked(false);
        QVERIFY(!page->synWidth);
        page->checkBoxSynWidth->setChecked(true);
        QVERIFY(page->synWidth);
        script.answerPath(m_folders.out);
        page->pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonStart->text(), QStringLiteral("开始"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        QCOMPARE(page->progressBar->value(), 100);
        QVERIFY(PageTest::logLines(page->textBrowserLog).join('|').contains(QStringLiteral("同步列宽：Wide")));
        const QJsonArray wide = dump(m_folders.out + "/a.xlsx");
        QCOMPARE(pageAt(wide, 0), pageAt(dump(templatePath), 0));
        QCOMPARE(wide.at(0).toObject().value("widths").toArray().at(2).toDouble(), 11.0);
        QVERIFY(QFileInfo::exists(m_folders.out + "/c.xls"));
        TABULON_VERIFY_LINT(m_folders.out + "/a.xlsx");

        // Overwriting: the inputs change in place and the finish names them.
        page->checkBoxCover->setChecked(true);
        script.clearRequests();
        page->pushButtonStart->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonStart->text(), QStringLiteral("开始"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成\n已覆盖原文件3个：\na.xlsx\nb.xlsx\nc.xls"));
        QCOMPARE(pageAt(dump(b), 1), pageAt(dump(templatePath), 1));
    }
};

QTEST_MAIN(PrintSet1Test)
#include "tst_printset1.moc"
