#pragma once
// Asks one question about sheets ("从每个文件的哪些工作表提取数据？") with a sheet filter widget, and hands back the
// validated choice by signal before it closes.
#include "workers/SheetFilterInfo.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SheetFilterWidget;

class SheetFilterDialog : public QDialog
{
    Q_OBJECT

public:
    SheetFilterDialog(const QString &question, const SheetFilterInfo &sheetFilter, QWidget *parent = nullptr);
    ~SheetFilterDialog() override;

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    struct Form;
    Form *ui = nullptr;
};
