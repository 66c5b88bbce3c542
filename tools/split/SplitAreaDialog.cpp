/*
 * Lets the user edit the two marker rules and the options of a split by row areas, and hands them
 * out through a signal. The constructor builds the widgets and fills them from the settings passed
 * in. A click on the accept button reads the start rule, then the end rule, through readRule,
 * which tells the user about a bad entry and stops the click. Only when both rules are valid and
 * differ are the remaining options read, the signal emitted and the dialog closed.
 */
#include "tools/split/SplitAreaDialog.h"

#include "dialogs/Prompt.h"
#include "workers/TextFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// An empty keyword is a valid entry, which readRule accepts without a message, so the hint tells
// the user what it means.
const QString BlankHint = QStringLiteral("什么都不填代表匹配空白单元格");

// The comparisons offered, in their order.
const QList<OperType> Offered{OperType::Equal, OperType::Contains, OperType::StartsWith, OperType::EndsWith,
                              OperType::NotEqual};

// The object name is set so that the label can be found by name, for example from a style sheet.
QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *made = new QLabel(text, parent);
    made->setObjectName(QLatin1String(name));
    return made;
}

} // namespace

// Holds plain pointers to widgets that the dialog owns through Qt's parent chain. The constructor
// fills each of them before the accept button is connected.
struct SplitAreaDialog::Form
{
    QLineEdit *lineEditNum1 = nullptr;
    QLineEdit *lineEditNum2 = nullptr;
    QComboBox *comboBoxKey1 = nullptr;
    QComboBox *comboBoxKey2 = nullptr;
    QLineEdit *lineEditKey1 = nullptr;
    QLineEdit *lineEditKey2 = nullptr;
    QRadioButton *radioButtonBook = nullptr;
    QRadioButton *radioButtonSheet = nullptr;
    QCheckBox *checkBoxSpan = nullptr;
    QCheckBox *checkBoxFormula = nullptr;
    QPushButton *pushButtonAccept = nullptr;
};

// The entries of one rule and the texts of its refusals.
struct SplitAreaDialog::Rule
{
    // The three widgets are borrowed from Form. The texts differ between the start and the end
    // rule, which lets readRule serve both.
    QLineEdit *column;
    QComboBox *logic;
    QLineEdit *keyword;
    QString missing;
    QString wrong;
    QString noLogic;
};

