/*
 * Starts the batch conversion in two questions: the dialog gives format and reading settings, then
 * a folder is chosen, and the worker gets the file list with both. The same button cancels while a
 * task runs.
 */
#include "tools/files/SaveAs.h"

#include "dialogs/Prompt.h"
#include "tools/files/SaveAsDialog.h"
#include "tools/files/WorkerSaveAs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

SaveAs::SaveAs(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    checkBoxCover->setChecked(false);
    checkBoxCover->hide();
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    dropLabel->setText(QStringLiteral("将文件或文件夹拖入窗口\n"));
    suffixList << QStringLiteral("xls") << QStringLiteral("xlsx") << QStringLiteral("xlsm") << QStringLiteral("txt")
               << QStringLiteral("csv") << QStringLiteral("*");
    qRegisterMetaType<SaveAsInfo>("SaveAsInfo");
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件实现。"),
                       QStringLiteral("2、表格转csv时，每个工作表都会保存一个csv文件。"),
                       QStringLiteral("3、csv转xlsx时，対大数字做了专门处理，按文本读取。")}});
    ExcelBaseList::getAboutList();
}

void SaveAs::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    // One csv or txt input is enough to make the dialog show its reading settings. The suffix is
    // searched for the text regardless of case, so CSV counts as well.
    bool hasCsv = false;
    for (const QString &path : qAsConst(filePathList)) {
        const QString suffix = QFileInfo(path).suffix();
        if (suffix.contains(QLatin1String("csv"), Qt::CaseInsensitive)
            || suffix.contains(QLatin1String("txt"), Qt::CaseInsensitive)) {
            hasCsv = true;
            break;
        }
    }
    auto *dialog = new SaveAsDialog(hasCsv, this);
    connect(dialog, &SaveAsDialog::signalOnDialogAccept, this, &SaveAs::slotOnDialogAccept);
    // slotOnDialogAccept runs inside exec, so the folder question appears while this dialog is
    // still open.
    dialog->exec();
    dialog->deleteLater();
}

void SaveAs::slotOnDialogAccept(SaveAsInfo saInfo)
{
    this->saInfo = saInfo;
    const QString directory = Prompt::existingFolder(this, QStringLiteral("选择位置"), desktopPath);
    // No folder means no start; the settings just stored in the member remain.
    if (directory.isEmpty())
        return;
    launchWorker(&SaveAs::signalToSaveAs, &WorkerSaveAs::slotToSaveAs, filePathList, directory, this->saInfo);
}
