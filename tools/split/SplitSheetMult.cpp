/*
 * Leads a click on the page through the settings, the naming rule and the folder check to a
 * started task. The settings are stored as soon as they are accepted, while the naming rule and
 * folder are settled inside the callback given to chooseName, so launchTask is reached only from
 * there.
 */
#include "tools/split/SplitSheetMult.h"

#include "dialogs/Prompt.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitPieces.h"
#include "workers/TextFunctions.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

SplitSheetMult::SplitSheetMult(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    // Qt needs the type registered under this name to carry it as a signal argument between
    // threads.
    qRegisterMetaType<NameType>("NameType");
    SplitPieces::setUpPage(this, splitInfo, 0);
    // One workbook per key: the settings offer no export mode.
    splitInfo.exportMode = 0;
}

void SplitSheetMult::slotOnPushButtonExportClicked()
{
    SplitPieces::startClicked(this, splitInfo, [this](const SplitInfo &accepted) { slotOnDialogAccept(accepted); });
}

void SplitSheetMult::slotOnDialogAccept(SplitInfo spInfo)
{
    splitInfo = spInfo;
    qDebug().noquote() << splitInfo.toString();
    SplitFields::chooseName(this, SplitFields::bookNameChoices(), [this](NameType chosen) {
        nameType = chosen;
        const QString directory = Prompt::existingFolder(this, QStringLiteral("请选择一个空文件夹"), desktopPath);
        if (directory.isEmpty())
            return;
        // The folders named after the workbooks, which the workers fill, must be empty.
        for (const WorkBookInfo *book : qAsConst(workBookList)) {
            const QDir folder(directory + QLatin1Char('/') + validName(QFileInfo(book->filePath).completeBaseName(), 1));
            // A folder that does not exist yet also counts as empty, and a single filled one stops
            // the export for the whole list.
            if (!folder.isEmpty()) {
                Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请选择一个空白的文件夹导出"),
                                    QMessageBox::Ok);
                return;
            }
        }
        launchTask(&SplitSheetMult::signalToSplitSheetMult, &WorkerSplitSheetMultXlsx::slotToSplitSheetMult,
                   &WorkerSplitSheetMultCom::slotToSplitSheetMult, &workBookList, directory, splitInfo, nameType);
    });
}
