// One sheet tool's normal-mode task as one fresh process, as the page starts it: "bench_sheettools JOB FOLDER
// FILE..." writes FOLDER/<base name>.xlsx for every FILE and exits 0 when the task finished. sheettools.sh times it
// beside openpyxl scripts and compares the outputs.
//   removesheet   批量删除工作表: the sheets named "删除"
//   showsheet     批量取消隐藏: every sheet shown
#include "tools/sheets/RemoveSheet.h"
#include "tools/sheets/ShowSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_sheettools removesheet|showsheet FOLDER FILE...\n");
        return 2;
    }
    const QByteArray job(argv[1]);
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QStringList inputs;
    QStringList outputs;
    for (int i = 3; i < argc; ++i) {
        const QFileInfo input(QString::fromLocal8Bit(argv[i]));
        inputs.append(input.absoluteFilePath());
        outputs.append(QDir(folder).filePath(input.completeBaseName() + QStringLiteral(".xlsx")));
    }
    bool finished = false;
    const auto watch = [&finished](Worker &worker) {
        QObject::connect(&worker, &Worker::workerFinished, [&finished] { finished = true; });
        QObject::connect(&worker, &Worker::workerOnError,
                         [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    };
    if (job == "removesheet") {
        SheetFilterInfo named;
        named.type = SheetFilterType::SheetName;
        named.nameLogic = 1;
        named.keyword = QStringLiteral("删除");
        WorkerRemoveSheetXlsx worker;
        watch(worker);
        worker.slotToRemoveSheet(inputs, outputs, folder, false, named);
    } else if (job == "showsheet") {
        WorkerShowSheetXlsx worker;
        watch(worker);
        worker.slotToShowSheet(inputs, outputs, folder, false, SheetFilterInfo());
    } else {
        std::fprintf(stderr, "unknown job\n");
        return 2;
    }
    return finished ? 0 : 1;
}
