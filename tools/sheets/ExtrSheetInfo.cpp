/*
 * Fills the page's table with one row per sheet of the chosen files. A dropped or imported path
 * goes through collectFiles and startExtract, which takes out files already listed, to launch,
 * whose signal runs one of the worker's two slots on the worker's thread. The slot answers with a
 * row per sheet and a fileListed per file, and runEnded closes the run. The table, listedFiles and
 * the unfinished-file marks are touched on the page's side alone; the worker shares just its
 * running flag with the page. A new run may start only after the old one's runEnded, so a
 * cancelled run can still be draining while the next one waits.
 */
#include "tools/sheets/ExtrSheetInfo.h"

#include "Base/FileBatch.h"
#include "Base/TablePage.h"
#include "dialogs/Prompt.h"
#include "Base/UnreadableFiles.h"
#include "workers/TaskGuard.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <xlsxworksheet.h>

#include <QAxObject>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

SheetInfoE fileRecord(const QString &path)
{
    // For "C:\a\b.v2.XLSX" the record holds path "C:/a/b.v2.XLSX", workbook "b.v2" and type
    // "xlsx". Both slots pass a native path; turning the separators back gives the form
    // collectFiles produced. The path comes back through fileListed into listedFiles, where
    // startExtract compares it with such canonical paths, so with backslashes a repeated file
    // would not be recognised.
    const QFileInfo info(path);
    SheetInfoE record;
    record.path = QDir::fromNativeSeparators(path);
    record.fileName = info.fileName();
    record.workbook = info.completeBaseName();
    record.fileType = info.suffix().toLower();
    return record;
}

} // namespace

// ---- worker ----

WorkerExtrSheetInfo::WorkerExtrSheetInfo(QObject *parent)
    : WorkerCom(parent)
{
}

// The page reuses this worker for every run: the percentage is sent every time, not only when it changes.
void WorkerExtrSheetInfo::reportFileDone(int k, int n)
{
    // Rounds up: with n = 3 the files give 34, 67 and 100, so the first file already moves the bar
    // and the last one lands exactly on 100. n must not be 0, which holds because the calls come
    // from inside the loops over the files.
    emit workerComplete((k * 100 + n - 1) / n);
}

void WorkerExtrSheetInfo::slotToExtrSheetInfoCom(QStringList filePathList)
{
    const int n = filePathList.size();
    // An empty list is finished before the suite is started. startExtract does send one, for
    // instance for a folder without spreadsheets, and the page needs the finish to become idle
    // again.
    if (n == 0) {
        emit workerFinished(QStringLiteral("完成"));
        return;
    }
    if (!startExcel()) {
        quitExcel();
        return;
    }
    // The page clears running through stop() from its own thread. It is looked at before each file
    // and each sheet, so a cancel takes effect between two sheets, not within one.
    for (int k = 1; k <= n && running; ++k) {
        const QString path = QDir::toNativeSeparators(filePathList.at(k - 1));
        const SheetInfoE file = fileRecord(path);
        emit workerMessage(QStringLiteral("%1/%2").arg(k).arg(n));
        // A file that does not open is no end of the run, as in normal mode: it is reported as unreadable and the
        // run goes on with the next one.
        std::unique_ptr<QAxObject> book(
            workBooks->querySubObject("Open(Variant, Variant, Variant)", path, false, true));
        std::unique_ptr<QAxObject> sheets(book ? book->querySubObject("Sheets") : nullptr);
        // A workbook that opened but gives no sheet collection counts as unreadable too and has to
        // be closed here, since continue skips the close at the end of the loop.
        if (!sheets) {
            if (book)
                book->dynamicCall("Close(Variant)", 0);
            emit fileUnreadable(UnreadableFiles::lineFor(path));
            reportFileDone(k, n);
            continue;
        }
        emit workerShowLog(QStringLiteral("打开：") + file.fileName);
        warnCsvReadInOtherCodec(book.get(), file.fileName);
        const int count = sheets->property("Count").toInt();
        for (int i = 1; i <= count && running; ++i) {
            std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", i));
            if (!sheet) {
                emit fileUnreadable(UnreadableFiles::lineFor(path));
                break;
            }
            SheetInfoE record = file;
            record.sheetName = sheet->property("Name").toString();
            getUsedRange(sheet.get(), record.rows, record.cols, false);
            // Excel's Visible is -1 for a shown sheet, 0 for a hidden and 2 for a very hidden one.
            // Comparing with -1 marks both hidden kinds.
            record.hidden = sheet->property("Visible").toInt() != -1;
            emit signalToAddRow(record);
        }
        // After a cancel the inner loop may have stopped halfway, so the file is not announced as
        // listed. The page then still holds it as unfinished and can take its rows away.
        if (running)
            emit fileListed(file.path);
        // 0 is SaveChanges = false: the workbook closes without a save and without a question that
        // would block the hidden run.
        book->dynamicCall("Close(Variant)", 0);
        // The sheets object came from querySubObject and is a child of the book. It has to go
        // first: deleting the book would delete it as well, and its own pointer would then free it
        // a second time.
        sheets.reset();
        book.reset();
        reportFileDone(k, n);
    }
    // Sent after a cancel too; the page ignores it then through fromShownRun. The suite is shut
    // down after this signal, so the page can look idle while the worker is still busy, and that
    // is why a new run is held back until runEnded and not merely until the finish.
    emit workerFinished(QStringLiteral("完成"));
    quitExcel();
}

