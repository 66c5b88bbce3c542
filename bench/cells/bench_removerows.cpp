// Deleting 200 scattered single rows, last to first, of a 20,000 x 10 sheet through the office layer (the built-in
// engine behind "Rows(...).Delete()"), side by side in one run with an openpyxl script calling delete_rows for the
// same rows and saving, and the ratio of the two times.
//
// Usage: bench_removerows [ROWS [DELETED [tabulon-only]]]   (defaults 20000 and 200)
#include <QAxObject>
#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// Odd columns get formatted numbers and even ones text, so row 2 holds 6.00 in column 3 and "行2列4"
// in column 4. The first failed write ends the run.
bool generate(const QString &path, int rows)
{
    Xlsx::Document document;
    document.addSheet(QStringLiteral("Sheet1"));
    Xlsx::Format number;
    number.setNumberFormat(QStringLiteral("0.00"));
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= Columns; ++col) {
            const bool written = col % 2 ? document.write(row, col, row * 1.5 + col, number)
                                         : document.write(row, col, QStringLiteral("行%1列%2").arg(row).arg(col));
            if (!written)
                return false;
        }
    }
    return document.saveAs(path);
}

// Times itself from loading to saving, which leaves interpreter start and imports out. It deletes
// the rows in the order given and prints only the seconds, which main() parses.
const char *openpyxlScript = R"(
import sys, time, openpyxl
source, target, rows = sys.argv[1], sys.argv[2], [int(r) for r in sys.argv[3:]]
start = time.perf_counter()
wb = openpyxl.load_workbook(source)
ws = wb.active
for r in rows:
    ws.delete_rows(r, 1)
wb.save(target)
print("%.3f" % (time.perf_counter() - start))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int deleted = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xlsx"));
    const QString ours = dir.filePath(QStringLiteral("tabulon.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("openpyxl.xlsx"));
    // An argument that is no number becomes 0 and is rejected here. Keeping `deleted` below `rows`
    // makes the row numbers below distinct and at least 1. The copy is needed because Save writes
    // in place, while the script must read the untouched source.
    if (rows < 2 || deleted < 1 || deleted >= rows || !generate(source, rows) || !QFile::copy(source, ours)) {
        std::fprintf(stderr, "could not write the input\n");
        return 1;
    }
    // Scattered rows, from the last to the first.
    QStringList lines;
    QVector<int> numbers;
    // Deleting a row shifts only the rows beneath it, so going upwards keeps the remaining numbers
    // valid.
    for (int i = deleted; i >= 1; --i) {
        // With the defaults, i = 200 gives 4000000 / 201 = 19900 and i = 1 gives 99. The product
        // is computed in 64 bits because it can exceed int for large arguments.
        numbers.append(int(qint64(i) * rows / (deleted + 1)));
        lines.append(QString::number(numbers.last()));
    }

    QElapsedTimer timer;
    timer.start();
    QAxObject excel(QStringLiteral("Excel.Application"));
    QAxObject *book = excel.querySubObject("Workbooks")->querySubObject("Open(Variant)", ours);
    // A failed open leaves `sheet` null too, so one test covers both.
    QAxObject *sheet = book ? book->querySubObject("Sheets")->querySubObject("Item(int)", 1) : nullptr;
    if (!sheet) {
        std::fprintf(stderr, "the office layer did not open the input\n");
        return 1;
    }
    for (const int row : numbers) {
        // arg() fills both markers, giving "19900:19900".
        QAxObject *range = sheet->querySubObject("Rows(const QString&)", QStringLiteral("%1:%1").arg(row));
        if (!range || !range->dynamicCall("Delete()").toBool()) {
            std::fprintf(stderr, "row %d was not deleted\n", row);
            return 1;
        }
        // Frees each range at once instead of holding one per deleted row during the measurement.
        delete range;
    }
    if (!book->dynamicCall("Save()").toBool()) {
        std::fprintf(stderr, "the workbook was not saved\n");
        return 1;
    }
    // The 0 declines saving again; closing still counts towards the measured time.
    book->dynamicCall("Close(Variant)", 0);
    const double tabulon = timer.nsecsElapsed() / 1e9;
    std::printf("%d rows x %d: %d rows deleted through the office layer in %.2f s\n", rows, Columns, deleted, tabulon);
    if (argc > 3 && QByteArray(argv[3]) == "tabulon-only")
        return 0;

    QProcess python;
    // With -c, sys.argv[0] is "-c" itself, so the source path is argv[1] and the row numbers start
    // at argv[3].
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(openpyxlScript), source, theirs} + lines);
    // Waits up to an hour; a Python that cannot be started also ends here.
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:     %.2f s\n", openpyxl);
    // Above 1 means the office layer was faster: 10 s against 2 s prints 5.0x. The target is only
    // printed and does not affect the exit code.
    std::printf("ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", openpyxl / tabulon);
    return 0;
}
