#include "xlsxsheetcopy.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"

#include <QDir>
#include <algorithm>
#include <numeric>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace Xlsx {

namespace {

const QString externalLinkType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml");

// The target a part gives to reach another one, relative to its own folder.
QString targetFrom(const QString &sourcePart, const QString &part)
{
    const QString folder = QFileInfo(QLatin1Char('/') + sourcePart).path();
    return QDir(folder).relativeFilePath(QLatin1Char('/') + part);
}

// "xl/drawings/drawing3.xml" -> "xl/drawings/drawing%1.xml": the pattern of a free name of the same kind.
QString namePattern(const QString &part)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d*)(\\.[^./]+)$"));
    const QRegularExpressionMatch m = numbered.match(part);
    if (!m.hasMatch())
        return part + QStringLiteral("%1");
    return m.captured(1) + QStringLiteral("%1") + m.captured(3);
}

// Copies the parts a sheet's element names, with everything they name in turn, from one workbook into another
// (or into the same one under new names), and tells what each became.
class PartCopier
{
public:
    PartCopier(WorkbookData &from, WorkbookData &to, const QString &sourceSheet, const QString &copySheet)
        : m_from(from), m_to(to), m_sourceSheet(sourceSheet), m_copySheet(copySheet)
    {
    }

    // The new name of `part` and its tree; empty when the part is not there.
    QString copy(const QString &part)
    {
        if (m_copied.contains(part))
            return m_copied.value(part);
        if (!m_from.parts.contains(part))
            return QString();
        const QString made = m_to.unusedPartName(namePattern(part));
        m_copied.insert(part, made);
        QByteArray bytes = m_from.parts.value(part);
        const QString type = m_from.types.overrides.value(part);
        if (type == chartContentType() && m_sourceSheet != m_copySheet) {
            // A chart's series read the sheet they were drawn from: in the copy, they read the copy.
            bytes = renameSheetInChart(bytes, m_sourceSheet, m_copySheet);
        }
        m_to.parts.insert(made, bytes);
        if (!type.isEmpty())
            m_to.types.overrides.insert(made, type);
        const QString extension = QFileInfo(part).suffix().toLower();
        if (m_from.types.defaults.contains(extension) && !m_to.types.defaults.contains(extension))
            m_to.types.defaults.insert(extension, m_from.types.defaults.value(extension));
        const Relationships rels = m_from.partRels.value(part.toLower());
        if (!rels.isEmpty()) {
            Relationships out;
            for (Relationship rel : rels) {
                if (!rel.external) {
                    const QString child = copy(rel.part);
                    if (child.isEmpty())
                        continue;
                    rel.part = child;
                    rel.target = targetFrom(made, child);
                }
                out.append(rel);
            }
            m_to.partRels.insert(made.toLower(), out);
            m_to.parts.insert(Rel::relsPartOf(made), Rel::write(out));
        }
        return made;
    }

private:
    WorkbookData &m_from;
    WorkbookData &m_to;
    QString m_sourceSheet;
    QString m_copySheet;
    QHash<QString, QString> m_copied;
};

// The raw element with every relationship id of the sheet replaced through `ids`.
QByteArray withRelIds(const QByteArray &raw, const QHash<QString, QString> &ids)
{
    static const QRegularExpression relId(QStringLiteral("(\\s[\\w]+:id=\")([^\"]*)(\")"));
    return replaceCaptures(QString::fromUtf8(raw), relId, 2, [&](const QRegularExpressionMatch &m) {
               return ids.value(m.captured(2));
           }).toUtf8();
}

QStringList relIdsIn(const QByteArray &raw)
{
    static const QRegularExpression relId(QStringLiteral("\\s[\\w]+:id=\"([^\"]*)\""));
    QStringList ids;
    for (auto it = relId.globalMatch(QString::fromUtf8(raw)); it.hasNext();)
        ids.append(it.next().captured(1));
    return ids;
}

