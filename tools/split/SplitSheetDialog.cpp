/*
 * Asks for the settings of a split in one dialog shared by several split modes. The form creates
 * the widgets of every mode, and the constructor loads the given settings, rewords labels and
 * hides what the mode does not use. In mode 0 a table previews the head rows and its header
 * carries the ticks of the split columns; changing the head count refills it. Accepting checks the
 * entries, writes them into the dialog's own copy of the settings and emits that copy, so the
 * caller's settings stay untouched until it takes the signal.
 */
#include "tools/split/SplitSheetDialog.h"

#include "dialogs/Prompt.h"
#include "Base/TablePage.h"
#include "widgets/QHeaderViewCheck.h"
#include "workers/TextFunctions.h"
#include "widgets/TableFit.h"

#include <SheetDoc.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString TitleStyle = QStringLiteral("color: rgb(0, 0, 255);");
const QString HeadTip = QStringLiteral("每拆分出一张表都会复制表头和标题行");
const QString FormulaTip = QStringLiteral(
    "调用模式中，按数量（行数、列数、个数）拆分表格的原理是复制单元格区域，粘贴到拆分后的表格\n"
    "如果单元格中有公式，公式会一起复制。\n如果因为公式引用造成无效值，请取消勾选复制公式");
// Pixels the dialog gains or loses for each head row.
constexpr int LineHeight = 30;

QLabel *titleLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(TitleStyle);
    return label;
}

QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A number box that remembers an entry out of its range: leaving the box (or Enter) would otherwise put the
// previous value back without a word, and the task would run with a number the user did not give.
class RangeSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    // The entry turned back, empty when the box took what was typed.
    QString refused;

protected:
    // Back in the box, the user sees the value it holds and may type again.
    void focusInEvent(QFocusEvent *event) override
    {
        refused.clear();
        QSpinBox::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // Must come before the base class call, which puts an acceptable value back and so wipes
        // out the entry to be noted.
        note();
        QSpinBox::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter makes the box settle its text just as leaving it does, so the entry is noted here
        // too.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            note();
        QSpinBox::keyPressEvent(event);
    }

private:
    void note()
    {
        // A 0 typed into a box from 1 to 1000 is noted as "0"; an acceptable entry leaves the
        // earlier note alone.
        if (!hasAcceptableInput())
            refused = cleanText();
    }
};

// The maximum comes before the minimum here, the reverse of setRange.
QSpinBox *spinBox(const QString &name, int maximum, int minimum, QWidget *parent)
{
    auto *box = new RangeSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// A box laying out its widgets in one row, closed by a spacer.
QGroupBox *rowBox(const QString &name, const QList<QWidget *> &widgets, QWidget *parent, int spacing = 6)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(name);
    auto *layout = new QHBoxLayout(box);
    layout->setSpacing(spacing);
    layout->setContentsMargins(9, 9, 9, 9);
    // Adding a widget to the layout makes the box its parent, so hiding the box hides its number
    // box too; rangeRefusal relies on that.
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return box;
}

} // namespace

