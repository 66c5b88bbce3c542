#pragma once
// Asks the insert tool where and what: the sheets of each file, rows or columns, the position and count, the text
// every new cell gets (free text or one of the name choices) and whether the new cells get borders. A valid
// "提交" emits the six values and closes.
#include "workers/SheetFilterInfo.h"

#include <QButtonGroup>
#include <QDialog>

namespace Ui {
class InsertCellDialog;
}

class InsertCellDialog : public QDialog
{
    Q_OBJECT

public:
    InsertCellDialog(const SheetFilterInfo &sheetFilter, int insertType, int insertPos, int insertNumb,
                     const QString &insertText, const bool &border, QWidget *parent = nullptr);
    ~InsertCellDialog() override;

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, int insertType, int insertPos, int insertNumb,
                              QString insertText, bool border);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    // The position and count labels of rows (1) or columns.
    void showKindTexts(int id);

    SheetFilterInfo sheetFilter;
    int insertType;
    int insertPos;
    int insertNumb;
    QString insertText;
    bool border;
    QButtonGroup buttonGroup;
    Ui::InsertCellDialog *ui = nullptr;
};