// Places an element among the copy's top-level elements: in place of one of the same name, or at its schema
// position.
void placeItem(WorksheetData &to, const XmlItem &item, bool replaceSameName)
{
    if (replaceSameName) {
        for (XmlItem &existing : to.items) {
            if (existing.name == item.name) {
                existing = item;
                return;
            }
        }
    }
    const int rank = worksheetElementRank(item.name);
    int at = to.items.size();
    for (int i = 0; i < to.items.size(); ++i) {
        if (worksheetElementRank(to.items.at(i).name) > rank) {
            at = i;
            break;
        }
    }
    to.items.insert(at, item);
}

// Conditional formats name differential formats of their workbook's styles by number: in another workbook they
// name equal records added there.
QByteArray withDxfsOf(const QByteArray &raw, const WorkbookData &from, WorkbookData &to)
{
    static const QRegularExpression dxfId(QStringLiteral("(\\sdxfId=\")(\\d+)(\")"));
    return replaceCaptures(QString::fromUtf8(raw), dxfId, 2, [&](const QRegularExpressionMatch &m) {
               const QByteArray record = from.styles.dxf(m.captured(2).toInt());
               return record.isEmpty() ? QString() : QString::number(to.styles.addDxf(record));
           }).toUtf8();
}

// A reference to a sheet of the source workbook in a formula: the sheet's name (quoted or bare) before "!", or
// the first and last sheet of a 3-D reference ("Sheet2:Sheet3!", "'Sheet 2:Sheet 3'!").
const QRegularExpression &sheetReference()
{
    static const QRegularExpression reference(
        QStringLiteral("(?<![\\w.\\]':])('(?:[^']|'')+'|[A-Za-z_\\x{0080}-\\x{FFFF}][\\w.\\x{0080}-\\x{FFFF}]*"
                       "(?::[A-Za-z_\\x{0080}-\\x{FFFF}][\\w.\\x{0080}-\\x{FFFF}]*)?)!"
                       "(\\$?[A-Za-z]{1,3}\\$?\\d+(?::\\$?[A-Za-z]{1,3}\\$?\\d+)?"
                       "|\\$?[A-Za-z]{1,3}:\\$?[A-Za-z]{1,3}(?![\\w(])|\\$?\\d+:\\$?\\d+(?![\\w(]))"));
    return reference;
}

// The block a reference covers: cells, whole columns ("D:D") or whole rows ("1:3").
CellRange referencedRange(QString text)
{
    text.remove(QLatin1Char('$'));
    static const QRegularExpression columns(QStringLiteral("^([A-Za-z]{1,3}):([A-Za-z]{1,3})$"));
    static const QRegularExpression rows(QStringLiteral("^(\\d+):(\\d+)$"));
    if (const QRegularExpressionMatch m = columns.match(text); m.hasMatch()) {
        const int first = CellReference::columnNumber(m.captured(1)), last = CellReference::columnNumber(m.captured(2));
        return CellRange(1, std::min(first, last), MaxRows, std::max(first, last));
    }
    if (const QRegularExpressionMatch m = rows.match(text); m.hasMatch()) {
        const int first = m.captured(1).toInt(), last = m.captured(2).toInt();
        return CellRange(std::min(first, last), 1, std::max(first, last), MaxColumns);
    }
    return CellRange(text);
}

