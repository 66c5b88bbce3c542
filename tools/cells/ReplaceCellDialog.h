#pragma once
// The options of the replace-cells tool: which sheets of each workbook and which of their cell ranges are searched.
#include "workers/SheetFilterInfo.h"

#include <xlsxcellrange.h>

#include <QDialog>
#include <QList>

class Ui_ReplaceCellDialog;

class ReplaceCellDialog : public QDialog
{
    Q_OBJECT

public:
    ReplaceCellDialog(const SheetFilterInfo &sheetFilter, const QList<Xlsx::CellRange> &cellRangeList,
                      QWidget *parent = nullptr);
    ~ReplaceCellDialog() override;

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    SheetFilterInfo sheetFilter;
    QList<Xlsx::CellRange> cellRangeList;
    Ui_ReplaceCellDialog *ui = nullptr;
};
