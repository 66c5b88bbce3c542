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

// A split on its way from the loader's thread to the view: the new table, and per source row its first new row.
struct SplitResult
{
    std::unique_ptr<GridStore> table;
    QVector<int> firstRow; // one more entry than source rows: the end
};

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

// Builds the split table: each source row once per piece of its text in `column` (a row whose text gives no
// piece stays as it is), every cell copied whole, the piece written into the split column as a plain text.
void buildSplit(const GridStore &source, int column, const QString &separator, SplitResult &result,
                TableRun::Steps &steps)
{
    const int rows = source.rowCount();
    const int columns = source.columnCount();
    steps.setTotal(qint64(rows) * 2);
    QVector<QStringList> pieces(rows);
    result.firstRow.resize(rows + 1);
    int total = 0;
    for (int r = 0; r < rows; ++r) {
        if ((r & 0x3FF) == 0 && !steps.at(r))
            return;
        const GridCell *cell = source.item(r, column);
        const QString text = cell ? cell->value.toString() : QString();
        if (!text.isEmpty())
            pieces[r] = text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
        result.firstRow[r] = total;
        total += qMax(1, int(pieces.at(r).size()));
    }
    result.firstRow[rows] = total;
    GridStore &table = *result.table;
    table.setColumnCount(columns);
    table.setHeadList(source.headList());
    table.setRowCount(total);
    for (int r = 0; r < rows; ++r) {
        if ((r & 0x3FF) == 0 && !steps.at(qint64(rows) + r))
            return;
        source.prefetchRow(r + 8);
        const QStringList &parts = pieces.at(r);
        const int count = qMax(1, int(parts.size()));
        for (int k = 0; k < count; ++k) {
            const int target = result.firstRow.at(r) + k;
            for (int c = 0; c < columns; ++c) {
                const GridCell *from = source.item(r, c);
                GridCell *to = table.item(target, c);
                if (!from || !to)
                    continue;
                *to = *from;
                if (c == column && !parts.isEmpty()) {
                    to->value = parts.at(k);
                    to->error = false;
                }
            }
        }
        pieces[r] = QStringList();
    }
    steps.at(qint64(rows) * 2);
}

} // namespace

SplitRows::SplitRows(const AppInfo &info, QWidget *parent) : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The end of an export names the workbook written.
    setProperty(TablePage::namesExportedTable, true);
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
    const GridStore *source = model;
    const QString columnName = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rowsBefore = model->rowCount();
    // The status tells what runs and how it ended, also while the page waits for the split.
    labelMessage->setText(QStringLiteral("正在拆分：") + columnName);
    m_run->start([source, column, separator, result](TableRun::Steps &steps) {
        buildSplit(*source, column, separator, *result, steps);
        // A cancelled table goes here, away from the window's thread.
        if (steps.cancelled())
            result->table.reset();
    }, [this, result, lines, columnName, rowsBefore] {
        labelMessage->setText(QStringLiteral("拆分完成：【%1】%2行拆为%3行")
                                  .arg(columnName)
                                  .arg(rowsBefore)
                                  .arg(result->table->rowCount()));
        tableView->clearSpans();
        model->swapContents(*result->table);
        const QVector<int> &first = result->firstRow;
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
        // The former table goes on the loader's thread, which has nothing else to do now.
        GridStore *former = result->table.release();
        QMetaObject::invokeMethod(worker, [former] { delete former; }, Qt::QueuedConnection);
    });
}
