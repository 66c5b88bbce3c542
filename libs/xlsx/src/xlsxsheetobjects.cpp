// The autofilter's criteria, the drawing's objects, the notes and the outline of a work sheet, as the suites'
// ShowAllData, Shape.Delete, ClearNotes and ClearOutline change them. The parts involved are kept as written
// (raw XML); each command edits only the elements it concerns and drops the relationships it leaves unused, so the
// writer no longer reaches the parts behind them.
#include "xlsxsheetobjects.h"

#include "xlsxworkbook_p.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace Xlsx {

namespace {

// Yields null for a null sheet and also for a sheet whose data is not a WorksheetData, so callers
// need just one check. The data comes back mutable even though the sheet is const.
WorksheetData *dataOf(const Worksheet *sheet)
{
    return sheet ? dynamic_cast<WorksheetData *>(SheetAccess::data(sheet)) : nullptr;
}

// The first item of that name, or null. The pointer leads into sheet.items, so it must not be used
// after an item is inserted or removed.
XmlItem *itemNamed(WorksheetData &sheet, const QString &name)
{
    for (XmlItem &item : sheet.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Removes each item of that name and keeps the order of the rest, which matters because the items
// stand in schema order. Pointers obtained from itemNamed are stale afterwards.
void removeItem(WorksheetData &sheet, const QString &name)
{
    sheet.items.erase(std::remove_if(sheet.items.begin(), sheet.items.end(),
                                     [&name](const XmlItem &item) { return item.name == name; }),
                      sheet.items.end());
}

// The id is taken by reference while the list is being compacted, so a caller must not pass the id
// held inside an element of the same list; clearNotes copies it first for that reason.
void removeRelationship(Relationships &rels, const QString &id)
{
    rels.erase(std::remove_if(rels.begin(), rels.end(), [&id](const Relationship &rel) { return rel.id == id; }),
               rels.end());
}

// The relationship id an element names through an r:id attribute (the first one); empty when none.
QString relationshipIdOf(const QByteArray &element)
{
    QXmlStreamReader r(element);
    while (!r.atEnd() && !r.hasError()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &a : r.attributes())
            if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("/relationships")))
                return a.value().toString();
        // The first start tag decides; an id on a nested element is not looked at here.
        break;
    }
    // Captured elements carry their namespace declarations; without them fall back on the prefix.
    static const QRegularExpression id(QStringLiteral("\\br:id=\"([^\"]*)\""));
    // A failed match captures nothing, so an element without the attribute, or empty input, gives
    // an empty id.
    return id.match(QString::fromUtf8(element)).captured(1);
}

// The children of a part's root element, as character spans of its text.
struct Span
{
    // Half open, begin included and end excluded, counted in characters of the decoded text and
    // not in bytes of the part.
    int begin = 0, end = 0;
};

// Walks the tokens with a depth counter: the root is at depth 1, its children at depth 2, and
// deeper elements fall inside their child's span. For <r><a/><b>x</b></r> the spans are 3 to 7 and
// 7 to 15.
QVector<Span> rootChildren(const QString &text, bool *ok)
{
    QVector<Span> spans;
    QXmlStreamReader r(text);
    int depth = 0;
    qint64 before = 0;
    Span open;
    while (!r.atEnd()) {
        // The offset has to be taken before the token is read, since afterwards it already lies
        // past the start tag.
        before = r.characterOffset();
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2)
                open.begin = int(before);
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth is compared before it is lowered, so this holds for the end of a root's
            // child and not for the end of the root itself.
            if (depth-- == 2) {
                open.end = int(r.characterOffset());
                spans.append(open);
            }
        }
    }
    *ok = !r.hasError();
    // Spans found before a syntax error are returned too, so the caller has to look at ok before
    // using them.
    return spans;
}

// The relationship ids a part's XML still names.
QSet<QString> namedIds(const QString &text)
{
    // Goes by the attribute's namespace and not by its local name, so r:id, r:embed and r:link all
    // count. A relationship whose id is absent from this set is dropped by deleteDrawingObject.
    QSet<QString> ids;
    QXmlStreamReader r(text);
    while (!r.atEnd() && !r.hasError()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &a : r.attributes())
            if (a.namespaceUri().endsWith(QLatin1String("/relationships")))
                ids.insert(a.value().toString());
    }
    return ids;
}

bool isAnchor(const QString &element)
{
    // The pattern is tied to the start of the string, so the caller trims the element first. An
    // AlternateContent block directly under the root counts as one object, whatever it wraps.
    static const QRegularExpression anchor(
        QStringLiteral("^<(?:\\w+:)?(?:twoCellAnchor|oneCellAnchor|absoluteAnchor|AlternateContent)\\b"));
    return anchor.match(element).hasMatch();
}

