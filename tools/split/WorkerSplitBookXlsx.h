#pragma once
// Splits the listed sheets of many workbooks without an office suite: each listed sheet's row and column range
// becomes a new xlsx workbook of one sheet. Sheets of up to 30,000 rows are copied with formats, merged areas and
// sizes; larger sheets as values, in groups of rows.
#include "dialogs/NameType.h"
#include "workers/WorkBookInfo.h"
#include "workers/Worker.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where a sheet's output goes under the export folder, by the naming choice: "<book>/<sheet>.xlsx" for the sheet
// name alone, "<book>-<sheet>.xlsx" otherwise. Both workers hand it to TaskOutputs::claim, which cleans the parts.
struct SplitBookOutput
{
    QStringList folders;
    QString stem;

    SplitBookOutput(NameType nameType, const QString &baseName, const QString &sheetName);
};

class WorkerSplitBookXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSplitBookXlsx(QObject *parent = nullptr) : Worker(parent) {}

public slots:
    // Runs the whole task. A failure reports through workerOnError and keeps the outputs written before it; a
    // cancel leaves no output of the task.
    void slotToSplitBook(const QList<WorkBookInfo *> *workBookList, QString directory, NameType nameType);
};
