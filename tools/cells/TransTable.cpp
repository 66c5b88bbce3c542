/*
 * Runs the page that transposes sheets into a separate export folder. A click on the export button
 * either cancels the running task or checks the list and opens the sheet dialog; accepting that
 * dialog stores the choice, asks for a folder, refuses one that holds an input, and launches the
 * worker of the current mode. Each refusal returns before the launch, so nothing has been written
 * by then.
 */
#include "tools/cells/TransTable.h"

#include "dialogs/Prompt.h"
#include "dialogs/SheetFilterDialog.h"
#include "tools/cells/WorkerTransTableCom.h"
#include "tools/cells/WorkerTransTableXlsx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>

TransTable::TransTable(const AppInfo &info, QWidget *parent) : ExcelBaseList(info, parent)
{
    // A queued signal can carry SheetFilterInfo to a worker's thread only once the type is
    // registered under this name.
    qRegisterMetaType<SheetFilterInfo>("SheetFilterInfo");
    setAttribute(Qt::WA_DeleteOnClose);
    checkBoxCover->hide();
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    suffixList = QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")};
    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式：后台调用您电脑的办公软件批量作业，原理是后台复制整表，粘贴到新文件时“转置”。"),
          QStringLiteral("普通模式：不依赖办公软件，速度特快，但只适合简单表格，复杂表格的单元格样式、货币符号、超链接、打印设置等会丢失，普通模式只能保证单元格的数值、文字准确。普通模式对xlsx文件支持比较好，xls格式支持比较差。")}});
    ExcelBaseList::getAboutList();
}

TransTable::~TransTable() = default;

void TransTable::slotOnPushButtonExportClicked()
{
    // The button's text doubles as the running state: while it reads "取消" a click asks the worker
    // to quit and starts nothing, so the text and this comparison must change together.
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    // The workers give outputs of one name distinct names ("a-1.xlsx"), so inputs of one name are no refusal.
    if (!checkBeforeStart(false))
        return;
    auto *dialog = new SheetFilterDialog(QStringLiteral("转换每个文件中的哪些工作表？"), sheetFilter, this);
    connect(dialog, &SheetFilterDialog::signalOnDialogAccept, this, &TransTable::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void TransTable::slotOnDialogAccept(SheetFilterInfo info)
{
    // Stored before the checks below, so that after a refusal the dialog opens again with the same
    // choice.
    sheetFilter = info;
    if (!isCom && info.type == SheetFilterType::ActiveSheet && hasXlsFile()) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，或者先使用批量转换格式功能另存为xlsx格式"));
        return;
    }
    const QString directory = Prompt::existingFolder(this, QStringLiteral("选择位置"), desktopPath);
    if (directory.isEmpty())
        return;
    for (const QString &path : qAsConst(filePathList)) {
        // The input's folder has its links resolved, so the chosen folder is compared both as
        // given and resolved; a link to the input folder is refused too. One matching input is
        // enough to refuse the folder.
        const QString folder = QFileInfo(path).canonicalPath();
        if (folder.compare(QDir(directory).absolutePath(), Qt::CaseInsensitive) == 0
            || folder.compare(QFileInfo(directory).canonicalFilePath(), Qt::CaseInsensitive) == 0) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("导出位置不能选择原文件所在的文件夹，请重新选择导出位置"));
            return;
        }
    }
    // Through the crash guard like every task.
    launchTask(&TransTable::signalToTransTable, &WorkerTransTableXlsx::slotToTransTable,
               &WorkerTransTableCom::slotToTransTable, filePathList, directory, sheetFilter);
}