// Holds bare pointers to the widgets, which are unset until setupUi has run. The widgets belong to
// the dialog through their parents, so deleting the form frees none of them.
struct SplitSheetDialog::Form
{
    QLabel *labelTitleHead, *labelHead1, *labelHead2;
    QSpinBox *spinBoxHead;
    QGroupBox *groupBoxHead;
    QLabel *labelTitleField, *label_13;
    QGroupBox *groupBoxField;
    QTableWidget *tableWidget;
    QRadioButton *radioButtonColName, *radioButtonColNumb;
    QLabel *label_6, *labelRows;
    QSpinBox *spinBoxRows;
    QGroupBox *groupBoxRows;
    QLabel *label_4, *label_5;
    QSpinBox *spinBoxCount;
    QGroupBox *groupBoxCount;
    QLabel *label_8, *label_9;
    QSpinBox *spinBoxTotal;
    QGroupBox *groupBoxTotal;
    QLabel *labelTitleFoot, *labelFoot, *labelXlsx;
    QSpinBox *spinBoxBottom;
    QGroupBox *groupBoxFoot;
    QLabel *labelTitleExport;
    QRadioButton *radioButtonBook, *radioButtonSheet;
    QGroupBox *groupBoxExport;
    QCheckBox *checkBoxFormula;
    QPushButton *pushButtonAccept;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("SplitSheetDialog"));
        auto *layout = new QVBoxLayout(dialog);
        layout->setSpacing(6);
        layout->setContentsMargins(9, 9, 9, 9);

        labelTitleHead = titleLabel(QStringLiteral("labelTitleHead"), QStringLiteral("表头设置"), dialog);
        labelHead1 = plainLabel(QStringLiteral("labelHead1"), QStringLiteral("标题行数量："), dialog);
        labelHead1->setToolTip(HeadTip);
        spinBoxHead = spinBox(QStringLiteral("spinBoxHead"), 99, 0, dialog);
        spinBoxHead->setToolTip(HeadTip);
        labelHead2 = plainLabel(QStringLiteral("labelHead2"), QStringLiteral("（填表头+标题的行数）"), dialog);
        groupBoxHead = rowBox(QStringLiteral("groupBoxHead"), {labelHead1, spinBoxHead, labelHead2}, dialog, 8);
        groupBoxHead->setTitle(QString());

        labelTitleField = titleLabel(QStringLiteral("labelTitleField"), QStringLiteral("拆分方法"), dialog);
        groupBoxField = new QGroupBox(dialog);
        groupBoxField->setObjectName(QStringLiteral("groupBoxField"));
        groupBoxField->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        auto *fieldLayout = new QVBoxLayout(groupBoxField);
        fieldLayout->setContentsMargins(9, 9, 9, 9);
        tableWidget = new QTableWidget(groupBoxField);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        tableWidget->setShowGrid(false);
        fieldLayout->addWidget(tableWidget);
        label_13 = plainLabel(QStringLiteral("label_13"), QStringLiteral("定位拆分列方式："), groupBoxField);
        radioButtonColName = new QRadioButton(QStringLiteral("寻找标题所在列"), groupBoxField);
        radioButtonColName->setObjectName(QStringLiteral("radioButtonColName"));
        radioButtonColNumb = new QRadioButton(QStringLiteral("按勾选列编号"), groupBoxField);
        radioButtonColNumb->setObjectName(QStringLiteral("radioButtonColNumb"));
        auto *locateRow = new QHBoxLayout;
        locateRow->addWidget(label_13);
        locateRow->addWidget(radioButtonColName);
        locateRow->addWidget(radioButtonColNumb);
        locateRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        fieldLayout->addLayout(locateRow);

        label_6 = plainLabel(QStringLiteral("label_6"), QStringLiteral("每个工作表每"), dialog);
        spinBoxRows = spinBox(QStringLiteral("spinBoxRows"), 100000, 1, dialog);
        // Works only because spinBox() has already set the range: a fresh QSpinBox ends at 99 and
        // would cut 1000 down to that. The start value lasts until the constructor loads the
        // settings.
        spinBoxRows->setValue(1000);
        labelRows = plainLabel(QStringLiteral("labelRows"), QStringLiteral("行拆分为一个"), dialog);
        groupBoxRows = rowBox(QStringLiteral("groupBoxRows"), {label_6, spinBoxRows, labelRows}, dialog);

        label_4 = plainLabel(QStringLiteral("label_4"), QStringLiteral("每个工作表平均拆分为"), dialog);
        spinBoxCount = spinBox(QStringLiteral("spinBoxCount"), 1000, 1, dialog);
        spinBoxCount->setValue(10);
        label_5 = plainLabel(QStringLiteral("label_5"), QStringLiteral("个"), dialog);
        groupBoxCount = rowBox(QStringLiteral("groupBoxCount"), {label_4, spinBoxCount, label_5}, dialog);

        label_8 = plainLabel(QStringLiteral("label_8"), QStringLiteral("汇总后每"), dialog);
        spinBoxTotal = spinBox(QStringLiteral("spinBoxTotal"), 100000, 1, dialog);
        spinBoxTotal->setValue(1000);
        label_9 = plainLabel(QStringLiteral("label_9"), QStringLiteral("行拆分为一个"), dialog);
        groupBoxTotal = rowBox(QStringLiteral("groupBoxTotal"), {label_8, spinBoxTotal, label_9}, dialog);

        labelTitleFoot = titleLabel(QStringLiteral("labelTitleFoot"), QStringLiteral("表尾设置"), dialog);
        labelFoot = plainLabel(QStringLiteral("labelFoot"), QStringLiteral("表尾行数："), dialog);
        labelFoot->setToolTip(HeadTip);
        spinBoxBottom = spinBox(QStringLiteral("spinBoxBottom"), 99, 0, dialog);
        spinBoxBottom->setToolTip(HeadTip);
        labelXlsx = plainLabel(QStringLiteral("labelXlsx"), QStringLiteral("（xlsx表尾空白行列程序会自动跳过）"), dialog);
        groupBoxFoot = rowBox(QStringLiteral("groupBoxFoot"), {labelFoot, spinBoxBottom, labelXlsx}, dialog);

        labelTitleExport = titleLabel(QStringLiteral("labelTitleExport"), QStringLiteral("导出模式"), dialog);
        radioButtonBook = new QRadioButton(QStringLiteral("每组拆分为一个文件（一簿一表）"), dialog);
        radioButtonBook->setObjectName(QStringLiteral("radioButtonBook"));
        radioButtonSheet = new QRadioButton(QStringLiteral("每组拆分为一个工作表（一簿多表）"), dialog);
        radioButtonSheet->setObjectName(QStringLiteral("radioButtonSheet"));
        groupBoxExport = new QGroupBox(dialog);
        groupBoxExport->setObjectName(QStringLiteral("groupBoxExport"));
        auto *exportLayout = new QVBoxLayout(groupBoxExport);
        exportLayout->addWidget(radioButtonBook);
        exportLayout->addWidget(radioButtonSheet);

        checkBoxFormula = new QCheckBox(QStringLiteral("复制公式"), dialog);
        checkBoxFormula->setObjectName(QStringLiteral("checkBoxFormula"));
        pushButtonAccept = new QPushButton(QStringLiteral("确定"), dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
        auto *bottomRow = new QHBoxLayout;
        bottomRow->addWidget(checkBoxFormula);
        bottomRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        bottomRow->addWidget(pushButtonAccept);

        // The list order is the order from top to bottom. Boxes hidden later take no room in the
        // layout, so one list serves all modes.
        for (QWidget *widget : QList<QWidget *>{labelTitleHead, groupBoxHead, labelTitleField, groupBoxField,
                                                groupBoxRows, groupBoxCount, groupBoxTotal, labelTitleFoot,
                                                groupBoxFoot, labelTitleExport, groupBoxExport})
            layout->addWidget(widget);
        layout->addLayout(bottomRow);
    }
};

