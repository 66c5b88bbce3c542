// The office layer's block and cell reads and writes, against SheetDoc on the same workbook.
#include <QAxObject>
#include <SheetDoc.h>
#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int rowCount = 10000;
// The block address "A1:J..." below spells out column J, the tenth, so a change here needs that
// letter changed too.
constexpr int columnCount = 10;

// Odd columns hold numbers and even ones text: row 2, column 3 gives 6.0, while column 4 gives a
// string. The cell-by-cell loop relies on this when it steps over columns by two.
QVariant cellOf(int row, int column)
{
    return column % 2 ? QVariant(row * 1.5 + column) : QVariant(QStringLiteral("文本%1-%2").arg(row).arg(column));
}

// Best of a few runs, in milliseconds.
template<typename Work>
double bestOf(int runs, Work work)
{
    // Starts above any real timing, so the first run always replaces it. Keeping the minimum drops
    // runs slowed by other load on the machine.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString source = dir.filePath("block.xlsx");
    {
        Xlsx::Document document;
        document.addSheet("Data");
        for (int r = 1; r <= rowCount; ++r)
            for (int c = 1; c <= columnCount; ++c)
                document.write(r, c, cellOf(r, c));
        if (!document.saveAs(source))
            return 1;
    }
    const QString block = QStringLiteral("A1:J%1").arg(rowCount);

    QAxObject excel("Excel.Application");
    QAxObject *books = excel.querySubObject("Workbooks");
    QAxObject *sheet = books->querySubObject("Open(Variant)", source)->querySubObject("ActiveSheet");
    QAxObject *target = books->querySubObject("Add")->querySubObject("ActiveSheet");
    // Each read run overwrites this, and the last result is what the layer's write runs store, so
    // the read has to be timed first.
    QVariant values;
    const double layerRead = bestOf(9, [&] { values = sheet->querySubObject("Range(const QString &)", block)->property("Value"); });
    const double layerWrite = bestOf(9, [&] { target->querySubObject("Range(const QString &)", block)->setProperty("Value", values); });

    SheetDoc document(source);
    document.openSheet(0);
    SheetDoc written(dir.filePath("written.xlsx"));
    SheetDoc::createXlsx(dir.filePath("written.xlsx"), {"Data"});
    SheetDoc output(dir.filePath("written.xlsx"));
    output.openSheet(0);
    // Row by row in one flat array, from 0: row 2, column 3 lands at index 12. The SheetDoc read
    // fills it and the write below takes its cells from it.
    QVector<QVariant> cells(rowCount * columnCount);
    const double docRead = bestOf(9, [&] {
        for (int r = 1; r <= rowCount; ++r)
            for (int c = 1; c <= columnCount; ++c)
                cells[(r - 1) * columnCount + c - 1] = document.read(r, c, 0);
    });
    // Times the write calls alone; saving the workbook is not part of the figure.
    const double docWrite = bestOf(9, [&] {
        for (int r = 1; r <= rowCount; ++r)
            for (int c = 1; c <= columnCount; ++c)
                output.write(r, c, cells.at((r - 1) * columnCount + c - 1));
    });
    out << "block " << rowCount << " x " << columnCount << " as one Value\n";
    // A ratio above 1 means the layer took longer than SheetDoc.
    out << QStringLiteral("  read : layer %1 ms, SheetDoc %2 ms, ratio %3\n").arg(layerRead, 0, 'f', 1).arg(docRead, 0, 'f', 1).arg(layerRead / docRead, 0, 'f', 2);
    out << QStringLiteral("  write: layer %1 ms, SheetDoc %2 ms, ratio %3\n").arg(layerWrite, 0, 'f', 1).arg(docWrite, 0, 'f', 1).arg(layerWrite / docWrite, 0, 'f', 2);

    constexpr int passes = 10;
    // Adds up over all three runs, not just the best one, so it comes to 30 times the sum of the
    // numeric cells.
    double checksum = 0;
    const double cellRead = bestOf(3, [&] {
        for (int pass = 0; pass < passes; ++pass)
            for (int r = 1; r <= rowCount; ++r)
                for (int c = 1; c <= columnCount; c += 2) {
                    QAxObject *cell = sheet->querySubObject("Cells(int, int)", r, c);
                    checksum += cell->property("Value").toDouble();
                    // The sheet owns the objects it hands out, so without this 500,000 of them
                    // would pile up in each run.
                    delete cell;
                }
    });
    // Halved because only the odd columns are visited: 10 x 10,000 x 10 / 2 = 500,000 reads in one
    // run. With the time in milliseconds, 250 ms would print as 2,000,000 per second.
    const double reads = double(passes) * rowCount * columnCount / 2;
    out << QStringLiteral("cell by cell: %1 reads in %2 ms, %3 per second (checksum %4)\n")
               .arg(reads, 0, 'f', 0).arg(cellRead, 0, 'f', 1).arg(reads / cellRead * 1000, 0, 'f', 0).arg(checksum, 0, 'g', 6);
    return 0;
}
