#pragma once
// The rules of the cell-extraction tool: a table of position rules and a table of keyword rules (a keyword row
// reads as a sentence: 左侧第 1 个单元格 等于 姓名), five options, and imports of either table from a workbook, by
// button or by dropping the workbook on the table's half of the dialog.
#include "tools/extract/ExtrPosInfo.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;
class QTableWidget;

class ExtrPosDialog : public QDialog
{
    Q_OBJECT

public:
    ExtrPosDialog(const QList<ExtrPosInfo> &cellInfoList, const bool &showSource, const bool &ignoreEmpty,
                  const bool &ignoreCase, const bool &ignoreSpace, const bool &ignoreLine, QWidget *parent = nullptr);
    ~ExtrPosDialog() override;

    void addPositionRow(int row, int col);
    void addKeywordRow(DirectType direction, int distance, OperType logic, const QString &keyword);
    void importPositionRows(const QString &path);
    void importKeywordRows(const QString &path);

    QList<ExtrPosInfo> cellInfoList;
    bool showSource = true;
    bool ignoreEmpty = true;
    bool ignoreCase = false;
    bool ignoreSpace = true;
    bool ignoreLine = true;

    QTableWidget *tableWidget1 = nullptr;
    QTableWidget *tableWidget2 = nullptr;
    QPushButton *pushButtonImport1 = nullptr;
    QPushButton *pushButtonAdd1 = nullptr;
    QPushButton *pushButtonImport2 = nullptr;
    QPushButton *pushButtonAdd2 = nullptr;
    QCheckBox *checkBoxSource = nullptr;
    QCheckBox *checkBoxEmpty = nullptr;
    QCheckBox *checkBoxCase = nullptr;
    QCheckBox *checkBoxSpace = nullptr;
    QCheckBox *checkBoxLine = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(QList<ExtrPosInfo> cellInfoList, bool showSource, bool ignoreEmpty, bool ignoreCase,
                              bool ignoreSpace, bool ignoreLine);

public:
    // "提交": the rules read from the tables (positions first), checked, then sent and the dialog closed.
    void slotOnPushButtonAcceptClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildForm();
    QPushButton *removeButton();
    void removeRowOf(QTableWidget *table, QObject *button);
    // The first sheet of the workbook opened with at least `minRows` rows and `minCols` columns, else a warning.
    class SheetDoc *openFirstSheet(const QString &path, const QString &noRows, int minCols, const QString &fewCols);
};
