/*
 * Keeps the styles of one workbook and translates between the records of the styles XML and Format
 * values. `read` splits the XML into raw records and kept sections; `format` parses a record into
 * a Format at first use, and `xfFor` goes the other way, finding or appending the record for a
 * Format; `write` puts the sections out in their order. ColorContext supplies the theme and
 * palette with which colours are resolved while a record is parsed. Each table has a serial
 * number, stored in the Formats it makes, so that a Format coming back finds its record index at
 * once. The record list and the two caches beside it run in parallel and must grow together.
 */
#include "xlsxstyles_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxformat_p.h"
#include "xlsxnumberformat_p.h"
#include <QAtomicInteger>
#include <iterator>
#include <QBuffer>
#include <QRegularExpression>

namespace Xlsx {

namespace {
// A position in these tables is cast to and from the matching Format enum, so the names must stay
// in the enum's order. In this one "center" is at 2, and 2 is the value cast to the alignment.
const char *const horizontalNames[] = {"general", "left", "center", "right", "fill", "justify", "centerContinuous",
                                       "distributed"};
// "bottom" is at 2, the fallback `parseXf` uses when the attribute is absent.
const char *const verticalNames[] = {"top", "center", "bottom", "justify", "distributed"};
const char *const borderNames[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                   "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot",
                                   "slantDashDot"};
const char *const patternNames[] = {"none", "solid", "mediumGray", "darkGray", "lightGray", "darkHorizontal",
                                    "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
                                    "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid",
                                    "lightTrellis", "gray125", "gray0625"};
const char *const underlineNames[] = {"none", "single", "double", "singleAccounting", "doubleAccounting"};
// Left, right, top, bottom is also the order of the four-element arrays in `parseXf` and
// `borderXml`; changing it here alone would swap sides.
const char *const sideNames[] = {"left", "right", "top", "bottom"};

// The array's length is deduced, so a name added to a table is searched too. An absent attribute
// arrives as an empty string, matches no name and gives `fallback`.
template <size_t N> int indexOfName(const char *const (&names)[N], QStringRef value, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (value == QLatin1String(names[i]))
            return int(i);
    return fallback;
}

const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// The order in which the schema wants the children of the style sheet. It decides where a section
// that is not there yet is inserted.
const char *const itemOrder[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles",
                                 "dxfs", "tableStyles", "colors", "extLst"};
// An unlisted name gives -1, which is below any listed rank, so such a section is never picked as
// the one to insert before.
int rankOf(const QString &name)
{
    for (int i = 0; i < int(sizeof itemOrder / sizeof *itemOrder); ++i)
        if (name == QLatin1String(itemOrder[i]))
            return i;
    return -1;
}
// These five are written from the record lists; any other section is written from its kept bytes.
// The names must match those that `read` takes apart, because for them it keeps no bytes.
bool isGenerated(const QString &name)
{
    return name == QLatin1String("numFmts") || name == QLatin1String("fonts") || name == QLatin1String("fills")
        || name == QLatin1String("borders") || name == QLatin1String("cellXfs");
}

// Counting from 1 means 0 is not handed out as a table's serial. The counter is atomic so that
// tables made in different threads differ; relaxed order is enough, as just the uniqueness counts.
QAtomicInteger<quint64> nextSerial(1);

// `name()` gives "#rrggbb"; the "#" is dropped and full opacity put in front, so the colour 5B9BD5
// becomes "FF5B9BD5". The colour's own alpha is not used.
QString argb(const QColor &color)
{
    return QStringLiteral("FF") + color.name().mid(1).toUpper();
}

// Runs `body` with a writer over a byte array and returns the bytes (no XML declaration).
template <typename F> QByteArray xmlBytes(F body)
{
    // `body` must end the elements it starts: the writer holds back the closing bracket of a start
    // tag until the next write, so a missing end would leave the bytes cut short.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    body(w);
    return bytes;
}

void writeColor(QXmlStreamWriter &w, const QString &name, const QColor &color)
{
    // No element at all stands for "no colour"; writing one would turn an unset colour into black.
    if (!color.isValid())
        return;
    w.writeStartElement(name);
    w.writeAttribute(QStringLiteral("rgb"), argb(color));
    w.writeEndElement();
}

// Reads a record's children with a callback per start element.
template <typename F> void forEachElement(const QByteArray &xml, F onStart)
{
    // The walk is flat: the callback sees the record's own element first and then those at any
    // depth, so it has to tell them apart by name. Malformed XML makes `atEnd` true and ends the
    // loop after the elements read so far.
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            onStart(r);
    }
}

QByteArray defaultStylesXml()
{
    // Record 0 of each list is what a format without that group refers to, and `xfFor` gives an
    // invalid format cell record 0. The two fills, none and gray125, take the ids 0 and 1 that the
    // file format reserves for them.
    return QByteArrayLiteral(
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
        "<scheme val=\"minor\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
        "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>");
}
} // namespace

// The theme list is indexed by the number in a "theme" attribute, where the light colour comes
// before the dark one of its pair: theme 0 is white and theme 1 black.
ColorContext::ColorContext()
{
    // The default Office theme, which a new workbook also gets.
    for (const char *hex : {"FFFFFF", "000000", "E7E6E6", "44546A", "5B9BD5", "ED7D31", "A5A5A5", "FFC000", "4472C4",
                            "70AD47", "0563C1", "954F72"})
        m_theme.append(QColor(QLatin1Char('#') + QLatin1String(hex)));
    // The palette is copied into the context so that a workbook's own palette can replace it
    // without touching the shared table.
    for (int index = 0; index < 64; ++index)
        m_palette.append(defaultPaletteColor(index));
}

