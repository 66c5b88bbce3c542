#pragma once
// Merges the listed sheets of many workbooks into one new xlsx workbook without an office suite: each listed
// sheet becomes one output sheet, within its row and column range, in the order of the page's list.
#include "dialogs/NameType.h"
#include "workers/WorkBookInfo.h"
#include "workers/Worker.h"

#include <QList>
#include <QString>

class WorkerUnionBookXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerUnionBookXlsx(QObject *parent = nullptr);

public slots:
    // Runs the whole task. A failure reports through workerOnError and keeps, in the output, the sheets copied
    // before it; a cancel leaves no output file.
    void slotToUnionBook(const QList<WorkBookInfo *> *workBookList, QString filePathExport, NameType nameType);
};
