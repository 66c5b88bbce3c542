/*
 * Builds the header menus that mark, export or remove the rows meeting a condition in one column.
 * The three menus share one path: createConditionMenu turns the `conditions` table into entries, a
 * triggered entry asks for its value, findRows gathers the matching rows as runs, and the menu's
 * own action receives them. Runs come out in ascending order and never overlap, which
 * removeRowTeams relies on. They are plain row numbers, valid while the model neither gains nor
 * loses rows, so a command searches anew each time it is triggered and no runs are kept between
 * commands.
 */
#include "Base/RowsByCondition.h"

#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "Base/TableExport.h"

#include <SheetDoc.h>
#include <sheetdoc_cellcopy.h>

#include <QAbstractItemModel>
#include <QColor>
#include <QMenu>
#include <QTableView>

#include <functional>

namespace {

// How the typed input is read: Text takes it as it stands, Number needs one number, Range needs
// two with a comma between them.
enum class ConditionKind { Text, Number, Range };

// One menu entry. findRows picks the question and the search by `kind` and hands `logic` on to the
// text and number searches.
struct Condition
{
    // UTF-8 bytes, decoded when the menu is built.
    const char *menuText;
    ConditionKind kind;
    OperType logic;
    // Text conditions whose empty input compares with empty cells.
    bool emptyAllowed;
};

const QString blankPrompt = QStringLiteral("请输入：（不填写代表匹配本列空白单元格）");
const QString plainPrompt = QStringLiteral("请输入：");
const QString rangePrompt = QStringLiteral("请输入两个数：用逗号隔开");

// The menu shows the entries in this order. A new line here is enough for a new entry, as long as
// findRows handles its kind.
const Condition conditions[] = {
    {"本列文字等于", ConditionKind::Text, OperType::Equal, true},
    {"本列文字包含", ConditionKind::Text, OperType::Contains, false},
    {"本列文字开头是", ConditionKind::Text, OperType::StartsWith, false},
    {"本列文字结尾是", ConditionKind::Text, OperType::EndsWith, false},
    {"本列文字不等于", ConditionKind::Text, OperType::NotEqual, true},
    {"本列文字不包含", ConditionKind::Text, OperType::NotContains, false},
    {"本列数值等于", ConditionKind::Number, OperType::Equal, false},
    {"本列数值大于", ConditionKind::Number, OperType::Greater, false},
    {"本列数值大于等于", ConditionKind::Number, OperType::GreaterEqual, false},
    {"本列数值小于", ConditionKind::Number, OperType::Less, false},
    {"本列数值小于等于", ConditionKind::Number, OperType::LessEqual, false},
    {"本列数值范围(包含)", ConditionKind::Range, OperType::RangeContains, false},
    {"本列数值不等于", ConditionKind::Number, OperType::NotEqual, false},
};

// Asks for the compared value; false when the command ends (cancelled, or empty where that is not allowed).
bool askValue(ExcelBase *page, const QString &prompt, bool emptyAllowed, QString &input)
{
    bool ok = false;
    // The flag, not the text, tells a cancel from a confirmed blank: the entries that accept empty
    // input must still end when the user cancels.
    input = Prompt::textInput(page, QStringLiteral("提示"), prompt, QString(), &ok);
    return ok && (emptyAllowed || !input.isEmpty());
}

// The rows of `condition` after asking for its value; false when the command ends silently.
bool findRows(const Condition &condition, QAbstractItemModel *model, int column, ExcelBase *page,
              QList<RowTeam> &rows)
{
    QString input;
    switch (condition.kind) {
    case ConditionKind::Text: {
        if (!askValue(page, condition.emptyAllowed ? blankPrompt : plainPrompt, condition.emptyAllowed, input))
            return false;
        // The input is passed on untrimmed, so a space typed before or after the keyword belongs
        // to it.
        rows = findRowsByText(model, column, input, condition.logic);
        return true;
    }
    case ConditionKind::Number: {
        if (!askValue(page, plainPrompt, false, input))
            return false;
        bool ok = false;
        const double value = input.toDouble(&ok);
        // The whole input has to be a number: "12a" ends the command without a message, and the
        // rows are never searched.
        if (!ok)
            return false;
        rows = findRowsByNumber(model, column, value, condition.logic);
        return true;
    }
    case ConditionKind::Range: {
        if (!askValue(page, rangePrompt, false, input))
            return false;
        // A full-width comma counts as a plain one, so "10，5" splits into 10 and 5. "7" gives one
        // part and "1,2,3" three; both end the command at the size check.
        const QStringList parts = input.replace(QStringLiteral("，"), QStringLiteral(",")).split(QLatin1Char(','));
        if (parts.size() != 2)
            return false;
        bool firstOk = false;
        bool secondOk = false;
        const double first = parts.at(0).toDouble(&firstOk);
        const double second = parts.at(1).toDouble(&secondOk);
        if (!firstOk || !secondOk)
            return false;
        // The two numbers may come in either order: 10 and 5 search from 5 to 10. Passed on
        // unsorted, they would ask for cells of at least 10 and at most 5, which no cell can meet.
        rows = findRowsInRange(model, column, qMin(first, second), qMax(first, second));
        return true;
    }
    }
    return false;
}

using RowAction = std::function<void(const QList<RowTeam> &rows)>;

// The common builder of the three menus; they differ in the title and in what `action` does with
// the rows found. The column is fixed when the menu is built.
QMenu *createConditionMenu(const QString &title, QWidget *parent, int column, QAbstractItemModel *model,
                           ExcelBase *page, const RowAction &action)
{
    auto *menu = new QMenu(title, parent);
    for (const Condition &condition : conditions) {
        QAction *entry = menu->addAction(QString::fromUtf8(condition.menuText));
        // The lambda runs long after this function has returned, so it holds copies, its own
        // condition and action among them. With `page` as context the connection ends when the
        // page is destroyed. Nothing here does the same for `model`, which has to live as long as
        // the entries can be triggered.
        QObject::connect(entry, &QAction::triggered, page, [condition, column, model, page, action] {
            QList<RowTeam> rows;
            // An empty list still reaches the action, which then reports that nothing matched.
            // Only a false result, from a cancel or unusable input, ends without a word.
            if (findRows(condition, model, column, page, rows))
                action(rows);
        });
    }
    return menu;
}

// Adds a matching row to the runs: it extends the last run when it follows it directly.
void appendRow(QList<RowTeam> &runs, int row)
{
    // Needs the rows in ascending order. Rows 2, 3 and 5 give the runs 2-3 and 5-5: 3 follows the
    // last run's end, 5 does not and opens a new run.
    if (!runs.isEmpty() && runs.last().last == row - 1)
        runs.last().last = row;
    else
        runs.append(RowTeam(row, row));
}

// The scan behind the three public searches. It walks the rows upwards, as appendRow needs, and
// leaves the test of the display value to `matches`, which is called before the scan returns and
// so may capture by reference.
QList<RowTeam> findRows(QAbstractItemModel *model, int column, const std::function<bool(const QVariant &)> &matches)
{
    QList<RowTeam> runs;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (matches(model->data(model->index(row, column), Qt::DisplayRole)))
            appendRow(runs, row);
    }
    return runs;
}

