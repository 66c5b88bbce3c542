// Writes a worksheet part: the modelled elements from the model, every other element as it was loaded, all in the
// order the schema asks for.
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"
#include <QRegularExpression>

namespace Xlsx {

namespace {
const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QString cellName(int row, int column)
{
    char buffer[16];
    int n = 0;
    char letters[4];
    int k = 0;
    while (column > 0) {
        letters[k++] = char('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    while (k > 0)
        buffer[n++] = letters[--k];
    char digits[8];
    int d = 0;
    while (row > 0) {
        digits[d++] = char('0' + row % 10);
        row /= 10;
    }
    while (d > 0)
        buffer[n++] = digits[--d];
    return QString::fromLatin1(buffer, n);
}

bool rowHasContent(const RowRecord &row)
{
    return !row.cells.empty() || row.height >= 0 || row.flags || row.style || row.extra || row.outline;
}

CellRange dimensionOf(const WorksheetData &sheet)
{
    int firstRow = 0, lastRow = 0, firstColumn = MaxColumns + 1, lastColumn = 0;
    for (const RowRecord &row : sheet.rows) {
        if (row.cells.empty())
            continue;
        if (!firstRow)
            firstRow = row.row;
        lastRow = row.row;
        firstColumn = qMin(firstColumn, int(row.cells.front().column));
        lastColumn = qMax(lastColumn, int(row.cells.back().column));
    }
    if (!firstRow)
        return CellRange();
    return CellRange(firstRow, firstColumn, lastRow, lastColumn);
}

QByteArray withTabSelection(const QByteArray &sheetViews, bool selected)
{
    QString text = QString::fromUtf8(sheetViews);
    static const QRegularExpression tabSelected(QStringLiteral(" tabSelected=\"[^\"]*\""));
    text.remove(tabSelected);
    if (selected) {
        static const QRegularExpression view(QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?sheetView)([ />])"));
        const QRegularExpressionMatch m = view.match(text);
        if (m.hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(),
                         QLatin1Char('<') + m.captured(1) + QStringLiteral(" tabSelected=\"1\"") + m.captured(2));
    }
    return text.toUtf8();
}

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

private:
    void cell(int row, const CellRecord &cell);
    XmlOut &out;
    QXmlStreamWriter &w;
    const WorksheetData &sheet;
    int styleCount;
};

void SheetWriter::sheetData()
{
    out.start(QStringLiteral("sheetData"));
    const QString one = QStringLiteral("1");
    for (const RowRecord &row : sheet.rows) {
        if (!rowHasContent(row))
            continue;
        out.start(QStringLiteral("row"));
        out.attribute(QStringLiteral("r"), QString::number(row.row));
        if (row.style && int(row.style) < styleCount) {
            out.attribute(QStringLiteral("s"), QString::number(row.style));
            out.attribute(QStringLiteral("customFormat"), one);
        }
        if (row.height >= 0) {
            out.attribute(QStringLiteral("ht"), Xml::number(row.height));
            if (row.flags & RowRecord::CustomHeight)
                out.attribute(QStringLiteral("customHeight"), one);
        }
        if (row.flags & RowRecord::Hidden)
            out.attribute(QStringLiteral("hidden"), one);
        if (row.outline)
            out.attribute(QStringLiteral("outlineLevel"), QString::number(row.outline));
        if (row.flags & RowRecord::Collapsed)
            out.attribute(QStringLiteral("collapsed"), one);
        if (row.extra && int(row.extra) < sheet.attributePool.size())
            out.attributes(sheet.attributePool.at(int(row.extra)));
        for (const CellRecord &c : row.cells)
            cell(row.row, c);
        out.end();
    }
    out.end();
}

void SheetWriter::cell(int row, const CellRecord &c)
{
    w.writeStartElement(QStringLiteral("c"));
    w.writeAttribute(QStringLiteral("r"), cellName(row, c.column));
    if (c.style && int(c.style) < styleCount)
        w.writeAttribute(QStringLiteral("s"), QString::number(c.style));
    QString value;
    switch (c.kind) {
    case CellKind::SharedString:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
        value = QString::number(c.index);
        break;
    case CellKind::Number:
        value = Xml::number(c.number);
        break;
    case CellKind::Boolean:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
        value = c.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case CellKind::Error:
    case CellKind::Text:
        w.writeAttribute(QStringLiteral("t"), c.kind == CellKind::Error ? QStringLiteral("e") : QStringLiteral("str"));
        value = Xml::encodeEscapes(sheet.texts.value(int(c.index)));
        break;
    case CellKind::Blank:
        break;
    }
    const quint64 key = WorksheetData::key(row, c.column);
    if (c.flags & CellRecord::HasExtra)
        out.attributes(sheet.cellExtras.value(key));
    if (c.flags & CellRecord::HasFormula) {
        const FormulaRecord f = sheet.formulas.value(key);
        w.writeStartElement(QStringLiteral("f"));
        switch (f.formula.formulaType()) {
        case CellFormula::ArrayType:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("array"));
            break;
        case CellFormula::DataTableType:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("dataTable"));
            break;
        case CellFormula::SharedType:
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("shared"));
            break;
        case CellFormula::NormalType:
            break;
        }
        if (f.formula.reference().isValid() && f.formula.formulaType() != CellFormula::NormalType)
            w.writeAttribute(QStringLiteral("ref"), f.formula.reference().toString());
        if (f.formula.formulaType() == CellFormula::SharedType && f.formula.sharedIndex() >= 0)
            w.writeAttribute(QStringLiteral("si"), QString::number(f.formula.sharedIndex()));
        out.attributes(f.extra);
        if (!f.formula.formulaText().isEmpty())
            w.writeCharacters(f.formula.formulaText());
        w.writeEndElement();
    }
    if (c.kind != CellKind::Blank)
        w.writeTextElement(QStringLiteral("v"), value);
    w.writeEndElement();
}

void SheetWriter::columns()
{
    out.start(QStringLiteral("cols"));
    const QString one = QStringLiteral("1");
    for (const ColumnSpan &span : sheet.columns) {
        w.writeEmptyElement(QStringLiteral("col"));
        out.attribute(QStringLiteral("min"), QString::number(span.first));
        out.attribute(QStringLiteral("max"), QString::number(span.last));
        out.attribute(QStringLiteral("width"), Xml::number(span.width >= 0 ? span.width : 8.7109375));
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

void writeWorksheet(XmlOut &out, WorksheetData &sheet, const WorkbookData &book, bool selected)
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
    out.start(QStringLiteral("worksheet"));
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

} // namespace Xlsx
