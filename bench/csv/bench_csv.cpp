// One side of the CSV benchmark, run as a fresh process per measurement:
//   bench_csv read FILE CODEC        reads the file into the rows a tool works on and takes every field's text
//                                    once, as a tool reading each cell does
//   bench_csv digest FILE CODEC      reads the file and prints the row count and a digest of the rows read
//   bench_csv write FILE CODEC OUT   reads the file (not timed), writes its rows to OUT and syncs it to disk
// read and write print the wall and CPU (user + system) seconds of the timed part and the peak memory in KiB.
// The digest is SHA-1 over every field's UTF-8 followed by 0x1F, and 0x1E after every row; side.py computes the
// same over the rows Python's csv module reads.
#include "csvreader.h"
#include "csvwriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTextCodec>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long peakKiB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray digestOf(const Csv::VariantData &data)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 0; row < data.rowCount(); ++row) {
        for (const QString &field : data.rowValues(row)) {
            hash.addData(field.toUtf8());
            hash.addData("\x1f", 1);
        }
        hash.addData("\x1e", 1);
    }
    return hash.result().toHex();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *mode = argc >= 2 ? argv[1] : "";
    const bool reading = argc == 4 && std::strcmp(mode, "read") == 0;
    const bool digest = argc == 4 && std::strcmp(mode, "digest") == 0;
    const bool writing = argc == 5 && std::strcmp(mode, "write") == 0;
    if (!reading && !digest && !writing) {
        std::fprintf(stderr, "usage: bench_csv read|digest FILE CODEC | bench_csv write FILE CODEC OUT\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    QTextCodec *codec = QTextCodec::codecForName(argv[3]);
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuSeconds();
    Csv::VariantData data;
    if (!Csv::Reader::readToData(path, data, ",", "\"", codec))
        return 1;
    if (digest) {
        std::printf("%d %s\n", data.rowCount(), digestOf(data).constData());
        return 0;
    }
    if (reading) {
        // Every field as the text a tool gets for a cell.
        qint64 characters = 0;
        for (int row = 0; row < data.rowCount(); ++row) {
            const int fields = data.columnCount(row);
            for (int column = 0; column < fields; ++column)
                characters += data.value(row, column).toString().size();
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("%.3f %.3f %ld %lld\n", seconds, cpuSeconds() - cpu, peakKiB(), characters);
        return 0;
    }
    timer.restart();
    cpu = cpuSeconds();
    QString error;
    if (!Csv::Writer::write(QString::fromLocal8Bit(argv[4]), data, ",", "", Csv::Writer::REWRITE, {}, {}, codec,
                            false, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.3f %.3f %ld\n", seconds, cpuSeconds() - cpu, peakKiB());
    return 0;
}
