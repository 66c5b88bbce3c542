// The lookup through the office suite as a user drives it, offscreen, in the Excel and the WPS flavour of the
// built-in engine: both workbooks chosen, 开始, the conditions set in the dialog, the save dialog answered; the
// workbook written back is read by openpyxl and checked by the package checker.
#include "tools/compare/VLookup2.h"

#include "tools/compare/VLookupDialog.h"
#include "tools/compare/VLookupMatch.h"

#include "dialogs/Prompt.h"
#include "app/AppInfo.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "evaluatorready.h"
#include "testsupport.h"
#include "workers/FileAccess.h"
#include "tests/support/chartsheetbook.h"
#include "tests/support/stagedreplace.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace TablePageTest;
using namespace VLookup;

namespace {

const char *fixtureScript = R"(
import sys, openpyxl
d = sys.argv[1]
def book(name, rows, widths={}):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
    for row in rows:
        ws.append(row)
    for column, width in widths.items():
        ws.column_dimensions[column].width = width
    wb.save(d + '/' + name)
book('销售.xlsx', [['编号', '名称', '数量'], ['S1', '甲', 1], ['S2', '乙', 2], ['S3', '丙', 3], ['S4', '丁', 4]])
book('价格.xlsx', [['编号', '金额', '单价', '备注'], ['S1', 10, 1, 'x'], ['S2', 20, 2, 'y'], ['S1', 5, 3, 'z'],
                   ['S4', 1.5, 4, 'a'], ['S4', 'abc', 5, 'b'], ['S4', 2, 6, None]], {'B': 20})
book('宽价格.xlsx', [['编号', '金额'], ['S1', 7]], {'B': 30})
book('小销售.xlsx', [['编号'], ['S1'], ['S2'], ['S3']])
book('小价格.xlsx', [['编号', '金额'], ['S1', 1], ['S2', 2]])
book('无数据.xlsx', [['编号', '名称']])
book('非数销售.xlsx', [['编号'], ['A01'], ['A02'], ['A03'], ['nan'], ['inf']])
book('非数价格.xlsx', [['编号', '金额'], ['A01', 'nan'], ['A01', 1], ['A02', 'inf'], ['A02', 2], ['A03', 1e308],
                       ['A03', 1e308], ['nan', 3], ['nan', '-inf'], ['inf', 4], ['inf', ' 4 ']])
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
for row in [['编号', '名称', '数量', '说明'], ['S1', '甲', 1], ['S2', '乙', 2]]:
    ws.append(row)
ws.merge_cells('D1:E1')
wb.save(d + '/并标题.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '满'
for row in [['编号', '名称'], ['S1', '甲']]:
    ws.append(row)
ws['XFD1'] = '末列'
wb.save(d + '/满列.xlsx')
import datetime
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['编号', '日期', '金额'])
for k, day, amount in [('S1', datetime.datetime(2024, 5, 1), 1234.5), ('S2', datetime.datetime(2024, 12, 31), 7)]:
    ws.append([k, day, amount])
for r in (2, 3):
    ws.cell(r, 2).number_format = 'yyyy"年"m"月"d"日"'
    ws.cell(r, 3).number_format = '"¥"#,##0.00'
wb.save(d + '/格式表2.xlsx')
book('合计表1.xlsx', [['编号', '名称'], ['A01', '甲'], [None, None], ['A02', '乙']])
book('合计表2.xlsx', [['编号', '金额', '名称'], ['A01', 10, '甲'], ['A02', 20, '乙'], [None, 30, '合计']])
wb = openpyxl.Workbook(); wb.active.title = 'A'; wb.active.append(['编号']); wb.active.append(['S1'])
ws = wb.create_sheet('B'); ws.append(['编号']); ws.append(['S2'])
wb.save(d + '/多表.xlsx')
import xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet('S')
for c, t in enumerate(['编号', '名称', '数量']):
    ws.write(0, c, t)
for r, (k, n, q) in enumerate([('S1', '甲', 1), ('S2', '乙', 2)], start=1):
    ws.write(r, 0, k); ws.write(r, 1, n); ws.write(r, 2, q)
ws.write(1, 5, xlwt.Formula('C2*2'))
wb.save(d + '/销售.xls')
# Keys made by formulas and returned columns of formulas, none with a stored result; table 2's first row has no key.
book('键表1.xlsx', [['原码', '编号', '数量'], ['s2', '=UPPER(A2)', 1], ['s1', '=UPPER(A3)', 2], ['s9', '=UPPER(A4)', 3]])
book('键表2.xlsx', [['原码', '编号', '金额', '双倍', '加一', '十倍', '未知'], [None, None, 99, 0, 0, 0, None]]
     + [[k, '=UPPER(A%d)' % r, v, '=C%d*2' % r, '=D%d+1' % r, '=E%d*10' % r, '=NOSUCHFUNCTION(C%d)' % r if k == 's1' else None]
        for r, (k, v) in enumerate([('s1', 10), ('s2', 20)], start=3)])
# Long enough that a cancel lands in the middle of each step; IDs stored as text.
book('长表1.xlsx', [['编号', '名称']] + [['%05d' % i, 'n%d' % i] for i in range(3000)])
book('长表2.xlsx', [['编号', '金额']] + [['%05d' % i, i] for i in range(2999, -1, -1)])
)";

// Prints one line for each row of the chosen sheet, its cells joined by a bar, and then five lines
// in a set order: red, borders, width, types. Callers find the last four by position after the
// rows, so a new line belongs at the end. Borders looks at columns 4 and 5 only, and width and
// types at column D, because that is where the new columns land when table 1 has three.
const char *readScript = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[int(sys.argv[2])]
for row in ws.iter_rows(min_col=1, max_col=ws.max_column):
    print('|'.join('' if c.value is None else str(c.value) for c in row))
