#pragma once
// "一行拆分多行": in the shown table, the text of one column is cut at a separator the user types and each row is
// replaced by one row per piece, the other cells (with their colours, fonts and alignment) repeated. Works on the
// page's model in the GUI thread; the user exports the result with the page's export button.
#include "Base/ExcelBaseView.h"

class SplitRows : public ExcelBaseView
{
    Q_OBJECT

public:
    SplitRows(const AppInfo &info, QWidget *parent = nullptr);

    // Splits the 0-based model column at a separator asked from the user.
    void splitColumn(int column);

public slots:
    void slotOnHeadViewMenu(QPoint pos) override;
};
