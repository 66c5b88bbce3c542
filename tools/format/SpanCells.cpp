/*
 * Shows an imported table and merges equal neighbouring cells of chosen columns, then exports the
 * table with those merges. The first column merged becomes the reference: its runs of equal values
 * are kept in referenceRuns, and later columns merge only inside these runs. mergedColumns holds
 * the merged columns, reference first, and is emptied together with referenceRuns. Long work,
 * namely the check for repeated values, the sort and the large export, goes through m_run, whose
 * follow-up callbacks continue the action. The merges themselves live in the view as spans, which
 * the large export reads before its background step starts.
 */
#include "tools/format/SpanCells.h"

#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TablePage.h"
#include "Base/TableRun.h"
#include "workers/SeenValues.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <xlsxworksheet.h>
#include <xlsxworksheetrows.h>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

const QString StatusTitle = QStringLiteral("合并单元格的列：");
constexpr int CentredAlignment = Qt::AlignCenter;                // 0x84
constexpr int ResetAlignment = Qt::AlignLeft | Qt::AlignCenter; // 0x85
// Up to this many rows the page kind's export writes the view's spans itself.
constexpr int FrameworkMergeRows = 29999;

// Whether a value of the column comes back below another value (equal values do not stand together). Each value
// is asked for once among the values met before it.
bool valueMetAgain(const GridStore &table, int column, TableRun::Steps &steps)
{
    const int rows = table.rowCount();
    steps.setTotal(rows);
    SeenValues known(&SeenValues::fuzzyEqual, true);
    // Row 0 is read without a check, so the table needs at least one row; checkColumnSorted only
    // starts this with two or more.
    QVariant previous = table.data(0, column, Qt::DisplayRole);
    known.insert(previous);
    for (int row = 1; row < rows; ++row) {
        // Progress is reported and a stop is noticed once every 1024 rows, so the test costs
        // little per row.
        if ((row & 0x3FF) == 0 && !steps.at(row))
            return false;
        const QVariant value = table.data(row, column, Qt::DisplayRole);
        // Equal neighbours are skipped before the lookup, as they are one run. In A, A, B, A the
        // second A is skipped, B is added, and the last A is found among the known values, which
        // gives true.
        if (value == previous)
            continue;
        previous = value;
        if (known.contains(value))
            return true;
        known.insert(value);
    }
    return false;
}

} // namespace

SpanCells::SpanCells(const AppInfo &info, QWidget *parent) : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonExport->setText(QStringLiteral("导出"));
    // The export's end names the workbook written.
    setProperty(TablePage::namesExportedFile, true);
    m_run = new TableRun(worker, pushButtonExport, progressBar, {pushButtonImport, pushButtonClear, tableView}, this);
    // Runs are row numbers of the table that was shown. Once the page is cleared they would point
    // into whatever is loaded next.
    connect(this, &ExcelBase::pageCleared, this, [this] {
        referenceRuns.clear();
        mergedColumns.clear();
    });
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、导入表格的第一行必须是标题行。"),
                       QStringLiteral("2、导入成功后在标题栏区域右键操作合并单元格。"),
                       QStringLiteral("3、合并好一列后，其他列可选参照合并。")}});
    ExcelBaseView::getAboutList();
}

SpanCells::~SpanCells()
{
    // A check reading the table stops before the loader's thread is waited for.
    m_run->cancel();
    referenceRuns.clear();
    mergedColumns.clear();
}

QVariant SpanCells::valueAt(int row, int column) const
{
    return model->data(model->index(row, column), Qt::DisplayRole);
}

QString SpanCells::titleOf(int column) const
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void SpanCells::setColumnAlignment(int column, int alignment)
{
    // The alignment is stored in the model cell by cell, so the work grows with the number of
    // rows.
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, column), alignment, Qt::TextAlignmentRole);
}

