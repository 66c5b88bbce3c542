// The normal-mode transposing of one workbook as one fresh process: "transpose FILE FOLDER" writes FOLDER/<base
// name>.xlsx with every sheet of FILE transposed, as the page's task does, and exits 0 when it finished. run.sh
// times it beside an openpyxl script and compares the two outputs.
#include "tools/cells/WorkerTransTableXlsx.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4 || QByteArray(argv[1]) != "transpose") {
        std::fprintf(stderr, "usage: bench_transpose transpose FILE FOLDER\n");
        return 2;
    }
    WorkerTransTableXlsx worker;
    bool finished = false;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToTransTable({QString::fromLocal8Bit(argv[2])}, QString::fromLocal8Bit(argv[3]), SheetFilterInfo());
    return finished ? 0 : 1;
}
