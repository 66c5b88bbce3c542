#pragma once
// Replacing cell contents from a before-and-after table (批量替换内容): the table file is the page's template, the
// workbooks to change its batch. Every cell of the chosen ranges of the chosen sheets whose value equals a before
// value takes the after value; unless "单元格匹配" is ticked, every before text inside a cell's text is replaced too.
#include "Base/ExcelBaseMult.h"
#include "workers/SheetFilterInfo.h"

#include <xlsxcellrange.h>

#include <QList>
#include <QVariantList>

class QCheckBox;

class ReplaceCell : public ExcelBaseMult
{
    Q_OBJECT

public:
    ReplaceCell(const AppInfo &info, QWidget *parent = nullptr);

    // The last accepted choices of the dialog and the page's box.
    SheetFilterInfo sheetFilter;
    QList<Xlsx::CellRange> cellRangeList;
    bool fullCell = false;
    QCheckBox *checkBoxFullCell = nullptr;

signals:
    void signalToReplaceCell(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                             bool isCover, SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList,
                             QList<QVariantList> valueList, bool fullCell);

public slots:
    void slotOnPushButtonStartClicked() override;
    void slotOnDialogAccept(SheetFilterInfo sheetFilter, QList<Xlsx::CellRange> cellRangeList);

private:
    // The before/after pairs of the table file, in row order; false (with its box shown) when none can be used.
    bool readValueList(QList<QVariantList> &valueList, QStringList &duplicateLines);
};
