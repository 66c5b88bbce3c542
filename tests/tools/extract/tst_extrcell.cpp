// The extract-rows-or-columns tool: the page driven as a user drives it (workbooks dropped, "执行", the range
// dialog filled, the output accepted), the worker run directly for its progress, notices and cancel; the output
// read back by openpyxl and checked by the package checker, the inputs left byte for byte as they were.
#include "tools/extract/ExtrCell.h"
#include "tools/extract/WorkerExtrCellXlsx.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/extract/ExtractFixtures.h"
#include "tests/support/awkwardbook.h"
#include "tests/support/farcellbook.h"
#include "widgets/SheetFilterWidget.h"
#include "workers/FileAccess.h"
#include "tests/support/stagedreplace.h"

#include <QCheckBox>
#include <QDate>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using ExtractFixtures::cell;
using ExtractFixtures::value;
using PageTest::toolRecord;
using TablePageTest::onNextModal;

namespace {

// a.xlsx: Sheet1 of 10 rows x 6 columns (r * 100 + c), C4:D5 merged, row 5 22 high, B3 bold on yellow, column B
// 30 wide; Sheet2 of two rows; Sheet3 empty.
const QString BookA = QStringLiteral(R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(1, 11):
    for c in range(1, 7):
        ws.cell(r, c, r * 100 + c)
ws.merge_cells("C4:D5")
ws.row_dimensions[5].height = 22
ws["B3"].font = Font(bold=True)
ws["B3"].fill = PatternFill("solid", fgColor="FFFF00")
ws.column_dimensions["B"].width = 30
s2 = wb.create_sheet("Sheet2")
s2["A1"] = "x"
s2["B2"] = "y"
wb.create_sheet("Sheet3")
wb.save(path)
)");

// A workbook of one sheet "S" of 4 rows x 3 columns holding `tag` + row + column, column C 40 wide.
QString smallBook(const QString &tag)
{
    return QStringLiteral(R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S"
for r in range(1, 5):
    for c in range(1, 4):
        ws.cell(r, c, "%1%d%d" % (r, c))
ws.column_dimensions["C"].width = 40
wb.save(path)
)").arg(tag);
}

// An xls workbook: one sheet "X" of 3 rows x 3 columns, B2 an empty cell with borders.
const QString XlsBook = QStringLiteral(R"(
book = xlwt.Workbook()
sh = book.add_sheet("X")
for r in range(3):
    for c in range(3):
        if (r, c) != (1, 1):
            sh.write(r, c, "x%d%d" % (r, c))
style = xlwt.easyxf("borders: left thick, right thick, top thick, bottom thick")
sh.write(1, 1, None, style)
book.save(path)
)");

// Answers the next range dialog: the sheets, rows or columns, the positions typed and the source lines, then
// "提交"; records the positions and unit it opened with.
void answerRangeDialog(const SheetFilterInfo &sheets, bool columns, const QString &positions, bool source,
                       QString *seenPositions = nullptr, QString *seenUnit = nullptr)
{
    onNextModal([=](QWidget *modal) {
        auto *widget = modal->findChild<SheetFilterWidget *>();
        auto *row = modal->findChild<QRadioButton *>(QStringLiteral("radioButtonRow"));
        auto *column = modal->findChild<QRadioButton *>(QStringLiteral("radioButtonCol"));
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("lineEditPos1"));
        if (seenPositions)
            *seenPositions = edit->text();
        if (seenUnit)
            *seenUnit = row->isChecked() ? QStringLiteral("行") : QStringLiteral("列");
        widget->setSheetFilterInfo(sheets);
        (columns ? column : row)->click();
        edit->setText(positions);
        modal->findChild<QCheckBox *>(QStringLiteral("checkBoxSource"))->setChecked(source);
        modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
    });
}

SheetFilterInfo ofType(SheetFilterType type, const QVector<int> &numbers = {})
{
    SheetFilterInfo filter;
    filter.type = type;
    filter.sheetNumbers = numbers;
    return filter;
}

// What one direct run of the worker reported.
struct Run
{
    QStringList logs;
    QStringList warnings;
    QStringList errors;
    QList<int> progress;
    int finished = 0;
};

