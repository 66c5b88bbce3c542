#include "tools/files/WorkerLoseWeightXlsx.h"

#include "Base/UnreadableFiles.h"
#include "workers/OutputReplace.h"
#include "workers/SheetStates.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <sheetdoc_xls.h>
#include <xls.h>
#include <xlsxcellrange.h>
#include <xlsxchartsheetmove.h>
#include <xlsxdocument.h>
#include <xlsxsheetcharts.h>
#include <xlsxsheetcopy.h>
#include <xlsxsheetobjects.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A cell counts as content when it shows something: a value other than an empty text, or a formula (one without
// a stored result is computed by the copy, so its row is kept).
bool showsContent(const Xlsx::Cell &cell)
{
    if (cell.hasFormula() && cell.cellType() == Xlsx::Cell::EmptyType)
        return true;
    const QVariant value = cell.value();
    if (!value.isValid())
        return false;
    return value.userType() != QMetaType::QString || !value.toString().isEmpty();
}

// The first and last listed line inside [first, last], as positions in `lines`; false when none lies there.
bool listedSpan(const QVector<int> &lines, int first, int last, int &from, int &to)
{
    const auto begin = std::lower_bound(lines.begin(), lines.end(), first);
    const auto end = std::upper_bound(lines.begin(), lines.end(), last);
    if (begin >= end)
        return false;
    from = int(begin - lines.begin());
    to = int(end - lines.begin()) - 1;
    return true;
}

QString chartSheetPassed(const QString &name)
{
    return QStringLiteral("图表工作表【%1】没有单元格，跳过").arg(name);
}

} // namespace

void WorkerLoseWeightXlsx::keepChartSheets(const SheetDoc &source, SheetDoc &output, const QStringList &sheetNames,
                                           const QHash<QString, PackedLines> &packed, const QString &fileName)
{
    if (!output.m_xlsx)
        return;
    Xlsx::Workbook *workbook = output.m_xlsx->workbook();
    // An xls file's chart sheets, which its sheet list leaves out, are built between the slimmed sheets as they
    // stood; every one not built is named.
    if (source.m_xlsBook) {
        const auto sheetOf = [&](int index) {
            return workbook->sheet(QString::fromStdString(source.m_xlsBook->sheetName(index)));
        };
        SheetDocXls::addXlsChartSheets(*source.m_xlsBook, *workbook, sheetOf);
        for (const std::string &name : source.m_xlsBook->chartSheetNames()) {
            const QString chart = QString::fromStdString(name);
            const Xlsx::AbstractSheet *built = workbook->sheet(chart);
            if (!built || built->sheetType() != Xlsx::AbstractSheet::ST_ChartSheet)
                emit workerWarning(QStringLiteral("【%1】的图表工作表【%2】无法转换，已略过").arg(fileName, chart));
        }
    }
    // A chart sheet reads the cells it read where the packing put them; one reading only removed lines, or a sheet
    // that was not kept, is left out and named rather than left reading other cells.
    const auto move = [&](const Xlsx::ChartCells &from, Xlsx::ChartCells &to) {
        to = from;
        for (auto lines = packed.cbegin(); lines != packed.cend(); ++lines) {
            if (from.sheet.compare(lines.key(), Qt::CaseInsensitive) != 0)
                continue;
            int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
            if (!listedSpan(lines->first, from.cells.firstRow(), from.cells.lastRow(), r1, r2)
                || !listedSpan(lines->second, from.cells.firstColumn(), from.cells.lastColumn(), c1, c2))
                return false;
            to.cells = Xlsx::CellRange(r1 + 1, c1 + 1, r2 + 1, c2 + 1);
            return true;
        }
        return !sheetNames.contains(from.sheet, Qt::CaseInsensitive);
    };
    for (int k = 0; k < workbook->sheetCount(); ++k) {
        Xlsx::AbstractSheet *chartSheet = workbook->sheet(k);
        if (!chartSheet || chartSheet->sheetType() != Xlsx::AbstractSheet::ST_ChartSheet
            || Xlsx::moveChartSheetReferences(*chartSheet, move))
            continue;
        const QString name = chartSheet->sheetName();
        if (!output.m_xlsx->deleteSheet(name))
            continue;
        --k;
        emit workerWarning(QStringLiteral("【%1】的图表工作表【%2】读取的行列已随空行空列删除，已略过").arg(fileName, name));
    }
}

WorkerLoseWeightXlsx::WorkerLoseWeightXlsx(QObject *parent)
    : Worker(parent)
{
}

