/*
 * Reads the page setup of a template workbook and writes it to the sheets of many others, matched
 * by position. The page collects the paths and hands them to the worker, which sets up a batch
 * loop with two callbacks. The first runs before the loop and fills three parallel lists from the
 * template: page setups, column widths and chart sheet names. The second runs per sheet and looks
 * its template sheet up in those lists. Both callbacks share the slot's local variables, so the
 * loop has to run inside the slot.
 */
#include "tools/print/PrintSet1.h"
#include "Base/UnreadableFiles.h"

#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QPushButton>
#include <algorithm>
#include <memory>

using WorkbookBatch::Verdict;

namespace {

// The "ColumnWidth" of each column of a sheet's used range, in order; empty when the sheet has no used range.
QVector<double> usedColumnWidths(QAxObject *sheet)
{
    QVector<double> widths;
    std::unique_ptr<QAxObject> used(sheet->querySubObject("UsedRange"));
    std::unique_ptr<QAxObject> columns(used ? used->querySubObject("Columns") : nullptr);
    if (!columns)
        return widths;
    const int count = columns->property("Count").toInt();
    for (int j = 1; j <= count; ++j) {
        // Collections of the suite count from 1. A column that can't be fetched still takes a
        // place in the list, so the widths after it keep their positions.
        std::unique_ptr<QAxObject> column(columns->querySubObject("Item(int)", j));
        widths.append(column ? column->property("ColumnWidth").toDouble() : 0.0);
    }
    return widths;
}

} // namespace

// ---- page ----

PrintSet1::PrintSet1(const AppInfo &info, QWidget *parent)
    : ExcelBaseMult(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    XlsxPrint::registerPrintTypes();
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    suffixList << QStringLiteral("xlsm") << QStringLiteral("xlsx") << QStringLiteral("xls");

    checkBoxSynWidth = new QCheckBox(QStringLiteral("同步列宽"), this);
    checkBoxSynWidth->setChecked(true);
    checkBoxSynWidth->setToolTip(QStringLiteral("将模板文件的列宽同步给批量处理的文件"));
    // When the status row doesn't take the box, it is deleted and its pointer set to null, so code
    // using checkBoxSynWidth must test it; synWidth then keeps its default, true.
    if (!insertStatusWidget(3, checkBoxSynWidth)) {
        delete checkBoxSynWidth;
        checkBoxSynWidth = nullptr;
    } else {
        connect(checkBoxSynWidth, &QCheckBox::stateChanged, this, [this] {
            synWidth = checkBoxSynWidth->isChecked();
            qDebug().noquote() << checkBoxSynWidth->text() << (synWidth ? "true" : "false");
        });
    }

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
                       QStringLiteral("2、同一批表格文件，设置好一个页面设置，同步给其他表格文件。"),
                       QStringLiteral("3、不支持页眉页脚图片。也没有写左右页眉页脚，奇偶页眉页脚逻辑。")}});
    ExcelBaseMult::getAboutList();
}

void PrintSet1::slotOnPushButtonStartClicked()
{
    // While a task runs the button reads 取消, and a click asks the worker to quit instead of
    // starting a second task.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("打印模板"), QStringLiteral("待处理")))
        return;
    QString directory;
    QStringList exportList;
    // Giving up the folder choice ends the click here, before a worker is started.
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&PrintSet1::signalToPrintSet1, &WorkerPrintSet1::slotToPrintSet1, templatePath, filePathList,
                 exportList, directory, isCover, synWidth);
}

// ---- worker ----

WorkerPrintSet1::WorkerPrintSet1(QObject *parent)
    : WorkerPrint(parent)
{
}