void SpanCells::span(int firstRow, int column, int rows)
{
    // Callers pass runs of two rows or more; a single cell needs no span.
    tableView->setSpan(firstRow, column, rows, 1);
}

void SpanCells::slotOnHeadViewMenu(QPoint pos)
{
    // No menu appears while data is being loaded or a background step runs, as its actions change
    // the table and the merge lists.
    if (isTransferring() || isBusy() || model->rowCount() < 1 || model->columnCount() < 1)
        return;
    QHeaderView *header = tableView->horizontalHeader();
    const int column = header->logicalIndexAt(header->orientation() == Qt::Horizontal ? pos.x() : pos.y());
    if (column < 0 || column >= model->columnCount())
        return;
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu does not block the page, so the table may change while it is open. Each merge
    // action compares this count with the current one and gives up when they differ.
    const int rows = model->rowCount();
    // With no merged column the only offer is to create the reference. After that, other columns
    // can follow it, and a new reference needs a reset first.
    if (mergedColumns.isEmpty()) {
        QAction *merge = menu->addAction(QStringLiteral("合并相同单元格"));
        connect(merge, &QAction::triggered, this, [this, column, rows] {
            if (rows != model->rowCount() || isBusy())
                return;
            // The merge sits in a callback because the check, and a sort the user may ask for, run
            // in the background and finish after this handler has returned.
            checkColumnSorted(column, [this, column] {
                // Listed first, because mergeReferenceColumn takes its column from the front of
                // mergedColumns.
                mergedColumns.append(column);
                mergeReferenceColumn();
                setColumnAlignment(column, CentredAlignment);
                labelMessage->setText(StatusTitle + titleOf(column));
            });
        });
    } else {
        if (!mergedColumns.contains(column)) {
            QAction *follow =
                menu->addAction(QStringLiteral("本列参照%1合并").arg(titleOf(mergedColumns.first())));
            connect(follow, &QAction::triggered, this, [this, column, rows] {
                if (rows != model->rowCount())
                    return;
                // Listed before the merge, since mergeByReference takes the column off the list
                // again when the user stops it.
                mergedColumns.append(column);
                mergeByReference(column);
                setColumnAlignment(column, CentredAlignment);
                labelMessage->setText(labelMessage->text() + QStringLiteral("、") + titleOf(column));
            });
        }
        menu->addSeparator();
        QAction *reset = menu->addAction(QStringLiteral("重新设置"));
        connect(reset, &QAction::triggered, this, [this] {
            for (int listed : qAsConst(mergedColumns))
                setColumnAlignment(listed, ResetAlignment);
            // The lists may only be emptied after the loop above, which needs them to know whose
            // alignment to set back.
            referenceRuns.clear();
            mergedColumns.clear();
            tableView->clearSpans();
            labelMessage->setText(StatusTitle);
        });
    }
    menu->popup(QCursor::pos());
}

bool SpanCells::isBusy() const
{
    return m_run->isActive();
}

void SpanCells::checkColumnSorted(int column, const std::function<void()> &then)
{
    const int rows = model->rowCount();
    // Fewer than two rows cannot hold a repeated value, so the follow-up runs at once.
    if (rows < 2) {
        then();
        return;
    }
    // The check goes on after this function has returned, so its result cannot be a local
    // variable. Both callbacks share ownership of the flag: the first writes it, the second reads
    // it.
    auto unsorted = std::make_shared<bool>(false);
    const GridStore *table = model;
    m_run->start([table, column, unsorted](TableRun::Steps &steps) {
        *unsorted = valueMetAgain(*table, column, steps);
    }, [this, column, unsorted, then] {
        if (*unsorted)
            askToSort(column, then);
        else
            then();
    });
}

