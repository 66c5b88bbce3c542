/*
 * Collects the layout of a pivot from lists the user fills by drag and drop, and emits it as one
 * PivotTableInfo. The constructor has Form build the widgets, then puts the titles into the unused
 * list and the statistics into the combo box. From then on the widgets themselves hold the state:
 * nothing is copied out while the user drags, and the accept slot reads lists, combo box and check
 * boxes in one go. A change of statistic resets the two total boxes on the way.
 */
#include "tools/stats/PivotTableDialog.h"

#include "dialogs/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads the items from top to bottom, so the order the user dragged them into becomes the order of
// the titles. The titles leave as texts and not as indexes, so two equal titles could not be told
// apart afterwards.
QStringList textsOf(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

} // namespace

// Holds plain pointers to widgets and layouts that Qt's parent chain under the dialog owns.
// Deleting a Form therefore frees the struct alone.
struct PivotTableDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QListWidget *listWidgetAll = nullptr;
    QListWidget *listWidgetCol = nullptr;
    QListWidget *listWidgetRow = nullptr;
    QListWidget *listWidgetVal = nullptr;
    QComboBox *comboBox = nullptr;
    QCheckBox *checkBoxRowSummary = nullptr;
    QCheckBox *checkBoxColSummary = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    template <typename Widget>
    static Widget *named(QWidget *parent, const char *name)
    {
        auto *widget = new Widget(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // All four lists get the same drag and drop setup. Move is the default action, so a dropped
    // title leaves the list it came from instead of appearing in both.
    static QListWidget *list(QWidget *parent, const char *name)
    {
        auto *widget = named<QListWidget>(parent, name);
        widget->setAcceptDrops(true);
        widget->setDragEnabled(true);
        widget->setDragDropMode(QAbstractItemView::DragDrop);
        widget->setDefaultDropAction(Qt::MoveAction);
        widget->setSpacing(5);
        return widget;
    }

    static QLabel *label(QWidget *parent, const char *name, const QString &text)
    {
        auto *widget = named<QLabel>(parent, name);
        widget->setText(text);
        return widget;
    }

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("PivotTableDialog"));
        dialog->resize(640, 480);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->addWidget(label(dialog, "label_4", QStringLiteral("未使用（拖拽标题项到对应位置）")), 0, 0);
        gridLayout->addWidget(label(dialog, "label_2", QStringLiteral("列")), 0, 1);
        listWidgetAll = list(dialog, "listWidgetAll");
        gridLayout->addWidget(listWidgetAll, 1, 0);
        listWidgetCol = list(dialog, "listWidgetCol");
        gridLayout->addWidget(listWidgetCol, 1, 1);
        gridLayout->addWidget(label(dialog, "label", QStringLiteral("行")), 2, 0);
        // The heading of the value list and the statistic's combo box share one grid cell through
        // this nested row, which keeps the grid at two columns.
        auto *valueRow = new QHBoxLayout;
        valueRow->setObjectName(QStringLiteral("horizontalLayout_2"));
        valueRow->addWidget(label(dialog, "label_3", QStringLiteral("值")));
        valueRow->addStretch();
        valueRow->addWidget(label(dialog, "label_5", QStringLiteral("统计方式")));
        comboBox = named<QComboBox>(dialog, "comboBox");
        valueRow->addWidget(comboBox);
        gridLayout->addLayout(valueRow, 2, 1);
        listWidgetRow = list(dialog, "listWidgetRow");
        gridLayout->addWidget(listWidgetRow, 3, 0);
        listWidgetVal = list(dialog, "listWidgetVal");
        gridLayout->addWidget(listWidgetVal, 3, 1);
        verticalLayout->addLayout(gridLayout);

        auto *bottom = new QHBoxLayout;
        bottom->setObjectName(QStringLiteral("horizontalLayout"));
        bottom->addStretch();
        checkBoxRowSummary = named<QCheckBox>(dialog, "checkBoxRowSummary");
        checkBoxRowSummary->setText(QStringLiteral("行合计"));
        checkBoxRowSummary->setChecked(true);
        bottom->addWidget(checkBoxRowSummary);
        checkBoxColSummary = named<QCheckBox>(dialog, "checkBoxColSummary");
        checkBoxColSummary->setText(QStringLiteral("列合计"));
        checkBoxColSummary->setChecked(true);
        bottom->addWidget(checkBoxColSummary);
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept");
        pushButtonAccept->setText(QStringLiteral("提交"));
        bottom->addWidget(pushButtonAccept);
        verticalLayout->addLayout(bottom);
    }
};

