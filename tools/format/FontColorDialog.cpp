/*
 * Builds the options dialog and turns its widgets into a settings record. The constructor lays out
 * the form, fills it from the private copy of the record and ties each property's tick box to the
 * controls it governs. Colours enter that copy as soon as they are picked; the other values are
 * read when the accept button is clicked, which checks sheets, ranges and ticks in turn and keeps
 * the dialog open on the first refusal. Closing without accepting emits nothing, so the caller's
 * record stays as it was.
 */
#include "tools/format/FontColorDialog.h"

#include "dialogs/Prompt.h"
#include "tools/format/RangeSteps.h"
#include "widgets/CellRangeWidget.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A 16 by 16 pixel square filled with the colour, used as the icon that shows a colour button's
// current choice.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Takes up spare width beside a control; the layout that receives the item becomes its owner.
QSpacerItem *gridSpacer(int width)
{
    return new QSpacerItem(width, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Holds pointers only: the widgets belong to the dialog or its group box through Qt's parent
// chain, so deleting a Form destroys no widget.
struct FontColorDialog::Form
{
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label_2 = nullptr;
    SheetFilterWidget *sheetWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEditRange = nullptr;
    CellRangeWidget *rangeWidget = nullptr;
    QGroupBox *groupBox = nullptr;
    QGridLayout *gridLayout = nullptr;
    QCheckBox *checkBoxFont = nullptr;
    QFontComboBox *fontComboBox = nullptr;
    QCheckBox *checkBoxStyle = nullptr;
    QCheckBox *checkBoxBold = nullptr;
    QCheckBox *checkBoxItalic = nullptr;
    QCheckBox *checkBoxSize = nullptr;
    QSpinBox *spinBoxSize = nullptr;
    QCheckBox *checkBoxColor1 = nullptr;
    QPushButton *pushButtonColor1 = nullptr;
    QCheckBox *checkBoxColor2 = nullptr;
    QPushButton *pushButtonColor2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    // Gives the widget its parent at creation, which settles ownership, and an object name equal
    // to its member name, by which style sheets and findChild can reach it.
    template <typename Widget>
    static Widget *named(QWidget *parent, const char *name)
    {
        auto *widget = new Widget(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("FontColorDialog"));
        dialog->resize(849, 420);
        // Set on the dialog, the font passes down to the child widgets that set none of their own.
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);

        verticalLayout_2 = new QVBoxLayout(dialog);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        // Created without a parent; addLayout further down hands it to the outer layout. The other
        // nested layouts are handled the same way.
        horizontalLayout_3 = new QHBoxLayout;
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        verticalLayout = new QVBoxLayout;
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        label_2 = named<QLabel>(dialog, "label_2");
        verticalLayout->addWidget(label_2);
        // Shared by the sheet widget and the range widget, so these two take up the spare height
        // of the left column and the label and edit line keep their natural size.
        const QSizePolicy expanding(QSizePolicy::Preferred, QSizePolicy::Expanding);
        sheetWidget = named<SheetFilterWidget>(dialog, "sheetWidget");
        sheetWidget->setSizePolicy(expanding);
        sheetWidget->setMinimumWidth(360);
        verticalLayout->addWidget(sheetWidget);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label = named<QLabel>(dialog, "label");
        horizontalLayout->addWidget(label);
        lineEditRange = named<QLineEdit>(dialog, "lineEditRange");
        horizontalLayout->addWidget(lineEditRange);
        verticalLayout->addLayout(horizontalLayout);
        rangeWidget = named<CellRangeWidget>(dialog, "rangeWidget");
        rangeWidget->setSizePolicy(expanding);
        verticalLayout->addWidget(rangeWidget);
        horizontalLayout_3->addLayout(verticalLayout);

        groupBox = named<QGroupBox>(dialog, "groupBox");
        gridLayout = new QGridLayout(groupBox);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        checkBoxFont = named<QCheckBox>(groupBox, "checkBoxFont");
        gridLayout->addWidget(checkBoxFont, 0, 0);
        fontComboBox = named<QFontComboBox>(groupBox, "fontComboBox");
        // Spans columns 1 and 2, the same width that the bold and italic boxes share in the next
        // row.
        gridLayout->addWidget(fontComboBox, 0, 1, 1, 2);
        checkBoxStyle = named<QCheckBox>(groupBox, "checkBoxStyle");
        gridLayout->addWidget(checkBoxStyle, 1, 0);
        checkBoxBold = named<QCheckBox>(groupBox, "checkBoxBold");
        gridLayout->addWidget(checkBoxBold, 1, 1);
        checkBoxItalic = named<QCheckBox>(groupBox, "checkBoxItalic");
        gridLayout->addWidget(checkBoxItalic, 1, 2);
        checkBoxSize = named<QCheckBox>(groupBox, "checkBoxSize");
        gridLayout->addWidget(checkBoxSize, 2, 0);
        spinBoxSize = named<QSpinBox>(groupBox, "spinBoxSize");
        // With QSpinBox's default maximum of 99, the sizes on offer run from 6 to 99.
        spinBoxSize->setMinimum(6);
        spinBoxSize->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(spinBoxSize, 2, 1);
        gridLayout->addItem(gridSpacer(40), 2, 2);
        checkBoxColor1 = named<QCheckBox>(groupBox, "checkBoxColor1");
        gridLayout->addWidget(checkBoxColor1, 3, 0);
        pushButtonColor1 = named<QPushButton>(groupBox, "pushButtonColor1");
        pushButtonColor1->setMinimumWidth(120);
        gridLayout->addWidget(pushButtonColor1, 3, 1);
        gridLayout->addItem(gridSpacer(40), 3, 2);
        checkBoxColor2 = named<QCheckBox>(groupBox, "checkBoxColor2");
        gridLayout->addWidget(checkBoxColor2, 4, 0);
        pushButtonColor2 = named<QPushButton>(groupBox, "pushButtonColor2");
        pushButtonColor2->setMinimumWidth(120);
        gridLayout->addWidget(pushButtonColor2, 4, 1);
        gridLayout->addItem(gridSpacer(196), 4, 2);
        horizontalLayout_3->addWidget(groupBox);
        verticalLayout_2->addLayout(horizontalLayout_3);

        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        // The spacer stretches and pushes the accept button to the right edge.
        horizontalLayout_2->addItem(gridSpacer(40));
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept");
        horizontalLayout_2->addWidget(pushButtonAccept);
        verticalLayout_2->addLayout(horizontalLayout_2);

        dialog->setWindowTitle(QStringLiteral("Dialog"));
        label_2->setText(QStringLiteral("批量处理文件中的哪些工作表？"));
        label->setText(QStringLiteral("单元格范围："));
        checkBoxFont->setText(QStringLiteral("设置字体"));
        checkBoxStyle->setText(QStringLiteral("字体样式"));
        checkBoxBold->setText(QStringLiteral("粗体"));
        checkBoxItalic->setText(QStringLiteral("斜体"));
        checkBoxSize->setText(QStringLiteral("文字大小"));
        checkBoxColor1->setText(QStringLiteral("文字颜色"));
        pushButtonColor1->setText(QStringLiteral("选择"));
        checkBoxColor2->setText(QStringLiteral("背景色"));
        pushButtonColor2->setText(QStringLiteral("选择"));
        pushButtonAccept->setText(QStringLiteral("提交"));
    }
};

FontColorDialog::FontColorDialog(const FontColorInfo &info, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_info(info)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选项设置"));
    // Naming the flags outright leaves the title bar with a close button and without the context
    // help button that Qt 5 dialogs otherwise get on Windows.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    FontColorInfo::registerMetaTypes();

    ui->sheetWidget->setSheetFilterInfo(m_info.sheetFilter);
    RangeSteps::prepareRangeBox(ui->lineEditRange, m_info.ranges);

    ui->checkBoxFont->setChecked(m_info.setFont);
    // A QFontComboBox is editable by default; turned off, a family can only be picked from the
    // list and not typed.
    ui->fontComboBox->setEditable(false);
    // The family must match an entry exactly, case included. findText gives -1 for a family the
    // system does not list, and the box then has no current entry.
    ui->fontComboBox->setCurrentIndex(ui->fontComboBox->findText(m_info.font.family(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    ui->fontComboBox->setEnabled(m_info.setFont);
    ui->checkBoxStyle->setChecked(m_info.setFontStyle);
    ui->checkBoxBold->setChecked(m_info.bold);
    ui->checkBoxItalic->setChecked(m_info.italic);
    ui->checkBoxBold->setEnabled(m_info.setFontStyle);
    ui->checkBoxItalic->setEnabled(m_info.setFontStyle);
    ui->checkBoxSize->setChecked(m_info.setFontSize);
    // The spin box clamps to its range: a stored 11 shows as 11, while a stored 4 would show as 6.
    ui->spinBoxSize->setValue(m_info.fontSize);
    ui->spinBoxSize->setEnabled(m_info.setFontSize);
    ui->checkBoxColor1->setChecked(m_info.setFontColor);
    ui->pushButtonColor1->setEnabled(m_info.setFontColor);
    ui->pushButtonColor1->setIcon(swatch(m_info.fontColor));
    ui->checkBoxColor2->setChecked(m_info.setBackgroundColor);
    ui->pushButtonColor2->setEnabled(m_info.setBackgroundColor);
    ui->pushButtonColor2->setIcon(swatch(m_info.backgroundColor));

    // Keeps controls enabled only while their tick box is checked. The connections come after the
    // setChecked calls above, so they handle later clicks only, and the starting states have to be
    // set by hand. The controls are copied into a QList because the initializer list's storage is
    // gone once the call ends, whereas the inner lambda lives as long as the connection.
    const auto enables = [this](QCheckBox *box, std::initializer_list<QWidget *> controls) {
        const QList<QWidget *> list(controls);
        connect(box, &QCheckBox::stateChanged, this, [box, list] {
            for (QWidget *control : list)
                control->setEnabled(box->isChecked());
        });
    };
    enables(ui->checkBoxFont, {ui->fontComboBox});
    enables(ui->checkBoxStyle, {ui->checkBoxBold, ui->checkBoxItalic});
    enables(ui->checkBoxSize, {ui->spinBoxSize});
    enables(ui->checkBoxColor1, {ui->pushButtonColor1});
    enables(ui->checkBoxColor2, {ui->pushButtonColor2});
    // Hands over the record's own field, so a confirmed colour is kept at once and survives
    // unticking the box; the flag read on accept decides whether it applies.
    connect(ui->pushButtonColor1, &QPushButton::clicked, this,
            [this] { chooseColor(m_info.fontColor, ui->pushButtonColor1); });
    connect(ui->pushButtonColor2, &QPushButton::clicked, this,
            [this] { chooseColor(m_info.backgroundColor, ui->pushButtonColor2); });
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &FontColorDialog::slotOnPushButtonAcceptClicked);
}

FontColorDialog::~FontColorDialog()
{
    // Frees just the pointer holder; the widgets go afterwards, when the base class destructor
    // deletes the dialog's children.
    delete ui;
}

void FontColorDialog::chooseColor(QColor &color, QPushButton *button)
{
    const QColor chosen = QColorDialog::getColor(color, this, QStringLiteral("选择颜色"));
    // Cancelling the colour dialog returns an invalid colour; the field and the swatch then stay
    // as they are.
    if (!chosen.isValid())
        return;
    color = chosen;
    button->setIcon(swatch(color));
}

// Reads the form into the record in a fixed order: sheets, ranges, then properties. Each refusal
// returns before the signal, leaving the dialog open for correction; what was read up to then
// stays in the private copy and is read again on the next click.
void FontColorDialog::slotOnPushButtonAcceptClicked()
{
    if (!ui->sheetWidget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->sheetWidget->message);
        return;
    }
    // Taken only after checkInput has agreed; on a refusal the widget's own message is shown and
    // the earlier filter stays in the record.
    m_info.sheetFilter = ui->sheetWidget->sheetFilter;
    if (!RangeSteps::readRangeBox(this, ui->lineEditRange->text(), m_info.ranges))
        return;

    // Flags are copied in every case, values only for ticked properties. If the size was 11 and
    // the user ticks the box, enters 20 and unticks it again, the record keeps 11 with its flag
    // off.
    m_info.setFont = ui->checkBoxFont->isChecked();
    m_info.setFontStyle = ui->checkBoxStyle->isChecked();
    m_info.setFontSize = ui->checkBoxSize->isChecked();
    m_info.setFontColor = ui->checkBoxColor1->isChecked();
    m_info.setBackgroundColor = ui->checkBoxColor2->isChecked();
    if (m_info.setFont)
        m_info.font = ui->fontComboBox->currentFont();
    if (m_info.setFontStyle) {
        m_info.bold = ui->checkBoxBold->isChecked();
        m_info.italic = ui->checkBoxItalic->isChecked();
    }
    if (m_info.setFontSize)
        m_info.fontSize = ui->spinBoxSize->value();
    // With no property ticked there would be nothing to apply, so the record is not handed out.
    if (!m_info.anySet()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("至少勾选一个要设置的项目"));
        return;
    }
    // Emitted before closing: a directly connected slot runs to its end here, with the dialog
    // still on screen, and close() then ends the caller's exec().
    emit signalOnDialogAccept(m_info);
    close();
}
