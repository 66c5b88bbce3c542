/*
 * Slims workbooks through an office suite driven over COM: objects, notes, outlines and formulas
 * go first, then empty sheets, rows and columns. For a workbook, `preRead` notes where the data of
 * its sheets ends, and `cleanSheets` runs `clearFormulas` and then `cutEmptyLines` with those
 * limits. Both passes find a sheet's limits and its kept formulas by the position the sheet had at
 * opening, so that numbering must survive deletions. The `running` flag is tested between steps to
 * let a batch stop early, and failures go through `stopBatch`.
 */
#include "tools/files/WorkerLoseWeightCom.h"

#include "workers/ComFormulas.h"
#include "workers/RowTeam.h"
#include "workers/TextFunctions.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>
#include <xlsxcellrange.h>

#include <QAxObject>
#include <memory>
#include <new>

using WorkbookBatch::Verdict;

namespace {

constexpr int PasteValuesAndNumberFormats = 12;
// The full size of an xlsx sheet. As a limit it cuts nothing, since no used range reaches further.
constexpr int WholeSheetRows = 1048576;
constexpr int WholeSheetColumns = 16384;

// Only a value whose text is empty counts: an unset variant does, while the number 0 gives "0" and
// a single space gives " ", so both hold their line.
bool isEmptyValue(const QVariant &value)
{
    return value.toString().isEmpty();
}

// Adds `line` to the runs found from the bottom (or right) up: it joins the last run when it lies just before it.
void addToRuns(QList<RowTeam> &runs, int line)
{
    // Lines must arrive in descending order. 12, 11, 10, 5 give the runs 10 to 12 and 5 to 5: 11
    // joins because the last run starts at 12, while 5 is not next to 10.
    if (!runs.isEmpty() && runs.last().first == line + 1)
        runs.last().first = line;
    else
        runs.append(RowTeam{line, line});
}

// Runs built by `addToRuns` never overlap, so adding up their sizes counts each line once.
int coveredLines(const QList<RowTeam> &runs)
{
    int total = 0;
    for (const RowTeam &run : runs)
        total += run.size();
    return total;
}

} // namespace

// `address` turns a run into the text the suite expects, such as "10:12" for rows or "B:D" for
// columns, so one routine serves both directions.
void WorkerLoseWeightCom::deleteRuns(QAxObject *sheet, const QList<RowTeam> &runs,
                                     const std::function<QString(const RowTeam &)> &address)
{
    // Several runs deleted by one call ("10:10,81:100"), so the sheet shifts once per batch rather than once per
    // run. The suites take an address of at most 255 characters. The runs come from the bottom (or right) up, so
    // a batch never moves the lines of the batches after it.
    constexpr int longestAddress = 255;
    QString batch;
    const auto flush = [&] {
        if (batch.isEmpty())
            return;
        // A comma in a Range address joins areas, so the suite deletes all runs of the batch
        // together, by the numbers they had before the call.
        std::unique_ptr<QAxObject> lines(sheet->querySubObject("Range(const QString&)", batch));
        if (lines)
            lines->dynamicCall("Delete()");
        batch.clear();
    };
    for (const RowTeam &run : runs) {
        if (!running)
            break;
        const QString one = address(run);
        // The 1 stands for the comma. With 250 characters gathered and a run of 5, the sum is 256,
        // so the batch is sent first and the run starts a new one.
        if (!batch.isEmpty() && batch.size() + 1 + one.size() > longestAddress)
            flush();
        batch += (batch.isEmpty() ? QString() : QStringLiteral(",")) + one;
    }
    // The last batch is still pending here, since the loop only flushes on overflow. After a stop
    // it is dropped rather than deleted.
    if (running)
        flush();
}

// Optional hook, called with the path inside the `try` of `preRead`, so a `std::bad_alloc` it
// throws is handled like one thrown by the reading itself.
std::function<void(const QString &)> WorkerLoseWeightCom::beforePreRead;

WorkerLoseWeightCom::WorkerLoseWeightCom(QObject *parent)
    : WorkerCom(parent)
{
}