print('red', [c.coordinate for row in ws.iter_rows() for c in row if c.font.color is not None and c.font.color.rgb == 'FFFF0000'])
print('borders', all(ws.cell(r, c).border.top.style is not None for r in range(1, ws.max_row + 1) for c in (4, 5) if c <= ws.max_column))
print('width', ws.column_dimensions['D'].width)
print('types', type(ws['D3'].value).__name__)
)";

// Hashes the whole content, so two equal digests mean the file is the same byte for byte. A file
// that can't be opened gives an empty array, which never equals the digest of a readable one.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each of its data rows, so
// every run gets its own page and folder. The fixtures are made once for the whole class, and the
// tests work on copies of them, because several runs write into table 1 itself.
class VLookup2Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the files the script leaves behind matter, so its result is not used.
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        // The new folder has to be current before a test calls copyOf or builds an output path,
        // since both read folders.path.
        folders.next();
        page = new VLookup2(appInfoList.at(23));
    }
    void cleanup()
    {
        delete page;
        page = nullptr;
        // The flavour of the suite, the file access overrides and the failures asked of the suite
        // are global. Without this reset a test would hand its choices on to the next one. Qt Test
        // also runs this after a check has failed.
        WorkerCom::defaultOffice.clear();
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
    }

    void pageAsBuilt();
    // A slot whose name ends in _data fills the table for the slot named before the suffix. Qt
    // Test runs it first and doesn't count it as a test of its own.
    void eachReferenceMode_data();
    void eachReferenceMode();
    void overwriteTable1();
    void xlsTable1();
    void progressAndLog();
    void sheetChoices();
    void tableWithoutDataRows();
    void newColumnsAfterTitlesAndMerges();
    void noColumnLeft();
    void datesAndAmountsKeepTheirFormats_data();
    void datesAndAmountsKeepTheirFormats();
    void sumsTakeNumbersOnly_data();
    void sumsTakeNumbersOnly();
    void totalRowMatchesNothing_data();
    void totalRowMatchesNothing();
    void officeFailures_data();
    void officeFailures();
    void table2AsOutput();
    void twoPagesKeepTheirWidths();
    void formulaKeysAndColumns_data();
    void formulaKeysAndColumns();
    void cancelEndsEachStep_data();
    void cancelEndsEachStep();
    void oldFileStaysUntilSaved_data();
    void oldFileStaysUntilSaved();

private:
    QString fixture(const QString &name) const { return fixtures.filePath(name); }
    // A copy of a fixture in this test's folder.
    QString copyOf(const QString &name)
    {
        const QString path = folders.path + QLatin1Char('/') + name;
        // QFile::copy doesn't overwrite. A second call with the same name in one test therefore
        // leaves the first copy as it is and returns its path again.
        QFile::copy(fixture(name), path);
        return path;
    }
    void choose(VLookup2 *onPage, const QString &table1, const QString &table2)
    {
        // The paths go straight into the two edits, table 1 into lineEditTemplate and table 2 into
        // lineEditTask, so no file dialog takes part.
        onPage->lineEditTemplate->setText(table1);
        onPage->lineEditTask->setText(table2);
    }
    // Presses 开始 and answers the dialog: the returned columns ticked, the mode chosen, 确定.
    void start(VLookup2 *onPage, const QList<int> &columns, int modeIndex = 0, int logicIndex = 0)
    {
        // The answer has to be in place before the click below, because the dialog is modal and
        // the click would otherwise wait in it. A failed check in here leaves only this function
        // object, not the test that called start.
        onNextModal([columns, modeIndex, logicIndex](QWidget *modal) {
            auto *dialog = qobject_cast<VLookupDialog *>(modal);
            QVERIFY(dialog);
            // Row 0 is the first condition. The combo box in its middle cell sets the comparison,
            // 0 for 等于 and 1 for 包含; the key columns on either side stay as the dialog offers
            // them.
            qobject_cast<QComboBox *>(dialog->tableWidgetFilter->cellWidget(0, 1))->setCurrentIndex(logicIndex);
            // The numbers are table 2's columns counted from 0, so in 价格.xlsx 1 is 金额 and 3 is 备注.
            for (int column : columns)
                dialog->m_refModel->setData(0, column, Qt::Checked, Qt::CheckStateRole);
            // The index is the mode: 0 引用首个, 1 引用一个, 2 引用拼接, 3 引用求和, 4 跳过该行. The same text ends up
            // in the new column's title, as in 金额-引用求和.
            dialog->comboBox->setCurrentIndex(modeIndex);
            dialog->pushButtonAccept->click();
        });
        onPage->pushButtonStart->click();
    }
    // The Excel flavour, and the save dialog answered with 结果.xlsx in this test's folder, which is returned.
    QString excelOutput(Prompt::Script &script)
    {
        // This replaces whatever flavour was set before, so a test that runs in both flavours must
        // set its own after this call.
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        const QString output = folders.path + QStringLiteral("/结果.xlsx");
        script.answerPath(output);
        return output;
    }
    bool waitFor(Prompt::Script &script, const QString &text)
    {
        QElapsedTimer timer;
        timer.start();
        // The text must equal a whole message, title and bar included, not just a part of one.
        // qWait keeps the event loop turning, so the run can go on and its boxes can be answered
        // while the test waits, for at most 60 seconds.
        while (!messages(script).contains(text) && timer.elapsed() < 60000)
            QTest::qWait(10);
        return messages(script).contains(text);
    }
    QStringList readBack(const QString &path, int sheet = 0)
    {
        const TestSupport::ProcessResult result =
            TestSupport::runPython(QString::fromUtf8(readScript), {path, QString::number(sheet)});
        // Dropping empty parts removes the end of the output. A blank row in a sheet of two or
        // more columns still prints its bars and is kept, so index 0 is row 1 and the positions
        // stay right.
        return result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Holds the workbooks of fixtureScript for all tests; the folder is deleted together with the
    // test object.
    QTemporaryDir fixtures;
    PageTest::Folders folders;
    // Made in init and deleted in cleanup. A test that needs another page has to delete that one
    // itself.
    VLookup2 *page = nullptr;
};

