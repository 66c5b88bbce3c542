/*
 * Lets the user pick one of the given naming choices and reports it by signal. The constructor
 * builds the form, then adds one radio button per choice, whose id in the button group is the
 * choice's index in the list. The accept slot uses the checked id as an index into the stored copy
 * of that list, so the list must keep its order once the buttons exist. Cancelling emits nothing.
 */
#include "dialogs/NameSetDialog.h"

#include "dialogs/Prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

QString nameTypeText(NameType type)
{
    // Without a default case, a compiler that warns about unhandled enumerators points out a new
    // NameType that has no text here.
    switch (type) {
    case NameType::FileName: return QStringLiteral("原文件名");
    case NameType::SheetName: return QStringLiteral("原工作表名");
    case NameType::FileSheetName: return QStringLiteral("原文件名+原工作表名");
    case NameType::CellText: return QStringLiteral("单元格文字");
    case NameType::SheetCellText: return QStringLiteral("原工作表名+单元格文字");
    case NameType::FileCellText: return QStringLiteral("原文件名+单元格文字");
    case NameType::FileSheetCellText: return QStringLiteral("原文件名+原工作表名+单元格文字");
    }
    return QString();
}

// Holds plain pointers to widgets and layouts that belong to the dialog through Qt's parent tree;
// deleting a Form deletes none of them.
struct NameSetDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QGroupBox *groupBox = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonAccept = nullptr;
    QPushButton *pushButtonCancel = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("NameSetDialog"));
        dialog->resize(400, 200);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(9, 9, 9, 9);
        label = new QLabel(QStringLiteral("请选择导出文件的文件名"), dialog);
        label->setObjectName(QStringLiteral("label"));
        verticalLayout->addWidget(label);
        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout->addWidget(groupBox);

        // Made without a parent; addLayout below hands it to the vertical layout. The expanding
        // spacers at both ends keep the two buttons centred.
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

NameSetDialog::NameSetDialog(const QList<NameType> &choices, QWidget *parent, const QString &prompt)
    : QDialog(parent), choices(choices), ui(new Form)
{
    // Has to run first, since it sets the pointers that the lines below use.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("命名设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    qRegisterMetaType<NameType>("NameType");
    if (!prompt.isEmpty())
        ui->label->setText(prompt);

    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    ui->pushButtonCancel->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    // Connected before the choices are checked: a dialog shown without choices still answers its buttons.
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &NameSetDialog::slotOnPushButtonAcceptClicked);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &NameSetDialog::close);

    // Returning early matters: without buttons, button(0) below would be null. If such a dialog is
    // shown later, accepting finds no checked id and only warns.
    if (choices.isEmpty()) {
        Prompt::warning(this, QStringLiteral("错误"), QStringLiteral("参数传递错误，请联系客服"));
        close();
        return;
    }
    // Adding a button to this layout makes the group box its parent in place of the dialog.
    auto *choiceLayout = new QVBoxLayout(ui->groupBox);
    for (int i = 0; i < choices.size(); ++i) {
        auto *button = new QRadioButton(nameTypeText(choices.at(i)), this);
        // The explicit id ties the button to its choice: the third button has id 2 and stands for
        // choices.at(2). Without one the group would hand out negative ids, which the accept slot
        // refuses.
        buttonGroup.addButton(button, i);
        choiceLayout->addWidget(button);
    }
    // Preselects the first choice, so accepting at once has a valid id.
    buttonGroup.button(0)->click();

}

NameSetDialog::~NameSetDialog()
{
    delete ui;
}

void NameSetDialog::slotOnPushButtonAcceptClicked()
{
    // checkedId is -1 when no button is checked; the test keeps that from being used as an index.
    const int id = buttonGroup.checkedId();
    if (id < 0) {
        Prompt::warning(this, QStringLiteral("错误"), QStringLiteral("获取选项出现错误，请联系客服"));
        return;
    }
    // Sent before close(), which makes exec() return Rejected even here; the choice reaches the
    // caller only through this signal.
    emit signalOnNameSetDialogAccept(choices.at(id));
    close();
}

void NameSetDialog::slotOnPushButtonCancelClicked()
{
    close();
}
