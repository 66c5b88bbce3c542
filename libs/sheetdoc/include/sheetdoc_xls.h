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

namespace SheetDocXls {

// Puts the pictures (their images as stored, over the cells they cover) and the notes (author, text, shown or not)
// of a parsed xls sheet into `to`. Gives what it could not convert in the user's words ("图表", "文本框"...),
// each kind once, in the order met.
SHEETDOC_EXPORT QStringList copyXlsObjects(const Xls::Worksheet &from, Xlsx::Worksheet &to);
// The same for sheet `sheet` (its index as read) of the xls file held in `file`; false when the file or the sheet
// does not read.
SHEETDOC_EXPORT bool copyXlsObjects(const QByteArray &file, int sheet, Xlsx::Worksheet &to, QStringList &skipped);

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
// The same for the xls file held in `file`, those not built in `missed`; false when the file does not read.
SHEETDOC_EXPORT bool addXlsChartSheets(const QByteArray &file, Xlsx::Workbook &to, const XlsSheetOf &sheetOf,
                                       QStringList &missed);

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
    // they carry its drawings and notes under ids of their own.
    QSet<int> copies;
    // Lines inserted (count > 0) or deleted (count < 0) at `first` (1-based) in a sheet of the model since, in
    // order: what the kept records point at follows them.
    struct Shift {
        bool rows = true;
        int first = 1;
        int count = 0;
    };
    QHash<int, QVector<Shift>> shifts;
    // Formula cells (cellKey) of a sheet of the model that the model holds only as results (Extras::formulaCells
    // not written since): the file's records of each are written back in its place.
    QHash<int, QSet<qint64>> keptFormulas;
    // Extras::xfFormats of the file: the rows of a sheet (read from the file, not a copy, no lines inserted or
    // deleted) whose cells are the file's, values and formats alike, are written as the file's own records.
    QHash<int, Xlsx::Format> xfFormats;
};

// The objects of an xls sheet for copies of parts of it (a split's blocks and rows, a range copied into another
// workbook): decoded once, each put where the cell it sits on lands. What no copy took can be named at the end, so
// none goes without a word.
class SHEETDOC_EXPORT XlsObjectCarrier
{
public:
    // The objects of the xls sheet open in `source`; none for a sheet of another format or without objects.
    explicit XlsObjectCarrier(const SheetDoc &source);
    // Those of sheet `sheet` (its index as read) of the xls file held in `file`.
    XlsObjectCarrier(const QByteArray &file, int sheet);
    ~XlsObjectCarrier();
    bool isEmpty() const;
    // The file or the sheet did not read: its objects are unknown.
    bool failed() const { return m_failed; }
    // Puts the objects whose top-left cell (1-based) lies in `range` into `to`, moved by the shifts; without `to`
    // they are only counted as taken (a copy made elsewhere carries them). Their cells are those of the sheet after
    // `shifts` (the lines inserted and deleted in it since it was read): an object on a deleted line goes with it.
    // Gives the kinds among them it could not convert, each once.
    //
    // A non-zero `target` stands for the one sheet `to` a copy is built into from several blocks (a head row and
    // the data rows under it, a range pasted in parts): the blocks given for it are remembered, and a chart is
    // drawn into `to`, once, as soon as they have copied every cell it reads, each of its references landing as one
    // rectangle (its cells kept side by side, as a head row and the rows stacked under it are). Its series then
    // point at the landed cells and it moves as its first reference did, wherever its own top-left cell went; a
    // chart reading another sheet is not drawn so. Pictures, notes and the other objects go as without a target.
    QStringList carry(const QVector<Source::Shift> &shifts, const Xlsx::CellRange &range, int rowShift,
                      int columnShift, Xlsx::Worksheet *to, quint64 target = 0);
    // Drops what was remembered for `target` once its sheet is done (saved, closed): the number may then stand for
    // another sheet without old blocks counting towards it.
    void forget(quint64 target);
    // Whether a block copied under `target` held the top-left cell of a chart not drawn there (its cells did not
    // all land there together), as the suites' copy of the block would have taken it.
    bool unfinished(quint64 target) const;
    // The kinds of the objects no call has taken, each once; a chart carried under a target is taken only when
    // drawn. With `placed`, the charts among them whose top-left cell a call under a target did copy (their cells
    // landed in no one target together) are named there instead.
    QStringList missed(QStringList *placed = nullptr) const;

private:
    void take(Xls::SheetObjects objects);
    struct Charts;

    std::shared_ptr<const Xls::SheetObjects> m_objects;
    QVector<bool> m_taken; // pictures, notes, charts, then the others
    std::unique_ptr<Charts> m_charts; // what carrying under targets needs
    bool m_failed = false;
    std::string m_sheet; // the sheet's name in the file
};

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