QColor ColorContext::defaultPaletteColor(int index)
{
    static const unsigned defaultPalette[] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
        0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
        0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
        0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
        0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
        0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    // An index outside 0 to 63 gives an invalid colour. The table's values have no alpha, which
    // does no harm, since QColor ignores it when made from a QRgb and takes the colour as opaque.
    return index >= 0 && index < int(std::size(defaultPalette)) ? QColor(QRgb(defaultPalette[index])) : QColor();
}

void ColorContext::readTheme(const QByteArray &themeXml)
{
    // Slots are found by element name, as the theme XML lists dk1 before lt1 while the index order
    // is the other way round.
    static const char *const order[] = {"lt1", "dk1", "lt2", "dk2", "accent1", "accent2", "accent3", "accent4",
                                        "accent5", "accent6", "hlink", "folHlink"};
    QXmlStreamReader r(themeXml);
    int slot = -1;
    bool inScheme = false;
    while (!r.atEnd()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            return;
        // Reading ends with the first colour scheme, so elements of the same names further down
        // cannot overwrite the slots.
        if (r.isEndElement() && r.name() == QLatin1String("clrScheme"))
            return;
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("clrScheme")) {
            inScheme = true;
            continue;
        }
        if (!inScheme)
            continue;
        bool found = false;
        // The slot stays set while the reader goes on to the element's child, which holds the
        // value. For accent1 holding srgbClr 5B9BD5, the first element sets `slot` to 4 and the
        // second one stores the colour in theme entry 4.
        for (int i = 0; i < 12; ++i)
            if (r.name() == QLatin1String(order[i])) {
                slot = i;
                found = true;
            }
        if (found || slot < 0)
            continue;
        // A system colour has its actual value in "lastClr"; its "val" is just the name of the
        // system colour.
        QString hex;
        if (r.name() == QLatin1String("srgbClr"))
            hex = r.attributes().value(QLatin1String("val")).toString();
        else if (r.name() == QLatin1String("sysClr"))
            hex = r.attributes().value(QLatin1String("lastClr")).toString();
        // Anything but six valid hex digits leaves the slot's earlier colour, the default one in a
        // new context.
        if (hex.size() == 6) {
            const QColor c(QLatin1Char('#') + hex);
            if (c.isValid())
                m_theme[slot] = c;
        }
    }
}

QColor ColorContext::applyTint(const QColor &color, double tint)
{
    if (tint == 0 || !color.isValid())
        return color;
    tint = qBound(-1.0, tint, 1.0);
    const QColor hsl = color.toHsl();
    double l = hsl.lightnessF();
    // A negative tint scales the lightness down towards 0, a positive one moves it up towards 1.
    // From 0.4, a tint of -0.25 gives 0.4 * 0.75 = 0.3, and a tint of 0.5 gives 0.4 * 0.5 + 0.5 =
    // 0.7.
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    // A grey has no hue and reports -1; 0 can replace it, because with saturation 0 the hue has no
    // effect.
    QColor out = QColor::fromHslF(hsl.hslHueF() < 0 ? 0 : hsl.hslHueF(), hsl.hslSaturationF(), qBound(0.0, l, 1.0));
    // Made again from its RGB parts, because QColor's comparison also looks at the colour model:
    // left in HSL, it would differ from the same colour read from an "rgb" attribute.
    return QColor(out.red(), out.green(), out.blue());
}

// The first of rgb, theme and indexed that is there decides, and a tint is then applied to
// whichever it was. With none of them, or an index outside its list, the result is invalid, which
// the callers take as no colour.
QColor ColorContext::resolve(const QXmlStreamAttributes &a) const
{
    QColor color;
    const QStringRef rgb = a.value(QLatin1String("rgb"));
    if (!rgb.isEmpty()) {
        // The last six digits drop the alpha in front, "FF5B9BD5" giving "5B9BD5"; a value of just
        // six digits passes unchanged.
        const QString hex = rgb.right(6).toString();
        color = QColor(QLatin1Char('#') + hex);
    } else if (a.hasAttribute(QLatin1String("theme"))) {
        const int index = a.value(QLatin1String("theme")).toInt();
        if (index >= 0 && index < m_theme.size())
            color = m_theme.at(index);
    } else if (a.hasAttribute(QLatin1String("indexed"))) {
        const int index = a.value(QLatin1String("indexed")).toInt();
        if (index >= 0 && index < m_palette.size())
            color = m_palette.at(index);
    }
    if (color.isValid() && a.hasAttribute(QLatin1String("tint")))
        color = applyTint(color, a.value(QLatin1String("tint")).toDouble());
    return color;
}

QByteArray ColorContext::defaultThemeXml()
{
    // The twelve scheme colours must stay equal to those set in the constructor, or a new workbook
    // would show other colours here than in the program that opens its file.
    QByteArray xml = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
        "<a:themeElements><a:clrScheme name=\"Office\">"
        "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
        "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
        "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"5B9BD5\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3><a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"4472C4\"/></a:accent5><a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
        "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
        "</a:clrScheme>"
        "<a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/>"
        "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
        "<a:fmtScheme name=\"Office\"><a:fillStyleLst>");
    // Each of the fill, line, effect and background lists gets three entries, the least the theme
    // schema allows. "phClr" stands for the colour of the shape that uses the style.
    const QByteArray solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    const QByteArray line = "<a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    xml += solid + solid + solid + "</a:fillStyleLst><a:lnStyleLst>" + line + line + line
        + "</a:lnStyleLst><a:effectStyleLst>"
        + "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
        + "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>" + solid + solid
        + solid + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
        + "<a:extraClrSchemeLst/></a:theme>";
    return xml;
}

