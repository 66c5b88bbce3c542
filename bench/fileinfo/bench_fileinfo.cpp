// bench_fileinfo FOLDER OUTPUT: lists FOLDER on a file information page (offscreen) with "获取子文件夹" and
// "获取文件MD5值" ticked, as a drop would, and writes one line per row when the listing has ended: the full path, the
// size text and the MD5, tab-separated.
#include "tools/extract/ExtrFileInfo.h"

#include "app/AppInfo.h"

#include <GridStore.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_fileinfo FOLDER OUTPUT\n");
        return 2;
    }
    AppInfo info;
    info.id = 52;
    info.name = QStringLiteral("提取文件信息");
    ExtrFileInfo page(info);
    page.checkBoxSubFolders->setChecked(true);
    page.checkBoxMD5->setChecked(true);
    QStringList files;
    page.getFileList({QString::fromLocal8Bit(argv[1])}, files);
    page.startExtrFileInfo(files);
    while (page.pushButtonImport->text() != QStringLiteral("导入"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    const GridStore *model = page.model;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString line = model->data(row, 4).toString() + QLatin1Char('\t') + model->data(row, 5).toString()
                             + QLatin1Char('\t') + model->data(row, 9).toString() + QLatin1Char('\n');
        out.write(line.toUtf8());
    }
    return model->rowCount() == files.size() ? 0 : 1;
}
