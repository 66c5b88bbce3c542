#pragma once
// Normal mode of the workbook-creation tool: each output is a file copy of the template, filled and saved through
// SheetDoc. Blank sheets are left out of a one-group output; hidden sheets are never filled.
#include "Base/TaskVarInfo.h"
#include "tools/files/CreateExcelFill.h"
#include "workers/Worker.h"

class SheetDoc;

class WorkerCreateExcelXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerCreateExcelXlsx(QObject *parent = nullptr);

public slots:
    // One task row per output: every placeholder cell of every visible, non-empty sheet.
    void slotToCreateExcel(QString filePathTmpl, QStringList filePathListExport, QString directory,
                           QList<TaskVarInfo> taskVarInfoList, bool isRename);
    // `items` rows per output: the recorded cells of sheet `sheetIndex`, group g from the output's g-th row.
    void slotToCreateExcel2(QString filePathTmpl, QStringList filePathListExport, int sheetIndex, QString directory,
                            CreateExcelFill::KeyMap keyMap, QList<TaskVarInfo> taskVarInfoList, bool isRename,
                            int items);

private:
    // Fills the copy `working` of the output `target` (whose name the log and the messages show) and saves it.
    bool fillWorkbook(const QString &working, const QString &target, const TaskVarInfo &task, bool isRename);
    // False after an error; `skipped` set when the template sheet is hidden or blank in this output.
    bool fillGroups(const QString &working, const QString &target, int sheetIndex, const CreateExcelFill::KeyMap &keyMap,
                    const QList<TaskVarInfo> &tasks, int first, bool isRename, bool *skipped);
    // Makes the first shown sheet active, with a name gives the first sheet that name (cleaned as a sheet name),
    // and saves; false after reporting a failure ("保存失败：" and `shownName`).
    bool finishAndSave(SheetDoc &document, bool &failed, const QString &name, const QString &shownName);

    CreateExcelFill::TemplateCopies m_copies;
};
