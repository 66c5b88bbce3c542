#include "tools/merge/WorkerUnionSheetXlsx.h"

#include "Base/ExcelBaseSheet.h"
#include "tools/merge/UnionSheetObjects.h"
#include "tools/merge/UnionSheetRules.h"
#include "workers/OutputReplace.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_cellcopy.h>
#include <sheetdoc_replace.h>

#include <QFileInfo>
#include <QVector>

#include <functional>
#include <memory>

using namespace UnionSheetRules;

namespace {

const QString MergedSheetName = QStringLiteral("合并工作表");

// The cell of a source that a stored value or format lives in, written elsewhere with both. Cells holding neither
// are left out.
bool copyCell(SheetDoc &source, int row, int col, Xlsx::Worksheet *target, int toRow, int toCol)
{
    if (source.m_fileType == SheetDoc::XlsxType) {
        if (!source.m_xlsx->cellAt(row, col))
            return true;
        return SheetDocCopy::writeCellCopy(source, row, col, target, toRow, toCol, source.getCellFormat(row, col));
    }
    const QVariant value = source.read(row, col, Qt::DisplayRole);
    return !value.isValid() || target->write(toRow, toCol, value, source.getCellFormat(row, col));
}

// Row heights and column widths a source sets itself; 0 where it keeps the default (a csv file sets none).
double ownRowHeight(SheetDoc &source, int row)
{
    if (source.m_fileType == SheetDoc::XlsxType)
        return source.m_xlsx->rowHeight(row);
    return source.m_fileType == SheetDoc::XlsType ? source.rowHeight(row) : 0;
}

double ownColumnWidth(SheetDoc &source, int col)
{
    if (source.m_fileType == SheetDoc::XlsxType)
        return source.m_xlsx->columnWidth(col);
    return source.m_fileType == SheetDoc::XlsType ? source.columnWidth(col) : 0;
}

// One output sheet being filled: its title list, the last along line written, the source shift S and the number
// of cross lines whose sizes the first sheet set.
struct OutputSheet
{
    Xlsx::Worksheet *sheet = nullptr;
    UnionSheetRules::TitleKeys titles;
    int along = 0;
    int shift = 0;
    int sizeCount = 0;
    bool started = false; // a sheet has been merged into it
};

// One merge request. The output stays open and is written once at the end (in merge mode 3 once per group); a
// cancelled task writes nothing and removes the group workbooks it wrote.
class UnionSheetTask
{
public:
    UnionSheetTask(WorkerUnionSheetXlsx *worker, const QList<WorkBookInfo *> &books, const UnionInfo &info,
                   int direction)
        : m_worker(worker)
        , m_books(books)
        , m_info(info)
        , m_direction(direction)
        , m_vertical(direction != SideBySide)
        , m_n(qAbs(info.titleRows))
        , m_p(qMax(info.titleRows, 0))
        , m_totalSheets(countSheets(books))
        , m_totalLines(m_vertical ? countColumns(books) : countRows(books))
    {
        m_worker->progress = 0;
        m_worker->lastProgress = 0;
        m_sheet.along = m_p;
    }

    // All listed sheets into one sheet. False after a reported failure.
    bool runAll(const QString &exportPath)
    {
        m_exportPath = exportPath;
        m_grouped = false;
        SheetListLoop loop(m_worker, m_books);
        std::unique_ptr<SheetDoc> source;
        const bool walked = loop.run(
            [&](const WorkBookInfo &, const SheetInfo &sheet) {
                return mergeSheet(sheet, loop.ordinal(), [&]() -> SheetDoc * {
                    if (source->openSheet(sheet.index))
                        return source.get();
                    emit m_worker->workerOnError(
                        QStringLiteral("打开工作表失败：\n%1\n%2").arg(source->m_fileName, sheet.name));
                    return nullptr;
                });
            },
            [&](const WorkBookInfo &book) {
                source = openDocument(book.filePath);
                return true;
            });
        if (!walked)
            return false;
        return !m_worker->running || saveOutput(exportPath);
    }

