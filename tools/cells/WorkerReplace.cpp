#include "tools/cells/WorkerReplace.h"

#include "tools/format/RangeSteps.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <memory>

using WorkbookBatch::Verdict;

namespace {

// The pairs as one sheet applies them: the after values with the placeholders filled, and the texts the
// substring replacement compares and writes.
struct SheetPairs
{
    struct Pair
    {
        QVariant before;
        QString beforeText;
        QVariant after;
        QString afterText;
    };
    QVector<Pair> pairs;
    bool fullCell = false;

    SheetPairs(const QList<QVariantList> &valueList, bool fullCell, const QString &baseName,
               const QString &sheetName)
        : fullCell(fullCell)
    {
        const QList<QPair<QString, QString>> marks{{QStringLiteral("{文件名}"), baseName},
                                                   {QStringLiteral("｛文件名｝"), baseName},
                                                   {QStringLiteral("{工作表名}"), sheetName},
                                                   {QStringLiteral("｛工作表名｝"), sheetName}};
        for (const QVariantList &entry : valueList) {
            Pair pair;
            pair.before = entry.value(0);
            pair.beforeText = variantToText(pair.before);
            pair.after = entry.value(1);
            for (const auto &mark : marks) {
                QString text = pair.after.toString();
                if (text.contains(mark.first))
                    pair.after = text.replace(mark.first, mark.second);
            }
            pair.afterText = variantToText(pair.after);
            pairs.append(pair);
        }
    }

    // One cell: the writes it takes, in order, through `write`; the number of writes. A boolean matches only a
    // before value that is that boolean (or reads as it, TRUE or FALSE in any case) and is never changed in part;
    // a replaced cell keeps its kind (below).
    template <typename Write>
    int apply(const QVariant &value, Write write) const
    {
        QString text = variantToText(value);
        if (text.isEmpty())
            return 0;
        const bool boolean = value.userType() == QMetaType::Bool;
        int writes = 0;
        bool changed = false;
        for (const Pair &pair : pairs) {
            if (matches(value, pair.before)) {
                write(keptKind(value, pair.after));
                ++writes;
                break;
            }
            if (fullCell || boolean || pair.beforeText.isEmpty() || !text.contains(pair.beforeText))
                continue;
            text.replace(pair.beforeText, pair.afterText);
            changed = true;
        }
        if (changed) {
            write(keptKind(value, QVariant(text)));
            ++writes;
        }
        return writes;
    }

    static bool isBoolean(const QVariant &value) { return value.userType() == QMetaType::Bool; }
    static bool isNumber(const QVariant &value)
    {
        switch (value.userType()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    }

    // Whole-value equality; a boolean equals only the same boolean, given as such or as its text.
    static bool matches(const QVariant &value, const QVariant &before)
    {
        if (!isBoolean(value) && !isBoolean(before))
            return value == before;
        if (!isBoolean(value))
            return false;
        if (isBoolean(before))
            return value.toBool() == before.toBool();
        const QString text = before.toString().trimmed();
        return text.compare(value.toBool() ? QLatin1String("TRUE") : QLatin1String("FALSE"), Qt::CaseInsensitive)
            == 0;
    }

    // What a replaced cell takes: a number cell whose new text reads as a number stays a number; any other new
    // text is written as text.
    static QVariant keptKind(const QVariant &old, const QVariant &replacement)
    {
        if (replacement.userType() != QMetaType::QString || !isNumber(old))
            return replacement;
        bool ok = false;
        const double number = QLocale::c().toDouble(replacement.toString().trimmed(), &ok);
        return ok ? QVariant(number) : replacement;
    }
};

// The cells of the ranges, cut at the used area, each once (a cell of two overlapping ranges only in the first),
// rows outside columns inside; stops when the task is cancelled. `visit(row, column)` returns the writes made.
template <typename Visit>
int visitRanges(const Worker &worker, const QList<Xlsx::CellRange> &ranges, int lastRow, int lastColumn,
                Visit visit)
{
    int writes = 0;
    QVector<Xlsx::CellRange> done;
    for (const Xlsx::CellRange &range : ranges) {
        if (!worker.running)
            break;
        const Xlsx::CellRange bounded = RangeSteps::boundToUsed(range, lastRow, lastColumn, true);
        for (int row = bounded.firstRow(); row <= bounded.lastRow(); ++row) {
            if (!worker.running)
                return writes;
            for (int column = bounded.firstColumn(); column <= bounded.lastColumn(); ++column) {
                if (!worker.running)
                    return writes;
                const bool seen = std::any_of(done.cbegin(), done.cend(), [row, column](const Xlsx::CellRange &r) {
                    return r.contains(row, column);
                });
                if (!seen)
                    writes += visit(row, column);
            }
        }
        if (bounded.rowCount() > 0 && bounded.columnCount() > 0)
            done.append(bounded);
    }
    return writes;
}

// What a task applies to every chosen sheet.
struct ReplaceJob
{
    QList<Xlsx::CellRange> ranges;
    QList<QVariantList> valueList;
    bool fullCell = false;
};

// One measured sheet of the input `source`: a blank one is passed with its warning; otherwise the size line, every
// cell of the ranges through `visit(pairs, row, column)` (the writes it made), `finish`, and the count line. A
// sheet where nothing was replaced is passed too when the input itself is rewritten: only the files changed are
// rewritten and named.
template <typename Visit>
void replaceOnSheet(Worker &worker, WorkbookBatch::LoopBase &loop, const ReplaceJob &job, const QString &source,
                    const QString &sheetName, int lastRow, int lastColumn, Visit visit,
                    const std::function<void()> &finish = {})
{
    if (lastRow < 1 || lastColumn < 1) {
        loop.passBlankSheet(sheetName);
        return;
    }
    const QFileInfo input(source);
    const QString fileName = input.fileName();
    emit worker.workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                                  .arg(fileName, sheetName, QString::number(lastRow), QString::number(lastColumn)));
    const SheetPairs pairs(job.valueList, job.fullCell, input.completeBaseName(), sheetName);
    const int writes = visitRanges(worker, job.ranges, lastRow, lastColumn,
                                   [&](int row, int column) { return visit(pairs, row, column); });
    if (finish)
        finish();
    emit worker.workerShowLog(QStringLiteral("【%1】【%2】修改单元格%3个").arg(fileName, sheetName, QString::number(writes)));
    if (writes == 0 && loop.request().isCover)
        loop.passSheet(QStringLiteral("工作表【%1】没有需要替换的内容").arg(sheetName));
}

// The loop's differences shared by both modes.
void replaceVariation(WorkbookBatch::Variation &variation)
{
    variation.status = QStringLiteral("批量替换");
    variation.openLabel = QStringLiteral("打开文件：");
    variation.closeLabel = QStringLiteral("关闭文件：");
    variation.skippedGetsClose = false;
    variation.activateFirstChosen = true;
    variation.refusalsEndTask = true;
    variation.namesRewritten = true;
}

} // namespace

