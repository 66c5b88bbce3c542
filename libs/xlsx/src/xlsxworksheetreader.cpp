// Reads a worksheet part as a stream into the compact cell store; every element we do not model is kept as written.
#include "xlsxnumberformat_p.h"
#include "xlsxworkbook_p.h"
#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <cmath>

namespace Xlsx {

namespace {
// Cells beyond this many in one workbook make loading fail, so a hostile file cannot exhaust memory.
constexpr qint64 maxCells = 20000000;
thread_local qint64 cellBudget = maxCells; // per load, see resetCellBudget()

// Namespace declarations of the reader's element, as attributes to write back.
AttributeList namespacesOf(const QXmlStreamReader &r)
{
    if (r.namespaceDeclarations().isEmpty())
        return AttributeList();
    AttributeList list = Xml::attributesOf(r);
    list.resize(r.namespaceDeclarations().size());
    return list;
}

int rankInWorksheet(const QString &name)
{
    static const char *const order[] = {
        "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
        "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews",
        "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
        "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches",
        "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture",
        "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
    for (int i = 0; i < int(sizeof order / sizeof *order); ++i)
        if (name == QLatin1String(order[i]))
            return i;
    return -1;
}

} // namespace

// Stores one parsed cell: its value by type, its formula and the attributes we keep.
void storeCell(WorksheetData &sheet, WorkbookData &book, int rowNumber, int column, quint32 style,
               const QString &typeText, const QString &valueText, bool hasValue, const FormulaRecord &formula,
               bool hasFormula, const QString &inlineText, bool hasInline, const AttributeList &extra)
{
    CellRecord &cell = sheet.cell(rowNumber, column);
    cell = CellRecord();
    cell.column = quint16(column);
    cell.style = style;
    if (typeText == QLatin1String("s")) {
        bool ok = false;
        const uint index = valueText.toUInt(&ok);
        if (ok && int(index) < book.strings.size()) {
            cell.kind = CellKind::SharedString;
            cell.index = index;
        }
    } else if (typeText == QLatin1String("inlineStr") || hasInline) {
        if (hasInline) {
            cell.kind = CellKind::SharedString;
            cell.index = quint32(book.strings.add(inlineText));
        }
    } else if (typeText == QLatin1String("b")) {
        if (hasValue) {
            cell.kind = CellKind::Boolean;
            cell.number = valueText.trimmed() == QLatin1String("1") || valueText == QLatin1String("true");
        }
    } else if (typeText == QLatin1String("e") || typeText == QLatin1String("str")) {
        if (hasValue) {
            cell.kind = typeText == QLatin1String("e") ? CellKind::Error : CellKind::Text;
            cell.index = quint32(sheet.texts.size());
            sheet.texts.append(Xml::decodeEscapes(valueText));
        }
    } else if (typeText == QLatin1String("d")) {
        const QDateTime when = QDateTime::fromString(valueText, Qt::ISODateWithMs);
        bool ok = false;
        const double serial = NumberFormats::valueToSerial(when, book.date1904, &ok);
        if (when.isValid() && ok) {
            cell.kind = CellKind::Number;
            cell.number = serial;
        }
    } else if (hasValue && !valueText.isEmpty()) {
        bool ok = false;
        const double number = valueText.toDouble(&ok);
        if (ok && std::isfinite(number)) { // "inf" and "nan" are no spreadsheet numbers
            cell.kind = CellKind::Number;
            cell.number = number;
        }
    }
    const quint64 key = WorksheetData::key(rowNumber, column);
    if (hasFormula && formula.formula.isValid()) {
        cell.flags |= CellRecord::HasFormula;
        if (formula.formula.formulaType() == CellFormula::ArrayType
            || formula.formula.formulaType() == CellFormula::DataTableType)
            ++sheet.coveringFormulas;
        sheet.formulas.insert(key, formula);
    } else {
        sheet.formulas.remove(key);
    }
    if (!extra.isEmpty()) {
        cell.flags |= CellRecord::HasExtra;
        sheet.cellExtras.insert(key, extra);
    }
}

namespace {

class SheetReader
{
public:
    SheetReader(QIODevice *device, WorksheetData &sheet, WorkbookData &book)
        : r(device), sheet(sheet), book(book)
    {
    }
    bool run(QString *error);

private:
    void readSheetData();
    void readRow();
    void readCell(int rowNumber, int &lastColumn);
    void readColumns();
    void readMerges();

