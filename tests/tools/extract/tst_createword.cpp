// Word documents from a template and a task table: the page driven as a user would (template and task table
// chosen, "开始", the folder chosen) under "Word.Application" and under WPS, the documents read back by
// python3-docx; the worker's progress, cancel and failure paths; the page's refusals and help.
#include "evaluatorready.h"
#include "tools/extract/CreateWord.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/support/stagedreplace.h"
#include "tests/support/testsupport.h"
#include "tests/tools/extract/WordFixtures.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {

// A template: `cells` are the first table's cells, one row each; with `large`, a second table of 30 x 70 cells
// each "{姓名}"; "{姓名}" also in a paragraph outside the tables.
void writeTemplate(const QString &path, const QStringList &cells, bool large = false)
{
    QString list;
    for (const QString &cell : cells)
        list += QStringLiteral("%1,").arg(QString::fromLatin1(cell.toUtf8().toPercentEncoding()).prepend('"').append('"'));
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, docx, urllib.parse
cells = [urllib.parse.unquote(c) for c in [%1]]
d = docx.Document()
d.add_paragraph("标题 {姓名}")
if cells:
    t = d.add_table(rows=len(cells), cols=1)
    for i, c in enumerate(cells):
        t.cell(i, 0).text = c
if sys.argv[2] == "1":
    t = d.add_table(rows=30, cols=70)
    for c in t._cells:
        c.text = "{姓名}"
d.add_paragraph("结尾")
d.save(sys.argv[1])
)PY").arg(list),
                   {path, large ? "1" : "0"});
}

// A task table: 文件名, 姓名, 年龄, 日期 (a date), one row per name.
void writeTask(const QString &path, const QStringList &names, bool withFileName = true)
{
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append((["文件名"] if sys.argv[3] == "1" else []) + ["姓名", "年龄", "日期"])
for i, name in enumerate(sys.argv[2].split("|")):
    ws.append(([name] if sys.argv[3] == "1" else []) + ["张三%d" % i, 30 + i, datetime.datetime(2024, 5, 1 + i)])
    ws.cell(ws.max_row, ws.max_column).number_format = "yyyy-mm-dd"
wb.save(sys.argv[1])
)PY"),
                   {path, names.join('|'), withFileName ? "1" : "0"});
}

// The document's first table's cells, then the count of "{姓名}" left in the second table and of the cells filled
// there, then the paragraphs outside the tables.
QString describe(const QString &path)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"PY(
import sys, docx
d = docx.Document(sys.argv[1])
out = []
if d.tables:
    out.append("|".join(c.text for c in d.tables[0].column_cells(0)))
if len(d.tables) > 1:
    cells = d.tables[1]._cells
    out.append("first kept=%d" % next((i for i, c in enumerate(cells) if c.text == "{姓名}"), -1))
    out.append("kept=%d" % sum(1 for c in cells if c.text == "{姓名}"))
out.append("/".join(p.text for p in d.paragraphs))
print("\n".join(out))
)PY"),
                                                                     {path});
    return result.ok() ? result.output.trimmed() : QStringLiteral("error: ") + result.errors;
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The task rows as the page reads them from a table written by writeTask.
QList<TaskVarInfo> tasks(const QStringList &names)
{
    QList<TaskVarInfo> list;
    for (int i = 0; i < names.size(); ++i) {
        TaskVarInfo info;
        info.fileName = names.at(i);
        info.vars.insert(QStringLiteral("{姓名}"), QStringLiteral("张三%1").arg(i));
        info.vars.insert(QStringLiteral("{年龄}"), 30 + i);
        info.vars.insert(QStringLiteral("{日期}"), QDateTime(QDate(2024, 5, 1 + i), QTime(0, 0)));
        list << info;
    }
    return list;
}

// A worker run in the test's thread, its notices recorded; `stopAtOpen` cancels when that row's document opens.
struct Outcome
{
    QStringList messages;
    QStringList logs;
    QStringList errors;
    QStringList finished;
    QList<int> progress;
    bool released = false;
};

