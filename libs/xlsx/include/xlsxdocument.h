#pragma once
#include "xlsx_global.h"
#include "xlsxabstractsheet.h"
#include "xlsxcell.h"
#include "xlsxcellformula.h"
#include "xlsxcellrange.h"
#include "xlsxcellreference.h"
#include "xlsxformat.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace Xlsx {

class DocumentPrivate;

// A SpreadsheetML workbook (xlsx, xlsm) loaded whole into memory, changed and saved. Everything the library does not
// model (charts, comments, tables, validations, conditional formats, hyperlinks, page setup, macros...) is kept
// and written back in its place.
//
// Opening never throws: a missing file gives a new empty document; a file that cannot be read (not a package,
// damaged, encrypted, too large when inflated) gives a document without sheets, with loadError() saying why.
// The cell functions act on the current sheet, which is always the workbook's active sheet.
class XLSX_EXPORT Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(QObject *parent = nullptr);
    explicit Document(const QString &path, QObject *parent = nullptr);
    // A package held in memory (a template opened many times without reading its file again), saved to `path`.
    // Loading fails as loadFromData does.
    Document(const QString &path, const QByteArray &package, QObject *parent = nullptr);
    // A copy of `source` as it stands (a template loaded once and filled many times), saved to `path`. The copy
    // and the source change apart from each other from then on; the copy's current sheet is the source's.
    Document(const QString &path, const Document &source, QObject *parent = nullptr);
    ~Document() override;

    QString path() const;
    bool isLoadPackage() const; // the file existed and was read
    QString loadError() const;

    // Saves to a temporary file in the target folder and renames it over the target; a failed save leaves the
    // target as it was. A document without sheets is saved with one empty "Sheet1".
    bool save();
    bool saveAs(const QString &path);
    // A macro-free package (.xlsx): no VBA project and the plain workbook content type. The document itself
    // changes only when the save succeeds.
    bool saveAsWithoutMacros(const QString &path);
    // The same for a package held in memory (a decrypted one never touches the disk): loading replaces whatever
    // the document held and fails as opening a damaged file does; saving writes the whole package into `package`
    // and leaves the document's path alone.
    bool loadFromData(const QByteArray &package);
    bool saveToData(QByteArray *package);

    // Sheets.
    QStringList sheetNames() const;
    Workbook *workbook() const;
    AbstractSheet *sheet(const QString &name) const;
    AbstractSheet *currentSheet() const;
    Worksheet *currentWorksheet() const; // null when the current sheet is no work sheet or there is none
    // addSheet and insertSheet make the new sheet current and active. An empty name picks "SheetN".
    // Only work sheets can be created.
    bool addSheet(const QString &name = QString(), AbstractSheet::SheetType type = AbstractSheet::ST_WorkSheet);
    bool insertSheet(int index, const QString &name = QString(),
                     AbstractSheet::SheetType type = AbstractSheet::ST_WorkSheet);
    bool selectSheet(const QString &name); // also makes it active
    bool selectSheet(int index);
    bool renameSheet(const QString &oldName, const QString &newName); // same name refused
    bool deleteSheet(const QString &name); // the last sheet is refused
    // Moves a sheet to index `to`; its own place is refused, a position past the end appends.
    bool moveSheet(const QString &name, int to);

    // Cells of the current work sheet (see Worksheet).
    bool write(int row, int column, const QVariant &value, const Format &format = Format());
    bool write(const CellReference &ref, const QVariant &value, const Format &format = Format());
    QVariant read(int row, int column) const;
    QVariant read(const CellReference &ref) const;
    Cell *cellAt(int row, int column) const;
    Cell *cellAt(const CellReference &ref) const;
    bool writeFormula(int row, int column, const CellFormula &formula, const Format &format = Format(),
                      double result = 0);
    CellRange dimension() const;
    int lastValidRow() const;
    int lastValidCol() const;

    bool mergeCells(const CellRange &range, const Format &format = Format());
    bool unmergeCells(const CellRange &range);
    QList<CellRange> mergedCells() const;

    double rowHeight(int row) const;
    bool setRowHeight(int row, double height);
    bool setRowHeight(int firstRow, int lastRow, double height);
    double columnWidth(int column) const;
    bool setColumnWidth(int column, double width);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool setRowHidden(int row, bool hidden);
    bool setRowHidden(int firstRow, int lastRow, bool hidden);
    bool setColumnHidden(int column, bool hidden);
    bool setColumnHidden(int firstColumn, int lastColumn, bool hidden);
    bool isRowHidden(int row) const;
    bool isColumnHidden(int column) const;

    // Images of the current work sheet, counted from 0.
    int imageCount() const;
    bool getImage(int index, QImage &image, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn) const;
    bool insertImage(int firstRow, int firstColumn, int lastRow, int lastColumn, const QImage &image);

private:
    std::unique_ptr<DocumentPrivate> d;
};

} // namespace Xlsx
