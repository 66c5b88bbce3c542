#pragma once
// "设置窗口" of the column comparison: whether values become texts, and the text options that then apply.
// "提交" sends the options; closing the dialog otherwise sends nothing.
#include "widgets/DiffInfo.h"

#include <QDialog>

class DiffTextWidget;
class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class DiffColumnDialog : public QDialog
{
    Q_OBJECT

public:
    DiffColumnDialog(const DiffInfo &dfInfo, QWidget *parent = nullptr);

    DiffInfo diffInfo;
    QVBoxLayout *verticalLayout = nullptr;
    QCheckBox *checkBoxAsText = nullptr;
    DiffTextWidget *diffWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(DiffInfo dfInfo);

public slots:
    void slotOnPushButtonAcceptClicked();
};
