// Reading every cell of a 100,000 x 10 workbook through SheetDoc::read and through Xlsx::Document::read directly,
// in one run, so the cost SheetDoc adds over the xlsx library shows as one ratio.
// With "xls": converting an xls workbook of 25 sheets of 2,000 x 10 to xlsx against one of a single 65,536 x 10
// sheet, so a cost paid per sheet (a save per sheet) shows as a ratio per cell.
//
// Usage: bench_sheetdoc [WORKBOOK.xlsx]   (without a workbook one is generated in a temporary folder)
//        bench_sheetdoc xls               (both xls workbooks are written by python3-xlwt in a temporary folder)
#include "SheetDoc.h"
#include "xlsxdocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// Writes `sheets` sheets of `rows` x 10 (texts, numbers and dates) with xlwt.
bool generateXls(const QString &path, int sheets, int rows)
{
    const QString script = QStringLiteral(
        "import sys, datetime, xlwt\n"
        "path, sheets, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
        "book = xlwt.Workbook(encoding='utf-8')\n"
        "date = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
        "day = datetime.date(2024, 1, 31)\n"
        "for s in range(sheets):\n"
        "    sheet = book.add_sheet('S%d' % s)\n"
        "    for r in range(rows):\n"
        "        row = sheet.row(r)\n"
        "        for c in range(10):\n"
        "            if c % 3 == 0: row.write(c, '北京 %d' % (r % 97))\n"
        "            elif c % 3 == 1: row.write(c, r * 1.5 + c)\n"
        "            else: row.write(c, day, date)\n"
        "        if r % 1000 == 0: sheet.flush_row_data()\n"
        "book.save(path)\n");
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), script, path, QString::number(sheets), QString::number(rows)})
        == 0;
}

// Seconds to convert the xls workbook at `path` to xlsx through SheetDoc; negative on failure.
double convert(const QString &path)
{
    const QString target = path + QStringLiteral(".xlsx");
    QFile::remove(target); // the previous round's: saveAs would move it to the trash
    QElapsedTimer timer;
    timer.start();
    SheetDoc doc(path);
    if (doc.m_fileType != SheetDoc::XlsType || !doc.saveAs(target))
        return -1;
    return timer.elapsed() / 1000.0;
}

int benchXlsConversion()
{
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.xls"));
    const QString one = dir.filePath(QStringLiteral("one.xls"));
    if (!generateXls(many, 25, 2000) || !generateXls(one, 1, 65536)) {
        std::fprintf(stderr, "could not write the xls workbooks (python3-xlwt)\n");
        return 1;
    }
    double manyBest = 1e9;
    double oneBest = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double manyTime = convert(many);
        const double oneTime = convert(one);
        if (manyTime < 0 || oneTime < 0) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
        manyBest = qMin(manyBest, manyTime);
        oneBest = qMin(oneBest, oneTime);
    }
    const double manyCells = 25.0 * 2000 * 10;
    const double oneCells = 65536.0 * 10;
    std::printf("xls to xlsx: 25 sheets of 2,000 x 10 in %.2f s, one sheet of 65,536 x 10 in %.2f s\n", manyBest,
                oneBest);
    std::printf("time per cell, 25 sheets / one sheet: %.2fx (the same work per cell gives about 1x)\n",
                (manyBest / manyCells) / (oneBest / oneCells));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "xls")
        return benchXlsConversion();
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
