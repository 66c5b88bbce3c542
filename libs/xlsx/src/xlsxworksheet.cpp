/*
 * Reads and changes the cells, rows, columns and merges of one sheet, all held in a WorksheetData
 * that Worksheet reaches through ws(). Cell writes meet in writeCell, which turns a value into a
 * record, drops formulas the write breaks, settles the style and notes the change. RowWriter is
 * the other way in: it turns ascending rows straight into XML that is deflated on a second thread,
 * and the rows it has written are closed to writeCell. Rows and column spans are kept sorted, so
 * lookups use binary search, and styles and shared strings belong to the workbook. Code that
 * removes cells or values in bulk must make the sheet's extents forget what they know.
 */
#include "xlsxworksheet.h"
#include "xlsxworksheetrows.h"
#include "xlsxformulatext.h"
#include "xlsxformat_p.h"
#include "xlsxnumberformat_p.h"
#include "xlsxshift_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxxmlbytes_p.h"
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <future>
#include <limits>

namespace Xlsx {

namespace {
// Merging a range larger than this fills only the cells that exist, not every empty position.
constexpr qint64 maxFilledMergeCells = 1000000;

// Rows and columns count from 1. The check comes before any key is made, since a key packs the row
// above 16 bits of column and an out-of-range column would run into the row.
bool inSheet(int row, int column)
{
    return row >= 1 && row <= MaxRows && column >= 1 && column <= MaxColumns;
}

bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

// The formula text a cell shows, empty when it has none. A member of a shared group usually holds
// no text but just the group's index, so its text is worked out from the cell that holds the
// group's formula.
QString formulaTextAt(const Worksheet *worksheet, int row, int column)
{
    if (!worksheet)
        return QString();
    const WorksheetData &sheet = *static_cast<const WorksheetData *>(SheetAccess::data(worksheet));
    const auto it = sheet.formulas.constFind(WorksheetData::key(row, column));
    if (it == sheet.formulas.constEnd())
        return QString();
    const CellFormula &own = it->formula;
    // Own text, a formula that is not shared, or a shared one without a usable index: nothing to
    // look up elsewhere.
    if (!own.formulaText().isEmpty() || own.formulaType() != CellFormula::SharedType || own.sharedIndex() < 0)
        return own.formulaText();
    // A walk over all formulas of the sheet, so asking for every member of a large group costs its
    // size times the number of formulas.
    for (auto m = sheet.formulas.constBegin(); m != sheet.formulas.constEnd(); ++m) {
        const CellFormula &anchor = m->formula;
        if (anchor.formulaType() != CellFormula::SharedType || anchor.sharedIndex() != own.sharedIndex()
            || anchor.formulaText().isEmpty())
            continue;
        // The key holds the row above the low 16 bits and the column in them. For an anchor in B2
        // and a member in B5 the formula is moved by 3 rows and 0 columns.
        const int anchorRow = int(m.key() >> 16), anchorColumn = int(m.key() & 0xFFFF);
        return translateFormula(anchor.formulaText(), row - anchorRow, column - anchorColumn);
    }
    return QString();
}

Worksheet::Worksheet(Workbook *workbook, SheetData *data) : AbstractSheet(workbook, data) {}
Worksheet::~Worksheet() = default;

// The cast holds because a Worksheet is built around a WorksheetData (see
// SheetAccess::makeWorksheet).
WorksheetData *Worksheet::ws() const
{
    return static_cast<WorksheetData *>(m_data);
}

// Removes a cell's formula so that the formulas around it stay whole: the members of a shared group lose their
// formulas with the anchor (keeping their cached values), and an array or data table loses its formula when any
// cell it covers is overwritten.
static void dropFormulaAt(WorksheetData &sheet, int row, int column)
{
    const quint64 key = WorksheetData::key(row, column);
    // Takes away both traces of a formula, the cell's flag and the entry in `formulas`, and keeps
    // coveringFormulas equal to the number of array and data table entries. The cell may be
    // missing while the entry exists, so each is looked up on its own.
    auto clearFlag = [&](quint64 k) {
        CellRecord *c = sheet.findCell(int(k >> 16), int(k & 0xFFFF));
        if (c)
            c->flags &= ~CellRecord::HasFormula;
        const auto f = sheet.formulas.constFind(k);
        if (f == sheet.formulas.constEnd())
            return;
        if (f->formula.formulaType() == CellFormula::ArrayType || f->formula.formulaType() == CellFormula::DataTableType)
            --sheet.coveringFormulas;
        sheet.formulas.erase(f);
    };
    const auto it = sheet.formulas.constFind(key);
    if (it != sheet.formulas.constEnd()) {
        // A copy, because clearFlag erases the entry that `it` points to while its type and index
        // are still needed.
        const CellFormula f = it->formula;
        clearFlag(key);
        if (f.formulaType() == CellFormula::SharedType && !f.formulaText().isEmpty() && f.sharedIndex() >= 0) {
            // The keys are gathered first and cleared afterwards, since erasing from `formulas`
            // inside the loop would upset its iterators.
            QVector<quint64> members;
            for (auto m = sheet.formulas.constBegin(); m != sheet.formulas.constEnd(); ++m)
                if (m->formula.formulaType() == CellFormula::SharedType
                    && m->formula.sharedIndex() == f.sharedIndex())
                    members.append(m.key());
            for (quint64 m : members)
                clearFlag(m);
        }
        return;
    }
    // A cell inside an array or data table written from another anchor.
    if (sheet.coveringFormulas <= 0)
        return;
    // Several arrays may cover the cell, so all of them are gathered before the first is erased.
    QVector<quint64> covering;
    for (auto m = sheet.formulas.constBegin(); m != sheet.formulas.constEnd(); ++m) {
        const CellFormula &f = m->formula;
        if ((f.formulaType() == CellFormula::ArrayType || f.formulaType() == CellFormula::DataTableType)
            && f.reference().contains(row, column))
            covering.append(m.key());
    }
    for (quint64 m : covering)
        clearFlag(m);
}

// Only cells that hold a formula, or lie where an array formula may cover them, need the formula check.
static bool mayTouchFormula(const WorksheetData &sheet, int row, int column)
{
    if (sheet.coveringFormulas > 0)
        return true;
    const CellRecord *c = sheet.findCell(row, column);
    return c && (c->flags & CellRecord::HasFormula);
}

// The kind and content a value is stored as; false for a date the workbook's date system cannot hold. Given
// `inlineText`, a text is handed back there (its kind SharedString, no index) instead of going in the shared strings.
static bool storeValue(WorkbookData &book, CellRecord &cell, const QVariant &value, bool *isDate,
                       QString *inlineText = nullptr)
{
    *isDate = false;
    // Starts from a blank record, so a value that stores nothing leaves a blank cell. Callers pass
    // a record of their own rather than the sheet's, since a refused date has already reset it.
    cell.kind = CellKind::Blank;
    cell.number = 0;
    cell.index = 0;
    const int type = value.userType();
    // A null text is let through and ends up blank below, as does an empty one.
    if (!value.isValid() || (value.isNull() && type != QMetaType::QString)) // an invalid date included
        return true;
    if (type == QMetaType::Bool) {
        cell.kind = CellKind::Boolean;
        cell.number = value.toBool() ? 1 : 0;
    } else if (isNumberType(type)) {
        cell.kind = CellKind::Number;
        cell.number = value.toDouble();
    } else if (type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime) {
        bool ok = false;
        const double serial = NumberFormats::valueToSerial(value, book.date1904, &ok);
        if (!ok)
            return false;
        cell.kind = CellKind::Number;
        cell.number = serial;
        *isDate = true;
    } else {
        // A text is read in place; anything else is turned into one.
        QString made;
        if (type != QMetaType::QString)
            made = type == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(';')) : value.toString();
        // Points into the variant itself for a text, which spares a copy for each cell written;
        // `made` is used just for other types. A string list becomes one text, such as a;b for the
        // items a and b.
        const QString &text = type == QMetaType::QString ? *static_cast<const QString *>(value.constData()) : made;
        if (!text.isEmpty()) {
            cell.kind = CellKind::SharedString;
            if (inlineText)
                *inlineText = text;
            else
                cell.index = quint32(book.strings.add(text));
        }
    }
    return true;
}

// The test is exact, case included: #N/A is an error, #n/a is an ordinary text.
static bool isErrorText(const QString &text)
{
    static const QStringList errors{QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                    QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),   QStringLiteral("#NUM!"),
                                    QStringLiteral("#N/A"),   QStringLiteral("#GETTING_DATA"), QStringLiteral("#SPILL!"),
                                    QStringLiteral("#CALC!")};
    return errors.contains(text);
}

