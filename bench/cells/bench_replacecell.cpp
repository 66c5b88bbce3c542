// Replacing 50 before/after pairs over one sheet of 100,000 rows x 10 columns of texts and numbers in normal mode,
// side by side in one run with an openpyxl script doing the same substitutions (an equal value takes the after
// value, otherwise every before text inside a cell's text is replaced) and saving, and the ratio of the two times.
//
// Usage: bench_replacecell [ROWS [tabulon-only]]   (default 100000; the input is generated in a temporary folder;
// "tabulon-only" skips the openpyxl side, for profiling)
#include "tools/cells/WorkerReplace.h"

#include "workers/CellRangeText.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;
constexpr int Pairs = 50;

// Even columns hold texts made of a code and a place, odd ones numbers.
bool generate(const QString &path, int rows)
{
    Xlsx::Document document;
    const QStringList places = {QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广州"),
                                QStringLiteral("深圳"), QStringLiteral("成都")};
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= Columns; ++col) {
            const bool written = col % 2 == 0
                ? document.write(row, col,
                                 QStringLiteral("K%1-%2").arg((row * 7 + col) % 200).arg(places.at(row % places.size())))
                : document.write(row, col, double(row % 500 + col));
            if (!written)
                return false;
        }
    }
    return document.saveAs(path);
}

// Pairs "K<n>-" -> "代码<n>-" for n = 0, 4, 8... and one number pair.
QList<QVariantList> pairs()
{
    QList<QVariantList> list;
    for (int i = 0; i < Pairs - 1; ++i)
        list.append(QVariantList{QStringLiteral("K%1-").arg(i * 4), QStringLiteral("代码%1-").arg(i * 4)});
    list.append(QVariantList{12.0, QStringLiteral("十二")});
    return list;
}

const char *openpyxlScript = R"(
import sys, os, time, openpyxl
out, path = sys.argv[1], sys.argv[2]
pairs = [("K%d-" % (i * 4), "代码%d-" % (i * 4)) for i in range(49)] + [(12, "十二")]
start = time.perf_counter()
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for cell in row:
        value = cell.value
        if value is None or value == "":
            continue
        text = str(value) if not isinstance(value, float) or not value.is_integer() else str(int(value))
        changed = False
        for before, after in pairs:
            if value == before:
                cell.value = after
                break
            b = str(before)
            if b and b in text:
                text = text.replace(b, after)
                changed = True
        if changed:
            cell.value = text
wb.save(os.path.join(out, os.path.basename(path)))
print("%.3f" % (time.perf_counter() - start))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString inputFolder = dir.filePath(QStringLiteral("in"));
    const QString ourFolder = dir.filePath(QStringLiteral("tabulon"));
    const QString theirFolder = dir.filePath(QStringLiteral("openpyxl"));
    for (const QString &folder : {inputFolder, ourFolder, theirFolder})
        QDir().mkpath(folder);

    QElapsedTimer timer;
    timer.start();
    const QString input = inputFolder + QStringLiteral("/数据.xlsx");
    if (rows < 1 || !generate(input, rows)) {
        std::fprintf(stderr, "could not write the input\n");
        return 1;
    }
    std::printf("one sheet of %d x %d written in %.2f s\n", rows, Columns, timer.elapsed() / 1000.0);

    SheetFilterInfo first;
    first.type = SheetFilterType::FirstSheet;
    WorkerReplaceXlsx worker;
    QString failure;
    QString finished;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QObject::connect(&worker, &Worker::workerFinished, [&finished](const QString &text) { finished = text; });
    QObject::connect(&worker, &Worker::workerShowLog, [](const QString &text) {
        if (text.contains(QStringLiteral("修改单元格")))
            std::printf("%s\n", qPrintable(text));
    });
    timer.restart();
    worker.slotToReplaceCell({input}, {ourFolder + QStringLiteral("/数据.xlsx")}, ourFolder, false, first,
                             {wholeSheetRange}, pairs(), false);
    const double tabulon = timer.nsecsElapsed() / 1e9;
    if (!failure.isEmpty() || finished.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("Tabulon normal mode: %.2f s\n", tabulon);
    if (argc > 2 && QByteArray(argv[2]) == "tabulon-only")
        return 0;

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(openpyxlScript), theirFolder, input});
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:     %.2f s\n", openpyxl);
    std::printf("ratio (openpyxl / Tabulon): %.1fx (target: at least 5x)\n", openpyxl / tabulon);
    return 0;
}
