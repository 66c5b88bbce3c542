// Pictures of a work sheet: read from its drawing part, inserted as new two-cell anchors. The drawing part stays
// as written apart from the anchors we add, so charts and shapes in it are kept.
#include "xlsxworkbook_p.h"
#include "xlsxchart.h"
#include "xlsxdrawing_p.h"
#include "xlsxsheetobjects.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <functional>

namespace Xlsx {

namespace {
// Registered as an override for a drawing part made here; a drawing that came with the workbook
// keeps the type it already has.
const QString drawingType = QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml");
const QString xdrNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString aNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString rNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// One anchor marker: 0-based column and row with their offsets.
struct Marker {
    // The -1 marks a marker that was not read: loadImages drops an anchor with no `from`, and
    // takes one with no `to` as a one-cell anchor.
    int column = -1, row = -1;
    qint64 columnOffset = 0, rowOffset = 0;
};

// Expects the reader on the start tag of `from` or `to` and leaves it on the matching end tag.
// That end tag is thus consumed here, so the caller has to take its depth down by one itself.
void readMarker(QXmlStreamReader &r, Marker *m)
{
    while (r.readNextStartElement()) {
        // readElementText moves on to the child's end tag, whose name is the same, so the name can
        // still be compared afterwards. Text that is not a number reads as 0.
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

// Fills sheet.images from the drawing part, in document order, the first time it is called for a
// sheet. Only pictures in one-cell and two-cell anchors are taken; under any other element
// anchorDepth stays -1 and the content is passed over.
void loadImages(WorksheetData &sheet)
{
    if (sheet.imagesLoaded)
        return;
    // Set before the checks below, so a sheet without a drawing is not looked at again, and
    // pictures inserted later, which insertImage appends itself, are not read a second time.
    sheet.imagesLoaded = true;
    const WorkbookData &book = *sheet.workbook;
    if (sheet.drawingPart.isEmpty() || !book.parts.contains(sheet.drawingPart))
        return;
    // Relationships are kept under the lower-case part name, whereas `parts` is looked up with the
    // name as it stands. relateFromDrawing stores under the same lower-case key.
    const Relationships rels = book.partRels.value(sheet.drawingPart.toLower());
    QXmlStreamReader r(book.parts.value(sheet.drawingPart));
    Marker from, to;
    QPair<qint64, qint64> extent{-1, -1}; // a one-cell anchor's <xdr:ext cx cy>
    QString embed;
    // depth counts the open elements: the root is 1, an anchor directly in it is 2. anchorDepth
    // holds the depth of the anchor being read, or -1 outside one.
    int depth = 0, anchorDepth = -1;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (r.isEndElement()) {
            // Only the anchor's own end tag has this depth, and by then its markers, size and
            // picture id have been gathered, whatever their order. The test must come before
            // --depth.
            if (depth == anchorDepth) {
                // An anchor holding a chart or a plain shape has no embed id and gives no record.
                if (!embed.isEmpty() && from.row >= 0 && from.column >= 0) {
                    for (const Relationship &rel : rels)
                        if (rel.id == embed && !rel.external && book.parts.contains(rel.part)) {
                            // A picture is recorded only if its relationship is internal and its
                            // part is in the workbook, so mediaPart names an existing part at this
                            // point.
                            ImageRecord image;
                            image.mediaPart = rel.part;
                            if (to.row < 0) { // a one-cell anchor: its size says which cells it covers
                                to = from;
                                image.width = extent.first;
                                image.height = extent.second;
                                image.columnOffset = from.columnOffset;
                                image.rowOffset = from.rowOffset;
                            }
                            // The `to` marker is a 0-based edge, so with no offset the cell it
                            // names is not covered. A `to` row of 6 with offset 0 ends at row 6
                            // counted from 1; with an offset above 0 the picture reaches into row
                            // 7. qMax keeps at least the first cell, which is also all a one-cell
                            // anchor gets here; Worksheet::image works out the rest from the size.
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
        // Everything gathered is reset at each anchor, or one without a `to` or a picture would
        // inherit those of the anchor before it.
        if (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor")) {
            anchorDepth = depth;
            from = Marker();
            to = Marker();
            extent = {-1, -1};
            embed.clear();
        } else if (anchorDepth > 0 && depth == anchorDepth + 1 && name == QLatin1String("ext")) {
            // Only an `ext` directly under the anchor is its size. The same name also occurs
            // deeper, such as the a:ext inside a frame's xfrm, and must not replace it. A missing
            // or unreadable number becomes 0.
            extent = {r.attributes().value(QLatin1String("cx")).toLongLong(),
                      r.attributes().value(QLatin1String("cy")).toLongLong()};
        } else if (anchorDepth > 0 && name == QLatin1String("from")) {
            readMarker(r, &from);
            --depth;
        } else if (anchorDepth > 0 && name == QLatin1String("to")) {
            readMarker(r, &to);
            --depth;
        } else if (anchorDepth > 0 && name == QLatin1String("blip")) {
            // The attribute is compared by local name, so the prefix bound to the relationships
            // namespace does not matter. A picture that is merely linked has no embed attribute
            // and leaves the id as it was.
            for (const QXmlStreamAttribute &a : r.attributes())
                if (a.name() == QLatin1String("embed"))
                    embed = a.value().toString();
        }
    }
}

// A two-cell anchor over the cells of `anchor`, its object written by `object`.
QByteArray anchorXml(const CellRange &anchor, const std::function<void(QXmlStreamWriter &)> &object)
{
    // The result is a fragment without an XML declaration, because addAnchor splices it into an
    // existing document.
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
    // The prefixes are declared on the anchor itself, so the fragment stays valid in a drawing
    // whose root uses other prefixes or does not declare `r`.
    w.writeAttribute(QStringLiteral("xmlns:xdr"), xdrNamespace);
    w.writeAttribute(QStringLiteral("xmlns:a"), aNamespace);
    w.writeAttribute(QStringLiteral("xmlns:r"), rNamespace);
    w.writeAttribute(QStringLiteral("editAs"), QStringLiteral("oneCell"));
    // Cells count from 1 and markers from 0, and `to` is the edge after the last cell. Rows 3 to 6
    // and columns 2 to 4 give from column 1, row 2 and to column 4, row 6, which loadImages turns
    // back into the same range.
    marker(QStringLiteral("xdr:from"), anchor.firstColumn() - 1, anchor.firstRow() - 1);
    marker(QStringLiteral("xdr:to"), anchor.lastColumn(), anchor.lastRow());
    // The format fixes the order of the children: from, to, the object, then clientData. The
    // object must close every element it opens, or clientData would land inside it.
    object(w);
    w.writeEmptyElement(QStringLiteral("xdr:clientData"));
    w.writeEndElement();
    return bytes;
}

// A shape's id and name (cNvPr).
void shapeName(QXmlStreamWriter &w, int shapeId, const QString &kind)
{
    // An empty element still takes attributes until the next element is written, so both
    // attributes below belong to cNvPr. Kind "Picture" with id 1000 gives the name "Picture 1000".
    w.writeEmptyElement(QStringLiteral("xdr:cNvPr"));
    w.writeAttribute(QStringLiteral("id"), QString::number(shapeId));
    w.writeAttribute(QStringLiteral("name"), kind + QLatin1Char(' ') + QString::number(shapeId));
}

// The plain rectangular outline, to be written inside an open spPr. In textBoxXml it comes before
// the fill and the line, as the format orders them.
void rectangle(QXmlStreamWriter &w)
{
    w.writeStartElement(QStringLiteral("a:prstGeom"));
    w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    w.writeEmptyElement(QStringLiteral("a:avLst"));
    w.writeEndElement();
}

// relId must be an id from the drawing's own relationships, as relateFromDrawing returns it; the
// sheet's ids are a separate set. No position is written in spPr, since the anchor's markers give
// it.
QByteArray pictureXml(const CellRange &anchor, const QString &relId, int shapeId)
{
    return anchorXml(anchor, [&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("xdr:pic"));
        w.writeStartElement(QStringLiteral("xdr:nvPicPr"));
        shapeName(w, shapeId, QStringLiteral("Picture"));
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
        rectangle(w);
        w.writeEndElement();
        w.writeEndElement(); // pic
    });
}

// Holds only a reference to the chart part through relId; the chart's content is in that part.
// With no blip in it, such an anchor is not counted by loadImages as a picture.
QByteArray chartFrameXml(const CellRange &anchor, const QString &relId, int shapeId)
{
    return anchorXml(anchor, [&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("xdr:graphicFrame"));
        w.writeAttribute(QStringLiteral("macro"), QString());
        w.writeStartElement(QStringLiteral("xdr:nvGraphicFramePr"));
        shapeName(w, shapeId, QStringLiteral("Chart"));
        w.writeEmptyElement(QStringLiteral("xdr:cNvGraphicFramePr"));
        w.writeEndElement();
        // The frame must have a transform, but the anchor's cells decide place and size, so zeros
        // are enough.
        w.writeStartElement(QStringLiteral("xdr:xfrm"));
        w.writeEmptyElement(QStringLiteral("a:off"));
        w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        w.writeEmptyElement(QStringLiteral("a:ext"));
        w.writeAttribute(QStringLiteral("cx"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("cy"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("a:graphic"));
        w.writeStartElement(QStringLiteral("a:graphicData"));
        w.writeAttribute(QStringLiteral("uri"), QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart"));
        w.writeEmptyElement(QStringLiteral("c:chart"));
        w.writeAttribute(QStringLiteral("xmlns:c"), QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart"));
        w.writeAttribute(QStringLiteral("r:id"), relId);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement(); // graphicFrame
    });
}

// The text is held in the drawing itself, so this object takes no relationship id, unlike the
// picture and the chart frame.
QByteArray textBoxXml(const CellRange &anchor, const QString &text, int shapeId)
{
    return anchorXml(anchor, [&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("xdr:sp"));
        w.writeAttribute(QStringLiteral("macro"), QString());
        w.writeAttribute(QStringLiteral("textlink"), QString());
        w.writeStartElement(QStringLiteral("xdr:nvSpPr"));
        shapeName(w, shapeId, QStringLiteral("TextBox"));
        w.writeEmptyElement(QStringLiteral("xdr:cNvSpPr"));
        w.writeAttribute(QStringLiteral("txBox"), QStringLiteral("1"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("xdr:spPr"));
        rectangle(w);
        w.writeStartElement(QStringLiteral("a:solidFill"));
        w.writeEmptyElement(QStringLiteral("a:srgbClr"));
        w.writeAttribute(QStringLiteral("val"), QStringLiteral("FFFFFF"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("a:ln"));
        w.writeStartElement(QStringLiteral("a:solidFill"));
        w.writeEmptyElement(QStringLiteral("a:srgbClr"));
        w.writeAttribute(QStringLiteral("val"), QStringLiteral("000000"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement(); // spPr
        w.writeStartElement(QStringLiteral("xdr:txBody"));
        w.writeEmptyElement(QStringLiteral("a:bodyPr"));
        w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("square"));
        w.writeEmptyElement(QStringLiteral("a:lstStyle"));
        // One paragraph a line, as the text box showed them.
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
            // The pattern tries \r\n first, so a Windows line end makes one break and not two.
            // Empty lines become paragraphs without a run, which keeps blank lines; an empty text
            // still gives one paragraph, and the text body needs at least one.
            w.writeStartElement(QStringLiteral("a:p"));
            if (!line.isEmpty()) {
                w.writeStartElement(QStringLiteral("a:r"));
                w.writeTextElement(QStringLiteral("a:t"), line);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement(); // txBody
        w.writeEndElement(); // sp
    });
}

// PNG, JPEG, BMP, EMF or WMF (with its placeable header) by signature; empty for anything else.
QString imageExtension(const QByteArray &data)
{
    // The returned word serves three times in insertImage: as the part's file extension, as the
    // key of the default content type and, through imageType, in that type's name. That is why
    // JPEG gives "jpeg".
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    // The length is given explicitly because the signature contains zero bytes, at which a plain C
    // string would end. The second mark sits at bytes 40 to 43, hence the size test.
    if (data.size() > 44 && data.startsWith(QByteArray("\x01\0\0\0", 4)) && data.mid(40, 4) == " EMF")
        return QStringLiteral("emf");
    if (data.startsWith("\xd7\xcd\xc6\x9a"))
        return QStringLiteral("wmf");
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpeg");
    // Two letters are a weak signature, so a minimum size is asked for as well.
    if (data.startsWith("BM") && data.size() > 26)
        return QStringLiteral("bmp");
    return QString();
}
// The content type of a picture's part.
QString imageType(const QString &extension)
{
    // The two metafile types carry an "x-" prefix: "emf" gives image/x-emf, while "png" gives
    // image/png.
    if (extension == QLatin1String("emf") || extension == QLatin1String("wmf"))
        return QStringLiteral("image/x-") + extension;
    return QStringLiteral("image/") + extension;
}
} // namespace

int Worksheet::imageCount() const
{
    // The drawing is read on first use, so even this const method may fill the sheet's image list.
    loadImages(*ws());
    return ws()->images.size();
}

QByteArray Worksheet::imageData(int index) const
{
    // The list has to be loaded before the index, counted from 0, can be checked against its size.
    // An index out of range gives empty bytes, as does a part that is no longer there.
    loadImages(*ws());
    if (index < 0 || index >= ws()->images.size())
        return QByteArray();
    return ws()->workbook->parts.value(ws()->images.at(index).mediaPart);
}

// True when the picture decodes. Its anchor is given whenever it exists: a metafile (EMF, WMF), which QImage cannot
// decode, still has its place, and a copy carries its bytes there.
bool Worksheet::image(int index, QImage &image, CellRange &anchor) const
{
    // This call also loads the list and checks the index, so at(index) below is in range once the
    // data is not empty. On the early return, neither output is touched.
    const QByteArray data = imageData(index);
    if (data.isEmpty())
        return false;
    const ImageRecord &record = ws()->images.at(index);
    anchor = record.anchor;
    // A picture with a known size had a one-cell anchor, and its record holds just the first cell.
    // The range is worked out at each call, so it follows the column widths and row heights of the
    // moment.
    if (record.width >= 0 && record.height >= 0 && anchor.isValid()) {
        // The cells a picture of that size covers from its first cell, to the nearer edge of the cell it ends in.
        constexpr qint64 emuPerPixel = 9525, emuPerPoint = 12700;
        // Gives a column's width in EMU, the unit of the drawing's offsets and sizes: 914400 to
        // the inch, so 9525 to a pixel at 96 dpi and 12700 to a point. A width of 10 characters
        // makes 70 pixels, or 666750 EMU.
        const auto columnWidth = [this](int column) -> qint64 {
            if (isColumnHidden(column))
                return 0;
            // `this->` is needed because the bare name means the lambda being defined.
            const double chars = this->columnWidth(column);
            // A column's width counts its padding; the default one (in characters) takes five pixels of it.
            const qint64 pixels = chars > 0 ? qint64(chars * 7 + 0.5) : qint64(defaultColumnWidth() * 7 + 0.5) + 5;
            return pixels * emuPerPixel;
        };
        // A height of 15 points gives 190500 EMU. A height of 0 or less stands for the default
        // one, and a hidden row takes no space.
        const auto rowHeight = [this](int row) -> qint64 {
            if (isRowHidden(row))
                return 0;
            const double points = this->rowHeight(row);
            return qint64((points > 0 ? points : defaultRowHeight()) * emuPerPoint + 0.5);
        };
        // Walks from the first row or column, using up the size line by line, and stops at
        // `limit`. With rows of 190500 and a size of 500000 from row 3, 119000 is left in row 5;
        // that is over half, so row 5 is the last. With 450000 only 69000 is left, so it ends at
        // row 4. The first line is never given up.
        const auto lastCovered = [](int first, qint64 offset, qint64 size, int limit,
                                    const std::function<qint64(int)> &length) {
            // The size starts at the offset within the first line, so both are measured together
            // from that line's start.
            qint64 left = offset + size;
            int line = first;
            while (line < limit && left > length(line)) {
                left -= length(line);
                ++line;
            }
            // A picture reaching less than half into its last line ends before it.
            return line > first && left * 2 < length(line) ? line - 1 : line;
        };
        anchor = CellRange(anchor.firstRow(), anchor.firstColumn(),
                           lastCovered(anchor.firstRow(), record.rowOffset, record.height, MaxRows, rowHeight),
                           lastCovered(anchor.firstColumn(), record.columnOffset, record.width, MaxColumns,
                                       columnWidth));
    }
    // Decoded after the anchor is set, so a caller gets the place even when this fails and `image`
    // comes back null.
    image = QImage::fromData(data);
    return !image.isNull();
}

// Unlike image(), this gives no place for a picture that cannot be decoded: the four numbers stay
// as they were when it returns false. They count from 1 and include the last row and column.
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

namespace {

// The sheet's drawing part, made when it has none.
QString drawingPartOf(WorksheetData &sheet)
{
    WorkbookData &book = *sheet.workbook;
    // The existing pictures must be read before any anchor is added. Otherwise a later first load
    // would find the new anchor in the drawing and list a picture that insertImage has already
    // appended.
    loadImages(sheet);
    if (sheet.drawingPart.isEmpty() || !book.parts.contains(sheet.drawingPart)) {
        sheet.drawingPart = book.unusedPartName(QStringLiteral("xl/drawings/drawing%1.xml"));
        // The root is written with a separate end tag, not self-closed, because addAnchor looks
        // for that end tag to insert before it.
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
        // A target starting with a slash is replaced by one relative to the sheet's folder, such
        // as ../drawings/drawing1.xml.
        rel.target = Rel::relativeTarget(sheet.partName, sheet.drawingPart).startsWith(QLatin1Char('/'))
            ? QStringLiteral("../drawings/") + sheet.drawingPart.section(QLatin1Char('/'), -1)
            : Rel::relativeTarget(sheet.partName, sheet.drawingPart);
        // The sheet's data must hold both the relationship and its id, so that the sheet can name
        // its drawing.
        sheet.rels.append(rel);
        sheet.drawingRelId = rel.id;
        for (XmlItem &item : sheet.items) // a kept <drawing> naming another part gives way
            if (item.name == QLatin1String("drawing"))
                item.raw.clear();
    }
    return sheet.drawingPart;
}

// Relates the drawing to `part` (in a folder beside the drawings' one), of relationship `type`; the id.
QString relateFromDrawing(WorkbookData &book, const QString &drawingPart, const char *type, const QString &part)
{
    const QString drawingKey = drawingPart.toLower();
    // A drawing without relationships yields an empty list here, and its first one is then created
    // below.
    Relationships rels = book.partRels.value(drawingKey);
    Relationship rel;
    rel.id = Rel::unusedId(rels);
    rel.type = Rel::typeUri(type);
    rel.part = part;
    // Keeps the last two segments of the path: xl/media/image1.png becomes ../media/image1.png, as
    // seen from the drawings folder.
    rel.target = QStringLiteral("../") + part.section(QLatin1Char('/'), -2);
    rels.append(rel);
    // The parsed list and the written relationships part are updated together. The list serves
    // loadImages and the next unusedId; the part is what the package holds.
    book.partRels.insert(drawingKey, rels);
    book.parts.insert(Rel::relsPartOf(drawingPart), Rel::write(rels));
    return rel.id;
}

// Adds an anchor, made by `anchor` from the shape id it is given, to the end of the drawing.
bool addAnchor(WorkbookData &book, const QString &drawingPart, const std::function<QByteArray(int)> &anchor)
{
    QByteArray drawing = book.parts.value(drawingPart);
    // The last end tag should be the root's. The name is matched without its prefix, so any prefix
    // will do. A drawing with no such tag, for example one with a self-closed root, is left
    // unchanged and gives false.
    const int close = drawing.lastIndexOf("</");
    if (close < 0 || !drawing.mid(close).contains("wsDr"))
        return false;
    // The number rises with each object added, since each writes one cNvPr: in a new drawing the
    // first gets 1000 and the next 1001. Going in at the end keeps the order of the anchors the
    // same as that of sheet.images.
    drawing.insert(close, anchor(1000 + drawing.count("cNvPr")));
    book.parts.insert(drawingPart, drawing);
    return true;
}

} // namespace

bool Worksheet::insertImage(const CellRange &anchor, const QByteArray &encoded)
{
    // The bytes are recognised by signature and stored as they are, without decoding, so a
    // metafile can be inserted too. Both checks come before anything in the workbook changes.
    const QString extension = imageExtension(encoded);
    if (!anchor.isValid() || extension.isEmpty())
        return false;
    WorksheetData &sheet = *ws();
    WorkbookData &book = *sheet.workbook;
    const QString drawingPart = drawingPartOf(sheet);
    const QString mediaPart = book.unusedPartName(QStringLiteral("xl/media/image%1.") + extension);
    book.parts.insert(mediaPart, encoded);
    // Pictures are typed by extension, so one entry covers every part with that extension;
    // drawings and charts, which share "xml", need an override for each part.
    book.types.defaults.insert(extension, imageType(extension));
    const QString relId = relateFromDrawing(book, drawingPart, "image", mediaPart);
    if (!addAnchor(book, drawingPart, [&](int shapeId) { return pictureXml(anchor, relId, shapeId); }))
        return false;
    // The drawing is not read again, so the new picture has to be added to the list by hand for
    // imageCount and image() to find it.
    ImageRecord image;
    image.mediaPart = mediaPart;
    image.anchor = anchor;
    sheet.images.append(image);
    return true;
}

bool insertChart(Worksheet *sheet, const CellRange &anchor, const Chart &chart)
{
    // A null sheet, or one whose data is not a work sheet's, ends up as a null pointer and is
    // turned away below.
    auto *data = sheet ? dynamic_cast<WorksheetData *>(SheetAccess::data(sheet)) : nullptr;
    // The qualified name is needed because the local variable hides the function of the same name.
    const QByteArray chartXml = Xlsx::chartXml(chart);
    if (!data || !anchor.isValid() || chartXml.isEmpty())
        return false;
    WorkbookData &book = *data->workbook;
    const QString chartPart = book.unusedPartName(QStringLiteral("xl/charts/chart%1.xml"));
    book.parts.insert(chartPart, chartXml);
    book.types.overrides.insert(chartPart, chartContentType());
    return addRelatedAnchor(*data, "chart", chartPart, [&](const QString &relId, int shapeId) {
        return chartFrameXml(anchor, relId, shapeId);
    });
}

// Makes the drawing if needed, relates it to `part` and adds the anchor. The caller must have
// stored the part and its content type beforehand, as insertChart does. `anchor` is called with
// both ids, and only if the drawing can take it; false means no anchor was added.
bool addRelatedAnchor(WorksheetData &sheet, const char *type, const QString &part,
                      const std::function<QByteArray(const QString &relId, int shapeId)> &anchor)
{
    WorkbookData &book = *sheet.workbook;
    const QString drawingPart = drawingPartOf(sheet);
    const QString relId = relateFromDrawing(book, drawingPart, type, part);
    return addAnchor(book, drawingPart, [&](int shapeId) { return anchor(relId, shapeId); });
}

bool insertTextBox(Worksheet *sheet, const CellRange &anchor, const QString &text)
{
    auto *data = sheet ? dynamic_cast<WorksheetData *>(SheetAccess::data(sheet)) : nullptr;
    if (!data || !anchor.isValid())
        return false;
    // drawingPartOf runs before addAnchor starts, so the drawing exists by the time its bytes are
    // fetched.
    return addAnchor(*data->workbook, drawingPartOf(*data),
                     [&](int shapeId) { return textBoxXml(anchor, text, shapeId); });
}

// Encodes the picture as PNG, which loses nothing, and passes the bytes to the overload above,
// where the range is checked. A null image, or one that cannot be saved, returns false with the
// workbook untouched.
bool Worksheet::insertImage(const CellRange &anchor, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return false;
    return insertImage(anchor, png);
}

// Rows and columns count from 1, and the last ones are included. An invalid range is turned away
// by the overload that takes encoded bytes.
bool Worksheet::insertImage(int firstRow, int firstColumn, int lastRow, int lastColumn, const QImage &image)
{
    return insertImage(CellRange(firstRow, firstColumn, lastRow, lastColumn), image);
}

} // namespace Xlsx
