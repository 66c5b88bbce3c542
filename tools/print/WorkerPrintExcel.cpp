/*
 * Prints the chosen sheets of a batch of workbooks through the office suite. The slot sets up a
 * WorkbookBatch::ComLoop, hands it three callbacks and then calls run(), which drives them. The
 * callbacks capture the slot's locals by reference, so the page counter lives for the whole task
 * and passes from sheet to sheet and from book to book. A sheet that cannot be printed is warned
 * about or passed and the loop goes on; a missing printer is reported as an error.
 */
#include "tools/print/WorkerPrintExcel.h"

#include "tools/print/PrintInfo.h"

#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <QDebug>
#include <algorithm>
#include <memory>

using WorkbookBatch::ComBook;
using WorkbookBatch::Verdict;

WorkerPrintExcel::WorkerPrintExcel(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerPrintExcel::slotToPrintExcel(QStringList filePathList, PrintExcelInfo info)
{
    WorkbookBatch::ComLoop loop(this, {filePathList, {}, {}, false, info.sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.readOnly = true;
    loop.variation.passChartSheets = false; // it names chart sheets itself
    // The number the next printed page carries, on across every workbook of the task.
    int nextNumber = info.firstNumber;

    // Without a printer nothing can print: one refusal, before any workbook is opened.
    loop.beforeLoop = [this] {
        // A missing excelApp gives an invalid value and so counts as no printer.
        const QVariant printer = excelApp ? excelApp->property("ActivePrinter") : QVariant();
        if (printer.isValid() && !printer.toString().isEmpty())
            return true;
        emit workerOnError(QStringLiteral("没有可用的打印机，请先安装打印机并设为默认打印机"));
        return false;
    };

    loop.checkChosen = [&](ComBook &book) {
        if (info.sheetFilter.type != SheetFilterType::ActiveSheet) {
            QStringList numbers;
            for (const int number : qAsConst(book.chosen))
                numbers << QString::number(number);
            qDebug().noquote() << book.name << QStringLiteral("工作表个数") << book.sheetNames.size()
                               << QStringLiteral("要打印的工作表编号：") << numbers.join(QLatin1Char(','));
        }
        return Verdict::Go;
    };

    loop.workOnSheet = [&](ComBook &book, QAxObject *sheet, int) {
        const QString sheetName = sheet->dynamicCall("Name").toString();
        if (XlsxPrint::isChartSheet(sheet)) {
            emit workerWarning(QStringLiteral("图表工作表【%1】无法打印，已跳过").arg(sheetName));
            return Verdict::Go;
        }
        int rowCount = 0;
        int colCount = 0;
        // Also shows every row of a filtered sheet, in the opened copy only.
        getDataRange(sheet, rowCount, colCount);
        if (rowCount < 1 || colCount < 1) {
            loop.passBlankSheet(sheetName);
            return Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(sheetName).arg(rowCount).arg(colCount));

        // Without continuous numbering the end page goes to the suite as it was set; only the
        // branch below reads the sheet's real page count and lowers it.
        int lastPage = info.pageEnd;
        if (info.continuousPages) {
            std::unique_ptr<QAxObject> setup(sheet->querySubObject("PageSetup"));
            std::unique_ptr<QAxObject> pages(setup ? setup->querySubObject("Pages") : nullptr);
            const QVariant count = pages ? pages->property("Count") : QVariant();
            if (!count.isValid()) {
                emit workerWarning(
                    QStringLiteral("获取页面设置失败：\n文件名：%1\n工作表名：%2").arg(book.name, sheetName));
                return Verdict::Go;
            }
            const int pageCount = int(count.toUInt());
            lastPage = info.pageRange ? std::min(pageCount, info.pageEnd) : pageCount;
            // A range that starts past the end prints nothing and uses up no numbers: pages 4 to 6
            // of a 3-page sheet give lastPage 3, a warning and an unchanged nextNumber.
            if (info.pageRange && info.pageBegin > lastPage) {
                emit workerWarning(QStringLiteral("文件名：%1\n工作表名：%2\n表格页码数量(%3)小于设置的页码范围(%4~%5)")
                                       .arg(book.name, sheetName)
                                       .arg(lastPage)
                                       .arg(info.pageBegin)
                                       .arg(info.pageEnd));
                return Verdict::Go;
            }
            const bool set = setComProperty(setup.get(), "FirstPageNumber", uint(nextNumber));
            qDebug().noquote() << QStringLiteral("设置起始页码：") << nextNumber << QStringLiteral("执行：")
                               << (set ? "true" : "false");
            // Moves on by the pages sent to the printer: range 2 to 9 on a 5-page sheet gives
            // lastPage 5, so 5 - 2 + 1 = 4. This happens even when the write above was refused.
            nextNumber += info.pageRange ? lastPage - info.pageBegin + 1 : pageCount;
        }

        const QVariant printed = info.pageRange
            ? sheet->dynamicCall("PrintOut(Variant, Variant)", uint(info.pageBegin), uint(lastPage))
            : sheet->dynamicCall("PrintOut()");
        // An invalid result also reads as false here; the warning does not stop the batch.
        if (!printed.toBool())
            emit workerWarning(QStringLiteral("打印失败：\n文件名：%1\n工作表名：%2").arg(book.name, sheetName));
        return Verdict::Go;
    };

    loop.run();
}
