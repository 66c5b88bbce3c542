/*
 * Lets the user edit a copy of the totals settings and hands it back once it passes the checks.
 * The constructor builds the controls and fills them from the copy, a click on a type shows that
 * type's controls, and accepting reads the controls back, checks them and emits the result. The
 * columns to total live in a table of cell widgets, not items: a line edit in column 0, a combo
 * box in column 1 and a remove button in column 2. Adding, removing and reading rows depend on
 * that order.
 */
#include "tools/stats/AppendSumDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/ComboBoxStat.h"
#include "workers/TextFunctions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QIcon swatch(const QString &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(color));
    return QIcon(pixmap);
}

// The column a table entry names: a decimal number as it stands, else letters; -1 for anything else and for
// columns past XFD, the last one a sheet has.
int columnOf(const QString &entry)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    int column = -1;
    if (digits.match(entry).hasMatch()) {
        // A run of digits too long for an int fails here and gives -1.
        bool ok = false;
        const int number = entry.toInt(&ok);
        column = ok ? number : -1;
    } else {
        column = lettersToColumn(entry);
    }
    // Zero passes: "16384" gives 16384, "16385" gives -1 and "0" gives 0, so a caller has to test
    // for less than 1, not only for -1.
    return column <= 16384 ? column : -1;
}

// Reads the selected item's data, not the shown text: text typed into an editable box leaves the
// type as it was.
StatType statOf(const QComboBox *box)
{
    return box->currentData().value<StatType>();
}

// Selects the first item holding the data. Without a match nothing stays selected, instead of an
// earlier choice that would pass for the stored value.
void selectByData(QComboBox *box, const QVariant &data)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i) == data) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

} // namespace

// Pointers to the dialog's controls, null until setupUi has run. The widgets belong to their Qt
// parents; this struct owns none of them.
struct AppendSumDialog::Form
{
    QFrame *frame1 = nullptr;
    QFrame *frame2 = nullptr;
    QRadioButton *radioButtonAppendRow = nullptr;
    QRadioButton *radioButtonAppendCol = nullptr;
    QGroupBox *groupBoxRow = nullptr;
    QSpinBox *spinBoxFirstRow = nullptr;
    QGroupBox *groupBoxCol = nullptr;
    QSpinBox *spinBoxFirstCol = nullptr;
    QGroupBox *groupBoxStat = nullptr;
    ComboBoxStat *comboBox = nullptr;
    QGroupBox *groupBoxCols = nullptr;
    QPushButton *pushButtonAdd = nullptr;
    QTableWidget *tableWidget = nullptr;
    QLabel *labelImage = nullptr;
    QCheckBox *checkBoxFontBold = nullptr;
    QPushButton *pushButtonFontColor = nullptr;
    QComboBox *comboBoxHor = nullptr;
    QComboBox *comboBoxVer = nullptr;
    QPushButton *pushButtonAccept = nullptr;
    QHBoxLayout *panels = nullptr;

