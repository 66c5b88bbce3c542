// Call mode: merging, merged areas, copies between ranges and sheets, and head lists.
#include "workers/WorkerCom.h"

#include "workers/TextFunctions.h"

#include <QDebug>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Equal lists get a running number appended ("1", "2", ...), in list order; unique lists stay as they are.
void numberEqualLists(QList<QStringList> &lists)
{
    const QList<QStringList> original = lists;
    QVector<bool> numbered(original.size(), false);
    for (int i = 0; i < original.size(); ++i) {
        if (numbered.at(i) || original.count(original.at(i)) < 2)
            continue;
        int counter = 1;
        for (int j = i; j < original.size(); ++j) {
            if (original.at(j) == original.at(i)) {
                lists[j].append(QString::number(counter++));
                numbered[j] = true;
            }
        }
    }
}

// The largest sheet size the head lists read.
constexpr int maxHeadLines = 999;

// The whole rows (or columns) first..last of `sheet`, as "2:5" (or "B:D") names them.
std::unique_ptr<QAxObject> wholeLines(QAxObject *sheet, bool rows, int first, int last)
{
    const QString text = rows ? QStringLiteral("%1:%2").arg(first).arg(last)
                              : columnToLetters(first) + QLatin1Char(':') + columnToLetters(last);
    return std::unique_ptr<QAxObject>(sheet->querySubObject(rows ? "Rows(const QString&)" : "Columns(const QString&)", text));
}

// The height (or width) lines first..last of `sheet` share; false when they differ or it does not read.
bool commonSize(QAxObject *sheet, bool rows, int first, int last, QVariant *size)
{
    const std::unique_ptr<QAxObject> lines = wholeLines(sheet, rows, first, last);
    if (!lines)
        return false;
    // The suites give no number for lines of different sizes.
    *size = lines->property(rows ? "RowHeight" : "ColumnWidth");
    bool ok = false;
    size->toDouble(&ok);
    return ok && !size->isNull();
}

// Gives the `count` lines of `to` from `toFirst` on the heights (or widths) of those of `from` from `fromFirst` on:
// lines of one size in one call, the others read one by one and written per run of equal sizes.
void copyLineSizes(WorkerCom &worker, QAxObject *from, QAxObject *to, bool rows, int fromFirst, int toFirst, int count)
{
    if (count < 1)
        return;
    const char *member = rows ? "RowHeight" : "ColumnWidth";
    const auto write = [&](int first, int last, const QVariant &size) {
        if (const std::unique_ptr<QAxObject> lines = wholeLines(to, rows, toFirst + first, toFirst + last))
            worker.setComProperty(lines.get(), member, size);
    };
    QVariant size;
    if (commonSize(from, rows, fromFirst, fromFirst + count - 1, &size)) {
        write(0, count - 1, size);
        return;
    }
    QVariant run;
    int runStart = 0;
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<QAxObject> line = wholeLines(from, rows, fromFirst + i, fromFirst + i);
        const QVariant own = line ? line->property(member) : QVariant(0.0);
        if (i > 0 && own.toDouble() != run.toDouble()) {
            write(runStart, i - 1, run);
            runStart = i;
        }
        run = own;
    }
    write(runStart, count - 1, run);
}

} // namespace

bool WorkerCom::mergeCells(QAxObject *workSheet, int firstRow, int firstCol, int lastRow, int lastCol)
{
    if (firstRow < 1 || firstCol < 1 || lastRow < firstRow || lastCol < firstCol
        || (lastRow - firstRow) + (lastCol - firstCol) < 1) {
        qWarning().noquote() << QStringLiteral("mergeCells :: CellRange is inValid. firstRow=%1 firstCol=%2 lastRow=%3 lastCol=%4")
                                    .arg(firstRow)
                                    .arg(firstCol)
                                    .arg(lastRow)
                                    .arg(lastCol);
        return false;
    }
    QAxObject *range = workSheet->querySubObject(
        "Range(Variant)", Xlsx::CellRange(firstRow, firstCol, lastRow, lastCol).toString());
    if (!range)
        return false;
    const bool merged = setComProperty(range, "MergeCells", true);
    delete range;
    return merged;
}

bool WorkerCom::mergeCells(QAxObject *workSheet, const Xlsx::CellRange &range)
{
    return mergeCells(workSheet, range.firstRow(), range.firstColumn(), range.lastRow(), range.lastColumn());
}

