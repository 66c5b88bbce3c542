// The normal-mode colouring of one sheet as one fresh process: "color FILE [HEADROWS]" colours the first sheet of
// FILE in place by rows, as the page's task does, and exits 0 when the save worked. run.sh times it beside an
// openpyxl script and compares the two outputs.
#include "tools/format/WorkerDiffColorXlsx.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3 || QByteArray(argv[1]) != "color") {
        std::fprintf(stderr, "usage: bench_diffcolor color FILE [HEADROWS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int headRows = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1;
    WorkerDiffColorXlsx worker;
    bool finished = false;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToDiffColor(path, 0, headRows, false, {}, TableStyle::presets().first());
    return finished ? 0 : 1;
}
