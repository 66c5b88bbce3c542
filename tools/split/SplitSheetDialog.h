#pragma once
// The settings dialog "拆分工作表设置" of the count and column-content split tools. It shows only the controls the
// record's mode needs; in mode 0 it shows the head rows of the task's first sheet in a table whose column headers
// carry check boxes, and the ticked columns become the split columns. "确定" emits the edited record and closes.
#include "tools/split/SplitInfo.h"
#include "workers/WorkBookInfo.h"

#include <QButtonGroup>
#include <QDialog>

class QHeaderViewCheck;

class SplitSheetDialog : public QDialog
{
    Q_OBJECT

public:
    // `sheet` is the first listed sheet of the page; in mode 0 `info.excel` holds that sheet open.
    SplitSheetDialog(const SheetInfo &sheet, const SplitInfo &info, const bool &isCom, QWidget *parent = nullptr);
    ~SplitSheetDialog() override;

signals:
    void signalOnDialogAccept(SplitInfo shInfo);

public slots:
    void slotOnPushButtonAcceptClicked();
    // Refills the header table with the head rows (mode 0).
    void flushTableView();

private:
    void buildHeaderTable();
    void showHeadRowsWhole();

    SheetInfo sheet;
    SplitInfo info;
    QButtonGroup locateGroup;
    QButtonGroup exportGroup;
    QHeaderViewCheck *headerView = nullptr;
    struct Form;
    Form *ui = nullptr;
};
