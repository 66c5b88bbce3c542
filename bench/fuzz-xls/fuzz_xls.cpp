// Opens the input as an xls file and reads everything the reader offers. The first byte picks how the rest is
// taken: even, as a whole compound file; odd, as a bare workbook stream, so mutations reach the BIFF records
// without first having to keep a compound file intact. An even byte with bit 1 set takes the file as encrypted
// with the open password "abc": it is decrypted in memory and the result read.
#include "workbookdata.h"
#include "xls.h"
#include "xlsencryption.h"

#include <cstddef>
#include <cstdint>

namespace {

volatile size_t sink;

void readSheet(Xls::Worksheet &sheet, const Xls::Workbook *book)
{
    if (sheet.parse() != Xls::ParseResult::Ok)
        return;
    size_t total = 0;
    for (int r = 0; r <= sheet.lastRow(); ++r) {
        for (const Xls::Cell &cell : sheet.cellsInRow(r)) {
            total += cell.text().size() + size_t(cell.number != 0) + cell.isFormulaNumeric();
            if (book) {
                if (const Xls::ExtendedFormat *xf = book->xf(cell.xfIndex)) {
                    if (const Xls::Font *font = book->font(xf->fontIndex))
                        total += font->name.size();
                }
            }
        }
        total += sheet.rowInfo(r).height;
    }
    for (int c = 0; c <= sheet.lastColumn(); ++c)
        total += size_t(sheet.columnWidth(c));
    if (sheet.lastRow() >= 0 && sheet.lastColumn() >= 0)
        total += sheet.cell(sheet.lastRow(), sheet.lastColumn()).has_value();
    total += sheet.mergedRanges().size() + sheet.name().size();
    sink = total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> plain;
    if ((data[0] & 3) == 2) {
        if (Xls::decryptFile(data + 1, size - 1, "abc", plain) != Xls::DecryptResult::Ok)
            return 0;
    }
    if ((data[0] & 1) == 0) {
        std::unique_ptr<Xls::Workbook> book = plain.empty() ? Xls::Workbook::openFromMemory(data + 1, size - 1)
                                                            : Xls::Workbook::openFromMemory(plain.data(), plain.size());
        if (!book)
            return 0;
        for (int s = 0; s < book->sheetCount(); ++s) {
            std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(s);
            readSheet(*sheet, book.get());
        }
        return 0;
    }
    Xls::WorkbookData book;
    book.stream.gathered.assign(data + 1, data + size);
    book.stream.data = book.stream.gathered.data();
    book.stream.size = book.stream.gathered.size();
    if (Xls::parseGlobals(book) != Xls::OpenError::None)
        return 0;
    for (const Xls::SheetInfo &info : book.sheets) {
        Xls::WorksheetData sheet;
        Xls::parseWorksheet(book, info, sheet);
        size_t total = sheet.cells.size();
        for (const std::string &text : sheet.texts)
            total += text.size();
        sink = total;
    }
    return 0;
}