void WorkerExtrSheetInfo::slotToExtrSheetInfoXlsx(QStringList filePathList)
{
    const int n = filePathList.size();
    for (int k = 1; k <= n && running; ++k) {
        const QString path = QDir::toNativeSeparators(filePathList.at(k - 1));
        const SheetInfoE file = fileRecord(path);
        // The document lives for one pass of the loop, so each file is closed before the next is
        // opened.
        SheetDoc doc(path, this, QStringLiteral("UTF-8"), QStringLiteral(","));
        connect(&doc, &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        // A file that does not open is no end of the run: it is reported as unreadable, with its reason where
        // known, and the run goes on with the next one.
        bool failed = false;
        // The context object lives on the thread this slot runs on, so the handler is called
        // directly: failed is already set when the document call that raised the error returns. A
        // queued handler would come too late for the loop condition.
        connect(&doc, &SheetDoc::signExcelError, this, [&failed] { failed = true; });
        const int count = doc.sheetCount();
        emit workerMessage(QStringLiteral("%1/%2").arg(k).arg(n));
        for (int i = 0; i < count && running && !failed; ++i) {
            // A chart sheet is listed without cells, as the call mode lists it.
            const bool chart = doc.isChartSheet(i);
            // Sheet indexes count from 0 here, while the suite's Item in the other slot counts
            // from 1.
            if (!chart && !doc.openSheet(i)) {
                failed = true;
                break;
            }
            SheetInfoE record = file;
            record.sheetName = doc.sheetName(i);
            // The used range, formatted blanks included, as the call mode reads it.
            const Xlsx::CellRange used = chart ? Xlsx::CellRange() : doc.usedRange();
            // The number of the last used row and column, not the size of the range: cells in
            // B3:D10 give 10 rows and 4 columns. A sheet without cells has an invalid range and
            // gives 0 and 0.
            record.rows = used.isValid() ? used.lastRow() : 0;
            record.cols = used.isValid() ? used.lastColumn() : 0;
            // xlsx and xls sheets carry a visibility; a csv sheet is shown.
            record.hidden = !doc.sheetVisible(i);
            emit signalToAddRow(record);
        }
        if (failed)
            emit fileUnreadable(UnreadableFiles::lineFor(path));
        if (running)
            emit fileListed(file.path);
        reportFileDone(k, n);
    }
    emit workerFinished(QStringLiteral("完成"));
}

// ---- page ----

ExtrSheetInfo::ExtrSheetInfo(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    // The order is shared with the values list in slotToAddRow, which also right-aligns columns 4
    // and 5 by number. A column added or moved here has to be changed there as well.
    headers = QStringList{QStringLiteral("文件名称"), QStringLiteral("工作簿"), QStringLiteral("类型"),
                          QStringLiteral("工作表"), QStringLiteral("行数"), QStringLiteral("列数")};
    setAttribute(Qt::WA_DeleteOnClose);
    dropLabel->setText(QStringLiteral("框选文件夹或多个表格文件拖入窗口"));
    pushButtonExport->setText(QStringLiteral("导出"));
    // The export's end names the workbook written.
    setProperty(TablePage::namesExportedFile, true);
    comboBoxMode->setToolTip(QStringLiteral("两种工作模式获取到的行数可能不一样\n调用模式获取的是当前使用范围\n"
                                            "普通模式获取的是文件实际行数"));
    // SheetInfoE travels from the worker's thread to the page in a queued signal. Qt can copy it
    // into the event only when the type is registered under the name the signal uses; otherwise
    // the rows would not arrive.
    qRegisterMetaType<SheetInfoE>("SheetInfoE");

    checkBoxSubfolder = new QCheckBox(QStringLiteral("获取子文件夹"), this);
    checkBoxSubfolder->setToolTip(QStringLiteral("勾选：逐层获取所有子文件夹中的表格文件"));
    insertStatusWidget(3, checkBoxSubfolder);
    // Read by collectFiles alone, so a change during a run affects the next import or drop, not
    // the list already handed over.
    connect(checkBoxSubfolder, &QCheckBox::stateChanged, this, [this](int state) {
        includeSubfolders = state == Qt::Checked;
        qDebug().noquote() << checkBoxSubfolder->text() << (includeSubfolders ? "true" : "false");
    });

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、提取表格文件名、工作表名、行数、列数。"),
                       QStringLiteral("2、支持获取文件夹下每层子文件夹内的表格文件信息。")}});
    aboutList.append({QStringLiteral("两种工作模式获取到的行数不一样？"),
                      {QStringLiteral("调用模式：获取的是当前使用范围。"),
                       QStringLiteral("普通模式：获取的是文件实际行数。xlsx格式的文件会自动忽略底部空白行和右侧空白列。")}});

    // Created without a parent because Qt does not move an object that has one to another thread;
    // the destructor therefore deletes it.
    worker = new WorkerExtrSheetInfo;
    workerThread = new QThread;
    worker->moveToThread(workerThread);
    connectRequest(false);
    // What a cancelled run still sends is dropped: the screen shows the run started after it.
    connect(worker, &Worker::workerComplete, this, [this](int percent) {
        if (fromShownRun())
            progressBar->setValue(percent);
    });
    connect(worker, &Worker::workerMessage, this, [this](const QString &text) {
        if (fromShownRun())
            labelMessage->setText(text);
    });
    connect(worker, &WorkerExtrSheetInfo::signalToAddRow, this, [this](const SheetInfoE &info) {
        if (fromShownRun())
            slotToAddRow(info);
    });
    // Files that did not open are gathered and told in one box when the run ends.
    connect(worker, &WorkerExtrSheetInfo::fileUnreadable, this, [this](const QString &line) {
        if (fromShownRun())
            unreadableLines.append(line);
    });
    connect(worker, &WorkerExtrSheetInfo::fileListed, this, [this](const QString &path) {
        if (!fromShownRun())
            return;
        // A file that sent no row (it did not open) is not listed: dropped again, it is tried again.
        if (path == unfinishedFile)
            listedFiles.insert(path);
        unfinishedFile.clear();
    });
    connect(worker, &Worker::workerOnError, this, [this](const QString &text) {
        if (!fromShownRun())
            return;
        // Rows of files listed whole stay in the table after a failure; those of the file being
        // read go, so it can be added again.
        dropUnfinishedRows();
        becomeIdle(TaskCycle::End::Failed, text);
        Prompt::warning(this, QStringLiteral("提示"), text, QMessageBox::Ok);
        reportUnreadable();
    });
    connect(worker, &Worker::workerFinished, this, [this](const QString &text) {
        if (!fromShownRun())
            return;
        unfinishedFile.clear();
        becomeIdle(TaskCycle::End::Finished, text);
        reportUnreadable();
    });
    // A run asked for while a cancelled one was still reading starts once that one has ended.
    connect(worker, &WorkerExtrSheetInfo::runEnded, this, [this] {
        // runEnded is queued behind everything the run sent, so by now the leftovers of a
        // cancelled run have been received and ignored. Clearing runCancelled any earlier would
        // let them into the table. Both flags are reset before launch, which sets runGoing for the
        // waiting run.
        runGoing = false;
        runCancelled = false;
        if (hasWaitingRun) {
            hasWaitingRun = false;
            launch(waitingFiles);
        }
    });
    connect(this, &ExcelBase::signalToQuitWorker, this, [this] {
        // Called straight from the page's thread: the worker's event loop is occupied by the
        // running slot, so a queued stop would be handled only after the run.
        worker->stop();
        // Set before the wait below, so that whatever the worker still queues is ignored when the
        // page gets to it. With no run going it must stay false, since no runEnded would come to
        // reset it.
        if (runGoing)
            runCancelled = true;
        hasWaitingRun = false;
        QThread::sleep(1);
        // A file whose last rows or fileListed are still in the queue counts as unfinished as
        // well, because those signals are now ignored.
        dropUnfinishedRows();
        becomeIdle(TaskCycle::End::Cancelled);
        reportUnreadable();
    });
    connect(this, &ExcelBase::pageCleared, this, [this] {
        // With the table emptied, its files may be added again; a path left here would be refused
        // as a repeat.
        listedFiles.clear();
        unfinishedFile.clear();
    });
    workerThread->start(QThread::InheritPriority);

    comboBoxMode->show();
    // Changing the box does not disturb a run in progress. A run that is still waiting takes the
    // mode set at the moment launch sends it.
    connect(comboBoxMode, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { connectRequest(text == QStringLiteral("调用模式")); });
}

