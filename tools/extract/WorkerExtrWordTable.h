#pragma once
// The worker of the Word tables tool: the word processor opens each document, the spreadsheet application makes
// one workbook of its tables, and the three transfer steps move a table onto a sheet and lay the sheet out.
#include "workers/WorkerCom.h"

class WorkerExtrWordTable : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerExtrWordTable(QObject *parent = nullptr);

public slots:
    void slotToExtrWordTable(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                             bool isUnion, int extrType);
    // The table cell by cell, its top-left cell at (firstRow, firstCol): numbers (cellNumberFromText) as numbers,
    // every other text (a leading zero, an exponent, a long digit run, empty) as text; line breaks as line feeds.
    void extrTableToRange(QAxObject *wordTable, QAxObject *workSheet, int firstRow, int firstCol);
    // The table copied and pasted at `range` through the engine's clipboard; the texts the paste made numbers that
    // cellNumberFromText keeps texts are written back as texts.
    void copyTableToRange(QAxObject *wordTable, QAxObject *workSheet, QString range);
    // Borders, wrapped text, width 25 and fitted rows for the sheet's used block.
    void resetColWidth(QAxObject *workSheet);

private:
    bool extractDocuments(const QStringList &imports, const QStringList &exports, bool isUnion, int extrType);
    bool extractDocument(QAxObject *doc, QAxObject *book, const QString &path, const QString &exportPath,
                         bool isUnion, int extrType);

    // The bar runs over the whole batch: document m_document of m_documents, full only once the last is saved.
    int m_document = 0;
    int m_documents = 1;
    // The documents of the batch that hold no table: their workbooks are empty, and the end says so.
    QStringList m_withoutTables;
};
