#pragma once
// The data toolbox's work that runs off the GUI thread: one WorkerDataTool on a thread of its own per request.
// The worker never touches the page's model from its thread: the page's CellAccess, which lives on the model's
// thread, hands it the column's cells in one blocking call at the start and applies its results through queued
// calls, in row order, before each progress report and before the end notice.
#include "workers/Worker.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class JsonInterface;
class QAbstractItemModel;

// One source cell as a request reads it: the display value as text, and the font.
struct SourceCell
{
    QString text;
    QVariant font;
};

// One result: the value written by the edit role into (row, column), then, when valid, the alignment and the font.
struct ResultCell
{
    int row = 0;
    int column = 0;
    QVariant value;
    QVariant alignment;
    QVariant font;
};

// The cell hand-over between a page's model and its requests; lives on the model's thread (the page's child).
class CellAccess : public QObject
{
    Q_OBJECT

public:
    explicit CellAccess(QObject *parent = nullptr);

    // Rows 0 .. rowCount-1 of `column` (a rowCount below 0 takes the model's row count). Called from another
    // thread, it blocks until the model's thread has read them.
    QVector<SourceCell> readColumn(QAbstractItemModel *model, int column, int rowCount = -1);
    // Writes the results in order: at once on the model's thread, queued from another one.
    void apply(QAbstractItemModel *model, const QVector<ResultCell> &results);

    static QVector<SourceCell> readNow(QAbstractItemModel *model, int column, int rowCount);
    static void applyNow(QAbstractItemModel *model, const QVector<ResultCell> &results);
};

class WorkerDataTool : public Worker
{
    Q_OBJECT

public:
    explicit WorkerDataTool(QObject *parent = nullptr);

    // The page's cell access; without one the worker hands its accesses to the model's own thread.
    QPointer<CellAccess> access;

    // For tests: called on the worker's thread before each row is worked (to hold a request at a row).
    static std::function<void(Worker *worker, int row)> beforeRow;

public slots:
    // The province-city-county ("address"), area code ("tell") or postcode ("zip") of the ID numbers of column
    // `col`, into column col + 1; invalid numbers get their check text. Ends with workerFinished("提取完成"),
    // or silently once stopped.
    void slotToIdCardInfo(QAbstractItemModel *model, QString infoType, int col);
    // The attribution of the mobile numbers of rows 0 .. rowCount-1 of `col` from the phone service, into column
    // col + 1. A refusal pauses (refusalPause) and asks the same row again; a reply with nothing in it ends the
    // request with workerOnError and the reason. Ends with workerFinished("提取完成").
    void slotToTellAddress(QAbstractItemModel *model, int col, int rowCount);
    // The validity of the bank-card numbers of rows 0 .. rowCount-1 of `col`: by the Luhn test, and by the bank-card
    // service for the numbers that fail it, into column col + 1. Ends with workerFinished("处理完成").
    void slotToCheckBankCard(QAbstractItemModel *model, int col, int rowCount);

public:
    // The pause after the phone service refuses, in milliseconds; tests shorten it. It ends early on a stop.
    static int refusalPause;

protected:
    QVector<SourceCell> readColumn(QAbstractItemModel *model, int column, int rowCount = -1);
    // Applies the results gathered so far and empties the list.
    void flush(QAbstractItemModel *model, QVector<ResultCell> &results);
    // Waits `ms` in short steps; false when the request was stopped meanwhile.
    bool pause(int ms);

    // One row of a web lookup: its index, its source cell, the request's web helper and the results so far; false
    // ends the request.
    using WebRow = std::function<bool(int row, const SourceCell &cell, JsonInterface &json,
                                      QVector<ResultCell> &results)>;
    // The frame of a web lookup: the rows 0 .. rowCount-1 of `col` read once, one web helper that gives up its reply
    // when the request is stopped, `work` for each row while the request runs, the results applied at the end.
    // True when every row was worked.
    bool lookUpRows(QAbstractItemModel *model, int col, int rowCount, const WebRow &work);
    // Applies the results so far and reports the progress of a looked-up row: the smallest whole number not below
    // (row + 1) * 100 / rowCount.
    void reportLookedUp(QAbstractItemModel *model, QVector<ResultCell> &results, int row, int rowCount);
};