// A formula's cached result: texts and errors live in the sheet's pool, not in the shared strings.
static bool storeResult(WorksheetData &sheet, WorkbookData &book, CellRecord &cell, const QVariant &result,
                        bool *isDate)
{
    if (result.userType() != QMetaType::QString)
        return storeValue(book, cell, result, isDate);
    *isDate = false;
    const QString text = result.toString();
    cell.number = 0;
    cell.kind = isErrorText(text) ? CellKind::Error : CellKind::Text;
    cell.index = quint32(sheet.texts.size());
    sheet.texts.append(text);
    return true;
}

// The number format a date or time written without one gets.
static QString dateCodeFor(const QVariant &value)
{
    if (value.userType() == QMetaType::QTime)
        return QStringLiteral("hh:mm:ss");
    if (value.userType() == QMetaType::QDate)
        return QStringLiteral("yyyy-mm-dd");
    bool ok = false;
    // A date-time whose serial is below 1, such as 0.5 for noon, has no day part and is shown as a
    // time. If the conversion fails, the full date and time format is used.
    if (NumberFormats::valueToSerial(value, false, &ok) < 1 && ok)
        return QStringLiteral("hh:mm:ss"); // a time of day
    return QStringLiteral("yyyy-mm-dd hh:mm:ss");
}

// Whether a serial reads as the date, time or date-time `value` (to the millisecond).
static bool readsAs(double serial, const QVariant &value, bool date1904)
{
    const QDateTime when = NumberFormats::serialToDateTime(serial, date1904);
    if (!when.isValid())
        return false;
    switch (value.userType()) {
    case QMetaType::QDate:
        // A date must match midnight exactly, so a number with a time part does not read as that
        // date and is replaced when the date is written.
        return serial >= 1 && when == QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // Below 1 there is no day part; a date-time that merely has the same time of day does not
        // count.
        return serial < 1 && when.time() == value.toTime();
    default:
        return when == value.toDateTime();
    }
}

static const ColumnSpan *findColumn(const WorksheetData &sheet, int column);

// Style 0 is the default and counts as no style, even with the flag set.
static bool rowHasStyle(const RowRecord &row)
{
    return (row.flags & RowRecord::CustomFormat) && row.style;
}

static bool columnHasStyle(const ColumnSpan *span)
{
    return span && (span->flags & ColumnSpan::HasStyle) && span->style;
}

// The style a cell made in `row` at `column` starts with: the row's, else the column's, else the default.
static quint32 lineStyle(const WorksheetData &sheet, const RowRecord &row, int column)
{
    if (rowHasStyle(row))
        return row.style;
    if (sheet.columns.empty())
        return 0;
    const ColumnSpan *span = findColumn(sheet, column);
    return columnHasStyle(span) ? span->style : 0;
}

// Two cells of the sheet hold the same value (formulas aside).
static bool sameValue(const WorksheetData &sheet, const CellRecord &a, const CellRecord &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case CellKind::Blank:
        return true;
    case CellKind::Number:
    case CellKind::Boolean:
        return a.number == b.number;
    case CellKind::SharedString:
        return a.index == b.index;
    case CellKind::Error:
    case CellKind::Text:
        return sheet.texts.value(int(a.index)) == sheet.texts.value(int(b.index));
    }
    return false;
}

// Nothing changes when the value cannot be stored: the cell keeps what it had. A date written over a number that
// reads as that date keeps the number, to the last digit (a value read and written back stays as it was).
// `errorValue`: the value is the text of an error value, stored as that error.
static bool writeCell(WorksheetData &sheet, int row, int column, const QVariant &value, const Format &format,
                      const CellFormula *formula, const QVariant &result, bool errorValue = false)
{
    // While nothing is streamed both bounds are 0 and no row falls between them. A row that a
    // RowWriter wrote exists just as XML, so a cell record for it could not join it.
    if (!inSheet(row, column) || (row >= sheet.streamed.firstRow && row <= sheet.streamed.lastRow))
        return false;
    WorkbookData &book = *sheet.workbook;
    // The value is worked out in a record of its own, so a refusal below returns before the sheet
    // has been touched.
    CellRecord stored;
    bool isDate = false;
    const bool kept = formula ? storeResult(sheet, book, stored, result, &isDate)
        : errorValue          ? storeResult(sheet, book, stored, value.toString(), &isDate)
                              : storeValue(book, stored, value, &isDate);
    if (!kept)
        return false;
    const CellRecord *old = sheet.findCell(row, column);
    if (isDate && old && old->kind == CellKind::Number && readsAs(old->number, formula ? result : value, book.date1904))
        stored.number = old->number;
    // A copy, because `old` points into the row's cells and making a cell or a row below may move
    // them.
    const CellRecord before = old ? *old : CellRecord();
    // Must come before the new formula is stored: it erases the entry under the same key and
    // lowers coveringFormulas, which the insert further down may raise again.
    if (mayTouchFormula(sheet, row, column))
        dropFormulaAt(sheet, row, column);
    // The row is made before the cell, so a larger count after sheet.cell means that the cell
    // itself is new. A cell already there keeps its own style.
    RowRecord &line = sheet.row(row);
    const size_t cellsBefore = line.cells.size();
    CellRecord &cell = sheet.cell(row, column);
    if (line.cells.size() != cellsBefore)
        cell.style = lineStyle(sheet, line, column); // a new cell takes its row's or its column's format
    const quint32 oldStyle = cell.style;
    const quint64 key = WorksheetData::key(row, column);
    // The extras belong to the old content; they go while the flag still tells that there are
    // some, as the next line clears it.
    if (cell.flags & CellRecord::HasExtra)
        sheet.cellExtras.remove(key);
    cell.flags = 0;
    cell.kind = stored.kind;
    cell.number = stored.number;
    cell.index = stored.index;
    if (isDate) {
        // A date keeps a date format: the given one, else the cell's own, else a new one.
        Format f = format.isValid() ? format : book.styles.format(int(oldStyle));
        // Writing a QDate to a cell in the default format gives it yyyy-mm-dd while its font and
        // fill stay. A number format that the caller set is respected, even if it is not a date
        // format.
        if (!f.isDateTimeFormat() && !(format.isValid() && format.hasNumFmtData()))
            f.setNumberFormat(dateCodeFor(formula ? result : value));
        cell.style = quint32(book.styles.xfFor(f));
    } else if (format.isValid()) {
        cell.style = quint32(book.styles.xfFor(format));
    }
    if (formula) {
        FormulaRecord record;
        record.formula = *formula;
        // An array or data table without a range is given its own cell as range. dropFormulaAt
        // finds covering formulas by their reference, so each needs a valid one.
        if ((formula->formulaType() == CellFormula::ArrayType || formula->formulaType() == CellFormula::DataTableType)
            && !formula->reference().isValid())
            record.formula = CellFormula(formula->formulaText(), CellRange(row, column, row, column),
                                         formula->formulaType());
        sheet.formulas.insert(key, record);
        if (record.formula.formulaType() == CellFormula::ArrayType
            || record.formula.formulaType() == CellFormula::DataTableType)
            ++sheet.coveringFormulas;
        cell.flags |= CellRecord::HasFormula;
    }
    const bool holds = holdsValue(cell);
    // The last argument says that a value was lost here, which may shrink the area holding values;
    // a write that adds one can just widen it.
    sheet.extents.cellWritten(row, column, holds, holdsValue(before) && !holds);
    // Writing or overwriting a formula counts even if the value comes out equal. A write that
    // changes just the format is not noted.
    if (formula || (before.flags & CellRecord::HasFormula) || !sameValue(sheet, before, cell))
        sheet.noteChange(CellRange(row, column, row, column));
    return true;
}

