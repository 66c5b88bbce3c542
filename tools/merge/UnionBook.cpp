#include "tools/merge/UnionBook.h"

#include "Base/OutputFile.h"
#include "Base/WorkerBaseSheetXlsx.h"
#include "dialogs/NameSetDialog.h"
#include "tools/merge/WorkerUnionBookCom.h"
#include "tools/merge/WorkerUnionBookXlsx.h"

#include <sheetdoc_list.h>

#include <QPushButton>

UnionBook::UnionBook(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    qRegisterMetaType<const QList<WorkBookInfo *> *>("const QList<WorkBookInfo*>*");
    qRegisterMetaType<NameType>("NameType");

    openInCallMode();
    // Normal mode copies every listed sheet whole: the listing keeps what it read for the task.
    loadWorker->keepRead = true;
    // Sheets holding only pictures, charts or notes are merged as the others.
    loadWorker->wholeSheets = true;

    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用您电脑的办公软件完成合并，相当于整个Sheet复制，表格内的图片、样式、公式、页面设置等都不会丢失，而且表越多使用调用模式速度越快。"),
          QStringLiteral("普通模式：不依赖办公软件，仅提取单元格内容，支持批量调整行列范围，不支持公式、图片等。")}});
    ExcelBaseSheet::getAboutList();
}

UnionBook::~UnionBook()
{
    SheetDocList::dropKept();
}

void UnionBook::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    auto *dialog = new NameSetDialog({NameType::SheetName, NameType::FileName, NameType::FileSheetName}, this,
                                     QStringLiteral("请选择合并后的工作表名"));
    connect(dialog, &NameSetDialog::signalOnNameSetDialogAccept, this, &UnionBook::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void UnionBook::slotOnDialogAccept(NameType nameType)
{
    // An old file of the chosen name stays until the task has its merged workbook to put in its place.
    const QString filePathExport = OutputFile::choose(this, listedFilePaths(workBookList));
    if (filePathExport.isEmpty())
        return;
    launchTask(&UnionBook::signalToUnionBook, &WorkerUnionBookXlsx::slotToUnionBook,
               &WorkerUnionBookCom::slotToUnionBook, &workBookList, filePathExport, nameType);
}
