// The merged-cell tools in normal mode as fresh processes, for run_spans.sh:
//   bench_spans make-unmerge FILE   writes a 60,000 x 6 sheet whose columns A and B hold 20,000 merged areas
//                                   (A in blocks of 3 rows, B in blocks of 6 rows under their top-left values)
//   bench_spans make-sum FILE       writes a 40,000 x 5 sheet of numbers in C and D with 10,000 merged areas of
//                                   4 rows in column E
//   bench_spans unmerge FILE        every merged area unmerged and filled with its top-left value, in place
//   bench_spans sum FILE            "=Sum(C..,D..)" over the rows of every merged area of column E, in place
// Each exits 0 when the job (and its save) worked.
#include "tools/format/SpanCancel.h"
#include "tools/format/SpanSum.h"

#include <xlsxcellrange.h>
#include <xlsxdocument.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

bool makeUnmerge(const QString &path)
{
    constexpr int Rows = 60000;
    Xlsx::Document document;
    document.addSheet(QStringLiteral("数据"));
    for (int row = 1; row <= Rows; ++row) {
        if (row % 3 == 1)
            document.write(row, 1, QStringLiteral("组%1").arg(row / 3 + 1));
        if (row % 6 == 1)
            document.write(row, 2, row * 0.5);
        for (int column = 3; column <= 6; ++column)
            document.write(row, column, column % 2 ? QVariant(row * 1.25 + column) : QVariant(QStringLiteral("行%1").arg(row)));
    }
    for (int row = 1; row <= Rows; row += 3)
        document.mergeCells(Xlsx::CellRange(row, 1, row + 2, 1));
    for (int row = 1; row <= Rows; row += 6)
        document.mergeCells(Xlsx::CellRange(row, 2, row + 5, 2));
    return document.saveAs(path);
}

bool makeSum(const QString &path)
{
    constexpr int Rows = 40000;
    Xlsx::Document document;
    document.addSheet(QStringLiteral("数据"));
    for (int row = 1; row <= Rows; ++row) {
        document.write(row, 1, QStringLiteral("项目%1").arg(row));
        document.write(row, 3, row % 97 + 0.5);
        document.write(row, 4, row % 13);
    }
    for (int row = 1; row <= Rows; row += 4)
        document.mergeCells(Xlsx::CellRange(row, 5, row + 3, 5));
    return document.saveAs(path);
}

template <typename Task>
void watch(Task &worker, bool &finished)
{
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray job = argc > 2 ? QByteArray(argv[1]) : QByteArray();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool finished = false;
    if (job == "make-unmerge")
        return makeUnmerge(path) ? 0 : 1;
    if (job == "make-sum")
        return makeSum(path) ? 0 : 1;
    if (job == "unmerge") {
        WorkerSpanCancelXlsx worker;
        watch(worker, finished);
        worker.slotToSpanCancel({path}, {path}, QString(), true, true);
        return finished ? 0 : 1;
    }
    if (job == "sum") {
        SpanSumInfo::registerMetaTypes();
        WorkerSpanSumXlsx worker;
        watch(worker, finished);
        SheetFilterInfo filter;
        SpanSumInfo info;  // result column E, columns C and D, "Sum"
        worker.slotToSpanSum({path}, {path}, QString(), true, filter, info);
        return finished ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_spans make-unmerge|make-sum|unmerge|sum FILE\n");
    return 2;
}
