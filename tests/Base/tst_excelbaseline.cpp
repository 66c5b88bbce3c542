// The template-and-task page as a user drives it: the two path rows take drops by height, the pre-start refusals
// name the two kinds, the task table written by the test is read into one record per data row, and the task
// cycle locks both "浏览" buttons.
#include "Base/ExcelBaseLine.h"
#include "PageTestSupport.h"
#include "tests/support/chartsheetbook.h"
#include "testsupport.h"
#include "workers/FileAccess.h"
#include "workers/TextFunctions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace PageTest;

namespace {

// Each page in this test is built from this one description, so the cases differ only by the
// files, modes and fields they set.
AppInfo tool()
{
    return toolInfo(QStringLiteral("CreateExcel"), QStringLiteral("批量生成工作簿"), QStringLiteral("生成"));
}

// The smallest concrete page: it supplies the template suffixes and the start slot, while drops,
// dialogs, checks and table reading run in ExcelBaseLine. The tests therefore exercise the base
// class through its real widgets.
class LineTool : public ExcelBaseLine
{
public:
    explicit LineTool(const AppInfo &info)
        : ExcelBaseLine(info)
    {
        // The template row depends on this list: it is quoted in the refusal of a dropped docx, it
        // makes up the template dialog's filter, and with an empty list that dialog does not open.
        // The task row takes a docx all the same.
        suffixList = QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")};
    }

    // One button serves for start and cancel, and its text tells the two apart. While a task runs
    // it reads "取消", so a second press only emits the quit signal and never reaches the check or
    // starts another worker.
    void slotOnPushButtonStartClicked() override
    {
        if (pushButtonStart->text() == QStringLiteral("取消")) {
            emit signalToQuitWorker();
            return;
        }
        // The two words are put into the refusal texts, as in "请选择模板文件". The third argument asks
        // for a writable template and the last one refuses the same file in both rows. A false
        // result has already been explained to the user in a box, so the slot just returns.
        if (!checkBeforeStart(QStringLiteral("模板"), QStringLiteral("任务信息"), true, false, true))
            return;
        worker = startScriptedTask(this, false);
    }

    // A QPointer turns null when its object is deleted, which lets a test wait for the worker's
    // end without touching freed memory.
    QPointer<ScriptedWorker> worker;
};


// Gives the centre of a child in the page's coordinates, because drop() is sent to the page and
// the row is chosen by that point. For a field of 300 x 30 placed at (80, 40) the local centre is
// (149, 14) and the result is (229, 54).
QPoint centreIn(QWidget *page, QWidget *widget)
{
    return widget->mapTo(page, widget->rect().center());
}

// Writes a workbook with openpyxl: sheets given as {"name": [[row], ...]}, or one sheet of `rows` x `cols` cells.
const char *writeWorkbookScript = R"(
import json, sys, openpyxl
path, spec = sys.argv[1], json.loads(sys.argv[2])
book = openpyxl.Workbook()
book.remove(book.active)
if 'rows' in spec:
    sheet = book.create_sheet('任务')
    sheet.cell(row=1, column=1, value='文件名')
    for col in range(2, spec['cols'] + 1):
        sheet.cell(row=1, column=col, value='列%d' % col)
    for row in range(2, spec['rows'] + 1):
        sheet.cell(row=row, column=1, value='f%d' % row)
else:
    for name, rows in spec['sheets']:
        sheet = book.create_sheet(name)
        for row in rows:
            sheet.append(row)
book.save(path)
)";

} // namespace

class TestExcelBaseLine : public QObject
{
    Q_OBJECT

private:
    Folders folders;
    // A reference, so it shows the current folder after each folders.next(). It must stay declared
    // after folders, since members are initialised in the order of their declaration.
    QString &folder = folders.path;

    // The default content is no workbook. It is enough where only the path, suffix or access of a
    // file matters; a test that reads the table has to write a real one or pass its own content.
    QString file(const QString &name, const QByteArray &content = "data") { return folders.file(name, content); }

