#pragma once
// Filling formulas into many workbooks (批量填写公式): the page asks which sheets, then for the formula table, then
// the export folder, and runs the call-mode worker (the office suite computes the formulas).
#include "Base/ExcelBaseList.h"
#include "tools/format/FormulaInfo.h"
#include "workers/SheetFilterInfo.h"

#include <QList>

class FormulaEdit : public ExcelBaseList
{
    Q_OBJECT

public:
    FormulaEdit(const AppInfo &info, QWidget *parent = nullptr);
    ~FormulaEdit() override;

    // The last accepted choices; the dialogs open with them.
    SheetFilterInfo sheetFilter;
    QList<FormulaInfo> formulaList;
    bool writeFormula = true;

signals:
    void signalToFormulaEdit(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                             bool isCover, SheetFilterInfo sheetFilter, QList<FormulaInfo> set, bool writeFormula);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(QList<FormulaInfo> set, bool writeFormula);

private slots:
    // The sheet choice accepted: the formula table dialog opens over the sheet dialog.
    void slotOnSheetFilterAccept(SheetFilterInfo sheetFilter);
};
