/*
 * Runs the font and colour tool from click to worker. The export click opens a modal options
 * dialog on the last choices; the dialog's accept signal stores the new record, asks for the
 * export folder and launches the work. That signal arrives while exec() is still running, so the
 * folder question and the launch happen before the options dialog closes.
 */
#include "tools/format/FontColor.h"

#include "tools/format/FontColorDialog.h"
#include "tools/format/WorkerFontColor.h"
#include "tools/sheets/SheetToolPage.h"

#include <QDebug>

FontColor::FontColor(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    FontColorInfo::registerMetaTypes();
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::startInCallMode(this);
    aboutList.append({QStringLiteral("选项解释"),
                      {QStringLiteral("左上角：用于筛选工作表，比如只处理每个文件中的某个Sheet"),
                       QStringLiteral("左下角：比如只设置F列和G列的字体颜色，填 F:G"),
                       QStringLiteral("右侧：修改字体，先勾选设置字体，再选择哪个字体。其他同理。")}});
    ExcelBaseList::getAboutList();
}

FontColor::~FontColor() = default;

void FontColor::slotOnPushButtonExportClicked()
{
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new FontColorDialog(fontColorInfo, this);
    connect(dialog, &FontColorDialog::signalOnDialogAccept, this, &FontColor::slotOnDialogAccept);
    dialog->exec();
    // exec() has returned by now, so the dialog is finished with; without this it would live on as
    // a child of the page, one more for each export click.
    dialog->deleteLater();
}

void FontColor::slotOnDialogAccept(FontColorInfo info)
{
    // Stored before the checks below, so a refused sheet choice or a cancelled folder question
    // still leaves these choices for the next opening.
    fontColorInfo = info;
    if (SheetToolPage::refusesXlsActiveSheet(this, info.sheetFilter.type))
        return;
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    qDebug() << "filterType" << int(info.sheetFilter.type);
    qDebug() << "setFont" << flag(info.setFont);
    qDebug() << "font" << info.font.family();
    qDebug() << "setFontStyle" << flag(info.setFontStyle);
    qDebug() << "FontStyle" << flag(info.bold) << flag(info.italic);
    qDebug() << "setFontSize" << flag(info.setFontSize);
    qDebug() << "fontSize" << info.fontSize;
    qDebug() << "setFontColor" << flag(info.setFontColor);
    qDebug() << "fontColor" << info.fontColor.name();
    qDebug() << "setBackgroundColor" << flag(info.setBackgroundColor);
    qDebug() << "backgroundColor" << info.backgroundColor.name();

    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    SheetToolPage::launch<WorkerFontColorCom, WorkerFontColorXlsx>(
        this, &FontColor::signalToFontColor, &WorkerFontColorCom::slotToFontColor,
        &WorkerFontColorXlsx::slotToFontColor, filePathList, exportList, directory, isCover, fontColorInfo);
}
