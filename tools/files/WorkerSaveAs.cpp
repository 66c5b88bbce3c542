#include "tools/files/WorkerSaveAs.h"
#include "Base/UnreadableFiles.h"

#include "workers/TaskOutputs.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <csvreader.h>
#include <csvvariantdata.h>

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
    void operator()(QAxObject *object) const { delete object; }
};
using AxHolder = std::unique_ptr<QAxObject, AxDeleter>;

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
    if (startExcel() && convertAll(filePathListImport, directory, saInfo, outputs))
        finishTask(directory);
    quitExcel();
    if (!running)
        outputs.removeCreated();
}

bool WorkerSaveAs::convertAll(const QStringList &inputs, const QString &directory, const SaveAsInfo &info,
                              TaskOutputs &outputs)
{
    const int fileFormat = SaveAsFormats::numberOf(info.typeText);
    emit workerMessage(QStringLiteral("批量转换"));
    const int count = inputs.size();
    for (int i = 0; i < count && running; ++i) {
        const QString path = QDir::toNativeSeparators(inputs.at(i));
        const QFileInfo fileInfo(path);
        const QString exportPath =
            QDir::toNativeSeparators(directory + QLatin1Char('/') + fileInfo.completeBaseName() + QLatin1Char('.')
                                     + info.suffix);
        const QString suffix = fileInfo.suffix().toLower();
        if (sameFile(exportPath, path)) {
            emit workerWarning(QStringLiteral("【%1】导入文件与导出文件的路径完全相同，且没有扩展名变化，跳过该文件")
                                   .arg(fileInfo.fileName()));
        } else if ((suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
                   && info.suffix == QLatin1String("xlsx")) {
            QString error;
            const QString out = outputs.claim({}, fileInfo.completeBaseName(), QStringLiteral(".xlsx"), &error);
            if (out.isEmpty()) {
                emit workerOnError(error);
                return false;
            }
            const bool written = CsvToXlsx(path, out, info.csvCodec, info.csvSeparator);
            if (QFileInfo::exists(out))
                outputs.recordCreated(out);
            if (!written) {
                emit workerOnError(QStringLiteral("转换csv文件失败：\n") + path);
                return false;
            }
            emit workerShowLog(QStringLiteral("导出成功：") + QDir::toNativeSeparators(out) + QLatin1Char('\n'));
        } else if (!convertInSuite(path, directory, info, fileFormat, outputs)) {
            return false;
        }
        updateProgress(int(double(i + 1) * 100 / count));
    }
    return true;
}

bool WorkerSaveAs::convertInSuite(const QString &path, const QString &directory, const SaveAsInfo &info,
                                  int fileFormat, TaskOutputs &outputs)
{
    AxHolder workBook(workBooks->querySubObject("Open(Variant)", path));
    if (!workBook) {
        emit workerOnError(QStringLiteral("打开工作簿失败：\n") + path + UnreadableFiles::passwordNote(path));
        return false;
    }
    emit workerShowLog(QStringLiteral("打开：") + QFileInfo(path).fileName());
    const bool perSheet = info.suffix == QLatin1String("csv") || info.suffix == QLatin1String("txt");
    const bool saved = perSheet ? saveSheets(workBook.get(), path, directory, info, fileFormat, outputs)
                                : saveWhole(workBook.get(), path, directory, info, fileFormat, outputs);
    workBook->dynamicCall("Close(Variant)", 0);
    return saved;
}

bool WorkerSaveAs::saveSheets(QAxObject *workBook, const QString &path, const QString &, const SaveAsInfo &info,
                              int fileFormat, TaskOutputs &outputs)
{
    AxHolder sheets(workBook->querySubObject("Sheets"));
    if (!sheets) {
        emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + path);
        return false;
    }
    const int count = sheets->property("Count").toInt();
    const QString baseName = QFileInfo(path).completeBaseName();
    const QString suffix = QLatin1Char('.') + info.suffix;
    for (int j = 1; j <= count && running; ++j) {
        AxHolder sheet(sheets->querySubObject("Item(int)", j));
        if (!sheet) {
            emit workerOnError(QStringLiteral("打开工作表失败：\n") + path);
            return false;
        }
        sheet->dynamicCall("Activate()");
        const QString sheetName = sheet->property("Name").toString();
        const QString stem = count == 1 ? baseName : baseName + QLatin1Char('-') + validName(sheetName, 1);
        QString error;
        const QString out = outputs.claim({}, stem, suffix, &error);
        if (out.isEmpty()) {
            emit workerOnError(error);
            return false;
        }
        bool saved = false;
        {
            QMutexLocker locker(&mutex);
            saved = saveAsXlsx(workBook, out, fileFormat);
        }
        if (!saved) {
            if (QFileInfo::exists(out))
                outputs.recordCreated(out);
            return false;
        }
        outputs.recordCreated(out);
        emit workerShowLog(QStringLiteral("导出成功：") + QDir::toNativeSeparators(out) + QLatin1Char('\n'));
    }
    return true;
}

