// Word tables into workbooks: the page driven as a user would (documents dropped, options chosen, "执行", the
// folder chosen) under Word with Excel and under WPS, the workbooks read back by openpyxl and checked by the lint;
// the worker's progress, status, cancel and failure paths; the page's set-up.
#include "tools/extract/ExtrWordTable.h"
#include "tools/extract/WorkerExtrWordTable.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/testsupport.h"
#include "tests/tools/extract/WordFixtures.h"

#include <officetestseam.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

// A document of tables, each given as rows of cells joined by "|" and rows joined by "/"; a cell "<<" is merged
// into the cell before it; "\n" in a cell starts a new paragraph.
void writeDocument(const QString &path, const QStringList &tables)
{
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, docx
d = docx.Document()
d.add_paragraph("开头")
for spec in sys.argv[2:]:
    rows = [r.split("|") for r in spec.split("/")]
    t = d.add_table(rows=len(rows), cols=max(len(r) for r in rows))
    for i, row in enumerate(rows):
        for j, text in enumerate(row):
            if text == "<<":
                continue
            cell = t.cell(i, j)
            lines = text.split("\\n")
            cell.text = lines[0]
            for line in lines[1:]:
                cell.add_paragraph(line)
    for i, row in enumerate(rows):
        for j, text in enumerate(row):
            if text == "<<":
                t.cell(i, j - 1).merge(t.cell(i, j))
    d.add_paragraph("段落")
d.save(sys.argv[1])
)PY"),
                   QStringList{path} + tables);
}

// Every sheet of a workbook: its name and cells ("A1": [type, value, number format]), the borders, wraps, column
// widths and row heights of its used block.
QJsonObject readBook(const QString &path)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"PY(
import sys, json, openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None or c.number_format == "@":
                cells[c.coordinate] = [type(c.value).__name__, c.value if c.value is not None else "", c.number_format]
    used = [c for row in ws.iter_rows() for c in row]
    # openpyxl gives the cells a merge covers only the merge's outer edges and no format of their own
    shown = [c for c in used if type(c).__name__ != "MergedCell"]
    out[ws.title] = {"cells": cells,
                     "borders": sorted(set("%s/%s" % (c.border.left.style, c.border.bottom.style) for c in shown)),
                     "wrap": sorted(set(bool(c.alignment.wrap_text) for c in shown)),
                     "widths": {get_column_letter(i): v.width for v in ws.column_dimensions.values() if v.customWidth
                                for i in range(v.min, v.max + 1)},
                     "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height},
                     "merges": " ".join(sorted(str(r) for r in ws.merged_cells.ranges)),
                     "maxRow": ws.max_row if used else 0}
print(json.dumps(out))
)PY"),
                                                                     {path});
    if (!result.ok())
        return QJsonObject{{"error", result.errors}};
    return QJsonDocument::fromJson(result.output.toUtf8()).object();
}

QString cellsOf(const QJsonObject &sheet)
{
    return QString::fromUtf8(QJsonDocument(sheet.value("cells").toObject()).toJson(QJsonDocument::Compact));
}

struct Outcome
{
    QStringList messages;
    QStringList logs;
    QStringList errors;
    QStringList finished;
    QList<int> progress;
    bool released = false;
};

// A worker run in the test's thread; `stopAt` cancels at that progress.
Outcome runWorker(const QStringList &imports, const QStringList &exports, const QString &folder, bool isUnion,
                  int type, int stopAt = -1)
{
    WorkerExtrWordTable worker;
    QSignalSpy messages(&worker, &Worker::workerMessage);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy progress(&worker, &Worker::workerComplete);
    QObject::connect(&worker, &Worker::workerComplete, &worker, [&worker, stopAt](int percent) {
        if (percent == stopAt)
            worker.stop();
    });
    worker.slotToExtrWordTable(imports, exports, folder, isUnion, type);
    Outcome outcome{WordFixtures::textsOf(messages), WordFixtures::textsOf(logs), WordFixtures::textsOf(errors),
                    WordFixtures::textsOf(finished), WordFixtures::numbersOf(progress), false};
    outcome.released = !worker.wordApp && !worker.excelApp;
    return outcome;
}

} // namespace