Xlsx::CellRange WorkerLoseWeightXlsx::packedMerge(const Xlsx::CellRange &merged, const QVector<int> &rows,
                                                  const QVector<int> &cols)
{
    int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    if (!listedSpan(rows, merged.firstRow(), merged.lastRow(), r1, r2)
        || !listedSpan(cols, merged.firstColumn(), merged.lastColumn(), c1, c2)
        || (r1 == r2 && c1 == c2))
        return Xlsx::CellRange();
    return Xlsx::CellRange(r1 + 1, c1 + 1, r2 + 1, c2 + 1);
}

void WorkerLoseWeightXlsx::slotToLoseWeight(QStringList filePathListImport, QStringList filePathListExport,
                                            QString directory)
{
    emit workerMessage(QStringLiteral("批量减肥"));
    const int count = filePathListImport.size();
    QStringList written;
    QStringList unreadable;
    if (count < 1 || !running) {
        finishTask(directory);
    } else {
        for (int i = 0; i < count; ++i) {
            const Outcome outcome = slimBook(filePathListImport.at(i), filePathListExport.value(i), i, count, written);
            if (outcome == Outcome::Stopped)
                break;
            if (outcome == Outcome::Passed) {
                unreadable.append(UnreadableFiles::lineFor(filePathListImport.at(i)));
                updateProgress((i + 1) * 100 / count);
            }
            if (i == count - 1 || !running) {
                finishTask(directory, unreadable.isEmpty() ? QString()
                                                           : QStringLiteral("打开失败，未处理的文件%1个：\n%2")
                                                                 .arg(unreadable.size())
                                                                 .arg(unreadable.join(QLatin1Char('\n'))));
                break;
            }
        }
    }
    // A cancelled task takes back every file it wrote.
    if (!running) {
        for (const QString &path : qAsConst(written))
            QFile::remove(path);
    }
}