void SpanCells::askToSort(int column, const std::function<void()> &then)
{
    // The title is read before the question and serves both the message and the button. Without
    // sorting, a value that comes back further down simply forms a run of its own.
    const QString title = titleOf(column);
    const QMessageBox::StandardButton answer = Prompt::choice(
        this, QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("表格的%1没有排序").arg(title),
        {{QMessageBox::Ok, QStringLiteral("按") + title + QStringLiteral("排序")},
         {QMessageBox::Cancel, QStringLiteral("不用排序")}},
        QMessageBox::Ok, QStringLiteral("是否先按") + title + QStringLiteral("排序，再合并值相同的单元格?"));
    // A click on a column title never sorts: the sort is this one, on the loader's thread.
    if (answer == QMessageBox::Ok)
        m_run->startSort(model, {column}, then);
    else
        then();
}

void SpanCells::mergeReferenceColumn()
{
    if (mergedColumns.isEmpty())
        return;
    const int column = mergedColumns.first();
    const int rows = model->rowCount();
    if (rows < 1)
        return;
    // Runs are closed when the value changes. A, A, B, C, C gives the runs 0-1, 2-2 and 3-4, and
    // spans of two rows at rows 0 and 3.
    int runStart = 0;
    QVariant runValue = valueAt(0, column);
    for (int i = 1; i < rows; ++i) {
        const QVariant value = valueAt(i, column);
        if (value == runValue)
            continue;
        if (runStart < i - 1)
            span(runStart, column, i - runStart);
        // Runs of a single row are recorded too, though they get no span, so the runs cover all
        // rows without a gap. The list is appended to, not cleared, which relies on it being empty
        // whenever a first column is merged.
        referenceRuns.append({runStart, i - 1});
        runValue = value;
        runStart = i;
    }
    if (rows >= 2 && runStart < rows - 1)
        span(runStart, column, rows - runStart);
    // The last run has no change of value behind it to close it, so it is closed here.
    referenceRuns.append({runStart, rows - 1});
}

void SpanCells::mergeByReference(int column)
{
    // Works on a copy, so the runs walked here do not change if the member is altered while the
    // question is open.
    const QVector<std::array<int, 2>> runs = referenceRuns;
    bool asked = false;
    for (const std::array<int, 2> &run : runs) {
        const int first = run.at(0);
        const int last = run.at(1);
        // Each reference run is walked on its own, so a span cannot cross its border. With a
        // reference run of rows 0 to 4 and the values X, X, X, Y, Y, this column gets spans over
        // rows 0-2 and 3-4.
        int runStart = first;
        QVariant runValue = valueAt(first, column);
        for (int i = first + 1; i <= last; ++i) {
            const QVariant value = valueAt(i, column);
            if (value == runValue)
                continue;
            // The user is asked at the first difference only; after a yes, later differences in
            // this column split the runs silently. The row is selected first so that it can be
            // seen beside the message, which counts rows from 1.
            if (!asked) {
                tableView->selectRow(i);
                const QMessageBox::StandardButton answer = Prompt::choice(
                    this, QMessageBox::Information, QStringLiteral("提示"),
                    QStringLiteral("本列第%1行至%2行中发现不同值：\n%3 \n%4")
                        .arg(QString::number(runStart + 1), QString::number(i + 1), runValue.toString(),
                             value.toString()),
                    {{QMessageBox::Ok, QStringLiteral("继续合并")}, {QMessageBox::Cancel, QStringLiteral("停止合并")}},
                    QMessageBox::Ok, QStringLiteral("是否继续合并?"));
                if (answer != QMessageBox::Ok) {
                    // Off the list, the column is offered by the menu as a follower again.
                    mergedColumns.removeOne(column);
                    return;
                }
                asked = true;
            }
            if (runStart < i - 1)
                span(runStart, column, i - runStart);
            runValue = value;
            runStart = i;
        }
        // Closes at the end of the reference run even if the next run goes on with the same value.
        if (runStart < last)
            span(runStart, column, last - runStart + 1);
    }
}

void SpanCells::forgetMerges()
{
    mergedColumns.clear();
    referenceRuns.clear();
    labelMessage->setText(StatusTitle);
}

