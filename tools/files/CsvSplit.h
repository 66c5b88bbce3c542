#pragma once
// The page of the CSV splitting: every dropped csv or txt file cut into parts of a number of data rows, each with
// the file's title rows, in a chosen folder.
#include "Base/ExcelBaseList.h"
#include "workers/CsvSet.h"

class CsvSplit : public ExcelBaseList
{
    Q_OBJECT

public:
    CsvSplit(const AppInfo &info, QWidget *parent = nullptr);

    CsvSet csvset;

signals:
    void signalToCsvSplit(QStringList filePathList, QString directory, CsvSet csvset);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(CsvSet csvset);
};
