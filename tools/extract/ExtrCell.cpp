/*
 * Collects the choices for an extraction over the listed workbooks and hands them to a worker. The
 * export button passes the last choices to RowTeamPage::startOrCancel, with slotOnDialogAccept as
 * the callback. That slot keeps the new choices, and a refused sheet choice or an empty output
 * path ends the flow before launchWorker.
 */
#include "tools/extract/ExtrCell.h"

#include "Base/OutputFile.h"
#include "tools/cells/RowTeamPage.h"
#include "tools/extract/WorkerExtrCellXlsx.h"

ExtrCell::ExtrCell(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    qRegisterMetaType<SheetFilterInfo>("SheetFilterInfo");
    qRegisterMetaType<RowTeamRange>("RowTeamRange");
    fixNormalMode();
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    set.action = QStringLiteral("提取");
    set.unit = QStringLiteral("行");
    set.showSource = true;
    ExcelBaseList::getAboutList();
}

ExtrCell::~ExtrCell() = default;

void ExtrCell::slotOnPushButtonExportClicked()
{
    RowTeamPage::startOrCancel(this, sheetFilter, set, &ExtrCell::slotOnDialogAccept);
}

void ExtrCell::slotOnDialogAccept(SheetFilterInfo sheetFilter, RowTeamRange set)
{
    // Stored before either early return, so backing out of the output file still leaves these
    // choices for the next dialog.
    this->sheetFilter = sheetFilter;
    this->set = set;
    qDebug().noquote() << set.toString();
    if (SheetToolPage::refusesXlsActiveSheet(this, sheetFilter.type, SheetToolPage::xlsActiveSheetNormalOnly))
        return;
    const QString filePathExport = OutputFile::choose(this, filePathList);
    if (filePathExport.isEmpty())
        return;
    launchWorker(&ExtrCell::signalToExtrCell, &WorkerExtrCellXlsx::slotToExtrCell, filePathList, filePathExport,
                 this->sheetFilter, this->set);
}
