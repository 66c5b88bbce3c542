// Merging 50 workbooks of 5,000 rows x 10 columns into one workbook in normal mode, side by side in one run with
// an openpyxl script that does the same job (values and basic formats of every sheet copied into one workbook),
// and the ratio of the two times.
//
// Usage: bench_merge [WORKBOOKS [ROWS [tabulon-only]]]   (defaults 50 and 5000; the inputs are generated in a
// temporary folder; "tabulon-only" skips the openpyxl side, for profiling)
#include "tools/merge/WorkerUnionBookXlsx.h"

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

// One input: a bold title row on a fill, then rows of texts, numbers in "0.00" and dates; two column widths.
bool generate(const QString &path, int rows)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    Xlsx::Format title;
    title.setFontBold(true);
    title.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK")};
    for (int col = 1; col <= Columns; ++col)
        document.write(1, col, QStringLiteral("列%1").arg(col), title);
    if (!BenchData::writeTypedRows(document, 2, rows, Columns, words))
        return false;
    document.setColumnWidth(1, 24);
    document.setColumnWidth(2, 14);
    return document.saveAs(path);
}

const char *openpyxlScript = R"(
import sys, time, copy, openpyxl
out_path, inputs = sys.argv[1], sys.argv[2:]
start = time.perf_counter()
out = openpyxl.Workbook()
out.remove(out.active)
for path in inputs:
    src = openpyxl.load_workbook(path).worksheets[0]
    ws = out.create_sheet(src.title)
    styles = {}  # copies of each source style, made once
    for row in src.iter_rows():
        for cell in row:
            new = ws.cell(row=cell.row, column=cell.column, value=cell.value)
            if cell.has_style:
                style = styles.get(cell.style_id)
                if style is None:
                    style = styles[cell.style_id] = (copy.copy(cell.font), copy.copy(cell.fill), copy.copy(cell.border),
                                                     copy.copy(cell.alignment), cell.number_format)
                new.font, new.fill, new.border, new.alignment, new.number_format = style
    for key, dim in src.column_dimensions.items():
        ws.column_dimensions[key].width = dim.width
out.save(out_path)
print("%.3f" % (time.perf_counter() - start))
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int books = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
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
    std::printf("%d workbooks of %d x %d written in %.2f s\n", books, rows, Columns, timer.elapsed() / 1000.0);

    // What the page's loader lists; not part of the task's time.
    QList<WorkBookInfo *> list;
    for (const QString &path : inputs)
        list.append(new WorkBookInfo(path));

    const QString ours = dir.filePath(QStringLiteral("合并-tabulon.xlsx"));
    WorkerUnionBookXlsx worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    timer.restart();
    worker.slotToUnionBook(&list, ours, NameType::SheetName);
    const double tabulon = timer.nsecsElapsed() / 1e9;
    qDeleteAll(list);
    if (!failure.isEmpty() || !QFile::exists(ours)) {
        std::fprintf(stderr, "the merge failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("Tabulon normal mode: %.2f s\n", tabulon);
    if (argc > 3 && QByteArray(argv[3]) == "tabulon-only")
        return 0;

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
    std::printf("openpyxl script:     %.2f s\n", openpyxl);
    std::printf("ratio (openpyxl / Tabulon): %.1fx (target: at least 10x)\n", openpyxl / tabulon);
    return 0;
}
