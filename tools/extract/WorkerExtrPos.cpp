/*
 * Finds cells by fixed position or by a keyword in a neighbouring cell and gathers them in one
 * result table. The slot hands a batch loop a set of callbacks: one picks the sheets of a
 * workbook, one wraps the work on it, one handles a single sheet. Each sheet goes through two
 * stages, first collecting source coordinates per rule, then copying values and formats to the
 * output. The callbacks share the output document, the next free output row and the flag that a
 * file was written. The output is opened by the first sheet reached, and saved after the loop or
 * on an error once it holds rows.
 */
#include "tools/extract/WorkerExtrPos.h"

#include "workers/WorkbookBatch.h"
#include "workers/OutputReplace.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <xlsxcell.h>
#include <xlsxcellreference.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QVector>

#include <algorithm>

using WorkbookBatch::Verdict;
using WorkbookBatch::XlsxBook;

namespace {

// A matched cell: x the row, y the column of the source sheet.
using Matches = QVector<QPoint>;

// The wanted cell `distance` away from the keyword cell, on the side opposite to `direction`; null outside the
// used range.
QPoint wantedCell(int row, int col, const ExtrPosInfo &rule, int lastRow, int lastCol)
{
    // The direction names where the keyword stands as seen from the wanted cell. With Left and
    // distance 1, a keyword at row 2, column 3 gives row 2, column 4, or null if the used range
    // ends at column 3. Rows and columns count from 1, so a found cell is never mistaken for the
    // null point (0, 0).
    const int d = rule.distance;
    switch (rule.direction) {
    case DirectType::Top:
        return row + d <= lastRow ? QPoint(row + d, col) : QPoint();
    case DirectType::Bottom:
        return row - d >= 1 ? QPoint(row - d, col) : QPoint();
    case DirectType::Left:
        return col + d <= lastCol ? QPoint(row, col + d) : QPoint();
    case DirectType::Right:
        return col - d >= 1 ? QPoint(row, col - d) : QPoint();
    }
    return QPoint();
}

} // namespace

QString WorkerExtrPos::ruleTitle(const ExtrPosInfo &rule)
{
    if (rule.isPosition())
        return QStringLiteral("%1行%2列").arg(rule.row).arg(rule.col);
    // The list is indexed by the direction's number minus one, so its order has to follow the
    // numbering of DirectType, starting at 1. A number outside the list gives an empty side
    // instead of a failure.
    static const QStringList sides{QStringLiteral("上"), QStringLiteral("下"), QStringLiteral("左"), QStringLiteral("右")};
    const QString side = sides.value(int(rule.direction) - 1) + QString::number(rule.distance);
    return QLatin1Char('(') + side + operTypeText(rule.logic) + QLatin1Char(')') + rule.keyword;
}

