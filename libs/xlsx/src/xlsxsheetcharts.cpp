// The charts of a work sheet's drawing read with their anchors and references, and drawn again elsewhere. Both the
// drawing and the chart part are edited as text at the places the reader found, so that whatever else they hold
// (formatting, extensions we do not model) is carried as it was written.
#include "xlsxsheetcharts.h"
#include "xlsxsheetobjects.h"
#include "xlsxdocument.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"

#include "xlsxdrawing_p.h"
#include "xlsxworkbook_p.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace Xlsx {

namespace {

const QString chartNamespace = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart");

// A stretch of a part's text (characters), to be replaced by `text` (kept when it is null).
struct Edit
{
    int begin = 0, end = 0;
    QString text;
};

QString edited(QString text, QVector<Edit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.begin > b.begin; });
    for (const Edit &edit : edits)
        if (!edit.text.isNull())
            text.replace(edit.begin, edit.end - edit.begin, edit.text);
    return text;
}

// The start tag just read by `r` in `text`: from its "<" to past its ">".
Edit startTag(const QXmlStreamReader &r, const QString &text)
{
    Edit tag;
    tag.end = int(r.characterOffset());
    tag.begin = int(text.lastIndexOf(QLatin1Char('<'), tag.end - 1));
    return tag;
}

// A number of a marker (<xdr:col>4</xdr:col>), where it is written.
struct MarkerNumber
{
    Edit at;
    int value = -1;
};

// A chart's anchor in the drawing's text: the anchor element, its markers' numbers, the start tags of the frame's
// shape properties (its id) and of the chart (its relationship).
struct ChartAnchor
{
    Edit element;
    MarkerNumber fromColumn, fromRow, toColumn, toRow;
    qint64 toColumnOffset = 0, toRowOffset = 0;
    bool cellAnchored = false, twoCells = false;
    Edit shapeTag, chartTag;
    QString relId;
    QString part;
};

bool isAnchorName(const QStringRef &name)
{
    return name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor")
        || name == QLatin1String("absoluteAnchor");
}

