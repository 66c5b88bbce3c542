/*
 * Rewrites a list of workbooks in place through the office suite, one at a time, so that each
 * carries the new passwords. The slot starts the suite, passes each path to changePasswords and
 * reads the returned text: empty means rewritten, anything else ends the batch. The names gathered
 * along the way feed both the failure note and the closing notice. Each way out of the slot quits
 * the suite.
 */
#include "tools/files/WorkerPassword.h"

#include "Base/UnreadableFiles.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <QDir>
#include <QFileInfo>

void WorkerPassword::slotToPassword(QStringList filePathList, PasswordInfo pwInfo)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    if (!startExcel()) {
        quitExcel();
        return;
    }
    emit workerMessage(QStringLiteral("批量作业"));
    const int count = filePathList.size();
    // A cancel during the start leaves before any file is touched; an empty list goes on to the
    // normal finish below.
    if (count > 0 && !running) {
        quitExcel();
        return;
    }
    // Every workbook is rewritten in place: the end names those rewritten, and a failure names them and those left.
    QStringList rewritten;
    for (int i = 0; i < count; ++i) {
        const QString error = changePasswords(filePathList.at(i), pwInfo);
        if (!error.isEmpty()) {
            // Starts at i + 1, so the failed workbook is named by its own error and not among
            // those left.
            QStringList left;
            for (int j = i + 1; j < count; ++j)
                left << QFileInfo(filePathList.at(j)).fileName();
            emit workerOnError(error + WorkbookBatch::stopNote(rewritten, left, true));
            quitExcel();
            return;
        }
        rewritten << QFileInfo(filePathList.at(i)).fileName();
        // Whole percent, rounded down: three files give 33, 66 and 100.
        updateProgress((i + 1) * 100 / count);
        emit workerShowLog(QStringLiteral("关闭：") + rewritten.last() + QLatin1Char('\n'));
        // A cancel takes effect between workbooks, never inside one; after the last there is
        // nothing left to stop, so the task finishes normally.
        if (i + 1 < count && !running) {
            quitExcel();
            return;
        }
    }
    finishTask(QString(), rewritten.isEmpty() ? QString()
                                              : QStringLiteral("已覆盖原文件%1个：\n%2")
                                                    .arg(rewritten.size())
                                                    .arg(rewritten.join(QLatin1Char('\n'))));
    quitExcel();
}

QString WorkerPassword::changePasswords(const QString &filePath, const PasswordInfo &info)
{
    const QString fileName = QFileInfo(filePath).fileName();
    const QString nativePath = QDir::toNativeSeparators(filePath);
    // The current passwords follow the four fixed arguments only as far as they are needed.
    QAxObject *workBook = nullptr;
    // Arguments go by position: the modify password is sixth, so without an open password an empty
    // text has to fill the fifth place.
    if (!info.openOld.isEmpty() && !info.modifyOld.isEmpty())
        workBook = workBooks->querySubObject("Open(Variant,Variant,Variant,Variant,Variant,Variant)", nativePath, 0,
                                             false, 1, info.openOld, info.modifyOld);
    else if (!info.openOld.isEmpty())
        workBook = workBooks->querySubObject("Open(Variant,Variant,Variant,Variant,Variant)", nativePath, 0, false, 1,
                                             info.openOld);
    else if (!info.modifyOld.isEmpty())
        workBook = workBooks->querySubObject("Open(Variant,Variant,Variant,Variant,Variant,Variant)", nativePath, 0,
                                             false, 1, QString(""), info.modifyOld);
    else
        workBook = workBooks->querySubObject("Open(Variant,Variant,Variant,Variant)", nativePath, 0, false, 1);
    if (!workBook)
        return QStringLiteral("打开工作簿失败：\n") + fileName + UnreadableFiles::reasonNote(filePath);
    emit workerShowLog(QStringLiteral("打开：") + fileName);
    // Read before the save, which passes it back so the file keeps its format.
    const QVariant fileFormat = workBook->property("FileFormat");
    // The save counts only when the call did not fail and the file was rewritten; otherwise the workbook keeps
    // what it had and the task ends.
    QString reason;
    const bool saved = checkedSaveCall(workBook, filePath, [&](QAxObject *book) {
        return book->dynamicCall("SaveAs(Variant,Variant,Variant,Variant)", nativePath, fileFormat, info.openNew,
                                 info.modifyNew);
    }, &reason);
    // Closes without saving changes, so a failed save leaves no prompt waiting.
    workBook->dynamicCall("Close(Variant)", 0);
    delete workBook;
    return saved ? QString() : saveFailure(fileName, reason);
}