    QXmlStreamReader r;
    WorksheetData &sheet;
    WorkbookData &book;
    QVector<CellRange> loadedMerges;
};

bool SheetReader::run(QString *error)
{
    bool seenRoot = false;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (!r.isStartElement())
            continue;
        if (!seenRoot) {
            seenRoot = true;
            if (r.name() != QLatin1String("worksheet") && r.name() != QLatin1String("macrosheet")) {
                r.raiseError(QStringLiteral("not a worksheet"));
                break;
            }
            sheet.rootAttributes = Xml::rootAttributesOf(r);
            if (r.name() != QLatin1String("worksheet"))
                sheet.rootName = r.qualifiedName().toString();
            continue;
        }
        const QString name = r.name().toString();
        if (name == QLatin1String("sheetData")) {
            readSheetData();
            sheet.items.append({name, QByteArray()});
        } else if (name == QLatin1String("cols")) {
            readColumns();
            sheet.items.append({name, QByteArray()});
        } else if (name == QLatin1String("mergeCells")) {
            readMerges();
            sheet.items.append({name, QByteArray()});
        } else if (name == QLatin1String("dimension")) {
            r.skipCurrentElement();
            sheet.items.append({name, QByteArray()});
        } else {
            if (name == QLatin1String("drawing"))
                for (const QXmlStreamAttribute &a : r.attributes())
                    if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("/relationships")))
                        sheet.drawingRelId = a.value().toString();
            sheet.items.append({name, Xml::captureElement(r, sheet.rootAttributes)});
        }
    }
    if (r.hasError() || !seenRoot) {
        *error = r.hasError() ? r.errorString() : QStringLiteral("empty worksheet part");
        return false;
    }
    return true;
}

void SheetReader::readSheetData()
{
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("row"))
            readRow();
        else
            r.skipCurrentElement();
    }
}

void SheetReader::readRow()
{
    const QXmlStreamAttributes attributes = r.attributes();
    int number = sheet.rows.empty() ? 1 : sheet.rows.back().row + 1;
    double height = -1;
    quint32 style = 0;
    quint8 flags = 0, outline = 0;
    AttributeList extra = namespacesOf(r); // declared here for an attribute of the row
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringRef n = a.qualifiedName();
        const QStringRef v = a.value();
        if (n == QLatin1String("r"))
            number = v.toInt();
        else if (n == QLatin1String("ht"))
            height = v.toDouble();
        else if (n == QLatin1String("s"))
            style = v.toUInt();
        else if (n == QLatin1String("customHeight"))
            flags |= (v == QLatin1String("1") || v == QLatin1String("true")) ? RowRecord::CustomHeight : 0;
        else if (n == QLatin1String("hidden"))
            flags |= (v == QLatin1String("1") || v == QLatin1String("true")) ? RowRecord::Hidden : 0;
        else if (n == QLatin1String("customFormat"))
            flags |= (v == QLatin1String("1") || v == QLatin1String("true")) ? RowRecord::CustomFormat : 0;
        else if (n == QLatin1String("collapsed"))
            flags |= (v == QLatin1String("1") || v == QLatin1String("true")) ? RowRecord::Collapsed : 0;
        else if (n == QLatin1String("outlineLevel"))
            outline = quint8(qBound(0, v.toInt(), 7));
        else if (n != QLatin1String("spans"))
            extra.append({n.toString(), v.toString()});
    }
    if (number < 1 || number > MaxRows) {
        r.skipCurrentElement();
        return;
    }
    RowRecord *row = &sheet.row(number);
    row->height = height;
    row->style = style;
    row->flags = flags;
    row->outline = outline;
    row->extra = sheet.internAttributes(extra);
    int lastColumn = row->cells.empty() ? 0 : row->cells.back().column;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("c"))
            readCell(number, lastColumn);
        else
            r.skipCurrentElement();
    }
}