// The assignment leaves `m_serial` alone, so the copy keeps the number drawn here. The shared
// table is made through the constructor taking XML, hence this one does not call itself.
StyleTable::StyleTable() : m_serial(nextSerial.fetchAndAddRelaxed(1))
{
    // Every document starts with the default table: it is parsed once and copied.
    static const StyleTable defaults(defaultStylesXml());
    *this = defaults;
}

StyleTable::StyleTable(const QByteArray &xml) : m_serial(nextSerial.fetchAndAddRelaxed(1))
{
    // Theme colours resolve against the default theme here. A later `read` with another
    // ColorContext replaces the whole content.
    read(xml, ColorContext());
}

StyleTable::StyleTable(const StyleTable &other) : m_serial(nextSerial.fetchAndAddRelaxed(1))
{
    *this = other;
}

// Copies the content but not `m_serial`: a Format made by the other table is not recognised by its
// number here and goes through the key lookup in `xfFor`. The date cache can be copied because it
// depends on nothing but the number formats, which are copied too.
StyleTable &StyleTable::operator=(const StyleTable &other)
{
    if (this == &other)
        return *this;
    m_rootAttributes = other.m_rootAttributes;
    m_items = other.m_items;
    m_numFmts = other.m_numFmts;
    m_fonts = other.m_fonts;
    m_fills = other.m_fills;
    m_borders = other.m_borders;
    m_fontIndex = other.m_fontIndex;
    m_fillIndex = other.m_fillIndex;
    m_borderIndex = other.m_borderIndex;
    m_xfs = other.m_xfs;
    m_xfByKey = other.m_xfByKey;
    m_dateCache = other.m_dateCache;
    m_colors = other.m_colors;
    // The cached formats name the other table as theirs; they are made again on demand for this one.
    m_formatCache = QVector<Format>(other.m_formatCache.size());
    return *this;
}

// Fills the table from XML, dropping what it held. After false the table is not ready for use,
// since the default records, the id checks and the sizing of the caches come after that return.
bool StyleTable::read(const QByteArray &xml, const ColorContext &colors)
{
    m_colors = colors;
    m_rootAttributes.clear();
    m_items.clear();
    m_numFmts.clear();
    m_fonts.clear();
    m_fills.clear();
    m_borders.clear();
    m_fontIndex.clear();
    m_fillIndex.clear();
    m_borderIndex.clear();
    m_xfs.clear();
    m_xfByKey.clear();
    m_formatCache.clear();
    m_dateCache.clear();

    QXmlStreamReader r(xml);
    bool seenRoot = false;
    while (!r.atEnd()) {
        r.readNext();
        if (Xml::refuseDtd(r))
            break;
        if (!r.isStartElement())
            continue;
        // The first element is taken as the root whatever its name; its attributes are kept for
        // `write`.
        if (!seenRoot) {
            seenRoot = true;
            m_rootAttributes = Xml::rootAttributesOf(r);
            continue;
        }
        const QString name = r.name().toString();
        if (name == QLatin1String("numFmts")) {
            // `readNextStartElement` moves among the children of this section and stops at its
            // end. That works only if each child is read to its own end, hence the skip. When an
            // id occurs twice, the later code wins.
            while (r.readNextStartElement()) {
                const QXmlStreamAttributes a = r.attributes();
                m_numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                 a.value(QLatin1String("formatCode")).toString());
                r.skipCurrentElement();
            }
        } else if (name == QLatin1String("fonts") || name == QLatin1String("fills")
                   || name == QLatin1String("borders") || name == QLatin1String("cellXfs")) {
            while (r.readNextStartElement()) {
                // The bytes are kept as read, so properties that Format does not know are written
                // back unchanged.
                const QByteArray raw = Xml::captureElement(r);
                if (name == QLatin1String("fonts"))
                    m_fonts.append(raw);
                else if (name == QLatin1String("fills"))
                    m_fills.append(raw);
                else if (name == QLatin1String("borders"))
                    m_borders.append(raw);
                else {
                    Xf xf;
                    xf.raw = raw;
                    // Just the ids are taken now, a missing one as 0; the alignment inside the
                    // record waits until `parseXf`.
                    forEachElement(raw, [&](QXmlStreamReader &x) {
                        if (x.name() != QLatin1String("xf"))
                            return;
                        const QXmlStreamAttributes a = x.attributes();
                        xf.numFmtId = a.value(QLatin1String("numFmtId")).toInt();
                        xf.fontId = a.value(QLatin1String("fontId")).toInt();
                        xf.fillId = a.value(QLatin1String("fillId")).toInt();
                        xf.borderId = a.value(QLatin1String("borderId")).toInt();
                    });
                    m_xfs.append(xf);
                }
            }
        } else {
            const QByteArray raw = Xml::captureElement(r); // read alone below (colors)
            if (name == QLatin1String("colors")) { // a palette of the workbook's own
                // This section stands after the fonts and fills in the file, yet its palette
                // applies to them, because their colours are not resolved before `parseXf`.
                QVector<QColor> palette;
                forEachElement(raw, [&](QXmlStreamReader &x) {
                    if (x.name() == QLatin1String("rgbColor"))
                        palette.append(QColor(QLatin1Char('#') + x.attributes().value(QLatin1String("rgb")).right(6)));
                });
                if (!palette.isEmpty())
                    m_colors.setPalette(palette);
            }
            m_items.append({name, raw});
            continue;
        }
        // A taken-apart section leaves an entry without bytes, which marks its place among the
        // kept ones for `write`.
        m_items.append({name, QByteArray()});
    }
    if (r.hasError() || !seenRoot)
        return false;
    // Every generated list has its place, in schema order.
    for (const char *name : {"numFmts", "fonts", "fills", "borders", "cellXfs"}) {
        const QString n = QLatin1String(name);
        bool present = false;
        for (const auto &item : m_items)
            present = present || item.first == n;
        if (present)
            continue;
        // The place is before the first section of higher rank, or the end. With fonts, fills,
        // borders and cellXfs present and numFmts missing, fonts has rank 1 against 0, so numFmts
        // goes in at 0.
        int at = m_items.size();
        for (int i = 0; i < m_items.size(); ++i)
            if (rankOf(m_items.at(i).first) > rankOf(n)) {
                at = i;
                break;
            }
        m_items.insert(at, {n, QByteArray()});
    }
    // At least one record of each kind must exist, as id 0 is the fallback below and `parseXf`
    // reads the lists without a range check.
    if (m_fonts.isEmpty())
        m_fonts.append("<font><sz val=\"11\"/><name val=\"Calibri\"/></font>");
    if (m_fills.isEmpty())
        m_fills << "<fill><patternFill patternType=\"none\"/></fill>"
                << "<fill><patternFill patternType=\"gray125\"/></fill>";
    if (m_borders.isEmpty())
        m_borders.append("<border><left/><right/><top/><bottom/><diagonal/></border>");
    if (m_xfs.isEmpty()) {
        Xf xf;
        xf.raw = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
        m_xfs.append(xf);
    }
    // Records that name missing fonts, fills or borders fall back to the first.
    for (Xf &xf : m_xfs) {
        // The ids used for parsing are corrected, but `raw` is not, so the record is written as it
        // was read.
        if (xf.fontId < 0 || xf.fontId >= m_fonts.size())
            xf.fontId = 0;
        if (xf.fillId < 0 || xf.fillId >= m_fills.size())
            xf.fillId = 0;
        if (xf.borderId < 0 || xf.borderId >= m_borders.size())
            xf.borderId = 0;
    }
    // One entry for each record: an invalid Format means not parsed yet, and -1 means not yet
    // known whether it is a date.
    m_formatCache.resize(m_xfs.size());
    m_dateCache.fill(-1, m_xfs.size());
    return true;
}