// The chart anchors of the sheet's drawing, its text in `text`; anchors of anything else are passed over.
QVector<ChartAnchor> chartAnchors(const WorksheetData &sheet, QString *text)
{
    QVector<ChartAnchor> anchors;
    const WorkbookData &book = *sheet.workbook;
    if (sheet.drawingPart.isEmpty() || !book.parts.contains(sheet.drawingPart))
        return anchors;
    *text = QString::fromUtf8(book.parts.value(sheet.drawingPart));
    const Relationships rels = book.partRels.value(sheet.drawingPart.toLower());
    QXmlStreamReader r(*text);
    int depth = 0;
    ChartAnchor anchor;
    QString object;  // the anchor's object: its first element beside the markers
    QString marker;  // "from" or "to" while in one
    MarkerNumber *number = nullptr;
    qint64 before = 0;
    while (!r.atEnd()) {
        before = r.characterOffset();
        const QXmlStreamReader::TokenType token = r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringRef name = r.name();
            if (depth == 2) {
                anchor = ChartAnchor();
                object.clear();
                anchor.element.begin = int(before);
                anchor.cellAnchored = name != QLatin1String("absoluteAnchor");
                anchor.twoCells = name == QLatin1String("twoCellAnchor");
                if (!isAnchorName(name))
                    anchor.element.begin = -1;
            } else if (depth == 3 && anchor.element.begin >= 0) {
                if (name == QLatin1String("from") || name == QLatin1String("to"))
                    marker = name.toString();
                else if (object.isEmpty() && name != QLatin1String("ext") && name != QLatin1String("pos"))
                    object = name.toString();
            } else if (depth == 4 && !marker.isEmpty()) {
                const bool from = marker == QLatin1String("from");
                number = name == QLatin1String("col") ? (from ? &anchor.fromColumn : &anchor.toColumn)
                    : name == QLatin1String("row")    ? (from ? &anchor.fromRow : &anchor.toRow)
                                                      : nullptr;
                const int begin = int(r.characterOffset());
                const QString value = r.readElementText();
                --depth;
                if (number) {
                    number->at.begin = begin;
                    number->at.end = int(text->lastIndexOf(QLatin1Char('<'), int(r.characterOffset()) - 1));
                    number->value = value.trimmed().toInt();
                } else if (!from && name == QLatin1String("colOff")) {
                    anchor.toColumnOffset = value.trimmed().toLongLong();
                } else if (!from && name == QLatin1String("rowOff")) {
                    anchor.toRowOffset = value.trimmed().toLongLong();
                }
            } else if (object == QLatin1String("graphicFrame") && name == QLatin1String("cNvPr") && depth == 5) {
                anchor.shapeTag = startTag(r, *text);
            } else if (object == QLatin1String("graphicFrame") && name == QLatin1String("chart")
                       && r.namespaceUri() == chartNamespace) {
                anchor.chartTag = startTag(r, *text);
                for (const QXmlStreamAttribute &a : r.attributes())
                    if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("/relationships")))
                        anchor.relId = a.value().toString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3)
                marker.clear();
            if (depth == 2 && anchor.element.begin >= 0 && object == QLatin1String("graphicFrame")
                && !anchor.relId.isEmpty()) {
                anchor.element.end = int(r.characterOffset());
                for (const Relationship &rel : rels)
                    if (rel.id == anchor.relId && !rel.external && Rel::isType(rel, "chart")
                        && book.parts.contains(rel.part))
                        anchor.part = rel.part;
                const bool placed = !anchor.cellAnchored || (anchor.fromColumn.value >= 0 && anchor.fromRow.value >= 0);
                if (!anchor.part.isEmpty() && placed)
                    anchors.append(anchor);
            }
            --depth;
        }
    }
    if (r.hasError())
        anchors.clear();
    return anchors;
}

// The cells an anchor covers (1-based): a two-cell anchor up to the last line it reaches into, a one-cell anchor
// its cell.
CellRange coveredCells(const ChartAnchor &anchor)
{
    if (!anchor.cellAnchored)
        return CellRange();
    const int firstRow = anchor.fromRow.value + 1, firstColumn = anchor.fromColumn.value + 1;
    if (!anchor.twoCells || anchor.toRow.value < 0 || anchor.toColumn.value < 0)
        return CellRange(firstRow, firstColumn, firstRow, firstColumn);
    return CellRange(firstRow, firstColumn,
                     std::max(firstRow, anchor.toRow.value + (anchor.toRowOffset > 0 ? 1 : 0)),
                     std::max(firstColumn, anchor.toColumn.value + (anchor.toColumnOffset > 0 ? 1 : 0)));
}

// A block of a reference's text: its sheet, cells and whether they are written with "$".
struct Block
{
    ChartCells cells;
    bool absolute = false;
};

// The blocks of a reference ("'Data'!$B$2:$B$6", "(Data!$A$1,Data!$A$3:$A$4)"); false when it is anything else.
bool blocksOf(const QString &formula, QVector<Block> *blocks, bool *union_)
{
    static const QRegularExpression block(QStringLiteral(
        "\\G(?:'((?:[^']|'')+)'|([^'!\\[\\](),:;\\s][^'!\\[\\](),;]*))!(\\$?[A-Za-z]{1,3}\\$?[0-9]+(?::\\$?[A-Za-z]{1,3}\\$?[0-9]+)?)"));
    QString text = formula.trimmed();
    *union_ = text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'));
    if (*union_)
        text = text.mid(1, text.size() - 2);
    blocks->clear();
    int at = 0;
    while (true) {
        const QRegularExpressionMatch m = block.match(text, at);
        if (!m.hasMatch())
            return false;
        Block found;
        found.cells.sheet = m.capturedLength(1) ? m.captured(1).replace(QLatin1String("''"), QLatin1String("'"))
                                                : m.captured(2);
        found.cells.cells = CellRange(m.captured(3).remove(QLatin1Char('$')));
        found.absolute = m.captured(3).contains(QLatin1Char('$'));
        if (!found.cells.cells.isValid())
            return false;
        blocks->append(found);
        at = m.capturedEnd();
        if (at == text.size())
            return *union_ || blocks->size() == 1;
        if (text.at(at) != QLatin1Char(','))
            return false;
        ++at;
    }
}