class TestExtrWordTable : public QObject
{
    Q_OBJECT

private:
    WordFixtures::Folders folders;
    QString in;
    QString out;

    // Drops the documents on a new page, sets the options, presses "执行", answers the folder with `out`, waits.
    QStringList runPage(const QStringList &paths, bool isUnion, int type, QString *log = nullptr)
    {
        std::unique_ptr<ExtrWordTable> page(qobject_cast<ExtrWordTable *>(createToolPage(WordFixtures::record(57))));
        if (!page)
            return {QStringLiteral("no page")};
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        TablePageTest::wearProgramLook(page.get());
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return {QStringLiteral("not shown")};
        const QSize before = page->size();
        PageTest::drop(page.get(), paths);
        page->checkBoxUnion->setChecked(isUnion);
        page->comboBoxType->setCurrentIndex(type - 1);
        Prompt::Script script;
        script.answerPath(out);
        page->pushButtonExport->click();
        if (!QTest::qWaitFor([&page] { return page->pushButtonExport->text() == QStringLiteral("执行"); }, 120000))
            return {QStringLiteral("still running")};
        if (log)
            *log = page->textBrowserLog->toPlainText();
        // The window keeps its size through the task: steps and names are cut to the status's width.
        if (page->size() != before)
            return {QStringLiteral("window resized from %1x%2 to %3x%4")
                        .arg(before.width()).arg(before.height()).arg(page->width()).arg(page->height())};
        QStringList shown;
        for (const Prompt::Request &request : script.requests()) {
            if (request.title == QStringLiteral("提示"))
                shown << request.text;
        }
        return shown;
    }

private slots:
    void init()
    {
        folders.next();
        in = folders.in;
        out = folders.out;
    }
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // Cell by cell: each Word cell becomes a typed sheet cell; the sheet is laid out.
    void cellByCell_data() { WordFixtures::addFlavourRows(); }
    void cellByCell()
    {
        QFETCH(bool, wps);
        WordFixtures::useFlavour(wps);
        const QString doc = in + QStringLiteral("/合同.docx");
        // Row 3 starts with a text that wraps to three lines at width 25.
        writeDocument(doc, {"0123|12345678901234|1234567890123|3.5|12,5|/m|<<|after|x||/" + QString(62, '5')
                                + "|a|b|c|d|e/0.1|1,234|两行\\n第二行|0|-2.5|x"});
        const QStringList shown = runPage({doc}, true, 1);
        QCOMPARE(shown, QStringList{QStringLiteral("任务完成，导出位置：") + out});
        const QString book = out + QStringLiteral("/合同.xlsx");
        TABULON_VERIFY_LINT(book);
        const QJsonObject look = readBook(book);
        QVERIFY2(!look.contains("error"), qPrintable(look.value("error").toString()));
        const QJsonObject sheet = look.value(look.value("sheets").toArray().at(0).toString()).toObject();
        const QJsonObject cells = sheet.value("cells").toObject();
        const auto cell = [&cells](const char *at) {
            return QString::fromUtf8(QJsonDocument(cells.value(at).toArray()).toJson(QJsonDocument::Compact));
        };
        QCOMPARE(cell("A1"), QStringLiteral(R"(["str","0123","@"])"));
        QCOMPARE(cell("B1"), QStringLiteral(R"(["str","12345678901234","@"])"));
        QVERIFY2(cell("C1").startsWith(QStringLiteral(R"(["str","1234567890123","@"])")), qPrintable(cell("C1")));
        QVERIFY2(cell("D1").startsWith(QStringLiteral(R"(["float",3.5,)")), qPrintable(cell("D1")));
        QVERIFY2(cell("E1").startsWith(QStringLiteral(R"(["str","12,5")")), qPrintable(cell("E1")));
        QVERIFY2(cell("F1").endsWith(QStringLiteral(R"("","@"])")), qPrintable(cell("F1")));
        // The covered position stays empty and is merged; later cells keep their grid columns.
        QCOMPARE(sheet.value("merges").toString(), QStringLiteral("A2:B2"));
        QVERIFY2(cell("A2").startsWith(QStringLiteral(R"(["str","m")")), qPrintable(cell("A2")));
        QVERIFY(!cells.contains("B2"));
        QVERIFY2(cell("C2").startsWith(QStringLiteral(R"(["str","after")")), qPrintable(cell("C2")));
        // Numbers by the toolbox's rule: decimals below 1 are numbers, group separators make no number; the
        // paragraphs of a cell become lines.
        QVERIFY2(cell("A4").startsWith(QStringLiteral(R"(["float",0.1,)")), qPrintable(cell("A4")));
        QVERIFY2(cell("B4").startsWith(QStringLiteral(R"(["str","1,234")")), qPrintable(cell("B4")));
        QVERIFY2(cell("C4").startsWith(QStringLiteral(R"(["str","两行\n第二行")")), qPrintable(cell("C4")));
        QVERIFY2(cell("D4").startsWith(QStringLiteral(R"(["int",0,)")), qPrintable(cell("D4")));
        QVERIFY2(cell("E4").startsWith(QStringLiteral(R"(["float",-2.5,)")), qPrintable(cell("E4")));
        // Layout: thin borders and wrapped text over the block, width 25 on A-F, a three-line row about three
        // times as high as a one-line row.
        QCOMPARE(sheet.value("borders").toArray().toVariantList(), QVariantList{"thin/thin"});
        QCOMPARE(sheet.value("wrap").toArray().toVariantList(), QVariantList{true});
        const QJsonObject widths = sheet.value("widths").toObject();
        QCOMPARE(widths.keys(), (QStringList{"A", "B", "C", "D", "E", "F"}));
        for (const QString &column : widths.keys())
            QCOMPARE(widths.value(column).toDouble(), 25.0);
        const QJsonObject heights = sheet.value("heights").toObject();
        const double ratio = heights.value("3").toDouble() / heights.value("1").toDouble();
        QVERIFY2(ratio > 2.5 && ratio < 3.5, qPrintable(QString::number(ratio)));
    }

