// The cell-extraction tool: its rules dialog filled, imported and dropped on as a user does; the worker run
// directly for its rules, options, notices, status and progress; the page driven from the drop to the output,
// which openpyxl reads back and the package checker checks.
#include "evaluatorready.h"
#include "tools/extract/ExtrPos.h"
#include "tools/extract/ExtrPosDialog.h"
#include "tools/extract/WorkerExtrPos.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/extract/ExtractFixtures.h"
#include "tests/support/farcellbook.h"
#include "widgets/SheetFilterWidget.h"
#include "workers/FileAccess.h"
#include "tests/support/stagedreplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using ExtractFixtures::cell;
using ExtractFixtures::value;
using PageTest::toolRecord;
using TablePageTest::onNextModal;

namespace {

// One sheet "表" with 姓名 in B2 and `name` in C2 (bold), 工号 in B3 and 123 in C3.
QString resume(const QString &name)
{
    // The text is a Python body. It defines neither openpyxl, Font nor path, so it runs only
    // through ExtractFixtures::writeWith. The name goes into a quoted Python string and must not
    // contain a double quote.
    return QStringLiteral(R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "表"
ws["B2"] = "姓名"
ws["C2"] = "%1"
ws["C2"].font = Font(bold=True)
ws["B3"] = "工号"
ws["C3"] = 123
wb.save(path)
)").arg(name);
}

// Sheet1: 姓名 in A1, A4 and A7 with names beside them, C3 a date, B5 "姓 名" before 赵六, D2 7.5; the last used
// row 8 holds 八 and NAME. Sheet2 empty; Sheet3 without any keyword.
const QString ManyBook = QStringLiteral(R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r, n in ((1, "张三"), (4, "李四"), (7, "王五")):
    ws.cell(r, 1, "姓名")
    ws.cell(r, 2, n)
ws["C3"] = datetime.datetime(2024, 3, 5)
ws["C3"].number_format = "yyyy-mm-dd"
ws["B5"] = "姓 名"
ws["C5"] = "赵六"
ws["D2"] = 7.5
ws["A8"] = "八"
ws["B8"] = "NAME"
wb.create_sheet("Sheet2")
s3 = wb.create_sheet("Sheet3")
s3["A1"] = "无关"
wb.save(path)
)");

// The direction tells where the keyword lies as seen from the wanted cell. Left with distance 1
// and 姓名 in B2 takes C2, the cell to the right of the keyword; Top takes the cell below it and
// Right the cell before it.
ExtrPosInfo keywordRule(DirectType direction, int distance, OperType logic, const QString &keyword)
{
    ExtrPosInfo rule;
    rule.direction = direction;
    rule.distance = distance;
    rule.logic = logic;
    rule.keyword = keyword;
    return rule;
}

// Row and column count from 1, so (3, 3) is C3 and (2, 4) is D2. The remaining members keep their
// defaults.
ExtrPosInfo positionRule(int row, int col)
{
    ExtrPosInfo rule;
    rule.row = row;
    rule.col = col;
    return rule;
}

// The defaults equal the boxes that the rules dialog shows ticked when opened from the page, which
// page() checks. A test changes only the option it is about.
struct Options
{
    bool showSource = true;
    bool ignoreEmpty = true;
    bool ignoreCase = false;
    bool ignoreSpace = true;
    bool ignoreLine = true;
};

// What the worker signalled, in the order of arrival within each list. The finish is counted
// rather than flagged, so a second one would show as well as a missing one.
struct Run
{
    QStringList logs;
    QStringList warnings;
    QStringList errors;
    QStringList statuses;
    QList<int> progress;
    int finished = 0;
};

// Runs the worker by a direct call, without a page or a thread of its own. The lambdas are
// connected without a context object and therefore run inside the emitting call, which is why the
// lists can be read as soon as the function returns.
Run runWorker(const QStringList &inputs, const QString &output, const SheetFilterInfo &filter,
              const QList<ExtrPosInfo> &rules, const Options &options, const QString &stopAtStatus = QString())
{
    WorkerExtrPos worker;
    Run run;
    QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) { run.logs << line; });
    QObject::connect(&worker, &Worker::workerWarning, [&](const QString &line) { run.warnings << line; });
    QObject::connect(&worker, &Worker::workerOnError, [&](const QString &line) { run.errors << line; });
    // The stop is requested from within the status signal, so a cancel falls at the same point of
    // the work in every run instead of depending on timing.
    QObject::connect(&worker, &Worker::workerMessage, [&](const QString &line) {
        run.statuses << line;
        if (line == stopAtStatus)
            worker.stop();
    });
    QObject::connect(&worker, &Worker::workerComplete, [&](int percent) { run.progress << percent; });
    QObject::connect(&worker, &Worker::workerFinished, [&] { ++run.finished; });
    // Five booleans follow one another here, and the compiler would not notice two of them
    // swapped. The order is source columns, empty cells, case, spaces, line breaks.
    worker.slotToExtrPos(inputs, output, filter, rules, options.showSource, options.ignoreEmpty, options.ignoreCase,
                         options.ignoreSpace, options.ignoreLine);
    return run;
}

// Sheet numbers count from 1, so {2} means Sheet2 of ManyBook. They matter only for the
// SheetNumber type; the SheetName type gets its keyword from the caller.
SheetFilterInfo ofType(SheetFilterType type, const QVector<int> &numbers = {})
{
    SheetFilterInfo filter;
    filter.type = type;
    filter.sheetNumbers = numbers;
    return filter;
}