    template <typename Widget>
    static Widget *named(QWidget *parent, const char *name)
    {
        auto *widget = new Widget(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    static QSpinBox *spinBox(QWidget *parent, const char *name, const QString &tip)
    {
        auto *box = named<QSpinBox>(parent, name);
        // A stored start outside 1 to 99 is clamped when it is set: 120 would show as 99, and 99
        // is what accepting reads back.
        box->setRange(1, 99);
        box->setAlignment(Qt::AlignCenter);
        box->setToolTip(tip);
        return box;
    }

    // A group without title holding a text, the box and a text, in one row.
    static QGroupBox *spinRow(QWidget *parent, const char *name, const QString &before, QSpinBox *box,
                              const QString &after)
    {
        auto *group = named<QGroupBox>(parent, name);
        auto *row = new QHBoxLayout(group);
        row->addWidget(new QLabel(before, group));
        // The box was created under the frame; as a child of the group it is shown and hidden
        // together with it.
        box->setParent(group);
        row->addWidget(box);
        row->addWidget(new QLabel(after, group));
        row->addStretch();
        return group;
    }

    // Creates and arranges the controls without looking at the settings: choices on the left, the
    // example picture on the right, and the text format with the accept button below. It has to
    // run before any other use of the pointers.
    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("AppendSumDialog"));
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        auto *outer = new QVBoxLayout(dialog);
        panels = new QHBoxLayout;
        outer->addLayout(panels, 1);

        frame1 = named<QFrame>(dialog, "frame1");
        frame1->setFrameShape(QFrame::StyledPanel);
        frame1->setFrameShadow(QFrame::Raised);
        auto *left = new QVBoxLayout(frame1);
        radioButtonAppendRow = named<QRadioButton>(frame1, "radioButtonAppendRow");
        radioButtonAppendRow->setText(QStringLiteral("添加合计行"));
        radioButtonAppendCol = named<QRadioButton>(frame1, "radioButtonAppendCol");
        radioButtonAppendCol->setText(QStringLiteral("添加合计列"));
        auto *types = new QHBoxLayout;
        types->addWidget(radioButtonAppendRow);
        types->addWidget(radioButtonAppendCol);
        left->addLayout(types);
        spinBoxFirstRow = spinBox(frame1, "spinBoxFirstRow", QStringLiteral("从哪一行开始参与计算"));
        groupBoxRow = spinRow(frame1, "groupBoxRow", QStringLiteral("起始行：第"), spinBoxFirstRow, QStringLiteral("行"));
        left->addWidget(groupBoxRow);
        spinBoxFirstCol = spinBox(frame1, "spinBoxFirstCol", QStringLiteral("从哪一列开始参与计算"));
        groupBoxCol = spinRow(frame1, "groupBoxCol", QStringLiteral("起始列：第"), spinBoxFirstCol, QStringLiteral("列"));
        left->addWidget(groupBoxCol);
        groupBoxStat = named<QGroupBox>(frame1, "groupBoxStat");
        auto *statRow = new QHBoxLayout(groupBoxStat);
        statRow->addWidget(new QLabel(QStringLiteral("统计方式："), groupBoxStat));
        comboBox = named<ComboBoxStat>(groupBoxStat, "comboBox");
        comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        statRow->addWidget(comboBox, 1);
        left->addWidget(groupBoxStat);
        groupBoxCols = named<QGroupBox>(frame1, "groupBoxCols");
        auto *cols = new QVBoxLayout(groupBoxCols);
        auto *addRow = new QHBoxLayout;
        addRow->addWidget(new QLabel(QStringLiteral("添加需要进行统计的列"), groupBoxCols));
        addRow->addStretch();
        pushButtonAdd = named<QPushButton>(groupBoxCols, "pushButtonAdd");
        pushButtonAdd->setText(QStringLiteral("添加"));
        addRow->addWidget(pushButtonAdd);
        cols->addLayout(addRow);
        tableWidget = named<QTableWidget>(groupBoxCols, "tableWidget");
        cols->addWidget(tableWidget);
        left->addWidget(groupBoxCols, 1);
        // Takes the spare height while the columns group is hidden, which keeps a total column's
        // few controls at the top. While the group is visible, its stretch factor of 1 wins and
        // the table grows instead.
        left->addStretch();
        panels->addWidget(frame1);

        frame2 = named<QFrame>(dialog, "frame2");
        frame2->setFrameShape(QFrame::StyledPanel);
        frame2->setFrameShadow(QFrame::Raised);
        auto *right = new QVBoxLayout(frame2);
        auto *example = new QLabel(QStringLiteral("示例"), frame2);
        example->setStyleSheet(QStringLiteral("font: 14pt \"黑体\"; color: rgb(0, 170, 255);"));
        right->addWidget(example);
        labelImage = named<QLabel>(frame2, "labelImage");
        labelImage->setMinimumSize(200, 200);
        labelImage->setAlignment(Qt::AlignCenter);
        right->addWidget(labelImage, 1);
        panels->addWidget(frame2, 1);

        auto *bottom = new QHBoxLayout;
        bottom->addStretch();
        checkBoxFontBold = named<QCheckBox>(dialog, "checkBoxFontBold");
        checkBoxFontBold->setText(QStringLiteral("文字加粗"));
        bottom->addWidget(checkBoxFontBold);
        pushButtonFontColor = named<QPushButton>(dialog, "pushButtonFontColor");
        pushButtonFontColor->setText(QStringLiteral("颜色"));
        bottom->addWidget(pushButtonFontColor);
        auto *line = new QFrame(dialog);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        bottom->addWidget(line);
        bottom->addWidget(new QLabel(QStringLiteral("横向"), dialog));
        comboBoxHor = named<QComboBox>(dialog, "comboBoxHor");
        comboBoxHor->setView(new QListView(comboBoxHor));
        bottom->addWidget(comboBoxHor);
        bottom->addWidget(new QLabel(QStringLiteral("纵向"), dialog));
        comboBoxVer = named<QComboBox>(dialog, "comboBoxVer");
        comboBoxVer->setView(new QListView(comboBoxVer));
        bottom->addWidget(comboBoxVer);
        bottom->addStretch();
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept");
        pushButtonAccept->setText(QStringLiteral("提交"));
        bottom->addWidget(pushButtonAccept);
        outer->addLayout(bottom);
    }
};

