#include "tools/split/SplitSheetTotal.h"

#include "dialogs/Prompt.h"
#include "tools/split/SplitObjects.h"
#include "tools/split/SplitPieces.h"
#include "workers/OutputReplace.h"
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <memory>

SplitSheetTotal::SplitSheetTotal(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    SplitPieces::setUpPage(this, splitInfo, 4);
}

void SplitSheetTotal::slotOnPushButtonExportClicked()
{
    SplitPieces::startClicked(this, splitInfo, [this](const SplitInfo &accepted) { slotOnDialogAccept(accepted); });
}

void SplitSheetTotal::slotOnDialogAccept(SplitInfo spInfo)
{
    const QString folder = SplitPieces::acceptSettings(this, splitInfo, spInfo);
    if (folder.isEmpty())
        return;
    // The folder only seeds the proposal; the file chosen decides where the pieces go.
    const QString file = Prompt::saveFileName(this, QStringLiteral("请输入基本文件名"),
                                              folder + QStringLiteral("/拆分工作表.xlsx"),
                                              QStringLiteral("Microsoft Excel 2007(*.xlsx)"));
    if (file.isEmpty())
        return;
    launchWorker(&SplitSheetTotal::signalToSplitSheetTotal, &WorkerSplitSheetTotalXlsx::slotToSplitSheetTotal,
                 &workBookList, file, splitInfo);
}

namespace {

// One stretch of rows of one listed sheet inside a piece.
struct Segment
{
    const WorkBookInfo *book = nullptr;
    SheetInfo sheet;
    int first = 0;
    int last = 0;
    int rows() const { return last - first + 1; }
};

struct Piece
{
    int rows = 0;
    QList<Segment> segments;
};

// The head rows of the batch, read once from the sheet of the first piece's first segment.
struct Head
{
    QList<QStringList> texts;
    QList<double> heights;
    QList<double> widths;
    QList<Xlsx::CellRange> merges; // relative to the head: row 1 is the sheet's firstRow, column 1 its firstCol
};

class TotalTask
{
public:
    TotalTask(Worker *worker, const QList<WorkBookInfo *> &books, const QString &exportPath, const SplitInfo &info)
        : m_worker(worker)
        , m_books(books)
        , m_info(info)
        , m_folder(outputFolder(exportPath))
        , m_baseName(QFileInfo(exportPath).completeBaseName())
        , m_outputs(m_folder, listedFilePaths(books))
    {
    }

    QString folder() const { return m_folder; }
    TaskOutputs &outputs() { return m_outputs; }

    // False after a reported failure.
    bool run()
    {
        const QList<Piece> pieces = plan();
        if (pieces.isEmpty())
            return true;
        const int head = m_info.headRows;
        // Every piece starts with the head rows, so they count once per piece and the bar ends at 100.
        m_total = qint64(head) * pieces.size();
        for (const Piece &piece : pieces)
            m_total += piece.rows;
        if (head > 0 && !readHead(pieces.first().segments.first()))
            return false;

        const bool onePerPiece = m_info.exportMode != 2;
        std::unique_ptr<SheetDoc> target;
        QString path;
        for (int t = 0; t < pieces.size() && m_worker->running; ++t) {
            if (onePerPiece || t == 0) {
                QString error;
                const QString stem = onePerPiece ? m_baseName + QStringLiteral("-%1").arg(t + 1) : m_baseName;
                path = m_outputs.claim({}, stem, QStringLiteral(".xlsx"), &error);
                if (path.isEmpty())
                    return fail(error);
                // Written beside the path: an old file there stays until the piece is saved whole.
                target = newDocument(FileReplace::temporaryPath(path));
                OutputReplace::replaceWhenSaved(*target, path);
            }
            const QString sheetName = onePerPiece ? validName(m_baseName, 2) : QStringLiteral("Sheet%1").arg(t + 1);
            if (!target->m_xlsx || !target->m_xlsx->addSheet(sheetName))
                return fail(QStringLiteral("导出文件时添加工作表失败\n") + path + QLatin1Char('\n') + sheetName);
            if (!target->m_xlsx->selectSheet(sheetName))
                return fail(QStringLiteral("导出文件时打开工作表失败\n") + path + QLatin1Char('\n') + sheetName);
            if (!writePiece(*target, pieces.at(t), t + 1))
                return false;
            if (onePerPiece && !save(*target, path))
                return false;
        }
        if (!onePerPiece && m_worker->running) {
            target->m_xlsx->selectSheet(0);
            if (!save(*target, path))
                return false;
        }
        finishObjects();
        return true;
    }

private:
    static QString outputFolder(const QString &exportPath)
    {
        const QFileInfo file(exportPath);
        const QString canonical = file.absoluteDir().canonicalPath();
        return canonical.isEmpty() ? file.absolutePath() : canonical;
    }

