#pragma once
// The settings of the CSV tools: read and write codec and separator, title rows, rows per part, whether empty rows
// are left out. What a tool does not use is hidden (by the record's type).
#include "workers/CsvSet.h"

#include <QDialog>

class CsvGroupBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class CsvSetDialog : public QDialog
{
    Q_OBJECT

public:
    CsvSetDialog(const CsvSet &csvset, QWidget *parent = nullptr);
    ~CsvSetDialog() override;

    CsvGroupBox *groupBoxRead = nullptr;
    CsvGroupBox *groupBoxWrite = nullptr;
    QLabel *labelCSV = nullptr;
    QLabel *labelHead = nullptr;
    QSpinBox *spinBoxHead = nullptr;
    QCheckBox *checkBoxEmpty = nullptr;
    QLabel *labelSplit = nullptr;
    QSpinBox *spinBoxSplit = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(CsvSet csvset);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    CsvSet m_set;
};