// Inside the constructor the names sheet and info mean the parameters, not the members; the
// dialog's own copy is reached through this->info. The two differ once a value has been clamped.
SplitSheetDialog::SplitSheetDialog(const SheetInfo &sheet, const SplitInfo &info, const bool &isCom, QWidget *parent)
    : QDialog(parent), sheet(sheet), info(info), ui(new Form)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("拆分工作表设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    qRegisterMetaType<SplitInfo>("SplitInfo");

    // setValue clamps without notice: 120 head rows become 99.
    ui->spinBoxHead->setValue(info.headRows);
    ui->spinBoxBottom->setValue(info.tailRows);
    ui->spinBoxRows->setValue(info.partSize);
    ui->spinBoxCount->setValue(info.partCount);
    // partSize fills both this box and the rows box. The two are not shown in the same mode, and
    // accepting reads back the one that belongs to the mode.
    ui->spinBoxTotal->setValue(info.partSize);
    // What the box holds after clamping is what the table shows and the dialog grows from.
    this->info.headRows = ui->spinBoxHead->value();

    const int mode = info.mode;
    if (mode == 0) {
        buildHeaderTable();
        // Connected after the box is loaded and the columns exist, so loading does not trigger a
        // refill; the direct call below does the first fill.
        connect(ui->spinBoxHead, QOverload<int>::of(&QSpinBox::valueChanged), this, &SplitSheetDialog::flushTableView);
        flushTableView();
    }
    // In this mode headRows, tailRows and partSize count columns, although the fields keep their
    // names.
    if (mode == 3) {
        ui->labelHead1->setText(QStringLiteral("标题列数量："));
        ui->labelHead2->setText(QStringLiteral("（填表头+标题的列数）该区域不参与拆分"));
        ui->labelRows->setText(QStringLiteral("列拆分为一个"));
        ui->labelFoot->setText(QStringLiteral("表尾列数："));
    }
    // The button ids are the values stored in locateMode. An unknown value finds no button and
    // leaves both unticked.
    locateGroup.addButton(ui->radioButtonColName, 1);
    locateGroup.addButton(ui->radioButtonColNumb, 2);
    if (QAbstractButton *button = locateGroup.button(info.locateMode))
        button->setChecked(true);
    // Mode 0 means that there is no export choice to make: the group stays empty and its box is
    // hidden below.
    if (info.exportMode > 0) {
        exportGroup.addButton(ui->radioButtonBook, 1);
        exportGroup.addButton(ui->radioButtonSheet, 2);
        if (QAbstractButton *button = exportGroup.button(info.exportMode))
            button->setChecked(true);
    }
    // Where the box is hidden it also stays unticked, so accepting then stores copyFormula as
    // false, whatever came in.
    if (isCom && mode != 0) {
        ui->checkBoxFormula->setChecked(info.copyFormula);
        ui->checkBoxFormula->setToolTip(FormulaTip);
    } else {
        ui->checkBoxFormula->hide();
    }

    // The head box is shown in every mode. Mode 2, for example, adds only the part count and the
    // tail, plus the export choice if there is one.
    ui->labelTitleField->setVisible(mode == 0);
    ui->groupBoxField->setVisible(mode == 0);
    ui->groupBoxRows->setVisible(mode == 1 || mode == 3);
    ui->groupBoxCount->setVisible(mode == 2);
    ui->groupBoxTotal->setVisible(mode == 4);
    ui->labelTitleFoot->setVisible(mode != 4);
    ui->groupBoxFoot->setVisible(mode != 4);
    ui->labelTitleExport->setVisible(info.exportMode != 0);
    ui->groupBoxExport->setVisible(info.exportMode != 0);

    // Mode 0 needs the extra height for its preview: with 3 head rows the dialog opens at 400 + 3
    // * 30 = 490. The clamped member is used because flushTableView later resizes by the
    // difference from it.
    const int base = mode == 0 ? 400 : mode == 4 ? 128 : 200;
    resize(360, base + LineHeight * this->info.headRows);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &SplitSheetDialog::slotOnPushButtonAcceptClicked);
}