bool WorkerSaveAs::saveWhole(QAxObject *workBook, const QString &path, const QString &, const SaveAsInfo &info,
                             int fileFormat, TaskOutputs &outputs)
{
    QString error;
    const QString out = outputs.claim({}, QFileInfo(path).completeBaseName(), QLatin1Char('.') + info.suffix, &error);
    if (out.isEmpty()) {
        emit workerOnError(error);
        return false;
    }
    // The suites cannot save under a file name holding square brackets: the file is saved under a name with the
    // brackets replaced and then renamed.
    const QFileInfo outInfo(out);
    const QString fileName = outInfo.fileName();
    if (!fileName.contains(QLatin1Char('[')) && !fileName.contains(QLatin1Char(']'))) {
        if (!saveAsXlsx(workBook, out, fileFormat)) {
            if (QFileInfo::exists(out))
                outputs.recordCreated(out);
            return false;
        }
        outputs.recordCreated(out);
    } else {
        QString tmpName = fileName;
        tmpName.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
        const QString tmpBase = outInfo.path() + QLatin1Char('/') + QFileInfo(tmpName).completeBaseName();
        QString tmpPath = outInfo.path() + QLatin1Char('/') + tmpName;
        for (int n = 1; QFileInfo::exists(tmpPath) || QFileInfo(tmpPath).isSymLink() || outputs.isTaken(tmpPath); ++n)
            tmpPath = tmpBase + QStringLiteral("-%1.").arg(n) + info.suffix;
        if (!saveAsXlsx(workBook, tmpPath, fileFormat)) {
            QFile::remove(tmpPath);
            return false;
        }
        outputs.recordCreated(tmpPath);
        if (!QFile::rename(tmpPath, out)) {
            emit workerOnError(QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n") + out);
            return false;
        }
        outputs.recordRenamed(tmpPath, out);
    }
    emit workerShowLog(QStringLiteral("导出成功：") + QDir::toNativeSeparators(out) + QLatin1Char('\n'));
    return true;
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
    if (!SheetDoc::createXlsx(filePathExport, {QStringLiteral("Sheet1")})) {
        emit workerWarning(QStringLiteral("创建表格失败：") + filePathExport);
        return false;
    }
    // Released after its save: a task of many files keeps one document at a time.
    std::unique_ptr<SheetDoc> doc(new SheetDoc(filePathExport, nullptr, QStringLiteral("UTF-8"), QStringLiteral(",")));
    if (!doc->openSheet(0)) {
        emit workerWarning(QStringLiteral("打开工作表失败：") + filePathExport);
        return false;
    }
    const int rows = data.rowCount();
    emit workerShowLog(QStringLiteral("总行数：%1").arg(rows));
    const Xlsx::Format format = doc->m_bodyFormat;
    for (int r = 0; r < rows; ++r) {
        const int fields = data.columnCount(r);
        for (int k = 0; k < fields; ++k)
            doc->write(r + 1, k + 1, data.field(r, k).toString(), format);
    }
    return doc->save();
}
