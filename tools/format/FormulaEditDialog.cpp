/*
 * Edits a table of fill rules, one row per rule, with ranges, formula text and six skip flags,
 * plus one choice for all rows between writing formulas and writing results. Rows are built from
 * FormulaInfo values and live only in the table's widgets and items while being edited. Submitting
 * reads them back, refuses the first row that breaks a rule, and replaces the stored set only when
 * every row has passed. The owner then receives the whole set in one signal. A separate window
 * shows sample rules.
 */
#include "tools/format/FormulaEditDialog.h"

#include "dialogs/Prompt.h"
#include "workers/CellRangeText.h"

#include <QApplication>
#include <algorithm>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The flag columns 2 to 7, in the order of the table.
constexpr int firstFlagColumn = 2;
constexpr int flagCount = 6;

// Maps a flag's position in the table to its field, so filling a row and reading it back share one
// order. The order has to match the header texts in the constructor. The index must lie in 0 to 5,
// and the pointer is valid only as long as info lives.
bool *flagOf(FormulaInfo &info, int index)
{
    bool *const flags[flagCount] = {&info.ignoreAny, &info.ignoreEmpty, &info.ignoreChs,
                                    &info.ignoreNum, &info.ignoreDatetime, &info.ignoreSpan};
    return flags[index];
}

// Every "{行-" (or "{列-") must be followed by a whole number and a closing brace.
bool offsetsParse(const QString &formula, const QString &opening)
{
    int from = 0;
    while ((from = formula.indexOf(opening, from)) >= 0) {
        const int close = formula.indexOf(QLatin1Char('}'), from);
        if (close < 0)
            return false;
        // For "={列}{行-1}*2/3" and the opening "{行-", from is 4 and close is 8, so mid(7, 1) yields
        // "1" and the search goes on at 9.
        const QString amount = formula.mid(from + opening.size(), close - from - opening.size());
        bool ok = false;
        amount.toUInt(&ok);
        // toUInt() refuses numbers too large for an unsigned int but skips surrounding spaces, so
        // the digit test is what turns down "{行- 1}". An empty amount, as in "{行-}", is refused
        // too.
        if (amount.isEmpty() || !ok || !std::all_of(amount.begin(), amount.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        from = close + 1;
    }
    // A formula without the opening never enters the loop and passes.
    return true;
}

} // namespace

// Keeps pointers to the widgets and the two layouts; the dialog owns them through Qt's parent
// tree. The table gets its columns in the dialog's constructor, not here.
struct FormulaEditDialog::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QTableWidget *tableWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonFormula = nullptr;
    QRadioButton *radioButtonFumula = nullptr;
    QRadioButton *radioButtonValue = nullptr;
    QPushButton *pushButtonAdd = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("FormulaEditDialog"));
        dialog->resize(800, 320);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        tableWidget = new QTableWidget(dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        tableWidget->verticalHeader()->setVisible(false);
        verticalLayout->addWidget(tableWidget);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        pushButtonFormula = new QPushButton(dialog);
        pushButtonFormula->setObjectName(QStringLiteral("pushButtonFormula"));
        horizontalLayout->addWidget(pushButtonFormula);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        radioButtonFumula = new QRadioButton(dialog);
        radioButtonFumula->setObjectName(QStringLiteral("radioButtonFumula"));
        horizontalLayout->addWidget(radioButtonFumula);
        radioButtonValue = new QRadioButton(dialog);
        radioButtonValue->setObjectName(QStringLiteral("radioButtonValue"));
        horizontalLayout->addWidget(radioButtonValue);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonAdd = new QPushButton(dialog);
        pushButtonAdd->setObjectName(QStringLiteral("pushButtonAdd"));
        horizontalLayout->addWidget(pushButtonAdd);
        pushButtonAccept = new QPushButton(dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        horizontalLayout->addWidget(pushButtonAccept);
        verticalLayout->addLayout(horizontalLayout);

        dialog->setWindowTitle(QStringLiteral("Dialog"));
        pushButtonFormula->setText(QStringLiteral("示例"));
        radioButtonFumula->setText(QStringLiteral("写入公式到单元格"));
        radioButtonValue->setText(QStringLiteral("写入计算结果到单元格"));
        pushButtonAdd->setText(QStringLiteral("新增"));
        pushButtonAccept->setText(QStringLiteral("提交"));
    }
};

