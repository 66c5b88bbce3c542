// The Tabulon side of the call-mode slimming benchmark (run.sh times each mode in fresh processes):
//
//   bench_loseweight generate FILE [ROWS [EVERY]]   writes ROWS x 10 (a title row, then numbers and texts) with
//                                                   every EVERY-th row from row 5 empty: scattered runs of one row
//   bench_loseweight normal FOLDER INPUT            the normal-mode task
//   bench_loseweight com FOLDER INPUT               the call-mode task on the built-in office engine
#include "tools/files/WorkerLoseWeightCom.h"
#include "tools/files/WorkerLoseWeightXlsx.h"

#include <xlsxdocument.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int Columns = 10;

bool generate(const QString &path, int rows, int every)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("00123"),
                               QStringLiteral("备注")};
    for (int col = 1; col <= Columns; ++col) {
        if (!document.write(1, col, QStringLiteral("列%1").arg(col)))
            return false;
    }
    for (int row = 2; row <= rows; ++row) {
        if (row >= 5 && (row - 5) % every == 0)
            continue;
        for (int col = 1; col <= Columns; ++col) {
            const bool ok = col % 2 ? document.write(row, col, row * 0.5 + col)
                                    : document.write(row, col, words.at((row + col) % words.size()));
            if (!ok)
                return false;
        }
    }
    return document.saveAs(path);
}

template <typename SlimWorker> int slim(const QString &folder, const QString &input)
{
    QElapsedTimer timer;
    timer.start();
    const QString target = QDir(folder).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx"));
    SlimWorker worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    // The steps with their times, for a look at where the time goes.
    if (qEnvironmentVariableIsSet("BENCH_STEPS"))
        QObject::connect(&worker, &Worker::workerShowLog, [&timer](const QString &line) {
            std::fprintf(stderr, "%8.3f %s\n", timer.nsecsElapsed() / 1e9, qPrintable(line));
        });
    worker.slotToLoseWeight({input}, {target}, folder);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("slimming %.2f s\n", timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the call mode's copy goes through a clipboard
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("generate"))
        return generate(args.at(2), args.value(3, QStringLiteral("100001")).toInt(),
                        args.value(4, QStringLiteral("10")).toInt())
            ? 0
            : 1;
    if (args.size() == 4 && args.at(1) == QLatin1String("normal"))
        return slim<WorkerLoseWeightXlsx>(args.at(2), args.at(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("com")) {
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        return slim<WorkerLoseWeightCom>(args.at(2), args.at(3));
    }
    std::fprintf(stderr, "usage: bench_loseweight generate FILE [ROWS [EVERY]] | normal FOLDER INPUT | com FOLDER INPUT\n");
    return 2;
}
