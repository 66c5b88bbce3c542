// Printing workbooks through the office layer to PDF (the print seam's folder), for run_printing.sh.
//   bench_printing generate DIR COUNT ROWS   writes COUNT workbooks of ROWS x 8 into DIR
//   bench_printing print OUT FILE...         opens each workbook, prints its first sheet into OUT, and writes one
//                                            line "name pages" per workbook
#include <QAxObject>
#include <officetestseam.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

int generate(const QString &dir, int count, int rows)
{
    QDir().mkpath(dir);
    for (int book = 1; book <= count; ++book) {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("Sheet1"));
        Xlsx::Worksheet *sheet = document.currentWorksheet();
        Xlsx::PageSetup setup = sheet->pageSetup();
        setup.paperSize = 9;
        setup.leftMargin = setup.rightMargin = 0.7;
        setup.topMargin = setup.bottomMargin = 0.75;
        sheet->setPageSetup(setup);
        sheet->setColumnWidth(1, 8, 12);
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= 8; ++c) {
                if (c % 2)
                    sheet->write(r, c, QStringLiteral("文本%1-%2").arg(r).arg(c));
                else
                    sheet->write(r, c, r * 1.25 + c);
            }
        }
        if (!document.saveAs(QDir(dir).filePath(QStringLiteral("book%1.xlsx").arg(book, 2, 10, QLatin1Char('0')))))
            return 1;
    }
    return 0;
}

int print(const QString &out, const QStringList &files)
{
    QDir().mkpath(out);
    Office::TestSeam::printToFolder(out);
    QTextStream text(stdout);
    QAxObject excel(QStringLiteral("Excel.Application"));
    QAxObject *books = excel.querySubObject("Workbooks");
    for (const QString &file : files) {
        QAxObject *book = books->querySubObject("Open(const QString &)", file);
        QAxObject *sheet = book ? book->querySubObject("Sheets")->querySubObject("Item(int)", 1) : nullptr;
        if (!sheet || !sheet->dynamicCall("PrintOut()").toBool())
            return 1;
        const int pages = sheet->querySubObject("PageSetup")->querySubObject("Pages")->property("Count").toInt();
        book->dynamicCall("Close(Variant)", false);
        // The seam numbers its files in call order; each workbook's PDF takes the workbook's name.
        const QString printed = QDir(out).filePath(QStringLiteral("print-%1.pdf").arg(files.indexOf(file) + 1, 3, 10, QLatin1Char('0')));
        const QString named = QDir(out).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        QFile::remove(named);
        if (!QFile::rename(printed, named))
            return 1;
        text << QFileInfo(file).completeBaseName() << ' ' << pages << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args.at(1) == QLatin1String("generate"))
        return generate(args.at(2), args.at(3).toInt(), args.at(4).toInt());
    if (args.size() >= 4 && args.at(1) == QLatin1String("print"))
        return print(args.at(2), args.mid(3));
    QTextStream(stderr) << "usage: bench_printing generate DIR COUNT ROWS | print OUT FILE...\n";
    return 2;
}
