#pragma once
// The settings of the unpivot tool: the number of title rows, the block of columns (letters or numbers joined by
// "-") and the new titles (";" or "；" between them), with an example picture for one and for several title rows.
#include "tools/stats/PivotCancelInfo.h"

#include <QDialog>

class QButtonGroup;

class PivotCancelDialog : public QDialog
{
    Q_OBJECT

public:
    PivotCancelDialog(PivotCancelInfo &info, QWidget *parent = nullptr);
    ~PivotCancelDialog() override;

signals:
    void signalOnDialogAccept(PivotCancelInfo info);

public slots:
    void slotOnPushButtonAcceptClicked();
    void slotToChangeImage(bool single);
    void slotToChangeHeadRows(int value);

private:
    struct Form;
    Form *ui = nullptr;
    PivotCancelInfo m_pivotCancelInfo;
    QButtonGroup *m_buttonGroup = nullptr;
};
