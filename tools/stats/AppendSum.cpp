/*
 * Leads the user through a chain of dialogs, each opened by the accepted one before it: the export
 * button asks for the sheets, the accepted filter opens the totals dialog, and the accepted totals
 * ask for a folder and start the task. A refusal or a cancelled folder choice ends the chain
 * without a task.
 */
#include "tools/stats/AppendSum.h"

#include "tools/sheets/SheetToolPage.h"
#include "tools/stats/AppendSumDialog.h"
#include "tools/stats/WorkerAppendSumCom.h"
#include "tools/stats/WorkerAppendSumXlsx.h"

AppendSum::AppendSum(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    AppendSumInfo::registerMetaTypes();
    sheetFilter.type = SheetFilterType::ActiveSheet;
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
                       QStringLiteral("2、支持：求和、计数、平均值、最大值、最小值。")}});
    aboutList.append({QStringLiteral("特别提示（计算有误？）"),
                      {QStringLiteral("程序逻辑是生成公式并填写到需要合计的位置，如果计算区域内有文本型数字的单元格，"
                                      "公式计算时会忽略这类单元格。")}});
    ExcelBaseList::getAboutList();
}

AppendSum::~AppendSum() = default;

void AppendSum::slotOnPushButtonExportClicked()
{
    SheetToolPage::startOrCancel(this, QStringLiteral("在每个文件的哪些工作表添加合计？"), sheetFilter,
                                 &AppendSum::slotOnSheetFilterAccept);
}

void AppendSum::slotOnSheetFilterAccept(SheetFilterInfo filter)
{
    sheetFilter = filter;
    if (SheetToolPage::refusesXlsActiveSheet(this, filter.type))
        return;
    auto *dialog = new AppendSumDialog(appendSumInfo, this);
    connect(dialog, &AppendSumDialog::signalOnDialogAccept, this, &AppendSum::slotOnDialogAccept);
    // The dialog emits its accept signal before it closes, so the folder choice and the launch run
    // inside this call, with the dialog still open.
    dialog->exec();
    dialog->deleteLater();
}

void AppendSum::slotOnDialogAccept(AppendSumInfo info)
{
    // Stored before the folder question, so the settings survive a cancelled folder choice.
    appendSumInfo = info;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchTask(&AppendSum::signalToAppendSum, &WorkerAppendSumXlsx::slotToAppendSum,
               &WorkerAppendSumCom::slotToAppendSum, filePathList, exportList, directory, isCover, sheetFilter,
               appendSumInfo);
}
