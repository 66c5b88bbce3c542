// The print settings of a work sheet. They live in elements the sheet otherwise keeps as written (<sheetPr>,
// <printOptions>, <pageMargins>, <pageSetup>, <headerFooter>, <rowBreaks>, <colBreaks>) and in the workbook's names
// _xlnm.Print_Area and _xlnm.Print_Titles: read from there on demand, and a change rewrites only the elements whose
// values change, keeping every attribute and child the model does not hold (the printer settings, header pictures).
#include "xlsxformulablocks.h"
#include "xlsxpagesetup.h"
#include "xlsxworkbook_p.h"

#include <QBuffer>

namespace Xlsx {

// Compares member by member, so a field added to PageSetup must be added here too or two setups
// that differ in it compare equal. Margins are compared exactly, with no tolerance, and the break
// lists by order as well as content; breaksOf returns them sorted, so setups read from sheets
// compare as expected.
bool PageSetup::operator==(const PageSetup &o) const
{
    return paperSize == o.paperSize && orientation == o.orientation && scale == o.scale && fitToWidth == o.fitToWidth
        && fitToHeight == o.fitToHeight && horizontalDpi == o.horizontalDpi && verticalDpi == o.verticalDpi
        && firstPageNumber == o.firstPageNumber && useFirstPageNumber == o.useFirstPageNumber
        && overThenDown == o.overThenDown && fitToPage == o.fitToPage && leftMargin == o.leftMargin
        && rightMargin == o.rightMargin && topMargin == o.topMargin && bottomMargin == o.bottomMargin
        && headerMargin == o.headerMargin && footerMargin == o.footerMargin && gridLines == o.gridLines
        && headings == o.headings && horizontalCentered == o.horizontalCentered
        && verticalCentered == o.verticalCentered && oddHeader == o.oddHeader && oddFooter == o.oddFooter
        && alignWithMargins == o.alignWithMargins && scaleWithDoc == o.scaleWithDoc && rowBreaks == o.rowBreaks
        && columnBreaks == o.columnBreaks;
}

// Walks the text once, appending characters to whichever section is current. "&LDate&CPage &P&RX"
// gives left "Date", center "Page &P" and right "X": only the upper case codes L, C and R switch
// sections, while other codes such as &P stay in the text for the caller to interpret.
HeaderFooterSections HeaderFooterSections::split(const QString &text)
{
    HeaderFooterSections sections;
    // Text before the first section code belongs to the center, so a plain "Title" ends up there.
    QString *current = &sections.center;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone "&" at the very end has no code after it and is kept as an ordinary character.
        if (c == QLatin1Char('&') && i + 1 < text.size()) {
            const QChar code = text.at(i + 1);
            if (code == QLatin1Char('L') || code == QLatin1Char('C') || code == QLatin1Char('R')) {
                // Switching does not clear the section: when a code occurs twice, the later text
                // is appended to the earlier.
                current = code == QLatin1Char('L') ? &sections.left
                        : code == QLatin1Char('C') ? &sections.center
                                                   : &sections.right;
                ++i;
                continue;
            }
            if (code == QLatin1Char('&')) {
                // An escaped ampersand is kept doubled and both characters are consumed together.
                // Otherwise the second "&" of "A&&L" would pair with the L and wrongly start the
                // left section. It also lets join() put the text back without escaping anything.
                current->append(QStringLiteral("&&"));
                ++i;
                continue;
            }
        }
        current->append(c);
    }
    return sections;
}

// The inverse of split() as far as the sections go, not the exact text: "Title" splits into a
// center section and joins as "&CTitle". Empty sections leave no code behind, so three empty ones
// give an empty string, which setHeaderFooterText takes as a request to remove the element.
QString HeaderFooterSections::join() const
{
    QString text;
    if (!left.isEmpty())
        text += QStringLiteral("&L") + left;
    if (!center.isEmpty())
        text += QStringLiteral("&C") + center;
    if (!right.isEmpty())
        text += QStringLiteral("&R") + right;
    return text;
}

namespace {

// An element of a kept fragment, parsed as written: qualified names, attributes (namespace declarations included)
// and children in order; a child without a name is text.
struct Node
{
    QString name;
    AttributeList attributes;
    QVector<Node> children;
    QString text;

