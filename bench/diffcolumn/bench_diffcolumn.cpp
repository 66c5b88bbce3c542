// The column comparison as one fresh process: "bench_diffcolumn T1.xlsx T2.xlsx [--raw]" starts the page, drops T1
// on the left and T2 on the right half, waits for both loads, turns 数字、日期转为文本 off with --raw, sets the first
// column as the compare pair and runs "表1表2不同项", "表1表2都有" and table 1's "标记本列重复单元格" through the
// page, each to its end. It prints, per action, its message and the red rows ("diff1 0 5 9 ...") so run.sh can
// compare them with the Python script's; the time of the three actions goes to standard error.
#include "../common/PageDriver.h"
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "tools/compare/DiffColumn.h"

#include "app/AppInfo.h"

#include <GridStore.h>
#include <ProcessHeap.h>

#include <QApplication>
#include <QBrush>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <cstdio>

namespace {

void dropFile(QWidget *page, const QString &path, const QPoint &pos)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);
}

void waitForLoad(DiffColumn *page)
{
    while (page->isTransferring()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
}

// The actions find their keys on a thread: their marks and messages come when it has ended.
void waitForAction(DiffColumn *page)
{
    while (page->isRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

void printRed(const char *name, const GridStore *model, int column)
{
    std::printf("%s", name);
    for (int row = 0; row < model->rowCount(); ++row) {
        const GridCell *cell = model->item(row, column);
        if (cell && cell->background().color() == QColor(Qt::red))
            std::printf(" %d", row);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_diffcolumn T1.xlsx T2.xlsx\n");
        return 2;
    }
    QStringList messages;
    Prompt::setHandler([&messages](const Prompt::Request &request) {
        messages.append(request.text);
        Prompt::Answer answer;
        answer.button = QMessageBox::Ok;
        return answer;
    });
    AppInfo info;
    for (const AppInfo &record : appInfoList) {
        if (record.id == 21)
            info = record;
    }
    QElapsedTimer steps;
    steps.start();
    const auto stepDone = [&steps](const char *name) {
        std::fprintf(stderr, "%s: %lld ms (resident %ld MB, peak %ld MB)\n", name, steps.restart(),
                     PageDriver::residentMB(), PageDriver::peakMB());
        // The next step's peak starts from what is resident now (the process's own peak is then per step).
        if (qEnvironmentVariableIsSet("BENCH_STEPS")) {
            if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
                std::fputs("5", refs);
                std::fclose(refs);
            }
        }
    };
    auto *page = new DiffColumn(info);
    page->resize(1024, 600);
    stepDone("page");
    dropFile(page, QString::fromLocal8Bit(argv[1]), QPoint(100, 300));
    waitForLoad(page);
    stepDone("load 1");
    dropFile(page, QString::fromLocal8Bit(argv[2]), QPoint(900, 300));
    waitForLoad(page);
    stepDone("load 2");
    if (page->model1->rowCount() < 1 || page->model2->rowCount() < 1) {
        std::fprintf(stderr, "tables not loaded\n");
        return 1;
    }
    if (argc > 3 && QByteArray(argv[3]) == "--raw") {
        DiffInfo raw;
        raw.toText = false;
        page->slotOnDialogAccept(raw);
    }
    page->setCompareColumn(page->model1, 0);

    QElapsedTimer timer;
    timer.start();
    page->markDiffRows();
    waitForAction(page);
    stepDone("表1表2不同项");
    std::printf("diff %s\n", qPrintable(messages.value(0)));
    printRed("diff1", page->model1, 0);
    printRed("diff2", page->model2, 0);
    page->findSameRows();
    waitForAction(page);
    stepDone("表1表2都有 (and printing)");
    std::printf("same %s\n", qPrintable(messages.value(1, QString())));
    printRed("same1", page->model1, 0);
    printRed("same2", page->model2, 0);
    const int said = messages.size();
    page->findSameValueInColumn(page->model1, 0);
    waitForAction(page);
    stepDone("标记本列重复单元格 (and printing)");
    std::printf("dup %s\n", qPrintable(messages.value(said)));
    printRed("dup1", page->model1, 0);
    std::fprintf(stderr, "actions: %lld ms\n", timer.elapsed());
    delete page;
    return 0;
}
