#include "tools/files/WorkerCreateExcelXlsx.h"

#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <SheetDoc.h>
#include <sheetdoc_results.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using CreateExcelFill::KeyMap;

namespace {

// A document whose every failure ends the task with the document's own text; `failed` tells that one was reported.
// An output starts as a copy of the template loaded once per task (the output is a copy of its bytes); a template
// that does not load that way (an xls workbook under an xlsx name) is opened from the copy's file.
class OutputDoc
{
public:
    OutputDoc(Worker *worker, const QString &path, CreateExcelFill::TemplateCopies &copies)
        : holder(open(path, copies)), doc(*holder)
    {
        QObject::connect(&doc, &SheetDoc::signExcelError, worker, [this, worker](const QString &text) {
            if (!failed)
                emit worker->workerOnError(text);
            failed = true;
        });
    }
    std::unique_ptr<SheetDoc> holder;
    SheetDoc &doc;
    bool failed = false;

private:
    static std::unique_ptr<SheetDoc> open(const QString &path, CreateExcelFill::TemplateCopies &copies)
    {
        if (const Xlsx::Document *parsed = copies.templateDocument()) {
            auto copy = std::make_unique<SheetDoc>(path, *parsed);
            if (copy->m_fileType == SheetDoc::XlsxType)
                return copy;
        }
        return std::make_unique<SheetDoc>(path, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
    }
};

} // namespace

WorkerCreateExcelXlsx::WorkerCreateExcelXlsx(QObject *parent)
    : Worker(parent)
{
}

bool WorkerCreateExcelXlsx::finishAndSave(SheetDoc &document, bool &failed, const QString &name,
                                          const QString &shownName)
{
    Xlsx::Document *xlsx = document.m_xlsx;
    if (failed || !xlsx)
        return false;
    // The first sheet the user can see: an active hidden sheet would leave the workbook showing nothing.
    const int count = document.sheetCount();
    int active = 0;
    while (active < count - 1 && !document.sheetVisible(active))
        ++active;
    xlsx->workbook()->setActiveSheet(active);
    if (!name.isEmpty()) {
        const QString wanted = validName(name, 2);
        const QString first = document.sheetName(0);
        if (first.compare(wanted, Qt::CaseInsensitive) != 0)
            xlsx->renameSheet(first, wanted);
    }
    // Formulas reading the filled cells store what they give now: a reader that does not calculate shows the
    // stored results.
    if (document.m_fileType == SheetDoc::XlsxType)
        refreshFormulaResults(*xlsx->workbook());
    // An xlsx output is written over the copy it was opened from.
    QByteArray package;
    const bool saved = document.m_fileType == SheetDoc::XlsxType
        ? xlsx->saveToData(&package) && CreateExcelFill::writeOverCopy(package, document.m_filePath)
        : document.save();
    if (saved)
        return true;
    if (!failed)
        emit workerOnError(QStringLiteral("保存失败：\n%1").arg(shownName));
    failed = true;
    return false;
}

void WorkerCreateExcelXlsx::slotToCreateExcel(QString filePathTmpl, QStringList filePathListExport, QString directory,
                                              QList<TaskVarInfo> taskVarInfoList, bool isRename)
{
    emit workerMessage(QStringLiteral("批量创建"));
    const int n = qMin(taskVarInfoList.size(), filePathListExport.size());
    bool done = true;
    for (int i = 0; i < n && running; ++i) {
        const QString path = filePathListExport.at(i);
        const QString working = m_copies.copy(this, filePathTmpl, path);
        const bool filled = !working.isEmpty() && fillWorkbook(working, path, taskVarInfoList.at(i), isRename);
        if (!m_copies.place(this, filled, working, path)) {
            done = !running;
            break;
        }
        emit workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        emit workerComplete((i + 1) * 100 / n);
    }
    if (done)
        finishTask(directory);
    m_copies.removeIfCancelled(*this);
}

bool WorkerCreateExcelXlsx::fillWorkbook(const QString &working, const QString &target, const TaskVarInfo &task,
                                         bool isRename)
{
    OutputDoc output(this, working, m_copies);
    SheetDoc &doc = output.doc;
    const QString fileName = QFileInfo(target).fileName();
    for (int index = 0; index < doc.sheetCount() && running && !output.failed;) {
        const QString name = doc.sheetName(index);
        if (!doc.sheetVisible(index)) {
            emit workerWarning(QStringLiteral("跳过隐藏的工作表【%1】").arg(name));
            ++index;
            continue;
        }
        if (doc.isChartSheet(index)) {
            emit workerShowLog(QStringLiteral("图表工作表【%1】保持不变").arg(name));
            ++index;
            continue;
        }
        if (!doc.openSheet(index)) {
            if (!output.failed)
                emit workerOnError(QStringLiteral("打开工作表失败：\n%1").arg(fileName));
            return false;
        }
        // Placeholders are texts: only the cells up to the last value can hold one.
        const ValueArea area = valueArea(doc);
        const int rows = area.rows;
        const int cols = area.columns;
        if (area.isEmpty()) {
            // The sheet goes, and the next one takes its index; the last shown sheet stays, as a workbook must
            // show one.
            const bool removed = doc.visibleSheetCount() > 1 && doc.m_xlsx && doc.m_xlsx->deleteSheet(name);
            emit workerWarning(QStringLiteral("跳过空白的工作表【%1】").arg(name));
            if (!removed)
                ++index;
            continue;
        }
        emit workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                               .arg(fileName, isRename && index == 0 ? task.fileName : name)
                               .arg(rows)
                               .arg(cols));
        QList<Xlsx::CellReference> cells;
        Xlsx::Worksheet *sheet = doc.currentWorksheet();
        if (sheet) {
            cells = sheet->storedCells(Xlsx::CellRange(1, 1, rows, cols));
        } else {
            for (int row = 1; row <= rows; ++row)
                for (int col = 1; col <= cols; ++col)
                    cells.append(Xlsx::CellReference(row, col));
        }
        const CreateExcelFill::FormulaCells formulas(doc);
        for (const Xlsx::CellReference &at : qAsConst(cells)) {
            if (!running)
                break;
            const int row = at.row();
            const int col = at.column();
            // A formula is the template's own: what it shows of a placeholder is its result, worked out anew
            // from the filled cells.
            if (formulas.contains(row, col))
                continue;
            {
                // Numbers, dates, times and booleans never hold a placeholder: their text is not worth making.
                const QVariant stored = doc.read(row, col, Qt::DisplayRole);
                switch (stored.userType()) {
                case QMetaType::UnknownType:
                case QMetaType::Bool:
                case QMetaType::Double:
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::QDate:
                case QMetaType::QTime:
                case QMetaType::QDateTime:
                    continue;
                default:
                    break;
                }
                QVariant value;
                if (CreateExcelFill::fillFromRow(SheetDoc::valueText(stored), task.vars, &value))
                    doc.write(row, col, value, Qt::EditRole);
            }
        }
        ++index;
    }
    return finishAndSave(doc, output.failed, isRename ? task.fileName : QString(), fileName);
}