bool Worksheet::write(int row, int column, const QVariant &value, const Format &format)
{
    return writeCell(*ws(), row, column, value, format, nullptr, QVariant());
}

// Copies a cell that may come from another workbook: its value, with the given format. The formula
// is not taken along, so a formula cell arrives as its cached value, and rich text arrives as
// plain text.
bool Worksheet::writeCopy(int row, int column, const Cell &cell, const Format &format)
{
    WorksheetData &sheet = *ws();
    switch (cell.cellType()) {
    case Cell::ErrorType:
        // An error text that isErrorText does not know is written as an ordinary text instead of
        // being lost.
        if (writeError(row, column, cell.value().toString(), format))
            return true;
        return write(row, column, cell.value(), format);
    case Cell::NumberType:
        // The same day has serials 1462 apart in the two date systems: 1 January 2000 is 36526 in
        // one and 35064 in the other. Just numbers shown as dates are converted; a plain amount
        // must keep its value.
        if (cell.m_format.isDateTimeFormat() && cell.m_date1904 != sheet.workbook->date1904)
            return write(row, column,
                         Workbook::serialInDateSystem(cell.value().toDouble(), cell.m_date1904, sheet.workbook->date1904),
                         format);
        return write(row, column, cell.value(), format);
    case Cell::EmptyType:
        return write(row, column, QVariant(), format);
    default:
        return write(row, column, cell.value(), format);
    }
}

bool Worksheet::writeError(int row, int column, const QString &error, const Format &format)
{
    // A text that is not a known error writes nothing and gives false.
    return isErrorText(error) && writeCell(*ws(), row, column, error, format, nullptr, QVariant(), true);
}

bool Worksheet::write(const CellReference &ref, const QVariant &value, const Format &format)
{
    return write(ref.row(), ref.column(), value, format);
}

// Empties the cell but keeps its record and style; resetCellFormat and removeBlankCells take it
// further back.
bool Worksheet::writeBlank(int row, int column, const Format &format)
{
    return write(row, column, QVariant(), format);
}

namespace {
constexpr int flushAt = 1 << 20; // rows gathered before they are deflated
}

// The state of one writer. XML gathers in `bytes`, and full batches pass through `deflating` to
// the deflater on another thread, so the two buffers take turns.
struct RowWriter::Impl {
    WorksheetData &sheet;
    WorkbookData &book;
    std::unique_ptr<PieceDeflater> deflater; // the owner's
    XmlBytes bytes; // rows done, not yet deflated
    // Rows being deflated on another thread meanwhile (at most one batch at a time), and whether that went well.
    QByteArray deflating;
    // Declared after the deflater and the batch, and so destroyed before them: a future from
    // std::async waits for its task when destroyed, and the task uses both.
    std::future<bool> deflated;
    // The row begun is written as it comes: where its start tag begins in `bytes`, where its attributes end and
    // where its cells begin (a row without cells is taken back, a hidden mark put in).
    int rowStart = 0;
    int attributesEnd = 0;
    int cellsStart = 0;
    int row = 0; // begun, 0 when none
    int lastColumn = 0; // of the row begun
    int firstColumn = 0;
    bool owner = false; // the sheet's writer (another may not open while this one does)
    explicit Impl(WorksheetData &sheet) : sheet(sheet), book(*sheet.workbook) {}
    quint32 styleOf(int column, const Format &format, const QVariant &value, bool isDate);
    bool cell(int column, const QVariant &value, const Format &format, bool errorValue);
    void flush();
};

// A writer opened while another is at work never becomes the owner: its beginRow and finish give
// false and it writes nothing.
RowWriter::RowWriter(Worksheet *sheet) : d(std::make_unique<Impl>(*static_cast<WorksheetData *>(SheetAccess::data(sheet))))
{
    if (d->sheet.streaming)
        return;
    d->owner = d->sheet.streaming = true;
    d->deflater = std::make_unique<PieceDeflater>(&d->sheet.streamed.xml);
    // Room beyond the flush limit, so that the row which crosses the limit seldom makes the buffer
    // grow.
    d->bytes.bytes.reserve(flushAt + 65536);
    d->deflating.reserve(flushAt + 65536);
}

// Ends the last row and waits for the deflating thread, so a writer dropped without finish() still
// leaves its rows complete. After an earlier finish() this does nothing.
RowWriter::~RowWriter()
{
    finish();
}

// Starts a row and ends the one before it, even if the new row is then refused. Rows must ascend,
// but gaps are allowed.
bool RowWriter::beginRow(int row)
{
    WorksheetData &sheet = d->sheet;
    if (!d->owner || row < 1 || row > MaxRows)
        return false;
    if (d->row)
        endRow();
    // The rows written stay one run in the part: none may be written cell by cell after them and then more here.
    const int lastCellRow = sheet.rows.empty() ? 0 : sheet.rows.back().row;
    if (lastCellRow >= row || sheet.streamed.lastRow >= row
        || (sheet.streamed.firstRow && lastCellRow > sheet.streamed.lastRow))
        return false;
    d->row = row;
    d->lastColumn = 0;
    d->firstColumn = 0;
    XmlBytes &bytes = d->bytes;
    // Offsets rather than pointers, as the buffer may move while it grows. They hold until the row
    // ends, because flush runs just after that.
    d->rowStart = bytes.bytes.size();
    bytes.append("<row");
    bytes.attribute(QLatin1String("r"), row);
    d->attributesEnd = bytes.bytes.size();
    bytes.append(">");
    d->cellsStart = bytes.bytes.size();
    // The run takes in the row at once, even if it ends up without cells and is taken back, so
    // writeCell is refused there all the same.
    if (!sheet.streamed.firstRow)
        sheet.streamed.firstRow = row;
    sheet.streamed.lastRow = row;
    return true;
}

// As writeCell gives a new cell its style: the given format, else its column's; a date keeps a date format.
quint32 RowWriter::Impl::styleOf(int column, const Format &format, const QVariant &value, bool isDate)
{
    quint32 style = 0;
    // The column is searched just when its style may be needed; a valid format on a value that is
    // no date settles the style alone.
    if (!format.isValid() || isDate) {
        const ColumnSpan *span = sheet.columns.empty() ? nullptr : findColumn(sheet, column);
        style = columnHasStyle(span) ? span->style : 0;
    }
    if (isDate) {
        Format f = format.isValid() ? format : book.styles.format(int(style));
        if (!f.isDateTimeFormat() && !(format.isValid() && format.hasNumFmtData()))
            f.setNumberFormat(dateCodeFor(value));
        return quint32(book.styles.xfFor(f));
    }
    return format.isValid() ? quint32(book.styles.xfFor(format)) : style;
}

