#pragma once
// Merges the listed sheets of many workbooks through the office suite, so formats, formulas, merges and sizes come
// along as the suite copies them: stacked in blocks of rows or side by side in blocks of columns, line by line
// where matched titles reorder or add lines; into one sheet, one sheet per sheet name in one workbook, or one
// workbook per sheet name.
#include "tools/merge/UnionInfo.h"
#include "workers/WorkBookInfo.h"
#include "workers/WorkerCom.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class WorkerUnionSheetCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerUnionSheetCom(QObject *parent = nullptr);

    // Light blue, then purple.
    QList<QColor> sourceColors;

public slots:
    void slotToUnionVertical_1(const QList<WorkBookInfo *> *workBookList, QString filePathExport, UnionInfo unionInfo);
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