// The references of a chart part, with where each one's text is; `pivot` set for a pivot chart, `ok` cleared when
// the part does not read.
QVector<ChartReference> chartReferences(const QString &xml, QVector<Edit> *places, bool *pivot, bool *ok)
{
    QVector<ChartReference> references;
    QXmlStreamReader r(xml);
    QStringList path; // local names of the open elements
    int series = -1;
    int seriesDepth = -1;
    int referenceDepth = -1; // the depth of the element around the current reference (strRef...), while open
    *pivot = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (token == QXmlStreamReader::EndElement) {
            if (path.size() == seriesDepth)
                seriesDepth = -1;
            if (path.size() == referenceDepth)
                referenceDepth = -1;
            path.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = r.name().toString();
        const QString parent = path.isEmpty() ? QString() : path.last();
        path.append(name);
        if (name == QLatin1String("ser") && r.namespaceUri() == chartNamespace) {
            ++series;
            seriesDepth = path.size();
        } else if (name == QLatin1String("pivotSource")) {
            *pivot = true;
        } else if (name == QLatin1String("f") || (name == QLatin1String("sqref") && parent == QLatin1String("fullRef"))) {
            Edit place;
            place.begin = int(r.characterOffset());
            ChartReference reference;
            reference.formula = r.readElementText();
            place.end = int(xml.lastIndexOf(QLatin1Char('<'), int(r.characterOffset()) - 1));
            path.removeLast();
            static const QRegularExpression container(QStringLiteral("^(?:strRef|numRef|multiLvlStrRef)$"));
            const bool contained = container.match(parent).hasMatch() && path.size() >= 2;
            reference.role = contained ? path.at(path.size() - 2) : parent;
            reference.series = seriesDepth >= 0 ? series : -1;
            QVector<Block> blocks;
            bool union_ = false;
            if (blocksOf(reference.formula, &blocks, &union_))
                for (const Block &block : blocks)
                    reference.blocks.append(block.cells);
            referenceDepth = contained ? path.size() : -1;
            references.append(reference);
            places->append(place);
        } else if (name == QLatin1String("pt") && referenceDepth > 0 && !references.isEmpty()) {
            // A cached point of the reference just read: <c:pt idx="3"><c:v>…</c:v></c:pt>.
            const int index = r.attributes().value(QLatin1String("idx")).toInt();
            QString value;
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("v"))
                    value = r.readElementText();
                else
                    r.skipCurrentElement();
            }
            path.removeLast();
            QStringList &cache = references.last().cache;
            if (index >= 0 && index < (1 << 20)) {
                while (cache.size() <= index)
                    cache.append(QString());
                if (cache.at(index).isEmpty())
                    cache[index] = value;
            }
        }
    }
    *ok = !r.hasError();
    return references;
}

WorksheetData *dataOf(const Worksheet &sheet)
{
    return dynamic_cast<WorksheetData *>(SheetAccess::data(&sheet));
}

// A chart of the drawing whose part reads: its anchor, its part's text and references with their places.
struct ReadChart
{
    ChartAnchor anchor;
    QString xml;
    SheetChart chart;
    QVector<Edit> places;
};

