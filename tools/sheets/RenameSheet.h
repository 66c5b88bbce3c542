#pragma once
// Renaming sheets in many workbooks. Mode one replaces a keyword in every sheet name (ignoring letter case); mode
// two gives one chosen sheet of each workbook a new name. Keyword, replacement and new name may hold "{文件名}"
// (or "｛文件名｝"), which stands for the workbook's file name without its last suffix.
#include "Base/ExcelBaseList.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

#include <QButtonGroup>
#include <QDialog>

struct RenameSheetInfo
{
    int renameType = 2; // 1: replace a keyword in every name; any other value: rename one chosen sheet
    SheetFilterInfo sheetFilter;
    QString before;
    QString after;
    QString newName;
};
Q_DECLARE_METATYPE(RenameSheetInfo)

class RenameSheet : public ExcelBaseList
{
    Q_OBJECT

public:
    RenameSheet(const AppInfo &info, QWidget *parent = nullptr);

    // The options of the last accepted dialog; the next dialog opens with them.
    RenameSheetInfo renameInfo;

signals:
    void signalToRenameSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                             bool isCover, RenameSheetInfo renameInfo);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(RenameSheetInfo renameInfo);
};

class RenameSheetDialog : public QDialog
{
    Q_OBJECT

public:
    RenameSheetDialog(const RenameSheetInfo &info, QWidget *parent = nullptr);
    ~RenameSheetDialog() override;

signals:
    void signalOnDialogAccept(RenameSheetInfo rnInfo);

public slots:
    void slotOnPushButtonAcceptClicked();
    void slotOnRenameTypeChanged(int type);

private:
    struct Form;
    QButtonGroup typeGroup;
    RenameSheetInfo rnInfo;
    Form *ui = nullptr;
};

// Call mode: writes the sheets' "Name" and reads it back; a name the suite did not take stops the task.
class WorkerRenameSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerRenameSheetCom(QObject *parent = nullptr);

public slots:
    void slotToRenameSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, RenameSheetInfo renameInfo);
};

// Normal mode: renames through the xlsx document of SheetDoc.
class WorkerRenameSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerRenameSheetXlsx(QObject *parent = nullptr);

public slots:
    void slotToRenameSheet(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, RenameSheetInfo renameInfo);
};