// The lambdas below capture locals by reference and run inside loop.run(), so everything they use
// has to be declared in this function and stay alive until that call returns.
void WorkerExtrPos::slotToExtrPos(QStringList filePathListImport, QString filePathExport, SheetFilterInfo sheetFilter,
                                  QList<ExtrPosInfo> cellInfoList, bool showSource, bool ignoreEmpty,
                                  bool ignoreCase, bool ignoreSpace, bool ignoreLine)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, {}, filePathExport, false, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.status = QStringLiteral("批量提取");
    // The loop's own labels are emptied because choose and work log their own lines for each
    // workbook. Progress per workbook is off since workOnSheet runs the bar from 0 to 100 for each
    // sheet.
    loop.variation.openLabel.clear();
    loop.variation.closeLabel.clear();
    loop.variation.progressPerWorkbook = false;
    loop.variation.readOnly = true;
    loop.variation.skipUnreadable = true;

    const int ruleCount = cellInfoList.size();
    // The column of the first rule: 3 when file name and sheet name take columns 1 and 2,
    // otherwise 1. Rule k is written at offset + k, which has to agree with the order of the
    // titles in openOutput.
    const int offset = showSource ? 3 : 1;
    const int fileCount = filePathListImport.size();
    // Keywords are folded once here and cell texts in scanCell by the same function, so both sides
    // of a comparison are always in the same form.
    const auto folded = [ignoreCase](const QString &text) { return ignoreCase ? text.toCaseFolded() : text; };
    QStringList keywords;
    for (const ExtrPosInfo &rule : cellInfoList)
        keywords.append(folded(rule.keyword));

    // The output stays open from the first processed sheet to the end and is saved once, when it holds rows; an
    // error saves what was extracted before it and says where.
    SheetDoc *output = nullptr;
    // The next free output row. Row 1 holds the titles, so a value above 2 means that at least one
    // row was extracted, which is what extracted() tests.
    int outputRow = 2;
    int sheetOrdinal = 0;
    // Whether the output took its place: a cancel removes only what the task wrote.
    bool written = false;
    const auto extracted = [&] { return output && outputRow > 2; };
    const auto save = [&] {
        const bool saved = output->save();
        written = written || saved;
        return saved;
    };
    // The note with the path is added only when there were rows and the save succeeded. A failure
    // while the output is being opened finds no rows yet, so it saves nothing and reports the bare
    // error.
    const auto failAfterSave = [&](QString text) {
        if (extracted() && save())
            text += QStringLiteral("\n已提取的内容已保存：") + filePathExport;
        return loop.stop(text);
    };
    loop.wroteNothing = [&] { return !extracted(); };
    loop.nothingWrittenNotice = QStringLiteral("任务结束，没有提取到任何内容，未生成文件");
    const auto openOutput = [&]() -> bool {
        // An old file of the output's name stays until the output is saved whole.
        output = new SheetDoc(FileReplace::temporaryPath(filePathExport), this, QStringLiteral("UTF-8"),
                              QStringLiteral(","));
        OutputReplace::replaceWhenSaved(*output, filePathExport);
        connect(output, &SheetDoc::signExcelError, this, &Worker::workerOnError);
        if (!output->openSheet(0)) {
            failAfterSave(QStringLiteral("打开工作表失败：\n%1").arg(output->m_fileName));
            return false;
        }
        if (!output->m_xlsx || !output->m_xlsx->renameSheet(QStringLiteral("Sheet1"), QStringLiteral("数据提取"))) {
            failAfterSave(QStringLiteral("重命名工作表失败：\n%1").arg(output->m_fileName));
            return false;
        }
        QStringList titles;
        if (showSource)
            titles << QStringLiteral("文件名") << QStringLiteral("工作表");
        for (const ExtrPosInfo &rule : qAsConst(cellInfoList))
            titles << ruleTitle(rule);
        qDebug().noquote() << QStringLiteral("写入标题：") << titles;
        output->setHead(titles, 1);
        output->setColumnWidth(1, 20);
        return true;
    };

    loop.choose = [&](XlsxBook &book) {
        const Verdict verdict = loop.chooseSheetsFromFirst(book);
        if (verdict != Verdict::Go)
            return verdict;
        // Numbers beyond the workbook are reported and dropped before the sheets are counted.
        QVector<int> inRange;
        // Indexes count from 0 and messages from 1: index 4 in a workbook of 3 sheets is reported
        // as sheet 5 of 3 and left out.
        for (const int index : qAsConst(book.chosen)) {
            if (index < book.sheetNames.size())
                inRange.append(index);
            else
                emit workerWarning(QStringLiteral("输入的工作表编号：%1，大于当前文件的工作表个数：%2")
                                       .arg(index + 1)
                                       .arg(book.sheetNames.size()));
        }
        book.chosen = inRange;
        // Restarts for each workbook, since workOnSheet shows it against the number of sheets
        // chosen in that workbook.
        sheetOrdinal = 0;
        emit workerShowLog(QStringLiteral("提取：") + book.name);
        return Verdict::Go;
    };
    loop.work = [&](XlsxBook &book) {
        const Verdict verdict = loop.workSheetBySheet(book);
        if (verdict == Verdict::Go)
            emit workerShowLog(QStringLiteral("完成"));
        return verdict;
    };
    loop.workOnSheet = [&](XlsxBook &book, int index) {
        ++sheetOrdinal;
        QString status = QStringLiteral("提取");
        if (fileCount != 1)
            status += QStringLiteral("<%1/%2>文件").arg(book.ordinal + 1).arg(fileCount);
        if (book.chosen.size() != 1)
            status += QStringLiteral("<%1/%2>工作表").arg(sheetOrdinal).arg(book.chosen.size());
        emit workerMessage(status);
        lastProgress = progress = 0;
        emit workerComplete(0);
        if (!output && !openOutput())
            return Verdict::Stop;

        SheetDoc *source = book.doc;
        const QString sheetName = source->sheetName(index);
        if (!source->openSheet(index))
            return failAfterSave(QStringLiteral("打开工作表失败：\n%1\n%2").arg(book.name, sheetName));
        // The cells up to the last value: formatted blanks beyond it hold nothing to find or take.
        const ValueArea area = valueArea(*source);
        const int lastRow = area.rows;
        const int lastCol = area.columns;
        // A blank sheet is passed before any rule is looked at, so even a position rule with
        // ignoreEmpty off yields no row for it. Go lets the loop carry on with the next sheet.
        if (area.isEmpty()) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }

        const auto isEmptyAt = [&](const QPoint &at) { return source->readText(at.x(), at.y()).isEmpty(); };
        QVector<Matches> matches(ruleCount);
        QVector<int> keywordRules;
        for (int k = 0; k < ruleCount; ++k) {
            const ExtrPosInfo &rule = cellInfoList.at(k);
            if (!rule.isPosition()) {
                keywordRules.append(k);
                continue;
            }
            // A position rule gives at most one match per sheet. The position is not compared with
            // the used area, so with ignoreEmpty off it counts as a match even where the cell is
            // blank, and the sheet then gets at least one row.
            const QPoint at(rule.row, rule.col);
            if (!(ignoreEmpty && isEmptyAt(at)))
                matches[k].append(at);
        }
        // One pass over the cells for all keyword rules; each rule's matches stay in scan order.
        const auto scanCell = [&](int r, int c, QString text) {
            removeBlank(text, ignoreSpace, ignoreLine);
            text = folded(text);
            for (const int k : qAsConst(keywordRules)) {
                if (!matchesText(text, cellInfoList.at(k).logic, keywords.at(k)))
                    continue;
                const QPoint at = wantedCell(r, c, cellInfoList.at(k), lastRow, lastCol);
                if (!at.isNull() && !(ignoreEmpty && isEmptyAt(at)))
                    matches[k].append(at);
            }
        };
        if (!keywordRules.isEmpty()) {
            // An empty text can match ("开头是" an empty keyword...), so every position of the area is a candidate;
            // the stored cells are visited where the sheet has them, the empty ones between them read as "".
            const bool emptyMatches = std::any_of(keywordRules.cbegin(), keywordRules.cend(), [&](int k) {
                return matchesText(QString(), cellInfoList.at(k).logic, keywords.at(k));
            });
            for (int r = 1; r <= lastRow && running; ++r) {
                if (emptyMatches) {
                    for (int c = 1; c <= lastCol; ++c)
                        scanCell(r, c, source->readText(r, c));
                } else if (source->m_xlsx) {
                    // Here no rule accepts an empty text, so positions without a stored cell
                    // cannot match and are skipped, which saves time on sparse sheets.
                    for (const Xlsx::CellReference &ref :
                         source->currentWorksheet()->storedCells(Xlsx::CellRange(r, 1, r, lastCol)))
                        scanCell(r, ref.column(), source->readText(r, ref.column()));
                } else {
                    for (int c = 1; c <= lastCol; ++c)
                        scanCell(r, c, source->readText(r, c));
                }
            }
        }
        // Finding the matches makes up the first half of the sheet's progress and writing the rows
        // the second. With no rules the body never runs, so there is no division by zero, and the
        // sheet leaves below with a row count of 0.
        for (int k = 1; k <= ruleCount; ++k)
            updateProgress(k * 50 / ruleCount);

        int rowCount = 0;
        // The longest list sets the number of rows: with 3 matches for one rule and 1 for another,
        // the sheet takes 3 rows and the second rule's column is filled only in the first.
        for (const Matches &found : qAsConst(matches))
            rowCount = qMax(rowCount, found.size());
        if (rowCount == 0) {
            const QString reason = QStringLiteral("【%1】未匹配到单元格").arg(sheetName);
            emit workerWarning(reason);
            loop.passSheet(reason);
            return Verdict::Go;
        }
        if (showSource) {
            const QString baseName = QFileInfo(book.source).completeBaseName();
            for (int x = 0; x < rowCount; ++x) {
                output->write(outputRow + x, 1, baseName, output->m_bodyFormat);
                output->write(outputRow + x, 2, sheetName, output->m_bodyFormat);
            }
        }
        for (int x = 0; x < rowCount; ++x) {
            // Row x holds the x-th match of each rule. Values side by side share only that ordinal
            // and need not come from the same source row.
            for (int k = 0; k < ruleCount; ++k) {
                if (x >= matches.at(k).size())
                    continue;
                const QPoint at = matches.at(k).at(x);
                const Xlsx::Format format = source->getCellFormat(at.x(), at.y());
                // An error (typed or a formula's result) stays an error, not its text.
                const Xlsx::Cell *cell = source->m_xlsx ? source->m_xlsx->cellAt(at.x(), at.y()) : nullptr;
                if (cell && cell->cellType() == Xlsx::Cell::ErrorType)
                    output->currentWorksheet()->writeError(outputRow + x, offset + k, cell->value().toString(), format);
                else
                    output->write(outputRow + x, offset + k, source->read(at.x(), at.y(), Qt::DisplayRole), format);
            }
            updateProgress(50 + (x + 1) * 50 / rowCount);
        }
        // Moves on only after the whole block is written: 3 rows starting at row 2 make the next
        // sheet start at row 5.
        outputRow += rowCount;
        return Verdict::Go;
    };
    // A cancelled run skips this save. The save stands left of the ||, so it is carried out even
    // if an earlier save already set the flag, and a failure here does not clear that flag.
    loop.afterLoop = [&] {
        if (running && extracted())
            written = OutputReplace::save(*output, this,
                                          QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n") + filePathExport)
                || written;
    };
    loop.run();

    // Nothing was created if no sheet was reached, and deleting a null pointer does nothing. The
    // document is released before the file it may have written is removed.
    delete output;
    // A cancelled task leaves no output; an old file it never replaced stays.
    if (!running && written)
        QFile::remove(filePathExport);
}
