#pragma once
// "删除空文件夹": folders dropped on the page, one of three removal modes, and the worker that removes those found
// empty. Folders come only by drop; a folder inside one already listed is refused.
#include "Base/ExcelBaseList.h"

class QComboBox;

class RemoveDir : public ExcelBaseList
{
    Q_OBJECT

public:
    RemoveDir(const AppInfo &info, QWidget *parent = nullptr);
    ~RemoveDir() override;

    // Lists the folders after the checks: missing ones skipped, listed ones named once, a folder below a listed
    // one refused (and the rest of the drop with it).
    void addFolders(const QStringList &dirPathList);

    int removeMode = 1;
    QComboBox *comboBoxRemoveMode = nullptr;

signals:
    void signalToCheckAndRemoveDir(QStringList dirPathList, int type);

public slots:
    void slotOnPushButtonExportClicked() override;

protected:
    void dropEvent(QDropEvent *event) override;
};
