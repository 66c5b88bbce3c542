// The oracles every other test relies on must be there: Debian's python3 with openpyxl, xlrd and xlwt, and our
// package checker, which has to tell a clean package from a damaged one, fault by fault, and pass every workbook
// Excel wrote. Nothing a test reads may lie outside the checkout.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

class TestHarness : public QObject
{
    Q_OBJECT
private slots:
    void sandboxIsFresh()
    {
        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString home = qEnvironmentVariable("HOME");
        QVERIFY(home.contains(QStringLiteral("tabulon-test.")));
        QVERIFY(qEnvironmentVariable("XDG_DATA_HOME").startsWith(home.section('/', 0, -2)));
    }

    void pythonOraclesWork()
    {
        TABULON_PYTHON(result, QStringLiteral("import sys, openpyxl, xlrd, xlwt\nprint(sys.argv[1])\n"),
                       {QStringLiteral("ok")});
        QCOMPARE(result.output.trimmed(), QStringLiteral("ok"));
    }

    // A fresh machine has only what tabulon.sh installs: every module a test or benchmark imports must be in it.
    void importedModulesAreInstalledByTheScript()
    {
        const TestSupport::ProcessResult result = TestSupport::runPython(
            QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n"),
            {QStringLiteral(TABULON_SOURCE_DIR "/tests/support/python_packages.py"), QStringLiteral(TABULON_SOURCE_DIR)});
        QVERIFY2(result.ok(), qPrintable(result.output + result.errors));
    }

    void lintTellsCleanFromBroken()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.xlsx"));
        const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
        TABULON_PYTHON(result,
                       QStringLiteral("import sys, openpyxl\n"
                                      "wb = openpyxl.Workbook(); wb.active['A1'] = 1; wb.save(sys.argv[1])\n"
                                      "open(sys.argv[2], 'wb').write(b'not a zip')\n"),
                       {good, bad});
        TABULON_VERIFY_LINT(good);
        QVERIFY(!TestSupport::lintXlsx(bad).isEmpty());
    }

    // One clean hand-made package and one copy per fault: the checker passes the first and names each fault.
    void checkerNamesEachFault()
    {
        QTemporaryDir dir;
        QFile script(TestSupport::testDataDir() + QStringLiteral("/support/broken_packages.py"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        TABULON_PYTHON(made, QString::fromUtf8(script.readAll()), {dir.path()});
        TABULON_VERIFY_LINT(dir.filePath(QStringLiteral("clean.xlsx")));
        const QStringList cases = made.output.split('\n', Qt::SkipEmptyParts);
        QVERIFY(cases.size() > 20);
        for (const QString &line : cases) {
            const QString file = line.section('\t', 0, 0);
            const QString words = line.section('\t', 1);
            const QString report = TestSupport::lintXlsx(dir.filePath(file));
            QVERIFY2(report.contains(words), qPrintable(file + QStringLiteral(" should report \"") + words +
                                                        QStringLiteral("\": ") + report));
        }
    }

    void excelMadeWorkbooksAreCleanAndLicensed()
    {
        const QDir corpus(TestSupport::excelCorpusDir());
        QVERIFY(corpus.exists(QStringLiteral("LICENSE")));
        const QStringList files =
            corpus.entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 60);
        QStringList paths;
        for (const QString &file : files)
            paths << corpus.filePath(file);
        TABULON_VERIFY_LINT(paths);
    }

    // The tests run on a clone with nothing beside it: none may reach outside the checkout for its inputs.
    void testsReadNothingOutsideTheCheckout()
    {
        QStringList offenders;
        QDirIterator it(QStringLiteral(TABULON_SOURCE_DIR "/tests"), {QStringLiteral("*.cpp"), QStringLiteral("*.h"),
                                                                        QStringLiteral("*.py"), QStringLiteral("*.txt"),
                                                                        QStringLiteral("*.sh")},
                        QDir::Files, QDirIterator::Subdirectories);
        // Written in two pieces so this file does not find itself.
        const QStringList outside{QStringLiteral("../") + QStringLiteral("shared"),
                                  QStringLiteral("/work/") + QStringLiteral("shared"),
                                  QStringLiteral("TABULON_SHARED") + QStringLiteral("_DIR")};
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString &word : outside)
                if (text.contains(word))
                    offenders << file.fileName() + QStringLiteral(": ") + word;
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestHarness)
#include "tst_harness.moc"
