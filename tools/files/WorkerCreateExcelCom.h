#pragma once
// Call mode of the workbook-creation tool: each output is a file copy of the template, opened, filled and saved in
// place by the office suite, so everything the suite keeps survives (an xls template gives xls outputs).
#include "Base/TaskVarInfo.h"
#include "tools/files/CreateExcelFill.h"
#include "workers/WorkerCom.h"

#include <QBitArray>
#include <QVector>
#include <memory>

class WorkerCreateExcelCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerCreateExcelCom(QObject *parent = nullptr);

public slots:
    void slotToCreateExcel(QString filePathTmpl, QStringList filePathListExport, QString directory,
                           QList<TaskVarInfo> taskVarInfoList, bool isRename);
    void slotToCreateExcel2(QString filePathTmpl, QStringList filePathListExport, int sheetIndex, QString directory,
                            CreateExcelFill::KeyMap keyMap, QList<TaskVarInfo> taskVarInfoList, bool isRename,
                            int items);

private:
    // Opens the output and its sheet collection; false after reporting a failure with `name`.
    bool openBook(const QString &path, const QString &name, std::unique_ptr<QAxObject> &book,
                  std::unique_ptr<QAxObject> &sheets);
    // Whether the suite opens the template (read-only, closed again); false after reporting it by the template's
    // name, before any output was copied.
    bool templateOpens(const QString &path);
    // Fill the copy `working` of the output `target` (whose name the log and the messages show), save and close it.
    bool fillWorkbook(const QString &working, const QString &target, const TaskVarInfo &task, bool isRename);
    bool fillGroups(const QString &working, const QString &target, int sheetIndex, const CreateExcelFill::KeyMap &keyMap,
                    const QList<TaskVarInfo> &tasks, int first, bool isRename, bool *skipped);
    // The first sheet activated with A1 selected and, with a name, named so (cleaned as a sheet name).
    void finishSheets(QAxObject *sheets, const QString &name);
    // Saves and closes the workbook under Worker::mutex; false after reporting a failed save.
    bool saveAndClose(QAxObject *workBook, const QString &path, const QString &fileName);
    static bool isShown(QAxObject *sheet);
    // The values of `area`, read in bands of whole rows (a few calls each) rather than cell by cell: row r, column
    // c at [r - first row][c - first column]; `formulas` marks the formula cells likewise. Empty when a read failed
    // or the task was cancelled.
    QVector<QVariantList> readValues(QAxObject *sheet, const Xlsx::CellRange &area, QVector<QBitArray> &formulas);
    // Writes `value` into one cell; false when the cell could not be reached.
    bool writeCell(QAxObject *sheet, int row, int col, const QVariant &value);

    CreateExcelFill::TemplateCopies m_copies;
};
