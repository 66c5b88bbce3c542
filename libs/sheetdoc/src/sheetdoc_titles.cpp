// Title rows, reads that see through merged ranges, and row and column sizes.
#include "SheetDoc.h"

#include "sheetdoc_p.h"
#include "xls.h"

using namespace SheetDocPrivate;

namespace {

// Lower limits for what rowHeight and columnWidth return, and their whole answer for a type
// without sizes, such as csv.
constexpr double MinRowHeight = 12;
constexpr double MinColumnWidth = 6;

} // namespace

// With an xlsx model the titles go to the given row from column 1 on, in m_headFormat. A csv takes
// them as its first line whatever the row, and must have a line to replace. Otherwise the result
// is false.
bool SheetDoc::setHead(const QStringList &texts, int row)
{
    if (m_xlsx) {
        for (int i = 0; i < texts.size(); ++i)
            m_xlsx->write(row, i + 1, texts.at(i), m_headFormat);
        return true;
    }
    if (m_fileType == CsvType) {
        if (m_csvData.rowCount() < 1)
            return false;
        m_csvData.replaceRow(0, texts);
        return true;
    }
    return false;
}

bool SheetDoc::setHead(int col, const QString &text, int row)
{
    if (m_xlsx)
        return m_xlsx->write(row, col, text, m_headFormat);
    if (m_fileType == CsvType) {
        if (col < 1 || col > m_cols || m_csvData.rowCount() < 1)
            return false;
        // The csv line is replaced as a whole, so the current titles are read first. headList
        // gives exactly m_cols entries, which is why col is limited to that range; a first line of
        // 2 cells in a sheet of 5 columns comes back with 5.
        QStringList titles = headList(1);
        titles[col - 1] = text;
        m_csvData.replaceRow(0, titles);
        return true;
    }
    return false;
}

// Empty titles are kept, so entry i belongs to column i + 1.
QStringList SheetDoc::headList(int row) const
{
    QStringList titles;
    titles.reserve(qMax(0, m_cols));
    for (int col = 1; col <= m_cols; ++col)
        titles.append(readText(row, col));
    return titles;
}

QString SheetDoc::headText(int col, int row) const
{
    return readText(row, col);
}

// Gives the first column whose text is equal, case included, or -1. When titles repeat, the later
// ones cannot be found this way.
int SheetDoc::headNumb(const QString &text, int row) const
{
    for (int col = 1; col <= m_cols; ++col)
        if (readText(row, col) == text)
            return col;
    return -1;
}

// A merged range holds its value in its top-left cell, so an empty cell inside one is answered
// with that cell's value. With B2:B5 merged, reading row 4, column 2 gives B2. sameColumnOnly
// leaves out ranges wider than one column: with A1:C1 merged, row 1, column 2 gives A1 without the
// flag and its own empty value with it.
QVariant SheetDoc::readBeforeMerge(int row, int col, bool sameColumnOnly) const
{
    const QVariant value = read(row, col, Qt::DisplayRole);
    // A cell with text of its own is returned at once, which also spares the walk through the
    // merged ranges.
    if (!SheetDoc::valueText(value).isEmpty())
        return value;
    for (const Xlsx::CellRange &range : mergedCells()) {
        if (sameColumnOnly && (range.firstColumn() != col || range.lastColumn() != col))
            continue;
        if (range.firstRow() <= row && row <= range.lastRow() && range.firstColumn() <= col
            && col <= range.lastColumn())
            return read(range.firstRow(), range.firstColumn(), Qt::DisplayRole);
    }
    return value;
}

QVariant SheetDoc::readBeforeSpan(int row, int col) const
{
    return readBeforeMerge(row, col, false);
}

QVariant SheetDoc::readBeforeColSpan(int row, int col) const
{
    return readBeforeMerge(row, col, true);
}

