// Reads a CSV file whole and writes it back, printing MB/s for each: bench_csv FILE CODEC
#include "csvreader.h"
#include "csvwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextCodec>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_csv FILE CODEC\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QTextCodec *codec = QTextCodec::codecForName(argv[2]);
    const double megabytes = QFileInfo(path).size() / 1e6;

    QElapsedTimer timer;
    timer.start();
    Csv::VariantData data;
    if (!Csv::Reader::readToData(path, data, ",", "\"", codec))
        return 1;
    const double readSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    if (!Csv::Writer::write(path + ".out", data, ",", "", Csv::Writer::REWRITE, {}, {}, codec))
        return 1;
    const double writeSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("rows %d read %.3f s %.1f MB/s write %.3f s %.1f MB/s\n", data.rowCount(), readSeconds,
                megabytes / readSeconds, writeSeconds, megabytes / writeSeconds);
    return 0;
}
