// Adding a note to a cell, as the suites' AddComment does: an entry in the sheet's comments part and a box in its
// legacy (VML) drawing, both made when the sheet has none yet; reading the notes a sheet holds.
#include "xlsxsheetobjects.h"

#include "xlsxcellreference.h"
#include "xlsxworkbook_p.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace Xlsx {

namespace {

// Writes and reads cell notes, which live in two parts of the workbook at once: an entry with
// author and text in the comments part, and a box in the VML drawing. Adding a note edits both
// parts as text, creating each with its relationship and content type when the sheet has none, and
// then stores the changed bytes back in the workbook's parts. Reading parses the comments part as
// XML for position, author and text, then searches the VML with regular expressions to learn which
// boxes are marked visible. The two halves are matched by cell, counted from 1 in the notes and
// from 0 in the drawing.
const QString commentsType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
const QString vmlType = QStringLiteral("application/vnd.openxmlformats-officedocument.vmlDrawing");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The result points into `rels`, so it must not be used once the list has changed. External
// relationships are passed over because they lead to no part of the workbook; nullptr means none
// was found.
const Relationship *relOfType(const Relationships &rels, const char *type)
{
    for (const Relationship &rel : rels)
        if (Rel::isType(rel, type) && !rel.external)
            return &rel;
    return nullptr;
}

// Adds a relationship of the sheet to `part`, reached from the sheet's folder as `target`; gives its id.
QString addRelationship(WorksheetData &sheet, const char *type, const QString &part, const QString &target)
{
    Relationship rel;
    rel.id = Rel::unusedId(sheet.rels);
    rel.type = Rel::typeUri(type);
    rel.part = part;
    rel.target = target;
    sheet.rels.append(rel);
    return rel.id;
}

// Row and column come in counted from 1. For B3 (row 3, column 2) the cell is written as Row 2 and
// Column 1, while the anchor runs from column 2, row 2 to column 4, row 6, so the box starts one
// column to the right of its cell. The z-index follows the shape number: shape 1025 gets 1.
QByteArray noteBox(int row, int column, int shapeId, bool shown)
{
    return QStringLiteral(
               "<v:shape id=\"_x0000_s%1\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;"
               "margin-top:1.5pt;width:108pt;height:59.25pt;z-index:%2;visibility:%3\" fillcolor=\"#ffffe1\" "
               "o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
               "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\">"
               "</div></v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>"
               "<x:Anchor>%4, 15, %5, 2, %6, 15, %7, 16</x:Anchor><x:AutoFill>False</x:AutoFill>"
               "<x:Row>%8</x:Row><x:Column>%9</x:Column>%10</x:ClientData></v:shape>")
        .arg(shapeId)
        .arg(shapeId - 1024)
        .arg(shown ? QStringLiteral("visible") : QStringLiteral("hidden"))
        .arg(column)
        .arg(qMax(row - 1, 0))
        .arg(column + 2)
        .arg(row + 3)
        .arg(row - 1)
        .arg(column - 1)
        .arg(shown ? QStringLiteral("<x:Visible/>") : QString())
        .toUtf8();
}

} // namespace

