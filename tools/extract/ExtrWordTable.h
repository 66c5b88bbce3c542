#pragma once
// Word tables into workbooks: every table of each dropped Word document goes into a new workbook, all on one sheet
// one under another or each on a sheet of its own, laid out and saved as xlsx in the export folder. Call mode only.
#include "Base/ExcelBaseList.h"

class QCheckBox;
class QComboBox;
class QLabel;

class ExtrWordTable : public ExcelBaseList
{
    Q_OBJECT

public:
    ExtrWordTable(const AppInfo &info, QWidget *parent = nullptr);

    // All tables of a document on one sheet ("合并表格").
    bool isUnion = true;
    // 1: cell by cell ("取单元格"), 2: copy and paste ("复制粘贴").
    int extrType = 1;

    QCheckBox *checkBoxUnion = nullptr;
    QLabel *labelType = nullptr;
    QComboBox *comboBoxType = nullptr;

signals:
    void siganlToExtrWordTable(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                               bool isUnion, int extrType);

public slots:
    void slotOnPushButtonExportClicked() override;
};
