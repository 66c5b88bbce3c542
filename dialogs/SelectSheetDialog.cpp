/*
 * Shows a workbook's sheet names in a two-column table and makes the check boxes act as a single
 * choice. The constructor fills the rows and only then connects cellChanged, whose slot records
 * the ticked row in sheetIndex and unticks the others. The accept slot and closeEvent share the
 * accepted flag: a valid choice sends its row number, while Cancel or the title bar's close button
 * sends -1 through the same signal.
 */
#include "dialogs/SelectSheetDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/TickDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

// Keeps the widget types out of the header, which only declares this struct. The pointers own
// nothing: widgets and layouts belong to the dialog through Qt's parent links.
struct SelectSheetDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QTableWidget *tableWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonAccept = nullptr;
    QPushButton *pushButtonCancel = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("SelectSheetDialog"));
        dialog->resize(360, 320);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(9, 9, 9, 9);
        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        tableWidget->setColumnCount(2);
        tableWidget->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("工作表")});
        tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A tick is the choice: a selected or framed current cell would only draw an empty box beside its tick.
        tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
        tableWidget->setItemDelegate(new TickDelegate(tableWidget));
        tableWidget->horizontalHeader()->setStretchLastSection(true);
        verticalLayout->addWidget(tableWidget);

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonAccept = new QPushButton(QStringLiteral("确定"), dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        pushButtonAccept->setMinimumSize(80, 30);
        horizontalLayout->addWidget(pushButtonAccept);
        pushButtonCancel = new QPushButton(QStringLiteral("取消"), dialog);
        pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
        pushButtonCancel->setMinimumSize(80, 30);
        horizontalLayout->addWidget(pushButtonCancel);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
    }
};

SelectSheetDialog::SelectSheetDialog(QWidget *parent, const QStringList &sheetNames)
    : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选择工作表"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ui->tableWidget->setRowCount(sheetNames.size());
    for (int row = 0; row < sheetNames.size(); ++row) {
        auto *tick = new QTableWidgetItem;
        // An item draws a check box only once it has a check state, so Unchecked has to be set
        // explicitly.
        tick->setCheckState(Qt::Unchecked);
        ui->tableWidget->setItem(row, 0, tick);
        ui->tableWidget->setItem(row, 1, new QTableWidgetItem(sheetNames.at(row)));
    }

    // Connected after the fill loop, so that filling the table does not run the slot for the new
    // cells.
    connect(ui->tableWidget, &QTableWidget::cellChanged, this, &SelectSheetDialog::slotToCheckTableWidgetState);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &SelectSheetDialog::slotOnPushButtonAcceptClicked);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &SelectSheetDialog::slotOnPushButtonCancelClicked);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    ui->pushButtonCancel->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
}

SelectSheetDialog::~SelectSheetDialog()
{
    // Frees the struct alone; the widgets are deleted afterwards by the base class destructor, as
    // children of the dialog.
    delete ui;
}

// With three sheets, ticking row 0 and then row 2 moves sheetIndex from 0 to 2. Unticking row 0 in
// the loop re-enters this slot, but that call returns at the Checked test and so cannot disturb
// sheetIndex.
void SelectSheetDialog::slotToCheckTableWidgetState(int row, int col)
{
    // Recolouring a name below raises cellChanged too, for column 1; this test ends those nested
    // calls.
    if (col != 0)
        return;
    QTableWidgetItem *tick = ui->tableWidget->item(row, 0);
    if (!tick || tick->checkState() != Qt::Checked)
        return; // unticking the chosen row keeps the choice
    sheetIndex = row;
    for (int other = 0; other < ui->tableWidget->rowCount(); ++other) {
        QTableWidgetItem *name = ui->tableWidget->item(other, 1);
        if (other == row) {
            if (name)
                name->setForeground(QBrush(Qt::black));
            continue;
        }
        if (QTableWidgetItem *otherTick = ui->tableWidget->item(other, 0))
            otherTick->setCheckState(Qt::Unchecked);
        // The chosen name stays black among grey ones, so the choice remains visible even after
        // its own tick is removed.
        if (name)
            name->setForeground(QBrush(Qt::lightGray));
    }
}

void SelectSheetDialog::slotOnPushButtonAcceptClicked()
{
    // sheetIndex is still -1 when no row has been ticked yet; the dialog then stays open.
    if (sheetIndex < 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请选择一个工作表"));
        return;
    }
    // Must be set before close(), because closeEvent runs inside that call and would otherwise
    // send -1 ahead of the real index.
    accepted = true;
    close();
    emit signalOnSelectDialogAccept(sheetIndex);
}

void SelectSheetDialog::slotOnPushButtonCancelClicked()
{
    close();
}

void SelectSheetDialog::closeEvent(QCloseEvent *event)
{
    if (!accepted)
        emit signalOnSelectDialogAccept(-1);
    QDialog::closeEvent(event);
}

void SelectSheetDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The tick column goes back to 50 pixels on each resize, and the stretched last section gives
    // the names the remaining width.
    ui->tableWidget->setColumnWidth(0, 50);
}
