#include "tools/extract/WorkerExtrCellXlsx.h"

#include "tools/cells/RowTeamWork.h"
#include "workers/OutputReplace.h"
#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <QFile>
#include <QFileInfo>

using WorkbookBatch::Verdict;
using WorkbookBatch::XlsxBook;

namespace {

// The three source cells before each extracted line: small, centred, wrapped, framed, white.
Xlsx::Format sourceCellFormat()
{
    Xlsx::Format format;
    format.setFontName(QStringLiteral("宋体"));
    format.setFontSize(9);
    format.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    format.setVerticalAlignment(Xlsx::Format::AlignVCenter);
    format.setBorderStyle(Xlsx::Format::BorderThin);
    format.setTextWrap(true);
    format.setPatternBackgroundColor(Qt::white);
    format.setFontColor(Qt::black);
    return format;
}

} // namespace

void WorkerExtrCellXlsx::slotToExtrCell(QStringList filePathListImport, QString filePathExport,
                                        SheetFilterInfo sheetFilter, RowTeamRange set)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, {}, filePathExport, false, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.readOnly = true;
    loop.variation.documentErrorsEndTask = false;
    loop.variation.skipUnreadable = true;

    const bool rows = set.unit == QStringLiteral("行");
    const Xlsx::Format sourceFormat = sourceCellFormat();
    // The output stays open from the first extracted sheet to the end of the task and is saved once; an error
    // saves what was extracted before it is reported.
    SheetDoc *output = nullptr;
    bool extracted = false;
    // Whether the output took its place: a cancel removes only what the task wrote.
    bool written = false;
    const auto save = [&] {
        const bool saved = output->save();
        written = written || saved;
        return saved;
    };
    const auto failAfterSave = [&](QString text) {
        if (extracted && save())
            text += QStringLiteral("\n已提取的内容已保存：") + filePathExport;
        return loop.stop(text);
    };
    loop.wroteNothing = [&] { return !extracted; };
    loop.nothingWrittenNotice = QStringLiteral("任务结束，没有提取到任何内容，未生成文件");

    loop.choose = [&](XlsxBook &book) { return loop.chooseSheetsFromFirst(book); };
    loop.workOnSheet = [&](XlsxBook &book, int index) {
        SheetDoc *source = book.doc;
        const QString sheetName = source->sheetName(index);
        if (!source->openSheet(index))
            return failAfterSave(QStringLiteral("打开工作表失败：\n%1\n%2").arg(sheetName, book.name));
        // The rows and columns up to the last value are what the rules see and what is copied: formatted blanks
        // beyond it hold nothing to extract.
        const ValueArea area = valueArea(*source);
        source->m_rows = area.rows;
        source->m_cols = area.columns;
        const int sourceRows = source->m_rows;
        const int sourceCols = source->m_cols;
        if (sourceRows == 0 || sourceCols == 0) {
            loop.passBlankSheet(sheetName, QStringLiteral("跳过空白的工作表【%1】【%2】").arg(book.name, sheetName));
            return Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                               .arg(book.name, sheetName, QString::number(sourceRows), QString::number(sourceCols)));
        if (!output) {
            // An old file of the output's name stays until the output is saved whole.
            output = new SheetDoc(FileReplace::temporaryPath(filePathExport), this, QStringLiteral("UTF-8"),
                                  QStringLiteral(","));
            OutputReplace::replaceWhenSaved(*output, filePathExport);
            connect(output, &SheetDoc::signExcelError, this, &Worker::workerOnError);
        }
        // Opening the sheet again measures what is written so far, as the saved file would.
        if (!output->openSheet(0))
            return failAfterSave(QStringLiteral("打开工作表失败：\n%1").arg(book.name));

        const QList<RowTeam> runs = locateRowTeams(source, set);
        if (runs.isEmpty()) {
            emit workerWarning(QStringLiteral("【%1】【%2】根据指定的条件没有定位到%3范围，跳过该工作表")
                                   .arg(book.name, sheetName, set.unit));
            loop.passSheet(QStringLiteral("【%1】根据指定的条件没有定位到%2范围").arg(sheetName, set.unit));
            return Verdict::Go;
        }
        const bool firstSheetOfTask = book.ordinal == 0 && index == book.chosen.first();
        const int dataStart = set.showSource ? 4 : 1;
        const QString baseName = QFileInfo(book.source).completeBaseName();
        int next = (rows ? output->m_rows : output->m_cols) + 1;
        for (const RowTeam &run : runs) {
            if (!running)
                break;
            Xlsx::CellRange block;
            if (rows)
                block = Xlsx::CellRange(run.first, 1, run.last, sourceCols);
            else
                block = Xlsx::CellRange(1, run.first, sourceRows, run.last);
            if (set.showSource) {
                for (int line = run.first; line <= run.last; ++line) {
                    const int at = next + line - run.first;
                    const QVariant cells[] = {baseName, sheetName, line};
                    for (int i = 0; i < 3; ++i) {
                        if (rows)
                            output->write(at, i + 1, cells[i], sourceFormat);
                        else
                            output->write(i + 1, at, cells[i], sourceFormat);
                    }
                }
            }
            const bool copied = rows ? output->writeRangeCopy(source, block, next, dataStart, true)
                                     : output->writeRangeCopy(source, block, dataStart, next, true);
            if (!copied)
                return failAfterSave(QStringLiteral("提取区域数据失败：%1").arg(block.toString()));
            extracted = true;
            if (!rows && set.showSource && firstSheetOfTask) {
                for (int col = run.first; col <= run.last; ++col)
                    output->setColumnWidth(next + col - run.first, source->columnWidth(col));
            }
            next += run.size();
            emit workerShowLog(RowTeamWork::doneLine(sheetName, set, run));
        }
        if (set.showSource && firstSheetOfTask) {
            if (rows) {
                output->setColumnWidth(1, 24);
                output->setColumnWidth(2, 12);
            } else {
                output->setRowHeight(1, 20);
                output->setRowHeight(2, 20);
            }
        }
        emit workerShowLog(QStringLiteral("完成：【%1】\n").arg(sheetName));
        return Verdict::Go;
    };
    loop.afterLoop = [&] {
        if (running && extracted)
            written = OutputReplace::save(*output, this, QStringLiteral("保存失败：\n%1").arg(filePathExport)) || written;
    };
    loop.run();

    delete output;
    // A cancelled task leaves no output; an old file it never replaced stays.
    if (!running && written)
        QFile::remove(filePathExport);
}
