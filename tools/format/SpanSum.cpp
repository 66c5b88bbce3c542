/*
 * Fills the merged cells of one column with formulas across a batch of workbooks, either through
 * the installed office suite or directly in the file. The page opens the dialog, keeps the
 * accepted choices, asks for an export folder and hands everything to launchTask with one slot of
 * each worker. The workers supply callbacks to a WorkbookBatch loop, and workOnSheet handles a
 * single sheet and answers with a verdict. Both test `running` before each merged area, so a stop
 * takes effect between two areas. A refused formula costs a warning, not the task.
 */
#include "tools/format/SpanSum.h"

#include "tools/format/SpanSumDialog.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <officeformula.h>
#include <xlsxcellformula.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QAxObject>
#include <QRegularExpression>

using WorkbookBatch::Verdict;

namespace {

QString failedFormula(const QString &address, const QString &formula)
{
    return QStringLiteral(" %1单元格填写公式 %2 失败").arg(address, formula);
}

// A formula as the suite reads it back, for comparing with what was written: no blanks, one letter case.
QString comparable(QString formula)
{
    formula.remove(QRegularExpression(QStringLiteral("\\s")));
    // With both sides folded this way, a written "=Sum(C2:C4)" equals "=SUM(C2:C4)" read back.
    return formula.toUpper();
}

// A sheet where no formula went in is passed with its reason, in both modes: no merged cell starts in the column,
// or every formula there failed (each already named).
void passWithoutFormulas(Worker *worker, WorkbookBatch::LoopBase &loop, const QString &sheetName,
                         const QString &letters, bool merged)
{
    const QString reason = merged ? QStringLiteral("【%1】的%2列没有写入任何公式").arg(sheetName, letters)
                                  : QStringLiteral("【%1】的%2列没有合并单元格").arg(sheetName, letters);
    loop.passSheet(reason);
    emit worker->workerWarning(reason + QStringLiteral("，跳过"));
}

} // namespace

SpanSum::SpanSum(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    // Qt can only queue a signal argument to another thread when its type is registered, so this
    // has to happen before the task signal is emitted.
    SpanSumInfo::registerMetaTypes();
    sheetFilter.type = SheetFilterType::ActiveSheet;
    // The page deletes itself when closed, so it must be created on the heap and not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、需要提前设置好合并单元格。"),
                       QStringLiteral("2、一次只处理一个合并单元格的列，程序自动填入公式")}});
    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用您电脑的办公软件批量作业，速度较慢，但不会丢失设置。"),
          QStringLiteral("普通模式：不依赖办公软件，速度特快，但只适合简单表格。单元格样式、公式、货币符号、超链接、打印设置等会丢失，"
                         "只能保证数值、文字准确。普通模式对xlsx文件支持比较好，xls格式支持比较差。")}});
    ExcelBaseList::getAboutList();
}

SpanSum::~SpanSum() = default;

void SpanSum::slotOnPushButtonExportClicked()
{
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new SpanSumDialog(sheetFilter, spanSumInfo, this);
    // The dialog emits its signal before it closes, so slotOnDialogAccept, with the folder choice
    // and the launch, runs inside exec() while the dialog still exists. deleteLater() therefore
    // comes after exec() has returned.
    connect(dialog, &SpanSumDialog::signalOnDialogAccept, this, &SpanSum::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void SpanSum::slotOnDialogAccept(SheetFilterInfo filter, SpanSumInfo info)
{
    // Stored before the checks below, so the next dialog opens with these choices even when the
    // launch is given up here.
    sheetFilter = filter;
    spanSumInfo = info;
    if (SheetToolPage::refusesXlsActiveSheet(this, filter.type))
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // The signal and both worker slots share one parameter list, so a change to the arguments or
    // their order has to be made in all three.
    launchTask(&SpanSum::siganlToSpanSum, &WorkerSpanSumXlsx::slotToSpanSum, &WorkerSpanSumCom::slotToSpanSum,
               filePathList, exportList, directory, isCover, sheetFilter, spanSumInfo);
}

WorkerSpanSumCom::WorkerSpanSumCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerSpanSumCom::slotToSpanSum(QStringList filePathListImport, QStringList filePathListExport,
                                     QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                     SpanSumInfo spanSumInfo)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    // The callback captures `loop` and `spanSumInfo` by reference. That holds because loop.run()
    // is called at the end of this same function, while both still exist.
    loop.workOnSheet = [this, &loop, &spanSumInfo](WorkbookBatch::ComBook &, QAxObject *sheet, int) {
        const QString sheetName = sheet->dynamicCall("Name").toString();
        int lastRow = 0;
        int lastColumn = 0;
        getDataRange(sheet, lastRow, lastColumn);
        if (lastRow < 1 || lastColumn < 1) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }
        const QString letters = columnToLetters(spanSumInfo.sumCol);
        int written = 0;
        bool merged = false;
        for (const Xlsx::CellRange &area : getMergedRanges(sheet, Xlsx::CellRange())) {
            if (!running)
                break;
            // Only the left edge of an area counts: with result column 2, B2:C4 is filled and
            // A2:B4 is passed over.
            if (area.firstColumn() != spanSumInfo.sumCol)
                continue;
            // Set before the write is tried, so that a sheet whose formulas all fail is told apart
            // from one without merged cells in the column.
            merged = true;
            // Only the top-left cell of a merged area shows a value. For B2:B4 the address is "B2"
            // and the formula covers rows 2 to 4.
            const QString address = letters + QString::number(area.firstRow());
            QAxObject *cell = sheet->querySubObject("Range(const QString &)", address);
            if (!cell)
                continue;
            const QString formula = spanSumInfo.formula(area.firstRow(), area.lastRow());
            setComProperty(cell, "Formula", formula);
            // The WPS form reports nothing about the write: what the cell holds now tells.
            if (comparable(cell->dynamicCall("Formula").toString()) != comparable(formula))
                emit workerWarning(failedFormula(address, formula));
            else
                ++written;
            // querySubObject makes the cell a child of the sheet object, so without this delete
            // the cells would pile up until the sheet object goes.
            delete cell;
        }
        // Without the test of `running`, a sheet cut short by a stop would be reported as one that
        // got no formula.
        if (written == 0 && running)
            passWithoutFormulas(this, loop, sheetName, letters, merged);
        return Verdict::Go;
    };
    loop.run();
}

