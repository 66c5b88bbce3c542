#pragma once
// The page of the CSV encoding conversion: every dropped csv or txt file written again with another codec and
// separator, into a chosen folder or over itself.
#include "Base/ExcelBaseList.h"
#include "workers/CsvSet.h"

class CsvConvert : public ExcelBaseList
{
    Q_OBJECT

public:
    CsvConvert(const AppInfo &info, QWidget *parent = nullptr);

    CsvSet csvset;

signals:
    void signalToCsvConvert(QStringList filePathList, QString directory, bool isCover, CsvSet csvset);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(CsvSet csvset);
};