    // A task table with the given sheets, written by openpyxl.
    QString taskTable(const QString &name, const QJsonArray &sheets)
    {
        // The sheets travel as an array of [name, rows] pairs, not as an object keyed by name,
        // because QJsonObject sorts its keys and the order of the sheets matters to the reader. A
        // null value becomes None in the script and leaves its cell empty. When the script fails
        // the result is an empty path.
        const QString path = folder + QLatin1Char('/') + name;
        const QJsonObject spec{{QStringLiteral("sheets"), sheets}};
        const auto result = TestSupport::runPython(QString::fromUtf8(writeWorkbookScript),
                                                   {path, QString::fromUtf8(QJsonDocument(spec).toJson())});
        return result.ok() ? path : QString();
    }

    // The "rows" key selects the script's other branch, which fills only the title row and the
    // first column. The count includes the title row: rows = 30000 gives 29999 data rows, named f2
    // to f30000. The title row alone sets the width, so 2 x 5001 writes 5001 titles and the single
    // name f2.
    QString sizedTable(int rows, int cols)
    {
        const QString path = folder + QStringLiteral("/sized.xlsx");
        const QJsonObject spec{{QStringLiteral("rows"), rows}, {QStringLiteral("cols"), cols}};
        const auto result = TestSupport::runPython(QString::fromUtf8(writeWorkbookScript),
                                                   {path, QString::fromUtf8(QJsonDocument(spec).toJson())});
        return result.ok() ? path : QString();
    }

private slots:
    // QtTest calls init() before each test function and again before each row of its data, so the
    // folder moves on between rows that reuse names such as tpl.xlsx.
    void init() { folders.next(); }

    void newPage()
    {
        LineTool page(tool());
        QCOMPARE(page.pushButtonStart->text(), QStringLiteral("开始"));
        QCOMPARE(page.labelStepTwo->text(), QStringLiteral("第二步：选择任务信息表"));
        QCOMPARE(page.lineEditTask->toolTip(), QStringLiteral("支持拖拽文件"));
        QCOMPARE(page.labelMessage->text(), QStringLiteral("日志窗口"));
        // isHidden() reports the widget's own hidden flag and works on a page that was never
        // shown. isVisible() would be false for every child here and prove nothing.
        QVERIFY(page.checkBoxCover->isHidden());
        QVERIFY(!page.comboBoxMode->isHidden());
        QVERIFY(page.progressBar->isHidden());
        // A queued signal looks up its argument types by name, and the name with the reference
        // sign is an entry of its own. Without that entry a list passed between threads this way
        // would not be delivered.
        QVERIFY(QMetaType::type("QList<TaskVarInfo> &") != QMetaType::UnknownType);
        page.getAboutList();
        QCOMPARE(page.aboutList.first().title, QStringLiteral("B站演示视频地址"));
    }