void StyleTable::write(XmlOut &out) const
{
    out.start(QStringLiteral("styleSheet"));
    if (m_rootAttributes.isEmpty())
        out.attribute(QStringLiteral("xmlns"), mainNamespace);
    out.attributes(m_rootAttributes);
    // The count comes from the list itself, so records appended since reading are included.
    auto writeList = [&](const QString &name, const QVector<QByteArray> &records) {
        out.start(name);
        out.attribute(QStringLiteral("count"), QString::number(records.size()));
        for (const QByteArray &raw : records)
            out.raw(raw);
        out.end();
    };
    for (const auto &item : m_items) {
        const QString &name = item.first;
        if (!isGenerated(name)) {
            out.raw(item.second);
        } else if (name == QLatin1String("numFmts")) {
            // The section has a place even when there are no custom formats; an element without
            // children is then left out.
            if (m_numFmts.isEmpty())
                continue;
            out.start(name);
            out.attribute(QStringLiteral("count"), QString::number(m_numFmts.size()));
            for (auto it = m_numFmts.begin(); it != m_numFmts.end(); ++it) {
                out.start(QStringLiteral("numFmt"));
                out.attribute(QStringLiteral("numFmtId"), QString::number(it.key()));
                out.attribute(QStringLiteral("formatCode"), it.value());
                out.end();
            }
            out.end();
        } else if (name == QLatin1String("fonts")) {
            writeList(name, m_fonts);
        } else if (name == QLatin1String("fills")) {
            writeList(name, m_fills);
        } else if (name == QLatin1String("borders")) {
            writeList(name, m_borders);
        } else {
            // What remains of the generated names is cellXfs. Cells refer to these records by
            // position, so they must go out in list order.
            QVector<QByteArray> raws;
            raws.reserve(m_xfs.size());
            for (const Xf &xf : m_xfs)
                raws.append(xf.raw);
            writeList(name, raws);
        }
    }
    out.end();
}

// An index outside the list gives the format of record 0. The cache is filled from this const
// method, so even plain readers of one table must not run at the same time in several threads.
Format StyleTable::format(int xf) const
{
    if (xf < 0 || xf >= m_xfs.size())
        xf = 0;
    if (!m_formatCache.at(xf).isValid())
        m_formatCache[xf] = parseXf(xf);
    return m_formatCache.at(xf);
}

// Unlike `format`, an index outside the list is not treated as record 0 but answers false. The
// result is kept as 0 or 1 in place of -1.
bool StyleTable::isDateXf(int xf) const
{
    if (xf < 0 || xf >= m_xfs.size())
        return false;
    if (m_dateCache.at(xf) < 0) {
        const int id = m_xfs.at(xf).numFmtId;
        // A code the file gives for an id goes before the id's built-in meaning.
        const bool date = m_numFmts.contains(id) ? NumberFormats::isDateTimeCode(m_numFmts.value(id))
                                                 : NumberFormats::isDateTimeId(id);
        m_dateCache[xf] = date ? 1 : 0;
    }
    return m_dateCache.at(xf) == 1;
}

