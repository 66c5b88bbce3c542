// The configuration file: created at first start, read back, and kept in the per-user folder when the program
// folder cannot be written.
#include "workers/AppFolders.h"
#include "workers/FileAccess.h"
#include "workers/WorkerCom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// The settings under test are static and shared by the whole process. Each test therefore starts
// from known values and its own empty program folder, set in init(), and cleanup() takes the
// overrides away again.
class TestWorkerConfig : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it for each test; the reset also deletes the
    // previous folder from disk.
    QScopedPointer<QTemporaryDir> root;

    // Three separate assignments, not one atomic step: a thread reading meanwhile may get the new
    // office together with the old code.
    void setStatics(const QString &office, const QString &code, const QString &split)
    {
        WorkerCom::defaultOffice = office;
        Worker::csvCode = code;
        Worker::csvSplit = split;
    }
    // Follows the current root, so it is meaningful only after init().
    QString configFile() const { return root->path() + QStringLiteral("/config/config.ini"); }
    // Creates the parent folders first, as QFile does not. The file is closed when the function
    // returns, so the content is on disk before the caller reads it.
    void writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void init()
    {
        root.reset(new QTemporaryDir);
        QVERIFY(root->isValid());
        setAppRootPath(root->path());
        // These are the values firstStartCreatesFolderAndFile() expects to find in the new file.
        setStatics(QString(), QStringLiteral("GBK"), QStringLiteral(","));
    }
    void cleanup()
    {
        // Without this, the program folder made unwritable in one test would stay so for the next.
        FileAccess::setOverrides({});
        setAppRootPath(QString());
    }

    // With no file present, readConfig() must succeed and write the current settings out. The raw
    // text is checked too, including the quotes around the comma.
    void firstStartCreatesFolderAndFile()
    {
        QVERIFY(!QFileInfo::exists(root->path() + QStringLiteral("/config")));
        QVERIFY(WorkerCom::readConfig());
        QFile file(configFile());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[com]\ndefault=\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[csv]\ncode=GBK\nsplit=\",\"\n")), qPrintable(text));

        // A later start reads the same values back.
        setStatics(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
        // The settings were just changed to x, y and z, so the old values can only come from the
        // file.
        QVERIFY(WorkerCom::readConfig());
        QCOMPARE(WorkerCom::defaultOffice, QString());
        QCOMPARE(Worker::csvCode, QStringLiteral("GBK"));
        QCOMPARE(Worker::csvSplit, QStringLiteral(","));
    }

    void readsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("split");
        QTest::newRow("wps") << QByteArray("[com]\ndefault=WPS\n[csv]\ncode=UTF-8\nsplit=\"|\"\n")
                             << "WPS" << "UTF-8" << "|";
        // Missing keys overwrite the settings with empty text; GBK and the comma from init() must
        // not survive the read.
        QTest::newRow("no csv group gives empty texts, not the built-in defaults")
            << QByteArray("[com]\ndefault=Excel\n") << "Excel" << "" << "";
        QTest::newRow("empty file") << QByteArray() << "" << "" << "";
        QTest::newRow("utf-8 text") << QByteArray("[com]\ndefault=\xe9\x87\x91\xe5\xb1\xb1\n") << "金山" << ""
                                    << "";
    }
    void readsWhatTheFileHolds()
    {
        QFETCH(QByteArray, content);
        writeFile(configFile(), content);
        QVERIFY(WorkerCom::readConfig());
        // value() yields a plain QString, the type of the data column that QTEST compares with.
        QTEST(WorkerCom::defaultOffice.value(), "office");
        QTEST(Worker::csvCode.value(), "code");
        QTEST(Worker::csvSplit.value(), "split");
    }

    // Separators that an ini file can easily lose or misread: a semicolon may start a comment, and
    // a bare tab or space may be trimmed away.
    void valuesSurviveWriteAndRead_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("split");
        QTest::newRow("comma") << "Excel" << ",";
        QTest::newRow("tab") << "WPS" << "\t";
        QTest::newRow("semicolon") << "" << ";";
        QTest::newRow("space") << "Excel" << " ";
        QTest::newRow("full-width comma") << "WPS" << "，";
    }
    void valuesSurviveWriteAndRead()
    {
        QFETCH(QString, office);
        QFETCH(QString, split);
        setStatics(office, QStringLiteral("UTF-16LE"), split);
        QVERIFY(WorkerCom::writeConfig());
        // The value just written stays in force.
        QCOMPARE(WorkerCom::defaultOffice, office);
        // Overwrites all three settings, so that the checks below prove the file was read and not
        // that memory was left untouched.
        setStatics(QStringLiteral("other"), QStringLiteral("other"), QStringLiteral("other"));
        QVERIFY(WorkerCom::readConfig());
        QCOMPARE(WorkerCom::defaultOffice, office);
        QCOMPARE(Worker::csvCode, QStringLiteral("UTF-16LE"));
        QCOMPARE(Worker::csvSplit, split);
    }

    // Two kinds of failure, one in creating the folder and one in opening the file. In both the
    // call must return false and leave the settings as they were.
    void failuresLeaveTheSettingsAlone()
    {
        // "config" is a file, so the folder cannot be created.
        writeFile(root->path() + QStringLiteral("/config"), "not a folder");
        setStatics(QStringLiteral("WPS"), QStringLiteral("Big5"), QStringLiteral(";"));
        QVERIFY(!WorkerCom::readConfig());
        QVERIFY(!WorkerCom::writeConfig());
        QCOMPARE(WorkerCom::defaultOffice, QStringLiteral("WPS"));
        QCOMPARE(Worker::csvCode, QStringLiteral("Big5"));
        QCOMPARE(Worker::csvSplit, QStringLiteral(";"));

        // "config.ini" exists but cannot be opened for reading.
        QVERIFY(QFile::remove(root->path() + QStringLiteral("/config")));
        // Makes a folder named config.ini: the path exists, but opening it as a file fails. The
        // plain file "config" had to go first, as it blocked this path.
        QVERIFY(QDir().mkpath(configFile()));
        QVERIFY(!WorkerCom::readConfig());
        QCOMPARE(Worker::csvCode, QStringLiteral("Big5"));
    }

    void unwritableProgramFolderUsesPerUserFolder()
    {
        const QString programFolder = root->path();
        // Only the second override is set. It answers false for paths that begin with the program
        // folder and true for others, so a folder that is really writable is treated as if it were
        // not.
        FileAccess::setOverrides({{}, [programFolder](const QString &path) {
                                      return !path.startsWith(programFolder);
                                  }, {}});
        const QString userFile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                 + QStringLiteral("/config/config.ini");
        QVERIFY(userFile.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")) || qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
        // The per-user folder is not the temporary one, so a file left there would spoil the test.
        // The last line removes the one created here.
        QVERIFY(!QFileInfo::exists(userFile));

        setStatics(QStringLiteral("Excel"), QStringLiteral("GBK"), QStringLiteral(","));
        QVERIFY(WorkerCom::readConfig());
        QVERIFY(QFileInfo::exists(userFile));
        QVERIFY(!QFileInfo::exists(programFolder + QStringLiteral("/config")));
        QCOMPARE(configFolderPath(), QFileInfo(userFile).path());

        Worker::csvCode = QStringLiteral("UTF-8");
        QVERIFY(WorkerCom::writeConfig());
        // Cleared between writing and reading, so that UTF-8 can come back only from the per-user
        // file.
        Worker::csvCode.clear();
        QVERIFY(WorkerCom::readConfig());
        QCOMPARE(Worker::csvCode, QStringLiteral("UTF-8"));
        QVERIFY(QFile::remove(userFile));
    }

    void settingsReadWhileAssigned()
    {
        // The environment check assigns the settings on the GUI thread (and a worker may read the file again)
        // while call-mode and csv workers read them: every read sees one whole value, never a torn one.
        const QStringList offices{QStringLiteral("Excel"), QStringLiteral("WPS").repeated(40)};
        const QStringList codes{QStringLiteral("GBK"), QStringLiteral("UTF-16LE").repeated(40)};
        const QStringList splits{QStringLiteral(","), QStringLiteral(";;").repeated(40)};
        setStatics(offices.at(0), codes.at(0), splits.at(0));
        WorkerCom::isWps = false;
        std::atomic<bool> done{false};
        std::atomic<int> torn{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
            // The threads capture local variables by reference, so they must be joined before this
            // function returns.
            readers.emplace_back([&] {
                while (!done) {
                    // Each setting is copied and checked by itself. Pairs from different rounds,
                    // such as the short office with the long code, are allowed.
                    const QString office = WorkerCom::defaultOffice;
                    const QString code = Worker::csvCode;
                    const QString split = Worker::csvSplit;
                    // Either value is right here; the read is there to run alongside the writer's
                    // assignments.
                    const bool wps = WorkerCom::isWps;
                    Q_UNUSED(wps)
                    if (!offices.contains(office) || !codes.contains(code) || !splits.contains(split))
                        ++torn;
                }
            });
        }
        std::thread writer([&] {
            for (int i = 0; i < 20000; ++i) {
                setStatics(offices.at(i % 2), codes.at(i % 2), splits.at(i % 2));
                WorkerCom::isWps = i % 2 == 1;
            }
        });
        // The order matters: readers loop until done is set, so joining them earlier would wait
        // forever, and setting done earlier would end the reads while the writer is still busy.
        writer.join();
        done = true;
        for (std::thread &reader : readers)
            reader.join();
        QCOMPARE(torn.load(), 0);
    }

    void programFolderWalksAboveBuildFolders()
    {
        // Drops the root set by init(), so that appRootPath() works it out from the location of
        // the executable.
        setAppRootPath(QString());
        const QString rootPath = appRootPath();
        const QString executableFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
        QVERIFY2(executableFolder.startsWith(rootPath), qPrintable(rootPath));
        QVERIFY(!rootPath.contains(QStringLiteral("build")));
        // The folder just below the result is the first one on the way up that still contained "build".
        if (executableFolder != rootPath) {
            // Example: with root /a/p and executable folder /a/p/build/tests, the search starts
            // behind the slash that follows the root and gives /a/p/build. If the executable
            // folder is itself directly below the root, indexOf returns -1 and left(-1) keeps the
            // whole path.
            const QString below = executableFolder.left(executableFolder.indexOf(QLatin1Char('/'), rootPath.size() + 1));
            QVERIFY2(below.contains(QStringLiteral("build")), qPrintable(below));
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkerConfig)
#include "tst_workerconfig.moc"
