// A call-mode walk over many rows through the WorkerCom helpers: each row's height read and written, its first
// cell's font made bold, one column width per row read and written. Prints the time and the process's peak memory.
//
//     bench_comrows [ROWS]
#include "workers/WorkerCom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

// The peak resident size of this process in kB (VmHWM), 0 when it cannot be read.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    WorkerCom worker;
    if (rows < 1 || !worker.startExcel()) {
        std::fprintf(stderr, "usage: bench_comrows [ROWS]; the office engine must start\n");
        return 1;
    }
    QAxObject *book = worker.workBooks->querySubObject("Add");
    QAxObject *sheets = book ? book->querySubObject("Sheets") : nullptr;
    QAxObject *sheet = sheets ? sheets->querySubObject("Item(int)", 1) : nullptr;
    if (!sheet)
        return 1;
    const long before = peakKb();
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    for (int row = 1; row <= rows; ++row) {
        worker.setRowHeight(sheet, row, 14 + row % 7);
        sum += worker.getRowHeight(sheet, row);
        const int column = row % 200 + 1;
        worker.setColumnWidth(sheet, column, 8 + row % 5);
        sum += worker.getColumnWidth(sheet, column);
        std::unique_ptr<QAxObject> cell(sheet->querySubObject("Cells(int, int)", row, 1));
        if (cell)
            worker.setFontBold(cell.get(), row % 2);
    }
    const qint64 ms = timer.elapsed();
    std::printf("rows %d: %.2f s, peak %ld MB (%ld MB before the walk), sheet children %d, check %.0f\n", rows,
                ms / 1000.0, peakKb() / 1024, before / 1024, int(sheet->findChildren<QAxObject *>().size()), sum);
    worker.quitExcel();
    return 0;
}
