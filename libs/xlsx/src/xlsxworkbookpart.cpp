// workbook.xml: the sheet list, active tab, date system, defined names and calculation settings; everything else
// in it is kept as written.
#include "xlsxworkbook_p.h"
#include <QRegularExpression>

namespace Xlsx {

namespace {
// The place of a workbook.xml child in the order the schema asks for, counted from 0: sheets is 5,
// definedNames 8, calcPr 9, extLst 18. A name outside the list gives -1, which ensureSlot compares
// as lower than any known element.
int rankInWorkbook(const QString &name)
{
    static const char *const order[] = {"fileVersion", "fileSharing", "workbookPr", "workbookProtection",
                                        "bookViews", "sheets", "functionGroups", "externalReferences",
                                        "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches",
                                        "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                        "webPublishObjects", "extLst"};
    for (int i = 0; i < int(sizeof order / sizeof *order); ++i)
        if (name == QLatin1String(order[i]))
            return i;
    return -1;
}

// Gives `items` an entry of this name if it has none, so that writeWorkbookPart, which writes just
// what the list holds, reaches the element. An entry already there stays where the file had it,
// its raw bytes untouched.
void ensureSlot(QVector<XmlItem> &items, const QString &name)
{
    for (const XmlItem &item : items)
        if (item.name == name)
            return;
    const int rank = rankInWorkbook(name);
    int at = items.size();
    // The new slot goes before the first element that ranks higher. With fileVersion (0), sheets
    // (5) and extLst (18) in the list, calcPr (9) lands between sheets and extLst; when nothing
    // ranks higher it goes at the end.
    for (int i = 0; i < items.size(); ++i)
        if (rankInWorkbook(items.at(i).name) > rank) {
            at = i;
            break;
        }
    items.insert(at, {name, QByteArray()});
}

// Both spellings of a true XML boolean count; an absent attribute, read as an empty text, is off.
bool isOn(const QString &value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// Rewrites the kept bookViews bytes so that they name the sheet now active. With activeTab 1, a
// view whose attributes were xWindow="0" firstSheet="2" activeTab="3" comes out with activeTab="1"
// xWindow="0". Bytes without a workbookView come back unchanged.
QByteArray withActiveTab(const QByteArray &bookViews, int activeTab)
{
    QString text = QString::fromUtf8(bookViews);
    // The prefix is optional, since the kept bytes use whatever prefix the file had. The character
    // after the name must end it, so a longer element name does not match.
    static const QRegularExpression view(QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?workbookView)([ />])"));
    const QRegularExpressionMatch m = view.match(text);
    if (!m.hasMatch())
        return bookViews;
    // Only the first view's start tag changes; the tab bar then starts at the first sheet.
    const int tagEnd = text.indexOf(QLatin1Char('>'), m.capturedStart());
    QString tag = text.mid(m.capturedStart(), tagEnd - m.capturedStart());
    static const QRegularExpression old(QStringLiteral(" (activeTab|firstSheet)=\"[^\"]*\""));
    // The old attributes go before the new one is put in: an element that states activeTab twice
    // is not well-formed XML.
    tag.remove(old);
    // One for the opening bracket plus the length of the captured name, prefix included, puts the
    // attribute right behind the element's name.
    tag.insert(1 + m.captured(1).size(), QStringLiteral(" activeTab=\"%1\"").arg(activeTab));
    text.replace(m.capturedStart(), tagEnd - m.capturedStart(), tag);
    return text.toUtf8();
}
} // namespace

// Fills `book` from the XML and hands the sheet list and active tab to the caller, as sheets need
// their own parts to be read. `items` is cleared first, but `entries` and `book.names` are
// appended to. False means that no root element was seen or that the reader stopped on an error;
// `book` may be partly filled by then.
bool readWorkbookPart(const QByteArray &xml, WorkbookData &book, QVector<SheetEntry> *entries, int *activeTab)
{
    QXmlStreamReader r(xml);
    bool seenRoot = false;
    book.items.clear();
    *activeTab = 0;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (!r.isStartElement())
            continue;
        // The first element is the root: its attributes are kept apart and it gets no entry in
        // `items`. It must come first because captureElement is given these attributes for the
        // children below.
        if (!seenRoot) {
            seenRoot = true;
            book.rootAttributes = Xml::rootAttributesOf(r);
            // Read as transitional and written so (see PackageReader::setStrict).
            if (Xml::attribute(book.rootAttributes, QStringLiteral("conformance")) == QLatin1String("strict"))
                Xml::removeAttribute(book.rootAttributes, QStringLiteral("conformance"));
            continue;
        }
        const QString name = r.name().toString();
        if (name == QLatin1String("workbookPr")) {
            book.workbookPr = Xml::attributesOf(r);
            book.date1904 = isOn(Xml::attribute(book.workbookPr, QStringLiteral("date1904")));
            r.skipCurrentElement();
            // An entry with empty bytes just marks the element's place; the writer builds its
            // content from the fields of `book`. The same goes for calcPr, sheets and
            // definedNames.
            book.items.append({name, QByteArray()});
        } else if (name == QLatin1String("calcPr")) {
            book.calcPr = Xml::attributesOf(r);
            r.skipCurrentElement();
            book.items.append({name, QByteArray()});
        } else if (name == QLatin1String("sheets")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("sheet")) {
                    SheetEntry e;
                    // Sorts the attributes into the fields the library works with; the rest go to
                    // `extra`, so that a later save can write them back.
                    for (const auto &a : Xml::attributesOf(r)) {
                        if (a.first == QLatin1String("name"))
                            e.name = a.second;
                        else if (a.first == QLatin1String("sheetId"))
                            e.sheetId = a.second.toInt();
                        else if (a.first == QLatin1String("state"))
                            e.state = a.second;
                        else if ((a.first.endsWith(QLatin1String(":id")) && !a.first.startsWith(QLatin1String("xmlns:")))
                                 || a.first == QLatin1String("id"))
                            e.relId = a.second; // r:id, whatever the prefix
                        else
                            e.extra.append(a);
                    }
                    entries->append(e);
                }
                // Moves to the end of this child, whether it was a sheet or not. Without it
                // readNextStartElement would go down into the child instead of on to the next one.
                r.skipCurrentElement();
            }
            book.items.append({name, QByteArray()});
        } else if (name == QLatin1String("definedNames")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("definedName")) {
                    DefinedName dn;
                    dn.attributes = Xml::attributesOf(r);
                    dn.name = Xml::attribute(dn.attributes, QStringLiteral("name"));
                    // Reads up to the end tag, so this branch needs no skipCurrentElement, unlike
                    // the one for other children.
                    dn.text = r.readElementText();
                    book.names.append(dn);
                } else {
                    r.skipCurrentElement();
                }
            }
            book.items.append({name, QByteArray()});
        } else {
            const QByteArray raw = Xml::captureElement(r, book.rootAttributes);
            // bookViews stays as raw bytes; the tab number is just looked up in them. It is passed
            // on as written, not compared with the sheet list, and stays 0 when not stated.
            if (name == QLatin1String("bookViews")) {
                static const QRegularExpression tab(QStringLiteral("activeTab=\"(\\d+)\""));
                const QRegularExpressionMatch m = tab.match(QString::fromUtf8(raw));
                if (m.hasMatch())
                    *activeTab = m.captured(1).toInt();
            }
            book.items.append({name, raw});
        }
    }
    return seenRoot && !r.hasError();
}