// Row and column count from 1 and must lie within the sheet's limits. A null worksheet, or one
// whose data is not a WorksheetData, gives false before anything is touched.
bool addNote(Worksheet *worksheet, int row, int column, const QString &author, const QString &text, bool shown)
{
    auto *sheet = worksheet ? dynamic_cast<WorksheetData *>(SheetAccess::data(worksheet)) : nullptr;
    if (!sheet || row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return false;
    WorkbookData &book = *sheet->workbook;

    const Relationship *notesRel = relOfType(sheet->rels, "comments");
    QString notesPart;
    if (notesRel && book.parts.contains(notesRel->part)) {
        // A relationship whose part is not among the workbook's parts counts as none, and the
        // other branch then makes a new part with a relationship of its own.
        notesPart = notesRel->part;
    } else {
        notesPart = book.unusedPartName(QStringLiteral("xl/comments%1.xml"));
        book.parts.insert(notesPart, QByteArrayLiteral(
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                         "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                         "<authors></authors><commentList></commentList></comments>"));
        book.types.overrides.insert(notesPart, commentsType);
        // This appends to the list that `notesRel` points into, so from here on only `notesPart`
        // may be used. The target is relative to the sheet's folder: "xl/comments1.xml" becomes
        // "../comments1.xml".
        addRelationship(*sheet, "comments", notesPart, QStringLiteral("../") + notesPart.section(QLatin1Char('/'), -1));
    }
    QString notes = QString::fromUtf8(book.parts.value(notesPart));
    // The author's number in the list, added at its end when new.
    const int authorsEnd = notes.indexOf(QLatin1String("</authors>"));
    const int listEnd = notes.lastIndexOf(QLatin1String("</commentList>"));
    if (authorsEnd < 0 || listEnd < 0)
        return false;
    const QString authorElement = QStringLiteral("<author>%1</author>").arg(escaped(author));
    const int authorsStart = notes.indexOf(QLatin1String("<authors"));
    const QString authors = notes.mid(authorsStart, authorsEnd - authorsStart);
    // Author ids count from 0, so the number of authors already listed is the id of one added at
    // the end: with two present, the new one gets 2.
    int authorId = authors.count(QLatin1String("<author>"));
    // The search uses the whole element with both tags, so "Ann" is not found inside "Anna". The
    // count of opening tags before the match is then the author's id.
    if (const int at = authors.indexOf(authorElement); at >= 0) {
        authorId = authors.left(at).count(QLatin1String("<author>"));
    } else {
        notes.insert(authorsEnd, authorElement);
    }
    // The note's text is filled in last, so a "%1" typed by the user is not taken for a
    // placeholder. The preserve attribute keeps leading and trailing spaces.
    const QString comment = QStringLiteral("<comment ref=\"%1\" authorId=\"%2\"><text><r><t xml:space=\"preserve\">%3</t></r>"
                                           "</text></comment>")
                                .arg(CellReference(row, column).toString())
                                .arg(authorId)
                                .arg(escaped(text));
    // The end of the list is searched again because a new author inserted further up has moved it;
    // `listEnd` from before no longer fits.
    notes.insert(notes.lastIndexOf(QLatin1String("</commentList>")), comment);
    book.parts.insert(notesPart, notes.toUtf8());

    // The box in the legacy drawing.
    QString vmlPart;
    for (const XmlItem &item : sheet->items) {
        if (item.name != QLatin1String("legacyDrawing"))
            continue;
        for (const Relationship &rel : sheet->rels)
            if (Rel::isType(rel, "vmlDrawing") && item.raw.contains(rel.id.toUtf8()) && book.parts.contains(rel.part))
                vmlPart = rel.part;
    }
    if (vmlPart.isEmpty()) {
        // Items that lead to no usable drawing go first, so that the sheet ends up with a single
        // legacyDrawing element.
        sheet->items.erase(std::remove_if(sheet->items.begin(), sheet->items.end(),
                                          [](const XmlItem &item) { return item.name == QLatin1String("legacyDrawing"); }),
                           sheet->items.end());
        vmlPart = book.unusedPartName(QStringLiteral("xl/drawings/vmlDrawing%1.vml"));
        book.parts.insert(vmlPart,
                          QByteArrayLiteral(
                              "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                              "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
                              "<o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" "
                              "coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
                              "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>"
                              "</v:shapetype></xml>"));
        // The type is registered for the file extension and so covers every vml part, whereas the
        // comments part gets an override under its own name.
        book.types.defaults.insert(QStringLiteral("vml"), vmlType);
        const QString id = addRelationship(*sheet, "vmlDrawing", vmlPart,
                                           QStringLiteral("../drawings/") + vmlPart.section(QLatin1Char('/'), -1));
        const int rank = worksheetElementRank(QStringLiteral("legacyDrawing"));
        int at = sheet->items.size();
        for (int i = 0; i < sheet->items.size(); ++i)
            if (worksheetElementRank(sheet->items.at(i).name) > rank) {
                at = i;
                break;
            }
        sheet->items.insert(at, {QStringLiteral("legacyDrawing"),
                                 QStringLiteral("<legacyDrawing r:id=\"%1\"/>").arg(id).toUtf8()});
    }
    QByteArray vml = book.parts.value(vmlPart);
    const int close = vml.lastIndexOf("</xml>");
    if (close < 0)
        return false;
    // The number follows the boxes already there: none gives 1025, one gives 1026. The space after
    // "<v:shape" keeps the shapetype element out of the count.
    vml.insert(close, noteBox(row, column, 1025 + vml.count("<v:shape "), shown));
    book.parts.insert(vmlPart, vml);
    return true;
}

QList<Note> sheetNotes(const Worksheet *worksheet)
{
    QList<Note> notes;
    const auto *sheet = worksheet ? dynamic_cast<const WorksheetData *>(SheetAccess::data(worksheet)) : nullptr;
    if (!sheet)
        return notes;
    const WorkbookData &book = *sheet->workbook;
    const Relationship *notesRel = relOfType(sheet->rels, "comments");
    if (!notesRel || !book.parts.contains(notesRel->part))
        return notes;
    QStringList authors;
    QXmlStreamReader xml(book.parts.value(notesRel->part));
    Note note;
    bool inComment = false, inText = false, inPhonetic = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringRef name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == QLatin1String("author")) {
                authors.append(xml.readElementText());
            } else if (name == QLatin1String("comment")) {
                const CellReference cell(xml.attributes().value(QLatin1String("ref")).toString());
                note = Note();
                note.row = cell.row();
                note.column = cell.column();
                // An id beyond the list gives an empty author, and a missing or unreadable one
                // counts as 0, the first author.
                note.author = authors.value(xml.attributes().value(QLatin1String("authorId")).toInt());
                // A comment whose reference cannot be read never becomes active: its text is not
                // collected and its end tag appends nothing.
                inComment = cell.isValid();
            } else if (name == QLatin1String("text")) {
                inText = inComment;
            } else if (name == QLatin1String("rPh")) {
                inPhonetic = true; // a reading guide, not the note's text
            } else if (name == QLatin1String("t") && inText && !inPhonetic) {
                // Text split over several runs arrives as several t elements, which are joined in
                // order.
                note.text += xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("rPh"))
                inPhonetic = false;
            else if (name == QLatin1String("text"))
                inText = false;
            else if (name == QLatin1String("comment") && inComment) {
                notes.append(note);
                inComment = false;
            }
        }
    }
    // A box shown all the time is marked visible in the legacy drawing, which names its cell from 0.
    QSet<quint64> shown;
    for (const Relationship &rel : sheet->rels) {
        if (!Rel::isType(rel, "vmlDrawing") || !book.parts.contains(rel.part))
            continue;
        // The lazy match ends each box at its own closing tag, and the dot must match line breaks
        // because a box may span several lines.
        static const QRegularExpression box(QStringLiteral("<x:ClientData\\s+ObjectType=\"Note\"(.*?)</x:ClientData>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression row(QStringLiteral("<x:Row>\\s*(\\d+)\\s*</x:Row>"));
        static const QRegularExpression column(QStringLiteral("<x:Column>\\s*(\\d+)\\s*</x:Column>"));
        const QString vml = QString::fromUtf8(book.parts.value(rel.part));
        QRegularExpressionMatchIterator found = box.globalMatch(vml);
        while (found.hasNext()) {
            const QString data = found.next().captured(1);
            const QRegularExpressionMatch r = row.match(data), c = column.match(data);
            // The key holds the row above the low 20 bits and the column in them, both raised by 1
            // to match the notes: Row 2 and Column 1 give (3 << 20) | 2, the key of B3.
            if (r.hasMatch() && c.hasMatch() && data.contains(QLatin1String("<x:Visible")))
                shown.insert((quint64(r.captured(1).toInt() + 1) << 20) | quint64(c.captured(1).toInt() + 1));
        }
    }
    // A note whose cell has no visible box, or no box at all, comes out as not shown.
    for (Note &note : notes)
        note.shown = shown.contains((quint64(note.row) << 20) | quint64(note.column));
    return notes;
}

} // namespace Xlsx
