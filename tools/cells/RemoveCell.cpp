#include "tools/cells/RemoveCell.h"

#include "tools/cells/RowTeamPage.h"
#include "tools/cells/RowTeamWork.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <QDebug>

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
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    loop.workOnSheet = [this, &set](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const RowTeamWork::LocatedSheet located =
            RowTeamWork::locateCom(*this, sheet, book.name, set, RowTeamWork::NothingLocated::Warning);
        // From the last run to the first: the rows or columns of the runs still to come keep their numbers.
        RowTeamWork::eachRunCom(*this, sheet, located, set, true, true,
                                [](QAxObject *range) { return range->dynamicCall("Delete()").toBool(); });
        return WorkbookBatch::Verdict::Go;
    };
    loop.run();
}
