#pragma once
// Shows one listed sheet (file, name, used size) and lets the user adjust the rows and columns a task takes from
// it, or, with "批量设置" ticked, four values the page applies to every listed sheet. A negative last row or column
// skips that many at the end; 0 keeps the current bound. The detail form only shows the facts.
#include "workers/WorkBookInfo.h"

#include <QDialog>

class SheetRangeDialog : public QDialog
{
    Q_OBJECT

public:
    SheetRangeDialog(const QString &filePath, const SheetInfo &sheetInfo, const bool &detail,
                     QWidget *parent = nullptr);
    ~SheetRangeDialog() override;

    // The bound a value entered for one sheet stands for: first bounds keep the current one for 0; last bounds
    // keep it for 0 and count back from the used size when negative.
    static int resolveFirst(int entered, int current);
    static int resolveLast(int entered, int current, int count);

signals:
    void signalOnDialogAccept(QString filePath, SheetInfo sheetInfo);
    void signalOnDialogMuliAccept(int firstRow, int lastRow, int firstCol, int lastCol);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    void showSheetState();
    void showBatchState();

    QString filePath;
    SheetInfo sheetInfo;
    bool detail = false;
    struct Form;
    Form *ui = nullptr;
};