    // Copy and paste through the engine's clipboard: long numbers end as their exact text, short ones as numbers,
    // and the desktop clipboard is not touched.
    void copyAndPaste_data() { WordFixtures::addFlavourRows(); }
    void copyAndPaste()
    {
        QFETCH(bool, wps);
        WordFixtures::useFlavour(wps);
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's copy"));
        const QString doc = in + QStringLiteral("/号码.docx");
        // Two IDs of one district and birthday agree in their first 14 characters.
        writeDocument(doc, {"987654321098765432|42|34010219900101123X|340102199001015678"});
        const QStringList shown = runPage({doc}, true, 2);
        QCOMPARE(shown, QStringList{QStringLiteral("任务完成，导出位置：") + out});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's copy"));
        const QString book = out + QStringLiteral("/号码.xlsx");
        TABULON_VERIFY_LINT(book);
        const QJsonObject look = readBook(book);
        const QJsonObject cells =
            look.value(look.value("sheets").toArray().at(0).toString()).toObject().value("cells").toObject();
        QCOMPARE(cells.value("A1").toArray().at(1).toString(), QStringLiteral("987654321098765432"));
        QCOMPARE(cells.value("A1").toArray().at(0).toString(), QStringLiteral("str"));
        QCOMPARE(cells.value("B1").toArray().at(0).toString(), QStringLiteral("int"));
        // Each ID stays in its own cell.
        QCOMPARE(cells.value("C1").toArray().at(1).toString(), QStringLiteral("34010219900101123X"));
        QCOMPARE(cells.value("D1").toArray().at(1).toString(), QStringLiteral("340102199001015678"));
    }

