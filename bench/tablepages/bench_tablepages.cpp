// One table page's whole job as one fresh process, as a user runs it: the workbook imported through the page's
// import button, the page's step, the result exported through the page's export button, the process ending when
// the export is written. Offscreen.
//
//   bench_tablepages splitrows FILE OUT    一行拆分多行: the second column split at ";"
//   bench_tablepages unionrows FILE OUT    多行合并一行: the third column laid side by side per key of the first
//   bench_tablepages spancells FILE OUT    合并相同单元格: equal neighbours of the first column merged
//
// With BENCH_PHASES (or BENCH_STEPS) set, each job prints the time from the start to each of its steps on standard
// error, with the resident memory after the step and its peak during it.
#include "../common/PageDriver.h"
#include "app/AppInfo.h"
#include "dialogs/Prompt.h"
#include "tools/format/SpanCells.h"
#include "tools/merge/UnionRows.h"
#include "tools/split/SplitRows.h"

#include <GridStore.h>
#include <ProcessHeap.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` holds, sleeping while nothing comes (the pages' threads report through events);
// a tick every 10 ms looks again in case a state changes without one.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (clock.elapsed() > 3600 * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Opens the page's column-title menu on `column` and triggers `text`.
bool triggerHeadMenu(QTableView *view, const std::function<void(QPoint)> &open, int column, const QString &text)
{
    QHeaderView *header = view->horizontalHeader();
    const QList<QMenu *> before = header->findChildren<QMenu *>();
    open(QPoint(header->sectionViewportPosition(column) + 3, 5));
    for (QMenu *menu : header->findChildren<QMenu *>()) {
        if (before.contains(menu))
            continue;
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                menu->close();
                return true;
            }
        }
    }
    return false;
}

int fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

} // namespace

static QElapsedTimer phaseClock;
static void phase(const char *name)
{
    if (!qEnvironmentVariableIsSet("BENCH_PHASES") && !qEnvironmentVariableIsSet("BENCH_STEPS"))
        return;
    std::fprintf(stderr, "%8.1f ms  %s (resident %ld MB, peak %ld MB)\n", phaseClock.nsecsElapsed() / 1e6, name,
                 PageDriver::residentMB(), PageDriver::peakMB());
    // The next step's peak starts from what is resident now.
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

int main(int argc, char **argv)
{
    phaseClock.start();
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    phase("application");
    if (argc < 4)
        return fail("usage: bench_tablepages splitrows|unionrows|spancells FILE OUT");
    const QByteArray job(argv[1]);
    const QString input = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    Prompt::Script script;
    // Answers are taken in the order the prompts come: the import's file, then (per job) the separator, the export.
    script.answerPaths({input});
    const auto exported = [&script] {
        for (const Prompt::Request &request : script.requests()) {
            // Pages that name the file written say "导出成功：" and the path.
            if (request.text.startsWith(QStringLiteral("导出成功")))
                return true;
        }
        return false;
    };

    if (job == "splitrows") {
        SplitRows page(appInfoList.at(15));
        page.resize(1200, 800);
        phase("page");
        page.slotOnPushButtonImportClicked();
        if (!waitFor([&] { return !page.isTransferring() && page.model->rowCount() > 0; }))
            return fail("not loaded");
        phase("loaded");
        script.answerText(QStringLiteral(";"));
        page.splitColumn(1);
        if (!waitFor([&] { return !page.isSplitting(); }))
            return fail("not split");
        phase("split");
        script.answerPath(output);
        page.slotOnPushButtonExportClicked();
        const bool done = waitFor([&] { return exported() && !page.isTransferring(); });
        phase("exported");
        return done ? 0 : fail("not exported");
    }
    if (job == "unionrows") {
        UnionRows page(appInfoList.at(14));
        page.resize(1200, 800);
        page.slotOnPushButtonImport_1_Clicked();
        if (!waitFor([&] { return !page.isTransferring() && !page.isBusy() && page.model1->rowCount() > 0; }))
            return fail("not loaded");
        phase("loaded");
        page.transColumns = {2};
        page.slotOnPushButtonTodoClicked();
        if (!waitFor([&] { return !page.isBusy(); }) || page.model2->rowCount() == 0)
            return fail("not converted");
        phase("converted");
        script.answerPath(output);
        page.slotOnPushButtonExport_2_Clicked();
        const bool done = waitFor([&] { return exported() && !page.isTransferring(); });
        phase("exported");
        return done ? 0 : fail("not exported");
    }
    if (job == "spancells") {
        SpanCells page(appInfoList.at(57));
        page.resize(1200, 800);
        phase("page");
        page.slotOnPushButtonImportClicked();
        if (!waitFor([&] { return !page.isTransferring() && page.model->rowCount() > 0; }))
            return fail("not loaded");
        phase("loaded");
        if (!triggerHeadMenu(page.tableView, [&page](QPoint at) { page.slotOnHeadViewMenu(at); }, 0,
                             QStringLiteral("合并相同单元格")))
            return fail("no menu");
        if (!waitFor([&] { return !page.isBusy(); }) || page.mergedColumns.isEmpty())
            return fail("not merged");
        phase("merged");
        script.answerPath(output);
        page.slotOnPushButtonExportClicked();
        const bool done = waitFor([&] { return exported() && !page.isTransferring(); });
        phase("exported");
        return done ? 0 : fail("not exported");
    }
    return fail("unknown job");
}