    // One output sheet per group. False after a reported failure.
    bool runGroups(const QList<QStringList> &groups, const QString &exportPath)
    {
        m_exportPath = exportPath;
        m_grouped = true;
        m_outputs = std::make_unique<TaskOutputs>(exportPath, listedFilePaths(m_books));
        int ordinal = 0;
        for (const QStringList &group : groups) {
            if (!m_worker->running)
                return true;
            if (group.size() < 2)
                continue;
            m_groupName = group.first();
            m_sheet = OutputSheet();
            m_sheet.along = m_p;
            if (m_info.mergeMode == 3)
                m_output.reset();
            for (int i = 1; i < group.size(); ++i) {
                if (!m_worker->running)
                    return true;
                const QString path = group.at(i);
                ++ordinal;
                emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(ordinal).arg(m_totalSheets));
                bool found = false;
                const SheetInfo sheet = locateSheetInfo(m_books, path, m_groupName, &found);
                if (!found)
                    continue;
                std::unique_ptr<SheetDoc> source;
                const bool merged = mergeSheet(sheet, i, [&]() -> SheetDoc * {
                    source = openDocument(path);
                    if (source->openSheet(m_groupName))
                        return source.get();
                    emit m_worker->workerOnError(
                        QStringLiteral("打开工作表失败：\n%1\n%2").arg(source->m_fileName, m_groupName));
                    return nullptr;
                });
                if (!merged)
                    return false;
            }
            if (m_info.mergeMode == 3 && m_output && m_worker->running) {
                if (!saveOutput(m_outputPath))
                    return false;
                m_outputs->recordCreated(m_outputPath);
                m_output.reset();
            }
        }
        return m_info.mergeMode == 3 || !m_worker->running || saveOutput(exportPath);
    }

    // No listed sheet was merged (every one was skipped): nothing was written.
    bool mergedNothing() const { return !m_mergedAny; }

    // After a cancel: the group workbooks written so far are deleted.
    void removeOutputs()
    {
        if (m_outputs)
            m_outputs->removeCreated();
    }

private:
    std::unique_ptr<SheetDoc> openDocument(const QString &path)
    {
        auto document = std::make_unique<SheetDoc>(path, nullptr, Worker::csvCode, Worker::csvSplit);
        QObject::connect(document.get(), &SheetDoc::signExcelError, m_worker, &Worker::workerOnError);
        QObject::connect(document.get(), &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
        return document;
    }

    // An output cell by along and cross line.
    int rowOf(int along, int cross) const { return m_vertical ? along : cross; }
    int colOf(int along, int cross) const { return m_vertical ? cross : along; }
    Xlsx::CellRange area(int alongFrom, int crossFrom, int alongTo, int crossTo) const
    {
        return m_vertical ? Xlsx::CellRange(alongFrom, crossFrom, alongTo, crossTo)
                          : Xlsx::CellRange(crossFrom, alongFrom, crossTo, alongTo);
    }

    // Sizes: along lines are rows when stacking (heights), columns side by side (widths).
    double sourceAlongSize(SheetDoc &source, int line) const
    {
        return m_vertical ? ownRowHeight(source, line) : ownColumnWidth(source, line);
    }
    double sourceCrossSize(SheetDoc &source, int line) const
    {
        return m_vertical ? ownColumnWidth(source, line) : ownRowHeight(source, line);
    }
    double outputAlongSize(int line) const
    {
        return m_vertical ? m_sheet.sheet->rowHeight(line) : m_sheet.sheet->columnWidth(line);
    }
    double outputCrossSize(int line) const
    {
        return m_vertical ? m_sheet.sheet->columnWidth(line) : m_sheet.sheet->rowHeight(line);
    }
    void setAlongSize(int line, double size)
    {
        if (size > 0)
            m_vertical ? m_sheet.sheet->setRowHeight(line, size) : m_sheet.sheet->setColumnWidth(line, size);
    }
    void setCrossSize(int line, double size)
    {
        if (size > 0)
            m_vertical ? m_sheet.sheet->setColumnWidth(line, size) : m_sheet.sheet->setRowHeight(line, size);
    }

    void addLinesDone(qint64 lines)
    {
        m_worker->progress += int(lines);
        reportLineProgress(m_worker, m_totalLines);
    }

    // The output sheet of the current request or group, opened or added when its first sheet is merged.
    bool prepareOutput()
    {
        if (m_sheet.sheet)
            return true;
        const QString path = m_grouped && m_info.mergeMode == 3 ? claimGroupPath() : m_exportPath;
        if (path.isEmpty())
            return false;
        if (!m_output) {
            // An old file of the output's name stays in place until the merged workbook is written whole.
            m_output = openDocument(FileReplace::temporaryPath(path));
            OutputReplace::replaceWhenSaved(*m_output, path);
            m_outputPath = path;
            m_usedNames.clear();
            if (!m_output->m_xlsx) {
                emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n") + path);
                return false;
            }
            m_usedNames = m_output->m_xlsx->sheetNames();
        }
        // A group named after a csv file may hold what no sheet name can.
        const QString wanted = m_grouped ? validName(m_groupName, 2) : MergedSheetName;
        // Names equal but for case are one name to a workbook: the later group's sheet is numbered.
        const QString name = uniqueName(wanted, m_usedNames);
        if (!m_output->m_xlsx->addSheet(name)) {
            emit m_worker->workerOnError(m_grouped ? QStringLiteral("创建工作表失败")
                                         : m_vertical ? QStringLiteral("重命名工作表失败：\n") + path
                                                      : QStringLiteral("重命名工作表失败"));
            return false;
        }
        if (!m_output->m_xlsx->selectSheet(name) || !m_output->m_xlsx->currentWorksheet()) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n%1\n%2").arg(path, name));
            return false;
        }
        m_sheet.sheet = m_output->m_xlsx->currentWorksheet();
        return true;
    }

