// The range tools as fresh processes, for run.sh:
//   bench_format make-values FILE    writes a 100,000 x 10 sheet of numbers and texts
//   bench_format make-sums FILE      writes a 100,000 x 10 sheet of SUM formulas with their stored results
//   bench_format fonts FILE          red font and yellow background on every used cell, in place (normal mode)
//   bench_format clear FILE          every formula turned into its value, in place (call mode, office engine)
//   bench_format make-prices FILE [ROWS]  writes a 100,000 (or ROWS) x 3 sheet: a text, then two numbers per row
//   bench_format fill FILE [ROWS]    "=B{行}+C{行}" filled into column D, in place (call mode, office engine), the
//                                    worker on a thread of its own as the page starts it, its log lines queued back
// Each exits 0 when the job (and its save) worked.
#include "tools/format/FormulaClear.h"
#include "tools/format/WorkerFormulaEditCom.h"
#include "tools/format/WorkerFontColor.h"
#include "workers/CellRangeText.h"
#include "workers/TaskGuard.h"

#include <xlsxcellformula.h>
#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 10;

bool makeValues(const QString &path)
{
    Xlsx::Document document;
    document.addSheet(QStringLiteral("数据"));
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
            if (column % 3 == 0)
                document.write(row, column, QStringLiteral("北京市%1").arg(row % 97));
            else
                document.write(row, column, row * 1.5 + column);
        }
    }
    return document.saveAs(path);
}

bool makeSums(const QString &path)
{
    Xlsx::Document document;
    document.addSheet(QStringLiteral("数据"));
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column)
            document.writeFormula(row, column, Xlsx::CellFormula(QStringLiteral("SUM(%1,%2)").arg(row).arg(column)),
                                  Xlsx::Format(), row + column);
    }
    return document.saveAs(path);
}

bool makePrices(const QString &path, int rows)
{
    Xlsx::Document document;
    document.addSheet(QStringLiteral("数据"));
    for (int row = 1; row <= rows; ++row) {
        document.write(row, 1, QStringLiteral("商品%1").arg(row));
        document.write(row, 2, row % 500 + 0.5);
        document.write(row, 3, row % 37);
    }
    return document.saveAs(path);
}

// The formula filling task as the page runs it: the worker on its own thread, the request queued to it, its log
// lines and warnings queued back and kept as the page's log keeps them. True when the task ended without an error
// or a warning and the log holds a line per row.
bool fillAsThePageDoes(QCoreApplication &app, const QString &path, int rows)
{
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    auto *worker = new WorkerFormulaEditCom;
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    QStringList log;
    bool finished = false, failed = false;
    QObject::connect(worker, &Worker::workerShowLog, &app, [&log](const QString &line) { log.append(line); });
    QObject::connect(worker, &Worker::workerWarning, &app, [&failed](const QString &text) {
        failed = true;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QObject::connect(worker, &Worker::workerOnError, &app, [&](const QString &text) {
        failed = true;
        std::fprintf(stderr, "%s\n", qPrintable(text));
        app.quit();
    });
    QObject::connect(worker, &Worker::workerFinished, &app, [&] {
        finished = true;
        app.quit();
    });
    // What the page sends for one formula row over column D, the sheet question left at its default.
    FormulaInfo info;
    info.rangeList = {parseCellRange(QStringLiteral("D:D"))};
    info.formula = QStringLiteral("=B{行}+C{行}");
    SheetFilterInfo filter;
    filter.type = SheetFilterType::ActiveSheet;
    thread.start();
    QMetaObject::invokeMethod(worker, [worker, path, filter, info] {
        runGuarded(worker, [&] { worker->slotToFormulaEdit({path}, {path}, QString(), true, filter, {info}, true); });
    });
    app.exec();
    thread.quit();
    thread.wait();
    const int written = int(std::count_if(log.cbegin(), log.cend(), [](const QString &line) {
        return line.endsWith(QStringLiteral(" 成功"));
    }));
    if (written != rows)
        std::fprintf(stderr, "%d cells reported written\n", written);
    return finished && !failed && written == rows;
}

template <typename Task>
bool watch(Task &worker, bool &finished)
{
    QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
    QObject::connect(&worker, &Worker::workerOnError,
                     [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray job = argc > 2 ? QByteArray(argv[1]) : QByteArray();
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool finished = false;
    if (job == "make-values")
        return makeValues(path) ? 0 : 1;
    if (job == "make-sums")
        return makeSums(path) ? 0 : 1;
    if (job == "fonts") {
        WorkerFontColorXlsx worker;
        watch(worker, finished);
        FontColorInfo info;
        info.ranges = {wholeSheetRange};
        info.setFontColor = info.setBackgroundColor = true;
        info.fontColor = QColor(Qt::red);
        info.backgroundColor = QColor(Qt::yellow);
        worker.slotToFontColor({path}, {path}, QString(), true, info);
        return finished ? 0 : 1;
    }
    if (job == "clear") {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        WorkerFormulaClearCom worker;
        watch(worker, finished);
        SheetFilterInfo filter;
        worker.slotToFormulaClear({path}, {path}, QString(), true, filter, {wholeSheetRange});
        return finished ? 0 : 1;
    }
    // The price sheet's rows: 100,000 unless a third argument says otherwise (smaller sheets for profiling).
    const int rows = argc > 3 ? QByteArray(argv[3]).toInt() : Rows;
    if (job == "make-prices")
        return makePrices(path, rows) ? 0 : 1;
    if (job == "fill")
        return fillAsThePageDoes(app, path, rows) ? 0 : 1;
    std::fprintf(stderr, "usage: bench_format make-values|make-sums|make-prices|fonts|clear|fill FILE\n");
    return 2;
}
