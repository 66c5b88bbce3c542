#pragma once
// Normal-mode slimming: for every input a new xlsx at its export path holding, per sheet with content, only the
// non-empty rows and columns packed in their order: values (a formula's stored value), row heights and column
// widths, and below LoseWeightLimits::cellCopyRows non-empty rows each cell's format and the merged ranges.
#include "workers/Worker.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

class SheetDoc;

namespace Xlsx {
class CellRange;
}

namespace LoseWeightLimits {
// A sheet of this many non-empty rows or more is written values and heights only, in chunks of chunkRows rows.
constexpr int cellCopyRows = 30000;
constexpr int chunkRows = 5000;
} // namespace LoseWeightLimits

class WorkerLoseWeightXlsx : public Worker
{
    Q_OBJECT

public:
    explicit WorkerLoseWeightXlsx(QObject *parent = nullptr);

    // Where a merged source range lands once only the listed rows and columns are kept: invalid when it covers no
    // listed row or column or shrinks to one cell.
    static Xlsx::CellRange packedMerge(const Xlsx::CellRange &merged, const QVector<int> &rows,
                                       const QVector<int> &cols);

public slots:
    void slotToLoseWeight(QStringList filePathListImport, QStringList filePathListExport, QString directory);

private:
    // Passed: the workbook did not open; it is named in the closing notice and the task goes on.
    enum class Outcome { Done, Passed, Stopped };
    Outcome slimBook(const QString &input, const QString &target, int ordinal, int count, QStringList &written);
    // The rows and the columns kept of a sheet, ascending.
    using PackedLines = QPair<QVector<int>, QVector<int>>;
    // The chart sheets of the output (copied as they were, and those of an xls input built) made to read the
    // slimmed sheets' cells where they went; what cannot be kept is named.
    void keepChartSheets(const SheetDoc &source, SheetDoc &output, const QStringList &sheetNames,
                         const QHash<QString, PackedLines> &packed, const QString &fileName);
};
