// The Tabulon side of the page-setup benchmark (run.sh times it in fresh processes against an openpyxl script):
//
//   bench_print generate FOLDER [WORKBOOKS [ROWS [SHEETS]]]   writes WORKBOOKS inputs of SHEETS (3) sheets x ROWS
//                                                             x 10 columns
//   bench_print copy TEMPLATE FOLDER INPUT...   批量页面设置1 (Excel flavour) with "同步列宽": one copy per input in
//                                               FOLDER carrying the template's page setups and column widths
//   bench_print set FOLDER INPUT...             批量页面设置2 (Excel flavour): one copy per input in FOLDER set to A4,
//                                               landscape, the margins below, one page wide, title row 1 and the
//                                               print area of the used range
#include "tools/print/PrintSet1.h"
#include "tools/print/WorkerPrintSet2.h"

#include "../common/benchdata.h"

#include <xlsxdocument.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// One target per input in the folder; a previous run's output there is removed first, since the task copies each
// input to its target and refuses to copy over a file.
QStringList targetsIn(const QString &folder, const QStringList &inputs)
{
    QStringList targets;
    for (const QString &input : inputs) {
        targets << QDir(folder).filePath(QFileInfo(input).fileName());
        QFile::remove(targets.last());
    }
    return targets;
}

int generateAll(const QString &folder, int books, int rows, int sheets)
{
    if (books < 1 || rows < 2 || sheets < 1 || !QDir().mkpath(folder))
        return 1;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注"),
                               QStringLiteral("00123")};
    for (int i = 1; i <= books; ++i) {
        Xlsx::Document document;
        for (int s = 1; s <= sheets; ++s) {
            if (!document.addSheet(QStringLiteral("表%1").arg(s)) || !document.selectSheet(s - 1))
                return 1;
            for (int col = 1; col <= Columns; ++col)
                document.write(1, col, QStringLiteral("列%1").arg(col));
            if (!BenchData::writeTypedRows(document, 2, rows, Columns, words, i * 3 + s))
                return 1;
        }
        if (!document.saveAs(QDir(folder).filePath(QStringLiteral("输入%1.xlsx").arg(i, 3, 10, QLatin1Char('0')))))
            return 1;
    }
    return 0;
}

int copy(const QString &templatePath, const QString &folder, const QStringList &inputs)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList targets = targetsIn(folder, inputs);
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    WorkerPrintSet1 worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    worker.slotToPrintSet1(templatePath, inputs, targets, folder, false, true);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("page setup copied %.2f s\n", timer.nsecsElapsed() / 1e9);
    return 0;
}

int set(const QString &folder, const QStringList &inputs)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList targets = targetsIn(folder, inputs);
    // What the dialog sends for these choices; the margins in centimetres as typed there.
    XlsxPrint::PageInfo page;
    page.paperSize = 9;
    page.orientation = 2;
    page.fitToPagesWide = 1;
    page.fitToPagesTall = false;
    page.zoom = false;
    page.topMargin = page.bottomMargin = 1.5 * XlsxPrint::pointsPerCm;
    page.leftMargin = page.rightMargin = 1.0 * XlsxPrint::pointsPerCm;
    page.headerMargin = page.footerMargin = 0.5 * XlsxPrint::pointsPerCm;
    page.printTitleRows = QStringLiteral("$1:$1");
    XlsxPrint::PageMoreInfo more;
    more.autoOrientation = false;
    more.setTitleRows = true;
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    WorkerPrintSet2 worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    worker.slotToPrintSet2(inputs, targets, folder, false, page, more);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("page setup set %.2f s\n", timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("generate"))
        return generateAll(args.at(2), args.value(3, QStringLiteral("100")).toInt(),
                           args.value(4, QStringLiteral("2000")).toInt(), args.value(5, QStringLiteral("3")).toInt());
    if (args.size() >= 5 && args.at(1) == QLatin1String("copy"))
        return copy(args.at(2), args.at(3), args.mid(4));
    if (args.size() >= 4 && args.at(1) == QLatin1String("set"))
        return set(args.at(2), args.mid(3));
    std::fprintf(stderr, "usage: bench_print generate FOLDER [WORKBOOKS [ROWS [SHEETS]]] | copy TEMPLATE FOLDER INPUT... | "
                         "set FOLDER INPUT...\n");
    return 2;
}
