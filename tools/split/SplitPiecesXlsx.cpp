// The row-count and part-count splits in normal mode: every listed sheet is read through SheetDoc and each group,
// framed by the sheet's head and tail rows, is written into a new xlsx workbook of its own (export mode 1) or into
// one sheet of a workbook per split sheet (export mode 2).
#include "tools/split/SplitDriver.h"
#include "tools/split/SplitPieces.h"

#include "workers/TextFunctions.h"

#include <SheetDoc.h>

namespace SplitPieces {

namespace {

class XlsxTask : public SplitDriver::Keeping<SplitDriver::NormalTask, CutSettings>
{
public:
    using Keeping::Keeping;

private:
    // The objects of the sheet go with the lines they sit on; those that went nowhere are named once it is done.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override
    {
        return finishObjects(splitSheetObjects(book, sheet));
    }

    bool splitSheetObjects(const WorkBookInfo &book, const SheetInfo &sheet)
    {
        // A cancel made while the sheet's status line went out starts no output for it.
        if (!m_worker->running || !longEnough(m_worker, sheet, m_set.info, m_set.cut))
            return true;
        if (!m_source->openSheet(sheet.index))
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(m_source->m_fileName, sheet.name));
        m_objects = std::make_unique<SplitObjects>(m_worker, *m_source, sheet.name);
        emit m_worker->workerShowLog(sizeLine(m_source->m_fileName, sheet));
        const QList<RowTeam> groups = cutGroups(m_worker, sheet, m_set.info, m_set.cut);
        if (groups.isEmpty())
            return fail(QStringLiteral("分组校验失败：\n%1\n%2").arg(m_source->m_baseName, sheet.name));

        const bool severalSheets = book.sheets.size() > 1;
        const QString baseName = m_source->m_baseName;
        if (m_set.info.exportMode != 2) {
            for (int g = 0; g < groups.size() && m_worker->running; ++g) {
                QString stem = baseName;
                if (severalSheets)
                    stem += QLatin1Char('-') + sheet.name;
                if (groups.size() > 1)
                    stem += QStringLiteral("-%1").arg(g + 1);
                const QString path = claim({}, stem);
                if (path.isEmpty())
                    return false;
                std::unique_ptr<SheetDoc> target = newOutput(path);
                if (!addSheet(*target, sheet.name))
                    return fail(QStringLiteral("导出文件时打开工作表失败\n") + path + QLatin1Char('\n') + sheet.name);
                if (!writeGroup(*target, sheet, groups.at(g), g))
                    return false;
                // Nothing was written under this name before: a failed first save is a workbook not created.
                if (!save(*target, path, QStringLiteral("创建工作簿失败：\n"), false))
                    return false;
            }
            return true;
        }

        QString stem = baseName;
        if (severalSheets)
            stem += QLatin1Char('-') + validName(sheet.name, 1);
        const QString path = claim({}, stem);
        if (path.isEmpty())
            return false;
        std::unique_ptr<SheetDoc> target = newOutput(path);
        for (int g = 0; g < groups.size(); ++g) {
            if (!target->m_xlsx || !target->m_xlsx->addSheet(QStringLiteral("Sheet%1").arg(g + 1)))
                return fail(QStringLiteral("创建工作簿失败：\n") + path);
        }
        for (int g = 0; g < groups.size() && m_worker->running; ++g) {
            target->m_xlsx->selectSheet(g);
            if (!writeGroup(*target, sheet, groups.at(g), g))
                return false;
        }
        // A cancel writes no workbook of part of the groups.
        return !m_worker->running || save(*target, path, QStringLiteral("文件保存失败！\n"));
    }

    bool writeGroup(SheetDoc &target, const SheetInfo &sheet, const RowTeam &group, int g)
    {
        const auto along = m_set.cut.columns ? SplitObjects::Along::Columns : SplitObjects::Along::Rows;
        if (!writePiece(target, groupPiece(sheet, m_set.info, m_set.cut, group, g + 1, true), along))
            return false;
        m_set.countGroup(m_worker, group, g + 1);
        return true;
    }
};

} // namespace

void runXlsx(Worker *worker, const QList<WorkBookInfo *> *books, const QString &directory, const SplitInfo &info,
             const Cut &cut)
{
    SplitDriver::runXlsx<XlsxTask>(worker, books, directory, CutSettings(SplitDriver::listOf(books), info, cut));
}

} // namespace SplitPieces
