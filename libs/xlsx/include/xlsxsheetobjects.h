#pragma once
// What a work sheet holds beside its cells that the suites' commands clear: the autofilter's criteria, the
// objects of its drawing (pictures, charts, shapes), its notes and the outline levels of its rows and columns.
#include "xlsx_global.h"
#include "xlsxcellrange.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Xlsx {

class Workbook;
class Worksheet;

// Whether the sheet's autofilter (or an advanced filter) hides rows by its criteria.
XLSX_EXPORT bool filterMode(const Worksheet *sheet);
// Clears the autofilter's criteria (the filter itself stays) and shows the rows of its range; false when nothing
// is filtered.
XLSX_EXPORT bool showAllData(Worksheet *sheet);

// The objects of the sheet's drawing, one per anchor, in the order the drawing lists them.
XLSX_EXPORT int drawingObjectCount(const Worksheet *sheet);
// What each object of the sheet's drawing is, in the order the drawing lists them: "picture", "chart" or "shape"
// (shapes, groups, connectors, embedded objects).
XLSX_EXPORT QStringList drawingObjectKinds(const Worksheet *sheet);
// Deletes the object at `index` (from 0): its anchor goes, and so do the relationships (and with them the parts:
// pictures, charts) nothing else in the drawing refers to; the drawing itself goes with its last object.
XLSX_EXPORT bool deleteDrawingObject(Worksheet *sheet, int index);

// Deletes the notes of the cells in `range` with their boxes; the notes part and its drawing go with the last.
XLSX_EXPORT bool clearNotes(Worksheet *sheet, const CellRange &range);

// Adds a defined name: `formula` without "=", local to the sheet at `sheetIndex` or, for -1, of the workbook.
// Built-in names go under their "_xlnm." form. False when the name is empty, the sheet unknown, or a name of that
// scope is already there (ignoring case).
XLSX_EXPORT bool defineName(Workbook &workbook, const QString &name, const QString &formula, int sheetIndex = -1,
                            bool hidden = false);

// Adds a note to the cell (1-based) with its author and text, shown all the time or only under the pointer; the
// sheet's notes part and legacy drawing are made when it has none.
XLSX_EXPORT bool addNote(Worksheet *sheet, int row, int column, const QString &author, const QString &text, bool shown);

// A cell's note as the sheet holds it: the cell (1-based), author, text (its runs joined) and whether its box shows
// all the time.
struct Note
{
    int row = 0;
    int column = 0;
    QString author;
    QString text;
    bool shown = false;
};
// The notes of the sheet, in the order its notes part lists them.
XLSX_EXPORT QList<Note> sheetNotes(const Worksheet *sheet);

// The outline levels (and collapsed marks) of the rows and columns of `range` go back to none.
XLSX_EXPORT bool clearOutline(Worksheet *sheet, const CellRange &range);

} // namespace Xlsx
