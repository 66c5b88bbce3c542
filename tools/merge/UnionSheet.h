#pragma once
// The page of the merge-sheets tool: the listed sheets of the dropped workbooks are stacked or placed side by side,
// all into one sheet or grouped by sheet name, as the merge-mode dialog chooses. The ranges of each sheet can be
// narrowed with "调整" in both working modes.
#include "Base/ExcelBaseSheet.h"
#include "tools/merge/UnionInfo.h"

#include <QList>
#include <QStringList>

class UnionSheet : public ExcelBaseSheet
{
    Q_OBJECT

public:
    UnionSheet(const AppInfo &info, QWidget *parent = nullptr);

    UnionInfo unionInfo;

    // One list per distinct sheet name of the table, in order of first appearance: the name, then the paths of the
    // workbooks listing a sheet of that name, in table order.
    QList<QStringList> sheetGroups() const;

signals:
    void signalToUnionVertical_1(const QList<WorkBookInfo *> *workBookList, QString exportPath, UnionInfo unionInfo);
    void signalToUnionVertical_2(QList<QStringList> fileListImport, const QList<WorkBookInfo *> *workBookList,
                                 QString exportPath, UnionInfo unionInfo);
    void signalToUnionHorizontal_1(const QList<WorkBookInfo *> *workBookList, QString exportPath,
                                   UnionInfo unionInfo);
    void signalToUnionHorizontal_2(QList<QStringList> fileListImport, const QList<WorkBookInfo *> *workBookList,
                                   QString exportPath, UnionInfo unionInfo);

public slots:
    // Cancels a running task, or checks the list and opens the merge-mode dialog.
    void slotOnPushButtonExportClicked() override;
    // Asks where to write and starts the merge the options choose.
    void slotOnDialogAccept(UnionInfo uionInfo);
};