void WorkerCreateExcelXlsx::slotToCreateExcel2(QString filePathTmpl, QStringList filePathListExport, int sheetIndex,
                                               QString directory, KeyMap keyMap, QList<TaskVarInfo> taskVarInfoList,
                                               bool isRename, int items)
{
    const int n = filePathListExport.size();
    int first = 0;
    bool done = true;
    for (int i = 0; i < n && running; ++i) {
        const QString path = filePathListExport.at(i);
        bool skipped = false;
        const QString working = m_copies.copy(this, filePathTmpl, path);
        // A skipped workbook stays a copy of the template.
        const bool filled = !working.isEmpty()
            && fillGroups(working, path, sheetIndex, keyMap, taskVarInfoList, first, isRename, &skipped);
        if (!m_copies.place(this, filled, working, path)) {
            done = !running;
            break;
        }
        if (skipped)
            continue;
        emit workerShowLog(QStringLiteral("导出成功：") + path + QLatin1Char('\n'));
        emit workerComplete((i + 1) * 100 / n);
        first += items;
    }
    if (done)
        finishTask(directory);
    m_copies.removeIfCancelled(*this);
}

bool WorkerCreateExcelXlsx::fillGroups(const QString &working, const QString &target, int sheetIndex,
                                       const KeyMap &keyMap, const QList<TaskVarInfo> &tasks, int first,
                                       bool isRename, bool *skipped)
{
    const QFileInfo targetInfo(target);
    OutputDoc output(this, working, m_copies);
    SheetDoc &doc = output.doc;
    const QString name = doc.sheetName(sheetIndex);
    if (output.failed)
        return false;
    if (!doc.sheetVisible(sheetIndex)) {
        emit workerWarning(QStringLiteral("跳过隐藏的工作表【%1】").arg(name));
        *skipped = true;
        return true;
    }
    if (!doc.openSheet(sheetIndex)) {
        if (!output.failed)
            emit workerOnError(QStringLiteral("打开工作表失败：\n%1").arg(target));
        return false;
    }
    const ValueArea area = valueArea(doc);
    if (area.isEmpty()) {
        emit workerWarning(QStringLiteral("跳过空白的工作表【%1】").arg(name));
        *skipped = true;
        return true;
    }
    emit workerShowLog(QStringLiteral("【%1】【%2】总行数：%3，总列数：%4")
                           .arg(targetInfo.fileName(), isRename && sheetIndex == 0 ? targetInfo.completeBaseName() : name)
                           .arg(area.rows)
                           .arg(area.columns));
    const int groups = keyMap.isEmpty() ? 0 : keyMap.first().size();
    for (int g = 0; g < groups; ++g) {
        const int t = first + g;
        for (auto it = keyMap.cbegin(); it != keyMap.cend(); ++it) {
            const Xlsx::CellReference &cell = it.value().value(g);
            if (!cell.isValid())
                continue;
            // A group without a task row is emptied; the cell keeps its format.
            const QVariant value = t < tasks.size()
                ? CreateExcelFill::fillFromGroupRow(doc.readText(cell.row(), cell.column()), it.key(), tasks.at(t).vars)
                : QVariant();
            doc.write(cell.row(), cell.column(), value, Qt::EditRole);
        }
    }
    return finishAndSave(doc, output.failed, isRename ? targetInfo.completeBaseName() : QString(), target);
}