Outcome runWorker(const QString &templatePath, const QString &folder, const QList<TaskVarInfo> &list,
                  const QString &stopAtOpen = QString())
{
    WorkerCreateWord worker;
    QSignalSpy messages(&worker, &Worker::workerMessage);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy progress(&worker, &Worker::workerComplete);
    QObject::connect(&worker, &Worker::workerShowLog, &worker, [&worker, stopAtOpen](const QString &line) {
        if (!stopAtOpen.isEmpty() && line == QStringLiteral("打开：") + stopAtOpen)
            worker.stop();
    });
    worker.slotToCreateWord(templatePath, folder, list);
    Outcome outcome{WordFixtures::textsOf(messages), WordFixtures::textsOf(logs), WordFixtures::textsOf(errors),
                    WordFixtures::textsOf(finished), WordFixtures::numbersOf(progress), false};
    outcome.released = !worker.wordApp && !worker.documents;
    return outcome;
}

QString plainCopiesNotice(int count, const QString &folder)
{
    return QStringLiteral("已生成%1个文件，但没有替换任何变量：模板的Word表格中没有找到任务信息表的列名变量（如{列名}），"
                          "表格以外的标题、段落中的变量不会替换\n导出位置：%2")
        .arg(count)
        .arg(folder);
}

} // namespace

class TestCreateWord : public QObject
{
    Q_OBJECT

private:
    WordFixtures::Folders folders;
    QString in;
    QString out;

