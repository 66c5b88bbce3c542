#pragma once
// Merges the listed sheets of many workbooks into one new xlsx workbook through the office suite: the suite opens
// each input read-only and copies each listed sheet whole (formats, formulas, pictures and page setup included)
// into a new workbook, which is saved once at the end. Row and column ranges are not applied.
#include "dialogs/NameType.h"
#include "workers/WorkBookInfo.h"
#include "workers/WorkerCom.h"

#include <QList>
#include <QString>

class WorkerUnionBookCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerUnionBookCom(QObject *parent = nullptr);

public slots:
    // Runs the whole task. A failure reports through workerOnError and writes no output; "任务完成" is sent only
    // when the output file was written; a cancel leaves no output file.
    void slotToUnionBook(const QList<WorkBookInfo *> *workBookList, QString filePathExport, NameType nameType);

};
