/*
 * Puts copies of a template workbook's sheets into each workbook of a list. The page collects the
 * template, the files, the position and the fill option, then hands them to one of two workers:
 * one drives the office suite through QAxObject, the other works on the files through SheetDoc.
 * Both workers hang callbacks on a WorkbookBatch loop: beforeLoop opens the template and counts
 * its sheets, choose settles one position in the workbook, and work inserts the copies there from
 * the last template sheet to the first. The count of inserted sheets is shared by these callbacks
 * and drives the progress bar.
 */
#include "tools/sheets/InsertSheet.h"

#include "tools/sheets/SheetToolPage.h"
#include "workers/ComFormulas.h"
#include "workers/WorkbookBatch.h"
#include "widgets/SheetFilterWidget.h"

#include <SheetDoc.h>
#include <xlsxabstractsheet.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QAxObject>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <memory>

using WorkbookBatch::Verdict;

namespace {

const QString fileNameMark = QStringLiteral("{文件名}");
const QString wideFileNameMark = QStringLiteral("｛文件名｝");

// The text with every "{文件名}" (either brace width) turned into `baseName`; false when it holds none.
bool fillFileName(QString &text, const QString &baseName)
{
    // Callers write a cell back only on true, so a cell without the mark is left untouched.
    if (!text.contains(fileNameMark) && !text.contains(wideFileNameMark))
        return false;
    // Wide marks become narrow ones first, so the one replacement below fills both kinds:
    // "{文件名}-｛文件名｝" with the base name "May" ends as "May-May".
    text.replace(wideFileNameMark, fileNameMark);
    text.replace(fileNameMark, baseName);
    return true;
}

QString baseNameOf(const QString &path)
{
    // Cuts at the last dot only: "report.v2.xlsx" gives "report.v2".
    return QFileInfo(path).completeBaseName();
}

// The share of the task done after `inserted` of `total` template copies, rounded up.
int insertedPercent(int inserted, int total)
{
    // Adding total - 1 before the integer division rounds up: 1 of 3 gives 302 / 3 - wait-free
    // integer arithmetic aside, (100 + 2) / 3 = 34, and 3 of 3 gives 302 / 3 = 100. A total of 0
    // counts as finished and is never divided by.
    return total > 0 ? (100 * inserted + total - 1) / total : 100;
}

QString uncopiedWarning(const QString &name)
{
    return QStringLiteral("模板中的图表工作表【%1】无法复制，已跳过").arg(name);
}

QString uncopiedNote(const QStringList &names)
{
    return QStringLiteral("未能复制的模板工作表：") + names.join(QStringLiteral("、"));
}

QString noTemplateSheets(const QString &path)
{
    return QStringLiteral("模板文件中未能读取到有效工作表，请检查模板文件：\n") + path;
}

} // namespace

// ---- page ----

InsertSheet::InsertSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseMult(info, parent)
{
    filterInfo.type = SheetFilterType::FirstSheet;
    // Closing the page destroys it, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 480);
    labelStepOne->setText(QStringLiteral("第一步：选择一个模板表格文件"));
    labelTemplate->setText(QStringLiteral("模板文件："));
    labelStepTwo->setText(QStringLiteral("第二步：拖入需要处理的表格"));
    SheetToolPage::startInCallMode(this);
    ExcelBaseMult::getAboutList();

    checkBoxReplace = new QCheckBox(QStringLiteral("替换{文件名}"), this);
    checkBoxReplace->setToolTip(QStringLiteral("模板表任意单元格支持填写{文件名}\n程序自动替换批量作业时的当前文件名\n"
                                               "插入大表时自动替换{文件名}非常耗时，故默认不勾选"));
    // When the status bar does not take the box, it is deleted and its pointer cleared; `replace`
    // then keeps its default of false, as no handler is connected.
    if (!insertStatusWidget(3, checkBoxReplace)) {
        delete checkBoxReplace;
        checkBoxReplace = nullptr;
    } else {
        connect(checkBoxReplace, &QCheckBox::stateChanged, this, [this](int state) {
            // The worker's slot receives `replace` by value, so ticking the box during a run
            // affects the next task, not the current one.
            replace = state == Qt::Checked;
            qDebug().noquote() << checkBoxReplace->text() << (replace ? "true" : "false");
        });
    }
}