WorkerLoseWeightXlsx::Outcome WorkerLoseWeightXlsx::slimBook(const QString &input, const QString &target,
                                                             int ordinal, int count, QStringList &written)
{
    using namespace LoseWeightLimits;
    const QString fileName = QFileInfo(input).fileName();
    emit workerShowLog(QStringLiteral("打开：") + fileName);
    // The source stays open for all its sheets, and the output until its closing save: what they hold does not
    // change in between.
    SheetDoc source(input, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    // A workbook that does not open (damaged, encrypted, not a workbook) is passed with the reason the document
    // gives; the others are still slimmed.
    if (source.m_fileType == SheetDoc::NotOpen) {
        emit workerWarning(QStringLiteral("打开工作簿失败：\n") + UnreadableFiles::lineFor(input)
                           + QStringLiteral("\n跳过该文件"));
        return Outcome::Passed;
    }
    const QStringList sheetNames = source.sheetNames();
    if (sheetNames.isEmpty()) {
        emit workerOnError(QStringLiteral("获取工作表数量失败：\n%1").arg(input) + UnreadableFiles::reasonNote(input));
        return Outcome::Stopped;
    }
    connect(&source, &SheetDoc::signExcelError, this, &Worker::workerOnError);
    connect(&source, &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
    // The output is written beside its target and takes its place once whole: an old file of its name stays
    // until then, and a failed or cancelled workbook leaves nothing behind.
    const QString working = FileReplace::temporaryPath(target);
    const struct Leftover {
        QString path;
        ~Leftover() { QFile::remove(path); }
    } leftover{working};
    SheetDoc output(working, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    OutputReplace::nameAfter(output, target);
    connect(&output, &SheetDoc::signExcelError, this, &Worker::workerOnError);
    // The copy names every formula it writes as an empty cell.
    connect(&output, &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
    bool unsaved = true;
    const auto save = [&]() {
        if (output.m_xlsx && output.m_xlsx->sheetNames().isEmpty())
            output.openSheet(0); // a workbook holds at least one sheet
        if (output.m_xlsx) {
            output.m_xlsx->workbook()->setActiveSheet(0);
            // The new workbook stays locked as the input was, with the same passwords.
            SheetStates::keepWorkbook(source, *output.m_xlsx->workbook());
        }
        // A saved workbook shows a sheet: while only hidden sheets are written, the save shows one of them. Each
        // keeps its own state for the saves after, the closing one among them.
        QVector<QPair<Xlsx::AbstractSheet *, Xlsx::AbstractSheet::SheetState>> states;
        for (int k = 0; output.m_xlsx && k < output.m_xlsx->workbook()->sheetCount(); ++k)
            if (Xlsx::AbstractSheet *sheet = output.m_xlsx->workbook()->sheet(k))
                states.append({sheet, sheet->sheetState()});
        const bool saved = output.save();
        for (const auto &state : qAsConst(states))
            state.first->setSheetState(state.second);
        if (!saved)
            return false;
        unsaved = false;
        return true;
    };

    const int sheetCount = sheetNames.size();
    int sheetIndex = 0;
    QHash<QString, PackedLines> packed; // the lines kept of each slimmed sheet
    // One bar for the task: each file its share, each sheet its share of the file's, `done` of the sheet's done.
    const auto sheetProgress = [&](int percent) {
        updateProgress(int((ordinal + (sheetIndex + percent / 100.0) / sheetCount) * 100.0 / count));
    };
    for (int j = 0; j < sheetCount && running; ++j) {
        sheetIndex = j;
        QString status = QStringLiteral("批量减肥");
        if (count != 1)
            status += QStringLiteral("<%1/%2>文件").arg(ordinal + 1).arg(count);
        if (sheetCount != 1)
            status += QStringLiteral("<%1/%2>工作表").arg(j + 1).arg(sheetCount);
        emit workerMessage(status);

        const QString sheetName = source.sheetName(j);
        // An xls file's chart sheet is built from the file's records once the sheets are slimmed.
        if (source.m_xlsBook && source.isChartSheet(j)) {
            emit workerShowLog(chartSheetPassed(sheetName));
            continue;
        }
        if (source.m_xlsx && source.m_xlsx->workbook()->sheet(j)
            && source.m_xlsx->workbook()->sheet(j)->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet) {
            // Nothing to slim: it comes as it is, with its chart.
            emit workerShowLog(chartSheetPassed(sheetName));
            // Copied as it is: its chart reads the slimmed sheets under their names, which a sheet copy would
            // leave waiting for copies of them.
            if (!output.m_xlsx || !Xlsx::copyChartSheet(*source.m_xlsx->workbook()->sheet(j), *output.m_xlsx->workbook(),
                                      SheetDoc::copySheetName(sheetName, output.m_xlsx->sheetNames()))) {
                emit workerOnError(QStringLiteral("添加工作表名失败：\n%1\n%2").arg(target, sheetName));
                return Outcome::Stopped;
            }
            unsaved = true;
            continue;
        }
        if (!source.openSheet(j)) {
            emit workerOnError(QStringLiteral("打开工作表失败：\n%1\n%2").arg(source.m_fileName, sheetName));
            return Outcome::Stopped;
        }
        // The filter goes with the slimming, as the suites drop it: the rows its criteria hid are shown.
        if (Xlsx::Worksheet *filtered = source.currentWorksheet(); filtered && Xlsx::filterMode(filtered)) {
            Xlsx::showAllData(filtered);
            emit workerShowLog(QStringLiteral("【%1】取消筛选，显示筛选隐藏的行").arg(sheetName));
        }
        // The used range counts formatted blanks: that is what the slimming cuts away.
        const Xlsx::CellRange used = source.usedRange();
        const int rows = used.isValid() ? used.lastRow() : 0, cols = used.isValid() ? used.lastColumn() : 0;
        const int validRows = source.lastValidRow(), validCols = source.lastValidCol();
        if (rows < 1 || cols < 1) {
            emit workerShowLog(QStringLiteral("【%1】是空表，跳过").arg(sheetName));
            continue;
        }
        int rowBound = rows, colBound = cols;
        if (source.m_fileType == SheetDoc::XlsxType && (validRows != rows || validCols != cols)) {
            emit workerShowLog(QStringLiteral("【%1】普通模式下xlsx格式文件导入时自动检测到尾部空行空列").arg(sheetName));
            emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3；有效行数：%4，有效列数：%5")
                                   .arg(sheetName)
                                   .arg(rows)
                                   .arg(cols)
                                   .arg(validRows)
                                   .arg(validCols));
            rowBound = validRows;
            colBound = validCols;
        } else {
            emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(sheetName).arg(rows).arg(cols));
        }

        // The rows holding content and the columns holding content in those rows: one walk over the stored
        // cells (every cell of the rectangle for an xls sheet).
        emit workerShowLog(QStringLiteral("检测空行空列"));
        QVector<char> rowFilled(rowBound + 1, 0), colFilled(colBound + 1, 0);
        if (const Xlsx::Worksheet *sheet = source.currentWorksheet()) {
            int visited = 0;
            for (const Xlsx::CellReference &at : sheet->storedCells(Xlsx::CellRange(1, 1, rowBound, colBound))) {
                if ((++visited & 0xFFF) == 0 && !running)
                    break;
                if (rowFilled[at.row()] && colFilled[at.column()])
                    continue;
                const Xlsx::Cell *cell = sheet->cellAt(at.row(), at.column());
                if (cell && showsContent(*cell)) {
                    rowFilled[at.row()] = 1;
                    colFilled[at.column()] = 1;
                }
            }
        } else {
            for (int r = 1; r <= rowBound && running; ++r) {
                for (int c = 1; c <= colBound; ++c) {
                    if (!source.readText(r, c).isEmpty()) {
                        rowFilled[r] = 1;
                        colFilled[c] = 1;
                    }
                }
            }
        }
        QVector<int> rowList, colList;
        for (int r = 1; r <= rowBound; ++r)
            if (rowFilled[r])
                rowList.append(r);
        for (int c = 1; c <= colBound; ++c)
            if (colFilled[c])
                colList.append(c);
        emit workerShowLog(
            QStringLiteral("【%1】非空行数：%2，非空列数：%3").arg(sheetName).arg(rowList.size()).arg(colList.size()));
        if (!running)
            break;

        QString chosenName;
        const int total = rowList.size();
        if (total < cellCopyRows) {
            if (!output.addSheetForCopy(sheetName, chosenName)) {
                emit workerOnError(QStringLiteral("<%1>\n添加工作表名称<%2>失败").arg(target, sheetName));
                return Outcome::Stopped;
            }
            SheetStates::keep(source, j, output.currentWorksheet());
            unsaved = true;
            emit workerMessage(status);
            // Slices of about one percent each, so the bar moves as the rows are written.
            const int slice = qMax(1, total / 100);
            for (int from = 0; from < total; from += slice) {
                const int size = qMin(slice, total - from);
                if (!output.writePackedCopy(&source, rowList.mid(from, size), colList, from + 1, true))
                    return Outcome::Stopped;
                sheetProgress((from + size) * 80 / total);
            }
            emit workerMessage(QStringLiteral("提取行高列宽"));
            output.writePackedWidths(&source, colList);
            sheetProgress(85);
            emit workerMessage(QStringLiteral("提取合并单元格"));
            for (const Xlsx::CellRange &merged : source.mergedCells()) {
                const Xlsx::CellRange packed = packedMerge(merged, rowList, colList);
                if (packed.isValid())
                    output.mergeCells(packed);
            }
            sheetProgress(90);
            if (!save()) {
                emit workerOnError(QStringLiteral("保存失败：\n%1").arg(target) + UnreadableFiles::saveReasonNote(working));
                return Outcome::Stopped;
            }
        } else {
            emit workerMessage(status);
            if (!output.addSheetForCopy(sheetName, chosenName)) {
                emit workerOnError(QStringLiteral("添加工作表名失败：\n%1\n%2").arg(target, sheetName));
                return Outcome::Stopped;
            }
            SheetStates::keep(source, j, output.currentWorksheet());
            unsaved = true;
            output.writePackedWidths(&source, colList);
            // Values and heights only, chunk by chunk; the output stays open, so one save ends the sheet.
            for (int from = 0; from < total && running; from += chunkRows) {
                const int size = qMin(chunkRows, total - from);
                if (!output.writePackedCopy(&source, rowList.mid(from, size), colList, from + 1, false))
                    return Outcome::Stopped;
                sheetProgress((from + size) * 95 / total);
            }
            if (!save()) {
                emit workerOnError(QStringLiteral("暂存失败：\n%1\n%2").arg(target, chosenName));
                return Outcome::Stopped;
            }
        }
        packed.insert(sheetName, {rowList, colList});
        sheetProgress(100);
    }
    if (running) {
        keepChartSheets(source, output, sheetNames, packed, fileName);
        unsaved = true;
    }

    // A cancel keeps nothing of the workbook in hand.
    if (!running)
        return Outcome::Done;
    // The closing save; nothing to do when the last sheet's save wrote the workbook as it stands.
    if (unsaved && !save()) {
        emit workerOnError(QStringLiteral("保存失败：\n%1").arg(target) + UnreadableFiles::saveReasonNote(working));
        return Outcome::Stopped;
    }
    const QFileInfo old(target);
    const bool fresh = !old.exists() && !old.isSymLink();
    QString error;
    if (!OutputReplace::commit(working, target, true, &error)) {
        emit workerOnError(error);
        return Outcome::Stopped;
    }
    // A cancel later in the batch takes back the files it created (one that replaced an old file stays).
    if (fresh)
        written.append(target);
    emit workerShowLog(QStringLiteral("完成：") + fileName + QLatin1Char('\n'));
    return Outcome::Done;
}
