/*
 * Drives the office suite through COM to gather sheets from several workbooks into a single new
 * one. The slot builds a task object, starts the suite and lets the task create the output
 * workbook, which is cut down to one placeholder sheet. The sheet loop then opens each input,
 * copies its sheets in front of that placeholder, renames every copy and closes the input. Only
 * when the walk ends without failure or cancel is the placeholder deleted and the workbook saved.
 * The suite is quit on every path, and a file written by a cancelled task is removed after that.
 */
#include "tools/merge/WorkerUnionBookCom.h"
#include "Base/UnreadableFiles.h"

#include "tools/merge/UnionBookNames.h"
#include "workers/SheetListLoop.h"
#include "workers/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sheetdoc_list.h>

namespace {

// The name the placeholder sheet of the new workbook carries until it is deleted, unless an output sheet wants it.
const QString PlaceholderName = QStringLiteral("NNNNNN");

// One merge task over a started office suite.
class UnionBookComTask
{
public:
    UnionBookComTask(WorkerUnionBookCom *worker, const QList<WorkBookInfo *> &books, const QString &exportPath,
                     NameType nameType)
        : m_worker(worker)
        , m_books(books)
        , m_loop(worker, books, true)
        , m_exportPath(exportPath)
        , m_nameType(nameType)
    {
    }

    // Builds and saves the new workbook; false after a reported failure. A cancelled task saves nothing.
    bool run()
    {
        emit m_worker->workerMessage(QStringLiteral("批量作业"));
        QAxObject *newBook = m_worker->workBooks->querySubObject("Add");
        if (!newBook) {
            emit m_worker->workerOnError(QStringLiteral("新建工作簿失败：\n") + m_exportPath);
            return false;
        }
        QAxObject *sheets = newBook->querySubObject("Sheets");
        if (!sheets) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表集合失败：\n") + m_exportPath);
            return false;
        }
        keepOneSheet(sheets);

        // Shared by the three callbacks below: the opening one sets both pointers, the sheet one
        // reads inputSheets, the closing one clears them.
        QAxObject *input = nullptr;
        QAxObject *inputSheets = nullptr;
        const bool walked = m_loop.run(
            [&](const WorkBookInfo &book, const SheetInfo &sheet) { return copySheet(book, inputSheets, sheets, sheet); },
            [&](const WorkBookInfo &book) {
                const QString fileName = QFileInfo(book.filePath).fileName();
                input = m_worker->workBooks->querySubObject("Open(Variant, Variant, Variant)",
                                                           QDir::toNativeSeparators(book.filePath), false, true);
                if (!input) {
                    emit m_worker->workerOnError(QStringLiteral("打开工作簿失败：\n") + fileName + UnreadableFiles::reasonNote(book.filePath));
                    return false;
                }
                inputSheets = input->querySubObject("Sheets");
                if (!inputSheets) {
                    emit m_worker->workerOnError(QStringLiteral("打开工作表集合失败：\n") + fileName);
                    // The Sheets object of a workbook is a QAxObject child of it, so deleting the
                    // workbook wrapper frees both; inputSheets is never deleted by itself.
                    delete input;
                    input = nullptr;
                    return false;
                }
                return true;
            },
            [&](const WorkBookInfo &) {
                input->dynamicCall("Close(Variant)", 0);
                delete input;
                input = nullptr;
                inputSheets = nullptr;
                return true;
            });
        // After a failure or a cancel the new workbook is left unsaved for quitExcel to deal with.
        if (!walked || !m_worker->running)
            return walked;
        // Copies go in before the placeholder, so it is still the last sheet: after three copies
        // the count is 4 and item 4 is the placeholder. It can go only now, because a workbook
        // must keep at least one sheet.
        if (QAxObject *placeholder = sheets->querySubObject("Item(int)", count(sheets))) {
            placeholder->dynamicCall("Delete()");
            delete placeholder;
        }
        if (QAxObject *first = sheets->querySubObject("Item(int)", 1)) {
            first->dynamicCall("Activate()");
            delete first;
        }
        if (!save(newBook))
            return false;
        newBook->dynamicCall("Close(Variant)", 0);
        delete newBook;
        m_worker->finishTask(m_exportPath);
        return true;
    }

    // A cancelled task removes the output only if it wrote it.
    void removeWrittenOutput()
    {
        // Without the m_written test, a cancel before saving would delete an older file that
        // happens to have the output's name.
        if (m_written && QFile::remove(m_exportPath))
            emit m_worker->workerShowLog(QStringLiteral("已删除未完成的输出文件：") + m_exportPath);
    }

private:
    int count(QAxObject *sheets) const { return sheets->property("Count").toInt(); }

    QString nameOf(QAxObject *sheet) const
    {
        return (WorkerCom::isWps ? sheet->dynamicCall("Name") : sheet->property("Name")).toString();
    }

