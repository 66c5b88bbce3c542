// Pictures of a work sheet: read from its drawing part, inserted as new two-cell anchors. The drawing part stays
// as written apart from the anchors we add, so charts and shapes in it are kept.
#include "xlsxworkbook_p.h"
#include <QBuffer>
#include <QImage>

namespace Xlsx {

namespace {
const QString drawingType = QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml");
const QString xdrNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString aNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString rNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// One anchor marker: 0-based column and row with their offsets.
struct Marker {
    int column = -1, row = -1;
    qint64 columnOffset = 0, rowOffset = 0;
};

void readMarker(QXmlStreamReader &r, Marker *m)
{
    while (r.readNextStartElement()) {
        const QString text = r.readElementText();
        if (r.name() == QLatin1String("col"))
            m->column = text.toInt();
        else if (r.name() == QLatin1String("row"))
            m->row = text.toInt();
        else if (r.name() == QLatin1String("colOff"))
            m->columnOffset = text.toLongLong();
        else if (r.name() == QLatin1String("rowOff"))
            m->rowOffset = text.toLongLong();
    }
}

void loadImages(WorksheetData &sheet)
{
    if (sheet.imagesLoaded)
        return;
    sheet.imagesLoaded = true;
    const WorkbookData &book = *sheet.workbook;
    if (sheet.drawingPart.isEmpty() || !book.parts.contains(sheet.drawingPart))
        return;
    const Relationships rels = book.partRels.value(sheet.drawingPart.toLower());
    QXmlStreamReader r(book.parts.value(sheet.drawingPart));
    Marker from, to;
    QString embed;
    int depth = 0, anchorDepth = -1;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (r.isEndElement()) {
            if (depth == anchorDepth) {
                if (!embed.isEmpty() && from.row >= 0 && from.column >= 0) {
                    for (const Relationship &rel : rels)
                        if (rel.id == embed && !rel.external && book.parts.contains(rel.part)) {
                            ImageRecord image;
                            image.mediaPart = rel.part;
                            if (to.row < 0) // one-cell anchors cover their cell
                                to = from;
                            const int lastRow = qMax(from.row + 1, to.row + (to.rowOffset > 0 ? 1 : 0));
                            const int lastColumn = qMax(from.column + 1, to.column + (to.columnOffset > 0 ? 1 : 0));
                            image.anchor = CellRange(from.row + 1, from.column + 1, lastRow, lastColumn);
                            sheet.images.append(image);
                        }
                }
                anchorDepth = -1;
            }
            --depth;
            continue;
        }
        if (!r.isStartElement())
            continue;
        ++depth;
        const QStringRef name = r.name();
        if (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor")) {
            anchorDepth = depth;
            from = Marker();
            to = Marker();
            embed.clear();
        } else if (anchorDepth > 0 && name == QLatin1String("from")) {
            readMarker(r, &from);
            --depth;
        } else if (anchorDepth > 0 && name == QLatin1String("to")) {
            readMarker(r, &to);
            --depth;
        } else if (anchorDepth > 0 && name == QLatin1String("blip")) {
            for (const QXmlStreamAttribute &a : r.attributes())
                if (a.name() == QLatin1String("embed"))
                    embed = a.value().toString();
        }
    }
}

QByteArray anchorXml(const CellRange &anchor, const QString &relId, int shapeId)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    auto marker = [&](const QString &name, int column, int row) {
        w.writeStartElement(name);
        w.writeTextElement(QStringLiteral("xdr:col"), QString::number(column));
        w.writeTextElement(QStringLiteral("xdr:colOff"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("xdr:row"), QString::number(row));
        w.writeTextElement(QStringLiteral("xdr:rowOff"), QStringLiteral("0"));
        w.writeEndElement();
    };
    w.writeStartElement(QStringLiteral("xdr:twoCellAnchor"));
    w.writeAttribute(QStringLiteral("xmlns:xdr"), xdrNamespace);
    w.writeAttribute(QStringLiteral("xmlns:a"), aNamespace);
    w.writeAttribute(QStringLiteral("xmlns:r"), rNamespace);
    w.writeAttribute(QStringLiteral("editAs"), QStringLiteral("oneCell"));
    marker(QStringLiteral("xdr:from"), anchor.firstColumn() - 1, anchor.firstRow() - 1);
    marker(QStringLiteral("xdr:to"), anchor.lastColumn(), anchor.lastRow());
    w.writeStartElement(QStringLiteral("xdr:pic"));
    w.writeStartElement(QStringLiteral("xdr:nvPicPr"));
    w.writeEmptyElement(QStringLiteral("xdr:cNvPr"));
    w.writeAttribute(QStringLiteral("id"), QString::number(shapeId));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture %1").arg(shapeId));
    w.writeStartElement(QStringLiteral("xdr:cNvPicPr"));
    w.writeEmptyElement(QStringLiteral("a:picLocks"));
    w.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("xdr:blipFill"));
    w.writeEmptyElement(QStringLiteral("a:blip"));
    w.writeAttribute(QStringLiteral("r:embed"), relId);
    w.writeStartElement(QStringLiteral("a:stretch"));
    w.writeEmptyElement(QStringLiteral("a:fillRect"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("xdr:spPr"));
    w.writeStartElement(QStringLiteral("a:prstGeom"));
    w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    w.writeEmptyElement(QStringLiteral("a:avLst"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement(); // pic
    w.writeEmptyElement(QStringLiteral("xdr:clientData"));
    w.writeEndElement();
    return bytes;
}

// PNG, JPEG or BMP by signature; empty for anything else.
QString imageExtension(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpeg");
    if (data.startsWith("BM") && data.size() > 26)
        return QStringLiteral("bmp");
    return QString();
}
} // namespace

int Worksheet::imageCount() const
{
    loadImages(*ws());
    return ws()->images.size();
}

QByteArray Worksheet::imageData(int index) const
{
    loadImages(*ws());
    if (index < 0 || index >= ws()->images.size())
        return QByteArray();
    return ws()->workbook->parts.value(ws()->images.at(index).mediaPart);
}

bool Worksheet::image(int index, QImage &image, CellRange &anchor) const
{
    const QByteArray data = imageData(index);
    if (data.isEmpty())
        return false;
    image = QImage::fromData(data);
    anchor = ws()->images.at(index).anchor;
    return !image.isNull();
}

bool Worksheet::getImage(int index, QImage &image, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn) const
{
    CellRange anchor;
    if (!this->image(index, image, anchor))
        return false;
    firstRow = anchor.firstRow();
    firstColumn = anchor.firstColumn();
    lastRow = anchor.lastRow();
    lastColumn = anchor.lastColumn();
    return true;
}

bool Worksheet::insertImage(const CellRange &anchor, const QByteArray &encoded)
{
    const QString extension = imageExtension(encoded);
    if (!anchor.isValid() || extension.isEmpty())
        return false;
    WorksheetData &sheet = *ws();
    WorkbookData &book = *sheet.workbook;
    loadImages(sheet);
    if (sheet.drawingPart.isEmpty() || !book.parts.contains(sheet.drawingPart)) {
        sheet.drawingPart = book.unusedPartName(QStringLiteral("xl/drawings/drawing%1.xml"));
        book.parts.insert(sheet.drawingPart,
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                         "<xdr:wsDr xmlns:xdr=\"%1\" xmlns:a=\"%2\"></xdr:wsDr>")
                              .arg(xdrNamespace, aNamespace)
                              .toUtf8());
        book.types.overrides.insert(sheet.drawingPart, drawingType);
        Relationship rel;
        rel.id = Rel::unusedId(sheet.rels);
        rel.type = Rel::typeUri("drawing");
        rel.part = sheet.drawingPart;
        rel.target = Rel::relativeTarget(sheet.partName, sheet.drawingPart).startsWith(QLatin1Char('/'))
            ? QStringLiteral("../drawings/") + sheet.drawingPart.section(QLatin1Char('/'), -1)
            : Rel::relativeTarget(sheet.partName, sheet.drawingPart);
        sheet.rels.append(rel);
        sheet.drawingRelId = rel.id;
        for (XmlItem &item : sheet.items) // a kept <drawing> naming another part gives way
            if (item.name == QLatin1String("drawing"))
                item.raw.clear();
    }
    const QString mediaPart = book.unusedPartName(QStringLiteral("xl/media/image%1.") + extension);
    book.parts.insert(mediaPart, encoded);
    book.types.defaults.insert(extension, QStringLiteral("image/") + extension);
    const QString drawingKey = sheet.drawingPart.toLower();
    Relationships rels = book.partRels.value(drawingKey);
    Relationship rel;
    rel.id = Rel::unusedId(rels);
    rel.type = Rel::typeUri("image");
    rel.part = mediaPart;
    rel.target = QStringLiteral("../media/") + mediaPart.section(QLatin1Char('/'), -1);
    rels.append(rel);
    book.partRels.insert(drawingKey, rels);
    book.parts.insert(Rel::relsPartOf(sheet.drawingPart), Rel::write(rels));

    QByteArray drawing = book.parts.value(sheet.drawingPart);
    const int close = drawing.lastIndexOf("</");
    if (close < 0 || !drawing.mid(close).contains("wsDr"))
        return false;
    const int shapeId = 1000 + drawing.count("cNvPr");
    drawing.insert(close, anchorXml(anchor, rel.id, shapeId));
    book.parts.insert(sheet.drawingPart, drawing);
    ImageRecord image;
    image.mediaPart = mediaPart;
    image.anchor = anchor;
    sheet.images.append(image);
    return true;
}

bool Worksheet::insertImage(const CellRange &anchor, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return false;
    return insertImage(anchor, png);
}

bool Worksheet::insertImage(int firstRow, int firstColumn, int lastRow, int lastColumn, const QImage &image)
{
    return insertImage(CellRange(firstRow, firstColumn, lastRow, lastColumn), image);
}

} // namespace Xlsx
