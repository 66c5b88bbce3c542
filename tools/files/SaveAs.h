#pragma once
// The page of the batch format conversion: every dropped file saved again in one chosen format into a chosen
// folder, through the office suite (call mode only).
#include "Base/ExcelBaseList.h"
#include "tools/files/SaveAsInfo.h"

class SaveAs : public ExcelBaseList
{
    Q_OBJECT

public:
    SaveAs(const AppInfo &info, QWidget *parent = nullptr);

    SaveAsInfo saInfo;

signals:
    void signalToSaveAs(QStringList filePathListImport, QString directory, SaveAsInfo saInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SaveAsInfo saInfo);
};