AppendSumDialog::AppendSumDialog(const AppendSumInfo &appendSumInfo, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_info(appendSumInfo)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    AppendSumInfo::registerMetaTypes();

    // The number is what the settings store and what accepting reads back; the label is only
    // shown. Each pair must stay together, while the order of the pairs is free because selection
    // goes by the number.
    const QList<QPair<QString, int>> horizontal = {
        {QStringLiteral("居中"), -4108}, {QStringLiteral("靠左"), -4131},
        {QStringLiteral("靠右"), -4152}, {QStringLiteral("两端"), -4130}};
    const QList<QPair<QString, int>> vertical = {
        {QStringLiteral("居中"), -4108}, {QStringLiteral("向上"), -4160},
        {QStringLiteral("向下"), -4107}, {QStringLiteral("两端"), -4130}};
    for (const auto &item : horizontal)
        ui->comboBoxHor->addItem(item.first, item.second);
    for (const auto &item : vertical)
        ui->comboBoxVer->addItem(item.first, item.second);
    selectByData(ui->comboBoxHor, m_info.horAlign);
    selectByData(ui->comboBoxVer, m_info.verAlign);

    // The button ids are the values of appendType: 1 for a total row, 2 for a total column.
    // Accepting stores the checked id directly, so the ids can't be renumbered here alone.
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->addButton(ui->radioButtonAppendRow, 1);
    m_typeGroup->addButton(ui->radioButtonAppendCol, 2);
    // An id other than 1 or 2 has no button and gives null.
    if (QAbstractButton *checked = m_typeGroup->button(m_info.appendType))
        checked->setChecked(true);

    ui->spinBoxFirstRow->setValue(m_info.firstRow);
    ui->spinBoxFirstCol->setValue(m_info.firstCol);
    // A typed name stays the custom choice when Enter is pressed: inserted as an item it would carry no type.
    ui->comboBox->setInsertPolicy(QComboBox::NoInsert);
    selectByData(ui->comboBox, QVariant::fromValue(m_info.statType));
    // Has to follow the selection above, which writes the item's own text into the edit field.
    // Setting the edit text leaves the custom item selected, so accepting still reads the custom
    // type.
    if (m_info.appendType == 2 && m_info.statType == StatType::Custom)
        ui->comboBox->setEditText(m_info.funcName);

    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({QStringLiteral("列编号"), QStringLiteral("统计方式"), QStringLiteral("操作")});
    table->setColumnWidth(0, 60);
    table->setColumnWidth(1, 125);
    table->setColumnWidth(2, 60);
    table->verticalHeader()->setVisible(false);
    // The rows are restored for a total column as well, so they are there when the user switches
    // to a total row.
    for (const StatInfo &info : qAsConst(m_info.columnStats))
        slotToAddRows(info);

    resize(720, 425); // the size of a total column's controls
    // Needs the size set just before: the slot changes the height relative to the present one and
    // derives the panel widths from the width.
    slotToChangeAppendType(m_info.appendType);
    // The signal follows clicks, not setChecked, so the slot can check a button without being
    // called again.
    connect(m_typeGroup, &QButtonGroup::idClicked, this,
            &AppendSumDialog::slotToChangeAppendType);

    ui->checkBoxFontBold->setChecked(m_info.bold);
    ui->pushButtonFontColor->setIcon(swatch(m_info.color));
    ui->pushButtonAdd->setIcon(QIcon(QStringLiteral(":/images/button/add.png")));
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    ui->frame1->layout()->setContentsMargins(0, 0, 0, 0);
    ui->frame2->layout()->setContentsMargins(0, 0, 0, 0);

    connect(ui->pushButtonAdd, &QPushButton::clicked, this, &AppendSumDialog::addNextColumn);
    connect(ui->pushButtonFontColor, &QPushButton::clicked, this, &AppendSumDialog::chooseColor);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &AppendSumDialog::slotOnPushButtonAcceptClicked);
}