Run runWorker(const QStringList &inputs, const QString &output, const SheetFilterInfo &filter, RowTeamRange set,
              const QString &stopAfterLine = QString())
{
    WorkerExtrCellXlsx worker;
    Run run;
    QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) {
        run.logs << line;
        if (!stopAfterLine.isEmpty() && line.startsWith(stopAfterLine))
            worker.stop();
    });
    QObject::connect(&worker, &Worker::workerWarning, [&](const QString &line) { run.warnings << line; });
    QObject::connect(&worker, &Worker::workerOnError, [&](const QString &line) { run.errors << line; });
    QObject::connect(&worker, &Worker::workerComplete, [&](int percent) { run.progress << percent; });
    QObject::connect(&worker, &Worker::workerFinished, [&] { ++run.finished; });
    worker.slotToExtrCell(inputs, output, filter, set);
    return run;
}

RowTeamRange rule(const QString &unit, const QList<RowTeam> &positions, bool source)
{
    RowTeamRange set;
    set.unit = unit;
    set.positions = positions;
    set.showSource = source;
    return set;
}

} // namespace

class TestExtrCell : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;
    QString m_out;

    QString book(const QString &name, const QString &body)
    {
        const QString path = m_in.path + QLatin1Char('/') + name;
        ExtractFixtures::writeWith(path, body);
        return path;
    }