QList<QStringList> SheetDoc::getHorHeadList(int firstRow, int lastRow, int firstCol, int lastCol) const
{
    QVector<int> cols;
    for (int col = firstCol; col <= lastCol; ++col)
        cols.append(col);
    return getHorHeadList(firstRow, lastRow, cols);
}

// Gives one list per entry of cols, in that order, each holding its texts from firstRow to
// lastRow. Merged titles are repeated in each cell they cover.
QList<QStringList> SheetDoc::getHorHeadList(int firstRow, int lastRow, QVector<int> cols) const
{
    QList<QStringList> heads;
    for (int col : cols) {
        QStringList texts;
        for (int row = firstRow; row <= lastRow; ++row)
            texts.append(SheetDoc::valueText(readBeforeSpan(row, col)));
        heads.append(texts);
    }
    // Equal titles are told apart from the back: the first of a group stays as it is.
    for (int j = heads.size() - 1; j >= 0; --j) {
        // Counted anew at each step, after the later equals were renamed. Three columns titled "A"
        // become "A", "A3" and "A4": the last sees 3 equals and gets 4, the middle one sees 2 and
        // gets 3. In a title of several rows every text gets the number.
        const int count = int(heads.count(heads.at(j)));
        if (count > 1) {
            for (QString &text : heads[j])
                text += QString::number(count + 1);
        }
    }
    return heads;
}

double SheetDoc::rowHeight(int row)
{
    double height = MinRowHeight;
    if (m_fileType == XlsxType) {
        // A row without a height of its own has the sheet's default one.
        height = m_xlsx->rowHeight(row);
        const Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
        if (height <= 0 && sheet)
            height = sheet->defaultRowHeight();
    } else if (m_fileType == XlsType && m_xlsSheet && row >= 1) {
        // The xls reader counts rows from 0 and gives heights in twentieths of a point: 300
        // becomes 15, while 200 becomes 10 and is raised to 12 below.
        const Xls::RowInfo &info = m_xlsSheet->rowInfo(row - 1);
        height = (info.present ? info.height : m_xlsSheet->defaultRowHeight()) / 20.0;
    }
    return qMax(height, MinRowHeight);
}

double SheetDoc::columnWidth(int col)
{
    double width = MinColumnWidth;
    if (m_fileType == XlsxType) {
        width = m_xlsx->columnWidth(col);
        const Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
        if (width <= 0 && sheet)
            width = sheet->defaultColumnWidth();
    } else if (m_fileType == XlsType && m_xlsSheet && col >= 1) {
        // Xls widths are in 1/256 of a character, so 2560 gives 10.
        width = m_xlsSheet->columnWidth(col - 1) / 256.0;
    }
    return qMax(width, MinColumnWidth);
}

bool SheetDoc::isRowHidden(int row) const
{
    if (m_fileType == XlsxType) {
        const Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
        return sheet && sheet->isRowHidden(row);
    }
    return m_fileType == XlsType && m_xlsSheet && row >= 1 && m_xlsSheet->rowInfo(row - 1).isHidden();
}

bool SheetDoc::isColumnHidden(int col) const
{
    if (m_fileType == XlsxType) {
        const Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
        return sheet && sheet->isColumnHidden(col);
    }
    if (m_fileType != XlsType || !m_xlsSheet)
        return false;
    // Each record covers a run of columns counted from 0, both ends included: column 3 is looked
    // up as 2 and falls in a run of 1 to 4. The first run that holds it decides, and a column in
    // none is shown.
    for (const Xls::ColumnInfo &info : m_xlsSheet->columnInfos())
        if (col - 1 >= info.firstColumn && col - 1 <= info.lastColumn)
            return info.isHidden();
    return false;
}

// The height is passed on as given, without the lower limit: a row set to 5 is still reported as
// 12 by rowHeight.
bool SheetDoc::setRowHeight(int row, double height)
{
    return m_xlsx ? m_xlsx->setRowHeight(row, height) : false;
}

bool SheetDoc::setColumnWidth(int col, double width)
{
    return m_xlsx ? m_xlsx->setColumnWidth(col, width) : false;
}
