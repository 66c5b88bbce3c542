/*
 * Folds the rows of the shown table that share key values, then exports the result. The export
 * button opens a dialog, and its accept signal runs the whole fold in slotOnDialogAccept. That
 * slot stores the options first, because keyText reads them for each comparison, then maps the
 * merged blocks, groups the rows, marks each one, joins values where asked, and moves the kept
 * rows up. The fold works on the page's own model, so the shown table changes as well as the
 * exported one. The merged blocks are read before any row moves and set again afterwards at their
 * new rows.
 */
#include "tools/stats/ExtrUnique.h"

#include "dialogs/Prompt.h"
#include "Base/TablePage.h"
#include "Base/TableCleanup.h"
#include "tools/stats/UniqueDialog.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QDebug>
#include <QHash>
#include <QRect>
#include <QTableView>
#include <QSet>
#include <QVector>

namespace {

// What becomes of a row in the fold. Join is an interim mark for a row whose other values go into
// its group's first row; in join mode it is turned into Keep or Remove before the rows move.
enum Mark { Keep = 0, Remove = 1, Join = 2 };

const QString stars(56, QLatin1Char('*'));

} // namespace

ExtrUnique::ExtrUnique(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    // Qt deletes the page when it closes, so it must be created with new and its pointer not used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The export's end names the workbook written.
    setProperty(TablePage::namesExportedFile, true);
    aboutList.append({QStringLiteral("选项解释"),
                      {QStringLiteral("主要列：提取每一行（勾选的）主要列的值，用于去重分组。"),
                       QStringLiteral("保留一行：分组并去重后，如其他列（未勾选的）有多组值，只保留第一组。"),
                       QStringLiteral("拼接一行：分组并去重后，如其他列（未勾选的）有多组值，使用分号拼接。"),
                       QStringLiteral("合并单元格：仅适用单独一列有合并单元格的情况。例如“部门”+“员工”分组，部门列合并单元格。")}});
    ExcelBaseView::getAboutList();
}

ExtrUnique::~ExtrUnique() = default;

// Scans row by row from the left, so a block's top-left cell is met before its other cells. The
// view reports a block's size for each cell inside it, which is why the cells of a block already
// listed are remembered and passed over.
QList<QRect> ExtrUnique::viewSpans() const
{
    QList<QRect> spans;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // One number per cell, with the row in the upper 32 bits and the column in the lower;
    // m_mergedTop uses the same form.
    QSet<quint64> covered;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int rowSpan = tableView->rowSpan(row, column);
            const int columnSpan = tableView->columnSpan(row, column);
            if ((rowSpan <= 1 && columnSpan <= 1) || covered.contains(quint64(row) << 32 | quint32(column)))
                continue;
            spans.append(QRect(column, row, columnSpan, rowSpan));
            for (int r = row; r < row + rowSpan; ++r) {
                for (int k = column; k < column + columnSpan; ++k)
                    covered.insert(quint64(r) << 32 | quint32(k));
            }
        }
    }
    return spans;
}

// Without an entry in m_mergedTop the cell's own row is read. With a block over rows 2 to 4 of a
// column, rows 3 and 4 give the text of row 2, so all three can fall into one group.
QString ExtrUnique::keyText(int row, int column) const
{
    // A row inside a merged block of the column takes the block's value, as the sheet shows it.
    const int source = m_mergedTop.value(quint64(row) << 32 | quint32(column), row);
    QString text = variantToText(model->data(source, column, Qt::DisplayRole));
    if (m_ignoreCase)
        text = text.toLower();
    removeBlank(text, m_ignoreSpace, m_ignoreLine);
    return text;
}

