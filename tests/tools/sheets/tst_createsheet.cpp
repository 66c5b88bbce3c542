// The create-sheets tool: its page driven as a user would (template and task table chosen, "开始", the save dialog
// answered) in normal mode and in call mode under both suites' call forms, its refusals, its output choice, and
// both workers' cancel and failure paths; the workbooks written read back by openpyxl and checked by the lint.
#include "tools/sheets/CreateSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/support/chartsheetbook.h"
#include "tests/support/farcellbook.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "workers/FileAccess.h"
#include "tests/support/stagedreplace.h"

#include <officetestseam.h>

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

using namespace SheetFixtures;

namespace {

const QStringList Modes{"normal", "Excel", "WPS"};

// One data row per mode.
void modeRows()
{
    QTest::addColumn<QString>("mode");
    for (const QString &mode : Modes)
        QTest::newRow(qPrintable(mode)) << mode;
}

const AppInfo &createRecord()
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == 28)
            return info;
    }
    return appInfoList.first();
}

// A task table: one sheet per list, each text one row of column A ("" leaves the cell empty); a sheet may be an
// empty list. `extra` puts a number into column B of the first row, so a sheet without names still has rows.
void writeTaskTable(const QString &path, const QList<QStringList> &sheets, bool extra = false)
{
    QStringList args{path, extra ? "1" : "0"};
    for (const QStringList &names : sheets)
        args << names.join(QLatin1Char('|'));
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
path, extra = sys.argv[1], sys.argv[2] == "1"
wb = openpyxl.Workbook()
wb.remove(wb.active)
for i, names in enumerate(sys.argv[3:]):
    ws = wb.create_sheet("任务%d" % (i + 1))
    for row, name in enumerate(names.split("|") if names else [], start=1):
        if name:
            ws.cell(row, 1, name)
    if extra:
        ws["B1"] = 7
wb.save(path)
)"),
                   args);
}

// A template whose first sheet holds placeholders in A1:A3 with a bold red title over a merged A1:C1, a wide
// column B and a tall row 2; its second sheet must not be copied. `empty` leaves the first sheet blank.
void writeTemplate(const QString &path, bool empty = false)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "格式"
if sys.argv[2] == "0":
    ws["A1"] = "{工作表名}-{文件名}"
    ws["A1"].font = Font(bold=True, color="FFFF0000")
    ws["A1"].fill = PatternFill("solid", fgColor="FFFFFF00")
    ws.merge_cells("A1:C1")
    ws["A2"] = "｛工作表名｝"
    ws["A3"] = "{别的}"
    ws["B3"] = 42
    ws.column_dimensions["B"].width = 30
    ws.row_dimensions[2].height = 40
wb.create_sheet("其他")["A1"] = "不复制"
wb.save(sys.argv[1])
)"),
                   {path, empty ? "1" : "0"});
}

// Per sheet of a workbook: its name, then A1, A2, A3, B3, then the used size, merges, A1 bold and fill, the width
// of column B and the height of row 2; and the active sheet's index.
struct SheetLook
{
    QString name;
    QStringList cells;
    QString shape;
};

struct BookLook
{
    QList<SheetLook> sheets;
    int active = -1;
    QString error;

    QStringList names() const
    {
        QStringList list;
        for (const SheetLook &sheet : sheets)
            list << sheet.name;
        return list;
    }
};

