#pragma once
// Inserting the sheets of one template workbook into many workbooks: every template sheet, in template order,
// before the active, the first, a named or a numbered sheet of each workbook, or after its last sheet; on request
// "{文件名}" in the copies becomes each workbook's file name without its last suffix.
#include "Base/ExcelBaseMult.h"
#include "dialogs/SheetFilterDialog.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class QCheckBox;

class InsertSheet : public ExcelBaseMult
{
    Q_OBJECT

public:
    InsertSheet(const AppInfo &info, QWidget *parent = nullptr);

    // The position of the last accepted dialog; the next dialog opens with it.
    SheetFilterInfo filterInfo;
    // Fill "{文件名}" in the inserted sheets.
    bool replace = false;
    QCheckBox *checkBoxReplace = nullptr;

signals:
    void siganlToInsertSheet(QString filePathTmpl, QStringList filePathListImport, QStringList filePathListExport,
                             QString directory, bool isCover, SheetFilterInfo filterInfo, bool replace);

public slots:
    void slotOnPushButtonStartClicked() override;
    void slotOnDialogAccept(SheetFilterInfo filterInfo);
};

// The position dialog: no "所有工作表", only "等于", at most one sheet number; it opens on 活动工作表.
class InsertSheetDialog : public SheetFilterDialog
{
    Q_OBJECT

public:
    InsertSheetDialog(SheetFilterInfo *filterInfo, QWidget *parent = nullptr);
};

// Call mode: the office suite copies each template sheet before the sheet at the position.
class WorkerInsertSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerInsertSheetCom(QObject *parent = nullptr);

public slots:
    void slotToInsertSheet(QString filePathTmpl, QStringList filePathListImport, QStringList filePathListExport,
                           QString directory, bool isCover, SheetFilterInfo filterInfo, bool replace);
};

// Normal mode: SheetDoc copies each template sheet into the working copy, which is then moved to the position.
class WorkerInsertSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerInsertSheetXlsx(QObject *parent = nullptr);

public slots:
    void slotToInsertSheet(QString filePathTmpl, QStringList filePathListImport, QStringList filePathListExport,
                           QString directory, bool isCover, SheetFilterInfo filterInfo, bool replace);
};
