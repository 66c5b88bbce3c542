// The folder creation page as a user drives it, offscreen: a workbook whose first column names folders dropped on
// the page, "执行" pressed, the base folder answered; the cleaned table and the folders on disk are checked.
#include "tools/files/CreateDir.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace TablePageTest;
using PageTest::toolRecord;

namespace {

const char *fixtureScript = R"(
import sys, datetime, openpyxl
d = sys.argv[1]
def book(name, cells):
    wb = openpyxl.Workbook(); ws = wb.active
    ws.append(['路径', '备注'])
    for i, cell in enumerate(cells):
        ws.append([cell, i])
    wb.save(d + '/' + name)
book('cases.xlsx', ['部门A\\一组', 'a//b', '/a/b/', 'a/ /b', 'D:\\项目\\2024', '财务/工作簿/报表', '工作簿', '   ',
                    None, '/', '工作簿/工作簿', '../x', 'a/../../y'])
book('three.xlsx', ['一', '二', '三'])
book('out.xlsx', ['out/z'])
book('date.xlsx', [datetime.datetime(2024, 5, 1)])
book('nothing.xlsx', ['/', '工作簿/工作簿'])
)";

// Every folder under `root`, relative, sorted.
QStringList foldersUnder(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class CreateDirTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }
    void init()
    {
        page = new CreateDir(toolRecord(29));
        work.reset(new QTemporaryDir);
        base = work->filePath("base");
        QVERIFY(QDir().mkpath(base));
    }
    void cleanup() { delete page; }

    void cleansAndCreates()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(29)));
        QVERIFY(qobject_cast<CreateDir *>(made.get()));
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        load("cases.xlsx");
        Prompt::Script script;
        script.answerPath(base);
        page->pushButtonExport->click();
        QCOMPARE(columnTexts(page->model, 0),
                 (QStringList{"部门A/一组", "a/b", "a/b", "a/b", "D/项目/2024", "财务/报表", "工作簿", "工作簿", "x", "a/y"}));
        // The rows around a removed one keep their own cells.
        QCOMPARE(columnTexts(page->model, 1), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "11", "12"}));
        QCOMPARE(script.requests().value(0).title, QStringLiteral("选择创建文件夹的位置"));
        QCOMPARE(script.requests().value(0).directory, desktopPath);
        QCOMPARE(messages(script), QStringList{"提示|任务完成"});
        QCOMPARE(foldersUnder(base), (QStringList{"D", "D/项目", "D/项目/2024", "a", "a/b", "a/y", "x", "工作簿", "财务",
                                                  "财务/报表", "部门A", "部门A/一组"}));
        QCOMPARE(foldersUnder(work->path()).filter(QRegularExpression("^(?!base)")), QStringList());
    }

    // A file in the way stops at its row; the rows after it are not created.
    // A date cell names its folder by the date as shown, not by its ISO time stamp.
    void dateCellNamesByItsText()
    {
        load("date.xlsx");
        Prompt::Script script;
        script.answerPath(base);
        page->pushButtonExport->click();
        QCOMPARE(messages(script), QStringList{"提示|任务完成"});
        QCOMPARE(foldersUnder(base), QStringList{"2024-05-01"});
    }

    void stopsAtTheFailingRow()
    {
        load("three.xlsx");
        QFile blocker(base + "/二");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Prompt::Script script;
        script.answerPath(base);
        page->pushButtonExport->click();
        QCOMPARE(messages(script), QStringList{"提示|第2行创建失败：" + base + "/二"});
        QCOMPARE(foldersUnder(base), QStringList{"一"});
    }

    // A link inside the base folder does not lead a cell's folder out of it.
    void staysInsideTheBaseFolder()
    {
        const QString outside = work->filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, base + "/out"));
        load("out.xlsx");
        Prompt::Script script;
        script.answerPath(base);
        page->pushButtonExport->click();
        QCOMPARE(messages(script), QStringList{"提示|第1行创建失败：" + base + "/out/z"});
        QCOMPARE(foldersUnder(outside), QStringList());
    }

    void endsWithoutFolderDialog()
    {
        load("nothing.xlsx");
        Prompt::Script script;
        page->pushButtonExport->click();
        QCOMPARE(rowTexts(page->model).join("#"), QString());
        QCOMPARE(page->model->rowCount(), 0);
        QVERIFY(script.requests().isEmpty());

        load("cases.xlsx");
        page->pushButtonExport->click(); // the folder dialog cancelled
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(page->model->rowCount(), 10);
        QCOMPARE(page->model->data(0, 0).toString(), QStringLiteral("部门A/一组"));
        QCOMPARE(foldersUnder(base), QStringList());
    }

private:
    void load(const QString &name)
    {
        PageTest::drop(page, {fixtures.filePath(name)});
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTransferring() && page->model->rowCount() > 0, 30000);
    }

    QTemporaryDir fixtures;
    std::unique_ptr<QTemporaryDir> work;
    QString base;
    CreateDir *page = nullptr;
};

QTEST_MAIN(CreateDirTest)
#include "tst_createdir.moc"