QList<Xlsx::CellRange> WorkerCom::getMergedRanges(QAxObject *workSheet, const Xlsx::CellRange &range)
{
    Xlsx::CellRange area = range;
    if (area == Xlsx::CellRange()) {
        int rows = 0, cols = 0;
        getUsedRange(workSheet, rows, cols, false);
        if (rows < 1 || cols < 1)
            return {};
        area = Xlsx::CellRange(1, 1, rows, cols);
    }
    // A block that holds no merged cell ("MergeCells" false) is passed over whole; any other is cut in halves
    // until a single cell gives its merged area. The calls follow the merges, not the block's size, so a used
    // range stretched by one formatted cell far away costs no more than the data.
    QSet<QString> seen;
    QList<Xlsx::CellRange> merged;
    const std::function<void(const Xlsx::CellRange &)> search = [&](const Xlsx::CellRange &block) {
        if (!running)
            return;
        std::unique_ptr<QAxObject> part(workSheet->querySubObject("Range(const QString &)", block.toString()));
        // A block the suite does not give is passed over.
        if (!part || part->property("MergeCells") == QVariant(false))
            return;
        // The merged area of the block's top-left cell; a block inside it holds nothing more.
        std::unique_ptr<QAxObject> corner(block.rowCount() == 1 && block.columnCount() == 1
                                              ? nullptr
                                              : workSheet->querySubObject("Cells(int, int)", block.firstRow(),
                                                                          block.firstColumn()));
        std::unique_ptr<QAxObject> mergeArea((corner ? corner.get() : part.get())->querySubObject("MergeArea"));
        std::unique_ptr<QAxObject> areaRows(mergeArea ? mergeArea->querySubObject("Rows") : nullptr);
        std::unique_ptr<QAxObject> areaColumns(mergeArea ? mergeArea->querySubObject("Columns") : nullptr);
        if (areaRows && areaColumns) {
            const int row = mergeArea->property("Row").toInt();
            const int col = mergeArea->property("Column").toInt();
            const Xlsx::CellRange found(row, col, row + areaRows->dynamicCall("Count").toInt() - 1,
                                        col + areaColumns->dynamicCall("Count").toInt() - 1);
            if (found.isValid() && (found.rowCount() > 1 || found.columnCount() > 1)) {
                if (!seen.contains(found.toString())) {
                    seen.insert(found.toString());
                    merged.append(found);
                }
                if (found.contains(block))
                    return;
            }
        }
        if (block.rowCount() == 1 && block.columnCount() == 1)
            return;
        const bool byRows = block.rowCount() >= block.columnCount();
        const int middle = byRows ? block.firstRow() + block.rowCount() / 2 - 1
                                  : block.firstColumn() + block.columnCount() / 2 - 1;
        if (byRows) {
            search(Xlsx::CellRange(block.firstRow(), block.firstColumn(), middle, block.lastColumn()));
            search(Xlsx::CellRange(middle + 1, block.firstColumn(), block.lastRow(), block.lastColumn()));
        } else {
            search(Xlsx::CellRange(block.firstRow(), block.firstColumn(), block.lastRow(), middle));
            search(Xlsx::CellRange(block.firstRow(), middle + 1, block.lastRow(), block.lastColumn()));
        }
    };
    search(area);
    std::sort(merged.begin(), merged.end(), [](const Xlsx::CellRange &a, const Xlsx::CellRange &b) {
        return a.firstRow() != b.firstRow() ? a.firstRow() < b.firstRow() : a.firstColumn() < b.firstColumn();
    });
    return merged;
}

bool WorkerCom::copyRange(QAxObject *source, QAxObject *destination, bool copyFormula)
{
    if (!source->dynamicCall("Copy(const QVariant &)", destination->asVariant()).toBool())
        return false;
    if (copyFormula)
        return true;
    // Formulas become their results by pasting the source's values over the copy. Writing "Value" back would
    // read every text as if typed ("00123" becoming 123, an ID number losing its last digits, "#N/A" a text);
    // a values paste keeps each value's kind.
    constexpr int PasteValues = -4163;
    constexpr int NoOperation = -4142;
    if (!source->dynamicCall("Copy()").toBool())
        return false;
    return destination->dynamicCall("PasteSpecial(Variant,Variant,Variant,Variant)", PasteValues, NoOperation, false,
                                    false)
        .toBool();
}

bool WorkerCom::copyRangeWithSize(QAxObject *source, QAxObject *destination, bool copyFormula, bool copyColumnWidth,
                                  bool copyRowHeight)
{
    if (!copyRange(source, destination, copyFormula))
        return false;
    if (copyColumnWidth) {
        const std::unique_ptr<QAxObject> columns(source->querySubObject("Columns"));
        const int count = columns ? columns->dynamicCall("Count").toInt() : 0;
        for (int i = 1; i <= count; ++i) {
            const std::unique_ptr<QAxObject> from(source->querySubObject("Columns(int)", i));
            const std::unique_ptr<QAxObject> to(destination->querySubObject("Columns(int)", i));
            if (from && to)
                setComProperty(to.get(), "ColumnWidth", from->property("ColumnWidth"));
        }
    }
    if (copyRowHeight) {
        const std::unique_ptr<QAxObject> rows(source->querySubObject("Rows"));
        const int count = rows ? rows->dynamicCall("Count").toInt() : 0;
        for (int i = 1; i <= count; ++i) {
            const std::unique_ptr<QAxObject> from(source->querySubObject("Rows(int)", i));
            const std::unique_ptr<QAxObject> to(destination->querySubObject("Rows(int)", i));
            if (from && to)
                setComProperty(to.get(), "RowHeight", from->property("RowHeight"));
        }
    }
    delete source;
    delete destination;
    return true;
}

