#pragma once
// Inserting rows or columns in many workbooks through the office suite: the page asks which sheets of each file,
// where and how many rows or columns, the text for the new cells and whether they get borders, and where to
// export; the worker inserts them in every chosen sheet, draws the borders, writes the text and fits the new
// rows' heights or columns' widths to it.
#include "Base/ExcelBaseList.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

class InsertCell : public ExcelBaseList
{
    Q_OBJECT

public:
    InsertCell(const AppInfo &info, QWidget *parent = nullptr);
    ~InsertCell() override;

    // The last accepted choices; the dialog opens with them.
    SheetFilterInfo sheetFilter;
    int insertType = 1; // 1 rows, 2 columns
    int insertPos = 1;  // the number of the first new row or column
    int insertNumb = 1;
    QString insertText; // empty, a fixed text, or a name choice
    bool border = true;

signals:
    void signalToInsertCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                            bool isCover, SheetFilterInfo sheetFilter, int insertType, int insertPos,
                            int insertNumb, QString insertText, bool border);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, int insertType, int insertPos, int insertNumb,
                            QString insertText, bool border);
};

class WorkerInsertCell : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerInsertCell(QObject *parent = nullptr);

    // The text the new cells get: "空白" none, the name choices (also as "{文件名}" or "｛文件名｝" and the
    // same for the sheet) the input's base name or the sheet's name, anything else itself.
    static QString cellText(const QString &insertText, const QString &sourcePath, const QString &sheetName);

public slots:
    void slotToInsertCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                          bool isCover, SheetFilterInfo sheetFilter, int insertType, int insertPos, int insertNumb,
                          QString insertText, bool border);
};