void InsertSheet::slotOnPushButtonStartClicked()
{
    // The button's caption is the state: while it reads "取消", a click asks the worker to quit
    // instead of starting a task. The caption set elsewhere must match this text exactly.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("模板"), QStringLiteral("待处理")))
        return;
    // The accepted choice arrives through the signal; the return value of exec() is not looked at.
    auto *dialog = new InsertSheetDialog(&filterInfo, this);
    connect(dialog, &InsertSheetDialog::signalOnDialogAccept, this, &InsertSheet::slotOnDialogAccept);
    dialog->exec();
    // The page is the dialog's parent, so without this each click would leave one more dialog
    // alive until the page closes.
    dialog->deleteLater();
}

void InsertSheet::slotOnDialogAccept(SheetFilterInfo accepted)
{
    // Stored before the checks below, so the next dialog opens with this choice even when the file
    // format is refused or no export folder is chosen.
    filterInfo = accepted;
    if (SheetToolPage::refusesXlsActiveSheet(this, filterInfo.type, hasXlsFile()))
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    // The signal and both worker slots share one parameter list, and the values here follow its
    // order; a new parameter has to be added to all of them together.
    launchTask(&InsertSheet::siganlToInsertSheet, &WorkerInsertSheetXlsx::slotToInsertSheet,
               &WorkerInsertSheetCom::slotToInsertSheet, templatePath, filePathList, exportList, directory, isCover,
               filterInfo, replace);
}

