#pragma once
// "多行合并一行": the rows of table 1 that share the first column's value (the key) become one row of table 2. The
// columns marked in table 1's header menu are laid side by side once per member of the group (电话1, 地址1,
// 电话2, ...); every other column keeps the group's first row. The key-order check after a load and the conversion
// run on the page's loader thread with progress and 取消; table 2 takes the converted table at once.
#include "Base/ExcelBaseTwo.h"

class TableRun;

#include <QPair>
#include <QString>
#include <QVector>

class UnionRows : public ExcelBaseTwo
{
    Q_OBJECT

public:
    UnionRows(const AppInfo &info, QWidget *parent = nullptr);
    ~UnionRows() override;

    // The titles of the conversion columns, in list order, joined by "、".
    QString transColumnNames() const;
    void sortTransColumns();
    // Rows of one key must stand together; otherwise the user may sort the table or clear the page.
    void checkKeyOrder();
    // True while the key-order check or a conversion runs.
    bool isBusy() const;

    QString keyTitle;
    QVector<int> transColumns;
    QVector<QPair<QString, int>> keyGroups;

public slots:
    void slotOnPushButtonImport_1_Clicked() override;
    void slotOnHeadView1Menu(QPoint pos);
    void slotOnPushButtonTodoClicked() override;
    void slotOnPushButtonClearClicked() override;
    void clearTables() override;

protected:
    void dropEvent(QDropEvent *event) override;

private:
    // What follows every load of table 1; a large sheet runs it once the loader has filled the table.
    void afterLoad();
    void runAfterLoad();
    void showConfiguredStatus();
    // The question after a key met again below another key; `row` is where.
    void askToSort();

    bool afterLoadPending = false;
    TableRun *m_run = nullptr;
};
