// Defined names come from the workbook part as read; tables and external links are parts kept as bytes, read here
// each time they are asked for (the evaluator keeps what it reads).
#include "xlsxformulasources.h"

#include "xlsxcellreference.h"
#include "xlsxworkbook_p.h"
#include "xlsxxml_p.h"

#include <QXmlStreamReader>

namespace Xlsx {

namespace {

QString attribute(const QXmlStreamReader &r, const char *name)
{
    // A missing attribute and an empty one both come back as an empty string; callers that need a
    // default test for that.
    return r.attributes().value(QLatin1String(name)).toString();
}

// The value of an r:id attribute, whatever prefix the part gives the relationships namespace.
QString relationshipId(const QXmlStreamReader &r)
{
    // Comparing the namespace as well as the local name tells the relationship's id from a plain
    // id attribute on the same element.
    for (const QXmlStreamAttribute &a : r.attributes()) {
        if (a.name() == QLatin1String("id")
            && a.namespaceUri().endsWith(QLatin1String("/officeDocument/2006/relationships")))
            return a.value().toString();
    }
    return QString();
}

// Fills `table` from a table part and tells whether it can be used: it needs a name, a valid range
// and XML that read without error. On false the table may be partly filled, so the caller has to
// drop it. The sheet index is not in the part and is set by the caller.
bool readTable(const QByteArray &xml, TableInfo &table)
{
    QXmlStreamReader r(xml);
    Xml::refuseDtd(r);
    if (!r.readNextStartElement() || r.name() != QLatin1String("table"))
        return false;
    table.name = attribute(r, "displayName");
    if (table.name.isEmpty())
        table.name = attribute(r, "name");
    table.range = CellRange(attribute(r, "ref"));
    const QString header = attribute(r, "headerRowCount");
    // A missing count means one header row, while "0" means none, so the two have to be told
    // apart. For the totals row a missing count is 0, which toInt gives for an empty string.
    table.headerRows = header.isEmpty() ? 1 : header.toInt();
    table.totalsRows = attribute(r, "totalsRowCount").toInt();
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("tableColumns")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("tableColumn"))
                    table.columns.append(Xml::decodeEscapes(attribute(r, "name")));
                // Each element has to be read to its end before the loop asks for the next, or its
                // children would be taken for its siblings.
                r.skipCurrentElement();
            }
        } else {
            r.skipCurrentElement();
        }
    }
    return !table.name.isEmpty() && table.range.isValid() && !r.hasError();
}

// Turns the stored text into a value by the cell's type: "b" gives a bool, the text types and
// errors such as #N/A stay strings, and the rest is read as a number. Text that is no number is
// kept as text rather than turned into 0.
QVariant cachedValue(const QString &type, const QString &text)
{
    if (type == QLatin1String("b"))
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (type == QLatin1String("s") || type == QLatin1String("str") || type == QLatin1String("e")
        || type == QLatin1String("inlineStr") || type == QLatin1String("d"))
        return Xml::decodeEscapes(text);
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

// Expects the reader on the start of a sheetData element and leaves it on that element's end, so
// the caller must not skip the element again. Cells without a value are left out, and a repeated
// cell replaces the earlier one.
void readSheetData(QXmlStreamReader &r, QHash<qint64, QVariant> &cells)
{
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("row")) {
            r.skipCurrentElement();
            continue;
        }
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("cell")) {
                r.skipCurrentElement();
                continue;
            }
            const CellReference at(attribute(r, "r"));
            const QString type = attribute(r, "t");
            QString text;
            bool hasValue = false;
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("v")) {
                    text = r.readElementText();
                    hasValue = true;
                } else {
                    r.skipCurrentElement();
                }
            }
            if (at.isValid() && hasValue)
                cells.insert(qint64(at.row()) << 16 | at.column(), cachedValue(type, text));
        }
    }
}

// Reads the sheet names, defined names and cached cells of a linked workbook. The link's file is
// not named in this part, only a relationship id, which goes out through `targetId` for the caller
// to resolve.
bool readExternalLink(const QByteArray &xml, ExternalBook &book, QString &targetId)
{
    QXmlStreamReader r(xml);
    Xml::refuseDtd(r);
    if (!r.readNextStartElement() || r.name() != QLatin1String("externalLink"))
        return false;
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("externalBook")) {
            r.skipCurrentElement();
            continue;
        }
        targetId = relationshipId(r);
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("sheetNames")) {
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("sheetName"))
                        book.sheetNames.append(Xml::decodeEscapes(attribute(r, "val")));
                    r.skipCurrentElement();
                }
            } else if (r.name() == QLatin1String("definedNames")) {
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("definedName")) {
                        DefinedNameInfo name;
                        name.name = attribute(r, "name");
                        name.formula = attribute(r, "refersTo");
                        // The file writes "=Sheet1!$A$1"; the sign is dropped so that the formula
                        // begins with its expression.
                        if (name.formula.startsWith(QLatin1Char('=')))
                            name.formula.remove(0, 1);
                        const QString sheet = attribute(r, "sheetId");
                        // -1 marks a name that belongs to no single sheet. A plain toInt would
                        // give 0 for it, which is a sheet's index.
                        name.sheetIndex = sheet.isEmpty() ? -1 : sheet.toInt();
                        book.names.append(name);
                    }
                    r.skipCurrentElement();
                }
            } else if (r.name() == QLatin1String("sheetDataSet")) {
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("sheetData")) {
                        // Taken before readSheetData moves the reader on, as the attributes are
                        // available only on the start element.
                        const int sheet = attribute(r, "sheetId").toInt();
                        readSheetData(r, book.cells[sheet]);
                    } else {
                        r.skipCurrentElement();
                    }
                }
            } else {
                r.skipCurrentElement();
            }
        }
    }
    return !r.hasError();
}

} // namespace

