#pragma once
// The options of the insert-head tool: which sheets of each workbook, on which side of the used range the head
// goes, and whether the head's sizes across that side (column widths above and below, row heights left and right)
// are copied too.
#include "Base/DirectType.h"
#include "workers/SheetFilterInfo.h"

#include <QDialog>

class Ui_InsertHeadDialog;

class InsertHeadDialog : public QDialog
{
    Q_OBJECT

public:
    InsertHeadDialog(const SheetFilterInfo &sheetFilter, const DirectType &direct, const bool &sysWidth,
                     QWidget *parent = nullptr);
    ~InsertHeadDialog() override;

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, DirectType direct, bool sysWidth);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    void showDirection(int index);

    SheetFilterInfo sheetFilter;
    DirectType direct;
    bool sysWidth;
    Ui_InsertHeadDialog *ui = nullptr;
};
