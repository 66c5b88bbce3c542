#pragma once
// SheetDoc: one workbook file (xlsx, xls or csv) behind one interface. Create it for a path, connect
// signExcelError, open a sheet, read and write cells of the open sheet, save, delete it.
//
// xlsx workbooks are read and written through Xlsx::Document; xls workbooks are read only and are written by
// converting them to xlsx (saveAs to an .xlsx path); a csv file is one sheet named after the file.
// Rows and columns count from 1, sheet indices from 0. Cell properties travel as Qt item roles:
// 0/2 value, 6 font, 7 alignment flags, 8 fill colour, 9 text colour.
//
// Every failure is reported through signExcelError; the operation then returns false, 0 or an empty value.
// Not thread-safe: one thread at a time uses a document.
#include "sheetdoc_global.h"

#include "csvreader.h"
#include "csvvariantdata.h"
#include "xlsxdocument.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

namespace Xlsx {
class CopiedSheetCharts;
}

class QAbstractItemModel;

namespace Xls {
class Cell;
class Workbook;
class Worksheet;
} // namespace Xls

// One picture of a sheet: the number the document gave it, the picture, and the cell range it covers
// (first row, first column, last row, last column), which inserting it again takes in the same order.
struct SHEETDOC_EXPORT ImageInfo
{
    int index = 0;
    QImage image;
    std::array<int, 4> anchor{{0, 0, 0, 0}};
};

class SHEETDOC_EXPORT SheetDoc : public QObject
{
    Q_OBJECT

public:
    // The kinds of file a document holds (m_fileType).
    enum FileType { NotOpen = 0, XlsxType = 1, XlsType = 2, CsvType = 3 };

    // Finds the file's type (following symbolic links) and opens it; reports nothing by itself: a document that
    // did not open has m_fileType 0 and says why at the first sheetCount()/sheetNames()/openSheet().
    // csvCodec and csvSplit apply to csv files only.
    explicit SheetDoc(const QString &path, QObject *parent = nullptr, const QString &csvCodec = QStringLiteral("UTF-8"),
                      const QString &csvSplit = QStringLiteral(","));
    // An xlsx workbook read from a package held in memory (a template filled many times), saved to `path`; the
    // names are those of `path`. A package that does not load leaves the document not open, as a damaged file does.
    SheetDoc(const QString &path, const QByteArray &xlsxPackage, QObject *parent = nullptr);
    // A copy of an xlsx workbook already loaded (a template filled many times), saved to `path`; the names are
    // those of `path`. A template without sheets leaves the document not open.
    SheetDoc(const QString &path, const Xlsx::Document &xlsxTemplate, QObject *parent = nullptr);
    ~SheetDoc() override;

    // "xlsx", "xls", "csv" or "unknown", by m_fileType.
    QString realSuff() const;

    // Sheets.
    int sheetCount();
    QStringList sheetNames();
    QString sheetName(int index);
    QString activeSheetName() const;
    bool sheetVisible(int index) const;
    // A chart sheet: a sheet without cells, numbered among the others in tab order (an xls file's too).
    bool isChartSheet(int index) const;
    // The number of the first work sheet, passing chart sheets (and other sheets without cells) before it, as the
    // suites' Worksheets(1) finds it; -1 when the workbook has none. A csv file's one sheet is its first.
    int firstWorksheet() const;
    // Opens that sheet; false when there is none or it cannot be opened.
    bool openFirstWorksheet();
    int visibleSheetCount();
    int hideSheetCount();
    Xlsx::Worksheet *currentWorksheet() const;
    // Makes a sheet the open one and finds its size (m_rows, m_cols): up to the last row and column holding a value
    // or a formula. Formats on blank cells beyond it are no data; they stay in the sheet as they are.
    bool openSheet(int index);
    bool openSheet(const QString &name);
    // The last row and column of the open sheet holding a value or a formula, as it is now; 0 when none does.
    int lastValidRow() const;
    int lastValidCol() const;
    // What the suites call the used range: the cells holding a value or a format of their own, a formatted blank
    // far from the data included; invalid for an empty sheet. An xls or csv sheet gives (1, 1, m_rows, m_cols).
    Xlsx::CellRange usedRange() const;
    // xlsx: adds and selects a sheet named copySheetName(`name`, the sheet names), and saves.
    bool addSheetNameForCopySheet(const QString &name, QString &newName);
    // The same without the save.
    bool addSheetForCopy(const QString &name, QString &newName);
    // The name of a sheet copied in as `wanted` beside sheets named `existing`: `wanted` when no sheet has it
    // (ignoring case); otherwise `wanted`-n, n the number of names beginning with `wanted` (ignoring case), raised
    // until no sheet has it. Always within a sheet name's 31 characters.
    static QString copySheetName(const QString &wanted, const QStringList &existing);
    // The same beside the sheets of `book`, a free name found without listing them.
    static QString copySheetName(const QString &wanted, const Xlsx::Workbook &book);
    // `stem` followed by `suffix`, the stem shortened (never inside a surrogate pair) so the whole fits 31
    // characters.
    static QString sheetNameWithSuffix(const QString &stem, const QString &suffix);
    // Writes a new xlsx file holding one empty sheet per name.
    static bool createXlsx(const QString &path, const QStringList &names);
    // The sheet names of the empty workbook createXlsx wrote as a new file at `path` in this process, when the
    // file is still as it was written (its size and time); empty otherwise. Asked once: the answer is forgotten.
    static QStringList writtenEmptyXlsx(const QString &path);

