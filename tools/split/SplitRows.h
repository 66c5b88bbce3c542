#pragma once
// "一行拆分多行": in the shown table, the text of one column is cut at a separator the user types and each row is
// replaced by one row per piece, the other cells (with their colours, fonts, alignment and number formats)
// repeated. The new table is built in one pass on the page's loader thread, with progress and 取消, and shown at
// once; the user exports the result with the page's export button.
#include "Base/ExcelBaseView.h"

class TableRun;

class SplitRows : public ExcelBaseView
{
    Q_OBJECT

public:
    SplitRows(const AppInfo &info, QWidget *parent = nullptr);
    ~SplitRows() override;

    // Splits the 0-based model column at a separator asked from the user.
    void splitColumn(int column);
    // True from the separator's answer until the split table is shown or the split was cancelled.
    bool isSplitting() const;

public slots:
    void slotOnHeadViewMenu(QPoint pos) override;
    void slotOnPushButtonExportClicked() override;

protected:
    void dropEvent(QDropEvent *event) override;

private:
    TableRun *m_run = nullptr;
};
