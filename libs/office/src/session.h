#pragma once
// The state behind one started application: which suite it plays, its settings and its open workbooks.
// Objects handed out keep what they need alive (shared pointers) and check that it is still open before use, so a
// range kept after its workbook was closed fails instead of touching freed memory.
#include <sheetdoc_xls.h>
#include <xlsxsheetcharts.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace Xlsx {
class Document;
class AbstractSheet;
class Worksheet;
} // namespace Xlsx

namespace SheetDocObjects {
class ObjectCarrier;
}

namespace Office {

namespace Docx {
struct Package;
}

enum class Flavour { Microsoft, Wps };

struct Session;

// One open workbook.
struct Book
{
    std::weak_ptr<Session> session;
    std::unique_ptr<Xlsx::Document> document;
    QString path;      // empty until a new workbook is saved
    QString name;      // "Book1" for a new one, else the file name
    bool closed = false;
    // Opened read-only: never written to its own file ("Save" fails, and so does "SaveAs" onto it).
    bool readOnly = false;
    // A formula's value is the result the file stored (when it has one) unless a cell it reads changed since the
    // file was read (the workbook's change log tells): the file does not ask for its formulas to be computed on
    // opening.
    bool keepsStoredResults() const;
    // A save left results it could not bring up to date: every later save asks for computing on opening.
    bool staleResults = false;
    // The format Save writes: the one the file was opened from or last saved as.
    enum class Kind { Xlsx, Xls, Csv };
    Kind kind = Kind::Xlsx;
    // A workbook read from csv is written back with the codec, the byte-order mark and the separator it was read
    // with.
    QByteArray csvCodec;
    // The codec configured when it was read, and whether its text was not clean in it (csvCodec is another one).
    QString csvConfiguredCodec;
    bool csvFellBack = false;
    bool csvByteOrderMark = false;
    QString csvSeparator;
    // What the xls file held beyond the model's cells, by sheet: the positions (SheetDocXls::cellKey) of its
    // formula cells, whose cached results the model holds, and of its error cells, which the model holds as texts.
    // A position leaves once a tool writes the cell. Drawings, notes or macros of the file are only remembered.
    QHash<const Xlsx::AbstractSheet *, QSet<qint64>> xlsFormulas;
    QHash<const Xlsx::AbstractSheet *, QSet<qint64>> xlsErrors;
    // The xls file's defined names, local ones with their sheet (null for the workbook's), written back with it.
    QVector<QPair<const Xlsx::AbstractSheet *, SheetDocXls::Extras::Name>> xlsNames;
    bool xlsObjects = false;
    // The xls file's codes of the built-in currency and accounting formats, written back under their ids.
    QMap<int, QString> xlsFormatCodes;
    // The xls file itself, written back from its own records: its bytes, the file's sheet each sheet was read
    // from, and the lines inserted and deleted in each sheet since.
    QByteArray xlsFile;
    QHash<const Xlsx::AbstractSheet *, int> xlsSheets;
    QHash<int, Xlsx::Format> xlsXfFormats; // the format each of the file's XFs was read as
    QHash<const Xlsx::AbstractSheet *, QVector<SheetDocXls::Source::Shift>> xlsShifts;
    // Sheets copied in the workbook from one of the file's sheets (xlsSheets names it): they carry its records
    // too, its drawings and notes under ids of their own; the copies of its chart sheets (xlsChartSheets names
    // them) are their records once more. The sheets holding notes, pictures, shapes or charts.
    QSet<const Xlsx::AbstractSheet *> xlsCopies;
    QSet<const Xlsx::AbstractSheet *> xlsObjectSheets;
    // The file's chart sheets, read into the model with it: each one's number among the file's chart sheets, and
    // those of other kinds the model could not read (by their numbers), which an xls save keeps where they stood,
    // an xlsx save and a copy of the sheet they follow into another workbook name.
    QHash<const Xlsx::AbstractSheet *, int> xlsChartSheets;
    QMap<int, SheetDocXls::ReadChartSheets::Unbuilt> xlsUnreadChartSheets;
    // Those objects as decoded for copies into other workbooks, by the file's sheet, once asked for.
    mutable QHash<int, std::shared_ptr<SheetDocObjects::ObjectCarrier>> xlsCarriers;
    // The pictures, notes and charts of the model's own sheets, as taken for copies into other workbooks, with
    // how many the sheet held then; taken again once that changes or the sheet's lines move, let go with the sheet.
    mutable QHash<const Xlsx::AbstractSheet *, QPair<qint64, std::shared_ptr<SheetDocObjects::ObjectCarrier>>>
        modelCarriers;
    // Ranges of xls sheets copied into this workbook's sheets: the carriers of their objects (with the workbook and
    // sheet they came from, for the log), which know each sheet copied into by a number of its own. A chart comes
    // along once every cell it reads has arrived, over any number of copies; the numbers are let go with the sheet
    // or the workbook, and never stand for another sheet.
    struct XlsInbound
    {
        std::shared_ptr<SheetDocObjects::ObjectCarrier> carrier;
        std::shared_ptr<SheetDocObjects::ObjectCarrier> modelCarrier; // a sheet of the model's instead
        QString book;
        QString sheet;
    };
    QVector<XlsInbound> xlsInbound;
    QHash<const Xlsx::AbstractSheet *, quint64> xlsTargets;
    // The objects of the file's sheet a sheet holds that were deleted since (Shape.Delete, ClearNotes), by their
    // OBJ records' ids: left out of the save back, of copies and of a save as xlsx.
    QHash<const Xlsx::AbstractSheet *, QSet<int>> xlsDropped;
    // The file's objects by its sheet, listed once asked for, and the carriers of the objects of sheets some of
    // whose objects were deleted, with the deleted ones they leave out.
    mutable QHash<int, std::shared_ptr<const SheetDocXls::ObjectList>> xlsObjectLists;
    mutable QHash<const Xlsx::AbstractSheet *, QPair<QSet<int>, std::shared_ptr<SheetDocObjects::ObjectCarrier>>>
        xlsDroppedCarriers;
    // Why the last save failed, when it says; what its saves (and copies into it) wrote otherwise or left out,
    // until a tool takes them for its log.
    QString saveError;
    QStringList saveNotes;
    // Sheets copied into this workbook from others: their charts read the copies of the sheets they read; those
    // whose sheet never came are left out on saving, with a note.
    Xlsx::CopiedSheetCharts copiedCharts;
    // The password the package was opened with, held in memory only, so that saving it again keeps it encrypted
    // (SaveAs sets another or none).
    QString openPassword;
    // Opened without its modify password: it may be saved elsewhere but never over its own file, so that the
    // password is not dropped without being given.
    bool reserved = false;

