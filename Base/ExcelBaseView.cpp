#include "Base/ExcelBaseView.h"
#include "Base/TaskCycle.h"

#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TableLoading.h"
#include "Base/TablePage.h"
#include "widgets/TableFit.h"

#include <GridStore.h>
#include <ProcessHeap.h>
#include <SheetDoc.h>
#include <sheetdoc_cellcopy.h>
#include <sheetdoc_rows.h>
#include <xlsxworksheetrows.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QCloseEvent>
#include <QDebug>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSpacerItem>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <QVector>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A sheet's sizes and spans as the view takes them, read where the workbook lives.
struct SheetStyle
{
    QVector<int> rowHeights;
    QVector<int> columnWidths;
    QList<QRect> spans; // x = column, y = row, in view cells
};

// A view's sizes and spans as the sheet takes them, read where the view lives.
struct ViewStyle
{
    QVector<int> rowHeights;
    QVector<int> columnWidths;
    QList<QRect> spans;
};

SheetStyle readSheetStyle(SheetDoc *doc, const QAbstractItemModel *model)
{
    SheetStyle style;
    const int rows = qMin(doc->m_rows - 1, model->rowCount());
    for (int r = 0; r < rows; ++r)
        style.rowHeights.append(int(std::ceil(doc->rowHeight(r + 2))));
    const int columns = qMin(doc->m_cols, model->columnCount());
    for (int k = 0; k < columns; ++k)
        style.columnWidths.append(int(std::ceil(doc->columnWidth(k + 1) * 10)));
    // A merged range that starts in the title row has no place in the view, nor one past the loaded cells; one
    // reaching past them is cut at their edge.
    for (const Xlsx::CellRange &range : doc->mergedCells()) {
        if (range.firstRow() <= 1 || range.firstRow() - 1 > rows || range.firstColumn() > columns)
            continue;
        const int rowCount = qMin(range.lastRow() - 1, rows) - (range.firstRow() - 1) + 1;
        const int columnCount = qMin(range.lastColumn(), columns) - range.firstColumn() + 1;
        if (rowCount > 1 || columnCount > 1)
            style.spans.append(QRect(range.firstColumn() - 1, range.firstRow() - 2, columnCount, rowCount));
    }
    return style;
}


void applySheetStyle(QTableView *view, const SheetStyle &style)
{
    // A sheet's row lower than a line of text is shown as high as the line needs.
    resizeSections(view->verticalHeader(), style.rowHeights, view->verticalHeader()->minimumSectionSize());
    resizeSections(view->horizontalHeader(), style.columnWidths, 0);
    for (const QRect &span : style.spans)
        view->setSpan(span.y(), span.x(), span.height(), span.width());
    // A sheet's column narrower than its texts (an 11-digit phone number, a company name) is widened to them.
    TableFit::fitColumnsToContents(view);
}

ViewStyle captureViewStyle(const QTableView *view, int rows, int columns)
{
    ViewStyle style;
    // Rows of a table written as plain cells keep the sheet's default height; merges go along at any size.
    if (rows < WorkerView::styleRowLimit) {
        style.rowHeights.reserve(rows);
        for (int r = 0; r < rows; ++r)
            style.rowHeights.append(view->rowHeight(r));
    }
    for (int k = 0; k < columns; ++k)
        style.columnWidths.append(view->columnWidth(k));
    style.spans = viewSpans(view, rows, columns);
    return style;
}

void writeViewStyle(SheetDoc *doc, const ViewStyle &style, bool hasHead)
{
    const int offset = hasHead ? 2 : 1;
    for (int r = 0; r < style.rowHeights.size(); ++r)
        doc->setRowHeight(r + offset, style.rowHeights.at(r) - 8);
    for (int k = 0; k < style.columnWidths.size(); ++k)
        doc->setColumnWidth(k + 1, TableExport::columnWidthFromPixels(style.columnWidths.at(k)));
    QList<Xlsx::CellRange> ranges;
    for (const QRect &span : style.spans)
        ranges.append(Xlsx::CellRange(span.y() + offset, span.x() + 1, span.y() + offset + span.height() - 1,
                                      span.x() + span.width()));
    if (!ranges.isEmpty())
        doc->mergeCells(ranges);
}

struct HeldStyle
{
    const QTableView *view;
    ViewStyle style;
};

QMutex heldMutex;
QList<HeldStyle> heldStyles;

bool takeHeldStyle(const QTableView *view, ViewStyle &style)
{
    QMutexLocker locker(&heldMutex);
    for (int i = 0; i < heldStyles.size(); ++i) {
        if (heldStyles.at(i).view == view) {
            style = heldStyles.takeAt(i).style;
            return true;
        }
    }
    return false;
}

