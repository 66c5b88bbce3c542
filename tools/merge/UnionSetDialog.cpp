/*
 * Lets the user edit a copy of the merge-sheets options and hands the result out through a signal.
 * The constructor has buildForm lay out the widgets, then fills them from the given record and
 * connects them; buildForm must run first because it creates the widgets that the later steps
 * touch. Clicks adjust the wording, the spin boxes and parts of info while the form is open.
 * Accepting reads the widgets once more, so the emitted options match what is shown, while closing
 * the window in another way emits no options.
 */
#include "tools/merge/UnionSetDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString TitleStyle = QStringLiteral("color: rgb(0, 0, 255);");

// Names a widget and passes it on with its own type, so creation, naming and assignment fit in one
// expression. Object names are what findChild and style sheet selectors look widgets up by.
template <class Widget> Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel *blueLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setStyleSheet(TitleStyle);
    // The cap leaves the extra height of an enlarged dialog to the group boxes instead of the
    // headings.
    label->setMaximumHeight(30);
    return label;
}

QSpinBox *countBox(const QString &name, QWidget *parent)
{
    auto *box = named(new QSpinBox(parent), name);
    // The minimum is 1 because both counted choices mean at least one title line; having no titles
    // is a radio button of its own.
    box->setRange(1, 10);
    box->setValue(1);
    box->setMinimumWidth(50);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// Takes up the spare width of a row: after pushButtonAbout it keeps the heading to the left,
// before the check boxes it pushes them to the right. The layout it is added to takes ownership.
QSpacerItem *gap()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void showPicture(QLabel *label, const QString &path)
{
    const QPixmap picture(path);
    label->setPixmap(picture);
    // Pins the label to the picture's size, so the layout cannot stretch or squeeze it. A picture
    // that fails to load has size 0 x 0, and its label then takes no room.
    label->setFixedSize(picture.size());
}

} // namespace

