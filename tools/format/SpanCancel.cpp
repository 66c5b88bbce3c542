/*
 * Unmerges every sheet of the listed workbooks and, if wanted, fills each former merged area from
 * its first cell. The page collects the files, the export folder and the two choices, then
 * launches one of two workers: one drives an office program through COM, the other works on the
 * document directly. Both workers only set up a WorkbookBatch loop, with one callback that picks
 * the sheets and one that treats a sheet, and leave the passage through the files to run().
 */
#include "tools/format/SpanCancel.h"

#include "tools/sheets/SheetToolPage.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QCheckBox>

using WorkbookBatch::Verdict;

namespace {

// Every sheet of the workbook, first to last, counted from `first`.
QVector<int> everySheet(int count, int first)
{
    // The two loops count sheets differently: three sheets give 1, 2, 3 with first = 1 for call
    // mode, and 0, 1, 2 with first = 0 for normal mode.
    QVector<int> sheets;
    for (int i = 0; i < count; ++i)
        sheets.append(i + first);
    return sheets;
}

} // namespace

SpanCancel::SpanCancel(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");

    checkBoxAutoFill = new QCheckBox(QStringLiteral("自动填充数据"), this);
    checkBoxAutoFill->setObjectName(QStringLiteral("checkBoxAutoFill"));
    checkBoxAutoFill->setChecked(true);
    checkBoxAutoFill->setToolTip(QStringLiteral("勾选此项，自动给每个单元格填充合并范围中的首个单元格数据"));
    // The first of the options, before "覆盖原文件".
    insertStatusWidget(3, checkBoxAutoFill);
    // Connected after the box has been ticked, so the starting value of isAutoFill is the member's
    // own initial true; the two have to agree.
    connect(checkBoxAutoFill, &QCheckBox::stateChanged, this,
            [this] { isAutoFill = checkBoxAutoFill->isChecked(); });

    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用您电脑的办公软件批量作业，不会丢失工作表的任何信息。"),
          QStringLiteral("普通模式：不依赖办公软件，速度特快，但只适合简单表格。单元格样式、公式、货币符号、超链接、打印设置等会丢失，"
                         "只能保证数值、文字准确。普通模式对xlsx文件支持比较好，xls格式支持比较差。")}});
    ExcelBaseList::getAboutList();
}

SpanCancel::~SpanCancel() = default;

void SpanCancel::slotOnPushButtonExportClicked()
{
    // A false result ends the click here, before a folder is asked for.
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // The signal and both worker slots take the same five arguments in this order, so a new option
    // has to be added to all three and to this call.
    launchTask(&SpanCancel::siganlToSpanCancel, &WorkerSpanCancelXlsx::slotToSpanCancel,
               &WorkerSpanCancelCom::slotToSpanCancel, filePathList, exportList, directory, isCover, isAutoFill);
}

WorkerSpanCancelCom::WorkerSpanCancelCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerSpanCancelCom::slotToSpanCancel(QStringList filePathListImport, QStringList filePathListExport,
                                           QString directory, bool isCover, bool isAutoFill)
{
    // The callbacks below hold the loop by reference. That works because run() is called in this
    // same function, while the loop still exists.
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, {}});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveAndClose;
    loop.choose = [](WorkbookBatch::ComBook &book) {
        book.chosen = everySheet(book.sheetNames.size(), 1);
        return Verdict::Go;
    };
    loop.workOnSheet = [this, isAutoFill, &loop](WorkbookBatch::ComBook &, QAxObject *sheet, int) {
        const QString name = sheet->dynamicCall("Name").toString();
        int rows = 0;
        int cols = 0;
        getDataRange(sheet, rows, cols);
        // A sheet without data is reported and passed with Go, so the remaining sheets still get
        // their turn.
        if (rows < 1 || cols < 1) {
            loop.passBlankSheet(name);
            return Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(name, QString::number(rows), QString::number(cols)));
        // The used range is fetched once, unmerged as a whole and released at the end of the
        // callback.
        QAxObject *usedRange = sheet->querySubObject("UsedRange");
        // The areas are read before anything changes.
        const QList<Xlsx::CellRange> areas = isAutoFill ? getMergedRanges(sheet, Xlsx::CellRange())
                                                        : QList<Xlsx::CellRange>();
        if (usedRange)
            setComProperty(usedRange, "MergeCells", false);
        // Without the fill option the list is empty and this loop does nothing. On a cancel the
        // areas not yet reached stay unfilled, although the sheet is already unmerged.
        for (const Xlsx::CellRange &area : areas) {
            if (!running)
                break;
            // Unmerging leaves the value in the area's top-left cell alone. For B2:C4 the value of
            // B2 is therefore read and written to all six cells.
            QAxObject *first = sheet->querySubObject("Cells(int, int)", area.firstRow(), area.firstColumn());
            QAxObject *whole = sheet->querySubObject("Range(const QString &)", area.toString());
            // The cells keep their own number formats: only a text that the write would turn into a number, a
            // date or a truth value takes the text format, so that it stays the text it is.
            if (first && whole) {
                const QVariant value = getValue(first);
                if (value.userType() == QMetaType::QString && becomesNonText(value.toString()))
                    setValue(whole, value);
                else
                    setComProperty(whole, "Value", value);
            }
            // Either pointer may be null here; delete accepts that.
            delete first;
            delete whole;
        }
        delete usedRange;
        return Verdict::Go;
    };
    loop.run();
}

WorkerSpanCancelXlsx::WorkerSpanCancelXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerSpanCancelXlsx::slotToSpanCancel(QStringList filePathListImport, QStringList filePathListExport,
                                            QString directory, bool isCover, bool isAutoFill)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, {}});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.choose = [](WorkbookBatch::XlsxBook &book) {
        // Counted from 0, since the same index is used below to open the sheet and to look up its
        // name.
        book.chosen = everySheet(book.sheetNames.size(), 0);
        return Verdict::Go;
    };
    loop.workOnSheet = [&loop, isAutoFill](WorkbookBatch::XlsxBook &book, int index) {
        // Formulas stay formulas, as a suite's unmerge leaves them.
        SheetDoc *doc = book.doc;
        // The sheet has to be open before valueArea and clearMergeCells, which are given the
        // document and no index.
        if (!doc->openSheet(index))
            return loop.stop(QStringLiteral("打开工作表失败：\n%1\n%2").arg(book.name, book.sheetNames.value(index)));
        // A sheet without a value is passed as in call mode.
        if (valueArea(*doc).isEmpty()) {
            loop.passBlankSheet(book.sheetNames.value(index));
            return Verdict::Go;
        }
        // The fill choice goes along with the unmerge, so no list of areas is needed beforehand as
        // in call mode.
        doc->clearMergeCells(isAutoFill);
        return Verdict::Go;
    };
    loop.run();
}
