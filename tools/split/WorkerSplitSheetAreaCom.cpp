#include "tools/split/WorkerSplitSheetAreaCom.h"
#include "tools/split/SplitDriver.h"
#include "tools/split/SplitPieces.h"
#include "workers/TextFunctions.h"

#include <QAxObject>

using namespace SplitAreas;

QList<RowTeam> WorkerSplitSheetAreaCom::locateAreas(QAxObject *sheet, const SheetInfo &info, const BeginEndInfo &set)
{
    if (!validRange(this, info.firstRow, info.lastRow, set))
        return {};
    const auto blank = [&](int column) {
        const QString letters = columnToLetters(column);
        QAxObject *range = sheet->querySubObject(
            "Range(const QString &)", Xlsx::CellRange(info.firstRow, column, info.lastRow, column).toString());
        if (!range)
            return false;
        // The suites give no text at all for cells that show different texts, an empty one when all show nothing.
        const QVariant text = isWps ? range->dynamicCall("Text") : range->property("Text");
        delete range;
        return text.isValid() && text.toString().isEmpty();
    };
    if (blank(set.beginIndex)) {
        emit workerWarning(QStringLiteral("指定用于定位起始行的列 %1 是空白列").arg(columnToLetters(set.beginIndex)));
        return {};
    }
    if (blank(set.endIndex)) {
        emit workerWarning(QStringLiteral("指定用于定位结束行的列 %1 是空白列").arg(columnToLetters(set.endIndex)));
        return {};
    }
    const auto text = [&](int row, int column) {
        QAxObject *cell = sheet->querySubObject("Cells(int, int)", row, column);
        if (!cell)
            return QString();
        const QVariant value = set.analyseMerged ? readBeforeSpan(cell) : getValue(cell);
        delete cell;
        return variantToText(value);
    };
    bool startFound = false;
    // The last row never starts an area here.
    const QList<RowTeam> areas = scan(text, info.firstRow, info.lastRow, info.lastRow - 1, set, &startFound);
    report(this, areas, startFound);
    return areas;
}

namespace {

// The rules and whether the pieces keep their formulas.
struct AreaSettings
{
    BeginEndInfo rules;
    bool copyFormula;
};

class AreaComTask : public SplitDriver::Keeping<SplitDriver::CallTask, AreaSettings>
{
public:
    using Keeping::Keeping;

private:
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override
    {
        if (!worthSplitting(m_worker, sheet, m_set.rules))
            return true;
        emit m_worker->workerShowLog(SplitPieces::sizeLine(m_base, sheet));
        if (!takeSource(sheet, m_base))
            return false;
        const QList<RowTeam> areas = static_cast<WorkerSplitSheetAreaCom *>(m_worker)->locateAreas(m_source, sheet, m_set.rules);
        bool done = true;
        if (areas.isEmpty()) {
            emit m_worker->workerWarning(
                QStringLiteral("【%1】【%2】根据指定的条件没有定位到行范围，跳过该工作表").arg(m_base, sheet.name));
        } else {
            // The suite's copies carry the objects inside each area; those that went into none are named.
            m_objects = std::make_unique<SplitObjects>(m_worker, book.filePath, sheet.index, sheet.name);
            done = finishObjects(m_set.rules.exportMode == 2 ? writeBook(book, sheet, areas)
                                                             : writeBooks(book, sheet, areas));
        }
        release(m_source);
        return done;
    }

    bool copyArea(const SheetInfo &sheet, const RowTeam &area, int k)
    {
        // After the copy's own warning, the task ends with the area's failure.
        return copyPiece(areaPiece(sheet, area, k), m_set.copyFormula, false);
    }

    // Export mode 1: a workbook per area, its one sheet named as the source sheet.
    bool writeBooks(const WorkBookInfo &book, const SheetInfo &sheet, const QList<RowTeam> &areas)
    {
        const bool several = book.sheets.size() > 1;
        for (int k = 1; k <= areas.size() && m_worker->running; ++k) {
            QString path;
            if (!openOutput({}, areaStem(m_base, sheet.name, several, k), {sheet.name}, &path))
                return false;
            if (!copyArea(sheet, areas.at(k - 1), k))
                return false;
            selectFirstCell(m_target);
            if (!saveOutput(path))
                return false;
        }
        return true;
    }

    // Export mode 2: one workbook for the sheet, a sheet per area; a workbook of one listed sheet is written under
    // a working name and takes the book's name once saved.
    bool writeBook(const WorkBookInfo &book, const SheetInfo &sheet, const QList<RowTeam> &areas)
    {
        const bool several = book.sheets.size() > 1;
        const QString stem = several ? bookStem(m_base, sheet.name, true) : m_base + QStringLiteral("-拆分");
        QString path;
        if (!openOutput({}, stem, areaSheetNames(sheet.name, areas.size()), &path))
            return false;
        for (int k = 1; k <= areas.size() && m_worker->running; ++k) {
            if (!takeTarget(k, path) || !copyArea(sheet, areas.at(k - 1), k))
                return false;
            release(m_target);
        }
        return finishSheetBook(path, areas.size(), several);
    }

};

} // namespace

void WorkerSplitSheetAreaCom::slotToSplitSheetArea(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                   BeginEndInfo set, bool copyFormula)
{
    SplitDriver::runCom<AreaComTask>(this, true, workBookList, directory, AreaSettings{set, copyFormula});
}
