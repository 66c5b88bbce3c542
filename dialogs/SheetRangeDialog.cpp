/*
 * Shows one sheet's row and column range and, unless opened for details only, lets the user change
 * it. The four spin boxes serve two states: showSheetState loads this sheet's own range and
 * limits, showBatchState loads zeros and wide limits for a change meant for several sheets. On
 * accept, resolveFirst and resolveLast turn the entries into real positions, which are checked for
 * order in both states. The single state then stores and emits the resolved range, while the batch
 * state emits the entries as typed.
 */
#include "dialogs/SheetRangeDialog.h"

#include "dialogs/Prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString sheetHint = QStringLiteral("结束行列填负数代表跳过尾部数量");
// The 0 described here as "no change" is carried out by resolveFirst and resolveLast, so the text
// and those two methods have to stay in step.
const QString batchHint = QStringLiteral("四个值，不需要批量调整的填0\n结束行列填负数代表跳过尾部数量");

} // namespace

struct SheetRangeDialog::Form
{
    QGridLayout *gridLayout = nullptr;
    QLineEdit *lineEditFileName = nullptr;
    QLineEdit *lineEditSheetName = nullptr;
    QLineEdit *lineEditRange = nullptr;
    QSpinBox *spinBoxFirstRow = nullptr;
    QSpinBox *spinBoxLastRow = nullptr;
    QSpinBox *spinBoxFirstCol = nullptr;
    QSpinBox *spinBoxLastCol = nullptr;
    QLabel *stateLabel = nullptr;
    QCheckBox *checkBoxMult = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    static QLabel *label(QDialog *dialog, const char *name, const QString &text)
    {
        auto *label = new QLabel(text, dialog);
        label->setObjectName(QLatin1String(name));
        return label;
    }

    static QLineEdit *readOnlyLine(QDialog *dialog, const char *name)
    {
        auto *edit = new QLineEdit(dialog);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        return edit;
    }

    // A new spin box accepts only 0 to 99, so its range must be set before any larger value. The
    // constructor does this through showSheetState, after setupUi.
    static QSpinBox *spinBox(QDialog *dialog, const char *name)
    {
        auto *box = new QSpinBox(dialog);
        box->setObjectName(QLatin1String(name));
        box->setMinimumWidth(80);
        box->setAlignment(Qt::AlignCenter);
        return box;
    }

    // The returned layout has no parent yet; adding it to the grid hands over its ownership. The
    // spin boxes and the label already belong to the dialog.
    static QHBoxLayout *pair(const char *name, QSpinBox *first, QLabel *to, QSpinBox *last)
    {
        auto *layout = new QHBoxLayout;
        layout->setObjectName(QLatin1String(name));
        layout->addWidget(first);
        layout->addWidget(to);
        layout->addWidget(last);
        return layout;
    }

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("SheetRangeDialog"));
        dialog->resize(517, 250);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);

        gridLayout = new QGridLayout(dialog);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        gridLayout->setContentsMargins(9, 9, 9, 9);

        // Qt's default tab order follows creation order, so creating the boxes in this sequence
        // takes the Tab key from first row to last row, then to first and last column.
        lineEditFileName = readOnlyLine(dialog, "lineEditFileName");
        lineEditSheetName = readOnlyLine(dialog, "lineEditSheetName");
        lineEditRange = readOnlyLine(dialog, "lineEditRange");
        spinBoxFirstRow = spinBox(dialog, "spinBoxFirstRow");
        spinBoxLastRow = spinBox(dialog, "spinBoxLastRow");
        spinBoxFirstCol = spinBox(dialog, "spinBoxFirstCol");
        spinBoxLastCol = spinBox(dialog, "spinBoxLastCol");

        gridLayout->addWidget(label(dialog, "label", QStringLiteral("文  件  名")), 0, 0);
        gridLayout->addWidget(lineEditFileName, 0, 1);
        gridLayout->addWidget(label(dialog, "label_2", QStringLiteral("工  作  表")), 1, 0);
        gridLayout->addWidget(lineEditSheetName, 1, 1);
        gridLayout->addWidget(label(dialog, "label_10", QStringLiteral("行  列  数")), 2, 0);
        gridLayout->addWidget(lineEditRange, 2, 1);
        gridLayout->addWidget(label(dialog, "label_3", QStringLiteral("行  范  围")), 3, 0);
        gridLayout->addLayout(pair("horizontalLayout_2", spinBoxFirstRow, label(dialog, "label_6", QStringLiteral("至")),
                                   spinBoxLastRow),
                              3, 1);
        gridLayout->addWidget(label(dialog, "label_4", QStringLiteral("列  范  围")), 4, 0);
        gridLayout->addLayout(pair("horizontalLayout", spinBoxFirstCol, label(dialog, "label_7", QStringLiteral("至")),
                                   spinBoxLastCol),
                              4, 1);

        auto *bottom = new QHBoxLayout;
        bottom->setObjectName(QStringLiteral("horizontalLayout_4"));
        stateLabel = label(dialog, "stateLabel", QString());
        stateLabel->setStyleSheet(QStringLiteral("QLabel{ background: transparent; color: blue; border: none;}"));
        bottom->addWidget(stateLabel);
        checkBoxMult = new QCheckBox(QStringLiteral("批量设置"), dialog);
        checkBoxMult->setObjectName(QStringLiteral("checkBoxMult"));
        bottom->addWidget(checkBoxMult);
        pushButtonAccept = new QPushButton(QStringLiteral("确定"), dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        bottom->addWidget(pushButtonAccept);
        // Row 5 spans both grid columns, so the hint is not squeezed into the narrow caption
        // column.
        gridLayout->addLayout(bottom, 5, 0, 1, 2);
    }
};

