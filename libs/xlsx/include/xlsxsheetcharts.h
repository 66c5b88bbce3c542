#pragma once
// The charts drawn on a work sheet as its drawing holds them: where each one sits and which cells it reads, and a
// copy of one drawn on another (or the same) work sheet, reading cells elsewhere. The copy keeps the chart part as
// it was written (kinds, formatting, titles, cached data) but for the references it is told to change.
#include "xlsx_global.h"
#include "xlsxcellrange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace Xlsx {

class Worksheet;

// A block of cells a chart reads: its sheet's name (unquoted) and its cells.
struct ChartCells
{
    QString sheet;
    CellRange cells;
};

// A reference of a chart part (a <c:f>): the text as stored, the blocks it reads (one, or several for a union
// "(A,B)"; none when it reads something else, a defined name or another workbook), the element it feeds ("tx" for
// a series name or a title, "cat", "val", "xVal", "yVal", "bubbleSize"...), the series it belongs to (0 for the
// part's first, -1 outside series) and the values cached with it, by point (empty where none is cached).
struct ChartReference
{
    QString formula;
    QList<ChartCells> blocks;
    QString role;
    int series = -1;
    QStringList cache;
};

// A chart of a sheet's drawing: the cells its anchor covers (1-based; a one-cell anchor gives its top-left cell, an
// absolute one none), its part, the references it reads in the order the part writes them, and whether it is a
// pivot chart (it reads a pivot table rather than cells).
struct SheetChart
{
    CellRange anchor;
    QString part;
    QVector<ChartReference> references;
    bool pivot = false;
};

// The charts drawn on `sheet`, in the order its drawing lists them; charts inside groups of shapes and the newer
// chart kinds (drawn through alternate content) are not among them.
XLSX_EXPORT QVector<SheetChart> sheetCharts(const Worksheet &sheet);

// Where a block a chart reads is read by its copy: true with the sheet and cells of the block in the copy, false
// when the copy cannot read it.
using ChartBlockMove = std::function<bool(const ChartCells &from, ChartCells &to)>;

// Draws a copy of chart `index` (of sheetCharts(from)) on `to`, its anchor moved by `rows` and `columns` (kept on
// the sheet), every block it reads moved by `move`; the part's XML and everything it relates to (styles, colours,
// shapes drawn on the chart) are copied as written otherwise. False, drawing nothing, when a reference reads
// something other than blocks of cells, `move` refuses a block, or the chart is a pivot chart.
XLSX_EXPORT bool drawSheetChart(const Worksheet &from, int index, Worksheet &to, int rows, int columns,
                                const ChartBlockMove &move);

} // namespace Xlsx

namespace Xlsx {

class AbstractSheet;
class Document;
class Workbook;

// The sheets the charts of `sheet` read (a work sheet's drawing, or a chart sheet's chart), by the names their
// references write, each once, in the order met.
XLSX_EXPORT QStringList sheetsReadByCharts(const AbstractSheet &sheet);

// Renames, in the references of the charts of `sheet` (a work sheet's drawing, or a chart sheet's chart), every
// sheet named by a key of `renamed` to its value, all at once: a name that is another's new name is not renamed
// again. True when a reference changed.
XLSX_EXPORT bool renameSheetsInCharts(AbstractSheet &sheet, const QHash<QString, QString> &renamed);

// Deletes from the drawing of the work sheet `sheet` every chart with a reference reading the sheet `sheetName`;
// gives how many went.
XLSX_EXPORT int deleteChartsReading(Worksheet &sheet, const QString &sheetName);

// Sheets copied one by one into one workbook from others: the charts of each copy (and a copied chart sheet's) and
// the names local to it read the copies of the sheets they read in their workbook, under the copies' names,
// whichever was copied first.
// Until the sheet they read comes, they read a name no sheet can have, so that a sheet of the old name from
// elsewhere (or renamed to it later) never stands in for it.
class XLSX_EXPORT CopiedSheetCharts
{
public:
    // `copy`, a sheet of `workbook`, was made from the sheet `from` of the workbook at `source` (a path); its
    // charts' references to `from` itself already read the copy.
    void follow(Workbook &workbook, const QString &source, const QString &from, AbstractSheet &copy);

    // A chart (or chart sheet, or a name of the sheet) whose sheet never came.
    struct LeftOut
    {
        QString source;  // the path of the workbook it came from
        QString from;    // its sheet there
        QString read;    // the sheet of that workbook it read
        bool chartSheet = false;
        QString name;    // a defined name local to the copy, not a chart
    };
    // Deletes from `document` the charts still waiting (a chart sheet whole) and the copies' names reading what
    // never came, and names them; what is waiting in another workbook stays.
    QVector<LeftOut> settle(Document &document);
    // The log line naming one.
    static QString leftOutText(const LeftOut &gone);

private:
    struct Copy
    {
        const Workbook *workbook = nullptr;
        const AbstractSheet *sheet = nullptr;
        QString source;
        QString from;
    };
    struct Waiting
    {
        Copy copy;
        QString read;
        QString mark; // the name its charts read meanwhile
    };
    QVector<Copy> m_copies;
    QVector<Waiting> m_waiting;
    int m_marks = 0;
};

} // namespace Xlsx
