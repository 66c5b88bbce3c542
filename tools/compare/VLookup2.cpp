/*
 * Drives a lookup between two workbooks as a chain of asynchronous steps. The start button opens
 * both files and takes the sheets and settings from the user; two loaders then fill one model per
 * table, groups of table-1 rows are compared on threads of their own, and a last worker writes the
 * result into a working copy. Worker reports come back to the page's thread, where counters tell
 * when a step is over and the next may begin. Documents, models and link lists reach the workers
 * as pointers, so they must stay alive and unchanged until the step using them has ended.
 */
#include "tools/compare/VLookup2.h"

#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TablePage.h"
#include "workers/OutputReplace.h"
#include "Base/TaskCycle.h"
#include "Base/UnreadableFiles.h"
#include "tools/compare/VLookupDialog.h"
#include "tools/compare/VLookupMatch.h"
#include "tools/compare/WorkerVlookup2.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>

namespace VLookup {

VLookup2::VLookup2(const AppInfo &info, QWidget *parent) : ExcelBaseLine(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    registerMetaTypes();
    // Qt can queue a signal's arguments to another thread only when it knows their types. The list
    // pointers are copied as pointers, so page and worker then work on the same lists.
    qRegisterMetaType<QList<QList<int>> *>("QList<QList<int>>*");
    qRegisterMetaType<QList<int> *>("QList<int>*");
    qRegisterMetaType<QList<double>>("QList<double>");

    labelStepOne->setText(QStringLiteral("第一步：拖入表1（需要数据的文件）"));
    labelTemplate->setText(QStringLiteral(" 表1路径："));
    labelStepTwo->setText(QStringLiteral("第二步：拖入表2（引用数据的文件）"));
    labelTask->setText(QStringLiteral(" 表2路径："));
    pushButtonStart->setText(QStringLiteral("开始"));
    keepWidthForTexts(pushButtonStart, {QStringLiteral("开始"), QStringLiteral("取消"), QStringLiteral("正在取消…")});
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    checkBoxCover->show();
    suffixList = QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")};

    // This list has no parent object, so the destructor deletes it by hand; the two models are
    // children of the page and go with it.
    m_table2_rows = new QList<int>;
    m_model1 = new GridStore(this);
    m_model2 = new GridStore(this);
    m_run.reset(new LookupRun({lineEditTemplate, lineEditTask, pushButtonTemplate, pushButtonTask,
                               checkBoxCover}));

    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、导入的原始表格的第一行必须是标题行。"),
                       QStringLiteral("2、关联条件支持等于、包含、开头是、结尾是。"),
                       QStringLiteral("3、针对引用列为数字（金额、工资）的场景，增加引用求和选项。"),
                       QStringLiteral("4、本功能选项较多，首次使用请详细观看演示视频后再操作。")}});
    aboutList.append({QStringLiteral("与条件引用1有何区别？"),
                      {QStringLiteral("1、不加载数据到窗口，所以支持更大的数据量。"),
                       QStringLiteral("2、比对完成后调用办公软件回写数据，能完整保留原表格的信息。")}});
    ExcelBaseLine::getAboutList();
}

VLookup2::~VLookup2()
{
    // No worker outlives the documents, models and lists it uses: a run still going ends first.
    m_run->endAll();
    clearLinkTeams();
    m_row1_link_row2.clear();
    m_table2_rows->clear();
    delete m_table2_rows;
    closeDocuments();
}

