#include "tools/split/SplitRows.h"

#include "dialogs/Prompt.h"
#include "Base/TablePage.h"
#include "Base/TableRun.h"

#include <GridStore.h>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QTableView>

#include <memory>

namespace {

// A split on its way: the shown table, taken out of the view while the loader's thread splits it in place, and
// per source row its first new row and whether its text gives pieces (the row's own text is cut to its first
// piece on the window's thread as the split is shown: until then the table can be put back as it was).
struct SplitResult
{
    std::unique_ptr<GridStore> table;
    QVector<int> firstRow; // one more entry than source rows: the end
    QVector<bool> pieced; // false where the row keeps its text
    bool complete = false;
};

// Cuts `text` to its first piece that is not empty, as split with Qt::SkipEmptyParts gives it, in its own block
// where no other value shares it (the pieces of many rows are never held beside their texts); `separator` is not
// empty. Empty when there is none.
void keepFirstPiece(QString &text, const QString &separator)
{
    int from = 0;
    for (;;) {
        const int at = text.indexOf(separator, from, Qt::CaseSensitive);
        const int end = at < 0 ? text.size() : at;
        if (end > from) {
            text.truncate(end);
            text.remove(0, from);
            return;
        }
        if (at < 0) {
            text.clear();
            return;
        }
        from = at + separator.size();
    }
}

// The view's spans and row heights, read on the window's thread before the split. Imports give them to tables
// below the style limit only, so larger tables are not walked.
struct ViewLines
{
    QVector<int> heights;
    QList<QRect> spans;
};

ViewLines readViewLines(const QTableView *view, int rows, int columns)
{
    ViewLines lines;
    if (rows >= WorkerView::styleRowLimit)
        return lines;
    lines.heights.reserve(rows);
    for (int r = 0; r < rows; ++r)
        lines.heights.append(view->rowHeight(r));
    lines.spans = viewSpans(view, rows, columns);
    return lines;
}

// Splits the table in place: each source row once per piece of its text in `column` (a row whose text gives no
// piece stays as it is), every cell copied whole, the piece written into the split column as a plain text; the
// rows themselves keep their text until the split is shown (SplitResult::pieced). Cancelled, the table is as
// it was.
void buildSplit(int column, const QString &separator, SplitResult &result, TableRun::Steps &steps)
{
    GridStore &table = *result.table;
    const int rows = table.rowCount();
    steps.setTotal(qint64(rows) * 2);
    const auto piecesOf = [&separator](const GridCell *cell) {
        const QString text = cell ? cell->value.toString() : QString();
        return text.isEmpty() ? QStringList() : text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
    };
    QVector<int> counts(rows);
    result.firstRow.resize(rows + 1);
    result.pieced.resize(rows);
    int total = 0;
    for (int r = 0; r < rows; ++r) {
        if ((r & 0x3FF) == 0 && !steps.at(r))
            return;
        const QStringList parts = piecesOf(table.item(r, column));
        counts[r] = qMax(1, int(parts.size()));
        result.pieced[r] = !parts.isEmpty();
        result.firstRow[r] = total;
        total += counts.at(r);
    }
    result.firstRow[rows] = total;
    // The pieces of the row being copied.
    int splitRow = -1;
    QStringList parts;
    const bool split = table.repeatRows(
        counts, [&steps, rows](int r) { return steps.at(qint64(rows) + r); },
        [&](const QVector<GridCell *> &cells, int source, int copy) {
            // The copy holds the row's text still (the rows themselves are not the table's meanwhile).
            GridCell *cell = cells.value(column);
            if (source != splitRow) {
                parts = piecesOf(cell);
                splitRow = source;
            }
            if (cell && copy < parts.size()) {
                cell->value = parts.at(copy);
                cell->error = false;
            }
        });
    if (!split)
        return;
    result.complete = true;
    steps.at(qint64(rows) * 2);
}

} // namespace

SplitRows::SplitRows(const AppInfo &info, QWidget *parent) : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonExport->setText(QStringLiteral("导出"));
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、原始表格的第一行必须是标题行。"),
                       QStringLiteral("2、表格导入后，在界面需要拆分的列标题位置，右键拆分，拆分成功后再导出。"),
                       QStringLiteral("3、分隔符不仅支持符号，也支持任意文字关键词。")}});
    m_run = new TableRun(worker, pushButtonExport, progressBar, {pushButtonImport, pushButtonClear, tableView}, this);
    ExcelBaseView::getAboutList();
}

SplitRows::~SplitRows()
{
    // A split reading the table stops before the loader's thread is waited for.
    m_run->cancel();
}

bool SplitRows::isSplitting() const
{
    return m_run->isActive();
}

