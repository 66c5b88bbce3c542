#include "tools/merge/WorkerUnionSheetCom.h"
#include "Base/UnreadableFiles.h"

#include "Base/ExcelBaseSheet.h"
#include "tools/merge/UnionSheetObjects.h"
#include "tools/merge/UnionSheetRules.h"
#include "workers/ComFormulas.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <SheetDoc.h>
#include <xlsxdocument.h>
#include <xlsxformulatext.h>
#include <xlsxworksheet.h>

#include <memory>

using namespace UnionSheetRules;

namespace {

const QString MergedSheetName = QStringLiteral("合并工作表");
constexpr int CentreAlignment = -4108;
// Lines per block copy: rows when stacking, columns side by side.
constexpr int StackedChunk = 3000;
constexpr int SideBySideChunk = 300;

// One output sheet being filled: the along lines filled, the label shift, the title list and the number of cross
// lines whose sizes the first sheet set.
struct OutputSheet
{
    QAxObject *sheet = nullptr;
    int counter = 0;
    int shift = 0;
    int sizeCount = 0;
    UnionSheetRules::TitleKeys titles;
    bool started = false;
};

// One open source workbook.
struct SourceBook
{
    QAxObject *book = nullptr;
    QAxObject *sheets = nullptr;
    QString path;
    QString fileName;
    QString baseName;
    // The file's value areas: formatted blanks far past the data widen the suite's used range, not the merge.
    std::shared_ptr<FileValueAreas> values;
};

class UnionSheetComTask
{
public:
    UnionSheetComTask(WorkerUnionSheetCom *worker, const QList<WorkBookInfo *> &books, const UnionInfo &info,
                      int direction, bool grouped)
        : m_worker(worker)
        , m_books(books)
        , m_info(info)
        , m_direction(direction)
        , m_vertical(direction != SideBySide)
        , m_grouped(grouped)
        , m_n(qAbs(info.titleRows))
        , m_p(qMax(info.titleRows, 0))
        , m_totalSheets(countSheets(books))
        , m_totalLines(m_vertical ? countColumns(books) : countRows(books))
    {
        m_worker->progress = 0;
        m_worker->lastProgress = 0;
    }

    ~UnionSheetComTask() { release(); }

    // Lets go of the output objects; the suite closes what is still open when it quits.
    void release()
    {
        delete m_output;
        m_output = nullptr;
        m_outputSheets = nullptr;
        m_sheet.sheet = nullptr;
    }

    // All listed sheets into one sheet; false after a reported failure.
    bool runAll(const QString &exportPath)
    {
        if (!newOutput(exportPath, 1))
            return false;
        if (!nameSheet(1, MergedSheetName, exportPath))
            return false;
        for (const WorkBookInfo *book : m_books) {
            if (!m_worker->running)
                break;
            SourceBook source;
            if (!openSource(book->filePath, source))
                return false;
            emit m_worker->workerShowLog(QStringLiteral("打开：") + source.fileName);
            for (const SheetInfo &sheet : book->sheets) {
                if (!m_worker->running)
                    break;
                ++m_ordinal;
                emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(m_ordinal).arg(m_totalSheets));
                if (!mergeSheet(source, sheet, sheet.name, m_ordinal)) {
                    closeSource(source);
                    return false;
                }
            }
            closeSource(source);
            if (m_vertical)
                emit m_worker->workerShowLog(QStringLiteral("关闭：") + source.fileName + QLatin1Char('\n'));
        }
        return saveOutput(exportPath);
    }