// ---- call mode ----

WorkerReplaceCom::WorkerReplaceCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerReplaceCom::slotToReplaceCell(QStringList filePathListImport, QStringList filePathListExport,
                                         QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                         QList<Xlsx::CellRange> cellRangeList, QList<QVariantList> valueList,
                                         bool fullCell)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    replaceVariation(loop.variation);
    const ReplaceJob job{cellRangeList, valueList, fullCell};
    loop.variation.closeLineFirst = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveAndClose;
    std::unique_ptr<FileValueAreas> values;
    loop.preCheck = [&values](WorkbookBatch::ComBook &book) {
        values = std::make_unique<FileValueAreas>(book.working);
        return Verdict::Go;
    };
    loop.atEnd = [&values] { values.reset(); };
    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
        const QString sheetName = sheet->dynamicCall("Name").toString();
        int lastRow = 0;
        int lastColumn = 0;
        // The file's value area first: the blank tail of a sheet formatted to its far edge is too wide to scan.
        getDataRange(sheet, lastRow, lastColumn);
        boundToValues(values.get(), number - 1, lastRow, lastColumn);
        const auto visit = [&](const SheetPairs &pairs, int row, int column) {
            QAxObject *cell = sheet->querySubObject("Cells(int, int)", row, column);
            if (!cell)
                return 0;
            // A text is written as typed behind an apostrophe, which keeps it a text in the cell's own format.
            const int made = pairs.apply(getValue(cell), [&](const QVariant &value) {
                if (value.userType() == QMetaType::QString)
                    setComProperty(cell, "Value", QString(QLatin1Char('\'') + value.toString()));
                else
                    setValue(cell, value);
            });
            delete cell;
            return made;
        };
        // The sheet is left with A1 selected and active.
        const auto selectCorner = [sheet] {
            if (QAxObject *corner = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1"))) {
                corner->dynamicCall("Select()");
                corner->dynamicCall("Activate()");
                delete corner;
            }
        };
        replaceOnSheet(*this, loop, job, book.source, sheetName, lastRow, lastColumn, visit, selectCorner);
        return Verdict::Go;
    };
    loop.run();
}

// ---- normal mode ----

WorkerReplaceXlsx::WorkerReplaceXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerReplaceXlsx::slotToReplaceCell(QStringList filePathListImport, QStringList filePathListExport,
                                          QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                          QList<Xlsx::CellRange> cellRangeList, QList<QVariantList> valueList,
                                          bool fullCell)
{
    WorkbookBatch::XlsxLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    replaceVariation(loop.variation);
    const ReplaceJob job{cellRangeList, valueList, fullCell};
    loop.workOnSheet = [&](WorkbookBatch::XlsxBook &book, int index) {
        SheetDoc *doc = book.doc;
        const QString sheetName = doc->sheetName(index);
        if (!doc->openSheet(index)) {
            if (loop.errorReported())
                return Verdict::Stop;
            return loop.stop(
                QStringLiteral("打开工作表失败：\n%1\n%2").arg(QFileInfo(book.source).fileName(), sheetName));
        }
        const ValueArea values = valueArea(*doc);
        replaceOnSheet(*this, loop, job, book.source, sheetName, values.rows, values.columns,
                       [doc](const SheetPairs &pairs, int row, int column) {
                           return pairs.apply(doc->read(row, column, Qt::DisplayRole), [&](const QVariant &value) {
                               doc->write(row, column, value, Qt::EditRole);
                           });
                       });
        return Verdict::Go;
    };
    loop.run();
}
