// Generates one workbook of 100,000 rows x 10 columns (Chinese texts, numbers, dates) with our library and the same
// with openpyxl's write-only mode, and times our load and iteration of each against SheetJS's read (whole processes),
// our load plus save against openpyxl, and merges and formulas for linear growth.
// Each measured phase runs in its own process so its peak memory is its own.
#include "xlsxdocument.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

namespace {
constexpr int rows = 100000, columns = 10;

// Linux gives ru_maxrss in kilobytes, hence the division by 1024. It is the highest value since
// the process began and never falls, so it must be read after the work it is to cover.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Rows and columns count from 1 here. The contents follow the same rules as the Python script in
// generateStreaming, so a change to one must be made in the other or the two files no longer
// compare.
void generate(const QString &path)
{
    Xlsx::Document doc;
    doc.addSheet(QStringLiteral("数据"));
    const QDate base(2020, 1, 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            // Columns 3, 6 and 9 hold texts, 1, 4, 7 and 10 numbers, and 2, 5 and 8 dates. Row 2,
            // column 4 gets 2 * 1.25 + 4 = 6.5. The texts repeat every 5000 rows, which makes 3 *
            // 5000 = 15,000 different strings.
            switch (c % 3) {
            case 0:
                doc.write(r, c, QStringLiteral("文本%1-%2 text").arg(r % 5000).arg(c));
                break;
            case 1:
                doc.write(r, c, r * 1.25 + c);
                break;
            default:
                doc.write(r, c, base.addDays(r % 3000));
            }
        }
    if (!doc.saveAs(path))
        std::printf("generate: save failed\n");
}

// The child's side of run: does one job and prints its figures on one line, parted by single
// spaces. The callers pick them by position, so their order is part of the contract. For "merges"
// and "formulas" the second argument is a count, not a path. An unknown mode prints nothing.
int phase(const QString &mode, const QString &path)
{
    // Starts inside the child, so the printed time leaves out the start of the process;
    // compareReads takes that in with its own outside timing.
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("load")) {
        Xlsx::Document doc(path);
        qint64 cells = 0;
        Xlsx::Worksheet *ws = doc.currentWorksheet();
        const Xlsx::CellRange d = ws->dimension();
        // Visits the whole used range and counts the cells that hold a value; a sheet filled to
        // 100,000 x 10 gives 1,000,000.
        for (int r = d.firstRow(); r <= d.lastRow(); ++r)
            for (int c = d.firstColumn(); c <= d.lastColumn(); ++c)
                cells += ws->read(r, c).isValid();
        std::printf("%.3f %.1f %lld\n", timer.elapsed() / 1000.0, peakMegabytes(), cells);
    } else if (mode == QLatin1String("loadsave")) {
        Xlsx::Document doc(path);
        // Saves under a longer name (bench.xlsx becomes bench.xlsx.ours.xlsx), so the input stays
        // as it was for the openpyxl run that follows.
        doc.saveAs(path + QStringLiteral(".ours.xlsx"));
        std::printf("%.3f %.1f\n", timer.elapsed() / 1000.0, peakMegabytes());
    } else if (mode == QLatin1String("merges") || mode == QLatin1String("formulas")) {
        const int n = path.toInt();
        Xlsx::Document doc;
        doc.addSheet(QStringLiteral("S"));
        // Each merge has two rows to itself, so none overlap: i = 8 merges rows 17 to 18 of
        // columns 2 to 3. For formulas, i = 4 puts A5*2 into B5. Nothing is saved, so the time is
        // that of building in memory.
        for (int i = 0; i < n; ++i) {
            if (mode == QLatin1String("merges"))
                doc.mergeCells(Xlsx::CellRange(i * 2 + 1, 1 + i % 7, i * 2 + 2, 2 + i % 7));
            else
                doc.writeFormula(i + 1, 2, Xlsx::CellFormula(QStringLiteral("A%1*2").arg(i + 1)), Xlsx::Format(), 0);
        }
        std::printf("%.3f\n", timer.elapsed() / 1000.0);
    }
    return 0;
}

// Runs a program to its end and returns its output split at spaces; "seconds" receives the time
// from start to exit, process start included. A program that prints nothing gives one empty
// string, which the callers read as 0.
QStringList run(const QString &program, const QStringList &args, double *seconds = nullptr)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    // -1 waits without limit; the default of 30 seconds could cut off a slow run.
    p.waitForFinished(-1);
    if (seconds)
        *seconds = timer.elapsed() / 1000.0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

