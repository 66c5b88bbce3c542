#pragma once
// "表格对比设置": how sheets pair, the compared range, the text options, the two colours of differing cells, and
// the word tables of replacements and deletions (typed, or imported from the first sheet of a workbook). "提交"
// checks everything and sends the record; closing the dialog otherwise sends nothing.
#include "tools/compare/DiffSheetInfo.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class DiffSheetDialog : public QDialog
{
    Q_OBJECT

public:
    DiffSheetDialog(const DiffSheetInfo &info, QWidget *parent = nullptr);

    DiffSheetInfo diffInfo;

    QGroupBox *groupBox_1 = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QComboBox *comboBoxDiffType = nullptr;
    QLineEdit *lineEditRange = nullptr;
    QPushButton *pushButtonFontColor = nullptr;
    QPushButton *pushButtonBgColor = nullptr;
    QCheckBox *checkBoxCase = nullptr;
    QCheckBox *checkBoxSpace = nullptr;
    QCheckBox *checkBoxLine = nullptr;
    QCheckBox *checkBoxChEn = nullptr;
    QPushButton *pushButtonImport2 = nullptr;
    QPushButton *pushButtonAdd2 = nullptr;
    QTableWidget *tableWidgetRemove = nullptr;
    QPushButton *pushButtonImport1 = nullptr;
    QPushButton *pushButtonAdd1 = nullptr;
    QTableWidget *tableWidgetReplace = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(DiffSheetInfo diffInfo);
    void signalOnPushButtonAboutClicked();

public slots:
    void slotOnPushButtonAcceptClicked();
    void slotOnPushButtonAboutClicked();
    void slotOnPushButtonAdd1Clicked(QStringList list);
    void slotOnPushButtonAdd2Clicked(QString text);
    void slotOnPushButtonImport1Clicked();
    void slotOnPushButtonImport2Clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *createRemoveButton(QTableWidget *table, int column);
    void chooseColor(QColor &color, QPushButton *button, const QString &title);
    // The rows of the first sheet of a chosen workbook, columns 1 and (with twoColumns) 2; false when nothing
    // is to be imported (no file, or the box already told why).
    bool readWordSheet(bool twoColumns, QList<QStringList> &rows);
};
