/*
 * Builds the header-menu commands that tidy a table: removing duplicate rows, stripping characters
 * from a column, removing a column or the empty rows and columns, and clearing colours. Each
 * command is a lambda connected with the page as context and works directly on the model it
 * captured, which must outlive the menu's use. Where a command asks something, it does so before
 * its first change, so a cancel leaves the table as it was. Duplicates and emptiness are judged by
 * display text, read through cellText. Loops that delete while walking forward step on only past a
 * line they keep, since the next line moves into the place of a removed one.
 */
#include "Base/TableCleanup.h"

#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QPair>
#include <QVector>
#include <QColor>
#include <QHash>
#include <QPoint>
#include <QSet>
#include <QMenu>

#include <functional>

namespace {

// Reads what the cell displays, so the number 5 and the text "5" count as equal when both are
// shown as 5. A cell without a value gives an empty text.
QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// The texts stay separate entries instead of being joined: "a","bc" and "ab","c" would both join
// to "abc" and pass for duplicates.
QStringList rowKey(const QAbstractItemModel *model, int row, const QList<int> &columns)
{
    QStringList key;
    key.reserve(columns.size());
    for (int column : columns)
        key.append(cellText(model, row, column));
    return key;
}

// `pattern` needs the places %1, %2 and %3, filled with the count before, the count removed and
// the difference: 10 and 3 report 7 left.
void reportCounts(QWidget *parent, const QString &pattern, int before, int removed)
{
    Prompt::information(parent, QStringLiteral("提示"), pattern.arg(before).arg(removed).arg(before - removed));
}

// The 0-based columns typed as 1-based numbers ("1,3", "1，3", "1:3"); false when any part is no number of 1 or
// more, or the dialog was cancelled or left empty.
bool askColumns(ExcelBase *page, int column, QList<int> &columns)
{
    bool ok = false;
    // Offers the clicked column as the default, counted from 1 as the user sees it.
    QString input = Prompt::textInput(page, QStringLiteral("提示"), QStringLiteral("请输入列编号：（以逗号隔开）"),
                                      QString::number(column + 1), &ok);
    if (!ok || input.isEmpty())
        return false;
    // Full-width commas and both kinds of colon become plain commas and spaces go, so "1， 3" is
    // read as "1,3" and yields the columns 0 and 2.
    input.replace(QStringLiteral("，"), QStringLiteral(","))
        .replace(QLatin1Char(':'), QLatin1Char(','))
        .replace(QStringLiteral("："), QStringLiteral(","))
        .remove(QLatin1Char(' '));
    for (const QString &part : input.split(QLatin1Char(','))) {
        bool isNumber = false;
        const uint number = part.toUInt(&isNumber, 10);
        // A doubled or trailing comma leaves an empty part, which is no number and refuses the
        // whole input; 0 is refused because it would become column -1. Columns appended before the
        // bad part stay in the list, so a caller must not use it after false.
        if (!isNumber || number < 1)
            return false;
        columns.append(int(number) - 1);
    }
    return true;
}

// Compares the rows by the given columns and first asks whether one row of each group stays
// (YesToAll) or the whole group goes (NoToAll). `defaultButton` is the choice preset in that
// question; any other result changes nothing.
void removeDuplicates(QAbstractItemModel *model, const QList<int> &columns, QMessageBox::StandardButton defaultButton)
{
    const QMessageBox::StandardButton choice = Prompt::choice(
        nullptr, QMessageBox::Question, QStringLiteral("选项"),
        QStringLiteral("如果第1行和第2行重复，您希望删除几行？"),
        {{QMessageBox::YesToAll, QStringLiteral("保留一行")}, {QMessageBox::NoToAll, QStringLiteral("都删除")}},
        defaultButton);
    if (choice != QMessageBox::YesToAll && choice != QMessageBox::NoToAll)
        return;

    const int before = model->rowCount();
    int removed = 0;
    if (choice == QMessageBox::YesToAll) {
        // Keeps the topmost row of each group: a key is stored when first met, and later rows with
        // the same key are removed. The row count is read anew on each pass because it shrinks.
        QSet<QStringList> kept;
        for (int row = 0; row < model->rowCount();) {
            QStringList key = rowKey(model, row, columns);
            if (kept.contains(key)) {
                model->removeRows(row, 1);
                ++removed;
            } else {
                kept.insert(std::move(key));
                ++row;
            }
        }
    } else {
        // A group's first row can only be judged once the rows below it are known, so the keys of
        // all rows are gathered and counted before the first removal.
        QHash<QStringList, int> occurrences;
        QList<QStringList> keys;
        for (int row = 0; row < before; ++row) {
            keys.append(rowKey(model, row, columns));
            ++occurrences[keys.last()];
        }
        // `keys` follows the original order while `row` is the current place in the shrinking
        // model. Keys A, B, A: the first A is removed at 0, B now stands at 0 and stays, the last
        // A is removed at 1; one row is left.
        int row = 0;
        for (const QStringList &key : keys) {
            if (occurrences.value(key) > 1) {
                model->removeRows(row, 1);
                ++removed;
            } else {
                ++row;
            }
        }
    }
    if (removed > 0)
        reportCounts(nullptr, QStringLiteral("总行数%1行\n删除%2行\n剩余%3行"), before, removed);
    else
        Prompt::information(nullptr, QStringLiteral("提示"), QStringLiteral("没有发现重复行"));
}

// Rewrites every cell of the column as text changed by `change`, then says it is done.
void changeColumnTexts(QAbstractItemModel *model, int column, ExcelBase *page,
                       const std::function<void(QString &)> &change)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        QString text = cellText(model, row, column);
        change(text);
        // The display text is written back as the cell's edit value, also where `change` altered
        // nothing. A cell whose display differs from its stored value therefore ends up holding
        // the displayed form.
        model->setData(model->index(row, column), text, Qt::EditRole);
    }
    Prompt::information(page, QStringLiteral("提示"), QStringLiteral("处理完成"));
}

