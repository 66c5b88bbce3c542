/*
 * Edits one DiffSheetInfo: the constructor builds the controls and fills them from a copy of the
 * caller's settings, and accepting reads them back and emits the result. Colours go into the copy
 * as soon as they are picked, whereas the matching mode, range, check boxes and word lists stay in
 * the widgets until the dialog is accepted. Words reach the two tables through the same add slots,
 * whether they come from earlier settings, a new blank row or an imported workbook. Input that
 * fails a check leaves the dialog open, and closing the window without accepting emits no
 * settings.
 */
#include "tools/compare/DiffSheetDialog.h"

#include "dialogs/Prompt.h"
#include "Base/ExcelBase.h"
#include "Base/UnreadableFiles.h"
#include "workers/CellRangeText.h"

#include <SheetDoc.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives a plain 16 by 16 square of the colour, so a colour button shows its current choice.
QIcon colorIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

QLabel *blueLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    return label;
}

// The last title must belong to the column of remove buttons: it gets a fixed 80 pixels here,
// while resizeEvent sizes the text columns before it.
QTableWidget *wordTable(const QStringList &titles, QWidget *parent)
{
    auto *table = new QTableWidget(0, titles.size(), parent);
    table->setHorizontalHeaderLabels(titles);
    table->setColumnWidth(titles.size() - 1, 80);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return table;
}

} // namespace