FormulaEditDialog::FormulaEditDialog(const QList<FormulaInfo> &set, bool writeFormula, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_set(set)
    , m_group(new QButtonGroup(this))
    , m_writeFormula(writeFormula)
{
    // Has to come first: the table setup, the stored rows and the connections below all use the
    // widgets it creates.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    FormulaInfo::registerMetaTypes();
    ui->verticalLayout->setContentsMargins(8, 8, 8, 8);

    const QStringList headers = {QStringLiteral("单元格范围"),
                                 QStringLiteral("公式内容"),
                                 QStringLiteral("跳过\n非空\n单元格"),
                                 QStringLiteral("跳过\n空白\n单元格"),
                                 QStringLiteral("跳过\n有汉字的\n单元格"),
                                 QStringLiteral("跳过\n有数字的\n单元格"),
                                 QStringLiteral("跳过\n有日期时间的\n单元格"),
                                 QStringLiteral("跳过\n合并\n单元格"),
                                 QStringLiteral("操作")};
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    // One width for each of the nine headers, in the same order; a new column needs an entry here
    // too. The -1 leaves column 6 at the table's default width.
    const int widths[] = {110, 125, 60, 60, 80, 80, -1, 60, 80};
    for (int column = 0; column < headers.size(); ++column) {
        if (widths[column] > 0)
            table->setColumnWidth(column, widths[column]);
    }
    table->horizontalHeader()->setMinimumHeight(45);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The group makes the two choices exclusive. Submitting reads only radioButtonFumula, so an
    // unchecked state there means writing results.
    m_group->addButton(ui->radioButtonFumula, 1);
    m_group->addButton(ui->radioButtonValue, 2);
    (m_writeFormula ? ui->radioButtonFumula : ui->radioButtonValue)->setChecked(true);

    // Rows can be added only now, after the columns are set, because slotToAddRows() places cells
    // by fixed column numbers up to 8.
    for (const FormulaInfo &info : qAsConst(m_set))
        slotToAddRows(info);

    ui->pushButtonAdd->setIcon(QIcon(QStringLiteral(":/images/button/add.png")));
    ui->pushButtonFormula->setIcon(QIcon(QStringLiteral(":/images/button/formula.png")));
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    // The lambda drops the button's checked argument and adds a row from a default FormulaInfo, so
    // a new row starts with that type's own defaults.
    connect(ui->pushButtonAdd, &QPushButton::clicked, this, [this] { slotToAddRows(FormulaInfo()); });
    connect(ui->pushButtonFormula, &QPushButton::clicked, this, &FormulaEditDialog::slotOnPushButtonFormulaClicked);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &FormulaEditDialog::slotOnPushButtonAcceptClicked);
}

FormulaEditDialog::~FormulaEditDialog()
{
    // Releases the struct alone; the widgets follow when the QDialog base destructor deletes its
    // children.
    delete ui;
}

// Appends one row for the given rule, both for stored rules and for new blank ones. Columns 0, 1
// and 8 hold widgets and columns 2 to 7 hold checkable items; submitting relies on exactly this
// split when it reads a row back. The parameter is a copy because flagOf() needs an object it may
// point into.
void FormulaEditDialog::slotToAddRows(FormulaInfo info)
{
    QTableWidget *table = ui->tableWidget;
    const int row = table->rowCount();
    table->insertRow(row);

    auto *range = new QLineEdit(rangeListToString(info.rangeList));
    range->setAlignment(Qt::AlignCenter);
    range->setToolTip(QStringLiteral("示例：A:B\t代表填写A列至B列\n示例：1:5\t代表填写1行至5行\n"
                                     "示例：A1:F10\t代表填写A1:F10区域\n示例：A1\t代表填写A1单元格\n"
                                     "示例：A:B;E:F\t代表填写多个单元格范围"));
    table->setCellWidget(row, 0, range);
    auto *formula = new QLineEdit(info.formula);
    formula->setToolTip(QStringLiteral("什么都不填代表清空单元格\n等号开头代表写公式\n不以等号开头就是填写固定内容"));
    table->setCellWidget(row, 1, formula);
    for (int i = 0; i < flagCount; ++i) {
        auto *item = new QTableWidgetItem;
        // Leaving out the editable flag lets the user tick the box but not type text into the
        // cell.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(*flagOf(info, i) ? Qt::Checked : Qt::Unchecked);
        if (i == 0)
            item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, firstFlagColumn + i, item);
    }
    auto *remove = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("删除"));
    table->setCellWidget(row, 8, remove);
    // The lambda keeps the button rather than the row number, since numbers shift when a row above
    // is deleted: after removing row 0 of three, the former row 2 is row 1. The current row is
    // found by searching column 8 for the button.
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        QTableWidget *table = ui->tableWidget;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->cellWidget(r, 8) != remove)
                continue;
            // deleteLater() is needed because the clicked button is among these widgets and is
            // still emitting its signal.
            for (int column : {0, 1, 8})
                table->cellWidget(r, column)->deleteLater();
            table->removeRow(r);
            // Stops at once, as the row count and the positions have just changed.
            return;
        }
    });
}