WorkerSpanSumXlsx::WorkerSpanSumXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerSpanSumXlsx::slotToSpanSum(QStringList filePathListImport, QStringList filePathListExport,
                                      QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                      SpanSumInfo spanSumInfo)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    // Opening a sheet makes it the active one: the first chosen sheet becomes active only when it exists, else the
    // workbook keeps the sheet that was active.
    loop.work = [&loop](WorkbookBatch::XlsxBook &book) {
        Xlsx::Workbook *workbook = book.doc->m_xlsx ? book.doc->m_xlsx->workbook() : nullptr;
        // Has to be read before workSheetBySheet, because the callback below opens sheets and so
        // changes the active one.
        const int before = workbook ? workbook->activeSheetIndex() : -1;
        const Verdict verdict = loop.workSheetBySheet(book);
        if (workbook && !book.chosen.isEmpty()) {
            const int first = book.chosen.first();
            // Indexes count from 0: in a workbook with three sheets a first choice of 2 becomes
            // active, while 3 does not exist and brings back the sheet noted in `before`.
            workbook->setActiveSheet(first < book.sheetNames.size() ? first : before);
        }
        return verdict;
    };
    loop.workOnSheet = [this, &loop, &spanSumInfo](WorkbookBatch::XlsxBook &book, int index) {
        SheetDoc *doc = book.doc;
        // A sheet that cannot be opened yields the verdict of loop.stop, whereas a blank one is
        // passed and the loop goes on. The index counts from 0, so the message adds 1.
        if (!doc->openSheet(index))
            return loop.stop(QStringLiteral("打开工作表失败：\n%1\n【%2】").arg(book.name, QString::number(index + 1)));
        const QString sheetName = doc->sheetName(index);
        if (valueArea(*doc).isEmpty()) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }
        Xlsx::Worksheet *sheet = doc->currentWorksheet();
        const QString letters = columnToLetters(spanSumInfo.sumCol);
        int written = 0;
        bool merged = false;
        for (const Xlsx::CellRange &area : doc->mergedCells()) {
            if (!running)
                break;
            if (area.firstColumn() != spanSumInfo.sumCol || !sheet)
                continue;
            merged = true;
            // The text starts with "=". The check and the calculation of the result take it whole,
            // while the cell formula is stored without that sign, hence mid(1): "=Sum(C2:C4)" is
            // stored as "Sum(C2:C4)".
            const QString formula = spanSumInfo.formula(area.firstRow(), area.lastRow());
            // A text the parser refuses would make the file need repair.
            if (!Office::isValidFormula(formula)) {
                emit workerWarning(failedFormula(letters + QString::number(area.firstRow()), formula));
                continue;
            }
            // Stored with the result it gives there, as a suite stores it.
            sheet->writeFormula(area.firstRow(), spanSumInfo.sumCol, Xlsx::CellFormula(formula.mid(1)),
                                Xlsx::Format(),
                                Office::formulaResultAt(formula, sheet, area.firstRow(), spanSumInfo.sumCol));
            // Counts the areas that passed the formula check, so 0 after a full pass means that
            // the sheet has to be reported with a reason.
            ++written;
        }
        if (written == 0 && running)
            passWithoutFormulas(this, loop, sheetName, letters, merged);
        return Verdict::Go;
    };
    loop.run();
}