// Counts rows, not runs: 2-3 and 5-5 make 3.
int rowTotal(const QList<RowTeam> &rows)
{
    int total = 0;
    for (const RowTeam &run : rows)
        total += run.size();
    return total;
}

} // namespace

QMenu *createMarkRowMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page)
{
    return createConditionMenu(QStringLiteral("标记指定行"), parent, column, model, page,
                               [model, page](const QList<RowTeam> &rows) { markRowTeams(model, rows, page); });
}

QMenu *createExportRowMenu(QWidget *parent, int column, QAbstractItemModel *model, QTableView *view,
                           ExcelBase *page)
{
    return createConditionMenu(QStringLiteral("导出指定行"), parent, column, model, page,
                               [model, view, page](const QList<RowTeam> &rows) {
                                   exportRowTeams(model, view, rows, page);
                               });
}

// The removal follows directly on the value typed; no further question is asked.
QMenu *createRemoveRowMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page)
{
    return createConditionMenu(QStringLiteral("删除指定行"), parent, column, model, page,
                               [model, page](const QList<RowTeam> &rows) { removeRowTeams(model, rows, page); });
}

QList<RowTeam> findRowsByText(QAbstractItemModel *model, int column, const QString &keyword, const OperType &logic)
{
    return findRows(model, column,
                    [&](const QVariant &value) { return matchesText(value.toString(), logic, keyword); });
}

QList<RowTeam> findRowsByNumber(QAbstractItemModel *model, int column, const double &value, const OperType &logic)
{
    // A text such as "12" converts and takes part. A blank or worded cell leaves `ok` false and
    // stays out, even when the condition is not-equal.
    return findRows(model, column, [&](const QVariant &cell) {
        bool ok = false;
        const double number = cell.toDouble(&ok);
        return ok && matchesNumber(number, logic, value);
    });
}