PivotTableDialog::PivotTableDialog(const QStringList &titles, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_titles(titles)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The signal's argument type has to be known to Qt's meta-type system before a queued
    // connection can carry it.
    PivotTableInfo::registerMetaTypes();
    ui->listWidgetAll->addItems(m_titles);

    ui->comboBox->setEditable(false);
    ui->comboBox->setView(new QListView(ui->comboBox));
    const QList<QPair<QString, StatType>> items = {
        {QStringLiteral("求和"), StatType::Sum},       {QStringLiteral("计数"), StatType::Count},
        {QStringLiteral("平均值"), StatType::Average}, {QStringLiteral("最大值"), StatType::Max},
        {QStringLiteral("最小值"), StatType::Min}};
    // The statistic travels as an int in the item's data, and the accept slot casts it back; the
    // shown text serves onStatChanged.
    for (const auto &item : items)
        ui->comboBox->addItem(item.first, static_cast<int>(item.second));

    // Connected only after the items are in, since adding the first one already changes the
    // current index. That first item is the sum, for which setupUi has left both total boxes
    // ticked and visible, so no initial call is needed.
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onStatChanged(ui->comboBox->itemText(index)); });
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &PivotTableDialog::slotOnPushButtonAcceptClicked);

    ui->gridLayout->setHorizontalSpacing(6);
    ui->gridLayout->setVerticalSpacing(6);
    ui->verticalLayout->setSpacing(6);
    ui->verticalLayout->setContentsMargins(9, 9, 9, 9);
}

// The widgets are children of the dialog and go with it; only the struct needs deleting here.
PivotTableDialog::~PivotTableDialog()
{
    delete ui;
}

void PivotTableDialog::onStatChanged(const QString &text)
{
    // Totals are sums: they are offered for sums and counts only.
    const bool totals = text == QStringLiteral("求和") || text == QStringLiteral("计数");
    for (QCheckBox *box : {ui->checkBoxRowSummary, ui->checkBoxColSummary}) {
        // Hiding a box is not enough, because the accept slot reads it whether it is visible or
        // not; unticking keeps totals out of an average. Every change sets both boxes anew: if the
        // user unticks one under 求和 and then picks 计数, it is ticked again.
        box->setChecked(totals);
        box->setVisible(totals);
    }
}

void PivotTableDialog::slotOnPushButtonAcceptClicked()
{
    PivotTableInfo info;
    const QList<QPair<QListWidget *, QString>> lists = {
        {ui->listWidgetRow, QStringLiteral("请至少拖入一个标题到“行”")},
        {ui->listWidgetCol, QStringLiteral("请至少拖入一个标题到“列”")},
        {ui->listWidgetVal, QStringLiteral("请至少拖入一个标题到“值”")}};
    // Checks rows, columns and values in this order and stops at the first empty list with its own
    // message. The dialog stays open with the titles where they were dropped, so the user can go
    // on.
    for (const auto &list : lists) {
        if (list.first->count() == 0) {
            Prompt::information(this, QStringLiteral("提示"), list.second);
            return;
        }
    }
    info.rowTitles = textsOf(ui->listWidgetRow);
    info.colTitles = textsOf(ui->listWidgetCol);
    info.valueTitles = textsOf(ui->listWidgetVal);
    info.stat = static_cast<StatType>(ui->comboBox->currentData().toInt());
    info.rowTotal = ui->checkBoxRowSummary->isChecked();
    info.colTotal = ui->checkBoxColSummary->isChecked();
    // Emitted before closing, so a directly connected receiver has run by the time the dialog goes
    // away.
    emit signalOnDialogAccept(info);
    close();
}
