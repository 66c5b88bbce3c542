/*
 * Builds the options dialog in code and edits a private copy of the caller's options. Form creates
 * the widgets and keeps pointers to them; the constructor then loads the copy into the controls
 * and connects them last. Ticking a counting, averaging or merging option writes it to the copy at
 * once and updates the matching part of the example, while the joining options are read only on
 * acceptance. accept() sends the finished copy out by signal, so closing the window without it
 * reports no change.
 */
#include "tools/stats/GroupStatDialog.h"

#include "tools/stats/DialogForm.h"
#include "widgets/TableFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Plain holder of widget pointers, null until setupUi() has run. The widgets belong to the
// dialog's object tree, not to this struct.
struct GroupStatDialog::Form
{
    QRadioButton *radioButton1 = nullptr;
    QRadioButton *radioButton2 = nullptr;
    QCheckBox *checkBoxCountEmpty = nullptr;
    QCheckBox *checkBoxEmpty = nullptr;
    QCheckBox *checkBoxString = nullptr;
    QTableWidget *tableWidget = nullptr;
    QLineEdit *lineEditJoinText = nullptr;
    QCheckBox *checkBoxIsUnique = nullptr;
    QCheckBox *checkBoxSpan = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog)
    {
        using namespace DialogForm;
        dialog->setObjectName(QStringLiteral("GroupStatDialog"));
        dialog->resize(670, 600);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        auto *layout = new QVBoxLayout(dialog);
        layout->setSpacing(6);
        layout->setContentsMargins(9, 9, 9, 9);

        QHBoxLayout *sort = section(dialog, layout, QStringLiteral("排序选项"));
        // Checked means GroupStatInfo::sorted is true; the second button stands for false, so only
        // this one is ever read.
        radioButton1 = named<QRadioButton>(dialog, "radioButton1", QStringLiteral("表格已按分组的列排序，直接分组统计"));
        radioButton2 = named<QRadioButton>(dialog, "radioButton2", QStringLiteral("由Tabulon排序后再分组统计"));
        sort->addWidget(radioButton1);
        sort->addWidget(radioButton2);
        QHBoxLayout *count = section(dialog, layout, QStringLiteral("分组计数选项"));
        checkBoxCountEmpty = named<QCheckBox>(dialog, "checkBoxCountEmpty", QStringLiteral("空白单元格参与计数"));
        count->addWidget(checkBoxCountEmpty);
        QHBoxLayout *numbers = section(dialog, layout, QStringLiteral("数值计算选项（影响分组平均值、方差、标准差）"));
        checkBoxEmpty = named<QCheckBox>(dialog, "checkBoxEmpty", QStringLiteral("将空白单元格视为零参与计算"));
        checkBoxString = named<QCheckBox>(dialog, "checkBoxString", QStringLiteral("将文字单元格视为零参与计算"));
        numbers->addWidget(checkBoxEmpty);
        numbers->addWidget(checkBoxString);
        auto *hint = new QLabel(QStringLiteral("以下示例：以部门分组。注意：在姓名列右键分组计数，程序是对姓名列进行统计"),
                                dialog);
        hint->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
        layout->addWidget(hint);

        tableWidget = named<QTableWidget>(dialog, "tableWidget");
        tableWidget->setColumnCount(5);
        tableWidget->setRowCount(5);
        tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableWidget->setShowGrid(false);
        tableWidget->setStyleSheet(QStringLiteral(
            "QTableWidget::Item { padding: 2px; border: 1px solid #888888; border-width: 0px 1px 1px 0px; }"));
        tableWidget->setFrameShape(QFrame::StyledPanel);
        tableWidget->setFrameShadow(QFrame::Sunken);
        tableWidget->horizontalHeader()->setStretchLastSection(true);
        tableWidget->setHorizontalHeaderLabels({QStringLiteral("部门"), QStringLiteral("姓名"),
                                                QStringLiteral("姓名-分组计数"), QStringLiteral("工资"),
                                                QStringLiteral("工资-分组平均值")});
        tableWidget->setVerticalHeaderLabels({"1", "2", "3", "4", "5"});
        // Four widths for five columns: the last one stretches over the remaining space.
        const int widths[] = {100, 100, 125, 100};
        for (int column = 0; column < 4; ++column)
            tableWidget->setColumnWidth(column, widths[column]);
        // Two groups: rows 0-1 and rows 2-4. The second holds a blank name, a blank wage and a
        // wage that is text, so each counting and averaging option has a cell to act on.
        const QStringList cells[5] = {
            {QStringLiteral("销售部"), QStringLiteral("张三"), "2", "6000", "6500"},
            {QStringLiteral("销售部"), QStringLiteral("李四"), "2", "7000", "6500"},
            {QStringLiteral("行政部"), QStringLiteral("王五"), "2", "5000", "5000"},
            {QStringLiteral("行政部"), QStringLiteral("赵六"), "2", "", ""},
            {QStringLiteral("行政部"), "", "", QStringLiteral("待定"), ""},
        };
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                auto *item = new QTableWidgetItem(cells[row].value(column));
                item->setTextAlignment(Qt::AlignCenter);
                // The table takes ownership of the item. Every cell gets one, even when its text
                // is empty, because the option handlers call item() on rows 2-4 without a null
                // check.
                tableWidget->setItem(row, column, item);
            }
        }
        // The example is read whole: every row shows, at any font.
        keepShowingAllRows(tableWidget);
        layout->addWidget(tableWidget);

        QHBoxLayout *join = section(dialog, layout, QStringLiteral("文本拼接选项（影响分组文本拼接功能）"));
        join->addWidget(new QLabel(QStringLiteral("拼接符号："), dialog));
        lineEditJoinText = named<QLineEdit>(dialog, "lineEditJoinText");
        join->addWidget(lineEditJoinText);
        join->addStretch();
        checkBoxIsUnique = named<QCheckBox>(dialog, "checkBoxIsUnique", QStringLiteral("分组内去重（不区分大小写）"));
        join->addWidget(checkBoxIsUnique);
        join->addStretch();

        auto *bottom = new QHBoxLayout;
        bottom->addStretch();
        checkBoxSpan = named<QCheckBox>(dialog, "checkBoxSpan", QStringLiteral("将分组统计结果合并单元格"));
        bottom->addWidget(checkBoxSpan);
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept", QStringLiteral("提交"));
        pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
        bottom->addWidget(pushButtonAccept);
        layout->addLayout(bottom);
    }
};