InsertSheetDialog::InsertSheetDialog(SheetFilterInfo *filterInfo, QWidget *parent)
    : SheetFilterDialog(QStringLiteral("请选择要插入到哪个位置"), *filterInfo, parent)
{
    setObjectName(QStringLiteral("InsertSheetDialog"));
    setWindowTitle(QStringLiteral("插入位置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resize(480, 300);
    // The children are looked up by object name and used without a null test, so both names must
    // stay the ones the base dialog gives them.
    findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->setText(QStringLiteral("提交"));
    auto *widget = findChild<SheetFilterWidget *>(QStringLiteral("widget"));
    // Inserting needs a single place, so the choices that aim at several sheets are taken out of
    // the general filter.
    widget->hideFilterType(SheetFilterType::AllSheets);
    widget->keepOnlyEqualLogic();
}

// ---- call mode ----

WorkerInsertSheetCom::WorkerInsertSheetCom(QObject *parent)
    : WorkerCom(parent)
{
}

// Sets up the callbacks and runs them with loop.run() at the end. They capture the locals of this
// method by reference, so the run has to finish before the method returns. Positions are 1-based
// here, as the suite's Item() counts.
void WorkerInsertSheetCom::slotToInsertSheet(QString filePathTmpl, QStringList filePathListImport,
                                             QStringList filePathListExport, QString directory, bool isCover,
                                             SheetFilterInfo filterInfo, bool replace)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, filterInfo});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.status = QStringLiteral("批量插入");
    loop.variation.openLineAfterOpen = false;
    loop.variation.skippedGetsClose = false;
    // work reports progress after each template sheet, which is finer than one step per workbook.
    loop.variation.progressPerWorkbook = false;
    // The active and the last sheet are found without names; choose reads them itself in its
    // default branch.
    loop.variation.readSheetNames = false;

    QAxObject *templateBook = nullptr;
    QAxObject *templateSheets = nullptr;
    int templateCount = 0;
    int inserted = 0;
    // The sheets object is a child of the workbook object and goes first; deleting the workbook
    // object first would destroy it too and leave a dangling pointer. Clearing both pointers lets
    // this run twice, as afterLoop and atEnd both call it.
    const auto releaseTemplate = [&] {
        delete templateSheets;
        templateSheets = nullptr;
        delete templateBook;
        templateBook = nullptr;
    };

    loop.beforeLoop = [&] {
        const QString path = QDir::toNativeSeparators(filePathTmpl);
        // The arguments after the path are UpdateLinks and ReadOnly: the template opens read-only
        // and its links are not refreshed.
        templateBook = workBooks->querySubObject("Open(Variant, Variant, Variant)", path, false, true);
        if (!templateBook) {
            emit workerOnError(QStringLiteral("打开模板工作簿失败：\n") + path);
            return false;
        }
        templateSheets = templateBook->querySubObject("Sheets");
        if (!templateSheets) {
            emit workerOnError(QStringLiteral("打开模板工作表集合失败：\n") + path);
            return false;
        }
        templateCount = templateSheets->property("Count").toInt();
        // The product is 0 when the template has no sheets or there are no input files. It is also
        // the total that insertedPercent divides by later.
        if (templateCount * loop.inputCount() == 0) {
            emit workerOnError(noTemplateSheets(path));
            return false;
        }
        return true;
    };
    // A skipped workbook counts as if its copies were made, so the bar still reaches its end.
    const auto skip = [&] {
        inserted += templateCount;
        return Verdict::Skip;
    };
    // On Go, book.chosen holds exactly one number, the sheet before which work puts the copies.
    loop.choose = [&](WorkbookBatch::ComBook &book) {
        // Read before a sheet may be appended below, so sheetCount + 1 is the number of the
        // appended one.
        const int sheetCount = book.sheets->property("Count").toInt();
        switch (filterInfo.type) {
        case SheetFilterType::ActiveSheet: {
            const int number = activeSheetIndex(book.workBook);
            if (number < 1) {
                emit workerWarning(QStringLiteral("【%1】定位活动工作表失败，跳过该文件").arg(book.name));
                return skip();
            }
            book.chosen = {number};
            return Verdict::Go;
        }
        case SheetFilterType::LastSheet:
            // A sheet added at the end marks the place; it goes again once the copies are in.
            appendSheet(book.sheets);
            // In a workbook of 3 sheets the marker is number 4. Two copies put before it become
            // sheets 4 and 5 and push the marker to 6, where work deletes it.
            book.chosen = {sheetCount + 1};
            return Verdict::Go;
        default: {
            if (!loop.readSheetNames(book))
                return Verdict::Stop;
            const QVector<int> numbers = filterInfo.selectSheets(book.sheetNames);
            if (numbers.isEmpty()) {
                emit workerWarning(QStringLiteral("【%1】没有匹配到满足条件的工作表，跳过该文件").arg(book.name));
                return skip();
            }
            // When several sheets match, the first number returned decides. A number beyond the
            // workbook is not tested here; the anchor check in work deals with it.
            book.chosen = {numbers.first()};
            return Verdict::Go;
        }
        }
    };
    // A template formula the office cannot compute goes along as the formula it is, said once per template sheet.
    QSet<int> looked;
    const auto noteUncomputed = [&](QAxObject *templateSheet, int t) {
        if (looked.contains(t))
            return;
        // Marked before the scan, so a sheet that is empty or has nothing to report is not scanned
        // again for the next workbook.
        looked.insert(t);
        int rows = 0;
        int cols = 0;
        getDataRange(templateSheet, rows, cols);
        if (rows < 1 || cols < 1)
            return;
        const QString sheetName = templateSheet->property("Name").toString();
        for (const ComFormulas::Uncomputed &cell :
             ComFormulas::uncomputed(this, templateSheet, Xlsx::CellRange(1, 1, rows, cols)))
            emit workerWarning(ComFormulas::warning(QFileInfo(filePathTmpl).fileName(), sheetName, cell, true));
    };
    QStringList uncopied;
    const auto noteUncopied = [&](const QString &name) {
        if (uncopied.contains(name))
            return;
        // The list grows over the whole task, and the closing note is rebuilt from it each time,
        // so it names all the sheets left out so far.
        uncopied << name;
        emit workerWarning(uncopiedWarning(name));
        loop.finishNote = uncopiedNote(uncopied);
    };
    loop.work = [&](WorkbookBatch::ComBook &book) {
        const int position = book.chosen.first();
        const QString baseName = baseNameOf(book.source);
        // Going backwards with a fixed position keeps the template's order. With template sheets
        // A, B, C and position 2 in a workbook X, Y, the steps are X C Y, then X B C Y, then X A B
        // C Y.
        for (int t = templateCount; t >= 1; --t) {
            // Fetched anew each round, because after a copy the sheet at this position is that
            // copy. Holding on to the first anchor would put every copy before the same original
            // sheet and reverse their order.
            std::unique_ptr<QAxObject> anchor(book.sheets->querySubObject("Item(int)", position));
            if (!anchor)
                return loop.stop(QStringLiteral("打开工作表失败：\n") + book.name);
            std::unique_ptr<QAxObject> templateSheet(templateSheets->querySubObject("Item(int)", t));
            // The sheet count before and after the call tells whether a copy was made; the result
            // of Copy is not looked at.
            const int before = book.sheets->property("Count").toInt();
            if (templateSheet)
                templateSheet->dynamicCall("Copy(const QVariant &)", anchor->asVariant());
            const bool copied = book.sheets->property("Count").toInt() != before;
            if (!copied) {
                // A sheet the suite cannot copy (a chart sheet): told once, in the log and the closing notice.
                const QString name = templateSheet ? templateSheet->property("Name").toString() : QString::number(t);
                noteUncopied(name);
            } else {
                noteUncomputed(templateSheet.get(), t);
            }
            if (replace && copied) {
                // The copy went in before the anchor, so it now stands at the anchor's old
                // position.
                std::unique_ptr<QAxObject> copy(book.sheets->querySubObject("Item(int)", position));
                // Both stay 0 when the copy cannot be fetched, so the loops below do not run and
                // `copy` is not dereferenced.
                int rows = 0;
                int cols = 0;
                if (copy)
                    getDataRange(copy.get(), rows, cols);
                for (int row = 1; row <= rows; ++row) {
                    for (int col = 1; col <= cols; ++col) {
                        std::unique_ptr<QAxObject> cell(copy->querySubObject("Cells(int, int)", row, col));
                        if (!cell)
                            continue;
                        QString text = getText(cell.get());
                        if (fillFileName(text, baseName))
                            setValue(cell.get(), text);
                    }
                }
            }
            // A sheet that could not be copied counts too, otherwise the bar would stop short of
            // its end.
            ++inserted;
            loop.reportProgress(insertedPercent(inserted, templateCount * loop.inputCount()));
        }
        // The copies stand before the marker, so the marker is still the last sheet; the count is
        // read again because the copies have changed it.
        if (filterInfo.type == SheetFilterType::LastSheet) {
            std::unique_ptr<QAxObject> last(
                book.sheets->querySubObject("Item(int)", book.sheets->property("Count").toInt()));
            if (last)
                last->dynamicCall("Delete()");
        }
        return Verdict::Go;
    };
    loop.afterLoop = [&] {
        // Close has to come before the release, which clears the pointer. The 0 is SaveChanges, so
        // the template is closed without saving.
        if (templateBook)
            templateBook->dynamicCall("Close(Variant)", 0);
        releaseTemplate();
    };
    // Once afterLoop has run, both pointers are null and the release here does nothing.
    loop.atEnd = [&] {
        emit workerClearClipboard();
        releaseTemplate();
    };
    loop.run();
}