    // Without a colon indexOf gives -1, so mid(0) returns the whole name; a text node gives an
    // empty string.
    QString localName() const { return name.mid(name.indexOf(QLatin1Char(':')) + 1); }
    // The colon is part of the result ("x:" for "x:sheetPr"), so a new child's name is simply this
    // prefix plus its local name, and an unprefixed parent gives an unprefixed child.
    QString prefix() const
    {
        const int colon = name.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : name.left(colon + 1);
    }
    // Finds the first direct child by local name, whatever its prefix. The pointer leads into
    // `children`, so it must not be used after a child is inserted or removed.
    Node *child(const QString &local)
    {
        for (Node &c : children)
            if (!c.name.isEmpty() && c.localName() == local)
                return &c;
        return nullptr;
    }
    // Shares the lookup above; the cast is only there to reach it, and the result is const again.
    const Node *child(const QString &local) const { return const_cast<Node *>(this)->child(local); }
    QString value(const QString &attribute, const QString &fallback = QString()) const
    {
        return Xml::attribute(attributes, attribute, fallback);
    }
};

// Expects the reader on a start element and leaves it on the matching end element, which is what
// lets the recursive call return to the parent's loop at the right place. Comments and processing
// instructions are not stored, so they do not survive a rewrite of the element.
bool parseNode(QXmlStreamReader &r, Node &node)
{
    node.name = r.qualifiedName().toString();
    node.attributes = Xml::attributesOf(r, true);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            Node child;
            if (!parseNode(r, child))
                return false;
            node.children.append(child);
        } else if (r.isCharacters()) {
            // The reader may deliver one run of text in several pieces; each becomes a child of
            // its own, and elementText joins them again.
            Node text;
            text.text = r.text().toString();
            node.children.append(text);
        } else if (r.isEndElement()) {
            return true;
        }
    }
    // The input ended before the element was closed, so the node is incomplete.
    return false;
}

// The element of a kept fragment; false for no fragment.
bool parse(const QByteArray &raw, Node &node)
{
    if (raw.isEmpty())
        return false;
    QXmlStreamReader r(raw);
    // A fragment may use prefixes declared on an element outside it, which a namespace-aware
    // reader would reject as undeclared. With processing off, names keep their prefixes as plain
    // text and xmlns declarations come through as ordinary attributes, so both can be written back
    // unchanged.
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            return false;
        // Only the first element is read. On failure the node may be partly filled, so callers
        // must discard it, as itemNode does.
        if (r.isStartElement())
            return parseNode(r, node) && !r.hasError();
    }
    return false;
}

// Mirrors parseNode: a nameless node is written as text, which the writer escapes, and anything
// else as an element with its attributes and children in stored order. Names go out with the
// prefix they were read with.
void writeNode(QXmlStreamWriter &w, const Node &node)
{
    if (node.name.isEmpty()) {
        w.writeCharacters(node.text);
        return;
    }
    w.writeStartElement(node.name);
    for (const auto &a : node.attributes)
        w.writeAttribute(a.first, a.second);
    for (const Node &child : node.children)
        writeNode(w, child);
    w.writeEndElement();
}

// No document start is written, so the result has no XML declaration and can stand as an item's
// raw bytes inside the sheet.
QByteArray serialize(const Node &node)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    writeNode(w, node);
    return bytes;
}

// The fallback applies only to an attribute that is missing or empty. Any other text that is not
// "1" or "true" counts as false, even where the fallback is true.
bool truth(const QString &value, bool fallback)
{
    if (value.isEmpty())
        return fallback;
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Text that is not a whole number, such as "1.5", or that overflows an int gives the fallback, as
// does a missing attribute, which arrives as an empty string.
int integer(const QString &value, int fallback)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : fallback;
}

double decimal(const QString &value, double fallback)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : fallback;
}

