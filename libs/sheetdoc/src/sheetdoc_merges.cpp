// Merged ranges, replacing formulas by their values, and the pictures of xlsx sheets.
#include "SheetDoc.h"
#include "sheetdoc_cellcopy.h"
#include "sheetdoc_merges.h"

#include "sheetdoc_p.h"
#include "xls.h"

#include <formulaevaluator.h>

namespace {

// The warning line for the formula cell (row, col) of `sheet`.
QString uncomputedFormula(const Xlsx::Worksheet *sheet, const QString &fileName, int row, int col, bool kept)
{
    // `sheet` and the cell may each be missing; the warning then carries an empty sheet name or an
    // empty formula text, but still the row and column.
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, col) : nullptr;
    return SheetDocPrivate::uncomputedFormula(fileName, sheet ? sheet->sheetName() : QString(), row, col,
                                              cell ? cell->formula().formulaText() : QString(),
                                              kept ? SheetDocPrivate::Fate::Kept : SheetDocPrivate::Fate::CopiedEmpty);
}

} // namespace

// A range that fails the check is reported through signExcelError and still gives true; false
// means that the document is not an xlsx, or comes from the workbook's own merge.
bool SheetDoc::mergeCells(const Xlsx::CellRange &range)
{
    if (m_fileType != XlsxType)
        return false;
    const int firstRow = range.firstRow();
    const int firstCol = range.firstColumn();
    const int lastRow = range.lastRow();
    const int lastCol = range.lastColumn();
    // The last test adds the row span and the column span, so a single cell is refused: B2:B2
    // gives 0 + 0, while B2:C2 gives 0 + 1 and passes.
    if (firstRow < 1 || firstCol < 1 || lastRow < firstRow || lastCol < firstCol
        || (lastRow - firstRow) + (lastCol - firstCol) < 1) {
        emit signExcelError(QStringLiteral("合并单元格的范围无效：第%1行第%2列至第%3行第%4列")
                                .arg(firstRow)
                                .arg(firstCol)
                                .arg(lastRow)
                                .arg(lastCol));
        return true;
    }
    return m_xlsx->mergeCells(range, cellFormatCopy(firstRow, firstCol));
}

bool SheetDoc::mergeCells(int firstRow, int firstCol, int lastRow, int lastCol)
{
    return mergeCells(Xlsx::CellRange(firstRow, firstCol, lastRow, lastCol));
}

// The results for the single ranges are dropped: one bad range is reported by its signal and the
// others are still merged. True says no more than that there was a workbook.
bool SheetDoc::mergeCells(const QList<Xlsx::CellRange> &ranges)
{
    if (!m_xlsx)
        return false;
    for (const Xlsx::CellRange &range : ranges)
        mergeCells(range);
    return true;
}

QList<Xlsx::CellRange> SheetDoc::mergedCells() const
{
    if (m_fileType == XlsxType)
        return m_xlsx->mergedCells();
    if (m_fileType == XlsType)
        return xlsMergedCells();
    return {};
}

// Reads the merges of the open xls sheet in the counting of Xlsx::CellRange, so that mergedCells()
// gives the same kind of list for both formats.
QList<Xlsx::CellRange> SheetDoc::xlsMergedCells() const
{
    QList<Xlsx::CellRange> ranges;
    if (!m_xlsSheet || m_rows <= 0)
        return ranges;
    // The reader lists them by top-left cell, row by row; those starting outside the used area are left out,
    // and so is a "range" of a single cell, which merges nothing.
    for (const Xls::MergedRange &merged : m_xlsSheet->mergedRanges()) {
        // The xls reader counts from 0 and CellRange from 1: rows 0 to 1 and columns 0 to 2 become
        // A1:C2.
        const Xlsx::CellRange range(merged.firstRow + 1, merged.firstColumn + 1, merged.lastRow + 1,
                                    merged.lastColumn + 1);
        // Only the top-left cell is tested, so a range that starts in the used area and ends
        // beyond it is kept whole.
        if (range.firstRow() > m_rows || range.firstColumn() > m_cols)
            continue;
        if (range.rowCount() * range.columnCount() < 2)
            continue;
        ranges.append(range);
    }
    return ranges;
}