    ~Book();
    // The sheet is still one of this open workbook's sheets.
    bool holds(const Xlsx::AbstractSheet *sheet) const;
    // Writes the workbook in the format `kind` (a csv file holds the active sheet); false (and nothing replaced)
    // when it cannot, with `saveError` saying why when it can tell (the system's reason for a file it could not
    // create or replace). A workbook read from xls is written back in
    // xls from the file's own records, keeping what the model does not hold (formulas it keeps only as results
    // go back with their records); pictures, comments or charts of an xlsx workbook refuse an xls save.
    // `withoutMacros`: an xlsx save leaves the VBA project out ("SaveAs" as 51 of a macro workbook).
    bool saveTo(const QString &path, Kind kind, bool withoutMacros = false);
    // The lines naming the chart sheets a workbook read from csv holds (copied into it) that a text file `target`
    // (csv, txt: one sheet's cells) leaves out, logged as they are named.
    QStringList chartSheetsLeftOutOfText(const QString &target);
    // Brings the results of the formulas whose inputs changed up to date before an xlsx save, every other stored
    // result kept as it is, and makes the file ask for computing on opening where one could not be; true when
    // every result the file will hold is current.
    bool refreshFormulaResults();
    // Logs the circular references the evaluator met in the workbook (each gave its stored result, else 0).
    void logCircularReferences() const;
    // Whether the xls file's cell at (row, column) (1-based) is still a formula (XlsFormula) or an error
    // (XlsError); a cell copied elsewhere takes its marks along.
    enum XlsMark { XlsFormula = 1, XlsError = 2 };
    int xlsMarks(const Xlsx::AbstractSheet *sheet, int row, int column) const;
    void setXlsMarks(const Xlsx::AbstractSheet *sheet, int row, int column, int marks);
    // A tool writes the cell: what the xls file had there is gone.
    void cellWritten(const Xlsx::AbstractSheet *sheet, int row, int column)
    {
        if (!xlsFormulas.isEmpty() || !xlsErrors.isEmpty())
            setXlsMarks(sheet, row, column, 0);
    }

    // Whether a sheet may hold formulas: values of a sheet without any are read straight from the store. Found
    // once per sheet; the engine reports the formulas it writes.
    bool mayHoldFormulas(const Xlsx::Worksheet *sheet);
    void formulasWritten(const Xlsx::Worksheet *sheet)
    {
        formulaSheets.insert(sheet, true);
        copiedFormulaSheets.remove(sheet);
    }
    // Whether nothing changed since the file was read, so that every result it holds stands.
    bool unchangedSinceRead() const;
    // Whether a copy that lands here may keep the results its formulas had where they came from: no formula of
    // this workbook but those earlier copies brought could read what it writes.
    bool takesSettledCopies();
    // The sheet's formulas all came with such copies.
    void settledCopyWritten(const Xlsx::Worksheet *sheet) { copiedFormulaSheets.insert(sheet); }

private:
    bool writeTo(const QString &path, Kind kind, bool withoutMacros);
    QHash<const Xlsx::Worksheet *, bool> formulaSheets;
    QSet<const Xlsx::Worksheet *> copiedFormulaSheets;
};
using BookPtr = std::shared_ptr<Book>;

struct Session
{
    Flavour flavour = Flavour::Microsoft;
    bool spreadsheets = true;   // has a workbook collection
    bool documents = false;     // has a document collection
    bool quit = false;
    bool visible = true;
    bool displayAlerts = true;
    bool screenUpdating = true;
    int newBookCount = 0;
    QList<BookPtr> books;
    // The word processor's open documents.
    QList<std::shared_ptr<Docx::Package>> documentsOpen;

    // Closes every workbook and document without saving.
    void closeAll();
};
using SessionPtr = std::shared_ptr<Session>;

// A sheet of an open workbook; null when the workbook is closed or the sheet gone.
inline bool sheetAlive(const BookPtr &book, const Xlsx::AbstractSheet *sheet)
{
    return book && !book->closed && book->holds(sheet);
}

} // namespace Office

namespace Office {
// Whether objects of this workbook take the WPS call form "Set<Name>(Variant)".
inline bool takesWpsForm(const BookPtr &book)
{
    const SessionPtr session = book ? book->session.lock() : nullptr;
    return session && session->flavour == Flavour::Wps;
}
} // namespace Office
