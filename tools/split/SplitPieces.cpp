// The page side, the sheet walk and the sheet checks shared by the row-count and part-count splits.
#include "tools/split/SplitPieces.h"

#include "Base/ExcelBaseSheet.h"
#include "dialogs/Prompt.h"
#include "tools/split/SplitSheetDialog.h"
#include "workers/TaskProgress.h"
#include "workers/Worker.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>

#include <SheetDoc.h>

#include <memory>

namespace SplitPieces {

void setUpPage(ExcelBaseSheet *page, SplitInfo &splitInfo, int mode)
{
    // A signal delivered to a worker on another thread is queued, and Qt can copy its arguments
    // only when their types are registered under the names the signal uses.
    qRegisterMetaType<SplitInfo>("SplitInfo");
    qRegisterMetaType<const QList<WorkBookInfo *> *>("const QList<WorkBookInfo*>*");
    splitInfo.mode = mode;
    // Replaces the record's own default of 2, so a page starts with one workbook per piece;
    // likewise a column split starts at 1 column per piece instead of 1000.
    splitInfo.exportMode = 1;
    if (mode == 3)
        splitInfo.partSize = 1;
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    // The totalled split works in normal mode only.
    page->comboBoxMode->setEnabled(mode != 4);
    page->rangeButtonText = QStringLiteral("调整");
    if (mode == 3) {
        page->aboutList.append(
            {QStringLiteral("普通模式和调用模式有何区别？"),
             {QStringLiteral("普通模式：不依赖办公软件，仅提取单元格数据，字体、颜色，不支持公式、链接等。速度快，适合大数据量表格。"),
              QStringLiteral("调用模式：后台调用您电脑的办公软件完成拆分，能提取单元格数据、字体、颜色、行高、列宽、公式，速度慢。")}});
    } else if (mode == 0) {
        page->aboutList.append(
            {QStringLiteral("普通模式和调用模式有何区别？"),
             {QStringLiteral("调用模式：后台调用您电脑的办公软件完成拆分，能提取单元格数据、字体、颜色、行高、列宽、公式。速度慢。"),
              QStringLiteral("普通模式：不依赖办公软件，仅提取单元格数据，字体、颜色。不支持公式、链接等。速度快，适合大数据量表格。")}});
    } else if (mode != 4) {
        page->aboutList.append(
            {QStringLiteral("普通模式和调用模式有何区别？"),
             {QStringLiteral("普通模式：不依赖办公软件，仅提取单元格数据，字体、颜色。不支持公式、链接等。速度快，适合大数据量表格。"),
              QStringLiteral("调用模式：后台调用您电脑的办公软件完成拆分，能提取单元格数据、字体、颜色、行高、列宽、公式。速度慢。")}});
    }
    // The qualified name runs the base class's version even when the page's class has its own.
    page->ExcelBaseSheet::getAboutList();
}

void startClicked(ExcelBaseSheet *page, SplitInfo &splitInfo, const std::function<void(const SplitInfo &)> &onAccept)
{
    // The button's caption is the running state: this text must stay the same as the one shown
    // during a task, or a click would open the dialog instead of cancelling.
    if (page->pushButtonExport->text() == QStringLiteral("取消")) {
        emit page->signalToQuitWorker();
        return;
    }
    const QList<WorkBookInfo *> &books = page->workBookList;
    // The order matters: first() needs a non-empty list, so each emptiness test stands before the
    // access that relies on it. `books` is a reference, so it shows the list as the check left it.
    if (!page->checkBeforeStart() || books.isEmpty() || books.first()->sheets.isEmpty())
        return;
    const SheetInfo &first = books.first()->sheets.first();
    // The column-value split shows the first sheet's head rows while the dialog is open.
    std::unique_ptr<SheetDoc> shown;
    if (splitInfo.mode == 0) {
        shown = std::make_unique<SheetDoc>(books.first()->filePath, nullptr, Worker::csvCode, Worker::csvSplit);
        shown->openSheet(first.index);
        splitInfo.excel = shown.get();
    }
    auto *dialog = new SplitSheetDialog(first, splitInfo, page->isCom, page);
    // Connected before exec(), which blocks until the dialog closes; onAccept therefore runs
    // inside that call, while `shown` still exists.
    QObject::connect(dialog, &SplitSheetDialog::signalOnDialogAccept, page, onAccept);
    dialog->exec();
    dialog->deleteLater();
    // Cleared after exec() because acceptSettings can copy the pointer back in with the accepted
    // record, and `shown` is destroyed on return.
    splitInfo.excel = nullptr;
}

QString acceptSettings(ExcelBaseSheet *page, SplitInfo &splitInfo, const SplitInfo &accepted)
{
    // Every field is replaced, the mode included, so the accepted record must carry the page's
    // mode. This comes before the folder prompt, so cancelling there does not lose the settings.
    splitInfo = accepted;
    qDebug().noquote() << splitInfo.toString();
    return Prompt::existingFolder(page, QStringLiteral("请选择一个空文件夹"), desktopPath);
}

QString unitText(const Cut &cut)
{
    return cut.columns ? QStringLiteral("列") : QStringLiteral("行");
}

bool longEnough(Worker *worker, const SheetInfo &sheet, const SplitInfo &info, const Cut &cut)
{
    // Both ends are inclusive: rows 1 to 10 are 10 lines.
    const int lines = cut.columns ? sheet.lastCol - sheet.firstCol + 1 : sheet.lastRow - sheet.firstRow + 1;
    const int covered = info.headRows + info.tailRows;
    const int count = cut.grouping == 1 ? info.partSize : info.partCount;
    const QString unit = unitText(cut);
    if (lines <= covered) {
        // With 1 head row and partSize 1000, a sheet of 1000 rows has 999 data rows and is passed
        // over; 1001 rows are just enough and make one group.
        emit worker->workerWarning(QStringLiteral("【%1】提取总%2数：%3，小于等于表头+表尾%2数：%4，跳过")
                                       .arg(sheet.name, unit, QString::number(lines), QString::number(covered)));
    } else if (lines - covered < count) {
        emit worker->workerWarning(
            QStringLiteral("【%1】数据%2数：%3，不足以拆分，跳过").arg(sheet.name, unit, QString::number(lines - covered)));
    } else {
        return true;
    }
    // Only the two refusals reach this line. The whole sheet is added, head and tail included,
    // because the task's total counts those lines too.
    worker->progress += lines;
    return false;
}

QString sizeLine(const QString &book, const SheetInfo &sheet)
{
    return QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
        .arg(book, sheet.name, QString::number(sheet.lastRow - sheet.firstRow + 1),
             QString::number(sheet.lastCol - sheet.firstCol + 1));
}

QList<RowTeam> cutGroups(Worker *worker, const SheetInfo &sheet, const SplitInfo &info, const Cut &cut)
{
    // Must choose the same count as longEnough, which has checked the data lines against it. The
    // call-mode task treats an empty result as a failure.
    const int count = cut.grouping == 1 ? info.partSize : info.partCount;
    return cut.columns ? worker->splitRowTeams(sheet.firstCol, sheet.lastCol, info.headRows, info.tailRows,
                                               cut.grouping, count, unitText(cut))
                       : worker->splitRowTeams(sheet.firstRow, sheet.lastRow, info.headRows, info.tailRows,
                                               cut.grouping, count, unitText(cut));
}

qint64 totalLines(const QList<WorkBookInfo *> &books, const Cut &cut)
{
    // The total has to be in the unit that longEnough and countGroup add to the progress, or the
    // two would not meet.
    return cut.columns ? countColumns(books) : countRows(books);
}

Xlsx::CellRange lineBlock(const SheetInfo &sheet, const Cut &cut, int first, int last)
{
    return cut.columns ? Xlsx::CellRange(sheet.firstRow, first, sheet.lastRow, last)
                       : Xlsx::CellRange(first, sheet.firstCol, last, sheet.lastCol);
}

Xlsx::CellRange placedBlock(const Xlsx::CellRange &block, const Cut &cut, int at)
{
    return cut.columns ? Xlsx::CellRange(1, at, block.rowCount(), at + block.columnCount() - 1)
                       : Xlsx::CellRange(at, 1, at + block.rowCount() - 1, block.columnCount());
}

QString blockFailure(const Xlsx::CellRange &block, const Cut &cut, int group, const QString &part)
{
    const int first = cut.columns ? block.firstColumn() : block.firstRow();
    const int last = cut.columns ? block.lastColumn() : block.lastRow();
    // The numbers are lines of the input sheet, not places in the piece. %5 occurs twice, so the
    // unit follows both ends.
    return QStringLiteral("导出(第%1组)%2(%3%5~%4%5)失败")
        .arg(QString::number(group), part, QString::number(first), QString::number(last), unitText(cut));
}

void CutSettings::countGroup(Worker *worker, const RowTeam &group, int number) const
{
    // With 1 head row, no tail and 25 data rows in groups of 10, the calls add 11, 10 and 5, which
    // is the sheet's 26 rows. Adding the head for every group would overshoot the total, so call
    // this once per written group.
    worker->progress += group.count() + (number == 1 ? info.headRows + info.tailRows : 0);
    reportLineProgress(worker, lines);
}

SplitPlan::Piece groupPiece(const SheetInfo &sheet, const SplitInfo &info, const Cut &cut, const RowTeam &group,
                            int number, bool logged)
{
    SplitPlan::Piece piece = SplitPlan::framed(sheet, cut.columns, info.headRows, info.tailRows, {group}, number);
    for (SplitPlan::Block &block : piece.blocks) {
        // block.from lies in the input sheet, while block.row and block.column are the place in
        // the piece; only the one along the cut is needed. The result serves the log text alone.
        const Xlsx::CellRange written = placedBlock(block.from, cut, cut.columns ? block.column : block.row);
        block.failure = blockFailure(block.from, cut, number, block.part);
        if (logged)
            block.log = QStringLiteral("(第%1组)%2(%3)写入(%4)")
                            .arg(QString::number(number), block.part, block.from.toString(), written.toString());
    }
    return piece;
}

} // namespace SplitPieces