ExtrSheetInfo::~ExtrSheetInfo()
{
    // A run still going was stopped by the close; the thread ends once that run has seen it.
    workerThread->quit();
    workerThread->wait();
    delete workerThread;
    // The worker may be deleted from this thread only because wait() has seen its own thread end.
    delete worker;
}

// Each run goes through the task boundary; a call-mode run that ended in an exception still releases the suite.
void ExtrSheetInfo::connectRequest(bool callMode)
{
    // Takes off the previous mode's connection; without this, each switch of the box would add
    // another one and a request would run several times.
    disconnect(this, &ExtrSheetInfo::signalToExtrSheetInfo, nullptr, nullptr);
    // The lambda runs on the worker's thread and captures this pointer in place of the page, so it
    // touches no widget. It also takes just the file list of the signal's two arguments, and the
    // table model stays out of the worker's hands.
    WorkerExtrSheetInfo *task = worker;
    connect(this, &ExtrSheetInfo::signalToExtrSheetInfo, task, [task, callMode](QStringList files) {
        const bool ended = runGuarded(task, [task, callMode, &files] {
            if (callMode)
                task->slotToExtrSheetInfoCom(files);
            else
                task->slotToExtrSheetInfoXlsx(files);
        });
        if (!ended && callMode)
            task->quitExcel();
        // Sent whether or not the run ended in an exception. Without it runGoing would stay true
        // and later runs would wait for good.
        emit task->runEnded();
    });
}