void ExtrUnique::slotOnPushButtonExportClicked()
{
    if (isTransferring() || model->rowCount() < 1 || model->columnCount() < 1)
        return;
    // The dialog receives the choices of the last accepted run.
    auto *dialog = new UniqueDialog(model->headList(), m_priCols, m_otherType, m_ignoreCase, m_ignoreSpace,
                                    m_ignoreLine, this);
    connect(dialog, &UniqueDialog::signalOnDialogAccept, this, &ExtrUnique::slotOnDialogAccept);
    dialog->exec();
    // exec() returns only once the dialog is closed, and the fold runs inside it through the
    // direct connection. The deletion waits for the event loop.
    dialog->deleteLater();
}

// Runs the fold from marking to moving, then exports. Marks and groups use the row numbers from
// before the fold, so no row may be moved or removed until the joining is done.
void ExtrUnique::slotOnDialogAccept(QVector<int> priCols, int otherType, bool ignoreCase, bool ignoreSpace,
                                    bool ignoreLine)
{
    m_priCols = priCols;
    m_otherType = otherType;
    m_ignoreCase = ignoreCase;
    m_ignoreSpace = ignoreSpace;
    m_ignoreLine = ignoreLine;
    clearModelColors(model);
    qDebug() << priCols << otherType << ignoreCase << ignoreSpace << ignoreLine;

    QVector<int> otherCols;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!m_priCols.contains(column))
            otherCols.append(column);
    }
    // With every column a key, a group has no other values to join, so keeping its first row is
    // enough.
    if (otherCols.isEmpty())
        m_otherType = 1;

    const auto textsOf = [this](int row, const QVector<int> &columns) {
        QStringList texts;
        for (const int column : columns)
            texts.append(keyText(row, column));
        return texts;
    };
    const auto allEmpty = [](const QStringList &texts) {
        for (const QString &text : texts) {
            if (!text.isEmpty())
                return false;
        }
        return true;
    };

    // The merged blocks of the table: a row inside one reads the block's value as its key, and a block moves with
    // its rows when they fold.
    const QList<QRect> spans = viewSpans();
    // Filled before the first textsOf call, because keyText looks up the rows of merged blocks
    // here. A block's top row gets no entry, as it already reads itself.
    m_mergedTop.clear();
    for (const QRect &span : spans) {
        for (int row = span.top() + 1; row <= span.bottom(); ++row) {
            for (int column = span.left(); column <= span.right(); ++column)
                m_mergedTop.insert(quint64(row) << 32 | quint32(column), span.top());
        }
    }

    qDebug().noquote() << stars << "行号分组" << stars;
    QVector<int> marks(model->rowCount(), Keep);
    // The key is the list of texts and not one joined text, so that "a;b" with "c" stays apart
    // from "a" with "b;c". The hash has no order of its own, hence the separate list.
    QHash<QStringList, QList<int>> groups;
    QList<QStringList> order; // keys in order of first appearance
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStringList key = textsOf(row, m_priCols);
        // A row whose key cells are all blank belongs to no group and is dropped. One filled key
        // cell is enough to keep it in the grouping.
        if (allEmpty(key)) {
            marks[row] = Remove;
            continue;
        }
        auto found = groups.find(key);
        if (found == groups.end()) {
            found = groups.insert(key, {});
            order.append(key);
        }
        found->append(row);
    }

    for (const QStringList &key : qAsConst(order)) {
        const QList<int> &rows = groups[key];
        if (rows.isEmpty()) {
            Prompt::critical(this, QStringLiteral("提示"), QStringLiteral("分组错误，行号为空：") + key.join(';'));
            return;
        }
        if (rows.size() == 1) {
            marks[rows.first()] = Keep;
            continue;
        }
        if (m_otherType == 1) {
            for (int i = 0; i < rows.size(); ++i)
                marks[rows.at(i)] = i == 0 ? Keep : Remove;
            continue;
        }
        // Rows are told apart by all their other columns together. Other values (x, 1), (x, 2),
        // (x, 1) give Join, Join, Remove, and the columns then join to "x;x" and "1;2". A row with
        // only blanks there has nothing to add.
        QSet<QStringList> met;
        for (const int row : rows) {
            const QStringList others = textsOf(row, otherCols);
            if (allEmpty(others) || met.contains(others))
                marks[row] = Remove;
            else
                marks[row] = Join;
            met.insert(others);
        }
    }

    if (m_otherType == 2) {
        qDebug().noquote() << stars << "处理需要拼接的" << stars;
        for (const QStringList &key : qAsConst(order)) {
            const QList<int> &rows = groups[key];
            if (rows.size() < 2)
                continue;
            // Each column is joined on its own into the group's first row. The comparison used
            // keyText, but the joined text is the one shown, so ignoring case or blanks does not
            // alter what is written.
            for (const int column : qAsConst(otherCols)) {
                QStringList joined;
                int single = -1;
                for (const int row : rows) {
                    if (marks.value(row) != Join)
                        continue;
                    // The texts the cells show; a blank cell adds nothing, so blanks alone join to nothing.
                    const QString text = TablePage::shownCellText(model, row, column);
                    if (text.isEmpty())
                        continue;
                    joined.append(text);
                    single = row;
                }
                // No row had a text for this column, so the first row's cell is emptied.
                if (joined.isEmpty()) {
                    model->setData(rows.first(), column, QVariant(), Qt::EditRole);
                    continue;
                }
                if (joined.size() == 1) {
                    // One value left keeps its kind and number format: a number stays a number.
                    if (single != rows.first()) {
                        for (const int role : {int(Qt::EditRole), GridStore::NumberFormatRole, GridStore::ErrorValueRole})
                            model->copyData(single, column, rows.first(), column, role);
                    }
                    continue;
                }
                // Two or more values become one text: 10 and 20 give "10;20".
                model->setData(rows.first(), column, joined.join(QLatin1Char(';')), Qt::EditRole);
            }
            // Done after all columns, since the loop above finds its rows by the Join mark. The
            // first row stays even if it was marked Remove for having only blanks, because it
            // holds the joined values.
            marks[rows.first()] = Keep;
            for (int i = 1; i < rows.size(); ++i) {
                if (marks.value(rows.at(i)) == Join)
                    marks[rows.at(i)] = Remove;
            }
        }
    }

    qDebug().noquote() << stars << "记录行操作" << stars;
    // The kept rows move up in their order, the removed ones gather at the end and go at once: one removal per
    // row would move the rows below it each time.
    int kept = 0;
    // The new row of each old row, or -1 for a removed one; the merged blocks are placed again
    // from it.
    QVector<int> newRow(marks.size(), -1);
    for (int row = 0; row < marks.size(); ++row) {
        if (marks.at(row) == Remove)
            continue;
        // The rows from kept up to row - 1 are all removed ones, so a swap never upsets the order
        // of the kept rows. Marks Keep, Remove, Keep, Keep give new rows 0, -1, 1, 2 and leave the
        // removed row last.
        model->swapRowItems(kept, row);
        newRow[row] = kept;
        ++kept;
    }
    if (kept < model->rowCount())
        model->removeRows(kept, model->rowCount() - kept);
    // A merged block keeps the rows of it that stay, where they went, as long as they stay side by side; one the
    // fold split is dropped.
    tableView->clearSpans();
    // For a block over rows 2 to 4 with row 3 removed and nothing gone above it, the stayers land
    // on rows 2 and 3 and the block is set over those two. A block reduced to a single cell needs
    // no span.
    for (const QRect &span : spans) {
        int first = -1;
        int count = 0;
        bool together = true;
        for (int row = span.top(); row <= span.bottom() && row < newRow.size(); ++row) {
            const int moved = newRow.at(row);
            if (moved < 0)
                continue;
            if (first < 0)
                first = moved;
            else if (moved != first + count)
                together = false;
            ++count;
        }
        if (together && first >= 0 && (count > 1 || span.width() > 1))
            tableView->setSpan(first, span.left(), count, span.width());
    }
    // Its row numbers belong to the table before the fold.
    m_mergedTop.clear();
    ExcelBaseView::slotOnPushButtonExportClicked();
}