void SpanCells::slotOnPushButtonImportClicked()
{
    ExcelBaseView::slotOnPushButtonImportClicked();
    forgetMerges();
}

void SpanCells::dropEvent(QDropEvent *event)
{
    // A drop would replace the table while a background step may still be reading it, so it is
    // ignored.
    if (isBusy())
        return;
    ExcelBaseView::dropEvent(event);
    forgetMerges();
}

void SpanCells::slotOnPushButtonExportClicked()
{
    // While a background step runs, a click on this button cancels it instead of exporting.
    if (isBusy()) {
        m_run->cancel();
        return;
    }
    if (isTransferring() || model->rowCount() < 1 || model->columnCount() < 1)
        return;
    // The page kind leaves out the merged ranges of large tables; here they are the whole result.
    if (model->rowCount() < FrameworkMergeRows) {
        ExcelBaseView::slotOnPushButtonExportClicked();
        return;
    }
    exportWithAllSpans();
}

void SpanCells::exportWithAllSpans()
{
    SheetDoc *doc = TablePage::beginExport(this, TablePage::defaultExportPath(fileBaseName, windowTitle()),
                                           sheetName, {filePath});
    // Without a document there is nothing to write, and the export ends before anything is
    // started.
    if (!doc)
        return;
    // The spans are the view's, read here; the rest is written and saved on the loader's thread, the table
    // resting meanwhile.
    const GridStore *table = model;
    // Held side by side: a list would hold each of many spans in a block of its own.
    const QVector<QRect> spans = viewSpans(tableView, model->rowCount(), model->columnCount()).toVector();
    // The spans go into the callback by value, so the background step works on its own list and
    // does not touch the view.
    m_run->startExport(
        doc, [table, spans](SheetDoc *written, TableRun::Steps &steps) {
            return writeTableWithSpans(table, spans, written, steps);
        },
        [this](bool saved, const QString &refusal, const QString &path) {
            TablePage::reportExport(this, saved, refusal, path);
        });
}

