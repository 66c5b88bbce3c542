/*
 * Lets the user pick the sheets, the side for the head and whether sizes are copied, starting from
 * the choices passed in. The combo box drives the check box's label through showDirection, and
 * accepting reads the widgets back into the members and emits them in one signal. Closing the
 * window any other way emits nothing.
 */
#include "tools/cells/InsertHeadDialog.h"

#include "dialogs/Prompt.h"
#include "tools/cells/CellDialogForms.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QListView>
#include <QPushButton>

InsertHeadDialog::InsertHeadDialog(const SheetFilterInfo &sheetFilter, const DirectType &direct,
                                   const bool &sysWidth, QWidget *parent)
    : QDialog(parent)
    , sheetFilter(sheetFilter)
    , direct(direct)
    , sysWidth(sysWidth)
    , ui(new Ui_InsertHeadDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选项设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->widget->setSheetFilterInfo(this->sheetFilter);

    ui->comboBox->setView(new QListView(ui->comboBox));
    const QStringList texts{QStringLiteral("顶部"), QStringLiteral("底部"), QStringLiteral("左侧"),
                            QStringLiteral("右侧")};
    // Each entry carries its enum value, which is its index plus one: index 2, "左侧", holds
    // DirectType(3). The order of the texts must therefore follow the enum's numbering.
    for (int i = 0; i < texts.size(); ++i)
        ui->comboBox->addItem(texts.at(i), QVariant::fromValue(DirectType(i + 1)));
    // findData gives -1 for a value it does not find; max turns that into the first entry.
    ui->comboBox->setCurrentIndex(std::max(0, ui->comboBox->findData(QVariant::fromValue(this->direct))));
    ui->comboBox->setEditable(false);
    ui->comboBox->setMinimumWidth(80);
    // Called by hand because the signal is connected only afterwards, so the starting entry would
    // leave the label unset.
    showDirection(ui->comboBox->currentIndex());
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InsertHeadDialog::showDirection);
    ui->checkBoxWidth->setChecked(this->sysWidth);

    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &InsertHeadDialog::slotOnPushButtonAcceptClicked);
}

InsertHeadDialog::~InsertHeadDialog()
{
    delete ui;
}

void InsertHeadDialog::showDirection(int index)
{
    direct = ui->comboBox->itemData(index).value<DirectType>();
    const bool acrossRows = direct == DirectType::Left || direct == DirectType::Right;
    ui->checkBoxWidth->setText(acrossRows ? QStringLiteral("同步表头行高") : QStringLiteral("同步表头列宽"));
}

void InsertHeadDialog::slotOnPushButtonAcceptClicked()
{
    // Refused input leaves the dialog open and the members holding the sheet filter from before.
    if (!ui->widget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    sheetFilter = ui->widget->sheetFilter;
    direct = ui->comboBox->currentData().value<DirectType>();
    sysWidth = ui->checkBoxWidth->isChecked();
    emit signalOnDialogAccept(sheetFilter, direct, sysWidth);
    close();
}