// Counts the leading run first and cuts it in one go. A text made of nothing but `c` becomes
// empty, and an empty text stays as it is.
void trimStart(QString &text, QChar c)
{
    int n = 0;
    while (n < text.size() && text.at(n) == c)
        ++n;
    text.remove(0, n);
}

// The mirror of trimStart: `n` ends as the length to keep, so "ab  " with a space stops at 2.
void trimEnd(QString &text, QChar c)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1) == c)
        --n;
    text.truncate(n);
}

const QChar space(0x20);
// A different character from the plain space, so trimming one leaves the other; the trim commands
// handle both.
const QChar noBreakSpace(0xA0);

QString askCharacters(ExcelBase *page)
{
    return Prompt::textInput(page, QStringLiteral("输入"),
                             QStringLiteral("请输入字符或词语（符号区分中英文，字母区分大小写）"));
}

// `line` is a row or a column depending on `row`, and `crossCount` is the number of cells along
// it. The first text found settles it. Nothing is trimmed, so a cell holding just a space keeps
// its line.
bool isEmptyLine(const QAbstractItemModel *model, int line, int crossCount, bool row)
{
    for (int cross = 0; cross < crossCount; ++cross) {
        if (!(row ? cellText(model, line, cross) : cellText(model, cross, line)).isEmpty())
            return false;
    }
    return true;
}