    // One output sheet per group; false after a reported failure.
    bool runGroups(const QList<QStringList> &groups, const QString &exportPath)
    {
        m_outputs = std::make_unique<TaskOutputs>(exportPath, listedFilePaths(m_books));
        const bool oneBook = m_info.mergeMode != 3;
        if (oneBook) {
            if (!newOutput(exportPath, int(groups.size())))
                return false;
            // Placeholders first, so no group name meets a default name of another sheet.
            for (int i = 1; i <= sheetCountOf(); ++i) {
                if (QAxObject *sheet = m_outputSheets->querySubObject("Item(int)", i)) {
                    m_worker->setComProperty(sheet, "Name", QStringLiteral("~%1~").arg(i));
                    delete sheet;
                }
            }
        }
        QStringList usedNames;
        for (int g = 0; g < groups.size(); ++g) {
            if (!m_worker->running)
                break;
            const QStringList &group = groups.at(g);
            const QString name = group.value(0);
            emit m_worker->workerShowLog(QStringLiteral("分组：") + name);
            QString path = exportPath;
            if (!oneBook) {
                QString error;
                // A file of another owner there stays until the group's workbook is saved whole (saveAsXlsx).
                path = m_outputs->claim({}, name, QStringLiteral(".xlsx"), &error);
                if (path.isEmpty()) {
                    emit m_worker->workerOnError(error);
                    return false;
                }
                usedNames.clear();
                if (!newOutput(path, 1))
                    return false;
            }
            // A workbook refuses a second name equal but for case: the later group's sheet is numbered.
            // A group named after a csv file may hold what no sheet name can.
            if (!nameSheet(oneBook ? g + 1 : 1, uniqueName(validName(name, 2), usedNames), path))
                return false;
            m_sheet.counter = m_p;
            for (int i = 1; i < group.size(); ++i) {
                if (!m_worker->running)
                    break;
                ++m_ordinal;
                emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(m_ordinal).arg(m_totalSheets));
                bool found = false;
                const SheetInfo sheet = locateSheetInfo(m_books, group.at(i), name, &found);
                if (!found)
                    continue;
                SourceBook source;
                if (!openSource(group.at(i), source))
                    return false;
                const QString warned = m_vertical ? source.baseName : source.fileName;
                const bool merged = mergeSheet(source, sheet, warned, i);
                closeSource(source);
                if (!merged)
                    return false;
            }
            if (!oneBook && !saveOutput(path))
                return false;
        }
        if (oneBook) {
            if (QAxObject *first = m_outputSheets ? m_outputSheets->querySubObject("Item(int)", 1) : nullptr) {
                first->dynamicCall("Activate()");
                delete first;
            }
            return saveOutput(exportPath);
        }
        return true;
    }

    // No listed sheet was merged (every one was skipped): nothing was written.
    bool mergedNothing() const { return !m_mergedAny; }

    // After a cancel: every file the task wrote.
    void removeOutputs()
    {
        if (m_outputs)
            m_outputs->removeCreated();
        for (const QString &path : qAsConst(m_saved))
            QFile::remove(path);
    }

