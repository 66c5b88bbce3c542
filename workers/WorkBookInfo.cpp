#include "workers/WorkBookInfo.h"

#include "workers/Worker.h"

#include <SheetDoc.h>
#include <sheetdoc_list.h>
#include <xlsxsheetobjects.h>
#include <xlsxworkbook.h>

#include <QFileInfo>

WorkBookInfo::WorkBookInfo(const QString &filePath) : filePath(filePath)
{
    if (filePath.isEmpty())
        return;
    // Names, states and sizes without loading the cells; the task loads the workbook once, when it runs. A file the
    // light listing cannot take is opened whole, which also says what is wrong with it.
    QVector<SheetDocList::Sheet> listed;
    if (SheetDocList::listSheets(filePath, Worker::csvCode, Worker::csvSplit, &listed)) {
        for (int i = 0; i < listed.size(); ++i)
            add(i, listed.at(i).name, listed.at(i).visible, listed.at(i).rows, listed.at(i).columns,
                listed.at(i).chart, listed.at(i).objects);
        return;
    }
    SheetDoc doc(filePath, nullptr, Worker::csvCode, Worker::csvSplit);
    QString firstError;
    QObject::connect(&doc, &SheetDoc::signExcelError, [&firstError](const QString &message) {
        if (firstError.isEmpty())
            firstError = message;
    });
    const int count = doc.sheetCount();
    for (int i = 0; i < count; ++i) {
        if (doc.isChartSheet(i)) {
            add(i, doc.sheetName(i), doc.sheetVisible(i), 0, 0, true);
            continue;
        }
        if (!doc.openSheet(i))
            break;
        const Xlsx::Worksheet *cells = doc.currentWorksheet();
        add(i, doc.sheetName(i), doc.sheetVisible(i), doc.lastValidRow(), doc.lastValidCol(), false,
            cells && (Xlsx::drawingObjectCount(cells) > 0 || !Xlsx::sheetNotes(cells).isEmpty()));
    }
    // A workbook of which nothing could be read is no empty workbook: keep why.
    if (sheets.isEmpty() && emptySheets.isEmpty() && chartSheets.isEmpty())
        readError = firstError.isEmpty() ? QStringLiteral("%1 没有可读取的工作表").arg(QFileInfo(filePath).fileName())
                                         : firstError;
}

QList<SheetInfo> WorkBookInfo::objectSheets() const
{
    QList<SheetInfo> found;
    for (const SheetInfo &sheet : emptySheets)
        if (sheet.objects)
            found.append(sheet);
    return found;
}

void WorkBookInfo::add(int index, const QString &name, bool visible, int rows, int columns, bool chart, bool objects)
{
    SheetInfo sheet;
    sheet.index = index;
    sheet.name = name;
    sheet.visible = visible;
    sheet.rowCount = rows;
    sheet.colCount = columns;
    sheet.firstRow = 1;
    sheet.lastRow = rows;
    sheet.firstCol = 1;
    sheet.lastCol = columns;
    sheet.objects = objects;
    if (chart)
        chartSheets.append(sheet);
    else if (rows != 0 && columns != 0)
        sheets.append(sheet);
    else
        emptySheets.append(sheet);
}

void registerWorkBookTypes()
{
    qRegisterMetaType<SheetInfo>("SheetInfo");
    qRegisterMetaType<WorkBookInfo>("WorkBookInfo");
    qRegisterMetaType<QList<WorkBookInfo *>>("QList<WorkBookInfo*>");
}
