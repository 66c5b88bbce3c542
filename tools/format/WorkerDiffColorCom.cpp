/*
 * Drives the office suite to colour one sheet of one workbook and then puts the saved file where
 * the result belongs. The slot opens the file, measures the sheet, colours it range by range,
 * saves, closes and only then commits the working copy to the target path. Each way out after
 * startExcel also goes through quitExcel. `running` is read between ranges, so a stop takes effect
 * before the next one.
 */
#include "tools/format/WorkerDiffColorCom.h"
#include "Base/UnreadableFiles.h"

#include "workers/OutputReplace.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

WorkerDiffColorCom::WorkerDiffColorCom(QObject *parent) : WorkerCom(parent) {}

WorkerDiffColorCom::WorkerDiffColorCom(const DiffColorTarget &target, QObject *parent)
    : WorkerCom(parent)
    , m_target(target)
{
}

void WorkerDiffColorCom::slotToDiffColor(QString filePath, int sheetIndex, int headRows, bool isSpan,
                                         QList<RowTeam> rowTeams, TableStyle style)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    if (!startExcel()) {
        quitExcel();
        return;
    }
    emit workerMessage(QStringLiteral("填充背景色"));
    // Messages and finishTask name the result, while the file opened and saved is filePath, which
    // may be a working copy.
    const QString result = m_target.path.isEmpty() ? filePath : m_target.path;
    const QString fileName = QFileInfo(result).fileName();
    // The working copy takes the result's place once saved (or, for an empty sheet, as it was copied).
    const auto putInPlace = [&] {
        QString error;
        // With an empty target path the test ends at once and nothing is moved.
        if (m_target.path.isEmpty() || OutputReplace::commit(filePath, m_target.path, m_target.trashOld, &error))
            return true;
        emit workerOnError(error);
        return false;
    };
    QAxObject *workbook = workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(filePath));
    if (!workbook) {
        emit workerOnError(QStringLiteral("打开工作簿失败：\n") + fileName + UnreadableFiles::reasonNote(filePath));
        quitExcel();
        return;
    }
    emit workerShowLog(QStringLiteral("打开：") + fileName);
    QAxObject *sheets = workbook->querySubObject("Sheets");
    if (!sheets) {
        emit workerOnError(QStringLiteral("打开工作表集合失败：\n") + fileName);
        quitExcel();
        return;
    }
    QAxObject *sheet = sheets->querySubObject("Item(int)", sheetIndex + 1);
    if (!sheet) {
        emit workerOnError(QStringLiteral("打开工作表失败：\n") + fileName);
        quitExcel();
        return;
    }
    const QString name = (isWps ? sheet->dynamicCall("Name") : sheet->property("Name")).toString();
    int rows = 0;
    int cols = 0;
    getDataRange(sheet, rows, cols);
    {
        // The reader lives only inside this block, so it is gone before the sheet is coloured and
        // saved.
        FileValueAreas file(filePath);
        boundToValues(&file, sheetIndex, rows, cols);
    }
    if (rows <= 0 || cols <= 0) {
        emit workerWarning(QStringLiteral("跳过空白的工作表【%1】").arg(name));
        // The 0 closes without saving; the workbook has to be closed before its file can take the
        // result's place.
        workbook->dynamicCall("Close(Variant)", 0);
        if (putInPlace())
            finishTask(result);
        quitExcel();
        return;
    }
    emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(name, QString::number(rows), QString::number(cols)));
    sheet->dynamicCall("Activate()");
    const QString last = columnToLetters(cols);

    const auto colour = [&](const QString &address, const ColorPair &pair) {
        QAxObject *range = sheet->querySubObject("Range(Variant)", address);
        if (!range)
            return;
        setFontColor(range, pair.font);
        setInteriorColor(range, pair.back);
        // querySubObject makes each range a child of `sheet`; without this delete they would pile
        // up, one per row, until the sheet object goes.
        delete range;
    };
    if (isSpan) {
        const QString title = headRows == 1 && cols == 1 ? QStringLiteral("A1")
                                                         : QStringLiteral("A1:%1%2").arg(last).arg(headRows);
        colour(title, {style.headFont, style.headBack});
        for (int g = 0; g < rowTeams.size() && running; ++g) {
            const RowTeam &team = rowTeams.at(g);
            // A team of rows 3-4 on a sheet six columns wide gives "A3:F4".
            colour(QStringLiteral("A%1:%2%3").arg(team.first).arg(last).arg(team.last), groupColors(style, g));
            updateProgress(qint64(team.last) * 100 / rows);
        }
    } else {
        for (int r = 1; r <= rows && running; ++r) {
            colour(QStringLiteral("A%1:%2%3").arg(r).arg(last).arg(r), rowColors(style, r, headRows));
            updateProgress(qint64(r) * 100 / rows);
        }
    }
    // A stopped task saves nothing.
    if (!running) {
        // Returning before putInPlace leaves the file at the target path untouched.
        workbook->dynamicCall("Close(Variant)", 0);
        quitExcel();
        return;
    }

    bool saved = false;
    QString reason;
    {
        // The lock covers saving, closing and releasing the workbook as one step. `sheet` is a
        // child of `sheets` and is deleted with it, so neither may be used after this block.
        QMutexLocker lock(&mutex);
        saved = saveInPlace(workbook, filePath, &reason, fileName);
        workbook->dynamicCall("Close(Variant)", 0);
        delete sheets;
        delete workbook;
    }
    if (!saved) {
        emit workerOnError(saveFailure(result, reason));
        quitExcel();
        return;
    }
    // By now the suite has closed the file, so the commit can replace the target with it.
    if (!putInPlace()) {
        quitExcel();
        return;
    }
    emit workerShowLog(QStringLiteral("关闭：") + fileName + QLatin1Char('\n'));
    finishTask(result);
    quitExcel();
}