void SheetReader::readCell(int rowNumber, int &lastColumn)
{
    if (--cellBudget < 0) {
        r.raiseError(QStringLiteral("too many cells"));
        return;
    }
    const QXmlStreamAttributes attributes = r.attributes();
    int column = lastColumn + 1;
    quint32 style = 0;
    QStringRef type;
    AttributeList extra = namespacesOf(r);
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringRef n = a.qualifiedName();
        if (n == QLatin1String("r")) {
            int refRow = 0, refColumn = 0;
            if (parseCellReference(a.value().unicode(), a.value().size(), &refRow, &refColumn))
                column = refColumn;
        } else if (n == QLatin1String("s")) {
            style = a.value().toUInt();
        } else if (n == QLatin1String("t")) {
            type = a.value();
        } else {
            extra.append({n.toString(), a.value().toString()});
        }
    }
    if (column < 1 || column > MaxColumns) {
        r.skipCurrentElement();
        return;
    }
    const QString typeText = type.toString();
    QString valueText;
    bool hasValue = false;
    FormulaRecord formula;
    bool hasFormula = false;
    SharedStrings::Entry inlineText;
    bool hasInline = false;
    while (r.readNextStartElement()) {
        const QStringRef n = r.name();
        if (n == QLatin1String("v")) {
            valueText = r.readElementText();
            hasValue = true;
        } else if (n == QLatin1String("f")) {
            hasFormula = true;
            CellFormula::FormulaType ftype = CellFormula::NormalType;
            CellRange ref;
            int si = -1;
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QStringRef an = a.qualifiedName();
                if (an == QLatin1String("t")) {
                    if (a.value() == QLatin1String("array"))
                        ftype = CellFormula::ArrayType;
                    else if (a.value() == QLatin1String("dataTable"))
                        ftype = CellFormula::DataTableType;
                    else if (a.value() == QLatin1String("shared"))
                        ftype = CellFormula::SharedType;
                } else if (an == QLatin1String("ref")) {
                    ref = CellRange(a.value().toString());
                } else if (an == QLatin1String("si")) {
                    si = a.value().toInt();
                } else {
                    formula.extra.append({an.toString(), a.value().toString()});
                }
            }
            const QString text = r.readElementText();
            formula.formula = CellFormula(text, ref, ftype);
            if (text.startsWith(QLatin1Char('='))) // kept verbatim, even a leading "="
                formula.formula = CellFormula(QLatin1Char('=') + text, ref, ftype);
            formula.formula.setSharedIndex(si);
        } else if (n == QLatin1String("is")) {
            inlineText = SharedStrings::readItem(r);
            hasInline = true;
        } else {
            r.skipCurrentElement();
        }
    }
    if (r.hasError())
        return;
    lastColumn = qMax(lastColumn, column);
    storeCell(sheet, book, rowNumber, column, style, typeText, valueText, hasValue, formula, hasFormula,
              inlineText.text, hasInline, extra);
}

void SheetReader::readColumns()
{
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("col")) {
            r.skipCurrentElement();
            continue;
        }
        ColumnSpan span;
        for (const QXmlStreamAttribute &a : r.attributes()) {
            const QStringRef n = a.qualifiedName();
            const QStringRef v = a.value();
            const bool on = v == QLatin1String("1") || v == QLatin1String("true");
            if (n == QLatin1String("min"))
                span.first = v.toInt();
            else if (n == QLatin1String("max"))
                span.last = v.toInt();
            else if (n == QLatin1String("width"))
                span.width = v.toDouble();
            else if (n == QLatin1String("style")) {
                span.style = v.toUInt();
                span.flags |= ColumnSpan::HasStyle;
            } else if (n == QLatin1String("hidden"))
                span.flags |= on ? ColumnSpan::Hidden : 0;
            else if (n == QLatin1String("customWidth"))
                span.flags |= on ? ColumnSpan::CustomWidth : 0;
            else if (n == QLatin1String("bestFit"))
                span.flags |= on ? ColumnSpan::BestFit : 0;
            else if (n == QLatin1String("collapsed"))
                span.flags |= on ? ColumnSpan::Collapsed : 0;
            else if (n == QLatin1String("outlineLevel"))
                span.outline = quint8(qBound(0, v.toInt(), 7));
            else
                span.extra.append({n.toString(), v.toString()});
        }
        r.skipCurrentElement();
        span.first = qMax(1, span.first);
        span.last = qMin(MaxColumns, span.last);
        // Spans must rise and not overlap; a file that breaks this keeps what fits.
        if (span.first > span.last || (!sheet.columns.empty() && sheet.columns.back().last >= span.first))
            continue;
        sheet.columns.push_back(span);
    }
}

void SheetReader::readMerges()
{
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("mergeCell")) {
            const CellRange range(r.attributes().value(QLatin1String("ref")).toString());
            // Invalid, one-cell and overlapping ranges would make spreadsheet programs repair the file.
            if (range.isValid() && (range.rowCount() > 1 || range.columnCount() > 1))
                sheet.merges.add(range);
        }
        r.skipCurrentElement();
    }
}
} // namespace

void resetCellBudget()
{
    cellBudget = maxCells;
}

bool takeCellsFromBudget(qint64 count)
{
    cellBudget -= count;
    return cellBudget >= 0;
}

bool scanSheetData(const char *begin, const char *end, WorksheetData &sheet, WorkbookData &book);

