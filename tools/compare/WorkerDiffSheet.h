#pragma once
// The task of the sheet comparison: the template and every batch workbook copied into the export folder as xlsx,
// the paired sheets compared cell by cell after normalising their texts, every differing cell marked in both
// copies, and the report "比对报告-hhmmss.xlsx" with one sheet per compared workbook. Inputs are only read.
#include "tools/compare/DiffSheetInfo.h"
#include "workers/Worker.h"

#include <xlsxformat.h>

#include <QTime>
#include <functional>

class SheetDoc;

class WorkerDiffSheet : public Worker
{
    Q_OBJECT

public:
    explicit WorkerDiffSheet(QObject *parent = nullptr);

    Xlsx::Format headFormat;
    Xlsx::Format bodyFormat;
    Xlsx::Format markFormat;

    // Tests fix the task's start time here.
    static std::function<QTime()> clock;

public slots:
    void slotToDiffSheet(QString filePathTeml, QStringList fileListImport, QStringList fileListExport,
                         QString directory, DiffSheetInfo diffInfo);

private:
    // Compares one batch workbook (its copy at `comparedPath`) with the template copy, marked in its working file
    // `templateWork` and shown by its output path `templateCopy`; false after a failure, already reported.
    // Compares one workbook into its copy, made and marked at `comparedWork`; `comparedPath` is the name it takes.
    bool compareWorkbook(int index, int batchSize, const QString &sourcePath, const QString &comparedPath,
                         const QString &comparedWork, const QString &templateWork, const QString &templateCopy,
                         SheetDoc *report, const DiffSheetInfo &info, class TaskOutputs &outputs);
    // A copy of `source` at `target` as xlsx; false after a failure, already reported.
    bool makeCopy(const QString &source, const QString &target, bool isTemplate);
    SheetDoc *openDocument(const QString &path);
    // After a failure of workbook `failedIndex` with comparisons finished before it: its copy and its report sheet
    // go, the rest stays.
    void keepFinished(SheetDoc *report, int failedIndex, const QString &failedCopy, class TaskOutputs &outputs);
    // Ends the task with `text`, naming the comparisons finished before and kept.
    void fail(const QString &text);

    // What a failure leaves in place: the finished compared copies, said after the failure's own text.
    QString keptNote;
    // The report's path, which its working file takes once the task is done.
    QString reportPath;
};
