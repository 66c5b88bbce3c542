#pragma once
// What a parsed workbook and worksheet hold behind the public classes.
#include "xls.h"

#include <deque>

namespace Xls {

struct WorkbookData {
    std::vector<uint8_t> stream; // the whole Workbook stream: sheets are parsed from it on demand
    std::vector<SheetInfo> sheets;
    std::vector<ExtendedFormat> xfs;
    std::vector<Font> fonts;
    std::vector<std::string> sharedStrings;
    std::vector<NumberFormat> numberFormats;
    bool date1904 = false;
    std::vector<uint32_t> palette = defaultPalette();
    int activeSheet = 0;
    bool drawings = false;
    bool macros = false;
};

struct WorksheetData {
    std::vector<std::vector<Cell>> rows; // cells of each row, sorted by column
    std::vector<RowInfo> rowInfos;
    std::vector<ColumnInfo> columnInfos;
    std::vector<MergedRange> merged;
    std::deque<std::string> texts; // texts of cells that are not shared strings; a deque keeps them in place
    int lastRow = -1;
    int lastColumn = -1;
    int defaultColumnWidth = 8;
    int standardWidth = -1;
    uint16_t defaultRowHeight = 255;
    bool objects = false;
};

// Parses the workbook globals at the start of `book.stream`.
OpenError parseGlobals(WorkbookData &book);
// Parses the sheet's records into `sheet`.
ParseResult parseWorksheet(const WorkbookData &book, const SheetInfo &info, WorksheetData &sheet);

} // namespace Xls
