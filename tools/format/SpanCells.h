#pragma once
// "合并相同单元格": on the shown table, runs of equal adjacent cells of a reference column are merged (spans of the
// view, the values stay), further columns are merged inside the reference runs where their own values stay equal
// too, and "导出" writes the table with every span as a merged range. Whether the reference column is sorted is
// checked on the page's loader thread, with progress and 取消.
#include "Base/ExcelBaseView.h"
#include "Base/TableRun.h"

#include <QList>
#include <QVector>

#include <array>
#include <functional>

class GridStore;
class SheetDoc;

class SpanCells : public ExcelBaseView
{
    Q_OBJECT

public:
    SpanCells(const AppInfo &info, QWidget *parent = nullptr);
    ~SpanCells() override;

    // Checks on the loader's thread whether equal values of the column stand together, asks to sort when they do
    // not (the sort also on the loader's thread), then runs `then` (nothing when the check or the sort was
    // cancelled).
    void checkColumnSorted(int column, const std::function<void()> &then);
    // True while the check runs.
    bool isBusy() const;
    void mergeReferenceColumn();
    void mergeByReference(int column);

    QVector<int> mergedColumns;
    // The runs of the reference column, first and last row each.
    QVector<std::array<int, 2>> referenceRuns;

public slots:
    void slotOnHeadViewMenu(QPoint pos) override;
    void slotOnPushButtonImportClicked() override;
    void slotOnPushButtonExportClicked() override;

protected:
    void dropEvent(QDropEvent *event) override;

private:
    void askToSort(int column, const std::function<void()> &then);
    QVariant valueAt(int row, int column) const;
    QString titleOf(int column) const;
    void setColumnAlignment(int column, int alignment);
    void forgetMerges();
    void span(int firstRow, int column, int rows);
    // Writes the table and every span of the view (whatever the number of rows) into a new workbook, on the
    // loader's thread with progress and 取消.
    void exportWithAllSpans();
    // Writes `grid` with its merged ranges `spans` (view spans) into the open sheet of `doc`; false when that
    // failed or the user cancelled.
    static bool writeTableWithSpans(const GridStore *grid, QVector<QRect> spans, SheetDoc *doc,
                                    TableRun::Steps &steps);

    TableRun *m_run = nullptr;
};