private slots:
    void init()
    {
        m_in.next();
        m_out = m_in.path + QStringLiteral("/out");
        QDir().mkpath(m_out);
    }

    // Rows with their source cells: the block at row 1, column 4; the three source columns in their own format;
    // the merge, the height and the formats carried over; the log lines of a run and of a single row; the inputs
    // untouched; the proposed output; an older file of the chosen name in the trash.
    void rowsWithSourceFromThePage()
    {
        const QString a = book(QStringLiteral("a.xlsx"), BookA);
        const QByteArray before = ExtractFixtures::hashOf(a);
        std::unique_ptr<ExcelBaseList> page(static_cast<ExcelBaseList *>(createToolPage(toolRecord(55))));
        QVERIFY(qobject_cast<ExtrCell *>(page.get()));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("普通模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QVERIFY(page->checkBoxCover->isHidden());
        PageTest::drop(page.get(), {a, PageTest::makeFile(m_in.path + "/c.csv")});
        QCOMPARE(page->filePathList, QStringList{a});

        const QString output = m_out + QStringLiteral("/r.xlsx");
        PageTest::makeFile(output, "older");
        Prompt::Script script;
        script.answerPath(output);
        answerRangeDialog(ofType(SheetFilterType::FirstSheet), false, QStringLiteral("3-7,9"), true);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);

        const Prompt::Request &save = script.requests().first();
        QCOMPARE(save.title, QStringLiteral("选择位置"));
        QCOMPARE(save.directory, desktopPath + QStringLiteral("/批量提取行列-")
                                     + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ".xlsx");
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + output);
        QCOMPARE(ExtractFixtures::hashOf(ExtractFixtures::trashed("r.xlsx")), QCryptographicHash::hash("older", QCryptographicHash::Sha1));
        QCOMPARE(ExtractFixtures::hashOf(a), before);
        const QStringList log = PageTest::logLines(page->textBrowserLog);
        QVERIFY(PageTest::isStamped(log.filter("3-7").value(0), QStringLiteral("【Sheet1】提取第 3-7 行成功")));
        QVERIFY(PageTest::isStamped(log.filter("第 9").value(0), QStringLiteral("【Sheet1】提取第 9 行成功")));

        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        QVERIFY2(!sheet.contains("error"), qPrintable(sheet.value("error").toString()));
        QCOMPARE(sheet.value("sheets").toArray().size(), 1);
        // Source rows 3..7 then 9 land on rows 1..6.
        for (int r = 1; r <= 6; ++r) {
            const int source = r <= 5 ? r + 2 : 9;
            QCOMPARE(value(sheet, QStringLiteral("A%1").arg(r)).toString(), QStringLiteral("a"));
            QCOMPARE(value(sheet, QStringLiteral("B%1").arg(r)).toString(), QStringLiteral("Sheet1"));
            QCOMPARE(cell(sheet, QStringLiteral("C%1").arg(r)).value("t").toString(), QStringLiteral("int"));
            QCOMPARE(value(sheet, QStringLiteral("C%1").arg(r)).toInt(), source);
            QCOMPARE(value(sheet, QStringLiteral("D%1").arg(r)).toInt(), source * 100 + 1);
        }
        const QJsonObject sourceCell = cell(sheet, QStringLiteral("B2"));
        QCOMPARE(sourceCell.value("font").toString(), QStringLiteral("宋体"));
        QCOMPARE(sourceCell.value("size").toDouble(), 9.0);
        QCOMPARE(sourceCell.value("h").toString(), QStringLiteral("center"));
        QCOMPARE(sourceCell.value("va").toString(), QStringLiteral("center"));
        QVERIFY(sourceCell.value("wrap").toBool());
        QCOMPARE(sourceCell.value("border").toString(), QStringLiteral("thin"));
        QVERIFY(sourceCell.value("fill").toString().endsWith("FFFFFF"));
        QCOMPARE(sheet.value("widths").toObject().value("A").toDouble(), 24.0);
        QCOMPARE(sheet.value("widths").toObject().value("B").toDouble(), 12.0);
        QCOMPARE(sheet.value("merged").toArray(), QJsonArray{"F2:G3"});
        QCOMPARE(sheet.value("heights").toObject().value("3").toDouble(), 22.0);
        QVERIFY(cell(sheet, QStringLiteral("E1")).value("bold").toBool());
        QVERIFY(cell(sheet, QStringLiteral("E1")).value("fill").toString().endsWith("FFFF00"));
    }

    // Rows 1-4 of the awkward workbook extracted from the page: the records arrive as they were (text IDs, 1904
    // dates as the same days, "¥#,##0" amounts, booleans, errors, a formula without a stored result giving its
    // value) and the hidden row and column stay hidden.
    void keepsWhatUsersHad()
    {
        const QString input = m_in.path + QStringLiteral("/awkward.xlsx");
        QVERIFY(AwkwardBook::write(input));
        const QStringList seen = AwkwardBook::content(input);
        std::unique_ptr<ExcelBaseList> page(static_cast<ExcelBaseList *>(createToolPage(toolRecord(55))));
        PageTest::drop(page.get(), {input});
        const QString output = m_out + QStringLiteral("/r.xlsx");
        Prompt::Script script;
        script.answerPath(output);
        answerRangeDialog(ofType(SheetFilterType::FirstSheet), false, QStringLiteral("1-4"), false);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + output);
        TABULON_VERIFY_LINT(output);
        AWKWARD_COMPARE(AwkwardBook::content(output, true).mid(2),
                        (AwkwardBook::tableLines(seen, {{1, 1}, {2, 2}, {3, 3}, {4, 4}})
                            + QStringList{QStringLiteral("hidden rows [3]"), QStringLiteral("hidden columns ['H']")}));
    }

    // Without source cells the first block is at A1 and later runs, sheets and files follow below; columns with
    // source cells: three source rows 20 high (rows 1 and 2), data from row 4, and only the first file's first
    // sheet passes its widths on.
    void layouts()
    {
        const QString a = book(QStringLiteral("a.xlsx"), BookA);
        const QString b = book(QStringLiteral("b.xlsx"), smallBook(QStringLiteral("b")));
        const QString output = m_out + QStringLiteral("/rows.xlsx");
        Run run = runWorker({a, b}, output, ofType(SheetFilterType::SheetNumber, {1, 2}),
                            rule(QStringLiteral("行"), {RowTeam(1, 1), RowTeam(2, 2)}, false));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.finished, 1);
        TABULON_VERIFY_LINT(output);
        QJsonObject sheet = ExtractFixtures::readSheet(output);
        const QStringList expectedA{"101", "201", "x", "", "b11", "b21"};
        for (int r = 1; r <= expectedA.size(); ++r)
            QCOMPARE(value(sheet, QStringLiteral("A%1").arg(r)).toString(), expectedA.at(r - 1));
        QCOMPARE(value(sheet, QStringLiteral("B4")).toString(), QStringLiteral("y"));
        QCOMPARE(run.warnings, QStringList{"输入的工作表编号：2，大于当前文件的工作表个数：1"});
        // The block at row 1 passes its widths on.
        QCOMPARE(sheet.value("widths").toObject().value("B").toDouble(), 30.0);

        const QString columns = m_out + QStringLiteral("/columns.xlsx");
        run = runWorker({b, a}, columns, ofType(SheetFilterType::FirstSheet),
                        rule(QStringLiteral("列"), {RowTeam(2, 3)}, true));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        TABULON_VERIFY_LINT(columns);
        sheet = ExtractFixtures::readSheet(columns);
        QCOMPARE(value(sheet, "A1").toString(), QStringLiteral("b"));
        QCOMPARE(value(sheet, "A2").toString(), QStringLiteral("S"));
        QCOMPARE(value(sheet, "A3").toInt(), 2);
        QCOMPARE(value(sheet, "B3").toInt(), 3);
        QCOMPARE(value(sheet, "A4").toString(), QStringLiteral("b12"));
        QCOMPARE(value(sheet, "C1").toString(), QStringLiteral("a"));
        QCOMPARE(value(sheet, "C4").toInt(), 102);
        QCOMPARE(value(sheet, "D13").toInt(), 1003);
        QCOMPARE(sheet.value("heights").toObject().value("1").toDouble(), 20.0);
        QCOMPARE(sheet.value("heights").toObject().value("2").toDouble(), 20.0);
        const QJsonObject widths = sheet.value("widths").toObject();
        QCOMPARE(widths.value("B").toDouble(), 40.0); // b's column C
        QVERIFY(!widths.contains("C"));               // a's column B (30) is not passed on
    }

    // Nothing located, an empty sheet, a number beyond the sheets, an xls input with a framed empty cell inside the
    // block, the progress per file; a cancel deletes the output and sends no finish.
    void noticesProgressAndCancel()
    {
        const QString a = book(QStringLiteral("a.xlsx"), BookA);
        const QString b = book(QStringLiteral("b.xlsx"), smallBook(QStringLiteral("b")));
        const QString x = book(QStringLiteral("x.xls"), XlsBook);
        const QString output = m_out + QStringLiteral("/n.xlsx");
        Run run = runWorker({a, b, x}, output, ofType(SheetFilterType::SheetNumber, {2, 3, 5}),
                            rule(QStringLiteral("行"), {RowTeam(3, 3)}, false));
        QVERIFY(run.warnings.contains("【a.xlsx】【Sheet2】根据指定的条件没有定位到行范围，跳过该工作表"));
        QVERIFY(run.warnings.contains("跳过空白的工作表【a.xlsx】【Sheet3】"));
        QVERIFY(run.warnings.contains("输入的工作表编号：5，大于当前文件的工作表个数：3"));
        QCOMPARE(run.progress, (QList<int>{33, 66, 100}));
        // Nothing was extracted from any workbook: each is passed with its last reason, and the batch did nothing.
        QCOMPARE(run.errors,
                 QStringList{"没有处理任何文件\n未处理的文件3个：\n"
                             "a.xlsx：选中的工作表都没有可处理的内容（输入的工作表编号：5，大于当前文件的工作表个数：3）\n"
                             "b.xlsx：选中的工作表都没有可处理的内容（输入的工作表编号：5，大于当前文件的工作表个数：1）\n"
                             "x.xls：选中的工作表都没有可处理的内容（输入的工作表编号：5，大于当前文件的工作表个数：1）"});
        QCOMPARE(run.finished, 0);
        QVERIFY(!QFileInfo::exists(output)); // nothing was extracted

        run = runWorker({x, b}, output, ofType(SheetFilterType::FirstSheet),
                        rule(QStringLiteral("行"), {RowTeam(1, 3)}, false));
        QCOMPARE(run.progress, (QList<int>{50, 100}));
        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        QCOMPARE(value(sheet, "A1").toString(), QStringLiteral("x00"));
        QCOMPARE(value(sheet, "C3").toString(), QStringLiteral("x22"));
        QVERIFY(cell(sheet, "B2").value("v").isNull());
        QVERIFY(!cell(sheet, "B2").value("border").toString().isEmpty());
        QCOMPARE(value(sheet, "A4").toString(), QStringLiteral("b11"));

        const QString cancelled = m_out + QStringLiteral("/c.xlsx");
        run = runWorker({a, b, x}, cancelled, ofType(SheetFilterType::FirstSheet),
                        rule(QStringLiteral("行"), {RowTeam(1, 2)}, true), QStringLiteral("关闭：a.xlsx"));
        QCOMPARE(run.finished, 0);
        QCOMPARE(run.progress, QList<int>{33});
        QVERIFY(!QFileInfo::exists(cancelled));
        QVERIFY(!run.logs.filter("b.xlsx").size());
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
        const QString a = book(QStringLiteral("a.xlsx"), BookA);
        const QString b = book(QStringLiteral("b.xlsx"), smallBook(QStringLiteral("b")));
        const QString output = m_out + QStringLiteral("/o.xlsx");
        QVERIFY(QFile::copy(b, output));
        const QByteArray before = ExtractFixtures::hashOf(output);
        StagedReplace staged(ending == QLatin1String("replace refused"));
        const QStringList &trashed = staged.trashed;
        const Run run = runWorker({a, b}, output, ofType(SheetFilterType::FirstSheet),
                                  rule(QStringLiteral("行"), {RowTeam(1, 2)}, false),
                                  ending == QLatin1String("cancel") ? QStringLiteral("关闭：a.xlsx") : QString());
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"o.xlsx"});
        if (ending == QLatin1String("done")) {
            QCOMPARE(run.finished, 1);
            QCOMPARE(trashed, QStringList{"o.xlsx"});
            TABULON_VERIFY_LINT(output);
            return;
        }
        QCOMPARE(run.finished, 0);
        QCOMPARE(run.errors.size(), ending == QLatin1String("cancel") ? 0 : 1);
        QCOMPARE(ExtractFixtures::hashOf(output), before);
        QVERIFY(trashed.isEmpty());
    }

    // A truncated workbook between two good ones is passed with the reason and named at the end; alone, it
    // leaves no output and the notice says nothing was written.
    void unreadableWorkbook()
    {
        const QString a = book(QStringLiteral("a.xlsx"), smallBook(QStringLiteral("a")));
        const QString bad = book(QStringLiteral("bad.xlsx"), smallBook(QStringLiteral("x")));
        const QString b = book(QStringLiteral("b.xlsx"), smallBook(QStringLiteral("b")));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        const QString output = m_out + QStringLiteral("/u.xlsx");
        Run run = runWorker({a, bad, b}, output, ofType(SheetFilterType::FirstSheet),
                            rule(QStringLiteral("行"), {RowTeam(2, 2)}, false));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.warnings.size(), 1);
        QVERIFY2(run.warnings.first().startsWith(QStringLiteral("打开工作簿失败：\nbad.xlsx：文件损坏")), qPrintable(run.warnings.first()));
        QCOMPARE(run.logs.last(), QStringLiteral("任务完成，导出位置：") + output
                                      + QStringLiteral("\n打开失败，未处理的文件1个：\nbad.xlsx：文件损坏"));
        TABULON_VERIFY_LINT(output);
        const QJsonObject sheet = ExtractFixtures::readSheet(output);
        QCOMPARE(value(sheet, "A1").toString(), QStringLiteral("a21"));
        QCOMPARE(value(sheet, "A2").toString(), QStringLiteral("b21"));

        const QString none = m_out + QStringLiteral("/none.xlsx");
        run = runWorker({bad}, none, ofType(SheetFilterType::FirstSheet), rule(QStringLiteral("行"), {RowTeam(2, 2)}, false));
        // Nothing read at all: the refusal is the task's error.
        QCOMPARE(run.finished, 0);
        QCOMPARE(run.errors, QStringList{"没有处理任何文件\n打开失败，未处理的文件1个：\nbad.xlsx：文件损坏"});
        QVERIFY(!run.logs.join('\n').contains(QStringLiteral("导出位置")));
        QVERIFY(!QFileInfo::exists(none));
    }

    // Rows and columns of a sheet with a formatted empty cell far from its 20,000 rows: the same output as the
    // clean sheet, within the address-space cap.
    void boundedByTheData_data() { FarCellBook::addFarRows(); }

    void boundedByTheData()
    {
        const QString path = FarCellBook::writeForRow(m_in.path + QStringLiteral("/far.xlsx"), 20000);
        QVERIFY(!path.isEmpty());
        const QString rows = m_out + QStringLiteral("/rows.xlsx");
        Run run = runWorker({path}, rows, ofType(SheetFilterType::FirstSheet),
                            rule(QStringLiteral("行"), {RowTeam(19999, 20001)}, false));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        QVERIFY(run.logs.contains(QStringLiteral("【far.xlsx】【数据】总行数：20001，总列数：6")));
        TABULON_VERIFY_LINT(rows);
        QJsonObject sheet = ExtractFixtures::readSheet(rows);
        QCOMPARE(sheet.value("maxRow").toInt(), 3);
        QCOMPARE(sheet.value("maxCol").toInt(), 5); // these rows have no 备注
        QCOMPARE(value(sheet, "A3").toString(), QStringLiteral("20000"));

        const QString columns = m_out + QStringLiteral("/cols.xlsx");
        run = runWorker({path}, columns, ofType(SheetFilterType::FirstSheet),
                        rule(QStringLiteral("列"), {RowTeam(2, 2)}, false));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join('\n')));
        TABULON_VERIFY_LINT(columns);
        sheet = ExtractFixtures::readSheet(columns);
        QCOMPARE(sheet.value("maxRow").toInt(), 20001);
        QCOMPARE(sheet.value("maxCol").toInt(), 1);
        QCOMPARE(value(sheet, "A20001").toString(), QStringLiteral("员工20000"));
    }

    // The page: the dialog reopens with the last accepted choices, also after the xls refusal; the active sheet
    // with an xls listed is refused; an input chosen as the output gives way to <name>-1.xlsx; cancel from the
    // start button removes the output.
    void pageChoicesAndRefusals()
    {
        const QString a = book(QStringLiteral("a.xlsx"), BookA);
        const QString x = book(QStringLiteral("x.xls"), XlsBook);
        const QByteArray before = ExtractFixtures::hashOf(a);
        std::unique_ptr<ExtrCell> page(static_cast<ExtrCell *>(createToolPage(toolRecord(55))));
        PageTest::drop(page.get(), {a, x});
        QCOMPARE(page->filePathList.size(), 2);

        Prompt::Script script;
        QString seenPositions;
        QString seenUnit;
        answerRangeDialog(ofType(SheetFilterType::ActiveSheet), true, QStringLiteral("2"), true, &seenPositions,
                          &seenUnit);
        page->pushButtonExport->click();
        QCOMPARE(seenPositions, QStringLiteral("1-10,30,50-60"));
        QCOMPARE(seenUnit, QStringLiteral("行"));
        QCOMPARE(PageTest::promptTexts(script),
                 QStringList{"提示|本功能使用普通模式，无法获取xls格式文件的活动工作表，建议您先使用批量转换格式功能另存为xlsx格式"});
        QCOMPARE(page->sheetFilter.type, SheetFilterType::ActiveSheet);

        script.clearRequests();
        script.answerPath(a);
        answerRangeDialog(ofType(SheetFilterType::FirstSheet), false, QStringLiteral("1"), false, &seenPositions,
                          &seenUnit);
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(seenPositions, QStringLiteral("B"));
        QCOMPARE(seenUnit, QStringLiteral("列"));
        const QString given = m_in.path + QStringLiteral("/a-1.xlsx");
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + given);
        QCOMPARE(ExtractFixtures::hashOf(a), before);
        QCOMPARE(value(ExtractFixtures::readSheet(given), "A2").toString(), QStringLiteral("x00"));
    }
};

QTEST_MAIN(TestExtrCell)
#include "tst_extrcell.moc"
