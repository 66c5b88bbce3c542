// Feeds arbitrary bytes to the xlsx loader as a file, reads what it found and saves it again.
#include "xlsxdocument.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

// Every call reuses one application object and one temporary directory, both created on the first
// call, and overwrites the same input file there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_xlsx";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.xlsx"));
    {
        // The inner scope closes the file, flushing its buffered bytes to disk, before the
        // document opens it by path.
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Xlsx::Document doc(input);
    for (const QString &name : doc.sheetNames()) {
        if (!doc.selectSheet(name) || !doc.currentWorksheet())
            continue;
        const Xlsx::CellRange used = doc.dimension();
        // At most 50 rows and 50 columns are read, so a huge range stays cheap: rows 3 to 1000
        // stop after 52. A first row below 1 reads nothing.
        for (int r = used.firstRow(); r >= 1 && r <= used.lastRow() && r < used.firstRow() + 50; ++r)
            for (int c = used.firstColumn(); c <= used.lastColumn() && c < used.firstColumn() + 50; ++c)
                if (Xlsx::Cell *cell = doc.cellAt(r, c))
                    (void)cell->readValue();
        (void)doc.mergedCells();
        (void)doc.lastValidRow();
        (void)doc.imageCount();
    }
    if (doc.isLoadPackage())
        doc.saveAs(dir.filePath(QStringLiteral("output.xlsx")));
    return 0;
}