// The kept look of what the reader gives for a cell, through the look the column's cell above had: the cells of a
// column mostly look alike, and the comparison is cheaper than finding the kept look.
class LookCache
{
public:
    const GridLook *lookOf(int column, const SheetRowReader::Cell &read)
    {
        if (m_columns.size() <= column)
            m_columns.resize(column + 1);
        Entry &entry = m_columns[column];
        if (entry.look && entry.fill == read.fill && entry.text == read.text && entry.alignment == read.alignment
            && entry.font.isCopyOf(read.font) && entry.numberFormat == read.numberFormat)
            return entry.look;
        GridLook look;
        // A cell without a fill reads as an invalid colour: it gets no brush, which is not a white one.
        look.background = read.fill.isValid() ? QBrush(read.fill) : QBrush();
        look.foreground = QBrush(read.text);
        look.alignment = Qt::Alignment(int(read.alignment));
        look.font = read.font;
        look.numberFormat = read.numberFormat;
        entry = {GridLook::keep(look), read.fill, read.text, read.alignment, read.font, read.numberFormat};
        return entry.look;
    }

private:
    struct Entry
    {
        const GridLook *look = nullptr;
        QColor fill;
        QColor text;
        uint alignment = 0;
        QFont font;
        QString numberFormat;
    };
    QVector<Entry> m_columns;
};

// Copies rows 2.. of the sheet open in `doc` into the model's first `rows` rows and `columns` columns: values, the
// four style roles as SheetDoc::read gives them, the number format code, the error mark and the hidden lines. A GridStore's cells are filled in place, one row buffer reused
// for the whole sheet; another model takes them through setData. `rowDone` hears the rows done so far.
void copySheetRows(SheetDoc *doc, QAbstractItemModel *model, int rows, int columns,
                   const std::function<void(int)> &rowDone)
{
    auto *grid = qobject_cast<GridStore *>(model);
    SheetRowReader reader(*doc);
    QVector<SheetRowReader::Cell> cells(columns);
    LookCache looks;
    for (int r = 0; r < rows; ++r) {
        if (grid)
            grid->prefetchRow(r + 8);
        reader.read(r + 2, cells);
        for (int k = 0; k < columns; ++k) {
            SheetRowReader::Cell &read = cells[k];
            if (GridCell *cell = grid ? grid->item(r, k) : nullptr) {
                cell->value = std::move(read.value);
                cell->setLook(looks.lookOf(k, read));
                cell->error = read.error;
                cell->hiddenLines = (read.rowHidden ? GridCell::HiddenRow : 0)
                    | (read.columnHidden ? GridCell::HiddenColumn : 0);
                continue;
            }
            const QModelIndex index = model->index(r, k);
            model->setData(index, read.value, Qt::EditRole);
            model->setData(index, read.fill, Qt::BackgroundRole);
            model->setData(index, read.text, Qt::ForegroundRole);
            model->setData(index, read.alignment, Qt::TextAlignmentRole);
            model->setData(index, read.font, Qt::FontRole);
            if (!read.numberFormat.isEmpty())
                model->setData(index, read.numberFormat, GridStore::NumberFormatRole);
            if (read.error)
                model->setData(index, true, GridStore::ErrorValueRole);
            if (read.rowHidden || read.columnHidden)
                model->setData(index, (read.rowHidden ? GridCell::HiddenRow : 0)
                                   | (read.columnHidden ? GridCell::HiddenColumn : 0),
                               GridStore::HiddenLinesRole);
        }
        rowDone(r + 1);
    }
}

// The cells of a sheet read ahead of the rows of the table they go to, a block of rows at a time: values, looks (as
// indexes into the looks met) and marks. Read so, the workbook can be freed before the table's rows take their
// memory, so that the two are never held whole at once.
// Exact sizes: a QVector resized from empty grows to the next power of two, a third more on average.
struct StagedBlock
{
    std::vector<QVariant> values; // row by row
    std::vector<quint32> looks;
    std::vector<quint8> marks; // StagedMark bits
};

enum StagedMark : quint8 { StagedError = 1, StagedHiddenRow = 2, StagedHiddenColumn = 4 };

constexpr int StagedBlockRows = 16384;

