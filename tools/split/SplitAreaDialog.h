#pragma once
// The dialog "设置窗口" of the split at start and end markers: the start rule and the end rule (a column, a
// comparison and a keyword each), "分析合并单元格", the export mode and, in call mode, "提取公式". "确定" checks the
// entries, emits the rules and closes; a wrong entry is told in a box and the dialog stays open.
#include "tools/split/BeginEndInfo.h"

#include <QButtonGroup>
#include <QDialog>

class SplitAreaDialog : public QDialog
{
    Q_OBJECT

public:
    SplitAreaDialog(const BeginEndInfo &set, const bool &copyFormula, const bool &isCom, QWidget *parent = nullptr);
    ~SplitAreaDialog() override;

signals:
    void signalOnDialogAccept(BeginEndInfo set, bool copyFormula);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    struct Rule;
    // Reads one rule's entries into its fields of `set`; false after telling what is wrong.
    bool readRule(const Rule &rule, int &column, OperType &logic, QString &keyword);

    BeginEndInfo set;
    bool copyFormula = false;
    QButtonGroup buttonGroup;
    struct Form;
    Form *ui = nullptr;
};
