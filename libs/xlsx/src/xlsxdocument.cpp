/*
 * Reads an xlsx package into a workbook model, writes the model back, and offers the sheet and
 * cell operations in between. Loading turns the workbook, styles, shared strings and worksheets
 * into objects and keeps the remaining parts as bytes. Saving first settles names and
 * relationships in the model, then generates its own parts, walks the relationships from the
 * package root and writes what that walk reaches. Everything works on one WorkbookData owned by
 * the document, which loadFromData replaces whole. Cell calls go to the active sheet and return a
 * fallback when that is no worksheet.
 */
#include "xlsxdocument.h"
#include "xlsxworkbook_p.h"
#include "xlsxcellreference.h"
#include "xlsxsaveerror.h"
#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <typeinfo>

namespace Xlsx {

namespace {
const QString typeBase = QStringLiteral("application/vnd.openxmlformats-officedocument.");
QString contentType(const char *name)
{
    return typeBase + QLatin1String(name);
}

// Gathers the many small writes of an XML writer into large ones for the zip stream.
class ChunkedDevice : public QIODevice
{
public:
    explicit ChunkedDevice(QIODevice *inner) : m_inner(inner) { open(QIODevice::WriteOnly); }
    // Must be called once more after the last write: nothing else passes on a remainder below the
    // chunk size, not even the destructor. The chunk is cleared even when the write falls short,
    // and m_ok then stays false for good, so a later good chunk cannot hide the loss.
    bool flushChunk()
    {
        const bool ok = m_chunk.isEmpty() || m_inner->write(m_chunk) == m_chunk.size();
        m_chunk.clear();
        m_ok = m_ok && ok;
        return m_ok;
    }
    bool ok() const { return m_ok; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Bytes collect until the chunk holds at least 1 << 20 = 1048576 of them, then leave in
        // one write. The full size is reported as written even while the data only sits in the
        // chunk, so a failure may surface at a later call or at the final flushChunk().
        m_chunk.append(data, int(size));
        if (m_chunk.size() >= (1 << 20) && !flushChunk())
            return -1;
        return size;
    }

private:
    QIODevice *m_inner;
    QByteArray m_chunk;
    bool m_ok = true;
};

// Runs body against a writer on a memory buffer and returns the bytes. Writer errors are not
// reported here: a body that cares must ask out.hasError() itself, as save() does for the shared
// strings.
template <typename F> QByteArray xmlPart(F body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    XmlOut out(&buffer);
    body(out);
    out.finish();
    return bytes;
}
} // namespace

// The state behind Document and the package code that fills and writes it. After a failed load the
// book may be half filled; the callers in Document replace it with an empty one and keep only the
// error text.
class DocumentPrivate
{
public:
    DocumentPrivate() = default;
    // Takes ownership of a ready book; the default initializer of the member does not run in this
    // case.
    explicit DocumentPrivate(std::unique_ptr<WorkbookData> copied) : book(std::move(copied)) {}
    QString path;
    // True only after a load that went through to its end. A document for a path that does not
    // exist has false here and an empty error, which tells it apart from a damaged file.
    bool loaded = false;
    QString error;
    std::unique_ptr<WorkbookData> book = std::make_unique<WorkbookData>();