BookLook lookAt(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"active": wb.index(wb.active), "sheets": []}
for ws in wb.worksheets:
    a1 = ws["A1"]
    fill = a1.fill.fgColor.rgb if a1.fill and a1.fill.fill_type == "solid" else "-"
    width = ws.column_dimensions["B"].width if "B" in ws.column_dimensions else None
    height = ws.row_dimensions[2].height if 2 in ws.row_dimensions else None
    shape = "%dx%d %s bold=%s fill=%s B=%s h2=%s" % (ws.max_row, ws.max_column,
        ",".join(str(r) for r in ws.merged_cells.ranges), bool(a1.font.b), fill,
        round(width) if width else "-", round(height) if height else "-")
    out["sheets"].append({"name": ws.title, "shape": shape,
                          "cells": ["" if ws[c].value is None else str(ws[c].value) for c in ("A1", "A2", "A3", "B3")]})
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {path});
    BookLook look;
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    if (!read.ok() || object.isEmpty()) {
        look.error = read.errors.isEmpty() ? QStringLiteral("unreadable") : read.errors;
        return look;
    }
    look.active = object.value("active").toInt();
    for (const QJsonValue &value : object.value("sheets").toArray()) {
        const QJsonObject sheet = value.toObject();
        SheetLook one{sheet.value("name").toString(), {}, sheet.value("shape").toString()};
        for (const QJsonValue &cell : sheet.value("cells").toArray())
            one.cells << cell.toString();
        look.sheets << one;
    }
    return look;
}

// What a run of the page showed: every box and dialog ("title|text"), the folder or file the save dialog offered,
// and the log.
struct PageRun
{
    QStringList prompts;
    QString offered;
    QString log;
};

// Drives a new page: the mode chosen, the two paths typed, "开始" pressed, the save dialog answered with `output`
// (empty: cancelled) after `boxesFirst` boxes, the page waited for until it is idle again.
void runPage(const QString &mode, const QString &templatePath, const QString &taskPath, const QString &output,
             PageRun &run, int boxesFirst = 0)
{
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    std::unique_ptr<CreateSheet> page(qobject_cast<CreateSheet *>(createToolPage(createRecord())));
    QVERIFY(page);
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    page->comboBoxMode->setCurrentText(mode == "normal" ? "普通模式" : "调用模式");
    page->lineEditTemplate->setText(templatePath);
    page->lineEditTask->setText(taskPath);
    Prompt::Script script;
    for (int i = 0; i < boxesFirst; ++i)
        script.answerButton(QMessageBox::Ok);
    script.answerPath(output);
    page->pushButtonStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonStart->text(), QStringLiteral("开始"), 60000);
    run.prompts = PageTest::promptTexts(script);
    for (const Prompt::Request &request : script.requests()) {
        if (request.title == QStringLiteral("选择位置"))
            run.offered = request.directory;
    }
    run.log = page->textBrowserLog->toPlainText();
}

// One task of either worker, run in the test's thread, its notices recorded; `stopAt` cancels at that progress.
struct Outcome
{
    QStringList errors;
    QStringList finished;
    QList<int> progress;
};

template <typename Task>
Outcome runWorker(const QString &templatePath, const QStringList &names, const QString &output, int stopAt)
{
    Task worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy progress(&worker, &Worker::workerComplete);
    QObject::connect(&worker, &Worker::workerComplete, &worker, [&worker, stopAt](int percent) {
        if (percent == stopAt)
            worker.stop();
    });
    worker.slotToCreateSheet(templatePath, names, output);
    return {textsOf(errors), textsOf(finished), numbersOf(progress)};
}

Outcome createSheets(const QString &mode, const QString &templatePath, const QStringList &names,
                     const QString &output, int stopAt = -1)
{
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    return mode == "normal" ? runWorker<WorkerCreateSheetXlsx>(templatePath, names, output, stopAt)
                            : runWorker<WorkerCreateSheetCom>(templatePath, names, output, stopAt);
}

QStringList boxes(const QStringList &prompts)
{
    return prompts.filter(QRegularExpression(QStringLiteral("^提示\\|")));
}

} // namespace

class TestCreateSheet : public QObject
{
    Q_OBJECT

private:
    TaskFolders m_folders;

private slots:
    void init() { m_folders.next(); }

    void cleanup()
    {
        Office::TestSeam::reset();
        FileAccess::setOverrides({});
        WorkerCom::defaultOffice.clear();
    }