// Removes the rows (or columns) without any text, after asking.
void removeEmptyLines(QAbstractItemModel *model, ExcelBase *page, bool rows)
{
    const QString question = rows ? QStringLiteral("确定删除所有空行吗？") : QStringLiteral("确定删除所有空列吗？");
    if (Prompt::question(page, QStringLiteral("提示"), question, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const int before = rows ? model->rowCount() : model->columnCount();
    // Taken once: removing rows leaves the number of columns alone, and the other way round.
    const int crossCount = rows ? model->columnCount() : model->rowCount();
    int count = before;
    // `line` stays put after a removal and `count` shrinks instead. With 5 rows of which 1 and 2
    // are empty, index 1 is removed twice, the loop ends with a count of 3, and 2 are reported as
    // removed.
    for (int line = 0; line < count;) {
        if (isEmptyLine(model, line, crossCount, rows)) {
            if (rows)
                model->removeRows(line, 1);
            else
                model->removeColumns(line, 1);
            --count;
        } else {
            ++line;
        }
    }
    const int removed = before - count;
    if (removed > 0)
        reportCounts(page, rows ? QStringLiteral("总计%1行\n删除%2行\n剩余%3行") : QStringLiteral("总计%1列\n删除%2列\n剩余%3列"),
                     before, removed);
    else
        Prompt::information(page, QStringLiteral("提示"),
                            rows ? QStringLiteral("没有发现空行") : QStringLiteral("没有发现空列"));
}

} // namespace

QMenu *createRemoveDuplicateMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page)
{
    auto *menu = new QMenu(QStringLiteral("删除重复行"), parent);
    // Judging by one column presets no answer to the keep-or-remove question, while the two
    // commands below preset keeping one row.
    QObject::connect(menu->addAction(QStringLiteral("判断本列")), &QAction::triggered, page,
                     [column, model] { removeDuplicates(model, {column}, QMessageBox::NoButton); });
    QObject::connect(menu->addAction(QStringLiteral("判断多列")), &QAction::triggered, page, [column, model, page] {
        QList<int> columns;
        if (askColumns(page, column, columns))
            removeDuplicates(model, columns, QMessageBox::YesToAll);
    });
    QObject::connect(menu->addAction(QStringLiteral("判断整行")), &QAction::triggered, page, [model] {
        // Gathered when the command runs, not when the menu is built, so the comparison covers the
        // columns the table has by then.
        QList<int> columns;
        for (int c = 0; c < model->columnCount(); ++c)
            columns.append(c);
        removeDuplicates(model, columns, QMessageBox::YesToAll);
    });
    return menu;
}

// Builds the entries through two helpers, one for fixed changes and one that asks for characters
// first. Both end in changeColumnTexts, which applies the entry's change to the whole column.
QMenu *createRemoveCharMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page)
{
    auto *menu = new QMenu(QStringLiteral("删除字符"), parent);
    // The helpers may capture by reference because they are called only while the menu is built.
    // The lambdas they connect run later and hold copies.
    const auto add = [&](const QString &text, const std::function<void(QString &)> &change) {
        QObject::connect(menu->addAction(text), &QAction::triggered, page,
                         [column, model, page, change] { changeColumnTexts(model, column, page, change); });
    };
    // Typed characters are asked for first; an empty answer ends the command without a word.
    const auto addTyped = [&](const QString &text,
                              const std::function<void(QString &, const QString &)> &change) {
        QObject::connect(menu->addAction(text), &QAction::triggered, page, [column, model, page, change] {
            const QString characters = askCharacters(page);
            if (characters.isEmpty())
                return;
            // Capturing by reference is enough here: changeColumnTexts has finished with the
            // function before `characters` goes out of scope.
            changeColumnTexts(model, column, page, [&](QString &cell) { change(cell, characters); });
        });
    };

    // Plain spaces go first, then the no-break spaces that stood behind them.
    add(QStringLiteral("删除本列开头空格"), [](QString &text) {
        trimStart(text, space);
        trimStart(text, noBreakSpace);
    });
    add(QStringLiteral("删除本列结尾空格"), [](QString &text) {
        trimEnd(text, space);
        trimEnd(text, noBreakSpace);
    });
    add(QStringLiteral("删除本列所有空格"), [](QString &text) { removeBlank(text, true, false); });
    // The typed text is matched as a whole, not as a set of characters, and removed as often as it
    // repeats: "ab" turns "abab1" into "1". It must not be empty, since every text starts with an
    // empty one and the loop would never end; addTyped sees to that.
    addTyped(QStringLiteral("删除本列开头指定字符"), [](QString &text, const QString &characters) {
        while (!text.isEmpty() && text.startsWith(characters))
            text.remove(0, characters.size());
    });
    addTyped(QStringLiteral("删除本列结尾指定字符"), [](QString &text, const QString &characters) {
        while (!text.isEmpty() && text.endsWith(characters))
            text.chop(characters.size());
    });
    addTyped(QStringLiteral("删除本列所有指定字符"),
             [](QString &text, const QString &characters) { text.remove(characters); });
    add(QStringLiteral("删除本列所有单引号"), [](QString &text) { text.remove(QLatin1Char('\'')); });
    add(QStringLiteral("删除本列所有换行符"), [](QString &text) { text.remove(QLatin1Char('\n')); });
    return menu;
}