bool RowWriter::Impl::cell(int column, const QVariant &value, const Format &format, bool errorValue)
{
    // Cells go out as they come, so columns must strictly ascend: after column 5, column 5 or 3 is
    // refused. Without a begun row nothing is accepted.
    if (!row || column <= lastColumn || column > MaxColumns)
        return false;
    CellRecord c;
    c.column = quint16(column);
    bool isDate = false;
    QString text;
    if (errorValue) {
        text = value.toString();
        // Nothing has been added to `bytes` up to the refusal below, so a date that cannot be
        // stored leaves the row well-formed and the next cell can follow.
        c.kind = CellKind::Error;
    } else if (!storeValue(book, c, value, &isDate, &text)) {
        return false;
    }
    c.style = styleOf(column, format, value, isDate);
    // Texts go in the row itself: a large table's distinct texts are never gathered in an index.
    const bool inlineText = c.kind == CellKind::SharedString;
    if (inlineText)
        c.kind = CellKind::Blank; // the start tag without a type
    // For a text the start tag is written as for a blank cell, without a type, and the inlineStr
    // type is added by hand after it. The tag is left open, which is why each branch below closes
    // it.
    writeCellStart(bytes, row, c, std::numeric_limits<int>::max());
    if (inlineText) {
        bytes.append(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
        bytes.escaped(Xml::encodeEscapes(text));
        bytes.append("</t></is></c>");
    } else if (c.kind == CellKind::Blank) {
        bytes.append("/>");
    } else {
        bytes.append(">");
        writeCellValue(bytes, c, text);
        bytes.append("</c>");
    }
    // 0 marks a row without cells so far, since columns count from 1.
    if (!firstColumn)
        firstColumn = column;
    lastColumn = column;
    return true;
}

bool RowWriter::write(int column, const QVariant &value, const Format &format)
{
    return d->cell(column, value, format, false);
}

bool RowWriter::writeError(int column, const QString &error, const Format &format)
{
    return isErrorText(error) && d->cell(column, error, format, true);
}

// Closes the row, brings the sheet's streamed bounds up to date and flushes when enough has
// gathered. Calling it with no row begun does nothing.
void RowWriter::endRow(bool hidden)
{
    if (!d->row)
        return;
    StreamedRows &streamed = d->sheet.streamed;
    QByteArray &bytes = d->bytes.bytes;
    const bool hasCells = bytes.size() > d->cellsStart;
    if (hasCells)
        bytes.append("</row>");
    else if (hidden)
        bytes.replace(d->cellsStart - 1, 1, "/>");
    else
        bytes.resize(d->rowStart); // nothing to keep of it
    if (hidden)
        bytes.insert(d->attributesEnd, " hidden=\"1\"");
    if (hasCells) {
        // The first row with cells sets firstColumn outright: starting from 0, the minimum below
        // would stay 0.
        if (!streamed.firstCellRow) {
            streamed.firstCellRow = d->row;
            streamed.firstColumn = d->firstColumn;
        }
        streamed.lastCellRow = d->row;
        streamed.firstColumn = qMin(streamed.firstColumn, d->firstColumn);
        streamed.lastColumn = qMax(streamed.lastColumn, d->lastColumn);
        d->sheet.noteChange(CellRange(d->row, d->firstColumn, d->row, d->lastColumn));
    }
    // The row is over before the flush, which empties the buffer that its offsets point into.
    d->row = 0;
    if (d->bytes.bytes.size() >= flushAt)
        d->flush();
}

// Hands the rows done to the deflater, which works through them on another thread while the next rows are made.
void RowWriter::Impl::flush()
{
    // Waits for the batch before. This must come ahead of the swap, because the other thread reads
    // `deflating` until then. A failure is remembered in the sheet and stays.
    if (deflated.valid() && !deflated.get())
        sheet.streamed.failed = true;
    if (bytes.failed)
        sheet.streamed.failed = true;
    deflating.swap(bytes.bytes);
    // Resizing, unlike clear(), keeps the memory for the next batch.
    bytes.bytes.resize(0); // keeps its room
    PieceDeflater *target = deflater.get();
    const QByteArray *batch = &deflating;
    deflated = std::async(std::launch::async, [target, batch] { return target->add(batch->constData(), batch->size()); });
}

// Order matters: the open row is closed, the rest handed over, the thread waited for, and the
// deflater finished last. False if any batch failed, or if this writer is not the owner, which
// includes a second call.
bool RowWriter::finish()
{
    if (!d->owner)
        return false;
    endRow();
    // Runs even with nothing left to write, so `deflated` is sure to hold a result for the get()
    // below.
    d->flush();
    if (!d->deflated.get() || !d->deflater->finish())
        d->sheet.streamed.failed = true;
    d->sheet.streaming = false;
    d->owner = false;
    return !d->sheet.streamed.failed;
}

void Worksheet::reserveRows(int rows)
{
    if (rows <= 0)
        return;
    auto &list = ws()->rows;
    // Room on top of the rows already there, capped so that a huge request does not ask for more
    // than a sheet can hold.
    list.reserve(list.size() + size_t(qMin(rows, MaxRows)));
}

bool Worksheet::writeFormula(int row, int column, const CellFormula &formula, const Format &format, double result)
{
    return writeFormula(row, column, formula, format, QVariant(result));
}

// The result is stored as the cell's cached value; an invalid one leaves the cell blank with its
// formula. The formula is checked here because writeCell takes a formula as given.
bool Worksheet::writeFormula(int row, int column, const CellFormula &formula, const Format &format,
                             const QVariant &result)
{
    if (!formula.isValid())
        return false;
    return writeCell(*ws(), row, column, QVariant(), format, &formula, result);
}

// Updates the cached value alone: formula, style and extras stay, and no change is noted, since
// computing a result is not an edit. False for a cell without a formula, an invalid result, or a
// date or time, which would need a format as well.
bool Worksheet::setFormulaResult(int row, int column, const QVariant &result)
{
    WorksheetData &sheet = *ws();
    CellRecord *cell = sheet.findCell(row, column);
    if (!cell || !(cell->flags & CellRecord::HasFormula) || !result.isValid())
        return false;
    CellRecord stored;
    bool isDate = false;
    // The result goes through a record of its own, so a refused one leaves the cell as it was.
    if (!storeResult(sheet, *sheet.workbook, stored, result, &isDate) || isDate)
        return false;
    cell->kind = stored.kind;
    cell->number = stored.number;
    cell->index = stored.index;
    return true;
}

// Makes the cell if there is none, so an empty position can carry a format. An invalid format is
// refused; resetCellFormat takes a format away.
bool Worksheet::setCellFormat(int row, int column, const Format &format)
{
    if (!inSheet(row, column) || !format.isValid())
        return false;
    ws()->cell(row, column).style = quint32(ws()->workbook->styles.xfFor(format));
    // Told that no value is held, so the cell can count for the area of cells without widening the
    // area of values.
    ws()->extents.cellWritten(row, column, false);
    return true;
}

// A position without a cell has nothing to reset, which counts as success, and no cell is made for
// it.
bool Worksheet::resetCellFormat(int row, int column)
{
    if (!inSheet(row, column))
        return false;
    if (CellRecord *c = ws()->findCell(row, column))
        c->style = 0;
    return true;
}

// Drops records that say nothing: no value, the default style, and no style behind them in row or
// column. Row records stay, even when left empty.
void Worksheet::removeBlankCells(const CellRange &range)
{
    if (!range.isValid())
        return;
    WorksheetData &sheet = *ws();
    bool removed = false;
    auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), range.firstRow(),
                               [](const RowRecord &r, int v) { return r.row < v; });
    for (; it != sheet.rows.end() && it->row <= range.lastRow(); ++it) {
        // In a styled row, a blank cell in the default style hides the row's format at that place.
        // Removing it would let the format show, so such rows are passed over, and the same is
        // checked for columns below.
        if (rowHasStyle(*it) || (it->row >= sheet.streamed.firstRow && it->row <= sheet.streamed.lastRow))
            continue;
        RowCells &cells = it->cells;
        const auto first = std::lower_bound(cells.begin(), cells.end(), range.firstColumn(),
                                            [](const CellRecord &cell, int v) { return cell.column < v; });
        const auto last = std::upper_bound(first, cells.end(), range.lastColumn(),
                                           [](int v, const CellRecord &cell) { return v < cell.column; });
        const int row = it->row;
        const auto kept = std::remove_if(first, last, [&](const CellRecord &cell) {
            if (holdsValue(cell) || cell.style != 0
                || (!sheet.columns.empty() && columnHasStyle(findColumn(sheet, cell.column))))
                return false;
            if (cell.flags & CellRecord::HasExtra)
                sheet.cellExtras.remove(WorksheetData::key(row, cell.column));
            return true;
        });
        if (kept != last) {
            cells.erase(kept, last);
            removed = true;
        }
    }
    // The removed cells may have been on the edge of the used area, so it has to be worked out
    // anew.
    if (removed)
        sheet.extents.forget();
}

