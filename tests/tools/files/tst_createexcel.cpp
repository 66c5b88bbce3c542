// Workbooks from a template and a task table as a user makes them, offscreen: the template and the task table
// written by openpyxl (xlwt for an xls template), the layout, "修改工作表名" and the mode chosen, "开始" pressed and
// the folder picked; in normal mode and on the built-in office engine in the Excel and the WPS flavour. The
// outputs are read back with openpyxl (xlrd for xls) and every xlsx goes through the package checker. The
// workers are also run directly for the cancel and the failure paths.
#include "tools/files/CreateExcel.h"
#include "tools/files/WorkerCreateExcelCom.h"
#include "tools/files/WorkerCreateExcelXlsx.h"

#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/support/farcellbook.h"
#include "tests/support/stagedreplace.h"
#include "tests/support/testmodes.h"
#include "tests/support/testsupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "workers/FileAccess.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>
#include <officetestseam.h>

#include <QAxObject>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using PageTest::toolRecord;
using SheetFixtures::digest;
using SheetFixtures::textsOf;

namespace {

// The modes this executable runs (see testmodes.h).
const QStringList Modes = TestModes::of({"normal", "Excel", "WPS"});

void modeRows()
{
    QTest::addColumn<QString>("mode");
    for (const QString &mode : Modes)
        QTest::newRow(qPrintable(mode)) << mode;
}

QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().value("v");
}

// A workbook by openpyxl from a description: {"sheets": [{"name", "state", "rows": [[...]], "cells": {"A1": v},
// "formats": {"A1": "0.00"}, "fills": ["A1"], "selection": "C5"}], "active": 0}. A value {"date": "..."} or
// {"dt": "..."} is a date or a date-time.
void writeBook(const QString &path, const QJsonObject &book)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, json, datetime, openpyxl
from openpyxl.styles import PatternFill
spec = json.loads(sys.argv[2])
def value(v):
    if isinstance(v, dict):
        if "date" in v:
            return datetime.date.fromisoformat(v["date"])
        return datetime.datetime.fromisoformat(v["dt"])
    return v
wb = openpyxl.Workbook()
wb.remove(wb.active)
for s in spec["sheets"]:
    ws = wb.create_sheet(s["name"])
    for row in s.get("rows", []):
        ws.append([value(v) for v in row])
    for ref, v in s.get("cells", {}).items():
        ws[ref] = value(v)
    for ref, f in s.get("formats", {}).items():
        ws[ref].number_format = f
    for ref in s.get("fills", []):
        ws[ref].fill = PatternFill("solid", fgColor="FFFFFF00")
    if "selection" in s:
        ws.sheet_view.selection[0].activeCell = s["selection"]
        ws.sheet_view.selection[0].sqref = s["selection"]
    if "state" in s:
        ws.sheet_state = s["state"]
active = spec.get("active", 0)
for i, ws in enumerate(wb.worksheets):
    ws.sheet_view.tabSelected = i == active
wb.active = active
wb.save(sys.argv[1])
)"),
                   {path, QString::fromUtf8(QJsonDocument(book).toJson(QJsonDocument::Compact))});
}

QJsonObject sheet(const QString &name, const QJsonObject &cells, const QJsonObject &extra = {})
{
    QJsonObject object = extra;
    object.insert("name", name);
    object.insert("cells", cells);
    return object;
}

QJsonObject bookOf(const QJsonArray &sheets, int active = 0)
{
    return QJsonObject{{"sheets", sheets}, {"active", active}};
}

// A task table: one sheet of rows, the first the titles.
QJsonObject taskOf(const QJsonArray &rows)
{
    return bookOf({QJsonObject{{"name", "任务"}, {"rows", rows}}});
}

// A workbook as openpyxl reads it: per sheet its name, state, the first selected cell and every cell that holds a
// value or a format, as "n:30" (number), "s:text", "d:2024-03-05T00:00:00" or "-" (blank), with its number format.
struct Look
{
    QString error;
    int active = -1;
    QStringList names;
    QStringList states;
    QStringList selections;
    QList<QMap<QString, QString>> cells;
    QList<QMap<QString, QString>> formats;

    QString cell(int sheet, const QString &ref) const { return cells.value(sheet).value(ref, "-"); }
    QString format(int sheet, const QString &ref) const { return formats.value(sheet).value(ref, "General"); }
};

Look lookAt(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"active": wb.index(wb.active), "sheets": []}
for ws in wb.worksheets:
    cells, formats = {}, {}
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            if isinstance(v, bool) or v is None or v == "":
                text = "-" if v is None or v == "" else "b:%s" % v
            elif isinstance(v, (int, float)):
                text = "n:%g" % v
            elif isinstance(v, (datetime.date, datetime.datetime)):
                text = "d:" + v.isoformat()
            else:
                text = "s:" + str(v)
            if text != "-":
                cells[c.coordinate] = text
            formats[c.coordinate] = c.number_format
    sel = ws.sheet_view.selection[0].activeCell if ws.sheet_view.selection else ""
    out["sheets"].append({"name": ws.title, "state": ws.sheet_state, "sel": sel or "", "cells": cells,
                          "formats": formats})
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {path});
    Look look;
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    if (!read.ok() || object.isEmpty()) {
        look.error = path + ": " + (read.errors.isEmpty() ? QStringLiteral("unreadable") : read.errors);
        return look;
    }
    look.active = object.value("active").toInt();
    for (const QJsonValue &value : object.value("sheets").toArray()) {
        const QJsonObject one = value.toObject();
        look.names << one.value("name").toString();
        look.states << one.value("state").toString();
        look.selections << one.value("sel").toString();
        QMap<QString, QString> cells;
        const QJsonObject cellObject = one.value("cells").toObject();
        for (auto it = cellObject.begin(); it != cellObject.end(); ++it)
            cells.insert(it.key(), it.value().toString());
        look.cells << cells;
        QMap<QString, QString> formats;
        const QJsonObject formatObject = one.value("formats").toObject();
        for (auto it = formatObject.begin(); it != formatObject.end(); ++it)
            formats.insert(it.key(), it.value().toString());
        look.formats << formats;
    }
    return look;
}

// Gives formula cells of the first sheet the results a calculating suite stored: "D2=0", "E2=e:#N/A" (an error),
// "F2=str:{数量}" (a text).
void storeResults(const QString &path, const QStringList &cells)
{
    TABULON_PYTHON(stored, QStringLiteral(R"py(
import sys, re, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    parts = {n: z.read(n) for n in z.namelist()}
xml = parts["xl/worksheets/sheet1.xml"].decode()
for cell in sys.argv[2:]:
    ref, result = cell.split("=", 1)
    kind, value = result.split(":", 1) if ":" in result else ("", result)
    kind = ' t="%s"' % kind if kind else ""
    xml, n = re.subn(r'<c r="%s"([^>]*)><f>(.*?)</f><v\s*/?>(</v>)?</c>' % ref,
                     lambda m: '<c r="%s"%s%s><f>%s</f><v>%s</v></c>' % (ref, m.group(1), kind, m.group(2), value), xml)
    assert n == 1, ref
parts["xl/worksheets/sheet1.xml"] = xml.encode()
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for n, b in parts.items():
        z.writestr(n, b)
)py"),
                   QStringList{path} + cells);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// What the user chooses on the page before pressing "开始".
struct Choice
{
    QString mode = "normal";
    int layout = 0; // 0 一表一组, 1 一表多组
    bool rename = false;
    QString folder; // the folder dialog's answer; empty: cancelled
};

// What a start showed: every box and dialog ("title|text"), and the log lines without their time stamps.
struct PageRun
{
    QStringList prompts;
    QStringList log;
};

QStringList unstamped(const QTextBrowser *log)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    QStringList lines;
    for (QString line : PageTest::logLines(log))
        lines << line.remove(stamp);
    return lines;
}

