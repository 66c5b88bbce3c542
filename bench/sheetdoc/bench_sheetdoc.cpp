// Reading every cell of a 100,000 x 10 workbook through SheetDoc::read and through Xlsx::Document::read directly,
// in one run, so the cost SheetDoc adds over the xlsx library shows as one ratio.
//
// Usage: bench_sheetdoc [WORKBOOK.xlsx]   (without a workbook one is generated in a temporary folder)
#include "SheetDoc.h"
#include "xlsxdocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 10;

bool generate(const QString &path)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("Data")))
        return false;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK")};
    const QDateTime day(QDate(2024, 1, 31), QTime(8, 30));
    for (int row = 1; row <= Rows; ++row) {
        for (int col = 1; col <= Columns; ++col) {
            QVariant value;
            switch (col % 3) {
            case 0:
                value = words.at((row + col) % words.size());
                break;
            case 1:
                value = row * 1.5 + col;
                break;
            default:
                value = day.addDays(row % 1000);
                break;
            }
            if (!document.write(row, col, value))
                return false;
        }
    }
    return document.saveAs(path);
}

// Touches every value so the reads cannot be optimised away.
struct Checksum
{
    qint64 cells = 0;
    qint64 valid = 0;
    void add(const QVariant &value)
    {
        ++cells;
        valid += value.isValid() ? 1 : 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("bench.xlsx"));
    if (argc <= 1) {
        QElapsedTimer timer;
        timer.start();
        if (!generate(path)) {
            std::fprintf(stderr, "could not write the workbook\n");
            return 1;
        }
        std::printf("generated %d x %d workbook in %.2f s\n", Rows, Columns, timer.elapsed() / 1000.0);
    }

    QElapsedTimer timer;
    timer.start();
    Xlsx::Document direct(path);
    if (direct.sheetNames().isEmpty()) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(path));
        return 1;
    }
    direct.selectSheet(0);
    const double directLoad = timer.elapsed() / 1000.0;
    const Xlsx::CellRange used = direct.dimension();

    timer.restart();
    SheetDoc doc(path);
    if (!doc.openSheet(0)) {
        std::fprintf(stderr, "SheetDoc could not open %s\n", qPrintable(path));
        return 1;
    }
    const double sheetDocLoad = timer.elapsed() / 1000.0;

    // Alternate the two a few times and keep the best of each, so a busy machine hurts neither more.
    double directBest = 1e9;
    double sheetDocBest = 1e9;
    Checksum directSum;
    Checksum sheetDocSum;
    for (int round = 0; round < 3; ++round) {
        directSum = Checksum();
        timer.restart();
        for (int row = 1; row <= used.lastRow(); ++row)
            for (int col = 1; col <= used.lastColumn(); ++col)
                directSum.add(direct.read(row, col));
        directBest = qMin(directBest, timer.nsecsElapsed() / 1e9);

        sheetDocSum = Checksum();
        timer.restart();
        for (int row = 1; row <= doc.m_rows; ++row)
            for (int col = 1; col <= doc.m_cols; ++col)
                sheetDocSum.add(doc.read(row, col, Qt::DisplayRole));
        sheetDocBest = qMin(sheetDocBest, timer.nsecsElapsed() / 1e9);
    }
    if (directSum.cells != sheetDocSum.cells || directSum.valid != sheetDocSum.valid) {
        std::fprintf(stderr, "the two reads saw different cells\n");
        return 1;
    }
    std::printf("load: Xlsx::Document %.2f s, SheetDoc %.2f s\n", directLoad, sheetDocLoad);
    std::printf("read %lld cells: Xlsx::Document::read %.3f s, SheetDoc::read %.3f s\n", directSum.cells, directBest,
                sheetDocBest);
    std::printf("ratio SheetDoc / direct: %.2fx (target at most 1.5x)\n", sheetDocBest / directBest);
    return 0;
}
