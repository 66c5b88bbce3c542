#pragma once
// Asks the remove-empty tool which sheets of each file (always starting from all sheets) and which of the four
// kinds of empty rows and columns go. Any combination of the four boxes is accepted.
#include "tools/cells/RemoveEmptyInfo.h"
#include "workers/SheetFilterInfo.h"

#include <QDialog>

namespace Ui {
class RemoveEmptyDialog;
}

class RemoveEmptyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RemoveEmptyDialog(const RemoveEmptyInfo &rmInfo, QWidget *parent = nullptr);
    ~RemoveEmptyDialog() override;

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, RemoveEmptyInfo rmInfo);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    RemoveEmptyInfo rmInfo;
    Ui::RemoveEmptyDialog *ui = nullptr;
};
