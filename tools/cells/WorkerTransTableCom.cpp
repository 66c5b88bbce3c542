#include "tools/cells/WorkerTransTableCom.h"
#include "Base/UnreadableFiles.h"

#include "tools/cells/TransTableObjects.h"
#include "workers/OutputReplace.h"
#include "workers/TaskOutputs.h"
#include "workers/ValueArea.h"
#include "workers/WorkbookBatch.h"

#include <xlsxcellrange.h>
#include <xlsxcellreference.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <memory>

namespace {

constexpr int PasteAll = -4104;
constexpr int PasteValues = -4163;
constexpr int NoOperation = -4142;
// The last row and column a sheet can hold.
constexpr int LastRow = 1048576;
constexpr int LastColumn = 16384;

} // namespace

WorkerTransTableCom::WorkerTransTableCom(QObject *parent) : WorkerCom(parent) {}

void WorkerTransTableCom::slotToTransTable(QStringList filePathListImport, QString directory,
                                           SheetFilterInfo sheetFilter)
{
    QStringList temporaryPaths;
    QStringList finalPaths;
    // The copies, saved whole, take their final names; an old file of a final name goes to the trash only then.
    // A cancelled task places none: its copies go and the old files stay as they were.
    const auto placeOutputs = [&] {
        for (int i = 0; i < temporaryPaths.size(); ++i) {
            if (!QFile::exists(temporaryPaths.at(i)))
                continue;
            QString error;
            if (!running)
                QFile::remove(temporaryPaths.at(i));
            else if (!OutputReplace::commit(temporaryPaths.at(i), finalPaths.at(i), true, &error))
                emit workerWarning(QStringLiteral("重命名失败：\n") + temporaryPaths.at(i) + QLatin1Char('\n')
                                   + finalPaths.at(i) + QLatin1Char('\n') + error);
        }
    };
    // A failure ends the task: the inputs done before keep their outputs, the one in hand leaves no copy behind;
    // the box names the inputs written before it and those not reached.
    int current = -1;
    QStringList finished;
    const auto stopNote = [&] {
        const int n = filePathListImport.size();
        if (current < 0 || n < 2)
            return QString();
        QStringList left;
        for (int k = current + 1; k < n; ++k)
            left << QFileInfo(filePathListImport.at(k)).fileName();
        return WorkbookBatch::stopNote(finished, left, false);
    };
    const auto fail = [&](const QString &text) {
        emit workerOnError(text + stopNote());
        quitExcel();
        QFile::remove(temporaryPaths.takeLast());
        finalPaths.removeLast();
        placeOutputs();
    };
    // The copies take their final names (none after a cancel) and the task reports its end.
    const auto end = [&] {
        placeOutputs();
        finishTask(directory);
        quitExcel();
    };

    emit workerMessage(QStringLiteral("启动办公软件"));
    if (!startExcel()) {
        quitExcel();
        return;
    }
    emit workerMessage(QStringLiteral("批量作业"));
    emit workerShowLog(QStringLiteral("本功能调用模式后台作业期间会有复制粘贴操作，任务执行期间请不要复制粘贴，以免影响后台作业"));
    const int n = filePathListImport.size();
    if (n < 1 || !running) {
        end();
        return;
    }
    // Two inputs of one name (from two folders) give a.xlsx and a-1.xlsx: no output replaces an input or another
    // output of the task.
    TaskOutputs outputs(directory, filePathListImport);
    for (int i = 0; i < n; ++i) {
        current = i;
        const QString source = QDir::toNativeSeparators(filePathListImport.at(i));
        const QString fileName = QFileInfo(source).fileName();
        const QString folder = QDir::toNativeSeparators(directory) + QDir::separator();
        QString error;
        const QString claimed = outputs.claim({}, QFileInfo(source).completeBaseName(),
                                              QLatin1Char('.') + QFileInfo(source).suffix(), &error);
        if (claimed.isEmpty()) {
            emit workerOnError(error + stopNote());
            quitExcel();
            placeOutputs();
            return;
        }
        const QString finalPath = folder + QFileInfo(claimed).fileName();
        const QString temporary = folder + QStringLiteral("行列互换-") + QFileInfo(claimed).fileName();
        temporaryPaths.append(temporary);
        finalPaths.append(finalPath);
        // A leftover copy goes to the trash first.
        if (!removeFile(temporary)) {
            fail(QStringLiteral("导出位置存在同名文件且无法删除（被占用），请重新选择一个导出位置\n\n") + temporary);
            return;
        }
        QFile file(source);
        if (!file.copy(temporary)) {
            fail(QStringLiteral("拷贝文件失败：\n原文件：%1\n拷贝至：%2\n失败原因：%3")
                                   .arg(source, temporary, file.errorString()));
            return;
        }
        if (!checkWrite(temporary)) {
            fail(QStringLiteral("文件无写入权限，请检查是否占用，或是否只读：\n%1").arg(fileName));
            return;
        }
        std::unique_ptr<QAxObject> input(workBooks->querySubObject("Open(Variant)", source));
        std::unique_ptr<QAxObject> copy(input ? workBooks->querySubObject("Open(Variant)", temporary) : nullptr);
        if (!input || !copy) {
            fail(QStringLiteral("打开工作簿失败：\n") + fileName + UnreadableFiles::reasonNote(source));
            return;
        }
        emit workerShowLog(QStringLiteral("打开：") + fileName);
        std::unique_ptr<QAxObject> inputSheets(input->querySubObject("Sheets"));
        std::unique_ptr<QAxObject> copySheets(copy->querySubObject("Sheets"));
        if (!inputSheets || !copySheets) {
            fail(QStringLiteral("打开工作表集合失败：\n") + fileName);
            return;
        }
        const QStringList names = getSheetNames(inputSheets.get());
        FileValueAreas valueAreas(filePathListImport.at(i));
        const int count = names.size();
        QVector<int> chosen;
        if (sheetFilter.type == SheetFilterType::ActiveSheet) {
            const int active = activeSheetIndex(input.get());
            if (active > 0)
                chosen.append(active);
            else
                emit workerWarning(QStringLiteral("【%1】定位活动工作表失败，跳过该文件").arg(fileName));
        } else {
            chosen = sheetFilter.selectSheets(names);
            if (chosen.isEmpty())
                emit workerWarning(QStringLiteral("【%1】没有匹配到满足条件的工作表，跳过该文件").arg(fileName));
        }

        // The suite's paste turns cells only. In an xlsx or xlsm workbook the pictures, notes and charts are turned
        // after the save, as normal mode turns them; in an xls one what stays where it was is named.
        const QString suffix = QFileInfo(source).suffix().toLower();
        const bool turnsObjects = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm");
        QVector<TransTableObjects::TurnedSheet> turnedSheets;
        const TransTableObjects::LeftBehind behind(filePathListImport.at(i));
        QStringList turned;
        for (int k : qAsConst(chosen))
            turned.append(names.value(k - 1));
        const QStringList readingTurned = chosen.isEmpty() ? QStringList() : behind.sheetsWithChartsReading(turned);
        for (const QString &reader : turnsObjects ? QStringList() : readingTurned)
            emit workerWarning(behind.isChartSheet(reader)
                                   ? QStringLiteral("【%1】的图表工作表【%2】读取转置的单元格，未随之转置").arg(fileName, reader)
                                   : QStringLiteral("【%1】【%2】中的图表读取转置的单元格，未随之转置").arg(fileName, reader));
        if (!chosen.isEmpty()) {
            for (int k : qAsConst(chosen)) {
                if (!running)
                    break;
                if (k > count) {
                    emit workerWarning(QStringLiteral("输入的工作表编号：%1，大于当前文件的工作表个数：%2")
                                           .arg(QString::number(k), QString::number(count)));
                    continue;
                }
                const QString tail = fileName + QStringLiteral("\n工作表编号：") + QString::number(k);
                std::unique_ptr<QAxObject> from(inputSheets->querySubObject("Item(int)", k));
                std::unique_ptr<QAxObject> to(copySheets->querySubObject("Item(int)", k));
                if (!from || !to) {
                    fail(QStringLiteral("打开工作表失败：\n") + tail);
                    return;
                }
                // A chart sheet holds no cells to turn: it stays as it is.
                constexpr int chartSheetType = -4109;
                if (from->property("Type").toInt() == chartSheetType) {
                    if (!readingTurned.contains(names.value(k - 1)))
                        emit workerShowLog(QStringLiteral("图表工作表【%1】保持不变").arg(names.value(k - 1)));
                    continue;
                }
                if (from->property("FilterMode").toBool())
                    from->dynamicCall("ShowAllData");
                // The block turned runs from the used range's first cell to the last row and column holding a
                // value in the file: formatted blanks beyond it (a fill left at XFD1048576) stay where they are.
                std::unique_ptr<QAxObject> used(from->querySubObject("UsedRange"));
                Xlsx::CellRange block;
                if (used) {
                    std::unique_ptr<QAxObject> usedRows(used->querySubObject("Rows"));
                    std::unique_ptr<QAxObject> usedColumns(used->querySubObject("Columns"));
                    const int firstRow = used->property("Row").toInt();
                    const int firstColumn = used->property("Column").toInt();
                    int lastRow = firstRow - 1 + (usedRows ? usedRows->property("Count").toInt() : 0);
                    int lastColumn = firstColumn - 1 + (usedColumns ? usedColumns->property("Count").toInt() : 0);
                    ValueArea values;
                    if (valueAreas.area(k - 1, values) && !values.isEmpty()) {
                        lastRow = std::min(lastRow, values.rows);
                        lastColumn = std::min(lastColumn, values.columns);
                    }
                    if (firstRow >= 1 && firstColumn >= 1 && lastRow >= firstRow && lastColumn >= firstColumn)
                        block = Xlsx::CellRange(firstRow, firstColumn, lastRow, lastColumn);
                }
                // The block turns at the diagonal through A1, as normal mode turns it: a table from C5 lands at
                // E3. Rows past the last column a sheet holds cannot turn and are left out with a line, as normal
                // mode leaves them; what turns is pasted, then pasted again as values, so a formula comes as the
                // value it has, as normal mode writes it.
                Xlsx::CellRange turnedBlock = block;
                if (block.isValid() && block.lastRow() > LastColumn) {
                    emit workerWarning(QStringLiteral("【%1】【%2】超过16384行，第16385行起的数据无法转置").arg(fileName, names.value(k - 1)));
                    turnedBlock = Xlsx::CellRange(block.firstRow(), block.firstColumn(), LastColumn, block.lastColumn());
                }
                // A paste that cannot happen must not leave the sheet cleared.
                if (turnedBlock.isValid() && (turnedBlock.firstRow() > LastColumn || turnedBlock.lastColumn() > LastRow)) {
                    emit workerWarning(QStringLiteral("【%1】工作表编号：%2转置后超出表格范围，跳过").arg(fileName, QString::number(k)));
                    continue;
                }
                const QString address = block.isValid() ? block.toString() : QStringLiteral("A1");
                std::unique_ptr<QAxObject> copied(
                    from->querySubObject("Range(const QString &)", turnedBlock.isValid() ? turnedBlock.toString() : address));
                std::unique_ptr<QAxObject> target(to->querySubObject("Range(const QString &)", address));
                if (!target || !target->dynamicCall("Clear").toBool()) {
                    fail(QStringLiteral("清空工作表失败：\n") + tail);
                    return;
                }
                if (!copied || !copied->dynamicCall("Copy").toBool()) {
                    fail(QStringLiteral("复制工作表失败：\n") + tail);
                    return;
                }
                const QString cornerAddress = turnedBlock.isValid()
                    ? Xlsx::CellReference(turnedBlock.firstColumn(), turnedBlock.firstRow()).toString()
                    : QStringLiteral("A1");
                std::unique_ptr<QAxObject> corner(to->querySubObject("Range(const QString &)", cornerAddress));
                if (!corner) {
                    fail(QStringLiteral("选取A1单元格失败：\n") + tail);
                    return;
                }
                const auto paste = [&](int kind) {
                    const QVariant pasted = corner->dynamicCall("PasteSpecial(Variant,Variant,Variant,Variant)", kind,
                                                                NoOperation, false, true);
                    // WPS answers nothing where it pasted.
                    return isWps ? !pasted.isValid() || pasted.toBool() : pasted.toBool();
                };
                if (!paste(PasteAll) || !paste(PasteValues)) {
                    fail(QStringLiteral("粘贴工作表失败：\n") + tail);
                    return;
                }
                if (turnsObjects && turnedBlock.isValid()) {
                    turnedSheets.append({k - 1, 1, 1, turnedBlock.lastRow(), turnedBlock.lastColumn()});
                    continue;
                }
                // The paste turns cells only: the sheet's pictures, notes and charts stay where they were.
                for (const QString &kind : behind.objects(k - 1))
                    emit workerWarning(QStringLiteral("【%1】【%2】中的%3未随单元格转置，留在原处").arg(fileName, names.value(k - 1), kind));
            }
            bool saved = false;
            QString reason;
            {
                QMutexLocker lock(&mutex);
                if (chosen.first() <= count) {
                    std::unique_ptr<QAxObject> first(copySheets->querySubObject("Item(int)", chosen.first()));
                    if (first)
                        first->dynamicCall("Activate()");
                }
                // What the save leaves out is told of the user's file, never of the working copy.
                saved = saveInPlace(copy.get(), temporary, &reason, fileName);
            }
            if (!saved) {
                fail(saveFailure(finalPath, reason));
                return;
            }
        }
        input->dynamicCall("Close(Variant)", 0);
        copy->dynamicCall("Close(Variant)", 0);
        if (!turnedSheets.isEmpty() && running) {
            QStringList leftOut;
            if (!TransTableObjects::turnObjects(source, temporary, turnedSheets, leftOut)) {
                fail(QStringLiteral("保存失败：\n%1\n图片、批注和图表无法随单元格转置").arg(finalPath));
                return;
            }
            for (const QString &line : qAsConst(leftOut))
                emit workerWarning(line);
        }
        if (QFile::exists(temporary))
            finished << fileName;
        updateProgress((i + 1) * 100 / n);
        emit workerShowLog(QStringLiteral("关闭：") + fileName + QLatin1Char('\n'));
        if (i + 1 == n || !running)
            break;
    }
    end();
}
