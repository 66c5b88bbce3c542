/*
 * Builds the settings window in which a user picks the rows or columns that an action such as 提取
 * or 删除 works on, and hands the choice over through a signal. The constructor copies the given
 * settings, builds the widgets, fills them and enables the box of the chosen one of five modes.
 * Clicks on the line kind, the mode or the block end then adjust texts and enabled fields. On
 * accept the sheet filter is checked first, then the fields of the chosen mode are read into
 * m_set. A refused field shows a message and leaves the window open; otherwise both settings are
 * emitted and the window closes.
 */
#include "dialogs/RowTeamRangeDialog.h"

#include "dialogs/Prompt.h"
#include "widgets/SheetFilterWidget.h"
#include "workers/TextFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <type_traits>

namespace {

// The largest row and column numbers of an xlsx sheet.
constexpr int maximumRow = 1048576;
// Column XFD.
constexpr int maximumColumn = 16384;

// These two words are both shown on screen and stored in m_set.unit, where comparisons with them
// decide between rows and columns. Changing one changes the meaning of stored settings too.
const QString rowsWord = QStringLiteral("行");
const QString columnsWord = QStringLiteral("列");

// Tells whether an empty position box is accepted. updateUnitTexts uses it for the placeholder and
// readPositions for the check, so hint and behaviour stay in step.
bool wholeSheetWhenEmpty(const QString &action)
{
    return action == QStringLiteral("提取") || action == QStringLiteral("取消隐藏");
}

// Gives the strict flag that readPositions passes to parseRowTeamList, and decides whether its
// error message mentions crossing runs.
bool runsMustNotCross(const QString &action)
{
    return action == QStringLiteral("插入") || action == QStringLiteral("删除");
}

} // namespace

// Plain pointers to the widgets that the dialog's methods read and write. The widgets belong to
// their Qt parents, not to this struct, so deleting a Form destroys none of them. The pointers are
// null until setupUi has run.
struct RowTeamRangeDialog::Form
{
    QLabel *labelTitle = nullptr;
    SheetFilterWidget *sheetWidget = nullptr;
    QGroupBox *groupBoxMain = nullptr;
    QLabel *label = nullptr;
    QRadioButton *radioButtonRow = nullptr;
    QRadioButton *radioButtonCol = nullptr;

    // Mode 1: runs of line numbers typed as text. The digit in a radioButtonPos name is the value
    // stored in posType.
    QRadioButton *radioButtonPos1 = nullptr;
    QGroupBox *groupBoxPos1 = nullptr;
    QLabel *labelList = nullptr;
    QLineEdit *lineEditPos1 = nullptr;
    QPushButton *pushButtonAbout1 = nullptr;

    // Mode 2: a count taken from the bottom for rows, or from the right side for columns.
    QRadioButton *radioButtonPos2 = nullptr;
    QGroupBox *groupBoxPos2 = nullptr;
    QLabel *labelFoot = nullptr;
    QSpinBox *spinBoxFoot = nullptr;
    QLabel *labelRange1 = nullptr;
    QPushButton *pushButtonAbout2 = nullptr;

    // Mode 3: lines whose cell in the crossing lines matches a keyword. lineEditNumFilter holds
    // those crossing lines, so it takes columns when rows are being chosen.
    QRadioButton *radioButtonPos3 = nullptr;
    QGroupBox *groupBoxPos3 = nullptr;
    QLabel *labelFilter = nullptr;
    QLineEdit *lineEditNumFilter = nullptr;
    QLabel *labelFanFilter = nullptr;
    QComboBox *comboBoxFilter = nullptr;
    QLineEdit *lineEditKeyFilter = nullptr;

    // Mode 5: like mode 3, but the crossing cell is tested for its type instead of its text.
    QRadioButton *radioButtonPos5 = nullptr;
    QGroupBox *groupBoxPos5 = nullptr;
    QLabel *labelCellType = nullptr;
    QLineEdit *lineEditCellType = nullptr;
    QLabel *labelFanCellType = nullptr;
    QComboBox *comboBoxCellType = nullptr;

    // Mode 4: a block with a begin condition and one of three ends: a second keyword condition, a
    // total count, or the last line.
    QRadioButton *radioButtonPos4 = nullptr;
    QGroupBox *groupBoxPos4 = nullptr;
    QLabel *labelBegin = nullptr;
    QLabel *labelGaiHang = nullptr;
    QLineEdit *lineEditNum1 = nullptr;
    QLabel *labelFan1 = nullptr;
    QComboBox *comboBoxKey1 = nullptr;
    QLineEdit *lineEditKey1 = nullptr;
    QLabel *labelEnd = nullptr;
    QRadioButton *radioButtonEnd1 = nullptr;
    QLineEdit *lineEditNum2 = nullptr;
    QLabel *labelFan2 = nullptr;
    QComboBox *comboBoxKey2 = nullptr;
    QLineEdit *lineEditKey2 = nullptr;
    QRadioButton *radioButtonEnd2 = nullptr;
    QSpinBox *spinBoxCount = nullptr;
    QLabel *labelRange2 = nullptr;
    QRadioButton *radioButtonEnd3 = nullptr;