QList<RowTeam> findRowsInRange(QAbstractItemModel *model, int column, const double &low, const double &high)
{
    return findRows(model, column, [&](const QVariant &cell) {
        bool ok = false;
        const double number = cell.toDouble(&ok);
        return ok && low <= number && number <= high;
    });
}

// Red from an earlier command is not cleared first, so the marks of several conditions add up
// while the message counts this command's rows.
void markRowTeams(QAbstractItemModel *model, const QList<RowTeam> &rows, QWidget *parent)
{
    const int columns = model->columnCount();
    for (const RowTeam &run : rows) {
        for (int row = run.first; row <= run.last; ++row) {
            for (int column = 0; column < columns; ++column)
                model->setData(model->index(row, column), QColor(Qt::red), Qt::BackgroundRole);
        }
    }
    if (rows.isEmpty())
        Prompt::information(parent, QStringLiteral("提示"), QStringLiteral("没有匹配到"));
    else
        Prompt::information(parent, QStringLiteral("提示"),
                            QStringLiteral("匹配到%1行，已标记红色背景色").arg(rowTotal(rows)));
}

void removeRowTeams(QAbstractItemModel *model, const QList<RowTeam> &rows, QWidget *parent)
{
    const int before = model->rowCount();
    // From the last run to the first, because removing a run shifts the rows below it. With runs
    // 2-3 and 5-5, row 5 goes first and 2-3 still holds; the other way round, the old row 5 would
    // have moved to 3.
    for (int i = rows.size() - 1; i >= 0; --i)
        model->removeRows(rows.at(i).first, rows.at(i).size());
    if (rows.isEmpty()) {
        Prompt::information(parent, QStringLiteral("提示"), QStringLiteral("没有匹配到"));
        return;
    }
    // Counted from the runs: 10 rows before and runs 2-3 and 5-5 report 10, 3 and 7.
    const int removed = rowTotal(rows);
    Prompt::information(parent, QStringLiteral("提示"),
                        QStringLiteral("总行数%1行\n删除%2行\n剩余%3行").arg(before).arg(removed).arg(before - removed));
}

// Asks for the path before creating anything, so a cancel leaves no workbook behind. With no
// matching rows the workbook still gets its header and is saved, and the message then says that
// nothing matched.
void exportRowTeams(QAbstractItemModel *model, QTableView *view, const QList<RowTeam> &rows, QWidget *parent)
{
    const int count = rowTotal(rows);
    const QString defaultPath = desktopPath + QStringLiteral("/数据导出%1行.xlsx").arg(count);
    QString path = TableExport::askSavePath(nullptr, defaultPath);
    if (path.isEmpty())
        return;
    SheetDoc *doc = TableExport::createWorkbook(nullptr, path, nullptr);
    if (!doc)
        return;

    const int columns = model->columnCount();
    for (int column = 0; column < columns; ++column) {
        // Sheet rows and columns count from 1, the model's from 0. The header takes sheet row 1.
        doc->write(1, column + 1, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                   TableExport::headerFormat(doc->m_headFormat,
                                             model->headerData(column, Qt::Horizontal, Qt::FontRole)));
        // Without a view the columns keep the workbook's own widths.
        if (view)
            doc->setColumnWidth(column + 1, TableExport::columnWidthFromPixels(view->columnWidth(column)));
    }
    doc->setRowHeight(1, 18);

    // Large exports go without per-cell formats, which would cost more than the values.
    const bool withFormats = count <= 29999;
    // Runs on across the runs instead of following the model row, so the sheet has no gaps: model
    // rows 2, 3 and 5 land in sheet rows 2, 3 and 4.
    int sheetRow = 2;
    for (const RowTeam &run : rows) {
        for (int row = run.first; row <= run.last; ++row, ++sheetRow) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model->index(row, column);
                const QVariant value = model->data(index, Qt::DisplayRole);
                SheetDocCopy::writeModelValue(doc->m_xlsx ? doc->m_xlsx->currentWorksheet() : nullptr, sheetRow,
                                              column + 1, model, index, value,
                                              withFormats ? TableExport::cellFormat(doc->m_bodyFormat, model, index,
                                                                                    value)
                                                          : doc->m_bodyFormat);
            }
            doc->setRowHeight(sheetRow, 18);
        }
    }

    QString refusal;
    if (TableExport::save(doc, &refusal)) {
        Prompt::information(parent, QStringLiteral("提示"),
                            count > 0 ? QStringLiteral("匹配到%1行，已导出").arg(count) : QStringLiteral("没有匹配到"));
    } else {
        TableExport::showRefusal(nullptr, refusal);
    }
    // The workbook belongs to this function once created; saved or refused, both branches end
    // here.
    delete doc;
}