    // Both methods read a Word text by one rule, the tools' rule for cells: codes with a sign and leading zeros,
    // exponents and phone numbers stay texts, plain decimals become numbers.
    void kindsAlikeInBothMethods_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("取单元格") << 1;
        QTest::newRow("复制粘贴") << 2;
    }
    void kindsAlikeInBothMethods()
    {
        QFETCH(int, type);
        const QString doc = in + QStringLiteral("/种类.docx");
        writeDocument(doc, {"-0012|1E5|13812345678|1234567890|-2.5|0.5|007"});
        QCOMPARE(runPage({doc}, true, type), QStringList{QStringLiteral("任务完成，导出位置：") + out});
        const QString book = out + QStringLiteral("/种类.xlsx");
        TABULON_VERIFY_LINT(book);
        const QJsonObject look = readBook(book);
        const QJsonObject cells =
            look.value(look.value("sheets").toArray().at(0).toString()).toObject().value("cells").toObject();
        QStringList kinds;
        for (const char *at : {"A1", "B1", "C1", "D1", "E1", "F1", "G1"}) {
            const QJsonArray cell = cells.value(at).toArray();
            kinds << cell.at(0).toString() + QLatin1Char(':') + cell.at(1).toVariant().toString();
        }
        QCOMPARE(kinds, (QStringList{"str:-0012", "str:1E5", "str:13812345678", "int:1234567890", "float:-2.5",
                                     "float:0.5", "str:007"}));
    }

    // Merged Word cells become merged areas, in both ways of extracting and both suites: a vertical merge, a span,
    // a span under two single cells, a vertical merge beside a span, a whole row, and a block of two by two in the
    // second table, placed below the first.
    void mergedCells_data()
    {
        QTest::addColumn<bool>("wps");
        QTest::addColumn<int>("type");
        QTest::newRow("Word, 取单元格") << false << 1;
        QTest::newRow("Word, 复制粘贴") << false << 2;
        QTest::newRow("WPS, 取单元格") << true << 1;
        QTest::newRow("WPS, 复制粘贴") << true << 2;
    }
    void mergedCells()
    {
        QFETCH(bool, wps);
        QFETCH(int, type);
        WordFixtures::useFlavour(wps);
        const QString doc = in + QStringLiteral("/简历.docx");
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, docx
d = docx.Document()
t = d.add_table(rows=4, cols=3)
t.cell(0, 0).merge(t.cell(1, 0)).text = "部门"
t.cell(0, 2).merge(t.cell(2, 2)).text = "照片"
t.cell(2, 0).merge(t.cell(2, 1)).text = "备注"
t.cell(3, 0).merge(t.cell(3, 2)).text = "合计"
t.cell(0, 1).text = "姓名"
t.cell(1, 1).text = "张三"
d.add_paragraph("中间")
t = d.add_table(rows=3, cols=3)
t.cell(0, 0).merge(t.cell(1, 1)).text = "X"
t.cell(0, 2).text = "y"
t.cell(1, 2).text = "z"
for c, text in enumerate("abc"):
    t.cell(2, c).text = text
d.save(sys.argv[1])
)PY"),
                       {doc});
        QCOMPARE(runPage({doc}, true, type), QStringList{QStringLiteral("任务完成，导出位置：") + out});
        const QString book = out + QStringLiteral("/简历.xlsx");
        TABULON_VERIFY_LINT(book);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(" ".join(sorted(str(r) for r in ws.merged_cells.ranges)))
