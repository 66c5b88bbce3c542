/*
 * Runs the page of the area split from its export button: a click either cancels the running task
 * or opens the rules dialog, and the dialog's accept signal leads on to the folder prompt and the
 * launch. The accepted rules and formula choice stay in the page, where the next dialog and the
 * task both take them from.
 */
#include "tools/split/SplitSheetArea.h"

#include "dialogs/Prompt.h"
#include "tools/split/SplitAreaDialog.h"
#include "tools/split/WorkerSplitSheetAreaCom.h"
#include "tools/split/WorkerSplitSheetAreaXlsx.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

SplitSheetArea::SplitSheetArea(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Registration by name lets these argument types travel through queued connections.
    qRegisterMetaType<const QList<WorkBookInfo *> *>("const QList<WorkBookInfo*>*");
    qRegisterMetaType<BeginEndInfo>("BeginEndInfo");
    comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    rangeButtonText = QStringLiteral("详情");

    aboutList.append(
        {QStringLiteral("功能说明"),
         {QStringLiteral("第一次使用前请先查看功能启动界面的示例图"),
          QStringLiteral("起始行的定位逻辑与结束行的定位逻辑略有不同，定位起始行时，是找到符合条件就认定。定位结束行的，是接着往下找，直到不再符合条件时结束。")}});
    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式：后台调用您电脑的办公软件，速度慢，但能提取单元格数据、字体、颜色、行高、列宽、公式。"),
          QStringLiteral("普通模式：不依赖办公软件，仅提取单元格数据，字体、颜色。不支持公式、链接等。速度快，适合大数据量表格。")}});
    ExcelBaseSheet::getAboutList();
}

void SplitSheetArea::slotOnPushButtonExportClicked()
{
    // The caption itself is the state that tells the two uses of the button apart, so rewording it
    // breaks cancelling.
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    auto *dialog = new SplitAreaDialog(set, copyFormula, isCom, this);
    connect(dialog, &SplitAreaDialog::signalOnDialogAccept, this, &SplitSheetArea::slotOnDialogAccept);
    // slotOnDialogAccept runs inside this call, while the dialog still exists.
    dialog->exec();
    dialog->deleteLater();
}

void SplitSheetArea::slotOnDialogAccept(BeginEndInfo accepted, bool acceptedFormula)
{
    // Stored before the folder is asked for, so the rules survive a cancelled folder prompt.
    set = accepted;
    copyFormula = acceptedFormula;
    qDebug().noquote() << set.toString();
    const QString directory = Prompt::existingFolder(this, QStringLiteral("请选择一个空文件夹"), desktopPath);
    if (directory.isEmpty())
        return;
    if (set.exportMode == 2) {
        // Both sides canonical, so a folder reached through a link is seen for what it is.
        const QString chosen = QFileInfo(directory).canonicalFilePath();
        // One listed workbook lying directly in the chosen folder is enough to refuse it.
        for (const WorkBookInfo *book : workBookList) {
            if (QFileInfo(book->filePath).canonicalPath() == chosen) {
                Prompt::information(this, QStringLiteral("提示"),
                                    QStringLiteral("导出失败：导出文件夹不能与导入文件夹位置相同，请选择空白文件夹导出"),
                                    QMessageBox::Ok);
                return;
            }
        }
    }
    launchTask(&SplitSheetArea::signalToSplitSheetArea, &WorkerSplitSheetAreaXlsx::slotToSplitSheetArea,
               &WorkerSplitSheetAreaCom::slotToSplitSheetArea, &workBookList, directory, set, copyFormula);
}
