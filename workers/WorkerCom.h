#pragma once
// The base of the call-mode workers, which drive an office suite (Excel or WPS Spreadsheets, Word or WPS Writer)
// through automation objects. A worker starts the suite on its own thread at the beginning of its task
// (startExcel or startWord), works through workBooks or documents and the helpers below, and releases the suite
// with quitExcel or quitWord before the task ends; the destructor releases whatever is still open.
//
// Every property write goes through setComProperty and every value read through getValue: they take the
// Microsoft or the WPS call form by isWps. Objects a helper obtains with querySubObject are Qt children of the
// object they came from; the helpers delete the short-lived ones as they go.
#include "workers/RowTeam.h"
#include "workers/Worker.h"

#include <QAxObject>
#include <xlsxcellrange.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

struct RowTeamRange;

class WorkerCom : public Worker
{
    Q_OBJECT

public:
    explicit WorkerCom(QObject *parent = nullptr);
    ~WorkerCom() override;

    // Connection. startExcel/startWord report their failures through workerOnError and return false.
    bool startExcel();
    void quitExcel();
    bool startWord();
    void quitWord();
    // Hides the application, switches its alerts off and sets isWps from its install path.
    void detectOffice(QAxObject *application);
    // Writes one property: Qt property (Microsoft) or a "Set<Name>(Variant)" call (WPS, always true).
    bool setComProperty(QAxObject *object, const char *name, const QVariant &value);
    // The "Value" of a cell or range: Qt property (Microsoft) or a dynamicCall (WPS).
    QVariant getValue(QAxObject *range);
    // Warns when the workbook opened is a csv file whose text was not clean in the configured codec and was read
    // in another one, as the normal-mode document says it.
    void warnCsvReadInOtherCodec(QAxObject *workBook, const QString &fileName);

    // Sheets, ranges and values.
    int activeSheetIndex(QAxObject *workBook);
    int visibleSheetCount(QAxObject *sheets);
    int hiddenSheetCount(QAxObject *sheets);
    void appendSheet(QAxObject *sheets);
    // Deletes the sheets after the first until one is left; a suite that refuses a delete keeps the rest.
    void keepFirstSheetOnly(QAxObject *sheets);
    QStringList getSheetNames(QAxObject *sheets);
    // The last used row and column (absolute); with checkLast, blank trailing rows and columns are cut off.
    void getUsedRange(QAxObject *workSheet, int &rowCount, int &colCount, bool checkLast);
    // The used range bounded by the last row and column holding a value or a formula: formatted blanks beyond
    // them (one at XFD1048576 is enough) hold nothing to read, fill or write. 0 and 0 for a sheet without data.
    void getDataRange(QAxObject *workSheet, int &rowCount, int &colCount);
    void trimBlankTail(QAxObject *workSheet, int &rowCount, int &colCount, int step, int direction);
    // The range object of a block; whole columns and whole rows are addressed as such. The caller deletes it.
    QAxObject *getRange(QAxObject *workSheet, const Xlsx::CellRange &range);
    QString getText(QAxObject *range);
    bool setValue(QAxObject *range, const QVariant &value);
    bool setFormula(QAxObject *range, const QString &formula, bool keepFormula);
    // The value a cell shows: the top-left value of its merged area, if any.
    QVariant readBeforeSpan(QAxObject *cell);

    // Formats and sizes.
    bool setBorders(QAxObject *range);
    bool setBorder(QAxObject *borders, int index);
    bool setFont(QAxObject *range, const QFont &font, const QColor &color);
    bool setFontName(QAxObject *range, const QString &name);
    bool setFontBold(QAxObject *range, bool bold);
    bool setFontItalic(QAxObject *range, bool italic);
    bool setFontSize(QAxObject *range, double size);
    bool setFontColor(QAxObject *range, const QColor &color);
    bool setInteriorColor(QAxObject *range, const QColor &color);
    double getRowHeight(QAxObject *workSheet, int row);
    double getColumnWidth(QAxObject *workSheet, int col);
    bool setRowHeight(QAxObject *workSheet, int row, double height);
    bool setColumnWidth(QAxObject *workSheet, int col, double width);
    void setRowHeights(QAxObject *workSheet, int firstRow, const QVector<double> &heights);
    void setColumnWidths(QAxObject *workSheet, int firstCol, const QVector<double> &widths);
    QVector<double> getRowHeights(QAxObject *workSheet, int firstRow, int lastRow);
    QVector<double> getColumnWidths(QAxObject *workSheet, int firstCol, int lastCol);