    bool fail(const QString &text)
    {
        emit m_worker->workerOnError(text);
        return false;
    }

    std::unique_ptr<SheetDoc> newDocument(const QString &path)
    {
        auto doc = std::make_unique<SheetDoc>(path, nullptr, Worker::csvCode, Worker::csvSplit);
        QObject::connect(doc.get(), &SheetDoc::signExcelError, m_worker, &Worker::workerOnError);
        QObject::connect(doc.get(), &SheetDoc::signExcelWarning, m_worker, &Worker::workerWarning);
        return doc;
    }

    bool save(SheetDoc &target, const QString &path)
    {
        // A cancelled piece takes no place.
        if (!m_worker->running)
            return true;
        if (!OutputReplace::save(target, m_worker, QStringLiteral("文件保存失败：\n%1").arg(path)))
            return false;
        m_outputs.recordCreated(path);
        return true;
    }

    // The data rows of every listed sheet in list order, cut into pieces of partSize rows across sheet and
    // workbook boundaries; only the last piece may hold fewer.
    QList<Piece> plan() const
    {
        const int size = qMax(1, m_info.partSize);
        QList<Piece> pieces;
        for (const WorkBookInfo *book : m_books) {
            for (const SheetInfo &sheet : book->sheets) {
                int s = sheet.firstRow + m_info.headRows;
                while (s <= sheet.lastRow) {
                    if (pieces.isEmpty() || pieces.last().rows == size)
                        pieces.append(Piece());
                    Piece &piece = pieces.last();
                    const int e = qMin(sheet.lastRow, s + (size - piece.rows) - 1);
                    piece.segments.append(Segment{book, sheet, s, e});
                    piece.rows += e - s + 1;
                    s = e + 1;
                }
            }
        }
        return pieces;
    }

    // The source sheet of a segment, kept open while the next segments come from it.
    SheetDoc *source(const Segment &segment)
    {
        if (m_source && m_sourcePath == segment.book->filePath && m_sourceIndex == segment.sheet.index)
            return m_source.get();
        finishObjects();
        m_source.reset();
        std::unique_ptr<SheetDoc> doc = newDocument(segment.book->filePath);
        if (!doc->openSheet(segment.sheet.index)) {
            fail(QStringLiteral("打开工作表失败：\n%1\n%2").arg(QFileInfo(segment.book->filePath).fileName(),
                                                               segment.sheet.name));
            return nullptr;
        }
        m_source = std::move(doc);
        m_sourcePath = segment.book->filePath;
        m_sourceIndex = segment.sheet.index;
        m_objects = std::make_unique<SplitObjects>(m_worker, *m_source, segment.sheet.name);
        return m_source.get();
    }

    // The objects of the sheet left behind go with it: those that went into no piece are named.
    void finishObjects()
    {
        if (m_objects && m_worker->running)
            m_objects->finish();
        m_objects.reset();
    }