    // The workbook of a group in merge mode 3: the sheet name, cleaned, in the export folder.
    QString claimGroupPath()
    {
        QString error;
        // A file of another owner there stays until the group's workbook is saved whole.
        const QString path = m_outputs->claim({}, m_groupName, QStringLiteral(".xlsx"), &error);
        if (path.isEmpty())
            emit m_worker->workerOnError(error);
        return path;
    }

    bool saveOutput(const QString &path)
    {
        if (!m_output)
            return true; // every sheet was skipped: nothing to write
        m_output->m_xlsx->workbook()->setActiveSheet(0);
        return OutputReplace::save(*m_output, m_worker, QStringLiteral("导出失败：\n%1").arg(path));
    }

    // Merges one listed sheet into the current output sheet. `number` picks the label colour; `openSource` opens
    // the source sheet (null after a reported failure). False after a failure.
    bool mergeSheet(const SheetInfo &info, int number, const std::function<SheetDoc *()> &openSource)
    {
        const bool first = !m_sheet.started;
        SheetLines lines = sheetLines(info, m_direction);
        if (m_info.titleRows < 0 && !first)
            lines.alongFirst += m_n;
        const QString warning = skipWarning(m_direction, info.name, lines, first ? m_n : m_p);
        if (!warning.isEmpty()) {
            emit m_worker->workerWarning(warning);
            addLinesDone(lines.crossCount());
            return true;
        }
        if (!prepareOutput())
            return false;
        SheetDoc *source = openSource();
        if (!source)
            return false;
        const QList<Xlsx::CellRange> merged = source->mergedCells();
        const int dataFirst = lines.alongFirst + m_p;
        const int before = m_sheet.along;
        if (!fitsOutput(*source, info, lines, dataFirst, first))
            return false;

        writeLabels(*source, info, lines, first, number);
        const int knownCross = m_sheet.shift + int(m_sheet.titles.size());
        QMap<int, int> map;
        if (!mapCrossLines(*source, lines, merged, first, map))
            return false;
        if (!copyData(*source, lines, dataFirst, map))
            return false;
        copySizes(*source, lines, dataFirst, first, map);
        if (m_worker->running)
            carryObjects(*source, info, lines, dataFirst, before, first, knownCross, map);
        if (m_info.keepMerged && m_worker->running)
            copyMergedRanges(merged, source, m_output.get(), m_direction, before,
                             area(dataFirst, lines.crossFirst, lines.alongLast, lines.crossLast), map);
        m_sheet.along += lines.alongLast - dataFirst + 1;
        m_sheet.started = true;
        m_mergedAny = true;
        return true;
    }

