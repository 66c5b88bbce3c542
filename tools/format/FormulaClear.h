#pragma once
// Clearing formulas in many workbooks: the page asks which sheets and which ranges, then the export folder, and
// runs the call-mode worker (the office suite computes what the formulas show).
#include "Base/ExcelBaseList.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

#include <xlsxcellrange.h>

#include <QList>

class FormulaClear : public ExcelBaseList
{
    Q_OBJECT

public:
    FormulaClear(const AppInfo &info, QWidget *parent = nullptr);
    ~FormulaClear() override;

    // The last accepted choices; the dialog opens with them.
    SheetFilterInfo sheetFilter;
    QList<Xlsx::CellRange> cellRangeList;

signals:
    void signalToFormulaClear(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                              bool isCover, SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList);
};

// Reads the values of each bounded range as one block and writes them back over it: formulas become the values
// they showed; texts that the write would turn into numbers stay texts.
class WorkerFormulaClearCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerFormulaClearCom(QObject *parent = nullptr);

public slots:
    void slotToFormulaClear(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                            bool isCover, SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList);

private:
    // One bounded range of a sheet: read, write back.
    void clearRange(QAxObject *sheet, QAxObject *range, const Xlsx::CellRange &bounded, const QString &sheetName,
                    const QString &bookName);
};
