// The empty-folder removal page as a user drives it, offscreen: folders built by the test dropped on the page, a
// mode chosen, the question answered; the log and the disk are checked.
#include "tools/files/RemoveDir.h"
#include "tools/files/WorkerRemoveDir.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>

#include <memory>

using namespace TablePageTest;
using PageTest::toolRecord;

namespace {

// A page whose worker, at its first log line, waits until the user has pressed "取消".
class CancellingRemoveDir : public RemoveDir
{
public:
    using RemoveDir::RemoveDir;
    void startWorker(QObject *worker, QThread *thread) override
    {
        auto *removal = static_cast<WorkerRemoveDir *>(worker);
        connect(
            removal, &Worker::workerShowLog, this,
            [this] {
                if (pushButtonExport->text() == QStringLiteral("取消"))
                    pushButtonExport->click();
            },
            Qt::BlockingQueuedConnection);
        RemoveDir::startWorker(worker, thread);
    }
};

void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// Everything under `root`, relative, sorted; folders end with "/".
QStringList tree(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        found << QDir(root).relativeFilePath(path) + (info.isDir() && !info.isSymLink() ? "/" : "");
    }
    found.sort();
    return found;
}

} // namespace

class RemoveDirTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        work.reset(new QTemporaryDir);
        root = work->path();
        page = new RemoveDir(toolRecord(30));
    }
    void cleanup() { delete page; }

    void opensWithTheModes()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(30)));
        QVERIFY(qobject_cast<RemoveDir *>(made.get()));
        QVERIFY(page->textBrowserLog->toPlainText().startsWith("模式一：只有在该文件夹是空文件夹时才删除"));
        QCOMPARE(page->comboBoxRemoveMode->count(), 3);
        QVERIFY(page->pushButtonImport->isHidden());
        page->comboBoxRemoveMode->setCurrentIndex(2);
        QCOMPARE(page->removeMode, 3);
    }

    // A folder holding only an empty sub-folder, in each mode.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("end");
        // "处理完成" only when a folder went; a task that removed none ends with why.
        QTest::newRow("mode 1") << 0 << QStringList{"文件夹内有文件，跳过：A"} << QStringList{"A/", "A/sub/"}
                                << "提示|没有删除任何文件夹\n文件夹内有文件，跳过：A";
        QTest::newRow("mode 2") << 1 << QStringList{"删除成功：A"} << QStringList{} << "提示|处理完成";
        QTest::newRow("mode 3") << 2 << QStringList{"删除成功：A/sub", "删除成功：A"} << QStringList{} << "提示|处理完成";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, log);
        QFETCH(QStringList, left);
        QFETCH(QString, end);
        QVERIFY(QDir().mkpath(root + "/A/sub"));
        QCOMPARE(run({root + "/A"}, mode), log);
        QCOMPARE(tree(root), left);
        QCOMPARE(lastBox, end);
    }

    // A listed folder gone before the start is said to be gone, in each mode; the others are handled.
    void goneFolder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1") << 0;
        QTest::newRow("mode 2") << 1;
        QTest::newRow("mode 3") << 2;
    }
    void goneFolder()
    {
        QFETCH(int, mode);
        QVERIFY(QDir().mkpath(root + "/A"));
        QVERIFY(QDir().mkpath(root + "/G"));
        drop({root + "/A", root + "/G"});
        QVERIFY(QDir().rmdir(root + "/G"));
        QCOMPARE(run({}, mode), (QStringList{"删除成功：A", "文件夹不存在，跳过：G"}));
        QCOMPARE(tree(root), QStringList());
    }

    // A listed folder that became a link after the drop is no folder to remove: the link and the empty folder it
    // leads to stay, and the task names it among its failures; the others are handled.
    void folderTurnedLink_data() { goneFolder_data(); }
    void folderTurnedLink()
    {
        QFETCH(int, mode);
        QVERIFY(QDir().mkpath(root + "/A"));
        QVERIFY(QDir().mkpath(root + "/L"));
        QVERIFY(QDir().mkpath(root + "/empty"));
        drop({root + "/A", root + "/L"});
        QVERIFY(QDir().rmdir(root + "/L") && QFile::link(root + "/empty", root + "/L"));
        QCOMPARE(run({}, mode), (QStringList{"删除成功：A", "删除失败：L"}));
        QCOMPARE(lastBox, QStringLiteral("提示|处理完成\n删除失败1个：\nL"));
        QCOMPARE(tree(root), (QStringList{"L", "empty/"}));
    }

    // Mode 3: a deep file keeps its whole chain, the other empty branches go, deepest first.
    void deepFileKeepsItsChain()
    {
        makeFile(root + "/T/a/b/file.txt");
        QVERIFY(QDir().mkpath(root + "/T/a/c/d"));
        QVERIFY(QDir().mkpath(root + "/T/e"));
        const QStringList log = run({root + "/T"}, 2);
        QCOMPARE(log.filter("删除成功").size(), 3);
        QVERIFY(log.indexOf("删除成功：T/a/c/d") < log.indexOf("删除成功：T/a/c"));
        const QStringList skipped = log.filter("跳过");
        QCOMPARE(QSet<QString>(skipped.begin(), skipped.end()),
                 (QSet<QString>{"文件夹内有文件，跳过：T/a/b", "文件夹内有文件，跳过：T/a", "文件夹内有文件，跳过：T"}));
        QCOMPARE(tree(root), (QStringList{"T/", "T/a/", "T/a/b/", "T/a/b/file.txt"}));
        QCOMPARE(TestSupport::handlesOnRemoved(root), 0); // every removed folder let go of by the end
    }

    // Hidden entries and links are content: such folders stay, with all they hold, in every mode.
    void hiddenEntriesAndLinksAreKept()
    {
        for (int mode = 0; mode < 3; ++mode) {
            work.reset(new QTemporaryDir);
            root = work->path();
            makeFile(root + "/git/.git/objects/x");
            makeFile(root + "/hidden/.hidden");
            makeFile(root + "/target.txt");
            QVERIFY(QDir().mkpath(root + "/toFile") && QDir().mkpath(root + "/toFolder") && QDir().mkpath(root + "/dangling"));
            QVERIFY(QFile::link(root + "/target.txt", root + "/toFile/link"));
            QVERIFY(QFile::link(root + "/hidden", root + "/toFolder/link"));
            QVERIFY(QFile::link(root + "/nowhere", root + "/dangling/link"));
            QVERIFY(QDir().mkpath(root + "/loop/a"));
            QVERIFY(QFile::link(root + "/loop", root + "/loop/a/back"));
            const QStringList before = tree(root);
            const QStringList folders{root + "/git", root + "/hidden", root + "/toFile", root + "/toFolder",
                                      root + "/dangling", root + "/loop"};
            const QStringList log = run(folders, mode);
            QVERIFY2(log.filter("删除成功").isEmpty(), qPrintable(log.join('\n')));
            QCOMPARE(tree(root), before);
            delete page;
            page = new RemoveDir(toolRecord(30));
        }
    }

    void progressAndEnd()
    {
        for (const char *name : {"x", "y", "z"})
            QVERIFY(QDir().mkpath(root + "/" + name));
        QList<int> percents;
        Prompt::Script script;
        script.answerButton(QMessageBox::Yes);
        drop({root + "/x", root + "/y", root + "/z"});
        QObject::connect(page->progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            if (value > 0)
                percents << value;
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        QCOMPARE(percents, (QList<int>{34, 67, 100}));
        QCOMPARE(messages(script).last(), QStringLiteral("提示|处理完成"));
        QCOMPARE(tree(root), QStringList());
    }

    void cancelStopsEarly()
    {
        delete page;
        page = new CancellingRemoveDir(toolRecord(30));
        QStringList folders;
        for (int i = 0; i < 1000; ++i) {
            folders << root + QStringLiteral("/f%1").arg(i);
            QVERIFY(QDir().mkpath(folders.last()));
        }
        const QStringList log = run(folders, 0);
        QVERIFY2(log.size() < 1000, qPrintable(QString::number(log.size())));
        QVERIFY(page->textBrowserLog->toPlainText().contains("任务已取消"));
        QVERIFY(tree(root).size() > 0);
        QCOMPARE(TestSupport::handlesOnRemoved(root), 0);
    }

    void dropsAndRefusals()
    {
        QVERIFY(QDir().mkpath(root + "/A/sub"));
        QVERIFY(QDir().mkpath(root + "/B"));
        makeFile(root + "/file.txt");
        Prompt::Script script;
        page->pushButtonExport->click();
        QCOMPARE(messages(script), QStringList{"错误|请先拖入待删除的文件夹"});
        script.clearRequests();

        drop({"/", root + "/A", root + "/file.txt"});
        QCOMPARE(page->filePathList, QStringList{root + "/A"});
        QCOMPARE(messages(script), QStringList{"提示|不能拖入整个磁盘分区"});
        script.clearRequests();

        drop({root + "/A"});
        QCOMPARE(messages(script), QStringList{"提示|以下文件已导入：\nA"});
        script.clearRequests();

        drop({root + "/A/sub", root + "/B"});
        QCOMPARE(messages(script), QStringList{"提示|【sub】与已导入的文件夹存在上下级关系，请下次单独导入该文件夹"});
        QCOMPARE(page->filePathList, QStringList{root + "/A"});
        QCOMPARE(page->listWidget->count(), 1);
        script.clearRequests();

        script.answerButton(QMessageBox::No);
        page->pushButtonExport->click();
        QCOMPARE(script.requests().value(0).text, QStringLiteral("一旦执行删除无法撤回，请确保已理解三种删除模式的工作逻辑"));
        QCOMPARE(script.requests().value(0).defaultButton, QMessageBox::No);
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(QFileInfo(root + "/A/sub").isDir());
    }

    // A drop during a run is refused; the list stays as it was.
    void dropDuringARun()
    {
        QStringList folders;
        for (int i = 0; i < 300; ++i) {
            folders << root + QStringLiteral("/f%1").arg(i);
            QVERIFY(QDir().mkpath(folders.last()));
        }
        QVERIFY(QDir().mkpath(root + "/late"));
        Prompt::Script script;
        script.answerButton(QMessageBox::Yes);
        drop(folders);
        bool refused = false;
        page->pushButtonExport->click();
        if (page->pushButtonExport->text() == QStringLiteral("取消")) {
            drop({root + "/late"});
            refused = page->labelMessage->text() == QStringLiteral("任务进行中，不能添加文件，请等任务结束后再添加");
            QCOMPARE(page->filePathList.size(), 300);
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
        QVERIFY(refused);
        QVERIFY(!page->filePathList.contains(root + "/late"));
    }

private:
    void drop(const QStringList &paths) { PageTest::drop(page, paths); }
    // Drops the folders, picks the mode, answers Yes and waits for the end; the log lines without their time,
    // paths relative to the test's folder.
    QStringList run(const QStringList &folders, int mode)
    {
        Prompt::Script script;
        script.answerButton(QMessageBox::Yes);
        if (!folders.isEmpty())
            drop(folders);
        page->comboBoxRemoveMode->setCurrentIndex(mode);
        page->pushButtonExport->click();
        if (!QTest::qWaitFor([this] { return page->pushButtonExport->text() == QStringLiteral("执行"); }, 30000))
            return {"timeout"};
        lastBox = messages(script).value(messages(script).size() - 1).replace(root + "/", "");
        // The task's own lines, not the end's repetition of them.
        QStringList lines;
        for (QString line : page->textBrowserLog->toPlainText().split('\n')) {
            line = line.mid(line.indexOf(' ') + 1);
            if (line.startsWith("没有删除任何文件夹"))
                break;
            if (line.startsWith("删除") || line.startsWith("文件夹"))
                lines << line.replace(root + "/", "");
        }
        return lines;
    }

    std::unique_ptr<QTemporaryDir> work;
    QString root;
    RemoveDir *page = nullptr;
    // The last box of the last run: how the task ended.
    QString lastBox;
};

QTEST_MAIN(RemoveDirTest)
#include "tst_removedir.moc"
