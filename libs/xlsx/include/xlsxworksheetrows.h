#pragma once
#include "xlsx_global.h"
#include "xlsxformat.h"
#include "xlsxworksheet.h"
#include <QString>
#include <QVariant>

#include <memory>

namespace Xlsx {

// Writes a table's rows below everything a sheet holds straight into the form the sheet is saved in, compressed
// as they come, without keeping a cell per value: the way to write a large table. Rows go downwards and the cells
// of a row to the right. Values and formats are stored as Worksheet::write() and writeError() store them, but for
// texts, which go in the cell itself (inline strings) so that nothing grows with the distinct texts: dates as
// serials with a date format, a new cell taking its column's format when given none; a row can be hidden. The rows
// written are not seen by reading the sheet (read(), cellAt(), dimension()...), the sheet refuses cell writes into
// them and keeps nothing else set on them; they are saved with it. The sheet must outlive the writer.
class XLSX_EXPORT RowWriter
{
public:
    explicit RowWriter(Worksheet *sheet);
    ~RowWriter(); // finishes
    // Starts `row`: false when it is not below every row the sheet holds and every row written before, when
    // another writer is open on the sheet, or when rows written before lie above rows written cell by cell since.
    bool beginRow(int row);
    // A cell of the row begun, right of those written before in it; false (nothing written) when it is not, or
    // for a date the workbook's date system cannot hold.
    bool write(int column, const QVariant &value, const Format &format = Format());
    // An error value ("#N/A"...; see Worksheet::writeError); false, writing nothing, for any other text.
    bool writeError(int column, const QString &error, const Format &format = Format());
    void endRow(bool hidden = false);
    // Ends the last row and the writing; false when something written cannot be saved (the sheet's save then
    // fails).
    bool finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Xlsx
