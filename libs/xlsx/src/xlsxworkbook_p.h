#pragma once
#include "xlsxpackage_p.h"
#include "xlsxsharedstrings_p.h"
#include "xlsxsheetdata_p.h"
#include "xlsxstyles_p.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"
#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <vector>

namespace Xlsx {

struct DefinedName {
    QString name;
    AttributeList attributes; // all of them, localSheetId included
    QString text;
    int localSheet() const;
};

// The parts kept as bytes by name, with their names in lower case beside them for unusedPartName (package names
// must differ in more than case). Parts are only ever added.
class KeptParts : public QMap<QString, QByteArray>
{
public:
    iterator insert(const QString &name, const QByteArray &bytes)
    {
        m_lowerNames.insert(name.toLower());
        return QMap::insert(name, bytes);
    }
    bool holdsLowerName(const QString &lowerName) const { return m_lowerNames.contains(lowerName); }

private:
    QSet<QString> m_lowerNames;
};

// The whole package in memory: the modelled parts and every other part as bytes.
class WorkbookData
{
public:
    WorkbookData();
    // A deep copy: sheets, styles, strings and kept parts of its own (the bytes are shared until one side changes
    // them), the same sheet active.
    WorkbookData(const WorkbookData &other);
    WorkbookData &operator=(const WorkbookData &) = delete;
    ~WorkbookData();

    std::vector<std::unique_ptr<AbstractSheet>> sheets;
    AbstractSheet *active = nullptr;
    bool date1904 = false;
    ColorContext colors;
    StyleTable styles;
    SharedStrings strings;

    QString partName = QStringLiteral("xl/workbook.xml");
    QString contentType;
    AttributeList rootAttributes;
    QVector<XmlItem> items; // workbook.xml children; slots for workbookPr, bookViews, sheets, definedNames, calcPr
    AttributeList workbookPr;
    AttributeList calcPr;
    QVector<DefinedName> names;
    Relationships rels; // the workbook's own, sheets excluded

    Relationships rootRels;
    ContentTypes types;
    KeptParts parts; // parts we keep as they are
    // Kept parts as the package stored them, with the bytes they inflated to: one still holding those bytes is
    // written back as stored, without deflating it again.
    struct StoredKept {
        StoredPart stored;
        QByteArray content;
    };
    QHash<QString, StoredKept> storedParts;
    QHash<QString, Relationships> partRels; // relationships of kept parts
    QString themePart, stylesPart, stringsPart;

    std::unique_ptr<Workbook> facade;
    // What the formula evaluator keeps for the workbook (see evaluatorSlot); a copy starts without it.
    mutable std::shared_ptr<void> evaluatorState;

    // Changes of cells and sheets since the workbook was read (see xlsxchanges.h).
    quint64 changes = 0;
    bool sheetsChanged = false;
    // A save asks for every formula to be computed on opening (see Workbook::setCalculatesOnLoad).
    bool askCalculation = true;
    // The latest changes one by one, change number changeLogStart + 1 first (see changesSince): a sheet's data
    // and block, or no sheet for a change of sheets or of lines, which moves cells.
    struct ChangeNote {
        const void *sheet = nullptr;
        CellRange block;
    };
    std::vector<ChangeNote> changeLog;
    quint64 changeLogStart = 0;
    QString saveError; // why the last save was refused (see xlsxsaveerror.h)
    // unusedPartName's memory, so that adding sheet after sheet stays linear: the sheets' part names in lower case
    // with every name it gave since, and per pattern the number below which all names are taken. Forgotten when a
    // sheet goes, which frees its name.
    mutable QSet<QString> givenPartNames;
    mutable bool givenPartNamesKnown = false;
    mutable QHash<QString, int> firstFreeNumber;
    void forgetGivenPartNames()
    {
        givenPartNames.clear();
        givenPartNamesKnown = false;
        firstFreeNumber.clear();
    }
    void noteChange(const void *sheet, const CellRange &block);
    void noteSheetsChanged()
    {
        noteChange(nullptr, CellRange());
        sheetsChanged = true;
    }

