/*
 * Leads the user through two dialogs and an output file before an extraction starts. The export
 * button asks for the sheets; slotOnSheetFilterAccept keeps them and opens the rules dialog, whose
 * signal leads to slotOnDialogAccept, which keeps the rules and launches the worker. Stopping at a
 * later step leaves the choices already accepted in the members, which fill the dialogs next time.
 */
#include "tools/extract/ExtrPos.h"

#include "Base/OutputFile.h"
#include "tools/extract/ExtrPosDialog.h"
#include "tools/extract/WorkerExtrPos.h"
#include "tools/sheets/SheetToolPage.h"

ExtrPos::ExtrPos(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    qRegisterMetaType<SheetFilterInfo>("SheetFilterInfo");
    // Queued signals can carry a type between threads only once it is registered under the name
    // used in the signal.
    qRegisterMetaType<QList<ExtrPosInfo>>("QList<ExtrPosInfo>");
    fixNormalMode();
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能使用普通模式，不依赖办公软件。"),
                       QStringLiteral("2、批量提取表格中指定单元格的文本内容。"),
                       QStringLiteral("3、支持按行号列号定位提取。"), QStringLiteral("4、支持按相邻单元格的文字内容提取。")}});
    aboutList.append({QStringLiteral("提取合并单元格的文字怎么填写坐标？"),
                      {QStringLiteral("填合并单元格左上角（第一个单元格）的坐标")}});
    ExcelBaseList::getAboutList();
}

ExtrPos::~ExtrPos() = default;

void ExtrPos::slotOnPushButtonExportClicked()
{
    SheetToolPage::startOrCancel(this, QStringLiteral("从每个文件的哪些工作表提取数据？"), sheetFilter,
                                 &ExtrPos::slotOnSheetFilterAccept);
}

void ExtrPos::slotOnSheetFilterAccept(SheetFilterInfo sheetFilter)
{
    this->sheetFilter = sheetFilter;
    if (SheetToolPage::refusesXlsActiveSheet(this, sheetFilter.type, SheetToolPage::xlsActiveSheetNormalOnly))
        return;
    auto *dialog = new ExtrPosDialog(cellInfoList, showSource, ignoreEmpty, ignoreCase, ignoreSpace, ignoreLine, this);
    connect(dialog, &ExtrPosDialog::signalOnDialogAccept, this, &ExtrPos::slotOnDialogAccept);
    dialog->exec();
    // The page is the dialog's parent, so without this each dialog would stay in memory until the
    // page closes.
    dialog->deleteLater();
}

void ExtrPos::slotOnDialogAccept(QList<ExtrPosInfo> cellInfoList, bool showSource, bool ignoreEmpty, bool ignoreCase,
                                 bool ignoreSpace, bool ignoreLine)
{
    // Checked before anything is stored, so an empty list does not wipe the rules kept from last
    // time.
    if (cellInfoList.isEmpty())
        return;
    this->cellInfoList = cellInfoList;
    this->showSource = showSource;
    this->ignoreEmpty = ignoreEmpty;
    this->ignoreCase = ignoreCase;
    this->ignoreSpace = ignoreSpace;
    this->ignoreLine = ignoreLine;
    const QString filePathExport = OutputFile::choose(this, filePathList);
    if (filePathExport.isEmpty())
        return;
    // sheetFilter is the member set by slotOnSheetFilterAccept; the rules and switches are this
    // slot's parameters, which hide the members of the same names.
    launchWorker(&ExtrPos::signalToExtrPos, &WorkerExtrPos::slotToExtrPos, filePathList, filePathExport, sheetFilter,
                 cellInfoList, showSource, ignoreEmpty, ignoreCase, ignoreSpace, ignoreLine);
}
