/*
 * Builds in code the widgets and layouts of four dialogs: inserting rows or columns, adding a
 * header, deleting blank rows and columns, and replacing in cells. Each setupUi prepares the
 * dialog, installs its top-level layout, fills it from top to bottom and closes with a row that
 * holds the accept button. The small helpers create and name the objects, and setupUi keeps the
 * results in members, which are therefore usable only after it has run. The dialog owns everything
 * through parents and nested layouts. No signals are connected and no combo box is filled here;
 * that is left to the user of the form.
 */
#include "tools/cells/CellDialogForms.h"

#include "widgets/CellRangeWidget.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The dialog itself: object name, size, an 11 pt font where the form has one, and the title the dialog replaces.
void setUpDialog(QDialog *dialog, const char *name, int width, int height, bool ownFont)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->resize(width, height);
    // The font is copied, changed and set back, which keeps the family and style. Child widgets
    // inherit it, so labels and buttons need no font of their own.
    if (ownFont) {
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
    }
    dialog->setWindowTitle(QStringLiteral("Dialog"));
}

// The layout is created without a parent, so the caller must add it to another layout, which then
// takes ownership. A negative spacing leaves the style's default in place; for a grid the value
// applies to both rows and columns.
template <typename Layout>
Layout *namedLayout(const char *name, int spacing)
{
    auto *layout = new Layout;
    layout->setObjectName(QString::fromLatin1(name));
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

// The parent given here owns the widget. Adding it to a layout later only places it, as long as
// that layout belongs to the same parent.
template <typename Widget>
Widget *namedWidget(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label, button or check box with its text.
template <typename Widget>
Widget *namedWidget(QWidget *parent, const char *name, const QString &text)
{
    // Calls the two-argument overload above for creation and naming. Widget must have setText();
    // QGroupBox has none and is therefore made with the shorter form.
    auto *widget = namedWidget<Widget>(parent, name);
    widget->setText(text);
    return widget;
}

// The dialog's own vertical layout: spacing 6, margins 9.
QVBoxLayout *outerLayout(QDialog *dialog)
{
    // Passing the dialog to the constructor installs this as its layout. A widget can have only
    // one, so call this once per dialog.
    auto *layout = new QVBoxLayout(dialog);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    return layout;
}

// All four dialogs use the object name "widget" for it, which works because each has just one.
// Expanding in both directions lets it take up the spare height when the dialog grows.
SheetFilterWidget *sheetFilterWidget(QDialog *dialog)
{
    auto *widget = namedWidget<SheetFilterWidget>(dialog, "widget");
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return widget;
}

// The last row's end: an expanding spacer of 40 x 20 and the accept button "提交".
void addAcceptButton(QDialog *dialog, QHBoxLayout *row, QSpacerItem *&spacer, QPushButton *&button)
{
    // The spacer goes in before the button and takes all free width, which pushes the button to
    // the right edge. It is not a QObject, so it has no name or parent; the row owns it. Both
    // pointers are handed back through the reference parameters.
    spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addItem(spacer);
    button = namedWidget<QPushButton>(dialog, "pushButtonAccept", QStringLiteral("提交"));
    row->addWidget(button);
}

// A new QSpinBox stands at 0, so setRange lifts it to 1: both boxes made here start at 1. The
// minimum size fixes only the width, as a height of 0 sets no limit.
QSpinBox *countBox(QDialog *dialog, const char *name)
{
    auto *box = namedWidget<QSpinBox>(dialog, name);
    box->setMinimumSize(60, 0);
    box->setAlignment(Qt::AlignCenter);
    box->setRange(1, 9999);
    return box;
}

} // namespace

void Ui_InsertCellDialog::setupUi(QDialog *dialog)
{
    setUpDialog(dialog, "InsertCellDialog", 420, 360, true);
    verticalLayout = outerLayout(dialog);
    label_5 = namedWidget<QLabel>(dialog, "label_5", QStringLiteral("在每个文件的哪些工作表插入？"));
    verticalLayout->addWidget(label_5);
    widget = sheetFilterWidget(dialog);
    verticalLayout->addWidget(widget);

    // Three rows by two columns: captions in column 0, and in column 1 a horizontal layout for
    // each row, so that several controls can share one cell.
    gridLayout = namedLayout<QGridLayout>("gridLayout", 6);
    label_2 = namedWidget<QLabel>(dialog, "label_2", QStringLiteral("插入类别："));
    gridLayout->addWidget(label_2, 0, 0);
    horizontalLayout_2 = namedLayout<QHBoxLayout>("horizontalLayout_2", 6);
    // Both radio buttons have the dialog as parent, which makes them exclude each other without a
    // button group. Another radio button with the same parent would join the set. Neither is
    // checked here.
    radioButtonRow = namedWidget<QRadioButton>(dialog, "radioButtonRow", QStringLiteral("插入行"));
    horizontalLayout_2->addWidget(radioButtonRow);
    radioButtonCol = namedWidget<QRadioButton>(dialog, "radioButtonCol", QStringLiteral("插入列"));
    horizontalLayout_2->addWidget(radioButtonCol);
    gridLayout->addLayout(horizontalLayout_2, 0, 1);

    // This caption and labelNumb start with the wording for rows. Nothing here changes them when
    // columns are chosen, so the dialog has to.
    labelPos = namedWidget<QLabel>(dialog, "labelPos", QStringLiteral("插入到行号："));
    gridLayout->addWidget(labelPos, 1, 0);
    horizontalLayout_3 = namedLayout<QHBoxLayout>("horizontalLayout_3", 6);
    spinBoxPos = countBox(dialog, "spinBoxPos");
    horizontalLayout_3->addWidget(spinBoxPos);
    label_3 = namedWidget<QLabel>(dialog, "label_3", QStringLiteral("插入数量"));
    label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The alignment passed to addWidget keeps the label at its natural width on the right of its
    // space, next to the spin box; setAlignment above only places the text inside the label.
    horizontalLayout_3->addWidget(label_3, 0, Qt::AlignRight);
    spinBoxNumb = countBox(dialog, "spinBoxNumb");
    spinBoxNumb->setValue(1);
    horizontalLayout_3->addWidget(spinBoxNumb);
    labelNumb = namedWidget<QLabel>(dialog, "labelNumb", QStringLiteral("行"));
    horizontalLayout_3->addWidget(labelNumb);
    gridLayout->addLayout(horizontalLayout_3, 1, 1);

    label = namedWidget<QLabel>(dialog, "label", QStringLiteral("单元格文字："));
    gridLayout->addWidget(label, 2, 0);
    horizontalLayout_4 = namedLayout<QHBoxLayout>("horizontalLayout_4", 6);
    comboBoxText = namedWidget<QComboBox>(dialog, "comboBoxText");
    // Lets the combo box take the width that the border check box leaves over.
    comboBoxText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout_4->addWidget(comboBoxText);
    checkBoxBorder = namedWidget<QCheckBox>(dialog, "checkBoxBorder", QStringLiteral("边框"));
    checkBoxBorder->setToolTip(QStringLiteral("插入的同时绘制边框"));
    horizontalLayout_4->addWidget(checkBoxBorder);
    gridLayout->addLayout(horizontalLayout_4, 2, 1);
    verticalLayout->addLayout(gridLayout);

    horizontalLayout = namedLayout<QHBoxLayout>("horizontalLayout", 6);
    label_4 = namedWidget<QLabel>(dialog, "label_4", QStringLiteral("单元格文字也可以自由编辑"));
    label_4->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    horizontalLayout->addWidget(label_4);
    // The hint in label_4 is already in the row, so the spacer ends up between it and the button.
    addAcceptButton(dialog, horizontalLayout, horizontalSpacer, pushButtonAccept);
    verticalLayout->addLayout(horizontalLayout);
}

// Needs no grid: the direction, its combo box and the width option fit in one row beneath the
// sheet filter.
void Ui_InsertHeadDialog::setupUi(QDialog *dialog)
{
    setUpDialog(dialog, "InsertHeadDialog", 480, 320, true);
    verticalLayout = outerLayout(dialog);
    label_2 = namedWidget<QLabel>(dialog, "label_2", QStringLiteral("在每个文件的哪些工作表添加表头？"));
    verticalLayout->addWidget(label_2);
    widget = sheetFilterWidget(dialog);
    verticalLayout->addWidget(widget);

    horizontalLayout_2 = namedLayout<QHBoxLayout>("horizontalLayout_2", 6);
    label = namedWidget<QLabel>(dialog, "label", QStringLiteral("插入方向："));
    horizontalLayout_2->addWidget(label);
    comboBox = namedWidget<QComboBox>(dialog, "comboBox");
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(comboBox);
    checkBoxWidth = namedWidget<QCheckBox>(dialog, "checkBoxWidth", QStringLiteral("同步表头列宽"));
    horizontalLayout_2->addWidget(checkBoxWidth);
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout = namedLayout<QHBoxLayout>("horizontalLayout", 6);
    addAcceptButton(dialog, horizontalLayout, horizontalSpacer, pushButtonAccept);
    verticalLayout->addLayout(horizontalLayout);
}

void Ui_RemoveEmptyDialog::setupUi(QDialog *dialog)
{
    // The dialog keeps its default font here; the two headings get their 11 pt from the style
    // sheet below.
    setUpDialog(dialog, "RemoveEmptyDialog", 550, 300, false);
    const QString blue = QStringLiteral("color: rgb(0, 0, 255);\nfont: 11pt \"Microsoft YaHei UI\";");
    // Does not use outerLayout(), so margins and spacing stay at the style's defaults. It holds
    // two rows: horizontalLayout_2 with the sheet filter on the left and the options on the right,
    // then the accept row.
    verticalLayout_4 = new QVBoxLayout(dialog);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    horizontalLayout_2 = namedLayout<QHBoxLayout>("horizontalLayout_2", 15);

    // A spacing of -1 makes namedLayout() skip setSpacing, so the style decides the gap between
    // heading and content.
    verticalLayout_2 = namedLayout<QVBoxLayout>("verticalLayout_2", -1);
    label = namedWidget<QLabel>(dialog, "label", QStringLiteral("从每个文件中的哪些工作表删除空行？"));
    label->setStyleSheet(blue);
    verticalLayout_2->addWidget(label);
    widget = sheetFilterWidget(dialog);
    verticalLayout_2->addWidget(widget);
    horizontalLayout_2->addLayout(verticalLayout_2);

    verticalLayout_3 = namedLayout<QVBoxLayout>("verticalLayout_3", -1);
    label_2 = namedWidget<QLabel>(dialog, "label_2", QStringLiteral("删除选项"));
    label_2->setStyleSheet(blue);
    verticalLayout_3->addWidget(label_2);
    groupBox = namedWidget<QGroupBox>(dialog, "groupBox");
    // Expanding in height, so the box fills its column beside the sheet filter.
    groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // This layout belongs to the group box and not to the dialog. The check boxes have the group
    // box as parent too, so disabling or hiding it acts on all four at once.
    verticalLayout = new QVBoxLayout(groupBox);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // The four options are independent check boxes and start unchecked. Two cover the bottom and
    // right edges, the other two the blank lines before or between data.
    checkBoxBottomRow = namedWidget<QCheckBox>(groupBox, "checkBoxBottomRow", QStringLiteral("删除底部空白行"));
    verticalLayout->addWidget(checkBoxBottomRow);
    checkBoxRightCol = namedWidget<QCheckBox>(groupBox, "checkBoxRightCol", QStringLiteral("删除右侧空白列"));
    verticalLayout->addWidget(checkBoxRightCol);
    checkBoxMiddleRow =
        namedWidget<QCheckBox>(groupBox, "checkBoxMiddleRow", QStringLiteral("删除前面及中间空白行"));
    verticalLayout->addWidget(checkBoxMiddleRow);
    checkBoxMiddleCol =
        namedWidget<QCheckBox>(groupBox, "checkBoxMiddleCol", QStringLiteral("删除左边及中间空白列"));
    verticalLayout->addWidget(checkBoxMiddleCol);
    verticalLayout_3->addWidget(groupBox);
    horizontalLayout_2->addLayout(verticalLayout_3);
    verticalLayout_4->addLayout(horizontalLayout_2);

    horizontalLayout = namedLayout<QHBoxLayout>("horizontalLayout", 6);
    addAcceptButton(dialog, horizontalLayout, horizontalSpacer, pushButtonAccept);
    verticalLayout_4->addLayout(horizontalLayout);
}

void Ui_ReplaceCellDialog::setupUi(QDialog *dialog)
{
    setUpDialog(dialog, "ReplaceCellDialog", 720, 320, true);
    verticalLayout = outerLayout(dialog);

    // Two by two: captions in row 0, the sheet filter and the cell range widget below them in row
    // 1.
    gridLayout = namedLayout<QGridLayout>("gridLayout", 8);
    label_2 = namedWidget<QLabel>(dialog, "label_2", QStringLiteral("批量处理每个文件中的哪些工作表？"));
    label_2->setStyleSheet(QString());
    gridLayout->addWidget(label_2, 0, 0);
    // The caption and the range field share the one grid cell at row 0, column 1, above widget_2.
    horizontalLayout_2 = namedLayout<QHBoxLayout>("horizontalLayout_2", 8);
    label = namedWidget<QLabel>(dialog, "label", QStringLiteral("限制单元格范围："));
    label->setStyleSheet(QString());
    horizontalLayout_2->addWidget(label);
    lineEditRange = namedWidget<QLineEdit>(dialog, "lineEditRange");
    horizontalLayout_2->addWidget(lineEditRange);
    gridLayout->addLayout(horizontalLayout_2, 0, 1);
    widget = sheetFilterWidget(dialog);
    gridLayout->addWidget(widget, 1, 0);
    widget_2 = namedWidget<CellRangeWidget>(dialog, "widget_2");
    // The same policy as the sheet filter gets, so both columns grow when the dialog is widened.
    widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout->addWidget(widget_2, 1, 1);
    verticalLayout->addLayout(gridLayout);

    horizontalLayout = namedLayout<QHBoxLayout>("horizontalLayout", 8);
    addAcceptButton(dialog, horizontalLayout, horizontalSpacer, pushButtonAccept);
    verticalLayout->addLayout(horizontalLayout);
}
