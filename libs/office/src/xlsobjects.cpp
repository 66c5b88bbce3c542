// The pictures, notes and charts of a workbook read from xls go into the model where a sheet leaves the xls format:
// a copy into another workbook, a save as xlsx. What cannot be converted (other charts, shapes, OLE objects,
// controls) is named in the log, the copy or save going on without it. A range copied into another workbook also
// takes the pictures and notes of the model's own sheets.
#include "xlsobjects.h"

#include "session.h"

#include <algorithm>
#include <atomic>

#include <sheetdoc_objects.h>
#include <sheetdoc_xls.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxsheetobjects.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDebug>
#include <QFileInfo>
#include <QImage>

namespace Office {

namespace {

// The file's sheet a sheet of the model was read from (or copied from) when that sheet holds objects; -1 else.
int objectSheetOf(const Book &book, const Xlsx::AbstractSheet *sheet)
{
    const int index = book.xlsSheets.value(sheet, -1);
    if (index < 0 || book.xlsFile.isEmpty())
        return -1;
    for (const Xlsx::AbstractSheet *drawn : book.xlsObjectSheets)
        if (book.xlsSheets.value(drawn, -1) == index)
            return index;
    return -1;
}

// Each kind left out goes to the debug output and, when given, to the notes of the save that follows, which the
// tool saving it logs.
void logSkipped(const QString &book, const QString &sheet, const QStringList &skipped, QStringList *notes)
{
    for (const QString &kind : skipped) {
        qWarning().noquote() << QStringLiteral("Office: %1【%2】中的%3无法转换，已略过").arg(book, sheet, kind);
        if (notes)
            notes->append(QStringLiteral("【%1】【%2】中的%3无法转换，已略过").arg(book, sheet, kind));
    }
}

// Builds the chart sheets of the book's xls file between the sheets read from it, reading them under the names they
// have now; names those it cannot build in the notes of the save. Gives the names of those built.
QStringList addXlsChartSheets(Book &book)
{
    Xlsx::Workbook *workbook = book.document ? book.document->workbook() : nullptr;
    if (!workbook || book.kind != Book::Kind::Xls || book.xlsFile.isEmpty())
        return {};
    const auto sheetOf = [&](int index) -> Xlsx::AbstractSheet * {
        for (int i = 0; i < workbook->sheetCount(); ++i)
            if (book.xlsSheets.value(workbook->sheet(i), -1) == index && !book.xlsCopies.contains(workbook->sheet(i)))
                return workbook->sheet(i);
        return nullptr;
    };
    const QStringList before = book.document->sheetNames();
    QStringList missed;
    if (!SheetDocXls::addXlsChartSheets(book.xlsFile, *workbook, sheetOf, missed))
        missed = QStringList{QString()}; // unknown: they are named as a whole
    for (const QString &chart : std::as_const(missed)) {
        const QString named = chart.isEmpty() ? chart : QStringLiteral("【%1】").arg(chart);
        qWarning().noquote() << QStringLiteral("Office: %1的图表工作表%2无法转换，已略过").arg(book.name, named);
        book.saveNotes << QStringLiteral("【%1】的图表工作表%2无法转换，已略过").arg(book.name, named);
    }
    QStringList built = book.document->sheetNames();
    for (const QString &name : before)
        built.removeOne(name);
    return built;
}

} // namespace

bool holdsXlsObjects(const Book &book, const Xlsx::AbstractSheet *sheet)
{
    return objectSheetOf(book, sheet) >= 0;
}

XlsObjectsHeld xlsObjectsHeld(const Book &book, const Xlsx::AbstractSheet *sheet)
{
    XlsObjectsHeld held;
    const int index = objectSheetOf(book, sheet);
    if (index < 0)
        return held;
    std::shared_ptr<const SheetDocXls::ObjectList> &list = book.xlsObjectLists[index];
    if (!list)
        list = std::make_shared<const SheetDocXls::ObjectList>(SheetDocXls::xlsObjectList(book.xlsFile, index));
    held.failed = list->failed;
    const QSet<int> dropped = book.xlsDropped.value(sheet);
    const QVector<SheetDocXls::Source::Shift> shifts = book.xlsShifts.value(sheet);
    for (const SheetDocXls::ObjectList::Shape &shape : list->shapes) {
        if (dropped.contains(shape.id))
            continue;
        held.shapes.append(shape);
        // Its corners where the lines moved them; a corner on a deleted line stays at the line that took its place.
        Xlsx::CellRange &anchor = held.shapes.last().anchor;
        if (anchor.isValid() && !shifts.isEmpty()) {
            const auto moved = [&shifts](bool rows, int line) {
                for (int at = line; at >= 1; --at)
                    if (const int now = SheetDocObjects::lineAfter(shifts, rows, at); now > 0)
                        return at == line ? now : now + 1;
                return 1;
            };
            anchor = Xlsx::CellRange(moved(true, anchor.firstRow()), moved(false, anchor.firstColumn()),
                                     moved(true, anchor.lastRow()), moved(false, anchor.lastColumn()));
        }
    }
    for (SheetDocXls::ObjectList::Note note : list->notes) {
        note.row = SheetDocObjects::lineAfter(shifts, true, note.row);
        note.column = SheetDocObjects::lineAfter(shifts, false, note.column);
        if (!dropped.contains(note.id) && note.row > 0 && note.column > 0)
            held.notes.append(note);
    }
    return held;
}

void dropXlsObjects(Book &book, const Xlsx::AbstractSheet *sheet, const QSet<int> &ids)
{
    if (!ids.isEmpty())
        book.xlsDropped[sheet] += ids;
}

namespace {

// The carrier of the objects of the xls sheet `source` was read from; null when it holds none.
std::shared_ptr<SheetDocObjects::ObjectCarrier> carrierOf(const Book &book, const Xlsx::AbstractSheet *source)
{
    const int index = objectSheetOf(book, source);
    if (index < 0)
        return nullptr;
    // Objects deleted from the sheet do not come along.
    if (const QSet<int> dropped = book.xlsDropped.value(source); !dropped.isEmpty()) {
        auto &[known, carrier] = book.xlsDroppedCarriers[source];
        if (!carrier || known != dropped) {
            carrier = std::make_shared<SheetDocObjects::ObjectCarrier>(book.xlsFile, index, dropped);
            known = dropped;
        }
        return carrier;
    }
    std::shared_ptr<SheetDocObjects::ObjectCarrier> &carrier = book.xlsCarriers[index];
    if (!carrier)
        carrier = std::make_shared<SheetDocObjects::ObjectCarrier>(book.xlsFile, index);
    return carrier;
}

const QString unreadObjects = QStringLiteral("图片、图表或批注");

} // namespace

namespace {

// The number standing for sheet `into` of `destination` among the copies gathered into it, and `carrier` (the
// objects of sheet `sheet` of workbook `book`) known there, so that its unfinished charts are named at the save.
template <class Carrier>
quint64 targetOf(Book &destination, Xlsx::Worksheet &into, const std::shared_ptr<Carrier> &carrier,
                 std::shared_ptr<Carrier> Book::XlsInbound::*held, const QString &book, const QString &sheet)
{
    // Numbers are never reused, so blocks copied into a sheet closed since count for no other.
    static std::atomic<quint64> lastTarget{0};
    quint64 &target = destination.xlsTargets[&into];
    if (target == 0)
        target = ++lastTarget;
    const bool known = std::any_of(destination.xlsInbound.cbegin(), destination.xlsInbound.cend(),
                                   [&](const Book::XlsInbound &inbound) { return inbound.*held == carrier; });
    if (!known) {
        Book::XlsInbound inbound{nullptr, nullptr, book, sheet};
        inbound.*held = carrier;
        destination.xlsInbound.append(inbound);
    }
    return target;
}

bool unfinished(const Book::XlsInbound &inbound, quint64 target)
{
    return inbound.carrier ? inbound.carrier->unfinished(target) : inbound.modelCarrier->unfinished(target);
}

} // namespace

void carryXlsObjects(const Book &book, const Xlsx::AbstractSheet *source, const Xlsx::CellRange &area, int rowShift,
                     int columnShift, Book &destination, Xlsx::Worksheet &into)
{
    const std::shared_ptr<SheetDocObjects::ObjectCarrier> carrier = carrierOf(book, source);
    if (!carrier)
        return;
    if (carrier->failed()) {
        logSkipped(book.name, source->sheetName(), {unreadObjects}, &destination.saveNotes);
        return;
    }
    const quint64 target =
        targetOf(destination, into, carrier, &Book::XlsInbound::carrier, book.name, source->sheetName());
    logSkipped(book.name, source->sheetName(),
               carrier->carry(book.xlsShifts.value(source), area, rowShift, columnShift, &into, target),
               &destination.saveNotes);
}

void carryModelObjects(const Book &book, const Xlsx::Worksheet *source, const Xlsx::CellRange &area, int rowShift,
                       int columnShift, Book &destination, Xlsx::Worksheet &into)
{
    const QList<Xlsx::Note> notes = Xlsx::sheetNotes(source);
    // Objects added to the sheet since (a save as xlsx puts an xls sheet's there) make it read again.
    const qint64 held = (qint64(Xlsx::drawingObjectCount(source)) << 32) + (qint64(source->imageCount()) << 20)
        + notes.size();
    auto &[count, carrier] = book.modelCarriers[source];
    if (!carrier || count != held) {
        carrier = std::make_shared<SheetDocObjects::ObjectCarrier>(source);
        count = held;
    }
    if (carrier->isEmpty())
        return;
    // A note replaces the one its cell had.
    for (const Xlsx::Note &note : notes) {
        const int row = note.row + rowShift, column = note.column + columnShift;
        if (area.contains(note.row, note.column) && row <= Xlsx::MaxRows && column <= Xlsx::MaxColumns)
            Xlsx::clearNotes(&into, Xlsx::CellRange(row, column, row, column));
    }
    const std::shared_ptr<SheetDocObjects::ObjectCarrier> taken = carrier;
    const quint64 target =
        targetOf(destination, into, taken, &Book::XlsInbound::modelCarrier, book.name, source->sheetName());
    logSkipped(book.name, source->sheetName(), taken->carry({}, area, rowShift, columnShift, &into, target),
               &destination.saveNotes);
}

void carryXlsObjects(const Book &book, const Xlsx::AbstractSheet *source, Xlsx::Worksheet &into, QStringList *notes)
{
    const std::shared_ptr<SheetDocObjects::ObjectCarrier> carrier = carrierOf(book, source);
    if (!carrier)
        return;
    const QStringList skipped = carrier->failed()
        ? QStringList{unreadObjects}
        : carrier->carry(book.xlsShifts.value(source), Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns), 0, 0,
                         &into);
    logSkipped(book.name, source->sheetName(), skipped, notes);
}

