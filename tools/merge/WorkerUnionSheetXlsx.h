#pragma once
// Merges the listed sheets of many workbooks without an office suite: stacked (rows one below another) or side by
// side (columns one after another), all into one sheet or one output sheet per sheet name, in one workbook or one
// workbook per sheet name. Where lines land is decided by tools/merge/UnionSheetRules.
#include "tools/merge/UnionInfo.h"
#include "workers/WorkBookInfo.h"
#include "workers/Worker.h"

#include <xlsxcellrange.h>
#include <xlsxformat.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class SheetDoc;

class WorkerUnionSheetXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerUnionSheetXlsx(QObject *parent = nullptr);

    // The format of the source labels: thin border, centred, wrapped; its font colour follows the sheet.
    Xlsx::Format sourceFormat;
    // Light blue, then purple.
    QList<QColor> sourceColors;

public slots:
    // All listed sheets into the sheet "合并工作表" of the workbook filePathExport.
    void slotToUnionVertical_1(const QList<WorkBookInfo *> *workBookList, QString filePathExport, UnionInfo unionInfo);
    // Per group (a sheet name followed by the paths of the workbooks that list a sheet of that name): one sheet of
    // the workbook exportPath (merge mode 2), or one workbook in the folder exportPath (merge mode 3).
    void slotToUnionVertical_2(QList<QStringList> fileListImport, const QList<WorkBookInfo *> *workBookList,
                               QString exportPath, UnionInfo unionInfo);
    void slotToUnionHorizontal_1(const QList<WorkBookInfo *> *workBookList, QString filePathExport,
                                 UnionInfo unionInfo);
    void slotToUnionHorizontal_2(QList<QStringList> fileListImport, const QList<WorkBookInfo *> *workBookList,
                                 QString exportPath, UnionInfo unionInfo);

private:
    void runTask(const QList<QStringList> *groups, const QList<WorkBookInfo *> *workBookList,
                 const QString &exportPath, UnionInfo unionInfo, int direction);
};

// Recreates in the output's current sheet the merged areas of `merged` that the copy of `range` carries (see
// UnionSheetRules::mapMergedRanges); a range cut from its area, or merged apart, shows the area's top-left value.
void copyMergedRanges(const QList<Xlsx::CellRange> &merged, SheetDoc *source, SheetDoc *output, int direction,
                      int offset, const Xlsx::CellRange &range, const QMap<int, int> &indexMap);
