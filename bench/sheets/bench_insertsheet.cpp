// One process of the insert-sheets benchmark: the normal-mode task that inserts every sheet of a template in front
// of the first sheet of each input workbook, its outputs written into the folder given last (see README.md).
//
// Usage: bench_insertsheet insert TEMPLATE INPUT... FOLDER
#include "tools/sheets/InsertSheet.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || QByteArray(argv[1]) != "insert") {
        std::fprintf(stderr, "usage: bench_insertsheet insert TEMPLATE INPUT... FOLDER\n");
        return 2;
    }
    const QString templatePath = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    QStringList inputs;
    QStringList targets;
    for (int i = 3; i < argc - 1; ++i) {
        inputs << QString::fromLocal8Bit(argv[i]);
        targets << folder + QLatin1Char('/') + QFileInfo(inputs.last()).completeBaseName() + QStringLiteral(".xlsx");
    }
    SheetFilterInfo first;
    first.type = SheetFilterType::FirstSheet;
    WorkerInsertSheetXlsx worker;
    bool finished = false;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToInsertSheet(templatePath, inputs, targets, folder, false, first, false);
    return finished ? 0 : 1;
}