    QCheckBox *checkBoxSource = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    // Creates a child widget and names it. The text is used just for buttons and labels: for other
    // types, a group box for example, a passed text is silently dropped, because the branch is
    // chosen at compile time by type.
    template <typename T> static T *make(QWidget *parent, const char *name, const QString &text = QString())
    {
        T *widget = new T(parent);
        widget->setObjectName(QLatin1String(name));
        if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
            widget->setText(text);
        return widget;
    }

    static QLineEdit *centredEdit(QWidget *parent, const char *name)
    {
        auto *edit = make<QLineEdit>(parent, name);
        edit->setAlignment(Qt::AlignCenter);
        return edit;
    }

    // The range also acts on setValue: a stored count of 0 shows as 1, and whatever is read back
    // lies between 1 and 999999.
    static QSpinBox *countBox(QWidget *parent, const char *name)
    {
        auto *spin = make<QSpinBox>(parent, name);
        spin->setRange(1, 999999);
        spin->setAlignment(Qt::AlignCenter);
        return spin;
    }

    // The combo box takes ownership of the list view given to it.
    static QComboBox *choiceBox(QWidget *parent, const char *name)
    {
        auto *combo = make<QComboBox>(parent, name);
        combo->setEditable(false);
        combo->setView(new QListView(combo));
        return combo;
    }

