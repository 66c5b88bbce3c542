#pragma once
// The question before each format conversion: the target format and, when csv or text files are among the inputs,
// the codec and separator they are read with.
#include "tools/files/SaveAsInfo.h"

#include <QDialog>

class CsvGroupBox;
class QComboBox;
class QLabel;
class QPushButton;

class SaveAsDialog : public QDialog
{
    Q_OBJECT

public:
    SaveAsDialog(bool hasCsv, QWidget *parent = nullptr);
    ~SaveAsDialog() override;

    QLabel *labelCSV = nullptr;
    CsvGroupBox *groupBox = nullptr;
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(SaveAsInfo saInfo);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    SaveAsInfo m_info;
};