// Passes the format of each stored cell in the range through `change`; positions without a cell
// are not visited. `change` runs once for each pair of style and place on the edges, so its answer
// may depend on the row and column just as far as they tell which edges the cell touches, as for
// an outer border.
bool Worksheet::changeStoredFormats(const CellRange &range,
                                    const std::function<Format(const Format &, int, int)> &change)
{
    if (!range.isValid() || range.firstRow() < 1 || range.lastRow() > MaxRows || range.firstColumn() < 1
        || range.lastColumn() > MaxColumns)
        return false;
    WorksheetData &sheet = *ws();
    StyleTable &styles = sheet.workbook->styles;
    QHash<quint64, quint32> changed; // (style, place on the range's edges) -> new style
    auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), range.firstRow(),
                               [](const RowRecord &r, int v) { return r.row < v; });
    for (; it != sheet.rows.end() && it->row <= range.lastRow(); ++it) {
        const quint64 rowPlace = (it->row == range.firstRow() ? 1 : 0) | (it->row == range.lastRow() ? 2 : 0);
        auto c = std::lower_bound(it->cells.begin(), it->cells.end(), range.firstColumn(),
                                  [](const CellRecord &cell, int v) { return cell.column < v; });
        for (; c != it->cells.end() && c->column <= range.lastColumn(); ++c) {
            const quint64 place = rowPlace | (c->column == range.firstColumn() ? 4 : 0)
                | (c->column == range.lastColumn() ? 8 : 0);
            // The low four bits are the edges: 1 first row, 2 last row, 4 first column, 8 last
            // column. Style 3 in the top left corner of a larger range gives 3 * 16 + 5 = 53; in a
            // range of one cell all four bits are set.
            const quint64 key = (quint64(c->style) << 4) | place;
            auto found = changed.constFind(key);
            if (found == changed.constEnd())
                found = changed.insert(key, quint32(styles.xfFor(change(styles.format(int(c->style)), it->row,
                                                                        c->column))));
            c->style = found.value();
        }
    }
    return true;
}

bool Worksheet::writeFormula(const CellReference &ref, const CellFormula &formula, const Format &format,
                             double result)
{
    return writeFormula(ref.row(), ref.column(), formula, format, result);
}

// The value as stored: a date is still its serial number here, which read() turns into a date and
// cellAt passes on as it is.
static QVariant rawValue(const WorksheetData &sheet, const CellRecord &c)
{
    switch (c.kind) {
    case CellKind::Number:
        return c.number;
    case CellKind::SharedString:
        return sheet.workbook->strings.text(int(c.index));
    case CellKind::Boolean:
        return c.number != 0;
    case CellKind::Error:
    case CellKind::Text:
        return sheet.texts.value(int(c.index));
    case CellKind::Blank:
        break;
    }
    return QVariant();
}

QVariant Worksheet::read(int row, int column) const
{
    const CellRecord *c = ws()->findCell(row, column);
    if (!c)
        return QVariant();
    // Only the format tells a date from a number. A serial that makes no valid date falls through
    // and is given as the number.
    if (c->kind == CellKind::Number && ws()->workbook->styles.isDateXf(int(c->style))) {
        const QDateTime when = NumberFormats::serialToDateTime(c->number, ws()->workbook->date1904);
        if (when.isValid())
            return when;
    }
    return rawValue(*ws(), *c);
}

QVariant Worksheet::read(const CellReference &ref) const
{
    return read(ref.row(), ref.column());
}

// Fills one of 256 snapshots that are used in turn, so the pointer is not the caller's to delete,
// and its content is overwritten after 256 more calls on this sheet. It is a copy: later writes to
// the sheet do not show in it. Null when there is no cell.
Cell *Worksheet::cellAt(int row, int column) const
{
    const CellRecord *c = ws()->findCell(row, column);
    if (!c)
        return nullptr;
    const WorksheetData &sheet = *ws();
    if (!sheet.snapshots.cells)
        sheet.snapshots.cells = std::make_unique<std::array<Cell, 256>>();
    Cell &cell = (*sheet.snapshots.cells)[size_t(sheet.nextSnapshot)];
    sheet.nextSnapshot = (sheet.nextSnapshot + 1) % int(sheet.snapshots.cells->size());
    // Every member is set in place: a fresh Cell would build (and drop) a format of its own on each call.
    static const CellFormula noFormula;
    cell.m_row = row;
    cell.m_column = column;
    cell.m_value = rawValue(sheet, *c);
    cell.m_format = sheet.workbook->styles.format(int(c->style));
    cell.m_date1904 = sheet.workbook->date1904;
    // Every member is reset, since the snapshot may still hold another cell from an earlier round.
    cell.m_richText = false;
    switch (c->kind) {
    case CellKind::Number:
        cell.m_type = Cell::NumberType;
        break;
    case CellKind::SharedString:
        cell.m_type = Cell::SharedStringType;
        cell.m_richText = !sheet.workbook->strings.at(int(c->index)).rich.isEmpty();
        break;
    case CellKind::Boolean:
        cell.m_type = Cell::BooleanType;
        break;
    case CellKind::Error:
        cell.m_type = Cell::ErrorType;
        break;
    case CellKind::Text:
        cell.m_type = Cell::StringType;
        break;
    case CellKind::Blank:
        cell.m_type = Cell::EmptyType;
        break;
    }
    // The formula is looked up just when the flag is set; otherwise the old one must be cleared.
    if (c->flags & CellRecord::HasFormula)
        cell.m_formula = sheet.formulas.value(WorksheetData::key(row, column)).formula;
    else
        cell.m_formula = noFormula;
    return &cell;
}

Cell *Worksheet::cellAt(const CellReference &ref) const
{
    return cellAt(ref.row(), ref.column());
}

Format Worksheet::cellFormat(int row, int column) const
{
    const CellRecord *c = ws()->findCell(row, column);
    return c ? ws()->workbook->styles.format(int(c->style)) : Format();
}

bool Worksheet::hasCell(int row, int column) const
{
    return ws()->findCell(row, column) != nullptr;
}

// An entry counts if its formula is valid and its cell still carries the flag, so an entry left
// without a cell does not.
bool Worksheet::hasFormulas() const
{
    const WorksheetData &sheet = *ws();
    for (auto f = sheet.formulas.constBegin(); f != sheet.formulas.constEnd(); ++f) {
        const CellRecord *c = f.value().formula.isValid()
            ? sheet.findCell(int(f.key() >> 16), int(f.key() & 0xFFFF))
            : nullptr;
        if (c && (c->flags & CellRecord::HasFormula))
            return true;
    }
    return false;
}

