// bench_unpivot JOB INPUT OUTPUT: loads INPUT into a tool page (offscreen) as a drop would, runs the tool's work as
// its dialog would ask it, and answers the save dialog with OUTPUT; exits when the export has reported its end.
//   unpivot: "二维转一维" with one title row, block B-Y, new titles 月份;金额.
//   unique:  "提取唯一值" in join mode with column A as the key (the dialog's default text options).
#include "dialogs/Prompt.h"
#include "app/AppInfo.h"
#include "tools/stats/ExtrUnique.h"
#include "tools/stats/PivotCancel.h"

#include <GridStore.h>

#include <QApplication>
#include <cstdio>
#include <ProcessHeap.h>

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_unpivot unpivot|unique INPUT OUTPUT\n");
        return 2;
    }
    const QString job = QString::fromLocal8Bit(argv[1]);
    const QString input = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    bool done = false;
    QString failure;
    Prompt::setHandler([&](const Prompt::Request &request) {
        if (request.kind == Prompt::Kind::SaveFile)
            return Prompt::Answer{QMessageBox::NoButton, {output}, {}};
        if (request.text.startsWith(QStringLiteral("导出成功")))
            done = true;
        else
            failure = request.text;
        return Prompt::Answer{QMessageBox::Ok, {}, {}};
    });
    const auto run = [&](ExcelBaseView *page, const std::function<void()> &work) {
        page->loadFile(input);
        while (page->isTransferring() || page->model->rowCount() == 0) {
            if (!failure.isEmpty())
                return;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        work();
        while (!done && failure.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    AppInfo info;
    if (job == QLatin1String("unpivot")) {
        info.id = 18;
        info.name = QStringLiteral("二维转一维");
        PivotCancel page(info);
        page.setWindowTitle(info.name);
        run(&page, [&page] { page.slotOnDialogAccept({1, 2, 25, {QStringLiteral("月份"), QStringLiteral("金额")}}); });
    } else if (job == QLatin1String("unique")) {
        info.id = 56;
        info.name = QStringLiteral("提取唯一值");
        ExtrUnique page(info);
        page.setWindowTitle(info.name);
        run(&page, [&page] { page.slotOnDialogAccept({0}, 2, false, false, true); });
    } else {
        std::fprintf(stderr, "unknown job\n");
        return 2;
    }
    if (!done) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    return 0;
}
