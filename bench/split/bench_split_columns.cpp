// The column-count split of one sheet of 10,000 rows x 200 columns into pieces of 20 columns, and the totalled
// split of 100 workbooks of 1,000 rows x 10 columns into pieces of 5,000 rows, both in normal mode, each side by
// side with an openpyxl script doing the same job (values and number formats), and the ratios of the times.
//
// Usage: bench_split_columns [SCALE [tabulon-only]]   (SCALE in percent of the sizes above, default 100;
// "tabulon-only" skips the openpyxl side)
#include "bench/split/BenchInput.h"
#include "tools/split/SplitSheetCol.h"
#include "tools/split/SplitSheetTotal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Column A is repeated at the front of each piece and does not count towards its size. With a
// width of 200 and a size of 20 the pieces start at index 1, 21 and so on to 181: ten books, the
// last with 19 columns plus column A. The k < len(cells) test skips what rows shorter than the
// widest do not have.
const char *columnScript = R"(
import sys, os, time, openpyxl
src_path, out_dir, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
start = time.perf_counter()
src = openpyxl.load_workbook(src_path, read_only=True).worksheets[0]
rows = [list(r) for r in src.iter_rows()]
width = max(len(r) for r in rows)
for n, first in enumerate(range(1, width, size), 1):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = src.title
    cols = [0] + list(range(first, min(first + size, width)))
    for r, cells in enumerate(rows, 1):
        for c, k in enumerate(cols, 1):
            if k < len(cells):
                new = ws.cell(row=r, column=c, value=cells[k].value)
                new.number_format = cells[k].number_format
    wb.save(os.path.join(out_dir, "book-%d.xlsx" % n))
print("%.3f" % (time.perf_counter() - start))
)";

// The head comes from the first workbook alone, as values without formats, and the first row of
// each later book is dropped. All data rows are gathered before any piece is written, so a piece
// can span books: 100 books of 1000 rows in pieces of 5000 make 20 files of five books each.
const char *totalScript = R"(
import sys, os, time, openpyxl
out_dir, size, paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
start = time.perf_counter()
head, data = None, []
for p in paths:
    rows = list(openpyxl.load_workbook(p, read_only=True).worksheets[0].iter_rows())
    if head is None:
        head = [c.value for c in rows[0]]
    data.extend([(c.value, c.number_format) for c in r] for r in rows[1:])
for n, first in enumerate(range(0, len(data), size), 1):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "B"
    ws.append(head)
    for r, cells in enumerate(data[first:first + size], 2):
        for c, (value, fmt) in enumerate(cells, 1):
            ws.cell(row=r, column=c, value=value).number_format = fmt
    wb.save(os.path.join(out_dir, "B-%d.xlsx" % n))
print("%.3f" % (time.perf_counter() - start))
)";

// Times one run of a worker's slot; negative after a failure.
double timed(Worker &worker, const std::function<void()> &run)
{
    // The worker is needed here only for its error signal; the slot comes in as a closure, since
    // the two workers' slots differ in name and arguments. The connection is made before run(),
    // which must finish the split before it returns for the time and the failure to mean anything.
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QElapsedTimer timer;
    timer.start();
    run();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the split failed: %s\n", qPrintable(failure));
        return -1;
    }
    return seconds;
}

double timePython(const char *script, const QStringList &arguments)
{
    QProcess python;
    // With -c, Python puts the arguments from sys.argv[1] on, so their order must match the
    // unpacking at the top of each script.
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return -1;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The least scale is 1 percent, which is also what 0 or text that is not a number becomes: 100
    // rows for the column split and one workbook for the totalled one.
    const int scale = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;
    const bool tabulonOnly = argc > 2 && QByteArray(argv[2]) == "tabulon-only";
    QTemporaryDir dir;

    // The column split.
    const int rows = 10000 * scale / 100;
    const QString wide = dir.filePath(QStringLiteral("wide.xlsx"));
    if (!BenchInput::generate(wide, rows, 200)) {
        std::fprintf(stderr, "could not write the input\n");
        return 1;
    }
    QList<WorkBookInfo *> wideList{new WorkBookInfo(wide)};
    SplitInfo columns;
    columns.mode = 3;
    columns.exportMode = 1;
    columns.partSize = 20;
    const QString columnOut = dir.filePath(QStringLiteral("columns"));
    QDir().mkpath(columnOut);
    WorkerSplitSheetColXlsx columnWorker;
    // Capturing by reference is enough because timed() calls the closure before it returns.
    const double columnTime = timed(columnWorker, [&] { columnWorker.slotToSplitSheetCol(&wideList, columnOut, columns); });
    qDeleteAll(wideList);
    if (columnTime < 0)
        return 1;
    std::printf("column split, one sheet of %d x 200 into pieces of 20 columns\n", rows);
    std::printf("  Tabulon normal mode: %.2f s\n", columnTime);
    if (!tabulonOnly) {
        const QString pythonOut = dir.filePath(QStringLiteral("columns-openpyxl"));
        QDir().mkpath(pythonOut);
        // The piece size must equal columns.partSize, or the two sides would do different work.
        const double python = timePython(columnScript, {wide, pythonOut, QStringLiteral("20")});
        if (python < 0)
            return 1;
        std::printf("  openpyxl script:     %.2f s\n  ratio: %.1fx (target: at least 10x)\n", python,
                    python / columnTime);
    }

    // The totalled split.
    const int books = qMax(1, 100 * scale / 100);
    QList<WorkBookInfo *> batch;
    QStringList paths;
    for (int b = 1; b <= books; ++b) {
        const QString path = dir.filePath(QStringLiteral("batch/t%1.xlsx").arg(b, 3, 10, QLatin1Char('0')));
        // The batch folder does not exist at first and saving needs it; on later rounds mkpath()
        // finds it there and still succeeds.
        QDir().mkpath(QFileInfo(path).path());
        // 1001 rows are one head row and 1000 data rows.
        if (!BenchInput::generate(path, 1001, 10)) {
            std::fprintf(stderr, "could not write the input\n");
            return 1;
        }
        // Both lists grow in step, so the worker and the script are given the books in the same
        // order.
        paths << path;
        batch << new WorkBookInfo(path);
    }
    SplitInfo total;
    total.mode = 4;
    total.exportMode = 1;
    total.partSize = 5000;
    const QString totalOut = dir.filePath(QStringLiteral("total"));
    QDir().mkpath(totalOut);
    WorkerSplitSheetTotalXlsx totalWorker;
    const double totalTime = timed(totalWorker, [&] {
        totalWorker.slotToSplitSheetTotal(&batch, totalOut + QStringLiteral("/B.xlsx"), total);
    });
    qDeleteAll(batch);
    if (totalTime < 0)
        return 1;
    std::printf("totalled split, %d workbooks of 1,000 rows x 10 into pieces of 5,000 rows\n", books);
    std::printf("  Tabulon normal mode: %.2f s\n", totalTime);
    if (!tabulonOnly) {
        const QString pythonOut = dir.filePath(QStringLiteral("total-openpyxl"));
        QDir().mkpath(pythonOut);
        // The paths go last because the script takes all arguments from the third on as workbooks;
        // the 5000 must equal total.partSize.
        const double python = timePython(totalScript, QStringList{pythonOut, QStringLiteral("5000")} + paths);
        if (python < 0)
            return 1;
        std::printf("  openpyxl script:     %.2f s\n  ratio: %.1fx (target: at least 10x)\n", python,
                    python / totalTime);
    }
    return 0;
}
