// Generates one workbook of 100,000 rows x 10 columns (Chinese texts, numbers, dates) and times our load and
// iteration against SheetJS, our load plus save against openpyxl, and merges and formulas for linear growth.
// Each measured phase runs in its own process so its peak memory is its own.
#include "xlsxdocument.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

namespace {
constexpr int rows = 100000, columns = 10;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void generate(const QString &path)
{
    Xlsx::Document doc;
    doc.addSheet(QStringLiteral("数据"));
    const QDate base(2020, 1, 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            switch (c % 3) {
            case 0:
                doc.write(r, c, QStringLiteral("文本%1-%2 text").arg(r % 5000).arg(c));
                break;
            case 1:
                doc.write(r, c, r * 1.25 + c);
                break;
            default:
                doc.write(r, c, base.addDays(r % 3000));
            }
        }
    if (!doc.saveAs(path))
        std::printf("generate: save failed\n");
}

int phase(const QString &mode, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    if (mode == QLatin1String("load")) {
        Xlsx::Document doc(path);
        qint64 cells = 0;
        Xlsx::Worksheet *ws = doc.currentWorksheet();
        const Xlsx::CellRange d = ws->dimension();
        for (int r = d.firstRow(); r <= d.lastRow(); ++r)
            for (int c = d.firstColumn(); c <= d.lastColumn(); ++c)
                cells += ws->read(r, c).isValid();
        std::printf("%.3f %.1f %lld\n", timer.elapsed() / 1000.0, peakMegabytes(), cells);
    } else if (mode == QLatin1String("loadsave")) {
        Xlsx::Document doc(path);
        doc.saveAs(path + QStringLiteral(".ours.xlsx"));
        std::printf("%.3f %.1f\n", timer.elapsed() / 1000.0, peakMegabytes());
    } else if (mode == QLatin1String("merges") || mode == QLatin1String("formulas")) {
        const int n = path.toInt();
        Xlsx::Document doc;
        doc.addSheet(QStringLiteral("S"));
        for (int i = 0; i < n; ++i) {
            if (mode == QLatin1String("merges"))
                doc.mergeCells(Xlsx::CellRange(i * 2 + 1, 1 + i % 7, i * 2 + 2, 2 + i % 7));
            else
                doc.writeFormula(i + 1, 2, Xlsx::CellFormula(QStringLiteral("A%1*2").arg(i + 1)), Xlsx::Format(), 0);
        }
        std::printf("%.3f\n", timer.elapsed() / 1000.0);
    }
    return 0;
}

QStringList run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3)
        return phase(args.at(1), args.at(2));

    const QString dir = QDir::temp().filePath(QStringLiteral("tabulon-bench-xlsx"));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/bench.xlsx");
    QElapsedTimer timer;
    timer.start();
    generate(file);
    std::printf("generated %d x %d in %.2f s: %s\n", rows, columns, timer.elapsed() / 1000.0, qPrintable(file));

    const QString self = app.applicationFilePath();
    const QStringList load = run(self, {QStringLiteral("load"), file});
    const QStringList loadSave = run(self, {QStringLiteral("loadsave"), file});
    const QStringList sheetjs = run(QStringLiteral("node"), {QStringLiteral(BENCH_DIR "/sheetjs_read.js"), file});
    const QStringList openpyxl = run(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("import sys,time,openpyxl\nt=time.time()\n"
                                                     "wb=openpyxl.load_workbook(sys.argv[1])\nwb.save(sys.argv[1]+'.py.xlsx')\n"
                                                     "print('%.3f'%(time.time()-t))"),
                                      file});
    const double ours = load.value(0).toDouble(), oursSave = loadSave.value(0).toDouble();
    const double js = sheetjs.value(0).toDouble(), py = openpyxl.value(0).toDouble();
    std::printf("load + iterate: ours %.3f s (peak %s MB, %s cells), SheetJS %.3f s: %.1fx\n", ours,
                qPrintable(load.value(1)), qPrintable(load.value(2)), js, ours > 0 ? js / ours : 0);
    std::printf("load + save:    ours %.3f s (peak %s MB), openpyxl %.3f s: %.1fx\n", oursSave,
                qPrintable(loadSave.value(1)), py, oursSave > 0 ? py / oursSave : 0);
    for (const char *mode : {"merges", "formulas"}) {
        const int base = QLatin1String(mode) == QLatin1String("merges") ? 10000 : 100000;
        const double t1 = run(self, {QLatin1String(mode), QString::number(base)}).value(0).toDouble();
        const double t2 = run(self, {QLatin1String(mode), QString::number(base * 2)}).value(0).toDouble();
        std::printf("%s: %d in %.3f s, %d in %.3f s (ratio %.2f; 2 is linear)\n", mode, base, t1, base * 2, t2,
                    t1 > 0 ? t2 / t1 : 0);
    }
    return 0;
}
