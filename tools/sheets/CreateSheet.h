#pragma once
// Creating one workbook of named sheets: the names come from the first column of a task table's first sheet; each
// sheet is empty or a copy of a template's first sheet in which "{文件名}" (the new workbook's file name without
// its suffix) and "{工作表名}" (the sheet's name) are filled in. Either placeholder may be written with wide braces.
#include "Base/ExcelBaseLine.h"
#include "workers/WorkerCom.h"

class CreateSheet : public ExcelBaseLine
{
    Q_OBJECT

public:
    CreateSheet(const AppInfo &info, QWidget *parent = nullptr);

    // The page's own pre-start check: a task table chosen, distinct from the template, both readable.
    bool checkInputFiles(const QString &templateLabel, const QString &taskLabel);

signals:
    void signalToCreateSheetCom(QString filePathImport, QStringList sheetNames, QString filePathExport);
    void signalToCreateSheetXlsx(QString filePathImport, QStringList sheetNames, QString filePathExport);

public slots:
    void slotOnPushButtonStartClicked() override;
};

class WorkerCreateSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerCreateSheetCom(QObject *parent = nullptr);

public slots:
    void slotToCreateSheet(QString filePathImport, QStringList sheetNames, QString filePathExport);

private:
    bool createSheets(const QString &filePathImport, const QStringList &sheetNames, const QString &filePathExport);
    bool nameSheets(QAxObject *sheets, const QStringList &names, bool fill, const QString &fileName, int from,
                    int span);
};

class WorkerCreateSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerCreateSheetXlsx(QObject *parent = nullptr);

public slots:
    void slotToCreateSheet(QString filePathImport, QStringList sheetNames, QString filePathExport);

private:
    bool createSheets(const QString &filePathImport, const QStringList &sheetNames, const QString &filePathExport);
};