void VLookup2Test::pageAsBuilt()
{
    QCOMPARE(page->windowTitle(), QStringLiteral("条件引用2"));
    QCOMPARE(page->labelStepOne->text(), QStringLiteral("第一步：拖入表1（需要数据的文件）"));
    QCOMPARE(page->labelTask->text(), QStringLiteral(" 表2路径："));
    QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
    QVERIFY(!page->comboBoxMode->isEnabled());
    // isHidden asks whether the widget itself was hidden, so it gives an answer although the test
    // shows no window; isVisible would be false for every widget then.
    QVERIFY(!page->checkBoxCover->isHidden());
    QCOMPARE(page->aboutList.at(1).title, QStringLiteral("与条件引用1有何区别？"));
}

void VLookup2Test::eachReferenceMode_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("red");
    // S1 meets 10/x and 5/z, S4 meets 1.5/a, abc/b and 2 with an empty remark. The first mode
    // takes the first row and marks the keys with several matches in red, here rows 2 and 5; the
    // second takes the same values unmarked. The sums are 10 + 5 = 15 and 1.5 + 2 = 3.5, with abc
    // left out and the remarks blank. The last mode leaves S1 and S4 blank. S2 has one match and
    // gives 20 and y throughout.
    const QList<std::tuple<int, QStringList, QString>> modes = {
        {0, {"编号|名称|数量|金额-引用首个|备注-引用首个", "S1|甲|1|10|x", "S2|乙|2|20|y", "S3|丙|3||", "S4|丁|4|1.5|a"},
         "red ['D2', 'E2', 'D5', 'E5']"},
        {1, {"编号|名称|数量|金额-引用一个|备注-引用一个", "S1|甲|1|10|x", "S2|乙|2|20|y", "S3|丙|3||", "S4|丁|4|1.5|a"},
         "red []"},
        // Blank cells are left out of a join.
        {2, {"编号|名称|数量|金额-引用拼接|备注-引用拼接", "S1|甲|1|10;5|x;z", "S2|乙|2|20|y", "S3|丙|3||",
             "S4|丁|4|1.5;abc;2|a;b"},
         "red []"},
        {3, {"编号|名称|数量|金额-引用求和|备注-引用求和", "S1|甲|1|15|", "S2|乙|2|20|y", "S3|丙|3||", "S4|丁|4|3.5|"},
         "red []"},
        {4, {"编号|名称|数量|金额-跳过该行|备注-跳过该行", "S1|甲|1||", "S2|乙|2|20|y", "S3|丙|3||", "S4|丁|4||"},
         "red []"}};
    // Two flavours by five modes make ten rows, which must agree cell for cell since both flavours
    // share the expected values.
    for (const QString &office : {QStringLiteral("Excel"), QStringLiteral("WPS")}) {
        for (const auto &mode : modes) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(office).arg(std::get<0>(mode))))
                << office << std::get<0>(mode) << std::get<1>(mode) << std::get<2>(mode);
        }
    }
}

void VLookup2Test::eachReferenceMode()
{
    QFETCH(QString, office);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QFETCH(QString, red);
    WorkerCom::defaultOffice = office;
    const QString table1 = copyOf(QStringLiteral("销售.xlsx"));
    const QString table2 = copyOf(QStringLiteral("价格.xlsx"));
    // Taken before the run, so that the comparison afterwards shows that a run with a separate
    // output leaves table 1 alone.
    const QByteArray before = digest(table1);
    const QString output = folders.path + QStringLiteral("/结果.xlsx");
    Prompt::Script script;
    script.answerPath(output);
    choose(page, table1, table2);
    start(page, {1, 3}, mode);
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    // The first request is the save dialog. It proposes the desktop and table 1's name with -条件引用2
    // added before the extension.
    QCOMPARE(script.requests().first().directory, desktopPath + QStringLiteral("/销售-条件引用2.xlsx"));
    QCOMPARE(digest(table1), before);
    TABULON_VERIFY_LINT(output);
    const QStringList lines = readBack(output);
    QCOMPARE(lines.mid(0, 5), rows);
    // The sheet has five rows, at indexes 0 to 4, so the lines that readScript adds begin at index
    // 5.
    QCOMPARE(lines.value(5), red);
    // Covers the title and the row of S3 as well: a new cell gets its border even where nothing
    // matched.
    QCOMPARE(lines.value(6), QStringLiteral("borders True"));
    // Column D is filled from 金额, column B of table 2, and takes over its width of 20.
    QCOMPARE(lines.value(7), QStringLiteral("width 20.0"));
    // A single match keeps its kind: a number stays a number.
    QCOMPARE(lines.value(8), QStringLiteral("types int"));
    QVERIFY(page->progressBar->isHidden());
    QCOMPARE(page->labelMessage->text(), QStringLiteral("任务完成，导出位置：") + output); // the lookup's end stays
    QVERIFY(page->pushButtonStart->isEnabled());
}

