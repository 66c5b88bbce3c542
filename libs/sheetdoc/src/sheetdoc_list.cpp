// Listing a workbook's sheets without loading their cells. Each kind of file follows the rules by which SheetDoc
// sizes an open sheet (sheetdoc_sheets.cpp).
#include "sheetdoc_list.h"

#include "csvreader.h"
#include "xlsxsheetlist.h"

#include <QFileInfo>
#include <QTextCodec>

namespace SheetDocList {

namespace {

bool listXlsx(const QString &path, QVector<Sheet> *sheets)
{
    QVector<Xlsx::ListedSheet> listed;
    if (!Xlsx::listSheets(path, &listed))
        return false;
    for (const Xlsx::ListedSheet &s : listed) {
        Sheet sheet;
        sheet.name = s.name;
        sheet.visible = s.state != QLatin1String("hidden") && s.state != QLatin1String("veryHidden");
        if (s.valueLastRow != 0) {
            sheet.rows = s.valueLastRow;
            sheet.columns = s.valueLastColumn;
        } else if (s.cellLastRow > 1) { // cells without values, as far as the sheet's cells reach
            sheet.rows = s.cellLastRow;
            sheet.columns = s.cellLastColumn;
        } // a first row of empty cells alone is an empty sheet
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
    if (kind == QLatin1String("xlsx"))
        return listXlsx(target, sheets);
    if (kind == QLatin1String("csv"))
        return listCsv(target, file, csvCodec, csvSplit, sheets);
    return false;
}

} // namespace SheetDocList
