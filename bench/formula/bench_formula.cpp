// The Tabulon side of the formula benchmark (run.sh times it in fresh processes against openpyxl and LibreOffice):
//
//   bench_formula generate PATH ROWS           the total column's input: a merged title, a header row, then from row
//                                             3 a name, a text code and eight number columns (C to J)
//   bench_formula totals MODE FOLDER INPUT     the whole task as the user waits for it: the batch totals page lists
//                                             the input, then appends a total column =Sum(C<r>:J<r>) beside every
//                                             row from row 3 into FOLDER, in MODE "normal" or "call" (the built-in
//                                             office engine, Excel flavour)
//   bench_formula copy OUTPUT INPUT            the merge-sheets worker in normal mode stacks the one sheet of INPUT
//                                             (formula rows without stored results, make_formulas.py) into OUTPUT,
//                                             every formula written as the value it computes
//   bench_formula wholecolumn MODE INPUT       the whole-column formulas of sheet "F" of INPUT (make_wholecolumn.py)
//                                             read as computed values, through SheetDoc (MODE "normal") or the
//                                             office engine's Range.Value2 (MODE "call"); prints each result, each
//                                             cell's CPU milliseconds and the milliseconds per cell
#include "Base/WorkerBaseSheetXlsx.h"
#include "tools/merge/WorkerUnionSheetXlsx.h"
#include "tools/stats/AppendSum.h"
#include "workers/WorkerCom.h"

#include "../common/pagetask.h"

#include <xlsxcellrange.h>
#include <xlsxdocument.h>

#include <QAxObject>
#include <SheetDoc.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>

namespace {

constexpr int Columns = 10;

// Numbers are multiples of 1/4, so every row's total is exact in binary.
bool generate(const QString &path, int rows)
{
    Xlsx::Document document;
    Xlsx::Format bold;
    bold.setFontBold(true);
    Xlsx::Format money;
    money.setNumberFormat(QStringLiteral("0.00"));
    bool ok = document.addSheet(QStringLiteral("明细")) && document.write(1, 1, QStringLiteral("销售明细"), bold)
        && document.mergeCells(Xlsx::CellRange(1, 1, 1, Columns), bold);
    const QStringList heads = QStringLiteral("姓名 编号 数量 单价 金额 折扣 税额 运费 包装 其他").split(QLatin1Char(' '));
    for (int col = 1; col <= Columns && ok; ++col)
        ok = document.write(2, col, heads.at(col - 1), bold);
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("Zhang Wei")};
    for (int row = 3; row <= rows + 2 && ok; ++row) {
        ok = document.write(row, 1, names.at(row % names.size()))
            && document.write(row, 2, QString::number(100000 + row * 7 % 90000).mid(1));
        for (int col = 3; col <= Columns && ok; ++col)
            ok = document.write(row, col, (row * 7 * col) % 4001 / 4.0, col % 2 ? money : Xlsx::Format());
    }
    return ok && document.saveAs(path);
}

int totals(const QString &mode, const QString &folder, const QString &input)
{
    auto page = PageTask::create<AppendSum>(40);
    if (!page)
        return 1;
    WorkerCom::defaultOffice = QStringLiteral("Excel");
    page->comboBoxMode->setCurrentText(mode == QLatin1String("call") ? QStringLiteral("调用模式")
                                                                     : QStringLiteral("普通模式"));
    // What the settings dialog hands over for a total column of sums over C.. from row 3.
    AppendSumInfo info;
    info.appendType = 2;
    info.firstRow = 3;
    info.firstCol = 3;
    info.statType = StatType::Sum;
    info.funcName = StatInfo::funcName(StatType::Sum);
    return PageTask::run(page.get(), {input}, folder, [&] { page->slotOnDialogAccept(info); });
}