    // The names of the task table's first column, cleaned and without repeats ignoring case, become the sheets of
    // the new workbook, in order, and nothing else does.
    void createsTheNamedSheets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("column");
        QTest::addColumn<bool>("emptyTemplate");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("expected");

        const QString longName = "[" + QString(20, 'a') + ":" + QString(18, 'b');
        for (const QString &mode : Modes) {
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name);
            };
            row("repeats and empty cells") << mode << QStringList{"A", "a", "", "B"} << false << "out.xlsx"
                                           << QStringList{"A", "B"};
            row("default names in another order") << mode << QStringList{"Sheet2", "Sheet1"} << false << "out.xlsx"
                                                  << QStringList{"Sheet2", "Sheet1"};
            row("more names than a new workbook has")
                << mode << QStringList{"一", "二", "三", "四"} << false << "out.xlsx"
                << QStringList{"一", "二", "三", "四"};
            row("file name") << mode << QStringList{"月报{文件名}"} << false << "2024汇总.xlsx"
                             << QStringList{"月报2024汇总"};
            row("file name, wide braces") << mode << QStringList{"月报｛文件名｝"} << false << "2024汇总.xlsx"
                                          << QStringList{"月报2024汇总"};
            row("a long name with forbidden characters")
                << mode << QStringList{longName} << false << "out.xlsx"
                << QStringList{QString(20, 'a') + QString(11, 'b')};
            row("an empty template sheet") << mode << QStringList{"一月", "二月"} << true << "out.xlsx"
                                           << QStringList{"一月", "二月"};
        }
    }

    void createsTheNamedSheets()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, column);
        QFETCH(bool, emptyTemplate);
        QFETCH(QString, output);
        QFETCH(QStringList, expected);

        const QString task = m_folders.in + "/task.xlsx";
        writeTaskTable(task, {column});
        QString templatePath;
        if (emptyTemplate) {
            templatePath = m_folders.in + "/template.xlsx";
            writeTemplate(templatePath, true);
        }
        const QString target = m_folders.out + "/" + output;
        PageRun run;
        runPage(mode, templatePath, task, target, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(boxes(run.prompts), QStringList{"提示|任务完成，导出位置：" + target});
        TABULON_VERIFY_LINT(target);
        const BookLook look = lookAt(target);
        QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
        QCOMPARE(look.names(), expected);
        QCOMPARE(look.active, 0);
        for (const SheetLook &sheet : look.sheets)
            QCOMPARE(sheet.cells, (QStringList{"", "", "", ""}));
    }

    // Every sheet is a copy of the template's first sheet, with its formats, merges and sizes, and with both
    // placeholders filled in in either brace width; other words in braces stay.
    void fillsTheTemplateCopies_data()
    {
        modeRows();
    }

    void fillsTheTemplateCopies()
    {
        QFETCH(QString, mode);
        const QString task = m_folders.in + "/task.xlsx";
        const QString templatePath = m_folders.in + "/template.xlsx";
        writeTaskTable(task, {{"一月", "二月"}});
        writeTemplate(templatePath);
        const QString target = m_folders.out + "/年报.xlsx";
        PageRun run;
        runPage(mode, templatePath, task, target, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(boxes(run.prompts), QStringList{"提示|任务完成，导出位置：" + target});
        TABULON_VERIFY_LINT(target);
        const BookLook look = lookAt(target);
        QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
        QCOMPARE(look.names(), (QStringList{"一月", "二月"}));
        QCOMPARE(look.active, 0);
        for (const SheetLook &sheet : look.sheets) {
            QCOMPARE(sheet.cells, (QStringList{sheet.name + "-年报", sheet.name, "{别的}", "42"}));
            QCOMPARE(sheet.shape, QStringLiteral("3x3 A1:C1 bold=True fill=FFFFFF00 B=30 h2=40"));
        }
    }

    // A template table of 2,000 rows with one formatted empty cell far from its data: each copy holds the table
    // and the far cell as the template does, and the fill reads the data only, so the task ends as on the clean
    // template (with the address space capped, a walk of the formatted rectangle fails).
    void farFormatOfTheTemplate_data() { FarCellBook::addFarRows(); }

    void farFormatOfTheTemplate()
    {
        QFETCH(QString, far);
        const QString templatePath = FarCellBook::writeForRow(m_folders.in + "/模板.xlsx", 2000);
        QVERIFY(!templatePath.isEmpty());
        const QString target = m_folders.out + "/年报.xlsx";
        const Outcome outcome = createSheets("Excel", templatePath, {"一月", "二月"}, target);
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        TABULON_VERIFY_LINT(target);
        TABULON_PYTHON(look, QStringLiteral(R"(
import sys, openpyxl
values = lambda ws: {k: c.value for k, c in ws._cells.items() if c.value is not None}
table = openpyxl.load_workbook(sys.argv[1])["数据"]
for ws in openpyxl.load_workbook(sys.argv[2]).worksheets:
    far = ws[sys.argv[3]].fill.fgColor.rgb if sys.argv[3] != "none" else "none"
    print(ws.title, values(ws) == values(table), len(values(ws)), far)
)"),
                       {templatePath, target, far});
        const QString farFill = far == "none" ? "none" : "FFFFFF00";
        QCOMPARE(look.output.trimmed().split('\n'),
                 (QStringList{"一月 True 10206 " + farFill, "二月 True 10206 " + farFill}));
    }

    // The page's own checks: each refusal is a box "提示" and starts nothing.
    void refusesBeforeStarting_data()
    {
        QTest::addColumn<QString>("templateKind"); // none, task, missing, good
        QTest::addColumn<QString>("taskKind");     // none, empty, textless, unreadable
        QTest::addColumn<QString>("expected");     // %1 the task table's path

        QTest::newRow("no task table") << "none" << "none" << "请选择任务信息文件";
        QTest::newRow("template is the task table") << "task" << "good" << "模板文件与任务信息文件相同";
        QTest::newRow("missing template") << "missing" << "good" << "模板文件不存在";
        QTest::newRow("unreadable task table")
            << "good" << "unreadable" << "任务信息文件打开失败，如果文件被占用，请关闭打开该文件的程序";
        QTest::newRow("empty task sheet") << "none" << "empty" << "任务信息表空白，无法提取要创建的工作表名\n%1";
        QTest::newRow("no text in column 1") << "none" << "textless" << "未能提取要创建的工作表名\n%1";
    }

    void refusesBeforeStarting()
    {
        QFETCH(QString, templateKind);
        QFETCH(QString, taskKind);
        QFETCH(QString, expected);

        const QString task = m_folders.in + "/task.xlsx";
        const QString templatePath = m_folders.in + "/template.xlsx";
        if (taskKind == "empty")
            writeTaskTable(task, {{}});
        else if (taskKind == "textless")
            writeTaskTable(task, {{"", ""}}, true);
        else if (taskKind != "none")
            writeTaskTable(task, {{"A"}});
        if (templateKind == "good")
            writeTemplate(templatePath);
        if (taskKind == "unreadable") {
            FileAccess::Overrides overrides;
            overrides.readable = [task](const QString &path) { return path != task; };
            FileAccess::setOverrides(overrides);
        }
        const QString chosenTemplate = templateKind == "task" ? task
                                     : templateKind == "none" ? QString()
                                                               : templatePath;
        PageRun run;
        runPage("normal", chosenTemplate, taskKind == "none" ? QString() : task, m_folders.out + "/out.xlsx", run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts, QStringList{"提示|" + QString(expected).replace("%1", task)});
        QVERIFY(!QFileInfo::exists(m_folders.out + "/out.xlsx"));
    }

    // A task table of several sheets: told in a box and in the log, then the names of its first sheet only.
    void readsTheFirstOfSeveralTaskSheets_data()
    {
        modeRows();
    }

    void readsTheFirstOfSeveralTaskSheets()
    {
        QFETCH(QString, mode);
        const QString task = m_folders.in + "/task.xlsx";
        writeTaskTable(task, {{"甲", "乙"}, {"丙"}});
        const QString target = m_folders.out + "/out.xlsx";
        PageRun run;
        runPage(mode, QString(), task, target, run, 1);
        if (QTest::currentTestFailed())
            return;
        const QString several = "任务信息表中有多个工作表，程序只从第一个工作表中读取要批量创建的表名";
        QCOMPARE(boxes(run.prompts), (QStringList{"提示|" + several, "提示|任务完成，导出位置：" + target}));
        QVERIFY2(PageTest::isStamped(run.log.split('\n').first(), several), qPrintable(run.log));
        QCOMPARE(lookAt(target).names(), (QStringList{"甲", "乙"}));
    }

    // A task table and a template whose first tabs are chart sheets: the names come from the task table's first
    // work sheet, each new sheet is a copy of the template's first work sheet, and no chart sheet follows it.
    void chartSheetsFirstArePassed_data()
    {
        modeRows();
    }

    void chartSheetsFirstArePassed()
    {
        QFETCH(QString, mode);
        const QString task = m_folders.in + "/task.xlsx";
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.chart import PieChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "名单"
ws.append(("一月",))
ws.append(("二月",))
pie = PieChart()
pie.add_data(Reference(ws, min_col=1, min_row=1, max_row=2))
wb.create_chartsheet("图表", 0).add_chart(pie)
wb.save(sys.argv[1])
)"),
                       {task});
        const QString templatePath = ChartSheetBook::place("xls", m_folders.in);
        QVERIFY(!templatePath.isEmpty());
        const QString target = m_folders.out + "/年报.xlsx";
        PageRun run;
        runPage(mode, templatePath, task, target, run, 1);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(boxes(run.prompts).last(), "提示|任务完成，导出位置：" + target);
        TABULON_VERIFY_LINT(target);
        const BookLook look = lookAt(target);
        QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
        QCOMPARE(look.names(), (QStringList{"一月", "二月"}));
        for (const SheetLook &sheet : look.sheets)
            QCOMPARE(sheet.cells.first(), QStringLiteral("月份"));
        TABULON_PYTHON(charts, QStringLiteral("import sys, openpyxl\nprint(len(openpyxl.load_workbook(sys.argv[1]).chartsheets))"),
                       {target});
        QCOMPARE(charts.output.trimmed(), QStringLiteral("0"));
    }

    // The save dialog offers "<Desktop>/<title>-yyyyMMdd.xlsx"; an unrelated file at the chosen path goes to the
    // trash once the new workbook is in place, the task table's own path gives way to "-1", and a cancelled dialog
    // starts nothing.
    void choosesTheOutput()
    {
        const QString task = m_folders.in + "/task.xlsx";
        writeTaskTable(task, {{"A"}});
        QStringList trashed;
        FileAccess::Overrides overrides;
        overrides.moveToTrash = [&trashed](const QString &path) {
            trashed << path;
            return QFile::remove(path);
        };
        FileAccess::setOverrides(overrides);

        PageRun run;
        runPage("normal", QString(), task, QString(), run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.offered, desktopPath + "/批量创建空表-" + QDate::currentDate().toString("yyyyMMdd") + ".xlsx");
        QCOMPARE(run.prompts, QStringList{"选择位置|"});
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());

        const QString old = m_folders.out + "/old.xlsx";
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        runPage("normal", QString(), task, old, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(trashed, QStringList{old});
        QCOMPARE(lookAt(old).names(), QStringList{"A"});

        trashed.clear();
        const QByteArray before = digest(task);
        runPage("normal", QString(), task, task, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(trashed, QStringList());
        QCOMPARE(digest(task), before);
        QCOMPARE(lookAt(m_folders.in + "/task-1.xlsx").names(), QStringList{"A"});
    }

    // A cancel while the task runs leaves no output and no closing notice.
    void cancelLeavesNoOutput_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<int>("stopAt");
        for (const QString &mode : Modes) {
            const bool call = mode != "normal";
            QTest::addRow("%s: empty sheets", qPrintable(mode)) << mode << false << (call ? 20 : 33);
            QTest::addRow("%s: template copies", qPrintable(mode)) << mode << true << (call ? 60 : 33);
        }
    }

    void cancelLeavesNoOutput()
    {
        QFETCH(QString, mode);
        QFETCH(bool, withTemplate);
        QFETCH(int, stopAt);
        QString templatePath;
        if (withTemplate) {
            templatePath = m_folders.in + "/template.xlsx";
            writeTemplate(templatePath);
        }
        const QString target = m_folders.out + "/out.xlsx";
        const Outcome outcome = createSheets(mode, templatePath, {"一", "二", "三"}, target, stopAt);
        QVERIFY(outcome.progress.contains(stopAt));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An old file of the output's name stays byte for byte until the new workbook is saved whole: a save the
    // suite refuses, or a replace the folder refuses, leaves it and no other file; a cancel before the save too.
    void oldOutputStaysUntilSaved_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("refused"); // "save", "replace" or "cancel"
        for (const QString &mode : Modes) {
            QTest::addRow("%s: replace refused", qPrintable(mode)) << mode << "replace";
            QTest::addRow("%s: cancel", qPrintable(mode)) << mode << "cancel";
            if (mode != "normal")
                QTest::addRow("%s: save refused", qPrintable(mode)) << mode << "save";
        }
    }

    void oldOutputStaysUntilSaved()
    {
        QFETCH(QString, mode);
        QFETCH(QString, refused);
        const QString target = m_folders.out + "/out.xlsx";
        writeTaskTable(target, {{"旧"}});
        const QByteArray before = digest(target);
        StagedReplace staged(refused == "replace");
        if (refused == "save")
            Office::TestSeam::failNext("SaveAs");
        const Outcome outcome =
            createSheets(mode, QString(), {"一", "二", "三"}, target, refused == "cancel" ? (mode == "normal" ? 33 : 20) : -1);
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.errors.size(), refused == "cancel" ? 0 : 1);
        QCOMPARE(digest(target), before);
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
    }

    // Failures end the task with their message and leave no output: the office suite refusing a new workbook,
    // its sheets or the template, and two names that the file name makes equal.
    void stopsOnFailures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("member"); // empty: none fails
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected"); // %1 the output, %2 the template

        for (const QString &mode : Modes) {
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name);
            };
            row("two names made equal") << mode << QString() << false << QStringList{"月报{文件名}", "月报｛文件名｝"}
                                        << "创建工作表失败：\n月报2024汇总";
            if (mode == "normal")
                continue;
            row("Add") << mode << "Add" << false << QStringList{"A"} << "新建工作簿失败：\n%1";
            row("Sheets") << mode << "Sheets" << false << QStringList{"A"} << "打开工作表集合失败：\n%1";
            row("Open") << mode << "Open" << true << QStringList{"A"} << "打开工作簿失败：\n%2";
        }
    }

    void stopsOnFailures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, member);
        QFETCH(bool, withTemplate);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QString templatePath;
        if (withTemplate) {
            templatePath = m_folders.in + "/template.xlsx";
            writeTemplate(templatePath);
        }
        const QString target = m_folders.out + "/2024汇总.xlsx";
        if (!member.isEmpty())
            Office::TestSeam::failNext(member);
        const Outcome outcome = createSheets(mode, templatePath, names, target);
        QCOMPARE(outcome.errors, QStringList{QString(expected).replace("%1", target).replace("%2", templatePath)});
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestCreateSheet)
#include "tst_createsheet.moc"
