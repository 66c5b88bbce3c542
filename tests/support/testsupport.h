#pragma once
// Helpers shared by the test executables: the real programs we check our output with (Debian's python3 with
// openpyxl, xlrd and xlwt, and our package checker tests/support/xlsx_check.py), and the folders tests read from.
// Everything a test reads is in the checkout.
#include <QString>
#include <QStringList>
#include <QtTest>

namespace TestSupport {

// Workbooks written by Excel, one feature each: tests/data/excel-made.
QString excelCorpusDir();
// Small committed fixtures: tests/data.
QString testDataDir();

struct ProcessResult {
    int exitCode = -1;
    QString output; // standard output
    QString errors; // standard error
    bool ok() const { return exitCode == 0; }
};

// Runs a Python script with /usr/bin/python3 (Debian's, which has openpyxl, xlrd and xlwt; a python3 earlier on
// PATH may lack them). The script gets `args` as sys.argv[1:]. Waits at most `timeoutMs`.
ProcessResult runPython(const QString &script, const QStringList &args = {}, int timeoutMs = 120000);
// Runs a script file of tests/data (`script` relative to it) the same way.
ProcessResult runDataScript(const QString &script, const QStringList &args = {}, int timeoutMs = 120000);

// Runs the package checker over one or more xlsx packages; returns its report, empty when every file is clean.
QString lintXlsx(const QStringList &paths);
inline QString lintXlsx(const QString &path) { return lintXlsx(QStringList{path}); }

// Printed pages, read with poppler-utils: a program's standard output (or a text saying it failed), the page count
// and page size pdfinfo gives, and the text of one page (counted from 1) as pdftotext -layout reads it.
QString runTool(const QString &program, const QStringList &args);
int pdfPages(const QString &pdf);
QString pdfPageSize(const QString &pdf);
QString pdfText(const QString &pdf, int page);

// The handles this process holds on files or folders under `folder` that are removed since (whose space the
// system frees only once they are let go of).
int handlesOnRemoved(const QString &folder);

} // namespace TestSupport

// Fails the test with the checker's report when a package we wrote would make a spreadsheet program repair it.
#define TABULON_VERIFY_LINT(path)                                                                                  \
    do {                                                                                                           \
        const QString lintReport_ = TestSupport::lintXlsx(path);                                                   \
        QVERIFY2(lintReport_.isEmpty(), qPrintable(lintReport_));                                                  \
    } while (false)

// Runs a Python oracle and fails the test when it does not exit 0; yields its standard output.
#define TABULON_PYTHON(result, script, ...)                                                                        \
    const TestSupport::ProcessResult result = TestSupport::runPython(script, ##__VA_ARGS__);                       \
    QVERIFY2(result.ok(), qPrintable(QStringLiteral("python failed (%1): %2").arg(result.exitCode).arg(result.errors)))
