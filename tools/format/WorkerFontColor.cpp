/*
 * Applies the ticked font and colour properties to chosen ranges in many workbooks, either through
 * the office suite or directly on xlsx files. Both slots build the same request, set the
 * variations and callbacks of a workbook loop, and then call run(), which leads back into
 * workOnSheet for the sheets. A callback answers Go to carry on or the verdict of loop.stop to end
 * with a message. The callbacks capture locals and parameters by reference, so they must not
 * outlive the slot call.
 */
#include "tools/format/WorkerFontColor.h"

#include "tools/format/RangeSteps.h"
#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>
#include <xlsxformat.h>
#include <xlsxworksheet.h>

#include <QAxObject>

#include <memory>

using WorkbookBatch::Verdict;

namespace {

// Shared by both workers, so that the two modes select files and sheets by the same rules.
WorkbookBatch::Request requestOf(const QStringList &imports, const QStringList &exports, const QString &directory,
                                 bool isCover, const FontColorInfo &info)
{
    return {imports, exports, directory, isCover, info.sheetFilter};
}

// The ticked properties applied to one format.
void changeFormat(const FontColorInfo &info, Xlsx::Format &format)
{
    if (info.setFont)
        format.setFontName(info.font.family());
    // One tick governs both properties: with it set, a false `bold` or `italic` removes that style
    // from cells that had it.
    if (info.setFontStyle) {
        format.setFontBold(info.bold);
        format.setFontItalic(info.italic);
    }
    if (info.setFontSize)
        format.setFontSize(double(info.fontSize));
    if (info.setFontColor)
        format.setFontColor(info.fontColor);
    if (info.setBackgroundColor)
        format.setPatternBackgroundColor(info.backgroundColor);
}

} // namespace

WorkerFontColorCom::WorkerFontColorCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerFontColorCom::slotToFontColor(QStringList filePathListImport, QStringList filePathListExport,
                                         QString directory, bool isCover, FontColorInfo info)
{
    WorkbookBatch::ComLoop loop(this, requestOf(filePathListImport, filePathListExport, directory, isCover, info));
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    // One reader per workbook, shared by the three callbacks: preCheck creates it, workOnSheet
    // measures with it and atEnd drops it. It is declared out here because it has to survive from
    // one callback to the next.
    std::unique_ptr<FileValueAreas> values;
    loop.preCheck = [&values](WorkbookBatch::ComBook &book) {
        // Assigning a new reader also destroys the one left from the previous workbook.
        values = std::make_unique<FileValueAreas>(book.working);
        return Verdict::Go;
    };
    loop.atEnd = [&values] { values.reset(); };
    loop.workOnSheet = [this, &loop, &info, &values](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
        // The suite counts sheets from 1 and the file reader from 0, hence number - 1.
        return RangeSteps::forEachRangeCom(loop, sheet, info.ranges, values.get(), number - 1,
                                           [this, &loop, &info, &book, sheet](QAxObject *range,
                                                                       const Xlsx::CellRange &bounded) {
            // Every setter's answer counts: a property the suite refused is reported, never passed over.
            const bool set = (!info.setFont || setFontName(range, info.font.family()))
                && (!info.setFontStyle || (setFontBold(range, info.bold) && setFontItalic(range, info.italic)))
                && (!info.setFontSize || setFontSize(range, double(info.fontSize)))
                && (!info.setFontColor || setFontColor(range, info.fontColor))
                && (!info.setBackgroundColor || setInteriorColor(range, info.backgroundColor));
            // An unticked property counts as set, so with nothing ticked the range passes. The
            // chain ends at the first refusal: if the font name fails, size and colours are not
            // tried on this range.
            if (set)
                return Verdict::Go;
            return loop.stop(QStringLiteral("设置字体颜色失败：\n%1\n%2\n%3")
                                 .arg(book.name, sheet->dynamicCall("Name").toString(), bounded.toString()));
        });
    };
    loop.run();
}

WorkerFontColorXlsx::WorkerFontColorXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerFontColorXlsx::slotToFontColor(QStringList filePathListImport, QStringList filePathListExport,
                                          QString directory, bool isCover, FontColorInfo info)
{
    WorkbookBatch::XlsxLoop loop(this, requestOf(filePathListImport, filePathListExport, directory, isCover, info));
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.workOnSheet = [this, &loop, &info](WorkbookBatch::XlsxBook &book, int index) {
        SheetDoc *doc = book.doc;
        const QString sheetName = doc->sheetName(index);
        if (!doc->openSheet(index))
            return loop.stop(QStringLiteral("打开工作表失败：\n%1\n%2").arg(book.name, sheetName));
        const ValueArea values = valueArea(*doc);
        const int lastRow = values.rows;
        const int lastColumn = values.columns;
        // A sheet without values is reported as passed over and the loop goes on; failing to open
        // a sheet, just above, ends the task instead.
        if (lastRow < 1 || lastColumn < 1) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }
        Xlsx::Worksheet *sheet = doc->currentWorksheet();
        if (!sheet)
            return Verdict::Go;
        // qAsConst keeps the loop from detaching, and so copying, the shared list for each sheet.
        for (const Xlsx::CellRange &range : qAsConst(info.ranges)) {
            const Xlsx::CellRange bounded = RangeSteps::boundToUsed(range, lastRow, lastColumn, true);
            for (int row = bounded.firstRow(); row <= bounded.lastRow(); ++row) {
                for (int column = bounded.firstColumn(); column <= bounded.lastColumn(); ++column) {
                    // Read for each cell, so a stop takes effect even inside a large range. It is
                    // no error, hence Go without a message.
                    if (!running)
                        return Verdict::Go;
                    // Read cell by cell because neighbours may differ: a range holding one bold
                    // and one plain cell keeps that difference when only the colour is ticked.
                    Xlsx::Format format = sheet->cellFormat(row, column);
                    changeFormat(info, format);
                    sheet->setCellFormat(row, column, format);
                }
            }
        }
        return Verdict::Go;
    };
    loop.run();
}
