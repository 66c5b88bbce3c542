#pragma once
// Colours one sheet of an xlsx workbook: every cell of the used area gets thin borders, the text colour and the
// solid fill of its row's (or group's) pair. Only formats change: values and formulas stay as stored.
#include "tools/format/TableStyle.h"
#include "workers/Worker.h"

namespace Xlsx {
class Document;
class Worksheet;
} // namespace Xlsx

class WorkerDiffColorXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerDiffColorXlsx(QObject *parent = nullptr);
    explicit WorkerDiffColorXlsx(const DiffColorTarget &target, QObject *parent = nullptr);

public slots:
    void slotToDiffColor(QString filePath, int sheetIndex, int headRows, bool isSpan, QList<RowTeam> rowTeams,
                         TableStyle style);
    void writeCell(Xlsx::Document *xlsx, Xlsx::Worksheet *pWorkSheet, int row, int col, QColor fontColor,
                   QColor bgColor);

private:
    DiffColorTarget m_target;
};