Format StyleTable::parseXf(int index) const
{
    const Xf &xf = m_xfs.at(index);
    Format format;
    // Id 0 is the general format and sets nothing, so the result does not claim a number format of
    // its own.
    if (xf.numFmtId > 0) {
        if (m_numFmts.contains(xf.numFmtId)) {
            format.setNumberFormat(m_numFmts.value(xf.numFmtId));
            FormatPrivate::edit(format)->numFmtId = xf.numFmtId;
        } else {
            format.setNumberFormatIndex(xf.numFmtId);
        }
    }
    // Font.
    forEachElement(m_fonts.at(xf.fontId), [&](QXmlStreamReader &r) {
        const QStringRef n = r.name();
        const QXmlStreamAttributes a = r.attributes();
        const QStringRef val = a.value(QLatin1String("val"));
        // For these elements an absent value means on: <b/> is bold, while <b val="0"/> is not.
        const bool on = val.isEmpty() || (val != QLatin1String("0") && val != QLatin1String("false"));
        if (n == QLatin1String("font"))
            format.setFontBold(false); // marks the group even for a font record without children
        else if (n == QLatin1String("b"))
            format.setFontBold(on);
        else if (n == QLatin1String("i"))
            format.setFontItalic(on);
        else if (n == QLatin1String("strike"))
            format.setFontStrikeOut(on);
        else if (n == QLatin1String("outline"))
            format.setFontOutline(on);
        else if (n == QLatin1String("u"))
            format.setFontUnderline(
                Format::FontUnderline(val.isEmpty() ? 1 : indexOfName(underlineNames, val, 1)));
        else if (n == QLatin1String("vertAlign"))
            format.setFontScript(val == QLatin1String("superscript") ? Format::FontScriptSuper
                                 : val == QLatin1String("subscript") ? Format::FontScriptSub
                                                                      : Format::FontScriptNormal);
        else if (n == QLatin1String("sz"))
            format.setFontSize(val.toDouble());
        else if (n == QLatin1String("color"))
            format.setFontColor(m_colors.resolve(a));
        else if (n == QLatin1String("name"))
            format.setFontName(val.toString());
    });
    // Fill. The API's background of a solid fill is the colour shown, which the file keeps as fgColor.
    Format::FillPattern pattern = Format::PatternNone;
    QColor fg, bg;
    forEachElement(m_fills.at(xf.fillId), [&](QXmlStreamReader &r) {
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("patternFill"))
            pattern = Format::FillPattern(
                indexOfName(patternNames, a.value(QLatin1String("patternType")), 0));
        else if (r.name() == QLatin1String("fgColor"))
            fg = m_colors.resolve(a);
        else if (r.name() == QLatin1String("bgColor"))
            bg = m_colors.resolve(a);
    });
    // Without a pattern the fill is left unset, and `xfFor` would then use fill 0.
    if (pattern != Format::PatternNone) {
        format.setFillPattern(pattern);
        if (pattern == Format::PatternSolid) {
            format.setPatternBackgroundColor(fg);
            format.setPatternForegroundColor(bg);
        } else {
            format.setPatternForegroundColor(fg);
            format.setPatternBackgroundColor(bg);
        }
    }
    // Borders.
    Format::BorderStyle styles[4] = {Format::BorderNone, Format::BorderNone, Format::BorderNone, Format::BorderNone};
    QColor colors[4];
    // The side whose element was read last; the colour element inside it follows. A diagonal
    // matches no side and sets this to -1, so its colour is passed over. "start" and "end" are
    // taken as left and right.
    int side = -1;
    forEachElement(m_borders.at(xf.borderId), [&](QXmlStreamReader &r) {
        const QStringRef n = r.name();
        if (n == QLatin1String("color")) {
            if (side >= 0)
                colors[side] = m_colors.resolve(r.attributes());
            return;
        }
        side = -1;
        for (int i = 0; i < 4; ++i)
            if (n == QLatin1String(sideNames[i]) || (i == 0 && n == QLatin1String("start"))
                || (i == 1 && n == QLatin1String("end")))
                side = i;
        if (side >= 0)
            styles[side] = Format::BorderStyle(indexOfName(borderNames, r.attributes().value(QLatin1String("style")), 0));
    });
    // A record with no visible side leaves the borders unset. With one side or more, all four are
    // set, including the empty ones.
    if (styles[0] || styles[1] || styles[2] || styles[3]) {
        format.setLeftBorderStyle(styles[0]);
        format.setRightBorderStyle(styles[1]);
        format.setTopBorderStyle(styles[2]);
        format.setBottomBorderStyle(styles[3]);
        format.setLeftBorderColor(colors[0]);
        format.setRightBorderColor(colors[1]);
        format.setTopBorderColor(colors[2]);
        format.setBottomBorderColor(colors[3]);
    }
    // Alignment.
    forEachElement(xf.raw, [&](QXmlStreamReader &r) {
        if (r.name() != QLatin1String("alignment"))
            return;
        const QXmlStreamAttributes a = r.attributes();
        // An element without attributes says nothing and leaves the alignment unset.
        if (a.isEmpty())
            return;
        format.setHorizontalAlignment(
            Format::HorizontalAlignment(indexOfName(horizontalNames, a.value(QLatin1String("horizontal")), 0)));
        format.setVerticalAlignment(
            Format::VerticalAlignment(indexOfName(verticalNames, a.value(QLatin1String("vertical")), 2)));
        // Here an absent attribute means off, the opposite of the font elements above.
        auto flag = [&](const char *name) {
            const QStringRef v = a.value(QLatin1String(name));
            return v == QLatin1String("1") || v == QLatin1String("true");
        };
        format.setTextWrap(flag("wrapText"));
        format.setShrinkToFit(flag("shrinkToFit"));
        format.setRotation(a.value(QLatin1String("textRotation")).toInt());
        format.setIndent(a.value(QLatin1String("indent")).toInt());
    });
    // The marks go in once the format is complete. Given this format back, `xfFor` returns `index`
    // without building a key, and properties that Format does not hold stay with the cell.
    FormatPrivate *p = FormatPrivate::edit(format);
    p->originTable = m_serial;
    p->originXf = index;
    p->cachedTable = m_serial;
    p->cachedXf = index;
    return format;
}

