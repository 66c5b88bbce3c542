/*
 * Reads a column on the model's thread, works through its rows on the calling thread and sends the
 * results back in batches. A read blocks until the cells are in hand, while a write from another
 * thread is only posted, so each batch owns its data and the batches land in the order they were
 * flushed. The running flag is tested for each row and each step of a pause; on a stop, results
 * not yet flushed are dropped and flushed ones stay.
 */
#include "tools/datatools/WorkerDataTool.h"

#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DivisionTable.h"
#include "tools/datatools/JsonInterface.h"

#include <GridStore.h>

#include <QAbstractItemModel>
#include <QFont>
#include <QElapsedTimer>
#include <QThread>

std::function<void(Worker *worker, int row)> WorkerDataTool::beforeRow;
int WorkerDataTool::refusalPause = 60000;

CellAccess::CellAccess(QObject *parent) : QObject(parent) {}

QVector<SourceCell> CellAccess::readNow(QAbstractItemModel *model, int column, int rowCount)
{
    QVector<SourceCell> cells;
    if (!model)
        return cells;
    const int rows = rowCount < 0 ? model->rowCount() : rowCount;
    cells.reserve(rows);
    const auto *grid = qobject_cast<const GridStore *>(model);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model->index(r, column);
        const GridCell *cell = grid ? grid->item(r, column) : nullptr;
        // A cell with the same font as the row before shares that row's font value (most cells of a column do).
        if (cell && r > 0 && cells.constLast().font.userType() == QMetaType::QFont) {
            const QFont &previous = *static_cast<const QFont *>(cells.constLast().font.constData());
            // isCopyOf compares only the shared font data; the resolve mask, which records the
            // attributes set explicitly, is held outside it and has to match as well.
            if (cell->font().isCopyOf(previous) && cell->font().resolve() == previous.resolve()) {
                cells.append({model->data(index, Qt::DisplayRole).toString(), cells.constLast().font});
                continue;
            }
        }
        cells.append({model->data(index, Qt::DisplayRole).toString(), model->data(index, Qt::FontRole)});
    }
    return cells;
}

void CellAccess::applyNow(QAbstractItemModel *model, const QVector<ResultCell> &results)
{
    if (!model)
        return;
    const GridStore::ChangeBatch batch(model);
    for (const ResultCell &result : results) {
        const QModelIndex index = model->index(result.row, result.column);
        model->setData(index, result.value, Qt::EditRole);
        // An invalid alignment or font leaves what the cell already has.
        if (result.alignment.isValid())
            model->setData(index, result.alignment, Qt::TextAlignmentRole);
        if (result.font.isValid())
            model->setData(index, result.font, Qt::FontRole);
    }
}

QVector<SourceCell> CellAccess::readColumn(QAbstractItemModel *model, int column, int rowCount)
{
    // A blocking queued call to the caller's own thread would deadlock, so that case reads
    // directly.
    if (QThread::currentThread() == thread())
        return readNow(model, column, rowCount);
    QVector<SourceCell> cells;
    // If the model is destroyed before the call runs, the pointer turns null and readNow returns
    // no cells.
    const QPointer<QAbstractItemModel> target(model);
    QMetaObject::invokeMethod(
        this, [&cells, target, column, rowCount] { cells = readNow(target, column, rowCount); },
        Qt::BlockingQueuedConnection);
    return cells;
}

void CellAccess::apply(QAbstractItemModel *model, const QVector<ResultCell> &results)
{
    if (results.isEmpty())
        return;
    if (QThread::currentThread() == thread()) {
        applyNow(model, results);
        return;
    }
    const QPointer<QAbstractItemModel> target(model);
    // The results are captured by value because flush empties its list as soon as this returns.
    QMetaObject::invokeMethod(this, [target, results] { applyNow(target, results); }, Qt::QueuedConnection);
}

WorkerDataTool::WorkerDataTool(QObject *parent) : Worker(parent)
{
    qRegisterMetaType<QAbstractItemModel *>("QAbstractItemModel*");
}

