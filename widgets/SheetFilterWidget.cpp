#include "widgets/SheetFilterWidget.h"

#include "workers/RowTeam.h"
#include "workers/TextFunctions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace {

// More numbers than any workbook has sheets: a run such as 1-2000000000 would otherwise be spelled out number by
// number until memory runs out.
constexpr int maximumSheetNumbers = 65535;

const QString numbersHint = QStringLiteral("举例：1-3,5(注意隐藏的工作表也会占据编号)");

} // namespace

SheetFilterWidget::SheetFilterWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("筛选工作表"));
    qRegisterMetaType<SheetFilterType>("SheetFilterType");
    qRegisterMetaType<SheetFilterInfo>("SheetFilterInfo");

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *groupBox = new QGroupBox(this);
    outer->addWidget(groupBox);
    auto *grid = new QGridLayout(groupBox);
    grid->setSpacing(2);
    grid->setContentsMargins(5, 5, 5, 5);

    const QStringList typeTexts = {QStringLiteral("活动工作表"), QStringLiteral("所有工作表"),
                                   QStringLiteral("首个工作表"), QStringLiteral("末尾工作表"),
                                   QStringLiteral("工作表名称"), QStringLiteral("工作表编号")};
    for (int id = 0; id < typeTexts.size(); ++id) {
        auto *button = new QRadioButton(typeTexts.at(id), groupBox);
        typeGroup.addButton(button, id);
        typeButtons.append(button);
        grid->addWidget(button, id, 0);
    }

    comboBoxLogic = new QComboBox(groupBox);
    comboBoxLogic->setEditable(false);
    comboBoxLogic->setView(new QListView(comboBoxLogic));
    const QStringList logicTexts = {QStringLiteral("等于"),   QStringLiteral("包含"),   QStringLiteral("开头是"),
                                    QStringLiteral("结尾是"), QStringLiteral("不等于"), QStringLiteral("不包含"),
                                    QStringLiteral("列表")};
    for (int i = 0; i < logicTexts.size(); ++i)
        comboBoxLogic->addItem(logicTexts.at(i), i + 1);
    lineEditKeyword = new QLineEdit(groupBox);
    lineEditNumbers = new QLineEdit(groupBox);
    lineEditNumbers->setPlaceholderText(numbersHint);
    lineEditNumbers->setToolTip(numbersHint + QLatin1Char('\n') + rowTeamNumberExample);
    fitNumbersHint();
    grid->addWidget(comboBoxLogic, 4, 1);
    grid->addWidget(lineEditKeyword, 4, 2);
    grid->addWidget(lineEditNumbers, 5, 1, 1, 2);

    typeButtons.at(int(SheetFilterType::AllSheets))->setChecked(true);
    comboBoxLogic->setCurrentIndex(0);

    connect(&typeGroup, &QButtonGroup::idClicked, this, &SheetFilterWidget::applyType);
    connect(comboBoxLogic, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        sheetFilter.nameLogic = comboBoxLogic->itemData(index).toInt();
        lineEditKeyword->setPlaceholderText(sheetFilter.nameLogic == 7 ? QStringLiteral("Sheet1;Sheet2;Sheet3")
                                                                       : QString());
    });
    connect(lineEditKeyword, &QLineEdit::editingFinished, this,
            [this]() { sheetFilter.keyword = lineEditKeyword->text(); });
}

void SheetFilterWidget::fitNumbersHint()
{
    // The hint says that hidden sheets count too; cut short, it loses exactly that. The box is kept wide enough to
    // show it whole in the font and style it has now: polished first, so a style sheet set for the whole program
    // before the box was made (its padding) counts.
    lineEditNumbers->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(lineEditNumbers);
    option.lineWidth = lineEditNumbers->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, lineEditNumbers);
    option.state |= QStyle::State_Sunken;
    const QFontMetrics metrics = lineEditNumbers->fontMetrics();
    const QMargins margins = lineEditNumbers->textMargins() + lineEditNumbers->contentsMargins();
    // QLineEdit keeps 2 px on each side of its text inside the frame.
    const QSize text(metrics.horizontalAdvance(numbersHint) + 4 + margins.left() + margins.right() + 2,
                     metrics.height());
    const QSize box = lineEditNumbers->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, lineEditNumbers);
    lineEditNumbers->setMinimumWidth(box.width());
}

QSize SheetFilterWidget::minimumSizeHint() const
{
    // At least 300 wide, and never narrower than its contents (a fixed minimum would hide the number box's needs
    // from the dialog's layout).
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(qMax(least.width(), 300));
    return least;
}

void SheetFilterWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (lineEditNumbers && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitNumbersHint();
}

