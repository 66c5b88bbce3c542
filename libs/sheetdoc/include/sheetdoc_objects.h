#pragma once
// The pictures, notes and charts of an xls or xlsx sheet for copies of parts of it (a split's head rows and data
// rows, a range copied into another workbook): decoded once, each goes where the cells it sits on land, a chart
// where the cells it reads land, and what no copy took can be named at the end, so none goes without a word. One
// carrier for both formats; what differs between them (reading the objects, drawing a chart) is behind it.
#include "sheetdoc_global.h"
#include "sheetdoc_xls.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

#include <memory>

class SheetDoc;

namespace Xlsx {
class Worksheet;
}

namespace SheetDocObjects {

class CarriedObjects;

// The line (1-based) a line of a sheet as it was read is at after `shifts`, 0 when it was deleted.
SHEETDOC_EXPORT int lineAfter(const QVector<SheetDocXls::Source::Shift> &shifts, bool rows, int line);

class SHEETDOC_EXPORT ObjectCarrier
{
public:
    // The objects of the sheet open in `source` (xls or xlsx), which must stay open while they are carried; none
    // for a csv file.
    explicit ObjectCarrier(const SheetDoc &source);
    // Those of sheet `sheet` (its index as read) of the xls file held in `file`, less the objects deleted since
    // (their OBJ records' ids, SheetDocXls::ObjectList).
    ObjectCarrier(const QByteArray &file, int sheet, const QSet<int> &dropped = {});
    // Those of an xlsx sheet, which must stay as it is while they are carried.
    explicit ObjectCarrier(const Xlsx::Worksheet *sheet);
    // Objects read by the library itself.
    explicit ObjectCarrier(std::unique_ptr<CarriedObjects> objects);
    ~ObjectCarrier();
    ObjectCarrier(const ObjectCarrier &) = delete;
    ObjectCarrier &operator=(const ObjectCarrier &) = delete;

    bool isEmpty() const;
    // The file or the sheet did not read: its objects are unknown.
    bool failed() const;
    // Puts the objects whose top-left cell (1-based) lies in `range` into `to`, moved by the shifts; without `to`
    // they are only counted as taken (a copy made elsewhere carries them). Their cells are those of the sheet after
    // `shifts` (the lines inserted and deleted in it since it was read): an object on a deleted line goes with it.
    // Gives the kinds among them it could not convert, each once; the first call also gives the drawing's objects
    // whose place is not read (shapes, charts inside groups of an xlsx sheet), which no copy takes.
    //
    // Without a target, a chart goes with its top-left cell when the call copies every cell it reads. A non-zero
    // `target` stands for the one sheet `to` a copy is built into from several blocks (a head row and the data rows
    // under it, a range pasted in parts): the blocks given for it are remembered, and a chart is drawn into `to`,
    // once, as soon as they have copied every cell it reads, each of its references landing as one rectangle (its
    // cells kept side by side, as a head row and the rows stacked under it are). Its series then point at the landed
    // cells and it moves as its first reference (its first series' values) did, wherever its own top-left cell
    // went; a chart reading another sheet is not drawn so. Pictures, notes and the other objects go as without a
    // target.
    QStringList carry(const QVector<SheetDocXls::Source::Shift> &shifts, const Xlsx::CellRange &range, int rowShift,
                      int columnShift, Xlsx::Worksheet *to, quint64 target = 0);
    // Drops what was remembered for `target` once its sheet is done (saved, closed): the number may then stand for
    // another sheet without old blocks counting towards it.
    void forget(quint64 target);
    // Whether a block copied under `target` held the top-left cell of a chart not drawn there (its cells did not
    // all land there together), as the suites' copy of the block would have taken it.
    bool unfinished(quint64 target) const;
    // The kinds of the objects no call has taken, each once; a chart carried under a target is taken only when
    // drawn. With `placed`, the charts among them whose top-left cell a call under a target did copy (their cells
    // landed in no one target together) are named there instead.
    QStringList missed(QStringList *placed = nullptr) const;

private:
    std::unique_ptr<CarriedObjects> d;
};

// The names the carrier had when each format had its own.
using XlsxObjectCarrier = ObjectCarrier;

} // namespace SheetDocObjects
