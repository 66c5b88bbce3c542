/*
 * Compares a template workbook with each workbook of a list, sheet by sheet and cell by cell,
 * colours the differing cells in copies of both, and builds a report workbook with one sheet per
 * comparison. The slot claims the output paths, then runs compareWorkbook for each input in turn,
 * passing on one template copy and one report document. The work is done under temporary paths,
 * and the files are moved to their claimed names at the end, or after a failure for the
 * comparisons finished by then. The running flag is read between workbooks, between sheet pairs
 * and between cells, so a cancel ends the loops early. Errors, warnings and log lines leave as
 * signals.
 */
#include "tools/compare/WorkerDiffSheet.h"

#include "Base/UnreadableFiles.h"
#include "workers/OutputReplace.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QVector>
#include <algorithm>
#include <memory>

// Replaces the current time in the report's name when set; while empty, the slot uses
// QTime::currentTime().
std::function<QTime()> WorkerDiffSheet::clock;

namespace {

// A task's documents: deleted without saving when the task leaves early.
using DocHolder = std::unique_ptr<SheetDoc>;

// A cell's value as compared and named in the log: a boolean as the sheet shows it (TRUE, FALSE), so that it is
// told apart from the texts "true" and "false" only where case counts, as a suite tells them.
QString comparedText(const SheetDoc &doc, int row, int column)
{
    // The display value is read once and only booleans are handled apart; any other type goes
    // through SheetDoc::valueText. So a boolean true gives TRUE, which differs from the text
    // "true" when case counts and equals it when ignoreCase is on.
    const QVariant value = doc.read(row, column, Qt::DisplayRole);
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return SheetDoc::valueText(value);
}

} // namespace

// Sets the parts of the three cell formats that are the same for every task: headings, ordinary
// cells and marked cells. The colours of markFormat come with the task's settings and are filled
// in by the slot.
WorkerDiffSheet::WorkerDiffSheet(QObject *parent) : Worker(parent)
{
    headFormat.setFontName(QStringLiteral("黑体"));
    headFormat.setFontSize(10);
    headFormat.setFontBold(true);
    headFormat.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    headFormat.setVerticalAlignment(Xlsx::Format::AlignVCenter);
    headFormat.setBorderStyle(Xlsx::Format::BorderThin);
    bodyFormat.setFontName(QStringLiteral("宋体"));
    bodyFormat.setFontSize(10);
    bodyFormat.setVerticalAlignment(Xlsx::Format::AlignVCenter);
    bodyFormat.setBorderStyle(Xlsx::Format::BorderThin);
    markFormat.setFontName(QStringLiteral("宋体"));
    markFormat.setFontSize(11);
    markFormat.setVerticalAlignment(Xlsx::Format::AlignVCenter);
    markFormat.setBorderStyle(Xlsx::Format::BorderThin);
    markFormat.setTextWrap(true);
}