// The same shape written the way streaming writers do (openpyxl's write-only mode, as pandas and many scripts use
// it): every text an inline string, Chinese as numeric character references.
bool generateStreaming(const QString &path)
{
    QProcess p;
    // The first arg fills %1 with the rows and the second %2 with the columns; the script's other
    // percent signs are not followed directly by a digit and stay as they are. With -c,
    // sys.argv[1] is the first argument after the script, here the path.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("数据")
base = datetime.date(2020, 1, 1)
for r in range(1, %1 + 1):
    row = []
    for c in range(1, %2 + 1):
        if c % 3 == 0: row.append("文本%d-%d text" % (r % 5000, c))
        elif c % 3 == 1: row.append(r * 1.25 + c)
        else: row.append(base + datetime.timedelta(days=r % 3000))
    ws.append(row)
wb.save(sys.argv[1])
)PY").arg(rows).arg(columns), path});
    p.waitForFinished(-1);
    return p.exitCode() == 0;
}

// Our load and iteration against SheetJS's read, each a whole fresh process timed from outside.
void compareReads(const QString &self, const QString &label, const QString &file)
{
    double ours = 0, js = 0;
    // The child prints seconds, peak megabytes and cells, in that order; the SheetJS script's line
    // is read as seconds, then cells.
    const QStringList load = run(self, {QStringLiteral("load"), file}, &ours);
    const QStringList sheetjs = run(QStringLiteral("node"), {QStringLiteral(BENCH_DIR "/sheetjs_read.js"), file}, &js);
    // The factor comes from the outside times: 6 s for SheetJS against 2 s for ours prints 3.0x. A
    // field that was not printed shows as empty, since value() accepts an index past the end.
    std::printf("%s: load + iterate, whole processes: ours %.3f s (inside %.3f s, peak %s MB, %s cells), "
                "SheetJS %.3f s (inside %s s, %s cells): %.1fx\n",
                qPrintable(label), ours, load.value(0).toDouble(), qPrintable(load.value(1)),
                qPrintable(load.value(2)), js, qPrintable(sheetjs.value(0)), qPrintable(sheetjs.value(1)),
                ours > 0 ? js / ours : 0);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program starts itself again for each phase: with a mode and an argument it is such a
    // child and must not reach the driver code below, which would start more children.
    if (args.size() >= 3)
        return phase(args.at(1), args.at(2));

    const QString dir = QDir::temp().filePath(QStringLiteral("tabulon-bench-xlsx"));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/bench.xlsx");
    QElapsedTimer timer;
    timer.start();
    generate(file);
    std::printf("generated %d x %d in %.2f s: %s\n", rows, columns, timer.elapsed() / 1000.0, qPrintable(file));

    // An absolute path, so the children are found whatever the working directory is.
    const QString self = app.applicationFilePath();
    const QString streaming = dir + QStringLiteral("/streaming.xlsx");
    timer.restart();
    if (!generateStreaming(streaming))
        std::printf("generate: openpyxl write-only failed\n");
    std::printf("generated %d x %d with openpyxl write-only in %.2f s: %s\n", rows, columns, timer.elapsed() / 1000.0,
                qPrintable(streaming));
    compareReads(self, QStringLiteral("ours (shared strings)"), file);
    compareReads(self, QStringLiteral("streaming writer (inline strings)"), streaming);

    // Both sides time themselves from within, openpyxl after its import, so neither figure
    // includes the start of the process.
    const QStringList loadSave = run(self, {QStringLiteral("loadsave"), file});
    const QStringList openpyxl = run(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("import sys,time,openpyxl\nt=time.time()\n"
                                                     "wb=openpyxl.load_workbook(sys.argv[1])\nwb.save(sys.argv[1]+'.py.xlsx')\n"
                                                     "print('%.3f'%(time.time()-t))"),
                                      file});
    const double oursSave = loadSave.value(0).toDouble(), py = openpyxl.value(0).toDouble();
    std::printf("load + save:    ours %.3f s (peak %s MB), openpyxl %.3f s: %.1fx\n", oursSave,
                qPrintable(loadSave.value(1)), py, oursSave > 0 ? py / oursSave : 0);
    for (const char *mode : {"merges", "formulas"}) {
        // Each mode runs with a count and with its double. 0.5 s and then 1.0 s give a ratio of 2;
        // work that grows with the square of the count would come near 4.
        const int base = QLatin1String(mode) == QLatin1String("merges") ? 10000 : 100000;
        const double t1 = run(self, {QLatin1String(mode), QString::number(base)}).value(0).toDouble();
        const double t2 = run(self, {QLatin1String(mode), QString::number(base * 2)}).value(0).toDouble();
        std::printf("%s: %d in %.3f s, %d in %.3f s (ratio %.2f; 2 is linear)\n", mode, base, t1, base * 2, t2,
                    t1 > 0 ? t2 / t1 : 0);
    }
    return 0;
}
