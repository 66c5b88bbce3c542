// Reading every cell of an xlsx workbook through SheetDoc and through Xlsx::Document directly, one side per
// process (run.sh starts each side fresh, several times, and compares what they read).
// With "xls": converting an xls workbook of 25 sheets of 2,000 x 10 to xlsx against one of a single 65,536 x 10
// sheet, so a cost paid per sheet (a save per sheet) shows as a ratio per cell.
//
// Usage: bench_sheetdoc generate WORKBOOK.xlsx   writes the 100,000 x 10 workbook (texts with Chinese, numbers,
//                                                 dates)
//        bench_sheetdoc direct WORKBOOK.xlsx     loads it with Xlsx::Document and reads every cell of sheet 1
//        bench_sheetdoc sheetdoc WORKBOOK.xlsx   the same through SheetDoc
//        bench_sheetdoc xls                      (both xls workbooks are written by python3-xlwt in a temporary
//                                                 folder)
// direct and sheetdoc print "LOAD READ CELLS DIGEST": seconds to open the sheet, seconds to read every cell, the
// cells read and a digest of every value read (its type and its whole value).
#include "../common/benchdata.h"
#include "SheetDoc.h"
#include "xlsxdocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 10;

bool generate(const QString &path)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK"), QStringLiteral("上海市浦东新区 room 12")};
    return BenchData::writeTypedRows(document, 1, Rows, Columns, words) && document.saveAs(path);
}

// FNV-1a over the type and the whole value of every cell read, so the two sides must read the same values.
struct Digest
{
    quint64 hash = 1469598103934665603ull;
    qint64 cells = 0;
    void bytes(const void *data, size_t size)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    }
    template <typename T> void plain(T value) { bytes(&value, sizeof value); }
    void add(const QVariant &value)
    {
        ++cells;
        plain(value.userType());
        switch (value.userType()) {
        case QMetaType::QString: {
            const QString text = value.toString();
            bytes(text.constData(), size_t(text.size()) * sizeof(QChar));
            break;
        }
        case QMetaType::Double:
            plain(value.toDouble());
            break;
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            plain(dateTime.date().toJulianDay());
            plain(dateTime.time().msecsSinceStartOfDay());
            break;
        }
        case QMetaType::QDate:
            plain(value.toDate().toJulianDay());
            break;
        case QMetaType::QTime:
            plain(value.toTime().msecsSinceStartOfDay());
            break;
        case QMetaType::UnknownType:
            break;
        default: {
            const QString text = value.toString();
            bytes(text.constData(), size_t(text.size()) * sizeof(QChar));
        }
        }
    }
};

void report(double load, double read, const Digest &digest)
{
    std::printf("%.3f %.3f %lld %016llx\n", load, read, digest.cells, digest.hash);
}

int readDirect(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    Xlsx::Document document(path);
    if (!document.selectSheet(0)) {
        std::fprintf(stderr, "could not load %s\n", qPrintable(path));
        return 1;
    }
    const Xlsx::CellRange used = document.dimension();
    const double load = timer.nsecsElapsed() / 1e9;
    timer.restart();
    Digest digest;
    for (int row = 1; row <= used.lastRow(); ++row)
        for (int col = 1; col <= used.lastColumn(); ++col)
            digest.add(document.read(row, col));
    report(load, timer.nsecsElapsed() / 1e9, digest);
    return 0;
}

int readSheetDoc(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    SheetDoc doc(path);
    if (!doc.openSheet(0)) {
        std::fprintf(stderr, "SheetDoc could not open %s\n", qPrintable(path));
        return 1;
    }
    const double load = timer.nsecsElapsed() / 1e9;
    timer.restart();
    Digest digest;
    for (int row = 1; row <= doc.m_rows; ++row)
        for (int col = 1; col <= doc.m_cols; ++col)
            digest.add(doc.read(row, col, Qt::DisplayRole));
    report(load, timer.nsecsElapsed() / 1e9, digest);
    return 0;
}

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
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "xls")
        return benchXlsConversion();
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_sheetdoc generate|direct|sheetdoc WORKBOOK.xlsx, or bench_sheetdoc xls\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "generate") {
        if (!generate(path)) {
            std::fprintf(stderr, "could not write the workbook\n");
            return 1;
        }
        return 0;
    }
    if (mode == "direct")
        return readDirect(path);
    if (mode == "sheetdoc")
        return readSheetDoc(path);
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