QVector<ReadChart> readCharts(const WorksheetData &sheet, QString *drawing)
{
    QVector<ReadChart> charts;
    for (const ChartAnchor &anchor : chartAnchors(sheet, drawing)) {
        ReadChart read;
        read.anchor = anchor;
        read.xml = QString::fromUtf8(sheet.workbook->parts.value(anchor.part));
        read.chart.anchor = coveredCells(anchor);
        read.chart.part = anchor.part;
        bool ok = false;
        read.chart.references = chartReferences(read.xml, &read.places, &read.chart.pivot, &ok);
        if (ok)
            charts.append(read);
    }
    return charts;
}

// Copies `part` of one workbook into another (or the same) under a new name of its kind, with the parts it relates
// to in turn; its bytes given by `bytes` when set. The new name.
QString copyPartTree(const WorkbookData &from, WorkbookData &to, const QString &part, const QByteArray &bytes,
                     QHash<QString, QString> &copied)
{
    if (copied.contains(part))
        return copied.value(part);
    static const QRegularExpression numbered(QStringLiteral("^(.*?)\\d*(\\.[^./]+)$"));
    const QRegularExpressionMatch m = numbered.match(part);
    const QString made =
        to.unusedPartName(m.hasMatch() ? m.captured(1) + QStringLiteral("%1") + m.captured(2) : part + QStringLiteral("%1"));
    copied.insert(part, made);
    to.parts.insert(made, bytes.isNull() ? from.parts.value(part) : bytes);
    const QString type = from.types.overrides.value(part);
    if (!type.isEmpty())
        to.types.overrides.insert(made, type);
    const QString extension = part.section(QLatin1Char('.'), -1).toLower();
    if (from.types.defaults.contains(extension) && !to.types.defaults.contains(extension))
        to.types.defaults.insert(extension, from.types.defaults.value(extension));
    Relationships rels = from.partRels.value(part.toLower());
    if (rels.isEmpty())
        return made;
    for (Relationship &rel : rels) {
        if (rel.external || !from.parts.contains(rel.part))
            continue;
        rel.part = copyPartTree(from, to, rel.part, QByteArray(), copied);
        rel.target = QLatin1Char('/') + rel.part;
    }
    to.partRels.insert(made.toLower(), rels);
    to.parts.insert(Rel::relsPartOf(made), Rel::write(rels));
    return made;
}

// The namespace declarations of the drawing's root that the anchor element does not make itself, to go on the
// anchor's start tag once it is cut out of the drawing.
QString rootDeclarations(const QString &drawing, const QString &anchor)
{
    QXmlStreamReader root(drawing);
    while (!root.atEnd() && root.readNext() != QXmlStreamReader::StartElement) {
    }
    QXmlStreamReader own(anchor);
    while (!own.atEnd() && own.readNext() != QXmlStreamReader::StartElement) {
    }
    QSet<QString> declared;
    for (const QXmlStreamNamespaceDeclaration &d : own.namespaceDeclarations())
        declared.insert(d.prefix().toString());
    QString out;
    for (const QXmlStreamNamespaceDeclaration &d : root.namespaceDeclarations()) {
        if (declared.contains(d.prefix().toString()))
            continue;
        out += d.prefix().isEmpty() ? QStringLiteral(" xmlns=\"") : QStringLiteral(" xmlns:") + d.prefix() + QStringLiteral("=\"");
        out += d.namespaceUri().toString().toHtmlEscaped() + QLatin1Char('"');
    }
    return out;
}

} // namespace

QVector<SheetChart> sheetCharts(const Worksheet &sheet)
{
    QVector<SheetChart> charts;
    QString drawing;
    if (const WorksheetData *data = dataOf(sheet))
        for (const ReadChart &read : readCharts(*data, &drawing))
            charts.append(read.chart);
    return charts;
}

