#include "tools/format/FormulaClear.h"

#include "tools/format/FormulaClearDialog.h"
#include "tools/format/RangeSteps.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/ComFormulas.h"
#include "workers/TextFunctions.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <xlsxcellreference.h>
#include <QRegularExpression>

#include <algorithm>

using WorkbookBatch::Verdict;

namespace {

// An error value as the office reads it, which a write through "Value" turns back into that error.
bool isErrorValue(const QVariant &value)
{
    static const QStringList errors{QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                    QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),   QStringLiteral("#NUM!"),
                                    QStringLiteral("#N/A")};
    return value.userType() == QMetaType::QString && errors.contains(value.toString());
}

} // namespace

FormulaClear::FormulaClear(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    qRegisterMetaType<QList<Xlsx::CellRange>>("QList<Xlsx::CellRange>");
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::fixCallMode(this);
    ExcelBaseList::getAboutList();
}

FormulaClear::~FormulaClear() = default;

void FormulaClear::slotOnPushButtonExportClicked()
{
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new FormulaClearDialog(sheetFilter, cellRangeList, this);
    connect(dialog, &FormulaClearDialog::signalOnDialogAccept, this, &FormulaClear::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void FormulaClear::slotOnDialogAccept(SheetFilterInfo filter, QList<Xlsx::CellRange> ranges)
{
    sheetFilter = filter;
    cellRangeList = ranges;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&FormulaClear::signalToFormulaClear, &WorkerFormulaClearCom::slotToFormulaClear, filePathList,
                 exportList, directory, isCover, sheetFilter, cellRangeList);
}

WorkerFormulaClearCom::WorkerFormulaClearCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerFormulaClearCom::slotToFormulaClear(QStringList filePathListImport, QStringList filePathListExport,
                                               QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                               QList<Xlsx::CellRange> cellRangeList)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.activateFirstChosen = true;
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveStep;
    loop.choose = [this, &sheetFilter](WorkbookBatch::ComBook &book) {
        if (sheetFilter.type == SheetFilterType::ActiveSheet) {
            const int number = activeSheetIndex(book.workBook);
            if (number < 1) {
                emit workerWarning(QStringLiteral("文件【%1】定位活动工作表失败，跳过该文件").arg(book.name));
                return Verdict::Skip;
            }
            book.chosen = {number};
            return Verdict::Go;
        }
        book.chosen = sheetFilter.selectSheets(book.sheetNames);
        if (!book.chosen.isEmpty())
            return Verdict::Go;
        emit workerWarning(QStringLiteral("文件【%1】没有匹配到满足条件的工作表，跳过该文件").arg(book.name));
        return Verdict::Skip;
    };
    loop.workOnSheet = [this, &loop, &cellRangeList](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const QString sheetName = sheet->dynamicCall("Name").toString();
        return RangeSteps::forEachRangeCom(loop, sheet, cellRangeList,
                                           [&](QAxObject *range, const Xlsx::CellRange &bounded) {
                                               clearRange(sheet, range, bounded, sheetName, book.name);
                                               return Verdict::Go;
                                           });
    };
    loop.run();
}

