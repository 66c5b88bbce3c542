/*
 * Sets up the slimming page and, on the export button, either cancels the running task or starts a
 * new one. A start passes the common checks, then the folder choice, which fills the directory and
 * the list of output paths together.
 */
#include "tools/files/LoseWeight.h"

#include "tools/files/WorkerLoseWeightCom.h"
#include "tools/files/WorkerLoseWeightXlsx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

LoseWeight::LoseWeight(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    checkBoxCover->setChecked(false);
    checkBoxCover->hide();
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    aboutList.append(
        {QStringLiteral("本功能的普通模式和调用模式有何区别？"),
         {QStringLiteral("普通模式：减肥最为彻底，只提取单元格数据，删除空行空列，同时清除公式、样式、条件格式、链接、"
                         "形状（图像）对象、页面设置等信息，彻底解决表格打开卡顿问题。"),
          QStringLiteral("调用模式：后台调用您电脑的办公软件批量作业，清除公式，删除空行空列，删除所有形状（图像）对象。"
                         "保留单元格格式、页面设置等信息。不适合几万行的大文件处理。")}});
    ExcelBaseList::getAboutList();
}

void LoseWeight::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // Both workers' slots are handed over with one signal, so their parameters have to stay in
    // step with signalToLoseWeight: inputs, outputs, directory.
    launchTask(&LoseWeight::signalToLoseWeight, &WorkerLoseWeightXlsx::slotToLoseWeight,
               &WorkerLoseWeightCom::slotToLoseWeight, filePathList, exportList, directory);
}
