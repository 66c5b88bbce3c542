/*
 * Builds the printing options form in code, fills it from a record and turns the user's choices
 * back into one. The constructor builds the form first, then shows the record, then ties the
 * number boxes to their check boxes. On accept the sheet filter, the page range and the numbering
 * are checked in that order; the first refusal shows a message and keeps the dialog open. A record
 * that passes is emitted before the dialog closes.
 */
#include "tools/print/PrintExcelDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Creates a child of the given parent, which therefore deletes it, and gives it an object name by
// which it can be found. The type needs a constructor that takes just a parent.
template <typename Widget>
Widget *named(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *heading(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    return label;
}

// Page numbers start at 1. A stored value outside 1 to maximum is pulled into the range by
// setValue when the record is shown.
QSpinBox *numberBox(QWidget *parent, const char *name, int maximum)
{
    auto *box = named<QSpinBox>(parent, name);
    box->setRange(1, maximum);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The boxes follow their check box: enabled exactly while it is ticked.
void enableWhileTicked(QCheckBox *check, std::initializer_list<QWidget *> boxes)
{
    // Copied into a QList because the array behind an initializer_list ends with the call, while
    // the lambda below runs on later state changes.
    const QList<QWidget *> list(boxes);
    const auto apply = [list](int state) {
        for (QWidget *box : list)
            box->setEnabled(state == Qt::Checked);
    };
    // stateChanged reports changes alone, so the state the box already has is applied once by
    // hand.
    apply(check->checkState());
    QObject::connect(check, &QCheckBox::stateChanged, check, apply);
}

} // namespace

PrintExcelDialog::PrintExcelDialog(const PrintExcelInfo &info, QWidget *parent)
    : QDialog(parent)
    , m_info(info)
{
    // The widget pointers are null until this has run, so it comes before any use of them.
    buildForm();
    setWindowTitle(QStringLiteral("设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    PrintExcelInfo::registerMetaType();

    widget->setSheetFilterInfo(m_info.sheetFilter);
    spinBoxBegin->setValue(m_info.pageBegin);
    spinBoxEnd->setValue(m_info.pageEnd);
    checkBoxRange->setChecked(m_info.pageRange);
    spinBoxFirstNumber->setValue(m_info.firstNumber);
    checkBoxUnionPages->setChecked(m_info.continuousPages);
    enableWhileTicked(checkBoxRange, {spinBoxBegin, spinBoxEnd});
    enableWhileTicked(checkBoxUnionPages, {spinBoxFirstNumber});
    connect(pushButtonAccept, &QPushButton::clicked, this, &PrintExcelDialog::slotOnPushButtonAcceptClicked);
}

PrintExcelDialog::~PrintExcelDialog() = default;

void PrintExcelDialog::buildForm()
{
    setObjectName(QStringLiteral("PrintExcelDialog"));
    resize(594, 400);
    QFont font = this->font();
    font.setPointSize(11);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(this, QStringLiteral("每个表格文件打印哪些工作表？")));
    widget = named<SheetFilterWidget>(this, "widget");
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(widget, 1);

    layout->addWidget(heading(this, QStringLiteral("页码范围")));
    auto *rangeGroup = named<QGroupBox>(this, "groupBoxRange");
    auto *rangeRow = new QHBoxLayout(rangeGroup);
    checkBoxRange = named<QCheckBox>(rangeGroup, "checkBoxRange");
    checkBoxRange->setText(QStringLiteral("仅打印每个工作表的第"));
    spinBoxBegin = numberBox(rangeGroup, "spinBoxBegin", 999);
    spinBoxEnd = numberBox(rangeGroup, "spinBoxEnd", 999);
    rangeRow->addWidget(checkBoxRange);
    rangeRow->addWidget(spinBoxBegin);
    rangeRow->addWidget(new QLabel(QStringLiteral("页至"), rangeGroup));
    rangeRow->addWidget(spinBoxEnd);
    rangeRow->addWidget(new QLabel(QStringLiteral("页"), rangeGroup));
    rangeRow->addStretch();
    layout->addWidget(rangeGroup);

    layout->addWidget(heading(this, QStringLiteral("页码计算")));
    auto *numberGroup = named<QGroupBox>(this, "groupBoxNumber");
    auto *numberLayout = new QVBoxLayout(numberGroup);
    auto *numberRow = new QHBoxLayout;
    checkBoxUnionPages = named<QCheckBox>(numberGroup, "checkBoxUnionPages");
    checkBoxUnionPages->setText(QStringLiteral("设置连续页码，第一个页码"));
    spinBoxFirstNumber = numberBox(numberGroup, "spinBoxFirstNumber", 9999);
    spinBoxFirstNumber->setFixedWidth(60);
    numberRow->addWidget(checkBoxUnionPages);
    numberRow->addWidget(spinBoxFirstNumber);
    numberRow->addStretch();
    numberLayout->addLayout(numberRow);
    numberLayout->addWidget(new QLabel(QStringLiteral("用途：页眉/页脚设置了页码时，程序能计算页码，但不能计算总页数"), numberGroup));
    numberLayout->addWidget(new QLabel(QStringLiteral("要求：设置连续页码时，每个工作表必须从第1页开始打印"), numberGroup));
    layout->addWidget(numberGroup);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    pushButtonAccept = named<QPushButton>(this, "pushButtonAccept");
    pushButtonAccept->setText(QStringLiteral("提交"));
    pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    buttonRow->addWidget(pushButtonAccept);
    layout->addLayout(buttonRow);
}

void PrintExcelDialog::slotOnPushButtonAcceptClicked()
{
    const auto refuse = [this](const QString &text) { Prompt::information(this, QStringLiteral("提示"), text); };
    // checkInput runs before sheetFilter is read; when it fails, its reason is in the widget's
    // message.
    if (!widget->checkInput()) {
        refuse(widget->message);
        return;
    }
    // The choices are gathered in a copy, so a refusal leaves m_info as it was.
    PrintExcelInfo info = m_info;
    info.sheetFilter = widget->sheetFilter;
    info.pageRange = checkBoxRange->isChecked();
    info.pageBegin = spinBoxBegin->value();
    info.pageEnd = spinBoxEnd->value();
    // With the range ticked, 3 to 2 is refused and 3 to 3 prints one page. Unticked numbers are
    // not compared but still travel in the record.
    if (info.pageRange && info.pageEnd < info.pageBegin) {
        refuse(QStringLiteral("页码范围填写有误"));
        return;
    }
    info.firstNumber = spinBoxFirstNumber->value();
    info.continuousPages = checkBoxUnionPages->isChecked();
    // Continuous numbering with pages 2 to 5 is refused, with pages 1 to 5 accepted: the first
    // page may not be skipped, the end may be cut.
    if (info.continuousPages && info.pageRange && info.pageBegin > 1) {
        refuse(QStringLiteral("设置连续页码时，每个工作表必须从第1页开始打印"));
        return;
    }
    m_info = info;
    emit signalOnDialogAccept(m_info);
    close();
}