bool SpanCells::writeTableWithSpans(const GridStore *grid, QVector<QRect> spans, SheetDoc *doc,
                                    TableRun::Steps &steps)
{
    // False here, as at each early return below, tells the export step that the workbook is
    // incomplete.
    Xlsx::Worksheet *sheet = doc->m_xlsx ? doc->m_xlsx->currentWorksheet() : nullptr;
    if (!sheet)
        return false;
    const int rows = grid->rowCount();
    const int columns = grid->columnCount();
    steps.setTotal(rows);
    // The title row, as a copied table has it.
    for (int c = 0; c < columns; ++c) {
        // Each title starts from a fresh copy of the head format, so one column's font does not
        // reach the next. Bold and size 11 are set after the title's own font and therefore win
        // over it.
        Xlsx::Format format = doc->m_headFormat;
        const QVariant headerFont = grid->headerData(c, Qt::Horizontal, Qt::FontRole);
        if (headerFont.canConvert<QFont>())
            format.setFont(headerFont.value<QFont>());
        format.setFontBold(true);
        format.setFontSize(11);
        if (!sheet->write(1, c + 1, grid->headerData(c, Qt::Horizontal, Qt::DisplayRole), format))
            return false;
    }
    sheet->setRowHeight(1, 20);
    // Every span of the view, column by column; per column, the spans that cover it (by their place in `spans`),
    // top to bottom.
    std::stable_sort(spans.begin(), spans.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    // Holds indexes into spans, so it may only be built after the sort above; reordering spans
    // later would make it point at the wrong ones. A span wider than the table is cut at the last
    // column.
    QVector<QVector<int>> covering(columns);
    for (int i = 0; i < spans.size(); ++i) {
        for (int c = spans.at(i).left(); c <= spans.at(i).right() && c < columns; ++c)
            covering[c].append(i);
    }
    for (QVector<int> &list : covering)
        std::sort(list.begin(), list.end(), [&spans](int a, int b) { return spans.at(a).top() < spans.at(b).top(); });
    // One position per column, moving only downwards. As rows are written top to bottom, each span
    // is passed once per column and the list is not searched again for each cell.
    QVector<int> nextSpan(columns, 0);
    // The rows go straight into the sheet's saved form: a large table is never held a second time as the sheet's
    // cells. One format per look and kind of value. A cell a merged range covers (all but its top-left one) is
    // written blank in the format of the range's top-left cell, as a merge over written cells leaves it.
    TableExport::CellFormats formats(&SheetDoc::modelCellFormat);
    const auto formatAt = [&](int r, int c) -> const Xlsx::Format & {
        const GridCell *cell = grid->item(r, c);
        return cell ? formats.of(grid, r, c, *cell) : doc->m_bodyFormat;
    };
    QVector<bool> hiddenColumns(columns, false);
    {
        // The braces end the writer's life before the sheet is changed again below.
        Xlsx::RowWriter writer(sheet);
        for (int r = 0; r < rows; ++r) {
            if ((r & 0x3FF) == 0 && !steps.at(r))
                return false;
            // The sheet counts from 1 and its row 1 holds the titles, so table row r becomes sheet
            // row r + 2. A span over table rows 3 to 6 is merged as sheet rows 5 to 8.
            if (!writer.beginRow(r + 2))
                return false;
            grid->prefetchRow(r + 8);
            bool hiddenRow = false;
            for (int c = 0; c < columns; ++c) {
                const GridCell *cell = grid->item(r, c);
                if (cell) {
                    // One cell marked as hidden is enough to hide its whole row or column.
                    hiddenRow = hiddenRow || (cell->hiddenLines & GridCell::HiddenRow);
                    hiddenColumns[c] = hiddenColumns.at(c) || (cell->hiddenLines & GridCell::HiddenColumn);
                }
                const QVector<int> &over = covering.at(c);
                int &next = nextSpan[c];
                // Passes the spans that ended above this row; what remains is the span covering
                // the row or the next one further down.
                while (next < over.size() && spans.at(over.at(next)).bottom() < r)
                    ++next;
                if (next < over.size()) {
                    const QRect &span = spans.at(over.at(next));
                    // The second half lets the top-left cell through to be written with its value.
                    // For a span in the first column over table rows 3 to 5, row 3 is written
                    // normally, and rows 4 and 5 are blank in the format of row 3.
                    if (span.top() <= r && (r > span.top() || c > span.left())) {
                        writer.write(c + 1, QVariant(), formatAt(span.top(), span.left()));
                        continue;
                    }
                }
                if (!cell) {
                    writer.write(c + 1, QVariant(), doc->m_bodyFormat);
                    continue;
                }
                const QVariant &value = cell->value;
                const Xlsx::Format &format = formats.of(grid, r, c, *cell);
                // An error value is held as text and first tried as a real error cell. When
                // writeError does not take it, it is written like any other value.
                if (!(cell->error && value.userType() == QMetaType::QString
                      && writer.writeError(c + 1, value.toString(), format)))
                    writer.write(c + 1, value, format);
            }
            // Whether the row is hidden is known only after its last cell has been looked at, so
            // it is passed at the end.
            writer.endRow(hiddenRow);
        }
        if (!writer.finish())
            return false;
    }
    // Columns are hidden only now, because a mark in the very last row can still decide it.
    for (int c = 0; c < columns; ++c) {
        if (hiddenColumns.at(c))
            sheet->setColumnHidden(c + 1, true);
    }
    // Range by range: a list of them would hold each in a block of its own beside the sheet's.
    for (const QRect &span : qAsConst(spans))
        doc->mergeCells(Xlsx::CellRange(span.y() + 2, span.x() + 1, span.y() + span.height() + 1, span.x() + span.width()));
    return true;
}