// Writes workbook.xml by walking `items` in order: modelled elements are built from the fields of
// `book`, the others go out as they were captured. It takes `book` non-const because it may add
// slots.
void writeWorkbookPart(XmlOut &out, WorkbookData &book)
{
    // These three are written whether or not the file had them, so a new workbook with an empty
    // list gets them too. definedNames gets a slot just when there are names to write.
    ensureSlot(book.items, QStringLiteral("bookViews"));
    ensureSlot(book.items, QStringLiteral("sheets"));
    ensureSlot(book.items, QStringLiteral("calcPr"));
    if (!book.names.isEmpty())
        ensureSlot(book.items, QStringLiteral("definedNames"));
    // A negative index, for an active sheet that is not in the list, becomes the first tab.
    const int active = qMax(0, book.indexOf(book.active));
    out.start(QStringLiteral("workbook"));
    AttributeList root = book.rootAttributes;
    // The sheet list names its parts with r:id; some writers declare that prefix lower down.
    if (Xml::attribute(root, QStringLiteral("xmlns:r")).isEmpty())
        root.append({QStringLiteral("xmlns:r"),
                     QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships")});
    out.attributes(root);
    for (const XmlItem &item : book.items) {
        if (item.name == QLatin1String("workbookPr")) {
            // A copy is changed, with date1904 taken from the field: the field may have been set
            // since the attributes were read, and it decides how serials are understood.
            AttributeList attributes = book.workbookPr;
            if (book.date1904)
                Xml::setAttribute(attributes, QStringLiteral("date1904"), QStringLiteral("1"));
            else
                Xml::removeAttribute(attributes, QStringLiteral("date1904"));
            out.w().writeEmptyElement(QStringLiteral("workbookPr"));
            out.attributes(attributes);
        } else if (item.name == QLatin1String("bookViews")) {
            if (item.raw.isEmpty()) {
                out.start(QStringLiteral("bookViews"));
                out.w().writeEmptyElement(QStringLiteral("workbookView"));
                out.attribute(QStringLiteral("activeTab"), QString::number(active));
                out.end();
            } else {
                out.raw(withActiveTab(item.raw, active));
            }
        } else if (item.name == QLatin1String("sheets")) {
            out.start(QStringLiteral("sheets"));
            for (const auto &sheet : book.sheets) {
                const SheetData *d = SheetAccess::data(sheet.get());
                out.w().writeEmptyElement(QStringLiteral("sheet"));
                out.attribute(QStringLiteral("name"), d->name);
                out.attribute(QStringLiteral("sheetId"), QString::number(d->sheetId));
                // A visible sheet gets no state attribute, visible being the default.
                if (d->state == AbstractSheet::SS_Hidden)
                    out.attribute(QStringLiteral("state"), QStringLiteral("hidden"));
                else if (d->state == AbstractSheet::SS_VeryHidden)
                    out.attribute(QStringLiteral("state"), QStringLiteral("veryHidden"));
                out.attributes(d->extraAttributes);
                out.attribute(QStringLiteral("r:id"), d->relId);
            }
            out.end();
        } else if (item.name == QLatin1String("definedNames")) {
            // The slot may remain from reading after the last name was removed; the element is
            // then left out rather than written empty.
            if (book.names.isEmpty())
                continue;
            out.start(QStringLiteral("definedNames"));
            for (const DefinedName &dn : book.names) {
                out.start(QStringLiteral("definedName"));
                out.attributes(dn.attributes);
                out.text(dn.text);
                out.end();
            }
            out.end();
        } else if (item.name == QLatin1String("calcPr")) {
            // Set on a copy, so the request to recalculate does not stay in `book`. With
            // askCalculation off, a fullCalcOnLoad read from the file still goes out as it was.
            AttributeList attributes = book.calcPr;
            // Cached results may be stale after our changes: ask for a full recalculation on load, unless the
            // caller brought every one up to date.
            if (book.askCalculation)
                Xml::setAttribute(attributes, QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
            out.w().writeEmptyElement(QStringLiteral("calcPr"));
            out.attributes(attributes);
        } else {
            out.raw(item.raw);
        }
    }
    out.end();
}

// Replaces the bytes if the element is there, else makes its slot first. For the elements that the
// writer builds from fields the bytes have no effect, so this is for the ones kept raw.
void setWorkbookItem(WorkbookData &book, const QString &name, const QByteArray &raw)
{
    ensureSlot(book.items, name);
    for (XmlItem &item : book.items)
        if (item.name == name)
            item.raw = raw;
}

} // namespace Xlsx
