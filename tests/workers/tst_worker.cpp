// The task object base: closing notice, cancel across threads, the file helpers and the grouping of lines.
#include "workers/FileAccess.h"
#include "workers/Worker.h"
#include "tests/support/testsupport.h"

#include <SheetDoc.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <limits>

using Runs = QList<RowTeam>;

namespace {

// Loops until cancelled, the way tool workers poll the run flag between steps.
class LoopingWorker : public Worker
{
    Q_OBJECT
public:
    // Both fields are written in the worker's thread and read by the test thread, so they are
    // atomic. The step count shows that the loop has really begun before it is cancelled.
    std::atomic<int> steps{0};
    std::atomic<bool> leftLoop{false};
public slots:
    // Runs until stop() clears the running flag from another thread, then still calls finishTask.
    // That call is the point of the class: after a cancel it must emit nothing, even when the
    // worker itself asks for the closing notice.
    void run()
    {
        while (running) {
            ++steps;
            QThread::msleep(1);
        }
        // Set before finishTask, so a reader that sees true knows the loop has ended but not that
        // finishTask has returned. The cancel test therefore also waits for the thread before it
        // counts signals.
        leftLoop = true;
        finishTask(QStringLiteral("/out"));
    }
};

// Reads the environment on each call, so it follows a changed XDG_DATA_HOME. In the trash layout
// used here the moved files lie in "files", and a matching description for each lies in "info".
QString trashFilesFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
}

} // namespace

