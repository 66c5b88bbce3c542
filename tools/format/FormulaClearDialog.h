#pragma once
// The options of the formula clearing tool: which sheets of each workbook and which cell ranges.
#include "workers/SheetFilterInfo.h"

#include <xlsxcellrange.h>

#include <QDialog>
#include <QList>

class FormulaClearDialog : public QDialog
{
    Q_OBJECT

public:
    FormulaClearDialog(const SheetFilterInfo &sheetFilter, const QList<Xlsx::CellRange> &cellRangeList,
                       QWidget *parent = nullptr);
    ~FormulaClearDialog() override;

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    struct Form;
    Form *ui = nullptr;
    SheetFilterInfo m_sheetFilter;
    QList<Xlsx::CellRange> m_cellRangeList;
};
