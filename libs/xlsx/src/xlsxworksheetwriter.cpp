// Writes a worksheet part: the modelled elements from the model, every other element as it was loaded, all in the
// order the schema asks for.
#include "xlsxformulatext.h"
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"
#include "xlsxxmlbytes_p.h"
#include <QBuffer>
#include <QRegularExpression>
#include <cmath>

namespace Xlsx {

namespace {
const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Decides whether a row gets an element of its own. A negative height means none is set, so a
// height of 0 still counts as content, while a row with every field at its default is left out of
// the part.
bool rowHasContent(const RowRecord &row)
{
    return !row.cells.empty() || row.height >= 0 || row.flags || row.style || row.extra || row.outline;
}

// Joins the extent of the cells in memory with that of the streamed rows. Row 0 stands for no
// cells on either side. Cells in B2:D5 with streamed rows 10 to 20 in columns 1 to 3 give A2:D20.
CellRange dimensionOf(const WorksheetData &sheet)
{
    const ExtentCache::Extents cells = sheet.extents.get(sheet);
    int firstRow = cells.firstRow, lastRow = cells.lastRow;
    // With no cells in memory the first column starts past the last possible one, so the qMin
    // below takes the streamed column.
    int firstColumn = firstRow ? cells.firstColumn : MaxColumns + 1, lastColumn = cells.lastColumn;
    const StreamedRows &streamed = sheet.streamed;
    if (streamed.firstCellRow) {
        firstRow = firstRow ? qMin(firstRow, streamed.firstCellRow) : streamed.firstCellRow;
        lastRow = qMax(lastRow, streamed.lastCellRow);
        firstColumn = qMin(firstColumn, streamed.firstColumn);
        lastColumn = qMax(lastColumn, streamed.lastColumn);
    }
    if (!firstRow)
        return CellRange();
    return CellRange(firstRow, firstColumn, lastRow, lastColumn);
}

// Strips the attribute from all the views and, for a selected sheet, puts it back on the first
// view alone. The rest of the loaded element stays as it was.
QByteArray withTabSelection(const QByteArray &sheetViews, bool selected)
{
    QString text = QString::fromUtf8(sheetViews);
    static const QRegularExpression tabSelected(QStringLiteral(" tabSelected=\"[^\"]*\""));
    text.remove(tabSelected);
    if (selected) {
        // The captured character after the name must be a space, slash or closing bracket, which
        // keeps the enclosing sheetViews element from matching. The optional group allows for a
        // namespace prefix.
        static const QRegularExpression view(QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?sheetView)([ />])"));
        const QRegularExpressionMatch m = view.match(text);
        if (m.hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(),
                         QLatin1Char('<') + m.captured(1) + QStringLiteral(" tabSelected=\"1\"") + m.captured(2));
    }
    return text.toUtf8();
}

// Makes sure the sheet has an item of this name, so that the walk in writeWorksheetXml reaches it.
// An item already present keeps its place and content. A new one gets empty bytes and goes before
// the first item of higher rank, or at the end if there is none.
void ensureSlot(WorksheetData &sheet, const QString &name)
{
    for (const XmlItem &item : sheet.items)
        if (item.name == name)
            return;
    const int rank = worksheetElementRank(name);
    int at = sheet.items.size();
    for (int i = 0; i < sheet.items.size(); ++i)
        if (worksheetElementRank(sheet.items.at(i).name) > rank) {
            at = i;
            break;
        }
    sheet.items.insert(at, {name, QByteArray()});
}

} // namespace

// Leaves the start tag open, so the caller can still add attributes and must close it. Numbers and
// blanks get no type attribute, because a number is what the format assumes without one.
void writeCellStart(XmlBytes &bytes, int row, const CellRecord &c, int styleCount)
{
    bytes.append("<c r=\"");
    bytes.cellName(row, c.column);
    bytes.append("\"");
    // Style 0 is the default and is not written. An index past the style table is dropped, so the
    // cell does not refer to a format that does not exist.
    if (c.style && int(c.style) < styleCount)
        bytes.attribute(QLatin1String("s"), c.style);
    switch (c.kind) {
    case CellKind::SharedString:
        bytes.append(" t=\"s\"");
        break;
    case CellKind::Boolean:
        bytes.append(" t=\"b\"");
        break;
    case CellKind::Error:
        bytes.append(" t=\"e\"");
        break;
    case CellKind::Text:
        bytes.append(" t=\"str\"");
        break;
    case CellKind::Number:
    case CellKind::Blank:
        break;
    }
}

// Only Error and Text cells use the text argument; a shared string is written as its index. A
// blank writes nothing, which lets a formula cell go without a value.
void writeCellValue(XmlBytes &bytes, const CellRecord &c, const QString &text)
{
    switch (c.kind) {
    case CellKind::SharedString:
        bytes.append("<v>");
        bytes.number(c.index);
        bytes.append("</v>");
        break;
    case CellKind::Number:
        bytes.append("<v>");
        // A whole double below 1e15 converts to qint64 exactly. NaN fails the first comparison and
        // infinity the second, so neither reaches the cast.
        if (c.number == std::trunc(c.number) && std::fabs(c.number) < 1e15)
            bytes.number(qint64(c.number)); // as Xml::number writes it, without the text in between
        else
            bytes.escaped(Xml::number(c.number));
        bytes.append("</v>");
        break;
    case CellKind::Boolean:
        bytes.append(c.number != 0 ? "<v>1</v>" : "<v>0</v>");
        break;
    case CellKind::Error:
    case CellKind::Text:
        bytes.append("<v>");
        // Characters that XML cannot carry must become _xHHHH_ sequences first, since escaping
        // markup does not help with them.
        bytes.escaped(Xml::encodeEscapes(text));
        bytes.append("</v>");
        break;
    case CellKind::Blank:
        break;
    }
}

namespace {

// Generates the parts of a worksheet that come from the model. It keeps references to the output
// and the sheet, so both must outlive it, and reads the style count once, on construction.
class SheetWriter
{
public:
    SheetWriter(XmlOut &out, const WorksheetData &sheet, const WorkbookData &book)
        : out(out), w(out.w()), sheet(sheet), styleCount(book.styles.xfCount())
    {
    }
    void sheetData();
    void columns();
    void merges();
    qint64 *spliceAt = nullptr; // where the streamed rows go in the part, as written to the device

private:
    void splice();
    void row(const RowRecord &row, XmlBytes &bytes) const;
    void cell(int row, const CellRecord &cell, XmlBytes &bytes) const;
    XmlOut &out;
    QXmlStreamWriter &w;
    const WorksheetData &sheet;
    int styleCount;
};

// Collects rows as bytes and hands them to the output in large pieces, going around the stream
// writer. The rows must come in ascending order, because the place for the streamed rows is found
// at the first record at or past their first row.
void SheetWriter::sheetData()
{
    out.start(QStringLiteral("sheetData"));
    // Flushes at 1,048,576 bytes. The 4096 bytes reserved on top give the row that crosses the
    // mark some room before the buffer has to grow.
    constexpr int flushAt = 1 << 20;
    XmlBytes bytes;
    bytes.bytes.reserve(flushAt + 4096);
    const StreamedRows &streamed = sheet.streamed;
    // A first row of 0 means there are no streamed rows, so there is nothing to splice.
    bool spliced = !streamed.firstRow;
    for (const RowRecord &record : sheet.rows) {
        if (!spliced && record.row >= streamed.firstRow) {
            // The rows collected so far must reach the device before splice() reads its position,
            // or the streamed rows would land ahead of them.
            out.raw(bytes.bytes);
            bytes.bytes.resize(0);
            splice();
            spliced = true;
        }
        // Streamed rows take the place of records with the same numbers. With rows 5 to 9
        // streamed, records 5 to 9 are skipped and record 10 follows the splice point.
        if (!rowHasContent(record) || (streamed.firstRow && record.row >= streamed.firstRow
                                       && record.row <= streamed.lastRow))
            continue;
        row(record, bytes);
        if (bytes.bytes.size() >= flushAt) {
            out.raw(bytes.bytes);
            bytes.bytes.resize(0); // keeps its room
        }
    }
    out.raw(bytes.bytes);
    // Reached when all the records lie before the streamed rows, or when there are no records.
    if (!spliced)
        splice();
    if (bytes.failed)
        out.fail();
    out.end();
}

// Writes no rows itself; it notes the device position at which writeStreamedWorksheet later cuts
// the part in two.
void SheetWriter::splice()
{
    // XmlOut::raw returns early on an empty buffer, so with no rows ahead of the streamed ones the
    // sheetData tag is still open here and the position would fall inside it.
    out.w().writeCharacters(QString()); // closes the pending start tag
    if (spliceAt)
        *spliceAt = out.w().device()->pos();
    else
        out.fail(); // streamed rows are written only by writeStreamedWorksheet
}

void SheetWriter::row(const RowRecord &row, XmlBytes &bytes) const
{
    bytes.append("<row");
    bytes.attribute(QLatin1String("r"), row.row);
    if (row.style && int(row.style) < styleCount) {
        bytes.attribute(QLatin1String("s"), row.style);
        bytes.append(" customFormat=\"1\"");
    }
    // customHeight is written only next to a height, so the flag alone has no effect on the
    // output.
    if (row.height >= 0) {
        bytes.attribute(QLatin1String("ht"), Xml::number(row.height));
        if (row.flags & RowRecord::CustomHeight)
            bytes.append(" customHeight=\"1\"");
    }
    if (row.flags & RowRecord::Hidden)
        bytes.append(" hidden=\"1\"");
    if (row.outline)
        bytes.attribute(QLatin1String("outlineLevel"), row.outline);
    if (row.flags & RowRecord::Collapsed)
        bytes.append(" collapsed=\"1\"");
    // extra is an index into the sheet's attribute pool, with 0 meaning none. An index past the
    // pool is ignored.
    if (row.extra && int(row.extra) < sheet.attributePool.size())
        bytes.attributes(sheet.attributePool.at(int(row.extra)));
    if (row.cells.empty()) {
        bytes.append("/>");
        return;
    }
    bytes.append(">");
    for (const CellRecord &c : row.cells)
        cell(row.row, c, bytes);
    bytes.append("</row>");
}

namespace {

// Writes the digits of `value` so that they end just before `end`; their count.
int digitsInto(char *end, quint64 value)
{
    // The digits come out last first, hence the backward fill. The loop body runs before the test,
    // so 0 still gives one digit.
    char *at = end;
    do {
        *--at = char('0' + value % 10);
        value /= 10;
    } while (value);
    return int(end - at);
}

// Returns the position after the copied bytes, so calls can be chained. There is no bounds check;
// the caller must provide the room.
char *put(char *at, const char *text, size_t size)
{
    std::memcpy(at, text, size);
    return at + size;
}

// For string literals: N counts the terminating zero, which is not copied.
template <size_t N>
char *put(char *at, const char (&text)[N])
{
    return put(at, text, N - 1);
}

char *putNumber(char *at, quint64 value)
{
    // The largest quint64 has 20 digits, so 24 bytes are enough.
    char digits[24];
    const int count = digitsInto(digits + sizeof digits, value);
    return put(at, digits + sizeof digits - count, size_t(count));
}

// The common cell, without a formula or attributes of its own, holding a shared string, a boolean, a whole number
// or nothing, written as one stretch of bytes: what writeCellStart and writeCellValue write for it. False for any
// other cell, which is left to them.
bool plainCell(int row, const CellRecord &c, int styleCount, XmlBytes &bytes)
{
    if (c.flags & (CellRecord::HasFormula | CellRecord::HasExtra))
        return false;
    // The same test as in writeCellValue. The two must stay in step, or a number would be written
    // differently depending on the path it takes.
    const bool whole = c.kind == CellKind::Number && c.number == std::trunc(c.number) && std::fabs(c.number) < 1e15;
    if (c.kind != CellKind::SharedString && c.kind != CellKind::Boolean && c.kind != CellKind::Blank && !whole)
        return false;
    // Even a 16-byte name and two 20-digit numbers come to 86 bytes with the longest markup below.
    // Adding to that markup means checking this size again.
    char text[96];
    char *at = put(text, "<c r=\"");
    char name[16];
    char *const nameEnd = name + sizeof name;
    char *letters = nameEnd - digitsInto(nameEnd, quint64(row));
    // Builds the column letters backwards, in front of the row digits. There is no zero digit,
    // hence the column - 1: column 28 gives B, then (28 - 1) / 26 = 1 gives A, so the name starts
    // with AB.
    for (int column = c.column; column > 0; column = (column - 1) / 26)
        *--letters = char('A' + (column - 1) % 26);
    at = put(at, letters, size_t(nameEnd - letters));
    *at++ = '"';
    if (c.style && int(c.style) < styleCount) {
        at = put(at, " s=\"");
        at = putNumber(at, c.style);
        *at++ = '"';
    }
    switch (c.kind) {
    case CellKind::SharedString:
        at = put(at, " t=\"s\"><v>");
        at = putNumber(at, c.index);
        at = put(at, "</v></c>");
        break;
    case CellKind::Boolean:
        at = c.number != 0 ? put(at, " t=\"b\"><v>1</v></c>") : put(at, " t=\"b\"><v>0</v></c>");
        break;
    case CellKind::Blank:
        at = put(at, "/>");
        break;
    // Just whole numbers get here, as the checks at the top turned the other kinds away.
    default: {
        at = put(at, "><v>");
        const qint64 value = qint64(c.number);
        if (value < 0)
            *at++ = '-';
        // Adding 1 before negating keeps the negation within range for any qint64. For -5 it is
        // -(-4) + 1 = 5, after the minus sign.
        at = putNumber(at, value < 0 ? quint64(-(value + 1)) + 1 : quint64(value));
        at = put(at, "</v></c>");
    }
    }
    bytes.bytes.append(text, int(at - text));
    return true;
}

} // namespace

// Tries the fast path first. plainCell appends nothing when it returns false, so the general path
// starts from a clean position.
void SheetWriter::cell(int row, const CellRecord &c, XmlBytes &bytes) const
{
    if (plainCell(row, c, styleCount, bytes))
        return;
    writeCellStart(bytes, row, c, styleCount);
    const quint64 key = WorksheetData::key(row, c.column);
    if (c.flags & CellRecord::HasExtra)
        bytes.attributes(sheet.cellExtras.value(key));
    const bool formula = c.flags & CellRecord::HasFormula;
    // A blank cell with a formula goes on past this point and gets a formula element but no value.
    if (!formula && c.kind == CellKind::Blank) {
        bytes.append("/>");
        return;
    }
    bytes.append(">");
    if (formula) {
        // A cell flagged as having a formula but without a stored record is written from a default
        // record.
        const auto f = sheet.formulas.constFind(key);
        const FormulaRecord record = f != sheet.formulas.constEnd() ? f.value() : FormulaRecord();
        bytes.append("<f");
        switch (record.formula.formulaType()) {
        case CellFormula::ArrayType:
            bytes.append(" t=\"array\"");
            break;
        case CellFormula::DataTableType:
            bytes.append(" t=\"dataTable\"");
            break;
        case CellFormula::SharedType:
            bytes.append(" t=\"shared\"");
            break;
        case CellFormula::NormalType:
            break;
        }
        if (record.formula.reference().isValid() && record.formula.formulaType() != CellFormula::NormalType)
            bytes.attribute(QLatin1String("ref"), record.formula.reference().toString());
        if (record.formula.formulaType() == CellFormula::SharedType && record.formula.sharedIndex() >= 0)
            bytes.attribute(QLatin1String("si"), record.formula.sharedIndex());
        bytes.attributes(record.extra);
        // An empty text still needs the element, for example for a shared formula cell that
        // carries just its index.
        if (record.formula.formulaText().isEmpty()) {
            bytes.append("/>");
        } else {
            bytes.append(">");
            bytes.escaped(formulaForFile(record.formula.formulaText()));
            bytes.append("</f>");
        }
    }
    // The index field has two meanings: for Error and Text it selects an entry in the sheet's own
    // texts, for SharedString it is the number written to the file.
    writeCellValue(bytes, c, c.kind == CellKind::Error || c.kind == CellKind::Text ? sheet.texts.value(int(c.index))
                                                                                  : QString());
    bytes.append("</c>");
}

void SheetWriter::columns()
{
    out.start(QStringLiteral("cols"));
    const QString one = QStringLiteral("1");
    for (const ColumnSpan &span : sheet.columns) {
        // The writer keeps an empty element's tag open until its next write, so the attributes
        // must follow directly.
        w.writeEmptyElement(QStringLiteral("col"));
        out.attribute(QStringLiteral("min"), QString::number(span.first));
        out.attribute(QStringLiteral("max"), QString::number(span.last));
        // A negative width means none is set, and the fixed width is written in its place.
        out.attribute(QStringLiteral("width"), Xml::number(span.width >= 0 ? span.width : 8.7109375));
        // A flag marks the style as set here, so style 0 is written too, unlike for rows and
        // cells.
        if ((span.flags & ColumnSpan::HasStyle) && int(span.style) < styleCount)
            out.attribute(QStringLiteral("style"), QString::number(span.style));
        if (span.flags & ColumnSpan::Hidden)
            out.attribute(QStringLiteral("hidden"), one);
        if (span.flags & ColumnSpan::BestFit)
            out.attribute(QStringLiteral("bestFit"), one);
        if (span.flags & ColumnSpan::CustomWidth)
            out.attribute(QStringLiteral("customWidth"), one);
        if (span.outline)
            out.attribute(QStringLiteral("outlineLevel"), QString::number(span.outline));
        if (span.flags & ColumnSpan::Collapsed)
            out.attribute(QStringLiteral("collapsed"), one);
        out.attributes(span.extra);
    }
    out.end();
}

void SheetWriter::merges()
{
    const QList<CellRange> ranges = sheet.merges.ranges();
    out.start(QStringLiteral("mergeCells"));
    out.attribute(QStringLiteral("count"), QString::number(ranges.size()));
    for (const CellRange &range : ranges) {
        w.writeEmptyElement(QStringLiteral("mergeCell"));
        out.attribute(QStringLiteral("ref"), range.toString());
    }
    out.end();
}
} // namespace

// Sets up a new sheet as if it had been loaded. dimension and sheetData hold no bytes because they
// are generated on writing; the items must stand in schema order, since they are written in list
// order.
void prepareNewWorksheet(WorksheetData &sheet)
{
    sheet.rootAttributes = {{QStringLiteral("xmlns"), mainNamespace}, {QStringLiteral("xmlns:r"), relNamespace}};
    sheet.items = {{QStringLiteral("dimension"), QByteArray()},
                   {QStringLiteral("sheetViews"), QByteArrayLiteral("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>")},
                   {QStringLiteral("sheetFormatPr"), QByteArrayLiteral("<sheetFormatPr defaultRowHeight=\"15\"/>")},
                   {QStringLiteral("sheetData"), QByteArray()},
                   {QStringLiteral("pageMargins"),
                    QByteArrayLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                      "header=\"0.3\" footer=\"0.3\"/>")}};
}