bool WorkerCom::copyRowTeam(QAxObject *sourceSheet, QAxObject *destinationSheet, const Xlsx::CellRange &sourceRange,
                            const Xlsx::CellRange &destinationRange, bool copyFormula, bool copyColumnWidth,
                            bool copyRowHeight, int group, const QString &label, const QString &unit)
{
    if (!sourceSheet || !destinationSheet) {
        emit workerWarning(QStringLiteral("pWorkSheet is nullptr"));
        return false;
    }
    // An invalid block has no text to address it by.
    const QString sourceText = sourceRange.isValid() ? sourceRange.toString() : QString();
    const QString destinationText = destinationRange.isValid() ? destinationRange.toString() : QString();
    const QString both = QStringLiteral("range1 = ") + sourceText + QStringLiteral("，range2 = ") + destinationText;
    if (sourceText.isEmpty() || destinationText.isEmpty()) {
        emit workerWarning(both);
        return false;
    }
    QAxObject *source = sourceSheet->querySubObject("Range(const QString &)", sourceText);
    QAxObject *destination = destinationSheet->querySubObject("Range(const QString &)", destinationText);
    if (!source || !destination) {
        delete source;
        delete destination;
        emit workerWarning(QStringLiteral("pRange is nullptr, ") + both);
        return false;
    }
    emit workerShowLog(QStringLiteral("第%1组%2(%3)写入(%4)").arg(group).arg(label, sourceText, destinationText));
    if (!copyRange(source, destination, copyFormula)) {
        delete source;
        delete destination;
        if (unit == QStringLiteral("行"))
            emit workerWarning(QStringLiteral("拷贝(第%1组)%2(%3行~%4行)写入(%5行~%6行)失败")
                                   .arg(QString::number(group), label, QString::number(sourceRange.firstRow()),
                                        QString::number(sourceRange.lastRow()),
                                        QString::number(destinationRange.firstRow()),
                                        QString::number(destinationRange.lastRow())));
        else
            emit workerWarning(QStringLiteral("拷贝(第%1组)%2(%3列~%4列)写入(%5列~%6列)失败")
                                   .arg(QString::number(group), label, QString::number(sourceRange.firstColumn()),
                                        QString::number(sourceRange.lastColumn()),
                                        QString::number(destinationRange.firstColumn()),
                                        QString::number(destinationRange.lastColumn())));
        return false;
    }
    if (copyRowHeight)
        copyLineSizes(*this, sourceSheet, destinationSheet, true, sourceRange.firstRow(), destinationRange.firstRow(),
                      std::min(sourceRange.rowCount(), destinationRange.rowCount()));
    if (copyColumnWidth)
        copyLineSizes(*this, sourceSheet, destinationSheet, false, sourceRange.firstColumn(),
                      destinationRange.firstColumn(), std::min(sourceRange.columnCount(), destinationRange.columnCount()));
    delete source;
    delete destination;
    return true;
}

// The text one cell shows in a head list: the top-left value of its merged area; empty when there is no cell.
static QString headText(WorkerCom &worker, QAxObject *workSheet, int row, int col)
{
    QAxObject *cell = workSheet->querySubObject("Cells(int, int)", row, col);
    if (!cell)
        return QString();
    const QString text = variantToText(worker.readBeforeSpan(cell));
    delete cell;
    return text;
}

QList<QStringList> WorkerCom::getHorHeadList(QAxObject *workSheet, int firstRow, int lastRow, const QVector<int> &cols)
{
    QList<QStringList> lists;
    for (int col : cols) {
        QStringList list;
        for (int row = firstRow; row <= lastRow; ++row)
            list.append(headText(*this, workSheet, row, col));
        lists.append(list);
    }
    numberEqualLists(lists);
    return lists;
}

QList<QStringList> WorkerCom::getHorHeadList(QAxObject *workSheet, int firstRow, int lastRow, int firstCol, int lastCol)
{
    QVector<int> cols;
    for (int col = firstCol; col <= lastCol; ++col)
        cols.append(col);
    return getHorHeadList(workSheet, firstRow, lastRow, cols);
}

QList<QStringList> WorkerCom::getVerHeadList(QAxObject *workSheet, int titleCols, int firstRow, int lastRow,
                                             int firstCol, int lastCol)
{
    if (lastRow == 0 || lastCol == 0)
        getDataRange(workSheet, lastRow, lastCol);
    lastRow = std::min(lastRow, maxHeadLines);
    lastCol = std::min(lastCol, maxHeadLines);
    QList<QStringList> lists;
    for (int row = firstRow; row <= lastRow; ++row) {
        QStringList list;
        for (int col = firstCol; col < firstCol + titleCols; ++col)
            list.append(col > lastCol ? QString() : headText(*this, workSheet, row, col));
        lists.append(list);
    }
    numberEqualLists(lists);
    return lists;
}