    static QPushButton *helpButton(QWidget *parent, const char *name)
    {
        auto *button = make<QPushButton>(parent, name);
        button->setIcon(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation));
        button->setIconSize(QSize(24, 24));
        button->setMaximumSize(24, 24);
        return button;
    }

    // Lays the widgets out from left to right as the layout of the group. stretchBeforeLast pushes
    // the last widget to the right edge, as with the help button of the relative position box;
    // stretchAtEnd keeps the widgets together on the left instead.
    static QHBoxLayout *row(QGroupBox *group, const QList<QWidget *> &widgets, bool stretchBeforeLast,
                            bool stretchAtEnd)
    {
        auto *layout = new QHBoxLayout(group);
        for (int i = 0; i < widgets.size(); ++i) {
            if (stretchBeforeLast && i == widgets.size() - 1)
                layout->addStretch();
            layout->addWidget(widgets.at(i));
        }
        if (stretchAtEnd)
            layout->addStretch();
        return layout;
    }

    // Creates and places the widgets. Those whose wording depends on rows or columns get no text
    // here; updateUnitTexts supplies it, so it has to run before the dialog is shown. Qt's default
    // tab order follows creation order, so moving a creation line also moves the keyboard focus
    // path.
    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("RowTeamRangeDialog"));
        dialog->resize(640, 700);

        auto *verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setContentsMargins(9, 9, 9, 9);
        verticalLayout->setSpacing(10);

        labelTitle = make<QLabel>(dialog, "labelTitle", QStringLiteral("批量处理每个文件中的哪些工作表？"));
        verticalLayout->addWidget(labelTitle);
        sheetWidget = new SheetFilterWidget(dialog);
        sheetWidget->setObjectName(QStringLiteral("sheetWidget"));
        sheetWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout->addWidget(sheetWidget);

        groupBoxMain = make<QGroupBox>(dialog, "groupBoxMain");
        auto *grid = new QGridLayout(groupBoxMain);
        grid->setContentsMargins(8, 8, 8, 8);
        grid->setSpacing(8);
        verticalLayout->addWidget(groupBoxMain);

        // Row 0: the line kind.
        label = make<QLabel>(groupBoxMain, "label", QStringLiteral("操作类别"));
        // Kept in a local variable because later code needs just the two buttons inside it.
        auto *groupBoxUnit = make<QGroupBox>(groupBoxMain, "groupBoxUnit");
        radioButtonRow = make<QRadioButton>(groupBoxUnit, "radioButtonRow");
        radioButtonCol = make<QRadioButton>(groupBoxUnit, "radioButtonCol");
        row(groupBoxUnit, {radioButtonRow, radioButtonCol}, false, true);
        grid->addWidget(label, 0, 0);
        grid->addWidget(groupBoxUnit, 0, 1);

        // Row 1: absolute runs.
        radioButtonPos1 = make<QRadioButton>(groupBoxMain, "radioButtonPos1", QStringLiteral("按绝对位置"));
        groupBoxPos1 = make<QGroupBox>(groupBoxMain, "groupBoxPos1");
        labelList = make<QLabel>(groupBoxPos1, "labelList");
        lineEditPos1 = make<QLineEdit>(groupBoxPos1, "lineEditPos1");
        pushButtonAbout1 = helpButton(groupBoxPos1, "pushButtonAbout1");
        row(groupBoxPos1, {labelList, lineEditPos1, pushButtonAbout1}, false, false);
        grid->addWidget(radioButtonPos1, 1, 0);
        grid->addWidget(groupBoxPos1, 1, 1);

        // Row 2: the last lines.
        radioButtonPos2 = make<QRadioButton>(groupBoxMain, "radioButtonPos2", QStringLiteral("按相对位置"));
        groupBoxPos2 = make<QGroupBox>(groupBoxMain, "groupBoxPos2");
        labelFoot = make<QLabel>(groupBoxPos2, "labelFoot");
        spinBoxFoot = countBox(groupBoxPos2, "spinBoxFoot");
        spinBoxFoot->setMinimumWidth(60);
        labelRange1 = make<QLabel>(groupBoxPos2, "labelRange1");
        pushButtonAbout2 = helpButton(groupBoxPos2, "pushButtonAbout2");
        row(groupBoxPos2, {labelFoot, spinBoxFoot, labelRange1, pushButtonAbout2}, true, false);
        grid->addWidget(radioButtonPos2, 2, 0);
        grid->addWidget(groupBoxPos2, 2, 1);

        // Row 3: keyword filter.
        radioButtonPos3 = make<QRadioButton>(groupBoxMain, "radioButtonPos3", QStringLiteral("关键词筛选"));
        groupBoxPos3 = make<QGroupBox>(groupBoxMain, "groupBoxPos3");
        labelFilter = make<QLabel>(groupBoxPos3, "labelFilter");
        lineEditNumFilter = centredEdit(groupBoxPos3, "lineEditNumFilter");
        lineEditNumFilter->setFixedWidth(120);
        labelFanFilter = make<QLabel>(groupBoxPos3, "labelFanFilter");
        comboBoxFilter = choiceBox(groupBoxPos3, "comboBoxFilter");
        lineEditKeyFilter = make<QLineEdit>(groupBoxPos3, "lineEditKeyFilter");
        row(groupBoxPos3, {labelFilter, lineEditNumFilter, labelFanFilter, comboBoxFilter, lineEditKeyFilter}, false,
            false);
        grid->addWidget(radioButtonPos3, 3, 0);
        grid->addWidget(groupBoxPos3, 3, 1);

        // Row 4: cell type.
        radioButtonPos5 = make<QRadioButton>(groupBoxMain, "radioButtonPos5", QStringLiteral("单元格类型"));
        groupBoxPos5 = make<QGroupBox>(groupBoxMain, "groupBoxPos5");
        labelCellType = make<QLabel>(groupBoxPos5, "labelCellType");
        lineEditCellType = centredEdit(groupBoxPos5, "lineEditCellType");
        lineEditCellType->setFixedWidth(120);
        labelFanCellType = make<QLabel>(groupBoxPos5, "labelFanCellType");
        comboBoxCellType = choiceBox(groupBoxPos5, "comboBoxCellType");
        row(groupBoxPos5, {labelCellType, lineEditCellType, labelFanCellType, comboBoxCellType}, false, true);
        grid->addWidget(radioButtonPos5, 4, 0);
        grid->addWidget(groupBoxPos5, 4, 1);

        // Row 5: blocks found by keyword, below the cell type.
        radioButtonPos4 = make<QRadioButton>(groupBoxMain, "radioButtonPos4", QStringLiteral("按关键词找"));
        groupBoxPos4 = make<QGroupBox>(groupBoxMain, "groupBoxPos4");
        auto *blockGrid = new QGridLayout(groupBoxPos4);
        labelBegin = make<QLabel>(groupBoxPos4, "labelBegin");
        labelGaiHang = make<QLabel>(groupBoxPos4, "labelGaiHang");
        lineEditNum1 = centredEdit(groupBoxPos4, "lineEditNum1");
        lineEditNum1->setMaximumWidth(60);
        labelFan1 = make<QLabel>(groupBoxPos4, "labelFan1");
        comboBoxKey1 = choiceBox(groupBoxPos4, "comboBoxKey1");
        lineEditKey1 = make<QLineEdit>(groupBoxPos4, "lineEditKey1");
        labelEnd = make<QLabel>(groupBoxPos4, "labelEnd");
        radioButtonEnd1 = make<QRadioButton>(groupBoxPos4, "radioButtonEnd1");
        lineEditNum2 = centredEdit(groupBoxPos4, "lineEditNum2");
        lineEditNum2->setMaximumWidth(60);
        labelFan2 = make<QLabel>(groupBoxPos4, "labelFan2");
        comboBoxKey2 = choiceBox(groupBoxPos4, "comboBoxKey2");
        lineEditKey2 = make<QLineEdit>(groupBoxPos4, "lineEditKey2");
        radioButtonEnd2 = make<QRadioButton>(groupBoxPos4, "radioButtonEnd2", QStringLiteral("一共"));
        spinBoxCount = countBox(groupBoxPos4, "spinBoxCount");
        spinBoxCount->setMaximumWidth(60);
        labelRange2 = make<QLabel>(groupBoxPos4, "labelRange2");
        radioButtonEnd3 = make<QRadioButton>(groupBoxPos4, "radioButtonEnd3");
        // The position in these lists is the grid cell. The leading nullptr leaves column 0 empty,
        // so the second and third end choices line up under the first one instead of under the
        // caption.
        const QList<QList<QWidget *>> blockRows = {
            {labelBegin, labelGaiHang, lineEditNum1, labelFan1, comboBoxKey1, lineEditKey1},
            {labelEnd, radioButtonEnd1, lineEditNum2, labelFan2, comboBoxKey2, lineEditKey2},
            {nullptr, radioButtonEnd2, spinBoxCount, labelRange2},
            {nullptr, radioButtonEnd3},
        };
        for (int r = 0; r < blockRows.size(); ++r) {
            for (int c = 0; c < blockRows.at(r).size(); ++c) {
                // Skips the empty cells, since a layout cannot take a null widget.
                if (QWidget *widget = blockRows.at(r).at(c))
                    blockGrid->addWidget(widget, r, c);
            }
        }
        grid->addWidget(radioButtonPos4, 5, 0);
        grid->addWidget(groupBoxPos4, 5, 1);

        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(6);
        bottom->addStretch();
        checkBoxSource = make<QCheckBox>(dialog, "checkBoxSource", QStringLiteral("显示来源"));
        bottom->addWidget(checkBoxSource);
        pushButtonAccept = make<QPushButton>(dialog, "pushButtonAccept", QStringLiteral("提交"));
        bottom->addWidget(pushButtonAccept);
        verticalLayout->addLayout(bottom);
    }

    // Ordered by mode number, not by place on screen: index 3 is mode 4, although that box sits
    // below the one of mode 5. onPosTypeClicked relies on this order.
    QList<QGroupBox *> modeBoxes() const { return {groupBoxPos1, groupBoxPos2, groupBoxPos3, groupBoxPos4, groupBoxPos5}; }
};