// Reads rows 2 .. rows + 1 of the sheet open in `doc`, `columns` cells each, as copySheetRows reads them; the looks
// met are appended to `lookList`. `rowDone` hears the rows read so far. With `release`, the workbook gives back the
// cells of the rows read as it goes (where it can), so that the staged rows take the room the read ones leave.
std::vector<StagedBlock> stageSheetRows(SheetDoc *doc, int rows, int columns, bool release,
                                        QVector<const GridLook *> &lookList, const std::function<void(int)> &rowDone)
{
    SheetRowReader reader(*doc);
    QVector<SheetRowReader::Cell> cells(columns);
    LookCache looks;
    QHash<const GridLook *, quint32> lookIndex;
    // Per column, the look of the cell above and its index: most cells look like it.
    QVector<const GridLook *> lastLook(columns, nullptr);
    QVector<quint32> lastIndex(columns, 0);
    std::vector<StagedBlock> blocks;
    blocks.reserve(std::size_t(rows / StagedBlockRows + 1));
    for (int first = 0; first < rows; first += StagedBlockRows) {
        const int count = qMin(StagedBlockRows, rows - first);
        StagedBlock block;
        block.values.resize(std::size_t(count) * columns);
        block.looks.resize(std::size_t(count) * columns);
        block.marks.resize(std::size_t(count) * columns);
        for (int i = 0; i < count; ++i) {
            reader.read(first + i + 2, cells);
            for (int k = 0; k < columns; ++k) {
                SheetRowReader::Cell &read = cells[k];
                const int at = i * columns + k;
                block.values[at] = std::move(read.value);
                const GridLook *look = looks.lookOf(k, read);
                if (look != lastLook.at(k)) {
                    auto found = lookIndex.constFind(look);
                    if (found == lookIndex.constEnd()) {
                        found = lookIndex.insert(look, quint32(lookList.size()));
                        lookList.append(look);
                    }
                    lastLook[k] = look;
                    lastIndex[k] = found.value();
                }
                block.looks[at] = lastIndex.at(k);
                block.marks[at] = quint8((read.error ? StagedError : 0) | (read.rowHidden ? StagedHiddenRow : 0)
                                         | (read.columnHidden ? StagedHiddenColumn : 0));
            }
            rowDone(first + i + 1);
            if (release && (i + 1) % 1024 == 0)
                release = reader.releaseRowsUpTo(first + i + 2);
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// Makes the grid's rows from its first on and moves the staged cells into them, each block freed once moved.
// `rowDone` hears the rows made so far.
void fillStagedRows(GridStore *grid, std::vector<StagedBlock> &blocks, int columns,
                    const QVector<const GridLook *> &lookList, const std::function<void(int)> &rowDone)
{
    int first = 0;
    for (StagedBlock &block : blocks) {
        const int count = int(block.marks.size()) / columns;
        grid->makeRows(first, count);
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < columns; ++k) {
                GridCell *cell = grid->item(first + i, k);
                if (!cell)
                    continue;
                const int at = i * columns + k;
                const quint8 marks = block.marks[at];
                cell->value = std::move(block.values[at]);
                cell->setLook(lookList.at(int(block.looks[at])));
                cell->error = marks & StagedError;
                cell->hiddenLines = ((marks & StagedHiddenRow) ? GridCell::HiddenRow : 0)
                    | ((marks & StagedHiddenColumn) ? GridCell::HiddenColumn : 0);
            }
        }
        grid->squeezeTexts(first, count);
        block = StagedBlock();
        first += count;
        // What the moved blocks held goes back as the cells take theirs.
        if ((first / StagedBlockRows) % 4 == 0)
            releaseFreeHeap();
        rowDone(first);
    }
}

int percentOf(int done, int total)
{
    return int(std::ceil(done * 100.0 / total));
}

// Writes the model's cells below row `offset` - 1 of the sheet, through the model's roles; `rowDone` hears the rows
// done so far.
void copyModelToSheet(QAbstractItemModel *model, Xlsx::Worksheet *sheet, SheetDoc *doc, int offset, bool plain,
                      const Xlsx::Format &bordered, const std::function<bool(int)> &rowDone)
{
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            const QModelIndex index = model->index(r, k);
            if (!index.isValid()) {
                doc->write(r + offset, k + 1, QVariant(), doc->m_bodyFormat);
                continue;
            }
            const QVariant value = model->data(index, Qt::DisplayRole);
            SheetDocCopy::writeModelValue(sheet, r + offset, k + 1, model, index, value,
                                          plain ? doc->m_bodyFormat : TableExport::cellFormat(bordered, model, index, value));
        }
        if (!rowDone(r + 1))
            return;
    }
}

// Writes `rows` rows into the sheet from row `offset` on, straight into its saved form, a row at a time
// (Xlsx::RowWriter): `rowAt` points each cell of row r at a cell of some GridStore (a null grid: an empty cell),
// `formatOf` gives its format. A row with a cell from a hidden row is hidden; the columns holding a cell from a
// hidden column are marked in `hiddenColumns`. `rowDone` hears the rows written after each one; its false stops
// the writing there. False, having written nothing, when the sheet cannot take rows that way, or when stopped.
using CellFormatOf = std::function<const Xlsx::Format &(const TableCellRef &ref, const GridCell *cell)>;
bool streamRows(Xlsx::Worksheet *sheet, int offset, int rows, int columns, const TableRowSource &rowAt,
                const CellFormatOf &formatOf, QVector<bool> &hiddenColumns, const std::function<bool(int)> &rowDone)
{
    Xlsx::RowWriter writer(sheet);
    QVector<TableCellRef> refs(columns);
    for (int r = 0; r < rows; ++r) {
        if (!writer.beginRow(r + offset)) {
            if (r == 0)
                return false;
            break; // beyond the sheet's last row
        }
        rowAt(r, refs);
        bool hiddenRow = false;
        for (int k = 0; k < columns; ++k) {
            const TableCellRef &ref = refs.at(k);
            const GridCell *cell = ref.grid ? ref.grid->item(ref.row, ref.column) : nullptr;
            if (!cell) {
                writer.write(k + 1, QVariant(), formatOf(ref, nullptr));
                continue;
            }
            hiddenRow = hiddenRow || (cell->hiddenLines & GridCell::HiddenRow);
            if (cell->hiddenLines & GridCell::HiddenColumn)
                hiddenColumns[k] = true;
            const QVariant &value = cell->value;
            const Xlsx::Format &format = formatOf(ref, cell);
            if (!(cell->error && value.userType() == QMetaType::QString && writer.writeError(k + 1, value.toString(), format)))
                writer.write(k + 1, value, format);
        }
        writer.endRow(hiddenRow);
        if (!rowDone(r + 1))
            return false;
    }
    writer.finish();
    return true;
}

