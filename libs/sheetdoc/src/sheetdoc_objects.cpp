/*
 * Carries the pictures, notes, charts and other drawing objects of a sheet along when blocks of
 * its cells are copied, and names the kinds that could not follow. An ObjectCarrier holds the
 * sheet's objects as a CarriedObjects, and each carry() call describes one copied block. Pictures,
 * notes and text boxes go with their top-left cell at once, while a chart waits until the blocks
 * it reads have landed together, which Gathering adds up over the calls of one target. The records
 * of what was taken live on between calls, so missed() is meant for after the last carry(), and
 * unfinished() for before forget() drops a target.
 */
#include "sheetdoc_objects.h"
#include "sheetdoc_objects_p.h"

#include "SheetDoc.h"

#include <xlsxchart.h>
#include <xlsxdocument.h>
#include <xlsxsheetcharts.h>
#include <xlsxsheetobjects.h>
#include <xlsxworksheet.h>

#include <QHash>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <climits>

namespace SheetDocObjects {

int lineAfter(const QVector<SheetDocXls::Source::Shift> &shifts, bool rows, int line)
{
    for (const SheetDocXls::Source::Shift &shift : shifts) {
        if (shift.rows != rows || line < shift.first)
            continue;
        if (shift.count < 0 && line < shift.first - shift.count)
            return 0;
        line += shift.count;
    }
    return line;
}

// Swept band by band of rows, each band's parts joined along its columns. Blocks copied into one sheet rarely
// overlap, so a band holds a part or two.
bool covers(const Xlsx::CellRange &area, QVector<Xlsx::CellRange> parts)
{
    const auto byTop = [](const Xlsx::CellRange &a, const Xlsx::CellRange &b) { return a.firstRow() < b.firstRow(); };
    std::sort(parts.begin(), parts.end(), byTop);
    // A band starts where a part begins or just after one ends, so all rows of a band meet the
    // same parts and testing its first row is enough. Parts on rows 1 to 2 and 3 to 4 of a
    // four-row area give 1, 3 and 5, and 5 lies past the area.
    QVector<int> bands{area.firstRow()};
    for (const Xlsx::CellRange &part : qAsConst(parts))
        bands << part.firstRow() << part.lastRow() + 1;
    std::sort(bands.begin(), bands.end());
    bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
    QVector<Xlsx::CellRange> across;
    int next = 0;
    for (const int band : qAsConst(bands)) {
        if (band > area.lastRow())
            break;
        // Parts are sorted by first row and `next` never goes back, so each enters `across` once;
        // those that ended above the band are then removed.
        while (next < parts.size() && parts.at(next).firstRow() <= band)
            across.append(parts.at(next++));
        across.erase(std::remove_if(across.begin(), across.end(),
                                    [band](const Xlsx::CellRange &part) { return part.lastRow() < band; }),
                     across.end());
        std::sort(across.begin(), across.end(), [](const Xlsx::CellRange &a, const Xlsx::CellRange &b) {
            return a.firstColumn() < b.firstColumn();
        });
        // The first column not yet covered. With parts on columns 1 to 2 and 4 of an area four
        // wide it stops at 3, and the area is not covered.
        int column = area.firstColumn();
        for (const Xlsx::CellRange &part : qAsConst(across)) {
            if (part.firstColumn() > column)
                break;
            column = std::max(column, part.lastColumn() + 1);
        }
        if (column <= area.lastColumn())
            return false;
    }
    return true;
}

// Adds the overlap of one call's range with the block. After the block has landed, later calls
// change nothing, so the first complete landing counts.
void Gathering::gather(const Xlsx::CellRange &area, const Xlsx::CellRange &range, int rowBy, int columnBy)
{
    const Xlsx::CellRange part(std::max(area.firstRow(), range.firstRow()), std::max(area.firstColumn(), range.firstColumn()),
                               std::min(area.lastRow(), range.lastRow()), std::min(area.lastColumn(), range.lastColumn()));
    if (landed.isValid() || !area.isValid() || !part.isValid())
        return;
    // The key holds the block's present place as well as the move, so parts add up only if they
    // were taken from the same lines and moved alike.
    Landing &landing = landings[{area.firstRow(), area.firstColumn(), area.lastRow(), area.lastColumn(), rowBy, columnBy}];
    // Counted in 64 bits, as a whole sheet of 1048576 by 16384 cells does not fit an int.
    landing.copied += qint64(part.rowCount()) * part.columnCount();
    landing.parts.append(part);
    const Xlsx::CellRange moved(area.firstRow() + rowBy, area.firstColumn() + columnBy, area.lastRow() + rowBy,
                                area.lastColumn() + columnBy);
    // The cell count is a cheap first test that overlaps can deceive: rows 1 to 6 copied twice
    // make 12 cells for a block of 10, yet rows 7 to 10 are absent. covers() then decides.
    if (landing.copied >= qint64(area.rowCount()) * area.columnCount() && moved.isValid() && covers(area, landing.parts)) {
        landed = moved;
        landings.clear();
    }
}

namespace {

void addOnce(QStringList &kinds, const QString &kind)
{
    if (!kinds.contains(kind))
        kinds.append(kind);
}

const QString picture = QStringLiteral("图片");
const QString note = QStringLiteral("批注");
const QString chart = QStringLiteral("图表");

// The objects of an xlsx sheet; its charts are drawn from the sheet's own chart parts.
class XlsxObjects : public CarriedObjects
{
public:
    explicit XlsxObjects(const Xlsx::Worksheet &from);

