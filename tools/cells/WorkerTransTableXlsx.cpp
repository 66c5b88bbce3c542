#include "tools/cells/WorkerTransTableXlsx.h"

#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxformulatext.h>
#include <xlsxhyperlinks.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QFileInfo>
#include <memory>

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
    for (int i = 0; i < n; ++i) {
        const QFileInfo info(filePathListImport.at(i));
        const QString fileName = info.fileName();
        const QString outPath = directory + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xlsx");
        if (!removeFile(outPath)) {
            emit workerOnError(QStringLiteral("导出位置存在同名文件且无法删除（被占用），请重新选择一个导出位置\n") + outPath);
            return;
        }
        std::unique_ptr<SheetDoc> input(new SheetDoc(info.filePath(), nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
        std::unique_ptr<SheetDoc> output(new SheetDoc(outPath, nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
        connect(input.get(), &SheetDoc::signExcelError, this, &Worker::workerOnError);
        connect(input.get(), &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        connect(output.get(), &SheetDoc::signExcelError, this, &Worker::workerOnError);
        connect(output.get(), &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        emit workerShowLog(QStringLiteral("打开：") + fileName);
        const QStringList names = input->sheetNames();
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
            for (int j = 0; j < count && running; ++j) {
                const QString sheetName = names.at(j);
                // A chart sheet holds no cells to turn: it comes as it is, with its chart, chosen or not.
                const Xlsx::AbstractSheet *kind = input->m_xlsx ? input->m_xlsx->workbook()->sheet(j) : nullptr;
                if (kind && kind->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet) {
                    if (!output->addSheetCopy(input.get(), j, sheetName)) {
                        emit workerOnError(QStringLiteral("拷贝工作表失败：\n%1\n%2").arg(fileName, sheetName));
                        return;
                    }
                    if (chosen.contains(j))
                        emit workerShowLog(QStringLiteral("图表工作表【%1】保持不变").arg(sheetName));
                    continue;
                }
                if (!chosen.contains(j)) {
                    // Saved once at the end: a refusal on the way leaves no part of the output behind.
                    if (!output->addSheetCopy(input.get(), j, sheetName)) {
                        emit workerOnError(QStringLiteral("拷贝工作表失败：\n%1\n%2").arg(fileName, sheetName));
                        return;
                    }
                    keepFormulas(input->m_xlsx ? input->currentWorksheet() : nullptr, output->currentWorksheet());
                    if (input->m_xlsx && input->currentWorksheet() && output->currentWorksheet())
                        Xlsx::setHyperlinks(*output->currentWorksheet(), Xlsx::hyperlinks(*input->currentWorksheet()));
                    continue;
                }
                if (!input->openSheet(j)) {
                    emit workerOnError(QStringLiteral("打开工作表失败：\n%1\n%2").arg(fileName, sheetName));
                    return;
                }
                if (!output->m_xlsx || !output->m_xlsx->addSheet(sheetName)) {
                    emit workerOnError(QStringLiteral("创建工作表失败：\n%1\n%2").arg(fileName, sheetName));
                    return;
                }
                // The block up to the last value is turned; formatted blanks beyond it (a fill left at XFD1048576)
                // keep their places where the turned block leaves them room.
                const ValueArea values = valueArea(*input);
                const int rows = values.rows;
                const int columns = values.columns;
                if (rows > LastColumn)
                    emit workerWarning(QStringLiteral("【%1】【%2】超过16384行，第16385行起的数据无法转置").arg(fileName, sheetName));
                const auto insideData = [&](int r, int c) { return r <= rows && c <= columns; };
                const auto insideTurned = [&](int r, int c) { return r <= columns && c <= rows; };
                const auto copyCell = [&](int r, int c) {
                    const bool turned = insideData(r, c);
                    if (turned ? r > LastColumn : insideTurned(r, c))
                        return;
                    const QVariant value = input->read(r, c, 0);
                    const Xlsx::Format format = input->getCellFormat(r, c);
                    if (!value.isValid() && !format.isValid())
                        return;
                    if (turned)
                        output->write(c, r, value, format);
                    else
                        output->write(r, c, value, format);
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
            }
            if (!output->save()) {
                emit workerOnError(QStringLiteral("保存失败：\n%1").arg(outPath));
                return;
            }
        }
        updateProgress((i + 1) * 100 / n);
        emit workerShowLog(QStringLiteral("关闭：") + fileName + QLatin1Char('\n'));
        if (i + 1 == n || !running) {
            finishTask(directory);
            return;
        }
    }
}