private:
    // A cell or block of a sheet by along and cross lines.
    Xlsx::CellRange area(int alongFrom, int crossFrom, int alongTo, int crossTo) const
    {
        return m_vertical ? Xlsx::CellRange(alongFrom, crossFrom, alongTo, crossTo)
                          : Xlsx::CellRange(crossFrom, alongFrom, crossTo, alongTo);
    }
    QAxObject *range(QAxObject *sheet, const Xlsx::CellRange &block)
    {
        return sheet->querySubObject("Range(const QString &)", block.toString(false, false));
    }

    double rowHeight(QAxObject *sheet, int row) { return m_worker->getRowHeight(sheet, row); }
    double columnWidth(QAxObject *sheet, int col) { return m_worker->getColumnWidth(sheet, col); }
    // Sizes of along lines (heights when stacking, widths side by side) and of cross lines.
    double alongSize(QAxObject *sheet, int line) { return m_vertical ? rowHeight(sheet, line) : columnWidth(sheet, line); }
    double crossSize(QAxObject *sheet, int line) { return m_vertical ? columnWidth(sheet, line) : rowHeight(sheet, line); }
    void setAlongSize(int line, double size)
    {
        m_vertical ? m_worker->setRowHeight(m_sheet.sheet, line, size)
                   : m_worker->setColumnWidth(m_sheet.sheet, line, size);
    }
    void setCrossSize(int line, double size)
    {
        m_vertical ? m_worker->setColumnWidth(m_sheet.sheet, line, size)
                   : m_worker->setRowHeight(m_sheet.sheet, line, size);
    }
    void raiseAlongSize(QAxObject *source, int sourceLine, int line)
    {
        const double size = alongSize(source, sourceLine);
        if (alongSize(m_sheet.sheet, line) < size)
            setAlongSize(line, size);
    }
    void raiseCrossSize(QAxObject *source, int sourceLine, int line)
    {
        const double size = crossSize(source, sourceLine);
        if (crossSize(m_sheet.sheet, line) < size)
            setCrossSize(line, size);
    }

    void addLinesDone(int lines)
    {
        m_worker->progress += lines;
        reportLineProgress(m_worker, m_totalLines);
    }

    // A new workbook of `sheetCount` sheets.
    bool newOutput(const QString &path, int sheetCount)
    {
        m_outputPath = path;
        m_outputMerged = false;
        delete m_output;
        m_output = m_worker->workBooks ? m_worker->workBooks->querySubObject("Add") : nullptr;
        m_outputSheets = nullptr;
        if (!m_output) {
            emit m_worker->workerOnError(QStringLiteral("新建工作簿失败：\n") + path);
            return false;
        }
        m_outputSheets = m_output->querySubObject("Sheets");
        if (!m_outputSheets) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表集合失败：\n") + path);
            return false;
        }
        for (int count = sheetCountOf(); count < sheetCount; ++count) {
            m_outputSheets->dynamicCall("Add");
            if (sheetCountOf() <= count) // the suite refused
                break;
        }
        for (int count = sheetCountOf(); count > sheetCount; --count) {
            QAxObject *extra = m_outputSheets->querySubObject("Item(int)", sheetCount + 1);
            if (extra)
                extra->dynamicCall("Delete()");
            delete extra;
            if (sheetCountOf() >= count)
                break;
        }
        return true;
    }

    int sheetCountOf() const { return m_outputSheets->property("Count").toInt(); }

    // Makes output sheet `index` the one filled, named `name`; a fresh output sheet state.
    bool nameSheet(int index, const QString &name, const QString &path)
    {
        delete m_sheet.sheet;
        m_sheet = OutputSheet();
        m_sheet.counter = m_p;
        m_sheet.sheet = m_outputSheets->querySubObject("Item(int)", index);
        if (!m_sheet.sheet) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n") + path);
            return false;
        }
        const auto currentName = [this] {
            return (WorkerCom::isWps ? m_sheet.sheet->dynamicCall("Name") : m_sheet.sheet->property("Name")).toString();
        };
        // A name the suite refuses leaves the sheet as it was: the task does not go on under a wrong name.
        if (currentName() != name && (!m_worker->setComProperty(m_sheet.sheet, "Name", name) || currentName() != name)) {
            emit m_worker->workerOnError(QStringLiteral("重命名工作表失败：\n") + path);
            return false;
        }
        return true;
    }

    bool openSource(const QString &path, SourceBook &source)
    {
        const QFileInfo info(path);
        source.path = path;
        source.fileName = info.fileName();
        source.baseName = info.completeBaseName();
        source.values = std::make_shared<FileValueAreas>(path);
        source.book = m_worker->workBooks->querySubObject("Open(Variant, Variant)", QDir::toNativeSeparators(path), 0);
        if (!source.book) {
            emit m_worker->workerOnError(QStringLiteral("打开工作簿失败：\n") + source.fileName + UnreadableFiles::reasonNote(path));
            return false;
        }
        source.sheets = source.book->querySubObject("Sheets");
        if (!source.sheets) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表集合失败：\n") + source.fileName);
            closeSource(source);
            return false;
        }
        return true;
    }

    void closeSource(SourceBook &source)
    {
        if (source.book) {
            source.book->dynamicCall("Close(Variant)", 0);
            delete source.book;
        }
        source.book = nullptr;
        source.sheets = nullptr;
        source.values.reset();
    }

    // Saves the output and closes it, unless the task was cancelled (a cancelled task saves nothing). A workbook
    // into which no sheet was merged is closed unsaved; an old file of its name stays.
    bool saveOutput(const QString &path)
    {
        if (!m_worker->running)
            return true;
        if (!m_outputMerged) {
            if (m_output)
                m_output->dynamicCall("Close(Variant)", 0);
            release();
            return true;
        }
        // An old file of the output's name stays in place until the merged workbook is written whole.
        if (!m_worker->saveAsXlsx(m_output, path))
            return false;
        m_output->dynamicCall("Close(Variant)", 0);
        delete m_output;
        m_output = nullptr;
        m_outputSheets = nullptr;
        m_sheet.sheet = nullptr;
        emit m_worker->workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        if (m_outputs)
            m_outputs->recordCreated(path);
        else
            m_saved.append(path);
        return true;
    }

    // Merges one listed sheet into the current output sheet; false after a reported failure.
    bool mergeSheet(SourceBook &sourceBook, const SheetInfo &info, const QString &warnedName, int number)
    {
        QAxObject *source = WorkerCom::listedSheet(sourceBook.sheets, info.name, info.index);
        if (!source) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n") + sourceBook.fileName);
            return false;
        }
        m_sourceFile = sourceBook.fileName;
        m_sourceSheet = info.name;
        const bool merged = mergeOpenSheet(source, sourceBook, info, warnedName, number);
        delete source;
        return merged;
    }

    bool mergeOpenSheet(QAxObject *source, const SourceBook &book, const SheetInfo &info, const QString &warnedName,
                        int number)
    {
        // The taken range: a listed range reaching the listed end takes what the sheet uses now.
        int usedRows = 0, usedCols = 0;
        m_worker->getUsedRange(source, usedRows, usedCols, false);
        boundToValues(book.values.get(), info.index, usedRows, usedCols);
        SheetInfo taken = info;
        taken.lastRow = info.lastRow == info.rowCount ? usedRows : qMin(info.lastRow, usedRows);
        taken.lastCol = info.lastCol == info.colCount ? usedCols : qMin(info.lastCol, usedCols);
        SheetLines lines = sheetLines(taken, m_direction);
        const bool first = !m_sheet.started;
        if (m_info.titleRows < 0 && !first)
            lines.alongFirst += m_n;
        const QString warning = skipWarning(m_direction, warnedName, lines, first ? m_n : m_p);
        if (!warning.isEmpty() || lines.crossCount() < 1) {
            if (!warning.isEmpty())
                emit m_worker->workerWarning(warning);
            m_worker->progress += qMax(lines.crossCount(), 0);
            return true;
        }
        const int dataFirst = lines.alongFirst + m_p;
        const int before = m_sheet.counter;
        if (!fitsOutput(source, book, info, lines, dataFirst, first))
            return false;

        writeLabels(book, info, lines, first, number);
        const int knownCross = m_sheet.shift + int(m_sheet.titles.size());
        QMap<int, int> map;
        bool reordered = false;
        if (!mapCrossLines(source, lines, first, map, reordered))
            return false;
        copyCrossSizes(source, lines, first, map);
        if (!copyData(source, lines, dataFirst, map, reordered))
            return false;
        if (m_worker->running) {
            const UnionSheetObjects::Place place =
                UnionSheetObjects::mergePlace(lines, dataFirst, before, first, knownCross, map, m_vertical);
            // A logo over the title lines comes along with them.
            UnionSheetObjects::Place logo = first && dataFirst > lines.alongFirst
                ? UnionSheetObjects::titlePicturePlace(lines, dataFirst, map, m_vertical)
                : UnionSheetObjects::Place();
            if (logo && !copyLogos(source, place, logo))
                logo = UnionSheetObjects::Place();
            warnNotCarried(book, info, place, logo);
        }
        for (int along = dataFirst; along <= lines.alongLast && m_worker->running; ++along)
            setAlongSize(before + 1 + along - dataFirst, alongSize(source, along));
        if (m_info.keepMerged && m_worker->running)
            copyMergedAreas(source, lines, dataFirst, before, map);
        m_sheet.counter += lines.alongLast - dataFirst + 1;
        m_sheet.started = true;
        m_outputMerged = true;
        m_mergedAny = true;
        return true;
    }

    // The lines the sheet would fill are checked against the output's last row and column before any is written.
    bool fitsOutput(QAxObject *source, const SourceBook &book, const SheetInfo &info, const SheetLines &lines,
                    int dataFirst, bool first)
    {
        const int shift = first && m_info.addSource ? (m_grouped ? 1 : 2) : m_sheet.shift;
        qint64 crossEnd = shift + lines.crossCount();
        if (m_info.titleRows > 0 && !first) {
            int added = 0;
            for (const QStringList &key : titleKeys(source, lines))
                added += m_sheet.titles.indexOf(key) < 0 ? 1 : 0;
            crossEnd = shift + m_sheet.titles.size() + added;
        }
        const qint64 alongEnd = qMax<qint64>(m_sheet.counter + lines.alongLast - dataFirst + 1, m_n);
        const QString refusal = limitRefusal(m_outputPath, m_direction, book.fileName, info.name, alongEnd, crossEnd);
        if (refusal.isEmpty())
            return true;
        emit m_worker->workerOnError(refusal);
        return false;
    }

    // The office's copies take the pictures and notes over the copied cells along, and a chart once all its cells
    // are copied alike; what they cannot (shapes, a chart reading a later sheet's matched titles, what sits on them)
    // is named in the log, as the file's own objects tell.
    // `logo` places the pictures beside the copied cells that came along by copyLogos.
    void warnNotCarried(const SourceBook &book, const SheetInfo &info, const UnionSheetObjects::Place &place,
                        const UnionSheetObjects::Place &logo)
    {
        SheetDoc file(book.path, nullptr, Worker::csvCode, Worker::csvSplit);
        if (file.m_fileType == SheetDoc::CsvType || !file.openSheet(info.index))
            return;
        Xlsx::Document scratch;
        scratch.addSheet(QStringLiteral("merged"));
        if (!scratch.currentWorksheet())
            return;
        for (const QString &kind : UnionSheetObjects::carry(UnionSheetObjects::objectsOf(file), *scratch.currentWorksheet(),
                                                            place, logo))
            emit m_worker->workerWarning(UnionSheetObjects::skipWarning(book.path, info.name, kind));
    }

    // The pictures of the source sheet that the copy of its cells left behind and `logo` places (a logo above or
    // beside the title lines) are copied and pasted where it puts them. False when one could not be.
    bool copyLogos(QAxObject *source, const UnionSheetObjects::Place &place, const UnionSheetObjects::Place &logo)
    {
        constexpr int Picture = 13;
        std::unique_ptr<QAxObject> shapes(source->querySubObject("Shapes"));
        const int count = shapes ? shapes->property("Count").toInt() : 0;
        bool all = true;
        for (int i = 1; i <= count && m_worker->running; ++i) {
            std::unique_ptr<QAxObject> shape(shapes->querySubObject("Item(int)", i));
            if (!shape || shape->property("Type").toInt() != Picture)
                continue;
            std::unique_ptr<QAxObject> corner(shape->querySubObject("TopLeftCell"));
            if (!corner) {
                all = false;
                continue;
            }
            const int row = corner->property("Row").toInt(), column = corner->property("Column").toInt();
            Xlsx::CellReference at;
            if (place(row, column, at) || !logo(row, column, at))
                continue;
            std::unique_ptr<QAxObject> destination(range(m_sheet.sheet, Xlsx::CellRange(at.row(), at.column(), at.row(),
                                                                                         at.column())));
            all = destination && shape->dynamicCall("Copy()").isValid()
                && m_sheet.sheet->dynamicCall("Paste(QVariant)", destination->asVariant()).toBool() && all;
        }
        return all;
    }

    // The label lines: headers on the first sheet (with titles), then the names beside the sheet's data lines.
    void writeLabels(const SourceBook &book, const SheetInfo &info, const SheetLines &lines, bool first, int number)
    {
        if (!m_info.addSource)
            return;
        const QStringList headers = m_grouped ? QStringList{QStringLiteral("原文件名")}
                                              : QStringList{QStringLiteral("原文件名"), QStringLiteral("原工作表")};
        if (first) {
            m_sheet.shift = int(headers.size());
            for (int k = 0; k < headers.size() && m_info.titleRows != 0; ++k) {
                if (QAxObject *cell = range(m_sheet.sheet, area(1, k + 1, 1, k + 1))) {
                    m_worker->setValue(cell, headers.at(k));
                    m_worker->setComProperty(cell, "HorizontalAlignment", CentreAlignment);
                    delete cell;
                }
                if (m_n != 1) {
                    if (QAxObject *header = range(m_sheet.sheet, area(1, k + 1, m_n, k + 1))) {
                        m_worker->setComProperty(header, "MergeCells", true);
                        delete header;
                    }
                }
            }
            if (m_vertical) {
                m_worker->setColumnWidth(m_sheet.sheet, 1, m_grouped ? 10.0 : 16.0);
                if (!m_grouped)
                    m_worker->setColumnWidth(m_sheet.sheet, 2, 10.0);
            }
        }
        const int start = m_sheet.counter + 1 + (first && m_info.titleRows < 0 ? m_n : 0);
        const int end = m_sheet.counter + (lines.alongLast - lines.alongFirst + 1) - m_p;
        if (end < start)
            return;
        const QStringList texts = m_grouped ? QStringList{book.baseName} : QStringList{book.baseName, info.name};
        for (int k = 0; k < texts.size(); ++k) {
            QAxObject *labels = range(m_sheet.sheet, area(start, k + 1, end, k + 1));
            if (!labels)
                continue;
            m_worker->setValue(labels, texts.at(k));
            m_worker->setComProperty(labels, "HorizontalAlignment", CentreAlignment);
            m_worker->setComProperty(labels, "WrapText", true);
            m_worker->setFontColor(labels, m_worker->sourceColors.value(number % 2));
            delete labels;
        }
    }

    // The title keys of the sheet's cross lines, read through merged cells; repeated keys numbered.
    QList<QStringList> titleKeys(QAxObject *source, const SheetLines &lines)
    {
        QList<QStringList> keys;
        for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross) {
            QStringList texts;
            for (int along = lines.alongFirst; along < lines.alongFirst + m_p; ++along) {
                QAxObject *cell = m_vertical ? source->querySubObject("Cells(int, int)", along, cross)
                                             : source->querySubObject("Cells(int, int)", cross, along);
                texts.append(cell ? variantToText(m_worker->readBeforeSpan(cell)) : QString());
                delete cell;
            }
            keys.append(texts);
        }
        numberRepeatedKeys(keys);
        return keys;
    }

    bool copyBlock(QAxObject *source, const Xlsx::CellRange &from, int toRow, int toCol, bool formulas, bool widths,
                   bool heights)
    {
        // A formula the office cannot compute is pasted as nothing by a copy of values: the log names it.
        const QList<ComFormulas::Uncomputed> uncomputed =
            formulas ? QList<ComFormulas::Uncomputed>() : ComFormulas::uncomputed(m_worker, source, from);
        QAxObject *input = range(source, from);
        const Xlsx::CellRange target(toRow, toCol, toRow + from.rowCount() - 1, toCol + from.columnCount() - 1);
        QAxObject *output = range(m_sheet.sheet, target);
        if (input && output && m_worker->copyRangeWithSize(input, output, formulas, widths, heights)) {
            for (const ComFormulas::Uncomputed &cell : uncomputed)
                emit m_worker->workerWarning(ComFormulas::warning(m_sourceFile, m_sourceSheet, cell, false));
            return true;
        }
        delete input;
        delete output;
        return false;
    }

    // Where each cross line goes; with matched titles, the title block of the first sheet and the titles of new
    // keys are copied. `reordered` tells whether the sheet's lines leave their order.
    bool mapCrossLines(QAxObject *source, const SheetLines &lines, bool first, QMap<int, int> &map, bool &reordered)
    {
        const int shift = m_sheet.shift;
        if (m_info.titleRows <= 0 || first) {
            for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross)
                map.insert(cross, shift + cross - lines.crossFirst + 1);
        }
        if (m_info.titleRows <= 0)
            return true;
        const QList<QStringList> keys = titleKeys(source, lines);
        const int titleLast = lines.alongFirst + m_p - 1;
        if (first) {
            m_sheet.titles = keys;
            const Xlsx::CellRange block = area(lines.alongFirst, lines.crossFirst, titleLast, lines.crossLast);
            const int toRow = m_vertical ? 1 : shift + 1;
            const int toCol = m_vertical ? shift + 1 : 1;
            if (!copyBlock(source, block, toRow, toCol, m_info.copyFormula, true, true)) {
                emit m_worker->workerOnError(QStringLiteral("复制首个表头失败"));
                return false;
            }
        } else {
            const bool maxCross = m_vertical ? m_info.maxColWidth : m_info.maxRowHeight;
            for (int i = 0; i < keys.size(); ++i) {
                const int cross = lines.crossFirst + i;
                const QStringList &key = keys.at(i);
                const int known = int(m_sheet.titles.indexOf(key));
                if (known >= 0) {
                    map.insert(cross, shift + known + 1);
                    reordered = reordered || known != i;
                    if (maxCross)
                        raiseCrossSize(source, cross, shift + known + 1);
                    continue;
                }
                m_sheet.titles.append(key);
                const int outCross = shift + int(m_sheet.titles.size());
                map.insert(cross, outCross);
                reordered = true;
                const Xlsx::CellRange titles = area(lines.alongFirst, cross, titleLast, cross);
                const int toRow = m_vertical ? 1 : outCross;
                const int toCol = m_vertical ? outCross : 1;
                if (!copyBlock(source, titles, toRow, toCol, false, m_vertical, !m_vertical)) {
                    emit m_worker->workerOnError(QStringLiteral("复制新增标题失败"));
                    return false;
                }
                if (m_n != 1)
                    fillEmptyTitles(key, outCross);
            }
            if (m_vertical) {
                for (int along = lines.alongFirst; along <= titleLast; ++along)
                    raiseAlongSize(source, along, along - lines.alongFirst + 1);
            }
        }
        if (!m_vertical) {
            for (int along = lines.alongFirst; along <= titleLast; ++along)
                raiseAlongSize(source, along, along - lines.alongFirst + 1);
        }
        return true;
    }

    // The title cells of a new output line left empty (a merged title) get the key's texts.
    void fillEmptyTitles(const QStringList &key, int outCross)
    {
        QAxObject *titles = range(m_sheet.sheet, area(1, outCross, m_n, outCross));
        if (!titles)
            return;
        const int count = titles->property("Count").toInt();
        for (int k = 1; k <= qMin(count, int(key.size())); ++k) {
            QAxObject *cell = m_vertical ? titles->querySubObject("Cells(int, int)", k, 1)
                                         : titles->querySubObject("Cells(int, int)", 1, k);
            if (cell && m_worker->getText(cell).isEmpty())
                m_worker->setValue(cell, key.at(k - 1));
            delete cell;
        }
        delete titles;
    }

    // Cross line sizes in modes 0 and -N: the first sheet sets them, a later one only beyond the first sheet's
    // count, or every sheet raises them with the "greatest" option.
    void copyCrossSizes(QAxObject *source, const SheetLines &lines, bool first, const QMap<int, int> &map)
    {
        if (m_info.titleRows > 0)
            return;
        const bool maxCross = m_vertical ? m_info.maxColWidth : m_info.maxRowHeight;
        const int count = lines.crossCount();
        if (maxCross || first) {
            for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross) {
                if (first)
                    setCrossSize(map.value(cross), crossSize(source, cross));
                else
                    raiseCrossSize(source, cross, map.value(cross));
            }
            if (first)
                m_sheet.sizeCount = count;
            return;
        }
        for (int cross = lines.crossLast; cross > lines.crossLast - (count - m_sheet.sizeCount); --cross)
            setCrossSize(map.value(cross), crossSize(source, cross));
    }

    // The data lines: blocks of lines in order, or line by line through the map.
    bool copyData(QAxObject *source, const SheetLines &lines, int dataFirst, const QMap<int, int> &map,
                  bool reordered)
    {
        const int counted = lines.crossCount();
        const qint64 before = m_worker->progress;
        if (dataFirst > lines.alongLast) {
            addLinesDone(counted);
            return true;
        }
        if (!reordered) {
            const int chunk = m_vertical ? StackedChunk : SideBySideChunk;
            for (int start = dataFirst; start <= lines.alongLast; start += chunk) {
                if (!m_worker->running)
                    return true;
                const int end = qMin(lines.alongLast, start + chunk - 1);
                const int along = m_sheet.counter + 1 + start - dataFirst;
                const Xlsx::CellRange block = area(start, lines.crossFirst, end, lines.crossLast);
                const int toRow = m_vertical ? along : m_sheet.shift + 1;
                const int toCol = m_vertical ? m_sheet.shift + 1 : along;
                if (!copyBlock(source, block, toRow, toCol, m_info.copyFormula, !m_vertical, false))
                    return copyFailed();
            }
            addLinesDone(counted);
            return true;
        }
        for (int cross = lines.crossFirst; cross <= lines.crossLast; ++cross) {
            if (!m_worker->running)
                return true;
            const Xlsx::CellRange line = area(dataFirst, cross, lines.alongLast, cross);
            const int toRow = m_vertical ? m_sheet.counter + 1 : map.value(cross);
            const int toCol = m_vertical ? map.value(cross) : m_sheet.counter + 1;
            if (!copyBlock(source, line, toRow, toCol, m_info.copyFormula, !m_vertical && cross == lines.crossFirst,
                           false))
                return copyFailed();
            if (m_info.copyFormula)
                moveLineFormulas(source, lines, dataFirst, cross, map);
            m_worker->progress = int(before) + (cross - lines.crossFirst + 1);
            reportLineProgress(m_worker, m_totalLines);
        }
        return true;
    }

    // The formulas of one data line copied to its matched place read the cells they read in their own sheet, where
    // those landed: a reference's cross line goes through the map and its along line by the sheet's offset (a title
    // line to the title block), "$" or not, as the same merge without formulas takes their values. Lines the merge
    // did not take move with the line when relative and stay when fixed. A block whose lines landed apart is
    // written over their span, and the log names the cell.
    void moveLineFormulas(QAxObject *source, const SheetLines &lines, int dataFirst, int cross,
                          const QMap<int, int> &map)
    {
        const int crossMove = map.value(cross) - cross;
        const int alongMove = m_sheet.counter + 1 - dataFirst;
        const int titleLast = dataFirst - 1;
        const Xlsx::LineMove crossLine = [&](int line, bool fixed) {
            return map.contains(line) ? map.value(line) : fixed ? line : line + crossMove;
        };
        const Xlsx::LineMove alongLine = [&](int line, bool fixed) {
            if (line >= lines.alongFirst && line <= titleLast)
                return line - lines.alongFirst + 1;
            if (line >= dataFirst && line <= lines.alongLast)
                return line + alongMove;
            return fixed ? line : line + alongMove;
        };
        for (int along = dataFirst; along <= lines.alongLast && m_worker->running; ++along) {
            const Xlsx::CellRange from = area(along, cross, along, cross);
            QAxObject *cell = range(source, from);
            const QString formula = cell ? cell->dynamicCall("Formula").toString() : QString();
            delete cell;
            if (!formula.startsWith(QLatin1Char('=')))
                continue;
            bool apart = false;
            const QString moved = QLatin1Char('=')
                + (m_vertical ? Xlsx::formulaWithLinesMoved(formula.mid(1), alongLine, crossLine, &apart)
                              : Xlsx::formulaWithLinesMoved(formula.mid(1), crossLine, alongLine, &apart));
            const int outAlong = along + alongMove;
            const int outCross = map.value(cross);
            if (QAxObject *target = range(m_sheet.sheet, area(outAlong, outCross, outAlong, outCross))) {
                m_worker->setComProperty(target, "Formula", moved);
                delete target;
            }
            if (apart)
                emit m_worker->workerWarning(
                    QStringLiteral("文件【%1】工作表【%2】单元格%3的公式“%4”引用的区域合并后不再相连，已写为“%5”")
                        .arg(m_sourceFile, m_sourceSheet, from.toString(false, false), formula, moved));
        }
    }

    bool copyFailed()
    {
        emit m_worker->workerOnError(QStringLiteral("复制数据失败"));
        return false;
    }

    void copyMergedAreas(QAxObject *source, const SheetLines &lines, int dataFirst, int before,
                         const QMap<int, int> &map)
    {
        const QList<Xlsx::CellRange> merged = m_worker->getMergedRanges(
            source, area(lines.alongFirst, lines.crossFirst, lines.alongLast, lines.crossLast));
        QList<Xlsx::CellRange> ranges;
        QList<CellOrigin> origins;
        mapMergedRanges(merged, ranges, origins, m_direction, before,
                        area(dataFirst, lines.crossFirst, lines.alongLast, lines.crossLast), map);
        for (int i = 0; i < ranges.size() && m_worker->running; ++i) {
            const Xlsx::CellRange &out = ranges.at(i);
            m_worker->mergeCells(m_sheet.sheet, out);
            const CellOrigin origin = origins.at(i);
            if (origin.first < 1 || origin.second < 1)
                continue;
            QAxObject *from = source->querySubObject("Cells(int, int)", origin.first, origin.second);
            QAxObject *to = m_sheet.sheet->querySubObject("Cells(int, int)", out.firstRow(), out.firstColumn());
            if (from && to)
                m_worker->setValue(to, m_worker->getValue(from));
            delete from;
            delete to;
        }
    }

    WorkerUnionSheetCom *m_worker;
    const QList<WorkBookInfo *> &m_books;
    const UnionInfo m_info;
    const int m_direction;
    const bool m_vertical;
    const bool m_grouped;
    const int m_n;
    const int m_p;
    const int m_totalSheets;
    const qint64 m_totalLines;
    int m_ordinal = 0;
    QAxObject *m_output = nullptr;
    QString m_outputPath;
    QAxObject *m_outputSheets = nullptr;
    OutputSheet m_sheet;
    std::unique_ptr<TaskOutputs> m_outputs;
    QStringList m_saved;
    bool m_outputMerged = false;
    QString m_sourceFile;  // the workbook and sheet being merged
    QString m_sourceSheet;
    bool m_mergedAny = false;
};

} // namespace

