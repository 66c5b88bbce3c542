// Call mode: borders, fonts, fill colours, row heights and column widths.
#include "workers/WorkerCom.h"

#include <memory>

namespace {

// The suites' border indexes, in the order the grid is drawn: top, bottom, left, right, inside horizontal,
// inside vertical.
constexpr int gridBorders[] = {8, 9, 7, 10, 12, 11};
// The continuous line.
constexpr int continuousLine = 1;
// QFont weights above this one (medium) show bold.
constexpr int lastNormalWeight = 57;

} // namespace

// Reaches one sub-object of a range ("Font", "Interior") and makes the writes in order; the first failed write
// ends the chain. The sub-object goes when the chain ends.
static bool writeChain(WorkerCom &worker, QAxObject *range, const char *subObject,
                       std::initializer_list<std::pair<const char *, QVariant>> writes)
{
    // The wrapper is a Qt child of the range; deleting it here also takes it off the range's child
    // list, so the range will not delete it again.
    const std::unique_ptr<QAxObject> object(range->querySubObject(subObject));
    if (!object)
        return false;
    // Starting from false makes an empty list of writes count as a failure.
    bool written = false;
    for (const auto &write : writes) {
        written = worker.setComProperty(object.get(), write.first, write.second);
        // Nothing is rolled back: the writes made before the refused one stay on the range.
        if (!written)
            return false;
    }
    return written;
}

bool WorkerCom::setBorders(QAxObject *range)
{
    // The collection must outlive the loop, because each border that setBorder fetches is a child
    // of it.
    const std::unique_ptr<QAxObject> borders(range->querySubObject("Borders"));
    if (!borders)
        return false;
    bool written = false;
    // The edges are written one by one and the first refusal ends the loop, so a false result can
    // leave a partly drawn grid. A range whose suite refuses an inside border therefore reports
    // false although its outer edges were drawn.
    for (int index : gridBorders) {
        written = setBorder(borders.get(), index);
        if (!written)
            return false;
    }
    return written;
}

bool WorkerCom::setBorder(QAxObject *borders, int index)
{
    const std::unique_ptr<QAxObject> border(borders->querySubObject("Item(int)", index));
    if (!border)
        return false;
    // The line style goes first and the colour is written only once it was accepted, so a refused
    // style leaves the colour untouched.
    if (!setComProperty(border.get(), "LineStyle", continuousLine))
        return false;
    return setComProperty(border.get(), "Color", QColor(Qt::black));
}

bool WorkerCom::setFont(QAxObject *range, const QFont &font, const QColor &color)
{
    // The order decides what a failure leaves behind: a refused name stops the bold and colour
    // writes, while a refused colour leaves the new name and weight in place.
    return writeChain(*this, range, "Font",
                      {{"Name", font.family()}, {"Bold", font.weight() > lastNormalWeight}, {"Color", color}});
}

bool WorkerCom::setFontName(QAxObject *range, const QString &name)
{
    return writeChain(*this, range, "Font", {{"Name", name}});
}

bool WorkerCom::setFontBold(QAxObject *range, bool bold)
{
    return writeChain(*this, range, "Font", {{"Bold", bold}});
}

bool WorkerCom::setFontItalic(QAxObject *range, bool italic)
{
    return writeChain(*this, range, "Font", {{"Italic", italic}});
}

bool WorkerCom::setFontSize(QAxObject *range, double size)
{
    return writeChain(*this, range, "Font", {{"Size", size}});
}

bool WorkerCom::setFontColor(QAxObject *range, const QColor &color)
{
    return writeChain(*this, range, "Font", {{"Color", color}});
}

bool WorkerCom::setInteriorColor(QAxObject *range, const QColor &color)
{
    return writeChain(*this, range, "Interior", {{"Color", color}});
}

double WorkerCom::getRowHeight(QAxObject *workSheet, int row)
{
    const std::unique_ptr<QAxObject> line(workSheet->querySubObject("Rows(int)", row));
    // A 0 also stands for a row that could not be reached or a height that does not convert to a
    // number, so callers cannot tell these apart from a row of height 0.
    return line ? line->property("RowHeight").toDouble() : 0;
}

double WorkerCom::getColumnWidth(QAxObject *workSheet, int col)
{
    const std::unique_ptr<QAxObject> line(workSheet->querySubObject("Columns(int)", col));
    return line ? line->property("ColumnWidth").toDouble() : 0;
}

bool WorkerCom::setRowHeight(QAxObject *workSheet, int row, double height)
{
    const std::unique_ptr<QAxObject> line(workSheet->querySubObject("Rows(int)", row));
    // The test of the pointer comes first and short-circuits, so an unreachable row gives false
    // without a write being tried.
    return line && setComProperty(line.get(), "RowHeight", height);
}

bool WorkerCom::setColumnWidth(QAxObject *workSheet, int col, double width)
{
    const std::unique_ptr<QAxObject> line(workSheet->querySubObject("Columns(int)", col));
    return line && setComProperty(line.get(), "ColumnWidth", width);
}

void WorkerCom::setRowHeights(QAxObject *workSheet, int firstRow, const QVector<double> &heights)
{
    // Entry i belongs to row firstRow + i: two heights from row 3 go to rows 3 and 4. The result
    // of each write is dropped, so a refused row does not stop the rows after it and the caller
    // hears nothing of it.
    for (int i = 0; i < heights.size(); ++i)
        setRowHeight(workSheet, firstRow + i, heights.at(i));
}

void WorkerCom::setColumnWidths(QAxObject *workSheet, int firstCol, const QVector<double> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(workSheet, firstCol + i, widths.at(i));
}

QVector<double> WorkerCom::getRowHeights(QAxObject *workSheet, int firstRow, int lastRow)
{
    QVector<double> heights;
    // Both ends are included, so rows 3 to 5 give three heights, and a lastRow below firstRow
    // gives an empty list. An unreachable row still adds its 0, which keeps the positions aligned
    // for setRowHeights.
    for (int row = firstRow; row <= lastRow; ++row)
        heights.append(getRowHeight(workSheet, row));
    return heights;
}

QVector<double> WorkerCom::getColumnWidths(QAxObject *workSheet, int firstCol, int lastCol)
{
    QVector<double> widths;
    // Each column costs its own object fetch and property read in the suite, so the time grows
    // with the number of columns asked for.
    for (int col = firstCol; col <= lastCol; ++col)
        widths.append(getColumnWidth(workSheet, col));
    return widths;
}