    bool load(const QString &path);
    bool load(PackageReader &zip);
    bool loadData(const QByteArray &package);
    // Writes the package to `path`, or into `buffer` when one is given.
    bool save(const QString &path, QByteArray *buffer = nullptr);
    // Null when no sheet is active or the active one is a chart or dialog sheet; the cell
    // functions of Document turn that into their fallback values.
    Worksheet *worksheet() const
    {
        // Asked on every cell read: the exact type is checked first, which costs far less than a cast that searches.
        AbstractSheet *active = book->active;
        if (active && typeid(*active) == typeid(Worksheet))
            return static_cast<Worksheet *>(active);
        return dynamic_cast<Worksheet *>(active);
    }
    // Changes the book itself, not a copy, so its effects stay even when the save that follows
    // fails.
    void prepareForSave();
};

bool DocumentPrivate::load(const QString &filePath)
{
    PackageReader zip;
    if (!zip.open(filePath)) {
        error = zip.errorString();
        return false;
    }
    return load(zip);
}

bool DocumentPrivate::loadData(const QByteArray &package)
{
    QBuffer device;
    // The reader works on this buffer throughout load(zip), so both live in this function until
    // that returns. Being declared first, the buffer is also destroyed last.
    device.setData(package);
    device.open(QIODevice::ReadOnly);
    PackageReader zip;
    if (!zip.open(&device)) {
        error = zip.errorString();
        return false;
    }
    return load(zip);
}

// Reads in order of dependence: content types, package relationships, workbook relationships,
// theme, styles, strings, sheets, then the rest. Any false return leaves the book partly filled,
// with the reason in error.
bool DocumentPrivate::load(PackageReader &zip)
{
    resetCellBudget();
    WorkbookData &b = *book;
    QByteArray bytes;
    if (!zip.read(QStringLiteral("[Content_Types].xml"), &bytes) || !b.types.parse(bytes)) {
        error = QStringLiteral("no content types");
        return false;
    }
    bytes.clear();
    // Whether the package is strict shows only in these bytes, which were read before the reader
    // could know. They are therefore converted by hand here, while setStrict covers the reads that
    // follow.
    if (zip.read(QStringLiteral("_rels/.rels"), &bytes) && PackageReader::isStrict(bytes)) {
        zip.setStrict(true);
        bytes = PackageReader::transitional(bytes);
    }
    // Empty bytes stand for a missing or unreadable relationships part as well, so both cases end
    // in the same error.
    if (bytes.isEmpty() || !Rel::parse(bytes, QString(), &b.rootRels)) {
        error = QStringLiteral("no package relationships");
        return false;
    }
    // If several relationships name a workbook, the last one wins. actualName gives the spelling
    // used in the package, which later serves as the key of the generated part.
    for (const Relationship &rel : b.rootRels)
        if (Rel::isType(rel, "officeDocument") && !rel.external)
            b.partName = zip.actualName(rel.part);
    if (b.partName.isEmpty() || !zip.contains(b.partName)) {
        error = QStringLiteral("no workbook part");
        return false;
    }
    b.contentType = b.types.typeOf(b.partName);
    // Lower-case names of the parts that the model covers or that save() makes anew. The last loop
    // skips them; a part missing from this set is also kept as raw bytes in b.parts.
    QSet<QString> modelled = {QStringLiteral("[content_types].xml"), QStringLiteral("_rels/.rels"),
                              b.partName.toLower(), Rel::relsPartOf(b.partName).toLower(),
                              QStringLiteral("docprops/app.xml")};
    Relationships workbookRels;
    bytes.clear();
    // A workbook without a relationships part passes this test, but one that is present and cannot
    // be read or parsed stops the load.
    if (zip.contains(Rel::relsPartOf(b.partName))
        && (!zip.read(zip.actualName(Rel::relsPartOf(b.partName)), &bytes)
            || !Rel::parse(bytes, b.partName, &workbookRels))) {
        error = QStringLiteral("damaged workbook relationships");
        return false;
    }
    // Sheet relationships are set aside by id for the sheet entries below and stay out of b.rels;
    // prepareForSave() adds one for each sheet again.
    QHash<QString, Relationship> sheetRels;
    for (const Relationship &rel : workbookRels) {
        if (Rel::isType(rel, "worksheet") || Rel::isType(rel, "chartsheet") || Rel::isType(rel, "dialogsheet")
            || Rel::isType(rel, "xlMacrosheet") || Rel::isType(rel, "macrosheet")) {
            sheetRels.insert(rel.id, rel);
            continue;
        }
        if (Rel::isType(rel, "calcChain")) {
            modelled.insert(rel.part.toLower()); // dropped: it names formula cells we may have changed
            continue;
        }
        // These three are noted by part name and still appended to b.rels. prepareForSave()
        // filters them out there before adding its own, so they do not appear twice.
        if (Rel::isType(rel, "styles"))
            b.stylesPart = rel.part;
        else if (Rel::isType(rel, "sharedStrings"))
            b.stringsPart = rel.part;
        else if (Rel::isType(rel, "theme"))
            b.themePart = rel.part;
        b.rels.append(rel);
    }
    // Theme and styles.
    if (!b.themePart.isEmpty() && zip.contains(b.themePart)) {
        // The theme must come before the styles, which are read with b.colors. An unreadable theme
        // is no error at this point, and the theme is not marked as modelled: its bytes go to
        // b.parts, where prepareForSave() looks for them.
        QByteArray theme;
        if (zip.read(zip.actualName(b.themePart), &theme))
            b.colors.readTheme(theme);
    }
    if (!b.stylesPart.isEmpty() && zip.contains(b.stylesPart)) {
        QByteArray styles;
        if (!zip.read(zip.actualName(b.stylesPart), &styles) || !b.styles.read(styles, b.colors)) {
            error = QStringLiteral("damaged styles");
            return false;
        }
        modelled.insert(b.stylesPart.toLower());
    } else {
        // A relationship to a part that is absent counts as having no styles; the cleared name
        // makes prepareForSave() choose the default path. The shared strings below follow the same
        // rule.
        b.stylesPart.clear();
    }
    if (!b.stringsPart.isEmpty() && zip.contains(b.stringsPart)) {
        // The strings are read from a device rather than from one byte array. The reader's own
        // error text is checked too, so that a fault it noted fails the load even if the strings
        // were accepted.
        std::unique_ptr<QIODevice> device = zip.openPart(zip.actualName(b.stringsPart));
        if (!device || !b.strings.read(device.get(), zip.inflatedSizeBound(b.stringsPart))
            || !zip.errorString().isEmpty()) {
            error = QStringLiteral("damaged shared strings");
            return false;
        }
        modelled.insert(b.stringsPart.toLower());
    } else {
        b.stringsPart.clear();
    }
    // The workbook and its sheets.
    bytes.clear();
    QVector<SheetEntry> entries;
    int activeTab = 0;
    if (!zip.read(b.partName, &bytes) || !readWorkbookPart(bytes, b, &entries, &activeTab)) {
        error = QStringLiteral("damaged workbook part");
        return false;
    }
    // Entries are taken in the order of the workbook part, and each sheet is appended, so the
    // order of b.sheets is the order of the entries.
    for (const SheetEntry &e : entries) {
        const auto rel = sheetRels.constFind(e.relId);
        // Each sheet is in the book before the next entry is checked, so sheetNamed also finds a
        // name repeated within this workbook.
        if (rel == sheetRels.constEnd() || rel->external || !zip.contains(rel->part) || e.name.isEmpty()
            || b.sheetNamed(e.name)) {
            error = QStringLiteral("missing or repeated sheet %1").arg(e.name);
            return false;
        }
        const QString part = zip.actualName(rel->part);
        std::unique_ptr<SheetData> data;
        // Macro sheets go through the worksheet reader and are kept as cell data; only their type
        // differs from that of a worksheet.
        const bool macro = Rel::isType(*rel, "xlMacrosheet") || Rel::isType(*rel, "macrosheet");
        if (Rel::isType(*rel, "worksheet") || macro) {
            auto ws = std::make_unique<WorksheetData>();
            if (macro)
                ws->type = AbstractSheet::ST_MacroSheet;
            ws->workbook = &b;
            QString why;
            if (!readWorksheet(zip, part, *ws, b, &why) || !zip.errorString().isEmpty()) {
                error = QStringLiteral("damaged sheet %1: %2").arg(e.name, why.isEmpty() ? zip.errorString() : why);
                return false;
            }
            data = std::move(ws);
        } else {
            // Chart and dialog sheets are not interpreted: their XML stays in rawPart, and save()
            // writes it back from there.
            data = std::make_unique<SheetData>();
            data->type = Rel::isType(*rel, "chartsheet") ? AbstractSheet::ST_ChartSheet : AbstractSheet::ST_DialogSheet;
            if (!zip.read(part, &data->rawPart)) {
                error = QStringLiteral("damaged sheet %1").arg(e.name);
                return false;
            }
        }
        data->name = e.name;
        data->sheetId = e.sheetId;
        data->relId = e.relId;
        data->partName = part;
        data->contentType = b.types.typeOf(part);
        data->extraAttributes = e.extra;
        // Any state other than the two named ones, including none at all, makes the sheet visible.
        data->state = e.state == QLatin1String("hidden")       ? AbstractSheet::SS_Hidden
                    : e.state == QLatin1String("veryHidden") ? AbstractSheet::SS_VeryHidden
                                                             : AbstractSheet::SS_Visible;
        data->workbook = &b;
        const QString relsPart = Rel::relsPartOf(part);
        if (zip.contains(relsPart)) {
            QByteArray relsBytes;
            if (!zip.read(zip.actualName(relsPart), &relsBytes) || !Rel::parse(relsBytes, part, &data->rels)) {
                error = QStringLiteral("damaged relationships of sheet %1").arg(e.name);
                return false;
            }
            modelled.insert(relsPart.toLower());
        }
        // The relationships must be parsed by now, since the drawing part is found by matching its
        // id against them. The cast only looks: data owns the object until release() hands it to
        // the new sheet.
        if (auto *ws = dynamic_cast<WorksheetData *>(data.get())) {
            for (const Relationship &rel : ws->rels)
                if (rel.id == ws->drawingRelId)
                    ws->drawingPart = rel.part;
            modelled.insert(part.toLower());
            b.insertSheet(int(b.sheets.size()),
                          SheetAccess::makeWorksheet(b.facade.get(), static_cast<WorksheetData *>(data.release())));
        } else {
            modelled.insert(part.toLower());
            b.insertSheet(int(b.sheets.size()), SheetAccess::makeOtherSheet(b.facade.get(), data.release()));
        }
    }
    if (b.sheets.empty()) {
        error = QStringLiteral("workbook without sheets");
        return false;
    }
    // The tab index comes from the file and may lie outside the list: with 3 sheets, 7 becomes 2
    // and -1 becomes 0. The check for an empty list above keeps the upper bound from falling below
    // zero.
    b.active = b.sheets[size_t(qBound(0, activeTab, int(b.sheets.size()) - 1))].get();
    // Every other part is kept as it is, with its relationships.
    for (const QString &name : zip.partNames()) {
        if (modelled.contains(name.toLower()))
            continue;
        QByteArray content;
        if (!zip.read(name, &content)) {
            error = QStringLiteral("damaged part %1: %2").arg(name, zip.errorString());
            return false;
        }
        if (name.endsWith(QLatin1String(".rels"))) {
            // "a/_rels/b.xml.rels" belongs to "a/b.xml".
            QString source = name;
            source.remove(QStringLiteral("_rels/"));
            // The 5 characters are ".rels", so xl/drawings/_rels/drawing1.xml.rels is filed under
            // xl/drawings/drawing1.xml. If the content does not parse, no links are recorded, but
            // the part itself is still kept below.
            source.chop(5);
            Relationships rels;
            if (Rel::parse(content, source, &rels))
                b.partRels.insert(source.toLower(), rels);
        }
        // A strict package's parts are read converted: their stored bytes are not what we keep.
        StoredPart stored;
        // The content is kept beside the stored form so that save() can tell whether the part has
        // changed since it was read.
        if (!zip.isStrict() && zip.readStored(name, &stored))
            b.storedParts.insert(name, WorkbookData::StoredKept{stored, content});
        b.parts.insert(name, content);
    }
    return true;
}

// Brings the book into a state that can be written: at least one sheet, a visible active one,
// distinct part names, and a fresh relationship list. It may run on a book that was saved before,
// so it replaces its earlier results instead of adding to them.
void DocumentPrivate::prepareForSave()
{
    WorkbookData &b = *book;
    if (b.sheets.empty())
        b.createWorksheet(QStringLiteral("Sheet1"), 0);
    // The active pointer must belong to the list, because the search below counts from its index.
    if (!b.active || b.indexOf(b.active) < 0)
        b.active = b.sheets.front().get();
    if (!b.active->isVisible()) {
        const int start = b.indexOf(b.active);
        const int n = int(b.sheets.size());
        AbstractSheet *visible = nullptr;
        // Looks to the right first and wraps round: with 3 sheets and the hidden one at index 2,
        // it tries 0, then 1, then 2 itself. Reaching the start again without a hit means that no
        // sheet is visible.
        for (int k = 1; k <= n && !visible; ++k) {
            AbstractSheet *s = b.sheets[size_t((start + k) % n)].get();
            if (s->isVisible())
                visible = s;
        }
        if (!visible) // a workbook must show a sheet
            b.active->setVisible(true);
        else
            b.active = visible;
    }
    // Part names must differ in more than case; a package may have come with two that do not.
    QSet<QString> taken;
    // The first sheet with a name keeps it and later ones are renamed within the same folder: a
    // second xl/worksheets/sheet1.xml gets its new name from the pattern
    // xl/worksheets/sheet%1.xml. This must come before the relationships are built, as they hold
    // the part names.
    for (const auto &sheet : b.sheets) {
        SheetData *d = SheetAccess::data(sheet.get());
        if (taken.contains(d->partName.toLower())) {
            const int slash = d->partName.lastIndexOf(QLatin1Char('/'));
            d->partName = b.unusedPartName(d->partName.left(slash + 1) + QStringLiteral("sheet%1.xml"));
        }
        taken.insert(d->partName.toLower());
    }
    if (b.stylesPart.isEmpty())
        b.stylesPart = QStringLiteral("xl/styles.xml");
    if (b.stringsPart.isEmpty())
        b.stringsPart = QStringLiteral("xl/sharedStrings.xml");
    // A theme name without bytes behind it is useless to the save, so the default theme takes over
    // both the name and the content.
    if (b.themePart.isEmpty() || !b.parts.contains(b.themePart)) {
        b.themePart = QStringLiteral("xl/theme/theme1.xml");
        b.parts.insert(b.themePart, ColorContext::defaultThemeXml());
    }
    // Relationship ids of the workbook: the kept ones, then the sheets', unique. The sheets' and the parts we
    // write ourselves are made again each time (a document saved before holds them from that save).
    Relationships rels;
    for (const Relationship &rel : b.rels)
        if (!Rel::isType(rel, "styles") && !Rel::isType(rel, "sharedStrings") && !Rel::isType(rel, "theme")
            && !Rel::isType(rel, "worksheet") && !Rel::isType(rel, "chartsheet") && !Rel::isType(rel, "dialogsheet")
            && !Rel::isType(rel, "xlMacrosheet") && !Rel::isType(rel, "macrosheet"))
            rels.append(rel);
    QSet<QString> used;
    for (const Relationship &rel : rels)
        used.insert(rel.id);
    int firstFree = 1; // every "rIdN" below it is taken: `used` only grows, so each search goes on from there
    // Keeps the preferred id if it is free, otherwise takes the next free number. With rId1 and
    // rId3 used and no preference, it tries rId1, settles on rId2 and leaves firstFree at 3; the
    // next such call passes rId3 and returns rId4.
    auto addRel = [&](const QString &preferred, const QString &type, const QString &part) {
        QString id = preferred;
        for (; id.isEmpty() || used.contains(id); ++firstFree)
            id = QStringLiteral("rId%1").arg(firstFree);
        used.insert(id);
        Relationship rel;
        rel.id = id;
        rel.type = type;
        rel.part = part;
        rel.target = Rel::relativeTarget(b.partName, part);
        rels.append(rel);
        return id;
    };
    for (const auto &sheet : b.sheets) {
        SheetData *d = SheetAccess::data(sheet.get());
        // A kept relationship or an earlier sheet may already hold this id; the cleared one makes
        // addRel choose another, and the sheet then remembers what it got.
        if (used.contains(d->relId))
            d->relId.clear();
        // A macro sheet also falls through to "dialogsheet" here, but that value is not used for
        // it: the call below chooses a different type address.
        const char *type = d->type == AbstractSheet::ST_WorkSheet     ? "worksheet"
                         : d->type == AbstractSheet::ST_ChartSheet   ? "chartsheet"
                                                                    : "dialogsheet";
        // Macro sheets are related through Microsoft's own relationship type, not the package standard's.
        d->relId = addRel(d->relId,
                          d->type == AbstractSheet::ST_MacroSheet
                              ? QStringLiteral("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet")
                              : Rel::typeUri(type),
                          d->partName);
    }
    // These come after the sheets, so that a sheet can keep the id it had before these three take
    // numbers.
    addRel(QString(), Rel::typeUri("theme"), b.themePart);
    addRel(QString(), Rel::typeUri("styles"), b.stylesPart);
    addRel(QString(), Rel::typeUri("sharedStrings"), b.stringsPart);
    b.rels = rels;
}

namespace {

// The first number cell (or formula result) that is no finite number, as "Sheet1!B2"; empty when there is none.
// The suites cannot read nan or inf: such a workbook is refused rather than written.
QString nonFiniteCell(const WorkbookData &book)
{
    // Goes through sheets, rows and cells in stored order and stops at the first hit. Sheets
    // without cell data, such as chart sheets, are passed over.
    for (const auto &abstract : book.sheets) {
        const auto *sheet = dynamic_cast<const WorksheetData *>(SheetAccess::data(abstract.get()));
        if (!sheet)
            continue;
        for (const RowRecord &row : sheet->rows) {
            for (const CellRecord &c : row.cells) {
                if (c.kind == CellKind::Number && !std::isfinite(c.number))
                    return sheet->name + QLatin1Char('!') + CellReference(row.row, c.column).toString();
            }
        }
    }
    return QString();
}

} // namespace

// Works in stages: refuse bad numbers, prepare the book, collect the generated parts, walk the
// relationships to find what to write, derive the content types, and write. The package is
// committed only when each step before it succeeded.
bool DocumentPrivate::save(const QString &target, QByteArray *buffer)
{
    // A message from an earlier attempt must not outlive it. In this function only the check for
    // non-finite numbers sets a new one, so a false result can also come with an empty message.
    book->saveError.clear();
    if (target.isEmpty() && !buffer)
        return false;
    // Checked before prepareForSave(), so a workbook refused here keeps its sheets, part names and
    // relationships as they were.
    const QString nonFinite = nonFiniteCell(*book);
    if (!nonFinite.isEmpty()) {
        book->saveError = QStringLiteral("单元格 %1 的数值不是有效数字（nan或inf），不能写入文件").arg(nonFinite);
        return false;
    }
    prepareForSave();
    WorkbookData &b = *book;

    // What to write: every part reachable from the package relationships.
    QMap<QString, QByteArray> generated; // small generated parts
    // Worksheets are only noted by part name and turned into XML during the writing loop, so their
    // text is not held in memory together with the small parts.
    QHash<QString, WorksheetData *> worksheets;
    QHash<QString, Relationships> rels; // of every written part with relationships
    QHash<QString, QString> types;

    // A copy: relationships added here serve this save only, and b.rootRels stays as loaded.
    Relationships root = b.rootRels;
    bool hasApp = false, hasCore = false, hasOffice = false;
    for (Relationship &rel : root) {
        if (Rel::isType(rel, "officeDocument")) {
            hasOffice = true;
            // Later lookups by part name are sensitive to case, so the relationship takes the same
            // spelling as the key of the generated workbook part.
            rel.part = b.partName;
        }
        hasApp = hasApp || Rel::isType(rel, "extended-properties");
        hasCore = hasCore || Rel::isType(rel, "core-properties");
    }
    auto addRootRel = [&](const QString &type, const QString &part) {
        Relationship rel;
        rel.id = Rel::unusedId(root);
        rel.type = type;
        rel.part = part;
        // The package root is the base of these relationships, so the target is the part name
        // unchanged.
        rel.target = part;
        root.append(rel);
    };
    if (!hasOffice)
        addRootRel(Rel::typeUri("officeDocument"), b.partName);
    if (!hasApp)
        addRootRel(Rel::typeUri("extended-properties"), QStringLiteral("docProps/app.xml"));
    if (!hasCore && !b.parts.contains(QStringLiteral("docProps/core.xml"))) {
        addRootRel(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
                   QStringLiteral("docProps/core.xml"));
        // One arg() call fills both %1 marks, so creation and modification carry the same time.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        generated.insert(QStringLiteral("docProps/core.xml"),
                         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                                        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">%1</dcterms:created>"
                                        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">%1</dcterms:modified>"
                                        "</cp:coreProperties>").arg(now).toUtf8());
        types.insert(QStringLiteral("docProps/core.xml"),
                     QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml"));
    }
    // Uses the path the package already has for this part. The generated content is looked up
    // before b.parts when writing, so it also wins over a kept part of the same name.
    const QString appPart = [&] {
        for (const Relationship &rel : root)
            if (Rel::isType(rel, "extended-properties"))
                return rel.part;
        return QStringLiteral("docProps/app.xml");
    }();
    generated.insert(appPart, xmlPart([&](XmlOut &out) {
        out.start(QStringLiteral("Properties"));
        out.attribute(QStringLiteral("xmlns"),
                      QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"));
        out.attribute(QStringLiteral("xmlns:vt"),
                      QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"));
        out.element(QStringLiteral("Application"), QStringLiteral("Tabulon"));
        out.start(QStringLiteral("TitlesOfParts"));
        out.start(QStringLiteral("vt:vector"));
        // The size must match the number of names that follow; both come from b.sheets.
        out.attribute(QStringLiteral("size"), QString::number(b.sheets.size()));
        out.attribute(QStringLiteral("baseType"), QStringLiteral("lpstr"));
        for (const auto &sheet : b.sheets)
            out.element(QStringLiteral("vt:lpstr"), sheet->sheetName());
        out.end();
        out.end();
        out.end();
    }));
    types.insert(appPart, contentType("extended-properties+xml"));
    // The null name stands for the package itself and is where the walk below starts.
    rels.insert(QString(), root);

    generated.insert(b.partName, xmlPart([&](XmlOut &out) { writeWorkbookPart(out, b); }));
    // The loaded type is kept, so a macro-enabled workbook stays one; saveAsWithoutMacros()
    // changes the field before it calls this function.
    types.insert(b.partName, b.contentType.isEmpty() ? contentType("spreadsheetml.sheet.main+xml") : b.contentType);
    rels.insert(b.partName, b.rels);
    generated.insert(b.stylesPart, xmlPart([&](XmlOut &out) { b.styles.write(out); }));
    types.insert(b.stylesPart, contentType("spreadsheetml.styles+xml"));
    // Only the type is given here: the theme's bytes are in b.parts since prepareForSave(), and it
    // is written as a kept part.
    types.insert(b.themePart, contentType("theme+xml"));
    for (const auto &sheet : b.sheets) {
        SheetData *d = SheetAccess::data(sheet.get());
        if (auto *cells = dynamic_cast<WorksheetData *>(d))
            worksheets.insert(d->partName, cells);
        else
            generated.insert(d->partName, d->rawPart);
        types.insert(d->partName, !d->contentType.isEmpty() ? d->contentType
                                                            : contentType("spreadsheetml.worksheet+xml"));
        rels.insert(d->partName, d->rels);
    }
    // Shared strings last among the generated parts: writing sheets never adds strings, but keep it simple.
    bool stringsWritten = true; // false when a text holds what no XML can (a lone surrogate): no file then
    // The error is read inside the body because the writer exists only within xmlPart. The check
    // follows before any PackageWriter is made, so a failure here leaves the target alone.
    generated.insert(b.stringsPart, xmlPart([&](XmlOut &out) {
        b.strings.write(out);
        stringsWritten = !out.hasError();
    }));
    if (!stringsWritten)
        return false;
    types.insert(b.stringsPart, contentType("spreadsheetml.sharedStrings+xml"));

    // Walk the relationships from the package root; a part nothing reaches is left out.
    QStringList order;
    QSet<QString> reached;
    QVector<QString> queue{QString()};
    while (!queue.isEmpty()) {
        const QString part = queue.takeFirst();
        // Relationships from the model take precedence; for kept parts the parsed ones are used,
        // which are filed under lower-case names.
        Relationships partRels = rels.contains(part) ? rels.value(part) : b.partRels.value(part.toLower());
        for (const Relationship &rel : partRels) {
            // Names are marked when they are queued, not when they are taken out. A part linked
            // from two places therefore enters the order once, and a link back to an earlier part
            // ends there.
            if (rel.external || rel.part.isEmpty() || reached.contains(rel.part.toLower()))
                continue;
            // A target with no content anywhere is passed over without being marked as reached,
            // which later drops the relationship from the lists that are written fresh.
            const bool exists = generated.contains(rel.part) || worksheets.contains(rel.part)
                || b.parts.contains(rel.part);
            if (!exists)
                continue;
            reached.insert(rel.part.toLower());
            order.append(rel.part);
            queue.append(rel.part);
        }
    }

    // Content types: the kept defaults, and an override for every written part that needs one.
    ContentTypes outTypes;
    outTypes.defaults = b.types.defaults;
    outTypes.defaults.insert(QStringLiteral("rels"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    outTypes.defaults.insert(QStringLiteral("xml"), QStringLiteral("application/xml"));
    for (const QString &part : order) {
        // The type noted during this save comes first, then the override from the loaded package,
        // then the default for the extension.
        QString type = types.value(part);
        if (type.isEmpty())
            type = b.types.overrides.value(part);
        const int dot = part.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : part.mid(dot + 1).toLower();
        // With a default for png, a picture needs nothing more; a part whose extension has neither
        // default nor override gets this general type. The workbook, an xml part with a type of
        // its own, differs from the xml default and so gets an override.
        if (type.isEmpty() && !outTypes.defaults.contains(extension))
            type = QStringLiteral("application/octet-stream");
        if (!type.isEmpty() && outTypes.defaults.value(extension) != type)
            outTypes.overrides.insert(part, type);
    }

    std::unique_ptr<PackageWriter> writer = buffer ? std::make_unique<PackageWriter>(buffer)
                                                   : std::make_unique<PackageWriter>(target);
    PackageWriter &zip = *writer;
    // Reuses the stored form from the source package only while the content still equals what was
    // read with it. A part changed since then, or one without a stored form, is written from its
    // current bytes.
    const auto writeKept = [&](const QString &part) {
        const QByteArray content = b.parts.value(part);
        const auto stored = b.storedParts.constFind(part);
        return stored != b.storedParts.constEnd() && stored->content == content
            ? zip.writeStoredPart(part, stored->stored)
            : zip.writePart(part, content);
    };
    bool ok = zip.isOpen();
    ok = ok && zip.writePart(QStringLiteral("[Content_Types].xml"), outTypes.write());
    ok = ok && zip.writePart(QStringLiteral("_rels/.rels"), Rel::write(root));
    // After a failure nothing more is written: the loop ends and the commit is skipped.
    for (const QString &part : order) {
        if (!ok)
            break;
        // Sheets with a streamed row source have their own writer. The last argument tells it, as
        // it does the ordinary writer below, whether this is the active sheet.
        if (WorksheetData *ws = worksheets.value(part); ws && ws->streamed.firstRow) {
            ok = writeStreamedWorksheet(zip, part, *ws, b, ws == SheetAccess::data(b.active));
        } else if (WorksheetData *ws = worksheets.value(part)) {
            QIODevice *device = zip.beginPart(part, 1);
            ok = device != nullptr;
            if (ok) {
                ChunkedDevice chunks(device);
                XmlOut out(&chunks);
                writeWorksheet(out, *ws, b, ws == SheetAccess::data(b.active));
                out.finish();
                // The order matters: the XML is finished first, then the last chunk is passed on,
                // and only then is the part closed. Closing earlier would cut off whatever the
                // chunk still holds.
                ok = !out.hasError() && chunks.flushChunk() && zip.endPart();
            }
        } else if (generated.contains(part)) {
            ok = zip.writePart(part, generated.value(part));
        } else {
            ok = writeKept(part);
        }
        // Relationships: ours are written fresh, those of kept parts as they were.
        const QString relsPart = Rel::relsPartOf(part);
        if (!ok)
            break;
        if (rels.contains(part)) {
            Relationships list;
            // Internal links to parts that are not written would dangle, so they are left out;
            // external ones have no part and stay. If the list ends up empty, no relationships
            // part is written.
            for (const Relationship &rel : rels.value(part))
                if (rel.external || reached.contains(rel.part.toLower()))
                    list.append(rel);
            if (!list.isEmpty())
                ok = zip.writePart(relsPart, Rel::write(list));
        } else if (b.parts.contains(relsPart)) {
            ok = writeKept(relsPart);
        }
    }
    return ok && zip.commit();
}

Document::Document(QObject *parent) : QObject(parent), d(std::make_unique<DocumentPrivate>()) {}

// A path without a file is no error: the document starts empty, and save() will write to that
// path. Success or failure of a real load shows in isLoadPackage() and loadError().
Document::Document(const QString &path, QObject *parent) : Document(parent)
{
    d->path = path;
    if (!QFileInfo::exists(path))
        return;
    d->loaded = d->load(path);
    if (!d->loaded) {
        // The new book and the error text are independent, but the empty text is replaced so that
        // a failed load can be told from a missing file.
        const QString why = d->error;
        d->book = std::make_unique<WorkbookData>(); // nothing half-read stays behind
        d->error = why.isEmpty() ? QStringLiteral("unreadable package") : why;
    }
}

// The content comes from the bytes alone; the path is not read and only becomes the target of a
// later save().
Document::Document(const QString &path, const QByteArray &package, QObject *parent) : Document(parent)
{
    loadFromData(package);
    d->path = path;
}

// Copies the source's workbook instead of reading a file, and takes over its load result; only the
// path is its own.
Document::Document(const QString &path, const Document &source, QObject *parent)
    : QObject(parent), d(std::make_unique<DocumentPrivate>(std::make_unique<WorkbookData>(*source.d->book)))
{
    d->path = path;
    d->loaded = source.d->loaded;
    d->error = source.d->error;
}

// Defined here because destroying the unique_ptr needs the complete DocumentPrivate, which the
// class above provides.
Document::~Document() = default;

QString Document::path() const { return d->path; }
bool Document::isLoadPackage() const { return d->loaded; }
QString Document::loadError() const { return d->error; }
QString saveError(const Document &document) { return SheetAccess::data(*document.workbook())->saveError; }

bool Document::save()
{
    return d->save(d->path);
}

// The old book is gone before the new bytes are parsed, so pointers to its sheets and cells become
// invalid even when the load fails. The document is then empty; its path does not change.
bool Document::loadFromData(const QByteArray &package)
{
    d->book = std::make_unique<WorkbookData>();
    d->error.clear();
    d->loaded = d->loadData(package);
    if (!d->loaded) {
        const QString why = d->error;
        d->book = std::make_unique<WorkbookData>();
        d->error = why.isEmpty() ? QStringLiteral("unreadable package") : why;
    }
    return d->loaded;
}

bool Document::saveToData(QByteArray *package)
{
    package->clear();
    // With a buffer given, the empty path is accepted and the document's own path plays no part.
    // The pointer must not be null, as it has already been used by this line.
    return d->save(QString(), package);
}

// The new path is adopted only after a successful save; on failure, save() keeps going to the old
// one.
bool Document::saveAs(const QString &path)
{
    if (!d->save(path))
        return false;
    d->path = path;
    return true;
}

// Removes the macro traces from the book itself, then saves. The macro part's bytes stay in
// b.parts, but with no relationship leading to them the walk in save() leaves them out. On success
// the book stays without macros; on failure the three changed fields are put back.
bool Document::saveAsWithoutMacros(const QString &path)
{
    WorkbookData &b = *d->book;
    const QString contentTypeBefore = b.contentType;
    const Relationships relsBefore = b.rels;
    const QMap<QString, QString> defaultsBefore = b.types.defaults;
    static const QString vbaType = QStringLiteral("application/vnd.ms-office.vbaProject");
    if (b.contentType.contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive))
        b.contentType = contentType("spreadsheetml.sheet.main+xml");
    b.rels.erase(std::remove_if(b.rels.begin(), b.rels.end(),
                                [](const Relationship &rel) { return Rel::isType(rel, "vbaProject"); }),
                 b.rels.end());
    // erase() returns the next entry, so the iterator is advanced only when nothing was removed. A
    // remaining part with such an extension and no type of its own is then written as
    // application/octet-stream.
    for (auto it = b.types.defaults.begin(); it != b.types.defaults.end();)
        it = it.value().compare(vbaType, Qt::CaseInsensitive) == 0 ? b.types.defaults.erase(it) : std::next(it);
    if (!d->save(path)) {
        b.contentType = contentTypeBefore;
        b.rels = relsBefore;
        b.types.defaults = defaultsBefore;
        return false;
    }
    d->path = path;
    return true;
}

QStringList Document::sheetNames() const { return d->book->facade->sheetNames(); }
Workbook *Document::workbook() const { return d->book->facade.get(); }
AbstractSheet *Document::sheet(const QString &name) const { return d->book->sheetNamed(name); }
AbstractSheet *Document::currentSheet() const { return d->book->active; }
Worksheet *Document::currentWorksheet() const { return d->worksheet(); }

bool Document::addSheet(const QString &name, AbstractSheet::SheetType type)
{
    return insertSheet(int(d->book->sheets.size()), name, type);
}

// Creates worksheets only and makes the new one active. It returns false for another type, an
// invalid name or one already taken.
bool Document::insertSheet(int index, const QString &name, AbstractSheet::SheetType type)
{
    if (type != AbstractSheet::ST_WorkSheet)
        return false;
    QString chosen = name;
    // Numbering starts one above the sheet count: with 2 sheets it tries Sheet3, then Sheet4 if
    // that is taken, until a name is free.
    if (chosen.isEmpty())
        for (int i = int(d->book->sheets.size()) + 1; chosen.isEmpty() || d->book->nameTaken(chosen); ++i)
            chosen = QStringLiteral("Sheet%1").arg(i);
    if (!WorkbookData::isValidName(chosen) || d->book->nameTaken(chosen))
        return false;
    d->book->active = d->book->createWorksheet(chosen, index);
    d->book->noteSheetsChanged();
    return true;
}

bool Document::selectSheet(const QString &name)
{
    AbstractSheet *s = d->book->sheetNamed(name);
    if (!s)
        return false;
    d->book->active = s;
    return true;
}

bool Document::selectSheet(int index)
{
    return d->book->facade->setActiveSheet(index);
}

// Renaming to the identical name returns false, as do an unknown sheet and a name that is invalid
// or taken.
bool Document::renameSheet(const QString &oldName, const QString &newName)
{
    AbstractSheet *s = d->book->sheetNamed(oldName);
    if (!s || oldName == newName || !WorkbookData::isValidName(newName) || d->book->nameTaken(newName, s))
        return false;
    // The name is stored first, so the three calls that follow run with the new one already in
    // place.
    SheetAccess::data(s)->name = newName;
    d->book->forgetSheetLookups();
    d->book->sheetRenamed(oldName, newName);
    d->book->noteSheetsChanged();
    return true;
}

bool Document::deleteSheet(const QString &name)
{
    WorkbookData &b = *d->book;
    AbstractSheet *s = b.sheetNamed(name);
    // A workbook keeps at least one sheet, so the last one cannot be deleted. This also means that
    // the choice of a neighbour below always finds one.
    if (!s || b.sheets.size() <= 1)
        return false;
    const int index = b.indexOf(s);
    if (b.active == s) // the next sheet, or the one before when it was the last
        b.active = b.sheets[size_t(index + 1 < int(b.sheets.size()) ? index + 1 : index - 1)].get();
    // The returned owner is not kept, so the sheet is destroyed here and s must not be used
    // afterwards. That is why the index was taken before and a new active sheet chosen first.
    b.takeSheet(index);
    b.sheetRemoved(index, name);
    b.noteSheetsChanged();
    return true;
}

bool Document::moveSheet(const QString &name, int to)
{
    WorkbookData &b = *d->book;
    AbstractSheet *s = b.sheetNamed(name);
    if (!s || to < 0)
        return false;
    const int from = b.indexOf(s);
    // A target beyond the end means the last place: with 4 sheets, 9 becomes 3. A move that
    // changes nothing returns false.
    to = qMin(to, int(b.sheets.size()) - 1);
    if (from == to)
        return false;
    // The sheet is taken out before it is put back, so the target is its final index: moving A
    // from 0 to 2 in A B C D gives B C A D. release() passes the ownership on to insertSheet.
    b.insertSheet(to, b.takeSheet(from).release());
    b.sheetMoved(from, to);
    b.noteSheetsChanged();
    return true;
}

// Expands to a declaration and a return, so it must be the whole body of a Document member. The
// call is evaluated only when there is an active worksheet, and the fallback must not hold a comma
// outside parentheses, or it would count as another argument.
#define XLSX_ON_SHEET(call, fallback)                                                                              \
    Worksheet *ws = d->worksheet();                                                                                \
    return ws ? ws->call : fallback

bool Document::write(int row, int column, const QVariant &value, const Format &format)
{
    // False can mean that the active sheet is no worksheet as well as that the worksheet refused
    // the value.
    XLSX_ON_SHEET(write(row, column, value, format), false);
}
bool Document::write(const CellReference &ref, const QVariant &value, const Format &format)
{
    XLSX_ON_SHEET(write(ref, value, format), false);
}
// An invalid QVariant is also the answer when the active sheet has no cells to read.
QVariant Document::read(int row, int column) const { XLSX_ON_SHEET(read(row, column), QVariant()); }
QVariant Document::read(const CellReference &ref) const { XLSX_ON_SHEET(read(ref), QVariant()); }
Cell *Document::cellAt(int row, int column) const { XLSX_ON_SHEET(cellAt(row, column), nullptr); }
Cell *Document::cellAt(const CellReference &ref) const { XLSX_ON_SHEET(cellAt(ref), nullptr); }
bool Document::writeFormula(int row, int column, const CellFormula &formula, const Format &format, double result)
{
    XLSX_ON_SHEET(writeFormula(row, column, formula, format, result), false);
}
// Without an active worksheet the range is a default-constructed one, and the last row and column
// below are 0.
CellRange Document::dimension() const { XLSX_ON_SHEET(dimension(), CellRange()); }
int Document::lastValidRow() const { XLSX_ON_SHEET(lastValidRow(), 0); }
int Document::lastValidCol() const { XLSX_ON_SHEET(lastValidCol(), 0); }
bool Document::mergeCells(const CellRange &range, const Format &format)
{
    XLSX_ON_SHEET(mergeCells(range, format), false);
}
bool Document::unmergeCells(const CellRange &range) { XLSX_ON_SHEET(unmergeCells(range), false); }
QList<CellRange> Document::mergedCells() const { XLSX_ON_SHEET(mergedCells(), QList<CellRange>()); }
// 0 here means that there is no active worksheet to ask, not that a row is hidden; the column
// width below works the same way.
double Document::rowHeight(int row) const { XLSX_ON_SHEET(rowHeight(row), 0); }
bool Document::setRowHeight(int row, double height) { XLSX_ON_SHEET(setRowHeight(row, height), false); }
bool Document::setRowHeight(int firstRow, int lastRow, double height)
{
    XLSX_ON_SHEET(setRowHeight(firstRow, lastRow, height), false);
}
double Document::columnWidth(int column) const { XLSX_ON_SHEET(columnWidth(column), 0); }
bool Document::setColumnWidth(int column, double width) { XLSX_ON_SHEET(setColumnWidth(column, width), false); }
bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    XLSX_ON_SHEET(setColumnWidth(firstColumn, lastColumn, width), false);
}
bool Document::setRowHidden(int row, bool hidden) { XLSX_ON_SHEET(setRowHidden(row, hidden), false); }
bool Document::setRowHidden(int firstRow, int lastRow, bool hidden)
{
    XLSX_ON_SHEET(setRowHidden(firstRow, lastRow, hidden), false);
}
bool Document::setColumnHidden(int column, bool hidden) { XLSX_ON_SHEET(setColumnHidden(column, hidden), false); }
bool Document::setColumnHidden(int firstColumn, int lastColumn, bool hidden)
{
    XLSX_ON_SHEET(setColumnHidden(firstColumn, lastColumn, hidden), false);
}
bool Document::isRowHidden(int row) const { XLSX_ON_SHEET(isRowHidden(row), false); }
bool Document::isColumnHidden(int column) const { XLSX_ON_SHEET(isColumnHidden(column), false); }
int Document::imageCount() const { XLSX_ON_SHEET(imageCount(), 0); }
bool Document::getImage(int index, QImage &image, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn) const
{
    // Without an active worksheet the image and the four position arguments are left as the caller
    // passed them, so the result must be checked before they are used.
    XLSX_ON_SHEET(getImage(index, image, firstRow, firstColumn, lastRow, lastColumn), false);
}
bool Document::insertImage(int firstRow, int firstColumn, int lastRow, int lastColumn, const QImage &image)
{
    XLSX_ON_SHEET(insertImage(firstRow, firstColumn, lastRow, lastColumn, image), false);
}

} // namespace Xlsx