// Builds a byte string that is equal for formats with the same set groups and the same values in
// them. A property added to Format and written to the record has to be added here too, or two
// different formats would share one record. The bytes are in the machine's own layout, fit for a
// lookup in memory and not for a file.
QByteArray StyleTable::keyOf(const Format &format)
{
    const FormatPrivate &p = *FormatPrivate::of(format);
    QByteArray k;
    k.reserve(160);
    auto add = [&k](const void *data, int size) { k.append(static_cast<const char *>(data), size); };
    auto addInt = [&](int v) { add(&v, sizeof v); };
    auto addText = [&](const QString &s) {
        // The length in front keeps a text apart from what follows it. QString holds two bytes for
        // each unit, hence the doubled size.
        addInt(s.size());
        add(s.constData(), s.size() * 2);
    };
    // -1 keeps an unset colour apart from black, which is 0.
    auto addColor = [&](const QColor &c) { addInt(c.isValid() ? int(c.rgb() & 0xFFFFFF) : -1); };
    addInt(p.groups);
    if (p.groups & FormatPrivate::NumFmt) {
        addInt(p.numFmtId);
        addText(p.numFmtText);
    }
    if (p.groups & FormatPrivate::Font) {
        addText(p.fontName);
        add(&p.fontSize, sizeof p.fontSize);
        // The flags take bits 0 to 3, the underline starts at bit 4 and the script at bit 8. Bold
        // with a double underline gives 1 + (2 << 4) = 33.
        addInt(p.bold | p.italic << 1 | p.strikeOut << 2 | p.outline << 3 | p.underline << 4 | p.script << 8);
        addColor(p.fontColor);
    }
    if (p.groups & FormatPrivate::Fill) {
        addInt(p.pattern);
        addColor(p.patternForeground);
        addColor(p.patternBackground);
    }
    if (p.groups & FormatPrivate::Border)
        for (int i = 0; i < 4; ++i) {
            addInt(p.borderStyle[i]);
            addColor(p.borderColor[i]);
        }
    if (p.groups & FormatPrivate::Alignment) {
        // Horizontal has eight names, so it fits below bit 4, and vertical stays below bit 8.
        // Centred both ways with wrapped text gives 2 + 16 + 256 = 274.
        addInt(p.horizontal | p.vertical << 4 | p.wrap << 8 | p.shrink << 9);
        addInt(p.rotation);
        addInt(p.indent);
    }
    return k;
}

QByteArray StyleTable::fontXml(const Format &f) const
{
    // Record 0 supplies the size and the name that the format leaves open.
    const Format base = format(0);
    return xmlBytes([&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("font"));
        auto flag = [&](const char *name, bool on) {
            if (on)
                w.writeEmptyElement(QLatin1String(name));
        };
        flag("b", f.fontBold());
        flag("i", f.fontItalic());
        flag("strike", f.fontStrikeOut());
        flag("outline", f.fontOutline());
        if (f.fontUnderline() != Format::FontUnderlineNone) {
            w.writeEmptyElement(QStringLiteral("u"));
            // An underline element without a value means single, so just the other kinds are
            // named.
            if (f.fontUnderline() != Format::FontUnderlineSingle)
                w.writeAttribute(QStringLiteral("val"), QLatin1String(underlineNames[f.fontUnderline()]));
        }
        if (f.fontScript() != Format::FontScriptNormal) {
            w.writeEmptyElement(QStringLiteral("vertAlign"));
            w.writeAttribute(QStringLiteral("val"), f.fontScript() == Format::FontScriptSuper
                                                        ? QStringLiteral("superscript")
                                                        : QStringLiteral("subscript"));
        }
        w.writeEmptyElement(QStringLiteral("sz"));
        // The first size above 0 counts: the format's own, that of record 0, then 11.
        const double size = f.fontSize() > 0 ? f.fontSize() : (base.fontSize() > 0 ? base.fontSize() : 11);
        w.writeAttribute(QStringLiteral("val"), Xml::number(size));
        writeColor(w, QStringLiteral("color"), f.fontColor());
        w.writeEmptyElement(QStringLiteral("name"));
        const QString name = !f.fontName().isEmpty() ? f.fontName()
                           : !base.fontName().isEmpty() ? base.fontName()
                                                        : QStringLiteral("Calibri");
        w.writeAttribute(QStringLiteral("val"), name);
        w.writeEndElement();
    });
}