// Gives back the memory of cells in rows up to `row`, for a caller that works through the sheet
// from the top. The row records stay with their heights and formats. Refused with formulas in the
// sheet, whose entries point at cells by position, and while a writer is open.
bool Worksheet::dropCellsUpTo(int row)
{
    WorksheetData &sheet = *ws();
    if (!sheet.formulas.isEmpty() || sheet.streaming)
        return false;
    auto &rows = sheet.rows;
    // Rows inserted above the last call's end only stay unreleased.
    size_t next = qMin(sheet.cellsDroppedTo, rows.size());
    for (; next < rows.size() && rows[next].row <= row; ++next)
        rows[next].cells = RowCells();
    sheet.cellsDroppedTo = next;
    // The block the reader filled last goes once its rows have let it go.
    sheet.cellArena.reset();
    // What the sheet remembers about its extents and the row last found was learned from cells
    // that may be gone.
    sheet.extents.forget();
    sheet.lastFoundRow = 0;
    return true;
}

// An invalid range asks for the whole sheet. The list goes by row, then column, and includes blank
// cells that have a record.
QList<CellReference> Worksheet::storedCells(const CellRange &range) const
{
    QList<CellReference> found;
    const auto &rows = ws()->rows;
    const bool all = !range.isValid();
    auto row = all ? rows.begin()
                   : std::lower_bound(rows.begin(), rows.end(), range.firstRow(),
                                      [](const RowRecord &r, int wanted) { return r.row < wanted; });
    for (; row != rows.end() && (all || row->row <= range.lastRow()); ++row) {
        for (const CellRecord &c : row->cells) {
            if (all || (c.column >= range.firstColumn() && c.column <= range.lastColumn()))
                found.append(CellReference(row->row, c.column));
        }
    }
    return found;
}

void Worksheet::visitStoredRows(const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const
{
    visitStoredRows(1, INT_MAX, visit);
}

void Worksheet::visitStoredRows(int firstRow, int lastRow,
                                const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const
{
    const auto &rows = ws()->rows;
    const auto first = std::lower_bound(rows.begin(), rows.end(), firstRow,
                                        [](const RowRecord &r, int v) { return r.row < v; });
    // The first record beyond lastRow, so both bounds are included; they need not be rows that
    // exist.
    const auto last = std::upper_bound(first, rows.end(), lastRow, [](int v, const RowRecord &r) { return v < r.row; });
    visitRowRecords(size_t(first - rows.begin()), size_t(last - rows.begin()), visit);
}

// Splits the row records into `shares` runs that meet without gap or overlap. Ten records in three
// shares give records 0 to 2, 3 to 5 and 6 to 9. Shares are equal in rows, not in cells, and an
// impossible share visits nothing.
void Worksheet::visitStoredRowShare(int share, int shares,
                                    const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const
{
    if (shares < 1 || share < 0 || share >= shares)
        return;
    const size_t count = ws()->rows.size();
    visitRowRecords(count * size_t(share) / size_t(shares), count * size_t(share + 1) / size_t(shares), visit);
}

int Worksheet::rowRecordCount() const
{
    return int(ws()->rows.size());
}

// Hands out each row's cells in one buffer that is filled again for the next row, so `visit` must
// copy what it wants to keep. Rows without cells are passed over, and a false from `visit` ends
// the walk.
void Worksheet::visitRowRecords(size_t first, size_t last,
                                const std::function<bool(int row, const StoredCell *cells, int count)> &visit) const
{
    static const QString noText;
    const WorksheetData &sheet = *ws();
    std::vector<StoredCell> cells;
    for (size_t at = first; at < last; ++at) {
        const RowRecord &row = sheet.rows[at];
        if (row.cells.empty())
            continue;
        cells.resize(row.cells.size());
        StoredCell *out = cells.data();
        for (const CellRecord &c : row.cells) {
            out->column = c.column;
            out->hasFormula = c.flags & CellRecord::HasFormula;
            out->number = c.kind == CellKind::Boolean ? (c.number != 0 ? 1 : 0) : c.number;
            out->formatKey = c.style;
            out->text = nullptr;
            switch (c.kind) {
            case CellKind::Number: out->type = Cell::NumberType; break;
            case CellKind::Boolean: out->type = Cell::BooleanType; break;
            case CellKind::Blank: out->type = Cell::EmptyType; break;
            case CellKind::SharedString:
                out->type = Cell::SharedStringType;
                // The text is passed as a pointer into the string table, without a copy; an index
                // beyond the table gives an empty text, not null. Null is for kinds that have no
                // text.
                out->text = int(c.index) < sheet.workbook->strings.size() ? &sheet.workbook->strings.at(int(c.index)).text
                                                                          : &noText;
                break;
            case CellKind::Error:
            case CellKind::Text:
                out->type = c.kind == CellKind::Error ? Cell::ErrorType : Cell::StringType;
                out->text = int(c.index) < sheet.texts.size() ? &sheet.texts.at(int(c.index)) : &noText;
                break;
            }
            ++out;
        }
        if (!visit(row.row, cells.data(), int(cells.size())))
            return;
    }
}

CellRange Worksheet::dimension() const
{
    return worksheetDimension(*ws());
}

// Taken from the remembered extents, which are worked out from the sheet when needed, and limited
// to cells that hold a value.
int Worksheet::lastValidRow() const
{
    return ws()->extents.get(*ws()).valueRow;
}

int Worksheet::lastValidCol() const
{
    return ws()->extents.get(*ws()).valueColumn;
}

QList<CellRange> Worksheet::mergedCells() const
{
    return ws()->merges.ranges();
}

// Merges the range, keeps the content of its top left cell and blanks the others, all in one
// style: the given format, else the top left cell's. A range of a single cell is refused.
bool Worksheet::mergeCells(const CellRange &range, const Format &format)
{
    if (!range.isValid() || (range.rowCount() == 1 && range.columnCount() == 1))
        return false;
    WorksheetData &sheet = *ws();
    const int added = sheet.merges.add(range);
    // -2 means the merge was refused; 0 ends the work with success and leaves the cells untouched.
    if (added == -2)
        return false;
    if (added == 0)
        return true;
    WorkbookData &book = *sheet.workbook;
    // Rows a RowWriter wrote are saved as it wrote them: a cell made in one would only take memory.
    const auto streamedRow = [&sheet](int row) {
        return sheet.streamed.firstRow && row >= sheet.streamed.firstRow && row <= sheet.streamed.lastRow;
    };
    const CellRecord *topLeft = sheet.findCell(range.firstRow(), range.firstColumn());
    // The style is read from topLeft before sheet.cell below, which may move the records it points
    // into.
    const quint32 style = format.isValid() ? quint32(book.styles.xfFor(format)) : (topLeft ? topLeft->style : 0);
    if (!streamedRow(range.firstRow()))
        sheet.cell(range.firstRow(), range.firstColumn()).style = style;
    sheet.extents.forget();
    bool blanked = false;
    auto blank = [&](int row, CellRecord &c) {
        if (row == range.firstRow() && c.column == range.firstColumn())
            return;
        // Noted before the cell is cleared; it decides whether the merge counts as a change of
        // values.
        blanked = blanked || holdsValue(c);
        // Comes before the flags are cleared, as dropFormulaAt also looks after the other members
        // of a shared group and the count of arrays.
        if (c.flags & CellRecord::HasFormula)
            dropFormulaAt(sheet, row, c.column);
        sheet.cellExtras.remove(WorksheetData::key(row, c.column));
        c.kind = CellKind::Blank;
        c.flags = 0;
        c.style = style;
    };
    // Multiplied as qint64, since rows times columns of a large range can pass what an int holds.
    // 1000 by 1000 cells are still filled; one row more and just the stored cells are blanked.
    if (qint64(range.rowCount()) * range.columnCount() <= maxFilledMergeCells) {
        for (int r = range.firstRow(); r <= range.lastRow(); ++r)
            for (int col = range.firstColumn(); col <= range.lastColumn() && !streamedRow(r); ++col)
                blank(r, sheet.cell(r, col));
    } else {
        auto first = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), range.firstRow(),
                                      [](const RowRecord &r, int v) { return r.row < v; });
        for (auto it = first; it != sheet.rows.end() && it->row <= range.lastRow(); ++it)
            for (CellRecord &c : it->cells)
                if (c.column >= range.firstColumn() && c.column <= range.lastColumn())
                    blank(it->row, c);
    }
    if (blanked)
        sheet.noteChange(range);
    return true;
}

// Takes away the merge alone; the cells keep the blank content and common style that mergeCells
// gave them.
bool Worksheet::unmergeCells(const CellRange &range)
{
    return ws()->merges.remove(range);
}

// 0 stands for no stated height as well as for a stated 0; a record without a height holds a
// negative number.
double Worksheet::rowHeight(int row) const
{
    const RowRecord *r = ws()->findRow(row);
    return r && r->height >= 0 ? r->height : 0;
}

// An attribute of the sheet's sheetFormatPr, which is kept as written; invalid when not stated. The element last
// read is remembered (per thread): a sheet's rows ask for its default height one after another.
static QVariant sheetFormatAttribute(const WorksheetData &sheet, const QString &name)
{
    for (const XmlItem &item : sheet.items) {
        if (item.name != QLatin1String("sheetFormatPr"))
            continue;
        thread_local QByteArray lastRaw;
        thread_local QHash<QString, QVariant> lastValues;
        // The raw bytes are the key, so another sheet or a changed element is parsed again. A null
        // lastRaw means that nothing has been read yet on this thread.
        if (lastRaw.isNull() || item.raw != lastRaw) {
            lastValues.clear();
            QXmlStreamReader r(item.raw);
            // The element is read out of its document, so a prefix declared on the root would be
            // unknown here and stop a reader that checks namespaces.
            r.setNamespaceProcessing(false);
            while (!r.atEnd()) {
                if (r.readNext() != QXmlStreamReader::StartElement)
                    continue;
                for (const QXmlStreamAttribute &attribute : r.attributes()) {
                    const QString key = attribute.qualifiedName().toString();
                    bool ok = false;
                    const double value = attribute.value().toDouble(&ok);
                    // Texts and negative numbers are stored as invalid, so the callers fall back
                    // to their defaults.
                    if (!lastValues.contains(key))
                        lastValues.insert(key, ok && value >= 0 ? QVariant(value) : QVariant());
                }
                break;
            }
            // Null bytes are remembered as empty but not null, else the test above would parse
            // them again on each call.
            lastRaw = item.raw.isNull() ? QByteArray("") : item.raw;
        }
        return lastValues.value(name);
    }
    return QVariant();
}

double Worksheet::defaultRowHeight() const
{
    const QVariant height = sheetFormatAttribute(*ws(), QStringLiteral("defaultRowHeight"));
    return height.isValid() ? height.toDouble() : 15.0;
}

// A stated default width wins; else it is made from the base width in characters, so with neither
// attribute the result is 8 + 0.43 = 8.43.
double Worksheet::defaultColumnWidth() const
{
    const QVariant width = sheetFormatAttribute(*ws(), QStringLiteral("defaultColWidth"));
    if (width.isValid())
        return width.toDouble();
    // Five pixels of padding at the default font's seven-pixel digits.
    const QVariant base = sheetFormatAttribute(*ws(), QStringLiteral("baseColWidth"));
    return (base.isValid() ? base.toDouble() : 8.0) + 0.43;
}

bool Worksheet::setRowHeight(int row, double height)
{
    return setRowHeight(row, row, height);
}

// Makes a record for each row of the range, so a long range costs memory even where there are no
// cells. The arguments are checked before the first row is touched; 0 and 409.5 are both allowed.
bool Worksheet::setRowHeight(int firstRow, int lastRow, double height)
{
    if (firstRow < 1 || lastRow > MaxRows || firstRow > lastRow || height < 0 || height > 409.5)
        return false;
    for (int r = firstRow; r <= lastRow; ++r) {
        RowRecord &row = ws()->row(r);
        row.height = height;
        row.flags |= RowRecord::CustomHeight;
    }
    return true;
}

// -1 marks a height as not stated. Rows without a record have none anyway, so none are made, and
// the hidden mark stays.
bool Worksheet::resetRowHeight(int firstRow, int lastRow)
{
    if (firstRow < 1 || lastRow > MaxRows || firstRow > lastRow)
        return false;
    WorksheetData &sheet = *ws();
    auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), firstRow,
                               [](const RowRecord &r, int v) { return r.row < v; });
    for (; it != sheet.rows.end() && it->row <= lastRow; ++it) {
        it->height = -1;
        it->flags &= ~RowRecord::CustomHeight;
    }
    return true;
}

