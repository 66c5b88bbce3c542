/*
 * Saves a list of spreadsheet files in another format, driving the office suite through COM.
 * slotToSaveAs starts the suite, lets convertAll walk the inputs and reports from the Tally that
 * the steps fill. A csv or txt input bound for xlsx goes to CsvToXlsx, which uses no suite object;
 * inputs for the suite go through convertInSuite to saveSheets or saveWhole. Output names come
 * from one TaskOutputs: claim a name, write, then recordCreated, so that a stopped run can take
 * back its files.
 */
#include "tools/files/WorkerSaveAs.h"
#include "Base/UnreadableFiles.h"

#include "workers/OutputReplace.h"
#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <csvreader.h>
#include <csvvariantdata.h>
#include <officecsv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextCodec>

#include <memory>

namespace {

// Deletes a suite object when the step that holds it ends, whichever way.
struct AxDeleter
{
    // querySubObject makes its result a child of the object asked, so without this each sheet
    // would stay until that parent goes. Deleting it early is fine: a destroyed QObject leaves its
    // parent's list.
    void operator()(QAxObject *object) const { delete object; }
};
using AxHolder = std::unique_ptr<QAxObject, AxDeleter>;

// Whether anything, a dangling link included, has the path.
bool occupied(const QString &path)
{
    // exists() follows a link and is false when the target is gone, so the link itself has to be
    // asked for; otherwise a save could land on a name that is in use.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Compares cleaned absolute paths as text, without case, so D:/Data/../a.XLSX and d:/a.xlsx count
// as one file. Links are not resolved, and neither file has to exist.
bool sameFile(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), Qt::CaseInsensitive)
        == 0;
}

} // namespace

void WorkerSaveAs::slotToSaveAs(QStringList filePathListImport, QString directory, SaveAsInfo saInfo)
{
    TaskOutputs outputs(directory, filePathListImport);
    emit workerMessage(QStringLiteral("启动办公软件"));
    if (startExcel()) {
        Tally tally;
        convertAll(filePathListImport, directory, saInfo, outputs, tally);
        if (running) {
            // Every failure was told where it happened; the end counts them and names the files.
            QString failures = tally.failed.isEmpty()
                ? QString()
                : QStringLiteral("转换失败%1个：\n").arg(tally.failed.size()) + tally.failed.join(QLatin1Char('\n'));
            if (!tally.leftOut.isEmpty())
                failures += (failures.isEmpty() ? QString() : QStringLiteral("\n"))
                    + QStringLiteral("部分内容已略过%1个：\n").arg(tally.leftOut.size())
                    + tally.leftOut.join(QLatin1Char('\n'));
            // One written file is enough for a finished task, with the failures attached. Nothing
            // written is an error even when no input failed, as when each was skipped for having
            // its own path as output.
            if (tally.written > 0)
                finishTask(directory, failures);
            else
                emit workerOnError(QStringLiteral("没有导出任何文件") + (failures.isEmpty() ? QString() : QLatin1Char('\n') + failures));
        }
    }
    // The suite is shut down first so that it no longer holds an output open when the files of a
    // stopped run are removed.
    quitExcel();
    if (!running)
        outputs.removeCreated();
}