class TestWorker : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so tests share it and need their own file names unless they
    // mean to overwrite. It is removed with its contents when the test object goes.
    QTemporaryDir folder;

    // Opening with WriteOnly empties a file of the same name, so each data row can start again
    // from known content. The bytes are flushed when the local QFile is destroyed on return. An
    // empty string comes back when the file cannot be opened.
    QString makeFile(const QString &name, const QByteArray &content = "data")
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The sandbox points XDG_DATA_HOME at a throw-away folder; never trash into a real home.
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
    }
    // The overrides outlive a test function, and a failed check returns from it early. Clearing
    // them here, after each function and each data row, keeps a staged refusal from reaching the
    // next test.
    void cleanup() { FileAccess::setOverrides({}); }

    void finishTask_data()
    {
        QTest::addColumn<QString>("exportPath");
        QTest::addColumn<QString>("text");
        QTest::newRow("no path") << "" << "任务完成";
        QTest::newRow("path") << "/tmp/out" << "任务完成，导出位置：/tmp/out";
    }
    // The closing notice goes out twice with the same text, once as a log line and once as the
    // finished signal. With an empty path the text ends after the first words and names no export
    // place.
    void finishTask()
    {
        QFETCH(QString, exportPath);
        QFETCH(QString, text);
        Worker worker;
        QSignalSpy log(&worker, &Worker::workerShowLog);
        QSignalSpy finished(&worker, &Worker::workerFinished);
        worker.finishTask(exportPath);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).at(0).toString(), text);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), text);
    }

    // Two stops in a row must do no more than one. After them finishTask stays silent on both
    // signals; the sizes are added because a sum of zero means neither fired.
    void stoppedTaskStaysSilent()
    {
        Worker worker;
        QSignalSpy log(&worker, &Worker::workerShowLog);
        QSignalSpy finished(&worker, &Worker::workerFinished);
        worker.stop();
        worker.stop();
        QVERIFY(!worker.running);
        worker.finishTask(QStringLiteral("/tmp/out"));
        QCOMPARE(log.size() + finished.size(), 0);
    }

    void cancelFromAnotherThread()
    {
        QThread thread;
        // Created without a parent, because Qt does not move an object that has one to another
        // thread. The test therefore deletes it by hand at the end.
        auto *worker = new LoopingWorker;
        worker->moveToThread(&thread);
        QSignalSpy finished(worker, &Worker::workerFinished);
        thread.start();
        QMetaObject::invokeMethod(worker, "run", Qt::QueuedConnection);
        // Waits until at least one step is done, so that the cancel meets a running loop. A stop
        // made before run() began would test a different case.
        QTRY_VERIFY(worker->steps > 0);
        QVERIFY(!worker->leftLoop);
        // Called directly from the test thread. A queued call would never be served in time, since
        // run() keeps the worker's event loop busy until the flag falls.
        worker->stop();
        QTRY_VERIFY(worker->leftLoop);
        // The event loop can end only once run() has returned, so after wait() finishTask is over
        // as well. Counting the signals earlier could miss a late one, and deleting the worker
        // earlier could pull it from under its own thread.
        thread.quit();
        QVERIFY(thread.wait(10000));
        QCOMPARE(finished.size(), 0);
        delete worker;
    }

    // A signal is sent only when the percentage differs from the last one. The seven calls give
    // three signals, 1, 2 and 100; the opening 0 gives none because it equals the value a fresh
    // worker starts with.
    void progressOnlyWhenChanged()
    {
        Worker worker;
        QSignalSpy complete(&worker, &Worker::workerComplete);
        for (int percent : {0, 1, 1, 1, 2, 2, 100})
            worker.updateProgress(percent);
        QCOMPARE(complete.size(), 3);
        QCOMPARE(complete.at(0).at(0).toInt(), 1);
        QCOMPARE(complete.at(2).at(0).toInt(), 100);
        QCOMPARE(worker.lastProgress, 100);
    }

    void checkRead()
    {
        const QString file = makeFile(QStringLiteral("read.txt"));
        QVERIFY(Worker::checkRead(file));
        QVERIFY(Worker::checkRead(folder.path())); // a folder counts
        QVERIFY(!Worker::checkRead(folder.filePath(QStringLiteral("missing.txt"))));
        // The first slot stages the answer of the read check. The file is the one accepted above,
        // so the refusal can come only from the override.
        FileAccess::setOverrides({[](const QString &) { return false; }, {}, {}});
        QVERIFY(!Worker::checkRead(file));
    }

    void checkWriteMissingFile()
    {
        const QString missing = folder.filePath(QStringLiteral("missing.xlsx"));
        // ignoreMessage also demands the message: the test fails if it is not printed. The quotes
        // around the path are those qDebug puts around a QString.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("Worker::checkWrite file not exists \"%1\"").arg(missing)));
        QVERIFY(!Worker::checkWrite(missing));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // A read-only file is made writable for its owner instead of being refused. The staged refusal
    // for this file never lifts, so the true result cannot depend on asking the override a second
    // time. Starting from read-only for all, owner write is added, while reading by others stays
    // and writing by others is not granted.
    void checkWriteClearsReadOnly()
    {
        const QString file = makeFile(QStringLiteral("readonly.xlsx"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Root may write anything, so the refusal is staged.
        FileAccess::setOverrides({{}, [file](const QString &path) { return path != file; }, {}});
        QVERIFY(Worker::checkWrite(file));
        const QFileDevice::Permissions permissions = QFile::permissions(file);
        QVERIFY(permissions & QFileDevice::WriteOwner);
        QVERIFY(permissions & QFileDevice::ReadOther); // nothing else taken away
        QVERIFY(!(permissions & QFileDevice::WriteOther));

        // A writable file is left exactly as it is.
        const QString other = makeFile(QStringLiteral("plain.xlsx"));
        QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(Worker::checkWrite(other));
        // QFile::permissions reports the rights of the current user beside those of the owner. The
        // test owns the file, so the User flags appear although they were never set.
        QCOMPARE(QFile::permissions(other),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    // Removing means moving to the trash, with the content intact and the info entry written
    // beside it. A file that does not exist counts as removed, so callers can clear an output path
    // without asking first.
    void removeFileMovesToTrash()
    {
        const QString file = makeFile(QStringLiteral("old-output.xlsx"), "keep me");
        QVERIFY(Worker::removeFile(file));
        QVERIFY(!QFileInfo::exists(file));
        QFile trashed(trashFilesFolder() + QStringLiteral("/old-output.xlsx"));
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("keep me"));
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME")
                                  + QStringLiteral("/Trash/info/old-output.xlsx.trashinfo")));

        QVERIFY(Worker::removeFile(folder.filePath(QStringLiteral("never-there.xlsx"))));
    }

    void removeFileMakesTheHomeTrashOrRefuses_data()
    {
        QTest::addColumn<QString>("dataHome"); // relative to a fresh folder; "file" is a plain file there
        QTest::addColumn<bool>("trashed");
        // Neither "new" nor "share" exists yet, so two levels have to be made before the trash
        // itself. In the last two rows a plain file stands where a folder is needed, which no
        // permission can get round.
        QTest::newRow("data folder still to be made") << "new/share" << true;
        QTest::newRow("data folder without a trash") << "." << true;
        QTest::newRow("data folder is a file") << "file" << false;
        QTest::newRow("data folder below a file") << "file/share" << false;
    }

    // Points the data folder at each staged place, removes one file and checks that it either
    // reached the trash there or stayed where it was. The current folder is moved too, so that a
    // trash made from a relative path would be noticed.
    void removeFileMakesTheHomeTrashOrRefuses()
    {
        QFETCH(QString, dataHome);
        QFETCH(bool, trashed);
        QTemporaryDir fresh;
        QFile plain(fresh.filePath(QStringLiteral("file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Turns the "." row into the fresh folder itself, so the paths joined below have no stray
        // dot in them.
        const QString home = QDir::cleanPath(fresh.filePath(dataHome));
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        const QString savedFolder = QDir::currentPath();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        QVERIFY(QDir::setCurrent(folder.path())); // the folder a wrong trash would land in
        const QString file = makeFile(QStringLiteral("replaced.xlsx"), "old");
        const bool removed = Worker::removeFile(file);
        // Folder and environment are put back before the outcome is checked, because a failing
        // check leaves the function at once and later tests would run with the wrong data folder.
        QDir::setCurrent(savedFolder);
        qputenv("XDG_DATA_HOME", savedHome);

        QCOMPARE(removed, trashed);
        QCOMPARE(QFileInfo::exists(file), !trashed);
        // These two names would appear in the current folder if the trash path were built from an
        // empty base.
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("files"))));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("info"))));
        if (!trashed)
            return;
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/Trash/files/replaced.xlsx")));
        // The trash holds private files, so the folders made for it must give no rights to the
        // group or to others. The name is passed as the message to show which of the three failed.
        for (const char *made : {"/Trash", "/Trash/files", "/Trash/info"}) {
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            QVERIFY2(!(QFile::permissions(home + made) & others), made);
        }
    }

    // Qt's existence check follows links, so a link whose target is gone looks like a missing
    // file, and removeFile answers true without moving it. isSymLink looks at the link itself and
    // can therefore still find it.
    void removeFileLeavesDanglingLinks()
    {
        const QString target = makeFile(QStringLiteral("gone.xlsx"));
        const QString link = folder.filePath(QStringLiteral("link.xlsx"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(QFile::remove(target));
        QVERIFY(Worker::removeFile(link));
        QVERIFY(QFileInfo(link).isSymLink()); // nothing touched
        QVERIFY(!QFileInfo::exists(trashFilesFolder() + QStringLiteral("/link.xlsx")));
        QVERIFY(QFile::remove(link));
    }

    // A failed move is tried once more after the file has been made writable, which gives two
    // attempts here. If the trash goes on refusing, the answer is false and the file stays; there
    // is no fall back to deleting.
    void removeFileRetriesAfterMakingWritable()
    {
        const QString file = makeFile(QStringLiteral("stubborn.xlsx"));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        int attempts = 0;
        FileAccess::Overrides overrides;
        // Answers from the owner's write bit, so it turns from false to true once removeFile has
        // changed the permissions. This also works for root, for whom a real check would succeed
        // from the start.
        overrides.writable = [file](const QString &path) { return path != file || (QFile::permissions(path) & QFileDevice::WriteOwner); };
        overrides.moveToTrash = [&attempts](const QString &path) {
            // The first attempt fails as a read-only file would on a system that refuses it.
            return ++attempts > 1 && QFile::moveToTrash(path);
        };
        FileAccess::setOverrides(overrides);
        QVERIFY(Worker::removeFile(file));
        QCOMPARE(attempts, 2);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(QFileInfo::exists(trashFilesFolder() + QStringLiteral("/stubborn.xlsx")));

        // When the trash refuses twice, nothing is deleted.
        const QString kept = makeFile(QStringLiteral("kept.xlsx"));
        overrides.moveToTrash = [](const QString &) { return false; };
        FileAccess::setOverrides(overrides);
        QVERIFY(!Worker::removeFile(kept));
        QVERIFY(QFileInfo::exists(kept));
    }

    // The workbook library's own replacements (an xls converted over an old file) take the same way to the
    // recycle bin: a refusal staged there leaves the old file as it was.
    void libraryReplacementsUseTheSameTrash_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("moved") << false;
        QTest::newRow("refused") << true;
    }
    void libraryReplacementsUseTheSameTrash()
    {
        QFETCH(bool, refused);
        const QString old = makeFile(QStringLiteral("converted.xlsx"), "older");
        QStringList asked;
        FileAccess::Overrides overrides;
        overrides.moveToTrash = [&asked, refused](const QString &path) {
            asked << QFileInfo(path).fileName();
            // Plain deletion stands in for the trash: it frees the path for the new file when the
            // move is allowed. On a refusal the file is not touched.
            return !refused && QFile::remove(path);
        };
        FileAccess::setOverrides(overrides);
        SheetDoc xls(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-pagesetup.xls")));
        const bool saved = xls.saveAs(old);
        FileAccess::setOverrides({});
        QCOMPARE(saved, !refused);
        QVERIFY(!asked.isEmpty());
        // The first file sent to the trash must be the old target itself, not the working file the
        // library writes beside it.
        QCOMPARE(asked.first(), QStringLiteral("converted.xlsx"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One comparison covers both rows: the old bytes are there exactly when the move was
        // refused.
        QCOMPARE(file.readAll() == "older", refused);
        // Hidden is needed because names that begin with a dot are otherwise left out of the
        // listing. No working file may remain, whether the save went through or not.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral(".~converted*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void splitRowTeams_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("tail");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("rows of 4") << 1 << 10 << 1 << 0 << 1 << 4 << Runs{{2, 5}, {6, 9}, {10, 10}};
        QTest::newRow("4 groups") << 1 << 10 << 1 << 0 << 2 << 4 << Runs{{2, 4}, {5, 6}, {7, 8}, {9, 10}};
        QTest::newRow("head and tail") << 3 << 20 << 2 << 3 << 1 << 5 << Runs{{5, 9}, {10, 14}, {15, 17}};
        // Three lines fill three of the five groups. The other two are kept as empty runs, written
        // with the last line before the first, {4, 3}, so the list still has the length asked for.
        QTest::newRow("more groups than lines")
            << 1 << 3 << 0 << 0 << 2 << 5 << Runs{{1, 1}, {2, 2}, {3, 3}, {4, 3}, {4, 3}};
        QTest::newRow("nothing left") << 1 << 3 << 2 << 2 << 1 << 4 << Runs{};
        QTest::newRow("absurd group count") << 1 << 3 << 0 << 0 << 2 << std::numeric_limits<int>::max() << Runs{};
        QTest::newRow("zero count") << 1 << 10 << 0 << 0 << 1 << 0 << Runs{};
        QTest::newRow("zero groups") << 1 << 10 << 0 << 0 << 2 << 0 << Runs{};
        QTest::newRow("one group") << 1 << 10 << 0 << 0 << 2 << 1 << Runs{{1, 10}};
    }
    void splitRowTeams()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, head);
        QFETCH(int, tail);
        QFETCH(int, mode);
        QFETCH(int, count);
        Worker worker;
        // QTEST compares the result with the "runs" column of the current row, which is why that
        // column is not fetched above.
        QTEST(worker.splitRowTeams(first, last, head, tail, mode, count, QStringLiteral("行")), "runs");
    }

    void splitRowTeamsLog()
    {
        Worker worker;
        QSignalSpy log(&worker, &Worker::workerShowLog);
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        const Runs runs = worker.splitRowTeams(1, 2501, 1, 0, 1, 1000, QStringLiteral("行"));
        QCOMPARE(runs.size(), 3);
        QCOMPARE(log.size(), 4);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("分组个数：3"));
        QCOMPARE(log.at(1).at(0).toString(), QStringLiteral("分组：(第1组)(2行~1001行)(共1000行)"));
        QCOMPARE(log.at(3).at(0).toString(), QStringLiteral("分组：(第3组)(2002行~2501行)(共500行)"));
        QCOMPARE(warnings.size(), 0);

        log.clear();
        QVERIFY(worker.splitRowTeams(1, 3, 2, 2, 1, 4, QStringLiteral("列")).isEmpty());
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("分组个数：0"));
    }
};

// The tests need an event loop for threads and timed waits but no window, so no display has to be
// present. The moc output is included because the Q_OBJECT classes are defined in this source
// file.
QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
