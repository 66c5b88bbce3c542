#pragma once
// Colours one sheet in the office suite: the title block and one range per row (or per group) from column A to
// the last used column get their text and background colours; nothing else of the workbook changes.
#include "tools/format/TableStyle.h"
#include "workers/WorkerCom.h"

class WorkerDiffColorCom : public WorkerCom
{
    Q_OBJECT

public:
    explicit WorkerDiffColorCom(QObject *parent = nullptr);
    explicit WorkerDiffColorCom(const DiffColorTarget &target, QObject *parent = nullptr);

public slots:
    void slotToDiffColor(QString filePath, int sheetIndex, int headRows, bool isSpan, QList<RowTeam> rowTeams,
                         TableStyle style);

private:
    DiffColorTarget m_target;
};