std::unique_ptr<CreateExcel> newPage()
{
    std::unique_ptr<CreateExcel> page(qobject_cast<CreateExcel *>(createToolPage(toolRecord(26))));
    if (page)
        page->setAttribute(Qt::WA_DeleteOnClose, false);
    return page;
}

// Sets the page up as the user would and presses "开始"; waits until the task, if one started, has ended.
void start(CreateExcel *page, const QString &templatePath, const QString &taskPath, const Choice &choice,
           PageRun &run)
{
    WorkerCom::defaultOffice = choice.mode == "normal" ? QString() : choice.mode;
    page->comboBoxMode->setCurrentText(choice.mode == "normal" ? "普通模式" : "调用模式");
    page->lineEditTemplate->setText(templatePath);
    page->lineEditTask->setText(taskPath);
    if (page->comboBoxGroup->currentIndex() != choice.layout)
        page->comboBoxGroup->setCurrentIndex(choice.layout);
    if (page->checkBoxRename->isChecked() != choice.rename)
        page->checkBoxRename->click();
    Prompt::Script script;
    script.answerPath(choice.folder);
    page->pushButtonStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonStart->text(), QStringLiteral("开始"), 60000);
    run.prompts = PageTest::promptTexts(script);
    run.log = unstamped(page->textBrowserLog);
}

void runPage(const QString &templatePath, const QString &taskPath, const Choice &choice, PageRun &run)
{
    std::unique_ptr<CreateExcel> page = newPage();
    QVERIFY(page);
    start(page.get(), templatePath, taskPath, choice, run);
}

// One task of a worker run in the test's thread, its notices recorded.
struct Outcome
{
    QStringList messages;
    QStringList logs;
    QStringList warnings;
    QStringList errors;
    QStringList finished;
    QList<int> progress;
};

// Both layouts' requests, on a worker of either class.
struct Request
{
    bool groups = false;
    QString templatePath;
    QStringList paths;
    QString folder;
    CreateExcelFill::KeyMap keyMap;
    QList<TaskVarInfo> tasks;

    template <typename TaskWorker>
    void operator()(TaskWorker &worker) const
    {
        if (groups)
            worker.slotToCreateExcel2(templatePath, paths, 0, folder, keyMap, tasks, false, 2);
        else
            worker.slotToCreateExcel(templatePath, paths, folder, tasks, false);
    }
};

// Runs `call` on a worker of the mode's class; `onLog` sees every log line as it comes (and may stop the worker).
template <typename Call>
Outcome runWorker(const QString &mode, Call call, const std::function<void(Worker &, const QString &)> &onLog = {})
{
    WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
    std::unique_ptr<Worker> worker;
    if (mode == "normal")
        worker = std::make_unique<WorkerCreateExcelXlsx>();
    else
        worker = std::make_unique<WorkerCreateExcelCom>();
    QSignalSpy messages(worker.get(), &Worker::workerMessage);
    QSignalSpy logs(worker.get(), &Worker::workerShowLog);
    QSignalSpy warnings(worker.get(), &Worker::workerWarning);
    QSignalSpy errors(worker.get(), &Worker::workerOnError);
    QSignalSpy finished(worker.get(), &Worker::workerFinished);
    QSignalSpy progress(worker.get(), &Worker::workerComplete);
    if (onLog) {
        Worker *raw = worker.get();
        QObject::connect(raw, &Worker::workerShowLog, raw, [raw, onLog](const QString &line) { onLog(*raw, line); });
    }
    if (mode == "normal")
        call(static_cast<WorkerCreateExcelXlsx &>(*worker));
    else
        call(static_cast<WorkerCreateExcelCom &>(*worker));
    Outcome outcome{textsOf(messages), textsOf(logs), textsOf(warnings), textsOf(errors), textsOf(finished), {}};
    for (const QList<QVariant> &arguments : progress)
        outcome.progress << arguments.at(0).toInt();
    return outcome;
}

TaskVarInfo taskRow(const QString &fileName, const QMap<QString, QVariant> &vars)
{
    TaskVarInfo info;
    info.fileName = fileName;
    info.vars = vars;
    return info;
}

// The payroll template of the several-groups layout: a title, then one group in row 2 and one in row 4, each with
// a number cell, mixed text, two placeholders in one cell, and placeholders without a column; a second sheet
// holding a placeholder of its own.
QJsonObject payrollTemplate(const QString &state = QString())
{
    const QJsonObject group2{{"A1", "工资条"},
                             {"A2", "{工号}"},      {"B2", "姓名：{姓名}"}, {"C2", "{工资}"},
                             {"D2", "{姓名}{部门}"}, {"E2", "{备注}"},      {"F2", "说明：{说明}"},
                             {"G2", "{部门}{附注}"}, {"A4", "{工号}"},      {"B4", "姓名：{姓名}"},
                             {"C4", "{工资}"},       {"D4", "｛姓名｝{部门}"}, {"E4", "{备注}"},
                             {"F4", "说明：{说明}"}, {"G4", "{部门}{附注}"}};
    QJsonObject extra{{"formats", QJsonObject{{"C2", "#,##0.00"}, {"C4", "#,##0.00"}}},
                      {"fills", QJsonArray{"C4"}}};
    if (!state.isEmpty())
        extra.insert("state", state);
    return bookOf({sheet("Sheet1", group2, extra), sheet("说明", {{"A1", "{姓名}"}})}, state.isEmpty() ? 0 : 1);
}

QJsonArray payrollRows(int count)
{
    const QStringList names{"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛"};
    const QStringList departments{"财务", "人事", "财务", "人事", "行政", "财务", "人事", "行政"};
    QJsonArray rows{QJsonArray{"工号", "姓名", "工资", "部门"}};
    for (int i = 0; i < count; ++i)
        rows.append(QJsonArray{1001 + i, names.at(i), 5000 + 1000 * i, departments.at(i)});
    return rows;
}

} // namespace

class TestCreateExcel : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_folders;

    QString in(const QString &name) const { return m_folders.path + "/in/" + name; }
    QString out(const QString &name = QString()) const
    {
        return m_folders.path + "/out" + (name.isEmpty() ? QString() : "/" + name);
    }