AppendSumDialog::~AppendSumDialog()
{
    // Frees the struct only; the widgets go with the dialog as its children.
    delete ui;
}

// Shows the controls and the example of one type. The start row stays visible for both, while the
// start column and the single statistic belong to a total column and the table to a total row.
void AppendSumDialog::slotToChangeAppendType(int appeType)
{
    // Any value other than 1 is shown as a total column.
    const bool row = appeType == 1;
    (row ? ui->radioButtonAppendRow : ui->radioButtonAppendCol)->setChecked(true);
    ui->groupBoxCol->setVisible(!row);
    ui->groupBoxStat->setVisible(!row);
    ui->groupBoxCols->setVisible(row);
    ui->labelImage->setPixmap(QPixmap(row ? QStringLiteral(":/images/desc/AppendRows.png")
                                          : QStringLiteral(":/images/desc/AppendColumns.png")));
    // The example of a total row is taller; choosing the shown type again changes nothing.
    if (appeType != m_shownType)
        resize(width(), height() + (row ? 80 : -80));
    // Updated after the height test, which needs the previous type. From a height of 425,
    // switching to a total row gives 505 and switching back gives 425 again, so repeated switching
    // doesn't make the dialog drift.
    m_shownType = appeType;
    // A width of 720 gives 288 for the choices and leaves the rest to the example. The width is
    // fixed until the next type choice, so dragging the dialog wider enlarges only the example.
    ui->frame1->setFixedWidth(width() * 2 / 5);
    ui->frame1->resize(width() * 2 / 5, height());
    ui->frame2->resize(width() * 3 / 5, height());
}

// Appends a row for both the stored columns and the add button. It doesn't look for duplicates,
// since the user can still edit the column; accepting does that.
void AppendSumDialog::slotToAddRows(StatInfo info)
{
    QTableWidget *table = ui->tableWidget;
    const int row = table->rowCount();
    table->insertRow(row);
    auto *edit = new QLineEdit(columnToLetters(info.col));
    edit->setAlignment(Qt::AlignCenter);
    table->setCellWidget(row, 0, edit);

    auto *box = new ComboBoxStat;
    // Cuts whatever is connected to the box's index changes first, so that none of it runs during
    // the removal and selection below.
    disconnect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), nullptr, nullptr);
    // Accepting takes only a column and a type from a row, so a typed function name would be lost.
    // The custom entry therefore goes, and the box is no longer editable.
    box->removeItem(box->findText(QStringLiteral("自定义")));
    box->setEditable(false);
    selectByData(box, QVariant::fromValue(info.type));
    table->setCellWidget(row, 1, box);

    auto *remove = new QPushButton;
    remove->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Captures the button instead of the row number, which goes stale as soon as a row above is
    // removed.
    connect(remove, &QPushButton::clicked, this, [this, remove] { removeRowOf(remove); });
    table->setCellWidget(row, 2, remove);
}

void AppendSumDialog::removeRowOf(QWidget *button)
{
    QTableWidget *table = ui->tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->cellWidget(row, 2) != button)
            continue;
        // The widgets are fetched before the row is removed, because afterwards the same index
        // means the following row. They are deleted later, not at once, since this runs inside the
        // clicked signal of one of them.
        for (int column = 0; column < 3; ++column) {
            if (QWidget *widget = table->cellWidget(row, column))
                widget->deleteLater();
        }
        table->removeRow(row);
        return;
    }
}

void AppendSumDialog::addNextColumn()
{
    // The new column follows the highest one listed, and gaps aren't filled: with "B" and "7" in
    // the table it is 8, and an empty table gives 1. An entry that reads as -1 adds 0 and has no
    // effect.
    int next = 1;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        if (auto *edit = qobject_cast<QLineEdit *>(ui->tableWidget->cellWidget(row, 0)))
            next = qMax(next, columnOf(edit->text().toUpper()) + 1);
    }
    StatInfo info;
    info.col = next;
    info.type = StatType::Sum;
    slotToAddRows(info);
}