    // Cells of the open sheet, by role.
    QVariant read(int row, int col, int role = Qt::DisplayRole) const;
    QString readText(int row, int col) const;
    // The text the cell shows: its value through its number format (dates as formatted, "00123" of a 00000 format,
    // TRUE and FALSE), as a suite displays it.
    QString readShown(int row, int col) const;
    // The text a value shows through the number format `code` (empty or "General" for General) in a workbook of
    // the given date system, as readShown gives it: what tables built from cells (joins, keys) take as its text.
    static QString shownText(const QVariant &value, const QString &code, bool date1904 = false);
    // A value as text: dates as yyyy-MM-dd, times as hh:mm:ss, booleans as true/false, lists joined by ';'.
    static QString valueText(const QVariant &value);
    // The number format that shows a date, time or date-time value as a table shows it; empty for other values.
    static QString numberFormatFor(const QVariant &value);
    // The colour a role value carries: a QColor, a brush with a style (an empty brush is no colour), or anything
    // that converts to a colour; invalid otherwise.
    static QColor colorOf(const QVariant &value);
    // The font a role value carries; a default QFont when it carries none.
    static QFont fontOf(const QVariant &value);
    bool write(int row, int col, const QVariant &value, int role = Qt::DisplayRole);
    bool write(int row, int col, const QVariant &value, const Xlsx::Format &format);
    // The format copySheetFromModel gives the model's cell at `index` holding `value`: thin borders, its number
    // format, font, colours and alignment.
    static Xlsx::Format modelCellFormat(const QAbstractItemModel *model, const QModelIndex &index, const QVariant &value);
    // A format describing the cell, for writing it elsewhere.
    Xlsx::Format getCellFormat(int row, int col) const;
    static Xlsx::Format::HorizontalAlignment getHorAlignment(unsigned flags, const QVariant &value);
    static Xlsx::Format::VerticalAlignment getVerAlignment(unsigned flags);

    // Saving. An xls workbook is written only by saveAs to an .xlsx path, which converts it. A file already at the
    // path stays as it was until the new one is written whole (it then goes to the recycle bin).
    bool save();
    bool saveAs(const QString &path);
    bool xls_to_xlsx(const QString &path);

    // For a new xlsx workbook made at FileReplace::temporaryPath(target): save() writes it there and only then puts
    // it in the place of `target`, handing a file already there to `putAside` (the recycle bin) on the first save.
    // A refused save leaves the old file byte for byte and no other file; its cause goes to signExcelError, except
    // an old file `putAside` refused, which the caller tells as it knows it.
    void replaceOnSave(const QString &target, const std::function<bool(const QString &)> &putAside);
    // The file save() writes: the target given to replaceOnSave, else m_filePath.
    QString savedPath() const { return m_replaceTarget.isEmpty() ? m_filePath : m_replaceTarget; }

    // Merged ranges, formulas and images.
    bool mergeCells(const Xlsx::CellRange &range);
    bool mergeCells(int firstRow, int firstCol, int lastRow, int lastCol);
    bool mergeCells(const QList<Xlsx::CellRange> &ranges);
    QList<Xlsx::CellRange> mergedCells() const;
    bool unMergeCells(const QList<Xlsx::CellRange> &ranges, const bool &fill);
    bool clearMergeCells(const bool &fill);
    void clearFormula();
    QList<ImageInfo> getImageInfoList();
    bool copyImagesFromXlsx(SheetDoc *source, int sourceSheet, int targetSheet);

