/*
 * Sorts one sheet's data rows into groups by key, once through SheetDoc and once through the
 * office suite's objects. Both overloads take the same path: size check, opening the sheet,
 * finding the split columns, grouping. Problems are signalled through the worker before the
 * Outcome is returned, so a caller only has to decide whether to go on.
 */
#include "tools/split/SplitSheetKeys.h"

#include "Base/ExcelBaseSheet.h"
#include "workers/TextFunctions.h"
#include "workers/WorkerCom.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QDebug>

namespace SplitGroups {

namespace {

Outcome skip(Worker *worker, const SheetInfo &sheet, const QString &warning)
{
    emit worker->workerWarning(warning);
    // Both end rows count: a skipped sheet with rows 3 to 12 adds 12 - 3 + 1 = 10.
    worker->progress += sheet.lastRow - sheet.firstRow + 1;
    return Outcome::Skipped;
}

Outcome fail(Worker *worker, const QString &text)
{
    emit worker->workerOnError(text);
    return Outcome::Failed;
}

} // namespace

// The total starts from the listed rows, and the normal-mode multi-sheet task raises it for
// repeated head and tail rows: 3 groups with 2 head rows and 1 tail row add 2 * 3 = 6.
KeySettings::KeySettings(const QList<WorkBookInfo *> &books, const SplitInfo &info, NameType nameType)
    : info(info)
    , nameType(nameType)
    , columns(info)
    , total(countRows(books))
{
}

bool firstOfTask(const QList<WorkBookInfo *> &books, const WorkBookInfo &book, const SheetInfo &sheet)
{
    // Addresses are compared, not contents, so book and sheet must be the listed objects
    // themselves; a copy of the first sheet gives false. The emptiness tests must stay ahead of
    // the first() calls.
    return !books.isEmpty() && &book == books.first() && !book.sheets.isEmpty() && &sheet == &book.sheets.first();
}

Outcome groupSheet(Worker *worker, SplitFields::SplitColumns &columns, const SplitInfo &info, SheetDoc &source,
                   bool first, const SheetInfo &sheet, const QString &unmatched, QList<Group> &groups)
{
    // Cleared before any check, so a skipped or failed sheet never leaves the previous sheet's
    // groups with the caller.
    groups.clear();
    const QString tooSmall = SplitFields::sheetTooSmall(sheet, info);
    if (!tooSmall.isEmpty())
        return skip(worker, sheet, tooSmall);
    if (!source.openSheet(sheet.index))
        return fail(worker, QStringLiteral("打开工作表失败：\n%1\n%2").arg(source.m_baseName, sheet.name));
    SheetDoc *doc = &source;
    const QVector<int> split = columns.forSheet(
        sheet, first,
        [doc](int firstRow, int lastRow, const QVector<int> &cols) { return doc->getHorHeadList(firstRow, lastRow, cols); },
        [doc](int firstRow, int lastRow, int firstCol, int lastCol) {
            return doc->getHorHeadList(firstRow, lastRow, firstCol, lastCol);
        });
    if (split.isEmpty()) {
        qDebug() << "未能匹配到要拆分的列标题，跳过";
        return skip(worker, sheet, unmatched);
    }
    const ColumnMerges merges(source);
    // With rows 1 to 20, 2 head rows and 1 tail row, rows 3 to 19 are grouped.
    groups = groupRows(sheet.firstRow + info.headRows, sheet.lastRow - info.tailRows, split,
                       [&merges](int row, int column) { return merges.text(row, column); });
    return Outcome::Grouped;
}

Outcome groupSheet(WorkerCom *worker, SplitFields::SplitColumns &columns, const SplitInfo &info, QAxObject *sheets,
                   const QString &base, bool first, const SheetInfo &sheet, const QString &unmatched,
                   QList<Group> &groups, QAxObject **taken)
{
    // Both outputs are reset first, so the caller can delete the taken sheet after any outcome. It
    // may be set even when the sheet is skipped, because the titles are matched after it is taken.
    groups.clear();
    *taken = nullptr;
    const QString tooSmall = SplitFields::sheetTooSmall(sheet, info);
    if (!tooSmall.isEmpty())
        return skip(worker, sheet, tooSmall);
    QAxObject *source = WorkerCom::listedSheet(sheets, sheet.name, sheet.index);
    if (!source)
        return fail(worker, QStringLiteral("打开工作表失败：\n") + base);
    *taken = source;
    const QVector<int> split = columns.forSheet(
        sheet, first,
        [=](int firstRow, int lastRow, const QVector<int> &cols) {
            return worker->getHorHeadList(source, firstRow, lastRow, cols);
        },
        [=](int firstRow, int lastRow, int firstCol, int lastCol) {
            return worker->getHorHeadList(source, firstRow, lastRow, firstCol, lastCol);
        });
    if (split.isEmpty()) {
        qDebug() << "未能匹配到要拆分的列标题，跳过";
        return skip(worker, sheet, unmatched);
    }
    groups = groupRows(sheet.firstRow + info.headRows, sheet.lastRow - info.tailRows, split, [=](int row, int column) {
        QAxObject *cell = source->querySubObject("Cells(int, int)", row, column);
        // A cell that cannot be fetched counts as empty text and does not fail the sheet.
        if (!cell)
            return QString();
        const QString text = variantToText(worker->readBeforeSpan(cell));
        // Freed at once, since the source would otherwise keep one child object per key cell until
        // it is deleted itself.
        delete cell;
        return text;
    });
    sortByKey(groups);
    return Outcome::Grouped;
}

} // namespace SplitGroups
