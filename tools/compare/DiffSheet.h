#pragma once
// "表格对比": every workbook of the batch is compared with the template, cell by cell, in normal mode. Copies of
// the template and of each batch workbook go to the export folder with every differing cell marked in both, beside
// a report of the sheet sizes and the number of differing cells; the user's own files are never changed.
#include "Base/ExcelBaseMult.h"
#include "tools/compare/DiffSheetInfo.h"

class DiffSheet : public ExcelBaseMult
{
    Q_OBJECT

public:
    DiffSheet(const AppInfo &info, QWidget *parent = nullptr);

    // The settings of the last accepted dialog; the next dialog opens with them.
    DiffSheetInfo diffInfo;

signals:
    void signalToDiffSheet(QString filePathTeml, QStringList fileListImport, QStringList fileListExport,
                           QString directory, DiffSheetInfo diffInfo);

public slots:
    void slotOnPushButtonStartClicked() override;
    void slotOnDialogAccept(DiffSheetInfo info);
};
