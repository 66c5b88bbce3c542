/*
 * Lays out four check boxes and a text field in one framed row and converts between them and a
 * DiffInfo. The controls are the only store: setDiffInfo() writes into them and getDiffInfo()
 * builds a new value from them. No signal announces a change, so the owner must ask when it needs
 * the options.
 */
#include "widgets/DiffTextWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

DiffTextWidget::DiffTextWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("文本比较设置"));
    setMinimumWidth(560);
    // As high as its row of options needs at the font in use, never squeezed below it by the dialog.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Registering the type lets a DiffInfo travel through queued signal connections.
    qRegisterMetaType<DiffInfo>("DiffInfo");

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *groupBox = new QGroupBox(this);
    outer->addWidget(groupBox);
    auto *row = new QHBoxLayout(groupBox);
    row->setSpacing(5);
    row->setContentsMargins(5, 5, 5, 5);

    // Each call appends to the row, so the order of the calls is the order on screen.
    const auto addCheckBox = [&](const QString &text, const QString &toolTip) {
        auto *box = new QCheckBox(text, groupBox);
        box->setToolTip(toolTip);
        row->addWidget(box);
        return box;
    };
    checkBoxCase = addCheckBox(QStringLiteral("忽略大小写"), QStringLiteral("文本比较时，不区分大小写"));
    checkBoxSpace = addCheckBox(QStringLiteral("忽略空格"), QStringLiteral("文本比较时，忽略所有空格、缩进符"));
    checkBoxLine = addCheckBox(QStringLiteral("忽略换行符"), QStringLiteral("文本比较时，忽略换行符"));
    checkBoxSymbols = addCheckBox(QStringLiteral("中英文符号"),
                                  QStringLiteral("文本比较时，常见中英文符号视为相等\n大括号、中括号、括号\n"
                                                 "逗号、句号、分号\n问号、感叹号、双引号"));
    labelExclude = new QLabel(QStringLiteral("排除字符:"), groupBox);
    row->addWidget(labelExclude);
    lineEditExclude = new QLineEdit(groupBox);
    lineEditExclude->setToolTip(
        QStringLiteral("举例：左侧单元格手机号中间多了“-”，可设置文本比较时先删除这个字符"));
    row->addWidget(lineEditExclude);
}

void DiffTextWidget::setDiffInfo(const DiffInfo &info)
{
    checkBoxCase->setChecked(info.ignoreCase);
    checkBoxSpace->setChecked(info.ignoreSpace);
    checkBoxLine->setChecked(info.ignoreLine);
    checkBoxSymbols->setChecked(info.ignoreSymbols);
    lineEditExclude->setText(info.excludeChars);
}

DiffInfo DiffTextWidget::getDiffInfo() const
{
    DiffInfo info;
    // toText has no control here, so a false given to setDiffInfo() comes back as true; a caller
    // with its own switch must set the field afterwards.
    info.toText = true;
    info.ignoreCase = checkBoxCase->isChecked();
    info.ignoreSpace = checkBoxSpace->isChecked();
    info.ignoreLine = checkBoxLine->isChecked();
    info.ignoreSymbols = checkBoxSymbols->isChecked();
    // Taken untrimmed: a single space typed here is a text to exclude.
    info.excludeChars = lineEditExclude->text();
    return info;
}

void DiffTextWidget::setOptionsEnabled(const bool &enabled)
{
    // Disabling leaves the values alone, so getDiffInfo() still reports a ticked box that is
    // greyed out.
    checkBoxCase->setEnabled(enabled);
    checkBoxSpace->setEnabled(enabled);
    checkBoxLine->setEnabled(enabled);
    checkBoxSymbols->setEnabled(enabled);
    lineEditExclude->setEnabled(enabled);
}
