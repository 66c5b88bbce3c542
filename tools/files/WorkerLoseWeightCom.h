#pragma once
// Call-mode slimming: each workbook is opened in the office suite as a working copy at its export path and every
// sheet cleaned in place (filter shown, shapes deleted, notes and outline cleared, rows and columns beyond the
// last used cell deleted, formulas turned into values, empty row and column runs deleted, sheets without data
// deleted), then saved in its own format. Formats, page setup and the rest the suite keeps stay.
#include "workers/ComFormulas.h"
#include "workers/WorkerCom.h"

#include <QPair>
#include <QStringList>
#include <QVector>
#include <functional>

namespace WorkbookBatch {
struct ComBook;
class ComLoop;
}
struct RowTeam;
class QAxObject;

class WorkerLoseWeightCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerLoseWeightCom(QObject *parent = nullptr);

    // Called with the input's path just before its pre-read; tests make it throw std::bad_alloc to stand for a
    // workbook too large to read.
    static std::function<void(const QString &)> beforePreRead;

public slots:
    void slotToLoseWeight(QStringList filePathListImport, QStringList filePathListExport, QString directory);

private:
    // The last used row and column of every sheet of the input as SheetDoc reads them, in sheet order.
    QVector<QPair<int, int>> preRead(const QString &path);
    bool cleanSheets(WorkbookBatch::ComBook &book, const QVector<QPair<int, int>> &lastUsed);
    // Filter shown, shapes, notes and outline cleared, formulas turned into values in every sheet; the formulas
    // the office could not compute stay and are given in `kept`, by sheet.
    bool clearFormulas(WorkbookBatch::ComBook &book, const QVector<QPair<int, int>> &lastUsed,
                       QVector<QList<ComFormulas::Uncomputed>> &kept);
    // Then rows and columns beyond the last used cell, empty row and column runs and sheets without data deleted.
    bool cutEmptyLines(WorkbookBatch::ComBook &book, const QVector<QPair<int, int>> &lastUsed,
                       const QVector<QList<ComFormulas::Uncomputed>> &kept);
    // Sheet `number` (from 1) of the workbook, its name and whether it is a chart sheet; null, with the error
    // reported, when the suite gives none.
    QAxObject *openSheet(WorkbookBatch::ComBook &book, int number, QString &name, bool &chartSheet);
    // The last row and column of a used range; none for the single empty cell an empty sheet gives.
    void usedEnd(QAxObject *range, int &lastRow, int &lastCol);
    // Deletes the runs of rows or columns (their addresses by `address`), from the bottom or right up.
    void deleteRuns(QAxObject *sheet, const QList<RowTeam> &runs, const std::function<QString(const RowTeam &)> &address);
    // A failure inside a workbook's steps stops the batch through the loop, which names the done and left files.
    void stopBatch(const QString &text);

    WorkbookBatch::ComLoop *m_loop = nullptr;
};