void WorkerPrintSet1::slotToPrintSet1(QString filePathTmpl, QStringList filePathListImport,
                                      QStringList filePathListExport, QString directory, bool isCover, bool synWidth)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, {}});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.status = QStringLiteral("同步页面设置");
    loop.variation.closeLineFirst = true;
    loop.variation.passChartSheets = false; // chart sheets have a page setup too
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveAndClose;

    // The three lists run in parallel: entry i - 1 of each belongs to template sheet i. Every path
    // that goes on to the next sheet must append to all of them, or later sheets would get another
    // sheet's setup.
    QVector<XlsxPrint::PageInfo> pages;
    QVector<QVector<double>> widths;
    QVector<QString> charts; // by template sheet: the name of a chart sheet, which has no page setup to give

    // The template, opened read-only: every sheet's page setup and, with synWidth, its used columns' widths. The
    // first failure ends the task before any batch file is touched.
    loop.beforeLoop = [&] {
        emit workerMessage(QStringLiteral("读取页面设置"));
        QAxObject *book = workBooks->querySubObject("Open(Variant, Variant, Variant)",
                                                    QDir::toNativeSeparators(filePathTmpl), false, true);
        if (!book) {
            emit workerOnError(QStringLiteral("打开工作簿失败：\n") + filePathTmpl + UnreadableFiles::reasonNote(filePathTmpl));
            return false;
        }
        // On a failure the template stays open; releasing the suite closes it.
        std::unique_ptr<QAxObject> sheets(book->querySubObject("Sheets"));
        if (!sheets) {
            emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + filePathTmpl);
            return false;
        }
        const int count = sheets->property("Count").toInt();
        for (int i = 1; i <= count; ++i) {
            std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", i));
            if (!sheet) {
                emit workerOnError(QStringLiteral("打开工作表失败：\n") + filePathTmpl);
                return false;
            }
            const QString sheetName = sheet->property("Name").toString();
            if (XlsxPrint::isChartSheet(sheet.get())) {
                emit workerShowLog(QStringLiteral("模板中的【%1】是图表工作表，没有页面设置可同步").arg(sheetName));
                // Empty entries hold the chart sheet's place, so the template sheets after it keep
                // their positions.
                pages.append(XlsxPrint::PageInfo());
                widths.append(QVector<double>());
                charts.append(sheetName);
                continue;
            }
            std::unique_ptr<QAxObject> setup(sheet->querySubObject("PageSetup"));
            if (!setup) {
                emit workerOnError(QStringLiteral("获取页面设置失败：\n%1\n%2").arg(filePathTmpl, sheetName));
                return false;
            }
            XlsxPrint::PageInfo info;
            getPageInfo(&info, setup.get());
            pages.append(info);
            widths.append(synWidth ? usedColumnWidths(sheet.get()) : QVector<double>());
            charts.append(QString());
        }
        // A sub-object is a child of the object it was queried from, so deleting the book would
        // delete the collection too. It is released first, or the unique_ptr would delete it a
        // second time.
        sheets.reset();
        // The argument 0 closes the template without saving.
        book->dynamicCall("Close(Variant)", 0);
        delete book;
        // all_of is also true for an empty list, so a template without sheets ends the task here
        // too. The sheet callback relies on this: with no pages its position would be -1.
        if (std::all_of(charts.cbegin(), charts.cend(), [](const QString &chart) { return !chart.isEmpty(); })) {
            emit workerOnError(QStringLiteral("没有获取到页面设置"));
            return false;
        }
        emit workerShowLog(QStringLiteral("读取页面设置完成"));
        qDebug().noquote() << QStringLiteral("读取页面设置完成") << filePathTmpl << pages.size();
        return true;
    };

    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
        const QString sheetName = sheet->property("Name").toString();
        if (XlsxPrint::isChartSheet(sheet)) {
            emit workerShowLog(QStringLiteral("【%1】是图表工作表，跳过").arg(sheetName));
            return Verdict::Go;
        }
        // The number counts from 1 and stops at the template's last sheet. With 3 template sheets,
        // batch sheet 2 gives min(2, 3) - 1 = 1, the second entry, and batch sheet 5 gives min(5,
        // 3) - 1 = 2, the third.
        const int position = std::min(number, int(pages.size())) - 1;
        // A chart sheet in the template gives nothing to the batch sheet at its position. If it is
        // the last template sheet, the batch sheets beyond it are left unchanged as well.
        if (!charts.at(position).isEmpty()) {
            emit workerShowLog(QStringLiteral("【%1】对应的模板工作表【%2】是图表工作表，未同步页面设置")
                                   .arg(sheetName, charts.at(position)));
            return Verdict::Go;
        }
        std::unique_ptr<QAxObject> setup(sheet->querySubObject("PageSetup"));
        if (!setup)
            return loop.stop(QStringLiteral("获取页面设置失败：\n%1\n%2").arg(book.name, sheetName));
        QString log;
        // The log is filled by setPageInfo and goes into the message that stops the loop.
        if (!setPageInfo(setup.get(), pages.at(position), log))
            return loop.stop(QStringLiteral("同步页面设置失败：\n%1\n%2\n%3").arg(book.name, sheetName, log));
        if (synWidth) {
            emit workerShowLog(QStringLiteral("同步列宽：") + sheetName);
            const QVector<double> &from = widths.at(position);
            std::unique_ptr<QAxObject> used(sheet->querySubObject("UsedRange"));
            std::unique_ptr<QAxObject> columns(used ? used->querySubObject("Columns") : nullptr);
            // The count is 0 when the sheet has no columns to set or the template gave no widths.
            // The second case also protects the loop below, where an empty list would give index
            // -1.
            const int count = columns && !from.isEmpty() ? columns->property("Count").toInt() : 0;
            // Columns beyond the template's take its last width: with widths 8, 10 and 15, columns
            // 4 and 5 both get 15. Surplus template widths are not used.
            for (int x = 1; x <= count; ++x) {
                std::unique_ptr<QAxObject> column(columns->querySubObject("Item(int)", x));
                if (column)
                    setComProperty(column.get(), "ColumnWidth", from.at(std::min(x, int(from.size())) - 1));
            }
        }
        return Verdict::Go;
    };
    // Comes last, since the loop needs both callbacks and the variations set above.
    loop.run();
}
