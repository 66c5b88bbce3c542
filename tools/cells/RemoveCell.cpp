#include "tools/cells/RemoveCell.h"

#include "tools/cells/RowTeamPage.h"
#include "tools/cells/RowTeamWork.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/ComUnion.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <QDebug>

#include <memory>
#include <vector>

namespace {

// A located run and the suite's range of its whole rows or columns.
struct RunRange
{
    RowTeam run;
    std::unique_ptr<QAxObject> range;
};

} // namespace

RemoveCell::RemoveCell(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::fixCallMode(this);
    sheetFilter.type = SheetFilterType::ActiveSheet;
    set.action = QStringLiteral("删除");
    set.unit = QStringLiteral("行");
    set.posType = 1;
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
                       QStringLiteral("2、如果表格内有公式，请慎用此功能，因为引用的行（列）被删除后，可能会导致原公式失效。")}});
    ExcelBaseList::getAboutList();
}

RemoveCell::~RemoveCell() = default;

void RemoveCell::slotOnPushButtonExportClicked()
{
    RowTeamPage::startOrCancel(this, sheetFilter, set, &RemoveCell::slotOnDialogAccept);
}

void RemoveCell::slotOnDialogAccept(SheetFilterInfo filter, RowTeamRange range)
{
    sheetFilter = filter;
    set = range;
    qDebug().noquote() << set.toString();
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    SheetToolPage::launch<WorkerRemoveCell, WorkerRemoveCell>(
        this, &RemoveCell::signalToRemoveCell, &WorkerRemoveCell::slotToRemoveCell,
        &WorkerRemoveCell::slotToRemoveCell, filePathList, exportList, directory, isCover, sheetFilter, set);
}

WorkerRemoveCell::WorkerRemoveCell(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerRemoveCell::slotToRemoveCell(QStringList filePathListImport, QStringList filePathListExport,
                                        QString directory, bool isCover, SheetFilterInfo sheetFilter, RowTeamRange set)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    loop.workOnSheet = [this, &set, &loop](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const RowTeamWork::LocatedSheet located =
            RowTeamWork::locateCom(*this, sheet, book.name, set, RowTeamWork::NothingLocated::Warning, loop);
        // The ranges from the last run to the first; a run the suite gives no range for is passed over.
        std::vector<RunRange> ranges;
        for (int i = located.runs.size() - 1; i >= 0; --i) {
            if (QAxObject *range = RowTeamWork::lineRange(sheet, located.runs.at(i), set.unit))
                ranges.push_back({located.runs.at(i), std::unique_ptr<QAxObject>(range)});
        }
        // Every Delete moves all lines below it, so the runs go in one call of all their areas. Should the suite
        // refuse that, they go one by one from the last, which leaves the runs still to come where they were.
        bool together = false;
        if (ranges.size() > 1) {
            std::vector<QAxObject *> each;
            for (const RunRange &run : ranges)
                each.push_back(run.range.get());
            const std::unique_ptr<QAxObject> joined = comUnion(excelApp, each);
            together = joined && joined->dynamicCall("Delete()").toBool();
        }
        for (const RunRange &each : ranges) {
            if (together || each.range->dynamicCall("Delete()").toBool())
                emit workerShowLog(RowTeamWork::doneLine(located.sheetName, set, each.run));
            else
                emit workerWarning(QStringLiteral("【%1】%2第 %3 %4失败")
                                       .arg(located.sheetName, set.action, each.run.toString(), set.unit));
        }
        return WorkbookBatch::Verdict::Go;
    };
    loop.run();
}