// Plain cells of a large GridStore go straight into the sheet's saved form, read in place (no value copied into a
// variant per role), with their rows' hidden marks; false, having written nothing, when the sheet cannot take them
// that way.
bool streamGridToSheet(GridStore *grid, Xlsx::Worksheet *sheet, const Xlsx::Format &format, int offset,
                       QVector<bool> &hiddenColumns, const std::function<bool(int)> &rowDone)
{
    // A number, date or text keeps the number format its cell had (an amount in ¥ stays one, a text its "@");
    // one format per code.
    QHash<QString, Xlsx::Format> formats;
    const auto formatOf = [&](const TableCellRef &, const GridCell *cell) -> const Xlsx::Format & {
        if (!cell)
            return format;
        const QString &code = cell->numberFormat();
        if (code.isEmpty())
            return format;
        const int type = cell->value.userType();
        if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong
            && type != QMetaType::QDateTime && type != QMetaType::QDate && type != QMetaType::QTime
            && type != QMetaType::QString)
            return format;
        auto found = formats.find(code);
        if (found == formats.end()) {
            Xlsx::Format kept = format;
            kept.setNumberFormat(code);
            found = formats.insert(code, kept);
        }
        return found.value();
    };
    const auto rowAt = [grid](int r, QVector<TableCellRef> &refs) {
        grid->prefetchRow(r + 8);
        grid->prefetchTexts(r + 4);
        for (int k = 0; k < refs.size(); ++k)
            refs[k] = {grid, r, k};
    };
    return streamRows(sheet, offset, grid->rowCount(), grid->columnCount(), rowAt, formatOf, hiddenColumns, rowDone);
}

// The header row of a table export: the texts (`headerData` for a column and a role) in bold, the row 20 high.
void writeHeadRow(SheetDoc *doc, int columns, const std::function<QVariant(int column, int role)> &headerData)
{
    for (int k = 0; k < columns; ++k) {
        doc->write(1, k + 1, headerData(k, Qt::DisplayRole),
                   TableExport::headerFormat(doc->m_headFormat, headerData(k, Qt::FontRole)));
    }
    doc->setRowHeight(1, 20);
}

// The border every styled cell of an export has.
Xlsx::Format borderedFormat()
{
    Xlsx::Format bordered;
    bordered.setBorderStyle(Xlsx::Format::BorderThin);
    return bordered;
}

bool copyGridToSheet(GridStore *grid, Xlsx::Worksheet *sheet, SheetDoc *doc, int offset, bool plain,
                     const Xlsx::Format &bordered, const std::function<bool(int)> &rowDone)
{
    const int rows = grid->rowCount();
    const int columns = grid->columnCount();
    QVector<int> hiddenRows;
    QVector<bool> hiddenColumns(columns, false);
    bool stopped = false;
    const auto goOn = [&](int done) { return !(stopped = !rowDone(done)); };
    const bool streamed = plain && streamGridToSheet(grid, sheet, doc->m_bodyFormat, offset, hiddenColumns, goOn);
    TableExport::CellFormats formats(bordered);
    for (int r = 0; r < rows && !streamed && !stopped; ++r) {
        grid->prefetchRow(r + 8);
        bool hiddenRow = false;
        for (int k = 0; k < columns; ++k) {
            const GridCell *cell = grid->item(r, k);
            if (!cell) {
                doc->write(r + offset, k + 1, QVariant(), doc->m_bodyFormat);
                continue;
            }
            hiddenRow = hiddenRow || (cell->hiddenLines & GridCell::HiddenRow);
            if (cell->hiddenLines & GridCell::HiddenColumn)
                hiddenColumns[k] = true;
            const QVariant &value = cell->value;
            const auto write = [&](const Xlsx::Format &format) {
                if (cell->error && value.userType() == QMetaType::QString
                    && sheet->writeError(r + offset, k + 1, value.toString(), format))
                    return;
                sheet->write(r + offset, k + 1, value, format);
            };
            if (plain)
                write(doc->m_bodyFormat);
            else
                write(formats.of(grid, r, k, *cell));
        }
        if (hiddenRow)
            hiddenRows.append(r + offset);
        goOn(r + 1);
    }
    if (stopped)
        return false;
    for (const int row : qAsConst(hiddenRows))
        sheet->setRowHidden(row, true);
    for (int k = 0; k < columns; ++k) {
        if (hiddenColumns.at(k))
            sheet->setColumnHidden(k + 1, true);
    }
    return true;
}

} // namespace