void SheetFilterWidget::applyType(int type)
{
    sheetFilter.type = SheetFilterType(type);
    const bool byName = type == int(SheetFilterType::SheetName);
    comboBoxLogic->setEnabled(byName);
    lineEditKeyword->setEnabled(byName);
    lineEditNumbers->setEnabled(type == int(SheetFilterType::SheetNumber));
}

void SheetFilterWidget::setSheetFilterInfo(const SheetFilterInfo &info)
{
    sheetFilter = info;
    const int type = int(info.type);
    if (type >= 0 && type < typeButtons.size()) {
        typeButtons.at(type)->setChecked(true);
    } else if (QAbstractButton *checked = typeGroup.checkedButton()) {
        // An exclusive group keeps one button checked; clear it by lifting exclusivity for a moment.
        typeGroup.setExclusive(false);
        checked->setChecked(false);
        typeGroup.setExclusive(true);
    }
    applyType(type);

    comboBoxLogic->setCurrentIndex(comboBoxLogic->findData(info.nameLogic));
    lineEditKeyword->setText(info.keyword);

    // Consecutive numbers join into runs: 1,2,3,5 shows as 1-3,5.
    QList<RowTeam> runs;
    for (int number : info.sheetNumbers) {
        if (!runs.isEmpty() && runs.last().last >= number - 1)
            runs.last().last = number;
        else
            runs.append(RowTeam(number, number));
    }
    lineEditNumbers->setText(rowTeamListToString(runs, 1));
    // Showing the record went through the change handlers; the record itself stays exactly as given.
    sheetFilter = info;
}

bool SheetFilterWidget::checkInput()
{
    sheetFilter.type = SheetFilterType(typeGroup.checkedId());
    sheetFilter.nameLogic = comboBoxLogic->currentIndex() < 0 ? 0 : comboBoxLogic->currentData().toInt();
    sheetFilter.keyword = lineEditKeyword->text();
    sheetFilter.sheetNumbers.clear();

    if (sheetFilter.type == SheetFilterType::SheetNumber) {
        const QString text = lineEditNumbers->text();
        if (text.isEmpty()) {
            message = QStringLiteral("未填写工作表编号");
            return false;
        }
        const QList<RowTeam> runs = parseRowTeamList(text, true);
        qint64 total = 0;
        for (const RowTeam &run : runs)
            total += run.count();
        if (runs.isEmpty() || total > maximumSheetNumbers) {
            message = QStringLiteral("解析工作表编号失败");
            return false;
        }
        for (const RowTeam &run : runs) {
            for (int number = run.first; number <= run.last; ++number)
                sheetFilter.sheetNumbers.append(number);
        }
    }

    if (sheetFilter.type == SheetFilterType::SheetName) {
        if (sheetFilter.keyword.isEmpty()) {
            message = QStringLiteral("未填写工作表名关键词");
            return false;
        }
        // The cleaner gives "工作表" when nothing usable is left; only a typed "工作表" may stand as itself.
        const QString cleaned = validName(sheetFilter.keyword, 2);
        const QString fallback = QStringLiteral("工作表");
        if (sheetFilter.keyword != fallback && cleaned == fallback) {
            message = QStringLiteral("未填写工作表名关键词");
            return false;
        }
        sheetFilter.keyword = cleaned;
    }

    if (comboBoxLogic->count() == 1 && sheetFilter.sheetNumbers.size() > 1) {
        message = QStringLiteral("只能填写一个工作表编号");
        return false;
    }
    message.clear();
    return true;
}

void SheetFilterWidget::setOptionsEnabled(const bool &enabled)
{
    for (QRadioButton *button : qAsConst(typeButtons))
        button->setEnabled(enabled);
    comboBoxLogic->setEnabled(enabled);
    lineEditKeyword->setEnabled(enabled);
    lineEditNumbers->setEnabled(enabled);
}

void SheetFilterWidget::hideFilterType(int type)
{
    switch (type) {
    case 0:
    case 1: {
        // Only a choice the dialog cannot offer moves to the other of the two; any other shown choice stays.
        typeButtons.at(type)->hide();
        if (typeGroup.checkedId() == type || typeGroup.checkedId() < 0) {
            const int other = type == 0 ? 1 : 0;
            typeButtons.at(other)->setChecked(true);
            applyType(other);
        }
        break;
    }
    case 2:
    case 3:
        typeButtons.at(type)->hide();
        break;
    case 4:
        typeButtons.at(type)->hide();
        comboBoxLogic->hide();
        lineEditKeyword->hide();
        break;
    case 5:
        typeButtons.at(type)->hide();
        lineEditNumbers->hide();
        break;
    default:
        break;
    }
}

void SheetFilterWidget::keepOnlyEqualLogic()
{
    while (comboBoxLogic->count() > 1)
        comboBoxLogic->removeItem(comboBoxLogic->count() - 1);
}