    // Drives a new page: the two paths typed, "开始" pressed, the folder dialog answered with `folder` (empty:
    // nothing asked for), the page waited for until it is idle again. Gives the boxes shown.
    QStringList runPage(const QString &templatePath, const QString &taskPath, const QString &folder,
                        QString *log = nullptr)
    {
        std::unique_ptr<CreateWord> page(qobject_cast<CreateWord *>(createToolPage(WordFixtures::record(27))));
        if (!page)
            return {QStringLiteral("no page")};
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->lineEditTemplate->setText(templatePath);
        page->lineEditTask->setText(taskPath);
        Prompt::Script script;
        if (!folder.isEmpty())
            script.answerPath(folder);
        page->pushButtonStart->click();
        if (!QTest::qWaitFor([&page] { return page->pushButtonStart->text() == QStringLiteral("开始"); }, 120000))
            return {QStringLiteral("still running")};
        if (log)
            *log = page->textBrowserLog->toPlainText();
        QStringList shown;
        for (const Prompt::Request &request : script.requests())
            shown << request.title + QLatin1Char('|') + request.text;
        return shown;
    }

private slots:
    void init()
    {
        folders.next();
        in = folders.in;
        out = folders.out;
        WorkerCreateWord::pauseAfterCopy = 0;
    }
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // The placeholders of the table cells take the row's values; everything else stays.
    void fillsTheTables_data() { WordFixtures::addFlavourRows(); }
    void fillsTheTables()
    {
        QFETCH(bool, wps);
        WordFixtures::useFlavour(wps);
        const QString templatePath = in + QStringLiteral("/模板.docx");
        writeTemplate(templatePath,
                      {"{日期}", "截止{日期}前", "{姓名}{年龄}", "｛姓名｝", "{备注}", "{年龄}岁{年龄}"}, true);
        const QString task = in + QStringLiteral("/任务.xlsx");
        writeTask(task, {"甲", "乙/丙"});
        // An existing file of an output's name goes to the trash first.
        QFile old(out + QStringLiteral("/甲.docx"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QString log;
        const QStringList shown = runPage(templatePath, task, out, &log);
        QCOMPARE(shown.filter(QStringLiteral("提示|")), QStringList{QStringLiteral("提示|任务完成，导出位置：") + out});
        QVERIFY(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/甲.docx")));
        QCOMPARE(describe(out + QStringLiteral("/甲.docx")),
                 QStringLiteral("2024-05-01|截止2024-05-01前|张三030|｛姓名｝|{备注}|30岁30\n"
                                "first kept=1999\nkept=101\n标题 {姓名}/结尾"));
        // The cleaned name: the slash cannot stay in a file name.
        const QStringList written = QDir(out).entryList(QDir::Files);
        QCOMPARE(written.size(), 2);
        const QString second = written.at(written.at(0) == QStringLiteral("甲.docx") ? 1 : 0);
        QVERIFY2(second.startsWith(QStringLiteral("乙")) && second.endsWith(QStringLiteral("丙.docx")), qPrintable(second));
        QVERIFY(describe(out + QLatin1Char('/') + second).startsWith(QStringLiteral("2024-05-02|截止2024-05-02前|张三131|")));
        for (const QString &line : {QStringLiteral("打开：甲"), QStringLiteral("关闭：甲"), QStringLiteral("打开：乙")})
            QVERIFY2(log.contains(line), qPrintable(log));
    }

    // Placeholders are replaced inside their runs: a cell of two paragraphs keeps both, a nested table stays and
    // has its placeholder filled, bold runs stay bold, and a placeholder that editing split over runs (the second
    // half bold) is found and takes the format of its first run.
    void keepsParagraphsNestedTablesAndRunFormats_data() { WordFixtures::addFlavourRows(); }
    void keepsParagraphsNestedTablesAndRunFormats()
    {
        QFETCH(bool, wps);
        WordFixtures::useFlavour(wps);
        const QString templatePath = in + QStringLiteral("/模板.docx");
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, docx
d = docx.Document()
t = d.add_table(rows=1, cols=2)
c = t.cell(0, 0)
p = c.paragraphs[0]
p.add_run("姓名：").bold = True
p.add_run("{姓")
p.add_run("名}").bold = True
c.add_paragraph("年龄：{年龄}岁，{备注}")
n = c.add_table(rows=1, cols=2)
n.cell(0, 0).text = "{年龄}"
n.cell(0, 1).paragraphs[0].add_run("{姓名}").italic = True
t.cell(0, 1).paragraphs[0].add_run("{姓名}").bold = True
d.save(sys.argv[1])
)PY"),
                       {templatePath});
        const QString task = in + QStringLiteral("/任务.xlsx");
        TABULON_PYTHON(taskMade, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(["文件名", "姓名", "年龄", "备注"])
ws.append(["甲", "张三", 30, "第一行\n第二行 ^ & <x>"])
wb.save(sys.argv[1])
)PY"),
                       {task});
        const QStringList shown = runPage(templatePath, task, out);
        QCOMPARE(shown.filter(QStringLiteral("提示|")), QStringList{QStringLiteral("提示|任务完成，导出位置：") + out});
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, docx
d = docx.Document(sys.argv[1])
t = d.tables[0]
c = t.cell(0, 0)
print("paragraphs=%r" % [p.text for p in c.paragraphs])
print("runs=%r" % [(r.text, r.bold) for r in c.paragraphs[0].runs])
n = c.tables[0]
print("nested=%r %r" % (n.cell(0, 0).text, [(r.text, r.italic) for r in n.cell(0, 1).paragraphs[0].runs]))
print("second=%r" % [(r.text, r.bold) for r in t.cell(0, 1).paragraphs[0].runs])
)PY"),
                       {out + QStringLiteral("/甲.docx")});
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("paragraphs=['姓名：张三', '年龄：30岁，第一行\\n第二行 ^ & <x>', '']\n"
                                "runs=[('姓名：', True), ('张三', None), ('', True)]\n"
                                "nested='30' [('张三', True)]\n"
                                "second=[('张三', True)]"));
    }

    // Each placeholder takes the text its task cell shows, not the value under it: task tables as xlsx, as an xlsx
    // of the 1904 date system and as xls.
    void placeholdersTakeTheShownText_data()
    {
        QTest::addColumn<bool>("wps");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Word and Excel") << false << "xlsx";
        QTest::newRow("WPS") << true << "xlsx";
        QTest::newRow("1904 date system") << false << "xlsx1904";
        QTest::newRow("xls task table") << false << "xls";
    }
    void placeholdersTakeTheShownText()
    {
        QFETCH(bool, wps);
        QFETCH(QString, kind);
        WordFixtures::useFlavour(wps);
        // Title, value (a Python expression), number format, shown text.
        const QList<QStringList> cases{
            {"中文日期", "datetime.datetime(2024, 7, 1)", "yyyy\"年\"m\"月\"d\"日\"", "2024年7月1日"},
            {"短日期", "datetime.date(2024, 7, 1)", "mm-dd-yy", "2024/7/1"},
            {"时间", "datetime.time(13, 5)", "h:mm", "13:05"},
            {"文本编号", "'00123'", "@", "00123"},
            {"补零编号", "123", "00000", "00123"},
            {"金额", "1234.5", "#,##0.00", "1,234.50"},
            {"比例", "0.155", "0.0%", "15.5%"},
            {"常规", "0.1", "General", "0.1"},
            {"身份证", "'110101199003071234'", "General", "110101199003071234"},
            {"布尔", "True", "General", "TRUE"},
        };
        QStringList cells;
        QString titles;
        QString values;
        QString expected;
        for (const QStringList &c : cases) {
            cells << QLatin1Char('{') + c.at(0) + QLatin1Char('}');
            titles += QStringLiteral("\"%1\",").arg(c.at(0));
            values += QStringLiteral("(%1, '%2'),").arg(c.at(1), QString(c.at(2)).replace("\"", "\\\""));
            expected += (expected.isEmpty() ? QString() : QStringLiteral("|")) + c.at(3);
        }
        const QString templatePath = in + QStringLiteral("/模板.docx");
        writeTemplate(templatePath, cells);
        const QString task = in + (kind == QStringLiteral("xls") ? QStringLiteral("/任务.xls") : QStringLiteral("/任务.xlsx"));
        TABULON_PYTHON(taskMade, QStringLiteral(R"PY(
import sys, datetime, openpyxl, xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904
titles = ["文件名", %1]
values = [%2]
if sys.argv[2] == "xls":
    wb = xlwt.Workbook(); ws = wb.add_sheet("任务")
    for i, t in enumerate(titles):
        ws.write(0, i, t)
    ws.write(1, 0, "甲")
    for i, (v, f) in enumerate(values):
        # xlwt knows the short date of the system by this spelling
        ws.write(1, i + 1, v, xlwt.easyxf(num_format_str="M/D/YY" if f == "mm-dd-yy" else f))
    wb.save(sys.argv[1])
else:
    wb = openpyxl.Workbook(); ws = wb.active
    if sys.argv[2] == "xlsx1904":
        wb.epoch = CALENDAR_MAC_1904
    ws.append(titles)
    ws.append(["甲"] + [v for v, f in values])
    for i, (v, f) in enumerate(values):
        ws.cell(2, i + 2).number_format = f
    wb.save(sys.argv[1])
)PY").arg(titles, values),
                       {task, kind});
        const QStringList shown = runPage(templatePath, task, out);
        QCOMPARE(shown.filter(QStringLiteral("提示|")), QStringList{QStringLiteral("提示|任务完成，导出位置：") + out});
        QCOMPARE(describe(out + QStringLiteral("/甲.docx")).section(QLatin1Char('\n'), 0, 0), expected);
    }

    // A task table of formulas without stored results, as a script saves it: each placeholder takes what its
    // formula computes (a name made by UPPER, a figure three formulas deep); one that cannot be computed is left
    // empty and named in the log.
    void formulaColumnsOfTheTaskTable_data() { WordFixtures::addFlavourRows(); }
    void formulaColumnsOfTheTaskTable()
    {
        TABULON_NEEDS_EVALUATOR();
        QFETCH(bool, wps);
        WordFixtures::useFlavour(wps);
        const QString templatePath = in + QStringLiteral("/模板.docx");
        writeTemplate(templatePath, {"{姓名}", "{合计}", "[{未知}]"});
        const QString task = in + QStringLiteral("/任务.xlsx");
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "任务"
ws.append(["文件名", "原名", "姓名", "数", "倍", "加", "合计", "未知"])
ws.append(["甲", "zhang", "=UPPER(B2)", 4, "=D2*2", "=E2+1", "=F2*10", "=NOSUCHFUNCTION(D2)"])
wb.save(sys.argv[1])
)PY"),
                       {task});
        QString log;
        const QStringList shown = runPage(templatePath, task, out, &log);
        QCOMPARE(shown.filter(QStringLiteral("提示|")), QStringList{QStringLiteral("提示|任务完成，导出位置：") + out});
        QCOMPARE(describe(out + QStringLiteral("/甲.docx")), QStringLiteral("ZHANG|90|[]\n标题 {姓名}/结尾"));
        QVERIFY2(log.contains(QStringLiteral("文件【任务.xlsx】工作表【任务】单元格H2的公式“=NOSUCHFUNCTION(D2)”没有保存的结果，"
                                             "也无法计算，按空值读取")),
                 qPrintable(log));
    }

    void progressStatusAndPlainCopies_data() { WordFixtures::addFlavourRows(); }
    void progressStatusAndPlainCopies()
    {
        QFETCH(bool, wps);
        WordFixtures::useFlavour(wps);
        const QString templatePath = in + QStringLiteral("/plain.docx");
        writeTemplate(templatePath, {});
        const QStringList names{"a", "b", "c"};
        const Outcome outcome = runWorker(templatePath, out, tasks(names));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.messages, (QStringList{"启动办公软件", "批量创建"}));
        QCOMPARE(outcome.progress, (QList<int>{33, 66, 100}));
        // The template's one placeholder sits in a paragraph: copies are made, but the end says nothing was filled.
        QCOMPARE(outcome.finished, QStringList{plainCopiesNotice(3, out)});
        QCOMPARE(outcome.logs.filter(QRegularExpression("^(打开|关闭)")),
                 (QStringList{"打开：a", "关闭：a\n", "打开：b", "关闭：b\n", "打开：c", "关闭：c\n"}));
        QVERIFY(outcome.released);
        for (const QString &name : names)
            QCOMPARE(describe(out + QLatin1Char('/') + name + QStringLiteral(".docx")), QStringLiteral("标题 {姓名}/结尾"));
    }

    // On the page: a template whose placeholders are outside its tables ends with that said, not "任务完成".
    void paragraphPlaceholdersAreSaid()
    {
        WordFixtures::useFlavour(false);
        const QString templatePath = in + QStringLiteral("/段落.docx");
        writeTemplate(templatePath, {QStringLiteral("没有变量")});
        const QString task = in + QStringLiteral("/任务.xlsx");
        writeTask(task, {"甲", "乙"});
        const QStringList shown = runPage(templatePath, task, out);
        QCOMPARE(shown, (QStringList{QStringLiteral("选择文件夹|"), "提示|" + plainCopiesNotice(2, out)}));
        QCOMPARE(describe(out + QStringLiteral("/甲.docx")), QStringLiteral("没有变量\n标题 {姓名}/结尾"));
    }

    // Cancel while row 3 of 10 is filled: the documents of rows 1-3 go, files named like rows 4-10 stay.
    void cancelRemovesWhatItWrote()
    {
        const QString templatePath = in + QStringLiteral("/t.docx");
        writeTemplate(templatePath, {"{姓名}"});
        QStringList names;
        for (int i = 1; i <= 10; ++i)
            names << QStringLiteral("r%1").arg(i);
        for (int i = 4; i <= 10; ++i) {
            QFile file(out + QStringLiteral("/r%1.docx").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("before") == 6);
        }
        const Outcome outcome = runWorker(templatePath, out, tasks(names), QStringLiteral("r3"));
        QCOMPARE(outcome.finished, QStringList());
        QCOMPARE(outcome.errors, QStringList());
        QVERIFY(outcome.released);
        QStringList left = QDir(out).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{"r10.docx", "r4.docx", "r5.docx", "r6.docx", "r7.docx", "r8.docx", "r9.docx"}));
        for (const QString &name : left) {
            QFile file(out + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("before"));
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("message"); // "%1": the document's path
        QTest::newRow("no word processor") << "Word.Application" << 0
                                           << "启动办公软件失败！本功能需电脑安装Office Word或WPS";
        QTest::newRow("Open null") << "Open" << 0 << "打开文档失败：\n%1";
        QTest::newRow("Tables null") << "Tables" << 0 << "获取表格失败：\n%1";
        QTest::newRow("Tables(int) null") << "Tables" << 1 << "定位表格失败";
        QTest::newRow("Save failing") << "Save" << 0 << "保存失败：\n%1";
    }
    // The task ends with the message; the document in hand leaves no file, under its name or another.
    void failures()
    {
        QFETCH(QString, member);
        QFETCH(int, skip);
        QFETCH(QString, message);
        const QString templatePath = in + QStringLiteral("/t.docx");
        writeTemplate(templatePath, {"{姓名}"});
        if (member == QStringLiteral("Word.Application"))
            Office::TestSeam::setAvailable(QStringLiteral("kwps.Application"), false);
        Office::TestSeam::failNext(member, skip);
        const QString path = out + QStringLiteral("/a.docx");
        const Outcome outcome = runWorker(templatePath, out, tasks({"a", "b"}));
        QCOMPARE(outcome.errors, QStringList{message.contains("%1") ? message.arg(path) : message});
        QCOMPARE(outcome.finished, QStringList());
        QVERIFY(outcome.released);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An old file of the document's name stays byte for byte until the filled document takes its place, and for
    // good when that place is refused or the task is cancelled; nothing is left under another name.
    void oldFileStaysUnlessDone_data()
    {
        QTest::addColumn<QString>("outcome"); // done, refused (the finished file refused its place), cancelled
        for (const char *outcome : {"done", "refused", "cancelled"})
            QTest::newRow(outcome) << QString::fromLatin1(outcome);
    }
    void oldFileStaysUnlessDone()
    {
        QFETCH(QString, outcome);
        const QString templatePath = in + QStringLiteral("/t.docx");
        writeTemplate(templatePath, {"{姓名}"});
        const QString target = out + QStringLiteral("/a.docx");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        StagedReplace staged(outcome == QStringLiteral("refused"));
        const Outcome result =
            runWorker(templatePath, out, tasks({"a"}), outcome == QStringLiteral("cancelled") ? QStringLiteral("a") : QString());
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.docx"});
        if (outcome == QStringLiteral("done")) {
            QCOMPARE(result.errors, QStringList());
            QVERIFY(describe(target).startsWith(QStringLiteral("张三0\n")));
            QCOMPARE(staged.trashed, QStringList{"a.docx"});
            return;
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QCOMPARE(staged.trashed, QStringList());
        QCOMPARE(result.errors.size(), outcome == QStringLiteral("refused") ? 1 : 0);
    }

    // A row named like the template, with the template's folder chosen, writes "<name>-1"; the template stays.
    void neverReplacesTheTemplate()
    {
        const QString templatePath = in + QStringLiteral("/合同.docx");
        writeTemplate(templatePath, {"{姓名}"});
        const QByteArray before = digest(templatePath);
        const QString task = in + QStringLiteral("/任务.xlsx");
        writeTask(task, {"合同"});
        const QStringList shown = runPage(templatePath, task, in);
        QCOMPARE(shown.filter(QStringLiteral("提示|")), QStringList{QStringLiteral("提示|任务完成，导出位置：") + in});
        QCOMPARE(digest(templatePath), before);
        QVERIFY(describe(in + QStringLiteral("/合同-1.docx")).startsWith(QStringLiteral("张三0\n")));
    }

    void legacyTemplateIsRefusedByTheEngine()
    {
        const QString templatePath = in + QStringLiteral("/old.doc");
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(4096, '\0'));
        file.close();
        const QString task = in + QStringLiteral("/任务.xlsx");
        writeTask(task, {"x"});
        const QStringList shown = runPage(templatePath, task, out);
        QVERIFY2(!shown.isEmpty(), "no box");
        QCOMPARE(shown.filter(QStringLiteral("打开文档失败")),
                 QStringList{QStringLiteral("提示|打开文档失败：\n") + out + QStringLiteral("/x.doc")});
    }

    void pageRefusalsAndHelp_data()
    {
        QTest::addColumn<QString>("templateName"); // empty: none chosen
        QTest::addColumn<QString>("taskKind");     // "same": the template as task table, "nameless": no 文件名
        QTest::addColumn<QString>("shown");
        QTest::newRow("no template") << "" << "good" << "提示|请选择模板文件";
        QTest::newRow("same files") << "t.docx" << "same" << "提示|模板文件与任务信息文件相同";
        QTest::newRow("no 文件名 column") << "t.docx" << "nameless"
                                        << "提示|任务信息表缺少“文件名”列，批量创建时需要指定每一行生成的文件名，请新增一列“文件名”列";
    }
    void pageRefusalsAndHelp()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, taskKind);
        QFETCH(QString, shown);
        QString templatePath;
        if (!templateName.isEmpty()) {
            templatePath = in + QLatin1Char('/') + templateName;
            writeTemplate(templatePath, {"{姓名}"});
        }
        QString task = in + QStringLiteral("/任务.xlsx");
        if (taskKind == QStringLiteral("same"))
            task = templatePath;
        else
            writeTask(task, {"a"}, taskKind != QStringLiteral("nameless"));
        const QStringList boxes = runPage(templatePath, task, QString());
        QCOMPARE(boxes, QStringList{shown});
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
    }

    void pageSetUp()
    {
        std::unique_ptr<CreateWord> page(qobject_cast<CreateWord *>(createToolPage(WordFixtures::record(27))));
        QVERIFY(page);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QVERIFY(page->suffixList.contains(QStringLiteral("docx")) && page->suffixList.contains(QStringLiteral("doc")));
        QStringList titles;
        for (const AboutInfo &about : page->aboutList)
            titles << about.title;
        QCOMPARE(titles.mid(0, 4), (QStringList{"特别说明", "提示缺少文件名列？", "有大括号变量没有替换成功？",
                                                "Word标题、段落是否支持大括号？"}));
        QCOMPARE(page->aboutList.first().lines,
                 QStringList{QStringLiteral("本功能（文档相关功能）只支持调用Office Word, 不支持WPS。")});
        // A dropped Word document becomes the template.
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const QString templatePath = in + QStringLiteral("/drop.docx");
        writeTemplate(templatePath, {});
        PageTest::drop(page.get(), {templatePath});
        QCOMPARE(page->lineEditTemplate->text(), templatePath);
    }
};

QTEST_MAIN(TestCreateWord)
#include "tst_createword.moc"
