#pragma once
// Workbook slimming: a lighter copy of every dropped workbook in a chosen folder. Normal mode writes a new xlsx of
// each sheet's non-empty rows and columns; call mode cleans each workbook in the office suite and saves it in its
// own format. No input is changed.
#include "Base/ExcelBaseList.h"

class LoseWeight : public ExcelBaseList
{
    Q_OBJECT

public:
    LoseWeight(const AppInfo &info, QWidget *parent = nullptr);

signals:
    void signalToLoseWeight(QStringList filePathListImport, QStringList filePathListExport, QString directory);

public slots:
    void slotOnPushButtonExportClicked() override;
};
