// The split into a number of parts ("按个数拆分") as a fresh process, for run_parts.sh:
//   bench_split_parts split FILE PARTS FOLDER   lists FILE as the page does when it is dropped, then runs the
//                                               normal-mode worker with one head row, no tail rows and PARTS parts,
//                                               a workbook per part, into FOLDER; exits 0 when the task finished
#include "tools/split/SplitSheetFile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5 || QByteArray(argv[1]) != "split") {
        std::fprintf(stderr, "usage: bench_split_parts split FILE PARTS FOLDER\n");
        return 2;
    }
    // What the page holds once the workbook is dropped: its sheets listed with their used ranges.
    WorkBookInfo book(QString::fromLocal8Bit(argv[2]));
    if (book.sheets.isEmpty()) {
        std::fprintf(stderr, "the workbook lists no sheet: %s\n", qPrintable(book.readError));
        return 1;
    }
    const QList<WorkBookInfo *> list{&book};
    SplitInfo info;
    info.mode = 2;
    info.headRows = 1;
    info.tailRows = 0;
    info.partCount = QString::fromLocal8Bit(argv[3]).toInt();
    info.exportMode = 1;
    WorkerSplitSheetFileXlsx worker;
    bool finished = false;
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    worker.slotToSplitSheetFile(&list, QString::fromLocal8Bit(argv[4]), info);
    return finished ? 0 : 1;
}