    bool readHead(const Segment &first)
    {
        SheetDoc *doc = source(first);
        if (!doc)
            return false;
        const SheetInfo &sheet = first.sheet;
        const int head = m_info.headRows;
        m_headPath = first.book->filePath;
        m_headIndex = sheet.index;
        for (int r = sheet.firstRow; r < sheet.firstRow + head; ++r) {
            QStringList texts;
            for (int c = sheet.firstCol; c <= sheet.lastCol; ++c)
                texts.append(doc->readText(r, c));
            m_head.texts.append(texts);
            m_head.heights.append(doc->rowHeight(r));
        }
        for (int c = sheet.firstCol; c <= sheet.lastCol; ++c)
            m_head.widths.append(doc->columnWidth(c));
        for (const Xlsx::CellRange &merged : doc->mergedCells()) {
            if (merged.firstRow() >= sheet.firstRow + head || merged.lastRow() < sheet.firstRow
                || merged.firstColumn() < sheet.firstCol || merged.lastColumn() > sheet.lastCol)
                continue;
            // A merged area reaching above the range is cut at its first row; what is left of a single cell is
            // no merge. One reaching down into the data rows keeps its height.
            const Xlsx::CellRange shifted(qMax(merged.firstRow(), sheet.firstRow) - sheet.firstRow + 1,
                                          merged.firstColumn() - sheet.firstCol + 1,
                                          merged.lastRow() - sheet.firstRow + 1,
                                          merged.lastColumn() - sheet.firstCol + 1);
            if (shifted.rowCount() * shifted.columnCount() < 2)
                continue;
            qDebug() << "span" << shifted.firstRow() << shifted.firstColumn() << shifted.lastRow()
                     << shifted.lastColumn();
            m_head.merges.append(shifted);
        }
        return true;
    }

    // The head rows are written from the first sheet's texts; the data rows are copied with the pictures, notes
    // and charts on them.
    bool writePiece(SheetDoc &target, const Piece &piece, int number)
    {
        const int head = m_info.headRows;
        if (head > 0) {
            for (int j = 0; j < head; ++j) {
                target.setHead(m_head.texts.at(j), j + 1);
                target.setRowHeight(j + 1, m_head.heights.at(j));
            }
            for (int i = 0; i < m_head.widths.size(); ++i)
                target.setColumnWidth(i + 1, m_head.widths.at(i));
            for (const Xlsx::CellRange &merged : m_head.merges)
                target.mergeCells(merged);
            m_worker->progress += head;
            // The head's pictures, notes and the cells charts read come from the sheet it was read from, into the
            // pieces starting on that sheet.
            const Segment &first = piece.segments.first();
            if (first.book->filePath == m_headPath && first.sheet.index == m_headIndex) {
                SheetDoc *doc = source(first);
                if (!doc)
                    return false;
                m_objects->carry(Xlsx::CellRange(first.sheet.firstRow, first.sheet.firstCol,
                                                 first.sheet.firstRow + head - 1, first.sheet.lastCol),
                                 SplitObjects::Along::Rows, 1, 1, &target, number);
            }
        }
        int q = head + 1;
        for (const Segment &segment : piece.segments) {
            if (!m_worker->running)
                return true;
            SheetDoc *doc = source(segment);
            if (!doc)
                return false;
            const Xlsx::CellRange range(segment.first, segment.sheet.firstCol, segment.last, segment.sheet.lastCol);
            if (!target.writeRangeCopy(doc, range, q, 1, false))
                return fail(QStringLiteral("(%1)(%2行~%3行)处理失败")
                                .arg(QFileInfo(segment.book->filePath).fileName(), QString::number(segment.first),
                                     QString::number(segment.last)));
            m_objects->carry(range, SplitObjects::Along::Rows, q, 1, &target, number);
            q += segment.rows();
            m_worker->progress += segment.rows();
            reportLineProgress(m_worker, m_total);
        }
        return true;
    }

    Worker *m_worker;
    const QList<WorkBookInfo *> &m_books;
    SplitInfo m_info;
    QString m_folder;
    QString m_baseName;
    TaskOutputs m_outputs;
    qint64 m_total = 0;
    Head m_head;
    std::unique_ptr<SheetDoc> m_source;
    std::unique_ptr<SplitObjects> m_objects; // those of the source sheet
    QString m_headPath;                      // the sheet the head rows were read from
    int m_headIndex = -1;
    QString m_sourcePath;
    int m_sourceIndex = -1;
};

} // namespace

void WorkerSplitSheetTotalXlsx::slotToSplitSheetTotal(const QList<WorkBookInfo *> *workBookList, QString exportPath,
                                                      SplitInfo spInfo)
{
    emit workerShowLog(QStringLiteral("汇总拆分：使用普通模式"));
    const QList<WorkBookInfo *> none;
    TotalTask task(this, workBookList ? *workBookList : none, exportPath, spInfo);
    if (task.run())
        finishTask(task.folder());
    if (!running)
        task.outputs().removeCreated();
}