    // A placeholder name no output sheet wants (ignoring case); every name given later ends in "-n" or is wanted.
    QString placeholderName() const
    {
        // Object and chart sheets are included because their copies need names in the same
        // workbook, where a clash with the placeholder would make the rename fail.
        QStringList wanted;
        for (const WorkBookInfo *book : m_books)
            for (const SheetInfo &sheet : book->sheets + book->objectSheets() + book->chartSheets)
                wanted.append(UnionBookNames::wantedName(m_nameType, QFileInfo(book->filePath).completeBaseName(),
                                                         sheet.name));
        QString name = PlaceholderName;
        // If an output sheet wants "NNNNNN" or "nnnnnn", "NNNNNN1" is tried, then "NNNNNN2", until
        // one is free.
        for (int n = 1; wanted.contains(name, Qt::CaseInsensitive); ++n)
            name = PlaceholderName + QString::number(n);
        return name;
    }

    // The new workbook keeps one sheet, the placeholder in front of which every copy is inserted.
    void keepOneSheet(QAxObject *sheets)
    {
        // A new workbook may start with several sheets, depending on the suite's settings.
        m_worker->keepFirstSheetOnly(sheets);
        if (QAxObject *first = sheets->querySubObject("Item(int)", 1)) {
            m_worker->setComProperty(first, "Name", placeholderName());
            delete first;
        }
    }

    // Copies one sheet and renames it; false, after a message, ends the walk. The suite gives the
    // copy a name of its own first, so the copy has to be found by position.
    bool copySheet(const WorkBookInfo &book, QAxObject *inputSheets, QAxObject *sheets, const SheetInfo &sheet)
    {
        const QString nativePath = QDir::toNativeSeparators(book.filePath);
        const QFileInfo info(book.filePath);
        const QString fileName = info.fileName();
        const QString baseName = info.completeBaseName();
        const QString wanted = UnionBookNames::wantedName(m_nameType, baseName, sheet.name);
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 ~ %2").arg(baseName, sheet.name));

        // The sheet gone from the file since it was listed ends the task.
        QAxObject *source = WorkerCom::listedSheet(inputSheets, sheet.name, sheet.index);
        if (!source) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n%1\n%2").arg(fileName, sheet.name));
            return false;
        }
        // With 3 sheets the placeholder is item 3; a copy put before it becomes item 3 and the
        // count rises to 4. The count taken here therefore doubles as the index of the copy.
        const int before = count(sheets);
        QAxObject *placeholder = sheets->querySubObject("Item(int)", before);
        QString reason;
        if (placeholder)
            WorkerCom::copySheet(source, placeholder, &reason);
        delete placeholder;
        delete source;
        // Success is judged by the sheet count, which also covers a placeholder that could not be
        // fetched: nothing was copied, the count is unchanged and the error below is reported.
        QAxObject *copy = count(sheets) == before + 1 ? sheets->querySubObject("Item(int)", before) : nullptr;
        if (!copy) {
            emit m_worker->workerOnError(QStringLiteral("复制工作表到新文件失败：\n%1\n%2").arg(nativePath, sheet.name)
                                         + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
            return false;
        }

        // m_usedNames lives as long as the task, so equal names from different workbooks are told
        // apart too. An empty wanted name skips the rename and ends in the naming error.
        const QString name = wanted.isEmpty() ? QString() : uniqueName(wanted, m_usedNames);
        // Read back, since the WPS call form reports no result.
        const bool named = !name.isEmpty() && m_worker->setComProperty(copy, "Name", name) && nameOf(copy) == name;
        delete copy;
        if (!named) {
            emit m_worker->workerOnError(
                QStringLiteral("复制工作表到新文件失败，请检查工作表名，不能大于20个字符长度，且不能出现重复的工作表名：\n")
                + nativePath + QLatin1Char('\n') + wanted);
            return false;
        }
        // The full row count is right here even for a listed range, since the sheet was copied
        // whole.
        m_loop.addRowsDone(sheet.rowCount);
        return true;
    }

    bool save(QAxObject *newBook)
    {
        // An old file of the output's name stays in place until the merged workbook is written whole.
        m_written = m_worker->saveAsXlsx(newBook, m_exportPath);
        return m_written;
    }

    WorkerUnionBookCom *m_worker;
    // A reference, not a copy: the list must outlive the task.
    const QList<WorkBookInfo *> &m_books;
    SheetListLoop m_loop;
    QString m_exportPath;
    NameType m_nameType;
    QStringList m_usedNames;
    bool m_written = false;
};

} // namespace

WorkerUnionBookCom::WorkerUnionBookCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerUnionBookCom::slotToUnionBook(const QList<WorkBookInfo *> *workBookList, QString filePathExport,
                                         NameType nameType)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    SheetDocList::dropKept(); // the office engine opens the workbooks itself
    // Stands in for a null list; declared before the task, which keeps a reference to it.
    const QList<WorkBookInfo *> none;
    UnionBookComTask task(this, workBookList ? *workBookList : none, filePathExport, nameType);
    if (startExcel())
        task.run();
    // Runs even when the start or the task failed, and before the removal below, so the suite no
    // longer holds the output file when it is deleted.
    quitExcel();
    if (!running)
        task.removeWrittenOutput();
}