void WorkerFormulaClearCom::clearRange(QAxObject *sheet, QAxObject *range, const Xlsx::CellRange &bounded,
                                       const QString &sheetName, const QString &bookName)
{
    const bool oneCell = bounded.rowCount() == 1 && bounded.columnCount() == 1;
    const QVariant formulas = range->dynamicCall("Formula");
    // Rows of cells, taken apart once.
    const auto rowsOf = [oneCell](const QVariant &block) {
        QVector<QVariantList> rows;
        if (oneCell) {
            rows.append(QVariantList{block});
            return rows;
        }
        for (const QVariant &row : block.toList())
            rows.append(row.toList());
        return rows;
    };
    const QVector<QVariantList> formulaRows = rowsOf(formulas);
    const auto formulaAt = [&](int i, int j) { return formulaRows.value(i).value(j).toString(); };
    const auto isFormula = [&](int i, int j) { return formulaAt(i, j).startsWith(QLatin1Char('=')); };
    // Only cells holding a formula are written: constants stay exactly as they are (a text "'0012", a typed #N/A,
    // a date in a locale-tagged format), and a range without formulas is not touched at all.
    const bool any = std::any_of(formulaRows.cbegin(), formulaRows.cend(), [](const QVariantList &row) {
        return std::any_of(row.cbegin(), row.cend(),
                           [](const QVariant &cell) { return cell.toString().startsWith(QLatin1Char('=')); });
    });
    if (!formulas.isValid() || !any) {
        if (!formulas.isValid())
            emit workerWarning(QStringLiteral("【%1】单元格范围%2读取失败，跳过").arg(sheetName, bounded.toString()));
        return;
    }
    const QVariant values = getValue(range);
    if (!values.isValid() && !oneCell) {
        // Writing back what could not be read would blank the range.
        emit workerWarning(QStringLiteral("【%1】单元格范围%2读取失败，跳过").arg(sheetName, bounded.toString()));
        return;
    }
    const QVector<QVariantList> valueRows = rowsOf(values);
    const auto valueAt = [&](int i, int j) { return valueRows.value(i).value(j); };
    // A formula whose file holds no result and that the office cannot compute reads as nothing: writing that back
    // would blank it, so it stays the formula it is, and that is said.
    const auto keep = [&](int i, int j) {
        const Xlsx::CellReference at(bounded.firstRow() + i, bounded.firstColumn() + j);
        emit workerWarning(ComFormulas::warning(bookName, sheetName, {at, formulaAt(i, j)}, true));
    };
    // What a formula's cell takes: its value, a text result written so that it stays that text.
    const auto written = [&](int i, int j) -> QVariant {
        const QVariant value = valueAt(i, j);
        if (value.userType() != QMetaType::QString)
            return value;
        const QString text = value.toString();
        // A leading apostrophe would be taken as the mark of a typed text and dropped: it is doubled.
        if (text.startsWith(QLatin1Char('\'')))
            return QVariant(QLatin1Char('\'') + text);
        // Texts the write would turn into numbers, dates or truth values are given the text format first (a one-cell
        // text gets it from setValue); an error the formula gives becomes that error again.
        if (!oneCell && !isErrorValue(value) && becomesNonText(text)) {
            const int r = bounded.firstRow() + i;
            const int c = bounded.firstColumn() + j;
            if (QAxObject *cell = getRange(sheet, Xlsx::CellRange(r, c, r, c))) {
                setComProperty(cell, "NumberFormat", QStringLiteral("@"));
                delete cell;
            }
        }
        return value;
    };
    if (oneCell) {
        if (!values.isValid())
            keep(0, 0);
        else if (isErrorValue(values)) // an error the formula gives stays that error
            setComProperty(range, "Value", values);
        else
            setValue(range, written(0, 0));
        return;
    }
    // The formula cells in blocks: runs of formula cells along each row, and a run that the next rows repeat in
    // the same columns grown downwards, so that a column of formulas is written in one call.
    const int rowCount = bounded.rowCount();
    const int columnCount = bounded.columnCount();
    const auto clears = [&](int i, int j) { return isFormula(i, j) && valueAt(i, j).isValid(); };
    struct Block
    {
        int firstRow, firstColumn, lastRow, lastColumn;
    };
    QVector<Block> open;
    QVector<Block> blocks;
    for (int i = 0; i < rowCount && running; ++i) {
        QVector<Block> runs;
        for (int j = 0; j < columnCount; ++j) {
            if (!isFormula(i, j))
                continue;
            if (!clears(i, j)) {
                keep(i, j);
                continue;
            }
            if (!runs.isEmpty() && runs.last().lastColumn == j - 1)
                runs.last().lastColumn = j;
            else
                runs.append({i, j, i, j});
        }
        QVector<Block> next;
        for (Block run : qAsConst(runs)) {
            const auto same = std::find_if(open.begin(), open.end(), [&run](const Block &block) {
                return block.firstColumn == run.firstColumn && block.lastColumn == run.lastColumn;
            });
            if (same != open.end()) {
                run.firstRow = same->firstRow;
                open.erase(same);
            }
            next.append(run);
        }
        blocks += open;
        open = next;
    }
    blocks += open;
    for (const Block &block : qAsConst(blocks)) {
        if (!running)
            return;
        QVariantList rows;
        for (int i = block.firstRow; i <= block.lastRow; ++i) {
            QVariantList row;
            for (int j = block.firstColumn; j <= block.lastColumn; ++j)
                row.append(written(i, j));
            rows.append(QVariant(row));
        }
        const Xlsx::CellRange at(bounded.firstRow() + block.firstRow, bounded.firstColumn() + block.firstColumn,
                                 bounded.firstRow() + block.lastRow, bounded.firstColumn() + block.lastColumn);
        if (QAxObject *target = getRange(sheet, at)) {
            // Rows of values, even for one cell: a single text would take the text format.
            setValue(target, QVariant(rows));
            delete target;
        }
    }
}
