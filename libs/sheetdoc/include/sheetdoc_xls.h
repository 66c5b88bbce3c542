#pragma once
// Excel 97-2003 (xls) files for the office engine: a workbook model read from one with everything it carries, and
// a workbook model written as one.
#include "sheetdoc_global.h"

#include "xlsxdocument.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <string>

class SheetDoc;

namespace Xls {
class Workbook;
class Worksheet;
struct SheetObjects;
}

namespace SheetDocObjects {
class ObjectCarrier;
}

namespace SheetDocXls {

// Puts the pictures (their images as stored, over the cells they cover) and the notes (author, text, shown or not)
// of a parsed xls sheet into `to`. Gives what it could not convert in the user's words ("图表", "文本框"...),
// each kind once, in the order met.
SHEETDOC_EXPORT QStringList copyXlsObjects(const Xls::Worksheet &from, Xlsx::Worksheet &to);
// The same for sheet `sheet` (its index as read) of the xls file held in `file`; false when the file or the sheet
// does not read.
SHEETDOC_EXPORT bool copyXlsObjects(const QByteArray &file, int sheet, Xlsx::Worksheet &to, QStringList &skipped);

// The objects of sheet `sheet` (its index as read) of the xls file held in `file`, to be listed and deleted one by
// one: those of its drawing (not notes' boxes, not groups) in the drawing's order, and its notes; each by its OBJ
// record's id. Cells are 1-based, as the sheet was read.
struct ObjectList {
    enum Kind { Picture, Chart, Other };
    struct Shape {
        int id = 0;
        Kind kind = Other;
        Xlsx::CellRange anchor; // invalid when its place is not read
        bool grouped = false;   // inside a group
        QByteArray image;       // a picture's, as stored (png, jpeg, bmp, emf, wmf); empty when it is not read
    };
    struct Note {
        int id = 0;
        int row = 0;
        int column = 0;
    };
    QVector<Shape> shapes;
    QVector<Note> notes;
    bool failed = false; // the sheet did not read: its objects are unknown
};
SHEETDOC_EXPORT ObjectList xlsObjectList(const QByteArray &file, int sheet);

// Gives `to` the workbook protection (structure, windows, password hash) and the password to modify of the xls
// workbook `from`, as an xlsx package writes them.
SHEETDOC_EXPORT void keepWorkbookProtection(const Xls::Workbook &from, Xlsx::Workbook &to);
// Gives `to` the protection of the parsed xls sheet `from` (what it allows, its password hash).
SHEETDOC_EXPORT void keepSheetProtection(const Xls::Worksheet &from, Xlsx::Worksheet &to);

// Where a copy put a cell (1-based) of a sheet; false when it did not copy that cell.
using CellPlace = std::function<bool(int row, int column, int &toRow, int &toColumn)>;
// Draws into `to` the charts of a parsed xls sheet every cell of which (on that sheet) a copy placing cells by
// `place` copied, all moved alike: their references follow the cells and name `to`, and each chart moves as its
// cells did, staying beside them. Gives how many of the sheet's charts it did not draw.
SHEETDOC_EXPORT int copyXlsCharts(const Xls::Worksheet &from, Xlsx::Worksheet &to, const CellPlace &place);

// Builds the chart sheets of an xls workbook into `to`, the model its sheets were read into (`sheetOf` gives the
// model's sheet read from the file's sheet of an index, null for none): each after the sheet read from the file's
// sheet before it and after the chart sheet built before it, named and shown as it was, its series reading the
// sheets read from the file's. Gives, in tab order, the names of those it did not build: another kind of chart, a
// series reading a sheet the model lacks, a name the model already has. A model lacking a sheet of the file (a copy
// trimmed to one sheet) gets none: they went with the other sheets.
using XlsSheetOf = std::function<Xlsx::AbstractSheet *(int index)>;
SHEETDOC_EXPORT QStringList addXlsChartSheets(const Xls::Workbook &from, Xlsx::Workbook &to, const XlsSheetOf &sheetOf);
// Builds into `to` the chart sheets of the xls file at `path` that read sheets of it copied into `to` (`sheetOf`
// gives the copy of the file's sheet of an index, null for one not copied), each named as the copy of the sheet it
// follows or reads was named around its own name, its series reading the copies. Gives, in tab order, the names of
// those belonging here (reading a sheet copied, or of an uncommon kind following one) that it did not build. One
// asked for by name in `wanted` (its name, the name wanted for it) belongs here too and is named as wanted.
SHEETDOC_EXPORT QStringList addCopiedXlsChartSheets(const QString &path, Xlsx::Workbook &to, const XlsSheetOf &sheetOf,
                                                    const QHash<QString, QString> &wanted = {});
// The same for the xls file held in `file`, those not built in `missed`; false when the file does not read.
SHEETDOC_EXPORT bool addXlsChartSheets(const QByteArray &file, Xlsx::Workbook &to, const XlsSheetOf &sheetOf,
                                       QStringList &missed);

// The chart sheets of the xls file held in `file` built into `to`, the model its listed sheets were just read into
// (in their order): each where it stands in the file, named and shown as it was, its series reading the sheets read.
// `built` gives each one's number among the file's chart sheets (from 0, in tab order) by its sheet; `unbuilt` by
// their numbers those of another kind, which the model does not hold: each one's name and the file's listed sheet
// it follows (the first when none).
struct ReadChartSheets {
    struct Unbuilt {
        QString name;
        int follows = 0;
    };
    QHash<const Xlsx::AbstractSheet *, int> built;
    QMap<int, Unbuilt> unbuilt;
};
SHEETDOC_EXPORT ReadChartSheets readXlsChartSheets(const QByteArray &file, Xlsx::Workbook &to);

// A cell position (1-based) as one number.
inline qint64 cellKey(int row, int column) { return (qint64(row) << 16) | column; }

// What an xls file holds beyond what the workbook model keeps, by sheet index.
struct Extras {
    // Formula cells whose formula cannot be read (references to other workbooks, array formulas, data tables):
    // the model holds their cached results. Every other formula is in the model with its cached result.
    QVector<QSet<qint64>> formulaCells;
    // Error cells (#N/A, #DIV/0!...): the model holds their texts.
    QVector<QSet<qint64>> errorCells;
    // Pictures, charts, shapes, notes or macros.
    bool objects = false;
    // The sheets holding notes, pictures, shapes or charts.
    QSet<int> objectSheets;
    // Defined names whose formulas could be read (Print_Area, names cell formulas use...).
    struct Name {
        QString name;
        QString formula;
        int sheet = -1; // the sheet index of a local name; -1 for the workbook's
        bool hidden = false;
        // The file's NAME record the name comes from (its number from 0), -1 for none: saved back over that file,
        // the name's formula is written as the file has it, its references following inserted and deleted lines.
        // A name whose formula is not read (it points into another workbook, say) has no formula but this.
        int stored = -1;
    };
    QVector<Name> names;
    // The codes the file's FORMAT records give the built-in currency and accounting ids (5-8, 41-44), which
    // differ by locale: written back under the same ids.
    QMap<int, QString> builtInFormatCodes;
    // The format the model gives the cells of each XF of the file (by the XF's index) that cells use.
    QHash<int, Xlsx::Format> xfFormats;
    // The file was encrypted: `plainFile` holds it decrypted, in memory only, to be written back from.
    bool encrypted = false;
    QByteArray plainFile;
};

// The xls file a workbook model was read from, to write the workbook back from its own records: what the model does
// not hold (drawings, notes, charts, page setup, validations, conditional formats, hyperlinks, protection, unknown
// records, chart sheets, the VBA project and every other stream of the file) is kept as it was.
struct Source {
    QByteArray file;        // the file's bytes as they were read
    QHash<int, int> sheets; // the file's sheet (its index as read) each sheet of the model (by index) was read from
    // Sheets of the model that are copies of the file's sheet `sheets` names (another sheet was read from it):
    // they carry its drawings and notes under ids of their own. A copy of a chart sheet `chartSheets` names is its
    // records once more, where the file's chart sheet is still there.
    QSet<int> copies;
    // Lines inserted (count > 0) or deleted (count < 0) at `first` (1-based) in a sheet of the model since, in
    // order: what the kept records point at follows them.
    struct Shift {
        bool rows = true;
        int first = 1;
        int count = 0;
    };
    QHash<int, QVector<Shift>> shifts;
    // The objects of the file's sheet deleted since in a sheet of the model (their OBJ records' ids, as
    // ObjectList gives them; a note's box for a note): left out of what is written back.
    QHash<int, QSet<int>> droppedObjects;
    // Formula cells (cellKey) of a sheet of the model that the model holds only as results (Extras::formulaCells
    // not written since): the file's records of each are written back in its place.
    QHash<int, QSet<qint64>> keptFormulas;
    // Extras::xfFormats of the file: the rows of a sheet (read from the file, not a copy, no lines inserted or
    // deleted) whose cells are the file's, values and formats alike, are written as the file's own records.
    QHash<int, Xlsx::Format> xfFormats;
    // The file's chart sheets the model holds (ReadChartSheets), renamed, moved, hidden or shown since: their numbers
    // among the file's chart sheets by the model's sheet index. Those of `keptChartSheets` the model could not read
    // stay where they stood; with `chartSheetsHeld`, any other chart sheet of the file was deleted.
    QHash<int, int> chartSheets;
    QSet<int> keptChartSheets;
    bool chartSheetsHeld = false;
};

// The carrier of an xls sheet's objects for copies of parts of it: the one carrier of both formats
// (sheetdoc_objects.h).
using XlsObjectCarrier = SheetDocObjects::ObjectCarrier;

// Reads the xls file at `path` into the empty `document`: values, every format of each cell (font, fill, borders,
// alignment, number format), merges, row heights, column widths, hidden rows and columns, sheet states, the active
// sheet and the date system. A file encrypted with an open password is decrypted in memory with `password`; its
// modify password's hash (FILESHARING) becomes the document's fileSharing "reservationPassword". False when the
// file does not read, and for an encrypted file without its right password.
SHEETDOC_EXPORT bool xls_to_document(const QString &path, Xlsx::Document &document, Extras &extras,
                                     const QString &password = QString());

// The value a formula cell gives now (sheet index, 1-based row and column), written as the formula's last result;
// without it the cell's cached value is written.
using FormulaResults = std::function<QVariant(int sheet, int row, int column)>;

// Writes `document` as an xls file through a temporary file renamed over `path`. Texts at the positions of
// `errorCells` (by sheet index) that are error texts are written as error values; formulas are compiled with their
// results, and `definedNames` (local ones by sheet index) are defined for them. With a `source`, the workbook is
// written back from the file's records, keeping what the model does not hold. Pictures (PNG, JPEG and bitmaps as
// they are, other formats as PNG) and comments are written; charts, shapes and macros are named in `leftOut` and
// left out when it is given (the save goes on), and refuse the save otherwise. Formulas the format cannot hold
// (data tables, references into other workbooks, function names over 255 characters) unless kept from the source,
// kept records that cannot follow the changes and the format's limits (65,536 rows, 256 columns, 32,767
// characters a text, 4,000 cell formats) refuse the save with `path` untouched; `reason` then says why, in the
// words the user reads. A non-empty `openPassword` encrypts the file; the document's fileSharing
// "reservationPassword" is written as the modify password (a salted hash, which the format cannot hold, refuses
// the save).
SHEETDOC_EXPORT bool xlsx_to_xls(const Xlsx::Document &document, const QString &path, QString *reason = nullptr,
                                 const QHash<int, QSet<qint64>> &errorCells = {},
                                 const FormulaResults &formulaResults = {},
                                 const QVector<Extras::Name> &definedNames = {},
                                 const QMap<int, QString> &builtInFormatCodes = {}, const Source *source = nullptr,
                                 const QString &openPassword = QString(), QStringList *leftOut = nullptr);

namespace TestSeam {
// Called with the path each time an xls file is about to be read, in both modes, where tests change the file as
// another program may while it is read; an empty function removes it.
SHEETDOC_EXPORT void setBeforeXlsRead(std::function<void(const QString &path)> hook);
} // namespace TestSeam

} // namespace SheetDocXls

#include "sheetdoc_objects.h"