// Checks the rows from top to bottom and stops at the first error with a message, leaving the
// dialog open and the table as typed. Nothing is stored or emitted until the loop has finished.
void FormulaEditDialog::slotOnPushButtonAcceptClicked()
{
    QTableWidget *table = ui->tableWidget;
    const auto refuse = [this](const QString &text) { Prompt::information(this, QStringLiteral("提示"), text); };
    if (table->rowCount() == 0) {
        refuse(QStringLiteral("请点击新增按钮，至少设置一行信息"));
        return;
    }
    // Collects into a local list so that a refusal in a later row leaves m_set untouched.
    QList<FormulaInfo> accepted;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Messages count rows from 1, the loop from 0.
        const int number = row + 1;
        FormulaInfo info;
        const QString rangeText = qobject_cast<QLineEdit *>(table->cellWidget(row, 0))->text();
        if (rangeText.isEmpty()) {
            refuse(QStringLiteral("第%1行：单元格范围不能为空").arg(number));
            return;
        }
        info.rangeList = parseRangeList(rangeText);
        // An empty result counts as a parse failure. Blank text was caught above, so the two cases
        // get different messages.
        if (info.rangeList.isEmpty()) {
            refuse(QStringLiteral("第%1行：单元格范围解析失败请检查：%2").arg(QString::number(number), rangeText));
            return;
        }
        info.formula = qobject_cast<QLineEdit *>(table->cellWidget(row, 1))->text();
        // Full-width braces become plain ones before any check, because the placeholder tests
        // below search only for the plain form. The stored formula keeps the plain braces.
        info.formula.replace(QStringLiteral("｛"), QStringLiteral("{")).replace(QStringLiteral("｝"), QStringLiteral("}"));
        for (int i = 0; i < flagCount; ++i)
            *flagOf(info, i) = table->item(row, firstFlagColumn + i)->checkState() == Qt::Checked;
        // A cell address names the column before the row, as in B5, so the reversed pair cannot
        // form one. Fixed text without a leading equals sign may use this order and is let
        // through.
        if (info.formula.startsWith(QLatin1Char('=')) && info.formula.contains(QStringLiteral("{行}{列}"))) {
            refuse(QStringLiteral("第%1行公式填写错误：{列}应在{行}之前").arg(number));
            return;
        }
        // With non-empty cells skipped, only blank ones are left to fill. Skipping blanks as well
        // would leave no cell, a formula built on the cell's own content would have nothing to
        // work on, and an empty formula would clear what is already blank.
        if (info.ignoreAny) {
            if (info.ignoreEmpty) {
                refuse(QStringLiteral("第%1行公式填写错误：“跳过非空单元格”与“跳过空白单元格”设置冲突").arg(number));
                return;
            }
            if (info.formula.contains(QStringLiteral("{列}{行}"))) {
                refuse(QStringLiteral("第%1行公式填写错误：{列}{行}代表单元格本身\n此写法常用于批量修改单价列，"
                                      "批量添加文字前缀等\n与“跳过非空单元格”设置冲突")
                           .arg(number));
                return;
            }
            if (info.formula.isEmpty()) {
                refuse(QStringLiteral("第%1行设置有误：公式内容为空用于批量清除单元格内容\n与“跳过非空单元格”设置冲突")
                           .arg(number));
                return;
            }
        }
        // Runs for fixed text as well as for formulas, since both may contain placeholders.
        if (!offsetsParse(info.formula, QStringLiteral("{行-")) || !offsetsParse(info.formula, QStringLiteral("{列-"))) {
            refuse(QStringLiteral("公式解析失败：") + info.formula);
            return;
        }
        accepted.append(info);
    }
    // All rows are valid from here on. The members are set first and the signal carries them;
    // directly connected slots finish before the dialog closes.
    m_set = accepted;
    m_writeFormula = ui->radioButtonFumula->isChecked();
    emit signalOnDialogAccept(m_set, m_writeFormula);
    close();
}

