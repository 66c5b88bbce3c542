#pragma once
// The page of the batch password tool: the open and modify passwords of every listed workbook set, changed or
// removed in place, through the office suite (call mode only).
#include "Base/ExcelBaseList.h"
#include "tools/files/PasswordInfo.h"

class PasswordSetup : public ExcelBaseList
{
    Q_OBJECT

public:
    PasswordSetup(const AppInfo &info, QWidget *parent = nullptr);

signals:
    void signalToPassword(QStringList filePathList, PasswordInfo pwInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(PasswordInfo pwInfo);
};