// The caller owns the returned document. The direct connections run the handlers inside the call
// that raises the signal, so an error has already gone out, with the kept note added by fail, when
// that call returns.
SheetDoc *WorkerDiffSheet::openDocument(const QString &path)
{
    auto *doc = new SheetDoc(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    connect(doc, &SheetDoc::signExcelError, this, [this](const QString &text) { fail(text); }, Qt::DirectConnection);
    connect(doc, &SheetDoc::signExcelWarning, this, &Worker::workerWarning, Qt::DirectConnection);
    return doc;
}

// An xlsx source is copied as a file, so its contents are unchanged; any other type is opened and
// saved anew under the target path. isTemplate only chooses the wording of the conversion error.
// After false the error has been sent through fail for the two xlsx cases and the conversion, so
// callers need not send another.
bool WorkerDiffSheet::makeCopy(const QString &source, const QString &target, bool isTemplate)
{
    if (QFileInfo(source).suffix().toLower() == QLatin1String("xlsx")) {
        // A file that does not open is never copied into the export folder as if it were a result.
        if (SheetDoc(source, nullptr).m_fileType == SheetDoc::NotOpen) {
            fail(QStringLiteral("打开工作簿失败：\n") + UnreadableFiles::lineFor(source));
            return false;
        }
        // QFile::copy does not overwrite: it returns false when the target already exists.
        QFile file(source);
        if (!file.copy(target)) {
            fail(QStringLiteral("拷贝文件失败：\n原文件：%1\n拷贝至：%2\n失败原因：%3")
                     .arg(source, target, file.errorString()));
            return false;
        }
        return true;
    }
    DocHolder doc(openDocument(source));
    if (!doc->saveAs(target)) {
        fail(isTemplate ? QStringLiteral("转换文件失败：\n%1\n普通模式下转换为xlsx格式失败，"
                                         "请使用批量转换格式功能另存为xlsx后再导入")
                              .arg(source)
                        : QStringLiteral("转换文件失败：\n%1普通模式下转换为xlsx格式失败，"
                                         "请使用批量转换格式功能另存为xlsx后再导入")
                              .arg(target));
        return false;
    }
    return true;
}

// Order matters here: claim the compared names, claim and copy the template, claim the report,
// compare, close the report, then move the files into place. The lists arrive by value, so
// fileListExport can be rewritten from bare names to claimed paths without touching the sender's
// lists.
void WorkerDiffSheet::slotToDiffSheet(QString filePathTeml, QStringList fileListImport, QStringList fileListExport,
                                      QString directory, DiffSheetInfo diffInfo)
{
    // Read once at the start, so the report carries the time the task began: 09:05:07 gives
    // 090507.
    const QString timeText = (clock ? clock() : QTime::currentTime()).toString(QStringLiteral("hhmmss"));
    markFormat.setPatternBackgroundColor(diffInfo.backColor);
    markFormat.setFontColor(diffInfo.fontColor);

    // Nothing the user gave is replaced: the template copy takes a numbered name when its path is an input or
    // one of the compared copies.
    TaskOutputs outputs(directory, QStringList{filePathTeml} + fileListImport);
    QString error;
    // The page gives names only. Each compared copy is made and marked beside its name and takes it once the
    // comparisons are saved, as the template copy and the report do: an old file of that name stays until then.
    QStringList comparedWork;
    // The loop variable is a reference, so each name is replaced by its claimed path. comparedWork
    // grows in step, which keeps index j of both lists on the same workbook. A name such as
    // a.b.xlsx is split into a.b and .xlsx.
    for (QString &path : fileListExport) {
        const QFileInfo info(path);
        path = outputs.claim({}, info.completeBaseName(), QLatin1Char('.') + info.suffix(), &error);
        if (path.isEmpty()) {
            emit workerOnError(error);
            return;
        }
        comparedWork << FileReplace::temporaryPath(path);
    }
    // Set by every failing branch that goes on to the end of the slot, where it decides between
    // placing the outputs and removing them. A cancel does not set it; that is seen from running.
    bool failed = false;
    keptNote.clear();
    // Sends the text without keptNote, unlike fail, and also sets the failed flag.
    const auto refuse = [&](const QString &text) {
        failed = true;
        emit workerOnError(text);
    };

    const QString templateCopy =
        outputs.claim({}, QFileInfo(filePathTeml).completeBaseName(), QStringLiteral(".xlsx"), &error);
    // The template copy and the report are written beside their paths and take them only once the comparisons are
    // saved: old files of those names stay byte for byte until then, and a failure or a cancel leaves no copy.
    const QString templateWork = templateCopy.isEmpty() ? QString() : FileReplace::temporaryPath(templateCopy);
    reportPath.clear();
    QString reportWork;
    int finishedCount = 0;
    // Captures by reference, so it sees reportWork, reportPath and finishedCount as they are when
    // it is called. It moves the template copy, the report and the first finishedCount compared
    // copies, in that order, and stops at the first one that cannot be moved, having sent the
    // error. Each success is recorded under its new path, so the bookkeeping in outputs follows
    // the file.
    const auto placeOutputs = [&] {
        QVector<QPair<QString, QString>> placed{qMakePair(templateWork, templateCopy), qMakePair(reportWork, reportPath)};
        for (int k = 0; k < finishedCount; ++k)
            placed.append(qMakePair(comparedWork.at(k), fileListExport.at(k)));
        for (const QPair<QString, QString> &output : qAsConst(placed)) {
            if (!OutputReplace::commit(output.first, output.second, true, &error)) {
                refuse(error);
                return false;
            }
            outputs.recordRenamed(output.first, output.second);
        }
        return true;
    };
    std::unique_ptr<SheetDoc> report;
    if (templateCopy.isEmpty()) {
        refuse(error);
    } else if (makeCopy(filePathTeml, templateWork, true)) {
        outputs.recordCreated(templateWork);
        reportPath = outputs.claim({}, QStringLiteral("比对报告-") + timeText, QStringLiteral(".xlsx"), &error);
        if (reportPath.isEmpty()) {
            refuse(error);
        } else {
            reportWork = FileReplace::temporaryPath(reportPath);
            outputs.recordCreated(reportWork);
            report.reset(openDocument(reportWork));
            QStringList finished;
            // Index j is used for the input, the compared copy and the report sheet alike, so the
            // order of the inputs must not change during the run.
            for (int j = 0; j < fileListImport.size() && running; ++j) {
                const QString comparedPath = fileListExport.value(j);
                const QString work = comparedWork.value(j);
                // A cancelled comparison also returns true. The loop then ends on running, and the
                // check of running after it keeps the outputs from being placed.
                if (compareWorkbook(j, fileListImport.size(), fileListImport.at(j), comparedPath, work, templateWork,
                                    templateCopy, report.get(), diffInfo, outputs)) {
                    // The loop skips no workbook and leaves at the first failure, so the finished
                    // ones are always the first j + 1.
                    finishedCount = j + 1;
                    finished << QFileInfo(comparedPath).fileName();
                    // Rebuilt after each finished workbook, so that a later error sent through
                    // fail also tells what is kept. The first arg fills %1; the second fills the
                    // other three places in one pass, so a file name that itself contains %1 stays
                    // as it is.
                    keptNote = QStringLiteral("\n\n已完成的对比已保存（%1个）：%2\n比对报告：%3\n导出位置：%4")
                                   .arg(finished.size())
                                   .arg(finished.join(QStringLiteral("、")),
                                        QFileInfo(reportPath).fileName(), directory);
                    continue;
                }
                // compareWorkbook deals with its own error messages, so only the flag is set here.
                failed = true;
                // The comparisons finished before stay; only what the failed one began goes.
                if (!finished.isEmpty()) {
                    // The report must lose the failed sheet and be saved before it is closed, and
                    // be closed before its file is moved. This path returns without finishTask,
                    // since the task as a whole failed.
                    keepFinished(report.get(), j, work, outputs);
                    report.reset();
                    if (!placeOutputs())
                        outputs.removeCreated();
                    return;
                }
                break;
            }
        }
    } else {
        failed = true;
    }
    // Closes the report before placeOutputs moves its file. What has not been saved by then is
    // dropped, so compareWorkbook saves the report itself.
    report.reset();
    // placeOutputs has already sent its error when it returns false; the flag then skips
    // finishTask and leads to the removal below.
    if (!failed && running && !placeOutputs())
        failed = true;
    // Also reached by a cancelled task, because a cancel leaves failed false; its files are
    // removed right after.
    if (!failed)
        finishTask(directory);
    // A cancelled task, or one that failed before finishing a comparison, leaves no copy or report of its own.
    if (!running || failed)
        outputs.removeCreated();
}

// Relies on report sheet k belonging to workbook k. With failedIndex 2, three sheets mean that the
// failed comparison had added its own, and the sheet at index 2 is deleted; two sheets mean it
// failed earlier and the report is left alone.
void WorkerDiffSheet::keepFinished(SheetDoc *report, int failedIndex, const QString &failedCopy,
                                   TaskOutputs &outputs)
{
    // The failed workbook's sheet of the report, when it was begun, goes; the report keeps the finished ones.
    if (report && report->m_xlsx && report->m_xlsx->sheetNames().size() > failedIndex) {
        report->m_xlsx->deleteSheet(report->m_xlsx->sheetNames().at(failedIndex));
        report->m_xlsx->selectSheet(0);
        report->save();
    }
    // A copy is recorded only once makeCopy has succeeded, so a path this task did not record is
    // not deleted here.
    if (outputs.created().contains(failedCopy))
        QFile::remove(failedCopy);
}

// keptNote is empty until a first comparison has finished, so earlier errors go out unchanged;
// later ones end with the list of saved results.
void WorkerDiffSheet::fail(const QString &text)
{
    emit workerOnError(text + keptNote);
}

// Compares one workbook with the template and fills report sheet number index. The files are read
// and written under their work paths, while messages and the report name the final ones, which the
// user will find. The template copy is opened again for each workbook and saved with its marks, so
// the marks of all comparisons add up in it; only cell values are compared, so earlier colours do
// not count as differences.
bool WorkerDiffSheet::compareWorkbook(int index, int batchSize, const QString &sourcePath,
                                      const QString &comparedPath, const QString &comparedWork,
                                      const QString &templateWork, const QString &templateCopy, SheetDoc *report,
                                      const DiffSheetInfo &info, TaskOutputs &outputs)
{
    if (!makeCopy(sourcePath, comparedWork, false))
        return false;
    outputs.recordCreated(comparedWork);
    if (!checkWrite(comparedWork)) {
        fail(QStringLiteral("文件无写入权限，请检查是否占用，或是否只读：\n%1").arg(comparedPath));
        return false;
    }
    emit workerShowLog(QStringLiteral("生成对比结果"));
    const QString templateName = QFileInfo(templateCopy).fileName();
    const QString comparedName = QFileInfo(comparedPath).fileName();
    qDebug() << "filePath1" << templateCopy;
    qDebug() << "filePath2" << comparedPath;

    DocHolder doc1(openDocument(templateWork));
    DocHolder doc2(openDocument(comparedWork));
    const QString reportSheet = validName(QFileInfo(comparedPath).completeBaseName(), 2);
    if (!report->m_xlsx || !report->m_xlsx->addSheet(reportSheet)) {
        fail(QStringLiteral("报告文件添加工作表失败：") + reportSheet);
        return false;
    }
    // Each earlier workbook added exactly one sheet, so the one just added stands at position
    // index.
    if (!report->openSheet(index)) {
        fail(QStringLiteral("报告文件打开工作表失败：") + reportSheet);
        return false;
    }
    // Only mode 1 pairs the sheets by position; every other value pairs them by name.
    const bool byPosition = info.matchMode == 1;
    report->write(1, 1, byPosition ? QStringLiteral("按工作表顺序对应") : QStringLiteral("按工作表名称对应"), headFormat);
    if (!report->save())
        return false;

    const int count1 = doc1->sheetCount();
    const int count2 = doc2->sheetCount();
    const QStringList names1 = doc1->sheetNames();
    const QStringList names2 = doc2->sheetNames();
    const int n = qMin(count1, count2);
    // First row of the block with the file names and sheet counts. With equal counts it is 2, the
    // titles of the sheet table stand in row 7 and its data starts in row 8; otherwise the notice
    // takes row 2 and everything moves down by one.
    int r = 2;
    if (count1 != count2) {
        emit workerWarning(QStringLiteral("工作表数量不同，将忽略多余的工作表"));
        report->write(2, 1, QStringLiteral("工作表数量不同，将忽略多余的工作表"), headFormat);
        // The second cell is empty but formatted, so the border runs round the whole merged range.
        report->write(2, 2, QVariant(), headFormat);
        report->mergeCells(Xlsx::CellRange(2, 1, 2, 2));
        if (!report->save())
            return false;
        r = 3;
    }
    const Xlsx::Format &countFormat = count1 != count2 ? markFormat : bodyFormat;
    report->write(r, 1, QStringLiteral("文件名"), headFormat);
    report->write(r, 2, QStringLiteral("工作表数量"), headFormat);
    report->write(r + 1, 1, templateName, countFormat);
    report->write(r + 1, 2, count1, countFormat);
    report->write(r + 2, 1, comparedName, countFormat);
    report->write(r + 2, 2, count2, countFormat);
    report->write(r + 4, 1, QStringLiteral("工作表的行数、列数、差异单元格数"), headFormat);
    for (int col = 2; col <= 5; ++col)
        report->write(r + 4, col, QVariant(), headFormat);
    report->mergeCells(Xlsx::CellRange(r + 4, 1, r + 4, 5));
    const QStringList titles{QStringLiteral("文件名"), QStringLiteral("工作表名"), QStringLiteral("行数"),
                             QStringLiteral("列数"), QStringLiteral("差异数")};
    for (int col = 1; col <= titles.size(); ++col)
        report->write(r + 5, col, titles.at(col - 1), headFormat);
    if (!report->save())
        return false;
    int reportRow = r + 6;

    // The partner of each template sheet among the first n, -1 for none.
    QVector<int> partners(n, -1);
    for (int i = 0; i < n; ++i) {
        if (byPosition) {
            partners[i] = i;
        } else {
            // Sheet names must match exactly, case included, whatever ignoreCase says about cells.
            // All sheets of the compared workbook are searched, so with 2 template sheets and 3
            // compared ones the partner may be the third.
            partners[i] = names2.indexOf(names1.value(i));
            qDebug() << "对应关系" << "sheetIndex1" << i << "sheetIndex2" << partners[i];
        }
    }
    const Qt::CaseSensitivity cs = info.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    Xlsx::Format sameFormat = bodyFormat;
    sameFormat.setPatternBackgroundColor(QColor(0, 176, 240));
    int rowsSinceSave = 0;
    for (int i = 0; i < n && running; ++i) {
        const int partner = partners.at(i);
        // A skipped pair leaves no row in the report, because reportRow only moves on after a full
        // comparison.
        if (partner < 0)
            continue;
        // A chart sheet has no cells to compare.
        if (doc1->isChartSheet(i) || doc2->isChartSheet(partner)) {
            emit workerShowLog(QStringLiteral("图表工作表【%1】没有单元格，跳过")
                                   .arg(doc1->isChartSheet(i) ? names1.value(i) : names2.value(partner)));
            continue;
        }
        if (!doc1->openSheet(i)) {
            fail(QStringLiteral("打开工作表失败：") + templateName);
            return false;
        }
        if (!doc2->openSheet(partner)) {
            fail(QStringLiteral("打开工作表失败：") + comparedName);
            return false;
        }
        const QString sheet1 = names1.value(i);
        const QString sheet2 = names2.value(partner);
        // The sizes are those of the data: a formatted empty cell far below or right of it (a fill left at
        // XFD1048576) neither counts nor makes the comparison walk its rectangle.
        const Xlsx::Worksheet *ws1 = doc1->m_xlsx ? doc1->m_xlsx->currentWorksheet() : nullptr;
        const Xlsx::Worksheet *ws2 = doc2->m_xlsx ? doc2->m_xlsx->currentWorksheet() : nullptr;
        const int rows1 = ws1 ? ws1->lastValidRow() : 0;
        const int cols1 = ws1 ? ws1->lastValidCol() : 0;
        const int rows2 = ws2 ? ws2->lastValidRow() : 0;
        const int cols2 = ws2 ? ws2->lastValidCol() : 0;
        emit workerShowLog(sheet1 + QStringLiteral("对比") + sheet2);
        emit workerShowLog(QStringLiteral("<%1><%2>：总行数：%3，总列数：%4")
                               .arg(templateName, sheet1, QString::number(rows1), QString::number(cols1)));
        emit workerShowLog(QStringLiteral("<%1><%2>：总行数：%3，总列数：%4")
                               .arg(comparedName, sheet2, QString::number(rows2), QString::number(cols2)));
        // A sheet without a worksheet object has size 0 and is skipped here too, so ws1 and ws2
        // are not null when their stored cells are visited below.
        if (rows1 == 0 || cols1 == 0 || rows2 == 0 || cols2 == 0) {
            emit workerWarning(QStringLiteral("空表跳过对比【%1】【%2】)").arg(sheet1, sheet2));
            continue;
        }
        const int firstRow = info.range.firstRow() > 0 ? info.range.firstRow() : 1;
        const int firstCol = info.range.firstColumn() > 0 ? info.range.firstColumn() : 1;
        // The chosen range is cut to the larger of the two sheets, so rows that only one side has
        // are still compared. A range of rows 2 to 100 over sheets of 40 and 60 rows gives rows 2
        // to 60.
        const int lastRow = qMin(info.range.lastRow(), qMax(rows1, rows2));
        const int lastCol = qMin(info.range.lastColumn(), qMax(cols1, cols2));

        report->write(reportRow, 1, templateName, bodyFormat);
        report->write(reportRow, 2, sheet1, bodyFormat);
        report->write(reportRow, 3, rows1, bodyFormat);
        report->write(reportRow, 4, cols1, bodyFormat);
        report->write(reportRow + 1, 1, comparedName, bodyFormat);
        report->write(reportRow + 1, 2, sheet2, bodyFormat);
        report->write(reportRow + 1, 3, rows2, bodyFormat);
        report->write(reportRow + 1, 4, cols2, bodyFormat);
        // Difference of the two cell counts: 10 by 4 against 12 by 4 gives 8. It is computed in 64
        // bits because a full sheet, 1048576 by 16384, exceeds an int. The figure holds the place
        // only until the comparison below writes the number of differing cells over it.
        const qint64 sizeGap = qAbs(qint64(rows1) * cols1 - qint64(rows2) * cols2);
        report->write(reportRow, 5, sizeGap, bodyFormat);
        report->write(reportRow + 1, 5, sizeGap, bodyFormat);
        // Both rows of the pair share one result cell, so the final count is written to the upper
        // row alone.
        report->mergeCells(Xlsx::CellRange(reportRow, 5, reportRow + 1, 5));

        // Only positions where either sheet stores a cell can differ: empty on both sides is equal.
        QVector<QPair<int, int>> positions;
        for (const Xlsx::Worksheet *ws : {ws1, ws2}) {
            ws->visitStoredRows(firstRow, lastRow, [&](int row, const Xlsx::Worksheet::StoredCell *stored, int count) {
                for (int k = 0; k < count; ++k) {
                    if (stored[k].column >= firstCol && stored[k].column <= lastCol)
                        positions.append({row, stored[k].column});
                }
                return bool(running);
            });
        }
        // A cell stored in both sheets was collected twice. Sorting brings the equal pairs
        // together for std::unique, and also makes the log run row by row, then by column.
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

        int differing = 0;
        for (const QPair<int, int> &position : qAsConst(positions)) {
            if (!running)
                break;
            const int row = position.first;
            const int col = position.second;
            // Both sides pass through the same normalisation, and the log below shows these
            // normalised texts, not the raw cell contents.
            const QString text1 = info.normalize(comparedText(*doc1, row, col));
            const QString text2 = info.normalize(comparedText(*doc2, row, col));
            if (text1.compare(text2, cs) == 0)
                continue;
            // Both copies are marked, also where one side has no value. The list of positions is
            // complete by now, so cells that come into being through the marking are not visited.
            doc1->write(row, col, info.backColor, Qt::BackgroundRole);
            doc1->write(row, col, info.fontColor, Qt::ForegroundRole);
            doc2->write(row, col, info.backColor, Qt::BackgroundRole);
            doc2->write(row, col, info.fontColor, Qt::ForegroundRole);
            // The log drops empty lines: an empty side is named, so the two lines still tell which file holds what.
            const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("(空白)") : text; };
            // All four arguments are filled in one pass, so a cell text such as %1 is shown as it
            // stands.
            emit workerWarning(QStringLiteral("\n行号%1，列号%2：单元格数据不一致：\n%3\n%4\n")
                                   .arg(QString::number(row), QString::number(col), shown(text1), shown(text2)));
            ++differing;
        }
        // Replaces the size difference in the merged cell. A count of 0 gets its own fill, so
        // matching pairs stand out.
        if (differing > 0)
            report->write(reportRow, 5, differing, markFormat);
        else
            report->write(reportRow, 5, 0, sameFormat);
        emit workerShowLog(QStringLiteral("第%1组工作表比对完成\n").arg(i + 1));
        updateProgress((i + 1) * 100 / n);

        // The marked copies are saved every 5,000 compared rows; they stay open. The save after the last pair is
        // the final one below.
        rowsSinceSave += qMax(0, lastRow - firstRow + 1);
        // The count runs across pairs: two pairs of 3000 rows reach 6000 and cause a save after
        // the second, unless that is the last pair, and counting starts again from 0.
        if (rowsSinceSave > 4999 && i < n - 1) {
            if (!doc1->save()) {
                fail(QStringLiteral("暂存表1比对结果失败：\n") + templateCopy);
                return false;
            }
            if (!doc2->save()) {
                fail(QStringLiteral("暂存表2比对结果失败：\n") + comparedPath);
                return false;
            }
            rowsSinceSave = 0;
        }
        // Each compared pair takes two report rows, one per file.
        reportRow += 2;
    }

    // The widths belong to the sheet opened for this workbook, so they are set before the first
    // sheet is selected.
    report->setColumnWidth(1, 30);
    report->setColumnWidth(2, 15);
    for (int col = 3; col <= 5; ++col)
        report->setColumnWidth(col, 8);
    report->m_xlsx->selectSheet(0);
    if (doc1->m_xlsx)
        doc1->m_xlsx->selectSheet(0);
    if (doc2->m_xlsx)
        doc2->m_xlsx->selectSheet(0);
    // Also reached after a cancel. The report is saved first, then the template copy, then the
    // compared copy; the first failure ends the comparison as failed.
    if (!report->save()) {
        fail(QStringLiteral("保存比对报告失败：\n") + reportPath);
        return false;
    }
    if (!doc1->save()) {
        fail(QStringLiteral("保存表1比对结果失败：\n") + templateCopy);
        return false;
    }
    if (!doc2->save()) {
        fail(QStringLiteral("保存表2比对结果失败：\n") + comparedPath);
        return false;
    }
    // Share of the batch that is done, rounded up: with 3 workbooks it gives 34, 67 and 100.
    updateProgress(((index + 1) * 100 + batchSize - 1) / batchSize);
    emit workerShowLog(QStringLiteral("完成：") + comparedName + QStringLiteral("\n"));
    return true;
}
