// Temporary bodies so the public interface links while the model is being written.
#include "xlsxdocument.h"
#include "xlsxnumberformat_p.h"

namespace Xlsx {

// Empty bodies make the data classes complete types for the members defined below. The methods
// here hold no model: lookups give null or an empty value, operations that report success give
// false, and the void setters drop their argument. What is stored are the pointers handed to the
// sheet and workbook constructors. Calls are independent of each other, so no order is needed and
// nothing one call does shows in a later one.
class SheetData {};
class WorkbookData {};
class WorksheetData {};
class DocumentPrivate {};

// The stored value is returned as it is, with no conversion. `isDateTime` answers false and
// `dateTime` a null QDateTime, so the two agree for a caller who asks the first before using the
// second.
QVariant Cell::readValue() const { return m_value; }
bool Cell::isDateTime() const { return false; }
QDateTime Cell::dateTime() const { return QDateTime(); }

// Both pointers are kept as passed, without a test for null; `workbook()` hands the same one back.
AbstractSheet::AbstractSheet(Workbook *workbook, SheetData *data) : m_data(data), m_workbook(workbook) {}
AbstractSheet::~AbstractSheet() = default;
QString AbstractSheet::sheetName() const { return QString(); }
AbstractSheet::SheetType AbstractSheet::sheetType() const { return ST_WorkSheet; }
Workbook *AbstractSheet::workbook() const { return m_workbook; }
// The state, `isVisible` and `isHidden` tell one story, a visible sheet. As the setters below
// change nothing, the three cannot come to disagree.
AbstractSheet::SheetState AbstractSheet::sheetState() const { return SS_Visible; }
void AbstractSheet::setSheetState(SheetState) {}
bool AbstractSheet::isVisible() const { return true; }
bool AbstractSheet::isHidden() const { return false; }
void AbstractSheet::setVisible(bool) {}
void AbstractSheet::setHidden(bool) {}

Worksheet::Worksheet(Workbook *workbook, SheetData *data) : AbstractSheet(workbook, data) {}
Worksheet::~Worksheet() = default;
// False tells the caller that nothing was stored; a later `read` of the same cell gives an invalid
// QVariant.
bool Worksheet::write(int, int, const QVariant &, const Format &) { return false; }
bool Worksheet::write(const CellReference &, const QVariant &, const Format &) { return false; }
bool Worksheet::writeBlank(int, int, const Format &) { return false; }
bool Worksheet::writeFormula(int, int, const CellFormula &, const Format &, double) { return false; }
bool Worksheet::writeFormula(const CellReference &, const CellFormula &, const Format &, double) { return false; }
QVariant Worksheet::read(int, int) const { return QVariant(); }
QVariant Worksheet::read(const CellReference &) const { return QVariant(); }
// Callers must test the pointer before use, since null is the answer for any row and column.
Cell *Worksheet::cellAt(int, int) const { return nullptr; }
Cell *Worksheet::cellAt(const CellReference &) const { return nullptr; }
Format Worksheet::cellFormat(int, int) const { return Format(); }
bool Worksheet::hasCell(int, int) const { return false; }
// An empty range goes with 0 as last row and last column, so a loop counting from 1 up to either
// runs no step.
CellRange Worksheet::dimension() const { return CellRange(); }
int Worksheet::lastValidRow() const { return 0; }
int Worksheet::lastValidCol() const { return 0; }
QList<CellRange> Worksheet::mergedCells() const { return {}; }
bool Worksheet::mergeCells(const CellRange &, const Format &) { return false; }
bool Worksheet::unmergeCells(const CellRange &) { return false; }
double Worksheet::rowHeight(int) const { return 0; }
bool Worksheet::setRowHeight(int, double) { return false; }
bool Worksheet::setRowHeight(int, int, double) { return false; }
bool Worksheet::isRowHidden(int) const { return false; }
bool Worksheet::setRowHidden(int, bool) { return false; }
bool Worksheet::setRowHidden(int, int, bool) { return false; }
double Worksheet::columnWidth(int) const { return 0; }
bool Worksheet::setColumnWidth(int, double) { return false; }
bool Worksheet::setColumnWidth(int, int, double) { return false; }
bool Worksheet::isColumnHidden(int) const { return false; }
bool Worksheet::setColumnHidden(int, bool) { return false; }
bool Worksheet::setColumnHidden(int, int, bool) { return false; }
int Worksheet::imageCount() const { return 0; }
// The output arguments are left as the caller set them, so they mean something only after a true
// result. With `imageCount` at 0, a loop over the images never gets here.
bool Worksheet::image(int, QImage &, CellRange &) const { return false; }
bool Worksheet::getImage(int, QImage &, int &, int &, int &, int &) const { return false; }
QByteArray Worksheet::imageData(int) const { return {}; }
bool Worksheet::insertImage(const CellRange &, const QByteArray &) { return false; }
bool Worksheet::insertImage(const CellRange &, const QImage &) { return false; }
bool Worksheet::insertImage(int, int, int, int, const QImage &) { return false; }

Workbook::Workbook(WorkbookData *data) : d(data) {}
Workbook::~Workbook() = default;
// The answers fit a workbook without sheets: count 0, no names, null for any index or name, and -1
// rather than 0 as the active index, as 0 would name a first sheet.
int Workbook::sheetCount() const { return 0; }
QStringList Workbook::sheetNames() const { return {}; }
AbstractSheet *Workbook::sheet(int) const { return nullptr; }
AbstractSheet *Workbook::sheet(const QString &) const { return nullptr; }
AbstractSheet *Workbook::activeSheet() const { return nullptr; }
int Workbook::activeSheetIndex() const { return -1; }
bool Workbook::setActiveSheet(int) { return false; }
bool Workbook::isDate1904() const { return false; }
void Workbook::setDate1904(bool) {}
// False for any name, so a caller who checks a name first goes no further.
bool Workbook::isValidNewSheetName(const QString &) const { return false; }

// The parent goes to QObject, which deletes the document together with its parent.
Document::Document(QObject *parent) : QObject(parent) {}
Document::Document(const QString &, QObject *parent) : QObject(parent) {}
Document::~Document() = default;
QString Document::path() const { return QString(); }
// Failure shows in this false alone: `loadError` is empty as well, so an empty text must not be
// read as success.
bool Document::isLoadPackage() const { return false; }
QString Document::loadError() const { return QString(); }
bool Document::save() { return false; }
bool Document::saveAs(const QString &) { return false; }
QStringList Document::sheetNames() const { return {}; }
// The workbook and the sheet getters below give null together, so a chain such as document,
// workbook, sheet has to be tested at its first step.
Workbook *Document::workbook() const { return nullptr; }
AbstractSheet *Document::sheet(const QString &) const { return nullptr; }
AbstractSheet *Document::currentSheet() const { return nullptr; }
Worksheet *Document::currentWorksheet() const { return nullptr; }
bool Document::addSheet(const QString &, AbstractSheet::SheetType) { return false; }
bool Document::insertSheet(int, const QString &, AbstractSheet::SheetType) { return false; }
bool Document::selectSheet(const QString &) { return false; }
bool Document::selectSheet(int) { return false; }
bool Document::renameSheet(const QString &, const QString &) { return false; }
bool Document::deleteSheet(const QString &) { return false; }
bool Document::moveSheet(const QString &, int) { return false; }
// The cell, row, column and image calls answer here by themselves and do not pass through a
// worksheet; their answers match those of the Worksheet methods of the same name.
bool Document::write(int, int, const QVariant &, const Format &) { return false; }
bool Document::write(const CellReference &, const QVariant &, const Format &) { return false; }
QVariant Document::read(int, int) const { return QVariant(); }
QVariant Document::read(const CellReference &) const { return QVariant(); }
Cell *Document::cellAt(int, int) const { return nullptr; }
Cell *Document::cellAt(const CellReference &) const { return nullptr; }
bool Document::writeFormula(int, int, const CellFormula &, const Format &, double) { return false; }
CellRange Document::dimension() const { return CellRange(); }
int Document::lastValidRow() const { return 0; }
int Document::lastValidCol() const { return 0; }
bool Document::mergeCells(const CellRange &, const Format &) { return false; }
bool Document::unmergeCells(const CellRange &) { return false; }
QList<CellRange> Document::mergedCells() const { return {}; }
double Document::rowHeight(int) const { return 0; }
bool Document::setRowHeight(int, double) { return false; }
bool Document::setRowHeight(int, int, double) { return false; }
double Document::columnWidth(int) const { return 0; }
bool Document::setColumnWidth(int, double) { return false; }
bool Document::setColumnWidth(int, int, double) { return false; }
bool Document::setRowHidden(int, bool) { return false; }
bool Document::setRowHidden(int, int, bool) { return false; }
bool Document::setColumnHidden(int, bool) { return false; }
bool Document::setColumnHidden(int, int, bool) { return false; }
bool Document::isRowHidden(int) const { return false; }
bool Document::isColumnHidden(int) const { return false; }
int Document::imageCount() const { return 0; }
bool Document::getImage(int, QImage &, int &, int &, int &, int &) const { return false; }
bool Document::insertImage(int, int, int, int, const QImage &) { return false; }

} // namespace Xlsx