// Reads the file with SheetDoc, apart from the suite, and returns the last valid row and column of
// its sheets in workbook order. An empty list means that no limits are known, and both passes then
// rely on the suite's used range alone.
QVector<QPair<int, int>> WorkerLoseWeightCom::preRead(const QString &path)
{
    QVector<QPair<int, int>> lastUsed;
    try {
        if (beforePreRead)
            beforePreRead(path);
        SheetDoc document(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        const int count = document.m_fileType == SheetDoc::NotOpen ? 0 : document.sheetCount();
        for (int index = 0; index < count; ++index) {
            // A sheet that cannot be read still needs an entry, or the limits of the sheets after
            // it would move to the wrong position. Whole-sheet limits leave its extent as the
            // suite reports it.
            if (document.openSheet(index))
                lastUsed.append({document.lastValidRow(), document.lastValidCol()});
            else
                lastUsed.append({WholeSheetRows, WholeSheetColumns});
        }
    } catch (const std::bad_alloc &) {
        // Limits gathered before memory ran out are dropped, so the workbook is treated as having
        // none. The batch goes on, with a warning.
        lastUsed.clear();
        emit workerWarning(QStringLiteral("检测到大文件处理，请关注任务管理器内存使用情况"));
    }
    return lastUsed;
}

// Sets up the batch loop by filling in its steps, then runs it. The steps capture the local
// `lastUsed` by reference, so they may only be called while this method is running.
void WorkerLoseWeightCom::slotToLoseWeight(QStringList filePathListImport, QStringList filePathListExport,
                                           QString directory)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, false, SheetFilterInfo()});
    loop.variation.readSheetNames = false;
    loop.variation.activateFirstChosen = true;
    loop.beforeLoop = [this] {
        emit workerShowLog(QStringLiteral(
            "本功能调用模式后台作业期间会有复制粘贴操作，任务执行期间请不要复制粘贴，以免影响后台作业"));
        return true;
    };
    QVector<QPair<int, int>> lastUsed;
    // The limits are replaced for every workbook, so those of the previous one are never applied
    // to the next.
    loop.preCheck = [this, &lastUsed](WorkbookBatch::ComBook &book) {
        lastUsed = preRead(book.source);
        return Verdict::Go;
    };
    // The first sheet is the one made active before the save; the sheets themselves are walked by the work step,
    // which deletes some of them as it goes.
    loop.choose = [](WorkbookBatch::ComBook &book) {
        book.chosen = {1};
        return Verdict::Go;
    };
    loop.work = [this, &lastUsed](WorkbookBatch::ComBook &book) {
        return cleanSheets(book, lastUsed) ? Verdict::Go : Verdict::Stop;
    };
    // `clearFormulas` copies whole blocks, so the clipboard may still hold sheet data when the
    // batch ends.
    loop.atEnd = [this] { emit workerClearClipboard(); };
    // `loop` lives on the stack, so the pointer is valid only during `run()` and must be reset
    // before this method returns.
    m_loop = &loop;
    loop.run();
    m_loop = nullptr;
}

// Ends the batch through the loop while one is running. Outside a run there is no loop to stop,
// and the text goes out as an error signal instead.
void WorkerLoseWeightCom::stopBatch(const QString &text)
{
    if (m_loop)
        m_loop->stop(text);
    else
        emit workerOnError(text);
}

bool WorkerLoseWeightCom::cleanSheets(WorkbookBatch::ComBook &book, const QVector<QPair<int, int>> &lastUsed)
{
    // Every sheet's formulas become values before any line or sheet is deleted: a formula reading an empty row
    // of another sheet (or an empty sheet) keeps its value, as in normal mode, rather than turning into #REF!.
    QVector<QList<ComFormulas::Uncomputed>> kept;
    // The order matters, and `&&` keeps it: if the first pass fails or is stopped, no line or
    // sheet is deleted. `kept` carries the formulas that were left in place, so the second pass
    // does not take their cells for empty ones.
    return clearFormulas(book, lastUsed, kept) && cutEmptyLines(book, lastUsed, kept);
}

