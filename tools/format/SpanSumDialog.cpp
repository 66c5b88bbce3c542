/*
 * Lets the user choose sheets, a result column, calculation columns and a statistic, and previews
 * the formula they lead to. The constructor fills the fields from the given record and only then
 * connects the slots. While the user works, a change of the statistic runs checkColumns, which
 * parses both column fields into m_info, and then refreshes the example label. The function name
 * and the sheet choice reach the members only on accept, which checks everything again and emits
 * copies of both records. The label serves both as preview and as error line, so the last message
 * written to it wins.
 */
#include "tools/format/SpanSumDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/ComboBoxStat.h"
#include "widgets/SheetFilterWidget.h"
#include "workers/TextFunctions.h"

#include <xlsxcellrange.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The highest column number accepted: "ALK" is 999 and passes, "ALL" is 1000 and is refused.
constexpr int lastColumn = 999;

// The function name of a statistic of the box; a custom one has the typed text instead.
QString statName(StatType stat)
{
    switch (stat) {
    case StatType::Count:
        return QStringLiteral("Count");
    case StatType::Average:
        return QStringLiteral("Average");
    case StatType::Max:
        return QStringLiteral("Max");
    case StatType::Min:
        return QStringLiteral("Min");
    // Custom would also end up here as "Sum", so callers deal with it before they ask for a name.
    default:
        return QStringLiteral("Sum");
    }
}

// The statistic an item carries; an item without one (typed in by the user) counts as Sum.
StatType statOf(const QVariant &data)
{
    if (data.userType() == qMetaTypeId<StatType>())
        return data.value<StatType>();
    // Items may carry the statistic as a plain number too. An empty QVariant does not convert,
    // leaves `ok` false and so counts as Sum.
    bool ok = false;
    const int number = data.toInt(&ok);
    return ok ? StatType(number) : StatType::Sum;
}

} // namespace

// Holds plain pointers to the widgets and layouts. The dialog owns those through Qt's parent
// relation, so deleting the Form frees none of them.
struct SpanSumDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    SheetFilterWidget *widget = nullptr;
    QGroupBox *groupBox = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineEditSum = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *lineEditCols = nullptr;
    QLabel *label_3 = nullptr;
    ComboBoxStat *comboBox = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *labelFormula = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    template <typename Widget>
    static Widget *named(QWidget *parent, const char *name)
    {
        auto *widget = new Widget(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // Builds the tree from outside in: a grid with the sheet choice on the left and the column and
    // statistic fields on the right, and below it a row with the example label and the button. The
    // window title and some margins set here are replaced by the constructor, so change them
    // there.
    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("SpanSumDialog"));
        dialog->resize(620, 300);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        const QString red = QStringLiteral("color: rgb(255, 0, 0);");

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(9, 9, 9, 9);
        gridLayout_2 = new QGridLayout;
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setSpacing(6);
        label_4 = named<QLabel>(dialog, "label_4");
        label_4->setStyleSheet(red);
        gridLayout_2->addWidget(label_4, 0, 0);
        label_5 = named<QLabel>(dialog, "label_5");
        label_5->setStyleSheet(red);
        gridLayout_2->addWidget(label_5, 0, 1);
        widget = named<SheetFilterWidget>(dialog, "widget");
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        gridLayout_2->addWidget(widget, 1, 0);
        groupBox = named<QGroupBox>(dialog, "groupBox");
        groupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        gridLayout = new QGridLayout(groupBox);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        gridLayout->setContentsMargins(9, 9, 9, 9);
        label = named<QLabel>(groupBox, "label");
        label->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(label, 0, 0);
        lineEditSum = named<QLineEdit>(groupBox, "lineEditSum");
        gridLayout->addWidget(lineEditSum, 0, 1, 1, 2);
        label_2 = named<QLabel>(groupBox, "label_2");
        label_2->setAlignment(Qt::AlignCenter);
        gridLayout->addWidget(label_2, 1, 0);
        lineEditCols = named<QLineEdit>(groupBox, "lineEditCols");
        gridLayout->addWidget(lineEditCols, 1, 1, 1, 2);
        label_3 = named<QLabel>(groupBox, "label_3");
        gridLayout->addWidget(label_3, 2, 0);
        comboBox = named<ComboBoxStat>(groupBox, "comboBox");
        comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        gridLayout->addWidget(comboBox, 2, 2);
        gridLayout_2->addWidget(groupBox, 1, 1);
        verticalLayout->addLayout(gridLayout_2);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        labelFormula = named<QLabel>(dialog, "labelFormula");
        labelFormula->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
        horizontalLayout->addWidget(labelFormula);
        // The expanding spacer takes the free width and keeps the button at the right edge.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept");
        horizontalLayout->addWidget(pushButtonAccept);
        verticalLayout->addLayout(horizontalLayout);

        dialog->setWindowTitle(QStringLiteral("Dialog"));
        label_4->setText(QStringLiteral("在每个文件的哪些工作表添加合计？"));
        label_5->setText(QStringLiteral("统计方式"));
        label->setText(QStringLiteral("合并所在列："));
        label->setToolTip(QStringLiteral("已经设置好合并单元格的列"));
        label_2->setText(QStringLiteral("参与计算列："));
        lineEditCols->setPlaceholderText(QStringLiteral("多个列参与计算，使用逗号分隔表示"));
        label_3->setText(QStringLiteral("统计函数："));
        labelFormula->setText(QStringLiteral("生成公式示例："));
        pushButtonAccept->setText(QStringLiteral("提交"));
    }
};

