// The sheet's <hyperlinks> element is kept as written; these read it into links and write links back into it,
// with the relationships that hold the outside addresses.
#include "xlsxhyperlinks.h"
#include "xlsxworkbook_p.h"

#include <QBuffer>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Xlsx {

namespace {

// Translates between the hyperlinks fragment that a sheet holds among its items and a list of
// links whose outside addresses sit in the sheet's relationships. Reading wraps the raw fragment
// in a small root element, parses it and looks each relationship id up in the sheet's rels.
// Writing first reads the old links to learn which relationships they used, drops those, then
// builds a new fragment and puts it at its proper place among the items. Both directions share the
// sheet's items, rels and root attributes.
const QString relNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString hyperlinksName = QStringLiteral("hyperlinks");

// The cast is static and does no check at run time, so it holds only for sheets whose data really
// is a WorksheetData.
WorksheetData *dataOf(const Worksheet &sheet)
{
    return static_cast<WorksheetData *>(SheetAccess::data(&sheet));
}

// The links of the element with the relationship id each names (empty for none).
QList<QPair<Hyperlink, QString>> parsed(const WorksheetData &sheet)
{
    QList<QPair<Hyperlink, QString>> links;
    for (const XmlItem &item : sheet.items) {
        if (item.name != hyperlinksName || item.raw.isEmpty())
            continue;
        // The fragment leans on the namespaces its sheet's root declares.
        QByteArray wrapped = "<root";
        bool relDeclared = false;
        for (const auto &attribute : sheet.rootAttributes) {
            if (!attribute.first.startsWith(QLatin1String("xmlns")))
                continue;
            relDeclared = relDeclared || attribute.first == QLatin1String("xmlns:r");
            // Escaping also turns quotes into entities, so a namespace value cannot end the
            // attribute early and break the wrapper.
            wrapped += ' ' + attribute.first.toUtf8() + "=\"" + attribute.second.toHtmlEscaped().toUtf8() + '"';
        }
        if (!relDeclared)
            wrapped += " xmlns:r=\"" + relNamespace.toUtf8() + '"';
        wrapped += '>' + item.raw + "</root>";
        QXmlStreamReader reader(wrapped);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement() || reader.name() != QLatin1String("hyperlink"))
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            Hyperlink link;
            link.range = CellRange(attributes.value(QStringLiteral("ref")).toString());
            link.location = attributes.value(QStringLiteral("location")).toString();
            link.display = attributes.value(QStringLiteral("display")).toString();
            link.tooltip = attributes.value(QStringLiteral("tooltip")).toString();
            // The id is looked up by namespace, not by the prefix r, so a fragment that binds
            // another prefix to the same namespace is read as well.
            const QString id = attributes.value(relNamespace, QStringLiteral("id")).toString();
            for (const Relationship &rel : sheet.rels)
                if (rel.id == id && rel.external)
                    link.target = rel.target;
            // A link that leads nowhere (its relationship missing) is no link.
            if (link.range.isValid() && (!link.target.isEmpty() || !link.location.isEmpty()))
                links.append({link, id});
        }
    }
    return links;
}

} // namespace

QList<Hyperlink> hyperlinks(const Worksheet &sheet)
{
    QList<Hyperlink> links;
    for (const auto &link : parsed(*dataOf(sheet)))
        links.append(link.first);
    return links;
}

// The whole list is checked before anything changes, so a refused list leaves the sheet as it was.
// An empty list is accepted and removes the element together with its relationships.
bool setHyperlinks(Worksheet &sheet, const QList<Hyperlink> &links)
{
    for (const Hyperlink &link : links)
        if (!link.range.isValid() || (link.target.isEmpty() && link.location.isEmpty()))
            return false;
    WorksheetData &data = *dataOf(sheet);
    // The outside addresses of the replaced links go with them.
    QSet<QString> oldIds;
    for (const auto &link : parsed(data))
        if (!link.second.isEmpty())
            oldIds.insert(link.second);
    // Walking from the end keeps the indexes still to be visited valid after a removal. Id and
    // type must both match, so a relationship of another type is kept.
    for (int i = data.rels.size() - 1; i >= 0; --i)
        if (oldIds.contains(data.rels.at(i).id) && Rel::isType(data.rels.at(i), "hyperlink"))
            data.rels.remove(i);

    QByteArray raw;
    if (!links.isEmpty()) {
        QBuffer buffer(&raw);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter writer(&buffer);
        const QString declared = Xml::attribute(data.rootAttributes, QStringLiteral("xmlns:r"));
        writer.writeStartElement(hyperlinksName);
        // The writer declares r on the root when the sheet does not; one bound elsewhere is overridden here.
        if (!declared.isEmpty() && declared != relNamespace)
            writer.writeAttribute(QStringLiteral("xmlns:r"), relNamespace);
        for (const Hyperlink &link : links) {
            writer.writeEmptyElement(QStringLiteral("hyperlink"));
            writer.writeAttribute(QStringLiteral("ref"), link.range.toString());
            if (!link.target.isEmpty()) {
                Relationship rel;
                rel.id = Rel::unusedId(data.rels);
                rel.type = Rel::typeUri("hyperlink");
                rel.target = link.target;
                rel.external = true;
                // Appended before the next link asks for an unused id, so that the search sees the
                // ids already handed out in this loop. Two links to the same address still get a
                // relationship each.
                data.rels.append(rel);
                writer.writeAttribute(QStringLiteral("r:id"), rel.id);
            }
            if (!link.location.isEmpty())
                writer.writeAttribute(QStringLiteral("location"), link.location);
            if (!link.tooltip.isEmpty())
                writer.writeAttribute(QStringLiteral("tooltip"), link.tooltip);
            if (!link.display.isEmpty())
                writer.writeAttribute(QStringLiteral("display"), link.display);
        }
        writer.writeEndElement();
    }

    // The walk goes downwards, so after it `at` holds the index of the first hyperlinks item, and
    // the new element takes that place. It stays -1 when the sheet had none.
    int at = -1;
    for (int i = data.items.size() - 1; i >= 0; --i) {
        if (data.items.at(i).name == hyperlinksName) {
            data.items.remove(i);
            at = i;
        }
    }
    if (raw.isEmpty())
        return true;
    // With no old element to replace, the new one goes before the first item of a higher rank, or
    // at the end when there is none, which keeps the items in rank order.
    if (at < 0) {
        const int rank = worksheetElementRank(hyperlinksName);
        at = data.items.size();
        for (int i = 0; i < data.items.size(); ++i) {
            if (worksheetElementRank(data.items.at(i).name) > rank) {
                at = i;
                break;
            }
        }
    }
    data.items.insert(at, XmlItem{hyperlinksName, raw});
    return true;
}

} // namespace Xlsx
