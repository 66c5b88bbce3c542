/*
 * Lets the user set up a lookup between two lists of column titles and hands the result over as
 * one VLookupInfo. Conditions are rows of combo boxes in a table, and the columns to return are
 * checkable cells of a one-row model. Columns are identified by their position in the title lists,
 * carried as item data, so equal titles stay distinct. The reverse flag is kept up to date by its
 * button, while the other settings are read from the widgets on accept, checked, and emitted
 * before the dialog closes.
 */
#include "tools/compare/VLookupDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/DiffTextWidget.h"
#include "widgets/TableFit.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace VLookup;

namespace {

// Giving the combo a QListView of its own lets style sheets shape the popup's entries, which the
// default popup view largely ignores.
QComboBox *listCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setView(new QListView(combo));
    return combo;
}

} // namespace

VLookupDialog::VLookupDialog(QStringList titles1, QStringList titles2, QWidget *parent)
    : QDialog(parent), m_titles1(titles1), m_titles2(titles2)
{
    // Creates every widget used below, so it has to come first.
    setupForm();
    setWindowTitle(QStringLiteral("条件引用设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    registerMetaTypes();

    // Without titles on either side there is nothing to pair. This path leaves before m_refModel
    // is created and the buttons are connected. The rejection is posted to the event loop because
    // the caller has not entered exec() yet, and a reject() made here would not end it.
    if (m_titles1.isEmpty() || m_titles2.isEmpty()) {
        Prompt::critical(this, QStringLiteral("错误"), QStringLiteral("未获取到标题行"));
        // Closed as soon as it is run: the dialog offers nothing to choose.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }

    tableWidgetFilter->setColumnCount(4);
    tableWidgetFilter->setHorizontalHeaderLabels(
        {QStringLiteral("表1"), QStringLiteral("逻辑"), QStringLiteral("表2"), QStringLiteral("操作")});
    tableWidgetFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidgetFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidgetFilter->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableWidgetFilter->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableWidgetFilter->setColumnWidth(1, 80);
    tableWidgetFilter->setColumnWidth(3, 60);
    // Starts with one condition row, already set to a title both tables share if there is one. The
    // table's columns must be set up before this call.
    slotOnPushButtonAddClicked();

    // One row with a check box per table-2 column: the checked positions become refCols, and the
    // titles serve as the header.
    m_refModel = new GridStore(this);
    m_refModel->setCheckable(true);
    m_refModel->setColumnCount(m_titles2.size());
    m_refModel->setHeadList(m_titles2);
    m_refModel->setRowCount(1);
    tableViewRef->setModel(m_refModel);
    keepShowingAllRows(tableViewRef);

    // Walks the enum from its first to its last value, so the values in between must stay
    // contiguous. Each value is stored as item data, and the choice is read back from there rather
    // than from the text.
    for (int type = FirstMarkRed; type <= SkipRow; ++type)
        comboBox->addItem(refTypeText(RefType(type)), type);
    comboBox->setCurrentIndex(0);
    lineEditJoin->setText(QStringLiteral(";"));
    // The handler that shows these two is connected only below, after the first entry was
    // selected, so their starting state is set by hand.
    labelJoin->hide();
    lineEditJoin->hide();

    connect(comboBox, &QComboBox::currentTextChanged, this, [this] {
        const bool join = comboBox->currentData().toInt() == JoinAll;
        labelJoin->setVisible(join);
        lineEditJoin->setVisible(join);
    });
    connect(pushButtonAdd, &QPushButton::clicked, this, &VLookupDialog::slotOnPushButtonAddClicked);
    connect(pushButtonGuest, &QPushButton::clicked, this, &VLookupDialog::slotOnPushButtonGuestClicked);
    connect(pushButtonAccept, &QPushButton::clicked, this, &VLookupDialog::slotOnPushButtonAcceptClicked);
    connect(pushButtonSelectAll, &QPushButton::clicked, this, &VLookupDialog::slotOnPushButtonSelectAllClicked);
    connect(pushButtonSelectClr, &QPushButton::clicked, this, &VLookupDialog::slotOnPushButtonSelectClrClicked);
    // clicked comes from the user's click alone, so setting the box from code would not bring up
    // this message.
    connect(checkBoxSpeed, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("如果表2的一行只会被表1关联使用一次，可以勾选加速\n否则不能勾选"));
    });
    pushButtonAdd->setIcon(QIcon(QStringLiteral(":/images/button/add.png")));
    pushButtonGuest->setIcon(QIcon(QStringLiteral(":/images/button/guest.png")));
    pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    pushButtonSelectAll->setIcon(QIcon(QStringLiteral(":/images/button/select_all.png")));
    pushButtonSelectClr->setIcon(QIcon(QStringLiteral(":/images/button/clear.png")));
}

void VLookupDialog::setupForm()
{
    resize(682, 427);
    QFont formFont = font();
    formFont.setPointSize(9);
    setFont(formFont);

    auto *column = new QVBoxLayout(this);
    // Lays out one line of widgets. The stretch goes before the widget at stretchAt and pushes the
    // rest to the right; an index at or past the end puts it after the last widget. In the first
    // row, index 1 leaves the label on the left and both buttons on the right, while the lone
    // label_4 with index 1 gets the stretch behind it. A negative spacing keeps the layout's
    // default.
    const auto row = [column](const QList<QWidget *> &widgets, int stretchAt, int spacing) {
        auto *line = new QHBoxLayout;
        if (spacing >= 0)
            line->setSpacing(spacing);
        for (int i = 0; i < widgets.size(); ++i) {
            if (i == stretchAt)
                line->addStretch();
            line->addWidget(widgets.at(i));
        }
        if (stretchAt >= widgets.size())
            line->addStretch();
        column->addLayout(line);
    };

    label_2 = new QLabel(QStringLiteral("关联条件"), this);
    pushButtonAdd = new QPushButton(QStringLiteral("新增"), this);
    pushButtonGuest = new QPushButton(QStringLiteral("反向"), this);
    row({label_2, pushButtonAdd, pushButtonGuest}, 1, 5);

    tableWidgetFilter = new QTableWidget(this);
    column->addWidget(tableWidgetFilter);

    label_4 = new QLabel(QStringLiteral("字符比较选项"), this);
    row({label_4}, 1, -1);

    diffWidget = new DiffTextWidget(this);
    column->addWidget(diffWidget);

    label_3 = new QLabel(QStringLiteral("引用表2的哪些列"), this);
    pushButtonSelectAll = new QPushButton(QStringLiteral("全选"), this);
    pushButtonSelectClr = new QPushButton(QStringLiteral("全清"), this);
    row({label_3, pushButtonSelectAll, pushButtonSelectClr}, 1, 5);

    tableViewRef = new QTableView(this);
    column->addWidget(tableViewRef);

    label = new QLabel(QStringLiteral("表1的一行从表2匹配到多行数据时："), this);
    comboBox = listCombo(this);
    labelJoin = new QLabel(QStringLiteral("拼接符："), this);
    lineEditJoin = new QLineEdit(this);
    checkBoxSpeed = new QCheckBox(QStringLiteral("加速比对"), this);
    pushButtonAccept = new QPushButton(QStringLiteral("确定"), this);
    row({label, comboBox, labelJoin, lineEditJoin, checkBoxSpeed, pushButtonAccept}, 4, -1);

    // Widgets made in code have no object name. Style sheet selectors such as #label_2 and
    // findChild go by these names, so renaming one can break them.
    const QList<QPair<QObject *, const char *>> names = {
        {label_2, "label_2"}, {pushButtonAdd, "pushButtonAdd"}, {pushButtonGuest, "pushButtonGuest"},
        {tableWidgetFilter, "tableWidgetFilter"}, {label_4, "label_4"}, {diffWidget, "diffWidget"},
        {label_3, "label_3"}, {pushButtonSelectAll, "pushButtonSelectAll"},
        {pushButtonSelectClr, "pushButtonSelectClr"}, {tableViewRef, "tableViewRef"}, {label, "label"},
        {comboBox, "comboBox"}, {labelJoin, "labelJoin"}, {lineEditJoin, "lineEditJoin"},
        {checkBoxSpeed, "checkBoxSpeed"}, {pushButtonAccept, "pushButtonAccept"}};
    for (const auto &name : names)
        name.first->setObjectName(QString::fromLatin1(name.second));
}

void VLookupDialog::slotOnPushButtonAddClicked()
{
    const int rowsBefore = tableWidgetFilter->rowCount();
    const int row = rowsBefore;
    tableWidgetFilter->insertRow(row);

    QComboBox *combo1 = listCombo(tableWidgetFilter);
    // The position is stored with each title and is what the accept step reads; the text alone
    // could not tell two columns with the same title apart.
    for (int i = 0; i < m_titles1.size(); ++i)
        combo1->addItem(m_titles1.at(i), i);
    QComboBox *comboLogic = listCombo(tableWidgetFilter);
    for (int type = Equal; type <= EndsWith; ++type)
        comboLogic->addItem(operTypeText(OperType(type)), type);
    QComboBox *combo2 = listCombo(tableWidgetFilter);
    for (int i = 0; i < m_titles2.size(); ++i)
        combo2->addItem(m_titles2.at(i), i);
    auto *remove = new QPushButton(tableWidgetFilter);
    remove->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // The lambda holds the button and not its row number, which would be out of date as soon as a
    // row above is removed.
    connect(remove, &QPushButton::clicked, this, [this, remove] { removeConditionRow(remove); });
    // The row is as high as its boxes need at the font in use, beside the cell's padding and grid line.
    int rowHeight = 30;
    for (QWidget *widget : {static_cast<QWidget *>(combo1), static_cast<QWidget *>(remove)}) {
        // Polishing applies the style and font first; the size hint taken before that could be too
        // small. A hint of 26 gives a row of 34, one of 20 stays at the minimum of 30.
        widget->ensurePolished();
        rowHeight = qMax(rowHeight, widget->sizeHint().height() + 8);
    }
    tableWidgetFilter->setRowHeight(row, rowHeight);

    // The first pair of equal titles that no earlier row pairs already.
    const auto pairedBefore = [this, row](const QString &title) {
        for (int r = 0; r < row; ++r) {
            const auto *left = qobject_cast<QComboBox *>(tableWidgetFilter->cellWidget(r, 0));
            const auto *right = qobject_cast<QComboBox *>(tableWidgetFilter->cellWidget(r, 2));
            if (left && right && left->currentText() == title && right->currentText() == title)
                return true;
        }
        return false;
    };
    // With titles A, B in table 1 and B, A in table 2, the first row is preset to A/A and the
    // second to B/B. A third finds nothing unpaired, leaves shared null, and both boxes stay on
    // their first entry. Empty titles never count as shared.
    QString shared;
    for (const QString &title1 : qAsConst(m_titles1)) {
        if (title1.isEmpty())
            continue;
        for (const QString &title2 : qAsConst(m_titles2)) {
            if (title2 == title1 && (rowsBefore == 0 || !pairedBefore(title1))) {
                shared = title1;
                break;
            }
        }
        if (!shared.isNull())
            break;
    }
    if (!shared.isNull()) {
        // findText returns the first match, so of several columns with this title the leftmost is
        // preset.
        combo1->setCurrentIndex(combo1->findText(shared, Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo2->setCurrentIndex(combo2->findText(shared, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    // The table takes ownership of the widgets placed in its cells.
    tableWidgetFilter->setCellWidget(row, 0, combo1);
    tableWidgetFilter->setCellWidget(row, 1, comboLogic);
    tableWidgetFilter->setCellWidget(row, 2, combo2);
    tableWidgetFilter->setCellWidget(row, 3, remove);
    // The dialog grows by the height of the new row; removeConditionRow takes the same amount
    // back.
    resize(width(), height() + rowHeight);
}

void VLookupDialog::removeConditionRow(QWidget *button)
{
    for (int row = 0; row < tableWidgetFilter->rowCount(); ++row) {
        if (tableWidgetFilter->cellWidget(row, 3) != button)
            continue;
        // This runs inside the button's own clicked signal. The view releases cell widgets with
        // deleteLater, so the button stays valid until control is back in the event loop.
        for (int column = 0; column < 4; ++column)
            tableWidgetFilter->removeCellWidget(row, column);
        // Read before the row goes, since the dialog shrinks by this height afterwards.
        const int rowHeight = tableWidgetFilter->rowHeight(row);
        tableWidgetFilter->removeRow(row);
        resize(width(), height() - rowHeight);
        return;
    }
}

void VLookupDialog::slotOnPushButtonGuestClicked()
{
    m_vLookupInfo.reverse = !m_vLookupInfo.reverse;
    QHeaderView *header = tableWidgetFilter->horizontalHeader();
    // moveSection works on visual positions. From table 1, logic, table 2, the first move gives
    // logic, table 2, table 1, and the second gives table 2, logic, table 1. Pressing again
    // restores the first order. The logical columns do not change, so column 0 still holds the
    // table-1 box wherever it is shown.
    header->moveSection(0, 2);
    header->moveSection(1, 0);
}

// Needs m_refModel; both callers test it because the dialog can exist without one when a title
// list was empty.
void VLookupDialog::setAllReturned(int checkState)
{
    for (int column = 0; column < m_refModel->columnCount(); ++column)
        m_refModel->setData(0, column, checkState, Qt::CheckStateRole);
}

void VLookupDialog::slotOnPushButtonSelectAllClicked()
{
    if (m_refModel)
        setAllReturned(Qt::Checked);
}

void VLookupDialog::slotOnPushButtonSelectClrClicked()
{
    if (m_refModel)
        setAllReturned(Qt::Unchecked);
}

void VLookupDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // 196 pixels are held back, more than the 80 and 60 given to the other two columns, and the
    // two title columns share the rest: a width of 682 gives each (682 - 196) / 2 = 243. Qt
    // delivers no resize event before the dialog is shown, so the table exists by then.
    const int width = (event->size().width() - 196) / 2;
    tableWidgetFilter->setColumnWidth(0, width);
    tableWidgetFilter->setColumnWidth(2, width);
}

void VLookupDialog::slotOnPushButtonAcceptClicked()
{
    // Choices are gathered in local lists and copied into m_vLookupInfo only after all checks have
    // passed, so a refused accept leaves the earlier settings alone and the dialog open.
    QList<FilterInfo> filters;
    QList<QPair<int, int>> pairs; // (table-1 column, table-2 column) of the rows above
    for (int row = 0; row < tableWidgetFilter->rowCount(); ++row) {
        const auto *combo1 = qobject_cast<QComboBox *>(tableWidgetFilter->cellWidget(row, 0));
        const auto *comboLogic = qobject_cast<QComboBox *>(tableWidgetFilter->cellWidget(row, 1));
        const auto *combo2 = qobject_cast<QComboBox *>(tableWidgetFilter->cellWidget(row, 2));
        if (!combo1 || !comboLogic || !combo2)
            continue;
        const int t1 = combo1->currentData().toInt();
        const auto logic = OperType(comboLogic->currentData().toInt());
        const int t2 = combo2->currentData().toInt();
        // The comparison operator does not count: the same two columns joined once by equality and
        // once by containment are refused as well. The pairs keep table 1 first even when
        // reversed, which also keeps the message right.
        if (pairs.contains(qMakePair(t1, t2))) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("引用条件设置错误：\n表1：%1 与 表2：%2 重复")
                                    .arg(m_titles1.value(t1), m_titles2.value(t2)));
            return;
        }
        pairs.append(qMakePair(t1, t2));
        FilterInfo filter;
        // Under reverse the two columns change places: table-1 column 2 and table-2 column 5 are
        // stored as col1 = 5 and col2 = 2. Code that reads a filter must look at the reverse flag
        // to know which table col1 belongs to.
        filter.col1 = m_vLookupInfo.reverse ? t2 : t1;
        filter.logic = logic;
        filter.col2 = m_vLookupInfo.reverse ? t1 : t2;
        filters.append(filter);
    }
    if (filters.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("至少需要设置一个引用条件"));
        return;
    }
    const DiffInfo diff = diffWidget->getDiffInfo();
    QList<int> refCols;
    // Collected from left to right, so refCols is ascending and free of duplicates: checking
    // positions 3 and 1 gives 1, 3.
    for (int column = 0; m_refModel && column < m_refModel->columnCount(); ++column) {
        if (m_refModel->data(0, column, Qt::CheckStateRole).toInt() == Qt::Checked)
            refCols.append(column);
    }
    if (refCols.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("至少需要设置一个引用返回列"));
        return;
    }
    // reverse is not assigned here because slotOnPushButtonGuestClicked already keeps it in
    // m_vLookupInfo. The joiner is stored for every refType, even while its field is hidden.
    m_vLookupInfo.filters = filters;
    m_vLookupInfo.refCols = refCols;
    m_vLookupInfo.refType = RefType(comboBox->currentData().toInt());
    m_vLookupInfo.accelerate = checkBoxSpeed->isChecked();
    m_vLookupInfo.joiner = lineEditJoin->text();
    m_vLookupInfo.ignoreCase = diff.ignoreCase;
    m_vLookupInfo.ignoreSpace = diff.ignoreSpace;
    m_vLookupInfo.ignoreLine = diff.ignoreLine;
    m_vLookupInfo.ignoreSymbols = diff.ignoreSymbols;
    m_vLookupInfo.excludeChars = diff.excludeChars;
    // Emitted before accept(), so a directly connected receiver does its work while the dialog is
    // still open. The dialog closes afterwards whatever the receiver decided.
    emit signalOnDialogAccept(m_vLookupInfo);
    accept();
}
