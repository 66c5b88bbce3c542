// The middle-row pass of the remove-empty tool on one sheet of 50,000 rows x 10 columns with 5,000 scattered empty
// rows, through the office engine (each row's "Text" read from the last row up, the empty ones deleted), side by
// side in one run with an openpyxl script that deletes the same rows from the bottom up and saves, and the ratio of
// the two times.
//
// Usage: bench_removeempty [ROWS [EMPTY [tabulon-only]]]   (defaults 50000 and 5000)
#include "tools/cells/RemoveEmpty.h"

#include "../common/benchdata.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// Every `step`-th row (from row `step`) is left empty.
bool generate(const QString &path, int rows, int step)
{
    Xlsx::Document document;
    document.addSheet(QStringLiteral("Sheet1"));
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK")};
    int first = 1;
    for (int empty = step; first <= rows; empty += step) {
        const int last = std::min(rows, empty - 1);
        if (last >= first && !BenchData::writeTypedRows(document, first, last, Columns, words))
            return false;
        first = empty + 1;
    }
    return document.saveAs(path);
}

const char *openpyxlScript = R"(
import sys, time, openpyxl
source, target, step = sys.argv[1], sys.argv[2], int(sys.argv[3])
start = time.perf_counter()
wb = openpyxl.load_workbook(source)
ws = wb.active
for r in range(ws.max_row, 0, -1):
    if r % step == 0:
        ws.delete_rows(r, 1)
wb.save(target)
print("%.3f" % (time.perf_counter() - start))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int empty = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xlsx"));
    const QString ourFolder = dir.filePath(QStringLiteral("tabulon"));
    const QString theirs = dir.filePath(QStringLiteral("openpyxl.xlsx"));
    QDir().mkpath(ourFolder);
    const int step = empty > 0 ? rows / empty : 0;
    if (step < 2 || !generate(source, rows, step)) {
        std::fprintf(stderr, "could not write the input\n");
        return 1;
    }

    WorkerRemoveEmptyCom worker;
    QString failure;
    QString finished;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QObject::connect(&worker, &Worker::workerFinished, [&finished](const QString &text) { finished = text; });
    QElapsedTimer timer;
    timer.start();
    worker.slotToRemoveEmpty({source}, {ourFolder + QStringLiteral("/source.xlsx")}, ourFolder, false,
                             SheetFilterInfo(), RemoveEmptyInfo{false, false, true, false});
    const double tabulon = timer.nsecsElapsed() / 1e9;
    if (!failure.isEmpty() || finished.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("%d rows x %d, every %d-th empty: middle-row pass through the office engine in %.2f s\n", rows,
                Columns, step, tabulon);
    if (argc > 3 && QByteArray(argv[3]) == "tabulon-only")
        return 0;

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(openpyxlScript), source, theirs,
                             QString::number(step)});
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:     %.2f s\n", openpyxl);
    std::printf("ratio (openpyxl / Tabulon): %.1fx (target: at least 3x)\n", openpyxl / tabulon);
    return 0;
}