// Lists the names in the workbook's order. Hidden ones are included and flagged, because formulas
// can refer to them too.
QVector<DefinedNameInfo> definedNames(const Workbook &workbook)
{
    const WorkbookData *book = SheetAccess::data(workbook);
    QVector<DefinedNameInfo> names;
    names.reserve(book->names.size());
    for (const DefinedName &dn : book->names) {
        DefinedNameInfo info;
        info.name = dn.name;
        info.formula = dn.text;
        info.sheetIndex = dn.localSheet();
        const QString hidden = Xml::attribute(dn.attributes, QStringLiteral("hidden"));
        info.hidden = hidden == QLatin1String("1") || hidden == QLatin1String("true");
        names.append(info);
    }
    return names;
}

QVector<TableInfo> tables(const Workbook &workbook)
{
    const WorkbookData *book = SheetAccess::data(workbook);
    QVector<TableInfo> found;
    // The index counts sheets without data as well, so sheetIndex stays the position in the
    // workbook's sheet list.
    for (int i = 0; i < int(book->sheets.size()); ++i) {
        const SheetData *sheet = book->data(i);
        if (!sheet)
            continue;
        for (const Relationship &rel : sheet->rels) {
            if (rel.external || rel.part.isEmpty() || !Rel::isType(rel, "table"))
                continue;
            TableInfo table;
            table.sheetIndex = i;
            // A part that is not there gives empty bytes, which readTable turns down, so a
            // dangling relationship adds no table.
            if (readTable(book->parts.value(rel.part), table))
                found.append(table);
        }
    }
    return found;
}

// Goes from the workbook's externalReferences to the link part by relationship id, and from that
// part's own relationships to the linked file. A link that cannot be read in full keeps what was
// read from it.
QVector<ExternalBook> externalBooks(const Workbook &workbook)
{
    const WorkbookData *book = SheetAccess::data(workbook);
    QVector<ExternalBook> found;
    QByteArray references;
    for (const XmlItem &item : book->items) {
        if (item.name == QLatin1String("externalReferences"))
            references = item.raw;
    }
    if (references.isEmpty())
        return found;
    // The element was kept without the namespace declarations of the workbook part's root: read it under them.
    QByteArray wrapped = "<root";
    for (const auto &a : book->rootAttributes) {
        // Without its declaration, a prefix such as r in r:id would make the XML invalid. The
        // values were unescaped when read, so they are escaped again.
        if (a.first.startsWith(QLatin1String("xmlns")))
            wrapped += ' ' + a.first.toUtf8() + "=\"" + a.second.toHtmlEscaped().toUtf8() + '"';
    }
    wrapped += '>' + references + "</root>";
    QXmlStreamReader r(wrapped);
    Xml::refuseDtd(r);
    // The first call enters the added root, the second externalReferences, so that the loop sees
    // its children.
    if (!r.readNextStartElement() || !r.readNextStartElement())
        return found;
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("externalReference")) {
            r.skipCurrentElement();
            continue;
        }
        const QString id = relationshipId(r);
        r.skipCurrentElement();
        ExternalBook external;
        for (const Relationship &rel : book->rels) {
            if (rel.id != id || rel.part.isEmpty())
                continue;
            QString targetId;
            readExternalLink(book->parts.value(rel.part), external, targetId);
            // These relationships are kept under the part's name in lower case, unlike the parts
            // themselves, which are looked up by the name as given.
            for (const Relationship &path : book->partRels.value(rel.part.toLower())) {
                if (path.id == targetId)
                    external.target = path.target;
            }
        }
        // Formulas count the links in this order ([1] is the first), found or not.
        found.append(external);
    }
    return found;
}

// Gives a reference, so what the evaluator assigns is kept in the workbook's data and lasts as
// long as it does. The void pointer spares this code the evaluator's type, and the shared_ptr
// still destroys the object as what it was made.
std::shared_ptr<void> &evaluatorSlot(const Workbook &workbook)
{
    return SheetAccess::data(workbook)->evaluatorState;
}

} // namespace Xlsx
