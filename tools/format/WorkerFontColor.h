#pragma once
// The two workers of the font and colour tool. Both walk the workbooks on the per-workbook loop, bound every
// chosen range to each chosen sheet's used area and set the ticked properties there; the first chosen sheet is
// made active before the save.
#include "tools/format/FontColorInfo.h"
#include "workers/WorkerCom.h"

// Call mode: one call per ticked property on one range object per range.
class WorkerFontColorCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerFontColorCom(QObject *parent = nullptr);

public slots:
    void slotToFontColor(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, FontColorInfo info);
};

// Normal mode: every cell of each bounded range gets a changed copy of its own format; values, formulas and
// their stored results stay as they are. Cells that did not exist become blank cells carrying the format.
class WorkerFontColorXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerFontColorXlsx(QObject *parent = nullptr);

public slots:
    void slotToFontColor(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                         bool isCover, FontColorInfo info);
};
