/*
 * Drives the page that splits workbooks into one file per sheet. The export button either cancels
 * a running task or, after the checks, opens the naming dialog; the accepted name type leads to
 * the folder choice, and only then is the task launched with the slots of both workers.
 */
#include "tools/split/SplitBook.h"

#include "Base/WorkerBaseSheetXlsx.h"
#include "dialogs/Prompt.h"
#include "dialogs/NameSetDialog.h"
#include "tools/split/WorkerSplitBookCom.h"
#include "tools/split/WorkerSplitBookXlsx.h"

#include <QPushButton>

SplitBook::SplitBook(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Registered by name so that the task signal's arguments can travel through a queued
    // connection to a worker in another thread.
    qRegisterMetaType<const QList<WorkBookInfo *> *>("const QList<WorkBookInfo*>*");
    qRegisterMetaType<NameType>("NameType");

    openInCallMode();
    // Sheets holding only pictures, charts or notes become files of their own as the others.
    loadWorker->wholeSheets = true;

    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用您电脑的办公软件完成拆分，相当于整个Sheet复制，表格内的图片、样式、公式、页面设置等都不会丢失，而且表越多使用调用模式速度越快。"),
          QStringLiteral("普通模式：不依赖办公软件，仅提取单元格内容，支持批量调整行列范围，不支持公式、复杂样式、超链接、图片等。")}});
    ExcelBaseSheet::getAboutList();
}

void SplitBook::slotOnPushButtonExportClicked()
{
    // The button's own text tells whether a task is running, so this literal must match the one
    // shown during a task.
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    auto *dialog = new NameSetDialog({NameType::SheetName, NameType::FileSheetName}, this,
                                     QStringLiteral("请选择拆分后的文件名"));
    connect(dialog, &NameSetDialog::signalOnNameSetDialogAccept, this, &SplitBook::slotOnDialogAccept);
    // exec blocks until the dialog closes, and an accepted choice runs slotOnDialogAccept in the
    // meantime. The dialog is therefore deleted only after that slot is done.
    dialog->exec();
    dialog->deleteLater();
}

void SplitBook::slotOnDialogAccept(NameType nameType)
{
    // Any folder will do, the inputs' own included: the workers never replace an input.
    const QString directory = Prompt::existingFolder(this, QStringLiteral("选择文件夹"), desktopPath);
    // An empty path means that the user cancelled the folder choice, and nothing is started.
    if (directory.isEmpty())
        return;
    // The list is passed by address, not copied, so it must stay alive and unchanged while the
    // task reads it.
    launchTask(&SplitBook::signalToSplitBook, &WorkerSplitBookXlsx::slotToSplitBook,
               &WorkerSplitBookCom::slotToSplitBook, &workBookList, directory, nameType);
}
