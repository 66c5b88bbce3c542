#pragma once
// Splits the listed sheets of many workbooks through the office suite: each listed sheet is copied whole by the
// suite into a new workbook of its own, so formulas, pictures and page setup stay; the listed ranges do not apply.
#include "dialogs/NameType.h"
#include "workers/WorkBookInfo.h"
#include "workers/WorkerCom.h"

#include <QList>
#include <QString>

class WorkerSplitBookCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSplitBookCom(QObject *parent = nullptr) : WorkerCom(parent) {}

public slots:
    // Runs the whole task. A failure reports through workerOnError and keeps the outputs written before it; a
    // cancel leaves no output of the task.
    void slotToSplitBook(const QList<WorkBookInfo *> *workBookList, QString directory, NameType nameType);
};