// `column` counts from 0 and is fixed when the action is made; the question shows it counted from
// 1. The menu owns the action.
QAction *addRemoveColumnAction(QMenu *menu, int column, QAbstractItemModel *model, ExcelBase *page)
{
    QAction *action = menu->addAction(QStringLiteral("删除该列"));
    QObject::connect(action, &QAction::triggered, page, [column, model, page] {
        if (Prompt::question(page, QStringLiteral("提示"), QStringLiteral("确定删除第%1列吗？").arg(column + 1),
                             QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok)
            model->removeColumns(column, 1);
    });
    return action;
}

QAction *addRemoveEmptyRowAction(QMenu *menu, QAbstractItemModel *model, ExcelBase *page)
{
    QAction *action = menu->addAction(QStringLiteral("删除空行"));
    QObject::connect(action, &QAction::triggered, page, [model, page] { removeEmptyLines(model, page, true); });
    return action;
}

QAction *addRemoveEmptyColumnAction(QMenu *menu, QAbstractItemModel *model, ExcelBase *page)
{
    QAction *action = menu->addAction(QStringLiteral("删除空列"));
    QObject::connect(action, &QAction::triggered, page, [model, page] { removeEmptyLines(model, page, false); });
    return action;
}

// Runs at once, with no question and no closing message; `page` serves as the connection's
// context.
QAction *addClearColorAction(QMenu *menu, QAbstractItemModel *model, ExcelBase *page)
{
    QAction *action = menu->addAction(QStringLiteral("清除颜色"));
    QObject::connect(action, &QAction::triggered, page, [model] { clearModelColors(model); });
    return action;
}

// Gives all cells no fill and black text. A GridStore is changed cell by cell in place, with a
// shortcut for cells that share a look; any other model gets two setData calls per cell.
void clearModelColors(QAbstractItemModel *model)
{
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // One brush of each, shared by every cell (a colour would become a brush of its own per cell). Cleared cells
    // have no fill, which is not a white one.
    const QVariant noFill = QBrush();
    const QVariant black = QBrush(Qt::black);
    // Announced once for the whole table: a view told of each cell on its own looks up every cell's place.
    const GridStore::ChangeBatch batch(model);
    if (auto *grid = qobject_cast<GridStore *>(model)) {
        // The cells take the brushes in place; the two corner cells go through setData, so that the batch
        // announces the table's rectangle with both roles, as for cells written one by one.
        const QBrush noFillBrush = qvariant_cast<QBrush>(noFill);
        const QBrush blackBrush = qvariant_cast<QBrush>(black);
        // The cells of a column mostly share a look: per column, the look last changed and what it became.
        QVector<QPair<const GridLook *, const GridLook *>> changed(columns);
        for (int row = 0; row < rows; ++row) {
            grid->prefetchRow(row + 8);
            for (int column = 0; column < columns; ++column) {
                GridCell *cell = grid->item(row, column);
                // Places without a cell are passed over.
                if (!cell)
                    continue;
                QPair<const GridLook *, const GridLook *> &last = changed[column];
                // Looks are compared by address. If a column's cells all share one look, the first
                // goes through the two setters and the rest take over the result. Just one look
                // per column is remembered, so a cell with a different one goes through the
                // setters and replaces the pair.
                if (cell->look() == last.first) {
                    cell->setLook(last.second);
                    continue;
                }
                // Has to be read before the setters, which give the cell another look; the result
                // is read after both, so that it holds the fill and the text colour together.
                last.first = cell->look();
                cell->setBackground(noFillBrush);
                cell->setForeground(blackBrush);
                last.second = cell->look();
            }
        }
        // The points hold the column as x and the row as y, hence y goes first in setData. For 3
        // columns and 10 rows the corners are row 0, column 0 and row 9, column 2, which together
        // span the table.
        for (const QPoint corner : {QPoint(0, 0), QPoint(columns - 1, rows - 1)}) {
            grid->setData(corner.y(), corner.x(), noFill, Qt::BackgroundRole);
            grid->setData(corner.y(), corner.x(), black, Qt::ForegroundRole);
        }
        return;
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            model->setData(index, noFill, Qt::BackgroundRole);
            model->setData(index, black, Qt::ForegroundRole);
        }
    }
}