SplitAreaDialog::SplitAreaDialog(const BeginEndInfo &set, const bool &copyFormula, const bool &isCom, QWidget *parent)
    : QDialog(parent)
    , set(set)
    , copyFormula(copyFormula)
    , ui(new Form)
{
    // In this body `set` and `copyFormula` name the constructor's parameters, which hide the
    // members of the same names. The members are copied in the initialiser list and change only
    // when the accept button is clicked.
    setObjectName(QStringLiteral("SplitAreaDialog"));
    resize(572, 225);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Registration lets the signal carry a BeginEndInfo through a queued connection, where Qt has
    // to copy the argument by its type name.
    qRegisterMetaType<BeginEndInfo>("BeginEndInfo");

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *rules = new QGroupBox(this);
    rules->setObjectName(QStringLiteral("groupBoxPos4"));
    auto *grid = new QGridLayout(rules);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Builds one grid row for a rule. The last three parameters are references to pointers, so the
    // widgets made here are stored straight into the fields of Form that the caller passes.
    const auto ruleRow = [&](int row, const QString &title, const char *titleName, const char *rowName,
                             const char *columnName, const char *fanName, const char *logicName,
                             const char *keywordName, QLineEdit *&column, QComboBox *&logic, QLineEdit *&keyword) {
        grid->addWidget(label(title, titleName, rules), row, 0);
        QLabel *gaiHang = label(QStringLiteral("该行"), rowName, rules);
        gaiHang->setAlignment(Qt::AlignCenter);
        grid->addWidget(gaiHang, row, 1);
        column = new QLineEdit(rules);
        column->setObjectName(QLatin1String(columnName));
        column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->setMaximumWidth(60);
        column->setAlignment(Qt::AlignCenter);
        grid->addWidget(column, row, 2);
        grid->addWidget(label(QStringLiteral("列文字"), fanName, rules), row, 3, 1, 2);
        logic = new QComboBox(rules);
        logic->setObjectName(QLatin1String(logicName));
        logic->setEditable(false);
        logic->setView(new QListView(logic));
        // Each item carries its comparison as data. readRule and the preselection below use that
        // data and not the position, so the order of Offered can change without altering what a
        // choice means.
        for (OperType type : Offered)
            logic->addItem(operTypeText(type), int(type));
        grid->addWidget(logic, row, 5);
        keyword = new QLineEdit(rules);
        keyword->setObjectName(QLatin1String(keywordName));
        keyword->setPlaceholderText(BlankHint);
        grid->addWidget(keyword, row, 6);
    };
    ruleRow(0, QStringLiteral("起始行："), "labelBegin", "labelGaiHang", "lineEditNum1", "labelFan1", "comboBoxKey1",
            "lineEditKey1", ui->lineEditNum1, ui->comboBoxKey1, ui->lineEditKey1);
    ruleRow(1, QStringLiteral("结束行："), "labelEnd", "labelGaiHang_2", "lineEditNum2", "labelFan2", "comboBoxKey2",
            "lineEditKey2", ui->lineEditNum2, ui->comboBoxKey2, ui->lineEditKey2);
    verticalLayout->addWidget(rules);

    QLabel *exportTitle = label(QStringLiteral("导出模式"), "labelTitleExport", this);
    exportTitle->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    verticalLayout->addWidget(exportTitle);
    auto *exportBox = new QGroupBox(QString(), this);
    exportBox->setObjectName(QStringLiteral("groupBoxExport"));
    auto *exportLayout = new QHBoxLayout(exportBox);
    exportLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
    ui->radioButtonBook = new QRadioButton(QStringLiteral("每组拆分为一个文件（一簿一表）"), exportBox);
    ui->radioButtonBook->setObjectName(QStringLiteral("radioButtonBook"));
    ui->radioButtonSheet = new QRadioButton(QStringLiteral("每组拆分为一个工作表（一簿多表）"), exportBox);
    ui->radioButtonSheet->setObjectName(QStringLiteral("radioButtonSheet"));
    exportLayout->addWidget(ui->radioButtonBook);
    exportLayout->addWidget(ui->radioButtonSheet);
    verticalLayout->addWidget(exportBox);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_4"));
    bottom->setSpacing(5);
    bottom->setContentsMargins(-1, 0, -1, 0);
    // The expanding spacer takes the free width and keeps the boxes and the button at the right
    // edge.
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui->checkBoxSpan = new QCheckBox(QStringLiteral("分析合并单元格"), this);
    ui->checkBoxSpan->setObjectName(QStringLiteral("checkBoxSpan"));
    ui->checkBoxSpan->setToolTip(QStringLiteral("如果判断的列中，单元格是合并单元格，自动取合并区域左上角单元格的值"));
    ui->checkBoxFormula = new QCheckBox(QStringLiteral("提取公式"), this);
    ui->checkBoxFormula->setObjectName(QStringLiteral("checkBoxFormula"));
    ui->pushButtonAccept = new QPushButton(QIcon(QStringLiteral(":/images/button/ok.png")), QStringLiteral("确定"), this);
    ui->pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
    bottom->addWidget(ui->checkBoxSpan);
    bottom->addWidget(ui->checkBoxFormula);
    bottom->addWidget(ui->pushButtonAccept);
    verticalLayout->addLayout(bottom);

    // The button ids are the export mode values themselves: 1 is a workbook per area, 2 a sheet
    // per area. The accept slot stores checkedId as the mode, so ids and modes must stay equal.
    buttonGroup.addButton(ui->radioButtonBook, 1);
    buttonGroup.addButton(ui->radioButtonSheet, 2);
    if (set.exportMode == 1)
        ui->radioButtonBook->setChecked(true);
    else if (set.exportMode == 2)
        ui->radioButtonSheet->setChecked(true);
    // Columns are kept as 1-based numbers but shown as letters; readRule turns them back with
    // lettersToColumn.
    ui->lineEditNum1->setText(columnToLetters(set.beginIndex));
    ui->lineEditNum2->setText(columnToLetters(set.endIndex));
    ui->lineEditKey1->setText(set.beginKeyword);
    ui->lineEditKey2->setText(set.endKeyword);
    // A comparison that is not offered leaves the box without a current item.
    ui->comboBoxKey1->setCurrentIndex(ui->comboBoxKey1->findData(int(set.beginLogic)));
    ui->comboBoxKey2->setCurrentIndex(ui->comboBoxKey2->findData(int(set.endLogic)));
    ui->checkBoxSpan->setChecked(set.analyseMerged);
    ui->checkBoxFormula->setChecked(copyFormula);
    // Outside call mode the box is hidden but keeps its check state, so the copyFormula value
    // passed in comes back unchanged in the signal.
    ui->checkBoxFormula->setVisible(isCom);

    verticalLayout->setContentsMargins(9, 9, 9, 9);
    verticalLayout->setSpacing(6);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &SplitAreaDialog::slotOnPushButtonAcceptClicked);
}