SplitSheetDialog::~SplitSheetDialog()
{
    delete ui;
}

// Sets up the columns, the tick header and the view's behaviour once; the rows are filled by
// flushTableView each time the head count changes.
void SplitSheetDialog::buildHeaderTable()
{
    headerView = new QHeaderViewCheck(Qt::Horizontal, ui->tableWidget);
    ui->tableWidget->setHorizontalHeader(headerView);
    int columns = 0;
    // The preview runs from the range's first column to the workbook's last: with m_cols 10 and
    // firstCol 3 that is 10 - 2 = 8 sections, for columns 3 to 10. Without a workbook there are
    // none.
    if (info.excel)
        columns = qMax(0, info.excel->m_cols - (sheet.firstCol - 1));
    ui->tableWidget->setColumnCount(columns);
    ui->tableWidget->setShowGrid(false);
    // Ticking a column must not move the table: the click on a header selects that column, and a view that
    // scrolled to its current cell would jump to the start of a merged title and put the next column under the
    // mouse.
    ui->tableWidget->setAutoScroll(false);
    // A preview of the sheet's head rows: read, never edited.
    ui->tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    TableFit::keepRowsFitting(ui->tableWidget);
    // Cells draw only their right and bottom borders, so neighbours do not double a line; this
    // stands in for the grid switched off above.
    ui->tableWidget->setStyleSheet(QStringLiteral(
        "QTableWidget::Item { padding: 2px; border: 1px solid #888888; border-width: 0px 1px 1px 0px; }"));
    // The sections name the sheet's own columns from the range's first one, so what is ticked is what the
    // workers read.
    for (int c = 0; c < columns; ++c) {
        // Sections count from 0, while splitColumns holds the sheet's column numbers: with
        // firstCol 3, section 2 is column 5. Accepting applies the same shift, so both places must
        // change together.
        const int column = sheet.firstCol + c;
        auto *item = new QTableWidgetItem(columnToLetters(column));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
        item->setCheckState(Qt::Unchecked);
        ui->tableWidget->setHorizontalHeaderItem(c, item);
        if (info.splitColumns.contains(column))
            headerView->setCheckState(c, Qt::Checked);
    }
}