QByteArray StyleTable::fillXml(const Format &f) const
{
    return xmlBytes([&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("fill"));
        w.writeStartElement(QStringLiteral("patternFill"));
        w.writeAttribute(QStringLiteral("patternType"), QLatin1String(patternNames[f.fillPattern()]));
        // Undoes the exchange made in `parseXf`: a solid red fill has red as its background in the
        // API and is written with red as fgColor.
        const bool solid = f.fillPattern() == Format::PatternSolid;
        writeColor(w, QStringLiteral("fgColor"), solid ? f.patternBackgroundColor() : f.patternForegroundColor());
        writeColor(w, QStringLiteral("bgColor"), solid ? f.patternForegroundColor() : f.patternBackgroundColor());
        w.writeEndElement();
        w.writeEndElement();
    });
}

QByteArray StyleTable::borderXml(const Format &f) const
{
    const Format::BorderStyle styles[4] = {f.leftBorderStyle(), f.rightBorderStyle(), f.topBorderStyle(),
                                           f.bottomBorderStyle()};
    const QColor colors[4] = {f.leftBorderColor(), f.rightBorderColor(), f.topBorderColor(), f.bottomBorderColor()};
    return xmlBytes([&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("border"));
        // Each side gets its element even without a line, left empty then. A line without a colour
        // is written in black.
        for (int i = 0; i < 4; ++i) {
            w.writeStartElement(QLatin1String(sideNames[i]));
            if (styles[i] != Format::BorderNone) {
                w.writeAttribute(QStringLiteral("style"), QLatin1String(borderNames[styles[i]]));
                writeColor(w, QStringLiteral("color"), colors[i].isValid() ? colors[i] : QColor(Qt::black));
            }
            w.writeEndElement();
        }
        w.writeEmptyElement(QStringLiteral("diagonal"));
        w.writeEndElement();
    });
}

// Finds a record by its exact bytes or appends it, and returns its position, which is its id in
// the file. The hash knows the records appended through here, not those that `read` loaded.
int StyleTable::recordIndex(QVector<QByteArray> &records, QHash<QByteArray, int> &index, const QByteArray &xml)
{
    const auto it = index.constFind(xml);
    if (it != index.constEnd())
        return it.value();
    records.append(xml);
    index.insert(xml, records.size() - 1);
    return records.size() - 1;
}

// Tries the format's own id first, then a built-in id for the code, then an id this table already
// has for it, and adds a new one last. A format without id and code ends as 0, the general format.
int StyleTable::numFmtIdFor(const Format &f)
{
    const int id = f.numberFormatIndex();
    const QString code = f.numberFormat();
    // A built-in id stands alone only for its own code (or none, as the CJK date ids read without one): a file may
    // give an id below 164 a code of its own, which must travel with the format.
    if (id >= 0 && id < NumberFormats::FirstCustomId && !m_numFmts.contains(id)
        && (code.isEmpty() || NumberFormats::builtInCode(id) == code))
        return id;
    if (code.isEmpty())
        return 0;
    const int builtIn = NumberFormats::builtInId(code);
    if (builtIn >= 0)
        return builtIn;
    for (auto it = m_numFmts.begin(); it != m_numFmts.end(); ++it)
        if (it.value() == code)
            return it.key();
    // The map is sorted, so its last key is the highest id. With 170 as the highest, the new one
    // is 171; if the file's ids are all below the custom range, it is the first custom id.
    const int next = m_numFmts.isEmpty() ? NumberFormats::FirstCustomId
                                         : qMax(NumberFormats::FirstCustomId, m_numFmts.lastKey() + 1);
    m_numFmts.insert(next, code);
    return next;
}

