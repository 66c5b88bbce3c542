/*
 * Builds the option window in code and edits its own copy of the options. The check box holds
 * toText and switches the text options on or off; the submit button joins both parts, emits them
 * and closes the window.
 */
#include "tools/compare/DiffColumnDialog.h"

#include "widgets/DiffTextWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DiffColumnDialog::DiffColumnDialog(const DiffInfo &dfInfo, QWidget *parent) : QDialog(parent), diffInfo(dfInfo)
{
    setObjectName(QStringLiteral("DiffColumnDialog"));
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resize(500, 136);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    checkBoxAsText = new QCheckBox(QStringLiteral("数字、日期转为文本"), this);
    checkBoxAsText->setObjectName(QStringLiteral("checkBoxAsText"));
    verticalLayout->addWidget(checkBoxAsText);
    diffWidget = new DiffTextWidget(this);
    diffWidget->setObjectName(QStringLiteral("diffWidget"));
    verticalLayout->addWidget(diffWidget, 1);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addStretch();
    pushButtonAccept = new QPushButton(QIcon(QStringLiteral(":/images/button/ok.png")), QStringLiteral("提交"), this);
    pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
    horizontalLayout->addWidget(pushButtonAccept);
    verticalLayout->addLayout(horizontalLayout);

    // The options are shown before the signals are connected, and the text options start enabled
    // only if toText is set.
    diffWidget->setDiffInfo(diffInfo);
    checkBoxAsText->setChecked(diffInfo.toText);
    diffWidget->setOptionsEnabled(diffInfo.toText);

    // clicked fires for the user's action and not for setChecked, so filling the window does not
    // run this.
    connect(checkBoxAsText, &QCheckBox::clicked, this, [this](bool checked) {
        diffInfo.toText = checked;
        diffWidget->setOptionsEnabled(checked);
    });
    connect(pushButtonAccept, &QPushButton::clicked, this, &DiffColumnDialog::slotOnPushButtonAcceptClicked);
}

void DiffColumnDialog::slotOnPushButtonAcceptClicked()
{
    // The widget supplies the text options; toText belongs to the check box and is therefore set
    // afterwards.
    DiffInfo info = diffWidget->getDiffInfo();
    info.toText = checkBoxAsText->isChecked();
    diffInfo = info;
    emit signalOnDialogAccept(info);
    close();
}
