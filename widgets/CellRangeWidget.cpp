/*
 * Builds a small grid of sample range texts and their meanings entirely in the constructor. No
 * pointer is kept, because Qt's parent-child ownership deletes the widgets and layouts together
 * with this one.
 */
#include "widgets/CellRangeWidget.h"

#include <xlsxcellrange.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

CellRangeWidget::CellRangeWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("单元格范围示例"));
    // As wide as its examples ask, in whatever font they are drawn: the layout's minimum, not a fixed width.
    setMinimumHeight(100);
    // Queued connections look a type up by its name, so this string must match the spelling used
    // in signal signatures.
    qRegisterMetaType<QList<Xlsx::CellRange>>("QList<Xlsx::CellRange>");

    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *groupBox = new QGroupBox(this);
    outer->addWidget(groupBox);
    auto *grid = new QGridLayout(groupBox);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);

    struct Example {
        QString form;
        QString meaning;
    };
    // Each entry fills one grid row with two examples; the loop below follows the list's size.
    const QList<QPair<Example, Example>> rows = {
        {{QStringLiteral("A:A"), QStringLiteral("代表A列")}, {QStringLiteral("A:B"), QStringLiteral("代表A至B列")}},
        {{QStringLiteral("1:5"), QStringLiteral("代表1至5行")},
         {QStringLiteral("A1:B10"), QStringLiteral("代表A1至B10单元格")}},
        {{QStringLiteral("A5"), QStringLiteral("代表A5单元格")}, {QStringLiteral("A:B;E:F"), QStringLiteral("代表多个范围")}},
    };
    // An example takes two neighbouring columns: starting at 0 it fills 0 and 1, starting at 3 it
    // fills 3 and 4, which leaves column 2 for the gap.
    const auto addExample = [&](const Example &example, int row, int column) {
        auto *form = new QLineEdit(example.form, groupBox);
        form->setReadOnly(true);
        form->setAlignment(Qt::AlignCenter);
        form->setFixedWidth(80);
        auto *meaning = new QLabel(example.meaning, groupBox);
        meaning->setStyleSheet(QStringLiteral("* { background:transparent; color: gray; border: none; }"));
        meaning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(form, row, column);
        grid->addWidget(meaning, row, column + 1);
    };
    for (int row = 0; row < rows.size(); ++row) {
        addExample(rows.at(row).first, row, 0);
        auto *gap = new QHBoxLayout;
        gap->addWidget(new QLabel(QStringLiteral("  "), groupBox));
        // An Expanding spacer may shrink to nothing, so the two-space label before it keeps the
        // halves apart at minimum width.
        gap->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addLayout(gap, row, 2);
        addExample(rows.at(row).second, row, 3);
    }
}
