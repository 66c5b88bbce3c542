#pragma once
// The work of the batch format conversion: each input opened in the office suite and saved under the chosen
// file-format number (one text file per sheet for csv and txt), csv and text inputs to xlsx written here with
// every field as text.
#include "tools/files/SaveAsInfo.h"
#include "workers/WorkerCom.h"

#include <QStringList>

class TaskOutputs;

class WorkerSaveAs : public WorkerCom
{
    Q_OBJECT

public:
    using WorkerCom::WorkerCom;

public slots:
    void slotToSaveAs(QStringList filePathListImport, QString directory, SaveAsInfo saInfo);
    // Writes the csv or text file as an xlsx workbook of one sheet, every field as text; false when it could not.
    bool CsvToXlsx(QString filePathImport, QString filePathExport, QString code, QChar spea);

private:
    // What the task did: files written, and the inputs that failed (each told where it happened).
    struct Tally
    {
        int written = 0;
        QStringList failed;
        QStringList leftOut; // inputs whose output left out something the input had (named in the log)
        void fail(WorkerSaveAs *worker, const QString &path, const QString &message);
    };
    // Converts every input in turn; a failed file is told and counted, and the next one follows.
    void convertAll(const QStringList &inputs, const QString &directory, const SaveAsInfo &info, TaskOutputs &outputs,
                    Tally &tally);
    // One input opened in the suite and saved whole or sheet by sheet.
    void convertInSuite(const QString &path, const QString &directory, const SaveAsInfo &info, int fileFormat,
                        TaskOutputs &outputs, Tally &tally);
    void saveSheets(QAxObject *workBook, const QString &path, const SaveAsInfo &info, int fileFormat,
                    TaskOutputs &outputs, Tally &tally);
    void saveWhole(QAxObject *workBook, const QString &path, const SaveAsInfo &info, int fileFormat,
                   TaskOutputs &outputs, Tally &tally);
    // Saves `target` (a workbook or one sheet) as `out` in `fileFormat` under `savePath`, a name nothing holds: `out`
    // itself when it is free, else a name beside it whose file then takes the place of `out`, an old file there
    // going to the trash only then. Empty when saved, else the user's text; a failed save leaves nothing behind.
    QString saveReplacing(QAxObject *target, const QString &out, const QString &savePath, int fileFormat);
    // Logs the output `out` of `path` as written, after what the suite wrote otherwise or left out; an output that
    // left something out is not logged as a plain success.
    void logWritten(QAxObject *workBook, const QString &path, const QString &out, Tally &tally);
};