void VLookup2::slotOnPushButtonStartClicked()
{
    // The same button starts and cancels: during a run a click goes to cancelRun and nothing below
    // is reached.
    if (isRunning()) {
        cancelRun();
        return;
    }
    if (!checkBeforeStart(QStringLiteral("表1"), QStringLiteral("表2"), false, false, false))
        return;
    m_model1->clear();
    m_model2->clear();
    // The document pointers are overwritten below, so a pair left from an earlier start is deleted
    // first.
    closeDocuments();
    m_sheetIndex1 = -1;
    m_sheetIndex2 = -1;

    m_excel1 = new SheetDoc(templatePath, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    m_excel2 = new SheetDoc(taskPath, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    for (SheetDoc *excel : {m_excel1, m_excel2}) {
        connect(excel, &SheetDoc::signExcelError, this, &ExcelBase::slotToShowExcelError);
        // A formula read as empty is named in the log (the loaders read on threads of their own).
        connect(excel, &SheetDoc::signExcelWarning, this, [this](const QString &text) { taskCycle->appendWarning(text); });
    }

    const auto abandon = [this] { closeDocuments(); };
    if (!UnreadableFiles::confirmOpened(this, m_excel1, templatePath)
        || !UnreadableFiles::confirmOpened(this, m_excel2, taskPath)) {
        abandon();
        return;
    }
    bool noSheet = false;
    // A result of -2 (no work sheet, the user already told) skips the question for table 2. The
    // test below then treats it like -1, a choice not made: both documents are closed and nothing
    // starts.
    m_sheetIndex1 = chooseSheet(m_excel1);
    noSheet = m_sheetIndex1 == -2;
    if (!noSheet) {
        m_sheetIndex2 = chooseSheet(m_excel2);
        noSheet = m_sheetIndex2 == -2;
    }
    if (noSheet || m_sheetIndex1 < 0 || m_sheetIndex2 < 0) {
        abandon();
        return;
    }
    if (!openSheetOf(m_excel1, m_sheetIndex1) || !openSheetOf(m_excel2, m_sheetIndex2)) {
        abandon();
        return;
    }
    // The tables reach as far as their data: formatted empty cells beyond it (a fill left at XFD1048576) are
    // neither read nor written over, and the new columns follow the data and the merges of table 1.
    m_dataRows1 = m_excel1->lastValidRow();
    m_dataRows2 = m_excel2->lastValidRow();
    m_usedColumns1 = m_excel1->lastValidCol();
    // A merge may reach beyond the last cell with data. With data up to column 5 and a title
    // merged over columns 1 to 8, the table counts as 8 columns wide, so new columns do not land
    // inside the merge.
    for (const Xlsx::CellRange &merged : m_excel1->mergedCells())
        m_usedColumns1 = qMax(m_usedColumns1, merged.lastColumn());
    m_model1->setHeadList(titles(m_excel1, m_usedColumns1));
    m_model2->setHeadList(titles(m_excel2, m_excel2->lastValidCol()));

    auto *dialog = new VLookupDialog(m_model1->headList(), m_model2->headList(), this);
    // Dialog and page live in the same thread, so slotOnDialogAccept runs directly inside the
    // dialog's emit, while exec() has not returned yet. That is why isRunning() can tell, right
    // after exec(), whether a run took over the documents or they have to be closed here.
    connect(dialog, &VLookupDialog::signalOnDialogAccept, this, &VLookup2::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
    // Settings left without 确定, or an output refused: the documents are not needed any more.
    if (!isRunning())
        abandon();
}

// Each column adds one entry, whatever its cell holds, so entry i stands for sheet column i + 1.
// The dialog's column numbers are such 0-based positions; with 0 columns the list is empty and the
// dialog refuses to go on.
QStringList VLookup2::titles(SheetDoc *excel, int columns)
{
    QStringList texts;
    for (int column = 1; column <= columns; ++column)
        texts.append(excel->readText(1, column));
    return texts;
}

int VLookup2::chooseSheet(SheetDoc *excel)
{
    if (excel->firstWorksheet() < 0) {
        Prompt::warning(this, QStringLiteral("提示"), excel->m_fileName + QStringLiteral("加载失败"));
        return -2;
    }
    return TablePage::askSheet(this, excel);
}

bool VLookup2::openSheetOf(SheetDoc *excel, int sheetIndex)
{
    if (excel->openSheet(sheetIndex))
        return true;
    Prompt::information(this, QStringLiteral("提示"), excel->m_fileName + QStringLiteral("中选择的工作表加载失败"));
    return false;
}

QString VLookup2::chooseOutput()
{
    QString target = templatePath;
    // With 覆盖原文件 checked the target is table 1's own path, so no name is asked for and the step
    // that keeps the target off the two tables is left out.
    if (!checkBoxCover->isChecked()) {
        const QFileInfo table1(templatePath);
        // An xls table 1 is copied as an xls file: the copy keeps a name that matches its content.
        const bool xls = table1.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
        const QString suffix = xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
        const QString proposed =
            desktopPath + QLatin1Char('/') + table1.completeBaseName() + QLatin1Char('-') + windowTitle() + suffix;
        const QString filter = xls ? QStringLiteral("Microsoft Excel 97-2003(*.xls)")
                                   : QStringLiteral("Microsoft Excel 2007(*.xlsx)");
        target = Prompt::saveFileName(this, QStringLiteral("选择位置"), proposed, filter);
        if (target.isEmpty())
            return QString();
        // The test looks at the whole suffix, so for an xls table a typed "result.xlsx" does not
        // pass and becomes "result.xlsx.xls".
        if (!target.endsWith(suffix, Qt::CaseInsensitive))
            target += suffix;
        // Never one of the two tables: their name takes "-1", "-2"...
        target = TableExport::exportTarget(target, {templatePath, taskPath});
    }
    // The columns are written into a copy of table 1 beside the target, which takes the target's place only once
    // saved whole: table 1 itself (覆盖原文件) or an old file of the chosen name stays as it was until then.
    QString error;
    const QString working = OutputReplace::workingCopy(templatePath, target, &error);
    if (working.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("导出失败：复制表1到导出位置失败：\n") + error);
        return QString();
    }
    // Set only once the copy exists: removeCopy deletes m_filePath on the strength of this flag.
    // m_target is kept for startToWriteBack, which hands it to the writer.
    m_copyMade = true;
    m_target = target;
    return working;
}

void VLookup2::slotOnDialogAccept(VLookup::VLookupInfo vLookupInfo)
{
    // Null documents mean the page has closed them, so there is nothing left to load from; a
    // second accept during a run is ignored as well.
    if (isRunning() || vLookupInfo.filters.isEmpty() || vLookupInfo.refCols.isEmpty() || !m_excel1 || !m_excel2)
        return;
    m_vLookupInfo = vLookupInfo;
    qDebug().noquote() << m_vLookupInfo.toString();
    // The new columns must fit on the sheet: otherwise nothing is written (no copy made either).
    const bool xls = QFileInfo(templatePath).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    const int maxColumns = xls ? 256 : 16384;
    // Checked before any file is created. For an xls table with 250 used columns, 6 returned
    // columns make 256 and fit, while 7 make 257 and are refused.
    if (m_usedColumns1 + m_vLookupInfo.refCols.size() > maxColumns) {
        const QString text = QStringLiteral("工作表【%1】已到达最大行/列，无法添加引用列")
                                 .arg(m_excel1->sheetNames().value(m_sheetIndex1));
        taskCycle->appendWarning(text);
        Prompt::warning(this, QStringLiteral("提示"), text);
        return;
    }
    // A finished write-back leaves this flag set, so it is reset before chooseOutput, which may
    // return without making a copy.
    m_copyMade = false;
    const QString output = chooseOutput();
    if (output.isEmpty())
        return;
    m_filePath = output;

    m_finishedLoaders = 0;
    m_loadFailed = false;
    m_loadersDone.clear();
    m_doneRows = 0;
    // The title row of each table is not counted: 101 and 51 rows give 150 progress steps for both
    // loaders together.
    m_totalRows = m_dataRows1 + m_dataRows2 - 2;
    m_refColumnWidths.clear();
    // refCols holds 0-based positions and the sheet counts from 1, hence the + 1: position 2 asks
    // for the width of column 3. The widths are read now because onLoaderEnded closes the document
    // long before the write-back needs them.
    for (int column : qAsConst(m_vLookupInfo.refCols))
        m_refColumnWidths.append(m_excel2->columnWidth(column + 1));
    // Every refusal lies above this line. From here on the run counts as active, and each way out
    // has to end it again through m_run->end().
    m_run->begin();
    showRunning(true);
    progressBar->setValue(0);
    progressBar->show();
    labelMessage->setText(QStringLiteral("读取数据"));

    for (int table = 1; table <= 2; ++table) {
        auto *loader = new WorkerVlookup2;
        // Both loaders are served by the same signal and the same m_loadRoute, so routing,
        // starting and emitting for one loader stay together in one pass, before the route is
        // handed over for the next.
        routeRequest(this, &VLookup2::signalToLoadFile, loader, &WorkerVlookup2::slotToLoadFile, m_loadRoute);
        QThread *thread = m_run->addThread(loader);
        connect(loader, &Worker::workerComplete, this, [this] { addProgress(); });
        connect(loader, &Worker::workerMessage, labelMessage, &QLabel::setText);
        connect(loader, &Worker::workerShowLog, this, [this](const QString &text) { taskCycle->appendLog(text); });
        connect(loader, &Worker::workerWarning, this,
                [this](const QString &text) { taskCycle->appendWarning(text); });
        // The lambda keeps the loader's thread, which is how the handlers know which of the two
        // loaders is reporting. With the page as context object it runs on the page's thread, not
        // on the loader's.
        connect(loader, &Worker::workerOnError, this,
                [this, thread](const QString &text) { onLoaderError(thread, text); });
        connect(loader, &Worker::workerFinished, this,
                [this, thread] { onLoaderFinished(thread); });
        thread->start(QThread::InheritPriority);
        emit signalToLoadFile(table == 1 ? m_excel1 : m_excel2, table == 1 ? m_model1 : m_model2, m_vLookupInfo,
                              table);
    }
}

// Loading and comparing share this counter; each step resets m_doneRows and m_totalRows before its
// workers start. The percentage is rounded up, so the first of 150 rows already shows 1: (100 +
// 149) / 150. The product is taken in 64 bits because done * 100 would overflow an int beyond
// about 21 million rows, and a total of 0 leaves the bar alone instead of dividing by it.
void VLookup2::addProgress()
{
    int done = 0;
    {
        QMutexLocker lock(&m_mutex);
        done = ++m_doneRows;
    }
    if (m_totalRows > 0)
        progressBar->setValue(int((qint64(done) * 100 + m_totalRows - 1) / m_totalRows));
}

void VLookup2::onLoaderError(QThread *thread, const QString &text)
{
    if (m_cancelling)
        return;
    taskCycle->appendWarning(text);
    // A loader that met a table it could not size finishes that table and still reports finished: the run goes
    // on. One whose slot ended by an exception reports nothing more; once its thread has ended, every report it
    // sent is queued before the check below.
    m_run->endThread(thread);
    // Queued, so that a finished report already waiting is handled first and puts the thread into
    // m_loadersDone. Counting at once would count that loader twice, and the comparison could
    // begin while the other loader is still filling its model.
    QMetaObject::invokeMethod(
        this,
        [this, thread] {
            if (!m_loadersDone.contains(thread))
                onLoaderEnded(true);
        },
        Qt::QueuedConnection);
    // Shown last because the prompt runs an event loop of its own: the queued check above may well
    // be carried out while it is open.
    Prompt::warning(this, QStringLiteral("提示"), text);
}

void VLookup2::onLoaderFinished(QThread *thread)
{
    if (m_cancelling)
        return;
    m_run->endThread(thread);
    m_loadersDone.insert(thread);
    onLoaderEnded(false);
}

// Reached once per loader, by its finished report or by the queued check in onLoaderError. Nothing
// is decided until the second one arrives, since the other loader may still be reading its
// document; a failure is therefore only remembered at first.
void VLookup2::onLoaderEnded(bool failed)
{
    if (m_cancelling || !isRunning())
        return;
    if (failed)
        m_loadFailed = true;
    int finished = 0;
    {
        QMutexLocker lock(&m_mutex);
        finished = ++m_finishedLoaders;
    }
    if (finished < 2)
        return;
    // Both loaders have ended, so no thread reads the documents any more. The comparison works on
    // the models alone.
    closeDocuments();
    if (m_loadFailed) {
        abandonRun();
        return;
    }
    taskCycle->appendLog(QStringLiteral("读取表格数据完成"));
    startToCompare();
}

void VLookup2::startToCompare()
{
    const int n = m_model1->rowCount();
    m_finishedWorkers = 0;
    m_finishedLoaders = 0;
    m_doneRows = 0;
    m_totalRows = n;
    m_failed = false;
    labelMessage->setText(QStringLiteral("数据比对"));
    progressBar->setValue(0);
    progressBar->show();
    // Candidate rows of table 2, numbered 0 to rowCount - 1. All compare workers get this one
    // list, so it is rebuilt here, before the first of them exists.
    m_table2_rows->clear();
    for (int row = 0; row < m_model2->rowCount(); ++row)
        m_table2_rows->append(row);
    m_row1_link_row2.clear();
    clearLinkTeams();

    const QList<RowGroup> groups = compareGroups(n, m_model2->rowCount(), threadCount());
    qDebug().noquote() << QStringLiteral("分组比对开始") << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    const int groupCount = groups.size();
    for (const RowGroup &group : groups) {
        // Each worker gets a result list of its own. The lists are kept in group order, so joining
        // them later does not depend on which worker finishes first.
        auto *linkTeam = new QList<QList<int>>;
        m_link_teams.append(linkTeam);
        // A group whose last row lies before its first is empty and is logged with size 0: first 0
        // and last -1 give 0.
        qDebug().noquote() << QStringLiteral("分组") << group.first << group.last << QStringLiteral("大小")
                           << qMax(0, group.last - group.first + 1);
        auto *compareWorker = new WorkerVlookup2;
        routeRequest(this, &VLookup2::signalToCompare, compareWorker, &WorkerVlookup2::slotToCompare, m_compareRoute);
        QThread *thread = m_run->addThread(compareWorker);
        connect(compareWorker, &Worker::workerComplete, this, [this] { addProgress(); });
        connect(compareWorker, &Worker::workerMessage, labelMessage, &QLabel::setText);
        connect(compareWorker, &Worker::workerShowLog, this, [](const QString &text) { qDebug().noquote() << text; });
        connect(compareWorker, &Worker::workerOnError, this,
                [this, thread, groupCount](const QString &text) { onCompareError(thread, text, groupCount); });
        connect(compareWorker, &Worker::workerFinished, this,
                [this, thread, groupCount] { onCompareFinished(thread, groupCount); });
        thread->start(QThread::InheritPriority);
        emit signalToCompare(m_model1, m_model2, group.first, group.last, m_vLookupInfo, linkTeam, m_table2_rows);
    }
}

// Counts the groups that have ended and acts on the last one. Even after a failure the remaining
// groups run to their end, because abandonRun frees the lists they were given.
void VLookup2::onCompareFinished(QThread *thread, int groups)
{
    if (m_cancelling)
        return;
    m_run->endThread(thread);
    int finished = 0;
    {
        QMutexLocker lock(&m_mutex);
        finished = ++m_finishedWorkers;
    }
    if (finished < groups)
        return;
    qDebug().noquote() << QStringLiteral("分组比对完成") << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    if (m_failed)
        abandonRun();
    else
        startToWriteBack();
}

// An error counts as the end of its group, just like a finished report. A worker must therefore
// send one or the other but not both, or the count would reach the number of groups too early.
void VLookup2::onCompareError(QThread *thread, const QString &text, int groups)
{
    if (m_cancelling)
        return;
    m_run->endThread(thread);
    m_failed = true;
    int finished = 0;
    {
        QMutexLocker lock(&m_mutex);
        finished = ++m_finishedWorkers;
    }
    // When this was the last group, the run is wound up before the prompt opens. Otherwise
    // onCompareFinished or a later error does it, possibly while the prompt is still showing.
    if (finished >= groups)
        abandonRun();
    Prompt::warning(this, QStringLiteral("提示"), text);
}

void VLookup2::startToWriteBack()
{
    auto *writer = new WorkerVlookup2;
    writer->replaceWhenSaved(m_target, !checkBoxCover->isChecked());
    routeRequest(this, &VLookup2::signalToWriteBack, writer, &WorkerVlookup2::slotToWriteBack, m_writeBackRoute);
    QThread *thread = m_run->addThread(writer);
    // The writer's number goes straight to the bar as its value, unlike the loaders and compare
    // workers, whose reports addProgress counts one by one.
    connect(writer, &Worker::workerComplete, progressBar, &QProgressBar::setValue);
    connect(writer, &Worker::workerMessage, labelMessage, &QLabel::setText);
    connect(writer, &Worker::workerShowLog, this, [this](const QString &text) { taskCycle->appendLog(text); });
    connect(writer, &Worker::workerWarning, this, [this](const QString &text) { taskCycle->appendWarning(text); });
    connect(writer, &Worker::workerOnError, this,
            [this, thread](const QString &text) { onWriteBackError(thread, text); });
    connect(writer, &Worker::workerFinished, this,
            [this, thread](const QString &text) { onWriteBackFinished(thread, text); });
    labelMessage->setText(QStringLiteral("数据回写"));
    progressBar->setValue(0);
    progressBar->show();
    thread->start(QThread::InheritPriority);
    // The groups' lists are joined before the request is emitted, since the writer receives only a
    // pointer to the joined list. The entries are copied, so the separate lists can be freed at
    // once; the joined list must stay untouched until the writer has ended.
    for (QList<QList<int>> *team : qAsConst(m_link_teams))
        m_row1_link_row2.append(*team);
    clearLinkTeams();
    emit signalToWriteBack(m_filePath, m_sheetIndex1, m_model1, m_model2, m_vLookupInfo, &m_row1_link_row2,
                           m_refColumnWidths);
}

void VLookup2::onWriteBackFinished(QThread *thread, const QString &text)
{
    // The save was completed although a cancel is waiting. The text is only stored: finishCancel
    // takes a non-empty text as the sign of a finished run and keeps the output.
    if (m_cancelling) {
        m_finishedWhileCancelling = text;
        return;
    }
    m_run->endThread(thread);
    m_run->end();
    // The page is released before the prompt, so it is ready for a new run by the time the message
    // is closed.
    showRunning(false);
    Prompt::information(this, QStringLiteral("提示"), text);
    progressBar->hide();
    showResult(text);
}

void VLookup2::showResult(const QString &text)
{
    // The status keeps what the lookup ended with, as a task's end stays on the other pages.
    labelMessage->setText(text.section(QLatin1Char('\n'), 0, 0).trimmed());
    labelMessage->setToolTip(text);
}

void VLookup2::onWriteBackError(QThread *thread, const QString &text)
{
    if (m_cancelling)
        return;
    taskCycle->appendWarning(text);
    taskCycle->appendLog(text);
    // The writer's thread is ended before the copy is deleted, so that the file is not removed
    // under a worker still using it.
    m_run->endThread(thread);
    removeCopy();
    m_run->end();
    showRunning(false);
    Prompt::warning(this, QStringLiteral("提示"), text);
}

// Deletes the working copy, never the target: m_filePath is what OutputReplace::workingCopy
// returned. Clearing the flag makes a second call do nothing.
void VLookup2::removeCopy()
{
    if (m_copyMade)
        QFile::remove(m_filePath);
    m_copyMade = false;
}

// Common end of a failed loading, a failed comparison and a cancel. It must be called only when no
// worker is left, because it empties the lists whose pointers the workers hold.
void VLookup2::abandonRun()
{
    removeCopy();
    progressBar->hide();
    labelMessage->clear();
    clearLinkTeams();
    m_row1_link_row2.clear();
    m_table2_rows->clear();
    m_run->end();
    showRunning(false);
}

void VLookup2::cancelRun()
{
    if (m_cancelling)
        return;
    // From now on the handlers drop what workers still report, so no step can start its successor.
    // The stored text is cleared with it, or one from an earlier cancel could pass for a finished
    // save.
    m_cancelling = true;
    m_finishedWhileCancelling.clear();
    pushButtonStart->setText(QStringLiteral("正在取消…"));
    pushButtonStart->setEnabled(false);
    m_run->cancel(this, [this] { finishCancel(); });
}

void VLookup2::finishCancel()
{
    m_cancelling = false;
    // Needed when the cancel came during loading; in the later steps the pointers are already null
    // and this does nothing.
    closeDocuments();
    if (!m_finishedWhileCancelling.isEmpty()) {
        // The save was whole before the cancel reached it: the run has finished.
        const QString text = m_finishedWhileCancelling;
        m_finishedWhileCancelling.clear();
        clearLinkTeams();
        m_run->end();
        showRunning(false);
        progressBar->hide();
        showResult(text);
        Prompt::information(this, QStringLiteral("提示"), text);
        return;
    }
    abandonRun();
    // Set after abandonRun, which clears the label.
    labelMessage->setText(QStringLiteral("任务已取消"));
    taskCycle->appendLog(QStringLiteral("任务已取消"));
}

void VLookup2::showRunning(bool running)
{
    pushButtonStart->setText(running ? QStringLiteral("取消") : QStringLiteral("开始"));
    // cancelRun disables the button while it waits, so it is enabled again whichever text it gets.
    pushButtonStart->setEnabled(true);
}

void VLookup2::clearLinkTeams()
{
    qDeleteAll(m_link_teams);
    m_link_teams.clear();
}

// The pointers are set to null so that repeated calls are harmless and slotOnDialogAccept can tell
// that the documents are gone. Deleting a document also takes it off the page's list of children,
// so it is not deleted twice.
void VLookup2::closeDocuments()
{
    delete m_excel1;
    m_excel1 = nullptr;
    delete m_excel2;
    m_excel2 = nullptr;
}

// The base class handles the click only between runs; the same test guards the table-2 button and
// drops, so the chosen files stay as they are while threads work.
void VLookup2::slotOnPushButtonTemplateClicked()
{
    if (!isRunning())
        ExcelBaseLine::slotOnPushButtonTemplateClicked();
}

void VLookup2::slotOnPushButtonTaskClicked()
{
    if (!isRunning())
        ExcelBaseLine::slotOnPushButtonTaskClicked();
}

void VLookup2::dropEvent(QDropEvent *event)
{
    if (!isRunning())
        ExcelBaseLine::dropEvent(event);
}

} // namespace VLookup
