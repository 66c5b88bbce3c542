#pragma once
// The pictures and notes of a merged sheet's copied range, carried into the merged sheet at the places their cells
// land, and the charts of an xls or xlsx sheet whose cells were all copied alike, beside them; objects that cannot
// be carried (other charts, shapes, text boxes, controls, objects over title lines that are matched rather than
// copied) are named for the log, never dropped without a word.
#include <xlsxcellrange.h>
#include <xlsxcellreference.h>
#include <xlsxsheetcharts.h>

#include "tools/merge/UnionSheetRules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class SheetDoc;

namespace Xlsx {
class Worksheet;
}
namespace Xls {
class Worksheet;
}

namespace UnionSheetObjects {

struct Objects
{
    struct Picture
    {
        Xlsx::CellRange anchor; // the cells it covers
        QByteArray bytes;       // as stored (PNG, JPEG, a bitmap)
    };
    struct Note
    {
        Xlsx::CellReference cell;
        QString author;
        QString text;
        bool shown = false;
    };
    struct Other
    {
        Xlsx::CellRange anchor; // invalid when the file gives none
        QString kind;           // "图表", "形状"...
    };
    QList<Picture> pictures;
    QList<Note> notes;
    QList<Other> others;
    // The xls sheet whose charts go with the cells they read (owned by the source, open while the objects are used).
    const Xls::Worksheet *xlsCharts = nullptr;
    // The charts of an xlsx sheet that can go with the cells they read, and the sheet (owned by the source, open
    // while the objects are used).
    QVector<Xlsx::SheetChart> xlsxCharts;
    const Xlsx::Worksheet *xlsxSheet = nullptr;

    bool isEmpty() const
    {
        return pictures.isEmpty() && notes.isEmpty() && others.isEmpty() && !xlsCharts && xlsxCharts.isEmpty();
    }
};

// The objects of the open sheet of `source` (an xlsx or xls workbook; a csv file has none).
Objects objectsOf(SheetDoc &source);

// Whether a source cell is in the copied range (objects outside it are named, not carried), and where it
// lands in the merged sheet: `to` invalid when the cell is in the range but not copied itself.
using Place = std::function<bool(int row, int column, Xlsx::CellReference &to)>;

// Writes the pictures and notes of `objects` whose first cell is in the copied range into `target` where `place`
// puts that cell (a picture keeps its size in cells), and the charts whose cells `place` all copied and moved alike;
// gives the kinds of the objects that were not carried (a picture or note outside the copied range, a chart not
// carried wherever it is), each once.
QStringList carry(const Objects &objects, Xlsx::Worksheet &target, const Place &place);
// The same, with `logo` placing the pictures `place` leaves out that still come along (see titlePicturePlace).
QStringList carry(const Objects &objects, Xlsx::Worksheet &target, const Place &place, const Place &logo);

// The log line naming what a merge left out of sheet `sheet` of `path`: `kind` is "图表", "批注"...
QString skipWarning(const QString &path, const QString &sheet, const QString &kind);

// Where a merge puts the cells of a sheet's taken range `lines` (see UnionSheetRules): data lines from
// `dataFirst` after the `before` lines already filled, cross lines through `map`; title lines are copied on the
// first sheet and, on a later one, only for the cross lines of new keys (mapped past `knownCross`).
Place mergePlace(const UnionSheetRules::SheetLines &lines, int dataFirst, int before, bool first, int knownCross,
                 const QMap<int, int> &map, bool vertical);

// Where a picture above the table of the first sheet goes when its title lines are copied: one anchored before the
// first data line `dataFirst` (a logo over or beside the titles, even above the taken range) comes along with them,
// at its distance from their first cell (cross lines counted from where the first taken one landed through `map`),
// kept on the sheet. False for any other.
Place titlePicturePlace(const UnionSheetRules::SheetLines &lines, int dataFirst, const QMap<int, int> &map,
                        bool vertical);

// The kinds of the objects in the copied range that a merge placing cells by `place` cannot carry, each once.
QStringList notCarried(const Objects &objects, const Place &place);

} // namespace UnionSheetObjects