SpanSumDialog::SpanSumDialog(const SheetFilterInfo &sheetFilter, const SpanSumInfo &spanSumInfo, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_sheetFilter(sheetFilter)
    , m_info(spanSumInfo)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->verticalLayout->setContentsMargins(5, 5, 5, 5);
    ui->gridLayout->setContentsMargins(5, 5, 5, 5);
    SpanSumInfo::registerMetaTypes();

    ui->widget->setSheetFilterInfo(m_sheetFilter);
    // A column of 0 means that none was chosen yet, so the field stays empty.
    if (m_info.sumCol > 0)
        ui->lineEditSum->setText(columnToLetters(m_info.sumCol));
    QStringList letters;
    for (const int column : qAsConst(m_info.calcCols))
        letters.append(columnToLetters(column));
    // Columns 3 and 4 appear as "C,D", the same form that checkColumns reads back.
    if (!letters.isEmpty())
        ui->lineEditCols->setText(letters.join(QLatin1Char(',')));
    for (int i = 0; i < ui->comboBox->count(); ++i) {
        if (statOf(ui->comboBox->itemData(i)) == m_info.stat) {
            ui->comboBox->setCurrentIndex(i);
            break;
        }
    }
    // Must follow setCurrentIndex, which puts the entry's own text into the edit field and would
    // overwrite the custom name.
    if (m_info.stat == StatType::Custom)
        ui->comboBox->setEditText(m_info.funcName);
    showExample(m_info.funcName);

    // Connected after the fields are filled, so that filling them does not run the slots. Picking
    // an entry can change the edit text as well, and then both slots run.
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SpanSumDialog::onStatChanged);
    // lineEdit() is null for a combo box that is not editable, so ComboBoxStat has to be editable
    // by now.
    connect(ui->comboBox->lineEdit(), &QLineEdit::textChanged, this, &SpanSumDialog::onFunctionTextChanged);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &SpanSumDialog::slotOnPushButtonAcceptClicked);
}

SpanSumDialog::~SpanSumDialog()
{
    delete ui;
}

QString SpanSumDialog::exampleFormula(const QString &name) const
{
    // Works on a copy, so that previewing a name leaves the record's funcName alone until the user
    // accepts.
    SpanSumInfo example = m_info;
    example.funcName = name;
    return example.formula(1, 9);
}