namespace {

// Applies the style to the view on the view's thread: at once there, queued from another.
void showSheetStyle(QTableView *view, const SheetStyle &style)
{
    if (QThread::currentThread() == view->thread()) {
        applySheetStyle(view, style);
        return;
    }
    QMetaObject::invokeMethod(view, [view, style] { applySheetStyle(view, style); }, Qt::QueuedConnection);
}

} // namespace

void resizeSections(QHeaderView *header, const QVector<int> &sizes, int least)
{
    // A header repainting as it goes looks up each resized section's place, which walks all sections before it
    // once a resize has moved them: with its painting held each size is set at a constant cost.
    const bool painting = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (int i = 0; i < sizes.size(); ++i)
        header->resizeSection(i, qMax(sizes.at(i), least));
    header->setUpdatesEnabled(painting);
}

QList<QRect> viewSpans(const QTableView *view, int rows, int columns)
{
    // Every cell a span covers reports the whole span; row by row, its top-left cell comes first. Spans do not
    // overlap: per column, the last row that a span met above covers is all there is to know (not a mark per
    // covered cell, which a table merged in its groups has hundreds of thousands of).
    QList<QRect> spans;
    QVector<int> coveredTo(columns, -1);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            if (r <= coveredTo.at(k))
                continue;
            const int rowSpan = view->rowSpan(r, k);
            const int columnSpan = view->columnSpan(r, k);
            if (rowSpan <= 1 && columnSpan <= 1)
                continue;
            spans.append(QRect(k, r, columnSpan, rowSpan));
            for (int dk = 0; dk < columnSpan && k + dk < columns; ++dk)
                coveredTo[k + dk] = r + rowSpan - 1;
        }
    }
    return spans;
}

void copySheetStyleToView(SheetDoc *doc, QAbstractItemModel *model, QTableView *view)
{
    if (!doc || !model || !view)
        return;
    showSheetStyle(view, readSheetStyle(doc, model));
}

bool copyViewStyleToSheet(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, const bool &hasHead,
                          QString *refusal)
{
    if (!doc || !model)
        return false;
    writeViewStyleToSheet(doc, model, view, hasHead);
    return TableExport::save(doc, refusal);
}

void writeViewStyleToSheet(SheetDoc *doc, QAbstractItemModel *model, QTableView *view, bool hasHead)
{
    if (!doc || !model)
        return;
    ViewStyle style;
    if (view && QThread::currentThread() == view->thread())
        style = captureViewStyle(view, model->rowCount(), model->columnCount());
    else if (view && !takeHeldStyle(view, style))
        qDebug() << "writeViewStyleToSheet: no sizes held for a view of another thread; none written";
    writeViewStyle(doc, style, hasHead);
}

void holdViewStyle(QTableView *view, QAbstractItemModel *model)
{
    HeldStyle held{view, captureViewStyle(view, model->rowCount(), model->columnCount())};
    QMutexLocker locker(&heldMutex);
    heldStyles.append(held);
}

void dropHeldViewStyles(QTableView *view)
{
    QMutexLocker locker(&heldMutex);
    for (int i = heldStyles.size() - 1; i >= 0; --i) {
        if (heldStyles.at(i).view == view)
            heldStyles.removeAt(i);
    }
}

void writeTableToSheet(SheetDoc *doc, QAbstractItemModel *model, bool hasHead, bool plain,
                       const std::function<void(int)> &rowDone)
{
    writeTableToSheetWhile(doc, model, hasHead, plain, [&rowDone](int done) {
        if (rowDone)
            rowDone(done);
        return true;
    });
}

bool writeTableToSheetWhile(SheetDoc *doc, QAbstractItemModel *model, bool hasHead, bool plain,
                            const std::function<bool(int)> &goOn)
{
    const int columns = model->columnCount();
    if (hasHead)
        writeHeadRow(doc, columns, [model](int k, int role) { return model->headerData(k, Qt::Horizontal, role); });
    const Xlsx::Format bordered = borderedFormat();
    const int offset = hasHead ? 2 : 1;
    Xlsx::Worksheet *sheet = doc->m_xlsx ? doc->m_xlsx->currentWorksheet() : nullptr;
    auto *grid = qobject_cast<GridStore *>(model);
    if (grid && sheet)
        return copyGridToSheet(grid, sheet, doc, offset, plain, bordered, goOn);
    bool stopped = false;
    copyModelToSheet(model, sheet, doc, offset, plain, bordered, [&](int done) { return !(stopped = !goOn(done)); });
    if (!stopped)
        SheetDocCopy::hideModelLines(sheet, model, offset);
    return !stopped;
}

