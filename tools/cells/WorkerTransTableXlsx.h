#pragma once
// Transposes the chosen sheets of each input into a new xlsx workbook of the input's base name: values, cell
// formats and merged ranges mirrored at the diagonal through A1; the other sheets copied as they are.
#include "workers/SheetFilterInfo.h"
#include "workers/Worker.h"

#include <QStringList>

class SheetDoc;

class WorkerTransTableXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerTransTableXlsx(QObject *parent = nullptr);

public slots:
    void slotToTransTable(QStringList filePathListImport, QString directory, SheetFilterInfo sheetFilter);

private:
    void keepXlsChartSheets(const SheetDoc &input, SheetDoc &output, const QStringList &names,
                            const QString &fileName);
};