// ---- normal mode ----

WorkerInsertSheetXlsx::WorkerInsertSheetXlsx(QObject *parent)
    : Worker(parent)
{
}

// Works like the call-mode slot, but `position` is a 0-based index kept in a local that choose
// sets and work reads, instead of book.chosen.
void WorkerInsertSheetXlsx::slotToInsertSheet(QString filePathTmpl, QStringList filePathListImport,
                                              QStringList filePathListExport, QString directory, bool isCover,
                                              SheetFilterInfo filterInfo, bool replace)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, filterInfo});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.status = QStringLiteral("批量插入");
    loop.variation.skippedGetsClose = false;
    loop.variation.readSheetNames = false;

    // Lives for the whole run, since every workbook takes its copies from this one document.
    std::unique_ptr<SheetDoc> templateDoc;
    int templateCount = 0;
    int inserted = 0;
    int position = 0;

    loop.beforeLoop = [&] {
        templateDoc = std::make_unique<SheetDoc>(filePathTmpl, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        connect(templateDoc.get(), &SheetDoc::signExcelError, this, &Worker::workerOnError);
        connect(templateDoc.get(), &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        templateCount = templateDoc->sheetCount();
        if (templateCount * loop.inputCount() == 0) {
            // SheetDoc's own errors already go to workerOnError, so the general message is sent
            // only when no error has been reported yet.
            if (!loop.errorReported())
                emit workerOnError(noTemplateSheets(filePathTmpl));
            return false;
        }
        return true;
    };
    const auto skip = [&] {
        inserted += templateCount;
        return Verdict::Skip;
    };
    loop.choose = [&](WorkbookBatch::XlsxBook &book) {
        Xlsx::Document *document = book.doc->m_xlsx;
        const QStringList names = document ? document->sheetNames() : QStringList();
        const int sheetCount = book.doc->sheetCount();
        switch (filterInfo.type) {
        case SheetFilterType::ActiveSheet: {
            const QString active = book.doc->activeSheetName();
            if (active.isEmpty()) {
                emit workerWarning(
                    QStringLiteral("【%1】未获取到活动工作表（普通模式下仅支持xlsx格式），跳过该文件").arg(book.name));
                return skip();
            }
            // indexOf already gives the 0-based index that moveSheet takes, and -1 when the name
            // is not in the list.
            position = names.indexOf(active);
            if (position < 0) {
                emit workerWarning(QStringLiteral("【%1】定位活动工作表【%2】失败，跳过该文件").arg(book.name, active));
                return skip();
            }
            break;
        }
        case SheetFilterType::LastSheet:
            // One past the last original sheet: with 3 sheets this is index 3, where the first
            // copy lands.
            position = sheetCount;
            break;
        default: {
            const QVector<int> numbers = filterInfo.selectSheets(names);
            if (numbers.isEmpty()) {
                emit workerShowLog(
                    QStringLiteral("【%1】查找工作表【%2】失败，跳过该文件").arg(book.name, filterInfo.keyword));
                return skip();
            }
            // A number beyond the workbook is refused before anything is copied, as the office suite refuses it.
            if (numbers.first() > sheetCount)
                return loop.stop(QStringLiteral("打开工作表失败：\n") + book.name);
            // The filter counts sheets from 1, so sheet 2 becomes index 1.
            position = numbers.first() - 1;
            break;
        }
        }
        qDebug() << "插入到" << position;
        return Verdict::Go;
    };
    loop.work = [&](WorkbookBatch::XlsxBook &book) {
        Xlsx::Document *document = book.doc->m_xlsx;
        const QString baseName = baseNameOf(book.source);
        const bool last = filterInfo.type == SheetFilterType::LastSheet;
        // Each copy is moved to the same index, so going backwards keeps the template's order:
        // with A, B and position 1 in X, Y, first X B Y, then X A B Y.
        for (int t = templateCount - 1; t >= 0; --t) {
            const QString templateName = templateDoc->sheetName(t);
            // A chart sheet comes whole, its chart reading the copies of the template's sheets; it has no cells
            // to fill.
            const bool chart = templateDoc->isChartSheet(t);
            // Receives the name the copy was given; moving and opening go by it, not by the
            // template's name.
            QString copyName;
            if (!document || !book.doc->addSheetCopy(templateDoc.get(), t, templateName, &copyName))
                return loop.stop(QStringLiteral("拷贝工作表失败：\n%1\n%2").arg(templateName, book.name));
            // An xls template's chart sheets are built under their names beside the copies of the sheets they read,
            // on saving.
            const bool built = chart && templateDoc->m_xlsBook;
            // The first copy for the last position already stands at the end and needs no move. In
            // a workbook of 3 sheets with template sheets A and B, B stays at index 3, then A
            // lands at index 4 and is moved to 3, before B.
            if (!built && !(last && t == templateCount - 1) && !document->moveSheet(copyName, position))
                return loop.stop(
                    QStringLiteral("移动工作表失败：\n%1\n%2\n%3").arg(copyName, book.name, QString::number(position)));
            if (replace && !chart) {
                // Makes the copy the current sheet; currentWorksheet, m_rows, m_cols, readText and
                // write below all refer to it.
                if (!book.doc->openSheet(copyName))
                    return loop.stop(QStringLiteral("打开工作表失败：\n%1\n%2").arg(copyName, book.name));
                // Only the cells the copy holds are read.
                const Xlsx::Worksheet *copy = book.doc->currentWorksheet();
                const QList<Xlsx::CellReference> stored = copy && book.doc->m_rows > 0
                    ? copy->storedCells(Xlsx::CellRange(1, 1, book.doc->m_rows, book.doc->m_cols))
                    : QList<Xlsx::CellReference>();
                // Testing `running` lets a long fill end early once the flag is cleared.
                for (int k = 0; k < stored.size() && running; ++k) {
                    const Xlsx::CellReference &at = stored.at(k);
                    QString text = book.doc->readText(at.row(), at.column());
                    if (fillFileName(text, baseName))
                        book.doc->write(at.row(), at.column(), text, Qt::EditRole);
                }
            }
            ++inserted;
            loop.reportProgress(insertedPercent(inserted, templateCount * loop.inputCount()));
        }
        return Verdict::Go;
    };
    loop.run();
}
