#pragma once
// The pictures and notes of a workbook read from xls, taken into the model where a sheet leaves the xls format.
#include <QPair>
#include <QStringList>
#include <QVector>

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
// Puts the pictures and notes of the xls sheet `source` was read from into `into`; logs what it skipped, and adds
// it to `notes` when given (the notes of the workbook saved next, Book::saveNotes).
void carryXlsObjects(const Book &book, const Xlsx::AbstractSheet *source, Xlsx::Worksheet &into,
                     QStringList *notes = nullptr);
// The same for the objects whose top-left cell lies in `area` of `source`, moved by the shifts: a range copied
// into another workbook takes the pictures and notes it holds.
void carryXlsObjects(const Book &book, const Xlsx::AbstractSheet *source, const Xlsx::CellRange &area, int rowShift,
                     int columnShift, Xlsx::Worksheet &into, QStringList *notes = nullptr);
// Puts the pictures and notes of the model's sheet `source` whose first cell lies in `block` into `into` once for
// each (rows, columns) of `shifts`, as a copy of the block's cells moves them; a note replaces the one its cell had.
void carryModelObjects(const Xlsx::Worksheet *source, const Xlsx::CellRange &block, Xlsx::Worksheet &into,
                       const QVector<QPair<int, int>> &shifts);
// Runs `save` (an xlsx save) with the pictures and notes of the book's xls sheets in the model; they stay there
// once saved (the workbook now is that file) and go again when the save fails.
bool saveXlsObjectsAsXlsx(Book &book, const std::function<bool()> &save);

} // namespace Office
