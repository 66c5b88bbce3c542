#pragma once
// "数据透视": a pivot of the left table into the right one. The values of the row titles
// go down the left side, those of the column titles across the header rows with the value titles under them; each
// cell holds the statistic over the values of its row key and column key, with optional total columns and row.
// The pivot is read, built and laid out on the page's worker thread into a table nobody shows, with progress, while
// the page rests ("转换" becomes "取消"); the GUI thread then takes the whole table at once, or nothing when cancelled.
#include "Base/ExcelBaseTwo.h"
#include "tools/stats/PivotTableInfo.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class QTimer;
struct PivotRun;

// What a pivot is built from: per left-table row, the values of its row titles, then of its column titles, then of
// its value titles, in the order of the layout; the rows one after another in one array.
struct PivotSource
{
    int rowTitles = 0;
    int colTitles = 0;
    int valueTitles = 0;
    int rows = 0;
    QVector<QVariant> values;
    // The number formats of the key cells, laid out as `values` (empty for the value titles' cells and General).
    QVector<QString> formats;

    int width() const { return rowTitles + colTitles + valueTitles; }
    const QVariant &at(int row, int i) const { return values.at(row * width() + i); }
    QString formatAt(int at) const { return formats.value(at); }
};

// A built pivot: its column keys (the texts the column titles' cells show) in header order, keys sharing leading
// components side by side and each level in the order of first appearance; its row keys in the order of first
// appearance (values of their own kind, with their cells' number formats); per row key, the valid statistics of the
// column keys and value titles where rows fell, in column order (column key k, value title v at k * valueTitles +
// v). A pivot of many keys is mostly empty: only the cells that hold a statistic are listed.
struct PivotResult
{
    QList<QStringList> columnKeys;
    QVector<QVariantList> rowKeys;
    QVector<QStringList> rowKeyFormats;
    QVector<QVector<QPair<int, QVariant>>> cells;
    bool complete = false; // false when the build was stopped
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

    // Builds the pivot of `source`; `proceed` hears the rows done (of source.rows.size()) now and then and stops
    // the build when it answers false. Keys compare by kind: the number 123 and the text "00123" are two keys.
    static PivotResult build(const PivotSource &source, StatType stat, const std::function<bool(int)> &proceed = {});

    // True from the layout's 提交 until the pivot is shown, has failed or was cancelled.
    bool isRunning() const { return m_run != nullptr; }
    // Tests slow the running build down here: called at every row of the left table it reads.
    static std::function<void()> stepSeam;

    QStringList titleList;
    int rowTitleCount = 0;
    int colTitleCount = 0;
    int valueTitleCount = 0;
    QList<QStringList> columnKeys; // per result column right of the row titles: the column key and its value title
    int headRowCount = 0;
    int resultColumnCount = 0;
    QFont boldFont;
    QFont normalFont;

public slots:
    void slotOnPushButtonTodoClicked() override;
    void slotOnDialogAccept(PivotTableInfo info);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    // On the worker thread: the left table's rows in the layout's order; empty once cancelled.
    PivotSource sourceOf(const PivotTableInfo &info, PivotRun &run) const;
    void work(PivotRun &run) const;
    // On the GUI thread, when the worker is done: the built table shown, unless cancelled or failed.
    void finishRun();

    std::shared_ptr<PivotRun> m_run;
    QTimer *m_progressTimer = nullptr;
    QList<QWidget *> m_resting;
    bool m_todoPending = false;
};