// First pass over the sheets. It deletes no sheet, so `j - 1` is the position at opening. It
// returns false on a failed COM object or copy, and also when the user stopped the batch.
bool WorkerLoseWeightCom::clearFormulas(WorkbookBatch::ComBook &book, const QVector<QPair<int, int>> &lastUsed,
                                        QVector<QList<ComFormulas::Uncomputed>> &kept)
{
    const QString &fileName = book.name;
    const int sheetCount = book.sheets->property("Count").toInt();
    // One list per sheet from the start, so sheets skipped below keep an empty list and the
    // positions stay aligned.
    kept.fill({}, sheetCount);
    for (int j = 1; j <= sheetCount && running; ++j) {
        QString sheetName;
        bool chartSheet = false;
        std::unique_ptr<QAxObject> sheet(openSheet(book, j, sheetName, chartSheet));
        if (!sheet)
            return false;
        const QString where = fileName + QLatin1Char(' ') + sheetName;
        if (chartSheet) {
            emit workerShowLog(QStringLiteral("图表工作表【%1】没有单元格，跳过").arg(sheetName));
            continue;
        }
        // `ShowAllData` fails on a sheet with no active filter, hence the test. With a filter
        // active, copying would take only the visible rows, and pasting them back would put values
        // in the wrong rows.
        if (sheet->property("FilterMode").toBool())
            sheet->dynamicCall("ShowAllData");

        std::unique_ptr<QAxObject> shapes(sheet->querySubObject("Shapes"));
        if (!shapes) {
            stopBatch(QStringLiteral("获取工作表对象失败：") + where);
            return false;
        }
        const auto outcome = [](bool done) { return done ? QStringLiteral("成功") : QStringLiteral("失败"); };
        const int shapeCount = shapes->property("Count").toInt();
        if (shapeCount > 0) {
            emit workerShowLog(QStringLiteral("【%1】对象数量：%2").arg(sheetName).arg(shapeCount));
            int kept = 0;
            // Counts down because deleting a shape renumbers those after it. Going up, deleting
            // item 1 of 3 would turn item 2 into item 1, and it would be skipped.
            for (int k = shapeCount; k >= 1; --k) {
                std::unique_ptr<QAxObject> shape(shapes->querySubObject("Item(int)", k));
                if (!shape) {
                    stopBatch(QStringLiteral("获取单个对象失败：") + where);
                    return false;
                }
                // A shape that refuses deletion is counted and does not end the batch.
                if (!shape->dynamicCall("Delete()").toBool())
                    ++kept;
            }
            emit workerShowLog(QStringLiteral("清除所有对象：") + outcome(kept == 0));
            // What stayed is named, so that the end does not pass for a complete slimming.
            if (kept > 0)
                emit workerWarning(QStringLiteral("【%1】【%2】中有%3个对象无法删除，已保留").arg(fileName, sheetName).arg(kept));
        }
        shapes.reset();

        std::unique_ptr<QAxObject> range(sheet->querySubObject("UsedRange"));
        if (!range) {
            stopBatch(QStringLiteral("获取工作表内容失败：") + where);
            return false;
        }
        const bool notesCleared = range->dynamicCall("ClearNotes").toBool();
        emit workerShowLog(QStringLiteral("清除单元格批注：") + outcome(notesCleared));
        if (!notesCleared)
            emit workerWarning(QStringLiteral("【%1】【%2】的批注无法清除，已保留").arg(fileName, sheetName));
        emit workerShowLog(QStringLiteral("清除分级显示：") + outcome(range->dynamicCall("ClearOutline").toBool()));
        int lastRow = 0, lastCol = 0;
        usedEnd(range.get(), lastRow, lastCol);
        if (lastRow <= 0 || lastCol <= 0)
            continue;
        // Formulas lie within the last used cell that SheetDoc reads.
        if (j - 1 < lastUsed.size() && lastUsed.at(j - 1).first >= 1 && lastUsed.at(j - 1).second >= 1) {
            // Keeps the copied block small: a used range down to row 5000 with data ending at row
            // 120 is handled as 120 rows.
            lastRow = std::min(lastRow, lastUsed.at(j - 1).first);
            lastCol = std::min(lastCol, lastUsed.at(j - 1).second);
        }
        const int top = range->property("Row").toInt(), left = range->property("Column").toInt();
        // The used range may start beyond the last valid cell, for instance at row 200 when the
        // data ends at row 120. No block is left to convert then.
        if (top > lastRow || left > lastCol)
            continue;
        range.reset(sheet->querySubObject("Range(const QString &)", Xlsx::CellRange(top, left, lastRow, lastCol).toString()));
        if (!range) {
            stopBatch(QStringLiteral("获取工作表有效区域失败：") + where);
            return false;
        }

        // Formulas to values: the block pasted back onto itself as values and number formats. A formula the office
        // cannot compute would be pasted as nothing: it stays the formula it is, and the log says so.
        // A block without any formula (HasFormula false) has nothing to turn into values.
        const QVariant anyFormula = range->property("HasFormula");
        // Only a definite false skips the sheet. The suite gives no plain true or false for a
        // block that mixes formulas and values, and an invalid answer therefore goes on to the
        // conversion.
        if (anyFormula.isValid() && !anyFormula.toBool())
            continue;
        // Must be gathered before the paste, which overwrites the formulas it looks for.
        const QList<ComFormulas::Uncomputed> uncomputed =
            ComFormulas::uncomputed(this, sheet.get(), Xlsx::CellRange(top, left, lastRow, lastCol));
        kept[j - 1] = uncomputed;
        if (!range->dynamicCall("Copy()").toBool()) {
            stopBatch(QStringLiteral("复制工作表失败：\n") + fileName + QLatin1Char('\n') + sheetName);
            return false;
        }
        // The top left cell is enough as a target, since the paste spreads to the size of the
        // copied block. A block starting in column 2, row 3 is pasted at "B3".
        std::unique_ptr<QAxObject> corner(
            sheet->querySubObject("Range(Variant)", columnToLetters(left) + QString::number(top)));
        if (corner)
            corner->dynamicCall("PasteSpecial(Variant)", PasteValuesAndNumberFormats);
        // Puts back the formulas the paste has just wiped, one cell at a time, so this has to come
        // after `PasteSpecial`.
        for (const ComFormulas::Uncomputed &cell : uncomputed) {
            const int row = cell.cell.row(), column = cell.cell.column();
            std::unique_ptr<QAxObject> target(getRange(sheet.get(), Xlsx::CellRange(row, column, row, column)));
            if (target)
                setComProperty(target.get(), "Formula", cell.formula);
            emit workerWarning(ComFormulas::warning(fileName, sheetName, cell, true));
        }
        emit workerShowLog(QStringLiteral("清除公式成功"));
    }
    return running;
}