// Rebuilds the preview for the head count now in the box; it runs once from the constructor and
// then on each change of that box.
void SplitSheetDialog::flushTableView()
{
    QTableWidget *table = ui->tableWidget;
    table->clearContents();
    const int wanted = ui->spinBoxHead->value();
    // Growing from 2 to 5 head rows adds 90 to the height. The new count is stored at once because
    // the loops below and the next difference start from it. The first call finds no difference.
    if (wanted != info.headRows) {
        resize(width(), height() + LineHeight * (wanted - info.headRows));
        info.headRows = wanted;
    }
    table->clearSpans();
    // Going through zero removes the old rows with their heights, so nothing measured for the
    // former content carries over.
    table->setRowCount(0);
    table->setRowCount(info.headRows);
    if (!info.excel)
        return;
    for (int r = 0; r < info.headRows; ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(info.excel->readText(sheet.firstRow + r, sheet.firstCol + c));
            item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, c, item);
        }
    }
    for (const Xlsx::CellRange &merged : info.excel->mergedCells()) {
        // Ranges that start below the head rows have no cell in the preview: with firstRow 1 and 2
        // head rows, one starting in row 3 is skipped.
        if (merged.firstRow() >= sheet.firstRow + info.headRows)
            continue;
        // Sheet positions become table indexes from 0, negative for a range that starts outside
        // the sheet's range.
        const int row = merged.firstRow() - sheet.firstRow;
        const int column = merged.firstColumn() - sheet.firstCol;
        // A range starting above or left of the shown area is left out.
        if (row < 0 || column < 0)
            continue;
        table->setSpan(row, column, merged.rowCount(), merged.columnCount());
        // A merged title's text starts at its left edge, where the view shows it; centred over a wide range it
        // would lie beyond the visible columns.
        if (QTableWidgetItem *item = table->item(row, column))
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Comes last, since it measures the rows just filled.
    showHeadRowsWhole();
}

