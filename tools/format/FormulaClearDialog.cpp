/*
 * Lets the user pick worksheets and limit cell ranges, then hands both choices to its owner in a
 * single signal. The constructor copies the starting choices, Form builds the widgets, and the
 * widgets are filled from those copies. Submitting checks the sheet choice first and the range
 * text second; a failure at either step leaves the dialog open and emits nothing. The results
 * travel by signal alone, so the owner has to connect before showing the dialog.
 */
#include "tools/format/FormulaClearDialog.h"

#include "dialogs/Prompt.h"
#include "tools/format/RangeSteps.h"
#include "widgets/CellRangeWidget.h"
#include "widgets/SheetFilterWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Holds bare pointers to the widgets. Each widget gets the dialog as its parent and the layouts
// end up under the dialog's main layout, so Qt's parent tree owns them, not this struct.
struct FormulaClearDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_2 = nullptr;
    SheetFilterWidget *widget = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEditRange = nullptr;
    CellRangeWidget *widget_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("FormulaClearDialog"));
        dialog->resize(560, 380);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        const QString red = QStringLiteral("color: rgb(255, 0, 0);");

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(8);
        verticalLayout->setContentsMargins(9, 9, 9, 9);
        label_2 = new QLabel(dialog);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setStyleSheet(red);
        verticalLayout->addWidget(label_2);
        widget = new SheetFilterWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout->addWidget(widget);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setStyleSheet(red);
        horizontalLayout_2->addWidget(label);
        lineEditRange = new QLineEdit(dialog);
        lineEditRange->setObjectName(QStringLiteral("lineEditRange"));
        horizontalLayout_2->addWidget(lineEditRange);
        verticalLayout->addLayout(horizontalLayout_2);
        widget_2 = new CellRangeWidget(dialog);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        widget_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout->addWidget(widget_2);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonAccept = new QPushButton(dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        horizontalLayout->addWidget(pushButtonAccept);
        verticalLayout->addLayout(horizontalLayout);

        dialog->setWindowTitle(QStringLiteral("Dialog"));
        label_2->setText(QStringLiteral("清除每个文件中哪些工作表的公式？"));
        label->setText(QStringLiteral("限定单元格范围："));
        pushButtonAccept->setText(QStringLiteral("提交"));
    }
};

FormulaClearDialog::FormulaClearDialog(const SheetFilterInfo &sheetFilter,
                                       const QList<Xlsx::CellRange> &cellRangeList, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_sheetFilter(sheetFilter)
    , m_cellRangeList(cellRangeList)
{
    // The widgets exist only after setupUi(), so everything below that fills or connects them has
    // to follow it.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选项设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->widget->setSheetFilterInfo(m_sheetFilter);
    RangeSteps::prepareRangeBox(ui->lineEditRange, m_cellRangeList);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &FormulaClearDialog::slotOnPushButtonAcceptClicked);
}

FormulaClearDialog::~FormulaClearDialog()
{
    // Frees just the struct of pointers. The widgets are still alive here and are deleted
    // afterwards by the QDialog base destructor as children of the dialog.
    delete ui;
}

void FormulaClearDialog::slotOnPushButtonAcceptClicked()
{
    // checkInput() has to run before message or sheetFilter is read from the widget, as both are
    // used here as its outcome.
    if (!ui->widget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    m_sheetFilter = ui->widget->sheetFilter;
    // On failure m_sheetFilter already holds the new sheet choice, but the owner sees no change,
    // because the signal below is not reached.
    if (!RangeSteps::readRangeBox(this, ui->lineEditRange->text(), m_cellRangeList))
        return;
    // With a direct connection the owner's slot runs to its end before close(), so the dialog is
    // still on screen meanwhile. close() ends a running exec() as rejected, so the return value of
    // exec() does not tell that the user submitted.
    emit signalOnDialogAccept(m_sheetFilter, m_cellRangeList);
    close();
}