// Splits each range and, with `fill`, writes the first cell's value and format into the others. A
// range that cannot be split is passed over; the result stays true.
bool SheetDoc::unMergeCells(const QList<Xlsx::CellRange> &ranges, const bool &fill)
{
    if (m_fileType != XlsxType)
        return false;
    Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
    for (const Xlsx::CellRange &range : ranges) {
        // The value as the cell stores it (a date stays its serial number) and its whole format.
        const Xlsx::Cell *first = m_xlsx->cellAt(range.firstRow(), range.firstColumn());
        // Value and format are taken into locals before the split, so the writes below do not read
        // through `first` while the sheet changes.
        QVariant value = first ? first->value() : QVariant();
        const Xlsx::Format format = first ? first->format() : Xlsx::Format();
        // A formula without a stored result fills with what it computes; one that cannot be computed fills nothing.
        const bool known = !fill || !first || !first->hasFormula()
            || formulaValue(sheet, m_fileName, range.firstRow(), range.firstColumn(), value, true);
        // unmergeCells comes first in the condition: the range must be split even when nothing is
        // to be filled or the formula has no known value.
        if (!m_xlsx->unmergeCells(range) || !fill || !known)
            continue;
        for (int row = range.firstRow(); row <= range.lastRow(); ++row) {
            for (int col = range.firstColumn(); col <= range.lastColumn(); ++col) {
                // The first cell is left alone, so a formula there stays a formula while the
                // others get its value.
                if (row == range.firstRow() && col == range.firstColumn())
                    continue;
                m_xlsx->write(row, col, value, format);
                // A write with an invalid format would leave the cell's old format in place, hence
                // the reset.
                if (!format.isValid() && sheet) // the first cell has the default format: so do the others
                    sheet->resetCellFormat(row, col);
            }
        }
    }
    return true;
}

// Splits the merges of the current sheet; mergedCells() is read in full before the first one is
// undone.
bool SheetDoc::clearMergeCells(const bool &fill)
{
    return m_xlsx ? unMergeCells(mergedCells(), fill) : false;
}

// Goes through the sheets by making each one current, because m_rows, m_cols and
// currentWorksheet() speak of the current sheet. It stops at the first sheet that does not open,
// and the sheet reached last stays current.
void SheetDoc::clearFormula()
{
    if (m_fileType != XlsxType)
        return;
    for (int index = 0; index < sheetCount(); ++index) {
        if (!openSheet(index))
            return;
        // The cached result is written as the cell stores it (a date stays its serial number), and an empty
        // format leaves the cell's own format as it is. A formula without one gets the result the evaluator
        // computes; one it cannot compute stays a formula, never an empty cell. A chart sheet holds no cells.
        Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
        if (!sheet)
            continue;
        for (const Xlsx::CellReference &ref : sheet->storedCells()) {
            if (ref.row() > m_rows || ref.column() > m_cols)
                continue;
            const Xlsx::Cell *cell = m_xlsx->cellAt(ref);
            if (!cell || !cell->hasFormula())
                continue;
            // An error result, stored or computed, stays an error of its kind.
            const bool mayBeError = cell->cellType() == Xlsx::Cell::ErrorType
                || cell->cellType() == Xlsx::Cell::EmptyType;
            QVariant value;
            if (!formulaValue(sheet, m_fileName, ref.row(), ref.column(), value, true))
                continue;
            // When writeError refuses, the condition fails and the text goes through the plain
            // write below.
            if (mayBeError && value.userType() == QMetaType::QString
                && SheetDocPrivate::isErrorText(value.toString())
                && sheet->writeError(ref.row(), ref.column(), value.toString(), Xlsx::Format()))
                continue;
            m_xlsx->write(ref.row(), ref.column(), value, Xlsx::Format());
        }
    }
}

// Gives true with the result in `value`, or false after a warning naming the cell. `kept` changes
// nothing but what that warning says became of the formula: left in place, or copied as an empty
// cell.
bool SheetDoc::formulaValue(const Xlsx::Worksheet *sheet, const QString &fileName, int row, int col, QVariant &value,
                            bool kept)
{
    const bool computed = Formula::formulaResult(sheet, row, col, value);
    // Asked after each evaluation, whether it succeeded or not, so a circular reference is
    // reported in both cases.
    if (sheet)
        SheetDocPrivate::warnCircular(*this, *sheet->workbook(), fileName);
    if (computed)
        return true;
    emit signExcelWarning(uncomputedFormula(sheet, fileName, row, col, kept));
    return false;
}

// Copies one cell of the source's current sheet. A missing cell or target counts as success, since
// there is nothing to write. Warnings are emitted by `source`, whose file holds the formula.
bool SheetDocCopy::writeCellCopy(SheetDoc &source, int row, int col, Xlsx::Worksheet *target, int toRow, int toCol,
                                 const Xlsx::Format &format)
{
    const Xlsx::Worksheet *sheet = source.m_xlsx ? source.m_xlsx->currentWorksheet() : nullptr;
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, col) : nullptr;
    if (!cell || !target)
        return true;
    // A cell with a stored type is copied as it is; what follows deals with cells without one,
    // which are either formulas lacking a result or blank cells.
    if (cell->cellType() != Xlsx::Cell::EmptyType)
        return target->writeCopy(toRow, toCol, *cell, format);
    QVariant computed;
    if (cell->hasFormula()) {
        const bool known = Formula::formulaResult(sheet, row, col, computed);
        SheetDocPrivate::warnCircular(source, *sheet->workbook(), source.m_fileName);
        if (!known)
            emit source.signExcelWarning(uncomputedFormula(sheet, source.m_fileName, row, col, false));
        else if (computed.isValid())
            return target->write(toRow, toCol, computed, format);
    }
    // Reached by blank cells and by formulas that gave no value. With a valid format a blank cell
    // carries it over; without one nothing is written and the copy counts as done.
    return !format.isValid() || target->writeBlank(toRow, toCol, format);
}