// The preview is never lower than its header, its head rows (up to ten; more scroll) and the scroll bar below
// them, so no row shows only in part.
void SplitSheetDialog::showHeadRowsWhole()
{
    QTableWidget *table = ui->tableWidget;
    // Applies the style first, so that the sizes read below are the ones the table will really
    // have.
    table->ensurePolished();
    int rows = 0;
    for (int r = 0; r < qMin(table->rowCount(), 10); ++r)
        rows += table->rowHeight(r);
    const int header = table->horizontalHeader()->sizeHint().height();
    const int bar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    // For a header of 25, three rows of 30, a bar of 17 and a frame of 1, the minimum is 25 + 90 +
    // 17 + 2 + 2 = 136. It is only a lower bound: the layout may still give the table more.
    table->setMinimumHeight(header + rows + bar + 2 * table->frameWidth() + 2);
}

// The refusal of a number out of its box's range, naming the range; empty when every shown box holds its entry.
static QString rangeRefusal(const QWidget *dialog)
{
    // Stops at the first refusal; notes in the remaining boxes are kept and come up at the next
    // try.
    for (QSpinBox *box : dialog->findChildren<QSpinBox *>()) {
        // RangeSpinBox has no Q_OBJECT, so findChildren cannot tell it from a plain QSpinBox and
        // the cast has to.
        auto *ranged = dynamic_cast<RangeSpinBox *>(box);
        // A box the mode hides must not block accepting, as the user could not correct it.
        if (!ranged || !box->isVisibleTo(dialog) || !box->isEnabled())
            continue;
        // Two cases meet here: text still standing unaccepted in the box, and an entry already
        // turned back when the box was left, which only the note remembers.
        const QString entry = box->hasAcceptableInput() ? ranged->refused : box->cleanText();
        // Each note is reported once. If 0 was turned back to 10, the first click names the 0 and
        // a second click accepts the 10 now shown.
        ranged->refused.clear();
        if (entry.isEmpty() && box->hasAcceptableInput())
            continue;
        return QStringLiteral("设置有误：输入的数值“%1”超出范围，请输入%2到%3之间的整数")
            .arg(entry)
            .arg(box->minimum())
            .arg(box->maximum());
    }
    return QString();
}

void SplitSheetDialog::slotOnPushButtonAcceptClicked()
{
    // Checked before anything is written, so a refused number leaves the settings as they were.
    const QString refusal = rangeRefusal(this);
    if (!refusal.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), refusal, QMessageBox::Ok);
        return;
    }
    info.locateMode = locateGroup.checkedId();
    // With an empty group checkedId would give -1, so a hidden box is stored as 0, the value that
    // hid it.
    info.exportMode = ui->groupBoxExport->isHidden() ? 0 : exportGroup.checkedId();
    info.headRows = ui->spinBoxHead->value();
    info.tailRows = ui->spinBoxBottom->value();
    info.partSize = info.mode == 4 ? ui->spinBoxTotal->value() : ui->spinBoxRows->value();
    info.partCount = ui->spinBoxCount->value();
    info.copyFormula = ui->checkBoxFormula->isChecked();
    // Modes other than 0 have no columns to check. The signal goes out before close(), so directly
    // connected slots run while the dialog is still open.
    if (info.mode != 0) {
        emit signalOnDialogAccept(info);
        close();
        return;
    }
    // The ticks come back as section indexes, not as sheet columns.
    const QVector<int> ticked = headerView ? headerView->getCheckedColumns() : QVector<int>();
    if (ticked.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("设置有误：至少需勾选一个拆分列"),
                            QMessageBox::Ok);
        return;
    }
    // Finding a column by its title needs at least one head row to look in; locating by number
    // works with none.
    if (info.locateMode == 1 && info.headRows == 0) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("设置有误：按列内容拆分（动态定位标题所在列）时，表头+标题行数不能为零"),
                            QMessageBox::Ok);
        return;
    }
    // Emptied first, so columns unticked since the last time do not stay in the list.
    info.splitColumns.clear();
    for (const int section : ticked)
        info.splitColumns.append(sheet.firstCol + section);
    emit signalOnDialogAccept(info);
    close();
}