QString unquoted(const QString &name)
{
    if (name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')) && name.size() >= 2)
        return name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return name;
}

// Formulas of a sheet copied into another workbook that read other sheets of the source workbook read them
// through an external link to the source file, which keeps the values they read as the link's cached values.
class ExternalLink
{
public:
    ExternalLink(const WorkbookData &from, WorkbookData &to, const QString &sourcePath)
        : m_from(from), m_to(to), m_sourcePath(sourcePath)
    {
    }

    // The formula with references to other sheets of the source (not `own`) turned into external ones.
    QString rewrite(const QString &formula, const QString &own)
    {
        QString out;
        int from = 0;
        bool inText = false;
        int scanned = 0;
        for (auto it = sheetReference().globalMatch(formula); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // References inside quoted texts are texts.
            for (; scanned < m.capturedStart(0); ++scanned)
                if (formula.at(scanned) == QLatin1Char('"'))
                    inText = !inText;
            if (inText)
                continue;
            const QString sheetName = unquoted(m.captured(1));
            if (sheetName.contains(QLatin1Char(':'))) { // no sheet name holds a colon
                const QString linked = rewriteSheetRange(sheetName, referencedRange(m.captured(2)));
                if (linked.isEmpty())
                    continue;
                out += formula.mid(from, m.capturedStart(0) - from) + linked + QLatin1Char('!') + m.captured(2);
                from = m.capturedEnd(0);
                continue;
            }
            if (sheetName.compare(own, Qt::CaseInsensitive) == 0)
                continue;
            const AbstractSheet *sheet = nullptr;
            for (const auto &candidate : m_from.sheets)
                if (candidate->sheetName().compare(sheetName, Qt::CaseInsensitive) == 0)
                    sheet = candidate.get();
            const auto *data = sheet ? dynamic_cast<const WorksheetData *>(SheetAccess::data(sheet)) : nullptr;
            if (!data)
                continue;
            const int index = sheetIndex(sheet->sheetName());
            cache(index, *static_cast<const Worksheet *>(sheet), referencedRange(m.captured(2)));
            out += formula.mid(from, m.capturedStart(0) - from) + QStringLiteral("[%1]").arg(linkNumber())
                + quotedSheetName(sheet->sheetName()) + QLatin1Char('!') + m.captured(2);
            from = m.capturedEnd(0);
        }
        return from > 0 ? out + formula.mid(from) : formula;
    }

    // Writes the link part and names it in the workbook; nothing when no formula needed it.
    void finish()
    {
        if (m_sheets.isEmpty())
            return;
        inSourceOrder();
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<externalBook r:id=\"rId1\"><sheetNames>";
        for (const QString &name : qAsConst(m_sheets))
            xml += "<sheetName val=\"" + name.toHtmlEscaped().toUtf8() + "\"/>";
        xml += "</sheetNames><sheetDataSet>";
        for (int i = 0; i < m_sheets.size(); ++i) {
            xml += "<sheetData sheetId=\"" + QByteArray::number(i) + "\">";
            const QMap<int, QMap<int, QVariant>> &rows = m_values.value(i);
            for (auto row = rows.begin(); row != rows.end(); ++row) {
                xml += "<row r=\"" + QByteArray::number(row.key()) + "\">";
                for (auto cell = row->begin(); cell != row->end(); ++cell) {
                    const QString ref = CellReference(row.key(), cell.key()).toString();
                    const QVariant &value = cell.value();
                    if (value.userType() == QMetaType::Bool)
                        xml += "<cell r=\"" + ref.toUtf8() + "\" t=\"b\"><v>" + (value.toBool() ? "1" : "0") + "</v></cell>";
                    else if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Int
                             || value.userType() == QMetaType::LongLong)
                        xml += "<cell r=\"" + ref.toUtf8() + "\"><v>" + QByteArray::number(value.toDouble(), 'g', 17)
                            + "</v></cell>";
                    else
                        xml += "<cell r=\"" + ref.toUtf8() + "\" t=\"str\"><v>" + value.toString().toHtmlEscaped().toUtf8()
                            + "</v></cell>";
                }
                xml += "</row>";
            }
            xml += "</sheetData>";
        }
        xml += "</sheetDataSet></externalBook></externalLink>";
        m_to.parts.insert(m_part, xml);
        m_to.types.overrides.insert(m_part, externalLinkType);
        Relationship path;
        path.id = QStringLiteral("rId1");
        path.type = QStringLiteral(
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath");
        path.target = QUrl::fromLocalFile(m_sourcePath).toString(QUrl::FullyEncoded);
        path.external = true;
        m_to.partRels.insert(m_part.toLower(), {path});
        m_to.parts.insert(Rel::relsPartOf(m_part), Rel::write({path}));
        if (!m_isNew)
            return;
        Relationship rel;
        rel.id = Rel::unusedId(m_to.rels);
        rel.type = Rel::typeUri("externalLink");
        rel.part = m_part;
        rel.target = targetFrom(m_to.partName, m_part);
        m_to.rels.append(rel);
        QByteArray references = "<externalReferences>";
        for (const QString &id : linkIds())
            references += "<externalReference r:id=\"" + id.toUtf8() + "\"/>";
        references += "<externalReference r:id=\"" + rel.id.toUtf8() + "\"/></externalReferences>";
        setWorkbookItem(m_to, QStringLiteral("externalReferences"), references);
    }

private:
    int sourceIndexOf(const QString &name) const
    {
        for (size_t i = 0; i < m_from.sheets.size(); ++i)
            if (m_from.sheets[i]->sheetName().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // A 3-D reference's sheets ("First:Last") as the link names them ("[1]First:Last", quoted as a whole where a
    // name needs it), every sheet from the first to the last in the source's order linked with the values `range`
    // reads on it. Empty when the source lacks either sheet.
    QString rewriteSheetRange(const QString &sheets, const CellRange &range)
    {
        const int colon = sheets.indexOf(QLatin1Char(':'));
        int first = sourceIndexOf(sheets.left(colon)), last = sourceIndexOf(sheets.mid(colon + 1));
        if (first < 0 || last < 0)
            return QString();
        if (first > last)
            std::swap(first, last);
        for (int i = first; i <= last; ++i) {
            const AbstractSheet *sheet = m_from.sheets[size_t(i)].get();
            const int index = sheetIndex(sheet->sheetName());
            if (sheet->sheetType() == AbstractSheet::ST_WorkSheet)
                cache(index, *static_cast<const Worksheet *>(sheet), range);
        }
        const QString firstName = m_from.sheets[size_t(first)]->sheetName();
        const QString lastName = m_from.sheets[size_t(last)]->sheetName();
        const QString book = QStringLiteral("[%1]").arg(linkNumber());
        if (quotedSheetName(firstName) == firstName && quotedSheetName(lastName) == lastName)
            return book + firstName + QLatin1Char(':') + lastName;
        const auto escaped = [](QString name) { return name.replace(QLatin1Char('\''), QLatin1String("''")); };
        return QLatin1Char('\'') + book + escaped(firstName) + QLatin1Char(':') + escaped(lastName) + QLatin1Char('\'');
    }

    // The link's sheets in the order the source has them, so that a 3-D reference spans the sheets it spans there
    // (formulas name the link's sheets by name: only the cached values follow).
    void inSourceOrder()
    {
        QVector<int> order(m_sheets.size());
        std::iota(order.begin(), order.end(), 0);
        const auto rank = [this](int i) {
            const int at = sourceIndexOf(m_sheets.at(i));
            return at < 0 ? int(m_from.sheets.size()) : at;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
        QStringList sheets;
        QVector<QMap<int, QMap<int, QVariant>>> values;
        for (int i : qAsConst(order)) {
            sheets.append(m_sheets.at(i));
            values.append(m_values.value(i));
        }
        m_sheets = sheets;
        m_values = values;
    }

    // The relationship ids of the links the workbook has already, in their order.
    QStringList linkIds() const
    {
        for (const XmlItem &item : m_to.items)
            if (item.name == QLatin1String("externalReferences"))
                return relIdsIn(item.raw);
        return {};
    }

    // The link's number in the target's formulas ("[1]"): the existing link to the same file, or a new one.
    int linkNumber()
    {
        if (m_number > 0)
            return m_number;
        const QStringList ids = linkIds();
        for (int i = 0; i < ids.size(); ++i) {
            for (const Relationship &rel : m_to.rels) {
                if (rel.id != ids.at(i) || !Rel::isType(rel, "externalLink"))
                    continue;
                for (const Relationship &path : m_to.partRels.value(rel.part.toLower())) {
                    if (path.external && QUrl(path.target).toLocalFile() == m_sourcePath) {
                        m_part = rel.part;
                        m_number = i + 1;
                        m_isNew = false;
                        readExisting();
                        return m_number;
                    }
                }
            }
        }
        m_part = m_to.unusedPartName(QStringLiteral("xl/externalLinks/externalLink%1.xml"));
        m_number = ids.size() + 1;
        m_isNew = true;
        return m_number;
    }

    // The sheets an earlier copy from the same file linked to keep their numbers; their cached values are read
    // again from the source.
    void readExisting()
    {
        static const QRegularExpression sheetName(QStringLiteral("<sheetName val=\"([^\"]*)\""));
        const QString xml = QString::fromUtf8(m_to.parts.value(m_part));
        for (auto it = sheetName.globalMatch(xml); it.hasNext();) {
            QString name = it.next().captured(1);
            name.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            m_sheets.append(name);
        }
        m_values.resize(m_sheets.size());
        static const QRegularExpression cell(QStringLiteral("<sheetData sheetId=\"(\\d+)\">(.*?)</sheetData>"));
        static const QRegularExpression ref(QStringLiteral("<cell r=\"([A-Z]+\\d+)\""));
        for (auto it = cell.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int index = m.captured(1).toInt();
            const AbstractSheet *sheet = nullptr;
            for (const auto &candidate : m_from.sheets)
                if (candidate->sheetName() == m_sheets.value(index))
                    sheet = candidate.get();
            if (!sheet || sheet->sheetType() != AbstractSheet::ST_WorkSheet)
                continue;
            for (auto cells = ref.globalMatch(m.captured(2)); cells.hasNext();)
                cache(index, *static_cast<const Worksheet *>(sheet), CellRange(cells.next().captured(1)));
        }
    }

    int sheetIndex(const QString &name)
    {
        const int at = m_sheets.indexOf(name);
        if (at >= 0)
            return at;
        m_sheets.append(name);
        m_values.resize(m_sheets.size());
        return m_sheets.size() - 1;
    }

    void cache(int index, const Worksheet &sheet, const CellRange &range)
    {
        if (!range.isValid())
            return;
        const CellRange used = sheet.dimension();
        if (!used.isValid())
            return;
        // Whole columns or long ranges read only the cells the sheet holds.
        const int lastRow = std::min(range.lastRow(), used.lastRow());
        const int lastColumn = std::min(range.lastColumn(), used.lastColumn());
        for (const CellReference &ref : sheet.storedCells(CellRange(range.firstRow(), range.firstColumn(), lastRow,
                                                                     lastColumn))) {
            const Cell *cell = sheet.cellAt(ref);
            QVariant value = cell ? cell->value() : QVariant();
            if (!value.isValid() || value.toString().isEmpty())
                continue;
            m_values[index][ref.row()][ref.column()] = value;
        }
    }

    const WorkbookData &m_from;
    WorkbookData &m_to;
    QString m_sourcePath;
    QString m_part;
    int m_number = 0;
    bool m_isNew = true;
    QStringList m_sheets;
    QVector<QMap<int, QMap<int, QVariant>>> m_values;
};

} // namespace

void copyKeptSheetItems(const Worksheet &source, Worksheet &copy, const QString &sourcePath)
{
    const auto *from = dynamic_cast<const WorksheetData *>(SheetAccess::data(&source));
    auto *to = dynamic_cast<WorksheetData *>(SheetAccess::data(&copy));
    if (!from || !to || from == to)
        return;
    WorkbookData &fromBook = *from->workbook;
    WorkbookData &toBook = *to->workbook;
    const bool sameWorkbook = &fromBook == &toBook;
    PartCopier parts(fromBook, toBook, from->name, to->name);

    // Relationships the copied elements name: external ones (hyperlinks) as they are, parts copied with their own.
    QHash<QString, QString> ids;
    const auto carryRel = [&](const QString &id) -> bool {
        if (ids.contains(id))
            return true;
        for (const Relationship &rel : from->rels) {
            if (rel.id != id)
                continue;
            Relationship made = rel;
            if (!rel.external) {
                const QString part = parts.copy(rel.part);
                if (part.isEmpty())
                    return false;
                made.part = part;
                made.target = targetFrom(to->partName, part);
            }
            made.id = Rel::unusedId(to->rels);
            to->rels.append(made);
            ids.insert(id, made.id);
            return true;
        }
        return false;
    };

    static const QStringList carried = {
        QStringLiteral("sheetPr"),         QStringLiteral("sheetViews"),      QStringLiteral("sheetFormatPr"),
        QStringLiteral("sheetProtection"), QStringLiteral("autoFilter"),      QStringLiteral("dataValidations"),
        QStringLiteral("hyperlinks"),      QStringLiteral("printOptions"),    QStringLiteral("pageMargins"),
        QStringLiteral("pageSetup"),       QStringLiteral("headerFooter"),    QStringLiteral("rowBreaks"),
        QStringLiteral("colBreaks"),       QStringLiteral("conditionalFormatting"), QStringLiteral("legacyDrawing"),
        QStringLiteral("legacyDrawingHF"), QStringLiteral("picture")};
    // The items keep the prefixes their source declares on its root (x14ac:dyDescent on sheetFormatPr, for one):
    // the copy declares them too, and ignores what its source ignores.
    for (const auto &attribute : from->rootAttributes) {
        if (attribute.first.startsWith(QLatin1String("xmlns:"))
            && Xml::attribute(to->rootAttributes, attribute.first).isEmpty())
            to->rootAttributes.append(attribute);
    }
    const QString ignorableName = QStringLiteral("mc:Ignorable");
    const QStringList sourceIgnored =
        Xml::attribute(from->rootAttributes, ignorableName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!sourceIgnored.isEmpty()) {
        QStringList ignored = Xml::attribute(to->rootAttributes, ignorableName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &prefix : sourceIgnored)
            if (!ignored.contains(prefix))
                ignored.append(prefix);
        Xml::setAttribute(to->rootAttributes, ignorableName, ignored.join(QLatin1Char(' ')));
    }
    for (const XmlItem &item : from->items) {
        if (item.raw.isEmpty() || !carried.contains(item.name))
            continue;
        bool complete = true;
        for (const QString &id : relIdsIn(item.raw))
            complete = carryRel(id) && complete;
        if (!complete)
            continue;
        XmlItem kept{item.name, withRelIds(item.raw, ids)};
        // The copy becomes the active sheet by itself; it must not also be selected beside the source.
        if (kept.name == QLatin1String("sheetViews"))
            kept.raw.replace(" tabSelected=\"1\"", "");
        if (kept.name == QLatin1String("conditionalFormatting") && !sameWorkbook)
            kept.raw = withDxfsOf(kept.raw, fromBook, toBook);
        placeItem(*to, kept, kept.name != QLatin1String("conditionalFormatting"));
    }
    // Comments are named by the sheet's relationships only, beside the shapes of their notes.
    for (const Relationship &rel : from->rels)
        if (Rel::isType(rel, "comments"))
            carryRel(rel.id);

    // The drawing (pictures, charts, shapes) travels whole, in place of whatever the copy had.
    if (!from->drawingRelId.isEmpty() && !from->drawingPart.isEmpty() && fromBook.parts.contains(from->drawingPart)) {
        const QString drawing = parts.copy(from->drawingPart);
        if (!drawing.isEmpty()) {
            for (int i = to->rels.size() - 1; i >= 0; --i)
                if (to->rels.at(i).id == to->drawingRelId)
                    to->rels.remove(i);
            Relationship rel;
            rel.id = Rel::unusedId(to->rels);
            rel.type = Rel::typeUri("drawing");
            rel.part = drawing;
            rel.target = targetFrom(to->partName, drawing);
            to->rels.append(rel);
            to->drawingRelId = rel.id;
            to->drawingPart = drawing;
            to->images.clear();
            to->imagesLoaded = false;
            for (XmlItem &item : to->items)
                if (item.name == QLatin1String("drawing"))
                    item.raw.clear();
        }
    }

    // Names local to the source sheet (print area and titles, the filter's range, its own names) become names of
    // the copy, pointing at the copy.
    const int sourceIndex = fromBook.indexOf(&source);
    const int copyIndex = toBook.indexOf(&copy);
    QVector<DefinedName> added;
    for (const DefinedName &name : fromBook.names) {
        if (name.localSheet() != sourceIndex || sourceIndex < 0 || copyIndex < 0)
            continue;
        bool taken = false;
        for (const DefinedName &existing : toBook.names)
            taken = taken || (existing.localSheet() == copyIndex && existing.name.compare(name.name, Qt::CaseInsensitive) == 0);
        if (taken)
            continue;
        DefinedName made = name;
        Xml::setAttribute(made.attributes, QStringLiteral("localSheetId"), QString::number(copyIndex));
        made.text = renameSheetInFormula(name.text, from->name, to->name);
        added.append(made);
    }
    toBook.names += added;

    // Formulas reading other sheets of the source workbook: within it they stay; elsewhere they read the source
    // file through an external link.
    if (!sameWorkbook && !sourcePath.isEmpty()) {
        ExternalLink link(fromBook, toBook, QFileInfo(sourcePath).absoluteFilePath());
        for (auto it = to->formulas.begin(); it != to->formulas.end(); ++it) {
            const QString text = it->formula.formulaText();
            if (!text.contains(QLatin1Char('!')))
                continue;
            const QString rewritten = link.rewrite(text, from->name);
            if (rewritten != text) {
                CellFormula formula(rewritten, it->formula.reference(), it->formula.formulaType());
                formula.setSharedIndex(it->formula.sharedIndex());
                it->formula = formula;
            }
        }
        link.finish();
    }
}

AbstractSheet *copyChartSheet(const AbstractSheet &source, Workbook &target, const QString &name)
{
    SheetData *from = SheetAccess::data(&source);
    WorkbookData *toBook = SheetAccess::data(target);
    if (!from || !toBook || from->type != AbstractSheet::ST_ChartSheet || !WorkbookData::isValidName(name)
        || toBook->nameTaken(name))
        return nullptr;
    auto *data = new SheetData;
    data->type = from->type;
    data->state = from->state;
    data->name = name;
    data->workbook = toBook;
    data->sheetId = toBook->nextSheetId();
    data->partName = toBook->unusedPartName(namePattern(from->partName));
    data->contentType = from->contentType;
    data->rawPart = from->rawPart;
    // The drawing and its charts come along under names of the target; the sheet part keeps its relationship ids.
    PartCopier parts(*from->workbook, *toBook, from->name, name);
    for (Relationship rel : from->rels) {
        if (!rel.external) {
            const QString child = parts.copy(rel.part);
            if (child.isEmpty())
                continue;
            rel.part = child;
            rel.target = targetFrom(data->partName, child);
        }
        data->rels.append(rel);
    }
    AbstractSheet *sheet = SheetAccess::makeOtherSheet(toBook->facade.get(), data);
    toBook->insertSheet(int(toBook->sheets.size()), sheet);
    toBook->noteSheetsChanged();
    return sheet;
}

} // namespace Xlsx
