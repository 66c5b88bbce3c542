/*
 * Holds a workbook's sheets and keeps what refers to them in step when one is added, moved,
 * renamed or removed. The public Workbook methods mostly forward to a WorkbookData, which owns the
 * sheets, the defined names and the package parts. Lookups by name, position and highest ID come
 * from caches built on first use and dropped when positions shift. Sheet references live as text,
 * so a rename or removal sends a string function through changeFormulas, which applies it to
 * names, cell formulas, kept XML and chart parts. Names local to a sheet store its position, so
 * they have to be renumbered separately.
 */
#include "xlsxworkbook.h"
#include "xlsxformulatext.h"
#include "xlsxnumberformat_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxxml_p.h"
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Xlsx {

// Gives -1 when the attribute doesn't parse as a number. Callers rely on that value lying below
// every real position: comparisons such as `local >= index` then leave workbook-wide names alone.
int DefinedName::localSheet() const
{
    bool ok = false;
    const int index = Xml::attribute(attributes, QStringLiteral("localSheetId")).toInt(&ok);
    return ok ? index : -1;
}

WorkbookData::WorkbookData() : facade(SheetAccess::makeWorkbook(this))
{
    rootAttributes = {{QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main")},
                      {QStringLiteral("xmlns:r"),
                       QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships")}};
    // The workbook schema fixes the order of these elements, so the list has to keep it. They
    // start without raw bytes, and changeFormulas skips sheet items in that same state.
    items = {{QStringLiteral("workbookPr"), QByteArray()},
             {QStringLiteral("bookViews"), QByteArray()},
             {QStringLiteral("sheets"), QByteArray()},
             {QStringLiteral("calcPr"), QByteArray()}};
}

// Makes an independent workbook: plain members are copied, but the facade is created anew for this
// object and the sheets are cloned in the body. The lookup caches are not taken over, since they
// hold pointers to the other workbook's sheets. changeLogStart takes the source's current
// `changes`, not its changeLogStart, so both values are equal at the start of the copy.
WorkbookData::WorkbookData(const WorkbookData &other)
    : date1904(other.date1904), colors(other.colors), styles(other.styles), strings(other.strings),
      partName(other.partName), contentType(other.contentType), rootAttributes(other.rootAttributes),
      items(other.items), workbookPr(other.workbookPr), calcPr(other.calcPr), names(other.names), rels(other.rels),
      rootRels(other.rootRels), types(other.types), parts(other.parts), storedParts(other.storedParts),
      partRels(other.partRels), themePart(other.themePart), stylesPart(other.stylesPart),
      stringsPart(other.stringsPart), facade(SheetAccess::makeWorkbook(this)), changes(other.changes),
      sheetsChanged(other.sheetsChanged), askCalculation(other.askCalculation), changeLogStart(other.changes)
{
    sheets.reserve(other.sheets.size());
    for (const auto &sheet : other.sheets) {
        const SheetData *source = SheetAccess::data(sheet.get());
        AbstractSheet *copy;
        // The dynamic type decides the clone: worksheets carry cell data and need their own copy
        // constructor, while other sheets are copied as plain SheetData.
        if (const auto *cells = dynamic_cast<const WorksheetData *>(source)) {
            auto *data = new WorksheetData(*cells);
            data->lastFoundRow = 0;
            data->nextSnapshot = 0;
            // The copied data still points at the source workbook until this is set.
            data->workbook = this;
            copy = SheetAccess::makeWorksheet(facade.get(), data);
        } else {
            auto *data = new SheetData(*source);
            data->workbook = this;
            copy = SheetAccess::makeOtherSheet(facade.get(), data);
        }
        // An index equal to the current size appends, so the clones keep the source's order.
        // insertSheet also takes ownership of the raw pointer.
        insertSheet(int(sheets.size()), copy);
        // The active sheet is a pointer, so it must be translated to the matching clone; copying
        // it would leave this workbook pointing into the other one.
        if (sheet.get() == other.active)
            active = copy;
    }
}

// Destroys the sheets while the facade and the other members still exist. Left to implicit
// destruction, the order would depend on how the members are declared.
WorkbookData::~WorkbookData()
{
    sheets.clear();
}

// Builds the caches in one pass over the sheets and does nothing while they are valid. They are
// keyed by case-folded name and by pointer, so a change to a name or position makes them stale
// until forgetSheetLookups is called.
void WorkbookData::knowSheetLookups() const
{
    if (sheetLookupsKnown)
        return;
    sheetByFoldedName.clear();
    sheetPosition.clear();
    foldedNamesRepeat = false;
    largestSheetId = 0;
    sheetByFoldedName.reserve(int(sheets.size()));
    sheetPosition.reserve(int(sheets.size()));
    for (size_t i = 0; i < sheets.size(); ++i) {
        const SheetData *data = SheetAccess::data(sheets[i].get());
        // operator[] creates a null slot for a new name, so a non-null slot means an earlier sheet
        // folds to the same name. The first one stays: with "Data" then "DATA", the slot keeps
        // "Data" and foldedNamesRepeat becomes true.
        AbstractSheet *&named = sheetByFoldedName[data->name.toCaseFolded()];
        foldedNamesRepeat = foldedNamesRepeat || named;
        if (!named)
            named = sheets[i].get();
        sheetPosition.insert(sheets[i].get(), int(i));
        largestSheetId = qMax(largestSheetId, data->sheetId);
    }
    sheetLookupsKnown = true;
}

// The repeat flag and the largest ID may stay as they are, because knowSheetLookups resets both
// before it rebuilds.
void WorkbookData::forgetSheetLookups() const
{
    sheetLookupsKnown = false;
    sheetByFoldedName.clear();
    sheetPosition.clear();
}

// Takes ownership of the sheet and clamps the index: 9 in a workbook of three sheets appends at 3.
// Valid caches are extended when appending, so adding many sheets in a row doesn't cause a rebuild
// for each.
void WorkbookData::insertSheet(int index, AbstractSheet *sheet)
{
    index = qBound(0, index, int(sheets.size()));
    sheets.insert(sheets.begin() + index, std::unique_ptr<AbstractSheet>(sheet));
    if (!sheetLookupsKnown)
        return;
    // The size already counts the new sheet, so index + 1 equals it only when the sheet went to
    // the end.
    if (index + 1 != int(sheets.size())) { // every later position moves
        forgetSheetLookups();
        return;
    }
    const SheetData *data = SheetAccess::data(sheet);
    AbstractSheet *&named = sheetByFoldedName[data->name.toCaseFolded()];
    foldedNamesRepeat = foldedNamesRepeat || named;
    if (!named)
        named = sheet;
    sheetPosition.insert(sheet, index);
    largestSheetId = qMax(largestSheetId, data->sheetId);
}

// Hands ownership to the caller. The index must be in range, as it isn't checked here. Defined
// names and the active pointer are not adjusted; sheetRemoved deals with the names.
std::unique_ptr<AbstractSheet> WorkbookData::takeSheet(int index)
{
    std::unique_ptr<AbstractSheet> taken = std::move(sheets[size_t(index)]);
    sheets.erase(sheets.begin() + index);
    forgetSheetLookups();
    return taken;
}

// One above the highest ID in use, not the sheet count: IDs 1, 2 and 5 give 6. An empty workbook
// gives 1.
int WorkbookData::nextSheetId() const
{
    knowSheetLookups();
    return largestSheetId + 1;
}

// Gives -1 for a sheet that isn't in this workbook, and for null.
int WorkbookData::indexOf(const AbstractSheet *sheet) const
{
    knowSheetLookups();
    return sheetPosition.value(sheet, -1);
}

SheetData *WorkbookData::data(int index) const
{
    return index >= 0 && index < int(sheets.size()) ? SheetAccess::data(sheets[size_t(index)].get()) : nullptr;
}

// Matches the exact case, although the cache is keyed by folded name. The cached sheet settles the
// answer unless folded names repeat: with "Data" and "DATA", a search for "DATA" first gets
// "Data", and only the scan finds the second sheet.
AbstractSheet *WorkbookData::sheetNamed(const QString &name) const
{
    knowSheetLookups();
    AbstractSheet *found = sheetByFoldedName.value(name.toCaseFolded());
    if (!foldedNamesRepeat || (found && found->sheetName() == name))
        return found && found->sheetName() == name ? found : nullptr;
    for (const auto &sheet : sheets)
        if (sheet->sheetName() == name)
            return sheet.get();
    return nullptr;
}

// Ignores case, unlike sheetNamed. Passing a sheet as `except` lets it be renamed to a different
// casing of its own name.
bool WorkbookData::nameTaken(const QString &name, const AbstractSheet *except) const
{
    knowSheetLookups();
    // Without repeats at most one sheet can match, so one lookup is enough. With repeats the cache
    // holds only the first match, which may be `except` itself while another sheet also has the
    // name, so every sheet is compared.
    if (!foldedNamesRepeat) {
        const AbstractSheet *found = sheetByFoldedName.value(name.toCaseFolded());
        return found && found != except;
    }
    for (const auto &sheet : sheets)
        if (sheet.get() != except && sheet->sheetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool WorkbookData::isValidName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\?*\\[\\]:]"));
    return !name.isEmpty() && name.size() <= 31 && !name.contains(forbidden) && !name.startsWith(QLatin1Char('\''))
        && !name.endsWith(QLatin1Char('\''));
}

// Compares names in lower case, so names differing only in case count as the same. The result is
// reserved at once, which means two calls in a row differ even if nothing was stored in between:
// with sheet1 and sheet2 taken, they give sheet3 and then sheet4.
QString WorkbookData::unusedPartName(const QString &pattern) const
{
    if (!givenPartNamesKnown) {
        for (const auto &sheet : sheets)
            givenPartNames.insert(SheetAccess::data(sheet.get())->partName.toLower());
        givenPartNamesKnown = true;
    }
    // Names only become taken until a sheet goes, so the search goes on where the last one for the pattern ended.
    int &number = firstFreeNumber[pattern];
    // A pattern seen for the first time starts from 0 in the map and is raised to 1. `number` is a
    // reference, so the position reached is remembered for the next call.
    for (number = qMax(number, 1);; ++number) {
        const QString name = pattern.arg(number);
        const QString lower = name.toLower();
        if (!parts.holdsLowerName(lower) && !givenPartNames.contains(lower)) {
            givenPartNames.insert(lower);
            return name;
        }
    }
}

// Expects a name that has already been checked. The data is filled in before insertSheet, which
// reads the name and ID from it when the caches are valid.
AbstractSheet *WorkbookData::createWorksheet(const QString &name, int index)
{
    auto *data = new WorksheetData;
    data->name = name;
    data->workbook = this;
    data->sheetId = nextSheetId();
    data->partName = unusedPartName(QStringLiteral("xl/worksheets/sheet%1.xml"));
    prepareNewWorksheet(*data);
    AbstractSheet *sheet = SheetAccess::makeWorksheet(facade.get(), data);
    // Clamped here as well as in insertSheet, because the loop below needs the position the sheet
    // really gets.
    index = qBound(0, index, int(sheets.size()));
    insertSheet(index, sheet);
    // Names local to sheets after the new one move along.
    for (DefinedName &dn : names) {
        // After inserting at 1, a name local to sheet 1 becomes local to 2, while one local to
        // sheet 0 stays. Workbook-wide names give -1 and are never shifted.
        const int local = dn.localSheet();
        if (local >= index)
            Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(local + 1));
    }
    return sheet;
}

// `index` is the position the sheet had before removal. Formulas that change are also reported for
// recomputing, since their stored results came from a sheet that is gone.
void WorkbookData::sheetRemoved(int index, const QString &name)
{
    forgetGivenPartNames();
    // What pointed into the sheet points at nothing, as the suites write it: "=#REF!B1*2".
    changeFormulas([&name](const QString &text) { return replaceSheetPrefix(text, name, QStringLiteral("#REF!")); },
                   true);
    // Runs backwards so that removing an entry doesn't skip the next. With sheet 1 removed, its
    // local names go, those of sheet 2 become local to 1, and those of sheet 0 stay.
    for (int i = names.size() - 1; i >= 0; --i) {
        DefinedName &dn = names[i];
        const int local = dn.localSheet();
        if (local == index)
            names.remove(i);
        else if (local > index)
            Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(local - 1));
    }
}

// `to` is the position after the move. Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; moving
// 3 to 1 turns 3 into 1, 1 into 2 and 2 into 3. Positions outside that span keep their number.
void WorkbookData::sheetMoved(int from, int to)
{
    for (DefinedName &dn : names) {
        const int local = dn.localSheet();
        if (local < 0)
            continue;
        int moved = local;
        if (local == from)
            moved = to;
        else if (from < to && local > from && local <= to)
            moved = local - 1;
        else if (from > to && local >= to && local < from)
            moved = local + 1;
        Xml::setAttribute(dn.attributes, QStringLiteral("localSheetId"), QString::number(moved));
    }
}

// Leaves a name bare only if it reads as a plain identifier and not as a cell address. "Data1"
// stays bare, but "Q1" becomes 'Q1', since it would otherwise mean column Q, row 1. Apostrophes
// inside a quoted name are doubled.
QString quotedSheetName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_\\x{0080}-\\x{FFFF}][\\w.\\x{0080}-\\x{FFFF}]*$"));
    static const QRegularExpression looksLikeCell(QStringLiteral("^[A-Za-z]{1,3}[0-9]+$"));
    if (plain.match(name).hasMatch() && !looksLikeCell.match(name).hasMatch())
        return name;
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString renameSheetInFormula(const QString &text, const QString &oldName, const QString &newName)
{
    return replaceSheetPrefix(text, oldName, quotedSheetName(newName) + QLatin1Char('!'));
}

// An empty new name drops the prefix altogether: "Data!A1" becomes "A1".
QString formulaWithSheetRenamed(const QString &formula, const QString &oldName, const QString &newName)
{
    if (newName.isEmpty())
        return replaceSheetPrefix(formula, oldName, QString());
    return renameSheetInFormula(formula, oldName, newName);
}

// Replaces both spellings of a sheet prefix, the quoted one first and then the bare one. The old
// name is given unquoted, and the replacement must bring its own "!" if one is wanted. For old
// name "Data" and replacement "Sales!", "Data!A1+MyData!B1" becomes "Sales!A1+MyData!B1".
QString replaceSheetPrefix(const QString &text, const QString &oldName, const QString &replacement)
{
    const QString quotedOld = QLatin1Char('\'') + QString(oldName).replace(QLatin1Char('\''), QLatin1String("''"))
        + QStringLiteral("'!");
    const QString bareOld = oldName + QLatin1Char('!');
    QString renamed = text;
    renamed.replace(quotedOld, replacement);
    QString out;
    int from = 0;
    for (int at = renamed.indexOf(bareOld); at >= 0; at = renamed.indexOf(bareOld, at + bareOld.size())) {
        // A bare match counts only where a name can begin, so the end of "MyData!" is left alone.
        // A "]" in front marks a sheet of another workbook, as in "[1]Data!A1", which must not
        // follow this one's changes.
        const bool boundary = at == 0 || !(renamed.at(at - 1).isLetterOrNumber()
                                           || renamed.at(at - 1) == QLatin1Char('_')
                                           || renamed.at(at - 1) == QLatin1Char('.')
                                           || renamed.at(at - 1) == QLatin1Char('\'')
                                           || renamed.at(at - 1) == QLatin1Char(']'));
        if (!boundary)
            continue;
        out += renamed.mid(from, at - from) + replacement;
        from = at + bareOld.size();
    }
    // A replacement moves `from` past at least the "!", so 0 means no bare match was replaced.
    return from > 0 ? out + renamed.mid(from) : renamed;
}

// Both names are passed unquoted; the new one is quoted where needed as it is written. The sheet's
// own name field is not touched here.
void WorkbookData::sheetRenamed(const QString &oldName, const QString &newName)
{
    // Everything that points into the sheet follows it.
    changeFormulas([&](const QString &text) { return renameSheetInFormula(text, oldName, newName); });
}

namespace {

// "&amp;" must come last. Decoded first, "&amp;lt;" would turn into "&lt;" and then wrongly into
// "<".
QString decodedXml(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&apos;"), QLatin1String("'"));
    return text.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// "&" must come first, or the ampersands of the entities added after it would be escaped again.
// Quotes need escaping only in attributes, which here are delimited by double quotes.
QString encodedXml(QString text, bool attribute)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return attribute ? text.replace(QLatin1Char('"'), QLatin1String("&quot;")) : text;
}

// The kept elements of a sheet part that hold formulas: validations, conditional formats (with the copies
// suites write in the extension list) and the locations of hyperlinks inside the workbook.
QByteArray changeItemFormulas(const QString &name, const QByteArray &raw,
                              const std::function<QString(const QString &)> &change)
{
    // The back reference makes the closing tag repeat the opening one, prefix included. In
    // <xm:f>Data!A1</xm:f> group 1 is "xm:f" and group 2 is "Data!A1".
    static const QRegularExpression formula(
        QStringLiteral("<((?:\\w+:)?(?:formula|formula1|formula2|f))(?:\\s[^>]*)?>([^<]*)</\\1>"));
    static const QRegularExpression location(QStringLiteral("\\slocation=\"([^\"]*)\""));
    const bool formulas = name == QLatin1String("conditionalFormatting") || name == QLatin1String("dataValidations")
        || name == QLatin1String("extLst");
    const bool hyperlinks = name == QLatin1String("hyperlinks");
    if (!formulas && !hyperlinks)
        return raw;
    const QString xml = QString::fromUtf8(raw);
    const QString changed = replaceCaptures(xml, formulas ? formula : location, formulas ? 2 : 1,
                                            [&](const QRegularExpressionMatch &m) {
                                                const QString before = m.captured(formulas ? 2 : 1);
                                                // The function sees plain text, not entities. A null
                                                // result tells replaceCaptures to keep the captured
                                                // text, so an unaffected formula keeps its original
                                                // escaping.
                                                const QString after = change(decodedXml(before));
                                                return after == decodedXml(before) ? QString()
                                                                                   : encodedXml(after, hyperlinks);
                                            });
    // Returns the original bytes when nothing changed, so an untouched element isn't re-encoded.
    return changed == xml ? raw : changed.toUtf8();
}

} // namespace

// Applies `change` wherever formula text is kept. The function gets decoded text and returns it
// unchanged if it doesn't apply. With `recompute`, each cell whose formula changed is noted as a
// change on its sheet.
void WorkbookData::changeFormulas(const std::function<QString(const QString &)> &change, bool recompute)
{
    for (DefinedName &dn : names)
        dn.text = change(dn.text);
    for (const auto &sheet : sheets) {
        auto *data = dynamic_cast<WorksheetData *>(SheetAccess::data(sheet.get()));
        if (!data)
            continue;
        for (auto it = data->formulas.begin(); it != data->formulas.end(); ++it) {
            const QString text = it->formula.formulaText();
            // A reference to another sheet contains "!", so other formulas are skipped without
            // running the function.
            if (!text.contains(QLatin1Char('!')))
                continue;
            const QString renamed = change(text);
            if (renamed == text)
                continue;
            CellFormula formula(renamed, it->formula.reference(), it->formula.formulaType());
            // The constructor call doesn't include the shared index; without this line, the
            // formula would lose its link to its shared group.
            formula.setSharedIndex(it->formula.sharedIndex());
            it->formula = formula;
            // The key packs two coordinates, the second in the low 16 bits: 0x50003 gives 5 and 3.
            // Using them for both corners makes a range of one cell.
            if (recompute)
                data->noteChange(CellRange(int(it.key() >> 16), int(it.key() & 0xFFFF), int(it.key() >> 16),
                                           int(it.key() & 0xFFFF)));
        }
        for (XmlItem &item : data->items) {
            if (!item.raw.isEmpty())
                item.raw = changeItemFormulas(item.name, item.raw, change);
        }
    }
    static const QRegularExpression seriesFormula(QStringLiteral("(<(?:\\w+:)?f>)([^<]*)(</(?:\\w+:)?f>)"));
    // Charts are found by declared content type, not by part name. Writing to `parts` inside the
    // loop leaves the iterator over `types.overrides` valid.
    for (auto it = types.overrides.begin(); it != types.overrides.end(); ++it) {
        if (it.value() != chartContentType() || !parts.contains(it.key()))
            continue;
        const QString chart = QString::fromUtf8(parts.value(it.key()));
        const QString changed = replaceCaptures(chart, seriesFormula, 2, [&](const QRegularExpressionMatch &m) {
            const QString after = change(decodedXml(m.captured(2)));
            return after == decodedXml(m.captured(2)) ? QString() : encodedXml(after, false);
        });
        if (changed != chart)
            parts.insert(it.key(), changed.toUtf8());
    }
}

const QString &chartContentType()
{
    static const QString type = QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    return type;
}

// Replaces just one group of each match and copies the rest of the match as it stands. A null
// result keeps the captured text, while an empty but non-null one deletes it.
QString replaceCaptures(const QString &text, const QRegularExpression &pattern, int group,
                        const std::function<QString(const QRegularExpressionMatch &)> &replace)
{
    QString out;
    int from = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString replacement = replace(match);
        if (replacement.isNull())
            continue;
        out += text.mid(from, match.capturedStart(group) - from) + replacement;
        // Continues from the end of the group, not of the match, so the closing tag is copied
        // along with the next stretch of text.
        from = match.capturedEnd(group);
    }
    return from > 0 ? out + text.mid(from) : text;
}