void VLookup2Test::overwriteTable1()
{
    WorkerCom::defaultOffice = QStringLiteral("WPS");
    const QString table1 = copyOf(QStringLiteral("销售.xlsx"));
    Prompt::Script script;
    // With this box ticked table 1 is the output, so the script gets no path to answer with.
    page->checkBoxCover->setChecked(true);
    choose(page, table1, copyOf(QStringLiteral("价格.xlsx")));
    start(page, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + table1));
    // Each request was a message box, as both counts are equal. A save dialog would be a request
    // without a message.
    QCOMPARE(messages(script).size(), script.requests().size()); // no save dialog
    QCOMPARE(readBack(table1).value(0), QStringLiteral("编号|名称|数量|金额-引用首个"));
}

void VLookup2Test::xlsTable1()
{
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    const QString table1 = copyOf(QStringLiteral("销售.xls"));
    // An .xls table 1 stays an .xls: the proposed name keeps the extension and the result is read
    // with xlrd, since openpyxl can't open that format.
    const QString output = folders.path + QStringLiteral("/结果.xls");
    Prompt::Script script;
    script.answerPath(output);
    choose(page, table1, copyOf(QStringLiteral("价格.xlsx")));
    start(page, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    QCOMPARE(script.requests().first().directory, desktopPath + QStringLiteral("/销售-条件引用2.xls"));
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, xlrd\n"
                                  "ws = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                  "print(ws.cell_value(0, 6), ws.cell_value(1, 6), ws.cell_value(2, 6), ws.cell_value(1, 5))\n"),
                   {output});
    // The formula's cell beside the data (F) still holds its result; the new column follows the last used one.
    QCOMPARE(result.output.trimmed(), QStringLiteral("金额-引用首个 10.0 20.0 2.0"));
}

void VLookup2Test::progressAndLog()
{
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    QList<QPair<int, QString>> bar;
    // Keeps the label's text with each value, so the order of the two matters as well: the label
    // has to name the new step before the bar moves. QProgressBar sends valueChanged only when the
    // value differs from the last one.
    connect(page->progressBar, &QProgressBar::valueChanged, page,
            [this, &bar](int value) { bar.append({value, page->labelMessage->text()}); });
    Prompt::Script script;
    const QString output = folders.path + QStringLiteral("/结果.xlsx");
    script.answerPath(output);
    choose(page, copyOf(QStringLiteral("小销售.xlsx")), copyOf(QStringLiteral("小价格.xlsx")));
    start(page, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    QStringList seen;
    for (const auto &step : qAsConst(bar))
        seen.append(QStringLiteral("%1 %2").arg(step.second).arg(step.first));
    // Reading moves in steps of 20. Table 1 has three data rows, so the comparison shows thirds
    // rounded up (34, 67) and the write-back thirds rounded down (33, 66). The text is compared as
    // a whole, so an extra, lost or reordered step fails.
    QCOMPARE(seen.join(QLatin1Char(',')),
             QStringLiteral("读取数据 20,读取数据 40,读取数据 60,读取数据 80,读取数据 100,数据比对 0,数据比对 34,"
                            "数据比对 67,数据比对 100,数据回写 0,数据回写 33,数据回写 66,数据回写 100"));
    // Every line of the log is "hh:mm:ss", a space and its text.
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    // The end of the run has to be the last line, with nothing logged after it.
    QVERIFY(PageTest::isStamped(log.last(), QStringLiteral("任务完成，导出位置：") + output));
    QVERIFY(log.size() > 1);
    for (const QString &line : log)
        QVERIFY2(PageTest::isStamped(line, line.mid(9)), qPrintable(line));
    // Looks for this line anywhere in the log, as only the last line has a set place.
    QVERIFY(std::any_of(log.begin(), log.end(), [](const QString &line) {
        return PageTest::isStamped(line, QStringLiteral("读取表格数据完成"));
    }));
}

void VLookup2Test::sheetChoices()
{
    Prompt::Script script;
    // 多表.xlsx has two sheets, so the page must ask which one to use. Closing that dialog without a
    // choice ends the run quietly: no box, nothing running, and neither workbook still held by the
    // page.
    choose(page, copyOf(QStringLiteral("多表.xlsx")), copyOf(QStringLiteral("小价格.xlsx")));
    bool asked = false;
    onNextModal([&asked](QWidget *modal) {
        asked = modal->inherits("SelectSheetDialog");
        modal->close();
    });
    page->pushButtonStart->click();
    QVERIFY(asked);
    QVERIFY(script.requests().isEmpty());
    QVERIFY(!page->isRunning());
    QVERIFY(!page->m_excel1 && !page->m_excel2);

    // Chart sheets have no cells: the choice lists the work sheets only, and the one chosen gives the titles.
    QTemporaryDir charted;
    choose(page, ChartSheetBook::place(QStringLiteral("xls"), charted.path()), copyOf(QStringLiteral("小价格.xlsx")));
    QStringList offered;
    QStringList titles;
    onNextModal([&](QWidget *modal) {
        const auto *table = modal->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row) {
            offered << table->item(row, 1)->text();
            if (offered.last() == QStringLiteral("Data"))
                table->item(row, 0)->setCheckState(Qt::Checked);
        }
        // This dialog's answer leads straight on to the conditions dialog, so the handler for that
        // one must be set before the choice is accepted.
        onNextModal([&](QWidget *settings) {
            // The titles are read while the conditions dialog is open, when the model of table 1
            // has been filled from the chosen sheet. Closing the dialog then ends the run.
            titles = page->m_model1->headList();
            settings->close();
        });
        // Calls the slot by name, which needs no access to the dialog's class. On the same thread
        // the call is direct, so it returns only after the slot has run.
        QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
    });
    page->pushButtonStart->click();
    QCOMPARE(offered, (QStringList{"Data", "Plain"}));
    QCOMPARE(titles, (QStringList{"月份", "销量", "成本"}));
    QVERIFY(script.requests().isEmpty());

    // A file that is no workbook is told once, with the reason.
    const QString broken = PageTest::makeFile(folders.path + QStringLiteral("/坏.xlsx"), "not a workbook");
    choose(page, broken, copyOf(QStringLiteral("小价格.xlsx")));
    // Forgets the requests made so far, so that the count below covers the broken file alone.
    script.clearRequests();
    page->pushButtonStart->click();
    const QStringList boxes = messages(script);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("提示|以下文件无法读取：\n坏.xlsx：不是表格文件")),
             qPrintable(boxes.first()));
}

