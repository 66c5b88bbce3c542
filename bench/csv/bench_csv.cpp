// One side of the CSV benchmark, run as a fresh process per measurement:
//   bench_csv read FILE CODEC        reads the file, prints the seconds taken and a digest of the rows read
//   bench_csv write FILE CODEC OUT   reads the file (not timed), writes its rows to OUT, prints the seconds taken
// The digest is SHA-1 over every field's UTF-8 followed by 0x1F, and 0x1E after every row; run.sh computes the
// same over the rows Python's csv module reads.
#include "csvreader.h"
#include "csvwriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTextCodec>
#include <cstdio>
#include <cstring>

namespace {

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
    const bool reading = argc == 4 && std::strcmp(argv[1], "read") == 0;
    const bool writing = argc == 5 && std::strcmp(argv[1], "write") == 0;
    if (!reading && !writing) {
        std::fprintf(stderr, "usage: bench_csv read FILE CODEC | bench_csv write FILE CODEC OUT\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    QTextCodec *codec = QTextCodec::codecForName(argv[3]);
    QElapsedTimer timer;
    timer.start();
    Csv::VariantData data;
    if (!Csv::Reader::readToData(path, data, ",", "\"", codec))
        return 1;
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    if (reading) {
        std::printf("%.3f %d %s\n", readSeconds, data.rowCount(), digestOf(data).constData());
        return 0;
    }
    timer.restart();
    QString error;
    if (!Csv::Writer::write(QString::fromLocal8Bit(argv[4]), data, ",", "", Csv::Writer::REWRITE, {}, {}, codec,
                            false, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f\n", timer.nsecsElapsed() / 1e9);
    return 0;
}
