// The splits by column values in normal mode beside openpyxl scripts doing the same jobs, with the ratio of the
// times:
// - one sheet of 100,000 rows x 10 columns whose split column holds 50 values, one workbook per value, each with
//   the head row and its rows (the script groups the rows by the column and writes each group with the head row);
// - one workbook of 12 sheets x 10,000 rows x 10 columns whose split column holds 20 values, one workbook per value
//   holding one sheet per input sheet (the script reads every sheet, groups its rows by the key and writes one
//   workbook per key with one sheet per input sheet, values and number formats).
//
// Usage: bench_split_fields [SCALE [tabulon-only]]   (SCALE in percent of the sizes above, default 100)
#include "tools/split/SplitSheetField.h"
#include "tools/split/SplitSheetMult.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

const char *fieldScript = R"(
import sys, os, time, openpyxl
src_path, out_dir = sys.argv[1], sys.argv[2]
start = time.perf_counter()
src = openpyxl.load_workbook(src_path, read_only=True).worksheets[0]
rows = list(src.iter_rows())
head, data = rows[0], rows[1:]
groups = {}
for cells in data:
    groups.setdefault(str(cells[1].value), []).append(cells)
def put(ws, r, cells):
    for c, cell in enumerate(cells, 1):
        new = ws.cell(row=r, column=c, value=cell.value)
        new.number_format = cell.number_format
for key, members in groups.items():
    wb = openpyxl.Workbook()
    ws = wb.active
    put(ws, 1, head)
    for i, cells in enumerate(members, 2):
        put(ws, i, cells)
    wb.save(os.path.join(out_dir, key + ".xlsx"))
print("%.3f" % (time.perf_counter() - start))
)";

const char *multScript = R"(
import sys, os, time, openpyxl
src_path, out_dir = sys.argv[1], sys.argv[2]
start = time.perf_counter()
src = openpyxl.load_workbook(src_path, read_only=True)
keys = {}
for ws in src.worksheets:
    rows = list(ws.iter_rows())
    head, data = rows[0], rows[1:]
    for cells in data:
        keys.setdefault(str(cells[1].value), {}).setdefault(ws.title, [head]).append(cells)
for key, sheets in sorted(keys.items()):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, rows in sheets.items():
        ws = wb.create_sheet(title)
        for r, cells in enumerate(rows, 1):
            for c, cell in enumerate(cells, 1):
                new = ws.cell(row=r, column=c, value=cell.value)
                new.number_format = cell.number_format
    wb.save(os.path.join(out_dir, key + ".xlsx"))
print("%.3f" % (time.perf_counter() - start))
)";

// `sheets` sheets of `rows` rows: a bold head row, numbers formatted "0.00" in odd columns, texts in even ones; the
// split column B holds `values` distinct texts.
bool generate(const QString &path, int sheets, int rows, int values)
{
    Xlsx::Document document;
    Xlsx::Format head;
    head.setFontBold(true);
    Xlsx::Format number;
    number.setNumberFormat(QStringLiteral("0.00"));
    for (int s = 1; s <= sheets; ++s) {
        if (!document.addSheet(QStringLiteral("表%1").arg(s)))
            return false;
        for (int col = 1; col <= Columns; ++col)
            document.write(1, col, QStringLiteral("列%1").arg(col), head);
        for (int row = 2; row <= rows; ++row) {
            for (int col = 1; col <= Columns; ++col) {
                const bool written = col == 2 ? document.write(row, col, QStringLiteral("键%1").arg(row % values))
                                     : col % 2 ? document.write(row, col, row * 1.5 + col, number)
                                               : document.write(row, col, QStringLiteral("文本%1").arg(row % 97));
                if (!written)
                    return false;
            }
        }
    }
    return document.saveAs(path);
}

// Runs the worker's task over the listed book into `out`; the time in seconds, or a negative value on failure.
template <typename Task>
double timeTask(Worker &worker, const Task &task)
{
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QElapsedTimer timer;
    timer.start();
    task();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the split failed: %s\n", qPrintable(failure));
        return -1;
    }
    return seconds;
}

double timeScript(const char *script, const QString &input, const QString &out)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), input, out});
    if (!python.waitForFinished(3600 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        return -1;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    const bool tabulonOnly = argc > 2 && QByteArray(argv[2]) == "tabulon-only";
    QTemporaryDir dir;
    const QString fieldInput = dir.filePath(QStringLiteral("field.xlsx"));
    const QString multInput = dir.filePath(QStringLiteral("mult.xlsx"));
    const int fieldRows = qMax(2, 100000 * scale / 100);
    const int multRows = qMax(2, 10000 * scale / 100);
    if (scale < 1 || !generate(fieldInput, 1, fieldRows, 50) || !generate(multInput, 12, multRows, 20)) {
        std::fprintf(stderr, "could not write the inputs\n");
        return 1;
    }
    for (const char *folder : {"field", "field-py", "mult", "mult-py"})
        QDir().mkpath(dir.filePath(QLatin1String(folder)));

    QList<WorkBookInfo *> fieldList{new WorkBookInfo(fieldInput)};
    QList<WorkBookInfo *> multList{new WorkBookInfo(multInput)};
    SplitInfo info;
    info.exportMode = 1;
    info.splitColumns = {2};
    WorkerSplitSheetFieldXlsx fieldWorker;
    const double field = timeTask(fieldWorker, [&] {
        fieldWorker.slotToSplitSheetField(&fieldList, dir.filePath(QStringLiteral("field")), info, NameType::CellText);
    });
    info.exportMode = 0;
    WorkerSplitSheetMultXlsx multWorker;
    const double mult = timeTask(multWorker, [&] {
        multWorker.slotToSplitSheetMult(&multList, dir.filePath(QStringLiteral("mult")), info, NameType::CellText);
    });
    qDeleteAll(fieldList);
    qDeleteAll(multList);
    if (field < 0 || mult < 0)
        return 1;
    std::printf("split by column values, %d x %d, 50 values: Tabulon %.2f s\n", fieldRows, Columns, field);
    std::printf("multi-sheet split, 12 x %d x %d, 20 values: Tabulon %.2f s\n", multRows, Columns, mult);
    if (tabulonOnly)
        return 0;
    const double fieldPy = timeScript(fieldScript, fieldInput, dir.filePath(QStringLiteral("field-py")));
    const double multPy = timeScript(multScript, multInput, dir.filePath(QStringLiteral("mult-py")));
    if (fieldPy < 0 || multPy < 0)
        return 1;
    std::printf("split by column values: openpyxl %.2f s, ratio %.1fx (target: at least 5x)\n", fieldPy,
                fieldPy / field);
    std::printf("multi-sheet split:      openpyxl %.2f s, ratio %.1fx (target: at least 5x)\n", multPy, multPy / mult);
    return 0;
}
