#pragma once
// The options of the group statistics, with a small example table whose cells follow the counting and averaging
// options as they are ticked.
#include "tools/stats/GroupStatInfo.h"

#include <QDialog>

class QButtonGroup;

class GroupStatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GroupStatDialog(const GroupStatInfo &info, QWidget *parent = nullptr);
    ~GroupStatDialog() override;

signals:
    void signalOnDialogAccept(GroupStatInfo info);

private:
    void onCountEmptyChanged(int state);
    void onZeroOptionsChanged();
    void onSpanChanged(int state);
    void setExampleSpans();
    void selectBlock(int firstColumn, bool selected);
    void accept() override;

    struct Form;
    Form *ui = nullptr;
    QButtonGroup *m_sortGroup = nullptr;
    GroupStatInfo m_info;
};
