/*
 * Loads the last insert settings into the form's controls and gives the user's new ones back
 * through a signal. The constructor copies the settings, builds the form, and fills it before
 * connecting the accept button. The button group's ids double as the insert type, so 1 for rows
 * and 2 for columns pass through without conversion. Accepting checks the sheet choice first, then
 * reads the controls, emits and closes.
 */
#include "tools/cells/InsertCellDialog.h"

#include "dialogs/Prompt.h"
#include "tools/cells/CellDialogForms.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

InsertCellDialog::InsertCellDialog(const SheetFilterInfo &sheetFilter, int insertType, int insertPos, int insertNumb,
                                   const QString &insertText, const bool &border, QWidget *parent)
    : QDialog(parent)
    , sheetFilter(sheetFilter)
    , insertType(insertType)
    , insertPos(insertPos)
    , insertNumb(insertNumb)
    , insertText(insertText)
    , border(border)
    , ui(new Ui::InsertCellDialog)
{
    // The form's pointers are null until setupUi has run, so it comes before every use of `ui`.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("插入行列设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->widget->setSheetFilterInfo(sheetFilter);
    buttonGroup.addButton(ui->radioButtonRow, 1);
    buttonGroup.addButton(ui->radioButtonCol, 2);

    ui->comboBoxText->setView(new QListView(ui->comboBoxText));
    // A combo box has a line edit only once it is editable; the placeholder call below relies on
    // this.
    ui->comboBoxText->setEditable(true);
    ui->comboBoxText->addItems({QStringLiteral("空白"), QStringLiteral("文件名"), QStringLiteral("工作表名")});
    ui->comboBoxText->lineEdit()->setPlaceholderText(QStringLiteral("此处可自由编辑或下拉选择插入的单元格内容"));
    // Adding items to an empty combo box selects the first one. Clearing that lets the placeholder
    // show when no text was kept.
    ui->comboBoxText->setCurrentIndex(-1);

    (insertType == 1 ? ui->radioButtonRow : ui->radioButtonCol)->setChecked(true);
    // idClicked answers user clicks and not setChecked, so the first labels are set by hand.
    showKindTexts(insertType == 1 ? 1 : 2);
    connect(&buttonGroup, &QButtonGroup::idClicked, this, &InsertCellDialog::showKindTexts);

    ui->spinBoxPos->setValue(insertPos);
    ui->spinBoxNumb->setValue(insertNumb);
    ui->comboBoxText->setCurrentText(insertText);
    ui->checkBoxBorder->setChecked(border);

    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &InsertCellDialog::slotOnPushButtonAcceptClicked);
}

InsertCellDialog::~InsertCellDialog()
{
    delete ui;
}

void InsertCellDialog::showKindTexts(int id)
{
    ui->labelPos->setText(id == 1 ? QStringLiteral("插入到行号：") : QStringLiteral("插入到列号："));
    ui->labelNumb->setText(id == 1 ? QStringLiteral("行") : QStringLiteral("列"));
}

void InsertCellDialog::slotOnPushButtonAcceptClicked()
{
    if (!ui->widget->checkInput()) {
        // A refused sheet choice leaves the dialog open with the stored values untouched and
        // nothing emitted.
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    sheetFilter = ui->widget->sheetFilter;
    insertType = buttonGroup.checkedId();
    insertPos = ui->spinBoxPos->value();
    insertNumb = ui->spinBoxNumb->value();
    insertText = ui->comboBoxText->currentText();
    border = ui->checkBoxBorder->isChecked();
    emit signalOnDialogAccept(sheetFilter, insertType, insertPos, insertNumb, insertText, border);
    close();
}