// Returns the cell record for a format, adding one if needed. The cheap answers come first: the
// record it was read from, then the one found for it last time, both valid just for this table's
// serial. After that the key decides, and only an unknown key makes a new record.
int StyleTable::xfFor(const Format &f)
{
    if (!f.isValid())
        return 0;
    const FormatPrivate *p = FormatPrivate::of(f);
    if (p->originTable == m_serial && p->originXf >= 0 && p->originXf < m_xfs.size())
        return p->originXf;
    if (p->cachedTable == m_serial && p->cachedXf >= 0 && p->cachedXf < m_xfs.size())
        return p->cachedXf;
    const QByteArray key = keyOf(f);
    int xf = m_xfByKey.value(key, -1);
    if (xf < 0) {
        Xf record;
        // A group the format does not set refers to record 0. The ids must be known before `raw`
        // is made, since the XML below contains them.
        record.numFmtId = f.hasNumFmtData() ? numFmtIdFor(f) : 0;
        record.fontId = f.hasFontData() ? recordIndex(m_fonts, m_fontIndex, fontXml(f)) : 0;
        record.fillId = f.hasFillData() ? recordIndex(m_fills, m_fillIndex, fillXml(f)) : 0;
        record.borderId = f.hasBorderData() ? recordIndex(m_borders, m_borderIndex, borderXml(f)) : 0;
        record.raw = xmlBytes([&](QXmlStreamWriter &w) {
            w.writeStartElement(QStringLiteral("xf"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(record.numFmtId));
            w.writeAttribute(QStringLiteral("fontId"), QString::number(record.fontId));
            w.writeAttribute(QStringLiteral("fillId"), QString::number(record.fillId));
            w.writeAttribute(QStringLiteral("borderId"), QString::number(record.borderId));
            w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (f.hasNumFmtData())
                w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            if (f.hasFontData())
                w.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
            if (f.hasFillData())
                w.writeAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
            if (f.hasBorderData())
                w.writeAttribute(QStringLiteral("applyBorder"), QStringLiteral("1"));
            if (f.hasAlignmentData()) {
                w.writeAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
                w.writeEmptyElement(QStringLiteral("alignment"));
                // Values equal to the defaults are left out; `parseXf` puts the same defaults back
                // when it reads the record.
                if (f.horizontalAlignment() != Format::AlignHGeneral)
                    w.writeAttribute(QStringLiteral("horizontal"),
                                     QLatin1String(horizontalNames[f.horizontalAlignment()]));
                if (f.verticalAlignment() != Format::AlignBottom)
                    w.writeAttribute(QStringLiteral("vertical"), QLatin1String(verticalNames[f.verticalAlignment()]));
                if (f.textWrap())
                    w.writeAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
                if (f.rotation() != 0)
                    w.writeAttribute(QStringLiteral("textRotation"), QString::number(f.rotation()));
                if (f.indent() != 0)
                    w.writeAttribute(QStringLiteral("indent"), QString::number(f.indent()));
                if (f.shrinkToFit())
                    w.writeAttribute(QStringLiteral("shrinkToFit"), QStringLiteral("1"));
            }
            w.writeEndElement();
        });
        // The record and its two cache entries are added together. Without the latter, `format`
        // and `isDateXf` would reach past the end of their caches for the new index.
        m_xfs.append(record);
        m_formatCache.append(Format());
        m_dateCache.append(-1);
        xf = m_xfs.size() - 1;
        m_xfByKey.insert(key, xf);
    }
    // Remembered in the format itself, so writing many cells with it builds the key once.
    p->cachedTable = m_serial;
    p->cachedXf = xf;
    return xf;
}

namespace {

// The <dxf> records of a kept <dxfs> element, as written.
QVector<QByteArray> dxfRecords(const QByteArray &dxfs)
{
    // The self-closing form has to come first: the second pattern would also accept <dxf/> with
    // attributes as an opening tag and run on to the end of the next record. "<dxfs" does not
    // match, as a space, a slash or a bracket must follow "dxf".
    static const QRegularExpression record(QStringLiteral("<dxf(?:\\s[^>]*)?/>|<dxf(?:\\s[^>]*)?>.*?</dxf>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QVector<QByteArray> records;
    const QString text = QString::fromUtf8(dxfs);
    for (auto it = record.globalMatch(text); it.hasNext();)
        records.append(it.next().captured(0).toUtf8());
    return records;
}

} // namespace

// Returns one differential format with its theme colours resolved to plain ones, so it can be used
// in another workbook. An index outside the list, or a table without such a section, gives empty
// bytes.
QByteArray StyleTable::dxf(int index) const
{
    for (const auto &item : m_items) {
        if (item.first != QLatin1String("dxfs"))
            continue;
        const QString record = QString::fromUtf8(dxfRecords(item.second).value(index));
        // Theme colours name this workbook's theme; another workbook's theme may give them other colours.
        static const QRegularExpression themed(QStringLiteral("<((?:\\w+:)?(?:color|fgColor|bgColor))(\\s[^>]*?)/>"));
        return replaceCaptures(record, themed, 0, [&](const QRegularExpressionMatch &m) {
                   if (!m.captured(2).contains(QLatin1String("theme=")))
                       return QString();
                   // The attributes are put into a small element of their own, so that they can be
                   // parsed without the prefix of the original tag. In the default theme,
                   // theme="4" becomes rgb="FF5B9BD5"; a tint is worked into the value and not
                   // written again.
                   QXmlStreamReader r(QStringLiteral("<c%1/>").arg(m.captured(2)));
                   r.readNextStartElement();
                   const QColor color = m_colors.resolve(r.attributes());
                   return color.isValid() ? QStringLiteral("<%1 rgb=\"%2\"/>").arg(m.captured(1), argb(color)) : QString();
               }).toUtf8();
    }
    return QByteArray();
}

// Returns the position of a differential format, adding it if no record has the same bytes. `xml`
// must be one whole <dxf> element, or `dxfRecords` would not find it again.
int StyleTable::addDxf(const QByteArray &xml)
{
    int slot = -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).first == QLatin1String("dxfs"))
            slot = i;
    if (slot < 0) {
        // A new section goes before the first one of higher rank, such as tableStyles, to keep the
        // schema's order.
        const int rank = rankOf(QStringLiteral("dxfs"));
        slot = m_items.size();
        for (int i = 0; i < m_items.size(); ++i)
            if (rankOf(m_items.at(i).first) > rank) {
                slot = i;
                break;
            }
        m_items.insert(slot, {QStringLiteral("dxfs"), QByteArray("<dxfs count=\"0\"/>")});
    }
    const QVector<QByteArray> records = dxfRecords(m_items.at(slot).second);
    for (int i = 0; i < records.size(); ++i)
        if (records.at(i) == xml)
            return i;
    // The section is put together again with the new record last, so positions already in use stay
    // valid. With two records present, the count becomes 3 and the result is 2.
    QByteArray all = "<dxfs count=\"" + QByteArray::number(records.size() + 1) + "\">";
    for (const QByteArray &record : records)
        all += record;
    all += xml + "</dxfs>";
    m_items[slot].second = all;
    return records.size();
}

} // namespace Xlsx