// Works on copies of both settings, so the caller's objects stay untouched and results leave
// through signalOnDialogAccept. The order matters: m_set has to be filled before any text is built
// from it, and the combo boxes need their items before a stored value can be looked up in them.
RowTeamRangeDialog::RowTeamRangeDialog(const SheetFilterInfo &sheetFilter, const RowTeamRange &set, QWidget *parent)
    : QDialog(parent), m_sheetFilter(sheetFilter), ui(new Form)
{
    m_set = set;
    ui->setupUi(this);
    setWindowTitle(m_set.action + QStringLiteral("行列设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Registers the type by name so that a queued signal connection can carry it.
    qRegisterMetaType<RowTeamRange>("RowTeamRange");

    ui->sheetWidget->setSheetFilterInfo(m_sheetFilter);

    ui->radioButtonRow->setText(m_set.action + rowsWord);
    ui->radioButtonCol->setText(m_set.action + columnsWord);
    // Any other unit leaves both buttons off, and the code below then treats the lines as columns.
    if (m_set.unit == rowsWord)
        ui->radioButtonRow->setChecked(true);
    else if (m_set.unit == columnsWord)
        ui->radioButtonCol->setChecked(true);

    updateUnitTexts();

    // 等于 has to stay first: readKeywordFilter and readKeywordBlocks accept an empty keyword only
    // at combo index 0. The OperType travels as item data, so the stored value does not depend on
    // the order.
    const QList<QPair<QString, OperType>> logics = {{QStringLiteral("等于"), OperType::Equal},
                                                    {QStringLiteral("包含"), OperType::Contains},
                                                    {QStringLiteral("开头是"), OperType::StartsWith},
                                                    {QStringLiteral("结尾是"), OperType::EndsWith}};
    for (QComboBox *combo : {ui->comboBoxFilter, ui->comboBoxKey1, ui->comboBoxKey2}) {
        for (const auto &logic : logics)
            combo->addItem(logic.first, int(logic.second));
    }
    // The data numbers 1 to 3 are what m_set.cellType stores; readCellTypes uses 0 for no
    // selection.
    ui->comboBoxCellType->addItem(QStringLiteral("数值"), 1);
    ui->comboBoxCellType->addItem(QStringLiteral("日期时间"), 2);
    ui->comboBoxCellType->addItem(QStringLiteral("文本"), 3);

    // The ids carry meaning: in unitGroup 1 is rows, and in the other two groups the id is stored
    // directly as posType or endType.
    unitGroup.addButton(ui->radioButtonRow, 1);
    unitGroup.addButton(ui->radioButtonCol, 2);
    posGroup.addButton(ui->radioButtonPos1, 1);
    posGroup.addButton(ui->radioButtonPos2, 2);
    posGroup.addButton(ui->radioButtonPos3, 3);
    posGroup.addButton(ui->radioButtonPos4, 4);
    posGroup.addButton(ui->radioButtonPos5, 5);
    endGroup.addButton(ui->radioButtonEnd1, 1);
    endGroup.addButton(ui->radioButtonEnd2, 2);
    endGroup.addButton(ui->radioButtonEnd3, 3);
    // idClicked reports clicks, not setChecked calls, so the constructor has to call the handlers
    // itself when it restores a mode.
    connect(&unitGroup, &QButtonGroup::idClicked, this, &RowTeamRangeDialog::onUnitClicked);
    connect(&posGroup, &QButtonGroup::idClicked, this, &RowTeamRangeDialog::onPosTypeClicked);
    connect(&endGroup, &QButtonGroup::idClicked, this, &RowTeamRangeDialog::slotToSetEndTypeWidget);

    const bool rows = m_set.unit == rowsWord;
    // The whole sheet is kept as one run up to the format's last line; it shows as the empty box it came from.
    if (!m_set.positions.isEmpty() && m_set.positions.first().last >= (rows ? maximumRow : maximumColumn))
        m_set.positions.clear();

    // Formats the number of a crossing line. With rows chosen the crossing lines are columns and
    // show as letters; with columns chosen a stored 3 shows as 3.
    const auto crossNumber = [rows](int number) { return rows ? columnToLetters(number) : QString::number(number); };
    // The second argument selects the notation: 1 goes with row numbers and 2 with column numbers.
    // The filter and cell type lists below name crossing lines, so they pass the opposite value.
    ui->lineEditPos1->setText(rowTeamListToString(m_set.positions, rows ? 1 : 2));
    ui->spinBoxFoot->setValue(m_set.tailCount);
    ui->lineEditNumFilter->setText(rowTeamListToString(m_set.filterIndexes, rows ? 2 : 1));
    ui->lineEditCellType->setText(rowTeamListToString(m_set.cellTypeIndexes, rows ? 2 : 1));
    // A stored value that is not among the items gives findData -1, which leaves the combo box
    // with no selection. The read methods refuse that state instead of guessing a logic; the same
    // holds for the cell type.
    ui->comboBoxFilter->setCurrentIndex(ui->comboBoxFilter->findData(int(m_set.filterLogic)));
    ui->comboBoxKey1->setCurrentIndex(ui->comboBoxKey1->findData(int(m_set.beginLogic)));
    ui->comboBoxKey2->setCurrentIndex(ui->comboBoxKey2->findData(int(m_set.endLogic)));
    ui->comboBoxCellType->setCurrentIndex(ui->comboBoxCellType->findData(m_set.cellType));
    ui->lineEditKeyFilter->setText(m_set.filterKeyword);
    ui->lineEditKey1->setText(m_set.beginKeyword);
    ui->lineEditKey2->setText(m_set.endKeyword);
    ui->lineEditNum1->setText(crossNumber(m_set.beginIndex));
    ui->lineEditNum2->setText(crossNumber(m_set.endIndex));
    ui->spinBoxCount->setValue(m_set.totalCount);
    ui->lineEditKeyFilter->setPlaceholderText(QStringLiteral("什么都不填可匹配空白单元格"));
    ui->lineEditKey2->setPlaceholderText(QStringLiteral("什么都不填可匹配空白单元格"));

    // A starting choice for the block end, so that one is checked even when the stored mode is not
    // 4 or the stored end type is out of range.
    ui->radioButtonEnd1->setChecked(true);
    if (m_set.posType >= 1 && m_set.posType <= 5) {
        // Stands in for the click: enables the box of the stored mode and disables the other four.
        onPosTypeClicked(m_set.posType);
        posGroup.button(m_set.posType)->setChecked(true);
        if (m_set.posType == 4) {
            if (m_set.endType >= 1 && m_set.endType <= 3) {
                endGroup.button(m_set.endType)->setChecked(true);
                // Needed a second time. For mode 4 onPosTypeClicked has already run it while the
                // keyword end was still checked; with a stored end type of 2 this call turns the
                // keyword fields off and the count box on.
                slotToSetEndTypeWidget();
            } else {
                // Shown while the constructor is still running, so it appears before the dialog
                // itself.
                Prompt::critical(this, QStringLiteral("错误"),
                                 QStringLiteral("获取结束%1定位方式失败！").arg(m_set.unit));
            }
        }
    } else {
        Prompt::critical(this, QStringLiteral("错误"),
                         QStringLiteral("获取定位方式失败！"));
    }

    // Hiding the box does not stop its use: its state is still set here and read on accept, so for
    // other actions showSource passes through unchanged.
    ui->checkBoxSource->setVisible(m_set.action == QStringLiteral("提取"));
    ui->checkBoxSource->setChecked(m_set.showSource);

    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &RowTeamRangeDialog::slotOnPushButtonAcceptClicked);
    connect(ui->pushButtonAbout1, &QPushButton::clicked, this, &RowTeamRangeDialog::slotOnPushButtonAbout1Clicked);
    connect(ui->pushButtonAbout2, &QPushButton::clicked, this, &RowTeamRangeDialog::slotOnPushButtonAbout2Clicked);
}

// Frees just the struct of pointers. The widgets are deleted afterwards by the QWidget base
// destructor, as children of the dialog.
RowTeamRangeDialog::~RowTeamRangeDialog()
{
    delete ui;
}

// Rewrites the texts and tooltips that depend on the line kind, reading m_set.unit and
// m_set.action. With 删除 and rows, labelList reads 删除行号：, labelFilter reads 该行 and labelFanFilter
// reads 列文字.
void RowTeamRangeDialog::updateUnitTexts()
{
    const bool rows = m_set.unit == rowsWord;
    const QString &unit = m_set.unit;
    // The crossing kind: a row is recognised by its cells in certain columns, and a column by its
    // cells in certain rows.
    const QString other = rows ? columnsWord : rowsWord;
    const QString that = QStringLiteral("该") + unit;

    ui->labelList->setText(m_set.action + unit + QStringLiteral("号："));
    ui->labelFoot->setText(m_set.action + (rows ? QStringLiteral("底部") : QStringLiteral("右侧")) + QStringLiteral("："));
    ui->labelRange1->setText(unit);
    ui->labelRange2->setText(unit);
    for (QLabel *label : {ui->labelFilter, ui->labelCellType, ui->labelGaiHang})
        label->setText(that);
    ui->radioButtonEnd1->setText(that);
    for (QLabel *label : {ui->labelFanFilter, ui->labelFan1, ui->labelFan2})
        label->setText(other + QStringLiteral("文字"));
    ui->labelFanCellType->setText(other + QStringLiteral("类型"));
    ui->labelBegin->setText(QStringLiteral("起始") + unit + QStringLiteral("："));
    ui->labelEnd->setText(QStringLiteral("结束") + unit + QStringLiteral("："));
    ui->radioButtonEnd3->setText(QStringLiteral("最后") + unit);

    if (wholeSheetWhenEmpty(m_set.action))
        ui->lineEditPos1->setPlaceholderText(QStringLiteral("什么都不填代表整张表"));
    // The position box takes numbers of the chosen kind, while the two boxes below take crossing
    // lines, so their examples are swapped.
    ui->lineEditPos1->setToolTip(rows ? rowTeamNumberExample : rowTeamLetterExample);
    ui->lineEditNumFilter->setToolTip(rows ? rowTeamLetterExample : rowTeamNumberExample);
    ui->lineEditCellType->setToolTip(rows ? rowTeamLetterExample : rowTeamNumberExample);
    const QString crossHint = rows ? QStringLiteral("填写列编号数字或字母\n例如：A") : QStringLiteral("填写行号\n例如：1");
    ui->lineEditNum1->setToolTip(crossHint);
    ui->lineEditNum2->setToolTip(crossHint);
}

void RowTeamRangeDialog::onUnitClicked(int id)
{
    // Has to change before updateUnitTexts is called, because that method builds its texts from
    // it.
    m_set.unit = id == 1 ? rowsWord : columnsWord;
    // Numbers typed for the other line kind mean something else now.
    ui->lineEditPos1->clear();
    ui->lineEditNumFilter->clear();
    updateUnitTexts();
}

// Enables the box of the given mode and disables the others; mode numbers start at 1 and list
// indexes at 0. The radio buttons lie outside these boxes, so the other modes can still be
// clicked.
void RowTeamRangeDialog::onPosTypeClicked(int id)
{
    const QList<QGroupBox *> boxes = ui->modeBoxes();
    for (int mode = 1; mode <= boxes.size(); ++mode)
        boxes.at(mode - 1)->setEnabled(mode == id);
    // Fields inside this box have enabled states of their own, which must match the checked end
    // choice.
    if (id == 4)
        slotToSetEndTypeWidget();
}

// Looks at the radio buttons instead of taking an id, so it serves both as the click handler,
// where Qt drops the unused id, and as a direct call. With the third choice checked both flags
// stay false and the fields are disabled; with none checked nothing changes.
void RowTeamRangeDialog::slotToSetEndTypeWidget()
{
    bool byKeyword = false;
    bool byCount = false;
    if (ui->radioButtonEnd1->isChecked())
        byKeyword = true;
    else if (ui->radioButtonEnd2->isChecked())
        byCount = true;
    else if (!ui->radioButtonEnd3->isChecked())
        return;
    ui->lineEditNum2->setEnabled(byKeyword);
    ui->comboBoxKey2->setEnabled(byKeyword);
    ui->lineEditKey2->setEnabled(byKeyword);
    ui->spinBoxCount->setEnabled(byCount);
}

void RowTeamRangeDialog::slotOnPushButtonAbout1Clicked()
{
    Prompt::information(this, QStringLiteral("提示"),
                        m_set.unit != rowsWord ? rowTeamLetterExample : rowTeamNumberExample);
}

void RowTeamRangeDialog::slotOnPushButtonAbout2Clicked()
{
    const bool rows = m_set.unit == rowsWord;
    // For deleting rows the first line reads 例如：删除最底部的10行. The three values go in with a single
    // arg call, so a percent sign inside one of them is not taken for a further placeholder.
    Prompt::information(
        this, QStringLiteral("提示"),
        QStringLiteral("例如：%1最%2的10%3\n注意：如结果不符合预期\n     一般是因为该表格文件行数、列数识别问题导致\n"
                       "     需要用“提取表格信息”功能的对应模式检查行数、列数")
            .arg(m_set.action, rows ? QStringLiteral("底部") : QStringLiteral("右侧"), m_set.unit));
}

// Returns false in every case, so a read method can show its message and fail in one statement.
bool RowTeamRangeDialog::refuse(const QString &message)
{
    Prompt::information(this, QStringLiteral("提示"), message);
    return false;
}

// Reads mode 1 into m_set.positions. The list is replaced just before a true return, so a refused
// input keeps the earlier runs.
bool RowTeamRangeDialog::readPositions()
{
    const bool rows = m_set.unit == rowsWord;
    const int limit = rows ? maximumRow : maximumColumn;
    const QString text = ui->lineEditPos1->text();
    if (text.isEmpty()) {
        if (!wholeSheetWhenEmpty(m_set.action))
            return refuse(QStringLiteral("%1范围未填写").arg(m_set.unit));
        // One run over the whole format, 1 to 1048576 for rows or 1 to 16384 for columns, whatever
        // the size of the actual sheet. The constructor recognises it by its last number when the
        // settings are opened again.
        m_set.positions = {RowTeam(1, limit)};
        return true;
    }
    // Has to be checked here, because parseRowTeamList receives just the text and the strict flag
    // and is not told that rows are meant.
    if (rows && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        return refuse(QStringLiteral("行号不能填写字母"));
    const bool strict = runsMustNotCross(m_set.action);
    const QList<RowTeam> runs = parseRowTeamList(text, strict);
    // An empty list is how a parsing failure shows. The text itself is known to be filled in at
    // this point.
    if (runs.isEmpty()) {
        QString message = QStringLiteral("您输入的范围有误\n连续的范围用横杠拼接数字\n多个范围用逗号拼接\n"
                                         "您可以点击输入位置右侧的按钮查看示例");
        if (strict)
            message += QStringLiteral("\n") + m_set.action + m_set.unit + QStringLiteral("时，多段") + m_set.unit
                + QStringLiteral("号不能交叉");
        return refuse(message);
    }
    for (const RowTeam &run : runs) {
        // The limit itself is allowed: for columns a run ending at 16384 passes and one ending at
        // 16385 is refused.
        if (run.last > limit) {
            return refuse(rows ? QStringLiteral("xlsx格式文件的行数上限是%1，请检查").arg(limit)
                               : QStringLiteral("xlsx格式文件的列数上限是%1，请检查").arg(limit));
        }
    }
    m_set.positions = runs;
    return true;
}

// Reads mode 3. Everything is checked before the first field of m_set is written, so a refusal
// leaves the stored filter as it was.
bool RowTeamRangeDialog::readKeywordFilter()
{
    const QString other = m_set.unit == rowsWord ? columnsWord : rowsWord;
    const QString numbers = ui->lineEditNumFilter->text();
    if (numbers.isEmpty())
        return refuse(QStringLiteral("按关键词筛选：%1号范围未填写").arg(other));
    // Strict whatever the action is, unlike the position list, where strictness depends on it.
    const QList<RowTeam> indexes = parseRowTeamList(numbers, true);
    if (indexes.isEmpty())
        return refuse(QStringLiteral("按关键词筛选：%1号范围填写错误").arg(other));
    if (ui->comboBoxFilter->currentIndex() < 0)
        return refuse(QStringLiteral("按关键词筛选：文字比较逻辑获取失败"));
    // An empty keyword only means "a blank cell" with "等于".
    if (ui->lineEditKeyFilter->text().isEmpty() && ui->comboBoxFilter->currentIndex() != 0)
        return refuse(QStringLiteral("按关键词筛选：关键词未填写"));
    m_set.filterIndexes = indexes;
    // Taken from the item data, not from the index, which keeps it independent of the item order.
    m_set.filterLogic = OperType(ui->comboBoxFilter->currentData().toInt());
    m_set.filterKeyword = ui->lineEditKeyFilter->text();
    return true;
}

// Reads mode 4 in two steps, begin and then end. The begin values are stored before the end is
// checked, so after a refusal about the end m_set already holds the new begin; nothing has been
// emitted by then, and the next accept reads the fields again.
bool RowTeamRangeDialog::readKeywordBlocks()
{
    const bool rows = m_set.unit == rowsWord;
    // A cross number: digits or column letters when lines are rows, digits only when they are columns.
    const auto readCrossNumber = [rows](QLineEdit *edit, bool &empty) {
        QString text = edit->text();
        removeBlank(text, true, false);
        // Lets column letters be typed in lower case.
        text = text.toUpper();
        // Reported separately because the number alone cannot tell the cases apart: with columns
        // chosen an empty text and a wrong one both give -1, yet they get different messages.
        empty = text.isEmpty();
        if (rows)
            return lettersToColumn(text);
        bool ok = false;
        // With columns chosen, 3 gives 3 while C fails to convert and becomes -1, which the
        // callers refuse together with 0 as being below 1.
        const int number = text.toInt(&ok, 10);
        return ok ? number : -1;
    };

    m_set.endType = endGroup.checkedId();
    const QString beginCaption = ui->labelBegin->text();
    bool empty = false;
    const int beginIndex = readCrossNumber(ui->lineEditNum1, empty);
    if (empty)
        return refuse(beginCaption + QStringLiteral("未填写"));
    if (beginIndex < 1)
        return refuse(beginCaption + QStringLiteral("填写错误"));
    if (ui->comboBoxKey1->currentIndex() < 0)
        return refuse(beginCaption + QStringLiteral("文字比较逻辑获取失败"));
    // The begin keyword is required with every logic, including 等于; a blank cell can end a block
    // but not begin one.
    if (ui->lineEditKey1->text().isEmpty())
        return refuse(beginCaption + QStringLiteral("关键词未填写"));
    m_set.beginIndex = beginIndex;
    m_set.beginLogic = OperType(ui->comboBoxKey1->currentData().toInt());
    m_set.beginKeyword = ui->lineEditKey1->text();

    const QString endCaption = ui->labelEnd->text();
    // The third end type, the last line, needs no further input, so it has no branch here and goes
    // straight to the true return.
    if (m_set.endType == 1) {
        const int endIndex = readCrossNumber(ui->lineEditNum2, empty);
        if (empty)
            return refuse(endCaption + QStringLiteral("未填写"));
        if (endIndex < 1)
            return refuse(endCaption + QStringLiteral("填写错误"));
        if (ui->comboBoxKey2->currentIndex() < 0)
            return refuse(endCaption + QStringLiteral("文字比较逻辑获取失败"));
        // Index 0 is 等于, the one logic for which an empty keyword means a blank cell.
        if (ui->lineEditKey2->text().isEmpty() && ui->comboBoxKey2->currentIndex() != 0)
            return refuse(endCaption + QStringLiteral("关键词未填写"));
        m_set.endIndex = endIndex;
        m_set.endLogic = OperType(ui->comboBoxKey2->currentData().toInt());
        m_set.endKeyword = ui->lineEditKey2->text();
    } else if (m_set.endType == 2) {
        if (ui->spinBoxCount->value() < 1)
            return refuse(endCaption + QStringLiteral("一共行数填写错误"));
        // The end keyword fields of m_set keep their earlier values here, just as the count does
        // when the keyword end is chosen.
        m_set.totalCount = ui->spinBoxCount->value();
    }
    return true;
}

// Reads mode 5 in the manner of readKeywordFilter, writing to m_set once list and type have both
// passed.
bool RowTeamRangeDialog::readCellTypes()
{
    const QString other = m_set.unit == rowsWord ? columnsWord : rowsWord;
    const QString numbers = ui->lineEditCellType->text();
    if (numbers.isEmpty())
        return refuse(QStringLiteral("按单元格类型：%1号范围未填写").arg(other));
    const QList<RowTeam> indexes = parseRowTeamList(numbers, true);
    if (indexes.isEmpty())
        return refuse(QStringLiteral("按单元格类型：%1号范围填写错误").arg(other));
    // With nothing selected there is no item data to trust, so 0 stands for that case and the next
    // check refuses it; the codes 1, 2 and 3 pass.
    const int cellType = ui->comboBoxCellType->currentIndex() < 0 ? 0 : ui->comboBoxCellType->currentData().toInt();
    if (cellType < 1)
        return refuse(QStringLiteral("按单元格类型：下拉框内容获取失败"));
    m_set.cellTypeIndexes = indexes;
    m_set.cellType = cellType;
    return true;
}

// Validates and hands over the settings. Just the fields of the chosen mode are read; those of the
// other modes keep what m_set already held, so unfinished input in a disabled box does not block
// the accept.
void RowTeamRangeDialog::slotOnPushButtonAcceptClicked()
{
    // Comes before any change to m_set. The widget supplies its own message, and the return value
    // of refuse is not needed here.
    if (!ui->sheetWidget->checkInput()) {
        refuse(ui->sheetWidget->message);
        return;
    }
    m_sheetFilter = ui->sheetWidget->sheetFilter;

    m_set.unit = unitGroup.checkedId() == 1 ? rowsWord : columnsWord;
    m_set.posType = posGroup.checkedId();

    bool valid = true;
    switch (m_set.posType) {
    case 1: valid = readPositions(); break;
    // The range of the spin box already keeps the count at 1 or more, so there is nothing to
    // refuse.
    case 2: m_set.tailCount = ui->spinBoxFoot->value(); break;
    case 3: valid = readKeywordFilter(); break;
    case 4: valid = readKeywordBlocks(); break;
    case 5: valid = readCellTypes(); break;
    default: break;
    }
    // The read method has already shown its message; returning here leaves the dialog open with
    // the input in place.
    if (!valid)
        return;

    m_set.showSource = ui->checkBoxSource->isChecked();
    // Emitted before close, so directly connected receivers run while the dialog is still open.
    // Closing a visible QDialog ends it as rejected, so callers have to take the result from this
    // signal and not from the dialog's result code.
    emit signalOnDialogAccept(m_sheetFilter, m_set);
    close();
}
