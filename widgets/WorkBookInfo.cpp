/*
 * Opens a workbook once, walks its sheets in order and sorts them into those with cells and those
 * without. The document lives only inside the constructor; what remains is the collected sizes, or
 * readError when both lists stay empty.
 */
#include "widgets/WorkBookInfo.h"

#include "workers/Worker.h"

#include <SheetDoc.h>

#include <QFileInfo>

WorkBookInfo::WorkBookInfo(const QString &filePath) : filePath(filePath)
{
    if (filePath.isEmpty())
        return;
    SheetDoc doc(filePath, nullptr, Worker::csvCode, Worker::csvSplit);
    QString firstError;
    // Connected before the sheets are read, so their errors are caught; later messages do not
    // replace the first.
    QObject::connect(&doc, &SheetDoc::signExcelError, [&firstError](const QString &message) {
        if (firstError.isEmpty())
            firstError = message;
    });
    const int count = doc.sheetCount();
    for (int i = 0; i < count; ++i) {
        if (!doc.openSheet(i))
            break;
        SheetInfo sheet;
        sheet.index = i;
        sheet.name = doc.sheetName(i);
        sheet.visible = doc.sheetVisible(i);
        sheet.rowCount = doc.lastValidRow();
        sheet.colCount = doc.lastValidCol();
        // Rows and columns count from 1, sheet.index from 0. The range starts as the whole used
        // area: 10 rows give 1 to 10.
        sheet.firstRow = 1;
        sheet.lastRow = sheet.rowCount;
        sheet.firstCol = 1;
        sheet.lastCol = sheet.colCount;
        if (sheet.rowCount != 0 && sheet.colCount != 0)
            sheets.append(sheet);
        else
            emptySheets.append(sheet);
    }
    // A workbook of which nothing could be read is no empty workbook: keep why.
    if (sheets.isEmpty() && emptySheets.isEmpty())
        readError = firstError.isEmpty() ? QStringLiteral("%1 没有可读取的工作表").arg(QFileInfo(filePath).fileName())
                                         : firstError;
}

void registerWorkBookTypes()
{
    qRegisterMetaType<SheetInfo>("SheetInfo");
    qRegisterMetaType<WorkBookInfo>("WorkBookInfo");
    qRegisterMetaType<QList<WorkBookInfo *>>("QList<WorkBookInfo*>");
}
