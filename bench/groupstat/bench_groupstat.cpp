// bench_groupstat INPUT OUTPUT: a "分组统计" page offscreen as a user drives it: 导入 answered with INPUT; in the
// header menu of column 1 "设为分组列"; in that of column 2 "分组求和" (the settings dialog answered with its
// defaults: sort, merged result cells); in that of the column after the new one "更多统计 / 分组中位数"; then 导出
// answered with OUTPUT. Ends its process as soon as the export has reported its end. Set BENCH_STEPS=1 for the time of
// each step.
#include "../common/PageDriver.h"
#include "app/AppInfo.h"
#include "tools/stats/GroupStat.h"

#include <GridStore.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <ProcessHeap.h>

namespace {

QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = findAction(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Opens the header menu on `column` and triggers its entry `text` (also in the submenu).
bool menuOn(GroupStat &page, int column, const QString &text)
{
    QHeaderView *header = page.tableView->horizontalHeader();
    const QList<QMenu *> before = header->findChildren<QMenu *>();
    page.slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(column) + 3, 5));
    QMenu *menu = nullptr;
    for (QMenu *candidate : header->findChildren<QMenu *>()) {
        if (!before.contains(candidate) && candidate->parent() == header)
            menu = candidate;
    }
    if (!menu)
        return false;
    QPointer<QMenu> guard(menu);
    QAction *action = findAction(menu, text);
    if (action)
        action->trigger();
    delete guard.data();
    return action != nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_groupstat INPUT OUTPUT\n");
        return 2;
    }
    // Each statistic ends with "完成".
    PageDriver driver({QString::fromLocal8Bit(argv[1])}, QString::fromLocal8Bit(argv[2]), QStringLiteral("导出成功"),
                      {QStringLiteral("完成")});
    AppInfo info;
    info.id = 25;
    info.name = QStringLiteral("分组统计");
    GroupStat page(info);
    page.setWindowTitle(info.name);
    page.resize(1200, 800);
    page.show();
    driver.step("page");
    // Connected after the page's own handlers of the loader's end: once this one has run, theirs have too.
    bool imported = false;
    QObject::connect(page.worker, &WorkerView::importFinished, &page, [&imported] { imported = true; });
    page.pushButtonImport->click();
    bool ok = driver.waitUntil([&] { return imported; });
    driver.step("imported");
    ok = ok && menuOn(page, 0, QStringLiteral("设为分组列"));
    // A statistic first sorts the rows (取消 on the action button, the task flag not yet set), then fills its column
    // on the task's thread: it has ended, as a user sees it, once neither runs. The sort's end starts the task in
    // the same turn of the event loop, so the page is never seen idle between the two.
    const auto ended = [&page] { return !page.isSorting() && !page.isRunning; };
    if (ok) {
        // The settings dialog answered with its defaults.
        PageDriver::onModal("GroupStatDialog", [](QWidget *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
        ok = menuOn(page, 1, QStringLiteral("分组求和")) && driver.waitUntil(ended);
        driver.step("分组求和");
    }
    if (ok) {
        // 金额 | 【金额】分组求和 | 数量: the median of 数量.
        ok = menuOn(page, 3, QStringLiteral("分组中位数")) && driver.waitUntil(ended);
        driver.step("分组中位数");
    }
    if (ok) {
        page.pushButtonExport->click();
        driver.waitForDone();
        driver.step("exported");
    }
    if (!ok && driver.failure.isEmpty())
        driver.failure = QStringLiteral("a menu entry was not found");
    // The export has reported its end with its file written and closed: the process ends there, without tearing
    // the page and its table down (closing the page is not part of the job).
    const int code = driver.exitCode();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
