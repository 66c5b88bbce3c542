/*
 * Connects the page-setup page to its dialog and its worker. A click checks the file list and
 * opens the dialog with the stored records; its accept signal stores the new ones, asks for the
 * export folder and starts the worker.
 */
#include "tools/print/PrintSet2.h"

#include "tools/print/PrintSetDialog.h"
#include "tools/print/WorkerPrintSet2.h"

#include <QComboBox>
#include <QPushButton>

PrintSet2::PrintSet2(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    XlsxPrint::registerPrintTypes();
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls") << QStringLiteral("xlsm");
    aboutList.append(
        {QStringLiteral("功能说明"),
         {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
          QStringLiteral("2、每个设置选项左侧有勾选框的，先勾选，才能设置。不勾选，代表不修改该项设置。"),
          QStringLiteral("3、不支持页眉页脚图片。批量作业时仅调整各个工作表的打印相关设置，不会影响表格数据。")}});
    ExcelBaseList::getAboutList();
}

void PrintSet2::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    // The dialog edits copies of the two records, so closing it without accepting leaves the
    // page's records alone.
    auto *dialog = new PrintSetDialog(pageInfo, pageMoreInfo, this);
    connect(dialog, &PrintSetDialog::signalOnDialogAccept, this, &PrintSet2::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void PrintSet2::slotOnDialogAccept(XlsxPrint::PageInfo pageInfo, XlsxPrint::PageMoreInfo printMoreInfo)
{
    // The parameter hides the member of the same name, hence this->. Both records are stored
    // before the folder is chosen, so they survive when that choice is given up.
    this->pageInfo = pageInfo;
    pageMoreInfo = printMoreInfo;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&PrintSet2::signalToPrintSet2, &WorkerPrintSet2::slotToPrintSet2, filePathList, exportList,
                 directory, isCover, this->pageInfo, pageMoreInfo);
}
