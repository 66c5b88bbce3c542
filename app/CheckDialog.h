#pragma once
// The environment check: what this machine is good for (operating system bitness, memory), what to check before
// using call mode, and the program-wide settings kept in "config.ini": the office suite call mode tries first and
// the CSV defaults.
#include <QButtonGroup>
#include <QDialog>

struct CheckDialogForm;

class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CheckDialog(QWidget *parent = nullptr);
    ~CheckDialog() override;

private slots:
    void slotOnPushButtonSaveClicked();
    void slotOnPushButtonActiveClicked();
    void slotOnPushButtonSoftClicked();

private:
    void writeReport();

    QButtonGroup buttonGroup;
    CheckDialogForm *ui;
};