void noteUnfinishedXlsCharts(Book &book)
{
    for (const Book::XlsInbound &inbound : qAsConst(book.xlsInbound)) {
        const bool open = std::any_of(book.xlsTargets.cbegin(), book.xlsTargets.cend(),
                                      [&](quint64 target) { return unfinished(inbound, target); });
        if (open)
            logSkipped(inbound.book, inbound.sheet, {QStringLiteral("图表")}, &book.saveNotes);
    }
}

void forgetXlsTargets(Book &book, const Xlsx::AbstractSheet *sheet)
{
    for (auto at = book.xlsTargets.begin(); at != book.xlsTargets.end();) {
        if (sheet && at.key() != sheet) {
            ++at;
            continue;
        }
        for (const Book::XlsInbound &inbound : qAsConst(book.xlsInbound)) {
            if (inbound.carrier)
                inbound.carrier->forget(at.value());
            else
                inbound.modelCarrier->forget(at.value());
        }
        at = book.xlsTargets.erase(at);
    }
    // The objects of its own sheets go with them: a sheet made later at the same address is not taken for it.
    if (sheet) {
        book.modelCarriers.remove(sheet);
        book.xlsDropped.remove(sheet);
        book.xlsDroppedCarriers.remove(sheet);
    } else {
        book.modelCarriers.clear();
        book.xlsDroppedCarriers.clear();
    }
    if (!sheet)
        book.xlsInbound.clear();
}