// The values of one output column from row 2 down to the last row, as text.
QStringList column(const QJsonObject &sheet, const QString &letter)
{
    // Row 1 is the header. The last row is that of the whole sheet, so a column with fewer values
    // than its neighbours ends in empty texts.
    QStringList texts;
    for (int r = 2; r <= sheet.value("maxRow").toInt(); ++r)
        texts << value(sheet, letter + QString::number(r)).toString();
    return texts;
}

// Reads a keyword row through its cell widgets: direction, distance, comparison, keyword. The
// casts are unchecked, so they must follow the dialog's column order.
QStringList keywordRowTexts(ExtrPosDialog &dialog, int row)
{
    QTableWidget *table = dialog.tableWidget2;
    return {static_cast<QComboBox *>(table->cellWidget(row, 0))->currentText(),
            QString::number(static_cast<QSpinBox *>(table->cellWidget(row, 1))->value()),
            static_cast<QComboBox *>(table->cellWidget(row, 2))->currentText(),
            static_cast<QLineEdit *>(table->cellWidget(row, 3))->text()};
}

} // namespace

// Most tests follow one pattern: a workbook is written by a Python script, the worker runs on it
// through runWorker(), and the output is read back as JSON. The last three drive the dialog and
// the page instead, with the prompts answered by a script.
class TestExtrPos : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;

    // The body has to save to path itself, with a library that can write the suffix in name:
    // openpyxl for xlsx, xlwt for the xls in page().
    QString book(const QString &name, const QString &body)
    {
        const QString path = m_in.path + QLatin1Char('/') + name;
        ExtractFixtures::writeWith(path, body);
        return path;
    }