    bool drawChart(int index, const QVector<Xlsx::CellRange> &landed, int rows, int columns,
                   Xlsx::Worksheet &to) const override;
    bool carryChartAlone(int index, const BlockPlacement &placement, int row, int column, Xlsx::Worksheet *to) override;

private:
    // Not owned, and read again whenever a chart is drawn, so the sheet must outlive this object.
    const Xlsx::Worksheet *m_sheet;
};

XlsxObjects::XlsxObjects(const Xlsx::Worksheet &from)
    : m_sheet(&from)
{
    for (int i = 0; i < from.imageCount(); ++i) {
        QImage image;
        Xlsx::CellRange anchor;
        from.image(i, image, anchor); // a metafile does not decode but has its place
        if (anchor.isValid())
            pictures.append({anchor, from.imageData(i)});
        else
            addOnce(unplaced, picture);
    }
    notes = Xlsx::sheetNotes(&from);
    const QVector<Xlsx::SheetChart> read = Xlsx::sheetCharts(from);
    // Orders references by series, then by role: val and yVal give 0, cat and xVal 1, tx 2, and
    // other roles come after them. References without a series go last. The first block in `reads`
    // sets how far the chart moves, hence the care.
    const auto rank = [](const Xlsx::ChartReference &reference) {
        static const QStringList roles{QStringLiteral("val"), QStringLiteral("yVal"), QStringLiteral("cat"),
                                       QStringLiteral("xVal"), QStringLiteral("tx")};
        const int role = int(roles.indexOf(reference.role));
        return qMakePair(reference.series < 0 ? INT_MAX : reference.series, role < 0 ? int(roles.size()) : role / 2);
    };
    for (const Xlsx::SheetChart &drawn : read) {
        Chart kept;
        kept.anchor = drawn.anchor;
        kept.readable = !drawn.pivot;
        QVector<Xlsx::ChartReference> references = drawn.references;
        std::stable_sort(references.begin(), references.end(),
                         [&](const Xlsx::ChartReference &a, const Xlsx::ChartReference &b) { return rank(a) < rank(b); });
        for (const Xlsx::ChartReference &reference : qAsConst(references)) {
            // A single reference without blocks, with invalid cells or to another sheet makes the
            // whole chart unreadable, since it could not be pointed at the copied cells.
            kept.readable = kept.readable && !reference.blocks.isEmpty();
            for (const Xlsx::ChartCells &block : reference.blocks) {
                kept.readable = kept.readable && block.sheet.compare(from.sheetName(), Qt::CaseInsensitive) == 0
                    && block.cells.isValid();
                // Series often share their categories; one entry is enough, as drawChart looks
                // blocks up by their cells.
                if (!kept.reads.contains(block.cells))
                    kept.reads.append(block.cells);
            }
        }
        charts.append(kept);
    }
    // Charts that the drawing lists beyond those read above have no known place, so their kind is
    // reported instead.
    const QStringList kinds = Xlsx::drawingObjectKinds(&from);
    if (kinds.count(QStringLiteral("chart")) > charts.size())
        addOnce(unplaced, chart);
    if (kinds.contains(QStringLiteral("shape")))
        addOnce(unplaced, QStringLiteral("形状"));
    // Comes last, because it sizes the records by the lists filled above.
    ready();
}

// `index` serves both `charts` and the sheet's own charts, as the constructor adds one entry for
// each chart it reads. The callback maps each block to its landing and refuses one that is not in
// `reads`.
bool XlsxObjects::drawChart(int index, const QVector<Xlsx::CellRange> &landed, int rows, int columns,
                            Xlsx::Worksheet &to) const
{
    const QVector<Xlsx::CellRange> &reads = charts.at(index).reads;
    const Xlsx::ChartBlockMove move = [&](const Xlsx::ChartCells &from, Xlsx::ChartCells &moved) {
        const int at = int(reads.indexOf(from.cells));
        if (at < 0)
            return false;
        moved.sheet = to.sheetName();
        moved.cells = landed.at(at);
        return true;
    };
    return Xlsx::drawSheetChart(*m_sheet, index, to, rows, columns, move);
}

// Without a target the call alone must hold a chart's cells.
bool XlsxObjects::carryChartAlone(int index, const BlockPlacement &placement, int row, int column, Xlsx::Worksheet *to)
{
    if (!charts.at(index).readable)
        return true;
    Target alone;
    QStringList skipped;
    return !gatherChart(index, placement, row, column, to, alone, skipped) || !skipped.isEmpty();
}

} // namespace

// Maps the corners alone, so a line deleted in between shrinks the range: rows 2 to 6 without row
// 4 become 2 to 5. A deleted corner line gives 0.
Xlsx::CellRange BlockPlacement::now(const Xlsx::CellRange &cells) const
{
    if (shifts.isEmpty())
        return cells;
    return Xlsx::CellRange(lineAfter(shifts, true, cells.firstRow()), lineAfter(shifts, false, cells.firstColumn()),
                           lineAfter(shifts, true, cells.lastRow()), lineAfter(shifts, false, cells.lastColumn()));
}

// The top-left cell alone decides, even if the object reaches out of the block. `row` and `column`
// are left untouched when the result is false.
bool BlockPlacement::place(const Xlsx::CellRange &anchor, int &row, int &column) const
{
    const Xlsx::CellRange at = now(Xlsx::CellRange(anchor.firstRow(), anchor.firstColumn(), anchor.firstRow(),
                                                   anchor.firstColumn()));
    if (!at.isValid() || !range.contains(at.firstRow(), at.firstColumn()))
        return false;
    row = std::clamp(at.firstRow() + rowShift, 1, Xlsx::MaxRows);
    column = std::clamp(at.firstColumn() + columnShift, 1, Xlsx::MaxColumns);
    return true;
}

// One flag for each object, in the order pictures, notes, charts, others; the indexes used
// throughout rely on it. Must run again if the lists change.
void CarriedObjects::ready()
{
    taken.fill(false, pictures.size() + notes.size() + charts.size() + others.size());
    placed.fill(false, charts.size());
    m_spotsKnown = false;
}

QVector<CarriedObjects::Spot> CarriedObjects::spotsWithin(const QVector<SheetDocXls::Source::Shift> &shifts,
                                                          const Xlsx::CellRange &range)
{
    // std::equal with both ends given also takes lists of different length as unequal.
    const auto sameShifts = [&] {
        return std::equal(shifts.cbegin(), shifts.cend(), m_spotShifts.cbegin(), m_spotShifts.cend(),
                          [](const SheetDocXls::Source::Shift &a, const SheetDocXls::Source::Shift &b) {
                              return a.rows == b.rows && a.first == b.first && a.count == b.count;
                          });
    };
    if (!m_spotsKnown || !sameShifts()) {
        m_spots.clear();
        // The range is left empty because now() uses the shifts alone.
        const BlockPlacement placement{shifts, Xlsx::CellRange(), 0, 0};
        int index = 0;
        const auto spot = [&](int row, int column) {
            const Xlsx::CellRange at = placement.now(Xlsx::CellRange(row, column, row, column));
            if (at.isValid())
                m_spots.append({at.firstRow(), at.firstColumn(), index});
            // Counted for objects on deleted lines too, so that a spot's index stays the object's
            // place in `taken`.
            ++index;
        };
        for (const Picture &shown : qAsConst(pictures))
            spot(shown.anchor.firstRow(), shown.anchor.firstColumn());
        for (const Xlsx::Note &written : qAsConst(notes))
            spot(written.row, written.column);
        index += charts.size(); // charts are placed by calls of their own
        for (const Other &held : qAsConst(others))
            spot(held.anchor.firstRow(), held.anchor.firstColumn());
        std::stable_sort(m_spots.begin(), m_spots.end(), [](const Spot &a, const Spot &b) { return a.row < b.row; });
        m_spotShifts = shifts;
        m_spotsKnown = true;
    }
    QVector<Spot> within;
    // The spots are sorted by row, so a binary search finds the block's first row and the loop can
    // end after its last.
    auto it = std::lower_bound(m_spots.cbegin(), m_spots.cend(), range.firstRow(),
                               [](const Spot &s, int row) { return s.row < row; });
    for (; it != m_spots.cend() && it->row <= range.lastRow(); ++it)
        if (range.contains(it->row, it->column))
            within.append(*it);
    // Back in index order, which carry() needs to stop at the first index past the notes.
    std::sort(within.begin(), within.end(), [](const Spot &a, const Spot &b) { return a.index < b.index; });
    return within;
}

bool CarriedObjects::gatherChart(int index, const BlockPlacement &placement, int row, int column,
                                 Xlsx::Worksheet *to, Target &into, QStringList &skipped)
{
    const Chart &drawn = charts.at(index);
    QVector<Gathering> &gathered = into.gathering[index];
    // Keeps what earlier calls gathered; new entries appear at the first call alone.
    gathered.resize(drawn.reads.size());
    bool complete = true;
    // No early exit: each block must record its share of this call, even when another is still
    // incomplete.
    for (int r = 0; r < drawn.reads.size(); ++r) {
        gathered[r].gather(placement.now(drawn.reads.at(r)), placement.range, placement.rowShift,
                           placement.columnShift);
        complete = complete && gathered.at(r).landed.isValid();
    }
    if (!complete)
        return false;
    // It moves as the first block it reads did; one reading no cells moves as its top-left cell did.
    const int rows = drawn.reads.isEmpty() ? row - drawn.anchor.firstRow()
                                           : gathered.first().landed.firstRow() - drawn.reads.first().firstRow();
    const int columns = drawn.reads.isEmpty() ? column - drawn.anchor.firstColumn()
                                              : gathered.first().landed.firstColumn() - drawn.reads.first().firstColumn();
    QVector<Xlsx::CellRange> landed;
    for (const Gathering &block : qAsConst(gathered))
        landed.append(block.landed);
    if (to && !drawChart(index, landed, rows, columns, *to))
        addOnce(skipped, chart);
    // A chart that failed to draw is marked too: it was named in `skipped` and is not tried again
    // for this target.
    taken[pictures.size() + notes.size() + index] = true;
    into.done.insert(index);
    // Ends the life of what `gathered` refers to, so it has to follow the last use of it.
    into.gathering.remove(index);
    return true;
}

// Takes the sheet that is current at this moment. Without a usable sheet `d` stays null, which the
// methods below check for.
ObjectCarrier::ObjectCarrier(const SheetDoc &source)
{
    if (source.m_fileType == SheetDoc::XlsType && source.m_xlsSheet) {
        d = SheetDocXls::xlsObjects(*source.m_xlsSheet);
    } else if (source.m_fileType == SheetDoc::XlsxType && source.m_xlsx) {
        if (const Xlsx::Worksheet *sheet = source.m_xlsx->currentWorksheet())
            d = std::make_unique<XlsxObjects>(*sheet);
    }
}

ObjectCarrier::ObjectCarrier(const QByteArray &file, int sheet, const QSet<int> &dropped)
    : d(SheetDocXls::xlsObjects(file, sheet, dropped))
{
}

ObjectCarrier::ObjectCarrier(const Xlsx::Worksheet *sheet)
{
    if (sheet)
        d = std::make_unique<XlsxObjects>(*sheet);
}

ObjectCarrier::ObjectCarrier(std::unique_ptr<CarriedObjects> objects)
    : d(std::move(objects))
{
}

// Defined here, where CarriedObjects is a complete type, as unique_ptr needs that to delete it.
ObjectCarrier::~ObjectCarrier() = default;

bool ObjectCarrier::isEmpty() const { return !d || (d->taken.isEmpty() && d->unplaced.isEmpty()); }

bool ObjectCarrier::failed() const { return d && d->failed; }

// Places what the copied block holds and gives the kinds that could not follow. Target 0 means a
// call on its own; another number joins the calls that copy parts into the same sheet. A null `to`
// writes nothing but still records.
QStringList ObjectCarrier::carry(const QVector<SheetDocXls::Source::Shift> &shifts, const Xlsx::CellRange &range,
                                 int rowShift, int columnShift, Xlsx::Worksheet *to, quint64 target)
{
    QStringList skipped;
    if (isEmpty())
        return skipped;
    // Given by the first call alone; missed() leaves them out from then on.
    if (!d->unplacedGiven) {
        skipped = d->unplaced;
        d->unplacedGiven = true;
    }
    const BlockPlacement placement{shifts, range, rowShift, columnShift};
    int row = 0, column = 0;
    const auto placeSpot = [&](const CarriedObjects::Spot &spot) {
        row = std::clamp(spot.row + rowShift, 1, Xlsx::MaxRows);
        column = std::clamp(spot.column + columnShift, 1, Xlsx::MaxColumns);
        // Marked before the insertion is tried, because a failure is named in `skipped` and must
        // not turn up in missed() again.
        d->taken[spot.index] = true;
    };
    const QVector<CarriedObjects::Spot> spots = d->spotsWithin(shifts, range);
    // The bounds of each kind in the common index: 2 pictures, 1 note and 3 charts give 2, 3 and
    // 6.
    const int firstNote = d->pictures.size();
    const int firstChart = firstNote + d->notes.size();
    const int firstOther = firstChart + d->charts.size();
    for (const CarriedObjects::Spot &spot : spots) {
        if (spot.index >= firstChart)
            break;
        placeSpot(spot);
        if (spot.index < firstNote) {
            const CarriedObjects::Picture &shown = d->pictures.at(spot.index);
            // The object keeps its size in cells, so 4 rows placed at row 10 end at 13; at the
            // sheet's edge it is cut.
            const Xlsx::CellRange anchor(row, column, std::min(row + shown.anchor.rowCount() - 1, Xlsx::MaxRows),
                                         std::min(column + shown.anchor.columnCount() - 1, Xlsx::MaxColumns));
            if (to && !to->insertImage(anchor, shown.bytes))
                addOnce(skipped, picture);
        } else {
            const Xlsx::Note &written = d->notes.at(spot.index - firstNote);
            if (to && !Xlsx::addNote(to, row, column, written.author, written.text, written.shown))
                addOnce(skipped, note);
        }
    }
    const auto carryOthers = [&] {
        for (const CarriedObjects::Spot &spot : spots) {
            if (spot.index < firstOther)
                continue;
            placeSpot(spot);
            const CarriedObjects::Other &held = d->others.at(spot.index - firstOther);
            const Xlsx::CellRange anchor(row, column, std::min(row + held.anchor.rowCount() - 1, Xlsx::MaxRows),
                                         std::min(column + held.anchor.columnCount() - 1, Xlsx::MaxColumns));
            // Without a sheet to write to, even a text box is named, unlike pictures and notes.
            if (!to || !held.textBox || !Xlsx::insertTextBox(to, anchor, held.text))
                addOnce(skipped, held.kind);
        }
    };
    // On its own, a call must hold both the chart's top-left cell and all the cells it reads, or
    // the chart is named as skipped.
    if (!target) {
        for (int k = 0; k < d->charts.size(); ++k) {
            const CarriedObjects::Chart &drawn = d->charts.at(k);
            if (!drawn.anchor.isValid() || !placement.place(drawn.anchor, row, column))
                continue;
            d->taken[firstChart + k] = true;
            if (d->carryChartAlone(k, placement, row, column, to))
                addOnce(skipped, chart);
        }
        carryOthers();
        return skipped;
    }
    carryOthers();
    CarriedObjects::Target &into = d->targets[target];
    for (int k = 0; k < d->charts.size(); ++k) {
        const CarriedObjects::Chart &drawn = d->charts.at(k);
        const bool here = drawn.anchor.isValid() && placement.place(drawn.anchor, row, column);
        d->placed[k] = d->placed[k] || here;
        if (here)
            into.placed.insert(k);
        // Charts whose own cell lies elsewhere are still gathered, as this block may hold cells
        // they read. One that reads no cells has to wait for its top-left cell, because its move
        // comes from `row` and `column`, which place() sets only then.
        if (into.done.contains(k) || !drawn.readable || (drawn.reads.isEmpty() && !here))
            continue;
        d->gatherChart(k, placement, row, column, to, into, skipped);
    }
    return skipped;
}

// Drops the gathered parts and finished charts of one target. `taken` and the placed flags stay,
// so missed() is unaffected; the same number used again starts afresh.
void ObjectCarrier::forget(quint64 target)
{
    if (d)
        d->targets.remove(target);
}

// True while a chart whose top-left cell was copied into the target has not been drawn or named
// there, which includes unreadable ones. An unknown target gives false.
bool ObjectCarrier::unfinished(quint64 target) const
{
    if (!d)
        return false;
    const auto into = d->targets.constFind(target);
    return into != d->targets.constEnd()
        && std::any_of(into->placed.cbegin(), into->placed.cend(), [&](int k) { return !into->done.contains(k); });
}

// Names the kinds no call has taken. With `placed` given, a chart whose top-left cell was copied
// but which never came together goes to that list instead.
QStringList ObjectCarrier::missed(QStringList *placed) const
{
    QStringList kinds;
    if (isEmpty())
        return kinds;
    // Steps through `taken` in the order set by ready(), so each loop must advance it once for
    // each of its objects, taken or not.
    int index = 0;
    for (int k = 0; k < d->pictures.size(); ++k)
        if (!d->taken.at(index++))
            addOnce(kinds, picture);
    for (int k = 0; k < d->notes.size(); ++k)
        if (!d->taken.at(index++))
            addOnce(kinds, note);
    for (int k = 0; k < d->charts.size(); ++k)
        if (!d->taken.at(index++))
            addOnce(placed && d->placed.at(k) ? *placed : kinds, chart);
    for (const CarriedObjects::Other &held : qAsConst(d->others))
        if (!d->taken.at(index++))
            addOnce(kinds, held.kind);
    if (!d->unplacedGiven)
        for (const QString &kind : qAsConst(d->unplaced))
            addOnce(kinds, kind);
    return kinds;
}

} // namespace SheetDocObjects