void VLookup2Test::tableWithoutDataRows()
{
    Prompt::Script script;
    const QString output = excelOutput(script);
    choose(page, copyOf(QStringLiteral("无数据.xlsx")), copyOf(QStringLiteral("小价格.xlsx")));
    start(page, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    // A table with only its title row gets this message, but the run goes on to the end and still
    // writes its output, as the check before this one shows.
    QVERIFY(messages(script).contains(QStringLiteral("提示|加载表格数据时发生错误：未能初始化行数，表格行数1")));
}

void VLookup2Test::newColumnsAfterTitlesAndMerges()
{
    Prompt::Script script;
    const QString output = excelOutput(script);
    choose(page, copyOf(QStringLiteral("并标题.xlsx")), copyOf(QStringLiteral("价格.xlsx")));
    start(page, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    TABULON_VERIFY_LINT(output);
    // The values end at column D, but its title is merged over D1:E1. The new column must start
    // after the merge, in F, so E stays empty in each row: S1 reads 甲, 1, two blanks and then 10.
    QCOMPARE(readBack(output).mid(0, 3),
             (QStringList{"编号|名称|数量|说明||金额-引用首个", "S1|甲|1|||10", "S2|乙|2|||20"}));
}

// A title in the sheet's last column leaves no room: the run says so and writes nothing, not even a copy.
void VLookup2Test::noColumnLeft()
{
    Prompt::Script script;
    const QString output = excelOutput(script);
    choose(page, copyOf(QStringLiteral("满列.xlsx")), copyOf(QStringLiteral("小价格.xlsx")));
    start(page, {1});
    // Checked without waiting: the refusal comes within the click, before any work is under way.
    // Comparing the whole list also shows that nothing else was said.
    QCOMPARE(messages(script), QStringList{"提示|工作表【满】已到达最大行/列，无法添加引用列"});
    QVERIFY(!page->isRunning());
    QVERIFY(!QFile::exists(output));
    // The two files are the copies of table 1 and table 2, so a third would be something the run
    // left behind.
    QCOMPARE(QDir(folders.path).entryList(QDir::Files).size(), 2);
}

void VLookup2Test::datesAndAmountsKeepTheirFormats_data()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("Excel") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("WPS");
}

// A date-only value and a ¥ amount are written as table 2 shows them: the same values, the same number formats.
void VLookup2Test::datesAndAmountsKeepTheirFormats()
{
    QFETCH(QString, office);
    Prompt::Script script;
    const QString output = excelOutput(script);
    // Has to follow excelOutput, which sets Excel.
    WorkerCom::defaultOffice = office;
    choose(page, copyOf(QStringLiteral("小销售.xlsx")), copyOf(QStringLiteral("格式表2.xlsx")));
    // Table 1 has a single column, so the date lands in B and the amount in C, which are the cells
    // read below. S3 has no match and is not looked at.
    start(page, {1, 2}, 1);
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    TABULON_VERIFY_LINT(output);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for r in (2, 3):\n"
                                  "    for c in ('B', 'C'):\n"
                                  "        print(ws[c + str(r)].value, ws[c + str(r)].number_format)\n"),
                   {output});
    QCOMPARE(result.output.trimmed().split(QLatin1Char('\n')),
             (QStringList{"2024-05-01 00:00:00 yyyy\"年\"m\"月\"d\"日\"", "1234.5 \"¥\"#,##0.00",
                          "2024-12-31 00:00:00 yyyy\"年\"m\"月\"d\"日\"", "7 \"¥\"#,##0.00"}));
}

void VLookup2Test::sumsTakeNumbersOnly_data()
{
    // The same two rows, one for each flavour.
    datesAndAmountsKeepTheirFormats_data();
}

// 引用求和 adds numbers and texts that spell one; "nan" and "inf" are texts (as keys too), and a sum past the
// largest number is written as the error #NUM!: the save is never refused for a number no reader takes.
void VLookup2Test::sumsTakeNumbersOnly()
{
    QFETCH(QString, office);
    Prompt::Script script;
    const QString output = excelOutput(script);
    WorkerCom::defaultOffice = office;
    choose(page, copyOf(QStringLiteral("非数销售.xlsx")), copyOf(QStringLiteral("非数价格.xlsx")));
    start(page, {1}, 3);
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    TABULON_VERIFY_LINT(output);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print([(c.value, c.data_type) for c in ws['B'][1:]])\n"),
                   {output});
    // In order: A01 has the text nan and 1, giving 1; A02 has inf and 2, giving 2; A03 adds 1e308
    // twice, and 2e308 is more than a double can hold (about 1.8e308); the key nan takes 3 and
    // skips -inf; the key inf adds 4 and the text 4 with spaces around it, giving 8.
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("[(1, 'n'), (2, 'n'), ('#NUM!', 'e'), (3, 'n'), (8, 'n')]"));
}