SheetRangeDialog::SheetRangeDialog(const QString &filePath, const SheetInfo &sheetInfo, const bool &detail,
                                   QWidget *parent)
    : QDialog(parent), filePath(filePath), sheetInfo(sheetInfo), detail(detail), ui(new Form)
{
    registerWorkBookTypes();
    ui->setupUi(this);
    setWindowTitle(detail ? QStringLiteral("工作表详情") : QStringLiteral("调整提取范围"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ui->lineEditFileName->setText(filePath);
    ui->lineEditSheetName->setText(sheetInfo.name);
    ui->lineEditRange->setText(
        QStringLiteral("文件总行数：%1, 列数：%2").arg(sheetInfo.rowCount).arg(sheetInfo.colCount));
    showSheetState();

    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &SheetRangeDialog::slotOnPushButtonAcceptClicked);

    // Details mode is for viewing only: the boxes keep their values but refuse edits, and with the
    // batch box hidden the user cannot leave the single-sheet state.
    ui->stateLabel->setVisible(!detail);
    ui->pushButtonAccept->setVisible(!detail);
    ui->checkBoxMult->setVisible(!detail);
    for (QSpinBox *box : {ui->spinBoxFirstRow, ui->spinBoxLastRow, ui->spinBoxFirstCol, ui->spinBoxLastCol})
        box->setReadOnly(detail);

    ui->stateLabel->setText(sheetHint);
    connect(ui->checkBoxMult, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            showBatchState();
        else
            showSheetState();
        // The batch hint has a second line: the dialog grows to show it whole rather than cut it off.
        layout()->activate();
        // expandedTo takes the larger value of each dimension, so the dialog can grow but not
        // shrink here. At 517 by 250 with a size hint of 400 by 270, it becomes 517 by 270.
        // Returning to the shorter hint keeps that height.
        resize(size().expandedTo(sizeHint()));
    });
}

SheetRangeDialog::~SheetRangeDialog()
{
    delete ui;
}

// Runs at construction and again when the batch box is unticked. The values come from sheetInfo,
// which changes only on accept, so numbers typed in the batch state are dropped.
void SheetRangeDialog::showSheetState()
{
    // Ranges first, so the values are never clamped by the ranges of the other state.
    ui->spinBoxFirstRow->setRange(1, sheetInfo.rowCount);
    // The lower limit keeps at least one row. With 100 rows the box goes down to -99, which
    // resolveLast turns into row 1. The column limits below work the same way.
    ui->spinBoxLastRow->setRange(1 - sheetInfo.rowCount, sheetInfo.rowCount);
    ui->spinBoxFirstCol->setRange(1, sheetInfo.colCount);
    ui->spinBoxLastCol->setRange(1 - sheetInfo.colCount, sheetInfo.colCount);
    ui->spinBoxFirstRow->setValue(sheetInfo.firstRow);
    ui->spinBoxLastRow->setValue(sheetInfo.lastRow);
    ui->spinBoxFirstCol->setValue(sheetInfo.firstCol);
    ui->spinBoxLastCol->setValue(sheetInfo.lastCol);
    ui->stateLabel->setText(sheetHint);
}

