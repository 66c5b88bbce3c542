#include "tools/cells/WorkerTransTableXlsx.h"

#include "tools/cells/TransTableObjects.h"
#include "workers/OutputReplace.h"
#include "workers/SheetStates.h"
#include "workers/TaskOutputs.h"
#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>
#include <sheetdoc_cellcopy.h>
#include <sheetdoc_replace.h>
#include <sheetdoc_xls.h>
#include <xls.h>
#include <xlsxcellrange.h>
#include <xlsxchartsheetmove.h>
#include <xlsxsheetcharts.h>
#include <xlsxdocument.h>
#include <xlsxformulatext.h>
#include <xlsxhyperlinks.h>
#include <xlsxsheetcopy.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The last row and column an xlsx sheet can hold.
constexpr int LastRow = 1048576;
constexpr int LastColumn = 16384;

// A sheet copied as it is keeps its formulas (the copy wrote their results), each with the result it has.
void keepFormulas(const Xlsx::Worksheet *from, Xlsx::Worksheet *to)
{
    if (!from || !to || !from->hasFormulas())
        return;
    for (const Xlsx::CellReference &ref : from->storedCells()) {
        const Xlsx::Cell *cell = from->cellAt(ref.row(), ref.column());
        const QString text = cell && cell->hasFormula() ? Xlsx::formulaTextAt(from, ref.row(), ref.column()) : QString();
        if (text.isEmpty())
            continue;
        const Xlsx::Cell *copied = to->cellAt(ref.row(), ref.column());
        const QVariant result = copied && copied->cellType() != Xlsx::Cell::EmptyType ? copied->value() : QVariant();
        to->writeFormula(ref.row(), ref.column(), Xlsx::CellFormula(text), Xlsx::Format(), result);
    }
}

} // namespace

// The chart sheets of an xls input, which its sheet list leaves out, go between the sheets as they were; one of a
// kind that does not convert is named.
void WorkerTransTableXlsx::keepXlsChartSheets(const SheetDoc &input, SheetDoc &output, const QStringList &names,
                                              const QString &fileName)
{
    const auto sheetOf = [&](int index) { return output.m_xlsx->workbook()->sheet(names.value(index)); };
    for (const QString &chart : SheetDocXls::addXlsChartSheets(*input.m_xlsBook, *output.m_xlsx->workbook(), sheetOf))
        emit workerWarning(QStringLiteral("【%1】的图表工作表【%2】无法转换，已略过").arg(fileName, chart));
}

WorkerTransTableXlsx::WorkerTransTableXlsx(QObject *parent) : Worker(parent) {}