    // The lines the sheet would fill are checked against the output's last row and column before any is written.
    bool fitsOutput(SheetDoc &source, const SheetInfo &info, const SheetLines &lines, int dataFirst, bool first)
    {
        const int shift = first && m_info.addSource ? (m_grouped ? 1 : 2) : m_sheet.shift;
        qint64 crossEnd = shift + lines.crossCount();
        if (m_info.titleRows > 0 && !first) {
            TextsMet sheetKeys;
            int added = 0;
            for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross)
                added += m_sheet.titles.indexOf(numberedKey(titleTexts(source, lines, cross), sheetKeys)) < 0 ? 1 : 0;
            crossEnd = shift + m_sheet.titles.size() + added;
        }
        const qint64 alongEnd = qMax<qint64>(m_sheet.along + lines.alongLast - dataFirst + 1, m_n);
        const QString refusal = limitRefusal(m_outputPath, m_direction, QFileInfo(source.m_filePath).fileName(),
                                             info.name, alongEnd, crossEnd);
        if (refusal.isEmpty())
            return true;
        emit m_worker->workerOnError(refusal);
        return false;
    }

    // The title texts of one cross line of the sheet.
    QStringList titleTexts(SheetDoc &source, const SheetLines &lines, int cross)
    {
        QStringList texts;
        for (int along = lines.alongFirst; along < lines.alongFirst + m_p; ++along)
            texts.append(variantToText(source.readBeforeSpan(rowOf(along, cross), colOf(along, cross))));
        return texts;
    }

    // The source lines: headers on the first sheet (with titles), then the file and sheet names beside each
    // data line, coloured by the sheet's number.
    void writeLabels(SheetDoc &source, const SheetInfo &info, const SheetLines &lines, bool first, int number)
    {
        if (!m_info.addSource)
            return;
        const QStringList headers = m_grouped ? QStringList{QStringLiteral("原文件名")}
                                              : QStringList{QStringLiteral("原文件名"), QStringLiteral("原工作表")};
        Xlsx::Format format = m_worker->sourceFormat;
        if (first) {
            if (m_info.titleRows != 0) {
                format.setFontColor(Qt::black);
                for (int k = 0; k < headers.size(); ++k) {
                    m_sheet.sheet->write(rowOf(1, k + 1), colOf(1, k + 1), headers.at(k), format);
                    if (m_n > 1)
                        m_sheet.sheet->mergeCells(area(1, k + 1, m_n, k + 1), format);
                }
            }
            if (m_vertical) {
                m_sheet.sheet->setColumnWidth(1, 16);
                if (!m_grouped)
                    m_sheet.sheet->setColumnWidth(2, 10);
            }
            m_sheet.shift = headers.size();
        }
        format.setFontColor(m_worker->sourceColors.value(number % 2));
        const QStringList texts = m_grouped ? QStringList{QFileInfo(source.m_filePath).completeBaseName()}
                                            : QStringList{QFileInfo(source.m_filePath).completeBaseName(), info.name};
        const int dataFirst = lines.alongFirst + m_p;
        const int labelFirst = first && m_info.titleRows < 0 ? lines.alongFirst + m_n : dataFirst;
        for (int line = labelFirst; line <= lines.alongLast; ++line) {
            const int along = m_sheet.along + 1 + line - dataFirst;
            for (int k = 0; k < texts.size(); ++k)
                m_sheet.sheet->write(rowOf(along, k + 1), colOf(along, k + 1), texts.at(k), format);
        }
    }

    // Where each cross line of the sheet goes; with matched titles, new keys get new output lines and their titles.
    bool mapCrossLines(SheetDoc &source, const SheetLines &lines, const QList<Xlsx::CellRange> &merged, bool first,
                       QMap<int, int> &map)
    {
        const int shift = m_sheet.shift;
        if (m_info.titleRows <= 0) {
            for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross)
                map.insert(cross, shift + cross - lines.crossFirst + 1);
            return true;
        }
        const int titleLast = lines.alongFirst + m_p - 1;
        const bool maxCross = m_vertical ? m_info.maxColWidth : m_info.maxRowHeight;
        TextsMet sheetKeys;
        for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross) {
            const QStringList texts = titleTexts(source, lines, cross);
            const QStringList key = numberedKey(texts, sheetKeys);
            const int known = int(m_sheet.titles.indexOf(key));
            if (known >= 0) {
                map.insert(cross, shift + known + 1);
                continue;
            }
            m_sheet.titles.append(key);
            const int outCross = shift + int(m_sheet.titles.size());
            map.insert(cross, outCross);
            for (int along = lines.alongFirst; along <= titleLast; ++along) {
                const int outAlong = along - lines.alongFirst + 1;
                if (!m_sheet.sheet->write(rowOf(outAlong, outCross), colOf(outAlong, outCross), texts.at(outAlong - 1),
                                          source.getCellFormat(rowOf(along, cross), colOf(along, cross))))
                    return writeFailed(rowOf(outAlong, outCross), colOf(outAlong, outCross));
                const double size = sourceAlongSize(source, along);
                if (size > outputAlongSize(outAlong))
                    setAlongSize(outAlong, size);
            }
            if (!first) {
                // A title merged within this one line comes along with it.
                for (const Xlsx::CellRange &range : merged) {
                    const int crossFrom = m_vertical ? range.firstColumn() : range.firstRow();
                    const int crossTo = m_vertical ? range.lastColumn() : range.lastRow();
                    const int alongFrom = m_vertical ? range.firstRow() : range.firstColumn();
                    const int alongTo = m_vertical ? range.lastRow() : range.lastColumn();
                    if (crossFrom == cross && crossTo == cross && alongFrom >= lines.alongFirst && alongTo <= titleLast)
                        m_sheet.sheet->mergeCells(area(alongFrom - lines.alongFirst + 1, outCross,
                                                       alongTo - lines.alongFirst + 1, outCross));
                }
            }
            if (!maxCross)
                setCrossSize(outCross, sourceCrossSize(source, cross));
        }
        if (first) {
            // The first sheet's title area keeps its merges.
            for (const Xlsx::CellRange &range : merged) {
                const int crossFrom = m_vertical ? range.firstColumn() : range.firstRow();
                const int crossTo = m_vertical ? range.lastColumn() : range.lastRow();
                const int alongFrom = m_vertical ? range.firstRow() : range.firstColumn();
                const int alongTo = m_vertical ? range.lastRow() : range.lastColumn();
                if (alongFrom >= lines.alongFirst && alongTo <= titleLast && crossFrom >= lines.crossFirst
                    && crossTo <= lines.crossLast)
                    m_sheet.sheet->mergeCells(area(alongFrom - lines.alongFirst + 1,
                                                   shift + crossFrom - lines.crossFirst + 1,
                                                   alongTo - lines.alongFirst + 1,
                                                   shift + crossTo - lines.crossFirst + 1));
            }
        }
        return true;
    }

    bool writeFailed(int row, int col)
    {
        emit m_worker->workerOnError(QStringLiteral("写入单元格失败：第%1行第%2列").arg(row).arg(col));
        return false;
    }

    // The data lines, cross line by cross line, each cell with its value and format; the progress after each.
    bool copyData(SheetDoc &source, const SheetLines &lines, int dataFirst, const QMap<int, int> &map)
    {
        const int count = lines.crossCount();
        if (dataFirst > lines.alongLast) {
            addLinesDone(count);
            return true;
        }
        const Xlsx::CellRange range = area(dataFirst, lines.crossFirst, lines.alongLast, lines.crossLast);
        // Only the cells a workbook stores are visited: a sparse sheet costs what its cells cost.
        QVector<QVector<int>> alongByCross(count);
        if (source.m_fileType == SheetDoc::XlsxType) {
            if (const Xlsx::Worksheet *sheet = source.m_xlsx->currentWorksheet()) {
                for (const Xlsx::CellReference &ref : sheet->storedCells(range)) {
                    const int cross = m_vertical ? ref.column() : ref.row();
                    alongByCross[cross - lines.crossFirst].append(m_vertical ? ref.row() : ref.column());
                }
            }
        } else {
            const int lastAlong = qMin(lines.alongLast, m_vertical ? source.m_rows : source.m_cols);
            const int lastCross = qMin(lines.crossLast, m_vertical ? source.m_cols : source.m_rows);
            for (int cross = lines.crossFirst; cross <= lastCross; ++cross)
                for (int along = dataFirst; along <= lastAlong; ++along)
                    alongByCross[cross - lines.crossFirst].append(along);
        }
        for (int i = 0; i < count; ++i) {
            if (!m_worker->running)
                return true;
            const int cross = lines.crossFirst + i;
            const int outCross = map.value(cross);
            for (int along : qAsConst(alongByCross.at(i))) {
                const int outAlong = m_sheet.along + 1 + along - dataFirst;
                const int row = rowOf(along, cross);
                const int col = colOf(along, cross);
                if (!copyCell(source, row, col, m_sheet.sheet, rowOf(outAlong, outCross), colOf(outAlong, outCross)))
                    return writeFailed(rowOf(outAlong, outCross), colOf(outAlong, outCross));
            }
            addLinesDone(1);
        }
        return true;
    }

    // The pictures and notes of the sheet's taken range go where their cells landed, and its charts with the cells
    // they read; what cannot (shapes, charts reading cells not copied alike, what sits on a later sheet's matched
    // titles) is named in the log.
    void carryObjects(SheetDoc &source, const SheetInfo &info, const SheetLines &lines, int dataFirst, int before,
                      bool first, int knownCross, const QMap<int, int> &map)
    {
        const UnionSheetObjects::Objects objects = UnionSheetObjects::objectsOf(source);
        if (objects.isEmpty())
            return;
        const UnionSheetObjects::Place place =
            UnionSheetObjects::mergePlace(lines, dataFirst, before, first, knownCross, map, m_vertical);
        // A logo over the title lines comes along with them.
        const UnionSheetObjects::Place logo = first && dataFirst > lines.alongFirst
            ? UnionSheetObjects::titlePicturePlace(lines, dataFirst, map, m_vertical)
            : UnionSheetObjects::Place();
        for (const QString &kind : UnionSheetObjects::carry(objects, *m_sheet.sheet, place, logo))
            emit m_worker->workerWarning(UnionSheetObjects::skipWarning(source.m_filePath, info.name, kind));
    }

    // Along lines always take their source sizes; cross lines by the "greatest" option or the first-sheet rule.
    // A line hidden in a source stays hidden in the output.
    void copySizes(SheetDoc &source, const SheetLines &lines, int dataFirst, bool first, const QMap<int, int> &map)
    {
        for (int along = dataFirst; along <= lines.alongLast && m_worker->running; ++along) {
            const int outAlong = m_sheet.along + 1 + along - dataFirst;
            setAlongSize(outAlong, sourceAlongSize(source, along));
            if (m_vertical ? source.isRowHidden(along) : source.isColumnHidden(along))
                m_vertical ? m_sheet.sheet->setRowHidden(outAlong, true) : m_sheet.sheet->setColumnHidden(outAlong, true);
        }
        for (int cross = lines.crossFirst; cross <= lines.crossLast && m_worker->running; ++cross) {
            if (map.contains(cross) && (m_vertical ? source.isColumnHidden(cross) : source.isRowHidden(cross)))
                m_vertical ? m_sheet.sheet->setColumnHidden(map.value(cross), true)
                           : m_sheet.sheet->setRowHidden(map.value(cross), true);
        }
        const bool maxCross = m_vertical ? m_info.maxColWidth : m_info.maxRowHeight;
        if (maxCross) {
            for (int cross = lines.crossFirst; cross <= lines.crossLast && m_worker->running; ++cross) {
                const double size = sourceCrossSize(source, cross);
                const int outCross = map.value(cross);
                if (first || size > outputCrossSize(outCross))
                    setCrossSize(outCross, size);
            }
        } else if (m_info.titleRows <= 0) {
            // The first sheet sets its lines; a later, longer sheet sets only the lines beyond them.
            const int count = lines.crossCount();
            const int from = first ? lines.crossFirst : lines.crossLast - (count - m_sheet.sizeCount) + 1;
            if (first)
                m_sheet.sizeCount = count;
            for (int cross = lines.crossLast; cross >= from && cross >= lines.crossFirst; --cross)
                setCrossSize(map.value(cross), sourceCrossSize(source, cross));
        }
    }

    WorkerUnionSheetXlsx *m_worker;
    const QList<WorkBookInfo *> &m_books;
    const UnionInfo m_info;
    const int m_direction;
    const bool m_vertical;
    const int m_n;
    const int m_p;
    const int m_totalSheets;
    const qint64 m_totalLines;
    bool m_grouped = false;
    QString m_exportPath;
    QString m_groupName;
    QString m_outputPath;
    QStringList m_usedNames;
    std::unique_ptr<SheetDoc> m_output;
    std::unique_ptr<TaskOutputs> m_outputs;
    OutputSheet m_sheet;
    bool m_mergedAny = false;
};

} // namespace