void SpanSumDialog::showExample(const QString &name)
{
    ui->labelFormula->setText(QStringLiteral("生成公式示例：") + exampleFormula(name));
}

void SpanSumDialog::onStatChanged(int index)
{
    const StatType stat = statOf(ui->comboBox->itemData(index));
    // A custom statistic has no fixed name to preview; the example follows from
    // onFunctionTextChanged once text is typed.
    if (stat == StatType::Custom) {
        ui->labelFormula->setText(QStringLiteral("请填写函数名"));
        return;
    }
    // When the columns are not usable, checkColumns has already put its message into the label,
    // and an example would cover it.
    if (checkColumns())
        showExample(statName(stat));
}

void SpanSumDialog::onFunctionTextChanged(const QString &text)
{
    if (checkColumns())
        showExample(text);
}

bool SpanSumDialog::checkColumns()
{
    const auto fail = [this](const QString &message) {
        ui->labelFormula->setText(message);
        return false;
    };
    // Both fields are folded to upper case without blanks, and the full-width comma counts as a
    // separator in the calculation columns: "c， d" becomes "C,D".
    QString sumText = ui->lineEditSum->text().toUpper();
    sumText.remove(QLatin1Char(' '));
    QString colsText = ui->lineEditCols->text().toUpper();
    colsText.remove(QLatin1Char(' '));
    colsText.replace(QStringLiteral("，"), QStringLiteral(","));
    if (sumText.isEmpty() || colsText.isEmpty())
        return false;
    if (sumText.contains(QLatin1Char(',')))
        return fail(QStringLiteral("一次只能填写一个合计列"));

    // The result column goes first, so one loop checks all the columns and takeFirst() below can
    // split it off again.
    const QStringList parts = QStringList{sumText} + colsText.split(QLatin1Char(','));
    QList<int> columns;
    for (const QString &part : parts) {
        // This compares text, not column numbers. It refuses the empty part in "C,,D" and parts
        // that start with a digit, but "AAAA" sorts before "ZZZ" and gets through, so the numeric
        // limit below is still needed.
        if (part < QLatin1String("A") || part > QLatin1String("ZZZ"))
            return fail(QStringLiteral("输入超出范围：") + part);
        const int column = lettersToColumn(part);
        if (column < 1)
            return fail(QStringLiteral("输入有误：") + part);
        if (column > lastColumn)
            return fail(QStringLiteral("输入超出范围：") + part);
        columns.append(column);
    }
    if (columns.size() < 2)
        return fail(QStringLiteral("列输入有误"));
    // The record changes only once every part has been read; the failures above leave the old
    // columns in place.
    m_info.sumCol = columns.takeFirst();
    m_info.calcCols = columns;
    // The formula sits in the result column within the very rows it covers, so including that
    // column would make it refer to itself.
    if (m_info.calcCols.contains(m_info.sumCol))
        return fail(QStringLiteral("参与计算的列不能包含合计列"));
    return true;
}

void SpanSumDialog::slotOnPushButtonAcceptClicked()
{
    if (!ui->widget->checkInput()) {
        Prompt::information(this, QStringLiteral("提示"), ui->widget->message);
        return;
    }
    m_sheetFilter = ui->widget->sheetFilter;
    // The column fields are not connected to any slot, so m_info may still hold older columns.
    // Reading them again here makes the emitted record match what is typed.
    if (!checkColumns())
        return;
    m_info.stat = statOf(ui->comboBox->currentData());
    // The typed text counts only under the Custom entry; under any other the name comes from
    // statName, whatever the edit field shows.
    m_info.funcName = m_info.stat == StatType::Custom ? ui->comboBox->currentText() : statName(m_info.stat);
    if (m_info.stat == StatType::Custom && m_info.funcName.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请填写函数名"));
        return;
    }
    // Emitted before close(), so a directly connected receiver finishes its work while this window
    // is still open.
    emit signalOnDialogAccept(m_sheetFilter, m_info);
    close();
}
