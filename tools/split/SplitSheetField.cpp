/*
 * Leads from the export button to a running split in fixed steps: settings, naming rule, target
 * folder, launch. Each step runs only from the confirmation of the one before it, and splitInfo
 * and nameType hold the answers in between.
 */
#include "tools/split/SplitSheetField.h"

#include "dialogs/Prompt.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitPieces.h"

#include <QDebug>

SplitSheetField::SplitSheetField(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    // Qt can pass a custom type through a queued signal only once it is registered.
    qRegisterMetaType<NameType>("NameType");
    SplitPieces::setUpPage(this, splitInfo, 0);
}

void SplitSheetField::slotOnPushButtonExportClicked()
{
    SplitPieces::startClicked(this, splitInfo, [this](const SplitInfo &accepted) { slotOnDialogAccept(accepted); });
}

void SplitSheetField::slotOnDialogAccept(SplitInfo spInfo)
{
    splitInfo = spInfo;
    qDebug().noquote() << splitInfo.toString();
    SplitFields::chooseName(this, SplitFields::nameChoices(splitInfo.exportMode), [this](NameType chosen) {
        nameType = chosen;
        const QString directory = Prompt::existingFolder(this, QStringLiteral("请选择一个空文件夹"), desktopPath);
        // Without a folder nothing starts, but the settings and naming rule just chosen stay
        // stored.
        if (directory.isEmpty())
            return;
        launchTask(&SplitSheetField::signalToSplitSheetField, &WorkerSplitSheetFieldXlsx::slotToSplitSheetField,
                   &WorkerSplitSheetFieldCom::slotToSplitSheetField, &workBookList, directory, splitInfo, nameType);
    });
}
