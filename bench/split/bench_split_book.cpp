// Splitting one workbook of 20 sheets x 5,000 rows x 10 columns into a workbook per sheet, in normal mode and in
// call mode, side by side with an openpyxl script writing each sheet's values and number formats to its own file,
// and the ratio of the times.
//
// Usage: bench_split_book [SHEETS [ROWS [tabulon-only]]]   (defaults 20 and 5000; "tabulon-only" skips the
// openpyxl side)
#include "tools/split/WorkerSplitBookCom.h"
#include "tools/split/WorkerSplitBookXlsx.h"
#include "workers/WorkerCom.h"

#include "bench/common/benchdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// One workbook per sheet, named after the sheet title, so the titles must be unique and usable in
// a file name; generate() gives 表1, 表2 and so on. The time printed runs from opening the source to
// the last save, without the imports.
const char *openpyxlScript = R"(
import sys, os, time, openpyxl
src_path, out_dir = sys.argv[1], sys.argv[2]
start = time.perf_counter()
src = openpyxl.load_workbook(src_path, read_only=True)
for ws_in in src.worksheets:
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = ws_in.title
    for r, cells in enumerate(ws_in.iter_rows(), 1):
        for c, cell in enumerate(cells, 1):
            new = ws.cell(row=r, column=c, value=cell.value)
            new.number_format = cell.number_format
    wb.save(os.path.join(out_dir, "book-%s.xlsx" % ws_in.title))
print("%.3f" % (time.perf_counter() - start))
)";

bool generate(const QString &path, int sheets, int rows)
{
    Xlsx::Document document;
    const QStringList words{QStringLiteral("东区"), QStringLiteral("西区"), QStringLiteral("南区")};
    for (int s = 1; s <= sheets; ++s) {
        // Rows go to the sheet just added, so each sheet must be filled before the next is added.
        // If addSheet() fails, the || stops before any row lands on the previous sheet.
        if (!document.addSheet(QStringLiteral("表%1").arg(s)) || !BenchData::writeTypedRows(document, 1, rows, Columns, words))
            return false;
    }
    return document.saveAs(path);
}

// Runs one worker over the listed book into `out`; the time in seconds, or a negative value on failure.
template <typename SplitWorker>
double timeSplit(const QList<WorkBookInfo *> &list, const QString &out)
{
    SplitWorker worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QElapsedTimer timer;
    timer.start();
    worker.slotToSplitBook(&list, out, NameType::FileSheetName);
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
    const int sheets = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    // Holds the input and all three output folders and removes them when main() returns, so the
    // pieces cannot be looked at after a run.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("book.xlsx"));
    // A non-numeric argument becomes 0 and is refused. One row is enough here, as the sheets are
    // split whole and no head row has to be repeated.
    if (sheets < 1 || rows < 1 || !generate(input, sheets, rows)) {
        std::fprintf(stderr, "could not write the input\n");
        return 1;
    }
    std::printf("one workbook of %d sheets x %d rows x %d columns written\n", sheets, rows, Columns);
    QList<WorkBookInfo *> list{new WorkBookInfo(input)};
    const QString normalOut = dir.filePath(QStringLiteral("normal"));
    const QString callOut = dir.filePath(QStringLiteral("call"));
    const QString pythonOut = dir.filePath(QStringLiteral("openpyxl"));
    for (const QString &folder : {normalOut, callOut, pythonOut})
        QDir().mkpath(folder);
    const double normal = timeSplit<WorkerSplitBookXlsx>(list, normalOut);
    // A static setting, shared by the whole process. It is placed before timeSplit() because that
    // call both builds and runs the call-mode worker; the normal-mode run is already over by then.
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    const double call = timeSplit<WorkerSplitBookCom>(list, callOut);
    // Both runs borrow the list's entries, so they are freed only now, yet ahead of the failure
    // test so that the early return does not skip it.
    qDeleteAll(list);
    if (normal < 0 || call < 0)
        return 1;
    std::printf("Tabulon normal mode:         %.2f s\nTabulon call mode (Excel):   %.2f s\n", normal, call);
    if (argc > 3 && QByteArray(argv[3]) == "tabulon-only")
        return 0;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(openpyxlScript), input, pythonOut});
    // waitForFinished() is also false if python3 never started; its default limit is 30 seconds,
    // so the hour is given explicitly.
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    // The script's whole output is one number and a newline, such as 12.345; a further print in
    // the script would break this conversion.
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:             %.2f s\n", openpyxl);
    std::printf("ratio (openpyxl / Tabulon normal mode): %.1fx (target: at least 10x)\n", openpyxl / normal);
    return 0;
}