void copyMergedRanges(const QList<Xlsx::CellRange> &merged, SheetDoc *source, SheetDoc *output, int direction,
                      int offset, const Xlsx::CellRange &range, const QMap<int, int> &indexMap)
{
    Xlsx::Worksheet *target = output && output->m_xlsx ? output->m_xlsx->currentWorksheet() : nullptr;
    if (!target || !source)
        return;
    QList<Xlsx::CellRange> ranges;
    QList<CellOrigin> origins;
    mapMergedRanges(merged, ranges, origins, direction, offset, range, indexMap);
    for (int i = 0; i < ranges.size(); ++i) {
        const Xlsx::CellRange &out = ranges.at(i);
        // An area overlapping one merged before (the title area) is left as it is.
        if (!target->mergeCells(out))
            continue;
        const CellOrigin origin = origins.at(i);
        if (origin.first > 0 && origin.second > 0)
            copyCell(*source, origin.first, origin.second, target, out.firstRow(), out.firstColumn());
    }
}

WorkerUnionSheetXlsx::WorkerUnionSheetXlsx(QObject *parent)
    : Worker(parent)
    , sourceColors(UnionSheetRules::sourceColors())
{
    sourceFormat.setBorderStyle(Xlsx::Format::BorderThin);
    sourceFormat.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    sourceFormat.setVerticalAlignment(Xlsx::Format::AlignVCenter);
    sourceFormat.setTextWrap(true);
}