bool drawSheetChart(const Worksheet &from, int index, Worksheet &to, int rows, int columns, const ChartBlockMove &move)
{
    WorksheetData *source = dataOf(from);
    WorksheetData *target = dataOf(to);
    if (!source || !target)
        return false;
    QString drawing;
    const QVector<ReadChart> charts = readCharts(*source, &drawing);
    if (index < 0 || index >= charts.size() || charts.at(index).chart.pivot)
        return false;
    const ChartAnchor &anchor = charts.at(index).anchor;

    // The chart part with every block it reads moved.
    const QVector<ChartReference> &references = charts.at(index).chart.references;
    QVector<Edit> places = charts.at(index).places;
    for (int i = 0; i < references.size(); ++i) {
        QVector<Block> blocks;
        bool union_ = false;
        if (!blocksOf(references.at(i).formula, &blocks, &union_))
            return false;
        QStringList texts;
        bool changed = false;
        for (const Block &block : blocks) {
            ChartCells moved;
            if (!move(block.cells, moved) || !moved.cells.isValid() || moved.sheet.isEmpty())
                return false;
            changed = changed || moved.sheet != block.cells.sheet || moved.cells != block.cells.cells;
            texts.append(quotedSheetName(moved.sheet) + QLatin1Char('!')
                         + moved.cells.toString(block.absolute, block.absolute));
        }
        // A reference left where it was keeps its text.
        const QString text = texts.join(QLatin1Char(','));
        if (changed)
            places[i].text = (union_ ? QLatin1Char('(') + text + QLatin1Char(')') : text).toHtmlEscaped();
    }
    WorkbookData &book = *target->workbook;
    QHash<QString, QString> copied;
    const QString part =
        copyPartTree(*source->workbook, book, anchor.part, edited(charts.at(index).xml, places).toUtf8(), copied);

    // The anchor as written, moved, naming the copy and a shape id of its own.
    const auto moveMarker = [&](const MarkerNumber &number, int by, int last, QVector<Edit> &edits) {
        if (number.value < 0)
            return;
        Edit edit = number.at;
        edit.text = QString::number(std::clamp(number.value + by, 0, last - 1));
        edits.append(edit);
    };
    const int begin = anchor.element.begin;
    const QString element = drawing.mid(begin, anchor.element.end - begin);
    const QString declarations = rootDeclarations(drawing, element);
    return addRelatedAnchor(*target, "chart", part, [&](const QString &relId, int shapeId) {
        QVector<Edit> edits;
        moveMarker(anchor.fromColumn, columns, MaxColumns, edits);
        moveMarker(anchor.fromRow, rows, MaxRows, edits);
        moveMarker(anchor.toColumn, columns, MaxColumns, edits);
        moveMarker(anchor.toRow, rows, MaxRows, edits);
        const auto retag = [&](const Edit &tag, const QRegularExpression &attribute, const QString &value) {
            if (tag.end <= tag.begin)
                return;
            Edit edit = tag;
            edit.text = drawing.mid(tag.begin, tag.end - tag.begin);
            const QRegularExpressionMatch m = attribute.match(edit.text);
            if (m.hasMatch())
                edit.text.replace(m.capturedStart(2), m.capturedLength(2), value);
            edits.append(edit);
        };
        static const QRegularExpression shapeIdAttribute(QStringLiteral("(\\sid\\s*=\\s*[\"'])([^\"']*)"));
        retag(anchor.shapeTag, shapeIdAttribute, QString::number(shapeId));
        const QRegularExpression relIdAttribute(QStringLiteral("(\\s[\\w.-]+:id\\s*=\\s*[\"'])(")
                                                + QRegularExpression::escape(anchor.relId) + QStringLiteral(")[\"']"));
        retag(anchor.chartTag, relIdAttribute, relId);
        for (Edit &edit : edits) {
            edit.begin -= begin;
            edit.end -= begin;
        }
        QString moved = edited(element, edits);
        const int nameEnd = int(moved.indexOf(QRegularExpression(QStringLiteral("[\\s/>]")), 1));
        moved.insert(nameEnd, declarations);
        return moved.toUtf8();
    });
}

