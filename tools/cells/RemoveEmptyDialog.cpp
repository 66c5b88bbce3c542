/*
 * Lets the user edit a private copy of the four removal flags and pick sheets. Accepting sends
 * both out through signalOnDialogAccept before the window closes; closing it any other way emits
 * nothing, so the caller's choice stays as it was.
 */
#include "tools/cells/RemoveEmptyDialog.h"

#include "dialogs/Prompt.h"
#include "tools/cells/CellDialogForms.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QIcon>
#include <QPushButton>

RemoveEmptyDialog::RemoveEmptyDialog(const RemoveEmptyInfo &rmInfo, QWidget *parent)
    : QDialog(parent)
    , rmInfo(rmInfo)
    , ui(new Ui::RemoveEmptyDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选项设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // A queued connection can carry this record only when its type name is registered.
    qRegisterMetaType<RemoveEmptyInfo>("RemoveEmptyInfo");
    qRegisterMetaType<RemoveEmptyInfo>("RemoveEmptyInfo &");
    ui->widget->setSheetFilterInfo(SheetFilterInfo());
    ui->checkBoxBottomRow->setChecked(rmInfo.bottomRows);
    ui->checkBoxRightCol->setChecked(rmInfo.rightCols);
    ui->checkBoxMiddleRow->setChecked(rmInfo.middleRows);
    ui->checkBoxMiddleCol->setChecked(rmInfo.middleCols);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &RemoveEmptyDialog::slotOnPushButtonAcceptClicked);
}

RemoveEmptyDialog::~RemoveEmptyDialog()
{
    delete ui;
}

void RemoveEmptyDialog::slotOnPushButtonAcceptClicked()
{
    // A refused sheet choice returns early, so the dialog stays open, and rmInfo is written only
    // once the check has passed.
    if (!ui->widget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    rmInfo.bottomRows = ui->checkBoxBottomRow->isChecked();
    rmInfo.rightCols = ui->checkBoxRightCol->isChecked();
    rmInfo.middleRows = ui->checkBoxMiddleRow->isChecked();
    rmInfo.middleCols = ui->checkBoxMiddleCol->isChecked();
    emit signalOnDialogAccept(ui->widget->sheetFilter, rmInfo);
    close();
}
