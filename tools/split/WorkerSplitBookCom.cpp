#include "tools/split/WorkerSplitBookCom.h"
#include "Base/UnreadableFiles.h"

#include "Base/ExcelBaseSheet.h"
#include "tools/split/SplitDriver.h"
#include "tools/split/WorkerSplitBookXlsx.h"
#include "workers/SheetListLoop.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The name the new workbook's own sheet carries while the copied sheet is put in front of it, so the two never
// clash; it is deleted afterwards.
const QString PlaceholderName = QStringLiteral("NNNNNN");
const QString XlsxSuffix = QStringLiteral(".xlsx");

// One split task over a started office suite.
class SplitBookComTask
{
public:
    SplitBookComTask(WorkerSplitBookCom *worker, const QList<WorkBookInfo *> &books, const QString &directory,
                     NameType nameType)
        : m_worker(worker)
        , m_loop(worker, books, true)
        , m_outputs(directory, listedFilePaths(books))
        , m_nameType(nameType)
    {
        // Whole sheets are copied, so the progress counts their whole rows.
        for (const WorkBookInfo *book : books)
            for (const SheetInfo &sheet : book->sheets)
                m_totalRows += sheet.rowCount;
    }
    ~SplitBookComTask() { releaseAll(); }

    // False after a reported failure.
    bool run()
    {
        emit m_worker->workerMessage(QStringLiteral("批量作业"));
        return m_loop.run([this](const WorkBookInfo &, const SheetInfo &sheet) { return splitSheet(sheet); },
                          [this](const WorkBookInfo &book) { return openBook(book); },
                          [this](const WorkBookInfo &book) {
                              SplitDriver::nameChartSheets(m_worker, book);
                              // Opened read-only and never saved.
                              if (m_input)
                                  m_input->dynamicCall("Close(Variant)", 0);
                              releaseAll();
                              return true;
                          });
    }

    TaskOutputs &outputs() { return m_outputs; }

private:
    static void release(QAxObject *&object)
    {
        delete object;
        object = nullptr;
    }

    // Children before the objects they came from.
    void releaseAll()
    {
        releaseOutput();
        release(m_inputSheets);
        release(m_input);
    }

    void releaseOutput()
    {
        release(m_outputSheets);
        release(m_output);
    }

    bool fail(const QString &text)
    {
        emit m_worker->workerOnError(text);
        return false;
    }

    int count(QAxObject *sheets) const { return sheets->property("Count").toInt(); }

    bool openBook(const WorkBookInfo &book)
    {
        const QFileInfo info(book.filePath);
        m_fileName = info.fileName();
        // Up to the first ".", as the suites name a workbook.
        m_baseName = info.baseName();
        m_input = m_worker->workBooks->querySubObject("Open(Variant, Variant, Variant)",
                                                      QDir::toNativeSeparators(book.filePath), false, true);
        if (!m_input)
            return fail(QStringLiteral("打开工作簿失败：\n") + m_fileName + UnreadableFiles::reasonNote(book.filePath));
        m_inputSheets = m_input->querySubObject("Sheets");
        if (!m_inputSheets)
            return fail(QStringLiteral("打开工作表集合失败：\n") + m_fileName);
        return true;
    }

    bool splitSheet(const SheetInfo &sheet)
    {
        // Named with the workbook's other chart sheets once its sheets are split.
        if (SheetListLoop::isChartSheet(sheet))
            return true;
        const SplitBookOutput output(m_nameType, m_baseName, sheet.name);
        QString error;
        const QString path = m_outputs.claim(output.folders, output.stem, XlsxSuffix, &error);
        if (path.isEmpty())
            return fail(error);
        emit m_worker->workerShowLog(QStringLiteral("提取：%1 - %2").arg(m_baseName, sheet.name));

        // The sheet gone from the file since it was listed ends the task.
        QAxObject *source = WorkerCom::listedSheet(m_inputSheets, sheet.name, sheet.index);
        if (!source)
            return fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(m_fileName, sheet.name));
        const bool copied = copyIntoNewBook(source, sheet, path);
        delete source;
        if (!copied)
            return false;
        // A cancelled workbook takes no place.
        if (!m_worker->running) {
            m_output->dynamicCall("Close(Variant)", 0);
            releaseOutput();
            return true;
        }
        const bool saved = m_worker->saveAsXlsx(m_output, path);
        if (saved)
            m_outputs.recordCreated(path);
        m_output->dynamicCall("Close(Variant)", 0);
        releaseOutput();
        if (!saved)
            return false;
        m_worker->progress += sheet.rowCount;
        reportLineProgress(m_worker, m_totalRows);
        return true;
    }

    // A new workbook holding the source sheet alone, under its own name (m_output); false after a reported
    // failure.
    bool copyIntoNewBook(QAxObject *source, const SheetInfo &sheet, const QString &path)
    {
        m_output = m_worker->workBooks->querySubObject("Add");
        if (!m_output)
            return fail(QStringLiteral("新建工作簿失败：\n") + path);
        m_outputSheets = m_output->querySubObject("Sheets");
        if (!m_outputSheets)
            return discardOutput(QStringLiteral("打开工作表集合失败：\n") + path);
        m_worker->keepFirstSheetOnly(m_outputSheets);
        QAxObject *placeholder = m_outputSheets->querySubObject("Item(int)", 1);
        QString reason;
        if (placeholder) {
            m_worker->setComProperty(placeholder, "Name", PlaceholderName);
            WorkerCom::copySheet(source, placeholder, &reason);
            delete placeholder;
        }
        if (!placeholder || count(m_outputSheets) != 2)
            return discardOutput(QStringLiteral("复制工作表到新文件失败：\n%1\n%2").arg(path, sheet.name)
                                 + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        if (QAxObject *last = m_outputSheets->querySubObject("Item(int)", 2)) {
            last->dynamicCall("Delete()");
            delete last;
        }
        // A sheet named after a csv file may hold what no sheet name can; a name the suite refuses fails the task.
        const QString name = validName(sheet.name, 2);
        QAxObject *first = m_outputSheets->querySubObject("Item(int)", 1);
        const bool named = first && m_worker->setComProperty(first, "Name", name)
            && (WorkerCom::isWps ? first->dynamicCall("Name") : first->property("Name")).toString() == name;
        delete first;
        if (!named)
            return discardOutput(QStringLiteral("重命名工作表失败：\n") + path);
        return true;
    }

    // Closes the new workbook unsaved and reports the failure.
    bool discardOutput(const QString &text)
    {
        m_output->dynamicCall("Close(Variant)", 0);
        releaseOutput();
        return fail(text);
    }

    WorkerSplitBookCom *m_worker;
    SheetListLoop m_loop;
    TaskOutputs m_outputs;
    NameType m_nameType;
    qint64 m_totalRows = 0;
    QString m_fileName;
    QString m_baseName;
    QAxObject *m_input = nullptr;
    QAxObject *m_inputSheets = nullptr;
    QAxObject *m_output = nullptr;
    QAxObject *m_outputSheets = nullptr;
};

} // namespace

void WorkerSplitBookCom::slotToSplitBook(const QList<WorkBookInfo *> *workBookList, QString directory,
                                         NameType nameType)
{
    emit workerMessage(QStringLiteral("启动办公软件"));
    const QList<WorkBookInfo *> none;
    SplitBookComTask task(this, workBookList ? *workBookList : none, directory, nameType);
    if (startExcel() && task.run())
        finishTask(directory);
    quitExcel();
    if (!running)
        task.outputs().removeCreated();
}