namespace {
void clearSheetModel(WorksheetData &sheet)
{
    sheet.rootAttributes.clear();
    sheet.items.clear();
    sheet.rows.clear();
    sheet.cellArena.reset();
    sheet.texts.clear();
    sheet.formulas.clear();
    sheet.coveringFormulas = 0;
    sheet.cellExtras.clear();
    sheet.attributePool = {AttributeList()};
    sheet.attributePoolIndex.clear();
    sheet.columns.clear();
    sheet.merges = MergeList();
    sheet.drawingRelId.clear();
}
} // namespace

namespace {
// Bytes inflated at a time while the rows are scanned: the part is never held whole.
constexpr int PieceSize = 1 << 20;
// The fewest bytes a row takes (<row r="1"/>), for bounding what a declared dimension may reserve.
constexpr qint64 MinRowBytes = 12;

// Where `text` first occurs in `buffer`, -1 if nowhere: a search that skips ahead by up to the needle's length,
// where QByteArray's looks at every byte of the many MB a sheet's rows take.
int indexOf(const QByteArray &buffer, const char *text)
{
    const char *end = buffer.constData() + buffer.size();
    const char *at = std::search(buffer.constData(), end,
                                 std::boyer_moore_horspool_searcher<const char *>(text, text + std::strlen(text)));
    return at == end ? -1 : int(at - buffer.constData());
}

// Appends what the device gives, up to PieceSize bytes; false at the end of the part or on a read error.
bool readPiece(QIODevice *device, QByteArray *buffer)
{
    const int had = buffer->size();
    buffer->resize(had + PieceSize);
    const qint64 n = device->read(buffer->data() + had, PieceSize);
    buffer->resize(had + int(qMax<qint64>(n, 0)));
    return n > 0;
}

// Where the last row that starts in `buffer` starts; 0 when none starts after the first byte.
int lastRowStart(const QByteArray &buffer)
{
    for (int at = buffer.lastIndexOf("<row"); at > 0; at = buffer.lastIndexOf("<row", at - 1)) {
        if (at + 4 < buffer.size()) {
            const char next = buffer.at(at + 4);
            if (next == ' ' || next == '>' || next == '/' || next == '\n' || next == '\r' || next == '\t')
                return at;
        }
    }
    return 0;
}

// The last row the <dimension> in the head of a part declares; 0 when it declares none.
int declaredLastRow(const QByteArray &head)
{
    const int at = head.indexOf("<dimension");
    const int ref = at < 0 ? -1 : head.indexOf("ref=", at);
    const int gt = at < 0 ? -1 : head.indexOf('>', at);
    if (ref < 0 || ref > gt || ref + 5 >= head.size())
        return 0;
    const char quote = head.at(ref + 4);
    const int end = head.indexOf(quote, ref + 5);
    if (end < 0 || end > gt)
        return 0;
    const CellRange range(QString::fromLatin1(head.constData() + ref + 5, end - ref - 5));
    return range.isValid() ? range.lastRow() : 0;
}

enum class Streamed { Rows, Whole, GaveUp };

// Room for the rows the sheet declares in `head` (the part before <sheetData>), within what the part could hold;
// the rows reserved.
qint64 reserveRows(WorksheetData &sheet, const QByteArray &head, qint64 sizeBound)
{
    const qint64 rows = qMin<qint64>(declaredLastRow(head), sizeBound / MinRowBytes);
    if (rows > 0)
        sheet.rows.reserve(size_t(rows));
    return rows;
}

// The same for a part held whole: the rows are scanned in one go, and `outside` holds the rest as streamRows()
// gives it.
Streamed scanRows(const QByteArray &part, WorksheetData &sheet, WorkbookData &book, QByteArray *outside)
{
    const int open = part.indexOf("<sheetData");
    const int tagEnd = open < 0 ? -1 : part.indexOf('>', open);
    if (tagEnd < 0 || part.at(tagEnd - 1) == '/') {
        *outside = part;
        return Streamed::Whole;
    }
    // The rows end near the end of the part: searched from there. Should another "</sheetData>" follow the
    // first (in a comment), the scanner meets the first and leaves the sheet to the general reader.
    const int close = part.lastIndexOf("</sheetData>");
    if (close < tagEnd)
        return Streamed::GaveUp;
    reserveRows(sheet, part.left(open), part.size());
    if (!scanSheetData(part.constData() + tagEnd + 1, part.constData() + close, sheet, book))
        return Streamed::GaveUp;
    *outside = part.left(tagEnd + 1);
    outside->append(part.constData() + close, part.size() - close);
    return Streamed::Rows;
}

// Reads a sheet part from `device`, scanning the rows of <sheetData> a piece at a time as they inflate. Rows: the
// rows are stored and `outside` holds the rest of the part (an empty <sheetData>) for the general reader. Whole:
// the part has no rows the scanner can take on their own, and `outside` holds all of it. GaveUp: the scanner met a
// form it leaves to the general reader, or the part could not be read.
Streamed streamRows(QIODevice *device, qint64 sizeBound, WorksheetData &sheet, WorkbookData &book,
                    QByteArray *outside)
{
    QByteArray buffer;
    // Room for a piece and the part of a row left from the piece before: the buffer is never moved as it refills.
    buffer.reserve(2 * PieceSize);
    int open = -1, tagEnd = -1, searchFrom = 0;
    while (tagEnd < 0) {
        open = buffer.indexOf("<sheetData", searchFrom);
        tagEnd = open < 0 ? -1 : buffer.indexOf('>', open);
        searchFrom = open >= 0 ? open : qMax(0, buffer.size() - 9);
        if (tagEnd < 0 && !readPiece(device, &buffer)) {
            *outside = buffer;
            return Streamed::Whole;
        }
    }
    if (buffer.at(tagEnd - 1) == '/') { // <sheetData/>: nothing to scan
        while (readPiece(device, &buffer)) {
        }
        *outside = buffer;
        return Streamed::Whole;
    }
    const qint64 rows = reserveRows(sheet, buffer.left(open), sizeBound);
    *outside = buffer.left(tagEnd + 1);
    buffer.remove(0, tagEnd + 1);
    // Without a declared dimension, room for the rows the part's size suggests once the first piece is scanned.
    qint64 scanned = 0;
    auto reserveByPace = [&] {
        if (rows > 0 || scanned <= 0 || sheet.rows.empty() || sheet.rows.capacity() > sheet.rows.size() * 2)
            return;
        const qint64 estimate = qint64(sheet.rows.size()) * (sizeBound / scanned + 1) * 5 / 4;
        sheet.rows.reserve(size_t(std::min({estimate, sizeBound / MinRowBytes, qint64(MaxRows)})));
    };
    for (;;) {
        const int close = indexOf(buffer, "</sheetData>");
        if (close >= 0) {
            if (!scanSheetData(buffer.constData(), buffer.constData() + close, sheet, book))
                return Streamed::GaveUp;
            outside->append(buffer.constData() + close, buffer.size() - close);
            buffer.clear();
            while (readPiece(device, &buffer)) {
                outside->append(buffer);
                buffer.resize(0);
            }
            return Streamed::Rows;
        }
        const int cut = lastRowStart(buffer);
        if (cut > 0) {
            if (!scanSheetData(buffer.constData(), buffer.constData() + cut, sheet, book))
                return Streamed::GaveUp;
            buffer.remove(0, cut);
            scanned += cut;
            reserveByPace();
        }
        if (!readPiece(device, &buffer))
            return Streamed::GaveUp; // the part ends inside <sheetData>: the general reader says why
    }
}

bool readWholeWorksheet(const QByteArray &bytes, WorksheetData &sheet, WorkbookData &book, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return SheetReader(&buffer, sheet, book).run(error);
}
} // namespace