print(" ".join("%s=%s" % (c.coordinate, c.value) for row in ws.iter_rows() for c in row if c.value not in (None, "")))
)PY"),
                       {book});
        QCOMPARE(read.output.trimmed(), QStringLiteral("A1:A2 A3:B3 A4:C4 A5:B6 C1:C3\n"
                                                       "A1=部门 B1=姓名 C1=照片 B2=张三 A3=备注 A4=合计 A5=X C5=y C6=z "
                                                       "A7=a B7=b C7=c"));
    }

    void arrangement_data()
    {
        QTest::addColumn<bool>("isUnion");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one sheet") << true << "Sheet1:A1=a1,A3=a3,A4=b1,A7=b4";
        QTest::newRow("a sheet per table") << false << "表1:A1=a1,A3=a3;表2:A1=b1,A3=b3,A4=b4";
    }
    void arrangement()
    {
        QFETCH(bool, isUnion);
        QFETCH(QString, expected);
        const QString two = in + QStringLiteral("/two.docx");
        writeDocument(two, {"a1|x/a2|x/a3|x", "b1|y|z/b2|y|z/b3|y|z/b4|y|z"});
        const QString none = in + QStringLiteral("/none.docx");
        writeDocument(none, {});
        // The end names the document without a table, whose workbook is empty.
        QCOMPARE(runPage({two, none}, isUnion, 1),
                 QStringList{QStringLiteral("任务完成，导出位置：") + out
                             + QStringLiteral("\n以下文档中没有表格，导出的工作簿为空：\nnone.docx")});
        const QJsonObject look = readBook(out + QStringLiteral("/two.xlsx"));
        QStringList sheets;
        for (const QJsonValue &name : look.value("sheets").toArray()) {
            const QJsonObject cells = look.value(name.toString()).toObject().value("cells").toObject();
            QStringList found;
            for (const char *at : {"A1", "A3", "A4", "A7"}) {
                if (cells.contains(at))
                    found << QStringLiteral("%1=%2").arg(at, cells.value(at).toArray().at(1).toString());
            }
            sheets << name.toString() + QLatin1Char(':') + found.join(',');
        }
        QCOMPARE(sheets.join(';'), expected);
        const QJsonObject empty = readBook(out + QStringLiteral("/none.xlsx"));
        QCOMPARE(empty.value("sheets").toArray().size(), 1);
        QCOMPARE(cellsOf(empty.value(empty.value("sheets").toArray().at(0).toString()).toObject()), QStringLiteral("{}"));
        TABULON_VERIFY_LINT(out + QStringLiteral("/none.xlsx"));

        // Alone, it extracts nothing: no "任务完成".
        QCOMPARE(runPage({none}, isUnion, 1),
                 QStringList{QStringLiteral("没有提取到任何表格\n以下文档中没有表格，导出的工作簿为空：\nnone.docx")});
    }

    void progressAndStatus()
    {
        const QString four = in + QStringLiteral("/four.docx");
        writeDocument(four, {"a", "b", "c", "d"});
        const Outcome one = runWorker({four}, {out + QStringLiteral("/four.xlsx")}, out, true, 1);
        QCOMPARE(one.errors, QStringList());
        // Full only once the document is saved.
        QCOMPARE(one.progress, (QList<int>{24, 49, 74, 99, 100}));
        QCOMPARE(one.messages, (QStringList{"启动办公软件", "批量提取"}));
        QCOMPARE(one.logs.filter(QRegularExpression("^(打开|关闭|表格数量)")),
                 (QStringList{"打开：four.docx", "表格数量：4", "关闭：four.docx\n"}));
        QCOMPARE(one.finished, QStringList{QStringLiteral("任务完成，导出位置：") + out});
        QVERIFY(one.released);
        const QStringList exports{out + "/1.xlsx", out + "/2.xlsx", out + "/3.xlsx"};
        const Outcome three = runWorker({four, four, four}, exports, out, false, 1);
        QCOMPARE(three.messages, (QStringList{"启动办公软件", "批量提取", "批量提取<1/3>", "批量提取<2/3>", "批量提取<3/3>"}));
        // One bar over the batch: rising, and full only after the last document.
        QCOMPARE(three.progress.count(100), 1);
        QCOMPARE(three.progress.last(), 100);
        QVERIFY(std::is_sorted(three.progress.begin(), three.progress.end()));
        QVERIFY(three.progress.contains(33) && three.progress.contains(66));
    }

    // Cancel between tables: the current workbook is still saved, no finish message.
    void cancelBetweenTables()
    {
        const QString four = in + QStringLiteral("/four.docx");
        writeDocument(four, {"a", "b", "c", "d"});
        const QString book = out + QStringLiteral("/four.xlsx");
        // 24: the second table of the first of two documents.
        const Outcome outcome = runWorker({four, four}, {book, out + QStringLiteral("/again.xlsx")}, out, false, 1, 24);
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.errors, QStringList());
        QVERIFY(outcome.released);
        QCOMPARE(readBook(book).value("sheets").toArray().size(), 4);
        QVERIFY(!QFile::exists(out + QStringLiteral("/again.xlsx")));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("wps");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("message"); // %1: the second document, %2: its export path
        for (bool wps : {false, true}) {
            const char *flavour = wps ? "WPS" : "Word";
            QTest::addRow("%s: Open null", flavour) << wps << "Open" << 1 << "打开文档失败：\n%1";
            QTest::addRow("%s: Add null", flavour) << wps << "Add" << 1 << "新建工作簿失败：\n%2";
            QTest::addRow("%s: Tables null", flavour) << wps << "Tables" << 2 << "获取表格失败：\n%1";
            QTest::addRow("%s: Tables(int) null", flavour) << wps << "Tables" << 3 << "定位表格失败";
            QTest::addRow("%s: SaveAs failing", flavour)
                << wps << "SaveAs" << 1 << "保存失败，请检查导出位置是否有同名文件且被占用：\n%2";
        }
    }
    void failures()
    {
        QFETCH(bool, wps);
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, message);
        WordFixtures::useFlavour(wps);
        const QString first = in + QStringLiteral("/first.docx");
        const QString second = in + QStringLiteral("/second.docx");
        writeDocument(first, {"a"});
        writeDocument(second, {"b"});
        const QString firstBook = out + QStringLiteral("/first.xlsx");
        const QString secondBook = out + QStringLiteral("/second.xlsx");
        Office::TestSeam::failNext(member, skip);
        const Outcome outcome = runWorker({first, second}, {firstBook, secondBook}, out, true, 1);
        QCOMPARE(outcome.errors, QStringList{message.contains("%1") || message.contains("%2")
                                                 ? QString(message).replace("%1", second).replace("%2", secondBook)
                                                 : message});
        QCOMPARE(outcome.finished, QStringList());
        QVERIFY(outcome.released);
        QVERIFY(QFile::exists(firstBook));
        QVERIFY(!QFile::exists(secondBook));
    }

    void legacyDocument()
    {
        const QString doc = in + QStringLiteral("/old.doc");
        QFile file(doc);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(4096, '\0'));
        file.close();
        QCOMPARE(runPage({doc}, true, 1), QStringList{QStringLiteral("打开文档失败：\n") + doc});
    }

    void pageSetUp()
    {
        std::unique_ptr<ExtrWordTable> page(qobject_cast<ExtrWordTable *>(createToolPage(WordFixtures::record(57))));
        QVERIFY(page);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->show();
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QVERIFY(!page->checkBoxCover->isVisible());
        QCOMPARE(page->dropLabel->text(), QStringLiteral("框选Word文件，拖入窗口"));
        QVERIFY(page->suffixList.contains(QStringLiteral("docx")) && page->suffixList.contains(QStringLiteral("doc")));
        QStringList titles;
        for (const AboutInfo &about : page->aboutList)
            titles << about.title;
        QCOMPARE(titles.mid(0, 2), (QStringList{"提取的表格不连续？", "任务出错？打开文档失败？获取Word表格失败？"}));
        // 复制粘贴 writes the warning at once; 取单元格 writes nothing.
        page->comboBoxType->setCurrentIndex(1);
        QVERIFY(page->textBrowserLog->toPlainText().contains(QStringLiteral("所以任务执行期间请不要使用办公软件")));
        QCOMPARE(page->extrType, 2);
        page->textBrowserLog->clear();
        page->comboBoxType->setCurrentIndex(0);
        QCOMPARE(page->textBrowserLog->toPlainText(), QString());
        QCOMPARE(page->extrType, 1);
        page->checkBoxUnion->setChecked(false);
        QVERIFY(!page->isUnion);
    }
};

QTEST_MAIN(TestExtrWordTable)
#include "tst_extrwordtable.moc"