// `number` counts from 1. The caller owns the returned object. On null the batch has already been
// stopped with a message, so callers just return false.
QAxObject *WorkerLoseWeightCom::openSheet(WorkbookBatch::ComBook &book, int number, QString &name, bool &chartSheet)
{
    QAxObject *sheet = book.sheets->querySubObject("Item(int)", number);
    if (!sheet) {
        stopBatch(QStringLiteral("打开工作表失败：\n") + book.name);
        return nullptr;
    }
    name = sheet->property("Name").toString();
    constexpr int chartSheetType = -4109;
    // Chart sheets have no cells, so callers have to test this flag before asking for a used
    // range.
    chartSheet = sheet->property("Type").toInt() == chartSheetType;
    return sheet;
}

// Gives the end in sheet coordinates, not the size of the range. For B3:D10 there are 8 rows and 3
// columns; the eighth row reports 10 and the third column reports 4. If a COM object cannot be
// had, the result is 0, which callers treat as no data.
void WorkerLoseWeightCom::usedEnd(QAxObject *range, int &lastRow, int &lastCol)
{
    const auto lineCount = [range](const char *lines) {
        std::unique_ptr<QAxObject> all(range->querySubObject(lines));
        return all ? all->property("Count").toInt() : 0;
    };
    const auto lastLine = [range](const char *item, const char *number, int count) {
        if (count <= 0)
            return count;
        std::unique_ptr<QAxObject> line(range->querySubObject(item, count));
        return line ? line->property(number).toInt() : 0;
    };
    lastRow = lastLine("Rows(int)", "Row", lineCount("Rows"));
    lastCol = lastLine("Columns(int)", "Column", lineCount("Columns"));
    // A used range of one cell without a value is a sheet without data: the suites give A1 for an empty sheet.
    if (lastRow == 1 && lastCol == 1 && range->property("Value2").toString().isEmpty()
        && range->property("Row").toInt() == 1 && range->property("Column").toInt() == 1)
        lastRow = lastCol = 0;
}

