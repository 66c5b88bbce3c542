#include "xls.h"

namespace Xls {

struct WorkbookData {
    std::vector<SheetInfo> sheets;
    std::vector<ExtendedFormat> xfs;
    std::vector<Font> fonts;
    std::vector<std::string> sharedStrings;
    bool date1904 = false;
};

struct WorksheetData {
    std::vector<std::vector<Cell>> rows;
    std::vector<RowInfo> rowInfos;
    std::vector<ColumnInfo> columnInfos;
    std::vector<MergedRange> merged;
};

const std::string &Cell::emptyText()
{
    static const std::string empty;
    return empty;
}

std::unique_ptr<Workbook> Workbook::open(const std::string &, OpenError *error)
{
    if (error)
        *error = OpenError::FileNotReadable;
    return nullptr;
}

std::unique_ptr<Workbook> Workbook::openFromMemory(const void *, size_t, OpenError *error)
{
    if (error)
        *error = OpenError::NotCompoundFile;
    return nullptr;
}

Workbook::Workbook(std::shared_ptr<const WorkbookData> data) : m_data(std::move(data)) {}
Workbook::~Workbook() = default;
int Workbook::sheetCount() const { return int(m_data->sheets.size()); }
std::string Workbook::sheetName(int) const { return {}; }
std::vector<std::string> Workbook::sheetNames() const { return {}; }
const std::vector<SheetInfo> &Workbook::sheets() const { return m_data->sheets; }
std::unique_ptr<Worksheet> Workbook::worksheet(int) const { return nullptr; }
const std::vector<ExtendedFormat> &Workbook::xfs() const { return m_data->xfs; }
const ExtendedFormat *Workbook::xf(int) const { return nullptr; }
const std::vector<Font> &Workbook::fonts() const { return m_data->fonts; }
const Font *Workbook::font(int) const { return nullptr; }
const std::vector<std::string> &Workbook::sharedStrings() const { return m_data->sharedStrings; }
bool Workbook::isDate1904() const { return m_data->date1904; }

Worksheet::Worksheet(std::shared_ptr<const WorkbookData> book, int index)
    : m_book(std::move(book)), m_data(new WorksheetData), m_index(index)
{
}
Worksheet::~Worksheet() = default;
ParseResult Worksheet::parse() { return ParseResult::OpenError; }
int Worksheet::index() const { return m_index; }
const std::string &Worksheet::name() const { return m_book->sheets.at(m_index).name; }
int Worksheet::lastRow() const { return -1; }
int Worksheet::lastColumn() const { return -1; }
const Cell *Worksheet::cell(int, int) const { return nullptr; }
const std::vector<Cell> &Worksheet::cellsInRow(int) const
{
    static const std::vector<Cell> none;
    return none;
}
const RowInfo &Worksheet::rowInfo(int) const
{
    static const RowInfo none;
    return none;
}
uint16_t Worksheet::defaultRowHeight() const { return 255; }
const std::vector<ColumnInfo> &Worksheet::columnInfos() const { return m_data->columnInfos; }
int Worksheet::columnWidth(int) const { return 8 * 256; }
int Worksheet::defaultColumnWidth() const { return 8; }
const std::vector<MergedRange> &Worksheet::mergedRanges() const { return m_data->merged; }

} // namespace Xls