    // Copies between documents and table models. In a sheet row 1 holds the titles, in a model the header does.
    void copySheetToModel(QAbstractItemModel *model) const;
    bool copySheetFromModel(QAbstractItemModel *model, const bool &hasHead);
    bool copySheetfromExcel(SheetDoc *source, const QString &sheetName, const QString &newName);
    bool copySheetfromExcel(SheetDoc *source, int sheetIndex, const QString &newName);
    bool copyPartFromExcel(SheetDoc *source, Xlsx::CellRange range, int row, int col, bool withFormat);
    // The two copies above without their saves, for a caller that copies many sheets and saves once. A copy
    // writes only the source cells that hold a value or a format of their own, and only the row heights and
    // column widths the source sets itself. addSheetCopy gives the new sheet's name in `givenName`; when it fails,
    // the sheet it added is removed again.
    bool addSheetCopy(SheetDoc *source, int sheetIndex, const QString &newName, QString *givenName = nullptr);
    bool addSheetCopy(SheetDoc *source, const QString &sheetName, const QString &newName,
                      QString *givenName = nullptr);
    // The chart sheets of xls files whose sheets were copied in do not follow them (a copy that holds one sheet
    // alone); without this call they are built beside the copies when the workbook is saved.
    void leaveCopiedXlsChartSheets();
    bool writeRangeCopy(SheetDoc *source, const Xlsx::CellRange &range, int row, int col, bool withFormat);
    // A packed copy without saving: the cells where the source rows `rows` and columns `cols` (ascending) cross,
    // source row rows[k] landing in row `row` + k and source column cols[m] in column m + 1, with the rows' own
    // heights and hidden flags. With `withFormat` every cell keeps its own format (a formatted blank cell too);
    // without it only values are written, with no format but a date's.
    bool writePackedCopy(SheetDoc *source, const QVector<int> &rows, const QVector<int> &cols, int row,
                         bool withFormat);
    // The own widths and hidden flags of the source columns `cols`, column cols[m] landing in column m + 1.
    void writePackedWidths(SheetDoc *source, const QVector<int> &cols);

    // Title rows, merge-aware reads, row and column sizes.
    bool setHead(const QStringList &texts, int row = 1);
    bool setHead(int col, const QString &text, int row = 1);
    QStringList headList(int row = 1) const;
    QString headText(int col, int row = 1) const;
    int headNumb(const QString &text, int row = 1) const;
    QVariant readBeforeSpan(int row, int col) const;
    QVariant readBeforeColSpan(int row, int col) const;
    QList<QStringList> getHorHeadList(int firstRow, int lastRow, int firstCol, int lastCol) const;
    QList<QStringList> getHorHeadList(int firstRow, int lastRow, QVector<int> cols) const;
    double rowHeight(int row);
    double columnWidth(int col);
    bool setRowHeight(int row, double height);
    bool setColumnWidth(int col, double width);
    // Whether a row or column of the open sheet is hidden (xlsx and xls; a csv hides nothing).
    bool isRowHidden(int row) const;
    bool isColumnHidden(int col) const;

    // The default Excel 97-2003 palette for colour indices 8 to 63 (56 colours).
    static const QVector<QColor> xls_theme_colors;
    // The ten colours of the default Office theme, each with its five tints (10 rows of 6).
    static const QVector<QVector<QColor>> xlsx_theme_colors;

signals:
    void signExcelError(QString msg);
    // Something the user should know that stops nothing: a formula kept, or copied as an empty cell, because it has
    // no stored result and the formula evaluator cannot compute it.
    void signExcelWarning(QString msg);

public:
    QString m_baseName;         // file name without its last suffix; the one sheet name of a csv document
    QString m_fileName;         // file name with suffix
    QString m_filePath;         // the path given, or the file's canonical path when it exists
    QString m_suffix;           // lower-case suffix; "dir" for a folder, "emptyLink" for a dangling link
    int m_fileType = NotOpen;   // a FileType: 0 not open, 1 xlsx, 2 xls, 3 csv
    bool m_isNew = false;       // the file did not exist when the object was made
    Xlsx::Format m_headFormat;  // title cells
    Xlsx::Format m_bodyFormat;  // body cells
    int m_sheetIndex = -1;      // the open sheet; -1 when none
    // An xls file's tabs: each its sheet's number among the file's listed sheets (Xls::Workbook::sheets()), or a
    // chart sheet k (of m_xlsChartNames) as -(k + 1); and the open sheet's number among the listed ones.
    QVector<int> m_xlsTabs;
    QStringList m_xlsChartNames;
    QVector<bool> m_xlsChartsShown;
    int m_xlsSheetIndex = -1;
    int m_sheetCount = 0;       // sheets as last counted
    int m_rows = 0;             // last row of the open sheet holding a value or a formula
    int m_cols = 0;             // last column of the open sheet holding a value or a formula
    Xlsx::Document *m_xlsx = nullptr;    // owned (Qt child)
    Xls::Workbook *m_xlsBook = nullptr;  // owned
    Xls::Worksheet *m_xlsSheet = nullptr; // owned; set while an xls sheet is open
    Csv::VariantData m_csvData;
    QString m_csvCodec;
    QString m_csvSplit;