    // Merges, copies and head lists.
    bool mergeCells(QAxObject *workSheet, int firstRow, int firstCol, int lastRow, int lastCol);
    bool mergeCells(QAxObject *workSheet, const Xlsx::CellRange &range);
    // The merged areas met in the range (the empty range: the used range), row by row.
    QList<Xlsx::CellRange> getMergedRanges(QAxObject *workSheet, const Xlsx::CellRange &range);
    bool copyRange(QAxObject *source, QAxObject *destination, bool copyFormula);
    // Deletes both range objects when the copy succeeded.
    bool copyRangeWithSize(QAxObject *source, QAxObject *destination, bool copyFormula, bool copyColumnWidth,
                           bool copyRowHeight);
    bool copyRowTeam(QAxObject *sourceSheet, QAxObject *destinationSheet, const Xlsx::CellRange &sourceRange,
                     const Xlsx::CellRange &destinationRange, bool copyFormula, bool copyColumnWidth,
                     bool copyRowHeight, int group, const QString &label, const QString &unit);
    QList<QStringList> getHorHeadList(QAxObject *workSheet, int firstRow, int lastRow, const QVector<int> &cols);
    QList<QStringList> getHorHeadList(QAxObject *workSheet, int firstRow, int lastRow, int firstCol, int lastCol);
    QList<QStringList> getVerHeadList(QAxObject *workSheet, int titleCols, int firstRow, int lastRow, int firstCol,
                                      int lastCol);

    // Saves a workbook as an xlsx workbook ("SaveAs" with the file format 51, or the one given) under `path`. Done only when a file
    // was written there and the call reported no failure; otherwise the result is false and workerOnError says
    // why: saveFailure() with the suite's reason when it gave one, else "保存失败，请检查导出位置是否有同名文件且被占用："
    // with the path. The notes of what the save left out name the workbook as `shownAs` (the user's file name, for
    // a working copy) when given, else as the file written. A file already at `path` stays byte for byte until the new one is written whole beside it, which
    // then takes its place, the old one going to the recycle bin (one that will not go fails the save with
    // "导出失败：导出位置存在同名文件且无法删除：" and the path). With `notes`, the notes of a save that went through
    // are added there for the caller to word instead of being logged.
    bool saveAsXlsx(QAxObject *workBook, const QString &path, int fileFormat = 51, const QString &shownAs = QString(),
                    QStringList *notes = nullptr);
    // Saves a workbook into its own file ("Save()"), `path`. Done only when the call reported no failure (the
    // Microsoft form answers true; the WPS form may answer nothing, but an answer of false fails) and the file
    // there was rewritten. Reports nothing itself: the caller words the failure, with `reason` (when given)
    // receiving why the suite refused, when it said. Every call-mode "Save()" goes through here. The notes of what
    // the save left out name a working copy as `shownAs` (the user's file name) when given.
    bool saveInPlace(QAxObject *workBook, const QString &path, QString *reason = nullptr,
                     const QString &shownAs = QString());
    // The failure text of a save: "保存失败：", the path, and the suite's reason on a line of its own when it gave one.
    static QString saveFailure(const QString &path, const QString &reason);
    // Copies a sheet ("Copy" before `before`); the suite's reason, when it refused and said why, goes to `reason`.
    static void copySheet(QAxObject *sheet, QAxObject *before, QString *reason);
    // A listed sheet (its name and 0-based index as listed) of an open workbook's "Sheets", found by its name: the
    // suites and the listing may number a workbook's sheets differently (chart sheets of an xls). A csv file's
    // one sheet, whose listed name the suite cleans, is found by its place. Null when it is gone.
    static QAxObject *listedSheet(QAxObject *sheets, const QString &name, int index);

    // The lines (rows or columns, by the rule's unit) of a sheet that a rule selects, read through the suite;
    // rowCount and colCount are the sheet's used size.
    QList<RowTeam> locateRowTeamsCom(QAxObject *workSheet, const RowTeamRange &range, int rowCount, int colCount);

    // Fills defaultOffice, Worker::csvCode and Worker::csvSplit from "config.ini"; creates the file from the
    // current values when it is missing. False when the folder or the file cannot be used.
    static bool readConfig();
    // Saves the three settings into "config.ini"; false when the file could not be written. The addresses of the
    // web services (group "web", keys "phone" and "bankcard") are written, empty, only while the file lacks them.
    static bool writeConfig();
    // The address of the web service `name` ("phone" or "bankcard") as "config.ini" holds it now; empty when the
    // file or the key is missing.
    static QString webAddress(const QString &name);

    QAxObject *excelApp = nullptr;
    QAxObject *workBooks = nullptr;
    QAxObject *wordApp = nullptr;
    QAxObject *documents = nullptr;
    bool comInitialized = false;

    // The preferred spreadsheet suite: "Excel" tries Microsoft Excel first, anything else WPS first.
    static SharedText defaultOffice;
    // The suite recognised last is WPS (written by the worker that started it, read by every call-mode worker).
    static std::atomic<bool> isWps;

protected:
    // The check every checked save shares: `call` on the workbook, then its answer and the file on disk.
    // `reason`, when given, receives why the suite refused, when it said.
    bool checkedSaveCall(QAxObject *workBook, const QString &path, const std::function<QVariant(QAxObject *)> &call,
                         QString *reason = nullptr);
};