bool readWorksheet(PackageReader &zip, const QString &part, WorksheetData &sheet, WorkbookData &book, QString *error)
{
    // The rows go through the fast scanner as the part inflates; everything around them through the general
    // reader. Whatever the scanner leaves, the general reader reads from the whole part again.
    const qint64 budget = cellBudget;
    const qint64 inflateBudget = zip.inflateBudget();
    QByteArray outside;
    Streamed streamed = Streamed::GaveUp;
    // A part of a modest size is inflated whole first (faster than in pieces), a larger one streams.
    QByteArray whole;
    const bool held = zip.readWhole(part, &whole);
    if (held)
        streamed = scanRows(whole, sheet, book, &outside);
    else if (std::unique_ptr<QIODevice> device = zip.openPart(part))
        streamed = streamRows(device.get(), zip.inflatedSizeBound(part), sheet, book, &outside);
    if (!zip.errorString().isEmpty())
        return false;
    if (streamed == Streamed::Rows) {
        QBuffer buffer(&outside);
        buffer.open(QIODevice::ReadOnly);
        if (SheetReader(&buffer, sheet, book).run(error))
            return true;
    }
    if (streamed == Streamed::Whole)
        return readWholeWorksheet(outside, sheet, book, error);
    clearSheetModel(sheet);
    cellBudget = budget;
    error->clear();
    if (held)
        return readWholeWorksheet(whole, sheet, book, error);
    zip.restoreInflateBudget(inflateBudget);
    outside.clear();
    return zip.read(part, &outside) && readWholeWorksheet(outside, sheet, book, error);
}

int worksheetElementRank(const QString &name)
{
    return rankInWorksheet(name);
}

} // namespace Xlsx
