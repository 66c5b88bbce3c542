// bench_damaged FILE...: opens every FILE as a workbook the way the tools do (SheetDoc, its first sheet) and prints
// how many were refused and the time per file; exits 1 when one of them opened. run.sh gives it cut packages.
#include <SheetDoc.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    int refused = 0;
    for (int i = 1; i < argc; ++i) {
        SheetDoc doc(QString::fromLocal8Bit(argv[i]));
        if (!doc.m_xlsx || !doc.openSheet(0))
            ++refused;
    }
    const int files = argc - 1;
    std::printf("refused %d of %d, %.1f us per file\n", refused, files, files ? clock.nsecsElapsed() / 1e3 / files : 0.0);
    return refused == files ? 0 : 1;
}
