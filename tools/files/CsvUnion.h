#pragma once
// The page of the CSV merge: the rows of the dropped csv and txt files, in list order, appended into one file;
// the first file gives the title rows.
#include "Base/ExcelBaseList.h"
#include "workers/CsvSet.h"

class CsvUnion : public ExcelBaseList
{
    Q_OBJECT

public:
    CsvUnion(const AppInfo &info, QWidget *parent = nullptr);

    CsvSet csvset;

signals:
    void signalToCsvUnion(QStringList filePathList, QString filePathExport, CsvSet csvset);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(CsvSet csvset);
};
