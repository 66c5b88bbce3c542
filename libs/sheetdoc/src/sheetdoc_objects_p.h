#pragma once
// What the object carriers of xls and xlsx sheets share about blocks of cells copied in parts.
#include "sheetdoc_objects.h"
#include "sheetdoc_xls.h"

#include <xlsxcellrange.h>
#include <xlsxsheetobjects.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <array>
#include <map>
#include <memory>

namespace SheetDocObjects {


// Whether `parts` (each inside `area`) leave no cell of `area` out.
bool covers(const Xlsx::CellRange &area, QVector<Xlsx::CellRange> parts);

// Where the cells of one block a chart reads landed in one target sheet, gathered from calls copying parts of the
// sheet into it: the parts moved alike add up until they cover the block. A value split copies each row by a move
// of its own, so a block can have many landings.
struct Gathering {
    struct Landing {
        qint64 copied = 0; // cells of the parts, an overlap counted twice
        QVector<Xlsx::CellRange> parts;
    };
    std::map<std::array<int, 6>, Landing> landings; // by top, left, bottom, right, rows and columns moved
    Xlsx::CellRange landed;                         // valid once every cell landed together

    // Adds what of `area` (the lines the block is on now; invalid when one was deleted) a call copying `range` and
    // moving it by `rowBy` and `columnBy` took.
    void gather(const Xlsx::CellRange &area, const Xlsx::CellRange &range, int rowBy, int columnBy);
};

// Where one call of ObjectCarrier::carry puts the cells of the sheet.
struct BlockPlacement {
    const QVector<SheetDocXls::Source::Shift> &shifts;
    Xlsx::CellRange range;
    int rowShift = 0;
    int columnShift = 0;

    // The cells as they are after the shifts (invalid when a line of them was deleted).
    Xlsx::CellRange now(const Xlsx::CellRange &cells) const;
    // The top-left cell of an object on `anchor` in the copy (kept on the sheet: an object pushed past its edge
    // keeps its size), or false when the call does not copy it.
    bool place(const Xlsx::CellRange &anchor, int &row, int &column) const;
};

// The objects of one sheet behind an ObjectCarrier, as the format it was read from gives them; the format draws
// its charts itself.
class CarriedObjects
{
public:
    virtual ~CarriedObjects() = default;

    struct Picture {
        Xlsx::CellRange anchor; // the cells it covers
        QByteArray bytes;       // the image as stored
    };
    struct Chart {
        Xlsx::CellRange anchor; // its top-left cell and size; invalid for one placed by an absolute anchor
        // The blocks of its own sheet it reads, each once, first its first series' values, then their categories
        // and name: the chart moves as that first block did.
        QVector<Xlsx::CellRange> reads;
        bool readable = true; // every reference reads blocks of its own sheet it names clearly
    };
    // What else a drawing holds (text boxes, shapes, controls): named unless a text box.
    struct Other {
        Xlsx::CellRange anchor;
        QString kind;
        bool textBox = false;
        QString text;
    };
    QVector<Picture> pictures;
    QList<Xlsx::Note> notes;
    QVector<Chart> charts;
    QVector<Other> others;
    QStringList unplaced; // the kinds of the drawing's objects whose place is not read, given by the first call
    bool failed = false;

    // Draws chart `index` into `to`, moved by `rows` and `columns`, the blocks it reads landed at `landed` (by the
    // place of each in `reads`). False when it cannot.
    virtual bool drawChart(int index, const QVector<Xlsx::CellRange> &landed, int rows, int columns,
                           Xlsx::Worksheet &to) const = 0;
    // Carries chart `index` by a call without a target, its top-left cell copied to (row, column); gives whether
    // it was not converted.
    virtual bool carryChartAlone(int index, const BlockPlacement &placement, int row, int column, Xlsx::Worksheet *to) = 0;

    // What the calls did.
    QVector<bool> taken;  // pictures, notes, charts, others
    QVector<bool> placed; // by chart: a call under a target copied its top-left cell
    bool unplacedGiven = false;
    struct Target {
        QSet<int> done;                           // charts drawn (or named) into it
        QSet<int> placed;                         // charts whose top-left cell a block copied into it
        QHash<int, QVector<Gathering>> gathering; // by chart, then by the block it reads
    };
    QHash<quint64, Target> targets;

    // Sets up what the calls record, once the objects are read.
    void ready();

    // The top-left cells of the pictures, notes and other objects after the shifts of the last call, ordered by
    // row, so that a call finds those of its block without asking every object (a split copies many blocks of one
    // sheet): a spot's index is the object's in `taken`. An object on a deleted line has no spot.
    struct Spot {
        int row = 0;
        int column = 0;
        int index = 0;
    };
    // The spots inside `range` after `shifts`, in the order of their index.
    QVector<Spot> spotsWithin(const QVector<SheetDocXls::Source::Shift> &shifts, const Xlsx::CellRange &range);
    // Carries chart `index` under `into` (a target's, or one of its own for a call without target): drawn once
    // every block it reads has landed there together. Gives whether it was drawn (or named, in `skipped`).
    bool gatherChart(int index, const BlockPlacement &placement, int row, int column, Xlsx::Worksheet *to,
                     Target &into, QStringList &skipped);

private:
    QVector<Spot> m_spots;
    QVector<SheetDocXls::Source::Shift> m_spotShifts;
    bool m_spotsKnown = false;
};

} // namespace SheetDocObjects

namespace Xls {
class Worksheet;
}

namespace SheetDocXls {
// The objects of a parsed xls sheet; null for one without objects.
std::unique_ptr<SheetDocObjects::CarriedObjects> xlsObjects(const Xls::Worksheet &sheet);
// Those of sheet `sheet` (its index as read) of the xls file held in `file` but the objects `dropped` (their OBJ
// records' ids, ObjectList); failed when it does not read.
std::unique_ptr<SheetDocObjects::CarriedObjects> xlsObjects(const QByteArray &file, int sheet,
                                                            const QSet<int> &dropped = {});
} // namespace SheetDocXls