// info is a copy of the record, so edits stay inside the dialog until they are accepted.
// setChecked does not emit idClicked, which is why the starting wording and the enabled state of
// the spin boxes are set here directly instead of by the click handlers.
UnionSetDialog::UnionSetDialog(const UnionInfo &record, const bool &isCom, QWidget *parent)
    : QDialog(parent)
    , info(record)
{
    buildForm();
    setWindowTitle(QStringLiteral("合并模式设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Queued connections look argument types up by name, so the type is registered before the
    // dialog can emit its settings.
    qRegisterMetaType<UnionInfo>("UnionInfo");
    qRegisterMetaType<UnionInfo>("UnionInfo&");

    // The ids equal the values of UnionInfo::direction, so a clicked or checked id is stored
    // without translation.
    directionGroup.addButton(radioButtonHorizontal, 1);
    directionGroup.addButton(radioButtonVertical, 2);
    // button() returns null for an id that is not in the group; such a record leaves both buttons
    // unchecked.
    if (QAbstractButton *button = directionGroup.button(info.direction))
        button->setChecked(true);
    showDirection(info.direction);
    connect(&directionGroup, &QButtonGroup::idClicked, this, [this](int id) {
        info.direction = id;
        showDirection(id);
    });

    // These ids only tell the three cases apart. Unlike the direction and mode ids they are not
    // values of the field, where sign and size carry the choice.
    titleGroup.addButton(radioButtonNotAuto1, 1);
    titleGroup.addButton(radioButtonNotAuto2, 2);
    titleGroup.addButton(radioButtonAuto, 3);
    // The sign of titleRows picks the radio button and its size fills both boxes: -2 checks
    // radioButtonNotAuto2, enables spinBoxHeadSize1 and shows 2 in each box. For 0 the count is
    // raised to 1, the boxes' minimum, and both boxes are disabled.
    const int count = qMax(1, qAbs(info.titleRows));
    (info.titleRows == 0 ? radioButtonNotAuto1 : info.titleRows < 0 ? radioButtonNotAuto2 : radioButtonAuto)
        ->setChecked(true);
    spinBoxHeadSize1->setEnabled(info.titleRows < 0);
    spinBoxHeadSize2->setEnabled(info.titleRows > 0);
    spinBoxHeadSize1->setValue(count);
    spinBoxHeadSize2->setValue(count);
    connect(&titleGroup, &QButtonGroup::idClicked, this,
            &UnionSetDialog::onTitleButtonClicked);

    // As with the direction, the ids 1 to 3 are the mergeMode values themselves.
    modeGroup.addButton(radioButtonType1, 1);
    modeGroup.addButton(radioButtonType2, 2);
    modeGroup.addButton(radioButtonType3, 3);
    if (QAbstractButton *button = modeGroup.button(info.mergeMode))
        button->setChecked(true);
    connect(&modeGroup, &QButtonGroup::idClicked, this,
            [this](int id) { info.mergeMode = id; });

    showPicture(labelHorizontal, QStringLiteral(":/images/desc/horizontal.png"));
    showPicture(labelVertical, QStringLiteral(":/images/desc/vertical.png"));
    showPicture(labelType1, QStringLiteral(":/images/desc/unionType1.png"));
    showPicture(labelType2, QStringLiteral(":/images/desc/unionType2.png"));
    showPicture(labelType3, QStringLiteral(":/images/desc/unionType3.png"));

    checkBoxMaxHeight->setChecked(info.maxRowHeight);
    checkBoxMaxWidth->setChecked(info.maxColWidth);
    checkBoxHaveSpan->setChecked(info.keepMerged);
    checkBoxFormula->setChecked(info.copyFormula);
    checkBoxShowSource->setChecked(info.addSource);
    // Without isCom the box is only hidden: it keeps the state taken from the record, and
    // accepting writes that state back to copyFormula.
    checkBoxFormula->setVisible(isCom);
    checkBoxMaxHeight->setToolTip(QStringLiteral("多个表格中的数据合并到同一行时，行高取最大值"));
    checkBoxMaxWidth->setToolTip(QStringLiteral("多个表格中的数据合并到同一列时，列宽取最大值"));
    checkBoxHaveSpan->setToolTip(QStringLiteral("尽可能同步原表格中的合并单元格"));
    checkBoxShowSource->setToolTip(QStringLiteral("合并后在最前面显示数据来源"));
    checkBoxFormula->setToolTip(QStringLiteral("合并时提取单元格公式，但有可能因为行列顺序变化导致公式失效"));

    pushButtonAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    connect(pushButtonAbout, &QPushButton::clicked, this, &UnionSetDialog::showAbout);
    pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(pushButtonAccept, &QPushButton::clicked, this, &UnionSetDialog::slotOnAcceptButtonClicked);
}

// Creates widgets and layouts only; connecting signals and applying the settings is left to the
// constructor. Widgets needed later are kept in members, and the parent of each widget deletes it.
void UnionSetDialog::buildForm()
{
    setObjectName(QStringLiteral("UnionSetDialog"));
    resize(700, 400);
    // Child widgets without a font of their own inherit this one, so the size is set once on the
    // dialog.
    QFont font = this->font();
    font.setPointSize(11);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(9, 9, 9, 9);

    // Direction.
    auto *directionBlock = new QVBoxLayout;
    directionBlock->setSpacing(0);
    auto *labelDrct = blueLabel(QStringLiteral("labelDrct"), QStringLiteral("合并方向"), this);
    labelDrct->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    directionBlock->addWidget(labelDrct);
    auto *groupBox = named(new QGroupBox(this), QStringLiteral("groupBox"));
    auto *directionRow = new QHBoxLayout(groupBox);
    directionRow->setContentsMargins(8, 8, 8, 8);
    directionRow->setSpacing(5);
    radioButtonVertical = named(new QRadioButton(QStringLiteral("纵向合并"), groupBox), QStringLiteral("radioButtonVertical"));
    labelVertical = named(new QLabel(groupBox), QStringLiteral("labelVertical"));
    radioButtonHorizontal =
        named(new QRadioButton(QStringLiteral("横向合并"), groupBox), QStringLiteral("radioButtonHorizontal"));
    labelHorizontal = named(new QLabel(groupBox), QStringLiteral("labelHorizontal"));
    directionRow->addWidget(radioButtonVertical);
    // Equal stretch shares the spare width between the two picture cells, while the radio buttons
    // keep their natural width.
    directionRow->addWidget(labelVertical, 1);
    directionRow->addWidget(radioButtonHorizontal);
    directionRow->addWidget(labelHorizontal, 1);
    directionBlock->addWidget(groupBox);
    layout->addLayout(directionBlock);

    // Title lines.
    auto *titleHead = new QHBoxLayout;
    titleHead->setSpacing(5);
    titleHead->addWidget(blueLabel(QStringLiteral("label_2"), QStringLiteral("表头(标题)行列（用于智能匹配）"), this));
    pushButtonAbout = named(new QPushButton(this), QStringLiteral("pushButtonAbout"));
    pushButtonAbout->setMaximumSize(24, 24);
    titleHead->addWidget(pushButtonAbout);
    titleHead->addItem(gap());
    layout->addLayout(titleHead);

    auto *groupBox_2 = named(new QGroupBox(this), QStringLiteral("groupBox_2"));
    auto *titleRow = new QHBoxLayout(groupBox_2);
    titleRow->setContentsMargins(9, 9, 9, 9);
    titleRow->setSpacing(6);
    auto *plain = new QVBoxLayout;
    radioButtonNotAuto1 = named(new QRadioButton(QStringLiteral("不自动匹配"), groupBox_2), QStringLiteral("radioButtonNotAuto1"));
    radioButtonNotAuto1->setToolTip(QStringLiteral("适用于无法匹配标题时"));
    auto *label_7 = named(new QLabel(QStringLiteral("  按原始顺序全部提取"), groupBox_2), QStringLiteral("label_7"));
    label_7->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    plain->addWidget(radioButtonNotAuto1);
    plain->addWidget(label_7);
    titleRow->addLayout(plain);

    // The two counted choices: a radio button over "<label> [count] <unit>".
    const auto countedChoice = [groupBox_2, titleRow](QRadioButton *&radio, const QString &radioName,
                                                       const QString &text, const QString &tip, QLabel *&lead,
                                                       const QString &leadName, const QString &leadText,
                                                       QSpinBox *&count, const QString &countName, QLabel *&unit,
                                                       const QString &unitName) {
        auto *grid = new QGridLayout;
        // radio, lead, count and unit are references to the caller's pointers, so these
        // assignments fill the dialog's members (or the local label_4). The pointers are usable
        // only after the call.
        radio = named(new QRadioButton(text, groupBox_2), radioName);
        radio->setToolTip(tip);
        lead = named(new QLabel(leadText, groupBox_2), leadName);
        lead->setAlignment(Qt::AlignCenter);
        count = countBox(countName, groupBox_2);
        // Only a starting text: showDirection replaces it with the unit that fits the direction
        // before the dialog is shown.
        unit = named(new QLabel(QStringLiteral("行"), groupBox_2), unitName);
        // Spanning all three columns keeps a long radio button text from widening the lead column
        // below it.
        grid->addWidget(radio, 0, 0, 1, 3);
        grid->addWidget(lead, 1, 0);
        grid->addWidget(count, 1, 1);
        grid->addWidget(unit, 1, 2);
        titleRow->addLayout(grid);
    };
    // A local is enough here because this lead text reads the same in both directions. The second
    // choice passes the member label instead, since showDirection switches its text between left
    // and top.
    QLabel *label_4 = nullptr;
    countedChoice(radioButtonNotAuto2, QStringLiteral("radioButtonNotAuto2"), QStringLiteral("不自动匹配"),
                  QStringLiteral("适用于每个表都有标题且标题顺序完全一致时"), label_4, QStringLiteral("label_4"),
                  QStringLiteral("但有标题"), spinBoxHeadSize1, QStringLiteral("spinBoxHeadSize1"), labelHeadName1,
                  QStringLiteral("labelHeadName1"));
    countedChoice(radioButtonAuto, QStringLiteral("radioButtonAuto"), QStringLiteral("自动匹配"),
                  QStringLiteral("适用于标题顺序不同但标题单元格内容完全一致时"), label, QStringLiteral("label"),
                  QStringLiteral("顶部"), spinBoxHeadSize2, QStringLiteral("spinBoxHeadSize2"), labelHeadName2,
                  QStringLiteral("labelHeadName2"));
    layout->addWidget(groupBox_2);

    // Merge mode.
    auto *modeBlock = new QVBoxLayout;
    modeBlock->setSpacing(0);
    modeBlock->addWidget(blueLabel(QStringLiteral("label_6"), QStringLiteral("合并模式"), this));
    auto *groupBox_3 = named(new QGroupBox(this), QStringLiteral("groupBox_3"));
    auto *modeGrid = new QGridLayout(groupBox_3);
    modeGrid->setContentsMargins(5, 5, 5, 5);
    modeGrid->setHorizontalSpacing(5);
    modeGrid->setVerticalSpacing(0);
    radioButtonType1 = named(new QRadioButton(QStringLiteral("合并为一个工作表"), groupBox_3), QStringLiteral("radioButtonType1"));
    radioButtonType2 = named(new QRadioButton(QStringLiteral("整合到一个工作簿"), groupBox_3), QStringLiteral("radioButtonType2"));
    radioButtonType3 = named(new QRadioButton(QStringLiteral("合并同名工作表"), groupBox_3), QStringLiteral("radioButtonType3"));
    labelType1 = named(new QLabel(groupBox_3), QStringLiteral("labelType1"));
    labelType2 = named(new QLabel(groupBox_3), QStringLiteral("labelType2"));
    labelType3 = named(new QLabel(groupBox_3), QStringLiteral("labelType3"));
    modeGrid->addWidget(radioButtonType1, 0, 0);
    modeGrid->addWidget(labelType1, 0, 1);
    modeGrid->addWidget(radioButtonType2, 1, 0);
    modeGrid->addWidget(labelType2, 1, 1);
    modeGrid->addWidget(radioButtonType3, 2, 0);
    modeGrid->addWidget(labelType3, 2, 1);
    modeBlock->addWidget(groupBox_3);
    layout->addLayout(modeBlock);

    // Options and the accept button.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(5);
    auto *stateLabel = named(new QLabel(this), QStringLiteral("stateLabel"));
    stateLabel->setStyleSheet(TitleStyle);
    bottom->addWidget(stateLabel);
    bottom->addItem(gap());
    checkBoxMaxHeight = named(new QCheckBox(QStringLiteral("最大行高"), this), QStringLiteral("checkBoxMaxHeight"));
    checkBoxMaxWidth = named(new QCheckBox(QStringLiteral("最大列宽"), this), QStringLiteral("checkBoxMaxWidth"));
    checkBoxHaveSpan = named(new QCheckBox(QStringLiteral("提取合并单元格"), this), QStringLiteral("checkBoxHaveSpan"));
    checkBoxFormula = named(new QCheckBox(QStringLiteral("提取公式"), this), QStringLiteral("checkBoxFormula"));
    checkBoxShowSource = named(new QCheckBox(QStringLiteral("添加来源"), this), QStringLiteral("checkBoxShowSource"));
    pushButtonAccept = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("pushButtonAccept"));
    // The casts give the braced list one element type; a range-for over a list of different
    // pointer types does not compile. The list order is the order in the row, with the accept
    // button last.
    for (QWidget *widget : {static_cast<QWidget *>(checkBoxMaxHeight), static_cast<QWidget *>(checkBoxMaxWidth),
                            static_cast<QWidget *>(checkBoxHaveSpan), static_cast<QWidget *>(checkBoxFormula),
                            static_cast<QWidget *>(checkBoxShowSource), static_cast<QWidget *>(pushButtonAccept)})
        bottom->addWidget(widget);
    layout->addLayout(bottom);
}

// Words the title choices for the direction: side by side, titles are columns at the left;
// stacked, they are rows at the top. A value other than 1 reads as stacked. It writes to labels
// made by buildForm, so it cannot be called earlier.
void UnionSetDialog::showDirection(int direction)
{
    const bool sideBySide = direction == 1;
    label->setText(sideBySide ? QStringLiteral("左侧") : QStringLiteral("顶部"));
    const QString unit = sideBySide ? QStringLiteral("列") : QStringLiteral("行");
    labelHeadName1->setText(unit);
    labelHeadName2->setText(unit);
}

void UnionSetDialog::onTitleButtonClicked(int id)
{
    // info.titleRows is left alone in this case, which lets a later click bring the old count
    // back: from -3, clicking id 1 and then id 3 shows 3 again.
    if (id == 1) {
        for (QSpinBox *box : {spinBoxHeadSize1, spinBoxHeadSize2}) {
            // The range has to reach down to 0 first; with a minimum of 1, setValue(0) would be
            // clamped to 1.
            box->setRange(0, 20);
            box->setValue(0);
            box->setEnabled(false);
        }
        return;
    }
    // The chosen box starts at the greater count already shown, so switching keeps what the user set.
    QSpinBox *chosen = id == 2 ? spinBoxHeadSize1 : spinBoxHeadSize2;
    QSpinBox *other = id == 2 ? spinBoxHeadSize2 : spinBoxHeadSize1;
    chosen->setRange(1, 20);
    chosen->setValue(1);
    chosen->setEnabled(true);
    // Having just been reset to 1, the chosen box takes its count from the other box or from info.
    // With titleRows at -3 and 3 in the first box, a click on id 3 gives max(max(1, 3), 3) = 3.
    chosen->setValue(qMax(qMax(chosen->value(), other->value()), qAbs(info.titleRows)));
    // The other box is disabled but keeps its number, so a switch back can compare against it.
    other->setEnabled(false);
    // Negative stands for titles in a fixed order, positive for titles matched by text. Later
    // edits in the box reach this field only when the accept handler reads it.
    info.titleRows = id == 2 ? -chosen->value() : chosen->value();
}

// exec() returns only once the window is closed, so deleteLater cannot remove it while it is open.
// Without deleteLater each call would leave one more child window alive until the settings dialog
// itself is destroyed.
void UnionSetDialog::showAbout()
{
    auto *about = new QDialog(this);
    about->setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    about->setWindowTitle(QStringLiteral("多行标题自动匹配原理"));
    about->setFixedSize(770, 360);
    auto *layout = new QVBoxLayout(about);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *picture = new QLabel(about);
    layout->addWidget(picture);
    // setFixedSize has already given the window its size, so the picture is scaled to exactly 770
    // x 360, whatever its own proportions.
    picture->setPixmap(QPixmap(QStringLiteral(":/images/desc/AutoHead.png"))
                           .scaled(about->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    about->exec();
    about->deleteLater();
}

void UnionSetDialog::slotOnAcceptButtonClicked()
{
    info.direction = directionGroup.checkedId();
    info.mergeMode = modeGroup.checkedId();
    info.maxRowHeight = checkBoxMaxHeight->isChecked();
    info.maxColWidth = checkBoxMaxWidth->isChecked();
    info.keepMerged = checkBoxHaveSpan->isChecked();
    info.copyFormula = checkBoxFormula->isChecked();
    info.addSource = checkBoxShowSource->isChecked();
    // The count is derived afresh because edits in the spin boxes are not written to info as they
    // happen. With 4 in the enabled box, radioButtonNotAuto2 gives -4 and radioButtonAuto gives 4.
    if (radioButtonNotAuto1->isChecked())
        info.titleRows = 0;
    else if (radioButtonNotAuto2->isChecked())
        info.titleRows = -spinBoxHeadSize1->value();
    else if (radioButtonAuto->isChecked())
        info.titleRows = spinBoxHeadSize2->value();
    // Has to follow the assignments above, since the signal carries info as it stands at this
    // moment.
    emit signalOnDialogAccept(info);
    close();
}