SplitAreaDialog::~SplitAreaDialog()
{
    // This frees only the struct of pointers. The widgets are children of the dialog and are
    // deleted by the QWidget destructor afterwards.
    delete ui;
}

// The three output parameters are written only after every check has passed, so a refused rule
// leaves its earlier values in place. The refusal lambda shows the message and returns false,
// which lets each check end in one statement.
bool SplitAreaDialog::readRule(const Rule &rule, int &column, OperType &logic, QString &keyword)
{
    const auto refuse = [this](const QString &text) {
        Prompt::information(this, QStringLiteral("提示"), text, QMessageBox::Ok);
        return false;
    };
    QString typed = rule.column->text();
    // Spaces are dropped anywhere in the entry, not just at its ends, and case is ignored: " a b"
    // is read as "AB". An entry of spaces alone counts as missing.
    typed.remove(QLatin1Char(' '));
    typed = typed.toUpper();
    if (typed.isEmpty())
        return refuse(rule.missing);
    // Columns start at 1, so a smaller result is treated as an entry that names no column.
    const int number = lettersToColumn(typed);
    if (number < 1)
        return refuse(rule.wrong);
    // No current item is possible here: the constructor leaves the box that way when the given
    // comparison is not among those offered.
    if (rule.logic->currentIndex() < 0)
        return refuse(rule.noLogic);
    column = number;
    logic = OperType(rule.logic->currentData().toInt());
    // The keyword is taken exactly as typed. Unlike the column it is not trimmed, so a leading or
    // trailing space becomes part of the text to match.
    keyword = rule.keyword->text();
    return true;
}

void SplitAreaDialog::slotOnPushButtonAcceptClicked()
{
    const Rule begin{ui->lineEditNum1, ui->comboBoxKey1, ui->lineEditKey1,
                     QStringLiteral("定位起始行需要的列编号未填写！"),
                     QStringLiteral("定位起始行需要的列编号填写错误，您可以填写字母或数字编号"),
                     QStringLiteral("定位起始行：文字比较逻辑获取失败")};
    const Rule end{ui->lineEditNum2, ui->comboBoxKey2, ui->lineEditKey2,
                   QStringLiteral("定位结束行需要的列编号未填写"),
                   QStringLiteral("定位结束行需要的列编号填写错误，您可以填写字母或数字编号"),
                   QStringLiteral("定位结束行：文字比较逻辑获取失败")};
    // The start rule is read first, and a refusal there skips the end rule, so the user sees one
    // message per click. When only the end rule is refused, the start rule is already stored in
    // the member, but nothing is emitted and the next click reads both again.
    if (!readRule(begin, set.beginIndex, set.beginLogic, set.beginKeyword)
        || !readRule(end, set.endIndex, set.endLogic, set.endKeyword))
        return;
    // The rules are refused only if column, comparison and keyword all agree. The same column with
    // the keywords "Total" and "total" passes, as the comparison of the keywords heeds case.
    if (set.endIndex == set.beginIndex && set.endLogic == set.beginLogic && set.endKeyword == set.beginKeyword) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("起始行和结束行的定位条件不能完全相同"),
                            QMessageBox::Ok);
        return;
    }
    // The options are stored only now, after both rules have passed, so a refused click leaves
    // them untouched.
    copyFormula = ui->checkBoxFormula->isChecked();
    set.analyseMerged = ui->checkBoxSpan->isChecked();
    set.exportMode = buttonGroup.checkedId();
    // The signal passes copies, so a receiver does not depend on the dialog after it closes.
    emit signalOnDialogAccept(set, copyFormula);
    close();
}
