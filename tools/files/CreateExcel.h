#pragma once
// Workbooks from a template and a task table: every output is a copy of the template whose placeholders (column
// titles of the task table in braces) take the values of task rows. "一表一组": one task row per workbook, named by
// its "文件名" column, every placeholder of the workbook filled. "一表多组": one template sheet repeats its
// placeholders once per group; each workbook takes as many consecutive rows as there are groups and is named after
// the template with a running number.
#include "Base/ExcelBaseLine.h"
#include "tools/files/CreateExcelFill.h"

class QCheckBox;
class QComboBox;

class CreateExcel : public ExcelBaseLine
{
    Q_OBJECT

public:
    CreateExcel(const AppInfo &info, QWidget *parent = nullptr);

    // Finds the placeholders of the template: the first sheet holding any defines keyMap, sheetIndex and the
    // group count (items); false, after telling the user, when there is none or the groups are uneven.
    bool parseTemplate();
    // The output paths, one per workbook, each claimed in the folder: the template, the task table and an earlier
    // output of this task are never replaced (the path takes "-1", "-2"...), any other file of that name goes to
    // the trash first. False, after telling the user, when such a file cannot be moved away.
    bool checkExportFiles(const QString &directory, const QList<TaskVarInfo> &taskVarInfoList,
                          QStringList &filePathListExport);

    // The first sheet of every output takes the output's name.
    bool isRename = false;
    // Groups per output workbook: the layout box's choice (1 or 2), then what the template analysis found.
    int items = 1;
    // The template sheet that holds the placeholders (0-based); -1 before an analysis found one.
    int sheetIndex = -1;
    CreateExcelFill::KeyMap keyMap;

    QComboBox *comboBoxGroup = nullptr;
    QCheckBox *checkBoxRename = nullptr;

signals:
    void signalToCreateExcel(QString filePathTmpl, QStringList filePathListExport, QString directory,
                             QList<TaskVarInfo> taskVarInfoList, bool isRename);
    void signalToCreateExcel2(QString filePathTmpl, QStringList filePathListExport, int sheetIndex, QString directory,
                              CreateExcelFill::KeyMap keyMap, QList<TaskVarInfo> taskVarInfoList, bool isRename,
                              int items);

public slots:
    void slotOnPushButtonStartClicked() override;
};
