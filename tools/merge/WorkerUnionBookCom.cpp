#include "tools/merge/WorkerUnionBookCom.h"

#include "tools/merge/UnionBookNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The name the placeholder sheet of the new workbook carries until it is deleted.
const QString PlaceholderName = QStringLiteral("NNNNNN");
// The suites' file format number of an xlsx workbook.
constexpr int XlsxFileFormat = 51;

// One merge task over a started office suite.
class UnionBookComTask
{
public:
    UnionBookComTask(WorkerUnionBookCom *worker, const QList<WorkBookInfo *> &books, const QString &exportPath,
                     NameType nameType)
        : m_worker(worker)
        , m_books(books)
        , m_exportPath(exportPath)
        , m_nativeExportPath(QDir::toNativeSeparators(exportPath))
        , m_nameType(nameType)
    {
        for (const WorkBookInfo *book : books) {
            m_totalSheets += book->sheets.size();
            for (const SheetInfo &sheet : book->sheets)
                m_totalRows += qint64(sheet.lastRow) - sheet.firstRow + 1;
        }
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

        for (int i = 0; i < m_books.size() && m_worker->running; ++i) {
            if (!copyWorkbook(*m_books.at(i), sheets, i == m_books.size() - 1))
                return false;
        }
        if (!m_worker->running)
            return true;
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
        if (m_written && QFile::remove(m_exportPath))
            emit m_worker->workerShowLog(QStringLiteral("已删除未完成的输出文件：") + m_exportPath);
    }

private:
    int count(QAxObject *sheets) const { return sheets->property("Count").toInt(); }

    QString nameOf(QAxObject *sheet) const
    {
        return (WorkerCom::isWps ? sheet->dynamicCall("Name") : sheet->property("Name")).toString();
    }

    // The new workbook keeps one sheet, the placeholder in front of which every copy is inserted.
    void keepOneSheet(QAxObject *sheets)
    {
        for (int left = count(sheets); left > 1;) {
            QAxObject *extra = sheets->querySubObject("Item(int)", 2);
            if (extra)
                extra->dynamicCall("Delete()");
            delete extra;
            const int now = count(sheets);
            if (now >= left) // the suite refused: keep the extra sheets rather than loop
                break;
            left = now;
        }
        if (QAxObject *first = sheets->querySubObject("Item(int)", 1)) {
            m_worker->setComProperty(first, "Name", PlaceholderName);
            delete first;
        }
    }

    bool copyWorkbook(const WorkBookInfo &book, QAxObject *sheets, bool last)
    {
        const QString nativePath = QDir::toNativeSeparators(book.filePath);
        const QFileInfo info(book.filePath);
        const QString fileName = info.fileName();
        const QString baseName = info.completeBaseName();
        QAxObject *input = m_worker->workBooks->querySubObject("Open(Variant, Variant, Variant)", nativePath, false,
                                                               true);
        if (!input) {
            emit m_worker->workerOnError(QStringLiteral("打开工作簿失败：\n") + fileName);
            return false;
        }
        QAxObject *inputSheets = input->querySubObject("Sheets");
        if (!inputSheets) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表集合失败：\n") + fileName);
            delete input;
            return false;
        }
        for (const SheetInfo &sheet : book.sheets) {
            if (!m_worker->running)
                break;
            if (!copySheet(inputSheets, sheets, sheet, nativePath, fileName, baseName)) {
                delete input;
                return false;
            }
        }
        if (last) {
            if (QAxObject *placeholder = sheets->querySubObject("Item(int)", count(sheets))) {
                placeholder->dynamicCall("Delete()");
                delete placeholder;
            }
            if (QAxObject *first = sheets->querySubObject("Item(int)", 1)) {
                first->dynamicCall("Activate()");
                delete first;
            }
        }
        input->dynamicCall("Close(Variant)", 0);
        delete input;
        return true;
    }

    bool copySheet(QAxObject *inputSheets, QAxObject *sheets, const SheetInfo &sheet, const QString &nativePath,
                   const QString &fileName, const QString &baseName)
    {
        ++m_ordinal;
        emit m_worker->workerMessage(QStringLiteral("工作表 %1 / %2").arg(m_ordinal).arg(m_totalSheets));
        const QString wanted = UnionBookNames::wantedName(m_nameType, baseName, sheet.name);
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 ~ %2").arg(baseName, sheet.name));

        // The sheet no longer at its listed place (the file changed since it was listed) ends the task.
        QAxObject *source = inputSheets->querySubObject("Item(int)", sheet.index + 1);
        if (!source) {
            emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n%1\n%2").arg(fileName, sheet.name));
            return false;
        }
        const int before = count(sheets);
        QAxObject *placeholder = sheets->querySubObject("Item(int)", before);
        if (placeholder)
            source->dynamicCall("Copy(const QVariant &)", placeholder->asVariant());
        delete placeholder;
        delete source;
        QAxObject *copy = count(sheets) == before + 1 ? sheets->querySubObject("Item(int)", before) : nullptr;
        if (!copy) {
            emit m_worker->workerOnError(QStringLiteral("复制工作表到新文件失败：\n%1\n%2").arg(nativePath, sheet.name));
            return false;
        }

        const QString name = UnionBookNames::uniqueName(wanted, m_usedNames);
        // Read back, since the WPS call form reports no result.
        const bool named = !name.isEmpty() && m_worker->setComProperty(copy, "Name", name) && nameOf(copy) == name;
        delete copy;
        if (!named) {
            emit m_worker->workerOnError(
                QStringLiteral("复制工作表到新文件失败，请检查工作表名，不能大于20个字符长度，且不能出现重复的工作表名：\n")
                + nativePath + QLatin1Char('\n') + wanted);
            return false;
        }

        m_rowsCopied += sheet.rowCount;
        const qint64 total = qMax<qint64>(m_totalRows, 1);
        m_worker->updateProgress(int(qMin<qint64>(100, (m_rowsCopied * 100 + total - 1) / total)));
        return true;
    }

    // Both suites' saves are checked: the call's result where the suite gives one, and in every case a file
    // written at the path.
    bool save(QAxObject *newBook)
    {
        const QDateTime started = QDateTime::currentDateTime().addSecs(-2);
        const QVariant result =
            newBook->dynamicCall("SaveAs(const QString &, const QVariant &)", m_nativeExportPath, XlsxFileFormat);
        const QFileInfo written(m_exportPath);
        m_written = written.exists() && written.lastModified() >= started;
        if ((!WorkerCom::isWps && !result.toBool()) || !m_written) {
            emit m_worker->workerOnError(QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n") + m_exportPath);
            return false;
        }
        return true;
    }

    WorkerUnionBookCom *m_worker;
    const QList<WorkBookInfo *> &m_books;
    QString m_exportPath;
    QString m_nativeExportPath;
    NameType m_nameType;
    int m_totalSheets = 0;
    qint64 m_totalRows = 0;
    qint64 m_rowsCopied = 0;
    int m_ordinal = 0;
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
    const QList<WorkBookInfo *> none;
    UnionBookComTask task(this, workBookList ? *workBookList : none, filePathExport, nameType);
    if (startExcel())
        task.run();
    quitExcel();
    if (!running)
        task.removeWrittenOutput();
}
