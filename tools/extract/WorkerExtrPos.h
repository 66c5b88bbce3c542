#pragma once
// The work of the cell-extraction tool: for every chosen sheet of every workbook, the cells each rule finds are
// appended to the sheet "数据提取" of one new workbook, one column per rule, as many rows as the rule with the most
// matches found there.
#include "tools/extract/ExtrPosInfo.h"
#include "workers/SheetFilterInfo.h"
#include "workers/Worker.h"

#include <QStringList>

class WorkerExtrPos : public Worker
{
    Q_OBJECT

public:
    using Worker::Worker;

    // The output column title of a rule: "3行2列", "(左1等于)姓名".
    static QString ruleTitle(const ExtrPosInfo &rule);

public slots:
    void slotToExtrPos(QStringList filePathListImport, QString filePathExport, SheetFilterInfo sheetFilter,
                       QList<ExtrPosInfo> cellInfoList, bool showSource, bool ignoreEmpty, bool ignoreCase,
                       bool ignoreSpace, bool ignoreLine);
};