    // The steps build on each other: each drop starts from the paths left by the one before, so a
    // check that a path stayed the same only means something while the earlier drop had set a
    // different file. Keep the order when adding a step.
    void dropsByHeight()
    {
        Prompt::Script script;
        LineTool page(tool());
        page.show();
        // Child positions are settled only once the window is laid out and exposed. Every point
        // below is mapped from those positions, so the wait has to come before the first drop.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString tpl = file(QStringLiteral("tpl.xlsx"));
        const QString task = file(QStringLiteral("task.xlsx"));
        const QString doc = file(QStringLiteral("notes.docx"));

        // Two files for a row that holds one: the first is taken and the second is dropped with a
        // notice. That notice is compared further down, together with the one for the docx.
        QVERIFY(drop(&page, {tpl, task}, centreIn(&page, page.lineEditTemplate)));
        QCOMPARE(page.templatePath, tpl);
        QCOMPARE(page.lineEditTemplate->text(), tpl);
        drop(&page, {doc}, centreIn(&page, page.labelStepOne)); // above the field: still the template row
        QCOMPARE(page.templatePath, tpl);
        // Each row takes one file and names it when more came; a refusal names what the row takes.
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|只处理第一个文件：tpl.xlsx"),
                                                                 QStringLiteral("提示|文件类型不支持：notes.docx\n"
                                                                                "此处只接受：xlsx、xls文件")})));

        script.clearRequests();
        drop(&page, {doc, tpl}, centreIn(&page, page.lineEditTask)); // the task row takes any type
        QCOMPARE(page.taskPath, doc);
        QCOMPARE(page.lineEditTask->text(), doc);
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|只处理第一个文件：notes.docx")})));
        script.clearRequests();

        // drop() returns whether the page accepted the event, so the log area is expected to turn
        // the drop down altogether, without a box and without touching either path.
        QVERIFY(!drop(&page, {task}, centreIn(&page, page.textBrowserLog))); // below the rows: ignored
        QCOMPARE(page.taskPath, doc);
        // Beside a box, down to the foot of its button when the button stands taller, the row takes the drop.
        page.pushButtonTask->setMinimumHeight(page.lineEditTask->height() + 16);
        // The new minimum height takes effect only when the layout runs again, which needs the
        // event loop. Without this wait the next lines would map the old geometry.
        QTest::qWait(20);
        // The point takes its x from the left edge of the field and its y from two pixels above
        // the button's foot. With a field 30 high and a button 46 high centred on it, the button
        // ends 8 below the field and the point lies 6 below.
        const QPoint besideBox(page.lineEditTask->mapTo(&page, QPoint(0, 0)).x(),
                               page.pushButtonTask->mapTo(&page, QPoint(0, page.pushButtonTask->height() - 2)).y());
        // Guards the step itself: if the button did not reach below the field, the point would lie
        // inside the field and the drop would show nothing new.
        QVERIFY(besideBox.y() > page.lineEditTask->mapTo(&page, QPoint(0, page.lineEditTask->height())).y());
        QVERIFY(drop(&page, {task}, besideBox));
        QCOMPARE(page.taskPath, task);
        // Sets the path back to the docx, so that the missing file, which must change nothing, and
        // the link after it, which must change the path to its target, can both be told from the
        // state before.
        QVERIFY(drop(&page, {doc}, centreIn(&page, page.lineEditTask)));
        QCOMPARE(page.taskPath, doc);
        drop(&page, {folder + QStringLiteral("/missing.xlsx")}, centreIn(&page, page.lineEditTask));
        QCOMPARE(page.taskPath, doc);

        // A link is followed; a dangling one is named in a box.
        const QString link = folder + QStringLiteral("/link.xlsx");
        QVERIFY(QFile::link(task, link));
        // The path stored is the link's target, not the link, so later comparisons of the two rows
        // work on real files.
        drop(&page, {link}, centreIn(&page, page.lineEditTask));
        QCOMPARE(page.taskPath, task);
        const QString dangling = folder + QStringLiteral("/dangling.xlsx");
        // On Unix a symbolic link may be created to a file that does not exist, which is how the
        // dangling one is made. The box names the link that was dropped, not the absent target.
        QVERIFY(QFile::link(folder + QStringLiteral("/gone.xlsx"), dangling));
        script.clearRequests();
        drop(&page, {dangling}, centreIn(&page, page.lineEditTask));
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|快捷方式(%1)指向的文件不存在").arg(dangling)})));
        QCOMPARE(page.taskPath, task);

        // A folder is no task table.
        QDir().mkpath(folder + QStringLiteral("/任务"));
        script.clearRequests();
        // The drop is addressed to the field itself here, not to a point of the page. The refusal
        // has no second line listing accepted suffixes, unlike the one of the template row.
        dropOn(page.lineEditTask, {folder + QStringLiteral("/任务")});
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|文件类型不支持：任务")})));
        QCOMPARE(page.taskPath, task);
    }

    void fileDialogs()
    {
        Prompt::Script script;
        LineTool page(tool());
        const QString tpl = file(QStringLiteral("tpl.xlsx"));
        const QString task = file(QStringLiteral("task.xls"));
        // Answers are queued and used up in the order the dialogs open, so the first belongs to
        // the template button and the second to the task button. A dialog that finds no answer
        // left counts as cancelled.
        script.answerPath(tpl);
        script.answerPath(task);
        page.pushButtonTemplate->click();
        page.pushButtonTask->click();
        QCOMPARE(page.templatePath, tpl);
        QCOMPARE(page.lineEditTemplate->text(), tpl);
        QCOMPARE(page.taskPath, task);
        QCOMPARE(page.lineEditTask->text(), task);
        // In the template's filter each suffix is followed by a blank, so the one before the
        // bracket belongs to the expected text. The task filter has a label and no such blank.
        QCOMPARE(script.requests().at(0).filter, QStringLiteral("(*.xlsx *.xls )"));
        QCOMPARE(script.requests().at(1).filter, QStringLiteral("Excel(*.xlsx *.xls)"));
        for (const Prompt::Request &request : script.requests()) {
            QCOMPARE(request.kind, Prompt::Kind::OpenFile);
            QCOMPARE(request.title, QStringLiteral("选择文件"));
            QCOMPARE(request.directory, desktopPath);
        }
        // Cancelled: the path is cleared. No template suffixes: no template dialog, the task dialog still opens.
        page.pushButtonTemplate->click();
        QVERIFY(page.templatePath.isEmpty());
        QVERIFY(page.lineEditTemplate->text().isEmpty());
        page.suffixList.clear();
        script.clearRequests();
        page.pushButtonTemplate->click();
        page.pushButtonTask->click();
        // Two presses, one request: the template button stayed silent and only the task dialog
        // opened. It had no answer queued, so it also cleared the task path chosen earlier.
        QCOMPARE(script.requests().size(), 1);
        QVERIFY(page.taskPath.isEmpty());
    }

    void checkBeforeStartRefusals_data()
    {
        QTest::addColumn<QString>("templateName"); // typed into the field; "-" for a missing file
        QTest::addColumn<QString>("taskName");     // "=" for the template itself
        QTest::addColumn<bool>("callMode");
        QTest::addColumn<bool>("templateWritable");
        QTest::addColumn<bool>("refuseSame");
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("prompt"); // kind|title|text
        // Both fields are empty, yet a single box about the template is expected. The check goes
        // through its conditions in order and stops at the first refusal.
        QTest::newRow("nothing chosen") << QString() << QString() << false << false << true << QString()
                                        << QStringLiteral("i|提示|请选择模板文件");
        QTest::newRow("no task table") << "tpl.xlsx" << QString() << false << false << true << QString()
                                       << QStringLiteral("i|提示|请选择任务信息文件");
        QTest::newRow("same file") << "tpl.xlsx" << "=" << false << false << true << QString()
                                   << QStringLiteral("i|提示|模板文件与任务信息文件相同");
        // An empty prompt marks a case that must pass without any box. It is the same pair of
        // paths as in the row above, and only the last flag decides between refusal and success.
        QTest::newRow("same file allowed") << "tpl.xlsx" << "=" << false << false << false << QString() << QString();
        // The suffix is in capitals on purpose: tpl.XLS has to be recognised as an xls. The next
        // row shows that the same type is accepted in call mode.
        QTest::newRow("xls template, normal mode")
            << "tpl.XLS" << "task.xlsx" << false << false << true << QString()
            << QStringLiteral("i|提示|普通模式下只支持xlsx文件，请将模板表格另存为xlsx类型文件");
        QTest::newRow("xls template, call mode") << "tpl.xls" << "task.xlsx" << true << false << true << QString()
                                                 << QString();
        // A missing file is not writable either, so with the writable flag set it could be
        // mistaken for a read-only one. The check has to report the failed read instead.
        QTest::newRow("template missing, not taken for read-only")
            << "-" << "task.xlsx" << false << true << true << QString()
            << QStringLiteral("i|错误|文件读取失败：\n%1/missing.xlsx\n请检查文件路径是否正确\n文件是否被其他程序占用");
        QTest::newRow("template unreadable") << "tpl.xlsx" << "task.xlsx" << false << false << true << "tpl.xlsx"
                                             << QStringLiteral("i|错误|文件读取失败：\n%1/tpl.xlsx\n请检查文件路径是否正确\n文件是否被其他程序占用");
        // The template is readable and writable here, so the check gets past it and the box names
        // the task table.
        QTest::newRow("task unreadable") << "tpl.xlsx" << "task.xlsx" << false << true << true << "task.xlsx"
                                         << QStringLiteral("i|错误|文件读取失败：\n%1/task.xlsx\n请检查文件路径是否正确\n文件是否被其他程序占用");
    }
    void checkBeforeStartRefusals()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, taskName);
        QFETCH(bool, callMode);
        QFETCH(bool, templateWritable);
        QFETCH(bool, refuseSame);
        QFETCH(QString, unreadable);
        QFETCH(QString, prompt);
        Prompt::Script script;
        LineTool page(tool());
        const QString tpl = templateName == QLatin1String("-") ? folder + QStringLiteral("/missing.xlsx")
                            : templateName.isEmpty()           ? QString()
                                                               : file(templateName);
        // For "=" both fields hold the very same path. An empty name stays an empty path and
        // creates no file.
        const QString task = taskName == QLatin1String("=") ? tpl : taskName.isEmpty() ? QString() : file(taskName);
        // Typed paths count: the check takes the fields.
        page.lineEditTemplate->setText(tpl);
        page.lineEditTask->setText(task);
        page.comboBoxMode->setCurrentText(callMode ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
        // The file exists and can be read; the override only makes the program believe otherwise
        // for this one path. The first hook answers for reading, and the two empty ones are left
        // unset.
        if (!unreadable.isEmpty()) {
            const QString refused = folder + QLatin1Char('/') + unreadable;
            FileAccess::setOverrides({[refused](const QString &path) { return path != refused; }, {}, {}});
        }
        const bool passed =
            page.checkBeforeStart(QStringLiteral("模板"), QStringLiteral("任务信息"), templateWritable, false, refuseSame);
        // The overrides are global and QCOMPARE leaves the function at a failure. Removing them
        // before the first comparison keeps one failed row from spoiling those after it.
        FileAccess::setOverrides({});
        // The fields are copied into the two paths even when the check goes on to refuse, so these
        // comparisons hold for refused rows as well.
        QCOMPARE(page.templatePath, tpl);
        QCOMPARE(page.taskPath, task);
        QCOMPARE(passed, prompt.isEmpty());
        QStringList got;
        // The kind of the box is kept as a letter: "w" for a warning and "i" for any other kind. A
        // refusal that turned into a warning would thus fail the row even with the same text.
        for (const Prompt::Request &request : script.requests())
            got.append((request.kind == Prompt::Kind::Warning ? QStringLiteral("w|") : QStringLiteral("i|"))
                       + request.title + QLatin1Char('|') + request.text);
        // The data function runs before init() picks the row's folder, so its texts can only hold
        // %1. The folder is filled in here, on a copy of the fetched text.
        const QStringList expected =
            prompt.isEmpty() ? QStringList() : QStringList{QString(prompt).replace(QStringLiteral("%1"), folder)};
        QCOMPARE(got, expected);
    }

    // A read-only template that must be writable is made writable, and the check passes.
    void readOnlyTemplateIsMadeWritable()
    {
        Prompt::Script script;
        LineTool page(tool());
        const QString tpl = file(QStringLiteral("tpl.xlsx"));
        QVERIFY(QFile::setPermissions(tpl, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        page.lineEditTemplate->setText(tpl);
        page.lineEditTask->setText(file(QStringLiteral("task.xlsx")));
        // Tests run as root, who may write anything: the file system is told to call the template read-only.
        FileAccess::setOverrides({{}, [tpl](const QString &path) { return path != tpl; }, {}});
        QVERIFY(page.checkBeforeStart(QStringLiteral("模板"), QStringLiteral("任务信息"), true, false, true));
        FileAccess::setOverrides({});
        // The override goes on calling the template read-only, so the proof is taken from the file
        // itself: its owner's write bit, removed above, is set again.
        QVERIFY(QFile::permissions(tpl) & QFileDevice::WriteOwner);
        QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
    }

    void readTaskRows()
    {
        Prompt::Script script;
        LineTool page(tool());
        // The title row holds the odd cases: full-width braces, a blank title with a value beneath
        // it, and "姓名" twice. In the data, the first row's "部门" and the second row's file name are
        // null and so become empty cells.
        const QJsonArray rows{QJsonArray{"文件名", "姓名", "｛部门｝", "年龄", "", "姓名"},
                              QJsonArray{"报告:一", "张三", QJsonValue(), 30, "无标题", "李四"},
                              QJsonArray{QJsonValue(), "王五", "销售", 41, QJsonValue(), "赵六"}};
        page.taskPath = taskTable(QStringLiteral("task.xlsx"), QJsonArray{QJsonArray{"任务", rows}});
        QVERIFY(!page.taskPath.isEmpty());
        const QList<TaskVarInfo> list = page.readTaskVarList(1);
        QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
        QCOMPARE(list.size(), 2);
        // The name contains a colon, which a file name may not hold everywhere, so the expected
        // value is passed through validName() instead of being spelled out.
        QCOMPARE(list.at(0).fileName, validName(QStringLiteral("报告:一"), 1));
        QCOMPARE(list.at(1).fileName, QStringLiteral("3")); // an empty name cell: the row number
        // A later column of the same title wins; an untitled column is left out; braces are added or made ASCII.
        QCOMPARE(list.at(0).vars.keys(),
                 QStringList({QStringLiteral("{姓名}"), QStringLiteral("{年龄}"), QStringLiteral("{部门}")}));
        QCOMPARE(list.at(0).vars.value(QStringLiteral("{姓名}")).toString(), QStringLiteral("李四"));
        // An empty cell still gets its key, with an empty string as the value. The file name
        // column has no key among the variables, and the keys above stand in code point order (姓,
        // 年, 部), not in the order of the columns.
        QCOMPARE(list.at(0).vars.value(QStringLiteral("{部门}")), QVariant(QString()));
        QCOMPARE(list.at(0).vars.value(QStringLiteral("{年龄}")).toInt(), 30);
        QCOMPARE(list.at(1).vars.value(QStringLiteral("{部门}")).toString(), QStringLiteral("销售"));
    }

    void rowNumbersWithoutNameColumn()
    {
        Prompt::Script script;
        LineTool page(tool());
        const QJsonArray rows{QJsonArray{"姓名"}, QJsonArray{"张三"}, QJsonArray{"李四"}};
        page.taskPath = taskTable(QStringLiteral("task.xlsx"), QJsonArray{QJsonArray{"任务", rows}});
        // Mode 2 accepts a table without a "文件名" column and names the records by sheet row. The
        // titles are row 1, so the two records are "2" and "3". Mode 1 refuses a table of this
        // shape, as the refusals below show.
        const QList<TaskVarInfo> list = page.readTaskVarList(2);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).fileName, QStringLiteral("2"));
        QCOMPARE(list.at(1).fileName, QStringLiteral("3"));
        QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
    }

    void taskTableRefusals_data()
    {
        QTest::addColumn<QJsonArray>("sheets");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("prompt");
        // The names "Ab" and "aB" differ only in case and would meet in one file on a file system
        // that ignores case. The box names the second of them with its sheet row, 3, because the
        // titles count as row 1.
        const QJsonArray named{QJsonArray{"文件名", "x"}, QJsonArray{"Ab", 1}, QJsonArray{"aB", 2}};
        QTest::newRow("no name column in mode 1")
            << QJsonArray{QJsonArray{"任务", QJsonArray{QJsonArray{"姓名"}, QJsonArray{"张三"}}}} << 1
            << QStringLiteral("任务信息表缺少“文件名”列，批量创建时需要指定每一行生成的文件名，请新增一列“文件名”列");
        QTest::newRow("names differing in case") << QJsonArray{QJsonArray{"任务", named}} << 1
                                                 << QStringLiteral("任务信息表的(第3行)文件名列存在重复值：\naB");
        QTest::newRow("titles only") << QJsonArray{QJsonArray{"任务", QJsonArray{QJsonArray{"文件名", "x"}}}} << 1
                                     << QStringLiteral("任务信息表内容为空，请检查文件中的第一个工作表\ntask.xlsx\n任务");
    }
    void taskTableRefusals()
    {
        QFETCH(QJsonArray, sheets);
        QFETCH(int, mode);
        QFETCH(QString, prompt);
        Prompt::Script script;
        LineTool page(tool());
        page.taskPath = taskTable(QStringLiteral("task.xlsx"), sheets);
        QVERIFY(!page.taskPath.isEmpty());
        // A refusal has two signs, an empty list and exactly one box. The list alone would not
        // tell the caller why there is nothing to do.
        QVERIFY(page.readTaskVarList(mode).isEmpty());
        QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|") + prompt})));
    }

    void firstOfSeveralSheets()
    {
        Prompt::Script script;
        LineTool page(tool());
        // The sheets have one and two data rows, so a list of exactly one record named "a" shows
        // that the second sheet was neither read instead nor added. The box is only a notice, and
        // reading goes on.
        const QJsonArray first{QJsonArray{"文件名"}, QJsonArray{"a"}};
        const QJsonArray second{QJsonArray{"文件名"}, QJsonArray{"b"}, QJsonArray{"c"}};
        page.taskPath = taskTable(QStringLiteral("task.xlsx"),
                                  QJsonArray{QJsonArray{"名单", first}, QJsonArray{"其他", second}});
        const QList<TaskVarInfo> list = page.readTaskVarList(1);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().fileName, QStringLiteral("a"));
        QCOMPARE(promptTexts(script),
                 QStringList({QStringLiteral("提示|【task.xlsx】该表格内有多个工作表，程序从第1个工作表【名单】读取数据")}));
    }

    // A task table whose first tab is a chart sheet is read from its first work sheet, which the box names.
    void chartSheetFirstIsPassed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("prompt");
        // This book has a "文件名" column and is read in mode 1. The xls below is read in mode 2, so
        // its four records carry their sheet rows 2 to 5 as names.
        QTest::newRow("xlsx") << "xlsx" << 1 << QStringList{"a", "b"}
                              << "【task.xlsx】该表格内有多个工作表，程序从第1个工作表【名单】读取数据";
        QTest::newRow("xls") << "xls" << 2 << QStringList{"2", "3", "4", "5"}
                             << "【chartsheets.xls】该表格内有多个工作表，程序从第1个工作表【Data】读取数据";
    }
    void chartSheetFirstIsPassed()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        QFETCH(QString, prompt);
        Prompt::Script script;
        LineTool page(tool());
        if (kind == QLatin1String("xls")) {
            page.taskPath = ChartSheetBook::place(kind, folder);
        } else {
            page.taskPath = folder + QStringLiteral("/task.xlsx");
            // Index 0 puts the chart sheet in front of the work sheet, which makes the first tab
            // one without cells. The chart is drawn from the work sheet's own rows.
            TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.chart import PieChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "名单"
for row in (("文件名",), ("a",), ("b",)):
    ws.append(row)
pie = PieChart()
pie.add_data(Reference(ws, min_col=1, min_row=2, max_row=3))
wb.create_chartsheet("图表", 0).add_chart(pie)
wb.save(sys.argv[1])
)"),
                           {page.taskPath});
        }
        QVERIFY(!page.taskPath.isEmpty());
        QStringList read;
        for (const TaskVarInfo &task : page.readTaskVarList(mode))
            read << task.fileName;
        QCOMPARE(read, names);
        QCOMPARE(promptTexts(script), QStringList{QStringLiteral("提示|") + prompt});
    }

    // The size limits: rows of data are never refused; the widest table passes, one more column is refused before
    // any row is read.
    void sizeLimits_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("30000 rows") << 30000 << 1 << QString();
        QTest::newRow("50000 rows of data") << 50000 << 1 << QString();
        QTest::newRow("5000 columns") << 2 << 5000 << QString();
        // The width alone decides here: the table has just two rows. It is one column over the
        // 5000 that the row above still lets through, and the box ends with the file and sheet
        // names so the user can find the table.
        QTest::newRow("5001 columns") << 2 << 5001
                                      << QStringLiteral("任务信息表大于5000列，一般是由于大量空白列导致，会造成程序卡死。"
                                                        "请使用批量减肥功能处理，或新建一个任务表\nsized.xlsx\n任务");
    }
    void sizeLimits()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, prompt);
        Prompt::Script script;
        LineTool page(tool());
        page.taskPath = sizedTable(rows, cols);
        QVERIFY(!page.taskPath.isEmpty());
        const QList<TaskVarInfo> list = page.readTaskVarList(1);
        if (prompt.isEmpty()) {
            // The title row is no record. For 30000 rows this means 29999 records with f30000 as
            // the last, and for the table of 5000 columns one record, f2.
            QCOMPARE(list.size(), rows - 1);
            QCOMPARE(list.last().fileName, QStringLiteral("f%1").arg(rows));
            QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
        } else {
            QVERIFY(list.isEmpty());
            QCOMPARE(joined(promptTexts(script)), joined(QStringList({QStringLiteral("提示|") + prompt})));
        }
    }

    // A CSV task table is read as UTF-8 with commas, whatever the program's CSV settings say.
    void csvTaskTable()
    {
        Prompt::Script script;
        LineTool page(tool());
        // The settings are static and shared by the whole program, so they are saved here and put
        // back before the first comparison, which may leave the function early.
        const QString savedCode = Worker::csvCode;
        const QString savedSplit = Worker::csvSplit;
        Worker::csvCode = QStringLiteral("GBK");
        Worker::csvSplit = QStringLiteral(";");
        // The content would come out wrong under the settings above: read as GBK the titles would
        // not match, and split at ";" the city would fall apart. "北京;上海" arriving as one value
        // shows that the comma was used.
        page.taskPath = file(QStringLiteral("task.csv"), QStringLiteral("文件名,城市\r\n甲,北京;上海\r\n").toUtf8());
        const QList<TaskVarInfo> list = page.readTaskVarList(1);
        Worker::csvCode = savedCode;
        Worker::csvSplit = savedSplit;
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().fileName, QStringLiteral("甲"));
        QCOMPARE(list.first().vars.value(QStringLiteral("{城市}")).toString(), QStringLiteral("北京;上海"));
        QCOMPARE(joined(promptTexts(script)), joined(QStringList()));
    }

    void unreadableTaskTableShowsOneBox()
    {
        Prompt::Script script;
        LineTool page(tool());
        page.taskPath = file(QStringLiteral("task.xlsx"), "not a workbook");
        QVERIFY(page.readTaskVarList(1).isEmpty());
        const QStringList texts = promptTexts(script);
        // Exactly one box is expected for the failed read: no second one saying that the table is
        // empty may follow. Only the beginning of its text is compared.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().startsWith(QStringLiteral("提示|以下文件无法读取：\ntask.xlsx：不是表格文件")),
                 qPrintable(texts.first()));
    }

    void taskCycleLocksBothBrowseButtons()
    {
        Prompt::Script script;
        // Closing this page deletes it, so it is created on the heap and watched through a
        // QPointer. A page on the stack would be destroyed twice.
        auto *page = new LineTool(tool());
        QPointer<LineTool> alive(page);
        page->show();
        page->lineEditTemplate->setText(file(QStringLiteral("tpl.xlsx")));
        page->lineEditTask->setText(file(QStringLiteral("task.xlsx")));
        page->pushButtonStart->click();
        QVERIFY(page->worker);
        QCOMPARE(page->pushButtonStart->text(), QStringLiteral("取消"));
        QVERIFY(!page->pushButtonTemplate->isEnabled());
        QVERIFY(!page->pushButtonTask->isEnabled());
        // The worker runs in its own thread and its messages arrive through the event loop, so the
        // test has to wait for them. The task then stays in the middle until released is set,
        // which gives the checks a steady state.
        QTRY_COMPARE(logLines(page->textBrowserLog).size(), 2);
        QCOMPARE(page->labelMessage->text(), QStringLiteral("正在处理 <b>第1个</b>"));
        page->worker->released = true;
        // No folder dialog opens on this page, so the first request is already the closing notice.
        QTRY_COMPARE(script.requests().size(), 1);
        QCOMPARE(promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：/导出"));
        QCOMPARE(page->pushButtonStart->text(), QStringLiteral("开始"));
        QVERIFY(page->pushButtonTemplate->isEnabled());
        QVERIFY(page->pushButtonTask->isEnabled());

        // Closing during the next task cancels it before the page goes.
        page->pushButtonStart->click();
        // The worker is kept in a pointer of the test's own, because page->worker may not be read
        // once the page is gone.
        QPointer<ScriptedWorker> worker = page->worker;
        QVERIFY(page->close());
        QTRY_VERIFY(!alive);
        QTRY_VERIFY(!worker);
        // The count is still the one from the first task: a cancelled task shows no closing box.
        QCOMPARE(script.requests().size(), 1);
    }
};

// The macro supplies main() with the application object that widgets need. The moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestExcelBaseLine)
#include "tst_excelbaseline.moc"