// Table 2 ends with its 合计 row (no key, the grand total) and table 1 has a blank row: the blank row gets nothing,
// and no key takes the total, under 等于 or 包含, one value or the sum.
void VLookup2Test::totalRowMatchesNothing_data()
{
    QTest::addColumn<int>("logicIndex");
    QTest::addColumn<int>("mode");
    // The first column picks the comparison and the second the mode. 包含 is the hard case, because
    // an empty text is contained in every other text.
    QTest::newRow("等于 引用首个") << 0 << 1;
    QTest::newRow("等于 引用求和") << 0 << 3;
    QTest::newRow("包含 引用求和") << 1 << 3;
}

void VLookup2Test::totalRowMatchesNothing()
{
    QFETCH(int, logicIndex);
    QFETCH(int, mode);
    Prompt::Script script;
    const QString output = excelOutput(script);
    choose(page, copyOf(QStringLiteral("合计表1.xlsx")), copyOf(QStringLiteral("合计表2.xlsx")));
    start(page, {1}, mode, logicIndex);
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    TABULON_VERIFY_LINT(output);
    QStringList values;
    // Table 1 has two columns, so field 2 is the new one.
    for (const QString &line : readBack(output).mid(1, 3))
        values.append(line.section(QLatin1Char('|'), 2));
    // The grand total of 30 has an empty key. Were it compared like the others, the blank row
    // could take it, and under 包含 the sum for A01 would be 10 + 30 = 40 in place of 10.
    QCOMPARE(values, (QStringList{"10", "", "20"}));
}

void VLookup2Test::officeFailures_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    // One failure for each stage: starting the suite's thread, opening the workbook and saving it.
    // The messages for open and save name 结果.xlsx, because the run works on the output and not on
    // table 1.
    for (const QString &office : {QStringLiteral("Excel"), QStringLiteral("WPS")}) {
        QTest::newRow(qPrintable(office + " open")) << office << "Open" << "提示|打开工作簿失败：\n结果.xlsx";
        QTest::newRow(qPrintable(office + " save")) << office << "Save" << "提示|保存失败：\n结果.xlsx";
        QTest::newRow(qPrintable(office + " start")) << office << "CoInitializeEx" << "提示|初始化多线程环境失败！";
    }
}

void VLookup2Test::officeFailures()
{
    QFETCH(QString, office);
    QFETCH(QString, member);
    QFETCH(QString, text);
    WorkerCom::defaultOffice = office;
    Prompt::Script script;
    const QString output = folders.path + QStringLiteral("/结果.xlsx");
    script.answerPath(output);
    choose(page, copyOf(QStringLiteral("小销售.xlsx")), copyOf(QStringLiteral("小价格.xlsx")));
    // Makes only the next call of this member fail, so the second run below needs no reset.
    Office::TestSeam::failNext(member);
    start(page, {1});
    QVERIFY(waitFor(script, text));
    // The message can appear before the run has wound up, so the end is waited for separately;
    // only then do the checks on the files hold.
    QTRY_VERIFY(!page->isRunning());
    QVERIFY(!messages(script).join(QLatin1Char(',')).contains(QStringLiteral("任务完成")));
    // The copy of table 1 made for the run goes with it.
    QVERIFY(!QFile::exists(output));
    // The next run works.
    script.answerPath(output);
    // The same page is used again on purpose: a failure must not leave it in a state that blocks
    // the next run.
    start(page, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
}

void VLookup2Test::table2AsOutput()
{
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    const QString table2 = copyOf(QStringLiteral("价格.xlsx"));
    const QByteArray before = digest(table2);
    Prompt::Script script;
    // The path chosen for saving is table 2, which the run is still reading from. It must not be
    // overwritten, so the result goes to the same name with -1 added.
    script.answerPath(table2);
    choose(page, copyOf(QStringLiteral("销售.xlsx")), table2);
    start(page, {1});
    const QString written = folders.path + QStringLiteral("/价格-1.xlsx");
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + written));
    QCOMPARE(digest(table2), before);
    QCOMPARE(readBack(written).value(0), QStringLiteral("编号|名称|数量|金额-引用首个"));
}

void VLookup2Test::twoPagesKeepTheirWidths()
{
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    auto *second = new VLookup2(appInfoList.at(23));
    Prompt::Script script;
    const QString output1 = folders.path + QStringLiteral("/一.xlsx");
    const QString output2 = folders.path + QStringLiteral("/二.xlsx");
    // Both compares wait until both runs have started.
    std::atomic<int> started{0};
    VLookup::TestSeam::beforeRow = [&started](int) {
        ++started;
        while (started < 2)
            QThread::msleep(2);
    };
    script.answerPath(output1);
    choose(page, copyOf(QStringLiteral("小销售.xlsx")), copyOf(QStringLiteral("价格.xlsx")));
    start(page, {1});
    script.answerPath(output2);
    // The file is already there from the first page, so copyOf returns the same path and both
    // pages read one table 1. Only table 2 differs, and with it the width.
    choose(second, copyOf(QStringLiteral("小销售.xlsx")), copyOf(QStringLiteral("宽价格.xlsx")));
    start(second, {1});
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output1));
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output2));
    // The hook refers to the local counter, so it has to go before this function returns. Both
    // runs have ended by now, so none can still be inside it.
    VLookup::TestSeam::beforeRow = nullptr;
    // cleanup deletes only page.
    delete second;
    TABULON_PYTHON(widths,
                   QStringLiteral("import sys, openpyxl\n"
                                  "for p in sys.argv[1:]:\n"
                                  "    print(openpyxl.load_workbook(p).active.column_dimensions['B'].width)\n"),
                   {output1, output2});
    // Both results put 金额 in column B. Widths kept in a place shared by the pages would show the
    // same number twice, or the two swapped.
    QCOMPARE(widths.output.split(QLatin1Char('\n')).mid(0, 2), (QStringList{"20.0", "30.0"}));
}