WorkerUnionSheetCom::WorkerUnionSheetCom(QObject *parent)
    : WorkerCom(parent)
    , sourceColors(UnionSheetRules::sourceColors())
{
}

void WorkerUnionSheetCom::runTask(const QList<QStringList> *groups, const QList<WorkBookInfo *> *workBookList,
                                  const QString &exportPath, UnionInfo unionInfo, int direction)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    const QList<WorkBookInfo *> none;
    bool done = false;
    bool nothingMerged = false;
    {
        UnionSheetComTask task(this, workBookList ? *workBookList : none, unionInfo, direction, groups != nullptr);
        if (startExcel()) {
            emit workerMessage(QStringLiteral("批量作业"));
            done = groups ? task.runGroups(*groups, exportPath) : task.runAll(exportPath);
            nothingMerged = task.mergedNothing();
        }
        task.release();
        emit workerClearClipboard();
        quitExcel();
        if (!running)
            task.removeOutputs();
    }
    if (done && running && nothingMerged)
        finishNothingMerged(this);
    else if (done && running)
        finishTask(exportPath);
}

void WorkerUnionSheetCom::slotToUnionVertical_1(const QList<WorkBookInfo *> *workBookList, QString filePathExport,
                                                UnionInfo unionInfo)
{
    runTask(nullptr, workBookList, filePathExport, unionInfo, Stacked);
}

void WorkerUnionSheetCom::slotToUnionVertical_2(QList<QStringList> fileListImport,
                                                const QList<WorkBookInfo *> *workBookList, QString exportPath,
                                                UnionInfo unionInfo)
{
    runTask(&fileListImport, workBookList, exportPath, unionInfo, Stacked);
}

void WorkerUnionSheetCom::slotToUnionHorizontal_1(const QList<WorkBookInfo *> *workBookList, QString filePathExport,
                                                  UnionInfo unionInfo)
{
    runTask(nullptr, workBookList, filePathExport, unionInfo, SideBySide);
}

void WorkerUnionSheetCom::slotToUnionHorizontal_2(QList<QStringList> fileListImport,
                                                  const QList<WorkBookInfo *> *workBookList, QString exportPath,
                                                  UnionInfo unionInfo)
{
    runTask(&fileListImport, workBookList, exportPath, unionInfo, SideBySide);
}
