#pragma once
// The task object of the lookup through the office suite. One instance loads the needed columns of one table into
// an invisible model, others compare groups of table-1 rows as the lookup of loaded tables does, and the last
// writes the returned columns into the table-1 workbook through the office suite, so everything else in it stays.
#include "tools/compare/VLookupInfo.h"
#include "workers/WorkerCom.h"

#include <QList>
#include <QString>

class GridStore;
class QAbstractItemModel;
class SheetDoc;

namespace VLookup {

class WorkerVlookup2 : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerVlookup2(QObject *parent = nullptr);
    // The write-back saves into a working copy, which then takes the place of `target` (an old file there going to
    // the recycle bin with `trashOld`); without a target the file written back is the result itself.
    void replaceWhenSaved(const QString &target, bool trashOld);

public slots:
    // Reads the data rows of the open sheet into `model` (under its header): only the key columns of this table
    // (1 or 2) and, for table 2, the returned columns.
    void slotToLoadFile(SheetDoc *excel, GridStore *model, VLookup::VLookupInfo vLookupInfo, int table);
    void slotToCompare(QAbstractItemModel *model1, QAbstractItemModel *model2, int firstRow, int lastRow,
                       VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *link_team, QList<int> *m_table2_rows);
    // Appends one column per returned table-2 column to sheet `sheetIndex` of the workbook at filePath, after the
    // titles of table 1, each `refColumnWidths` wide, and saves the workbook.
    void slotToWriteBack(QString filePath, int sheetIndex, GridStore *model1, GridStore *model2,
                         VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *row1_link_row2,
                         QList<double> refColumnWidths);

private:
    QString m_target;
    bool m_trashOld = true;
};

} // namespace VLookup
