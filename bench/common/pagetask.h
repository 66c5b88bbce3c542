// A file-list page's whole task as a user runs it, for the benchmarks: the page made by the tool factory, the
// inputs dropped on it (its listing), the choices its dialogs would hand over, the export folder or file answered,
// and the page's event loop run until it shows the task's closing message and its worker's thread has ended.
#pragma once

#include "Base/ExcelBaseList.h"
#include "PageDriver.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "workers/SheetFilterInfo.h"

#include <QPushButton>

#include <memory>

namespace PageTask {

// The page of tool `id` as the catalogue opens it; null when the factory gives another kind.
template <class Page>
std::unique_ptr<Page> create(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id) {
            QWidget *page = createToolPage(info);
            if (auto *typed = qobject_cast<Page *>(page)) {
                typed->setAttribute(Qt::WA_DeleteOnClose, false);
                return std::unique_ptr<Page>(typed);
            }
            delete page;
        }
    }
    return nullptr;
}

// Drops `inputs` on `page`, checks the list as the start button does, then calls `start` (the page's slot the
// dialogs end in); the folder or file dialog is answered with `target`. Prints the phases ("listing … s, whole task
// … s") and returns the process's exit code: 0 when the page said "任务完成", else 1 with the reason on stderr.
inline int run(ExcelBaseList *page, const QStringList &inputs, const QString &target, const std::function<void()> &start)
{
    // The sheet dialog registers its record when it opens; the task is queued to the worker's thread with it.
    qRegisterMetaType<SheetFilterInfo>("SheetFilterInfo");
    PageDriver driver({}, target, QStringLiteral("任务完成"));
    QElapsedTimer timer;
    timer.start();
    page->addFiles(inputs);
    const double listing = timer.nsecsElapsed() / 1e9;
    if (page->filePathList.size() != inputs.size()) {
        std::fprintf(stderr, "the page listed %d of %d inputs\n", int(page->filePathList.size()), int(inputs.size()));
        return 1;
    }
    const QString idle = page->pushButtonExport->text();
    if (page->checkBeforeStart())
        start();
    // The closing message comes before the worker's thread has wound down.
    if (driver.waitForDone())
        driver.waitUntil([&] { return page->pushButtonExport->text() == idle; });
    const int code = driver.exitCode();
    if (code == 0)
        std::printf("listing %.3f s, whole task %.3f s\n", listing, timer.nsecsElapsed() / 1e9);
    return code;
}

} // namespace PageTask