bool streamTableToSheet(SheetDoc *doc, const QStringList &heads, int rows, const TableRowSource &rowAt,
                        const std::function<bool(int)> &goOn)
{
    Xlsx::Worksheet *sheet = doc->m_xlsx ? doc->m_xlsx->currentWorksheet() : nullptr;
    if (!sheet)
        return false;
    writeHeadRow(doc, heads.size(), [&heads](int k, int role) {
        return role == Qt::DisplayRole ? QVariant(heads.at(k)) : QVariant();
    });
    TableExport::CellFormats formats(borderedFormat());
    // An empty cell is written as a new cell of a table would be.
    GridStore blank;
    blank.setColumnCount(1);
    blank.setRowCount(1);
    const auto formatOf = [&](const TableCellRef &ref, const GridCell *cell) -> const Xlsx::Format & {
        return cell ? formats.of(ref.grid, ref.row, ref.column, *cell) : formats.of(&blank, 0, 0, *blank.item(0, 0));
    };
    QVector<bool> hiddenColumns(heads.size(), false);
    return streamRows(sheet, 2, rows, heads.size(), rowAt, formatOf, hiddenColumns,
                      [&goOn](int done) { return !goOn || goOn(done); });
}

WorkerView::WorkerView(QObject *parent) : Worker(parent)
{
    qRegisterMetaType<SheetDoc *>("SheetDoc*");
    qRegisterMetaType<QAbstractItemModel *>("QAbstractItemModel*");
    qRegisterMetaType<QTableView *>("QTableView*");
}

WorkerView::~WorkerView() = default;

void WorkerView::slotToCopySheetToModel(SheetDoc *excelImport, QAbstractItemModel *model, QTableView *tableView)
{
    // The workbook goes on every path, an escaping allocation failure included.
    std::unique_ptr<SheetDoc> owned(excelImport);
    if (!excelImport || !model) {
        emit importFinished();
        return;
    }
    progress = lastProgress = 0;
    const int rows = qMin(excelImport->m_rows, model->rowCount());
    const int columns = qMin(excelImport->m_cols, model->columnCount());
    emit workerMessage(QStringLiteral("正在加载：") + excelImport->m_fileName);

    const QStringList titles = excelImport->headList(1);
    for (int i = 0; i < titles.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, titles.at(i), Qt::EditRole);

    auto *grid = qobject_cast<GridStore *>(model);
    if (grid && grid->rowCount() > 0 && !grid->item(0, 0)) {
        // Rows left unmade for the loader: the sheet is read ahead, the workbook freed, then the rows are made.
        const bool styled = tableView && excelImport->m_rows <= styleRowLimit;
        try {
            QVector<const GridLook *> lookList;
            // The sheet's style is read after its cells, from the workbook whole.
            std::vector<StagedBlock> blocks = stageSheetRows(
                excelImport, rows, columns, !styled, lookList, [this, rows](int done) { updateProgress(percentOf(done, rows) * 9 / 10); });
            const SheetStyle style = styled ? readSheetStyle(excelImport, model) : SheetStyle();
            owned.reset();
            releaseFreeHeap();
            fillStagedRows(grid, blocks, columns, lookList,
                           [this, rows](int done) { updateProgress(90 + percentOf(done, rows) / 10); });
            if (styled) {
                emit workerMessage(QStringLiteral("同步表格样式"));
                showSheetStyle(tableView, style);
            }
        } catch (...) {
            // The table stays whole: rows not reached are made plain.
            grid->makeRows(0, grid->rowCount());
            throw;
        }
        grid->makeRows(0, grid->rowCount());
        releaseFreeHeap();
        emit importFinished();
        return;
    }
    copySheetRows(excelImport, model, rows, columns, [this, rows](int done) { updateProgress(percentOf(done, rows)); });

    if (tableView && excelImport->m_rows <= styleRowLimit) {
        emit workerMessage(QStringLiteral("同步表格样式"));
        copySheetStyleToView(excelImport, model, tableView);
    }
    // The read workbook is done with: what it took goes back to the system before the table is worked on.
    owned.reset();
    releaseFreeHeap();
    emit importFinished();
}