    // Sheet lookups that stay O(1) while sheets are added one by one (a workbook of thousands of new sheets): each
    // sheet by its case-folded name and by its position, and the largest sheet id. Built on first use, kept by a
    // sheet added at the end, dropped when sheets are inserted before others, removed or renamed. Sheets are
    // therefore only added and removed through insertSheet and takeSheet.
    mutable QHash<QString, AbstractSheet *> sheetByFoldedName;
    mutable QHash<const AbstractSheet *, int> sheetPosition;
    mutable int largestSheetId = 0;
    mutable bool sheetLookupsKnown = false;
    mutable bool foldedNamesRepeat = false; // names alike but for case (a foreign file): lookups walk the list
    void knowSheetLookups() const;
    void forgetSheetLookups() const;
    void insertSheet(int index, AbstractSheet *sheet); // takes it; index clamped to the list
    std::unique_ptr<AbstractSheet> takeSheet(int index);
    int nextSheetId() const; // one above the largest sheet id

    int indexOf(const AbstractSheet *sheet) const;
    SheetData *data(int index) const;
    AbstractSheet *sheetNamed(const QString &name) const; // exact
    bool nameTaken(const QString &name, const AbstractSheet *except = nullptr) const; // ignoring case
    static bool isValidName(const QString &name);
    AbstractSheet *createWorksheet(const QString &name, int index);
    // The first name of `pattern` (with %1 for the number) that no part and no sheet has, ignoring case.
    QString unusedPartName(const QString &pattern) const;
    // `name`: the removed sheet's; references into it become #REF!.
    void sheetRemoved(int index, const QString &name);
    void sheetMoved(int from, int to);
    void sheetRenamed(const QString &oldName, const QString &newName);
    // Every formula of the workbook (cells, defined names, validations, conditional formats, hyperlink locations,
    // chart series) passed through `change`, which gives the new text.
    // `recompute`: a cell whose formula changes counts as changed (its formula now reads other cells).
    void changeFormulas(const std::function<QString(const QString &)> &change, bool recompute = false);
};

// A sheet name as formulas write it: quoted (apostrophes doubled) unless it is a plain name.
QString quotedSheetName(const QString &name);
// Formula text whose references to sheet `oldName` (quoted or not) name `newName` instead; references into other
// workbooks ("[1]Sheet1!A1") are left alone.
QString renameSheetInFormula(const QString &text, const QString &oldName, const QString &newName);
// Formula text whose sheet prefixes naming `oldName` ("Old!", "'Old'!") become `replacement` (with its "!").
QString replaceSheetPrefix(const QString &text, const QString &oldName, const QString &replacement);
// `text` with capture `group` of every match of `pattern` replaced by what `replace` gives for the match; a null
// text keeps the match as it is.
QString replaceCaptures(const QString &text, const QRegularExpression &pattern, int group,
                        const std::function<QString(const QRegularExpressionMatch &)> &replace);
// A chart part whose series formulas (<c:f>) naming sheet `oldName` name `newName` instead.
QByteArray renameSheetInChart(const QByteArray &chart, const QString &oldName, const QString &newName);
const QString &chartContentType();

// Sheet part reading and writing.
// Reads the sheet part `part` of the package into `sheet`; false with `error` (or the package's error) set.
bool readWorksheet(PackageReader &zip, const QString &part, WorksheetData &sheet, WorkbookData &book, QString *error);
void writeWorksheet(XmlOut &out, WorksheetData &sheet, const WorkbookData &book, bool selected);
void prepareNewWorksheet(WorksheetData &sheet);
CellRange worksheetDimension(const WorksheetData &sheet); // rows and columns holding cells
void resetCellBudget(); // before loading a workbook
int worksheetElementRank(const QString &name); // schema position of a worksheet child, -1 when unknown

// Reaches the private parts of the public sheet classes.
struct SheetAccess {
    static SheetData *data(const AbstractSheet *sheet) { return sheet->m_data; }
    static AbstractSheet *makeWorksheet(Workbook *workbook, WorksheetData *data) { return new Worksheet(workbook, data); }
    static AbstractSheet *makeOtherSheet(Workbook *workbook, SheetData *data) { return new AbstractSheet(workbook, data); }
    static Workbook *makeWorkbook(WorkbookData *data) { return new Workbook(data); }
    static WorkbookData *data(const Workbook &workbook) { return workbook.d; }
};

} // namespace Xlsx

namespace Xlsx {
struct SheetEntry { // a <sheet> of workbook.xml
    QString name, relId, state;
    int sheetId = 0;
    AttributeList extra;
};
bool readWorkbookPart(const QByteArray &xml, WorkbookData &book, QVector<SheetEntry> *entries, int *activeTab);
void writeWorkbookPart(XmlOut &out, WorkbookData &book);
// Sets a workbook.xml element kept as written (externalReferences...), in its schema place.
void setWorkbookItem(WorkbookData &book, const QString &name, const QByteArray &raw);
} // namespace Xlsx
