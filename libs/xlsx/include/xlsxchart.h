#pragma once
// Charts of the common kinds drawn on a work sheet: what they show (series of cells, with their names and
// categories), their titles, legend and axes, written as a chart part of the sheet's drawing.
#include "xlsx_global.h"
#include "xlsxabstractsheet.h"
#include "xlsxcellrange.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Xlsx {

class Workbook;
class Worksheet;

struct ChartSeries {
    QString name;       // a name of its own, or
    QString nameCell;   // the cell holding it, as a reference with its sheet ("'Data'!$D$1")
    QString values;     // "'Data'!$D$2:$D$10"
    QString categories; // the categories (the x values of a scatter chart); may be empty
    int group = 0;      // the chart group (Chart::groups) drawing it
};

struct Chart {
    enum Kind { Column, Bar, Line, Pie, Area, Scatter, Doughnut, Radar, FilledRadar };
    enum Grouping { Standard, Stacked, Percent };
    // Series drawn one way; a chart of two groups combines two kinds, or puts a group on a second value axis.
    struct Group {
        Kind kind = Column;
        Grouping grouping = Standard;
        bool markers = false;   // lines and radar lines show markers at their points
        bool secondary = false; // on the second pair of axes (the value axis on the right)
        int holeSize = 50;      // a doughnut's hole, in percent
    };
    // Without `groups`, the chart is one group of this kind and grouping.
    Kind kind = Column;
    Grouping grouping = Standard;
    QVector<Group> groups;
    QString title;
    QString categoryAxisTitle;
    QString valueAxisTitle;
    QString secondaryValueAxisTitle;
    bool legend = true;
    char legendPosition = 'r'; // 'r', 'l', 't' or 'b'
    QVector<ChartSeries> series;
};

// The chart part's XML; empty for a chart without series.
XLSX_EXPORT QByteArray chartXml(const Chart &chart);
// Draws the chart over the cells of `anchor` (1-based); false when it cannot.
XLSX_EXPORT bool insertChart(Worksheet *sheet, const CellRange &anchor, const Chart &chart);
// Adds a chart sheet named `name` showing `chart`, at `index` among the sheets (clamped), in `state`; the active
// sheet stays. Null when the chart has no series or the name is refused (see Workbook::isValidNewSheetName).
XLSX_EXPORT AbstractSheet *addChartSheet(Workbook &workbook, int index, const QString &name, const Chart &chart,
                                         AbstractSheet::SheetState state = AbstractSheet::SS_Visible);
// Draws a text box holding `text` (lines split at line breaks) over the cells of `anchor`.
XLSX_EXPORT bool insertTextBox(Worksheet *sheet, const CellRange &anchor, const QString &text);

} // namespace Xlsx
