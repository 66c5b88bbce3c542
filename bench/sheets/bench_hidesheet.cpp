// Hiding one sheet in each of 200 workbooks of 5 sheets x 2,000 rows x 10 columns in normal mode, side by side in
// one run with an openpyxl script that does the same job (load, sheet_state, save), and the ratio of the two times.
//
// Usage: bench_hidesheet [WORKBOOKS [ROWS [tabulon-only]]]   (defaults 200 and 2000; the inputs are generated in a
// temporary folder; "tabulon-only" skips the openpyxl side, for profiling)
#include "tools/sheets/HideSheet.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include "../common/benchdata.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;
constexpr int Sheets = 5;

// One input: five sheets of rows of texts, numbers in "0.00" and dates.
bool generate(const QString &path, int rows)
{
    Xlsx::Document document;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK")};
    // Each pass adds a sheet, 表1 to 表5, and writes its rows straight after. No sheet is selected
    // by index, so the add and the write must stay paired in this order.
    for (int sheet = 1; sheet <= Sheets; ++sheet) {
        if (!document.addSheet(QStringLiteral("表%1").arg(sheet))
            || !BenchData::writeTypedRows(document, 1, rows, Columns, words))
            return false;
    }
    return document.saveAs(path);
}

// Run with -c, so argv[1] is the output folder and the inputs follow. The clock starts after the
// imports, which keeps interpreter start-up out of the figure. Standard output must hold nothing
// but the seconds, because main parses all of it as one number.
const char *openpyxlScript = R"(
import sys, os, time, openpyxl
out_dir, inputs = sys.argv[1], sys.argv[2:]
start = time.perf_counter()
for path in inputs:
    wb = openpyxl.load_workbook(path)
    wb.worksheets[1].sheet_state = "hidden"
    wb.save(os.path.join(out_dir, os.path.basename(path)))
print("%.3f" % (time.perf_counter() - start))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, and the check before generating rejects that
    // along with negative counts.
    const int books = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    // Removes itself with all inputs and outputs when main returns, on the error paths too.
    QTemporaryDir dir;
    const QString inputFolder = dir.filePath(QStringLiteral("in"));
    const QString ourFolder = dir.filePath(QStringLiteral("tabulon"));
    const QString theirFolder = dir.filePath(QStringLiteral("openpyxl"));
    for (const QString &folder : {inputFolder, ourFolder, theirFolder})
        QDir().mkpath(folder);

    QElapsedTimer timer;
    timer.start();
    // Only this workbook is generated; the others are byte copies of it, so both sides process
    // identical content.
    const QString first = inputFolder + QStringLiteral("/输入1.xlsx");
    if (books < 1 || rows < 1 || !generate(first, rows)) {
        std::fprintf(stderr, "could not write the inputs\n");
        return 1;
    }
    QStringList inputs{first};
    QStringList targets{ourFolder + QStringLiteral("/输入1.xlsx")};
    // Entry i of targets belongs to entry i of inputs. The first pair is already in the lists, so
    // with one workbook the loop does not run.
    for (int i = 2; i <= books; ++i) {
        const QString name = QStringLiteral("输入%1.xlsx").arg(i);
        inputs.append(inputFolder + QLatin1Char('/') + name);
        targets.append(ourFolder + QLatin1Char('/') + name);
        if (!QFile::copy(first, inputs.last()))
            return 1;
    }
    std::printf("%d workbooks of %d sheets x %d x %d written in %.2f s\n", books, Sheets, rows, Columns,
                timer.elapsed() / 1000.0);

    SheetFilterInfo second;
    second.type = SheetFilterType::SheetNumber;
    // The same sheet as worksheets[1] in the script, which counts from 0.
    second.sheetNumbers = {2};
    WorkerHideSheetXlsx worker;
    QString failure;
    QString finished;
    // Without a context object the lambdas run directly in the emitting thread, so no event loop
    // is needed.
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QObject::connect(&worker, &Worker::workerFinished, [&finished](const QString &text) { finished = text; });
    timer.restart();
    worker.slotToHideSheet(inputs, targets, ourFolder, false, second);
    const double tabulon = timer.nsecsElapsed() / 1e9;
    // A run that ends without reporting a finish counts as failed, even with no error text.
    if (!failure.isEmpty() || finished.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("Tabulon normal mode: %.2f s\n", tabulon);
    if (argc > 3 && QByteArray(argv[3]) == "tabulon-only")
        return 0;

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(openpyxlScript), theirFolder} + inputs);
    // The limit is one hour in milliseconds. The wait also returns false if python3 could not be
    // started.
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:     %.2f s\n", openpyxl);
    // Above 1 means Tabulon was faster: 30 s against 5 s prints 6.0x.
    std::printf("ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", openpyxl / tabulon);
    return 0;
}
