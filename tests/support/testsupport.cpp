/*
 * Starts outside programs, waits for them and hands back what they printed, so tests can check
 * files against independent readers. The Python helpers and the package check share one runner
 * that returns exit code and both streams; the PDF helpers go through a simpler one that returns a
 * single string and parse pdfinfo's text with patterns. Failures come back as values for the test
 * to judge.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace TestSupport {

QString testDataDir() { return QDir::cleanPath(QStringLiteral(TABULON_TEST_DATA_DIR)); }

QString excelCorpusDir() { return testDataDir() + QStringLiteral("/excel-made"); }

// The exit code keeps its initial -1 when the program cannot start or times out, so ok() is false
// and the reason stands in `errors`.
static ProcessResult runProcess(const QString &program, const QStringList &arguments, const QByteArray &input,
                                int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        result.errors = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Python given "-" reads its script up to end of input; without this close it would wait until
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Reaps the killed child before the QProcess goes out of scope.
        process.waitForFinished();
        result.errors = QStringLiteral("%1 timed out").arg(program);
        return result;
    }
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    // After a crash the exit code means nothing, so -1 stands in for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

ProcessResult runPython(const QString &script, const QStringList &args, int timeoutMs)
{
    // The script comes on standard input ("-"), so it needs no temporary file.
    return runProcess(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-")} + args, script.toUtf8(),
                      timeoutMs);
}

ProcessResult runDataScript(const QString &script, const QStringList &args, int timeoutMs)
{
    return runProcess(QStringLiteral("/usr/bin/python3"), QStringList{testDataDir() + QLatin1Char('/') + script} + args,
                      QByteArray(), timeoutMs);
}

QString lintXlsx(const QStringList &paths)
{
    const ProcessResult result =
        runProcess(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(TABULON_SOURCE_DIR "/tests/support/xlsx_check.py")} + paths, QByteArray(),
                   120000);
    if (result.exitCode == 0)
        return QString();
    return QStringLiteral("package check (exit %1): %2%3").arg(QString::number(result.exitCode), result.output,
                                                                 result.errors);
}

// Linux shows each open handle as a link in /proc/self/fd and appends " (deleted)" once its target
// is removed. `folder` must be absolute without a trailing slash: the slash added here keeps
// "/tmp/ab/x" out when counting for "/tmp/a".
int handlesOnRemoved(const QString &folder)
{
    const QDir handles(QStringLiteral("/proc/self/fd"));
    int count = 0;
    // QDir::System is needed to list links whose target no longer exists.
    for (const QString &name : handles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(handles.filePath(name));
        count += target.startsWith(folder + QLatin1Char('/')) && target.endsWith(QStringLiteral(" (deleted)"));
    }
    return count;
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives -1 when no "Pages:" line is found, as when pdfinfo failed.
int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Without a match the whole text is returned, so a failed comparison shows pdfinfo's error.
QString pdfPageSize(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Page size:\\s+(.*)")).match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : info;
}

QString pdfText(const QString &pdf, int page)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace TestSupport