// Gives the first item with that exact name. The pointer leads into `sheet.items` and must be
// dropped before storeItem inserts or removes an item.
const XmlItem *findItem(const WorksheetData &sheet, const QString &name)
{
    for (const XmlItem &item : sheet.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Returns a detached copy: edits reach the sheet only through storeItem. A missing or unreadable
// element gives an empty node, so readers fall through to their defaults and writers recognise the
// case by the empty name and set one.
Node itemNode(const WorksheetData &sheet, const QString &name)
{
    Node node;
    const XmlItem *item = findItem(sheet, name);
    if (!item || !parse(item->raw, node))
        node = Node();
    return node;
}

// Puts the element back in its place among the sheet's elements (added where the schema wants it when new); an
// element without attributes or children is removed when `dropEmpty`.
void storeItem(WorksheetData &sheet, const QString &name, const Node &node, bool dropEmpty)
{
    // Text children count as content here, so an element that holds only text is not empty.
    const bool empty = node.attributes.isEmpty() && node.children.isEmpty();
    for (int i = 0; i < sheet.items.size(); ++i) {
        if (sheet.items.at(i).name != name)
            continue;
        if (empty && dropEmpty)
            sheet.items.remove(i);
        else
            sheet.items[i].raw = serialize(node);
        return;
    }
    if (empty && dropEmpty)
        return;
    // The new element goes before the first item of a higher rank, and at the end when there is
    // none. With items ranked 1, 5 and 9, a new one of rank 6 is inserted at index 2. Existing
    // items are not reordered.
    const int rank = worksheetElementRank(name);
    int at = sheet.items.size();
    for (int i = 0; i < sheet.items.size(); ++i)
        if (worksheetElementRank(sheet.items.at(i).name) > rank) {
            at = i;
            break;
        }
    sheet.items.insert(at, {name, serialize(node)});
}

// Sets an attribute to `value` when its meaning changes: an attribute the sheet did not state stays unstated while
// the value is the one it stands for.
void update(Node &node, const QString &name, const QString &value, const QString &stated)
{
    // For example, a sheet without a scale reads as 100: asking for 100 leaves the attribute out,
    // asking for 80 writes it. `stated` must therefore be the value read from the sheet, in the
    // same text form as `value`.
    if (value == stated)
        return;
    Xml::setAttribute(node.attributes, name, value);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The elements of the sheet's <headerFooter> in schema order.
int headerFooterRank(const QString &local)
{
    // A local name not in this list ranks 6, after the known ones, so a known element is inserted
    // ahead of it.
    static const char *const order[] = {"oddHeader", "oddFooter", "evenHeader", "evenFooter", "firstHeader", "firstFooter"};
    for (int i = 0; i < 6; ++i)
        if (local == QLatin1String(order[i]))
            return i;
    return 6;
}

// Expects text already passed through Xml::encodeEscapes, the counterpart of the decoding in
// elementText. An existing element keeps its attributes and has its content replaced by one text
// node; empty text removes it, or does nothing when there is none.
void setHeaderFooterText(Node &headerFooter, const QString &local, const QString &text)
{
    for (int i = 0; i < headerFooter.children.size(); ++i) {
        Node &child = headerFooter.children[i];
        if (child.name.isEmpty() || child.localName() != local)
            continue;
        if (text.isEmpty()) {
            // `child` refers into the vector and is dead after this removal; the return below
            // keeps it from being used.
            headerFooter.children.remove(i);
        } else {
            Node content;
            content.text = text;
            child.children = {content};
        }
        return;
    }
    if (text.isEmpty())
        return;
    Node element;
    // Taking the parent's prefix keeps the new element in the same namespace as the parent.
    element.name = headerFooter.prefix() + local;
    Node content;
    content.text = text;
    element.children = {content};
    int at = headerFooter.children.size();
    for (int i = 0; i < headerFooter.children.size(); ++i) {
        const Node &child = headerFooter.children.at(i);
        // Inserts before the first element that ranks later. Adding oddFooter (1) to evenHeader
        // (2) and firstHeader (4) puts it at index 0. An equal rank cannot be a duplicate of this
        // element, since the loop above would have found it.
        if (!child.name.isEmpty() && headerFooterRank(child.localName()) > headerFooterRank(local)) {
            at = i;
            break;
        }
    }
    headerFooter.children.insert(at, element);
}

// Joins the direct text children before decoding, so that an escape sequence split over two pieces
// is still recognised. A null node, meaning the element is missing, gives an empty string.
QString elementText(const Node *node)
{
    QString text;
    if (node)
        for (const Node &child : node->children)
            if (child.name.isEmpty())
                text += child.text;
    return Xml::decodeEscapes(text);
}

// Reads the break ids into an ascending list without duplicates. An id that is missing, unreadable
// or not positive is skipped: 20, 5, 20 and 0 give 5 and 20.
QList<int> breaksOf(const Node &node)
{
    QList<int> breaks;
    for (const Node &child : node.children)
        if (!child.name.isEmpty() && child.localName() == QLatin1String("brk")) {
            const int id = integer(child.value(QStringLiteral("id")), 0);
            if (id > 0 && !breaks.contains(id))
                breaks.append(id);
        }
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

// Lookups of these names ignore case; this spelling is the one written when a name is created.
const QString PrintAreaName = QStringLiteral("_xlnm.Print_Area");
const QString PrintTitlesName = QStringLiteral("_xlnm.Print_Titles");

// A range over the entire sheet passes both this test and wholeColumns. Callers that need to tell
// rows from columns therefore test both.
bool wholeRows(const CellRange &range)
{
    return range.isValid() && range.firstColumn() == 1 && range.lastColumn() == MaxColumns;
}

bool wholeColumns(const CellRange &range)
{
    return range.isValid() && range.firstRow() == 1 && range.lastRow() == MaxRows;
}

// Whole rows 1 to 3 become "$1:$3" and whole columns A to B become "$A:$B". A range that is both
// falls through to the form with two corner cells, and a single cell is written without a colon.
QString absoluteText(const CellRange &range)
{
    if (wholeRows(range) && !wholeColumns(range))
        return QStringLiteral("$%1:$%2").arg(range.firstRow()).arg(range.lastRow());
    if (wholeColumns(range) && !wholeRows(range))
        return QStringLiteral("$%1:$%2").arg(CellReference::columnName(range.firstColumn()),
                                              CellReference::columnName(range.lastColumn()));
    const QString first = range.topLeft().toString(true, true);
    if (range.rowCount() == 1 && range.columnCount() == 1)
        return first;
    return first + QLatin1Char(':') + range.bottomRight().toString(true, true);
}

} // namespace

// Splits a name's formula at its top-level commas and keeps the parts that read as valid ranges.
// 'A,B'!$A$1:$B$2,Sheet1!$C$3 gives two blocks. The sheet names are dropped without being compared
// to any sheet, and an unreadable part is skipped rather than failing the whole list.
QList<CellRange> formulaBlocks(const QString &formula)
{
    QList<CellRange> blocks;
    QString part;
    bool quoted = false;
    auto finish = [&]() {
        // The last "!" is taken because a quoted sheet name may itself contain one.
        const int bang = part.lastIndexOf(QLatin1Char('!'));
        const CellRange block(bang < 0 ? part : part.mid(bang + 1));
        if (block.isValid())
            blocks.append(block);
        part.clear();
    };
    for (const QChar c : formula) {
        // A quote inside a sheet name is doubled, which toggles twice and leaves the state as it
        // was, so commas later in that name are still protected.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted)
            finish();
        else
            part.append(c);
    }
    // The last part has no comma after it and would be lost without this call.
    finish();
    return blocks;
}

// Parses the kept elements anew on each call and changes nothing in the sheet. The fallbacks are
// the values that a missing attribute stands for; setPageSetup compares against them, so altering
// one here also alters which attributes get written.
PageSetup Worksheet::pageSetup() const
{
    const WorksheetData &sheet = *ws();
    PageSetup setup;
    const Node page = itemNode(sheet, QStringLiteral("pageSetup"));
    // Zero means that no paper size is stated; negative numbers are folded into it.
    setup.paperSize = qMax(0, integer(page.value(QStringLiteral("paperSize")), 0));
    const QString orientation = page.value(QStringLiteral("orientation"));
    // Both a missing attribute and an unknown word give DefaultOrientation.
    setup.orientation = orientation == QLatin1String("portrait")    ? PageSetup::Portrait
                      : orientation == QLatin1String("landscape") ? PageSetup::Landscape
                                                                  : PageSetup::DefaultOrientation;
    setup.scale = integer(page.value(QStringLiteral("scale")), 100);
    setup.fitToWidth = integer(page.value(QStringLiteral("fitToWidth")), 1);
    setup.fitToHeight = integer(page.value(QStringLiteral("fitToHeight")), 1);
    setup.horizontalDpi = integer(page.value(QStringLiteral("horizontalDpi")), 0);
    setup.verticalDpi = integer(page.value(QStringLiteral("verticalDpi")), 0);
    setup.firstPageNumber = integer(page.value(QStringLiteral("firstPageNumber")), 1);
    setup.useFirstPageNumber = truth(page.value(QStringLiteral("useFirstPageNumber")), false);
    setup.overThenDown = page.value(QStringLiteral("pageOrder")) == QLatin1String("overThenDown");

    const Node properties = itemNode(sheet, QStringLiteral("sheetPr"));
    // The fit switch is kept in a child of sheetPr, apart from the page counts in pageSetup, which
    // is why setPageSetup has to keep two elements in step.
    if (const Node *pr = properties.child(QStringLiteral("pageSetUpPr")))
        setup.fitToPage = truth(pr->value(QStringLiteral("fitToPage")), false);

    const Node margins = itemNode(sheet, QStringLiteral("pageMargins"));
    // Here the fallback is the value a fresh PageSetup starts with, so each margin missing from
    // the sheet keeps that default.
    setup.leftMargin = decimal(margins.value(QStringLiteral("left")), setup.leftMargin);
    setup.rightMargin = decimal(margins.value(QStringLiteral("right")), setup.rightMargin);
    setup.topMargin = decimal(margins.value(QStringLiteral("top")), setup.topMargin);
    setup.bottomMargin = decimal(margins.value(QStringLiteral("bottom")), setup.bottomMargin);
    setup.headerMargin = decimal(margins.value(QStringLiteral("header")), setup.headerMargin);
    setup.footerMargin = decimal(margins.value(QStringLiteral("footer")), setup.footerMargin);

    const Node options = itemNode(sheet, QStringLiteral("printOptions"));
    setup.gridLines = truth(options.value(QStringLiteral("gridLines")), false);
    setup.headings = truth(options.value(QStringLiteral("headings")), false);
    setup.horizontalCentered = truth(options.value(QStringLiteral("horizontalCentered")), false);
    setup.verticalCentered = truth(options.value(QStringLiteral("verticalCentered")), false);

    const Node headerFooter = itemNode(sheet, QStringLiteral("headerFooter"));
    setup.oddHeader = elementText(headerFooter.child(QStringLiteral("oddHeader")));
    setup.oddFooter = elementText(headerFooter.child(QStringLiteral("oddFooter")));
    // These two flags are on when not stated, unlike the print options above.
    setup.alignWithMargins = truth(headerFooter.value(QStringLiteral("alignWithMargins")), true);
    setup.scaleWithDoc = truth(headerFooter.value(QStringLiteral("scaleWithDoc")), true);

    setup.rowBreaks = breaksOf(itemNode(sheet, QStringLiteral("rowBreaks")));
    setup.columnBreaks = breaksOf(itemNode(sheet, QStringLiteral("colBreaks")));
    return setup;
}

// Works by difference: compares the wanted values with those the sheet has now, one element at a
// time, and for an element that needs changing loads its node, edits it and stores it back.
void Worksheet::setPageSetup(const PageSetup &wanted)
{
    WorksheetData &sheet = *ws();
    // Read once, before any element is stored, so the comparisons further down still see the
    // sheet's values from before the call.
    const PageSetup now = pageSetup();

    // Turning fitting on enters this block even if no other value here differs, because the page
    // counts must then be stated. Turning it off needs no change to this element.
    if (wanted.paperSize != now.paperSize || wanted.orientation != now.orientation || wanted.scale != now.scale
        || wanted.fitToWidth != now.fitToWidth || wanted.fitToHeight != now.fitToHeight
        || wanted.horizontalDpi != now.horizontalDpi || wanted.verticalDpi != now.verticalDpi
        || wanted.firstPageNumber != now.firstPageNumber || wanted.useFirstPageNumber != now.useFirstPageNumber
        || wanted.overThenDown != now.overThenDown || (wanted.fitToPage && !now.fitToPage)) {
        Node page = itemNode(sheet, QStringLiteral("pageSetup"));
        if (page.name.isEmpty())
            page.name = QStringLiteral("pageSetup");
        auto set = [&page](const char *name, const QString &value, const QString &stated) {
            update(page, QLatin1String(name), value, stated);
        };
        // Zero has no written form, so it is expressed by removing the attribute.
        if (wanted.paperSize > 0)
            set("paperSize", QString::number(wanted.paperSize), QString::number(now.paperSize));
        else
            Xml::removeAttribute(page.attributes, QStringLiteral("paperSize"));
        const auto orientationText = [](PageSetup::Orientation o) {
            return o == PageSetup::Portrait    ? QStringLiteral("portrait")
                 : o == PageSetup::Landscape ? QStringLiteral("landscape")
                                             : QStringLiteral("default");
        };
        set("orientation", orientationText(wanted.orientation), orientationText(now.orientation));
        set("scale", QString::number(wanted.scale), QString::number(now.scale));
        if (wanted.fitToPage) {
            // Stated when fitting, for readers that take a missing count for none.
            Xml::setAttribute(page.attributes, QStringLiteral("fitToWidth"), QString::number(wanted.fitToWidth));
            Xml::setAttribute(page.attributes, QStringLiteral("fitToHeight"), QString::number(wanted.fitToHeight));
        } else {
            set("fitToWidth", QString::number(wanted.fitToWidth), QString::number(now.fitToWidth));
            set("fitToHeight", QString::number(wanted.fitToHeight), QString::number(now.fitToHeight));
        }
        if (wanted.horizontalDpi > 0)
            set("horizontalDpi", QString::number(wanted.horizontalDpi), QString::number(now.horizontalDpi));
        if (wanted.verticalDpi > 0)
            set("verticalDpi", QString::number(wanted.verticalDpi), QString::number(now.verticalDpi));
        set("firstPageNumber", QString::number(wanted.firstPageNumber), QString::number(now.firstPageNumber));
        set("useFirstPageNumber", flag(wanted.useFirstPageNumber), flag(now.useFirstPageNumber));
        set("pageOrder", wanted.overThenDown ? QStringLiteral("overThenDown") : QStringLiteral("downThenOver"),
            now.overThenDown ? QStringLiteral("overThenDown") : QStringLiteral("downThenOver"));
        // Kept even if no attributes are left, for example after removing the paper size from an
        // element that stated nothing else.
        storeItem(sheet, QStringLiteral("pageSetup"), page, false);
    }

    if (wanted.fitToPage != now.fitToPage) {
        Node properties = itemNode(sheet, QStringLiteral("sheetPr"));
        if (properties.name.isEmpty())
            properties.name = QStringLiteral("sheetPr");
        Node *pr = properties.child(QStringLiteral("pageSetUpPr"));
        if (!pr) {
            // After <tabColor> and <outlinePr>, which the schema puts first.
            Node made;
            made.name = properties.prefix() + QStringLiteral("pageSetUpPr");
            int at = 0;
            for (int i = 0; i < properties.children.size(); ++i) {
                const QString local = properties.children.at(i).localName();
                if (!properties.children.at(i).name.isEmpty()
                    && (local == QLatin1String("tabColor") || local == QLatin1String("outlinePr")))
                    at = i + 1;
            }
            properties.children.insert(at, made);
            // Taken only after the insertion, which may move the children in memory, and from the
            // vector rather than from `made`, which is just a copy.
            pr = &properties.children[at];
        }
        // Written as "0" when switched off, rather than removing the attribute or its element, so
        // other attributes of the child survive.
        Xml::setAttribute(pr->attributes, QStringLiteral("fitToPage"), flag(wanted.fitToPage));
        storeItem(sheet, QStringLiteral("sheetPr"), properties, false);
    }

    // A sheet without this element gets one even when all six margins match the defaults.
    if (wanted.leftMargin != now.leftMargin || wanted.rightMargin != now.rightMargin
        || wanted.topMargin != now.topMargin || wanted.bottomMargin != now.bottomMargin
        || wanted.headerMargin != now.headerMargin || wanted.footerMargin != now.footerMargin
        || !findItem(sheet, QStringLiteral("pageMargins"))) {
        Node margins = itemNode(sheet, QStringLiteral("pageMargins"));
        if (margins.name.isEmpty())
            margins.name = QStringLiteral("pageMargins");
        // Every margin is required: all six are written.
        Xml::setAttribute(margins.attributes, QStringLiteral("left"), Xml::number(wanted.leftMargin));
        Xml::setAttribute(margins.attributes, QStringLiteral("right"), Xml::number(wanted.rightMargin));
        Xml::setAttribute(margins.attributes, QStringLiteral("top"), Xml::number(wanted.topMargin));
        Xml::setAttribute(margins.attributes, QStringLiteral("bottom"), Xml::number(wanted.bottomMargin));
        Xml::setAttribute(margins.attributes, QStringLiteral("header"), Xml::number(wanted.headerMargin));
        Xml::setAttribute(margins.attributes, QStringLiteral("footer"), Xml::number(wanted.footerMargin));
        storeItem(sheet, QStringLiteral("pageMargins"), margins, false);
    }

    if (wanted.gridLines != now.gridLines || wanted.headings != now.headings
        || wanted.horizontalCentered != now.horizontalCentered || wanted.verticalCentered != now.verticalCentered) {
        Node options = itemNode(sheet, QStringLiteral("printOptions"));
        if (options.name.isEmpty())
            options.name = QStringLiteral("printOptions");
        // A flag going from on to off is written as "0" rather than removed; one that is unchanged
        // is left exactly as found.
        update(options, QStringLiteral("horizontalCentered"), flag(wanted.horizontalCentered), flag(now.horizontalCentered));
        update(options, QStringLiteral("verticalCentered"), flag(wanted.verticalCentered), flag(now.verticalCentered));
        update(options, QStringLiteral("headings"), flag(wanted.headings), flag(now.headings));
        update(options, QStringLiteral("gridLines"), flag(wanted.gridLines), flag(now.gridLines));
        storeItem(sheet, QStringLiteral("printOptions"), options, true);
    }

    if (wanted.oddHeader != now.oddHeader || wanted.oddFooter != now.oddFooter
        || wanted.alignWithMargins != now.alignWithMargins || wanted.scaleWithDoc != now.scaleWithDoc) {
        Node headerFooter = itemNode(sheet, QStringLiteral("headerFooter"));
        if (headerFooter.name.isEmpty())
            headerFooter.name = QStringLiteral("headerFooter");
        update(headerFooter, QStringLiteral("scaleWithDoc"), flag(wanted.scaleWithDoc), flag(now.scaleWithDoc));
        update(headerFooter, QStringLiteral("alignWithMargins"), flag(wanted.alignWithMargins), flag(now.alignWithMargins));
        // The texts are checked one by one, so changing the footer leaves the header's nodes as
        // they were read.
        if (wanted.oddHeader != now.oddHeader)
            setHeaderFooterText(headerFooter, QStringLiteral("oddHeader"), Xml::encodeEscapes(wanted.oddHeader));
        if (wanted.oddFooter != now.oddFooter)
            setHeaderFooterText(headerFooter, QStringLiteral("oddFooter"), Xml::encodeEscapes(wanted.oddFooter));
        // Clearing the last text of an element with no attributes leaves it empty, and it is then
        // removed from the sheet. Remaining attributes or children, such as a first-page header,
        // keep it.
        storeItem(sheet, QStringLiteral("headerFooter"), headerFooter, true);
    }
}

namespace {

// The sheet's position in its workbook, which is what a name's local sheet number is matched
// against; -1 for a sheet that has no workbook.
int sheetIndex(const Worksheet *sheet)
{
    const WorkbookData *book = SheetAccess::data(sheet)->workbook;
    return book ? book->indexOf(sheet) : -1;
}

// Gives the first name that belongs to this sheet, ignoring case; names of other sheets are passed
// over. The pointer leads into `book.names` and does not outlast a change to that list.
const DefinedName *localName(const WorkbookData &book, int index, const QString &name)
{
    for (const DefinedName &dn : book.names)
        if (dn.localSheet() == index && dn.name.compare(name, Qt::CaseInsensitive) == 0)
            return &dn;
    return nullptr;
}

// Replaces (or with an empty text removes) a name local to sheet `index`.
void setLocalName(WorkbookData &book, int index, const QString &name, const QString &text)
{
    // An existing name only has its text replaced, so its other attributes stay.
    for (int i = 0; i < book.names.size(); ++i) {
        DefinedName &dn = book.names[i];
        if (dn.localSheet() != index || dn.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (text.isEmpty())
            book.names.remove(i);
        else
            dn.text = text;
        return;
    }
    if (text.isEmpty())
        return;
    DefinedName made;
    made.name = name;
    // The localSheetId attribute is what ties the name to one sheet; several sheets can each have
    // a print area under the same name.
    made.attributes = {{QStringLiteral("name"), name}, {QStringLiteral("localSheetId"), QString::number(index)}};
    made.text = text;
    book.names.append(made);
}

} // namespace

// Gives an empty list when the sheet has no workbook or no such name, so a caller cannot tell
// these cases apart from the result.
QList<CellRange> Worksheet::printArea() const
{
    const WorkbookData *book = ws()->workbook;
    const DefinedName *name = book ? localName(*book, sheetIndex(this), PrintAreaName) : nullptr;
    return name ? formulaBlocks(name->text) : QList<CellRange>();
}

// The list replaces the whole print area, and an empty list removes it, since joining no parts
// gives an empty text. All areas are checked before the name is touched, so a false return leaves
// the old print area in place.
bool Worksheet::setPrintArea(const QList<CellRange> &areas)
{
    WorkbookData *book = ws()->workbook;
    const int index = sheetIndex(this);
    if (!book || index < 0)
        return false;
    QStringList parts;
    // A sheet name containing a comma has to be quoted, or formulaBlocks would split the text
    // inside the name when reading it back.
    const QString prefix = quotedSheetName(sheetName()) + QLatin1Char('!');
    for (const CellRange &area : areas) {
        if (!area.isValid())
            return false;
        parts.append(prefix + absoluteText(area));
    }
    setLocalName(*book, index, PrintAreaName, parts.join(QLatin1Char(',')));
    return true;
}

// One name holds both kinds of titles, so the blocks are told apart by shape: from
// Sheet1!$A:$B,Sheet1!$1:$3 this returns rows 1 to 3. An invalid range means that no rows repeat.
CellRange Worksheet::printTitleRows() const
{
    const WorkbookData *book = ws()->workbook;
    const DefinedName *name = book ? localName(*book, sheetIndex(this), PrintTitlesName) : nullptr;
    for (const CellRange &block : name ? formulaBlocks(name->text) : QList<CellRange>())
        if (wholeRows(block) && !wholeColumns(block))
            return block;
    return CellRange();
}

// The counterpart of printTitleRows on the same name: the example there gives columns A to B.
CellRange Worksheet::printTitleColumns() const
{
    const WorkbookData *book = ws()->workbook;
    const DefinedName *name = book ? localName(*book, sheetIndex(this), PrintTitlesName) : nullptr;
    for (const CellRange &block : name ? formulaBlocks(name->text) : QList<CellRange>())
        if (wholeColumns(block) && !wholeRows(block))
            return block;
    return CellRange();
}

// Sets both kinds at once, because they share one name: an invalid range drops that kind, and two
// invalid ranges remove the name. To change only the rows, pass the current printTitleColumns()
// along with them.
bool Worksheet::setPrintTitles(const CellRange &rows, const CellRange &columns)
{
    WorkbookData *book = ws()->workbook;
    const int index = sheetIndex(this);
    if (!book || index < 0)
        return false;
    const bool hasRows = rows.isValid(), hasColumns = columns.isValid();
    // A valid range must span the full width or height of the sheet; rows 1 to 3 limited to
    // columns A to D are refused, with the name left unchanged.
    if ((hasRows && !wholeRows(rows)) || (hasColumns && !wholeColumns(columns)))
        return false;
    const QString prefix = quotedSheetName(sheetName()) + QLatin1Char('!');
    QStringList parts;
    // Columns first, as the suites write the name.
    if (hasColumns)
        parts.append(prefix + absoluteText(columns));
    if (hasRows)
        parts.append(prefix + absoluteText(rows));
    setLocalName(*book, index, PrintTitlesName, parts.join(QLatin1Char(',')));
    return true;
}

} // namespace Xlsx