DiffSheetDialog::DiffSheetDialog(const DiffSheetInfo &info, QWidget *parent) : QDialog(parent), diffInfo(info)
{
    qRegisterMetaType<DiffSheetInfo>("DiffSheetInfo");
    qRegisterMetaType<DiffSheetInfo>("DiffSheetInfo &");
    setObjectName(QStringLiteral("DiffSheetDialog"));
    setWindowTitle(QStringLiteral("表格对比设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The tables used by resizeEvent don't exist yet at this point. Qt holds back the resize event
    // of a hidden widget until it is shown, and by then the constructor has created them.
    resize(905, 440);
    QFont dialogFont = font();
    dialogFont.setPointSize(11);
    setFont(dialogFont);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(9, 9, 9, 9);
    grid->setSpacing(6);

    groupBox_1 = new QGroupBox(this);
    groupBox_1->setObjectName(QStringLiteral("groupBox_1"));
    auto *box1 = new QGridLayout(groupBox_1);
    comboBoxDiffType = new QComboBox(groupBox_1);
    comboBoxDiffType->setObjectName(QStringLiteral("comboBoxDiffType"));
    comboBoxDiffType->setEditable(false);
    comboBoxDiffType->setView(new QListView(comboBoxDiffType));
    comboBoxDiffType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The number stored with each item is the matchMode value that accepting reads back. The items
    // must stay in the order 1, 2, because the stored mode is turned into an index by subtracting
    // one.
    comboBoxDiffType->addItem(QStringLiteral("按工作表顺序对应"), 1);
    comboBoxDiffType->addItem(QStringLiteral("按工作表名称对应"), 2);
    lineEditRange = new QLineEdit(groupBox_1);
    lineEditRange->setObjectName(QStringLiteral("lineEditRange"));
    lineEditRange->setPlaceholderText(QStringLiteral("什么都不填代表比较整张表"));
    box1->addWidget(blueLabel(QStringLiteral("对应方式："), groupBox_1), 0, 0);
    box1->addWidget(comboBoxDiffType, 0, 1);
    box1->addWidget(blueLabel(QStringLiteral("行列范围："), groupBox_1), 1, 0);
    box1->addWidget(lineEditRange, 1, 1);

    groupBox_2 = new QGroupBox(this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *box2 = new QGridLayout(groupBox_2);
    pushButtonFontColor = new QPushButton(QStringLiteral("字体色"), groupBox_2);
    pushButtonFontColor->setObjectName(QStringLiteral("pushButtonFontColor"));
    pushButtonBgColor = new QPushButton(QStringLiteral("背景色"), groupBox_2);
    pushButtonBgColor->setObjectName(QStringLiteral("pushButtonBgColor"));
    const auto checkBox = [this](const QString &text, const char *name) {
        auto *box = new QCheckBox(text, groupBox_2);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    checkBoxCase = checkBox(QStringLiteral("忽略大小写"), "checkBoxCase");
    checkBoxSpace = checkBox(QStringLiteral("忽略空格"), "checkBoxSpace");
    checkBoxLine = checkBox(QStringLiteral("忽略换行符"), "checkBoxLine");
    checkBoxChEn = checkBox(QStringLiteral("中英文符号"), "checkBoxChEn");
    box2->addWidget(blueLabel(QStringLiteral("字符比较选项"), groupBox_2), 0, 0, 1, 2);
    box2->addWidget(pushButtonFontColor, 0, 2);
    box2->addWidget(pushButtonBgColor, 0, 3);
    box2->addWidget(checkBoxCase, 1, 0);
    box2->addWidget(checkBoxSpace, 1, 1);
    box2->addWidget(checkBoxLine, 1, 2);
    box2->addWidget(checkBoxChEn, 1, 3);

    // Builds one word list box: title and two buttons in a row above the table. The pointers are
    // taken by reference because the lambda fills in the dialog's own members, which the
    // connections and slots use later.
    const auto wordBox = [this](QGroupBox *&box, const char *name, const QString &title, QPushButton *&import,
                                const char *importName, QPushButton *&add, const char *addName,
                                QTableWidget *&table, const char *tableName, const QStringList &titles) {
        box = new QGroupBox(this);
        box->setObjectName(QString::fromLatin1(name));
        auto *column = new QVBoxLayout(box);
        auto *row = new QHBoxLayout;
        import = new QPushButton(QIcon(QStringLiteral(":/images/button/import.png")), QStringLiteral("导入"), box);
        import->setObjectName(QString::fromLatin1(importName));
        add = new QPushButton(QIcon(QStringLiteral(":/images/button/add.png")), QStringLiteral("添加"), box);
        add->setObjectName(QString::fromLatin1(addName));
        row->addWidget(blueLabel(title, box));
        row->addStretch();
        row->addWidget(import);
        row->addWidget(add);
        column->addLayout(row);
        table = wordTable(titles, box);
        table->setObjectName(QString::fromLatin1(tableName));
        column->addWidget(table);
    };
    wordBox(groupBox_3, "groupBox_3", QStringLiteral("字符删除选项"), pushButtonImport2, "pushButtonImport2",
            pushButtonAdd2, "pushButtonAdd2", tableWidgetRemove, "tableWidgetRemove",
            {QStringLiteral("删除字符"), QStringLiteral("操作")});
    wordBox(groupBox_4, "groupBox_4", QStringLiteral("字符替换选项"), pushButtonImport1, "pushButtonImport1",
            pushButtonAdd1, "pushButtonAdd1", tableWidgetReplace, "tableWidgetReplace",
            {QStringLiteral("替换前"), QStringLiteral("替换后"), QStringLiteral("操作")});

    auto *buttons = new QHBoxLayout;
    pushButtonAbout = new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("说明"),
                                      this);
    pushButtonAbout->setObjectName(QStringLiteral("pushButtonAbout"));
    pushButtonAccept = new QPushButton(QIcon(QStringLiteral(":/images/button/ok.png")), QStringLiteral("提交"), this);
    pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
    buttons->addStretch();
    buttons->addWidget(pushButtonAbout);
    buttons->addWidget(pushButtonAccept);

    grid->addWidget(groupBox_1, 0, 0);
    grid->addWidget(groupBox_2, 0, 1);
    grid->addWidget(groupBox_3, 1, 0);
    grid->addWidget(groupBox_4, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // Mode 1 selects index 0 and mode 2 index 1, so matchMode has to be 1 or 2 here.
    comboBoxDiffType->setCurrentIndex(diffInfo.matchMode - 1);
    lineEditRange->setText(rangeToString(diffInfo.range));
    checkBoxCase->setChecked(diffInfo.ignoreCase);
    checkBoxSpace->setChecked(diffInfo.ignoreSpace);
    checkBoxLine->setChecked(diffInfo.ignoreLine);
    checkBoxChEn->setChecked(diffInfo.ignoreSymbols);
    pushButtonFontColor->setIcon(colorIcon(diffInfo.fontColor));
    pushButtonBgColor->setIcon(colorIcon(diffInfo.backColor));
    // Earlier words go through the add slots, so restored rows get the same editors and remove
    // button as rows added by hand. In the pairs below, value() yields an empty string where an
    // entry is too short.
    for (const QString &text : qAsConst(diffInfo.deleteList))
        slotOnPushButtonAdd2Clicked(text);
    for (const QStringList &pair : qAsConst(diffInfo.replaceList))
        slotOnPushButtonAdd1Clicked({pair.value(0), pair.value(1)});

    connect(pushButtonAccept, &QPushButton::clicked, this, &DiffSheetDialog::slotOnPushButtonAcceptClicked);
    connect(pushButtonAbout, &QPushButton::clicked, this, &DiffSheetDialog::slotOnPushButtonAboutClicked);
    connect(pushButtonAdd1, &QPushButton::clicked, this, [this] { slotOnPushButtonAdd1Clicked({QString(), QString()}); });
    connect(pushButtonAdd2, &QPushButton::clicked, this, [this] { slotOnPushButtonAdd2Clicked(QString()); });
    connect(pushButtonImport1, &QPushButton::clicked, this, &DiffSheetDialog::slotOnPushButtonImport1Clicked);
    connect(pushButtonImport2, &QPushButton::clicked, this, &DiffSheetDialog::slotOnPushButtonImport2Clicked);
    connect(pushButtonFontColor, &QPushButton::clicked, this, [this] {
        chooseColor(diffInfo.fontColor, pushButtonFontColor, QStringLiteral("选择差异单元格字体颜色"));
    });
    connect(pushButtonBgColor, &QPushButton::clicked, this, [this] {
        chooseColor(diffInfo.backColor, pushButtonBgColor, QStringLiteral("选择差异单元格背景颜色"));
    });
}

// color refers to a field of the dialog's diffInfo, so the choice takes effect there at once, but
// it reaches the page only when the dialog is accepted. Cancelling the colour dialog returns an
// invalid colour, which leaves both the field and the icon as they were.
void DiffSheetDialog::chooseColor(QColor &color, QPushButton *button, const QString &title)
{
    const QColor chosen = QColorDialog::getColor(color, this, title);
    if (!chosen.isValid())
        return;
    color = chosen;
    button->setIcon(colorIcon(chosen));
}

// Makes the button that deletes its own row; column is where the caller will place it in the
// table. The row number isn't captured because removing a row shifts those below it: with rows 0
// to 2, removing row 0 turns row 2 into row 1. The click therefore searches the column for the
// button itself. The button has no parent until setCellWidget hands it to the table.
QPushButton *DiffSheetDialog::createRemoveButton(QTableWidget *table, int column)
{
    auto *button = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString());
    connect(button, &QPushButton::clicked, this, [table, button, column] {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->cellWidget(row, column) != button)
                continue;
            for (int c = 0; c < table->columnCount(); ++c) {
                // deleteLater is needed because one of these widgets is the button whose click is
                // still being handled; deleting it directly would destroy the sender in the middle
                // of its signal.
                if (QWidget *widget = table->cellWidget(row, c))
                    widget->deleteLater();
            }
            table->removeRow(row);
            return;
        }
    });
    return button;
}

void DiffSheetDialog::slotOnPushButtonAdd2Clicked(QString text)
{
    const int row = tableWidgetRemove->rowCount();
    tableWidgetRemove->insertRow(row);
    tableWidgetRemove->setCellWidget(row, 0, new QLineEdit(text));
    tableWidgetRemove->setCellWidget(row, 1, createRemoveButton(tableWidgetRemove, 1));
}

// Takes the text before and after replacement, in that order; a missing entry becomes an empty
// editor. The new row goes at the end, and the column given to the remove button must match the
// cell it is put in.
void DiffSheetDialog::slotOnPushButtonAdd1Clicked(QStringList list)
{
    const int row = tableWidgetReplace->rowCount();
    tableWidgetReplace->insertRow(row);
    tableWidgetReplace->setCellWidget(row, 0, new QLineEdit(list.value(0)));
    tableWidgetReplace->setCellWidget(row, 1, new QLineEdit(list.value(1)));
    tableWidgetReplace->setCellWidget(row, 2, createRemoveButton(tableWidgetReplace, 2));
}

// Reads words from the first worksheet of a workbook the user picks and appends them to rows, one
// text per entry, or two with twoColumns. False means the user cancelled or the file was refused,
// and nothing has been appended then. True can still come with no rows, when the first column is
// blank throughout.
bool DiffSheetDialog::readWordSheet(bool twoColumns, QList<QStringList> &rows)
{
    const QString path =
        Prompt::openFileName(this, QStringLiteral("选择文件"), desktopPath, QStringLiteral("Excel(*.xlsx *.xls)"));
    if (path.isEmpty())
        return false;
    SheetDoc doc(path, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    // Connected before the file is checked and read, so that errors the document signals from here
    // on are shown to the user.
    connect(&doc, &SheetDoc::signExcelError, this,
            [this](const QString &text) { Prompt::warning(this, QStringLiteral("提示"), text); });
    if (!UnreadableFiles::confirmOpened(this, &doc, path))
        return false;
    if (!doc.openFirstWorksheet()) { // chart sheets before it hold no cells
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("打开工作表失败：\n%1").arg(path));
        return false;
    }
    if (doc.m_rows <= 0 || doc.m_cols <= 0) {
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("文件中的第一个工作表为空"));
        return false;
    }
    // Columns beyond the second are accepted and ignored; only a sheet with a single column is
    // refused.
    if (twoColumns && doc.m_cols == 1) {
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("文件中的第一个工作表不能少于两列"));
        return false;
    }
    // Rows and columns count from 1, and the first row is taken as words too, not as a heading.
    // With 一 and 1 in row 1, a blank first cell in row 2, and 元 alone in row 3, the pairs are (一,
    // 1) and (元, empty).
    for (int row = 1; row <= doc.m_rows; ++row) {
        const QString first = doc.readText(row, 1);
        if (first.isEmpty())
            continue;
        rows.append(twoColumns ? QStringList{first, doc.readText(row, 2)} : QStringList{first});
    }
    return true;
}