// Keys and returned values that are formulas without stored results are matched and written as they compute: no
// key reads as empty (which would match table 2's row without a key), a chain three deep computes, and a formula
// that cannot be computed is named in the log.
void VLookup2Test::formulaKeysAndColumns_data()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("Excel") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("WPS");
}

void VLookup2Test::formulaKeysAndColumns()
{
    TABULON_NEEDS_EVALUATOR();
    QFETCH(QString, office);
    WorkerCom::defaultOffice = office;
    const QString table2 = copyOf(QStringLiteral("键表2.xlsx"));
    const QString output = folders.path + QStringLiteral("/结果.xlsx");
    Prompt::Script script;
    script.answerPath(output);
    choose(page, copyOf(QStringLiteral("键表1.xlsx")), table2);
    // start can't be used here, as it leaves the key columns alone. Both tables have the plain 原码
    // first, so index 1 is needed on each side to compare the formulas in 编号.
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<VLookupDialog *>(modal);
        QVERIFY(dialog);
        qobject_cast<QComboBox *>(dialog->tableWidgetFilter->cellWidget(0, 0))->setCurrentIndex(1);
        qobject_cast<QComboBox *>(dialog->tableWidgetFilter->cellWidget(0, 2))->setCurrentIndex(1);
        // 金额 holds plain numbers, 十倍 is the end of the chain 双倍, 加一, 十倍, and 未知 holds the formula
        // that can't be computed.
        for (int column : {2, 5, 6})
            dialog->m_refModel->setData(0, column, Qt::Checked, Qt::CheckStateRole);
        dialog->pushButtonAccept->click();
    });
    page->pushButtonStart->click();
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + output));
    TABULON_VERIFY_LINT(output);
    QStringList values;
    for (const QString &line : readBack(output).mid(1, 3))
        values.append(line.section(QLatin1Char('|'), 3));
    // Table 1 lists s2, s1 and s9. For s2 the chain is 20 * 2 = 40, + 1 = 41, * 10 = 410; for s1
    // it is 20, 21, 210. S9 has no match, so its cells are blank; 99 there would mean that its key
    // was read as empty and met table 2's row without one.
    QCOMPARE(values, (QStringList{"20|410|", "10|210|", "||"}));
    const QStringList log = PageTest::logLines(page->textBrowserLog);
    // Only s1, in row 3 of table 2, has this formula, so exactly one line may name it, however
    // often the cell is used.
    QVERIFY2(log.filter(QStringLiteral("文件【键表2.xlsx】工作表【S】单元格G3的公式“=NOSUCHFUNCTION(C3)”没有保存的结果，"
                                       "也无法计算，按空值读取"))
                     .size()
                 == 1,
             qPrintable(log.join(QLatin1Char('\n'))));
}

// The class is declared with Q_OBJECT in a source file, so its moc output is included here. It
// needs the declaration only, so the bodies of further tests can follow.
QTEST_MAIN(VLookup2Test)
#include "tst_vlookup2.moc"

// 取消 in the middle of each step ends the run between two rows: the window answers at once, nothing is written
// (no copy left, table 1 unchanged when it is the output), the log says so, and the next run works.
void VLookup2Test::cancelEndsEachStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("cover");
    // Three steps by two kinds of output make six rows. They are separate because a cancel has to
    // leave a different file alone: no 结果.xlsx in one case, an unchanged table 1 in the other.
    for (const bool cover : {false, true}) {
        const char *suffix = cover ? " cover" : " copy";
        QTest::newRow(qPrintable(QStringLiteral("load") + suffix)) << "load" << cover;
        QTest::newRow(qPrintable(QStringLiteral("compare") + suffix)) << "compare" << cover;
        QTest::newRow(qPrintable(QStringLiteral("write") + suffix)) << "write" << cover;
    }
}

