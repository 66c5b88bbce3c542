#include "tools/format/FormulaClear.h"

#include "tools/format/FormulaClearDialog.h"
#include "tools/format/RangeSteps.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/ComFormulas.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <xlsxcellreference.h>
#include <QRegularExpression>

#include <algorithm>

using WorkbookBatch::Verdict;

namespace {

// A text that a write through "Value" would not keep as text in a General cell: a number (with thousands
// separators, a percent sign or an exponent), a date, a time, or a truth value.
bool becomesNonText(const QString &text)
{
    static const QRegularExpression shapes(QStringLiteral(
        "^(?:[+-]?(?:\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.\\d*)?(?:[eE][+-]?\\d+)?%?"
        "|\\d{1,4}[-/]\\d{1,2}(?:[-/]\\d{1,4})?"
        "|\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?"
        "|true|false)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const bool hasDigit = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    const bool truth = trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    return (hasDigit || truth) && shapes.match(trimmed).hasMatch();
}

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
    loop.workOnSheet = [this, &cellRangeList](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        const QString sheetName = sheet->dynamicCall("Name").toString();
        return RangeSteps::forEachRangeCom(this, sheet, cellRangeList,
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
    const QVariant values = getValue(range);
    const bool oneCell = bounded.rowCount() == 1 && bounded.columnCount() == 1;
    if (!values.isValid()) {
        // An empty cell reads as nothing as well; writing nothing back there changes nothing.
        if (oneCell && range->dynamicCall("Formula").toString().isEmpty())
            return;
        // Writing back what could not be read would blank the range.
        emit workerWarning(QStringLiteral("【%1】单元格范围%2读取失败，跳过").arg(sheetName, bounded.toString()));
        return;
    }
    // An error a formula gives stays that error (ISNA and IFERROR on it keep their result).
    if (oneCell && isErrorValue(values) && range->dynamicCall("Formula").toString().startsWith(QLatin1Char('='))) {
        setComProperty(range, "Value", values);
        return;
    }
    QVariantList formulas;
    const auto formulaAt = [&](int i, int j) {
        if (formulas.isEmpty())
            formulas = range->dynamicCall("Formula").toList();
        return formulas.value(i).toList().value(j).toString();
    };
    if (!oneCell) {
        // Texts the block write would turn into numbers, dates, truth values or errors are marked as texts first (a
        // one-cell text gets that from setValue); an error a formula gives is left to become that error again.
        const QVariantList rows = values.toList();
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantList row = rows.at(i).toList();
            for (int j = 0; j < row.size(); ++j) {
                const QVariant &value = row.at(j);
                if (value.userType() != QMetaType::QString)
                    continue;
                if (isErrorValue(value) ? formulaAt(i, j).startsWith(QLatin1Char('='))
                                        : !becomesNonText(value.toString()))
                    continue;
                const int r = bounded.firstRow() + i;
                const int c = bounded.firstColumn() + j;
                if (QAxObject *cell = getRange(sheet, Xlsx::CellRange(r, c, r, c))) {
                    setComProperty(cell, "NumberFormat", QStringLiteral("@"));
                    delete cell;
                }
            }
        }
    }
    // A formula whose file holds no result and that the office cannot compute reads as nothing: writing that back
    // would blank it, so it is written back as the formula it is, and said.
    QList<QPair<Xlsx::CellReference, QString>> kept;
    if (!oneCell) {
        const QVariantList rows = values.toList();
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantList row = rows.at(i).toList();
            for (int j = 0; j < row.size(); ++j) {
                if (row.at(j).isValid())
                    continue;
                const QString formula = formulaAt(i, j);
                if (formula.startsWith(QLatin1Char('=')))
                    kept.append({Xlsx::CellReference(bounded.firstRow() + i, bounded.firstColumn() + j), formula});
            }
        }
    }
    setValue(range, values);
    for (const auto &cell : qAsConst(kept)) {
        const Xlsx::CellRange at(cell.first.row(), cell.first.column(), cell.first.row(), cell.first.column());
        if (QAxObject *target = getRange(sheet, at)) {
            setComProperty(target, "Formula", cell.second);
            delete target;
        }
        emit workerWarning(ComFormulas::warning(bookName, sheetName, {cell.first, cell.second}, true));
    }
}
