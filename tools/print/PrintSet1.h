#pragma once
// Copying the page setup of a template workbook onto many workbooks through the office suite: every sheet of a
// batch workbook gets the page setup of the template sheet at its position, or of the template's last sheet, and
// with "同步列宽" the column widths of that template sheet's used range as well.
#include "Base/ExcelBaseMult.h"
#include "tools/print/WorkerPrint.h"

class QCheckBox;

class PrintSet1 : public ExcelBaseMult
{
    Q_OBJECT

public:
    PrintSet1(const AppInfo &info, QWidget *parent = nullptr);

    // The state of "同步列宽", read at each start.
    bool synWidth = true;
    QCheckBox *checkBoxSynWidth = nullptr;

signals:
    void signalToPrintSet1(QString filePathTmpl, QStringList filePathListImport, QStringList filePathListExport,
                           QString directory, bool isCover, bool synWidth);

public slots:
    void slotOnPushButtonStartClicked() override;
};

class WorkerPrintSet1 : public WorkerPrint
{
    Q_OBJECT

public:
    explicit WorkerPrintSet1(QObject *parent = nullptr);

public slots:
    void slotToPrintSet1(QString filePathTmpl, QStringList filePathListImport, QStringList filePathListExport,
                         QString directory, bool isCover, bool synWidth);
};