void VLookup2Test::cancelEndsEachStep()
{
    QFETCH(QString, step);
    QFETCH(bool, cover);
    Prompt::Script script;
    const QString output = excelOutput(script);
    const QString table1 = copyOf(QStringLiteral("长表1.xlsx"));
    const QByteArray before = digest(table1);
    page->checkBoxCover->setChecked(cover);
    // Sets the number of threads, on which the bound of 4 further down depends.
    VLookup::TestSeam::threads = 4;
    // Atomic, because the hook is called from the threads doing the work while the test reads the
    // count.
    std::atomic<int> rows{0};
    const auto slow = [&rows](int) {
        ++rows;
        // With 3000 rows over four threads this adds at least 750 ms to a step, enough for the
        // cancel to come while rows are left.
        QThread::msleep(1);
    };
    // A reference to one of three hooks, so that the lines below can set and clear the chosen
    // step's hook without asking again which it is.
    std::function<void(int)> &seam = step == QLatin1String("load")      ? VLookup::TestSeam::beforeLoadRow
                                     : step == QLatin1String("compare") ? VLookup::TestSeam::beforeRow
                                                                        : VLookup::TestSeam::beforeWriteRow;
    seam = slow;
    choose(page, table1, copyOf(QStringLiteral("长表2.xlsx")));
    start(page, {1});
    // Waits until the step has really begun; a cancel before that would test only the start of the
    // run.
    QTRY_VERIFY_WITH_TIMEOUT(rows > 10, 60000);
    QCOMPARE(page->pushButtonStart->text(), QStringLiteral("取消"));
    QVERIFY(page->pushButtonStart->isEnabled());
    page->pushButtonStart->click();
    // Read after the click, so rows begun before the click are not counted against the threads.
    const int atCancel = rows;
    // The click returns at once and the button says the cancel is under way.
    QCOMPARE(page->pushButtonStart->text(), QStringLiteral("正在取消…"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 60000);
    // Cleared once the run has ended, since the hook refers to a local counter and would slow the
    // second run as well.
    seam = nullptr;
    VLookup::TestSeam::threads = 0;
    // Each thread of the step finishes at most the row it was in.
    QVERIFY2(rows - atCancel <= 4, qPrintable(QString::number(rows - atCancel)));
    QCOMPARE(page->pushButtonStart->text(), QStringLiteral("开始"));
    QVERIFY(page->pushButtonStart->isEnabled());
    QVERIFY(page->lineEditTemplate->isEnabled());
    QVERIFY(page->progressBar->isHidden());
    QVERIFY(!messages(script).join(QLatin1Char(',')).contains(QStringLiteral("任务完成")));
    QVERIFY(PageTest::isStamped(PageTest::logLines(page->textBrowserLog).last(), QStringLiteral("任务已取消")));
    // Holds in both cases: a cancelled run leaves no copy, and a run that overwrites table 1
    // doesn't use this name at all.
    QCOMPARE(QFile::exists(output), false);
    QCOMPARE(digest(table1), before);

    // The cancelled run has used up the first answer. When table 1 is overwritten there is no save
    // dialog to answer.
    if (!cover)
        script.answerPath(output);
    start(page, {1});
    const QString written = cover ? table1 : output;
    QVERIFY(waitFor(script, QStringLiteral("提示|任务完成，导出位置：") + written));
    const QStringList lines = readBack(written);
    QCOMPARE(lines.value(0), QStringLiteral("编号|名称|金额-引用首个"));
    // Index 3000 is the last data row, as index 0 holds the titles. Table 2 lists the keys
    // backwards, so 2999 beside 02999 shows a match by key and not by position, and that the
    // second run got to the end.
    QCOMPARE(lines.value(3000), QStringLiteral("02999|n2999|2999"));
}

// The columns go into a copy of table 1 beside the file the run ends as, which takes that file's place only once
// saved: a refused save or replace leaves table 1 (覆盖原文件) or an old file of the chosen name byte for byte and
// no copy; a finished run puts the old file in the recycle bin.
void VLookup2Test::oldFileStaysUntilSaved_data()
{
    QTest::addColumn<bool>("cover");
    QTest::addColumn<QString>("refused"); // "" (none), "save" (the suite's), "replace" (the folder's)
    // Each kind of output is tried with a run that finishes, one whose save is refused and one
    // whose replace is refused.
    for (const bool cover : {false, true}) {
        const char *where = cover ? "覆盖原文件" : "over an old file";
        for (const char *refused : {"", "save", "replace"})
            QTest::addRow("%s, %s", where, *refused ? refused : "done") << cover << QString::fromLatin1(refused);
    }
}

void VLookup2Test::oldFileStaysUntilSaved()
{
    QFETCH(bool, cover);
    QFETCH(QString, refused);
    Prompt::Script script;
    const QString output = excelOutput(script);
    const QString table1 = copyOf(QStringLiteral("小销售.xlsx"));
    // The old file gets the content of 多表.xlsx, which no lookup would write, so a change to it
    // shows. It is there with 覆盖原文件 too, where the run has no business touching it.
    QVERIFY(QFile::copy(fixture(QStringLiteral("多表.xlsx")), output));
    const QString result = cover ? table1 : output;
    const QByteArray before = digest(result);
    // Must exist before the run starts and stay until the checks are done: it can refuse the
    // replace, and it keeps the names of the files put in the recycle bin.
    StagedReplace staged(refused == QLatin1String("replace"));
    const QStringList &trashed = staged.trashed;
    if (refused == QLatin1String("save"))
        Office::TestSeam::failNext(QStringLiteral("Save"));
    page->checkBoxCover->setChecked(cover);
    choose(page, table1, copyOf(QStringLiteral("小价格.xlsx")));
    start(page, {1});
    // Waits for the end of the run and not for a message, because the message differs from row to
    // row.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunning(), 60000);
    const QString said = messages(script).join(QLatin1Char('\n'));
    // Looks for working copies by the start of their name. QDir::Hidden is needed, as names that
    // begin with a dot are hidden on some systems and would be passed over.
    QVERIFY2(QDir(folders.path).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty(),
             qPrintable(QDir(folders.path).entryList(QDir::Files | QDir::Hidden).join(',')));
    if (!refused.isEmpty()) {
        // A refused replace is told in the same way as a refused save, so one check serves both.
        QVERIFY2(said.contains(QStringLiteral("保存失败：")) && !said.contains(QStringLiteral("任务完成")),
                 qPrintable(said));
        QCOMPARE(digest(result), before);
        // Compared with the fixture and not with the digest taken above, which is that of table 1
        // when 覆盖原文件 is ticked.
        QCOMPARE(digest(output), digest(fixture(QStringLiteral("多表.xlsx"))));
        QVERIFY(trashed.isEmpty());
        return;
    }
    QVERIFY2(said.contains(QStringLiteral("提示|任务完成，导出位置：") + result), qPrintable(said));
    QCOMPARE(readBack(result).mid(0, 3), (QStringList{"编号|金额-引用首个", "S1|1", "S2|2"}));
    TABULON_VERIFY_LINT(result);
    // Overwriting table 1 puts nothing in the recycle bin; saving over an old file puts in that
    // file and no other.
    QCOMPARE(trashed, cover ? QStringList() : QStringList{QStringLiteral("结果.xlsx")});
}
