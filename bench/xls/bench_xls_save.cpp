// Call mode on a 65,000 x 20 xls holding 50 pictures: the office engine opens it, one cell is changed and "Save()"
// writes it back from its own records. Prints the open, the change and the save (best of RUNS runs), and what a
// plain copy of the file's bytes to a new file (read, write, sync) costs on the same disk: the save target is "no
// more than the copy". After the runs, the records and streams the engine does not own (pictures included) are
// compared with the original's through tests/data/xls/xls_kept.py.
#include <ProcessHeap.h>
#include <QAxObject>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Reads the file and writes its bytes to a new file, synced as the save syncs: the floor of any save.
double copySeconds(const QString &from, const QString &to)
{
    QElapsedTimer timer;
    timer.start();
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const QByteArray bytes = in.readAll();
    out.write(bytes);
    out.flush();
    ::fsync(out.handle());
    out.close();
    return timer.nsecsElapsed() / 1e9;
}

QString kept(const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(BENCH_XLS_DIR "/../../tests/data/xls/xls_kept.py"), file});
    python.waitForFinished(600000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program's main sets up its heap, before anything allocates
    QCoreApplication app(argc, argv);
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/bench-xls-pictured.xls");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "no %s: write it with make_pictured.py\n", qPrintable(source));
        return 1;
    }
    const QString work = source + QStringLiteral(".work.xls");
    const QString copy = source + QStringLiteral(".copy.xls");
    double open = 1e9, change = 1e9, save = 1e9, copied = 1e9;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(work);
        QFile::copy(source, work);
        QAxObject excel(QStringLiteral("Excel.Application"));
        QElapsedTimer timer;
        timer.start();
        QAxObject *book = excel.querySubObject("Workbooks")->querySubObject("Open(Variant)", work);
        if (!book) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(work));
            return 1;
        }
        open = std::min(open, timer.nsecsElapsed() / 1e9);
        timer.restart();
        QAxObject *cell = book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject(
            "Range(const QString &)", QStringLiteral("B2"));
        cell->setProperty("Value", 42.5);
        change = std::min(change, timer.nsecsElapsed() / 1e9);
        timer.restart();
        if (!book->dynamicCall("Save()").toBool()) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        save = std::min(save, timer.nsecsElapsed() / 1e9);
        book->dynamicCall("Close(Variant)", false);
        copied = std::min(copied, copySeconds(source, copy));
    }
    std::printf("open %.3f s, change one cell %.4f s, save %.3f s; copying the file %.3f s (best of %d)\n", open, change,
                save, copied, runs);
    std::printf("save / copy: %.1fx (target: 1x)\n", save / copied);
    const bool same = kept(source) == kept(work);
    std::printf("records and streams the engine does not own: %s\n", same ? "kept" : "DIFFERENT");
    QFile::remove(copy);
    return same ? 0 : 2;
}