private slots:
    // A new folder for each test and each data row, so that names such as a.xlsx and o.xlsx can be
    // used again and a check that no output exists means something.
    void init() { m_in.next(); }

    // Two résumés, one keyword rule: header, source columns, the names in their source format, column A 20 wide;
    // without the source columns the rule is column A, still 20 wide.
    void twoWorkbooks()
    {
        const QString a = book(QStringLiteral("a.xlsx"), resume(QStringLiteral("张三")));
        const QString b = book(QStringLiteral("b.xlsx"), resume(QStringLiteral("李四")));
        const QList<ExtrPosInfo> rules{keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名"))};
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        Run run = runWorker({a, b}, output, ofType(SheetFilterType::AllSheets), rules, Options());
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.finished, 1);
        // The log is compared as a whole: each workbook opens and closes its own pair of lines,
        // and the output is named once, at the end.
        QCOMPARE(run.logs, (QStringList{"提取：a.xlsx", "完成", "提取：b.xlsx", "完成", "任务完成，导出位置：" + output}));
        TABULON_VERIFY_LINT(output);
        QJsonObject sheet = ExtractFixtures::readSheet(output);
        QCOMPARE(sheet.value("sheets").toArray(), QJsonArray{"数据提取"});
        QCOMPARE(value(sheet, "A1").toString(), QStringLiteral("文件名"));
        QCOMPARE(value(sheet, "B1").toString(), QStringLiteral("工作表"));
        // The heading is built from the rule: direction, distance and comparison in brackets, then
        // the keyword. It follows the two source columns, so the first rule is in column C.
        QCOMPARE(value(sheet, "C1").toString(), QStringLiteral("(左1等于)姓名"));
        // The source column holds the file name without its suffix.
        QCOMPARE(column(sheet, "A"), (QStringList{"a", "b"}));
        QCOMPARE(column(sheet, "B"), (QStringList{"表", "表"}));
        QCOMPARE(column(sheet, "C"), (QStringList{"张三", "李四"}));
        // C2 is bold in the source, so the format is carried over with the value.
        QVERIFY(cell(sheet, "C2").value("bold").toBool());
        QCOMPARE(sheet.value("widths").toObject().value("A").toDouble(), 20.0);

        Options bare;
        bare.showSource = false;
        const QString bareOutput = m_in.path + QStringLiteral("/bare.xlsx");
        run = runWorker({a}, bareOutput, ofType(SheetFilterType::AllSheets), rules, bare);
        TABULON_VERIFY_LINT(bareOutput);
        sheet = ExtractFixtures::readSheet(bareOutput);
        QCOMPARE(value(sheet, "A1").toString(), QStringLiteral("(左1等于)姓名"));
        QCOMPARE(value(sheet, "A2").toString(), QStringLiteral("张三"));
        QCOMPARE(sheet.value("widths").toObject().value("A").toDouble(), 20.0);
    }

    // Keywords and values made by formulas without stored results, as a script saves them: the keyword cell is
    // found by what it computes, and the value written is what its formula computes, three deep too; one that
    // cannot be computed is written empty and named.
    void formulaCells()
    {
        TABULON_NEEDS_EVALUATOR();
        // openpyxl stores a formula without a result, so the cells have to be computed. F3 is 1,
        // which makes E3 4, D3 5 and C3 10. B5 computes to KEY and serves as a keyword, though its
        // stored text is the formula.
        const QString a = book(QStringLiteral("f.xlsx"), QStringLiteral(R"PY(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "表"
ws["B2"] = "姓名"; ws["C2"] = "=UPPER(A9)"; ws["A9"] = "zhang"
ws["B3"] = "合计"; ws["C3"] = "=D3*2"; ws["D3"] = "=E3+1"; ws["E3"] = "=F3+3"; ws["F3"] = 1
ws["B4"] = "未知"; ws["C4"] = "=NOSUCHFUNCTION(1)"
ws["B5"] = '=UPPER("key")'; ws["C5"] = 7
wb.save(path)
)PY"));
        QList<ExtrPosInfo> rules;
        // The order of the keywords decides the columns: after the two source columns they are C,
        // D, E and F.
        for (const char *keyword : {"姓名", "合计", "未知", "KEY"})
            rules.append(keywordRule(DirectType::Left, 1, OperType::Equal, QString::fromUtf8(keyword)));
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        const Run run = runWorker({a}, output, ofType(SheetFilterType::AllSheets), rules, Options());
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        // One warning in all, for C4. It names the file, sheet, cell and formula, and the run
        // still ends without an error.
        QCOMPARE(run.warnings, QStringList{QStringLiteral("文件【f.xlsx】工作表【表】单元格C4的公式“=NOSUCHFUNCTION(1)”"
                                                          "没有保存的结果，也无法计算，按空值读取")});
        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        QCOMPARE(column(sheet, "C"), QStringList{"ZHANG"});
        QCOMPARE(value(sheet, "D2").toDouble(), 10.0);
        // The row exists because the other rules found values; the cell that could not be computed
        // leaves a gap in it.
        QCOMPARE(column(sheet, "E"), QStringList{""});
        QCOMPARE(value(sheet, "F2").toDouble(), 7.0);
    }

    // Three keyword places give three rows, a position rule fills the first only; numbers and dates keep their
    // kind; empty and unmatched sheets are reported; status and progress per sheet.
    void rulesAndSheets()
    {
        const QString many = book(QStringLiteral("many.xlsx"), ManyBook);
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        Options options;
        options.showSource = false;
        // 姓名 is found at A1, A4, B5 and A7, since the space in B5 is ignored by default. The
        // position rules name C3 and D2, one cell each.
        const QList<ExtrPosInfo> rules{keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名")),
                                       positionRule(3, 3), positionRule(2, 4)};
        Run run = runWorker({many}, output, ofType(SheetFilterType::AllSheets), rules, options);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.warnings, (QStringList{"跳过空白的工作表【Sheet2】", "【Sheet3】未匹配到单元格"}));
        // The first status is passed over here. Progress starts again with each sheet: the rules
        // share the first half, 50 * 1/3 = 16, then 33 and 50, and the rows the second, 50 + 50 *
        // 1/4 = 62, then 75, 87 and 100, all cut to whole numbers. The 0 after that belongs to
        // Sheet2.
        QCOMPARE(run.statuses.mid(1), (QStringList{"提取<1/3>工作表", "提取<2/3>工作表", "提取<3/3>工作表"}));
        // Sheet1: 3 rules (16, 33, 50) then four rows (62, 75, 87, 100).
        QCOMPARE(run.progress.mid(0, 9), (QList<int>{0, 16, 33, 50, 62, 75, 87, 100, 0}));
        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        QCOMPARE(value(sheet, "B1").toString(), QStringLiteral("3行3列"));
        // The rows follow the keyword's place in the sheet, so 赵六 from row 5 comes between the
        // names of rows 4 and 7.
        QCOMPARE(column(sheet, "A"), (QStringList{"张三", "李四", "赵六", "王五"}));
        QCOMPARE(cell(sheet, "B2").value("v").toString(), QStringLiteral("2024-03-05T00:00:00"));
        // A position rule has one value and does not repeat it beside the further keyword rows.
        QCOMPARE(value(sheet, "B3").toString(), QString());
        QCOMPARE(cell(sheet, "C2").value("t").toString(), QStringLiteral("float"));
        QCOMPARE(value(sheet, "C2").toDouble(), 7.5);

        // The blank sheet alone: the workbook is passed, and the batch did nothing.
        QVERIFY(QFile::remove(output));
        run = runWorker({many}, output, ofType(SheetFilterType::SheetNumber, {2}), rules, options);
        QCOMPARE(run.errors, QStringList{"没有处理任何文件\n未处理的文件1个：\n"
                                         "many.xlsx：选中的工作表都没有可处理的内容（空白的工作表【Sheet2】）"});
        // The output of the first run was removed above, so a file found here could only come from
        // this one.
        QVERIFY(!QFileInfo::exists(output));
    }

    // The comparison options.
    void options_data()
    {
        QTest::addColumn<ExtrPosInfo>("rule");
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("ignoreSpace");
        QTest::addColumn<QStringList>("found");
        const ExtrPosInfo name = keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名"));
        // B5 holds 姓 名 with a space. It equals the keyword only when spaces are ignored, so 赵六 is
        // the difference between this row and the next.
        QTest::newRow("spaces ignored") << name << true << false << true << QStringList{"张三", "李四", "赵六", "王五"};
        QTest::newRow("spaces kept") << name << true << false << false << QStringList{"张三", "李四", "王五"};
        // Spaces are ignored in the cell, not in the keyword. The cell 姓 名 is compared as 姓名 and
        // so differs from a keyword typed with a space; the other cells never had one.
        QTest::newRow("typed with a space")
            << keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓 名")) << true << false << true
            << QStringList();
        // Each comparison has to respect the case option. NAME is in B8, and the direction Right
        // takes the cell before it, A8, which holds 八. The number in the row's name keeps the
        // names distinct.
        for (const OperType logic : {OperType::Equal, OperType::Contains, OperType::StartsWith, OperType::EndsWith}) {
            const ExtrPosInfo upper = keywordRule(DirectType::Right, 1, logic, QStringLiteral("name"));
            QTest::addRow("case %d ignored", int(logic)) << upper << false << true << true << QStringList{"八"};
            QTest::addRow("case %d kept", int(logic)) << upper << false << false << true << QStringList();
        }
        // Row 30 and column 30 lie outside the used area. With empty cells kept, such a place
        // counts as found and gives an empty value; with them skipped, the sheet has no match.
        QTest::newRow("beyond, empty kept") << positionRule(30, 30) << false << false << true << QStringList{""};
        QTest::newRow("beyond, empty skipped") << positionRule(30, 30) << true << false << true << QStringList();
        // The keyword is in B8 and the wanted cell would be B9, below the last used row. Unlike a
        // position rule, a keyword rule finds nothing there, even with empty cells kept.
        QTest::newRow("top of the last row")
            << keywordRule(DirectType::Top, 1, OperType::Equal, QStringLiteral("NAME")) << false << false << true
            << QStringList();
    }

    void options()
    {
        QFETCH(ExtrPosInfo, rule);
        QFETCH(bool, ignoreEmpty);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, ignoreSpace);
        QFETCH(QStringList, found);
        const QString many = book(QStringLiteral("many.xlsx"), ManyBook);
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        Options options;
        options.showSource = false;
        options.ignoreEmpty = ignoreEmpty;
        options.ignoreCase = ignoreCase;
        options.ignoreSpace = ignoreSpace;
        const Run run = runWorker({many}, output, ofType(SheetFilterType::FirstSheet), {rule}, options);
        if (found.isEmpty()) {
            // Nothing found: the workbook is passed, and a batch of it alone did nothing.
            const QString passed = "选中的工作表都没有可处理的内容（【Sheet1】未匹配到单元格）";
            QCOMPARE(run.errors, QStringList{"没有处理任何文件\n未处理的文件1个：\nmany.xlsx：" + passed});
            // The warning comes first for the sheet and then for the workbook, which repeats the
            // reasons of its sheets in brackets.
            QCOMPARE(run.warnings, (QStringList{"【Sheet1】未匹配到单元格", "【many.xlsx】" + passed + "，跳过该文件"}));
            QVERIFY(!QFileInfo::exists(output));
            return;
        }
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QVERIFY(run.warnings.isEmpty());
        if (found == QStringList{QString()})
            return; // an empty cell, which the output need not store
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        // One row for the header, then one for each value found.
        QCOMPARE(sheet.value("maxRow").toInt(), found.size() + 1);
        QCOMPARE(column(sheet, "A"), found);
    }

    // A first workbook skipped still leaves the header and the sheet name with the next; file status; a cancel
    // deletes the output, also after sheets were done, and sends no finish.
    void skipsAndCancel()
    {
        const QString a = book(QStringLiteral("a.xlsx"), resume(QStringLiteral("张三")));
        const QString many = book(QStringLiteral("many.xlsx"), ManyBook);
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        const QList<ExtrPosInfo> rules{keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名"))};
        // a.xlsx has only the sheet 表, so this filter passes it over and the header has to be
        // written with the second workbook.
        SheetFilterInfo byName = ofType(SheetFilterType::SheetName);
        byName.keyword = QStringLiteral("Sheet1");
        Run run = runWorker({a, many}, output, byName, rules, Options());
        QCOMPARE(run.warnings, QStringList{"【a.xlsx】没有匹配到满足条件的工作表，跳过该文件"});
        // With several workbooks the status counts files. The sheet part, as in 提取<1/2>文件<2/3>工作表,
        // is absent here, where the filter leaves one sheet.
        QCOMPARE(run.statuses.last(), QStringLiteral("提取<2/2>文件"));
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        QCOMPARE(sheet.value("title").toString(), QStringLiteral("数据提取"));
        QCOMPARE(value(sheet, "C1").toString(), QStringLiteral("(左1等于)姓名"));
        QCOMPARE(column(sheet, "B").first(), QStringLiteral("Sheet1"));

        const QString cancelled = m_in.path + QStringLiteral("/c.xlsx");
        // The stop falls on the second sheet of the first workbook, when Sheet1 has already
        // yielded its rows. Neither those rows nor the second workbook may leave a trace.
        run = runWorker({many, a}, cancelled, ofType(SheetFilterType::AllSheets), rules, Options(),
                        QStringLiteral("提取<1/2>文件<2/3>工作表"));
        QCOMPARE(run.finished, 0);
        QVERIFY(!QFileInfo::exists(cancelled));
        QVERIFY(!run.logs.contains("提取：a.xlsx"));
    }

    // An old file of the output's name stays byte for byte until the output is saved whole: a cancel or a replace
    // the folder refuses leaves it and no other file; a finished task puts it in the recycle bin.
    void oldOutputStaysUntilSaved_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char *ending : {"done", "cancel", "replace refused"})
            QTest::newRow(ending) << QString::fromLatin1(ending);
    }

    void oldOutputStaysUntilSaved()
    {
        QFETCH(QString, ending);
        const QString a = book(QStringLiteral("a.xlsx"), resume(QStringLiteral("张三")));
        const QString many = book(QStringLiteral("many.xlsx"), ManyBook);
        // The output gets a folder without the inputs, so that a listing of it shows the output
        // and whatever a run left behind.
        QDir().mkpath(m_in.path + QStringLiteral("/out"));
        const QString output = m_in.path + QStringLiteral("/out/o.xlsx");
        // The old output is a real workbook whose sheet is called 表. The title 数据提取 after a
        // finished run therefore proves that it was replaced.
        QVERIFY(QFile::copy(a, output));
        const QByteArray before = ExtractFixtures::hashOf(output);
        // This has to exist before the run: it decides whether the final replace is refused and
        // records what goes to the recycle bin.
        StagedReplace staged(ending == QLatin1String("replace refused"));
        // A reference, not a copy, since the entries are added during the run below.
        const QStringList &trashed = staged.trashed;
        const QList<ExtrPosInfo> rules{keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名"))};
        const Run run = runWorker({many, a}, output, ofType(SheetFilterType::AllSheets), rules, Options(),
                                  ending == QLatin1String("cancel") ? QStringLiteral("提取<1/2>文件<2/3>工作表") : QString());
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        // The check comes before the branches and holds for all three endings.
        QCOMPARE(QDir(m_in.path + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden), QStringList{"o.xlsx"});
        if (ending == QLatin1String("done")) {
            QCOMPARE(run.finished, 1);
            QCOMPARE(trashed, QStringList{"o.xlsx"});
            TABULON_VERIFY_LINT(output);
            QCOMPARE(ExtractFixtures::readSheet(output).value("title").toString(), QStringLiteral("数据提取"));
            return;
        }
        QCOMPARE(run.finished, 0);
        // A cancel is the user's wish and raises no error; a refused replace raises exactly one.
        // Neither sends a finish.
        QCOMPARE(run.errors.size(), ending == QLatin1String("cancel") ? 0 : 1);
        QCOMPARE(ExtractFixtures::hashOf(output), before);
        QVERIFY(trashed.isEmpty());
    }

    // Errors typed in a cell stay errors in the output, of the same kind.
    void errorsStayErrors()
    {
        // openpyxl stores a text that is exactly an error code as an error cell. The third value
        // only begins with one and stays text, so the worker must go by the cell's kind and not by
        // how its text starts.
        const QString a = book(QStringLiteral("e.xlsx"), QStringLiteral(R"PY(
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "查找"; ws["B1"] = "#N/A"
ws["A2"] = "除法"; ws["B2"] = "#DIV/0!"
ws["A3"] = "文字"; ws["B3"] = "#N/A 不是错误"
wb.save(path)
)PY"));
        QList<ExtrPosInfo> rules;
        for (const char *keyword : {"查找", "除法", "文字"})
            rules.append(keywordRule(DirectType::Left, 1, OperType::Equal, QString::fromUtf8(keyword)));
        Options options;
        options.showSource = false;
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        const Run run = runWorker({a}, output, ofType(SheetFilterType::FirstSheet), rules, options);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        // This reader reports an error as str, like ordinary text, so it cannot tell the two
        // apart. The script below asks openpyxl for the data type instead: e for an error, s for
        // text.
        QCOMPARE(cell(sheet, "A2").value("t").toString(), QStringLiteral("str"));
        TABULON_PYTHON(kinds, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(",".join("%s:%s" % (c.value, c.data_type) for c in ws[2]))
)PY"),
                       {output});
        QCOMPARE(kinds.output.trimmed(), QStringLiteral("#N/A:e,#DIV/0!:e,#N/A 不是错误:s"));
    }

    // A workbook that does not open, third of four: the others are extracted, the bad one is named in the log
    // and in the closing notice; a task whose only workbook does not open writes nothing and says so.
    void unreadableWorkbookPassed()
    {
        const QList<ExtrPosInfo> rules{keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名"))};
        QStringList inputs;
        // The empty name marks the workbook to be damaged. Files are numbered by their place in
        // the list, so the bad one is 3.xlsx.
        for (const char *name : {"张三", "李四", "", "王五"}) {
            const QString path = m_in.path + QStringLiteral("/%1.xlsx").arg(inputs.size() + 1);
            if (*name) {
                ExtractFixtures::writeWith(path, resume(QString::fromUtf8(name)));
            } else {
                ExtractFixtures::writeWith(path, resume(QStringLiteral("x")));
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // An xlsx file is a ZIP archive with its directory at the end. Half the file has
                // lost that directory, while the beginning still looks like a workbook.
                QVERIFY(file.resize(file.size() / 2));
            }
            inputs << path;
        }
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        Run run = runWorker(inputs, output, ofType(SheetFilterType::AllSheets), rules, Options());
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.finished, 1);
        // One bad workbook is a warning and not an error, because others were extracted. The same
        // reason appears again in the closing log line.
        QCOMPARE(run.warnings.size(), 1);
        QVERIFY2(run.warnings.first().startsWith(QStringLiteral("打开工作簿失败：\n3.xlsx：文件损坏")), qPrintable(run.warnings.first()));
        QCOMPARE(run.logs.last(), QStringLiteral("任务完成，导出位置：") + output
                                      + QStringLiteral("\n打开失败，未处理的文件1个：\n3.xlsx：文件损坏"));
        TABULON_VERIFY_LINT(output);
        QCOMPARE(column(ExtractFixtures::readSheet(output), "C"), (QStringList{"张三", "李四", "王五"}));

        // Both of the following runs use this path, and neither may create it.
        const QString none = m_in.path + QStringLiteral("/none.xlsx");
        // Nothing read at all: the refusal is the task's error.
        run = runWorker({inputs.at(2)}, none, ofType(SheetFilterType::AllSheets), rules, Options());
        // The same damaged file that was only a warning among others is now an error, since no
        // workbook was left to process.
        QCOMPARE(run.errors, QStringList{"没有处理任何文件\n打开失败，未处理的文件1个：\n3.xlsx：文件损坏"});
        QCOMPARE(run.finished, 0);
        QVERIFY(!QFileInfo::exists(none));
        // Sheets without a match write nothing either.
        run = runWorker({inputs.at(0)}, none, ofType(SheetFilterType::AllSheets),
                        {keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("无此项"))}, Options());
        // This workbook opens but has no match. The message has the same frame without 打开失败, and
        // gives the reason of its sheet.
        QCOMPARE(run.errors, QStringList{"没有处理任何文件\n未处理的文件1个：\n1.xlsx：选中的工作表都没有可处理的内容（【表】未匹配到单元格）"});
        QVERIFY(!QFileInfo::exists(none));
    }

    // A formatted empty cell far from 20,000 rows of data changes nothing: the same cells are found and taken as
    // on the clean sheet, within the address-space cap.
    void boundedByTheData_data() { FarCellBook::addFarRows(); }

    void boundedByTheData()
    {
        // The book depends on the current data row, which places the far cell; the 20000 rows of
        // data are the same. An empty path means it could not be written.
        const QString path = FarCellBook::writeForRow(m_in.path + QStringLiteral("/far.xlsx"), 20000);
        QVERIFY(!path.isEmpty());
        // One rule of each kind that could run to the sheet's end: a value in the last data row,
        // one under a heading, a range of IDs and a fixed position. Row 1 holds the headings, so
        // ID 20000 is in row 20001.
        const QList<ExtrPosInfo> rules{keywordRule(DirectType::Right, 1, OperType::Equal, QStringLiteral("员工20000")),
                                       keywordRule(DirectType::Top, 1, OperType::Equal, QStringLiteral("金额")),
                                       keywordRule(DirectType::Left, 3, OperType::StartsWith, QStringLiteral("1999")),
                                       positionRule(20001, 5)};
        Options options;
        options.showSource = false;
        const QString output = m_in.path + QStringLiteral("/o.xlsx");
        const Run run = runWorker({path}, output, ofType(SheetFilterType::FirstSheet), rules, options);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QVERIFY(run.warnings.isEmpty());
        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        // IDs 19990 to 19999 give ten rows: their amounts, three columns right of the ID.
        QCOMPARE(sheet.value("maxCol").toInt(), 4);
        // The header and ten rows from the third rule. The other three have one value each, all in
        // row 2.
        QCOMPARE(sheet.value("maxRow").toInt(), 11);
        QCOMPARE(value(sheet, "A2").toString(), QStringLiteral("20000"));
        QCOMPARE(value(sheet, "B2").toDouble(), 100.0);
        // Amounts start at 100 and grow by 1.25 per ID, so ID 19990 has 100 + 19989 * 1.25 =
        // 25086.25 and ID 19999, the last of the ten, 25097.5.
        QCOMPARE(value(sheet, "C2").toDouble(), 100 + 19989 * 1.25);
        QCOMPARE(value(sheet, "C11").toDouble(), 100 + 19998 * 1.25);
        // The date of ID 20000: 19999 % 365 is 289, and 289 days after 2024-01-01 is 2024-10-16.
        QCOMPARE(value(sheet, "D2").toString(),
                 QDate(2024, 1, 1).addDays(19999 % 365).toString(QStringLiteral("yyyy-MM-dd")) + "T00:00:00");
    }

    // The dialog: position rules before keyword rules, the checks of "提交", a given keyword rule with row 5.
    void dialogAccept()
    {
        // A row without a column does not make a position rule. With a keyword set, the rule
        // belongs in the second table, and its row 5 is not shown anywhere.
        QList<ExtrPosInfo> given{positionRule(5, 0)};
        given[0].keyword = QStringLiteral("k");
        given[0].direction = DirectType::Right;
        ExtrPosDialog dialog(given, true, true, false, true, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("提取条件设置"));
        QCOMPARE(dialog.tableWidget1->rowCount(), 0);
        QCOMPARE(keywordRowTexts(dialog, 0), (QStringList{"右侧第", "1", "等于", "k"}));
        // Both tables are empty now, which is what the first press of 提交 below is refused for.
        dialog.tableWidget2->removeRow(0);

        Prompt::Script script;
        dialog.slotOnPushButtonAcceptClicked();
        dialog.pushButtonAdd2->click();
        static_cast<QLineEdit *>(dialog.tableWidget2->cellWidget(0, 3))->setText(QStringLiteral("姓名"));
        dialog.pushButtonAdd1->click();
        static_cast<QSpinBox *>(dialog.tableWidget1->cellWidget(0, 1))->setValue(3);
        static_cast<QSpinBox *>(dialog.tableWidget1->cellWidget(0, 2))->setValue(2);
        dialog.pushButtonAdd1->click();
        dialog.pushButtonAdd1->click();
        // Table 1 holds (3, 2) and two rows left at the same starting values; those two are the
        // duplicate. The keyword row is valid at this point.
        dialog.slotOnPushButtonAcceptClicked();
        // The last column of a row holds its delete button. The two rows left are (3, 2) and one
        // untouched, which is removed next.
        static_cast<QPushButton *>(dialog.tableWidget1->cellWidget(2, 3))->click();
        QCOMPARE(dialog.tableWidget1->rowCount(), 2);
        dialog.tableWidget1->removeRow(1);
        dialog.pushButtonAdd2->click();
        // The duplicate is gone, so this press gets as far as the new keyword row, whose keyword
        // is still empty.
        dialog.slotOnPushButtonAcceptClicked();
        static_cast<QLineEdit *>(dialog.tableWidget2->cellWidget(1, 3))->setText(QStringLiteral("姓名 "));
        dialog.pushButtonAdd2->click();
        static_cast<QLineEdit *>(dialog.tableWidget2->cellWidget(2, 3))->setText(QStringLiteral("NAME"));
        dialog.pushButtonAdd2->click();
        static_cast<QLineEdit *>(dialog.tableWidget2->cellWidget(3, 3))->setText(QStringLiteral("name"));
        dialog.checkBoxCase->setChecked(true);
        // With case ignored, NAME and name are the same rule. They are the only pair that clashes,
        // as the same rows are accepted once the box is cleared.
        dialog.slotOnPushButtonAcceptClicked();
        // Each refused press gives one message, in the order of the presses, and the dialog stays
        // usable after it.
        QCOMPARE(TablePageTest::messages(script),
                 (QStringList{"提示|请至少添加一行提取条件", "提示|表1行号列号设置重复",
                              "提示|按相邻单元格提取时，关键词不能为空", "提示|相邻单元格设置重复"}));

        dialog.checkBoxCase->setChecked(false);
        QSignalSpy accepted(&dialog, &ExtrPosDialog::signalOnDialogAccept);
        dialog.slotOnPushButtonAcceptClicked();
        QCOMPARE(accepted.size(), 1);
        // The signal carries the rules first and then the options in the order of the worker's
        // call, so index 1 is the source columns and index 3 the case.
        const auto rules = accepted.first().at(0).value<QList<ExtrPosInfo>>();
        // One position rule and four keyword rules. 姓名 with and without a trailing space both pass
        // the duplicate check although spaces are ignored, and the space is kept in the rule.
        QCOMPARE(rules.size(), 5);
        QCOMPARE(rules.at(0), positionRule(3, 2));
        QCOMPARE(rules.at(1), keywordRule(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名")));
        QCOMPARE(rules.at(2).keyword, QStringLiteral("姓名 "));
        QCOMPARE(accepted.first().at(1).toBool(), true);
        QCOMPARE(accepted.first().at(3).toBool(), false);

        dialog.show();
        dialog.resize(800, 400);
        // The keyword column follows the width of the dialog. The table gets its final size only
        // when the layout events have been handled, hence the repeated check.
        QTRY_COMPARE(dialog.tableWidget2->columnWidth(3), 412);
    }

    // Imports from workbooks, by button and by drop.
    void dialogImports()
    {
        // The second row is not a number and is left out without stopping the import. The third is
        // beyond both limits and is cut to them, 65536 rows and 256 columns, so two of the three
        // rows arrive.
        const QString positions = book(QStringLiteral("p.xlsx"), QStringLiteral(R"(
wb = openpyxl.Workbook()
ws = wb.active
for row in ((2, 3), ("x", 4), (70000, 300)):
    ws.append(row)
wb.save(path)
)"));
        // Blanks and line breaks are removed from the direction, distance and comparison, but the
        // keyword is taken exactly as typed. The third row has no valid direction.
        const QString keywords = book(QStringLiteral("k.xlsx"), QStringLiteral(R"(
wb = openpyxl.Workbook()
ws = wb.active
for row in ((" 左 ", "2\n", "等 于", " 姓 名 "), ("上", 1, "包含", "x"), ("左右", 1, "等于", "y"), ("下", 1, "等于", "z")):
    ws.append(row)
wb.save(path)
)"));
        ExtrPosDialog dialog({}, true, true, false, true, true);
        // The size fixes what the drop points below hit: with a height of 400, y = 10 lies in the
        // upper half and y = 390 in the lower.
        dialog.resize(480, 400);
        Prompt::Script script;
        script.answerPath(positions);
        dialog.pushButtonImport1->click();
        QCOMPARE(dialog.tableWidget1->rowCount(), 2);
        QCOMPARE(static_cast<QSpinBox *>(dialog.tableWidget1->cellWidget(1, 1))->value(), 65536);
        QCOMPARE(static_cast<QSpinBox *>(dialog.tableWidget1->cellWidget(1, 2))->value(), 256);

        dialog.importKeywordRows(keywords);
        // The import stops at the faulty third row: the two before it stay, and the valid fourth
        // is not read in.
        QCOMPARE(dialog.tableWidget2->rowCount(), 2);
        QCOMPARE(keywordRowTexts(dialog, 0), (QStringList{"左侧第", "2", "等于", " 姓 名 "}));
        QCOMPARE(TablePageTest::messages(script).last(),
                 QStringLiteral("错误|表格第3行第1列填写有误，应填写上下左右四个字之一。当前填写：左右"));

        // The place of the drop chooses the table, and a dropped workbook adds to the rows already
        // there: 2 + 2 = 4.
        PageTest::drop(&dialog, {positions}, QPoint(10, 10));
        QCOMPARE(dialog.tableWidget1->rowCount(), 4);
        PageTest::drop(&dialog, {keywords}, QPoint(10, 390));
        QCOMPARE(dialog.tableWidget2->rowCount(), 4);
        // A file without a suffix is ignored, so the count does not change.
        PageTest::drop(&dialog, {PageTest::makeFile(m_in.path + "/nosuffix")}, QPoint(10, 10));
        QCOMPARE(dialog.tableWidget1->rowCount(), 4);
    }

    // The page: the two dialogs open on their first choices; the active sheet with an xls listed is refused
    // before the rules; a csv is refused on drop; the proposed output; an input chosen as the output.
    void page()
    {
        const QString a = book(QStringLiteral("a.xlsx"), resume(QStringLiteral("张三")));
        // The input is about to be chosen as the output, so its content is remembered to show that
        // it was not overwritten.
        const QByteArray before = ExtractFixtures::hashOf(a);
        std::unique_ptr<ExtrPos> page(static_cast<ExtrPos *>(createToolPage(toolRecord(54))));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("普通模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QVERIFY(page->checkBoxCover->isHidden());
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        PageTest::drop(page.get(), {a, PageTest::makeFile(m_in.path + "/c.csv")});
        QCOMPARE(page->filePathList, QStringList{a});

        Prompt::Script script;
        // The answer to the save dialog is queued before the click that opens it, and it is the
        // input's own path.
        script.answerPath(a);
        QString sheetChoice;
        QStringList ticked;
        // Starts at -1 so that a dialog that never opened is told apart from one that opened
        // without rules.
        int rulesShown = -1;
        // The handler has to be registered before the click on 执行, because the click does not come
        // back until the modal dialogs are closed.
        onNextModal([&](QWidget *modal) {
            auto *widget = modal->findChild<SheetFilterWidget *>();
            for (QRadioButton *button : widget->findChildren<QRadioButton *>())
                if (button->isChecked())
                    sheetChoice = button->text();
            // The handler for the rules dialog is registered from within the first one, ahead of
            // the click that accepts the sheets and brings the rules dialog up.
            onNextModal([&](QWidget *rules) {
                auto *dialog = qobject_cast<ExtrPosDialog *>(rules);
                rulesShown = dialog->tableWidget1->rowCount() + dialog->tableWidget2->rowCount();
                for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                    if (box->isChecked())
                        ticked << box->text();
                dialog->addKeywordRow(DirectType::Left, 1, OperType::Equal, QStringLiteral("姓名"));
                dialog->pushButtonAccept->click();
            });
            modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(sheetChoice, QStringLiteral("所有工作表"));
        QCOMPARE(rulesShown, 0);
        QCOMPARE(ticked, (QStringList{"添加来源列", "跳过空白单元格", "忽略空格", "忽略换行符"}));
        // The first request is the save dialog. The page proposes a dated name on the desktop,
        // whatever the answer then is.
        const Prompt::Request &save = script.requests().first();
        QCOMPARE(save.directory, desktopPath + QStringLiteral("/提取表格内容-")
                                     + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ".xlsx");
        // The chosen path is an input, so the page turns a.xlsx into a-1.xlsx and reports the new
        // name.
        const QString given = m_in.path + QStringLiteral("/a-1.xlsx");
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + given);
        QCOMPARE(ExtractFixtures::hashOf(a), before);
        QCOMPARE(value(ExtractFixtures::readSheet(given), "C2").toString(), QStringLiteral("张三"));

        // The active sheet with an xls listed: the message, no rules dialog.
        PageTest::drop(page.get(), {book(QStringLiteral("x.xls"), QStringLiteral(R"(
book = xlwt.Workbook()
book.add_sheet("X").write(0, 0, "x")
book.save(path)
)"))});
        // The prompts of the first run are dropped, so the message compared below is the only one
        // of this attempt.
        script.clearRequests();
        bool rulesOpened = false;
        onNextModal([&](QWidget *modal) {
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(ofType(SheetFilterType::ActiveSheet));
            // Accepts nothing and only notes that a second dialog appeared. It is registered
            // before the accepting click, or an opened rules dialog would go unnoticed.
            onNextModal([&](QWidget *) { rulesOpened = true; });
            modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
        page->pushButtonExport->click();
        QVERIFY(!rulesOpened);
        QCOMPARE(TablePageTest::messages(script),
                 QStringList{"提示|本功能使用普通模式，无法获取xls格式文件的活动工作表，建议您先使用批量转换格式功能另存为xlsx格式"});
        // The refused choice is still remembered by the page.
        QCOMPARE(page->sheetFilter.type, SheetFilterType::ActiveSheet);
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included right
// after.
QTEST_MAIN(TestExtrPos)
#include "tst_extrpos.moc"
