// The Word tables into workbooks as one fresh process: "extract FOLDER OUTPUT" runs the tool's worker over every
// docx document of FOLDER (cell by cell, all tables on one sheet), one workbook per document in OUTPUT, and exits 0
// when it finished. run.sh times it beside a python3-docx and openpyxl script and compares the workbooks.
#include "tools/extract/WorkerExtrWordTable.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    // Row heights are measured with fonts: a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4 || QByteArray(argv[1]) != "extract") {
        std::fprintf(stderr, "usage: bench_wordtables extract FOLDER OUTPUT\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QString output = QString::fromLocal8Bit(argv[3]);
    QStringList imports;
    QStringList exports;
    for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name)) {
        imports << info.absoluteFilePath();
        exports << output + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xlsx");
    }
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    WorkerExtrWordTable worker;
    bool finished = false;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToExtrWordTable(imports, exports, output, true, 1);
    return finished ? 0 : 1;
}