ExcelBaseView::ExcelBaseView(const AppInfo &info, QWidget *parent) : ExcelBase(info, parent)
{
    resize(960, 600);
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    model = new GridStore(this);
    tableView = TablePage::createTableView(this, model);
    connect(tableView->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint &pos) { slotOnHeadViewMenu(pos); });
    connect(tableView, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &pos) { slotOnTableViewMenu(pos); });

    dropLabel = new QLabel(QStringLiteral("将表格文件拖入窗口\n表格的第一行必须是标题行"), this);
    dropLabel->setObjectName(QStringLiteral("dropLabel"));
    dropLabel->setAlignment(Qt::AlignCenter);
    labelMessage = createStatusLabel(waitingStatus());
    progressBar = createProgressBar();
    pushButtonImport = new QPushButton(QIcon(QStringLiteral(":/images/button/import.png")), QStringLiteral("导入"), this);
    pushButtonExport = new QPushButton(QIcon(QStringLiteral(":/images/button/export.png")), QStringLiteral("执行"), this);
    pushButtonAbout = createAboutButton();
    pushButtonClear = new QPushButton(QIcon(QStringLiteral(":/images/button/clear.png")), QStringLiteral("清空"), this);
    checkBoxCover->hide();
    comboBoxMode->hide();
    connect(pushButtonAbout, &QPushButton::clicked, this, [this] { slotOnPushButtonAboutClicked(); });
    connect(pushButtonClear, &QPushButton::clicked, this, [this] { slotOnPushButtonClearClicked(); });
    connect(pushButtonImport, &QPushButton::clicked, this, [this] { slotOnPushButtonImportClicked(); });
    connect(pushButtonExport, &QPushButton::clicked, this, [this] { slotOnPushButtonExportClicked(); });

    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(dropLabel);
    column->addWidget(tableView);
    column->addLayout(createStatusRow(labelMessage, progressBar, horizontalSpacer,
                                      {checkBoxCover, comboBoxMode, pushButtonAbout, pushButtonClear, pushButtonImport,
                                       pushButtonExport}));

    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");

    worker = new WorkerView;
    workerThread = new QThread;
    worker->moveToThread(workerThread);
    transferLink = new TransferLink(this, {pushButtonImport, pushButtonExport, pushButtonClear});
    TablePage::connectLoader(this, worker, workerThread, transferLink, progressBar, labelMessage);
    connect(worker, &WorkerView::importFinished, this, [this] {
        transferLink->end();
        dropLabel->hide();
        tableView->show();
        const QString loaded = tableView->property("loadedStatus").toString();
        tableView->setProperty("loadedStatus", QVariant());
        labelMessage->setText(loaded.isEmpty() ? QStringLiteral("加载完成") : loaded);
        progressBar->hide();
    });
    workerThread->start(QThread::InheritPriority);
}

ExcelBaseView::~ExcelBaseView()
{
    // A run on the table stops at its next step.
    for (TableRun *run : findChildren<TableRun *>())
        run->cancel();
    // The loader may be copying this page's table: it finishes before the model and the view go.
    workerThread->quit();
    workerThread->wait();
    delete worker;
    delete workerThread;
    dropHeldViewStyles(tableView);
    model->clear();
}

bool ExcelBaseView::isTransferring() const
{
    return transferLink->isBusy();
}

