// The row-count and part-count splits in call mode: the office suite opens every input workbook and copies each
// block (head, data, tail) of a group as one range into a new xlsx workbook of its own (export mode 1), or into one
// sheet of a workbook per split sheet (export mode 2), keeping what only the suite keeps: formats, formulas when
// asked for, row heights and column widths.
#include "tools/split/SplitDriver.h"
#include "tools/split/SplitPieces.h"

#include "workers/TextFunctions.h"

#include <QAxObject>

namespace SplitPieces {

namespace {

class ComTask : public SplitDriver::Keeping<SplitDriver::CallTask, CutSettings>
{
public:
    using Keeping::Keeping;

private:
    bool openBook(const WorkBookInfo &book) override { return openInput(book, false); }

    // The suite's copies carry the sheet's objects with their lines; those that went nowhere are named once it is
    // done, as are those it cannot convert.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override
    {
        return finishObjects(splitSheetObjects(book, sheet));
    }

    bool splitSheetObjects(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        // A cancel made while the sheet's status line went out starts no output for it; a sheet passed as too short
        // is named whole, not object by object.
        if (!m_worker->running || !longEnough(m_worker, sheet, m_set.info, m_set.cut))
            return true;
        m_objects = std::make_unique<SplitObjects>(m_worker, book.filePath, sheet.index, sheet.name);
        emit m_worker->workerShowLog(sizeLine(m_base, sheet));
        if (!takeSource(sheet, m_base + QLatin1Char('\n') + sheet.name))
            return false;
        const QList<RowTeam> groups = cutGroups(m_worker, sheet, m_set.info, m_set.cut);
        if (groups.isEmpty())
            return fail(QStringLiteral("分组校验失败：\n%1\n%2").arg(m_base, sheet.name));

        const bool severalSheets = book.sheets.size() > 1;
        const bool oneBookPerGroup = m_set.info.exportMode != 2;
        QString path;
        if (!oneBookPerGroup) {
            QStringList names;
            for (int i = 1; i <= groups.size(); ++i)
                names << QStringLiteral("Sheet%1").arg(i);
            // A workbook of one listed sheet is written under a working name and takes the book's name once saved.
            const QString stem = severalSheets ? m_base + QLatin1Char('-') + validName(sheet.name, 1)
                                               : m_base + QStringLiteral("-拆分");
            if (!openOutput({}, stem, names, &path))
                return false;
        }
        for (int i = 1; i <= groups.size() && m_worker->running; ++i) {
            if (oneBookPerGroup) {
                QString stem = severalSheets ? sheet.name : m_base;
                if (groups.size() > 1)
                    stem += QStringLiteral("-%1").arg(i);
                const QStringList folders = severalSheets ? QStringList{m_base} : QStringList();
                if (!openOutput(folders, stem, {sheet.name}, &path))
                    return false;
            } else if (!takeTarget(i, path)) {
                return false;
            }
            if (!writeGroup(sheet, groups.at(i - 1), i))
                return false;
            if (oneBookPerGroup) {
                selectFirstCell(m_target);
                release(m_target);
                if (!saveOutput(path))
                    return false;
            } else {
                release(m_target);
            }
        }
        if (!oneBookPerGroup && !finishSheetBook(path, groups.size(), severalSheets))
            return false;
        release(m_source);
        return true;
    }

    // The copy has said what failed; the task ends with the block it could not write.
    bool writeGroup(const SheetInfo &sheet, const RowTeam &group, int i)
    {
        if (!copyPiece(groupPiece(sheet, m_set.info, m_set.cut, group, i, false), m_set.info.copyFormula,
                       m_set.cut.columns))
            return false;
        m_set.countGroup(m_worker, group, i);
        return true;
    }
};

} // namespace

void runCom(WorkerCom *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
            const Cut &cut)
{
    SplitDriver::runCom<ComTask>(worker, true, books, directory, CutSettings(SplitDriver::listOf(books), info, cut));
}

} // namespace SplitPieces