void AppendSumDialog::chooseColor()
{
    const QColor chosen = QColorDialog::getColor(QColor(m_info.color), this, QStringLiteral("选择差异单元格字体颜色"));
    // A cancelled colour dialog returns an invalid colour; the old one then stays.
    if (!chosen.isValid())
        return;
    // Stored as "#rrggbb" text, the form swatch turns back into a colour. Unlike the other
    // controls the colour goes into the settings at once, as no widget holds it until accepting.
    m_info.color = chosen.name();
    qDebug() << "合计字体颜色" << m_info.color;
    ui->pushButtonFontColor->setIcon(swatch(m_info.color));
}

// Overwrites the settings before checking them. A refusal returns with the dialog open and nothing
// emitted, and the next press reads all the controls again, so a half-filled copy never leaves the
// dialog.
void AppendSumDialog::slotOnPushButtonAcceptClicked()
{
    // One button is always checked, because the constructor's call of slotToChangeAppendType
    // checks one whatever the stored type.
    m_info.appendType = m_typeGroup->checkedId();
    m_info.firstRow = ui->spinBoxFirstRow->value();
    m_info.firstCol = ui->spinBoxFirstCol->value();
    m_info.statType = statOf(ui->comboBox);
    m_info.funcName = m_info.statType == StatType::Custom ? ui->comboBox->currentText()
                                                          : StatInfo::funcName(m_info.statType);
    // Without this, a second press after a refusal would find the columns of the first press and
    // report them as duplicates.
    m_info.columnStats.clear();
    m_info.bold = ui->checkBoxFontBold->isChecked();
    m_info.horAlign = ui->comboBoxHor->currentData().toInt();
    m_info.verAlign = ui->comboBoxVer->currentData().toInt();

    // The table is read in both modes, also while it is hidden.
    QTableWidget *table = ui->tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        auto *edit = qobject_cast<QLineEdit *>(table->cellWidget(row, 0));
        auto *box = qobject_cast<QComboBox *>(table->cellWidget(row, 1));
        if (!edit || !box) {
            Prompt::critical(this, QStringLiteral("错误"), QStringLiteral("获取表格中的合计列信息失败"));
            return;
        }
        const QString entry = edit->text().toUpper();
        const int column = columnOf(entry);
        // Catches both the -1 of an unreadable entry and a typed 0.
        if (column < 1) {
            Prompt::critical(this, QStringLiteral("错误"), QStringLiteral("获取输入的列编号失败：") + entry);
            return;
        }
        // Column numbers are compared, not the texts, so "C" and "3" count as the same column.
        for (const StatInfo &listed : qAsConst(m_info.columnStats)) {
            if (listed.col == column) {
                Prompt::information(this, QStringLiteral("提示"),
                                    QStringLiteral("每一列每次只能添加一行合计\n如需同时统计求和、计数，请分多次使用本功能"));
                return;
            }
        }
        StatInfo info;
        info.col = column;
        info.type = statOf(box);
        m_info.columnStats.append(info);
    }

    // Only a total row needs listed columns; a total column takes its statistic from the single
    // box.
    if (m_info.appendType == 1 && m_info.columnStats.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请至少设置一个需要统计的列"));
        return;
    }
    if (m_info.appendType == 2) {
        if (m_info.funcName.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请填写函数名"));
            return;
        }
        // Typing over a built-in item doesn't change the selected type. With the sum selected and
        // MEDIAN typed, the type is still the sum, so a text that matches neither its function
        // name nor its shown name is refused instead of being silently ignored.
        const QString shown = ui->comboBox->currentText();
        if (m_info.statType != StatType::Custom && shown != m_info.funcName
            && shown != StatInfo::typeName(m_info.statType)) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("如需自定义统计函数，请先在下拉框选择最后一个项目"));
            return;
        }
    }
    // Directly connected receivers finish before the dialog closes, and it closes whatever they
    // decided.
    emit signalOnDialogAccept(m_info);
    close();
}