// Second pass: removes sheets without data, then lines beyond the limits, then empty lines inside
// the data. It rereads the used range, as the first pass may have changed it.
bool WorkerLoseWeightCom::cutEmptyLines(WorkbookBatch::ComBook &book, const QVector<QPair<int, int>> &lastUsed,
                                        const QVector<QList<ComFormulas::Uncomputed>> &kept)
{
    const QString &fileName = book.name;
    int sheetCount = book.sheets->property("Count").toInt();
    int original = 0; // the sheet's position when the workbook was opened
    // `j` is the sheet's current number and `original` its number at opening. If the second of
    // three sheets is deleted, `j` stays 2 while `original` moves on to 2, counted from 0, so the
    // third sheet still finds its own limits and formulas.
    for (int j = 1; j <= sheetCount && running; ++original) {
        QString sheetName;
        bool chartSheet = false;
        std::unique_ptr<QAxObject> sheet(openSheet(book, j, sheetName, chartSheet));
        if (!sheet)
            return false;
        const QString where = fileName + QLatin1Char(' ') + sheetName;
        if (chartSheet) {
            ++j;
            continue;
        }
        std::unique_ptr<QAxObject> range(sheet->querySubObject("UsedRange"));
        if (!range) {
            stopBatch(QStringLiteral("获取工作表内容失败：") + where);
            return false;
        }
        int lastRow = 0, lastCol = 0;
        usedEnd(range.get(), lastRow, lastCol);
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(sheetName).arg(lastRow).arg(lastCol));
        if (lastRow <= 0 || lastCol <= 0) {
            emit workerShowLog(QStringLiteral("工作表【%1】没有数据").arg(sheetName));
            const int before = book.sheets->property("Count").toInt();
            // A workbook must keep at least one sheet, so the only one left is not deleted even
            // when empty.
            if (before > 1) {
                range.reset();
                sheet->dynamicCall("Delete()");
                // Counted again, since the new count is what shows whether the suite really
                // deleted the sheet.
                sheetCount = book.sheets->property("Count").toInt();
            }
            // The sheet that follows takes its place; one the suite would not delete (the last shown) stays.
            if (before <= 1 || sheetCount >= before)
                ++j;
            continue;
        }

        // Rows and columns beyond the last used cell that SheetDoc reads.
        if (original < lastUsed.size() && lastUsed.at(original).first >= 1 && lastUsed.at(original).second >= 1) {
            const int validRows = lastUsed.at(original).first, validCols = lastUsed.at(original).second;
            bool cut = false;
            if (lastRow > validRows) {
                // With a used range down to row 5000 and valid data to row 120, rows 121:5000 go
                // and 4880 is logged.
                const int extra = lastRow - validRows;
                emit workerShowLog(QStringLiteral("检测到底部空行：%1").arg(extra));
                std::unique_ptr<QAxObject> rows(sheet->querySubObject(
                    "Rows(const QString&)", QStringLiteral("%1:%2").arg(validRows + 1).arg(lastRow)));
                if (rows)
                    rows->dynamicCall("Delete()");
                emit workerShowLog(QStringLiteral("成功删除空行：%1").arg(extra));
                cut = true;
            }
            if (lastCol > validCols) {
                const int extra = lastCol - validCols;
                emit workerShowLog(QStringLiteral("检测到右侧空列：%1").arg(extra));
                std::unique_ptr<QAxObject> columns(sheet->querySubObject(
                    "Columns(const QString&)",
                    QStringLiteral("%1:%2").arg(columnToLetters(validCols + 1), columnToLetters(lastCol))));
                if (columns)
                    columns->dynamicCall("Delete()");
                emit workerShowLog(QStringLiteral("成功删除空列：%1").arg(extra));
                cut = true;
            }
            if (cut) {
                // The old range object still describes the sheet before the cut. The new one
                // starts at A1, so its values line up with the sheet's row and column numbers.
                range.reset(sheet->querySubObject("Range(const QString &)",
                                                  Xlsx::CellRange(1, 1, validRows, validCols).toString()));
                if (!range) {
                    stopBatch(QStringLiteral("获取工作表有效区域失败：") + where);
                    return false;
                }
                lastRow = validRows;
                lastCol = validCols;
            }
        }

        // Empty rows and columns inside a block that starts at A1, found in one read of its values.
        QList<QVariantList> values;
        for (const QVariant &row : range->property("Value2").toList())
            values.append(row.toList());
        // A used range B3:D10 yields 8 rows of values while `lastRow` is 10. Its indexes would not
        // match the sheet's numbers and wrong lines would be deleted, so the search is skipped.
        const bool fromA1 = !values.isEmpty() && lastRow == values.size() && lastCol == values.first().size();
        // A formula kept reads as nothing but holds its line.
        for (const ComFormulas::Uncomputed &cell : kept.value(original)) {
            // Cell numbers count from 1 and list indexes from 0. The bounds are checked because a
            // kept cell may lie outside the block that was read.
            if (fromA1 && cell.cell.row() <= values.size() && cell.cell.column() <= values.at(cell.cell.row() - 1).size())
                values[cell.cell.row() - 1][cell.cell.column() - 1] = cell.formula;
        }
        if (running && fromA1) {
            emit workerShowLog(QStringLiteral("开始检测空行"));
            QList<RowTeam> rowRuns;
            // Going up from the bottom lets `removeAt` drop a row without moving those still to be
            // tested, and gives `addToRuns` the descending order it needs.
            for (int r = lastRow; r >= 1 && running; --r) {
                const QVariantList &row = values.at(r - 1);
                if (std::all_of(row.begin(), row.end(), isEmptyValue)) {
                    addToRuns(rowRuns, r);
                    values.removeAt(r - 1);
                }
            }
            deleteRuns(sheet.get(), rowRuns, [](const RowTeam &run) {
                return QStringLiteral("%1:%2").arg(run.first).arg(run.last);
            });
            const int deletedRows = coveredLines(rowRuns);
            if (deletedRows > 0)
                emit workerShowLog(QStringLiteral("成功删除空行：%1").arg(deletedRows));

            emit workerShowLog(QStringLiteral("开始检测空列"));
            QList<RowTeam> columnRuns;
            for (int c = lastCol; c >= 1 && running; --c) {
                // `value()` returns an unset variant for a row shorter than `c`, so a missing cell
                // counts as empty.
                const bool empty = std::all_of(values.begin(), values.end(), [c](const QVariantList &row) {
                    return isEmptyValue(row.value(c - 1));
                });
                if (empty)
                    addToRuns(columnRuns, c);
            }
            // Column numbers become letters here: the run 2 to 4 gives "B:D".
            deleteRuns(sheet.get(), columnRuns, [](const RowTeam &run) {
                return QStringLiteral("%1:%2").arg(columnToLetters(run.first), columnToLetters(run.last));
            });
            const int deletedColumns = coveredLines(columnRuns);
            if (deletedColumns > 0)
                emit workerShowLog(QStringLiteral("成功删除空列：%1").arg(deletedColumns));
            emit workerShowLog(QStringLiteral("【%1】剩余行数：%2，剩余列数：%3")
                                   .arg(sheetName)
                                   .arg(lastRow - deletedRows)
                                   .arg(lastCol - deletedColumns));
        }
        ++j;
    }
    return true;
}
