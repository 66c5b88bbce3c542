/*
 * Colours one sheet of an xlsx file directly through the workbook library, without the office
 * suite. The slot opens the sheet, takes its extent from the last value, rewrites the format of
 * each cell row by row through writeCell, saves the document and then commits it to the target
 * path, if there is one. The early returns leave the target as it was, and finishTask is reached
 * only after both the save and the commit succeed.
 */
#include "tools/format/WorkerDiffColorXlsx.h"

#include "workers/OutputReplace.h"
#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <xlsxdocument.h>
#include <xlsxformat.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QFileInfo>

WorkerDiffColorXlsx::WorkerDiffColorXlsx(QObject *parent) : Worker(parent) {}

WorkerDiffColorXlsx::WorkerDiffColorXlsx(const DiffColorTarget &target, QObject *parent)
    : Worker(parent)
    , m_target(target)
{
}

void WorkerDiffColorXlsx::slotToDiffColor(QString filePath, int sheetIndex, int headRows, bool isSpan,
                                          QList<RowTeam> rowTeams, TableStyle style)
{
    const QString result = m_target.path.isEmpty() ? filePath : m_target.path;
    const QString fileName = QFileInfo(result).fileName();
    SheetDoc doc(filePath, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    // Connected before openSheet, so that what the document reports while opening already reaches
    // this worker's signals.
    connect(&doc, &SheetDoc::signExcelError, this, &Worker::workerOnError);
    connect(&doc, &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
    if (!doc.openSheet(sheetIndex)) {
        emit workerOnError(QStringLiteral("打开工作表失败：\n%1").arg(fileName));
        return;
    }
    if (!doc.m_xlsx) {
        emit workerOnError(QStringLiteral("【%1】文件类型xls不支持").arg(fileName));
        return;
    }
    // Formatted blanks beyond the last value are not coloured: the rows and columns up to it are.
    const ValueArea values = valueArea(doc);
    const int rows = values.rows;
    const int columns = values.columns;
    // A blank sheet is an error here and the target is not replaced, unlike in the office-suite
    // worker, which warns and finishes the task.
    if (rows < 1 || columns < 1) {
        emit workerOnError(QStringLiteral("选择的工作表内容为空：\n%1").arg(doc.sheetName(sheetIndex)));
        return;
    }
    Xlsx::Worksheet *sheet = doc.currentWorksheet();
    Xlsx::Document *xlsx = doc.m_xlsx;
    const auto colourRow = [&](int row, const ColorPair &pair) {
        for (int column = 1; column <= columns; ++column)
            writeCell(xlsx, sheet, row, column, pair.font, pair.back);
    };
    if (isSpan) {
        // Capped at the used rows: with headRows 3 on a sheet of 2 rows, no third row of blank
        // formatted cells is created.
        for (int row = 1; row <= qMin(headRows, rows); ++row)
            colourRow(row, {style.headFont, style.headBack});
        for (int g = 0; g < rowTeams.size() && running; ++g) {
            const ColorPair pair = groupColors(style, g);
            // A group may reach past the last value row, so its end is capped too. `running` is
            // read for each row, so a stop need not wait for the end of a tall group.
            for (int row = rowTeams.at(g).first; row <= qMin(rowTeams.at(g).last, rows) && running; ++row)
                colourRow(row, pair);
        }
    } else {
        for (int row = 1; row <= rows && running; ++row)
            colourRow(row, rowColors(style, row, headRows));
    }
    // A stopped task saves nothing.
    if (!running)
        return;
    xlsx->workbook()->setActiveSheet(sheetIndex);
    if (!doc.save()) {
        emit workerOnError(QStringLiteral("保存失败：\n%1").arg(result));
        return;
    }
    QString error;
    // The commit moves the file as saved on disk, so it has to come after doc.save().
    if (!m_target.path.isEmpty() && !OutputReplace::commit(filePath, m_target.path, m_target.trashOld, &error)) {
        emit workerOnError(error);
        return;
    }
    updateProgress(100);
    emit workerShowLog(QStringLiteral("关闭：") + fileName + QLatin1Char('\n'));
    finishTask(result);
}

void WorkerDiffColorXlsx::writeCell(Xlsx::Document *xlsx, Xlsx::Worksheet *pWorkSheet, int row, int col,
                                    QColor fontColor, QColor bgColor)
{
    Q_UNUSED(xlsx);
    // Only the format changes: values, formulas of every kind and their stored results stay as they are.
    Xlsx::Format format = pWorkSheet->hasCell(row, col) ? pWorkSheet->cellFormat(row, col) : Xlsx::Format();
    if (!format.isValid())
        format = Xlsx::Format();
    format.setBorderStyle(Xlsx::Format::BorderThin);
    format.setFontColor(fontColor);
    format.setFillPattern(Xlsx::Format::PatternSolid);
    format.setPatternBackgroundColor(bgColor);
    pWorkSheet->setCellFormat(row, col, format);
}