QByteArray renameSheetInChart(const QByteArray &chart, const QString &oldName, const QString &newName)
{
    static const QRegularExpression seriesFormula(QStringLiteral("(<(?:\\w+:)?f>)([^<]*)(</(?:\\w+:)?f>)"));
    return replaceCaptures(QString::fromUtf8(chart), seriesFormula, 2, [&](const QRegularExpressionMatch &m) {
               return renameSheetInFormula(m.captured(2), oldName, newName);
           }).toUtf8();
}

Workbook::Workbook(WorkbookData *data) : d(data) {}
Workbook::~Workbook() = default;

int Workbook::sheetCount() const
{
    return int(d->sheets.size());
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto &sheet : d->sheets)
        names.append(sheet->sheetName());
    return names;
}

AbstractSheet *Workbook::sheet(int index) const
{
    return index >= 0 && index < int(d->sheets.size()) ? d->sheets[size_t(index)].get() : nullptr;
}

AbstractSheet *Workbook::sheet(const QString &name) const
{
    return d->sheetNamed(name);
}

int Workbook::sheetIndex(const QString &name) const
{
    const AbstractSheet *found = d->sheetNamed(name);
    return found ? d->indexOf(found) : -1;
}

// Ignores case, whereas sheetIndex doesn't: with a sheet "Data", "data" is taken but its index is
// -1.
bool Workbook::isSheetNameTaken(const QString &name) const
{
    return d->nameTaken(name);
}

