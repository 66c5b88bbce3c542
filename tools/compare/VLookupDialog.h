#pragma once
// The settings of a conditional lookup: the link conditions (a table-1 column, a comparison, a table-2 column per
// row), the text-compare options, the returned table-2 columns, what a row receives from several matches, the
// joiner, the accelerate and reverse options. Every opening starts from the defaults; 确定 emits the record once
// it is complete.
#include "tools/compare/VLookupInfo.h"

#include <QDialog>
#include <QStringList>

class DiffTextWidget;
class GridStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

class VLookupDialog : public QDialog
{
    Q_OBJECT

public:
    VLookupDialog(QStringList titles1, QStringList titles2, QWidget *parent = nullptr);

    QStringList m_titles1;
    QStringList m_titles2;
    VLookup::VLookupInfo m_vLookupInfo;
    GridStore *m_refModel = nullptr;

    QLabel *label_2 = nullptr;
    QPushButton *pushButtonAdd = nullptr;
    QPushButton *pushButtonGuest = nullptr;
    QTableWidget *tableWidgetFilter = nullptr;
    QLabel *label_4 = nullptr;
    DiffTextWidget *diffWidget = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *pushButtonSelectAll = nullptr;
    QPushButton *pushButtonSelectClr = nullptr;
    QTableView *tableViewRef = nullptr;
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QLabel *labelJoin = nullptr;
    QLineEdit *lineEditJoin = nullptr;
    QCheckBox *checkBoxSpeed = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(VLookup::VLookupInfo vLookupInfo);

public slots:
    void slotOnPushButtonAddClicked();
    void slotOnPushButtonGuestClicked();
    void slotOnPushButtonAcceptClicked();
    void slotOnPushButtonSelectAllClicked();
    void slotOnPushButtonSelectClrClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupForm();
    void removeConditionRow(QWidget *button);
    void setAllReturned(int checkState);
};