GroupStatDialog::GroupStatDialog(const GroupStatInfo &info, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_info(info)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Needed before a queued connection can carry the options as a signal argument.
    GroupStatInfo::registerMetaTypes();
    m_sortGroup = new QButtonGroup(this);
    m_sortGroup->addButton(ui->radioButton1, 1);
    m_sortGroup->addButton(ui->radioButton2, 2);
    setExampleSpans();

    (m_info.sorted ? ui->radioButton1 : ui->radioButton2)->setChecked(true);
    ui->checkBoxCountEmpty->setChecked(m_info.countEmpty);
    ui->checkBoxEmpty->setChecked(m_info.emptyAsZero);
    ui->checkBoxString->setChecked(m_info.textAsZero);
    ui->lineEditJoinText->setText(m_info.joinText);
    ui->checkBoxIsUnique->setChecked(m_info.unique);
    ui->checkBoxSpan->setChecked(m_info.mergeCells);

    // Connected only after the controls are loaded. onZeroOptionsChanged() reads both boxes, so
    // with an earlier connection, ticking the first while loading would store the still unticked
    // second one and lose a saved textAsZero. idClicked comes from user clicks only, not from
    // setChecked().
    connect(m_sortGroup, &QButtonGroup::idClicked, this,
            [this] { m_info.sorted = ui->radioButton1->isChecked(); });
    connect(ui->checkBoxCountEmpty, &QCheckBox::stateChanged, this, &GroupStatDialog::onCountEmptyChanged);
    connect(ui->checkBoxEmpty, &QCheckBox::stateChanged, this, &GroupStatDialog::onZeroOptionsChanged);
    connect(ui->checkBoxString, &QCheckBox::stateChanged, this, &GroupStatDialog::onZeroOptionsChanged);
    connect(ui->checkBoxSpan, &QCheckBox::stateChanged, this, &GroupStatDialog::onSpanChanged);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &GroupStatDialog::accept);
}

GroupStatDialog::~GroupStatDialog()
{
    // Frees just the pointer holder; the widgets go when the base class destroys the dialog's
    // children. Form is complete only in this file, so the delete has to stay here.
    delete ui;
}

// Merges the result columns (count and average) per group: rows 0-1 into one cell and rows 2-4
// into another. A span shows only its top cell's text; the cells below keep their items.
void GroupStatDialog::setExampleSpans()
{
    for (const int column : {2, 4}) {
        ui->tableWidget->setSpan(0, column, 2, 1);
        ui->tableWidget->setSpan(2, column, 3, 1);
    }
}

// Highlights, or clears, rows 2-4 of a source column and the result column to its right: 1 covers
// names and counts, 3 covers wages and averages.
void GroupStatDialog::selectBlock(int firstColumn, bool selected)
{
    ui->tableWidget->setRangeSelected(QTableWidgetSelectionRange(2, firstColumn, 4, firstColumn + 1), selected);
}

void GroupStatDialog::onCountEmptyChanged(int state)
{
    m_info.countEmpty = state == Qt::Checked;
    // The second group has two names and one blank, hence 3 with blanks and 2 without. All three
    // rows are written because each shows its own cell once the spans are cleared.
    for (int row = 2; row < 5; ++row)
        ui->tableWidget->item(row, 2)->setText(m_info.countEmpty ? QStringLiteral("3") : QStringLiteral("2"));
    selectBlock(1, m_info.countEmpty);
}

// Serves both boxes, so it reads the two states afresh instead of relying on the signal's
// argument.
void GroupStatDialog::onZeroOptionsChanged()
{
    m_info.emptyAsZero = ui->checkBoxEmpty->isChecked();
    m_info.textAsZero = ui->checkBoxString->isChecked();
    // The group's only number is 5000. Counting the blank or the text as zero leaves the sum alone
    // but adds one to the divisor: 5000.00 with neither, 2500.00 with one, 1666.67 with both.
    const int n = 1 + (m_info.emptyAsZero ? 1 : 0) + (m_info.textAsZero ? 1 : 0);
    for (int row = 2; row < 5; ++row)
        ui->tableWidget->item(row, 4)->setText(QString::number(5000.0 / n, 'f', 2));
    // Highlighted while at least one option is on, so unticking one of two keeps the mark.
    selectBlock(3, n > 1);
}

void GroupStatDialog::onSpanChanged(int state)
{
    m_info.mergeCells = state == Qt::Checked;
    if (m_info.mergeCells)
        setExampleSpans();
    else
        ui->tableWidget->clearSpans();
}

// The separator and the unique box have no change handler, so their values are collected here. The
// signal goes out before the dialog closes, and directly connected receivers run while it is still
// open.
void GroupStatDialog::accept()
{
    m_info.joinText = ui->lineEditJoinText->text();
    m_info.unique = ui->checkBoxIsUnique->isChecked();
    emit signalOnDialogAccept(m_info);
    QDialog::accept();
}
