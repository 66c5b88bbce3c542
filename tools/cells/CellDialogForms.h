#pragma once
// The forms of the cell tools' option dialogs: each builds its controls on a bare dialog, names them and keeps a
// pointer to every layout, spacer and control. The dialog creates its form in its constructor, calls setupUi on
// itself, replaces the form's "Dialog" title, fills and connects the controls, and deletes the form in its
// destructor.

class CellRangeWidget;
class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;
class SheetFilterWidget;

// Insert rows or columns: the sheet choice, the kind, the position and count, the cell text and the border box.
class Ui_InsertCellDialog
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_5 = nullptr;
    SheetFilterWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QRadioButton *radioButtonRow = nullptr;
    QRadioButton *radioButtonCol = nullptr;
    QLabel *labelPos = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QSpinBox *spinBoxPos = nullptr;
    QLabel *label_3 = nullptr;
    QSpinBox *spinBoxNumb = nullptr;
    QLabel *labelNumb = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QComboBox *comboBoxText = nullptr;
    QCheckBox *checkBoxBorder = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_4 = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog);
};

// Insert a table head: the sheet choice, the direction and the size box.
class Ui_InsertHeadDialog
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_2 = nullptr;
    SheetFilterWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QCheckBox *checkBoxWidth = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog);
};

// Remove empty rows and columns: the sheet choice on the left, the four removal boxes on the right.
class Ui_RemoveEmptyDialog
{
public:
    QVBoxLayout *verticalLayout_4 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *label = nullptr;
    SheetFilterWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QLabel *label_2 = nullptr;
    QGroupBox *groupBox = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QCheckBox *checkBoxBottomRow = nullptr;
    QCheckBox *checkBoxRightCol = nullptr;
    QCheckBox *checkBoxMiddleRow = nullptr;
    QCheckBox *checkBoxMiddleCol = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog);
};

// Replace cell contents: the sheet choice and the cell ranges searched, with the range syntax beside them.
class Ui_ReplaceCellDialog
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEditRange = nullptr;
    SheetFilterWidget *widget = nullptr;
    CellRangeWidget *widget_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog);
};

namespace Ui {
class InsertCellDialog : public Ui_InsertCellDialog {};
class InsertHeadDialog : public Ui_InsertHeadDialog {};
class RemoveEmptyDialog : public Ui_RemoveEmptyDialog {};
class ReplaceCellDialog : public Ui_ReplaceCellDialog {};
} // namespace Ui
