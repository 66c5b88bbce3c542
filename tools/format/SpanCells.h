#pragma once
// "合并相同单元格": on the shown table, runs of equal adjacent cells of a reference column are merged (spans of the
// view, the values stay), further columns are merged inside the reference runs where their own values stay equal
// too, and "导出" writes the table with every span as a merged range. GUI thread only.
#include "Base/ExcelBaseView.h"

#include <QList>
#include <QVector>

class SpanCells : public ExcelBaseView
{
    Q_OBJECT

public:
    SpanCells(const AppInfo &info, QWidget *parent = nullptr);
    ~SpanCells() override;

    void checkColumnSorted(int column);
    void mergeReferenceColumn();
    void mergeByReference(int column);

    QVector<int> mergedColumns;
    QList<QVector<int>> referenceRuns;

public slots:
    void slotOnHeadViewMenu(QPoint pos) override;
    void slotOnPushButtonImportClicked() override;
    void slotOnPushButtonExportClicked() override;

protected:
    void dropEvent(QDropEvent *event) override;

private:
    QVariant valueAt(int row, int column) const;
    QString titleOf(int column) const;
    void setColumnAlignment(int column, int alignment);
    void forgetMerges();
    void span(int firstRow, int column, int rows);
    // Writes the table and every span of the view (whatever the number of rows) into a new workbook.
    void exportWithAllSpans();
};