void ExtrSheetInfo::reportUnreadable()
{
    // Copied and emptied before the box is shown, so the same lines cannot be told a second time.
    const QStringList lines = unreadableLines;
    unreadableLines.clear();
    UnreadableFiles::show(this, QStringLiteral("以下文件无法读取（已跳过）：\n"), lines);
}

void ExtrSheetInfo::dropUnfinishedRows()
{
    if (unfinishedFile.isEmpty())
        return;
    unfinishedFile.clear();
    // Rows are appended at the end and one file's rows come together, so everything from
    // unfinishedFrom on belongs to the unfinished file. With 12 rows listed before it and 2
    // received, rows 12 and 13 go.
    if (unfinishedFrom < model->rowCount())
        model->removeRows(unfinishedFrom, model->rowCount() - unfinishedFrom);
}

void ExtrSheetInfo::becomeIdle(TaskCycle::End end, const QString &text)
{
    // Whichever way a run ends, the status and the bar show it until the next run.
    TaskCycle::showEnd(labelMessage, progressBar, end, text);
    // The text of this button is the page's running state: slotOnPushButtonImportClicked and
    // dropEvent compare it with "取消". Changing the wording in one place breaks the cancel and the
    // refusal of drops during a run.
    pushButtonImport->setText(QStringLiteral("导入"));
    pushButtonExport->setEnabled(true);
    pushButtonClear->setEnabled(true);
}

