// Splitting one sheet of 100,000 rows x 10 columns into pieces of 1,000 rows, one workbook per piece, in normal
// mode and in call mode, side by side with an openpyxl script doing the same job, and the ratio of the times.
//
// Usage: bench_split [ROWS [PIECE_ROWS [tabulon-only]]]   (defaults 100000 and 1000; "tabulon-only" skips the
// openpyxl side)
#include "tools/split/SplitSheetRow.h"

#include "bench/split/BenchInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// The clock starts after the imports and covers reading, cutting and saving; the seconds are the
// only line on stdout, which main() parses. The head row is repeated in each piece: 100000 rows
// leave 99999 of data, so pieces of 1000 make 100 books, the last with 999 rows of data.
const char *openpyxlScript = R"(
import sys, os, time, copy, openpyxl
src_path, out_dir, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
start = time.perf_counter()
src = openpyxl.load_workbook(src_path, read_only=True).worksheets[0]
rows = list(src.iter_rows())
head, data = rows[0], rows[1:]
def put(ws, r, cells):
    for c, cell in enumerate(cells, 1):
        new = ws.cell(row=r, column=c, value=cell.value)
        new.number_format = cell.number_format
for n, first in enumerate(range(0, len(data), size), 1):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = src.title
    put(ws, 1, head)
    for i, cells in enumerate(data[first:first + size], 2):
        put(ws, i, cells)
    wb.save(os.path.join(out_dir, "book-%d.xlsx" % n))
print("%.3f" % (time.perf_counter() - start))
)";

// Runs one worker over the listed book into `out`; the time in seconds, or a negative value on failure.
template <typename SplitWorker>
double timeSplit(const QList<WorkBookInfo *> &list, const QString &out, const SplitInfo &info)
{
    // Each run gets a fresh worker, built and connected before the clock starts, so that only the
    // slot call is timed. The type must offer slotToSplitSheetRow with these arguments and the
    // workerOnError signal.
    SplitWorker worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QElapsedTimer timer;
    timer.start();
    worker.slotToSplitSheetRow(&list, out, info);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the split failed: %s\n", qPrintable(failure));
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int pieceRows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("book.xlsx"));
    // toInt() yields 0 for text that is not a number, so such arguments end here. One head row and
    // one data row are the least accepted, and the size tests come first so that no file is
    // generated for a refused size.
    if (rows < 2 || pieceRows < 1 || !BenchInput::generate(input, rows, Columns)) {
        std::fprintf(stderr, "could not write the input\n");
        return 1;
    }
    std::printf("one sheet of %d x %d written, pieces of %d rows\n", rows, Columns, pieceRows);
    // The book is listed only after the file has been saved, and outside the timed part; both
    // workers then share this one entry.
    QList<WorkBookInfo *> list{new WorkBookInfo(input)};
    SplitInfo info;
    info.mode = 1;
    info.exportMode = 1;
    info.partSize = pieceRows;
    const QString normalOut = dir.filePath(QStringLiteral("normal"));
    const QString callOut = dir.filePath(QStringLiteral("call"));
    const QString pythonOut = dir.filePath(QStringLiteral("openpyxl"));
    // The script saves into its folder without creating it, so that folder must exist beforehand;
    // separate ones keep the three sets of pieces apart.
    for (const QString &folder : {normalOut, callOut, pythonOut})
        QDir().mkpath(folder);
    const double normal = timeSplit<WorkerSplitSheetRowXlsx>(list, normalOut, info);
    const double call = timeSplit<WorkerSplitSheetRowCom>(list, callOut, info);
    qDeleteAll(list);
    if (normal < 0 || call < 0)
        return 1;
    std::printf("Tabulon normal mode: %.2f s\nTabulon call mode:   %.2f s\n", normal, call);
    if (argc > 3 && QByteArray(argv[3]) == "tabulon-only")
        return 0;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(openpyxlScript), input,
                                                      pythonOut, QString::number(pieceRows)});
    // The wait also returns false when python3 could not be started or took more than an hour
    // (3600 * 1000 ms).
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:     %.2f s\n", openpyxl);
    // Above 1 the script was slower: 12.0 s against 1.5 s prints 8.0x. The target is only printed;
    // missing it does not change the exit code.
    std::printf("ratio (openpyxl / Tabulon normal mode): %.1fx (target: at least 10x)\n", openpyxl / normal);
    return 0;
}
