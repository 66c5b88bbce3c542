/*
 * Sets up the comparison page and carries one run from the start button to the worker. A press
 * checks the input, then opens a modal settings dialog filled from diffInfo; accepting it stores
 * the new settings, asks for an export folder and launches the worker with the template, the batch
 * and those settings. diffInfo outlives each dialog, which is how one run's settings reach the
 * next.
 */
#include "tools/compare/DiffSheet.h"

#include "tools/compare/DiffSheetDialog.h"
#include "tools/compare/WorkerDiffSheet.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

DiffSheet::DiffSheet(const AppInfo &info, QWidget *parent) : ExcelBaseMult(info, parent)
{
    // A queued signal can carry a DiffSheetInfo only once Qt knows the type by name.
    qRegisterMetaType<DiffSheetInfo>("DiffSheetInfo");
    setAttribute(Qt::WA_DeleteOnClose);
    labelStepOne->setText(QStringLiteral("第一步：拖入原始文件"));
    labelTemplate->setText(QStringLiteral("原始文件："));
    labelStepTwo->setText(QStringLiteral("第二步：拖入批量对比的文件"));
    dropLabel->setText(QStringLiteral("框选待对比的文件，拖入窗口"));
    fixNormalMode();
    pushButtonTemplate->setIcon(QIcon(QStringLiteral(":/images/button/xlsx.png")));
    suffixList = QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")};

    aboutList.append({QStringLiteral("对应方式："), {QStringLiteral("文件1与文件2对比时，可选按Sheet名称对应或按顺序对应。")}});
    aboutList.append({QStringLiteral("行列范围："),
                      {QStringLiteral("什么都不填代表不限范围。"), QStringLiteral("例如： A:F 代表只比较A列至F列。"),
                       QStringLiteral("例如： 1:5 代表只比较1行至5行。"),
                       QStringLiteral("例如： A1:F5 代表只比较A列1行至F列5行。")}});
    aboutList.append({QStringLiteral("中英文符号："),
                      {QStringLiteral("比较前自动替换：括号、冒号、分号、逗号、句号、问号、感叹号、双引号、大括号、中括号。")}});
    aboutList.append({QStringLiteral("颜色按钮："), {QStringLiteral("用于标记差异单元格时的字体颜色、背景颜色。")}});
    aboutList.append({QStringLiteral("字符替换选项："),
                      {QStringLiteral("用于特殊文字比较的需求：例如单元格比较前将一替换为1"),
                       QStringLiteral("导入方式：导入一张表格，第一列填写替换前的文字，第二列填写替换后的文字")}});
    aboutList.append({QStringLiteral("字符删除选项："),
                      {QStringLiteral("用于特殊文字比较的需求：例如单元格比较前删除“元”"),
                       QStringLiteral("导入方式：导入一张表格，第一列填写要删除的文字")}});
    ExcelBaseMult::getAboutList();
}

void DiffSheet::slotOnPushButtonStartClicked()
{
    // The caption doubles as the running state: while it reads 取消, a press asks the worker to quit
    // and starts nothing, so this text must stay equal to the button's cancel caption.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("原始"), QStringLiteral("待对比")))
        return;
    auto *dialog = new DiffSheetDialog(diffInfo, this);
    connect(dialog, &DiffSheetDialog::signalOnDialogAccept, this, &DiffSheet::slotOnDialogAccept);
    connect(dialog, &DiffSheetDialog::signalOnPushButtonAboutClicked, this, &DiffSheet::slotOnPushButtonAboutClicked);
    dialog->exec();
    // The dialog is a child of the page, so without this each press would leave another one behind
    // until the page is destroyed.
    dialog->deleteLater();
}

void DiffSheet::slotOnDialogAccept(DiffSheetInfo info)
{
    // Stored before the folder is asked for, so cancelling that choice still keeps the settings
    // for the next dialog.
    diffInfo = info;
    qDebug().noquote() << diffInfo.toString();
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&DiffSheet::signalToDiffSheet, &WorkerDiffSheet::slotToDiffSheet, templatePath, filePathList,
                 exportList, directory, diffInfo);
}
