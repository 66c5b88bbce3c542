/*
 * Wraps a sheet filter widget in a small dialog, with a question above it and one accept button
 * below. The constructor builds the form, then puts the caller's question and starting filter into
 * it. On accept the widget judges its own input: a failure shows the widget's message and leaves
 * the dialog open, a success emits the widget's filter and closes. Closing by the title bar emits
 * nothing, so a caller gets no signal for a cancelled question.
 */
#include "dialogs/SheetFilterDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/SheetFilterWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

struct SheetFilterDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    SheetFilterWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("SheetFilterDialog"));
        dialog->resize(400, 240);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(9, 9, 9, 9);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        verticalLayout->addWidget(label);
        widget = new SheetFilterWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        // Expanding in both directions lets the filter widget take the spare height when the
        // dialog grows, instead of sharing it with the label.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHorizontalStretch(0);
        policy.setVerticalStretch(0);
        widget->setSizePolicy(policy);
        verticalLayout->addWidget(widget);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonAccept = new QPushButton(dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        horizontalLayout->addWidget(pushButtonAccept);
        verticalLayout->addLayout(horizontalLayout);

        // The title and the label text are placeholders that the constructor replaces once setupUi
        // returns; the button caption stays.
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        label->setText(QStringLiteral("问题"));
        pushButtonAccept->setText(QStringLiteral("确定"));
    }
};

SheetFilterDialog::SheetFilterDialog(const QString &question, const SheetFilterInfo &sheetFilter, QWidget *parent)
    : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("筛选工作表"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui->label->setText(question);
    ui->widget->setSheetFilterInfo(sheetFilter);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &SheetFilterDialog::slotOnPushButtonAcceptClicked);
}

SheetFilterDialog::~SheetFilterDialog()
{
    delete ui;
}

void SheetFilterDialog::slotOnPushButtonAcceptClicked()
{
    // checkInput has to come first: message is read only after it fails, sheetFilter only after it
    // succeeds.
    if (!ui->widget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    // Emitted before close(), so directly connected receivers run while the dialog is still open.
    emit signalOnDialogAccept(ui->widget->sheetFilter);
    close();
}
