// One process of the sheet-information benchmark: the normal-mode listing of every sheet of the input workbooks,
// its rows ("file|sheet|rows|columns") written to rows.txt in the folder given last (see README.md).
//
// Usage: bench_sheetinfo list INPUT... FOLDER
#include "tools/sheets/ExtrSheetInfo.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4 || QByteArray(argv[1]) != "list") {
        std::fprintf(stderr, "usage: bench_sheetinfo list INPUT... FOLDER\n");
        return 2;
    }
    QStringList inputs;
    for (int i = 2; i < argc - 1; ++i)
        inputs << QString::fromLocal8Bit(argv[i]);
    WorkerExtrSheetInfo worker;
    QByteArray rows;
    bool finished = false;
    QObject::connect(&worker, &WorkerExtrSheetInfo::signalToAddRow, [&rows](const SheetInfoE &info) {
        rows += QStringLiteral("%1|%2|%3|%4\n").arg(info.fileName, info.sheetName).arg(info.rows).arg(info.cols).toUtf8();
    });
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToExtrSheetInfoXlsx(inputs);
    QFile out(QString::fromLocal8Bit(argv[argc - 1]) + QStringLiteral("/rows.txt"));
    if (!finished || !out.open(QIODevice::WriteOnly))
        return 1;
    out.write(rows);
    return 0;
}