bool Worksheet::isRowHidden(int row) const
{
    const RowRecord *r = ws()->findRow(row);
    return r && (r->flags & RowRecord::Hidden);
}

// Visits the stored rows that have a height of their own or are hidden; for the rest the default
// height holds. A hidden row without a height is passed on with 0.
void Worksheet::visitSizedRows(int firstRow, int lastRow,
                               const std::function<void(int row, double height, bool hidden)> &visit) const
{
    const WorksheetData &sheet = *ws();
    auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), firstRow,
                               [](const RowRecord &r, int v) { return r.row < v; });
    for (; it != sheet.rows.end() && it->row <= lastRow; ++it) {
        const bool hidden = it->flags & RowRecord::Hidden;
        if (it->height >= 0 || hidden)
            visit(it->row, it->height >= 0 ? it->height : 0, hidden);
    }
}

bool Worksheet::setRowHidden(int row, bool hidden)
{
    return setRowHidden(row, row, hidden);
}

bool Worksheet::setRowHidden(int firstRow, int lastRow, bool hidden)
{
    if (firstRow < 1 || lastRow > MaxRows || firstRow > lastRow)
        return false;
    WorksheetData &sheet = *ws();
    if (!hidden) { // only rows that exist can be hidden
        auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), firstRow,
                                   [](const RowRecord &r, int v) { return r.row < v; });
        for (; it != sheet.rows.end() && it->row <= lastRow; ++it)
            it->flags &= ~RowRecord::Hidden;
        return true;
    }
    // Hiding has to make the missing records, for the mark has nowhere else to live.
    for (int r = firstRow; r <= lastRow; ++r)
        sheet.row(r).flags |= RowRecord::Hidden;
    return true;
}

Format Worksheet::rowFormat(int row) const
{
    const RowRecord *r = ws()->findRow(row);
    return r && rowHasStyle(*r) ? ws()->workbook->styles.format(int(r->style)) : Format();
}

// Sets what cells made later in these rows start with (see lineStyle); cells already there keep
// their styles. An invalid format takes the rows' format away.
bool Worksheet::setRowFormat(int firstRow, int lastRow, const Format &format)
{
    if (firstRow < 1 || lastRow > MaxRows || firstRow > lastRow)
        return false;
    WorksheetData &sheet = *ws();
    if (!format.isValid()) { // only rows that exist can carry a format
        auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), firstRow,
                                   [](const RowRecord &r, int v) { return r.row < v; });
        for (; it != sheet.rows.end() && it->row <= lastRow; ++it) {
            it->style = 0;
            it->flags &= ~RowRecord::CustomFormat;
        }
        return true;
    }
    const quint32 style = quint32(sheet.workbook->styles.xfFor(format));
    for (int r = firstRow; r <= lastRow; ++r) {
        RowRecord &row = sheet.row(r);
        row.style = style;
        row.flags |= RowRecord::CustomFormat;
    }
    return true;
}

