#pragma once
// The pictures, notes and charts of a sheet whose block of cells is turned at the diagonal through A1: each picture
// and note goes to where the cell it sits on went (its size in cells kept), each chart of an xlsx sheet is drawn
// again over the turned cells; what cannot follow is given back to be named.
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class SheetDoc;

namespace Xlsx {
class Worksheet;
struct ChartCells;
}

namespace TransTableObjects {

// Where a block a chart reads is read after the turn (see turnedBlock); false for a block the turn splits.
using BlockMove = std::function<bool(const Xlsx::ChartCells &from, Xlsx::ChartCells &to)>;

// The objects of the sheet open in `input`, whose cells from row `firstRow` and column `firstColumn` up to row
// `rows` and column `columns` went to (1 + column - firstColumn, 1 + row - firstRow) of `to` and whose other cells
// kept their places; its charts read the blocks `move` gives. Gives the kinds of the objects left out, each once.
QStringList transpose(const SheetDoc &input, int rows, int columns, Xlsx::Worksheet &to, const BlockMove &move,
                      int firstRow = 1, int firstColumn = 1);

// Where a block a chart reads is read once sheet `sheet`'s cells from (firstRow, firstColumn) up to row `rows` and
// column `columns` were turned onto A1: turned with them, as it was when it lies beside them; false for a block the
// turn splits.
bool turnedBlock(const Xlsx::ChartCells &from, Xlsx::ChartCells &to, const QString &sheet, int rows, int columns,
                 int firstRow = 1, int firstColumn = 1);

// Call mode, where the suite's transposing paste turns cells only: in `output`, an xlsx or xlsm copy of the
// workbook `input` whose sheets `turned` (index from 0, and the block pasted turned onto A1) were turned so, the
// pictures and notes of those sheets go where their cells went and their charts, and the chart sheets plotting
// turned cells, read the turned cells, as normal mode turns them. A chart on a sheet not turned that reads turned
// cells is left out. Gives the log lines naming what was left out; false when a file does not read or the output
// is not saved (the output is then as the suite saved it).
struct TurnedSheet
{
    int index = 0;
    int firstRow = 1, firstColumn = 1, lastRow = 0, lastColumn = 0;
};
bool turnObjects(const QString &input, const QString &output, const QVector<TurnedSheet> &turned,
                 QStringList &leftOut);

// Call mode, where the suite's transposing paste carries cells only: what of a workbook file's objects stays where
// it was. Read once from the file as it is on disk.
class LeftBehind
{
public:
    explicit LeftBehind(const QString &path);
    ~LeftBehind();
    // The kinds of the objects of sheet `index` (from 0), each once ("图片", "批注", "图表"...).
    QStringList objects(int index) const;
    // The sheets not among `turned` (chart sheets and work sheets) whose charts read a sheet among `turned`.
    QStringList sheetsWithChartsReading(const QStringList &turned) const;
    // Whether `name` is a chart sheet of an xlsx file (an xls file's chart sheets are those it names at all).
    bool isChartSheet(const QString &name) const;

private:
    struct Book;
    std::unique_ptr<Book> d;
};

} // namespace TransTableObjects