// The anchors of the sheet's drawing; false when it has no drawing that can be read.
bool drawingAnchors(const WorksheetData &sheet, QString *text, QVector<Span> *anchors)
{
    // The spans index the string left in text, so edits must be made to that very string before
    // anything else changes it. A position in anchors is the object index that drawingObjectKinds
    // and deleteDrawingObject share.
    const WorkbookData &book = *sheet.workbook;
    if (sheet.drawingPart.isEmpty() || !book.parts.contains(sheet.drawingPart))
        return false;
    *text = QString::fromUtf8(book.parts.value(sheet.drawingPart));
    bool ok = false;
    const QVector<Span> children = rootChildren(*text, &ok);
    if (!ok)
        return false;
    anchors->clear();
    for (const Span &span : children)
        if (isAnchor(text->mid(span.begin, span.end - span.begin).trimmed()))
            anchors->append(span);
    return true;
}

} // namespace

// Looks for two separate signs: a filterColumn inside the autofilter, or a filterMode attribute
// set on sheetPr. An autofilter that merely has a range and its buttons, without criteria, does
// not count as filtering.
bool filterMode(const Worksheet *sheet)
{
    WorksheetData *data = dataOf(sheet);
    if (!data)
        return false;
    static const QRegularExpression filterColumn(QStringLiteral("<(?:\\w+:)?filterColumn\\b"));
    // XML booleans may be written as 1 or true, so both spellings are accepted.
    static const QRegularExpression advanced(QStringLiteral("\\bfilterMode=\"(?:1|true)\""));
    const XmlItem *autoFilter = itemNamed(*data, QStringLiteral("autoFilter"));
    const XmlItem *properties = itemNamed(*data, QStringLiteral("sheetPr"));
    return (autoFilter && filterColumn.match(QString::fromUtf8(autoFilter->raw)).hasMatch())
        || (properties && advanced.match(QString::fromUtf8(properties->raw)).hasMatch());
}