void DiffSheetDialog::slotOnPushButtonImport1Clicked()
{
    QList<QStringList> rows;
    if (!readWordSheet(true, rows))
        return;
    // Imported pairs are added below the rows already present, and duplicates are kept.
    for (const QStringList &row : qAsConst(rows))
        slotOnPushButtonAdd1Clicked(row);
}

void DiffSheetDialog::slotOnPushButtonImport2Clicked()
{
    QList<QStringList> rows;
    if (!readWordSheet(false, rows))
        return;
    for (const QStringList &row : qAsConst(rows))
        slotOnPushButtonAdd2Clicked(row.first());
}

void DiffSheetDialog::slotOnPushButtonAboutClicked()
{
    emit signalOnPushButtonAboutClicked();
}

// Checks run from the range through the deletions to the replacements, and the first failure
// returns with the dialog still open and nothing emitted. Fields set before that point keep their
// new values in the dialog's copy, which does no harm to the page's settings: the next press reads
// the controls again.
void DiffSheetDialog::slotOnPushButtonAcceptClicked()
{
    diffInfo.matchMode = comboBoxDiffType->currentData().toInt();
    const QString rangeText = lineEditRange->text();
    if (rangeText.isEmpty()) {
        // An empty range means the whole sheet, written as the xlsx limits of 1048576 rows and
        // 16384 columns. Only a text with no characters counts as empty; a single space goes to
        // the parser.
        diffInfo.range = Xlsx::CellRange(1, 1, 1048576, 16384);
    } else {
        const Xlsx::CellRange range = parseCellRange(rangeText);
        if (!range.isValid()) {
            Prompt::information(this, QStringLiteral("提示"), rangeRefusal(rangeText, false));
            return;
        }
        diffInfo.range = range;
    }
    diffInfo.ignoreCase = checkBoxCase->isChecked();
    diffInfo.ignoreSpace = checkBoxSpace->isChecked();
    diffInfo.ignoreLine = checkBoxLine->isChecked();
    diffInfo.ignoreSymbols = checkBoxChEn->isChecked();

    // Both word lists are gathered in locals and stored after the last check, so a refused row
    // never leaves half a list in diffInfo.
    QStringList deleteList;
    for (int row = 0; row < tableWidgetRemove->rowCount(); ++row) {
        auto *edit = qobject_cast<QLineEdit *>(tableWidgetRemove->cellWidget(row, 0));
        if (!edit) {
            Prompt::critical(this, QStringLiteral("错误"), QStringLiteral("获取表格中的删除词失败"));
            return;
        }
        if (edit->text().isEmpty()) {
            // Table rows count from 0 and the message from 1, so a blank in row 0 is reported as
            // 第1行.
            Prompt::information(this, QStringLiteral("错误"), QStringLiteral("第%1行：删除的文字不能为空").arg(row + 1));
            return;
        }
        deleteList.append(edit->text());
    }
    QList<QStringList> replaceList;
    for (int row = 0; row < tableWidgetReplace->rowCount(); ++row) {
        auto *before = qobject_cast<QLineEdit *>(tableWidgetReplace->cellWidget(row, 0));
        auto *after = qobject_cast<QLineEdit *>(tableWidgetReplace->cellWidget(row, 1));
        if (!before || !after) {
            Prompt::critical(this, QStringLiteral("错误"), QStringLiteral("获取表格中的替换词失败"));
            return;
        }
        if (before->text().isEmpty()) {
            Prompt::information(this, QStringLiteral("错误"),
                                QStringLiteral("第%1行：替换前的文字不能为空").arg(row + 1));
            return;
        }
        // Only the text to search for must be filled in; an empty replacement is accepted.
        replaceList.append({before->text(), after->text()});
    }
    diffInfo.deleteList = deleteList;
    diffInfo.replaceList = replaceList;
    // The page's slot is called directly, so its folder choice and worker launch finish before the
    // dialog closes. Since close() ends exec() as a rejection, this signal is the only sign that
    // the settings were accepted.
    emit signalOnDialogAccept(diffInfo);
    close();
}

// Shares out the width left after 130 pixels, 80 of which are the remove button's column. At a
// group box width of 530, the single deletion column gets 400 and the two replacement columns 200
// each.
void DiffSheetDialog::resizeEvent(QResizeEvent *)
{
    tableWidgetRemove->setColumnWidth(0, groupBox_3->width() - 130);
    const int half = (groupBox_4->width() - 130) / 2;
    tableWidgetReplace->setColumnWidth(0, half);
    tableWidgetReplace->setColumnWidth(1, half);
}