void WorkerUnionSheetXlsx::runTask(const QList<QStringList> *groups, const QList<WorkBookInfo *> *workBookList,
                                   const QString &exportPath, UnionInfo unionInfo, int direction)
{
    const QList<WorkBookInfo *> none;
    UnionSheetTask task(this, workBookList ? *workBookList : none, unionInfo, direction);
    const bool done = groups ? task.runGroups(*groups, exportPath) : task.runAll(exportPath);
    if (!done)
        return;
    if (!running) {
        task.removeOutputs();
        return;
    }
    if (task.mergedNothing()) {
        finishNothingMerged(this);
        return;
    }
    finishTask(exportPath);
}

void WorkerUnionSheetXlsx::slotToUnionVertical_1(const QList<WorkBookInfo *> *workBookList, QString filePathExport,
                                                 UnionInfo unionInfo)
{
    runTask(nullptr, workBookList, filePathExport, unionInfo, Stacked);
}

void WorkerUnionSheetXlsx::slotToUnionVertical_2(QList<QStringList> fileListImport,
                                                 const QList<WorkBookInfo *> *workBookList, QString exportPath,
                                                 UnionInfo unionInfo)
{
    runTask(&fileListImport, workBookList, exportPath, unionInfo, Stacked);
}

void WorkerUnionSheetXlsx::slotToUnionHorizontal_1(const QList<WorkBookInfo *> *workBookList,
                                                   QString filePathExport, UnionInfo unionInfo)
{
    runTask(nullptr, workBookList, filePathExport, unionInfo, SideBySide);
}

void WorkerUnionSheetXlsx::slotToUnionHorizontal_2(QList<QStringList> fileListImport,
                                                   const QList<WorkBookInfo *> *workBookList, QString exportPath,
                                                   UnionInfo unionInfo)
{
    runTask(&fileListImport, workBookList, exportPath, unionInfo, SideBySide);
}
