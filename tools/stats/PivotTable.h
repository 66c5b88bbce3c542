#pragma once
// "数据透视": a pivot of the left table into the right one, built in the GUI thread. The values of the row titles
// go down the left side, those of the column titles across the header rows with the value titles under them; each
// cell holds the statistic over the values of its row key and column key, with optional total columns and row.
#include "Base/ExcelBaseTwo.h"
#include "tools/stats/PivotTableInfo.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One left-table row of a pivot.
struct PivotRow
{
    QStringList rowKey;
    // The position of its column key among the keys of the header.
    int colKeyIndex = -1;
    QVector<QVariant> values; // per value title, in the order of the titles
};

class PivotTable : public ExcelBaseTwo
{
    Q_OBJECT

public:
    PivotTable(const AppInfo &info, QWidget *parent = nullptr);
    ~PivotTable() override;

    // The left table's titles made distinct: blanks removed, an empty one named by its column's letters, a title
    // that occurs again numbered by its count (and on, until it is unique).
    static QStringList cleanTitles(const QStringList &titles);

    QStringList titleList;
    int rowTitleCount = 0;
    int colTitleCount = 0;
    int valueTitleCount = 0;
    QList<QStringList> columnKeys;
    // The texts of the column keys (their values of the column titles) to their position among the keys.
    QHash<QString, int> columnKeyIndex;
    int headRowCount = 0;
    int resultColumnCount = 0;
    QVector<PivotRow> rowRecords;
    QFont boldFont;
    QFont normalFont;

public slots:
    void slotOnPushButtonTodoClicked() override;
    void slotOnDialogAccept(PivotTableInfo info);

private:
    void buildHeader(const PivotTableInfo &info, const QVector<int> &rowCols, const QVector<int> &colCols);
    void collectRows(const QVector<int> &rowCols, const QVector<int> &colCols,
                     const QVector<int> &valueCols);
    void fillBody(const PivotTableInfo &info);
    void addRowTotals(const PivotTableInfo &info);
    void addColumnTotal(const PivotTableInfo &info);
    void writeCell(int row, int column, const QVariant &value, const QFont &font, bool centred = false);

    int m_bodyFirstRow = 0;
    bool m_todoPending = false;
};