private slots:
    void init()
    {
        m_folders.next();
        QDir().mkpath(m_folders.path + "/in");
        QDir().mkpath(m_folders.path + "/out");
    }

    void cleanup()
    {
        Office::TestSeam::reset();
        FileAccess::setOverrides({});
        WorkerCom::defaultOffice.clear();
    }

    // The page opens in call mode, with its own two choices in the bottom row before the mode widgets; the
    // catalogue's tool 26 opens it.
    void pageOpensInCallMode()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("WPS"));
        std::unique_ptr<CreateExcel> page = newPage();
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(page->isCom);
        QCOMPARE(page->items, 1);
        QCOMPARE(page->comboBoxGroup->currentText(), QStringLiteral("一表一组"));
        QVERIFY(!page->checkBoxRename->isChecked());
        auto *column = qobject_cast<QVBoxLayout *>(page->layout());
        QVERIFY(column);
        auto *block = qobject_cast<QVBoxLayout *>(column->itemAt(4)->layout());
        QVERIFY(block);
        QList<QWidget *> widgets;
        for (int line = 0; line < block->count(); ++line) {
            auto *row = qobject_cast<QHBoxLayout *>(block->itemAt(line)->layout());
            QVERIFY(row);
            for (int i = 0; i < row->count(); ++i)
                widgets << row->itemAt(i)->widget();
        }
        QCOMPARE(widgets, (QList<QWidget *>{page->labelMessage, page->progressBar, nullptr, page->checkBoxRename,
                                            page->comboBoxGroup, page->checkBoxCover, page->comboBoxMode,
                                            page->pushButtonAbout, page->pushButtonStart}));
        page->comboBoxGroup->setCurrentIndex(1);
        QCOMPARE(page->items, 2);
        // The guide a choice writes to the log carries its time on each of its lines, like every log line.
        page->checkBoxRename->click();
        const QStringList log = unstamped(page->textBrowserLog);
        QVERIFY(log.contains(QStringLiteral("工资条、固定资产登记卡：选一表多组，代表一个模板文件包含多行任务数据")));
        QVERIFY(log.contains(QStringLiteral("不勾选：新文件仍使用模板文件中的工作表名")));
        QCOMPARE(PageTest::logTexts(page->textBrowserLog).filter(QStringLiteral("[no time]")), QStringList());
    }

    // 一表一组: every placeholder cell of every shown, non-empty sheet takes the row's values; a cell that is
    // exactly one placeholder keeps the value's type, text around placeholders gives text; blank sheets go in
    // normal mode and stay in call mode; hidden sheets stay untouched; the first sheet is active.
    void oneGroupFillsEveryPlaceholder_data() { modeRows(); }

    void oneGroupFillsEveryPlaceholder()
    {
        QFETCH(QString, mode);
        const bool call = mode != "normal";
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        const QJsonObject cells{{"A1", "{年龄}"},          {"A2", "年龄：{年龄}"},   {"A3", "{日期}生效"},
                                {"A4", "{时刻}开始"},       {"A5", "备注：{空}"},     {"A6", "{备注}"},
                                {"A7", "｛姓名｝"},         {"B1", "固定"},           {"B2", "{姓名}，{年龄}岁"},
                                {"B3", "{日期}"}};
        writeBook(templatePath,
                  bookOf({sheet("Sheet1", cells,
                                {{"formats", QJsonObject{{"A1", "0.00"}}}, {"selection", "C5"}}),
                          sheet("Sheet2", {}), sheet("Sheet3", {}),
                          sheet("隐藏", {{"A1", "{姓名}"}}, {{"state", "hidden"}})},
                         1));
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名", "年龄", "日期", "时刻", "空"},
                                QJsonArray{"甲", "张三", 30, json(R"({"v":{"date":"2024-03-05"}})"),
                                           json(R"({"v":{"dt":"2024-03-05T08:30:00"}})")},
                                QJsonArray{"乙", "李四", 41, json(R"({"v":{"date":"2023-12-31"}})"),
                                           json(R"({"v":{"dt":"2023-12-31T23:59:58"}})")}}));
        PageRun run;
        runPage(templatePath, task, {mode, 0, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts, (QStringList{"选择文件夹|", "提示|任务完成，导出位置：" + out()}));
        QCOMPARE(filesIn(out()), (QStringList{"乙.xlsx", "甲.xlsx"}));

        const QStringList expectedSheets =
            call ? QStringList{"Sheet1", "Sheet2", "Sheet3", "隐藏"} : QStringList{"Sheet1", "隐藏"};
        struct Row
        {
            QString name, person, age, date, time;
        };
        for (const Row &row : {Row{"甲", "张三", "30", "2024-03-05", "2024-03-05 08:30:00"},
                               Row{"乙", "李四", "41", "2023-12-31", "2023-12-31 23:59:58"}}) {
            const QString path = out(row.name + ".xlsx");
            TABULON_VERIFY_LINT(path);
            const Look look = lookAt(path);
            QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
            QCOMPARE(look.names, expectedSheets);
            QCOMPARE(look.active, 0);
            QCOMPARE(look.cell(0, "A1"), "n:" + row.age);
            QCOMPARE(look.format(0, "A1"), QStringLiteral("0.00"));
            QCOMPARE(look.cell(0, "A2"), "s:年龄：" + row.age);
            QCOMPARE(look.cell(0, "A3"), "s:" + row.date + "生效");
            QCOMPARE(look.cell(0, "A4"), "s:" + row.time + "开始");
            QCOMPARE(look.cell(0, "A5"), QStringLiteral("s:备注："));
            QCOMPARE(look.cell(0, "A6"), QStringLiteral("s:{备注}"));
            QCOMPARE(look.cell(0, "A7"), "s:" + row.person);
            QCOMPARE(look.format(0, "A7"), call ? QStringLiteral("@") : QStringLiteral("General"));
            QCOMPARE(look.cell(0, "B1"), QStringLiteral("s:固定"));
            QCOMPARE(look.cell(0, "B2"), "s:" + row.person + "，" + row.age + "岁");
            QCOMPARE(look.cell(0, "B3").left(12), "d:" + row.date);
            QCOMPARE(look.cell(expectedSheets.size() - 1, "A1"), QStringLiteral("s:{姓名}"));
            QCOMPARE(look.states.last(), QStringLiteral("hidden"));
            if (call)
                QCOMPARE(look.selections.first(), QStringLiteral("A1"));
        }
        const QString sheetLine = call ? "【甲】【Sheet1】总行数：7，总列数：2" : "【甲.xlsx】【Sheet1】总行数：7，总列数：2";
        for (const QString &line : {sheetLine, QStringLiteral("跳过空白的工作表【Sheet2】"),
                                    QStringLiteral("跳过空白的工作表【Sheet3】"),
                                    QStringLiteral("跳过隐藏的工作表【隐藏】"), "导出成功：" + out("甲.xlsx"),
                                    "导出成功：" + out("乙.xlsx"), "任务完成，导出位置：" + out()})
            QVERIFY2(run.log.contains(line), qPrintable(line + "\n--\n" + run.log.join('\n')));
    }

    // "修改工作表名": the first sheet takes the row's name, cut to 31 characters.
    void renamesTheFirstSheet_data() { modeRows(); }

    void renamesTheFirstSheet()
    {
        QFETCH(QString, mode);
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        const QString longName = QString(20, QChar(0x4E00)) + QString(20, 'b');
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "{姓名}"}}), sheet("Sheet2", {{"A1", "{姓名}"}})}));
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名"}, QJsonArray{"甲", "张三"}, QJsonArray{longName, "李四"}}));
        PageRun run;
        runPage(templatePath, task, {mode, 0, true, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        QCOMPARE(lookAt(out("甲.xlsx")).names, (QStringList{"甲", "Sheet2"}));
        QCOMPARE(lookAt(out(longName + ".xlsx")).names, (QStringList{longName.left(31), "Sheet2"}));
        const QString line = mode == "normal" ? "【甲.xlsx】【甲】总行数：1，总列数：1" : "【甲】【甲】总行数：1，总列数：1";
        QVERIFY2(run.log.contains(line), qPrintable(run.log.join('\n')));
        TABULON_VERIFY_LINT(out("甲.xlsx"));
    }

    // Output names: the cleaned 文件名 with the template's suffix; an empty name gives the sheet row's number; the
    // template and the task table are never replaced, nor an output of the same task; another file of an output's
    // name goes to the trash when the output, written whole, takes its place.
    void namesTheOutputs_data() { modeRows(); }

    void namesTheOutputs()
    {
        QFETCH(QString, mode);
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "{姓名}"}})}));
        writeBook(task, taskOf({QJsonArray{"姓名", "文件名"}, QJsonArray{"a", "张/三"}, QJsonArray{"b", "模板"},
                                QJsonArray{"c", QJsonValue()}, QJsonArray{"d", "4"}, QJsonArray{"e", "任务"},
                                QJsonArray{"f", "旧"}}));
        const QString old = PageTest::makeFile(in("旧.xlsx"), "an older file");
        QStringList trashed;
        FileAccess::Overrides overrides;
        overrides.moveToTrash = [&trashed](const QString &path) {
            trashed << path;
            return QFile::remove(path);
        };
        FileAccess::setOverrides(overrides);
        const QByteArray templateBefore = digest(templatePath);
        const QByteArray taskBefore = digest(task);

        PageRun run;
        runPage(templatePath, task, {mode, 0, false, m_folders.path + "/in"}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + m_folders.path + "/in");
        QCOMPARE(trashed, QStringList{old});
        QCOMPARE(digest(templatePath), templateBefore);
        QCOMPARE(digest(task), taskBefore);
        const QList<QPair<QString, QString>> expected{{"张 三.xlsx", "a"}, {"模板-1.xlsx", "b"}, {"4.xlsx", "c"},
                                                      {"4-1.xlsx", "d"},   {"任务-1.xlsx", "e"}, {"旧.xlsx", "f"}};
        QStringList names{"任务.xlsx", "模板.xlsx"};
        for (const auto &output : expected) {
            names << output.first;
            const Look look = lookAt(in(output.first));
            QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
            QCOMPARE(look.cell(0, "A1"), "s:" + output.second);
        }
        names.sort();
        QCOMPARE(filesIn(m_folders.path + "/in"), names);
    }

    // The template analysis of 一表多组, in the page: keys, the groups' sheet and count, and the refusals.
    void analysesTheTemplate_data()
    {
        QTest::addColumn<QJsonObject>("book");
        QTest::addColumn<QStringList>("keys");   // "key×count"
        QTest::addColumn<int>("sheetIndex");
        QTest::addColumn<QString>("box");        // a refusal; empty: the folder is asked for
        QTest::addColumn<QStringList>("logged"); // lines the log must hold

        QTest::newRow("wide braces") << bookOf({sheet("Sheet1", {{"A1", "｛姓名｝"}, {"A3", "{姓名}"}})})
                                     << QStringList{"{姓名}×2"} << 0 << QString() << QStringList{"识别到分组个数：2"};
        QTest::newRow("two placeholders, one key")
            << bookOf({sheet("Sheet1", {{"A1", "{姓名}{年龄}"}, {"B1", "x{姓名}y{年龄}z"}})})
            << QStringList{"{姓名}{年龄}×2"} << 0 << QString() << QStringList();
        QTest::newRow("brace inside") << bookOf({sheet("Sheet1", {{"A1", "{a{b}"}, {"A2", "{a{b}"}})})
                                      << QStringList{"{a{b}×2"} << 0 << QString() << QStringList();
        QTest::newRow("the first sheet holding any")
            << bookOf({sheet("空表", {}), sheet("Sheet1", {{"A1", "{x}"}, {"A2", "{x}"}}),
                       sheet("Sheet2", {{"A1", "{y}"}})})
            << QStringList{"{x}×2"} << 1 << QString()
            << QStringList{"跳过空表：空表", "在模板文件的工作表【Sheet1】识别到含大括号的单元格"};
        QTest::newRow("uneven groups")
            << bookOf({sheet("Sheet1", {{"A1", "{a}"}, {"A2", "{a}"}, {"A3", "{a}"}, {"B1", "{b}"}, {"B2", "{b}"},
                                        {"B3", "{b}"}, {"C1", "{c}"}, {"C2", "{c}"}})})
            << QStringList{"{a}×3", "{b}×3", "{c}×2"} << 0
            << "模板设计有误：\n一表多组模式下，模板表中每种含大括号的单元格个数应一致\n{c}的出现次数[2次]与{a}出现次数[3次]不同，请检查"
            << QStringList();
        QTest::newRow("no placeholder") << bookOf({sheet("Sheet1", {{"A1", "姓名"}})}) << QStringList() << -1
                                        << "在模板文件的工作表中没有识别到含大括号的单元格" << QStringList();
    }

    void analysesTheTemplate()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        QFETCH(QJsonObject, book);
        QFETCH(QStringList, keys);
        QFETCH(int, sheetIndex);
        QFETCH(QString, box);
        QFETCH(QStringList, logged);
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, book);
        writeBook(task, taskOf({QJsonArray{"姓名", "年龄"}, QJsonArray{"甲", 3}}));
        std::unique_ptr<CreateExcel> page = newPage();
        QVERIFY(page);
        PageRun run;
        start(page.get(), templatePath, task, {"normal", 1, false, QString()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts, box.isEmpty() ? QStringList{"选择文件夹|"} : QStringList{"提示|" + box});
        QStringList found;
        for (auto it = page->keyMap.cbegin(); it != page->keyMap.cend(); ++it)
            found << it.key() + "×" + QString::number(it.value().size());
        QCOMPARE(found, keys);
        QCOMPARE(page->sheetIndex, sheetIndex);
        for (const QString &line : logged)
            QVERIFY2(run.log.contains(line), qPrintable(line + "\n--\n" + run.log.join('\n')));
        QCOMPARE(PageTest::logTexts(page->textBrowserLog).filter(QStringLiteral("[no time]")), QStringList());
        QVERIFY(filesIn(out()).isEmpty());
    }

    // A template whose keys each occur once turns the page into one group per file: this start names its
    // outputs by the rows, and the next one wants the 文件名 column.
    void oneGroupFoundInSeveralGroupsLayout()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "{姓名}"}, {"B1", "{年龄}"}})}));
        writeBook(task, taskOf({QJsonArray{"姓名", "年龄"}, QJsonArray{"甲", 3}}));
        std::unique_ptr<CreateExcel> page = newPage();
        QVERIFY(page);
        PageRun run;
        start(page.get(), templatePath, task, {"normal", 1, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(page->items, 1);
        QCOMPARE(run.prompts, (QStringList{"选择文件夹|", "提示|任务完成，导出位置：" + out()}));
        QCOMPARE(filesIn(out()), QStringList{"2.xlsx"});
        QCOMPARE(lookAt(out("2.xlsx")).cell(0, "A1"), QStringLiteral("s:甲"));

        start(page.get(), templatePath, task, {"normal", 1, false, out()}, run);
        QCOMPARE(run.prompts, QStringList{"提示|任务信息表缺少“文件名”列，批量创建时需要指定每一行生成的文件名，请新增一列“文件名”列"});
    }

    // 一表多组: each output takes `items` consecutive rows, group g from its g-th row; a short last output has its
    // missing groups emptied; other sheets keep the template's contents.
    void severalGroupsPerWorkbook_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("rename");
        QTest::newRow("normal") << "normal" << false;
        QTest::newRow("normal, renamed") << "normal" << true;
        QTest::newRow("Excel, renamed") << "Excel" << true;
        QTest::newRow("WPS") << "WPS" << false;
    }

    void severalGroupsPerWorkbook()
    {
        QFETCH(QString, mode);
        TABULON_RUN_IN_MODE(mode);
        QFETCH(bool, rename);
        const bool call = mode != "normal";
        const QString templatePath = in("工资条.XLSX");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, payrollTemplate());
        writeBook(task, taskOf(payrollRows(5)));
        PageRun run;
        runPage(templatePath, task, {mode, 1, rename, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts, (QStringList{"选择文件夹|", "提示|任务完成，导出位置：" + out()}));
        QCOMPARE(filesIn(out()), (QStringList{"工资条-1.xlsx", "工资条-2.xlsx", "工资条-3.xlsx"}));

        struct Group
        {
            QString number, name, pay, department;
        };
        const QList<Group> rows{{"1001", "甲", "5000", "财务"}, {"1002", "乙", "6000", "人事"},
                                {"1003", "丙", "7000", "财务"}, {"1004", "丁", "8000", "人事"},
                                {"1005", "戊", "9000", "行政"}};
        for (int k = 0; k < 3; ++k) {
            const QString name = QStringLiteral("工资条-%1").arg(k + 1);
            TABULON_VERIFY_LINT(out(name + ".xlsx"));
            const Look look = lookAt(out(name + ".xlsx"));
            QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
            QCOMPARE(look.names, (QStringList{rename ? name : "Sheet1", "说明"}));
            QCOMPARE(look.cell(0, "A1"), QStringLiteral("s:工资条"));
            QCOMPARE(look.cell(1, "A1"), QStringLiteral("s:{姓名}"));
            QCOMPARE(look.active, 0);
            for (int g = 0; g < 2; ++g) {
                const QString r = QString::number(2 + 2 * g);
                const int t = 2 * k + g;
                if (t >= rows.size()) {
                    for (const QString column : {"A", "B", "C", "D", "E", "F", "G"})
                        QCOMPARE(look.cell(0, column + r), QStringLiteral("-"));
                    QCOMPARE(look.format(0, "C" + r), call ? QStringLiteral("@") : QStringLiteral("#,##0.00"));
                    continue;
                }
                const Group &row = rows.at(t);
                QCOMPARE(look.cell(0, "A" + r), "n:" + row.number);
                QCOMPARE(look.cell(0, "B" + r), "s:姓名：" + row.name);
                QCOMPARE(look.cell(0, "C" + r), "n:" + row.pay);
                QCOMPARE(look.format(0, "C" + r), QStringLiteral("#,##0.00"));
                QCOMPARE(look.cell(0, "D" + r), "s:" + row.name + row.department);
                QCOMPARE(look.cell(0, "E" + r), QStringLiteral("-"));
                QCOMPARE(look.cell(0, "F" + r), QStringLiteral("s:说明："));
                QCOMPARE(look.cell(0, "G" + r), "s:" + row.department + "{附注}");
            }
        }
        const QString line = QStringLiteral("【工资条-1.xlsx】【%1】总行数：4，总列数：7").arg(rename ? "工资条-1" : "Sheet1");
        for (const QString &expected : {line, "导出成功：" + out("工资条-3.xlsx")})
            QVERIFY2(run.log.contains(expected), qPrintable(expected + "\n--\n" + run.log.join('\n')));
    }

    // A hidden template sheet: every output is skipped and stays an unfilled copy; the task still ends.
    void hiddenTemplateSheetIsSkipped_data() { modeRows(); }

    void hiddenTemplateSheetIsSkipped()
    {
        QFETCH(QString, mode);
        const QString templatePath = in("工资条.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, payrollTemplate("hidden"));
        writeBook(task, taskOf(payrollRows(3)));
        PageRun run;
        runPage(templatePath, task, {mode, 1, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        QCOMPARE(run.log.count("跳过隐藏的工作表【Sheet1】"), 2);
        for (const QString name : {"工资条-1.xlsx", "工资条-2.xlsx"}) {
            QCOMPARE(digest(out(name)), digest(templatePath));
        }
    }

    // A cancel leaves the current output unplaced, then removes every output of the task without a closing notice;
    // the template is left as it was. Normal mode sends no status text in the several-groups layout.
    void cancelRemovesTheOutputs_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("groups");
        for (const QString &mode : Modes) {
            QTest::addRow("%s, one group", qPrintable(mode)) << mode << false;
            QTest::addRow("%s, several groups", qPrintable(mode)) << mode << true;
        }
    }

    void cancelRemovesTheOutputs()
    {
        QFETCH(QString, mode);
        QFETCH(bool, groups);
        const bool call = mode != "normal";
        const QString templatePath = in("工资条.xlsx");
        writeBook(templatePath, payrollTemplate());
        const QByteArray before = digest(templatePath);
        CreateExcelFill::KeyMap keyMap;
        for (const QString column : {"A", "B", "C", "D", "E", "F", "G"}) {
            const QString key = column == "A" ? "{工号}" : column == "B" ? "{姓名}" : column == "C" ? "{工资}"
                              : column == "D" ? "{姓名}{部门}" : column == "E" ? "{备注}" : column == "F" ? "{说明}"
                                                                                                         : "{部门}{附注}";
            keyMap.insert(key, {Xlsx::CellReference(column + "2"), Xlsx::CellReference(column + "4")});
        }
        QList<TaskVarInfo> tasks;
        QStringList paths;
        const int outputs = groups ? 4 : 5;
        for (int i = 0; i < (groups ? 8 : 5); ++i)
            tasks << taskRow(QString::number(i), {{"{工号}", 1000 + i}, {"{姓名}", "某"}});
        for (int i = 0; i < outputs; ++i)
            paths << out(QStringLiteral("%1.xlsx").arg(i + 1));
        const int stopAt = groups ? 2 : 3;
        const QString stopFile = QStringLiteral("%1.xlsx").arg(stopAt);
        const auto stopOnSheetLine = [&](Worker &worker, const QString &line) {
            if (line.startsWith("【" + (call && !groups ? QString::number(stopAt - 1) : stopFile) + "】"))
                worker.stop();
        };
        const Outcome outcome =
            runWorker(mode, Request{groups, templatePath, paths, out(), keyMap, tasks}, stopOnSheetLine);
        QVERIFY2(outcome.logs.contains("导出成功：" + paths.at(stopAt - 2) + "\n"), qPrintable(outcome.logs.join('\n')));
        QVERIFY(!outcome.logs.contains("导出成功：" + out(stopFile) + "\n"));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(filesIn(out()), QStringList());
        QCOMPARE(digest(templatePath), before);
        const QStringList status = !groups ? QStringList{call ? "启动办公软件" : "批量创建"}
                                 : call   ? QStringList{"批量创建"}
                                          : QStringList();
        QCOMPARE(outcome.messages, status);
        QCOMPARE(outcome.progress, groups ? (QList<int>{25}) : (QList<int>{20, 40}));
    }

    // An old file of the output's name stays byte for byte until the filled workbook takes its place, and for good
    // when that place is refused or the task is cancelled; no working copy is left beside it.
    void oldOutputStaysUnlessDone_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("outcome"); // done, refused (the finished file refused its place), cancelled
        for (const QString &mode : Modes) {
            for (const char *outcome : {"done", "refused", "cancelled"})
                QTest::addRow("%s, %s", qPrintable(mode), outcome) << mode << QString::fromLatin1(outcome);
        }
    }

    void oldOutputStaysUnlessDone()
    {
        QFETCH(QString, mode);
        QFETCH(QString, outcome);
        const QString templatePath = in("模板.xlsx");
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "{姓名}"}})}));
        const QString target = out("乙.xlsx");
        PageTest::makeFile(target, "old");
        StagedReplace staged(outcome == "refused");
        std::function<void(Worker &, const QString &)> onLog;
        if (outcome == "cancelled")
            onLog = [](Worker &worker, const QString &line) {
                if (line.startsWith("【"))
                    worker.stop();
            };
        const Outcome result = runWorker(
            mode, Request{false, templatePath, {target}, out(), {}, {taskRow("乙", {{"{姓名}", "张三"}})}}, onLog);
        QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{"乙.xlsx"});
        if (outcome == "done") {
            QCOMPARE(result.errors, QStringList());
            QCOMPARE(lookAt(target).cell(0, "A1"), QStringLiteral("s:张三"));
            TABULON_VERIFY_LINT(target);
            QCOMPARE(staged.trashed, QStringList{"乙.xlsx"});
            return;
        }
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
        QCOMPARE(staged.trashed, QStringList());
        QCOMPARE(result.errors.size(), outcome == "refused" ? 1 : 0);
    }

    // Failures end the task with their message and no closing notice; earlier outputs stay.
    void failuresEndTheTask_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("failure"); // "copy", "save" or the engine member that fails
        QTest::addColumn<QString>("expected"); // %1 the output's path, %2 its file name, %3 the row's name

        for (const QString &mode : Modes) {
            for (const bool groups : {false, true}) {
                const auto row = [&](const char *name) -> QTestData & {
                    return QTest::addRow("%s, %s, %s", qPrintable(mode), groups ? "groups" : "one group", name);
                };
                const QString name = groups ? "%2" : "%3";
                row("copy into a missing folder") << mode << groups << "copy" << "拷贝文件失败：\n%1\n";
                if (mode == "normal") {
                    row("save") << mode << groups << "save" << (groups ? "保存失败：\n%1" : "保存失败：\n%2");
                    continue;
                }
                row("Open") << mode << groups << "Open" << "打开工作簿失败：\n" + name;
                row("Item") << mode << groups << "Item" << "打开工作表失败：\n" + name;
                row("Save") << mode << groups << "Save" << "保存失败：\n" + name;
            }
        }
    }

    void failuresEndTheTask()
    {
        QFETCH(QString, mode);
        QFETCH(bool, groups);
        QFETCH(QString, failure);
        QFETCH(QString, expected);
        const QString templatePath = in("工资条.xlsx");
        writeBook(templatePath, payrollTemplate());
        CreateExcelFill::KeyMap keyMap{{"{工号}", {Xlsx::CellReference("A2"), Xlsx::CellReference("A4")}}};
        const QList<TaskVarInfo> tasks{taskRow("甲", {{"{工号}", 1}}), taskRow("乙", {{"{工号}", 2}}),
                                       taskRow("丙", {{"{工号}", 3}}), taskRow("丁", {{"{工号}", 4}})};
        QStringList paths = groups ? QStringList{out("工资条-1.xlsx"), out("工资条-2.xlsx")}
                                   : QStringList{out("甲.xlsx"), out("乙.xlsx"), out("丙.xlsx"), out("丁.xlsx")};
        // The second output fails; the first is written.
        if (failure == "copy")
            paths[1] = out("无此文件夹/") + QFileInfo(paths.at(1)).fileName();
        const QString failing = paths.at(1);
        std::function<void(Worker &, const QString &)> onLog;
        if (failure == "save") {
            // The output's working copy beside it turns into a folder once it is open: the save cannot write it.
            onLog = [failing](Worker &, const QString &line) {
                if (!line.startsWith("【" + QFileInfo(failing).fileName()))
                    return;
                const QFileInfo target(failing);
                for (const QString &name : QDir(target.path()).entryList({".~" + target.completeBaseName() + ".*"},
                                                                          QDir::Files | QDir::Hidden)) {
                    QFile::remove(target.path() + "/" + name);
                    QDir().mkpath(target.path() + "/" + name);
                }
            };
        } else {
            // Past the first output's uses: one "Open" (after the template's) and one "Save"; "Item" for each sheet, for the last cell
            // of its used range and for the first sheet at the end (one-group: two sheets), or for the template
            // sheet, its last cell and the first sheet.
            // The template is opened once first, to see that it opens at all.
            Office::TestSeam::failNext(failure, failure == "Open" ? 2 : failure != "Item" ? 1 : groups ? 3 : 5);
        }
        const Outcome outcome =
            runWorker(mode, Request{groups, templatePath, paths, out(), keyMap, tasks}, onLog);
        const QString text = QString(expected)
                                 .replace("%1", failing)
                                 .replace("%2", QFileInfo(failing).fileName())
                                 .replace("%3", tasks.at(1).fileName);
        QCOMPARE(outcome.errors.size(), 1);
        if (failure == "copy")
            QVERIFY2(outcome.errors.first().startsWith(text) && outcome.errors.first().size() > text.size(),
                     qPrintable(outcome.errors.first()));
        else
            QCOMPARE(outcome.errors.first(), text);
        QCOMPARE(outcome.finished, QStringList());
        QVERIFY(outcome.logs.contains("导出成功：" + paths.first() + "\n"));
        QVERIFY(!outcome.logs.contains("导出成功：" + failing + "\n"));
        QCOMPARE(lookAt(paths.first()).cell(0, "A2"), QStringLiteral("n:1"));
    }

    // A template whose sheet has a formatted empty cell far from its 2,000 rows, and a task table whose data rows
    // are followed by rows holding only borders: in both modes and both layouts the outputs are made from the rows
    // holding values only, the placeholders are filled and the far cell keeps its fill, within the address-space
    // cap.
    void boundedByTheData_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("far");
        for (const char *mode : {"normal", "Excel"})
            for (const int layout : {0, 1})
                for (const char *far : {"XFD1", "XFD1048576", "A1048576"})
                    QTest::addRow("%s, layout %d, %s", mode, layout, far) << mode << layout << far;
    }

    void boundedByTheData()
    {
        QFETCH(QString, mode);
        TABULON_RUN_IN_MODE(mode);
        QFETCH(int, layout);
        QFETCH(QString, far);
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        QVERIFY(FarCellBook::write(templatePath, far));
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名"}, QJsonArray{"甲", "张三"}, QJsonArray{"乙", "李四"}}));
        TABULON_PYTHON(marked, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Border, Side
wb = openpyxl.load_workbook(sys.argv[1])
wb.active["H2"] = "{姓名}"
wb.active["H3"] = "{姓名}"
wb.save(sys.argv[1])
wb = openpyxl.load_workbook(sys.argv[2])
side = Side(style="thin")
for row in wb.active["A4:B33"]:
    for c in row:
        c.border = Border(left=side, right=side, top=side, bottom=side)
wb.save(sys.argv[2])
)"),
                       {templatePath, task});
        FarCellBook::limitMemory();
        PageRun run;
        runPage(templatePath, task, {mode, layout, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        const QStringList outputs = layout == 0 ? QStringList{"乙.xlsx", "甲.xlsx"} : QStringList{"模板-1.xlsx"};
        QCOMPARE(filesIn(out()), outputs);
        for (const QString &name : outputs) {
            TABULON_VERIFY_LINT(out(name));
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws["H2"].value, ws["H3"].value, ws[sys.argv[2]].fill.fgColor.rgb, ws.cell(2001, 2).value)
)"),
                           {out(name), far});
            const QString second = layout == 0 ? (name == "甲.xlsx" ? "张三" : "李四") : "李四";
            const QString first = layout == 0 ? second : "张三";
            QCOMPARE(read.output.trimmed(), QStringLiteral("%1 %2 00FFFF00 员工2000").arg(first, second));
        }
    }

    // In call mode a template of 2,000 rows by 20 columns is read in a few block reads, not cell by cell, and only
    // the placeholder cells are written; the numbers, texts and the placeholders' results are those of the cell
    // walk.
    void callModeReadsTheTemplateInBlocks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("groups");
        for (const char *mode : {"Excel", "WPS"})
            for (const bool groups : {false, true})
                QTest::addRow("%s, %s", mode, groups ? "groups" : "one group") << mode << groups;
    }

    void callModeReadsTheTemplateInBlocks()
    {
        QFETCH(QString, mode);
        TABULON_RUN_IN_MODE(mode);
        QFETCH(bool, groups);
        const QString templatePath = in("大模板.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for r in range(1, 2001):
    ws.append([r * 100 + c if c % 2 else "t%d-%d" % (r, c) for c in range(1, 21)])
ws["A2"] = "{姓名}"
ws["K1000"] = "工号：{工号}"
ws["T2000"] = "{姓名}"
wb.save(sys.argv[1])
)"),
                       {templatePath});
        const CreateExcelFill::KeyMap keyMap{{"{姓名}", {Xlsx::CellReference("A2"), Xlsx::CellReference("T2000")}}};
        const QList<TaskVarInfo> tasks{taskRow("甲", {{"{姓名}", "张三"}, {"{工号}", 7}}),
                                       taskRow("乙", {{"{姓名}", "李四"}, {"{工号}", 8}})};
        const QStringList paths = groups ? QStringList{out("大模板-1.xlsx")} : QStringList{out("甲.xlsx"), out("乙.xlsx")};
        Office::TestSeam::startTrace();
        const Outcome outcome = runWorker(mode, Request{groups, templatePath, paths, out(), keyMap, tasks});
        const QStringList trace = Office::TestSeam::takeTrace();
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        int cellUses = 0;
        for (const QString &use : trace)
            cellUses += use.contains(".Cells(") || use.contains(".Range(") ? 1 : 0;
        // A walk of the cells would take 40,000 per output.
        QVERIFY2(cellUses < 40 * paths.size(), qPrintable(QString::number(cellUses)));
        for (int i = 0; i < paths.size(); ++i) {
            TABULON_VERIFY_LINT(paths.at(i));
            const Look look = lookAt(paths.at(i));
            QVERIFY2(look.error.isEmpty(), qPrintable(look.error));
            QCOMPARE(look.cell(0, "A2"), groups ? QStringLiteral("s:张三") : "s:" + tasks.at(i).vars.value("{姓名}").toString());
            QCOMPARE(look.cell(0, "T2000"), groups ? QStringLiteral("s:李四") : "s:" + tasks.at(i).vars.value("{姓名}").toString());
            QCOMPARE(look.cell(0, "K1000"), groups ? QStringLiteral("s:工号：{工号}") : QStringLiteral("s:工号：%1").arg(7 + i));
            QCOMPARE(look.cell(0, "A1"), QStringLiteral("n:101"));
            QCOMPARE(look.cell(0, "B1"), QStringLiteral("s:t1-2"));
            QCOMPARE(look.cell(0, "S2000"), QStringLiteral("n:200019"));
            QCOMPARE(look.cell(0, "T1999"), QStringLiteral("s:t1999-20"));
        }
    }

    // The chart sheets of a template (one after the sheet of placeholders in an xlsx; an xls whose first tab is
    // one, the placeholder on its fourth sheet, which only call mode takes) are passed by the reading of the
    // template for groups and kept in every output.
    void chartSheetIsKept_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("layout");
        for (const char *format : {"xlsx", "xls"})
            for (const char *mode : {"normal", "Excel"})
                for (const int layout : {0, 1})
                    if (QByteArray(format) == "xlsx" || QByteArray(mode) != "normal")
                        QTest::addRow("%s, %s, layout %d", format, mode, layout) << format << mode << layout;
    }

    void chartSheetIsKept()
    {
        QFETCH(QString, format);
        QFETCH(QString, mode);
        QFETCH(int, layout);
        TABULON_RUN_IN_MODE(mode);
        QString templatePath = in("图表.xlsx");
        const QString task = in("任务.xlsx");
        if (format == "xls") {
            QVERIFY(TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {in(QString()), "--plain={姓名}"}).ok());
            templatePath = in("chartsheets.xls");
        } else {
            TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数据"
ws.append(["姓名", "{姓名}"])
ws.append(["a", 1])
ws.append(["b", 2])
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=2, max_row=3))
wb.create_chartsheet("图表").add_chart(chart)
wb.save(sys.argv[1])
)"),
                           {templatePath});
        }
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名"}, QJsonArray{"甲", "张三"}}));
        PageRun run;
        runPage(templatePath, task, {mode, layout, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        const QString output = out(mode == "normal" || format == "xlsx" ? "甲.xlsx" : "甲.xls");
        if (format == "xlsx") {
            if (mode == "normal")
                QVERIFY(run.log.contains("图表工作表【图表】保持不变"));
            TABULON_VERIFY_LINT(output);
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames, wb["数据"]["B1"].value, len(wb["图表"]._charts))
)"),
                           {output});
            QCOMPARE(read.output.trimmed(), QStringLiteral("['数据', '图表'] 张三 1"));
            return;
        }
        SheetDoc filled(output);
        QStringList sheets;
        for (int i = 0; i < filled.sheetCount(); ++i)
            sheets << filled.sheetName(i) + (filled.isChartSheet(i) ? "*" : "");
        QCOMPARE(sheets, (QStringList{"趋势*", "Data", "柱形图*", "Plain", "饼图*", "面积*"}));
        QVERIFY(filled.openSheet(QStringLiteral("Plain")));
        QCOMPARE(filled.readText(1, 1), QStringLiteral("张三"));
    }

    // Normal mode: formulas of the template that read placeholder cells store the results of the filled values,
    // so a reader that does not calculate shows the right numbers, whether the template stored none (openpyxl) or
    // the stale ones its placeholders gave when it was saved. A formula whose result shows a placeholder's text
    // stays a formula.
    void formulasStoreTheFilledResults_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::newRow("without results") << false;
        QTest::newRow("stale results") << true;
    }

    void formulasStoreTheFilledResults()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        QFETCH(bool, stale);
        const QString templatePath = in("公式.xlsx");
        const QString task = in("任务.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"py(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "单"
ws.append(["编号", "数量", "单价", "合计", "姓名", "数量文本", "", "代码", "名"])
ws.append(["{编号}", "{数量}", "{单价}", "=SUM(B2:C2)*2", "=VLOOKUP(A2,H2:I3,2,FALSE)", '=TEXT(B2,"0.00")'])
ws["H2"], ws["I2"], ws["H3"], ws["I3"] = "00123", "甲", "00456", "乙"
wb.save(sys.argv[1])
)py"),
                       {templatePath});
        // What a calculating suite stored over the placeholders' texts.
        if (stale)
            storeResults(templatePath, {"D2=0", "E2=e:#N/A", "F2=str:{数量}"});
        writeBook(task, taskOf({QJsonArray{"文件名", "编号", "数量", "单价"}, QJsonArray{"甲", "00123", 3, 2.5},
                                QJsonArray{"乙", "00456", 4, 10}}));
        PageRun run;
        runPage(templatePath, task, {"normal", 0, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        const QStringList expected{"甲 00123 3 2.5 11 甲 3.00", "乙 00456 4 10 28 乙 4.00"};
        for (const QString &line : expected) {
            const QString path = out(line.section(' ', 0, 0) + ".xlsx");
            TABULON_VERIFY_LINT(path);
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["单"]
print(sys.argv[2], *[ws[ref].value for ref in ("A2", "B2", "C2", "D2", "E2", "F2")])
print(openpyxl.load_workbook(sys.argv[1])["单"]["F2"].value)
)"),
                           {path, line.section(' ', 0, 0)});
            QCOMPARE(read.output.trimmed(), line + "\n=TEXT(B2,\"0.00\")");
        }
    }

    // Normal mode, several groups per workbook: each group's formula stores the result of its filled values, and
    // that of a group left empty the result over its emptied cells.
    void groupFormulasStoreTheFilledResults()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        const QString templatePath = in("单据.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "数量"}, {"B1", "单价"}, {"C1", "金额"},
                                                         {"A2", "{数量}"}, {"B2", "{单价}"}, {"C2", "=A2*B2+1"},
                                                         {"A4", "{数量}"}, {"B4", "{单价}"}, {"C4", "=A4*B4+1"}})}));
        storeResults(templatePath, {"C2=0", "C4=0"});
        writeBook(task, taskOf({QJsonArray{"数量", "单价"}, QJsonArray{3, 2.5}, QJsonArray{4, 10}, QJsonArray{5, 1}}));
        PageRun run;
        runPage(templatePath, task, {"normal", 1, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        for (const QString &line : {QStringLiteral("单据-1 8.5 41"), QStringLiteral("单据-2 6 1")}) {
            const QString path = out(line.section(' ', 0, 0) + ".xlsx");
            TABULON_VERIFY_LINT(path);
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print(sys.argv[2], ws["C2"].value, ws["C4"].value)
)"),
                           {path, line.section(' ', 0, 0)});
            QCOMPARE(read.output.trimmed(), line);
        }
    }

    // A formula whose stored result shows a placeholder's text stays the template's formula in every mode and
    // layout, and is no group of its own: the placeholders beside it are filled.
    void formulaShowingAPlaceholderStaysAFormula_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("shared");
        for (const QString &mode : Modes)
            for (const int layout : {0, 1})
                QTest::addRow("%s, %s", qPrintable(mode), layout ? "groups" : "one group") << mode << layout << false;
        // The two formulas as one shared formula, as the suites save a filled-down column.
        for (const QString &mode : Modes)
            QTest::addRow("%s, one group, shared", qPrintable(mode)) << mode << 0 << true;
    }

    void formulaShowingAPlaceholderStaysAFormula()
    {
        QFETCH(QString, mode);
        QFETCH(int, layout);
        QFETCH(bool, shared);
        const QString templatePath = in("单据.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "数量"}, {"B1", "数量文本"},
                                                         {"A2", "{数量}"}, {"B2", "=TEXT(A2,\"0.00\")"},
                                                         {"A4", "{数量}"}, {"B4", "=TEXT(A4,\"0.00\")"}})}));
        storeResults(templatePath, {"B2=str:{数量}", "B4=str:{数量}"});
        if (shared) {
            TABULON_PYTHON(sharing, QStringLiteral(R"py(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    parts = {n: z.read(n) for n in z.namelist()}
xml = parts["xl/worksheets/sheet1.xml"].decode()
for old, new in (('<f>TEXT(A2,"0.00")</f>', '<f t="shared" ref="B2:B4" si="0">TEXT(A2,"0.00")</f>'),
                 ('<f>TEXT(A4,"0.00")</f>', '<f t="shared" si="0"/>')):
    assert xml.count(old) == 1, old
    xml = xml.replace(old, new)
parts["xl/worksheets/sheet1.xml"] = xml.encode()
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for n, b in parts.items():
        z.writestr(n, b)
)py"),
                           {templatePath});
        }
        writeBook(task, layout ? taskOf({QJsonArray{"数量"}, QJsonArray{3}, QJsonArray{4}, QJsonArray{5}})
                               : taskOf({QJsonArray{"文件名", "数量"}, QJsonArray{"甲", 3}, QJsonArray{"乙", 4}}));
        PageRun run;
        runPage(templatePath, task, {mode, layout, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        // Each output: its name, then A2, B2, A4, B4 as openpyxl reads them.
        const QStringList expected = layout
            ? QStringList{"单据-1|3|=TEXT(A2,\"0.00\")|4|=TEXT(A4,\"0.00\")", "单据-2|5|=TEXT(A2,\"0.00\")|None|=TEXT(A4,\"0.00\")"}
            : QStringList{"甲|3|=TEXT(A2,\"0.00\")|3|=TEXT(A4,\"0.00\")", "乙|4|=TEXT(A2,\"0.00\")|4|=TEXT(A4,\"0.00\")"};
        QStringList names{expected.at(0).section('|', 0, 0) + ".xlsx", expected.at(1).section('|', 0, 0) + ".xlsx"};
        names.sort();
        QCOMPARE(filesIn(out()), names);
        for (const QString &line : expected) {
            const QString path = out(line.section('|', 0, 0) + ".xlsx");
            TABULON_VERIFY_LINT(path);
            TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print("|".join([sys.argv[2]] + [str(ws[ref].value or None) for ref in ("A2", "B2", "A4", "B4")]))
)"),
                           {path, line.section('|', 0, 0)});
            QCOMPARE(read.output.trimmed(), line);
        }
    }

    // A template the office cannot open is named in call mode before any output is copied: no output's name in
    // the message, nothing left in the folder.
    void damagedTemplateInCallMode_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("one group") << 0;
        QTest::newRow("groups") << 1;
    }

    void damagedTemplateInCallMode()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("Excel"));
        QFETCH(int, layout);
        const QString templatePath = in("入职表.xlsx");
        const QString task = in("任务.xlsx");
        writeBook(templatePath, bookOf({sheet("Sheet1", {{"A1", "{姓名}"}, {"A2", "{姓名}"}})}));
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名"}, QJsonArray{"张伟-入职表", "张伟"}}));
        const CreateExcelFill::KeyMap keyMap{{"{姓名}", {Xlsx::CellReference("A1"), Xlsx::CellReference("A2")}}};
        const QList<TaskVarInfo> tasks{taskRow("张伟-入职表", {{"{姓名}", "张伟"}})};
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not a whole package");
        file.close();
        const QStringList paths{out(layout == 0 ? "张伟-入职表.xlsx" : "入职表-1.xlsx")};
        const Outcome outcome = runWorker("Excel", Request{layout == 1, templatePath, paths, out(), keyMap, tasks});
        QCOMPARE(outcome.errors.size(), 1);
        QVERIFY2(outcome.errors.first().startsWith("打开模板文件失败：\n入职表.xlsx"), qPrintable(outcome.errors.first()));
        QVERIFY(!outcome.errors.first().contains("张伟"));
        QCOMPARE(filesIn(out()), QStringList());
    }

    // An xls template in call mode gives xls outputs in both layouts: placeholders filled, the template's formulas
    // kept as formulas (a formula showing a placeholder's text neither overwritten nor counted as a group), their
    // results worked out from the filled cells; normal mode refuses it before starting.
    void xlsTemplate_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("layout");
        for (const QString &mode : Modes) {
            QTest::newRow(qPrintable(mode + "-一表一组")) << mode << 0;
            QTest::newRow(qPrintable(mode + "-一表多组")) << mode << 1;
        }
    }

    void xlsTemplate()
    {
        QFETCH(QString, mode);
        QFETCH(int, layout);
        const QString templatePath = in("模板.xls");
        const QString task = in("任务.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
book = xlwt.Workbook()
sh = book.add_sheet("Sheet1")
sh.write(0, 0, "{姓名}")
sh.write(0, 1, xlwt.Formula("A1"))
sh.write(0, 2, xlwt.Formula('"{"&"姓名}"'))
sh.write(1, 0, "年龄：{年龄}")
sh.write(2, 0, "{姓名}")
sh.write(2, 1, xlwt.Formula("A3"))
sh.write(3, 0, "年龄：{年龄}")
sh.write(4, 0, 21)
sh.write(4, 1, xlwt.Formula("A5*2"))
book.save(sys.argv[1])
)"),
                       {templatePath});
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名", "年龄"}, QJsonArray{"甲", "张三", 30},
                                QJsonArray{"乙", "李四", 40}}));
        PageRun run;
        runPage(templatePath, task, {mode, layout, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        if (mode == "normal") {
            QCOMPARE(run.prompts, QStringList{"提示|普通模式下只支持xlsx文件，请将模板表格另存为xlsx类型文件"});
            QVERIFY(filesIn(out()).isEmpty());
            return;
        }
        QCOMPARE(run.prompts.last(), "提示|任务完成，导出位置：" + out());
        // One workbook a task row, or the two rows as the template's two groups.
        const QStringList files = layout == 0 ? QStringList{"乙.xls", "甲.xls"} : QStringList{"模板-1.xls"};
        QCOMPARE(filesIn(out()), files);
        const QString second = layout == 0 ? "张三" : "李四";
        const QString secondAge = layout == 0 ? "30" : "40";
        const QString first = out(files.last());
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print("|".join(str(sh.cell_value(r, 0)) for r in range(5)))
)"),
                       {first});
        QCOMPARE(read.output.trimmed(), "张三|年龄：30|" + second + "|年龄：" + secondAge + "|21.0");
        // "sheet row column type value formula", as xlrd decodes the FORMULA records.
        const TestSupport::ProcessResult formulas =
            TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {first});
        QVERIFY2(formulas.ok(), qPrintable(formulas.errors));
        QCOMPARE(formulas.output.trimmed().split('\n'),
                 (QStringList{"0 0 1 1 '张三' A1", "0 0 2 1 '{姓名}' \"{\"&\"姓名}\"",
                              "0 2 1 1 '" + second + "' A3", "0 4 1 2 42.0 A5*2.0"}));
    }

    // An xls workbook under an xlsx name opens but cannot be written as the output: the task ends with the error
    // and leaves no unfilled copy of the template behind as if it were an output.
    void xlsUnderXlsxNameLeavesNoCopy()
    {
        TABULON_RUN_IN_MODE(QStringLiteral("normal"));
        const QString templatePath = in("模板.xlsx");
        const QString task = in("任务.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
book = xlwt.Workbook()
book.add_sheet("Sheet1").write(0, 0, "{姓名}")
with open(sys.argv[1], "wb") as f:
    book.save(f)
)"),
                       {templatePath});
        writeBook(task, taskOf({QJsonArray{"文件名", "姓名"}, QJsonArray{"甲", "张三"}}));
        PageRun run;
        runPage(templatePath, task, {QStringLiteral("normal"), 0, false, out()}, run);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!run.prompts.isEmpty() && !run.prompts.last().contains(QStringLiteral("任务完成")),
                 qPrintable(run.prompts.join('\n')));
        QCOMPARE(filesIn(out()), QStringList());
    }
};

QTEST_MAIN(TestCreateExcel)
#include "tst_createexcel.moc"