QStringList addCopiedXlsChartSheets(Book &book, QStringList &missed, bool keep)
{
    Xlsx::Workbook *workbook = book.document ? book.document->workbook() : nullptr;
    if (!workbook || book.xlsCopiedIn.isEmpty())
        return {};
    const QStringList before = book.document->sheetNames();
    for (auto source = book.xlsCopiedIn.cbegin(); source != book.xlsCopiedIn.cend(); ++source) {
        const QHash<int, const Xlsx::AbstractSheet *> &copies = source.value();
        // A copy deleted since is no sheet to read.
        const auto sheetOf = [&](int index) -> Xlsx::AbstractSheet * {
            const Xlsx::AbstractSheet *copy = copies.value(index);
            for (int i = 0; copy && i < workbook->sheetCount(); ++i)
                if (workbook->sheet(i) == copy)
                    return workbook->sheet(i);
            return nullptr;
        };
        const QStringList present = book.document->sheetNames();
        QStringList gone = SheetDocXls::addCopiedXlsChartSheets(source.key(), *workbook, sheetOf);
        if (!keep) {
            for (const QString &name : book.document->sheetNames()) {
                if (present.contains(name))
                    continue;
                book.document->deleteSheet(name);
                gone << name;
            }
        }
        for (const QString &name : std::as_const(gone)) {
            const QString line =
                QStringLiteral("【%1】中的图表工作表【%2】无法复制，已略过").arg(QFileInfo(source.key()).fileName(), name);
            qWarning().noquote() << QStringLiteral("Office: ") + line;
            missed << line;
        }
    }
    QStringList built = book.document->sheetNames();
    for (const QString &name : before)
        built.removeOne(name);
    return built;
}

