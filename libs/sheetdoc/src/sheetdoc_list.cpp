// Listing a workbook's sheets without loading their cells. Each kind of file follows the rules by which SheetDoc
// sizes an open sheet (sheetdoc_sheets.cpp).
#include "sheetdoc_list.h"

#include "csvreader.h"
#include "sheetdoc_keep_p.h"
#include "sheetdoc_p.h"
#include "xls.h"
#include "xlsxdocument.h"
#include "xlsxsheetlist.h"
#include "xlsxsheetobjects.h"
#include "xlsxworkbook.h"
#include "xlsxworksheet.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace SheetDocList {

namespace {

// Sizes as a full read gives them, from a workbook read whole to be kept.
bool listRead(const Xlsx::Document &document, QVector<Sheet> *sheets)
{
    const Xlsx::Workbook *book = document.workbook();
    if (!book || book->sheetCount() == 0)
        return false;
    for (int i = 0; i < book->sheetCount(); ++i) {
        const Xlsx::AbstractSheet *read = book->sheet(i);
        Sheet sheet;
        sheet.name = read->sheetName();
        sheet.visible = read->sheetState() == Xlsx::AbstractSheet::SS_Visible;
        if (const auto *cells = dynamic_cast<const Xlsx::Worksheet *>(read)) {
            sheet.rows = cells->lastValidRow();
            sheet.columns = cells->lastValidCol();
            sheet.objects = Xlsx::drawingObjectCount(cells) > 0 || !Xlsx::sheetNotes(cells).isEmpty();
        }
        sheet.chart = read->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet;
        sheets->append(sheet);
    }
    return true;
}

bool listXlsx(const QString &path, QVector<Sheet> *sheets)
{
    const QFileInfo file(path);
    if (SheetDocKeep::keeping(file)) {
        // Read as SheetDoc reads it; a workbook that does not read is listed (or refused) the light way below.
        auto document = std::make_unique<Xlsx::Document>(path);
        if (document->isLoadPackage() && listRead(*document, sheets)) {
            SheetDocKeep::keep(file, std::move(document));
            return true;
        }
        sheets->clear();
    }
    QVector<Xlsx::ListedSheet> listed;
    if (!Xlsx::listSheets(path, &listed))
        return false;
    for (const Xlsx::ListedSheet &s : listed) {
        Sheet sheet;
        sheet.name = s.name;
        sheet.visible = s.state != QLatin1String("hidden") && s.state != QLatin1String("veryHidden");
        // Formatted blanks are no data: a sheet holding only those is empty.
        sheet.rows = s.valueLastRow;
        sheet.columns = s.valueLastColumn;
        sheet.chart = !s.isWorksheet;
        sheet.objects = s.objects;
        sheets->append(sheet);
    }
    return true;
}

// Names from BOUNDSHEET, chart sheets among them; sizes from each sheet's records without keeping its cells, trimmed
// as SheetDoc::openXlsSheet trims a sheet padded to the format's limits; states as BOUNDSHEET gives them.
bool listXls(const QString &path, QVector<Sheet> *sheets)
{
    std::vector<Xls::Workbook::ListedSheet> listed;
    if (Xls::Workbook::listSheets(QFile::encodeName(path).toStdString(), listed) != Xls::OpenError::None
        || listed.empty())
        return false;
    for (const Xls::Workbook::ListedSheet &found : listed) {
        if (found.chart) { // a chart sheet, numbered among the others as SheetDoc numbers it
            Sheet sheet;
            sheet.name = QString::fromStdString(found.name);
            sheet.visible = found.visibility == Xls::SheetVisibility::Visible;
            sheet.rows = 0;
            sheet.columns = 0;
            sheet.chart = true;
            sheets->append(sheet);
            continue;
        }
        if (found.result != Xls::ParseResult::Ok)
            return false;
        const Xls::SheetExtent &extent = found.extent;
        Sheet sheet;
        sheet.name = QString::fromStdString(found.name);
        sheet.visible = found.visibility == Xls::SheetVisibility::Visible;
        sheet.rows = extent.lastRow + 1;
        sheet.columns = extent.lastColumn + 1;
        sheet.objects = extent.objects;
        const bool tall = sheet.rows > SheetDocPrivate::XlsTallSheetRows;
        const bool fullWidth = sheet.columns == SheetDocPrivate::XlsFullWidthColumns;
        if ((tall || fullWidth) && !extent.ordered)
            return false; // a cell named twice may have lost its value: only the loaded cells tell
        // The last row from the second on, and the last column from the second on, that hold a value.
        if (tall && extent.lastValueRow >= 1)
            sheet.rows = extent.lastValueRow + 1;
        if (fullWidth && extent.lastValueColumn >= 1)
            sheet.columns = extent.lastValueColumn + 1;
        sheets->append(sheet);
    }
    return true;
}

class RowCounter : public Csv::RowProcessor
{
public:
    bool processRow(const QStringList &fields) override
    {
        ++rows;
        columns = qMax(columns, int(fields.size()));
        return true;
    }
    int rows = 0;
    int columns = 0;
};

bool listCsv(const QString &path, const QFileInfo &file, const QString &codecName, const QString &split,
             QVector<Sheet> *sheets)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
    RowCounter counter;
    if (!codec || !Csv::Reader::readToProcessor(path, counter, split, QStringLiteral("\""), codec))
        return false;
    Sheet sheet;
    sheet.name = file.completeBaseName();
    sheet.rows = counter.rows;
    sheet.columns = counter.columns;
    sheets->append(sheet);
    return true;
}

} // namespace

bool listSheets(const QString &path, const QString &csvCodec, const QString &csvSplit, QVector<Sheet> *sheets)
{
    sheets->clear();
    QFileInfo info(path);
    // Links are followed as SheetDoc follows them; anything but an existing regular file is left to SheetDoc.
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QFileInfo file(target);
    if (!file.isFile())
        return false;
    const QString kind = file.suffix().toLower();
    bool listed = false;
    if (kind == QLatin1String("xlsx") || kind == QLatin1String("xlsm"))
        listed = listXlsx(target, sheets);
    else if (kind == QLatin1String("xls"))
        listed = listXls(target, sheets);
    else if (kind == QLatin1String("csv"))
        listed = listCsv(target, file, csvCodec, csvSplit, sheets);
    if (!listed)
        sheets->clear(); // what was listed before a sheet failed is no listing
    return listed;
}

} // namespace SheetDocList