// Other sheets may be larger than this one, so the limits do not depend on its size. Zero must be
// allowed in all four boxes, since it stands for "leave unchanged" and is the starting value.
void SheetRangeDialog::showBatchState()
{
    ui->spinBoxFirstRow->setRange(0, 9999);
    ui->spinBoxLastRow->setRange(-9999, 9999);
    ui->spinBoxFirstCol->setRange(0, 9999);
    ui->spinBoxLastCol->setRange(-9999, 9999);
    for (QSpinBox *box : {ui->spinBoxFirstRow, ui->spinBoxLastRow, ui->spinBoxFirstCol, ui->spinBoxLastCol})
        box->setValue(0);
    ui->stateLabel->setText(batchHint);
}

// Zero keeps the current position. In the single-sheet state the lower limit of 1 keeps zero out,
// so this case belongs to the batch state.
int SheetRangeDialog::resolveFirst(int entered, int current)
{
    return entered != 0 ? entered : current;
}

// A positive entry is the position itself, a negative one skips that many from the end, and zero
// keeps the current position. With a count of 100 and a current value of 80, 60 gives 60, -3 gives
// 97 and 0 gives 80. A skip larger than the count gives a negative result: 10 with -20 becomes
// -10, which the caller's order check refuses.
int SheetRangeDialog::resolveLast(int entered, int current, int count)
{
    if (entered > 0)
        return entered;
    return entered < 0 ? count + entered : current;
}

// Keeps both the entries and their resolved positions, because the two signals need different
// forms. In the batch state the order check uses this sheet's sizes and current range to stand for
// the others.
void SheetRangeDialog::slotOnPushButtonAcceptClicked()
{
    const int firstRowEntered = ui->spinBoxFirstRow->value();
    const int lastRowEntered = ui->spinBoxLastRow->value();
    const int firstColEntered = ui->spinBoxFirstCol->value();
    const int lastColEntered = ui->spinBoxLastCol->value();
    const int firstRow = resolveFirst(firstRowEntered, sheetInfo.firstRow);
    const int lastRow = resolveLast(lastRowEntered, sheetInfo.lastRow, sheetInfo.rowCount);
    const int firstCol = resolveFirst(firstColEntered, sheetInfo.firstCol);
    const int lastCol = resolveLast(lastColEntered, sheetInfo.lastCol, sheetInfo.colCount);

    // Equal positions pass, so a range of a single row or column is allowed. A refusal returns
    // before sheetInfo is touched and leaves the dialog open.
    if (firstRow > lastRow) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("起始行不能大于终止行"));
        return;
    }
    if (firstCol > lastCol) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("起始列不能大于终止列"));
        return;
    }

    if (!ui->checkBoxMult->isChecked()) {
        // A negative entry is stored as its resolved position, so receivers of this signal get -3
        // on a 100-row sheet as last row 97.
        sheetInfo.firstRow = firstRow;
        sheetInfo.lastRow = lastRow;
        sheetInfo.firstCol = firstCol;
        sheetInfo.lastCol = lastCol;
        emit signalOnDialogAccept(filePath, sheetInfo);
    } else if (firstRowEntered != 0 || lastRowEntered != 0 || firstColEntered != 0 || lastColEntered != 0) {
        // The entries go out unresolved, because -3 means a different last row on each sheet; the
        // receiver has to apply the zero and negative rules itself. When all four are zero there
        // is nothing to change, and the dialog closes without a signal.
        emit signalOnDialogMuliAccept(firstRowEntered, lastRowEntered, firstColEntered, lastColEntered);
    }
    close();
}