AbstractSheet *Workbook::activeSheet() const
{
    return d->active;
}

int Workbook::activeSheetIndex() const
{
    return d->indexOf(d->active);
}

// An index out of range returns false and leaves the active sheet as it was.
bool Workbook::setActiveSheet(int index)
{
    AbstractSheet *s = sheet(index);
    if (!s)
        return false;
    d->active = s;
    return true;
}

bool Workbook::isDate1904() const
{
    return d->date1904;
}

// XML Schema booleans may be written as "1" or "true", so both are accepted.
bool Workbook::calculatesOnLoad() const
{
    const QString value = Xml::attribute(d->calcPr, QStringLiteral("fullCalcOnLoad"));
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Switching off removes the attribute instead of writing "0", since its absence already means
// false.
void Workbook::setCalculatesOnLoad(bool ask)
{
    d->askCalculation = ask;
    if (ask)
        Xml::setAttribute(d->calcPr, QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
    else
        d->calcPr.erase(std::remove_if(d->calcPr.begin(), d->calcPr.end(),
                                       [](const auto &a) { return a.first == QLatin1String("fullCalcOnLoad"); }),
                        d->calcPr.end());
}

bool Workbook::isMacroEnabled() const
{
    return d->contentType.contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive);
}

QVector<QPair<QString, QString>> Workbook::fileSharing() const
{
    for (const XmlItem &item : d->items) {
        if (item.name == QLatin1String("fileSharing"))
            return Xml::firstElementAttributes(item.raw);
    }
    return {};
}

QVector<QPair<QString, QString>> Workbook::workbookProtection() const
{
    for (const XmlItem &item : d->items) {
        if (item.name == QLatin1String("workbookProtection"))
            return Xml::firstElementAttributes(item.raw);
    }
    return {};
}

namespace {

// Replaces the workbook's empty element `name` with one of the attributes given; none removes it.
void setEmptyItem(WorkbookData &book, const QString &name, const QVector<QPair<QString, QString>> &attributes)
{
    // Removes each element of that name, going backwards so that the remaining indexes stay valid.
    for (int i = book.items.size() - 1; i >= 0; --i) {
        if (book.items.at(i).name == name)
            book.items.remove(i);
    }
    if (attributes.isEmpty())
        return;
    QByteArray raw;
    QXmlStreamWriter writer(&raw);
    writer.writeEmptyElement(name);
    for (const auto &attribute : attributes)
        writer.writeAttribute(attribute.first, attribute.second);
    // The stream writer holds back the "/>" of an empty element until something else is written.
    // Without this call the bytes would end in an open tag.
    writer.writeEndDocument();
    setWorkbookItem(book, name, raw);
}

} // namespace

void Workbook::setFileSharing(const QVector<QPair<QString, QString>> &attributes)
{
    setEmptyItem(*d, QStringLiteral("fileSharing"), attributes);
}

void Workbook::setWorkbookProtection(const QVector<QPair<QString, QString>> &attributes)
{
    setEmptyItem(*d, QStringLiteral("workbookProtection"), attributes);
}

void Workbook::setDate1904(bool date1904)
{
    d->date1904 = date1904;
}

// A value that can't be expressed as a serial gives 0. Since 0 can also be a real serial, callers
// that need to tell them apart must pass `ok`, which may be null.
double Workbook::serialFromDateTime(const QVariant &value, bool *ok) const
{
    bool held = false;
    const double serial = NumberFormats::valueToSerial(value, d->date1904, &held);
    if (ok)
        *ok = held;
    return held ? serial : 0;
}

QDateTime Workbook::dateTimeFromSerial(double serial) const
{
    return NumberFormats::serialToDateTime(serial, d->date1904);
}

// Keeps the calendar date when a serial moves between systems: 45292 (2024-01-01) in the 1900
// system becomes 43830 in the 1904 one.
double Workbook::serialInDateSystem(double serial, bool fromDate1904, bool toDate1904)
{
    constexpr double daysBetweenSystems = 1462; // 1900-01-01 (serial 1, counting 1900-02-29) to 1904-01-01 (0)
    // A serial below 1 is a time without a date, such as 0.5 for noon, and means the same in both
    // systems.
    if (fromDate1904 == toDate1904 || serial < 1)
        return serial;
    const double moved = toDate1904 ? serial - daysBetweenSystems : serial + daysBetweenSystems;
    // A date too early for the target system keeps its serial: 1000 would become -462, so it stays
    // 1000.
    return moved < 1 ? serial : moved;
}

bool Workbook::isValidNewSheetName(const QString &name) const
{
    return WorkbookData::isValidName(name) && !d->nameTaken(name);
}

} // namespace Xlsx
