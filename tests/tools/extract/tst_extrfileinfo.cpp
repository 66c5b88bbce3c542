// The file information page as a user drives it, offscreen: files and folders made by the test dropped on the
// page, the two boxes ticked or not, the rows, fonts and colours read, and the export read back by openpyxl.
#include "tools/extract/ExtrFileInfo.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"
#include "workers/FileAccess.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace TablePageTest;
using PageTest::toolRecord;

namespace {

// Creates the file with its missing parent folders. Opening for writing truncates a file that
// exists, and the QFile closes when the function returns, so its content and size are settled
// before a test drops it.
void makeFile(const QString &path, const QByteArray &content)
{
    // QFile creates a file but no folder, so a path such as root/d/分公司10/a.txt needs its parents
    // made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

} // namespace

// Each test works on its own temporary folder and its own page. Most drop paths through list(),
// which returns when the listing has ended, and then read the model, the label and the prompts;
// runs() and cancelAndClose() also drop directly, to look at the page while it is busy.
class ExtrFileInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The reset deletes the folder of the previous test with its files, once the new one
        // exists.
        work.reset(new QTemporaryDir);
        // The canonical path has no symbolic links in it, so paths built from root can be compared
        // as text with what the page shows.
        root = QFileInfo(work->path()).canonicalFilePath();
        page = new ExtrFileInfo(toolRecord(52));
    }
    void cleanup()
    {
        // The overrides are set by a static call and outlast the page. One of them holds a lambda
        // that captures this test object, so they are cleared after each test, failed ones
        // included.
        FileAccess::setOverrides({});
        delete page;
    }

    // The files sit on the edges of the size rounding and of the name splitting: none, exactly
    // 1024 and 1025 bytes, a double extension, one that the access override refuses, and a large
    // one for the digest.
    void columnsSizesAndDigests()
    {
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(52)));
        QVERIFY(qobject_cast<ExtrFileInfo *>(made.get()));
        makeFile(root + "/empty.txt", "");
        makeFile(root + "/k1024.bin", QByteArray(1024, 'a'));
        makeFile(root + "/k1025.tar.gz", QByteArray(1025, 'a'));
        makeFile(root + "/hello.txt", "hello");
        makeFile(root + "/locked.txt", "secret");
        // 50 MiB of zeros with one byte changed every 4096, so that the blocks are not all alike.
        // The mark is the block number cut to a char, so it repeats after 256 blocks.
        QByteArray big(50 * 1024 * 1024, '\0');
        for (int i = 0; i < big.size(); i += 4096)
            big[i] = char(i / 4096);
        makeFile(root + "/big.dat", big);
        // The expected digest of the large file comes from the md5sum program, which must be
        // installed. It prints the digest, spaces and the path, and the part before the first
        // space is kept.
        QProcess md5sum;
        md5sum.start("md5sum", {root + "/big.dat"});
        QVERIFY(md5sum.waitForFinished(60000));
        const QString bigDigest = QString::fromLatin1(md5sum.readAllStandardOutput()).section(' ', 0, 0);

        // The first override answers false for locked.txt alone. That file must still get a row
        // with its size; only its digest stays empty.
        FileAccess::setOverrides({[this](const QString &path) { return path != root + "/locked.txt"; }, {}, {}});
        page->checkBoxMD5->setChecked(true);
        QVERIFY(page->getMD5);
        list({root + "/empty.txt", root + "/k1024.bin", root + "/k1025.tar.gz", root + "/hello.txt",
              root + "/locked.txt", root + "/big.dat"});
        QCOMPARE(page->model->headList(),
                 (QStringList{"文件名称", "基本名称", "扩展名", "文件夹", "完整路径", "文件大小", "创建时间", "修改时间",
                              "访问时间", "MD5值"}));
        // Sizes are whole KB rounded up: 0 bytes stay 0, 5 bytes and 1024 bytes give 1, 1025 bytes
        // give 2, and 50 * 1024 * 1024 bytes give 51200.
        QCOMPARE(columnTexts(page->model, 5), (QStringList{"0 KB", "1 KB", "2 KB", "1 KB", "1 KB", "51200 KB"}));
        QCOMPARE(columnTexts(page->model, 9).mid(3),
                 (QStringList{"5d41402abc4b2a76b9719d911017c592", "", bigDigest}));
        // The name is split at its last dot, so k1025.tar.gz has the basic name k1025.tar and the
        // extension gz.
        QCOMPARE(rowTexts(page->model).value(2).section('|', 0, 4),
                 "k1025.tar.gz|k1025.tar|gz|" + QDir::toNativeSeparators(root) + "|"
                     + QDir::toNativeSeparators(root + "/k1025.tar.gz"));
        // The edit role carries a real date and time, not its text. The export test relies on the
        // same column arriving in the workbook as a datetime.
        QCOMPARE(page->model->data(3, 7, Qt::EditRole).toDateTime(), QFileInfo(root + "/hello.txt").lastModified());
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));
        const QList<int> widths{page->tableView->columnWidth(2), page->tableView->columnWidth(6),
                                page->tableView->columnWidth(7), page->tableView->columnWidth(8),
                                page->tableView->columnWidth(9)};
        QCOMPARE(widths, (QList<int>{60, 188, 188, 188, 300}));

        // Unticked: a second listing without 清空 appends, with no digest.
        page->checkBoxMD5->setChecked(false);
        makeFile(root + "/later.txt", "later");
        list({root + "/later.txt"});
        // Six rows from the first listing and one new, so the new file is row 6. The MD5 column
        // stays in the table, with an empty cell there.
        QCOMPARE(page->model->rowCount(), 7);
        QCOMPARE(page->model->data(6, 9).toString(), QString());
    }

    void folders()
    {
        makeFile(root + "/d/分公司10/a.txt", "1");
        makeFile(root + "/d/分公司2/b.txt", "2");
        makeFile(root + "/d/A.txt", "3");
        makeFile(root + "/d/b.txt", "4");
        makeFile(root + "/d/.dot", "5");
        QVERIFY(QFile::link(root + "/d/A.txt", root + "/d/c"));
        QVERIFY(QDir().mkpath(root + "/d/loop"));
        // This link leads back to its own ancestor. A walk that followed it would go round in
        // circles; the expected rows list back as an entry and nothing behind it.
        QVERIFY(QFile::link(root + "/d", root + "/d/loop/back"));
        QVERIFY(QFile::link(root + "/nowhere", root + "/dangling"));

        // Without sub-folders a folder gives the files directly inside it; with them, the rest is added once.
        list({root + "/d", root + "/dangling"});
        // Left out are the hidden .dot, the sub-folders and the dangling link, which causes no
        // message either.
        QCOMPARE(columnTexts(page->model, 0), (QStringList{"A.txt", "b.txt", "c"}));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));

        page->checkBoxSubFolders->setChecked(true);
        list({root + "/d", root + "/dangling"});
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成，3个文件已在列表中，未重复添加"));
        // The three rows of the first listing keep their places and the files from the sub-folders
        // follow. 分公司2 comes before 分公司10, so numbers in names are ordered by value; as plain text
        // 10 would come first.
        QCOMPARE(columnTexts(page->model, 0), (QStringList{"A.txt", "b.txt", "c", "back", "b.txt", "a.txt"}));
        QCOMPARE(columnTexts(page->model, 3).value(5), QDir::toNativeSeparators(root + "/d/分公司10"));
        // A link is listed under its own path, not under that of A.txt, to which it points.
        QCOMPARE(columnTexts(page->model, 4).value(2), QDir::toNativeSeparators(root + "/d/c"));
        QStringList looks;
        for (int row = 0; row < page->model->rowCount(); ++row) {
            // The font is read from one column and the colour from another. Only the two links, c
            // and back, are italic and gray.
            const bool italic = page->model->data(row, 4, Qt::FontRole).value<QFont>().italic();
            const QColor colour = page->model->data(row, 9, Qt::ForegroundRole).value<QBrush>().color();
            looks << QString::number(italic) + (colour == QColor(Qt::gray) ? "gray" : "");
        }
        QCOMPARE(looks, (QStringList{"0", "0", "1gray", "1gray", "0", "0"}));
    }

    // A drop that adds nothing says why: a folder without files of its own, files already listed.
    void dropsThatAddNothing_data()
    {
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QString>("said");
        // The hint about the sub-folder box belongs only to the unticked case; with the box ticked
        // there is nothing left to suggest.
        QTest::newRow("files only below") << false
                                          << "文件夹中没有文件（子文件夹中的文件需勾选“获取子文件夹”）：空";
        QTest::newRow("an empty tree") << true << "文件夹中没有文件：空";
    }
    void dropsThatAddNothing()
    {
        QFETCH(bool, subFolders);
        QFETCH(QString, said);
        QVERIFY(QDir().mkpath(root + "/空/下层"));
        // A hidden file does not count as content: in the ticked case it is the only file in the
        // tree, and the folder is still reported as having none.
        makeFile(root + "/空/.hidden", "h");
        if (!subFolders)
            makeFile(root + "/空/下层/x.txt", "x");
        page->checkBoxSubFolders->setChecked(subFolders);
        Prompt::Script script;
        list({root + "/空"});
        QCOMPARE(page->model->rowCount(), 0);
        QCOMPARE(messages(script), QStringList{"提示|" + said});
        QCOMPARE(page->labelMessage->text(), "完成，" + said);

        makeFile(root + "/a.txt", "a");
        makeFile(root + "/b.txt", "b");
        script.clearRequests();
        // a.txt appears twice in one drop and gets one row. Something was added, so no prompt is
        // due; the last check of this test finds only the prompt of the drop that follows.
        list({root + "/a.txt", root + "/b.txt", root + "/a.txt"});
        QCOMPARE(columnTexts(page->model, 0), (QStringList{"a.txt", "b.txt"}));
        list({root + "/b.txt", root + "/a.txt"});
        QCOMPARE(columnTexts(page->model, 0), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(messages(script), (QStringList{"提示|2个文件已在列表中，未重复添加"}));
    }

    void runs()
    {
        QStringList files;
        for (int i = 0; i < 10; ++i) {
            files << root + QStringLiteral("/f%1.txt").arg(i);
            makeFile(files.last(), "x");
        }
        QStringList statuses;
        QList<int> percents;
        // With this as the context object the lambdas run in the test's thread, whichever thread
        // emits, so the lists need no lock.
        connect(page->worker, &Worker::workerMessage, this, [&](const QString &text) { statuses << text; });
        connect(page->worker, &Worker::workerComplete, this, [&](int value) { percents << value; });
        PageTest::drop(page, files.mid(0, 3));
        // During the listing: "取消", no export, no clearing, drops ignored.
        QCOMPARE(page->pushButtonImport->text(), QStringLiteral("取消"));
        QVERIFY(!page->pushButtonExport->isEnabled() && !page->pushButtonClear->isEnabled());
        // This drop comes while the first listing runs and must be lost, not queued: the count
        // below stays 3, not 10.
        PageTest::drop(page, files);
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonImport->text(), QStringLiteral("导入"), 30000);
        QCOMPARE(page->model->rowCount(), 3);
        // The percentage is rounded up: one of three files is 33.3 and gives 34, two give 67.
        QCOMPARE(percents, (QList<int>{34, 67, 100}));
        list(files);
        QCOMPARE(page->model->rowCount(), 10);
        // The first listing left three statuses, so index 5 is the third of the second one. Its
        // total is 7 because the three files already listed are not counted.
        QCOMPARE(statuses.value(5), QStringLiteral("<3/7>"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成，3个文件已在列表中，未重复添加"));
        QVERIFY(page->pushButtonExport->isEnabled() && page->pushButtonClear->isEnabled());

        // The export of the table, read back.
        const QString out = root + "/out.xlsx";
        Prompt::Script script;
        script.answerPath(out);
        page->pushButtonExport->click();
        // The file's existence alone does not prove the export has ended, so the page's transfer
        // state is awaited as well.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out) && !page->isTransferring(), 30000);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|导出成功：") + out);
        TABULON_VERIFY_LINT(out);
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = list(ws.iter_rows(values_only=True))
print(len(rows), rows[0][0], rows[0][9], rows[1][0], rows[1][5], type(rows[1][7]).__name__)
)"),
                       {out});
        QCOMPARE(read.output.trimmed(), QStringLiteral("11 文件名称 MD5值 f0.txt 1 KB datetime"));
    }

    void cancelAndClose()
    {
        QStringList files;
        // Many files, each with a digest to compute, keep the listing busy long enough to be
        // cancelled and, further down, closed upon.
        for (int i = 0; i < 3000; ++i) {
            files << root + QStringLiteral("/f%1.txt").arg(i);
            makeFile(files.last(), QByteArray(2048, 'y'));
        }
        page->checkBoxMD5->setChecked(true);
        PageTest::drop(page, files);
        page->pushButtonImport->click();
        QCOMPARE(page->pushButtonImport->text(), QStringLiteral("导入"));
        // A new listing started at once after a cancel runs, and the cancelled one never resumes behind it.
        for (const char *name : {"/g0.txt", "/g1.txt"})
            makeFile(root + QLatin1String(name), "g");
        list({root + "/g0.txt", root + "/g1.txt"});
        // How many rows the cancelled listing left depends on timing. Fixed are only that it did
        // not finish, that the count no longer grows, and that the new files are the last two
        // rows.
        const int rows = page->model->rowCount();
        QTest::qWait(500);
        QCOMPARE(page->model->rowCount(), rows);
        QVERIFY2(rows < 3000, qPrintable(QString::number(rows)));
        QCOMPARE(page->model->index(rows - 2, 0).data().toString(), QStringLiteral("g0.txt"));
        QCOMPARE(page->model->index(rows - 1, 0).data().toString(), QStringLiteral("g1.txt"));
        QCOMPARE(page->labelMessage->text(), QStringLiteral("完成"));

        // Closing during a listing ends the worker's thread with the page.
        QPointer<ExtrFileInfo> closing = new ExtrFileInfo(toolRecord(52));
        QThread *thread = closing->workerThread;
        closing->checkBoxMD5->setChecked(true);
        PageTest::drop(closing, files);
        // The spy is attached before the close and the count is read from the spy, so the thread
        // itself need not exist any more at that point.
        QSignalSpy ended(thread, &QThread::finished);
        closing->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 30000);
        QCOMPARE(ended.count(), 1);
    }

private:
    // Drops the paths and waits for the listing's end.
    void list(const QStringList &paths)
    {
        PageTest::drop(page, paths);
        // A drop turns the button to 取消 before it returns, as runs() checks, so the wait cannot
        // succeed before the listing has begun.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonImport->text(), QStringLiteral("导入"), 60000);
        // A little more of the event loop lets signals that are still queued arrive.
        QTest::qWait(20);
    }

    std::unique_ptr<QTemporaryDir> work;
    QString root;
    // Made in init() and deleted in cleanup(), before the next init() replaces the folder.
    ExtrFileInfo *page = nullptr;
};

QTEST_MAIN(ExtrFileInfoTest)
#include "tst_extrfileinfo.moc"