// Builds the sample window anew on each click and blocks in exec() until it is closed. The samples
// are only displayed; nothing is copied into the table.
void FormulaEditDialog::slotOnPushButtonFormulaClicked()
{
    auto *window = new QDialog(this);
    window->setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("填写示例"));
    window->resize(700, 560);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *browser = new QTextBrowser(window);
    // Sets the indent of the closing note, which begins with a tab character.
    browser->setTabStopDistance(40);
    layout->addWidget(browser);

    // Each entry holds the range, the formula and its meaning, in the order of the three table
    // headings below. An empty formula is a valid sample: it clears the range.
    static const char *const examples[][3] = {
        {"D:D", "=B{行}+C{行}", "在D列填写公式，等于B列、C列之和"},
        {"E:E", "=SUM(A{行}:D{行})", "在E列填写公式，等于A列~D列之和"},
        {"A3:A1048576", "=Row()-2", "A列从第3行开始填写公式，生成序号列"},
        {"E3:F1048576", "={列}2*{列-1}{行-1}", "E列F列从第3行开始填写公式，等于本列第2行的单元格乘以左上单元格"},
        {"E3:XFD3", "={列}{行-1}*2/3", "第3行从第5列开始填写公式，等于上一行的三分之二"},
        {"D:D", "=Round({列}{行}*1.25, 2)", "将表格的D列(单价列)乘以1.25，并保留2位小数"},
        {"A1:B10", "", "清空表格中的A1:B10区域"},
        {"A2", "序号", "在A2单元格填写文字“序号”"},
        {"E2", "{文件名}", "在E2单元格填入文件名"},
        {"A1", "{工作表名}汇总表", "批量修改每个表格表头的大标题"},
        {"D:D", "前缀{列}{行}", "批量给D列添加前缀文字"},
    };
    QString html = QStringLiteral(
        "<style>div {position:fixed;padding-top: 20px;padding-left: 20px;}table {margin-left: auto;margin-right: "
        "auto;border-collapse: collapse;width: 100%;}th, td {border: 1px solid black;padding: 8px;text-align: "
        "center;}</style><div id=\"\"><table><tr><th>单元格范围</th><th>公式</th><th>含义</th></tr>");
    // The three texts go into one arg() call, which replaces all markers in a single pass, so a
    // percent sign with a digit inside a sample would not be taken for a marker. Escaping keeps
    // characters such as < or & from being read as HTML.
    for (const auto &example : examples)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(QString::fromUtf8(example[0]).toHtmlEscaped(), QString::fromUtf8(example[1]).toHtmlEscaped(),
                         QString::fromUtf8(example[2]).toHtmlEscaped());
    html += QStringLiteral("</table></div>");
    browser->setHtml(html);
    // append() starts a new paragraph, so the empty one separates the note from the table. Both
    // calls must follow setHtml(), which replaces the whole content.
    browser->append(QString());
    browser->append(QStringLiteral("\t因为xlsx表格的行数量上限是1048576行，列数量上限是16384列（XFD列），所以Tabulon用这两个最大值来"
                                   "判断是否填写至当前表格最后一行，最后一列。单元格范围设置A3:A1048576时，程序并不会真的填写出一百万行。"));
    window->exec();
    // The window is a child of this dialog and would otherwise stay in memory until the dialog
    // itself is destroyed.
    window->deleteLater();
}

// Shares the width beyond 540 pixels equally between the range and formula columns: at the initial
// 800 each gets (800 - 540) / 2 = 130, at 1000 each gets 230. This overrides the 110 and 125 set
// in the constructor. Qt holds back the resize event of a hidden widget until it is shown, so the
// resize() in setupUi() does not reach this method before the columns exist.
void FormulaEditDialog::resizeEvent(QResizeEvent *event)
{
    const int width = (event->size().width() - 540) / 2;
    ui->tableWidget->setColumnWidth(0, width);
    ui->tableWidget->setColumnWidth(1, width);
}
