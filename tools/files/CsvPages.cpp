// The three CSV pages: each is its settings record, the shared start, its destination and its worker.
#include "tools/files/CsvConvert.h"
#include "tools/files/CsvSplit.h"
#include "tools/files/CsvUnion.h"

#include "Base/CsvToolPage.h"
#include "Base/OutputFile.h"
#include "tools/files/WorkerCsvConvert.h"
#include "tools/files/WorkerCsvSplit.h"
#include "tools/files/WorkerCsvUnion.h"

CsvConvert::CsvConvert(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    CsvToolPage::setUp(this, csvset, 3, 1000, true, true);
    ExcelBaseList::getAboutList();
}

void CsvConvert::slotOnPushButtonExportClicked()
{
    // The chosen settings come back through slotOnDialogAccept, which is handed over as a member
    // pointer; nothing else in this class starts the worker.
    CsvToolPage::startOrCancel(this, csvset, &CsvConvert::slotOnDialogAccept);
}

void CsvConvert::slotOnDialogAccept(CsvSet csvset)
{
    // The parameter hides the member of the same name, hence this->. The stored record is what the
    // next click on the button passes on.
    this->csvset = csvset;
    CsvToolPage::logSettings(csvset);
    // Files rewritten in place need no export folder.
    const QString directory = isCover ? QString() : CsvToolPage::askFolder(this);
    // An empty directory is normal when the files are rewritten in place; otherwise it means no
    // folder was chosen, and nothing is started.
    if (!isCover && directory.isEmpty())
        return;
    // The arguments after the slot are those of signalToCsvConvert, in its order.
    launchWorker(&CsvConvert::signalToCsvConvert, &WorkerCsvConvert::slotToCsvConvert, filePathList, directory,
                 isCover, csvset);
}

CsvSplit::CsvSplit(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    CsvToolPage::setUp(this, csvset, 2, 1000, false, false);
    ExcelBaseList::getAboutList();
}

void CsvSplit::slotOnPushButtonExportClicked()
{
    CsvToolPage::startOrCancel(this, csvset, &CsvSplit::slotOnDialogAccept);
}

void CsvSplit::slotOnDialogAccept(CsvSet csvset)
{
    this->csvset = csvset;
    CsvToolPage::logSettings(csvset);
    const QString directory = CsvToolPage::askFolder(this);
    // Without a folder only the start is dropped; the settings stored above stay for the next
    // click.
    if (directory.isEmpty())
        return;
    launchWorker(&CsvSplit::signalToCsvSplit, &WorkerCsvSplit::slotToCsvSplit, filePathList, directory, csvset);
}

CsvUnion::CsvUnion(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    CsvToolPage::setUp(this, csvset, 1, 0, false, false);
    aboutList.append({QStringLiteral("文件导入后顺序不对怎么调整？"),
                      {QStringLiteral("本程序导入文件时没有写死排序，完全取决于您怎么框选文件，拖动哪一个文件。")}});
    ExcelBaseList::getAboutList();
}

void CsvUnion::slotOnPushButtonExportClicked()
{
    CsvToolPage::startOrCancel(this, csvset, &CsvUnion::slotOnDialogAccept);
}

void CsvUnion::slotOnDialogAccept(CsvSet csvset)
{
    this->csvset = csvset;
    CsvToolPage::logSettings(csvset);
    // A merge has a single output, so a file path is asked for here instead of a folder.
    const QString filePathExport =
        OutputFile::choose(this, filePathList, QStringLiteral("csv"), QStringLiteral("文本文件(*.csv)"));
    if (filePathExport.isEmpty())
        return;
    // The list is passed on unsorted, because its order is the order of the merged rows.
    launchWorker(&CsvUnion::signalToCsvUnion, &WorkerCsvUnion::slotToCsvUnion, filePathList, filePathExport,
                 csvset);
}