void SplitRows::slotOnHeadViewMenu(QPoint pos)
{
    // A large sheet is still being filled by the loader: the table is not the page's to change yet.
    if (isTransferring() || isSplitting())
        return;
    QHeaderView *header = tableView->horizontalHeader();
    const int column = header->logicalIndexAt(pos.x());
    if (column < 0 || column >= model->columnCount())
        return;
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *split = menu->addAction(QStringLiteral("拆分该列"));
    split->setShortcut(QKeySequence());
    connect(split, &QAction::triggered, this, [this, column] { splitColumn(column); });
    menu->addSeparator();
    TablePage::addHeadMenuEntries(menu, this, column, model, tableView);
    menu->popup(QCursor::pos());
}

void SplitRows::slotOnPushButtonExportClicked()
{
    if (isSplitting()) {
        m_run->cancel();
        labelMessage->setText(QStringLiteral("任务已取消"));
        return;
    }
    ExcelBaseView::slotOnPushButtonExportClicked();
}

void SplitRows::dropEvent(QDropEvent *event)
{
    if (isSplitting())
        return;
    ExcelBaseView::dropEvent(event);
}

void SplitRows::splitColumn(int column)
{
    if (isTransferring() || isSplitting() || column < 0 || column >= model->columnCount())
        return;
    const QString answer = Prompt::textInput(
        this, QStringLiteral("输入"),
        QStringLiteral("请输入分隔符(请注意中英文符号不同)\n如需按单元格内换行符拆分，请输入\\n"));
    if (answer.isEmpty())
        return;
    const QString separator = answer == QStringLiteral("\\n") ? QStringLiteral("\n") : answer;
    const ViewLines lines = readViewLines(tableView, model->rowCount(), model->columnCount());
    auto result = std::make_shared<SplitResult>();
    result->table.reset(new GridStore);
    result->table->setCheckable(model->isCheckable());
    const QString columnName = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rowsBefore = model->rowCount();
    // The table is split where it lies, not copied: the view shows its titles alone meanwhile.
    const QStringList heads = model->headList();
    model->swapContents(*result->table);
    model->setHeadList(heads);
    // The status tells what runs and how it ended, also while the page waits for the split.
    labelMessage->setText(QStringLiteral("正在拆分：") + columnName);
    const auto show = [this, result, lines, column, columnName, rowsBefore, separator] {
        GridStore &table = *result->table;
        const QVector<int> &first = result->firstRow;
        for (int r = 0; r < result->pieced.size(); ++r) {
            if (!result->pieced.at(r))
                continue;
            if (GridCell *cell = table.item(first.at(r), column)) {
                // The piece is a plain text, whatever the value was.
                if (cell->value.userType() == QMetaType::QString) {
                    keepFirstPiece(*static_cast<QString *>(cell->value.data()), separator);
                } else {
                    QString text = cell->value.toString();
                    keepFirstPiece(text, separator);
                    cell->value = text;
                }
                cell->error = false;
            }
        }
        result->pieced = QVector<bool>();
        labelMessage->setText(QStringLiteral("拆分完成：【%1】%2行拆为%3行")
                                  .arg(columnName)
                                  .arg(rowsBefore)
                                  .arg(table.rowCount()));
        tableView->clearSpans();
        model->swapContents(table);
        // Each new row is as high as the row it came from; a span covers the new rows of the rows it covered.
        QVector<int> heights;
        for (int r = 0; r < lines.heights.size() && r + 1 < first.size(); ++r) {
            for (int n = first.at(r); n < first.at(r + 1); ++n)
                heights.append(lines.heights.at(r));
        }
        resizeSections(tableView->verticalHeader(), heights);
        for (const QRect &span : lines.spans) {
            const int top = first.value(span.top());
            const int bottom = first.value(span.bottom() + 1) - 1;
            tableView->setSpan(top, span.left(), bottom - top + 1, span.width());
        }
    };
    const auto dropHeld = [this, result] {
        // What is left of the held table (its titles) goes on the loader's thread.
        GridStore *former = result->table.release();
        QMetaObject::invokeMethod(worker, [former] { delete former; }, Qt::QueuedConnection);
    };
    m_run->start([column, separator, result](TableRun::Steps &steps) {
        buildSplit(column, separator, *result, steps);
    }, [show, dropHeld] {
        show();
        dropHeld();
    }, [this, result, lines, show, dropHeld] {
        if (result->complete) {
            // Cancelled as the split ended: it is shown, nothing is lost.
            show();
        } else {
            // The table goes back as it was, with its rows' heights and spans.
            model->swapContents(*result->table);
            tableView->clearSpans();
            resizeSections(tableView->verticalHeader(), lines.heights);
            for (const QRect &span : lines.spans)
                tableView->setSpan(span.top(), span.left(), span.height(), span.width());
        }
        dropHeld();
    });
}
