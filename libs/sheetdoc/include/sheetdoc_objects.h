#pragma once
// The pictures, notes and charts of an xlsx sheet for copies of parts of it (a split's head rows and data rows):
// each goes where the cells it sits on land, a chart where the cells it reads land, and what no copy took can be
// named at the end. The calls are those of SheetDocXls::XlsObjectCarrier, so a caller holds either kind alike.
#include "sheetdoc_global.h"
#include "sheetdoc_xls.h"

#include <QStringList>
#include <QVector>

#include <memory>

class SheetDoc;

namespace Xlsx {
class Worksheet;
}

namespace SheetDocObjects {

class SHEETDOC_EXPORT XlsxObjectCarrier
{
public:
    // The objects of the xlsx sheet open in `source`, which must stay open while they are carried; none for a sheet
    // of another format.
    explicit XlsxObjectCarrier(const SheetDoc &source);
    explicit XlsxObjectCarrier(const Xlsx::Worksheet *sheet);
    ~XlsxObjectCarrier();
    XlsxObjectCarrier(const XlsxObjectCarrier &) = delete;
    XlsxObjectCarrier &operator=(const XlsxObjectCarrier &) = delete;

    bool isEmpty() const;
    // As XlsObjectCarrier::carry: the pictures and notes whose top-left cell (after `shifts`) lies in `range` go
    // into `to` moved by the shifts, keeping their size in cells; without `to` they are only counted as taken.
    // Without a target, a chart goes with its top-left cell when the block holds every cell it reads; under a
    // non-zero `target` it is drawn once the blocks given for that target hold them all, each block it reads
    // landed as one rectangle, and moves as the first block it reads (its first series' values) did. Gives the
    // kinds among them not carried, each once; the first call also gives the drawing's objects whose place is not
    // read (shapes, charts inside groups), which no copy takes.
    QStringList carry(const QVector<SheetDocXls::Source::Shift> &shifts, const Xlsx::CellRange &range, int rowShift,
                      int columnShift, Xlsx::Worksheet *to, quint64 target = 0);
    // Drops the blocks remembered for `target`.
    void forget(quint64 target);
    // Whether a block copied under `target` held the top-left cell of a chart not drawn there.
    bool unfinished(quint64 target) const;
    // The kinds of the objects no call has taken, each once; with `placed`, the charts among them whose top-left
    // cell a call under a target did copy are named there instead.
    QStringList missed(QStringList *placed = nullptr) const;

private:
    struct Objects;
    std::unique_ptr<Objects> d;
};

} // namespace SheetDocObjects
