#pragma once
// Setting chosen page-setup options on every sheet of many workbooks through the office suite (批量页面设置2):
// the workbooks are dropped, "开始" opens the page-setup dialog with the last choice, and the worker applies it to
// copies in an export folder or to the workbooks themselves.
#include "Base/ExcelBaseList.h"
#include "tools/print/PrintInfo.h"

class PrintSet2 : public ExcelBaseList
{
    Q_OBJECT

public:
    PrintSet2(const AppInfo &info, QWidget *parent = nullptr);

    // The last accepted choice, with which the next dialog opens.
    XlsxPrint::PageInfo pageInfo;
    XlsxPrint::PageMoreInfo pageMoreInfo;

signals:
    void signalToPrintSet2(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, XlsxPrint::PageInfo pageInfo, XlsxPrint::PageMoreInfo pageMoreInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(XlsxPrint::PageInfo pageInfo, XlsxPrint::PageMoreInfo printMoreInfo);
};