QVector<SourceCell> WorkerDataTool::readColumn(QAbstractItemModel *model, int column, int rowCount)
{
    if (access)
        return access->readColumn(model, column, rowCount);
    if (!model)
        return {};
    if (QThread::currentThread() == model->thread())
        return CellAccess::readNow(model, column, rowCount);
    QVector<SourceCell> cells;
    QMetaObject::invokeMethod(
        model, [&cells, model, column, rowCount] { cells = CellAccess::readNow(model, column, rowCount); },
        Qt::BlockingQueuedConnection);
    return cells;
}

void WorkerDataTool::flush(QAbstractItemModel *model, QVector<ResultCell> &results)
{
    if (results.isEmpty())
        return;
    if (access) {
        access->apply(model, results);
    } else if (model && QThread::currentThread() == model->thread()) {
        CellAccess::applyNow(model, results);
    } else if (model) {
        const QVector<ResultCell> copy = results;
        // The call is posted to the model itself, so it is discarded with the model and the plain
        // pointer is not used afterwards.
        QMetaObject::invokeMethod(model, [model, copy] { CellAccess::applyNow(model, copy); },
                                  Qt::QueuedConnection);
    }
    results.clear();
}

bool WorkerDataTool::pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Steps of at most 50 ms let a stop end the wait soon: 120 ms is slept as about 50, 50 and 20.
    // The lower bound of 1 matters when the time runs out between the loop test and this line,
    // since a negative remainder would become a huge unsigned sleep.
    while (running && clock.elapsed() < ms)
        QThread::msleep(static_cast<unsigned long>(qBound<qint64>(1, ms - clock.elapsed(), 50)));
    return running;
}

bool WorkerDataTool::lookUpRows(QAbstractItemModel *model, int col, int rowCount, const WebRow &work)
{
    const QVector<SourceCell> cells = readColumn(model, col, rowCount);
    JsonInterface json;
    json.stopCheck = [this] { return !running; };
    QVector<ResultCell> results;
    for (int r = 0; r < cells.size(); ++r) {
        if (beforeRow)
            beforeRow(this, r);
        // The flag is tested after beforeRow, which may have stopped the request. Leaving here
        // skips the final flush.
        if (!running || !work(r, cells.at(r), json, results))
            return false;
    }
    flush(model, results);
    return true;
}

void WorkerDataTool::reportLookedUp(QAbstractItemModel *model, QVector<ResultCell> &results, int row, int rowCount)
{
    flush(model, results);
    // Adding rowCount - 1 rounds up: row 0 of 3 gives (100 + 2) / 3 = 34, and the last row gives
    // exactly 100. The 64-bit product keeps large row numbers from overflowing; rowCount must be
    // above 0.
    emit workerComplete(static_cast<int>((static_cast<qint64>(row + 1) * 100 + rowCount - 1) / rowCount));
}

void WorkerDataTool::slotToIdCardInfo(QAbstractItemModel *model, QString infoType, int col)
{
    DivisionTable *table = DivisionTable::instance();
    const QVector<SourceCell> cells = readColumn(model, col);
    const int n = cells.size();
    progress = lastProgress = 0;
    QVector<ResultCell> results;
    for (int r = 0; r < n; ++r) {
        if (!running)
            return;
        // Rounded down, and counting row r before it is worked. With 250 rows it first becomes 1
        // at r = 2, so the results of rows 0 and 1 are flushed ahead of that progress report.
        const int percent = (r + 1) * 100 / n;
        if (percent != lastProgress)
            flush(model, results);
        updateProgress(percent);
        if (beforeRow)
            beforeRow(this, r);
        if (!running)
            return;
        const QString &text = cells.at(r).text;
        const QString status = checkIdCard(text);
        if (status != QStringLiteral("校验正确")) {
            results.append({r, col + 1, status, QVariant(), QVariant()});
            continue;
        }
        QString result = table->getInfo(QStringView(text).left(6), infoType);
        // A code without an entry of its own falls back to the wider division: 123456 is looked up
        // again as 123400.
        if (result.isEmpty())
            result = table->getInfo(text.left(4) + QStringLiteral("00"), infoType);
        // With no entry for either code nothing is appended, and the target cell keeps its
        // content.
        if (!result.isEmpty())
            results.append({r, col + 1, result, QVariant(), cells.at(r).font});
    }
    flush(model, results);
    emit workerFinished(QStringLiteral("提取完成"));
}