QVector<int> Worksheet::formattedRows(int firstRow, int lastRow) const
{
    QVector<int> found;
    const WorksheetData &sheet = *ws();
    auto it = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), firstRow,
                               [](const RowRecord &r, int v) { return r.row < v; });
    for (; it != sheet.rows.end() && it->row <= lastRow; ++it)
        if (rowHasStyle(*it))
            found.append(it->row);
    return found;
}

// Applies `change` to columns first..last, splitting the spans at the edges and joining equal neighbours after.
template <typename F> static void changeColumns(WorksheetData &sheet, int first, int last, F change)
{
    std::vector<ColumnSpan> out;
    out.reserve(sheet.columns.size() + 2);
    int next = first; // the first column of first..last not yet covered
    for (const ColumnSpan &span : sheet.columns) {
        if (span.last < first || span.first > last) {
            // The first span beyond the range: whatever of the range is still uncovered goes in
            // before it, to keep the order. Setting `next` past the end makes this happen once.
            if (span.first > last && next <= last) {
                ColumnSpan gap;
                gap.first = next;
                gap.last = last;
                change(gap);
                out.push_back(gap);
                next = last + 1;
            }
            out.push_back(span);
            continue;
        }
        if (span.first < first) {
            ColumnSpan before = span;
            before.last = first - 1;
            out.push_back(before);
        }
        const int from = qMax(span.first, first), to = qMin(span.last, last);
        // Columns between the last covered one and this span had no span at all; they get a new
        // one.
        if (from > next) {
            ColumnSpan gap;
            gap.first = next;
            gap.last = from - 1;
            change(gap);
            out.push_back(gap);
        }
        ColumnSpan inside = span;
        inside.first = from;
        inside.last = to;
        change(inside);
        out.push_back(inside);
        // What follows this span is still to be covered; the last block handles it if no further
        // span comes.
        next = to + 1;
        if (span.last > last) {
            ColumnSpan after = span;
            after.first = last + 1;
            out.push_back(after);
        }
    }
    // The range reaches beyond the last span, or there were no spans.
    if (next <= last) {
        ColumnSpan gap;
        gap.first = next;
        gap.last = last;
        change(gap);
        out.push_back(gap);
    }
    // Join neighbours that say the same.
    std::vector<ColumnSpan> joined;
    for (const ColumnSpan &span : out) {
        // For example columns that were shown again and had nothing else to say. Dropping them
        // keeps sheet.columns empty where it can be, which the quick tests in lineStyle and
        // styleOf rely on for speed.
        if (span.width < 0 && !span.flags && !span.outline && !span.style && span.extra.isEmpty())
            continue; // says nothing
        if (!joined.empty()) {
            // Spans must touch and agree in everything: 5 to 8 and 9 to 12 with the same width and
            // style become 5 to 12.
            ColumnSpan &prev = joined.back();
            if (prev.last + 1 == span.first && prev.width == span.width && prev.style == span.style
                && prev.flags == span.flags && prev.outline == span.outline && prev.extra == span.extra) {
                prev.last = span.last;
                continue;
            }
        }
        joined.push_back(span);
    }
    sheet.columns.swap(joined);
}

// Finds the first span that ends at or after the column, then checks that it has begun. With spans
// 3 to 4 and 9 to 12, column 6 finds the second, which starts too late, so the answer is null. The
// pointer lasts until changeColumns swaps the list.
static const ColumnSpan *findColumn(const WorksheetData &sheet, int column)
{
    auto it = std::lower_bound(sheet.columns.begin(), sheet.columns.end(), column,
                               [](const ColumnSpan &s, int v) { return s.last < v; });
    return it != sheet.columns.end() && it->first <= column ? &*it : nullptr;
}

double Worksheet::columnWidth(int column) const
{
    const ColumnSpan *span = findColumn(*ws(), column);
    return span && span->width >= 0 ? span->width : 0;
}

bool Worksheet::setColumnWidth(int column, double width)
{
    return setColumnWidth(column, column, width);
}

// Widths from 0 to 255 are allowed, both included. BestFit goes, because a width set by hand is no
// longer one fitted to the content.
bool Worksheet::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    if (firstColumn < 1 || lastColumn > MaxColumns || firstColumn > lastColumn || width < 0 || width > 255)
        return false;
    changeColumns(*ws(), firstColumn, lastColumn, [width](ColumnSpan &span) {
        span.width = width;
        span.flags |= ColumnSpan::CustomWidth;
        span.flags &= ~ColumnSpan::BestFit;
    });
    return true;
}

Format Worksheet::columnFormat(int column) const
{
    const ColumnSpan *span = findColumn(*ws(), column);
    return columnHasStyle(span) ? ws()->workbook->styles.format(int(span->style)) : Format();
}

// As for rows, cells already there keep their styles and just new ones take the column's. An
// invalid format becomes style 0 and clears the flag, which may let changeColumns drop the span.
bool Worksheet::setColumnFormat(int firstColumn, int lastColumn, const Format &format)
{
    if (firstColumn < 1 || lastColumn > MaxColumns || firstColumn > lastColumn)
        return false;
    const quint32 style = format.isValid() ? quint32(ws()->workbook->styles.xfFor(format)) : 0;
    changeColumns(*ws(), firstColumn, lastColumn, [style](ColumnSpan &span) {
        span.style = style;
        if (style)
            span.flags |= ColumnSpan::HasStyle;
        else
            span.flags &= ~ColumnSpan::HasStyle;
    });
    return true;
}

bool Worksheet::isColumnHidden(int column) const
{
    const ColumnSpan *span = findColumn(*ws(), column);
    return span && (span->flags & ColumnSpan::Hidden);
}

void Worksheet::visitHiddenColumns(int firstColumn, int lastColumn,
                                   const std::function<void(int first, int last)> &visit) const
{
    if (firstColumn > lastColumn)
        return;
    const WorksheetData &sheet = *ws();
    auto it = std::lower_bound(sheet.columns.begin(), sheet.columns.end(), firstColumn,
                               [](const ColumnSpan &s, int v) { return s.last < v; });
    // 0 means no run is open, as columns count from 1. Hidden spans 2 to 3 and 4 to 6 that differ
    // in width are reported as one run, 2 to 6.
    int runFirst = 0, runLast = 0; // spans side by side make one run
    for (; it != sheet.columns.end() && it->first <= lastColumn; ++it) {
        if (!(it->flags & ColumnSpan::Hidden))
            continue;
        // Spans are cut to the range asked for, so `visit` never gets a column outside it.
        const int first = qMax(it->first, firstColumn), last = qMin(it->last, lastColumn);
        if (runFirst && first == runLast + 1) {
            runLast = last;
            continue;
        }
        if (runFirst)
            visit(runFirst, runLast);
        runFirst = first;
        runLast = last;
    }
    // The last run has no span after it to send it off.
    if (runFirst)
        visit(runFirst, runLast);
}

bool Worksheet::setColumnHidden(int column, bool hidden)
{
    return setColumnHidden(column, column, hidden);
}

// The width stays in the span while it is hidden, so showing the columns again brings it back.
bool Worksheet::setColumnHidden(int firstColumn, int lastColumn, bool hidden)
{
    if (firstColumn < 1 || lastColumn > MaxColumns || firstColumn > lastColumn)
        return false;
    changeColumns(*ws(), firstColumn, lastColumn, [hidden](ColumnSpan &span) {
        if (hidden)
            span.flags |= ColumnSpan::Hidden;
        else
            span.flags &= ~ColumnSpan::Hidden;
    });
    return true;
}

} // namespace Xlsx
