#pragma once
// The options dialog of the batch printing tool. It shows a copy of the page's last accepted record and hands the
// checked choices back by signal before it closes; closing it otherwise sends nothing.
#include "tools/print/PrintExcelInfo.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class SheetFilterWidget;

class PrintExcelDialog : public QDialog
{
    Q_OBJECT

public:
    PrintExcelDialog(const PrintExcelInfo &info, QWidget *parent = nullptr);
    ~PrintExcelDialog() override;

    SheetFilterWidget *widget = nullptr;
    QCheckBox *checkBoxRange = nullptr;
    QSpinBox *spinBoxBegin = nullptr;
    QSpinBox *spinBoxEnd = nullptr;
    QCheckBox *checkBoxUnionPages = nullptr;
    QSpinBox *spinBoxFirstNumber = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(PrintExcelInfo info);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    void buildForm();

    PrintExcelInfo m_info;
};
