/*
 * Creates a workbook with one sheet for each name listed in the first column of a task table,
 * either blank or copied from a template's first work sheet with its placeholders filled in. The
 * page checks the inputs, collects the names, asks for the output path and launches one of two
 * workers, which take the same arguments. One worker drives the office suite, the other writes the
 * file through SheetDoc. Both save only after the sheets are done, and both delete the finished
 * file if the task was cancelled after it was written. The `running` flag carries the cancel into
 * their loops.
 */
#include "tools/sheets/CreateSheet.h"
#include "Base/UnreadableFiles.h"

#include "Base/OutputFile.h"
#include "Base/TaskCycle.h"
#include "dialogs/Prompt.h"
#include "workers/OutputReplace.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>

#include <QAxObject>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <algorithm>
#include <memory>

namespace {

// Placeholders are matched in these half-width forms; the full-width forms below are turned into
// them first, so one replacement serves both.
const QString fileNameMark = QStringLiteral("{文件名}");
const QString sheetNameMark = QStringLiteral("{工作表名}");
const QString wideFileNameMark = QStringLiteral("｛文件名｝");
const QString wideSheetNameMark = QStringLiteral("｛工作表名｝");

// Sheet k's final name: "{文件名}" filled in (either brace width), then cleaned as a sheet name.
QString finalName(QString name, const QString &fileName)
{
    // With the output file "report", "{文件名}-1" becomes "report-1". Cleaning comes last so that it
    // also covers the characters the file name brings in.
    name.replace(wideFileNameMark, fileNameMark);
    name.replace(fileNameMark, fileName);
    return validName(name, 2);
}

// A template cell's text with both placeholders filled in; false when it holds neither.
bool fillPlaceholders(QString &text, const QString &fileName, const QString &sheetName)
{
    text.replace(wideFileNameMark, fileNameMark);
    text.replace(wideSheetNameMark, sheetNameMark);
    // On this return `text` is unchanged, since a full-width mark would have been narrowed and
    // found here.
    if (!text.contains(fileNameMark) && !text.contains(sheetNameMark))
        return false;
    text.replace(fileNameMark, fileName);
    text.replace(sheetNameMark, sheetName);
    return true;
}

// A task cancelled once its workbook was in place removes it; an old file it never replaced stays.
void removeIfCancelled(const Worker *worker, const QString &path, bool written)
{
    if (!worker->running && written && QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace

// ---- page ----

CreateSheet::CreateSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseLine(info, parent)
{
    // Qt deletes the page when it is closed, so it must be created with new and not be used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    labelStepTwo->setText(QStringLiteral("第二步：选择任务信息表（只需一列数据，不要标题）"));
    lineEditTemplate->setPlaceholderText(QStringLiteral("创建空的工作表，可以不导入模板"));
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls");
    ExcelBaseLine::getAboutList();
}

// Copies both paths from the line edits into the members that the start slot reads afterwards, so
// it has to run first. The task table is required and the template is optional; the first problem
// found is shown to the user and gives false.
bool CreateSheet::checkInputFiles(const QString &templateLabel, const QString &taskLabel)
{
    qDebug().noquote() << QStringLiteral("工作模式：") + (isCom ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
    templatePath = lineEditTemplate->text();
    taskPath = lineEditTask->text();
    const auto refuse = [this](const QString &text) {
        Prompt::information(this, QStringLiteral("提示"), text);
        return false;
    };
    const auto readable = [&refuse](const QString &path, const QString &label) {
        if (!QFileInfo::exists(path))
            return refuse(QStringLiteral("%1文件不存在").arg(label));
        if (!Worker::checkRead(path))
            return refuse(QStringLiteral("%1文件打开失败，如果文件被占用，请关闭打开该文件的程序").arg(label));
        return true;
    };
    if (taskPath.isEmpty())
        return refuse(QStringLiteral("请选择%1文件").arg(taskLabel));
    // Compares the paths as text. The task path is known to be filled here, so two empty fields
    // cannot end up in this message.
    if (templatePath == taskPath)
        return refuse(QStringLiteral("%1文件与%2文件相同").arg(templateLabel, taskLabel));
    if (!templatePath.isEmpty() && !readable(templatePath, templateLabel))
        return false;
    return readable(taskPath, taskLabel);
}

void CreateSheet::slotOnPushButtonStartClicked()
{
    // One button both starts and cancels, and its caption tells which of the two a click means.
    if (pushButtonStart->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkInputFiles(QStringLiteral("模板"), QStringLiteral("任务信息")))
        return;

    const QString several = QStringLiteral("任务信息表中有多个工作表，程序只从第一个工作表中读取要批量创建的表名");
    bool severalSheets = false;
    QStringList names;
    {
        // The enclosing block destroys this document before the output is chosen and a worker
        // starts; the names and the several-sheets flag are declared outside because they are
        // needed later.
        SheetDoc task(taskPath, this, QStringLiteral("UTF-8"), QStringLiteral(","));
        connect(&task, &SheetDoc::signExcelError, this, &CreateSheet::slotToShowExcelError);
        const auto tell = [this](const QString &text) { Prompt::information(this, QStringLiteral("提示"), text); };
        severalSheets = task.sheetCount() > 1;
        if (severalSheets)
            tell(several);
        if (!task.openFirstWorksheet()) {
            tell(QStringLiteral("任务信息表读取失败，无法提取要创建的工作表名"));
            return;
        }
        if (task.m_rows == 0) {
            tell(QStringLiteral("任务信息表空白，无法提取要创建的工作表名\n") + taskPath);
            return;
        }
        for (int row = 1; row <= task.m_rows; ++row) {
            const QString text = task.readText(row, 1);
            if (text.isEmpty())
                continue;
            const QString name = validName(text, 2);
            // Office suites treat sheet names that differ only in case as the same, so "Sales"
            // followed by "SALES" gives one sheet, spelled as it first appeared. The comparison
            // uses the cleaned names, as two different texts can clean to the same one.
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        if (names.isEmpty()) {
            tell(QStringLiteral("未能提取要创建的工作表名\n") + taskPath);
            return;
        }
    }

    // The template and the task table are never the output: a choice of either gives way to a "-1" name.
    QStringList inputs{taskPath};
    if (!templatePath.isEmpty())
        inputs << templatePath;
    // An empty path means that no output was settled on; nothing has been started yet, so the slot
    // just returns.
    const QString filePathExport = OutputFile::choose(this, inputs);
    if (filePathExport.isEmpty())
        return;
    if (isCom)
        launchWorker(&CreateSheet::signalToCreateSheetCom, &WorkerCreateSheetCom::slotToCreateSheet, templatePath,
                     names, filePathExport);
    else
        launchWorker(&CreateSheet::signalToCreateSheetXlsx, &WorkerCreateSheetXlsx::slotToCreateSheet, templatePath,
                     names, filePathExport);
    // After the launch, which starts the task with an empty log: the line stays above the task's own lines.
    if (severalSheets)
        taskCycle->appendLog(several);
}

// ---- call mode ----

WorkerCreateSheetCom::WorkerCreateSheetCom(QObject *parent)
    : WorkerCom(parent)
{
}

// createSheets needs the running suite and is skipped when startExcel fails. The suite is quit
// whatever the result, and a cancelled task's file is removed only after that, because Windows
// does not delete a file that a program still holds open.
void WorkerCreateSheetCom::slotToCreateSheet(QString filePathImport, QStringList sheetNames, QString filePathExport)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    const bool written = startExcel() && createSheets(filePathImport, sheetNames, filePathExport);
    if (written)
        finishTask(filePathExport);
    emit workerClearClipboard();
    quitExcel();
    removeIfCancelled(this, filePathExport, written);
}

// Every sheet first takes a name no final name can equal, so that no final name is still held by another sheet
// of the new workbook; then its final name, read back. With `fill` the placeholders of each sheet are filled too.
bool WorkerCreateSheetCom::nameSheets(QAxObject *sheets, const QStringList &names, bool fill, const QString &fileName,
                                      int from, int span)
{
    const int n = names.size();
    QStringList finals;
    for (const QString &name : names)
        finals << finalName(name, fileName);
    QString stem = QStringLiteral("tmp");
    // Lengthens the stem until no final name begins with it: a final name "TMP2" turns "tmp" into
    // "_tmp", and a further "_tmp" turns it into "__tmp". The names are finite in length, so the
    // loop ends.
    while (std::any_of(finals.cbegin(), finals.cend(),
                       [&stem](const QString &name) { return name.startsWith(stem, Qt::CaseInsensitive); }))
        stem.prepend(QLatin1Char('_'));
    // Without this pass, naming the first sheet "Sheet2" would be refused while the workbook's own
    // second sheet still had that name.
    for (int k = 1; k <= n; ++k) {
        std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", k));
        if (sheet)
            setComProperty(sheet.get(), "Name", stem + QString::number(k));
    }
    for (int k = 1; k <= n; ++k) {
        const QString name = finals.at(k - 1);
        std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", k));
        if (sheet)
            setComProperty(sheet.get(), "Name", name);
        const QString given = sheet ? sheet->property("Name").toString() : QString();
        // Success is judged by the name the sheet really carries, not by the result of the write,
        // so a refused or altered name ends the task. A missing sheet reads as an empty name and
        // ends it too.
        if (given != name) {
            emit workerOnError(QStringLiteral("创建工作表失败：\n") + name);
            return false;
        }
        if (fill) {
            int rows = 0;
            int cols = 0;
            getDataRange(sheet.get(), rows, cols);
            // A cancel stops the filling but not with false; createSheets checks `running` again
            // before it saves.
            for (int row = 1; row <= rows && running; ++row) {
                for (int col = 1; col <= cols && running; ++col) {
                    std::unique_ptr<QAxObject> cell(sheet->querySubObject("Cells(int, int)", row, col));
                    if (!cell)
                        continue;
                    QString text = getText(cell.get());
                    // Cells without a placeholder are not written, so their formulas and values
                    // stay as copied.
                    if (fillPlaceholders(text, fileName, name))
                        setValue(cell.get(), text);
                }
            }
        }
        // Spreads this method's share of the bar over the sheets: from 60 with span 30, sheet 2 of
        // 4 gives 60 + 30 * 2 / 4 = 75.
        updateProgress(from + span * k / n);
    }
    return true;
}

// Builds a new workbook in the suite. Without a template its own blank sheets are brought to the
// wanted number; with one it is cut down to a single blank sheet, which the copies are placed in
// front of. An early return closes no workbook here; the slot calls quitExcel after every outcome.
bool WorkerCreateSheetCom::createSheets(const QString &filePathImport, const QStringList &sheetNames,
                                        const QString &filePathExport)
{
    // The placeholder stands for the output's name, not the template's, without its last suffix:
    // "a.b.xlsx" gives "a.b".
    const QString fileName = QFileInfo(filePathExport).completeBaseName();
    const int n = sheetNames.size();
    updateProgress(15);
    emit workerMessage(QStringLiteral("批量创建"));
    std::unique_ptr<QAxObject> book(workBooks->querySubObject("Add"));
    if (!book) {
        emit workerOnError(QStringLiteral("新建工作簿失败：\n") + filePathExport);
        return false;
    }
    std::unique_ptr<QAxObject> sheets(book->querySubObject("Sheets"));
    if (!sheets) {
        emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + filePathExport);
        return false;
    }
    updateProgress(20);
    const auto count = [&sheets] { return sheets->property("Count").toInt(); };
    const auto deleteSheet = [&sheets](int number) {
        std::unique_ptr<QAxObject> sheet(sheets->querySubObject("Item(int)", number));
        if (sheet)
            sheet->dynamicCall("Delete()");
    };
    // How many sheets a new workbook starts with is a setting of the suite, so sheets may have to
    // be added or deleted.
    const auto adjustTo = [&](int wanted) {
        while (count() < wanted) {
            std::unique_ptr<QAxObject> added(sheets->querySubObject("Add"));
            if (!added)
                break;
        }
        while (count() > wanted) {
            const int before = count();
            deleteSheet(1);
            // A deletion that leaves the count unchanged was refused; without this check the loop
            // would not end.
            if (count() == before)
                break;
        }
    };

    if (filePathImport.isEmpty()) {
        adjustTo(n);
        if (count() != n) {
            // With too few sheets the count is the index of the first name without one: 3 sheets
            // for 5 names reports the fourth name. With too many, value() gives an empty text
            // instead of reading past the list.
            emit workerOnError(QStringLiteral("创建工作表失败：\n") + sheetNames.value(count()));
            return false;
        }
        if (!nameSheets(sheets.get(), sheetNames, false, fileName, 20, 80))
            return false;
    } else {
        // One sheet has to stay, as a workbook cannot be without a visible sheet; it is deleted
        // once the copies are in.
        adjustTo(1);
        updateProgress(30);
        const QString templatePath = QDir::toNativeSeparators(filePathImport);
        // The arguments after the path leave external links without an update and open the
        // template read-only.
        std::unique_ptr<QAxObject> templateBook(
            workBooks->querySubObject("Open(Variant, Variant, Variant)", templatePath, false, true));
        if (!templateBook) {
            emit workerOnError(QStringLiteral("打开工作簿失败：\n") + filePathImport + UnreadableFiles::reasonNote(filePathImport));
            return false;
        }
        // The template is its first work sheet: chart sheets before it are passed, as those after it stay behind.
        std::unique_ptr<QAxObject> templateSheets(templateBook->querySubObject("Worksheets"));
        if (!templateSheets) {
            emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + filePathImport);
            return false;
        }
        updateProgress(40);
        std::unique_ptr<QAxObject> first(templateSheets->querySubObject("Item(int)", 1));
        for (int k = 1; k <= n && first; ++k) {
            std::unique_ptr<QAxObject> last(sheets->querySubObject("Item(int)", count()));
            // Copy takes the sheet to insert before, so each copy lands between the earlier copies
            // and the blank sheet, which stays last. For three names the workbook ends up with
            // three copies and the blank sheet as number 4.
            if (last)
                first->dynamicCall("Copy(const QVariant &)", last->asVariant());
            updateProgress(40 + 10 * k / n);
        }
        // The objects taken from the template workbook are released before the workbook itself is
        // closed; the 0 closes it without saving.
        first.reset();
        templateSheets.reset();
        templateBook->dynamicCall("Close(Variant)", 0);
        templateBook.reset();
        // Removes the blank sheet left at the end, so that sheet k is the copy meant for name k.
        deleteSheet(count());
        updateProgress(60);
        if (!nameSheets(sheets.get(), sheetNames, true, fileName, 60, 30))
            return false;
    }
    // Makes the saved workbook open on its first sheet rather than on the one that was active
    // last.
    std::unique_ptr<QAxObject> firstSheet(sheets->querySubObject("Item(int)", 1));
    if (firstSheet)
        firstSheet->dynamicCall("Activate()");
    // A cancelled task saves nothing: an old file of the output's name stays as it was.
    if (!running)
        return false;
    if (!saveAsXlsx(book.get(), filePathExport))
        return false;
    book->dynamicCall("Close(Variant)", 0);
    return true;
}

// ---- normal mode ----

WorkerCreateSheetXlsx::WorkerCreateSheetXlsx(QObject *parent)
    : Worker(parent)
{
}

// When createSheets returns, its documents are already destroyed, so neither of them is in the way
// when a cancelled task's file is removed.
void WorkerCreateSheetXlsx::slotToCreateSheet(QString filePathImport, QStringList sheetNames, QString filePathExport)
{
    const bool written = createSheets(filePathImport, sheetNames, filePathExport);
    if (written)
        finishTask(filePathExport);
    removeIfCancelled(this, filePathExport, written);
}

// Works without the suite: each sheet is added under its final name in order, so no provisional
// names are needed. A failure or a cancel in the loop returns before the save, which leaves an old
// output file as it was.
bool WorkerCreateSheetXlsx::createSheets(const QString &filePathImport, const QStringList &sheetNames,
                                         const QString &filePathExport)
{
    emit workerMessage(QStringLiteral("批量创建"));
    const QString fileName = QFileInfo(filePathExport).completeBaseName();
    // An old file of the output's name stays until the new workbook is saved whole.
    SheetDoc output(FileReplace::temporaryPath(filePathExport), nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    OutputReplace::replaceWhenSaved(output, filePathExport);
    connect(&output, &SheetDoc::signExcelError, this, &Worker::workerOnError);
    connect(&output, &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
    std::unique_ptr<SheetDoc> templateDoc;
    if (!filePathImport.isEmpty()) {
        templateDoc = std::make_unique<SheetDoc>(filePathImport, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        connect(templateDoc.get(), &SheetDoc::signExcelError, this, &Worker::workerOnError);
        connect(templateDoc.get(), &SheetDoc::signExcelWarning, this, &Worker::workerWarning);
        if (!templateDoc->openFirstWorksheet()) {
            emit workerOnError(QStringLiteral("打开工作表失败：\n") + filePathImport);
            return false;
        }
    }
    // A template whose first sheet is empty gives empty sheets, as the office suite's copies of it are.
    const bool copying = templateDoc && templateDoc->usedRange().isValid();
    Xlsx::Document *document = output.m_xlsx;
    const int n = sheetNames.size();
    for (int k = 1; k <= n; ++k) {
        // Looked at once per sheet, so a cancel takes effect after the sheet in hand is complete.
        if (!running)
            return false;
        const QString name = finalName(sheetNames.at(k - 1), fileName);
        if (!copying) {
            if (!document || !document->addSheet(name)) {
                emit workerOnError(QStringLiteral("创建工作表失败：\n") + name);
                return false;
            }
        } else {
            QString given;
            // The copy may be given another name than the one asked for, so the sheet is opened,
            // and its placeholders are filled, by the name it received.
            if (!output.addSheetCopy(templateDoc.get(), templateDoc->firstWorksheet(), name, &given)
                || !output.openSheet(given)) {
                emit workerOnError(QStringLiteral("拷贝工作表失败：\n") + name);
                return false;
            }
            // The template gives the size to walk through, but the text is read from and written
            // to the copy, so the template's document is not changed.
            for (int row = 1; row <= templateDoc->m_rows; ++row) {
                for (int col = 1; col <= templateDoc->m_cols; ++col) {
                    QString text = output.readText(row, col);
                    if (fillPlaceholders(text, fileName, given))
                        output.write(row, col, text, Qt::EditRole);
                }
            }
        }
        updateProgress(100 * k / n);
    }
    // The template's one sheet is copied, as the call mode copies it: an xls template's chart sheets stay behind.
    output.leaveCopiedXlsChartSheets();
    // Sheet indexes count from 0 here and from 1 in the suite; this is the same first sheet that
    // the call mode activates.
    if (document)
        document->workbook()->setActiveSheet(0);
    if (!document) {
        emit workerOnError(QStringLiteral("保存失败：\n") + filePathExport);
        return false;
    }
    // The message is built beforehand and handed over for the case that the save fails; the result
    // decides whether the slot finishes the task.
    return OutputReplace::save(output, this, QStringLiteral("保存失败：\n") + filePathExport);
}
