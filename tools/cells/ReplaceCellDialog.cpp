/*
 * Edits private copies of the sheet choice and the cell ranges. Accepting validates the sheets
 * first and the ranges second; only when both pass are they emitted together and the dialog
 * closed.
 */
#include "tools/cells/ReplaceCellDialog.h"

#include "dialogs/Prompt.h"
#include "tools/cells/CellDialogForms.h"
#include "tools/format/RangeSteps.h"
#include "widgets/SheetFilterWidget.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

ReplaceCellDialog::ReplaceCellDialog(const SheetFilterInfo &sheetFilter, const QList<Xlsx::CellRange> &cellRangeList,
                                     QWidget *parent)
    : QDialog(parent)
    , sheetFilter(sheetFilter)
    , cellRangeList(cellRangeList)
    , ui(new Ui_ReplaceCellDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置匹配范围"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The constructor's parameters hide the members of the same name, so this-> is needed to reach
    // the dialog's own copies.
    ui->widget->setSheetFilterInfo(this->sheetFilter);
    RangeSteps::prepareRangeBox(ui->lineEditRange, this->cellRangeList);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &ReplaceCellDialog::slotOnPushButtonAcceptClicked);
}

ReplaceCellDialog::~ReplaceCellDialog()
{
    delete ui;
}

void ReplaceCellDialog::slotOnPushButtonAcceptClicked()
{
    if (!ui->widget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    sheetFilter = ui->widget->sheetFilter;
    // A range text that cannot be read keeps the dialog open and emits nothing, although the
    // member sheetFilter already holds the new sheet choice.
    if (!RangeSteps::readRangeBox(this, ui->lineEditRange->text(), cellRangeList))
        return;
    emit signalOnDialogAccept(sheetFilter, cellRangeList);
    close();
}