// The value of a formula cell for a copy; on failure the warning says that the cell was copied
// empty.
bool SheetDoc::computedCopyValue(const Xlsx::Worksheet *sheet, const QString &fileName, const Xlsx::Cell &cell,
                                 bool withFormat, QVariant &value)
{
    if (!formulaValue(sheet, fileName, cell.row(), cell.column(), value, false))
        return false;
    // Without its format a date would arrive as a bare number such as 45292, so it is turned into
    // a date and time here. With the format the serial number is kept, as the format shows it as a
    // date.
    if (!withFormat && value.userType() == QMetaType::Double && cell.format().isDateTimeFormat())
        value = Formula::serialToDateTime(value.toDouble());
    return true;
}

QList<ImageInfo> SheetDoc::getImageInfoList()
{
    QList<ImageInfo> images;
    if (m_fileType != XlsxType || !m_xlsx || m_sheetIndex < 0)
        return images;
    // The document numbers pictures from 0; every one of them is listed.
    const int count = m_xlsx->imageCount();
    for (int i = 0; i < count; ++i) {
        ImageInfo info;
        info.index = i;
        // A picture that cannot be read ends the loop: the caller gets those before it, and the
        // signal names the index that failed.
        if (!m_xlsx->getImage(i, info.image, info.anchor[0], info.anchor[1], info.anchor[2], info.anchor[3])) {
            emit signExcelError(QStringLiteral("获取图片失败：%1 %2").arg(m_filePath, QString::number(i)));
            break;
        }
        images.append(info);
    }
    return images;
}

// Opens the two sheets, which stay the current ones of their documents, and saves this document at
// the end; the result is true only if that save succeeds.
bool SheetDoc::copyImagesFromXlsx(SheetDoc *source, int sourceSheet, int targetSheet)
{
    if (m_fileType != XlsxType || !m_xlsx || !source || source->m_fileType != XlsxType || !source->m_xlsx)
        return false;
    if (!openSheet(targetSheet) || !source->openSheet(sourceSheet))
        return false;
    // All pictures are read before the first is inserted, so an unreadable one returns false with
    // the target sheet still without new pictures.
    QList<ImageInfo> images;
    const int count = source->m_xlsx->imageCount();
    for (int i = 0; i < count; ++i) {
        ImageInfo info;
        info.index = i;
        if (!source->m_xlsx->getImage(i, info.image, info.anchor[0], info.anchor[1], info.anchor[2], info.anchor[3]))
            return false;
        images.append(info);
    }
    for (const ImageInfo &info : images)
        if (!m_xlsx->insertImage(info.anchor[0], info.anchor[1], info.anchor[2], info.anchor[3], info.image))
            return false;
    return SheetDocPrivate::saveXlsx(*this);
}

// Cuts a merge to the copied block, or gives an invalid range. An edge is cut only if two or more
// lines stay inside: rows 1 to 4 against a block from row 3 give 3 to 4, but rows 1 to 3 leave
// just row 3, so the top stays at 1 and the last check refuses the merge.
Xlsx::CellRange SheetDocMerges::clipMergedRange(const Xlsx::CellRange &merged, const Xlsx::CellRange &copied)
{
    if (merged.lastRow() < copied.firstRow() || merged.firstRow() > copied.lastRow()
        || merged.lastColumn() < copied.firstColumn() || merged.firstColumn() > copied.lastColumn())
        return Xlsx::CellRange();
    const int top = merged.firstRow() < copied.firstRow() && copied.firstRow() < merged.lastRow() ? copied.firstRow()
                                                                                                  : merged.firstRow();
    const int bottom = copied.lastRow() < merged.lastRow() && top < copied.lastRow() ? copied.lastRow()
                                                                                     : merged.lastRow();
    const int left = merged.firstColumn() < copied.firstColumn() && copied.firstColumn() < merged.lastColumn()
        ? copied.firstColumn()
        : merged.firstColumn();
    // `left` is already settled here. If it lies on the block's last column, the right edge is not
    // cut, and a merge reaching further is refused below.
    const int right = left < copied.lastColumn() ? qMin(merged.lastColumn(), copied.lastColumn())
                                                 : merged.lastColumn();
    if (top < copied.firstRow() || bottom > copied.lastRow() || left < copied.firstColumn()
        || right > copied.lastColumn())
        return Xlsx::CellRange();
    return Xlsx::CellRange(top, left, bottom, right);
}