int copy(const QString &output, const QString &input)
{
    QElapsedTimer timer;
    timer.start();
    QList<WorkBookInfo *> list;
    QStringList empty, unsupported, invalid;
    WorkerBaseSheetXlsx loader;
    loader.slotToLoadFileList(&list, {input}, &empty, &unsupported, &invalid);
    if (list.size() != 1 || !invalid.isEmpty()) {
        std::fprintf(stderr, "the listing failed\n");
        return 1;
    }
    const double listing = timer.nsecsElapsed() / 1e9;
    WorkerUnionSheetXlsx worker;
    QString failure;
    int warnings = 0;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    QObject::connect(&worker, &Worker::workerWarning, [&warnings](const QString &) { ++warnings; });
    UnionInfo info;
    info.titleRows = -1;
    worker.slotToUnionVertical_1(&list, output, info);
    qDeleteAll(list);
    if (!failure.isEmpty() || !QFile::exists(output)) {
        std::fprintf(stderr, "the copy failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("listing %.3f s, listing and copy %.3f s, %d warnings\n", listing, timer.nsecsElapsed() / 1e9,
                warnings);
    return 0;
}

// The formulas of column A of sheet "F", one a row until the first empty row: their values, and the time per cell
// after the workbook is open (the open is the same work for any formula and is timed by run.sh's whole process).
int wholeColumn(const QString &mode, const QString &input)
{
    QStringList results, each; // the values, and each cell's CPU milliseconds
    QElapsedTimer timer;
    std::clock_t cpu = 0;
    int cells = 0;
    if (mode == QLatin1String("normal")) {
        SheetDoc doc(input);
        if (!doc.openSheet(QStringLiteral("F")))
            return 1;
        timer.start();
        cpu = std::clock();
        for (int row = 1; row <= doc.m_rows; ++row, ++cells) {
            const std::clock_t before = std::clock();
            results << doc.read(row, 1).toString();
            each << QString::number(double(std::clock() - before) * 1000 / CLOCKS_PER_SEC, 'f', 1);
        }
    } else {
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", input);
        QAxObject *sheet = book ? book->querySubObject("Sheets")->querySubObject("Item(const QString &)", "F") : nullptr;
        if (!sheet)
            return 1;
        timer.start();
        cpu = std::clock();
        for (int row = 1;; ++row, ++cells) {
            const std::clock_t before = std::clock();
            QAxObject *cell = sheet->querySubObject("Range(const QString &)", QStringLiteral("A%1").arg(row));
            const QVariant value = cell ? cell->property("Value2") : QVariant();
            if (!value.isValid())
                break;
            results << value.toString();
            each << QString::number(double(std::clock() - before) * 1000 / CLOCKS_PER_SEC, 'f', 1);
        }
    }
    // Wall time per cell, and the CPU time too: on a shared machine the wall time waits for the others.
    const double perCell = cells ? timer.nsecsElapsed() / 1e6 / cells : 0;
    const double cpuPerCell = cells ? double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC / cells : 0;
    std::printf("%s\neach cell, ms CPU: %s\n%.3f ms per cell (%.3f ms CPU)\n", qPrintable(results.join(QLatin1Char(' '))),
                qPrintable(each.join(QLatin1Char(' '))), perCell, cpuPerCell);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("generate"))
        return generate(args.at(1), args.at(2).toInt()) ? 0 : 1;
    if (args.size() == 4 && args.at(0) == QLatin1String("totals"))
        return totals(args.at(1), args.at(2), args.at(3));
    if (args.size() == 3 && args.at(0) == QLatin1String("copy"))
        return copy(args.at(1), args.at(2));
    if (args.size() == 3 && args.at(0) == QLatin1String("wholecolumn"))
        return wholeColumn(args.at(1), args.at(2));
    std::fprintf(stderr, "usage: bench_formula generate PATH ROWS | totals normal|call FOLDER INPUT | copy OUTPUT INPUT"
                         " | wholecolumn normal|call INPUT\n");
    return 2;
}
