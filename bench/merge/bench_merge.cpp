// The Tabulon side of the merge benchmark (run.sh times it in fresh processes against an openpyxl script):
//
//   bench_merge generate FOLDER [WORKBOOKS [ROWS]]   writes the inputs, each with its own values
//   bench_merge merge OUTPUT INPUT...                 the whole task as the user waits for it: the page's loader
//                                                     lists the dropped inputs, then the normal-mode worker merges
//                                                     every listed sheet into OUTPUT
#include "Base/WorkerBaseSheetXlsx.h"
#include "tools/merge/WorkerUnionBookXlsx.h"

#include "../common/benchdata.h"

#include <ProcessHeap.h>
#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// One input: a bold title row on a fill, then rows of texts, numbers in "0.00" and dates from `seed`; two column
// widths.
bool generate(const QString &path, int rows, int seed)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    Xlsx::Format title;
    title.setFontBold(true);
    title.setPatternBackgroundColor(QColor(0xDD, 0xEB, 0xF7));
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK"), QStringLiteral("上海市浦东新区"), QStringLiteral("待复核")};
    for (int col = 1; col <= Columns; ++col)
        document.write(1, col, QStringLiteral("列%1").arg(col), title);
    if (!BenchData::writeTypedRows(document, 2, rows, Columns, words, seed))
        return false;
    document.setColumnWidth(1, 24);
    document.setColumnWidth(2, 14);
    return document.saveAs(path);
}

int generateAll(const QString &folder, int books, int rows)
{
    if (books < 1 || rows < 2 || !QDir().mkpath(folder))
        return 1;
    for (int i = 1; i <= books; ++i) {
        if (!generate(QDir(folder).filePath(QStringLiteral("输入%1.xlsx").arg(i, 2, 10, QLatin1Char('0'))), rows, i)) {
            std::fprintf(stderr, "could not write input %d\n", i);
            return 1;
        }
    }
    return 0;
}

int merge(const QString &output, const QStringList &inputs)
{
    QElapsedTimer timer;
    timer.start();
    QList<WorkBookInfo *> list;
    QStringList empty, unsupported, invalid;
    WorkerBaseSheetXlsx loader;
    loader.keepRead = true; // as the merge page sets it
    loader.slotToLoadFileList(&list, inputs, &empty, &unsupported, &invalid);
    const double listing = timer.nsecsElapsed() / 1e9;
    if (list.size() != inputs.size() || !invalid.isEmpty()) {
        std::fprintf(stderr, "the listing failed: %s\n", qPrintable(invalid.join(QLatin1Char(' '))));
        return 1;
    }

    WorkerUnionBookXlsx worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    worker.slotToUnionBook(&list, output, NameType::SheetName);
    qDeleteAll(list);
    if (!failure.isEmpty() || !QFile::exists(output)) {
        std::fprintf(stderr, "the merge failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("listing %.3f s, listing and merge %.3f s\n", listing, timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.at(0) == QLatin1String("generate"))
        return generateAll(args.at(1), args.value(2, QStringLiteral("50")).toInt(),
                           args.value(3, QStringLiteral("5000")).toInt());
    if (args.size() >= 3 && args.at(0) == QLatin1String("merge"))
        return merge(args.at(1), args.mid(2));
    std::fprintf(stderr, "usage: bench_merge generate FOLDER [WORKBOOKS [ROWS]] | merge OUTPUT INPUT...\n");
    return 2;
}