void WorkerSaveAs::convertAll(const QStringList &inputs, const QString &directory, const SaveAsInfo &info,
                              TaskOutputs &outputs, Tally &tally)
{
    const int fileFormat = SaveAsFormats::numberOf(info.typeText);
    emit workerMessage(QStringLiteral("批量转换"));
    const int count = inputs.size();
    for (int i = 0; i < count && running; ++i) {
        const QString path = QDir::toNativeSeparators(inputs.at(i));
        const QFileInfo fileInfo(path);
        // Serves only the comparison with the input; the name really written comes from claim().
        // Just the last suffix is cut: a.b.xls saved as xlsx gives a.b.xlsx.
        const QString exportPath =
            QDir::toNativeSeparators(directory + QLatin1Char('/') + fileInfo.completeBaseName() + QLatin1Char('.')
                                     + info.suffix);
        const QString suffix = fileInfo.suffix().toLower();
        if (sameFile(exportPath, path)) {
            emit workerWarning(QStringLiteral("【%1】导入文件与导出文件的路径完全相同，且没有扩展名变化，跳过该文件")
                                   .arg(fileInfo.fileName()));
        } else if ((suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
                   && info.suffix == QLatin1String("xlsx")) {
            // Fields go through as text here, so a code such as 007 keeps its zeros, which a suite
            // opening the csv would read as the number 7.
            QString error;
            const QString out = outputs.claim({}, fileInfo.completeBaseName(), QStringLiteral(".xlsx"), &error);
            if (out.isEmpty()) {
                tally.fail(this, path, error);
                continue;
            }
            const bool written = CsvToXlsx(path, out, info.csvCodec, info.csvSeparator);
            if (written)
                outputs.recordCreated(out);
            if (!written) {
                tally.fail(this, path, QStringLiteral("转换csv文件失败：\n") + path);
            } else {
                ++tally.written;
                emit workerShowLog(QStringLiteral("导出成功：") + QDir::toNativeSeparators(out) + QLatin1Char('\n'));
            }
        } else {
            convertInSuite(path, directory, info, fileFormat, outputs, tally);
        }
        updateProgress(int(double(i + 1) * 100 / count));
    }
}

// Tally is no QObject, so it emits through the worker it is given. Callers use it at most once per
// input.
void WorkerSaveAs::Tally::fail(WorkerSaveAs *worker, const QString &path, const QString &message)
{
    emit worker->workerWarning(message);
    failed << QDir::toNativeSeparators(path);
}

void WorkerSaveAs::convertInSuite(const QString &path, const QString &, const SaveAsInfo &info,
                                  int fileFormat, TaskOutputs &outputs, Tally &tally)
{
    QString why;
    // A refused open returns null and tells its reason only through the exception signal. The
    // lambda writes into the local `why`, so it is disconnected right after the call and cannot
    // outlive that variable.
    const QMetaObject::Connection heard = QObject::connect(
        workBooks, &QAxObject::exception, [&why](int, const QString &, const QString &desc, const QString &) { why = desc; });
    AxHolder workBook(workBooks->querySubObject("Open(Variant)", path));
    QObject::disconnect(heard);
    if (!workBook) {
        const QString note = UnreadableFiles::reasonNote(path);
        tally.fail(this, path, QStringLiteral("打开工作簿失败：\n") + path
                                   + (!note.isEmpty() ? note : why.isEmpty() ? QString() : QLatin1Char('\n') + why));
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    emit workerShowLog(QStringLiteral("打开：") + fileName);
    warnCsvReadInOtherCodec(workBook.get(), fileName);
    const bool perSheet = info.suffix == QLatin1String("csv") || info.suffix == QLatin1String("txt");
    if (perSheet)
        saveSheets(workBook.get(), path, info, fileFormat, outputs, tally);
    else
        saveWhole(workBook.get(), path, info, fileFormat, outputs, tally);
    // Zero declines to save changes. The sheet objects are gone already, released when saveSheets
    // returned.
    workBook->dynamicCall("Close(Variant)", 0);
}

void WorkerSaveAs::saveSheets(QAxObject *workBook, const QString &path, const SaveAsInfo &info, int fileFormat,
                              TaskOutputs &outputs, Tally &tally)
{
    AxHolder sheets(workBook->querySubObject("Sheets"));
    if (!sheets) {
        tally.fail(this, path, QStringLiteral("打开工作表集合失败：\n") + path);
        return;
    }
    const int count = sheets->property("Count").toInt();
    const QString fileName = QFileInfo(path).fileName();
    const QString baseName = QFileInfo(path).completeBaseName();
    const QString suffix = QLatin1Char('.') + info.suffix;
    bool failed = false;
    for (int j = 1; j <= count && running; ++j) {
        AxHolder sheet(sheets->querySubObject("Item(int)", j));
        if (!sheet) {
            tally.fail(this, path, QStringLiteral("打开工作表失败：\n") + path);
            return;
        }
        const QString sheetName = sheet->property("Name").toString();
        constexpr int chartSheetType = -4109;
        // Leaving a chart sheet out is no failure: the input is not put on the failed list for it.
        if (sheet->property("Type").toInt() == chartSheetType) {
            emit workerShowLog(QStringLiteral("【%1】图表工作表【%2】没有单元格，不导出").arg(fileName, sheetName));
            continue;
        }
        // The sheet's name is added once the workbook has more than one sheet of whatever kind:
        // book.xlsx with sheets A and B gives book-A.csv and book-B.csv, and a data sheet A beside
        // a chart sheet still gives book-A.csv.
        const QString stem = count == 1 ? baseName : baseName + QLatin1Char('-') + validName(sheetName, 1);
        QString error;
        const QString out = outputs.claim({}, stem, suffix, &error);
        if (out.isEmpty()) {
            emit workerWarning(error);
            // The remaining sheets are still tried; the flag puts the input on the failed list
            // once, after the loop, however many of its sheets failed.
            failed = true;
            continue;
        }
        // The sheet saves itself, shown or hidden: the workbook's SaveAs would write whichever sheet is active.
        QString failure;
        {
            QMutexLocker locker(&mutex);
            failure = saveReplacing(sheet.get(), out, occupied(out) ? FileReplace::temporaryPath(out) : out, fileFormat);
        }
        if (!failure.isEmpty()) {
            emit workerWarning(failure);
            failed = true;
            continue;
        }
        outputs.recordCreated(out);
        logWritten(workBook, path, out, tally);
    }
    if (failed)
        tally.failed << QDir::toNativeSeparators(path);
}

void WorkerSaveAs::saveWhole(QAxObject *workBook, const QString &path, const SaveAsInfo &info, int fileFormat,
                             TaskOutputs &outputs, Tally &tally)
{
    QString error;
    const QString out = outputs.claim({}, QFileInfo(path).completeBaseName(), QLatin1Char('.') + info.suffix, &error);
    if (out.isEmpty()) {
        tally.fail(this, path, error);
        return;
    }
    // The suites cannot save under a file name holding square brackets: the file is saved under a name with the
    // brackets replaced and then renamed. An old file of the output's name stays until the new one is whole.
    const QFileInfo outInfo(out);
    const QString fileName = outInfo.fileName();
    QString savePath = occupied(out) ? FileReplace::temporaryPath(out) : out;
    // A name with brackets overrides the choice above. For a[1].xlsx the suite saves a【1】.xlsx, or
    // a【1】-1.xlsx if that name is on the disk or taken in `outputs`, and saveReplacing then moves
    // the file to its real name.
    if (fileName.contains(QLatin1Char('[')) || fileName.contains(QLatin1Char(']'))) {
        QString tmpName = fileName;
        tmpName.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
        const QString tmpBase = outInfo.path() + QLatin1Char('/') + QFileInfo(tmpName).completeBaseName();
        savePath = outInfo.path() + QLatin1Char('/') + tmpName;
        for (int n = 1; occupied(savePath) || outputs.isTaken(savePath); ++n)
            savePath = tmpBase + QStringLiteral("-%1.").arg(n) + info.suffix;
    }
    const QString failure = saveReplacing(workBook, out, savePath, fileFormat);
    if (!failure.isEmpty()) {
        tally.fail(this, path, failure);
        return;
    }
    outputs.recordCreated(out);
    logWritten(workBook, path, out, tally);
}

// `savePath` must be free when this is called, because a failed save deletes whatever is there.
// Both callers check with occupied(); passing an existing file would lose it.
QString WorkerSaveAs::saveReplacing(QAxObject *target, const QString &out, const QString &savePath, int fileFormat)
{
    QString reason;
    const bool saved = checkedSaveCall(target, savePath, [&savePath, fileFormat](QAxObject *object) {
        return object->dynamicCall("SaveAs(const QString &, const QVariant &)", QDir::toNativeSeparators(savePath),
                                   fileFormat);
    }, &reason);
    if (!saved) {
        // Nothing was under that name before: what a failed save left there goes.
        QFile::remove(savePath);
        return saveFailure(QDir::toNativeSeparators(out), reason);
    }
    QString error;
    if (savePath != out && !OutputReplace::commit(savePath, out, true, &error))
        return error;
    return QString();
}

void WorkerSaveAs::logWritten(QAxObject *workBook, const QString &path, const QString &out, Tally &tally)
{
    ++tally.written;
    bool leftOut = false;
    for (const QString &note : Office::takeSaveNotes(workBook)) {
        emit workerWarning(note);
        // Whether content was lost is read from the ending of the note, so a change in that
        // wording elsewhere would turn such an output into a plain success.
        leftOut = leftOut || note.endsWith(QStringLiteral("已略过"));
    }
    if (!leftOut) {
        emit workerShowLog(QStringLiteral("导出成功：") + QDir::toNativeSeparators(out) + QLatin1Char('\n'));
        return;
    }
    emit workerWarning(QStringLiteral("导出完成，部分内容已略过（见上）：") + QDir::toNativeSeparators(out) + QLatin1Char('\n'));
    if (!tally.leftOut.contains(QDir::toNativeSeparators(path)))
        tally.leftOut << QDir::toNativeSeparators(path);
}

bool WorkerSaveAs::CsvToXlsx(QString filePathImport, QString filePathExport, QString code, QChar spea)
{
    Csv::VariantData data;
    if (!Csv::Reader::readToData(filePathImport, data, QString(spea), QStringLiteral("\""),
                                 QTextCodec::codecForName(code.toLatin1()))) {
        emit workerWarning(QStringLiteral("文件读取失败：") + filePathImport);
        return false;
    }
    emit workerShowLog(QStringLiteral("打开：") + QFileInfo(filePathImport).fileName());
    // Made beside the output's path, whose old file stays until the workbook is saved whole.
    const QString working = FileReplace::temporaryPath(filePathExport);
    if (!SheetDoc::createXlsx(working, {QStringLiteral("Sheet1")})) {
        QFile::remove(working);
        emit workerWarning(QStringLiteral("创建表格失败：") + filePathExport);
        return false;
    }
    // Released after its save: a task of many files keeps one document at a time.
    std::unique_ptr<SheetDoc> doc(new SheetDoc(working, nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
    // Has to be set before save(): it names the file the saved workbook takes the place of, as the
    // document was opened on the working path.
    OutputReplace::replaceWhenSaved(*doc, filePathExport);
    if (!doc->openSheet(0)) {
        QFile::remove(working);
        emit workerWarning(QStringLiteral("打开工作表失败：") + filePathExport);
        return false;
    }
    const int rows = data.rowCount();
    emit workerShowLog(QStringLiteral("总行数：%1").arg(rows));
    const Xlsx::Format format = doc->m_bodyFormat;
    // Rows may differ in length, so each is written to its own field count. The reader counts from
    // 0 and the sheet from 1: field (0, 0) lands in A1. Input without rows still goes on to the
    // save, with an empty sheet.
    for (int r = 0; r < rows; ++r) {
        const int fields = data.columnCount(r);
        for (int k = 0; k < fields; ++k)
            doc->write(r + 1, k + 1, data.field(r, k).toString(), format);
    }
    if (doc->save())
        return true;
    if (OutputReplace::oldFileStayed(*doc))
        emit workerWarning(OutputReplace::oldFileRefusal + filePathExport);
    return false;
}