namespace {

// The formula with every sheet named by a key of `renamed` named by its value instead, all at once: each old name
// gives way first to a mark no sheet name holds, so no name is renamed twice.
QString sheetsRenamedAtOnce(const QString &formula, const QHash<QString, QString> &renamed)
{
    QString text = formula;
    bool marked = false;
    int k = 0;
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it, ++k) {
        const QString next = replaceSheetPrefix(text, it.key(), QStringLiteral("\x01%1\x01!").arg(k));
        marked = marked || next != text;
        text = next;
    }
    if (!marked)
        return formula;
    k = 0;
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it, ++k)
        text.replace(QStringLiteral("\x01%1\x01!").arg(k), quotedSheetName(it.value()) + QLatin1Char('!'));
    return text;
}

// The sheets a defined name's formula reads by name, each once, in the order met: neither other workbooks' ("[1]S!")
// nor runs of sheets ("A:C!"), which no copy renames.
QStringList sheetsReadByFormula(const QString &formula)
{
    static const QRegularExpression prefix(
        QStringLiteral("(?<![\\w.\\]'])(?:'((?:[^']|'')+)'|([^\\W\\d][\\w.]*))!"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList sheets;
    // Texts in quotes name no sheet.
    const QStringList pieces = formula.split(QLatin1Char('"'));
    for (int p = 0; p < pieces.size(); p += 2) {
        for (auto it = prefix.globalMatch(pieces.at(p)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString sheet = m.captured(1).isNull() ? m.captured(2) : m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
            if (!sheet.startsWith(QLatin1Char('[')) && !sheet.contains(QLatin1Char(':')) && !sheets.contains(sheet))
                sheets.append(sheet);
        }
    }
    return sheets;
}

// The names local to `sheet` in its workbook.
QVector<DefinedName *> localNamesOf(const AbstractSheet &sheet)
{
    QVector<DefinedName *> names;
    WorkbookData *book = SheetAccess::data(&sheet) ? SheetAccess::data(&sheet)->workbook : nullptr;
    const int index = book ? book->indexOf(&sheet) : -1;
    if (index < 0)
        return names;
    for (DefinedName &name : book->names)
        if (name.localSheet() == index)
            names.append(&name);
    return names;
}

// The chart parts of a sheet: those its drawing relates to (a work sheet's drawing, or a chart sheet's).
QStringList chartPartsOf(const SheetData &sheet)
{
    QStringList charts;
    const WorkbookData &book = *sheet.workbook;
    for (const Relationship &rel : sheet.rels) {
        if (rel.external || !Rel::isType(rel, "drawing"))
            continue;
        for (const Relationship &drawn : book.partRels.value(rel.part.toLower()))
            if (!drawn.external && Rel::isType(drawn, "chart") && book.parts.contains(drawn.part)
                && !charts.contains(drawn.part))
                charts.append(drawn.part);
    }
    return charts;
}

// The sheets the references of a chart part read.
QStringList sheetsReadBy(const QString &xml)
{
    QStringList sheets;
    QVector<Edit> places;
    bool pivot = false, ok = false;
    for (const ChartReference &reference : chartReferences(xml, &places, &pivot, &ok))
        for (const ChartCells &block : reference.blocks)
            if (!sheets.contains(block.sheet))
                sheets.append(block.sheet);
    return sheets;
}

// The number (from 0) among the objects of a drawing of the object whose element begins at `begin`, as
// deleteDrawingObject counts them.
int objectNumberAt(const QString &drawing, int begin)
{
    static const QRegularExpression anchorName(
        QStringLiteral("^(?:twoCellAnchor|oneCellAnchor|absoluteAnchor|AlternateContent)$"));
    QXmlStreamReader r(drawing);
    int depth = 0, number = 0;
    qint64 before = 0;
    while (!r.atEnd()) {
        before = r.characterOffset();
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2) {
                if (int(before) == begin)
                    return number;
                if (anchorName.match(r.name().toString()).hasMatch())
                    ++number;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return -1;
}

} // namespace

QStringList sheetsReadByCharts(const AbstractSheet &sheet)
{
    QStringList sheets;
    const SheetData *data = SheetAccess::data(&sheet);
    if (!data || !data->workbook)
        return sheets;
    for (const QString &part : chartPartsOf(*data))
        for (const QString &name : sheetsReadBy(QString::fromUtf8(data->workbook->parts.value(part))))
            if (!sheets.contains(name))
                sheets.append(name);
    return sheets;
}

bool renameSheetsInCharts(AbstractSheet &sheet, const QHash<QString, QString> &renamed)
{
    SheetData *data = SheetAccess::data(&sheet);
    if (!data || !data->workbook || renamed.isEmpty())
        return false;
    WorkbookData &book = *data->workbook;
    bool changed = false;
    for (const QString &part : chartPartsOf(*data)) {
        const QString xml = QString::fromUtf8(book.parts.value(part));
        QVector<Edit> places;
        bool pivot = false, ok = false;
        const QVector<ChartReference> references = chartReferences(xml, &places, &pivot, &ok);
        if (!ok)
            continue;
        bool partChanged = false;
        for (int i = 0; i < references.size(); ++i) {
            const QString text = sheetsRenamedAtOnce(references.at(i).formula, renamed);
            if (text == references.at(i).formula)
                continue;
            places[i].text = text.toHtmlEscaped();
            partChanged = true;
        }
        if (partChanged) {
            book.parts.insert(part, edited(xml, places).toUtf8());
            changed = true;
        }
    }
    return changed;
}

int deleteChartsReading(Worksheet &sheet, const QString &sheetName)
{
    int deleted = 0;
    while (WorksheetData *data = dataOf(sheet)) {
        QString drawing;
        int number = -1;
        for (const ReadChart &read : readCharts(*data, &drawing)) {
            const bool reads = std::any_of(read.chart.references.cbegin(), read.chart.references.cend(),
                                           [&](const ChartReference &reference) {
                                               return std::any_of(reference.blocks.cbegin(), reference.blocks.cend(),
                                                                  [&](const ChartCells &block) {
                                                                      return block.sheet == sheetName;
                                                                  });
                                           });
            if (reads) {
                number = objectNumberAt(drawing, read.anchor.element.begin);
                break;
            }
        }
        if (number < 0 || !deleteDrawingObject(&sheet, number))
            break;
        ++deleted;
    }
    return deleted;
}

namespace {

// Renames the sheets `renamed` names in the charts of `sheet` and in its own names.
void renameSheetsFollowed(AbstractSheet &sheet, const QHash<QString, QString> &renamed)
{
    renameSheetsInCharts(sheet, renamed);
    for (DefinedName *name : localNamesOf(sheet))
        name->text = sheetsRenamedAtOnce(name->text, renamed);
}

// The sheet still in the workbook, or null once deleted.
AbstractSheet *sheetIn(Workbook &workbook, const AbstractSheet *sheet)
{
    for (int i = 0; i < workbook.sheetCount(); ++i)
        if (workbook.sheet(i) == sheet)
            return workbook.sheet(i);
    return nullptr;
}

} // namespace

void CopiedSheetCharts::follow(Workbook &workbook, const QString &source, const QString &from, AbstractSheet &copy)
{
    // Charts waiting for this sheet read it now.
    for (int k = m_waiting.size() - 1; k >= 0; --k) {
        const Waiting &waiting = m_waiting.at(k);
        if (waiting.copy.workbook != &workbook || waiting.copy.source != source || waiting.read != from)
            continue;
        if (AbstractSheet *reading = sheetIn(workbook, waiting.copy.sheet))
            renameSheetsFollowed(*reading, {{waiting.mark, copy.sheetName()}});
        m_waiting.removeAt(k);
    }
    const Copy made{&workbook, &copy, source, from};
    // The sheet's own names read other sheets as its charts do, and follow them alike.
    QStringList reads = sheetsReadByCharts(copy);
    for (const DefinedName *name : localNamesOf(copy))
        for (const QString &read : sheetsReadByFormula(name->text))
            if (!reads.contains(read))
                reads.append(read);
    QHash<QString, QString> renamed;
    for (const QString &read : qAsConst(reads)) {
        if (read == copy.sheetName()) // its own sheet, which the copy already reads
            continue;
        AbstractSheet *earlier = nullptr;
        for (const Copy &known : qAsConst(m_copies))
            if (known.workbook == &workbook && known.source == source && known.from == read)
                earlier = sheetIn(workbook, known.sheet);
        if (earlier) {
            renamed.insert(read, earlier->sheetName());
            continue;
        }
        // Brackets are refused in sheet names: no sheet is ever called so.
        const QString mark = QStringLiteral("[%1]").arg(++m_marks) + read;
        renamed.insert(read, mark);
        m_waiting.append({made, read, mark});
    }
    renameSheetsFollowed(copy, renamed);
    m_copies.append(made);
}

QString CopiedSheetCharts::leftOutText(const LeftOut &gone)
{
    const QString file = QFileInfo(gone.source).fileName();
    if (!gone.name.isEmpty())
        return QStringLiteral("【%1】【%2】的名称%3（读取的工作表【%4】不在输出中）无法复制，已略过")
            .arg(file, gone.from, gone.name, gone.read);
    return gone.chartSheet
        ? QStringLiteral("【%1】中的图表工作表【%2】（读取的工作表【%3】不在输出中）无法复制，已略过").arg(file, gone.from, gone.read)
        : QStringLiteral("【%1】【%2】中的图表（读取的工作表【%3】不在输出中）无法复制，已略过").arg(file, gone.from, gone.read);
}

QVector<CopiedSheetCharts::LeftOut> CopiedSheetCharts::settle(Document &document)
{
    Workbook &workbook = *document.workbook();
    QVector<LeftOut> leftOut;
    for (int k = 0; k < m_waiting.size();) {
        const Waiting waiting = m_waiting.at(k);
        if (waiting.copy.workbook != &workbook) {
            ++k;
            continue;
        }
        m_waiting.removeAt(k);
        AbstractSheet *reading = sheetIn(workbook, waiting.copy.sheet);
        if (!reading)
            continue;
        LeftOut gone{waiting.copy.source, waiting.copy.from, waiting.read, false, QString()};
        // A name reading a sheet that never came would read whatever sheet takes that name: it goes.
        if (WorkbookData *book = SheetAccess::data(reading) ? SheetAccess::data(reading)->workbook : nullptr) {
            const int index = book->indexOf(reading);
            for (int n = book->names.size() - 1; n >= 0; --n) {
                const DefinedName &name = book->names.at(n);
                if (name.localSheet() != index || !name.text.contains(quotedSheetName(waiting.mark) + QLatin1Char('!')))
                    continue;
                LeftOut named = gone;
                named.name = name.name;
                leftOut.append(named);
                book->names.remove(n);
            }
        }
        if (reading->sheetType() == AbstractSheet::ST_ChartSheet) {
            // A chart sheet is its chart: it goes whole, unless it went already for another sheet it read.
            gone.chartSheet = true;
            if (document.deleteSheet(reading->sheetName()))
                leftOut.append(gone);
            else // the workbook's last sheet stays, reading what it read (a name no sheet has is never written)
                renameSheetsInCharts(*reading, {{waiting.mark, waiting.read}});
        } else if (auto *sheet = dynamic_cast<Worksheet *>(reading); sheet && deleteChartsReading(*sheet, waiting.mark) > 0) {
            leftOut.append(gone);
        }
    }
    m_copies.erase(std::remove_if(m_copies.begin(), m_copies.end(),
                                  [&](const Copy &copy) { return copy.workbook == &workbook; }),
                   m_copies.end());
    return leftOut;
}

} // namespace Xlsx