// Returns false when no filter is in force, leaving the sheet untouched. Otherwise it removes the
// mark on sheetPr, then the criteria, and last shows the rows of the autofilter's range; the
// autofilter itself stays with its ref.
bool showAllData(Worksheet *sheet)
{
    WorksheetData *data = dataOf(sheet);
    if (!data || !filterMode(sheet))
        return false;
    if (XmlItem *properties = itemNamed(*data, QStringLiteral("sheetPr"))) {
        // The white space before the attribute goes with it, so <sheetPr filterMode="1"
        // codeName="x"/> becomes <sheetPr codeName="x"/>.
        static const QRegularExpression advanced(QStringLiteral("\\s+filterMode=\"[^\"]*\""));
        properties->raw = QString::fromUtf8(properties->raw).remove(advanced).toUtf8();
    }
    XmlItem *autoFilter = itemNamed(*data, QStringLiteral("autoFilter"));
    if (!autoFilter)
        return true;
    QString text = QString::fromUtf8(autoFilter->raw);
    // The first alternative takes a self-closed element; it cannot run past the start tag because
    // [^>]* stops there. The second runs lazily to the nearest end tag with the same prefix, so
    // two neighbouring criteria are matched one by one.
    static const QRegularExpression criteria(
        QStringLiteral("<((?:\\w+:)?filterColumn)\\b(?:[^>]*/>|.*?</\\1\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption);
    text.remove(criteria);
    // An autofilter left without children closes at once.
    static const QRegularExpression emptyPair(QStringLiteral("<((?:\\w+:)?autoFilter)\\b([^>]*?)>\\s*</\\1\\s*>"));
    // Only white space may stand between the tags for this to match, so an autofilter that still
    // holds another child, such as a sort state, keeps its end tag.
    text.replace(emptyPair, QStringLiteral("<\\1\\2/>"));
    autoFilter->raw = text.toUtf8();
    static const QRegularExpression ref(QStringLiteral("\\bref=\"([^\"]*)\""));
    const CellRange area(ref.match(text).captured(1));
    // The first row of the range is the header, so A1:C9 shows rows 2 to 9. The test on the last
    // row keeps a range of one row from giving a reversed interval. Rows inside the range that
    // were hidden by hand are shown as well.
    if (area.isValid() && area.lastRow() > area.firstRow())
        sheet->setRowHidden(area.firstRow() + 1, area.lastRow(), false);
    return true;
}

// A missing sheet, a missing drawing and one that cannot be parsed all count as 0.
int drawingObjectCount(const Worksheet *sheet)
{
    WorksheetData *data = dataOf(sheet);
    QString text;
    QVector<Span> anchors;
    return data && drawingAnchors(*data, &text, &anchors) ? anchors.size() : 0;
}

// One entry per anchor, in the order of the drawing, so an entry's position can be passed to
// deleteDrawingObject.
QStringList drawingObjectKinds(const Worksheet *sheet)
{
    WorksheetData *data = dataOf(sheet);
    QString text;
    QVector<Span> anchors;
    QStringList kinds;
    if (!data || !drawingAnchors(*data, &text, &anchors))
        return kinds;
    // The anchor's object is its first element after the markers.
    static const QRegularExpression object(QStringLiteral("<(?:\\w+:)?(pic|graphicFrame|sp|grpSp|cxnSp|contentPart)[\\s>/]"));
    // A graphicFrame can hold things other than charts; only one with a chart element that carries
    // an id counts as a chart.
    static const QRegularExpression chart(QStringLiteral("<(?:\\w+:)?chart\\b[^>]*\\bid="));
    for (const Span &span : anchors) {
        const QString anchor = text.mid(span.begin, span.end - span.begin);
        // The first match in the anchor wins, so a group that contains pictures is met as grpSp
        // and reported as a shape. The character after the name keeps pic from matching picLocks
        // and sp from matching spPr. No match leaves kind empty, which also ends up as a shape.
        const QString kind = object.match(anchor).captured(1);
        kinds.append(kind == QLatin1String("pic")                                        ? QStringLiteral("picture")
                     : kind == QLatin1String("graphicFrame") && chart.match(anchor).hasMatch() ? QStringLiteral("chart")
                                                                                          : QStringLiteral("shape"));
    }
    return kinds;
}

// Fails without changing anything when there is no readable drawing or the index is out of range.
// Otherwise the anchor's text is cut out, and the relationships are then reduced to those the
// remaining anchors name.
bool deleteDrawingObject(Worksheet *sheet, int index)
{
    WorksheetData *data = dataOf(sheet);
    QString text;
    QVector<Span> anchors;
    if (!data || !drawingAnchors(*data, &text, &anchors) || index < 0 || index >= anchors.size())
        return false;
    WorkbookData &book = *data->workbook;
    const Span gone = anchors.at(index);
    text.remove(gone.begin, gone.end - gone.begin);
    // Pictures are read again from the drawing as it now stands.
    data->images.clear();
    data->imagesLoaded = false;
    // The last object takes the whole drawing with it: the relationship, the drawing element and
    // the two cached fields must go together, or drawingAnchors would still find the old part. The
    // relationship is removed first because its id is read from the field cleared below.
    if (anchors.size() == 1) {
        removeRelationship(data->rels, data->drawingRelId);
        removeItem(*data, QStringLiteral("drawing"));
        data->drawingRelId.clear();
        data->drawingPart.clear();
        return true;
    }
    book.parts.insert(data->drawingPart, text.toUtf8());
    // Taken from the text after the cut, so an image shared by two pictures keeps its relationship
    // while one of them remains.
    const QSet<QString> named = namedIds(text);
    // The parsed relationships are keyed by the lower-case part name, whereas the parts are looked
    // up by the name as it stands.
    const QString key = data->drawingPart.toLower();
    Relationships rels = book.partRels.value(key);
    rels.erase(std::remove_if(rels.begin(), rels.end(),
                              [&named](const Relationship &rel) { return !named.contains(rel.id); }),
               rels.end());
    book.partRels.insert(key, rels);
    // The relationships are held twice, parsed in partRels and serialized among the parts; both
    // are replaced so that they agree.
    book.parts.insert(Rel::relsPartOf(data->drawingPart), Rel::write(rels));
    return true;
}

// Works in two stages: the comments part is rebuilt without the notes in the range, then the boxes
// in the legacy drawing are treated likewise. False means that there is no work sheet data; a
// sheet without notes gives true.
bool clearNotes(Worksheet *sheet, const CellRange &range)
{
    WorksheetData *data = dataOf(sheet);
    if (!data)
        return false;
    WorkbookData &book = *data->workbook;
    const Relationship *notesRel = nullptr;
    for (const Relationship &rel : data->rels)
        if (Rel::isType(rel, "comments") && !rel.external)
            notesRel = &rel;
    if (!notesRel || !book.parts.contains(notesRel->part))
        return true;
    QString notes = QString::fromUtf8(book.parts.value(notesRel->part));
    // The white space required after the name keeps comments and commentList from matching. The
    // second capture is the cell the note belongs to.
    static const QRegularExpression comment(
        QStringLiteral("<((?:\\w+:)?comment)\\s[^>]*?\\bref=\"([^\"]*)\"(?:[^>]*/>|.*?</\\1\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption);
    int left = 0;
    QString kept;
    int from = 0;
    QRegularExpressionMatchIterator found = comment.globalMatch(notes);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const CellRange cell(match.captured(2));
        // A note whose ref cannot be read as a cell is kept, whatever the range.
        const bool cleared = cell.isValid() && range.contains(cell.firstRow(), cell.firstColumn());
        // The text between matches is copied as it is, so the authors and the markup around the
        // list survive unchanged.
        kept += notes.mid(from, match.capturedStart() - from);
        if (!cleared) {
            kept += match.captured();
            ++left;
        }
        from = match.capturedEnd();
    }
    kept += notes.mid(from);

    // The note boxes of the legacy drawing: each names its cell by 0-based row and column.
    const QString vmlId = relationshipIdOf(itemNamed(*data, QStringLiteral("legacyDrawing"))
                                               ? itemNamed(*data, QStringLiteral("legacyDrawing"))->raw
                                               : QByteArray());
    // A sheet may have a second VML drawing, for pictures in headers and footers, so the one
    // wanted is picked by the id that legacyDrawing names.
    const Relationship *vmlRel = nullptr;
    for (const Relationship &rel : data->rels)
        if (rel.id == vmlId && Rel::isType(rel, "vmlDrawing"))
            vmlRel = &rel;
    if (left == 0) {
        // A copy, because the entry that holds the id is about to be erased from the list.
        const QString notesId = notesRel->id;
        removeRelationship(data->rels, notesId);
        // Threaded comments stand on the notes they belong to.
        data->rels.erase(std::remove_if(data->rels.begin(), data->rels.end(),
                                        [](const Relationship &rel) { return Rel::isType(rel, "threadedComment"); }),
                         data->rels.end());
        if (vmlRel) {
            // Finds an object type other than Note. When there is none, the legacy drawing served
            // the notes alone and can be unhooked as a whole; a drawing with form controls has to
            // stay.
            static const QRegularExpression otherShape(QStringLiteral("ObjectType=\"(?!Note\")"));
            const QString vml = QString::fromUtf8(book.parts.value(vmlRel->part));
            if (!otherShape.match(vml).hasMatch()) {
                removeRelationship(data->rels, vmlId);
                removeItem(*data, QStringLiteral("legacyDrawing"));
                return true;
            }
        }
    } else {
        book.parts.insert(notesRel->part, kept.toUtf8());
    }
    if (!vmlRel)
        return true;
    QString vml = QString::fromUtf8(book.parts.value(vmlRel->part));
    // The word boundary keeps v:shapetype, the template the boxes refer to, from being matched and
    // cut out.
    static const QRegularExpression box(QStringLiteral("<v:shape\\b(?:[^>]*/>|.*?</v:shape\\s*>)"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<x:Row>\\s*(\\d+)\\s*</x:Row>"));
    static const QRegularExpression column(QStringLiteral("<x:Column>\\s*(\\d+)\\s*</x:Column>"));
    QString result;
    from = 0;
    QRegularExpressionMatchIterator boxes = box.globalMatch(vml);
    while (boxes.hasNext()) {
        const QRegularExpressionMatch match = boxes.next();
        const QString shape = match.captured();
        const QRegularExpressionMatch r = row.match(shape), c = column.match(shape);
        // A box goes only if it is a note and states both coordinates. Row 4 and column 2 in the
        // markup stand for cell C5, hence the added 1 on each.
        const bool cleared = shape.contains(QLatin1String("ObjectType=\"Note\"")) && r.hasMatch() && c.hasMatch()
            && range.contains(r.captured(1).toInt() + 1, c.captured(1).toInt() + 1);
        result += vml.mid(from, match.capturedStart() - from);
        if (!cleared)
            result += shape;
        from = match.capturedEnd();
    }
    result += vml.mid(from);
    book.parts.insert(vmlRel->part, result.toUtf8());
    return true;
}

// Clears rows and columns in one go: the rows the range spans and the columns it spans. Just the
// level and the collapsed mark change, so a hidden line stays hidden. An invalid range is refused.
bool clearOutline(Worksheet *sheet, const CellRange &range)
{
    WorksheetData *data = dataOf(sheet);
    if (!data || !range.isValid())
        return false;
    for (RowRecord &row : data->rows) {
        if (row.row >= range.firstRow() && row.row <= range.lastRow()) {
            row.outline = 0;
            row.flags &= quint8(~RowRecord::Collapsed);
        }
    }
    // Column spans reaching past the range are cut at its edges, so only its columns lose their levels.
    std::vector<ColumnSpan> spans;
    for (const ColumnSpan &span : data->columns) {
        // A span outside the range, or one with nothing to clear, is passed on whole, which avoids
        // needless cuts.
        if (span.last < range.firstColumn() || span.first > range.lastColumn()
            || (span.outline == 0 && !(span.flags & ColumnSpan::Collapsed))) {
            spans.push_back(span);
            continue;
        }
        // With the range on columns 4 to 5, a span 2 to 8 of level 1 becomes 2 to 3 at level 1, 4
        // to 5 at level 0 and 6 to 8 at level 1. Pushing the pieces from left to right keeps the
        // list in order.
        if (span.first < range.firstColumn()) {
            ColumnSpan before = span;
            before.last = range.firstColumn() - 1;
            spans.push_back(before);
        }
        ColumnSpan inside = span;
        inside.first = qMax(span.first, range.firstColumn());
        inside.last = qMin(span.last, range.lastColumn());
        inside.outline = 0;
        inside.flags &= quint8(~ColumnSpan::Collapsed);
        spans.push_back(inside);
        if (span.last > range.lastColumn()) {
            ColumnSpan after = span;
            after.first = range.lastColumn() + 1;
            spans.push_back(after);
        }
    }
    data->columns = spans;
    // The sheet's stated outline depth follows what is left.
    quint8 rowLevel = 0, columnLevel = 0;
    // The maximum is taken over the whole sheet, since lines outside the range may still have
    // levels.
    for (const RowRecord &row : data->rows)
        rowLevel = qMax(rowLevel, row.outline);
    for (const ColumnSpan &span : data->columns)
        columnLevel = qMax(columnLevel, span.outline);
    if (XmlItem *format = itemNamed(*data, QStringLiteral("sheetFormatPr"))) {
        QString text = QString::fromUtf8(format->raw);
        // The old attribute is removed first, so it cannot appear twice and a level of 0 leaves it
        // out. A level of 2 for rows is then written directly after the element's name as
        // outlineLevelRow="2".
        const auto restate = [&text](const QString &name, quint8 level) {
            const QRegularExpression attribute(QStringLiteral("\\s+%1=\"[^\"]*\"").arg(name));
            text.remove(attribute);
            if (level > 0)
                text.replace(QRegularExpression(QStringLiteral("^<((?:\\w+:)?sheetFormatPr)\\b")),
                             QStringLiteral("<\\1 %1=\"%2\"").arg(name).arg(level));
        };
        restate(QStringLiteral("outlineLevelRow"), rowLevel);
        restate(QStringLiteral("outlineLevelCol"), columnLevel);
        format->raw = text.toUtf8();
    }
    return true;
}

// A sheetIndex of -1 makes a name for the whole workbook; 0 and up tie it to one sheet. Empty
// names or formulas, an index without a sheet and a name already held in the same scope are
// refused.
bool defineName(Workbook &workbook, const QString &name, const QString &formula, int sheetIndex, bool hidden)
{
    WorkbookData *d = SheetAccess::data(workbook);
    if (name.isEmpty() || formula.isEmpty() || sheetIndex < -1 || sheetIndex >= workbook.sheetCount())
        return false;
    static const QStringList builtIn = {QStringLiteral("_FilterDatabase"), QStringLiteral("Print_Area"),
                                        QStringLiteral("Print_Titles"),    QStringLiteral("Criteria"),
                                        QStringLiteral("Extract"),         QStringLiteral("Consolidate_Area"),
                                        QStringLiteral("Sheet_Title"),     QStringLiteral("Database")};
    // Print_Area is stored as _xlnm.Print_Area. The list is searched without regard to case, but
    // the caller's spelling is what follows the prefix.
    const QString stored =
        builtIn.contains(name, Qt::CaseInsensitive) ? QStringLiteral("_xlnm.") + name : name;
    // Compares the stored form, so a built-in name given with or without its prefix meets the same
    // entry. The same name in another scope is no conflict.
    for (const DefinedName &held : std::as_const(d->names)) {
        if (held.localSheet() == sheetIndex && held.name.compare(stored, Qt::CaseInsensitive) == 0)
            return false;
    }
    DefinedName made;
    made.name = stored;
    made.text = formula;
    made.attributes = {{QStringLiteral("name"), stored}};
    if (sheetIndex >= 0)
        made.attributes.append({QStringLiteral("localSheetId"), QString::number(sheetIndex)});
    if (hidden)
        made.attributes.append({QStringLiteral("hidden"), QStringLiteral("1")});
    d->names.append(made);
    return true;
}

} // namespace Xlsx
