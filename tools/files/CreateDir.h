#pragma once
// "批量创建文件夹": every row of the shown table names a folder in its first column, "/" or "\" between the levels;
// the cells are cleaned in place, then the folder trees are created under a base folder the user picks.
#include "Base/ExcelBaseView.h"

class CreateDir : public ExcelBaseView
{
    Q_OBJECT

public:
    CreateDir(const AppInfo &info, QWidget *parent = nullptr);
    ~CreateDir() override;

    // The relative folder path a cell stands for: levels cleaned as file names, empty levels and those named
    // 工作簿 (also "." and "..", which the cleaning turns into 工作簿) left out; empty when nothing is left.
    static QString cleanPath(const QString &text);

public slots:
    void slotOnPushButtonExportClicked() override;
};
