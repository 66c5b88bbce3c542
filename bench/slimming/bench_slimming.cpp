// The Tabulon side of the slimming benchmark (run.sh times it in fresh processes against an openpyxl script):
//
//   bench_slimming generate FOLDER [WORKBOOKS [ROWS [LARGE]]]   writes WORKBOOKS inputs of ROWS x 20 and one of
//                                                               LARGE rows, each with about 30% empty rows and
//                                                               columns spread through it
//   bench_slimming slim FOLDER INPUT...                         the normal-mode task: one packed copy per input
#include "tools/files/WorkerLoseWeightXlsx.h"

#include "../common/benchdata.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int Columns = 20;

// Empty rows and columns spread through the sheet: about three in ten, never the first.
bool emptyLine(int line, int seed)
{
    return line > 1 && (line * 7 + seed) % 10 < 3;
}

// One seed places the gaps in both directions. A skipped column gets no heading either, so it is
// empty from top to bottom, and the first failed write abandons the file before it is saved.
bool generate(const QString &path, int rows, int seed)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    Xlsx::Format title;
    title.setFontBold(true);
    title.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    Xlsx::Format number;
    number.setNumberFormat(QStringLiteral("0.00"));
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK"), QStringLiteral("上海市浦东新区"), QStringLiteral("00123")};
    for (int col = 1; col <= Columns; ++col) {
        if (!emptyLine(col, seed) && !document.write(1, col, QStringLiteral("列%1").arg(col), title))
            return false;
    }
    for (int row = 2; row <= rows; ++row) {
        if (emptyLine(row, seed))
            continue;
        for (int col = 1; col <= Columns; ++col) {
            if (emptyLine(col, seed))
                continue;
            // The seed / 1024 part makes the numbers differ from book to book: row 2, column 1,
            // seed 1 gives 0.5 + 1 + 0.0009765625.
            const bool ok = col % 2 ? document.write(row, col, row * 0.25 + col + seed / 1024.0, number)
                                    : document.write(row, col, words.at((row + col + seed) % words.size()));
            if (!ok)
                return false;
        }
    }
    document.setColumnWidth(1, 24);
    document.setRowHeight(1, 28);
    // With seeds ending in 6, 7 or 8 column B is one of the empty columns, so the merged title
    // then reaches across a column that holds nothing.
    document.mergeCells(Xlsx::CellRange(1, 1, 1, 2));
    return document.saveAs(path);
}

int generateAll(const QString &folder, int books, int rows, int large)
{
    // An argument that is not a number arrives as 0 from toInt() and is refused here; two rows are
    // the least that leave room for a data row below the head.
    if (books < 1 || rows < 2 || !QDir().mkpath(folder))
        return 1;
    for (int i = 1; i <= books; ++i) {
        if (!generate(QDir(folder).filePath(QStringLiteral("输入%1.xlsx").arg(i, 2, 10, QLatin1Char('0'))), rows, i))
            return 1;
    }
    // The large book uses seed 0, which no numbered book has; a LARGE of 0 leaves it out.
    if (large > 0 && !generate(QDir(folder).filePath(QStringLiteral("大表.xlsx")), large, 0))
        return 1;
    return 0;
}

int slim(const QString &folder, const QStringList &inputs)
{
    QElapsedTimer timer;
    timer.start();
    QStringList targets;
    for (const QString &input : inputs)
        targets << QDir(folder).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".xlsx"));
    WorkerLoseWeightXlsx worker;
    QString failure;
    // This function learns of a failure only through this signal, so it must be connected before
    // the slot runs; a later message replaces an earlier one.
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    worker.slotToLoseWeight(inputs, targets, folder);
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
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("generate"))
        return generateAll(args.at(2), args.value(3, QStringLiteral("20")).toInt(),
                           args.value(4, QStringLiteral("20000")).toInt(), args.value(5, QStringLiteral("100000")).toInt());
    if (args.size() >= 4 && args.at(1) == QLatin1String("slim"))
        return slim(args.at(2), args.mid(3));
    std::fprintf(stderr, "usage: bench_slimming generate FOLDER [WORKBOOKS [ROWS [LARGE]]] | slim FOLDER INPUT...\n");
    return 2;
}