void ExcelBaseView::startWorker(Worker *taskWorker, QThread *thread)
{
    const QPointer<QThread> taskThread(thread);
    const QPointer<Worker> task(taskWorker);
    // What the task could not carry is told in the closing box: the page has no log.
    auto warnings = std::make_shared<QStringList>();
    auto ended = std::make_shared<bool>(false);
    // The task has ended: the window does not wait for the worker to leave its slot; the page becomes idle and
    // shows the end once the thread has finished, so the next task never meets this one's worker.
    const auto release = [this, taskThread, task, ended](const std::function<void()> &show) {
        if (std::exchange(*ended, true))
            return;
        const auto idle = [this, show] {
            isRunning = false;
            show();
        };
        if (!taskThread) {
            if (task)
                task->deleteLater();
            idle();
            return;
        }
        auto shown = std::make_shared<bool>(false);
        const auto once = [shown, idle] {
            if (!std::exchange(*shown, true))
                idle();
        };
        connect(taskThread, &QThread::finished, this, once);
        connect(taskThread, &QThread::finished, taskThread, &QObject::deleteLater);
        taskThread->quit();
        if (taskThread->isFinished())
            once();
    };
    connect(taskWorker, &Worker::workerComplete, progressBar, &QProgressBar::setValue);
    connect(taskWorker, &Worker::workerShowLog, this, [](const QString &text) { qDebug().noquote() << text; });
    connect(taskWorker, &Worker::workerWarning, this, [warnings](const QString &text) {
        qDebug().noquote() << text;
        warnings->append(text);
    });
    // Every end leaves the page idle, showing how the task ended until the next one starts.
    connect(taskWorker, &Worker::workerOnError, this, [this, release](const QString &text) {
        release([this, text] {
            TaskCycle::showEnd(labelMessage, progressBar, TaskCycle::End::Failed, text);
            Prompt::warning(this, QStringLiteral("提示"), text);
        });
    });
    connect(taskWorker, &Worker::workerFinished, this, [this, release, warnings](const QString &closing) {
        release([this, warnings, closing] {
            // A page whose task writes a file may ask for the worker's closing notice, which names it.
            const bool namesFile = property(TablePage::namesExportedFile).toBool() && !closing.isEmpty();
            QString text = namesFile ? closing : QStringLiteral("完成");
            if (!warnings->isEmpty())
                text += QLatin1Char('\n') + warnings->join(QLatin1Char('\n'));
            TaskCycle::showEnd(labelMessage, progressBar, TaskCycle::End::Finished, text);
            Prompt::information(this, QStringLiteral("提示"), text);
        });
    });
    progressBar->setValue(0);
    progressBar->show();
    labelMessage->setText(QStringLiteral("正在获取"));
    // The worker goes as its thread ends: deleted later once the thread has ended, it would never be.
    connect(thread, &QThread::finished, taskWorker, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    isRunning = true;
}

void ExcelBaseView::loadFile(const QString &path)
{
    if (isTransferring())
        return;
    const QFileInfo info(path);
    filePath = info.canonicalFilePath();
    fileBaseName = info.completeBaseName();
    const QString fileName = info.fileName();

    // The reads run off the window's thread; the page may be closed meanwhile.
    const TablePage::Loading loading(this, transferLink, labelMessage, fileName);
    SheetDoc *doc = TablePage::openWorkbook(this, path);
    sheetIndex = -1;
    if (!doc)
        return;
    sheetIndex = TablePage::chooseSheet(this, doc, fileName);
    if (sheetIndex < 0) {
        delete doc;
        return;
    }
    sheetName = doc->sheetName(sheetIndex);
    const bool opened = TablePage::openDataSheet(doc, sheetIndex);
    if (loading.pageClosed()) {
        delete doc;
        return;
    }
    if (!opened) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("【%1】中选择的工作表加载失败").arg(fileBaseName));
        delete doc;
        return;
    }
    sheetRowCount = doc->m_rows;
    if (doc->m_rows < 1 || doc->m_cols < 1) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("【%1】的工作表【%2】内容为空").arg(fileBaseName, sheetName));
        delete doc;
        return;
    }
    mergedRanges = doc->mergedCells();
    TablePage::prepareModel(model, tableView, sheetRowCount, doc->m_cols);
    if (sheetRowCount <= TablePage::guiThreadRowLimit) {
        TablePage::copySmallSheet(doc, model, tableView);
        dropLabel->hide();
        tableView->show();
        labelMessage->setText(TablePage::loadedStatus(doc));
        delete doc;
        return;
    }
    // The status the load ends with, kept on the view while the loader copies the sheet.
    tableView->setProperty("loadedStatus", TablePage::loadedStatus(doc));
    progressBar->setValue(0);
    progressBar->show();
    emit signalToCopySheetToModel(doc, model, tableView);
}

void ExcelBaseView::slotOnPushButtonImportClicked()
{
    const QString path = Prompt::openFileName(this, QStringLiteral("选择文件"), desktopPath,
                                              FileBatch::workbookFilter);
    if (!path.isEmpty())
        loadFile(path);
}

void ExcelBaseView::dropEvent(QDropEvent *event)
{
    if (isTransferring())
        return;
    const QString path = TablePage::droppedFile(this, event->mimeData());
    if (path.isEmpty())
        return;
    FileBatch::tellFirstOnly(this, event->mimeData()->urls().size(), path);
    loadFile(path);
}

void ExcelBaseView::slotOnPushButtonExportClicked()
{
    if (isTransferring() || model->rowCount() < 1 || model->columnCount() < 1)
        return;
    TablePage::exportTable(this, fileBaseName, sheetName, filePath, model, tableView, true, pushButtonExport,
                           transferLink);
}

void ExcelBaseView::slotOnPushButtonClearClicked()
{
    if (isTransferring())
        return;
    const bool loaded = model->rowCount() > 0 || model->columnCount() > 0;
    if (confirmClear(loaded ? QStringLiteral("已加载的表格") : QString()))
        clearTable();
}

void ExcelBaseView::clearTable()
{
    model->clear();
    mergedRanges.clear();
    dropLabel->show();
    tableView->hide();
    labelMessage->setText(waitingStatus());
    progressBar->setValue(0);
    progressBar->hide();
    emit pageCleared();
}

void ExcelBaseView::getAboutList()
{
    TablePage::appendAboutEntries(this);
    ExcelBase::getAboutList();
}

void ExcelBaseView::slotOnHeadViewMenu(QPoint pos)
{
    if (!isTransferring())
        TablePage::showHeadMenu(this, pos, model, tableView);
}

void ExcelBaseView::slotOnTableViewMenu(QPoint pos)
{
    if (!isTransferring())
        TablePage::showCellMenu(pos, model, tableView);
}

void ExcelBaseView::closeEvent(QCloseEvent *event)
{
    if (pushButtonImport->text() == QStringLiteral("取消"))
        emit signalToQuitWorker();
    ExcelBase::closeEvent(event);
}
