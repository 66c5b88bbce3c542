// Stacking 20 workbooks of 1,000 rows x 10 columns with one fixed title row in normal mode and in call mode (the
// built-in office engine, Excel flavour), beside an openpyxl script that does the same job (each sheet's rows
// appended to one sheet with values and number formats), and the ratios of the times.
//
// Usage: bench_mergesheets [WORKBOOKS [ROWS]]   (defaults 20 and 1000; the inputs are generated in a temporary
// folder)
#include "tools/merge/WorkerUnionSheetCom.h"
#include "tools/merge/WorkerUnionSheetXlsx.h"

#include "../common/benchdata.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// One input: a title row, then rows of Chinese texts, numbers in "0.00" and dates.
bool generate(const QString &path, int rows)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("张三"), QStringLiteral("备注信息"),
                               QStringLiteral("上海市浦东新区")};
    for (int col = 1; col <= Columns; ++col)
        document.write(1, col, QStringLiteral("列%1").arg(col));
    return BenchData::writeTypedRows(document, 2, rows, Columns, words) && document.saveAs(path);
}

const char *openpyxlScript = R"(
import sys, time, openpyxl
out_path, inputs = sys.argv[1], sys.argv[2:]
start = time.perf_counter()
out = openpyxl.Workbook()
ws = out.active
ws.title = "合并工作表"
r = 0
for n, path in enumerate(inputs):
    src = openpyxl.load_workbook(path).worksheets[0]
    for i, row in enumerate(src.iter_rows()):
        if i == 0 and n > 0:
            continue
        r += 1
        for cell in row:
            new = ws.cell(row=r, column=cell.column, value=cell.value)
            new.number_format = cell.number_format
out.save(out_path)
print("%.3f" % (time.perf_counter() - start))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int books = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("输入1.xlsx"));
    if (books < 1 || rows < 2 || !generate(first, rows)) {
        std::fprintf(stderr, "could not write the inputs\n");
        return 1;
    }
    QStringList inputs{first};
    for (int i = 2; i <= books; ++i) {
        inputs.append(dir.filePath(QStringLiteral("输入%1.xlsx").arg(i)));
        if (!QFile::copy(first, inputs.last()))
            return 1;
    }

    // What the page's loader lists; not part of the task's time.
    QList<WorkBookInfo *> list;
    for (const QString &path : inputs)
        list.append(new WorkBookInfo(path));

    UnionInfo info;
    info.titleRows = -1;
    const auto timed = [&](Worker &worker, const QString &output, auto run) {
        QString failure;
        QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
        QElapsedTimer timer;
        timer.start();
        run();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!failure.isEmpty() || !QFile::exists(output)) {
            std::fprintf(stderr, "the merge failed: %s\n", qPrintable(failure));
            return -1.0;
        }
        return seconds;
    };
    const QString ours = dir.filePath(QStringLiteral("合并-tabulon.xlsx"));
    WorkerUnionSheetXlsx normalWorker;
    const double tabulon =
        timed(normalWorker, ours, [&] { normalWorker.slotToUnionVertical_1(&list, ours, info); });
    const QString oursCom = dir.filePath(QStringLiteral("合并-tabulon-com.xlsx"));
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    WorkerUnionSheetCom callWorker;
    const double callMode =
        timed(callWorker, oursCom, [&] { callWorker.slotToUnionVertical_1(&list, oursCom, info); });
    qDeleteAll(list);
    if (tabulon < 0 || callMode < 0)
        return 1;
    std::printf("Tabulon normal mode: %.3f s\n", tabulon);
    std::printf("Tabulon call mode:   %.3f s\n", callMode);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(openpyxlScript),
                             dir.filePath(QStringLiteral("合并-openpyxl.xlsx"))}
                     + inputs);
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double openpyxl = python.readAllStandardOutput().trimmed().toDouble();
    std::printf("openpyxl script:     %.3f s\n", openpyxl);
    std::printf("ratio (openpyxl / normal mode): %.1fx (target: at least 10x)\n", openpyxl / tabulon);
    std::printf("ratio (openpyxl / call mode):   %.1fx (target: at least 3x)\n", openpyxl / callMode);
    return 0;
}
