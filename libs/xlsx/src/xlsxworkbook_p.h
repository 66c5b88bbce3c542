#pragma once
#include "xlsxpackage_p.h"
#include "xlsxsharedstrings_p.h"
#include "xlsxsheetdata_p.h"
#include "xlsxstyles_p.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"
#include <QMap>
#include <memory>
#include <vector>

namespace Xlsx {

struct DefinedName {
    QString name;
    AttributeList attributes; // all of them, localSheetId included
    QString text;
    int localSheet() const;
};

// The whole package in memory: the modelled parts and every other part as bytes.
class WorkbookData
{
public:
    WorkbookData();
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
    QMap<QString, QByteArray> parts; // parts we keep as they are
    QHash<QString, Relationships> partRels; // relationships of kept parts
    QString themePart, stylesPart, stringsPart;

    std::unique_ptr<Workbook> facade;

    int indexOf(const AbstractSheet *sheet) const;
    SheetData *data(int index) const;
    AbstractSheet *sheetNamed(const QString &name) const; // exact
    bool nameTaken(const QString &name, const AbstractSheet *except = nullptr) const; // ignoring case
    static bool isValidName(const QString &name);
    AbstractSheet *createWorksheet(const QString &name, int index);
    QString unusedPartName(const QString &pattern) const; // pattern with %1
    void sheetRemoved(int index);
    void sheetMoved(int from, int to);
    void sheetRenamed(const QString &oldName, const QString &newName);
};

// Sheet part reading and writing.
bool readWorksheet(const QByteArray &part, WorksheetData &sheet, WorkbookData &book, QString *error);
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
} // namespace Xlsx
