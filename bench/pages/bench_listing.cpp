// The Tabulon sides of the listing benchmark (run_listing.sh times them in fresh processes):
//
//   bench_listing generate PATH [ROWS]   writes a workbook of ROWS (default 100,000) x 10 under a title row
//   bench_listing list PATH              what a sheet-table page does when the workbook is dropped: its loader
//                                        lists the sheets with their used sizes
//   bench_listing read PATH              the bare SheetDoc read: the workbook opened and every sheet sized
//
// The last two print the same lines (sheet, rows, columns), which the script compares.
#include "Base/WorkerBaseSheetXlsx.h"

#include "../common/benchdata.h"

#include <SheetDoc.h>
#include <xlsxdocument.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int Columns = 10;

int generate(const QString &path, int rows)
{
    Xlsx::Document document;
    if (rows < 2 || !document.addSheet(QStringLiteral("数据")))
        return 1;
    for (int col = 1; col <= Columns; ++col)
        document.write(1, col, QStringLiteral("列%1").arg(col));
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息"),
                               QStringLiteral("OK")};
    return BenchData::writeTypedRows(document, 2, rows, Columns, words) && document.saveAs(path) ? 0 : 1;
}

void print(const QString &name, int rows, int columns)
{
    std::printf("%s %d %d\n", name.toUtf8().constData(), rows, columns);
}

int list(const QString &path)
{
    QList<WorkBookInfo *> books;
    QStringList empty, unsupported, invalid;
    WorkerBaseSheetXlsx loader;
    loader.slotToLoadFileList(&books, {path}, &empty, &unsupported, &invalid);
    if (books.size() != 1)
        return 1;
    QList<SheetInfo> sheets = books.first()->sheets + books.first()->emptySheets;
    std::sort(sheets.begin(), sheets.end(), [](const SheetInfo &a, const SheetInfo &b) { return a.index < b.index; });
    for (const SheetInfo &sheet : sheets)
        print(sheet.name, sheet.rowCount, sheet.colCount);
    qDeleteAll(books);
    return 0;
}

int read(const QString &path)
{
    SheetDoc doc(path);
    const int count = doc.sheetCount();
    for (int i = 0; i < count; ++i) {
        if (!doc.openSheet(i))
            return 1;
        print(doc.sheetName(i), doc.lastValidRow(), doc.lastValidCol());
    }
    return count > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.at(0) == QLatin1String("generate"))
        return generate(args.at(1), args.value(2, QStringLiteral("100000")).toInt());
    if (args.size() == 2 && args.at(0) == QLatin1String("list"))
        return list(args.at(1));
    if (args.size() == 2 && args.at(0) == QLatin1String("read"))
        return read(args.at(1));
    std::fprintf(stderr, "usage: bench_listing generate PATH [ROWS] | list PATH | read PATH\n");
    return 2;
}
