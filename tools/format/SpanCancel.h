#pragma once
// Unmerging every merged range of every sheet of many workbooks; with "自动填充数据" each former merged range is
// filled with its top-left value. No dialog: the start button asks only for the export folder.
#include "Base/ExcelBaseList.h"
#include "workers/WorkerCom.h"

class QCheckBox;

class SpanCancel : public ExcelBaseList
{
    Q_OBJECT

public:
    SpanCancel(const AppInfo &info, QWidget *parent = nullptr);
    ~SpanCancel() override;

    bool isAutoFill = true;
    QCheckBox *checkBoxAutoFill = nullptr;

signals:
    void siganlToSpanCancel(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                            bool isCover, bool isAutoFill);

public slots:
    void slotOnPushButtonExportClicked() override;
};

// Call mode: "MergeCells" of each sheet's used range set to false; the fill writes the top-left value only (a
// text also gives the area the text format). Formulas stay; blank sheets are skipped with a warning.
class WorkerSpanCancelCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerSpanCancelCom(QObject *parent = nullptr);

public slots:
    void slotToSpanCancel(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                          bool isCover, bool isAutoFill);
};

// Normal mode: every formula of the workbook becomes its value first; then every merged range is unmerged, the
// fill copying the top-left value and format.
class WorkerSpanCancelXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerSpanCancelXlsx(QObject *parent = nullptr);

public slots:
    void slotToSpanCancel(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                          bool isCover, bool isAutoFill);
};
