#pragma once
// The pictures and notes of a workbook read from xls, taken into the model where a sheet leaves the xls format.
#include <QPair>
#include <QStringList>
#include <QVector>

#include <sheetdoc_xls.h>

#include <functional>

namespace Xlsx {
class AbstractSheet;
class CellRange;
class Worksheet;
} // namespace Xlsx

namespace Office {

struct Book;

// The sheet of the model was read (or copied) from an xls sheet holding pictures, notes, charts or shapes.
bool holdsXlsObjects(const Book &book, const Xlsx::AbstractSheet *sheet);
// The objects of the file's sheet that sheet `sheet` still holds (none deleted since): the drawing's in its order,
// and the notes, their cells where the lines inserted and deleted since put them (a note whose line went is left
// out). `failed` when the file's sheet did not read.
struct XlsObjectsHeld {
    QVector<SheetDocXls::ObjectList::Shape> shapes;
    QVector<SheetDocXls::ObjectList::Note> notes;
    bool failed = false;
};
XlsObjectsHeld xlsObjectsHeld(const Book &book, const Xlsx::AbstractSheet *sheet);
// The file's objects of ids `ids` are gone from sheet `sheet`.
void dropXlsObjects(Book &book, const Xlsx::AbstractSheet *sheet, const QSet<int> &ids);
// Puts the pictures and notes of the xls sheet `source` was read from into `into`; logs what it skipped, and adds
// it to `notes` when given (the notes of the workbook saved next, Book::saveNotes).
void carryXlsObjects(const Book &book, const Xlsx::AbstractSheet *source, Xlsx::Worksheet &into,
                     QStringList *notes = nullptr);
// A range `area` of `source` copied into sheet `into` of another workbook `destination`, moved by the shifts: the
// pictures and notes whose top-left cell lies in it go along, and a chart once every cell it reads has arrived in
// `into`, over this copy and the earlier ones (a head row and the data rows copied apart). What cannot be converted
// is named in the destination's save notes.
void carryXlsObjects(const Book &book, const Xlsx::AbstractSheet *source, const Xlsx::CellRange &area, int rowShift,
                     int columnShift, Book &destination, Xlsx::Worksheet &into);
// Names in the book's save notes the charts whose place a copy into it held (as the suites' copy takes the objects
// in a range) but whose cells never all arrived there.
void noteUnfinishedXlsCharts(Book &book);
// The carriers of the objects copied into `book` let go of its sheet `sheet` (deleted), or of all its sheets when
// null (the workbook closed).
void forgetXlsTargets(Book &book, const Xlsx::AbstractSheet *sheet = nullptr);
// A range `area` of the model's sheet `source` copied into sheet `into` of another workbook `destination`, moved by
// the shifts: as for an xls sheet, its pictures and notes whose top-left cell lies in it go along (a note replacing
// the one its cell had), and a chart once every cell it reads has arrived in `into`.
void carryModelObjects(const Book &book, const Xlsx::Worksheet *source, const Xlsx::CellRange &area, int rowShift,
                       int columnShift, Book &destination, Xlsx::Worksheet &into);
// Runs `save` (an xlsx save) with the pictures and notes of the book's xls sheets in the model, and the chart sheets
// of the xls file a book still read from xls has; they stay there once saved (the workbook now is that file) and
// go again when the save fails.
bool saveXlsObjectsAsXlsx(Book &book, const std::function<bool()> &save);

// Builds into the book the chart sheets of the xls files whose sheets were copied into it (Book::xlsCopiedIn) that
// read those copies, named as the copies beside them; gives the names of those built, and in `missed` the lines
// naming those that belong here but could not be built. Without `keep` (a file that holds no chart sheets) every
// one is named and none stays.
QStringList addCopiedXlsChartSheets(Book &book, QStringList &missed, bool keep = true);

} // namespace Office