void ExtrSheetInfo::slotOnPushButtonImportClicked()
{
    if (pushButtonImport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    const QStringList chosen = Prompt::openFileNames(this, QStringLiteral("选择文件"), desktopPath,
                                                     QStringLiteral("Excel(*.xlsx *.xls *.xlsm *.csv)"));
    if (chosen.isEmpty())
        return;
    QStringList files;
    collectFiles(chosen, files);
    startExtract(files);
}

void ExtrSheetInfo::dropEvent(QDropEvent *event)
{
    if (pushButtonImport->text() == QStringLiteral("取消"))
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    const QStringList paths = FileBatch::resolvedPaths(urls);
    QStringList files;
    collectFiles(paths, files);
    startExtract(files);
}

void ExtrSheetInfo::collectFiles(const QStringList &paths, QStringList &files)
{
    QSet<QString> entered;
    // The chosen paths themselves are not nested, so a folder dropped directly is opened even with
    // the subfolder box off. The set of entered folders is new for each call.
    collectFiles(paths, files, entered, false);
}

void ExtrSheetInfo::collectFiles(const QStringList &paths, QStringList &files, QSet<QString> &entered, bool nested)
{
    static const QStringList suffixes{QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("xlsm"),
                                      QStringLiteral("csv")};
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QString folder = info.canonicalFilePath();
            // The canonical path has links resolved, so a link to a folder already entered is
            // recognised and the recursion ends. It is empty when the folder cannot be resolved.
            // With includeSubfolders off, dropping A with A/x.xlsx and A/B/y.csv gives x.xlsx
            // alone, because B arrives here as nested.
            if ((nested && !includeSubfolders) || folder.isEmpty() || entered.contains(folder))
                continue;
            entered.insert(folder);
            // In natural name order, as every file list of the program.
            QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
            std::sort(names.begin(), names.end(), FileBatch::naturalLess);
            QStringList entries;
            for (const QString &name : names)
                entries << folder + QLatin1Char('/') + name;
            collectFiles(entries, files, entered, true);
        } else if (info.isFile() && suffixes.contains(info.suffix().toLower())) {
            // Canonical as well, so one file reached by two routes is taken once and matches its
            // entry in listedFiles.
            const QString file = info.canonicalFilePath();
            if (!files.contains(file))
                files << file;
        }
    }
}

void ExtrSheetInfo::startExtract(QStringList filePathList)
{
    const int offered = filePathList.size();
    filePathList.erase(std::remove_if(filePathList.begin(), filePathList.end(),
                                      [this](const QString &file) { return listedFiles.contains(file); }),
                       filePathList.end());
    // Five files offered with two of them listed leaves three to run and a note about two. If none
    // is left, the return comes before the page is switched to its running state, so nothing has
    // to be undone.
    if (const int repeated = offered - filePathList.size(); repeated > 0) {
        const QString note = QStringLiteral("%1个文件已在列表中，未重复添加").arg(repeated);
        labelMessage->setText(note);
        Prompt::information(this, QStringLiteral("提示"), note);
        if (filePathList.isEmpty())
            return;
    }
    if (tableView->isHidden()) {
        tableView->show();
        dropLabel->hide();
    }
    if (model->columnCount() == 0) {
        model->setColumnCount(headers.size());
        // Just the first four columns get a width; the two count columns keep the view's default.
        const QList<int> widths{200, 200, 60, 188};
        for (int column = 0; column < widths.size(); ++column)
            tableView->setColumnWidth(column, widths.at(column));
        for (int column = 0; column < headers.size(); ++column)
            model->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
    }
    unreadableLines.clear();
    progressBar->setValue(0);
    progressBar->show();
    pushButtonImport->setText(QStringLiteral("取消"));
    pushButtonExport->setEnabled(false);
    pushButtonClear->setEnabled(false);
    // Reached when the previous run was cancelled but its slot has not returned. The page already
    // shows the new run as started, and the runEnded handler launches it. One waiting list is
    // enough: the button now reads "取消", so no second request can come in.
    if (runGoing) {
        waitingFiles = filePathList;
        hasWaitingRun = true;
        return;
    }
    launch(filePathList);
}

void ExtrSheetInfo::launch(const QStringList &filePathList)
{
    runGoing = true;
    runCancelled = false;
    // Set before the signal and only while the worker is free. Setting it during a cancelled run
    // would undo the stop, and that run would go on reading.
    worker->running = true;
    emit signalToExtrSheetInfo(filePathList, model);
}

void ExtrSheetInfo::slotToAddRow(SheetInfoE info)
{
    const int row = model->rowCount();
    // The first row of another file marks where its rows begin; later rows of the same file leave
    // the mark alone. The mark is lifted by fileListed, after which a cancel no longer removes
    // them.
    if (info.path != unfinishedFile) {
        unfinishedFile = info.path;
        unfinishedFrom = row;
    }
    model->insertRows(row, 1);
    const QList<QVariant> values{info.fileName, info.workbook, info.fileType, info.sheetName, info.rows, info.cols};
    for (int column = 0; column < values.size(); ++column)
        model->setData(row, column, values.at(column), Qt::EditRole);
    // The counts read as numbers do in a sheet: to the right.
    for (const int column : {4, 5})
        model->setData(row, column, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    if (!info.hidden)
        return;
    QFont font = model->data(row, 0, Qt::FontRole).value<QFont>();
    font.setItalic(true);
    for (int column = 0; column < values.size(); ++column) {
        model->setData(row, column, font, Qt::FontRole);
        model->setData(row, column, QColor(Qt::gray), Qt::ForegroundRole);
    }
}
