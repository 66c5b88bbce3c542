// The oracles every other test relies on must be there: Debian's python3 with openpyxl, xlrd and xlwt, and the
// xlsx lint tool, which has to tell a clean package from a damaged one.
#include "testsupport.h"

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
};

QTEST_GUILESS_MAIN(TestHarness)
#include "tst_harness.moc"
