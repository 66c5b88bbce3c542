// The sheet comparison as one fresh process: "bench_diffsheet TEMPLATE BATCH OUTDIR" runs the worker's task as the
// page starts it (default settings), writing the template copy, the compared copy and the report into OUTDIR, and
// exits 0 when the task finished. run.sh times it beside an openpyxl script and compares the marked cells.
#include "tools/compare/WorkerDiffSheet.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_diffsheet TEMPLATE BATCH OUTDIR\n");
        return 2;
    }
    const QString templ = QString::fromLocal8Bit(argv[1]);
    const QString batch = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    WorkerDiffSheet worker;
    bool finished = false;
    int warnings = 0;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerWarning, [&warnings] { ++warnings; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToDiffSheet(templ, {batch}, {folder + QStringLiteral("/") + QFileInfo(batch).completeBaseName() + QStringLiteral(".xlsx")},
                           folder, DiffSheetInfo());
    std::printf("%d differing cells\n", warnings);
    return finished ? 0 : 1;
}