    // The codec a csv file was read with: the configured one, the one its byte-order mark names, or the one it fell
    // back to because the text is not clean in the configured codec. Empty before a csv file is read.
    QString csvCodecUsed() const { return QString::fromLatin1(m_csvRead.codecName); }
    bool csvFellBack() const { return m_csvRead.fellBack; }

private:
    QString m_replaceTarget;
    std::function<bool(const QString &)> m_putAside;

    void openXlsx();
    // Formats and names of a document whose workbook comes from memory rather than its file.
    void setUpInMemory(const QString &path);
    void adoptXlsx(Xlsx::Document *document); // a workbook held in memory: open when it has sheets
    bool openXls();
    void reportNotOpen();
    void resetSheetState();
    void closeXlsSheet();
    void closeXlsBook();
    bool openXlsxSheet(int index);
    bool openXlsSheet(int index);
    bool openCsvSheet();

    Xlsx::Format cellFormatCopy(int row, int col) const;
    QVariant readXlsx(int row, int col, int role) const;
    QVariant readXls(int row, int col, int role) const;
    QVariant xlsCellValue(const Xls::Cell &cell) const; // a stored cell's value, as read() gives it
    Xlsx::Format xlsCellFormat(int row, int col) const;
    Xlsx::Format xlsXfFormat(int xfIndex) const;
    QVariant xlsStoredValue(int row, int col) const;
    QList<Xlsx::CellRange> xlsMergedCells() const;
    QVariant readBeforeMerge(int row, int col, bool sameColumnOnly) const;
    bool copyOpenSheetFrom(SheetDoc *source);
    // Where the source rows (or columns) of a copy land: shifted as a block, or each to its own place (0: left
    // out) in `to`, counted from `first`.
    struct LineMap
    {
        int shift = 0;
        int first = 1;
        QVector<int> to;
        int operator()(int line) const { return to.isEmpty() ? line + shift : to.value(line - first, 0); }
    };
    enum class CopyFormat { Own, Body, None };
    bool writeCellsFrom(const SheetDoc *source, const Xlsx::CellRange &range, int row, int col, bool withFormat,
                        bool reportFailure);
    bool writeCellsMapped(const SheetDoc *source, const Xlsx::CellRange &range, const LineMap &rowMap,
                          const LineMap &colMap, CopyFormat copyFormat, bool reportFailure);
    void writeSizesFrom(const SheetDoc *source, const Xlsx::CellRange &range, int row, int col, bool withWidths);
    void writeSizesMapped(const SheetDoc *source, const Xlsx::CellRange &range, const LineMap &rowMap,
                          const LineMap &colMap, bool withHeights, bool withWidths);
    // The value a formula cell of `sheet` turns into (its stored result, else the computed one), as
    // Formula::formulaResult gives it; when there is none, a warning names the file, sheet and cell and says
    // whether the formula is `kept` in place or copied as an empty cell.
    bool formulaValue(const Xlsx::Worksheet *sheet, const QString &fileName, int row, int col, QVariant &value,
                      bool kept);
    // The same for a copy by value: a date-formatted result of a values-only copy comes as a date.
    bool computedCopyValue(const Xlsx::Worksheet *sheet, const QString &fileName, const Xlsx::Cell &cell,
                           bool withFormat, QVariant &value);

    // The number format of each XF of the open xls workbook, whether it shows a date or a time, and the whole
    // format of the cells that use it (made when first asked for: every cell of one XF has the same).
    struct XlsNumberFormat
    {
        Xlsx::Format format;
        bool isDateTime = false;
        mutable Xlsx::Format cellFormat;
        mutable bool cellFormatMade = false;
    };
    QVector<XlsNumberFormat> m_xlsNumberFormats;
    // The open xls sheet's texts that many of its cells show, by shared-string index, each made once.
    mutable QHash<quint32, QString> m_xlsRepeatedTexts;
    // How the csv file was read; a save writes it back the same way.
    Csv::ReadReport m_csvRead;

    // The sheets copied into this workbook whole: the charts of each read the copies of the sheets they read, and
    // one whose sheet never came is left out when the workbook is saved, with a warning.
    std::shared_ptr<Xlsx::CopiedSheetCharts> m_copiedCharts;
    void followCopiedSheets(const SheetDoc &source, const QString &fromSheet, const QString &given);
    void settleCopiedCharts();
    void copySheetState(const SheetDoc &source, const QString &fromSheet, Xlsx::AbstractSheet &copy) const;
    void copyXlsLocalNames(const SheetDoc &source, const QString &fromSheet, Xlsx::Worksheet &copy);
};
