#pragma once
// The task object of the lookup of loaded tables: one compares a group of table-1 rows with table 2, another turns
// the links of all groups into the new columns of table 1. The write-back reads the tables and computes the
// columns; the page puts them into table 1 on the GUI thread once the worker has finished (applyTo).
#include "tools/compare/VLookupInfo.h"
#include "workers/Worker.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

namespace VLookup {

// One filled new cell: its table-1 row, the value, its number format, the font (when the returned cell has one),
// and red text when marked. Cells not listed stay empty.
struct NewCell
{
    int row = -1;
    QVariant value;
    QString numberFormat;
    QFont font;
    bool hasFont = false;
    bool red = false;
    bool error = false; // the value is the text of an error value
    // As the sheet shows a value without an alignment of its own: numbers to the right, the rest to the left; the
    // vertical alignment of the cell it came from.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace VLookup
Q_DECLARE_TYPEINFO(VLookup::NewCell, Q_MOVABLE_TYPE);
namespace VLookup {

// The columns a write-back appends to table 1, after its `firstColumn` existing columns.
struct NewColumns
{
    int firstColumn = 0;
    QStringList titles;
    QVector<QVector<NewCell>> cells; // per new column, its filled cells by ascending row

    // Appends the columns to the model (one insertion, then the cells); false when the model has changed shape
    // since the columns were computed.
    bool applyTo(QAbstractItemModel *model1) const;
};

class WorkerVlookup1 : public Worker
{
    Q_OBJECT

public:
    explicit WorkerVlookup1(QObject *parent = nullptr);

    // What the last write-back computed.
    NewColumns newColumns;

public slots:
    void slotToCompare(QAbstractItemModel *model1, QAbstractItemModel *model2, int firstRow, int lastRow,
                       VLookup::VLookupInfo vLookupInfo, QList<QList<int>> *link_team, QList<int> *m_table2_rows);
    void slotToWriteBack(QAbstractItemModel *model1, QAbstractItemModel *model2, VLookup::VLookupInfo vLookupInfo,
                         QList<QList<int>> *row1_link_row2);
};

} // namespace VLookup