bool saveXlsObjectsAsXlsx(Book &book, const std::function<bool()> &save)
{
    Xlsx::Workbook *workbook = book.document ? book.document->workbook() : nullptr;
    QVector<QPair<Xlsx::Worksheet *, int>> drawn; // each sheet given objects, with its drawing's objects before
    const int notesBefore = book.saveNotes.size();
    for (int i = 0; workbook && i < workbook->sheetCount(); ++i) {
        auto *sheet = dynamic_cast<Xlsx::Worksheet *>(workbook->sheet(i));
        if (!sheet || objectSheetOf(book, sheet) < 0)
            continue;
        drawn.append({sheet, Xlsx::drawingObjectCount(sheet)});
        carryXlsObjects(book, sheet, *sheet, &book.saveNotes);
    }
    const QStringList chartSheets = addXlsChartSheets(book);
    if (drawn.isEmpty() && chartSheets.isEmpty() && book.saveNotes.size() == notesBefore)
        return save();
    if (save()) {
        // The model holds them now, as the file saved does.
        book.xlsObjectSheets.clear();
        book.xlsObjects = false;
        return true;
    }
    // Not saved: the model is as before, and nothing was left out yet.
    book.saveNotes.erase(book.saveNotes.begin() + notesBefore, book.saveNotes.end());
    for (const auto &[sheet, before] : drawn) {
        for (int k = Xlsx::drawingObjectCount(sheet) - 1; k >= before; --k)
            Xlsx::deleteDrawingObject(sheet, k);
        Xlsx::clearNotes(sheet, Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns));
    }
    for (const QString &chart : std::as_const(chartSheets))
        book.document->deleteSheet(chart);
    return false;
}

} // namespace Office
