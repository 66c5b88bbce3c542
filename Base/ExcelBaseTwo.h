#pragma once
// The page of tools that work on two tables side by side (merging rows, simple pivots, comparing columns,
// conditional lookup). Each half loads one sheet of a dropped or imported workbook into a model, searches it,
// offers the header and cell menus and exports it. The page runs no task itself: "处理" calls the tool's job.
#include "Base/ExcelBase.h"

#include <QString>

class GridStore;
class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QSplitter;
class QTableView;
class QThread;
class SheetDoc;
class TransferLink;
class WorkerView;

class ExcelBaseTwo : public ExcelBase
{
    Q_OBJECT

public:
    ExcelBaseTwo(const AppInfo &info, QWidget *parent = nullptr);
    ~ExcelBaseTwo() override;

    // True while the loader worker holds one of the tables; the page and its tools leave both alone then.
    bool isTransferring() const;

    WorkerView *worker = nullptr;
    QThread *workerThread = nullptr;
    bool importFailed1 = false;
    bool importFailed2 = false;
    bool table2Importable = true;
    bool table2HasHead = true;
    bool exactMatch = false;
    QString fileBaseName1;
    QString filePath1;
    QString fileBaseName2;
    QString filePath2;
    QString sheetName1; // the loaded sheet's name, which its export's sheet takes
    QString sheetName2;
    int sheetIndex1 = 0;
    int sheetIndex2 = 0;
    int searchRow1 = 0;
    int searchRow2 = 0;
    QLabel *titleLabel1 = nullptr;
    QLabel *titleLabel2 = nullptr;
    QLineEdit *searchEdit1 = nullptr;
    QLineEdit *searchEdit2 = nullptr;
    QCheckBox *exactCheck1 = nullptr;
    QCheckBox *exactCheck2 = nullptr;
    QPushButton *pushButtonSerch1 = nullptr;
    QPushButton *pushButtonSerch2 = nullptr;
    QLabel *dropLabel1 = nullptr;
    QLabel *dropLabel2 = nullptr;
    QTableView *tableView1 = nullptr;
    QTableView *tableView2 = nullptr;
    GridStore *model1 = nullptr;
    GridStore *model2 = nullptr;
    QLabel *labelMessage = nullptr;
    QProgressBar *progressBar = nullptr;
    QSpacerItem *spacer = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QPushButton *pushButtonClear = nullptr;
    QPushButton *pushButtonTodo = nullptr;
    QPushButton *pushButtonImport_1 = nullptr;
    QPushButton *pushButtonImport_2 = nullptr;
    QPushButton *pushButtonExport_1 = nullptr;
    QPushButton *pushButtonExport_2 = nullptr;
    QSplitter *splitter = nullptr;

signals:
    void signalToCopySheetToModel(SheetDoc *excelImport, QAbstractItemModel *model, QTableView *tableView);

public slots:
    virtual void slotOnPushButtonImport_1_Clicked();
    virtual void slotOnPushButtonImport_2_Clicked();
    virtual void slotOnPushButtonExport_1_Clicked();
    virtual void slotOnPushButtonExport_2_Clicked();
    virtual void slotOnPushButtonTodoClicked();
    virtual void slotOnPushButtonClearClicked();
    // Empties both tables without asking.
    virtual void clearTables();
    virtual void slotOnHeadViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView);
    virtual void slotOnTableViewMenu(QPoint pos, QAbstractItemModel *model, QTableView *tableView);
    void getAboutList() override;
    void slotOnPushButtonSerch1Clicked();
    void slotOnPushButtonSerch2Clicked();

protected:
    void dropEvent(QDropEvent *event) override;

    TransferLink *transferLink = nullptr;

private:
    // One half of the page, so both tables go through the same steps.
    struct Table
    {
        QString &fileBaseName;
        QString &filePath;
        QString &sheetName;
        int &sheetIndex;
        bool &importFailed;
        GridStore *model;
        QTableView *view;
        QLabel *dropLabel;
    };
    Table table1();
    Table table2();

    void loadTable1(const QString &path);
    void loadTable2(const QString &path);
    void loadTable(Table table, const QString &path);
    void exportTable(const QString &fileBaseName, const QString &filePath, const QString &sheetName, GridStore *model,
                     QTableView *view, bool hasHead);
    void search(QLineEdit *edit, GridStore *model, QTableView *view, int &searchRow);
    QWidget *createHalf(QLabel *&title, const QString &titleText, const char *titleName, QLineEdit *&searchEdit,
                        QCheckBox *&exactCheck, QPushButton *&searchButton, QLabel *&dropLabel,
                        const char *dropName, QTableView *&view, GridStore *&model);
};