CellRange worksheetDimension(const WorksheetData &sheet)
{
    return dimensionOf(sheet);
}

namespace {
// First adds the slots that the model needs, then walks the items in order, generating the
// modelled ones and copying the others. The sheet is not const because added slots stay in it.
void writeWorksheetXml(XmlOut &out, WorksheetData &sheet, const WorkbookData &book, bool selected, qint64 *spliceAt)
{
    ensureSlot(sheet, QStringLiteral("dimension"));
    ensureSlot(sheet, QStringLiteral("sheetData"));
    if (!sheet.columns.empty())
        ensureSlot(sheet, QStringLiteral("cols"));
    if (sheet.merges.count() > 0)
        ensureSlot(sheet, QStringLiteral("mergeCells"));
    if (!sheet.drawingRelId.isEmpty())
        ensureSlot(sheet, QStringLiteral("drawing"));
    SheetWriter writer(out, sheet, book);
    writer.spliceAt = spliceAt;
    out.start(sheet.rootName.isEmpty() ? QStringLiteral("worksheet") : sheet.rootName);
    // Works on a copy, so the sheet's own attributes stay as loaded. The r prefix must be declared
    // for the r:id of the drawing element.
    AttributeList root = sheet.rootAttributes;
    if (Xml::attribute(root, QStringLiteral("xmlns:r")).isEmpty())
        root.append({QStringLiteral("xmlns:r"), relNamespace});
    out.attributes(root);
    for (const XmlItem &item : sheet.items) {
        if (item.name == QLatin1String("sheetData")) {
            writer.sheetData();
        } else if (item.name == QLatin1String("dimension")) {
            out.w().writeEmptyElement(QStringLiteral("dimension"));
            const CellRange dimension = dimensionOf(sheet);
            out.attribute(QStringLiteral("ref"), dimension.isValid() ? dimension.toString() : QStringLiteral("A1"));
        } else if (item.name == QLatin1String("cols")) {
            // A slot can outlast its content, so the model is checked again to avoid an empty
            // element; the same goes for mergeCells.
            if (!sheet.columns.empty())
                writer.columns();
        } else if (item.name == QLatin1String("mergeCells")) {
            if (sheet.merges.count() > 0)
                writer.merges();
        } else if (item.name == QLatin1String("sheetViews")) {
            out.raw(withTabSelection(item.raw, selected));
        } else if (item.name == QLatin1String("drawing") && item.raw.isEmpty()) {
            out.w().writeEmptyElement(QStringLiteral("drawing"));
            out.attribute(QStringLiteral("r:id"), sheet.drawingRelId);
        } else {
            out.raw(item.raw);
        }
    }
    out.end();
}

} // namespace

// Passes no place for a splice position, so a sheet with streamed rows makes the output fail
// instead of losing them silently.
void writeWorksheet(XmlOut &out, WorksheetData &sheet, const WorkbookData &book, bool selected)
{
    writeWorksheetXml(out, sheet, book, selected, nullptr);
}

// Writes the part around the streamed rows into memory, then cuts it at the recorded position and
// passes both halves on with the streamed XML between them. Returns false if the sheet is still
// streaming or its streaming failed.
bool writeStreamedWorksheet(PackageWriter &zip, const QString &part, WorksheetData &sheet, const WorkbookData &book,
                            bool selected)
{
    if (sheet.streamed.failed || sheet.streaming)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qint64 spliceAt = -1;
    XmlOut out(&buffer);
    writeWorksheetXml(out, sheet, book, selected, &spliceAt);
    out.finish();
    // The position stays at -1 when the sheet has no streamed rows, so such a sheet is refused
    // here.
    if (out.hasError() || spliceAt < 0)
        return false;
    return writeSplicedPart(zip, part, bytes.left(int(spliceAt)), sheet.streamed.xml, bytes.mid(int(spliceAt)));
}

} // namespace Xlsx