void WorkerTransTableXlsx::slotToTransTable(QStringList filePathListImport, QString directory,
                                            SheetFilterInfo sheetFilter)
{
    emit workerMessage(QStringLiteral("批量作业"));
    const int n = filePathListImport.size();
    if (n < 1 || !running) {
        finishTask(directory);
        return;
    }
    // a.xls and a.xlsx of one batch give a.xlsx and a-1.xlsx: no output replaces an input or another output.
    TaskOutputs outputs(directory, filePathListImport);
    // A failure ends the batch; its box names the inputs written before it and those not reached.
    QStringList finished;
    const auto stopNote = [&](int i) {
        if (n < 2)
            return QString();
        QStringList left;
        for (int k = i + 1; k < n; ++k)
            left << QFileInfo(filePathListImport.at(k)).fileName();
        return WorkbookBatch::stopNote(finished, left, false);
    };
    for (int i = 0; i < n; ++i) {
        const QFileInfo info(filePathListImport.at(i));
        const QString fileName = info.fileName();
        QString error;
        const QString outPath = outputs.claim({}, info.completeBaseName(), QStringLiteral(".xlsx"), &error);
        if (outPath.isEmpty()) {
            emit workerOnError(error + stopNote(i));
            return;
        }
        // A failure the documents report ends the task there: nothing of this input or of the later ones is written.
        bool failed = false;
        std::unique_ptr<SheetDoc> input(new SheetDoc(info.filePath(), nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
        // Written beside its path: an old file there stays until the output is saved whole.
        std::unique_ptr<SheetDoc> output(
            new SheetDoc(FileReplace::temporaryPath(outPath), nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
        OutputReplace::replaceWhenSaved(*output, outPath);
        const auto onError = [this, &failed, &stopNote, i](const QString &text) {
            if (!failed)
                emit workerOnError(text + stopNote(i));
            failed = true;
        };
        const auto fail = onError;
        connect(input.get(), &SheetDoc::signExcelError, this, onError);
        connect(input.get(), &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        connect(output.get(), &SheetDoc::signExcelError, this, onError);
        connect(output.get(), &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        emit workerShowLog(QStringLiteral("打开：") + fileName);
        const QStringList names = input->sheetNames();
        if (failed)
            return;
        const int count = names.size();

        // The chosen positions, 0-based; empty when the input is skipped.
        QVector<int> chosen;
        if (sheetFilter.type == SheetFilterType::ActiveSheet) {
            const QString active = input->activeSheetName();
            if (active.isEmpty())
                emit workerWarning(QStringLiteral("【%1】未获取到活动工作表（普通模式下仅支持xlsx格式），跳过该文件").arg(fileName));
            else if (!names.contains(active))
                emit workerWarning(QStringLiteral("【%1】定位活动工作表失败，跳过该文件").arg(fileName));
            else
                chosen.append(names.indexOf(active));
        } else {
            for (int number : sheetFilter.selectSheets(names)) {
                if (number > count)
                    emit workerWarning(QStringLiteral("输入的工作表编号：%1，大于当前文件的工作表个数：%2")
                                           .arg(QString::number(number), QString::number(count)));
                else
                    chosen.append(number - 1);
            }
            if (chosen.isEmpty())
                emit workerWarning(QStringLiteral("【%1】没有匹配到满足条件的工作表，跳过该文件").arg(fileName));
        }

        if (!chosen.isEmpty()) {
            // What cannot follow its cells is named, once per sheet and kind.
            const auto name = [&](const QString &sheetName, const QStringList &kinds) {
                for (const QString &kind : kinds)
                    emit workerWarning(QStringLiteral("【%1】【%2】中的%3无法随单元格转置，已略过").arg(fileName, sheetName, kind));
            };
            // Hidden and very hidden sheets stay so, a protected sheet stays protected.
            const auto keepState = [&](int j) { SheetStates::keep(*input, j, output->currentWorksheet()); };
            // The worksheets turned, by name.
            QStringList turned;
            for (int j : qAsConst(chosen)) {
                if (!input->isChartSheet(j))
                    turned.append(names.at(j));
            }
            const auto readsTurned = [&turned](const QStringList &sources) {
                for (const QString &source : sources)
                    if (turned.contains(source, Qt::CaseInsensitive))
                        return true;
                return false;
            };
            // The block each turned sheet turns, its last row and column, known before any chart is drawn.
            QHash<QString, QPair<int, int>> blocks;
            for (int j : qAsConst(chosen)) {
                if (!turned.contains(names.at(j)) || !input->openSheet(j) || failed)
                    continue;
                const ValueArea values = valueArea(*input);
                blocks.insert(names.at(j), {std::min(values.rows, LastColumn), values.columns});
            }
            // Where a block a chart reads is read once every chosen sheet is turned.
            const auto move = [&blocks](const Xlsx::ChartCells &from, Xlsx::ChartCells &to) {
                to = from;
                for (auto block = blocks.constBegin(); block != blocks.constEnd(); ++block)
                    if (from.sheet.compare(block.key(), Qt::CaseInsensitive) == 0)
                        return TransTableObjects::turnedBlock(from, to, block.key(), block->first, block->second);
                return true;
            };
            // The sheets copied as they were whose charts read turned cells.
            QStringList chartReaders;
            for (int j = 0; j < count && running; ++j) {
                const QString sheetName = names.at(j);
                // An xls file's chart sheets are built from its records beside the copies of the sheets they read.
                if (input->m_xlsBook && input->isChartSheet(j))
                    continue;
                // A chart sheet holds no cells to turn: it comes as it is, with its chart, chosen or not.
                const Xlsx::AbstractSheet *kind = input->m_xlsx ? input->m_xlsx->workbook()->sheet(j) : nullptr;
                if (kind && kind->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet) {
                    // One reading turned cells keeps its references as they are, to be turned below.
                    if (readsTurned(Xlsx::sheetsReadByCharts(*kind))) {
                        if (!Xlsx::copyChartSheet(*kind, *output->m_xlsx->workbook(),
                                                  SheetDoc::copySheetName(sheetName, output->m_xlsx->sheetNames()))) {
                            fail(QStringLiteral("拷贝工作表失败：\n%1\n%2").arg(fileName, sheetName));
                            return;
                        }
                        continue;
                    }
                    if (!output->addSheetCopy(input.get(), j, sheetName)) {
                        fail(QStringLiteral("拷贝工作表失败：\n%1\n%2").arg(fileName, sheetName));
                        return;
                    }
                    if (chosen.contains(j))
                        emit workerShowLog(QStringLiteral("图表工作表【%1】保持不变").arg(sheetName));
                    continue;
                }
                if (!chosen.contains(j)) {
                    // Saved once at the end: a refusal on the way leaves no part of the output behind.
                    if (!output->addSheetCopy(input.get(), j, sheetName) || failed) {
                        fail(QStringLiteral("拷贝工作表失败：\n%1\n%2").arg(fileName, sheetName));
                        return;
                    }
                    keepFormulas(input->m_xlsx ? input->currentWorksheet() : nullptr, output->currentWorksheet());
                    if (input->m_xlsx && input->currentWorksheet() && output->currentWorksheet())
                        Xlsx::setHyperlinks(*output->currentWorksheet(), Xlsx::hyperlinks(*input->currentWorksheet()));
                    keepState(j);
                    if (const Xlsx::AbstractSheet *from = input->m_xlsx ? input->m_xlsx->workbook()->sheet(j) : nullptr;
                        from && readsTurned(Xlsx::sheetsReadByCharts(*from)))
                        chartReaders.append(output->currentWorksheet()->sheetName());
                    continue;
                }
                if (!input->openSheet(j) || failed) {
                    fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(fileName, sheetName));
                    return;
                }
                if (!output->m_xlsx || !output->m_xlsx->addSheet(sheetName)) {
                    fail(QStringLiteral("创建工作表失败：\n%1\n%2").arg(fileName, sheetName));
                    return;
                }
                Xlsx::Worksheet *target = output->currentWorksheet();
                // The block up to the last value is turned; formatted blanks beyond it (a fill left at XFD1048576)
                // keep their places where the turned block leaves them room.
                const ValueArea values = valueArea(*input);
                const int rows = values.rows;
                const int columns = values.columns;
                if (rows > LastColumn)
                    emit workerWarning(QStringLiteral("【%1】【%2】超过16384行，第16385行起的数据无法转置").arg(fileName, sheetName));
                const auto insideData = [&](int r, int c) { return r <= rows && c <= columns; };
                const auto insideTurned = [&](int r, int c) { return r <= columns && c <= rows; };
                // Each value keeps its kind: an error (typed, or a formula's result) is written as that error.
                const auto copyCell = [&](int r, int c) {
                    const bool turned = insideData(r, c);
                    if (turned ? r > LastColumn : insideTurned(r, c))
                        return;
                    const int toRow = turned ? c : r;
                    const int toColumn = turned ? r : c;
                    const Xlsx::Format format = input->getCellFormat(r, c);
                    if (input->m_xlsx) {
                        SheetDocCopy::writeCellCopy(*input, r, c, target, toRow, toColumn, format);
                        return;
                    }
                    const QVariant value = input->read(r, c, 0);
                    if (!value.isValid() && !format.isValid())
                        return;
                    const std::optional<Xls::Cell> stored =
                        input->m_xlsSheet ? input->m_xlsSheet->cell(r - 1, c - 1) : std::nullopt;
                    if (stored && stored->type == Xls::ValueType::Error
                        && target->writeError(toRow, toColumn, value.toString(), format))
                        return;
                    output->write(toRow, toColumn, value, format);
                };
                // A sparse xlsx sheet is walked by its stored cells, never by its whole rectangle. A cancel lets
                // the sheet in hand finish.
                if (Xlsx::Worksheet *sheet = input->m_xlsx ? input->currentWorksheet() : nullptr) {
                    for (const Xlsx::CellReference &ref : sheet->storedCells())
                        copyCell(ref.row(), ref.column());
                } else {
                    for (int r = 1; r <= rows; ++r)
                        for (int c = 1; c <= columns; ++c)
                            copyCell(r, c);
                }
                if (failed)
                    return;
                for (const Xlsx::CellRange &range : input->mergedCells()) {
                    const bool turned = insideData(range.firstRow(), range.firstColumn());
                    const Xlsx::CellRange placed = turned ? Xlsx::CellRange(range.firstColumn(), range.firstRow(),
                                                                            range.lastColumn(), range.lastRow())
                                                          : range;
                    if (placed.lastRow() > LastRow || placed.lastColumn() > LastColumn
                        || (!turned && insideTurned(placed.firstRow(), placed.firstColumn())))
                        continue;
                    output->m_xlsx->mergeCells(placed, input->getCellFormat(range.firstRow(), range.firstColumn()));
                }
                // Links go where their cells went.
                if (input->m_xlsx && input->currentWorksheet() && output->currentWorksheet()) {
                    QList<Xlsx::Hyperlink> links;
                    for (Xlsx::Hyperlink link : Xlsx::hyperlinks(*input->currentWorksheet())) {
                        const Xlsx::CellRange range = link.range;
                        if (insideData(range.lastRow(), range.lastColumn())) {
                            if (range.lastRow() > LastColumn)
                                continue;
                            link.range = Xlsx::CellRange(range.firstColumn(), range.firstRow(), range.lastColumn(),
                                                         range.lastRow());
                        } else if (insideTurned(range.firstRow(), range.firstColumn())) {
                            continue;
                        }
                        links.append(link);
                    }
                    Xlsx::setHyperlinks(*output->currentWorksheet(), links);
                }
                // Pictures and notes go with their cells, charts read the turned cells.
                name(sheetName, TransTableObjects::transpose(*input, std::min(rows, LastColumn), columns, *target, move));
                keepState(j);
                if (failed)
                    return;
            }
            if (input->m_xlsBook && output->m_xlsx)
                keepXlsChartSheets(*input, *output, names, fileName);
            // A chart on a sheet copied as it was that reads turned cells is left out and named: the copy made it
            // wait for a copy of the sheet it reads, which a turned sheet is not.
            for (const QString &reader : qAsConst(chartReaders)) {
                auto *copied = dynamic_cast<Xlsx::Worksheet *>(output->m_xlsx->workbook()->sheet(reader));
                int gone = 0;
                for (const QString &read : copied ? Xlsx::sheetsReadByCharts(*copied) : QStringList())
                    if (!output->m_xlsx->workbook()->sheet(read))
                        gone += Xlsx::deleteChartsReading(*copied, read);
                if (gone > 0)
                    emit workerWarning(QStringLiteral("【%1】【%2】中的图表读取转置的单元格，无法随之转置，已略过").arg(fileName, reader));
            }
            // A chart sheet plotting turned cells plots them where they went, or is left out and named.
            for (int k = 0; output->m_xlsx && k < output->m_xlsx->workbook()->sheetCount(); ++k) {
                Xlsx::AbstractSheet *chartSheet = output->m_xlsx->workbook()->sheet(k);
                if (!readsTurned(Xlsx::sheetsReadByCharts(*chartSheet)))
                    continue;
                if (chartSheet->sheetType() != Xlsx::AbstractSheet::ST_ChartSheet)
                    continue;
                if (Xlsx::moveChartSheetReferences(*chartSheet, move))
                    continue;
                const QString chartName = chartSheet->sheetName();
                output->m_xlsx->deleteSheet(chartName);
                --k;
                emit workerWarning(QStringLiteral("【%1】的图表工作表【%2】无法随单元格转置，已略过").arg(fileName, chartName));
            }
            if (failed || !output->save()) {
                fail(OutputReplace::oldFileStayed(*output) ? OutputReplace::oldFileRefusal + outPath
                                                            : QStringLiteral("保存失败：\n%1").arg(outPath));
                return;
            }
            outputs.recordCreated(outPath, false);
            finished << fileName;
        }
        updateProgress((i + 1) * 100 / n);
        emit workerShowLog(QStringLiteral("关闭：") + fileName + QLatin1Char('\n'));
        if (i + 1 == n || !running) {
            finishTask(directory);
            return;
        }
    }
}
