// The split by column values in call mode: the office suite reads the key cells of every listed sheet, and each
// piece is a copy of the input sheet from which the other groups' data rows are deleted, so everything the suite
// keeps with the sheet stays, also the rows above and below the range and the columns beside it.
#include "tools/split/SplitSheetField.h"

#include "tools/split/SplitCopy.h"
#include "tools/split/SplitDriver.h"
#include "tools/split/SplitFields.h"
#include "tools/split/SplitSheetKeys.h"
#include "workers/TextFunctions.h"

#include <QAxObject>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QtMath>

#include <memory>

namespace {

// Works one listed sheet at a time: splitSheet groups its rows, then writePiece makes one trimmed
// copy per group. In export mode 2, m_copy stays open across the groups and splitSheet saves it
// once at the end; otherwise writePiece opens and saves a copy for each group.
class FieldComTask : public SplitDriver::Keeping<SplitDriver::TrimmingTask, SplitGroups::KeySettings>
{
public:
    using Keeping::Keeping;

private:
    bool openBook(const WorkBookInfo &book) override
    {
        ++m_bookNumber;
        qDebug() << QString(66, QLatin1Char('*'));
        return openInput(book, true);
    }

    // Returns false only for a failure; a skipped sheet and a cancelled run both return true.
    bool splitSheet(const WorkBookInfo &book, const SheetInfo &sheet) override
    {
        if (!m_worker->running)
            return true;
        qDebug() << QString(66, QLatin1Char('=')) << "拆分：" << sheet.name;
        QList<SplitGroups::Group> groups;
        const SplitGroups::Outcome grouped = SplitGroups::groupSheet(
            m_worker, m_set.columns, m_set.info, m_inputSheets, m_base, SplitGroups::firstOfTask(m_books, book, sheet),
            sheet, QStringLiteral("未能匹配到要拆分的列标题，跳过"), groups, &m_source);
        if (grouped != SplitGroups::Outcome::Grouped) {
            release(m_source);
            return grouped == SplitGroups::Outcome::Skipped;
        }
        // With a range of rows 1 to 100, two head rows and one tail row, the data runs from row 3
        // to row 99.
        const int firstData = sheet.firstRow + m_set.info.headRows;
        const int lastData = sheet.lastRow - m_set.info.tailRows;
        emit m_worker->workerShowLog(QStringLiteral("【%1】【%2】数据分组完成").arg(m_base, sheet.name));
        int sheetNumber = 1;
        // Finds the sheet's position by address, so the argument must be an element of
        // book.sheets, not a copy of one. The position is used only in the progress message.
        while (sheetNumber < book.sheets.size() && &book.sheets.at(sheetNumber - 1) != &sheet)
            ++sheetNumber;
        emit m_worker->workerMessage(QStringLiteral("【%1/%2】【%3/%4】")
                                         .arg(m_bookNumber)
                                         .arg(m_books.size())
                                         .arg(sheetNumber)
                                         .arg(book.sheets.size()));

        m_usedNames.clear();
        const bool severalSheets = book.sheets.size() > 1;
        const int count = groups.size();
        // Each piece keeps the rows around the data and its group's rows, with the objects on them.
        SplitObjects objects(m_worker, book.filePath, sheet.index, sheet.name);
        // Runs from the last group to the first because in export mode 2 each new sheet lands in
        // front of the earlier ones: groups 3, 2, 1 end up as sheets 1, 2, 3.
        for (int k = count - 1; k >= 0 && m_worker->running; --k) {
            if (!writePiece(book, sheet, groups.at(k), k, severalSheets, firstData, lastData, objects))
                return false;
            // Hands a span of kept input rows to the object record, across all columns, under the
            // piece number k + 1. An empty span is dropped: with firstData at 1 the call keep(1,
            // 0) does nothing.
            const auto keep = [&objects, k](int first, int last) {
                if (first <= last)
                    objects.carry(Xlsx::CellRange(first, 1, last, Xlsx::MaxColumns), SplitObjects::Along::Rows, first,
                                  1, nullptr, k + 1);
            };
            keep(1, firstData - 1);
            for (const int row : groups.at(k).rows)
                keep(row, row);
            keep(lastData + 1, Xlsx::MaxRows);
            // The loop counts down, so the finished share is count - k: with four groups, k = 3
            // gives 25 and k = 0 gives 100.
            emit m_worker->workerComplete(qCeil((count - k) * 100.0 / count));
        }
        // The shared workbook is written only after its last group; a cancelled run leaves it
        // unsaved.
        if (m_set.info.exportMode == 2 && m_copy.isOpen() && m_worker->running) {
            if (!save(m_sheetBookPath, objects))
                return false;
            m_outputs.recordCreated(m_sheetBookPath);
        }
        if (m_worker->running)
            objects.finish();
        // writePiece takes an open copy in export mode 2 as the current sheet's workbook, so it
        // must be closed here or the next sheet's pieces would join it.
        m_copy.close();
        release(m_source);
        return true;
    }

    // Saves the copy, whose every sheet is a piece of the sheet being split: what the save leaves out of them is
    // named with the sheet's other objects, once.
    bool save(const QString &path, SplitObjects &objects)
    {
        QStringList notes;
        if (!m_copy.saveAs(path, &notes))
            return false;
        // The kinds of left-out objects go to the sheet's object record; what remains in notes is
        // sent as separate warnings.
        const QHash<QString, QStringList> leftOut = SplitCopy::takeLeftOut(notes);
        for (const QStringList &kinds : leftOut)
            objects.leftOut(kinds);
        for (const QString &note : qAsConst(notes))
            emit m_worker->workerWarning(note);
        return true;
    }

    // Makes the piece of group k, counted from 0, by taking a whole copy of the sheet and deleting
    // the other groups' data rows. A cancel still returns true, without saving.
    bool writePiece(const WorkBookInfo &book, const SheetInfo &sheet, const SplitGroups::Group &group, int k,
                    bool severalSheets, int firstData, int lastData, SplitObjects &objects)
    {
        emit m_worker->workerShowLog(
            QStringLiteral("导出(第%1组)(%2)").arg(k + 1).arg(group.key.join(QLatin1Char(';'))));
        const QString key = SplitFields::keyText(group.key);
        const bool oneBookPerGroup = m_set.info.exportMode != 2;
        QString path = m_sheetBookPath;
        QAxObject *piece = nullptr;
        // The first group handled in export mode 2 takes this branch too: it opens the workbook to
        // which the later groups add their sheets.
        if (oneBookPerGroup || !m_copy.isOpen()) {
            const SplitFields::OutputName name =
                SplitFields::outputName(oneBookPerGroup ? 1 : 2, m_set.nameType, m_base, sheet.name, key, severalSheets);
            QString error;
            path = m_outputs.claim(name.folders, name.stem, SplitDriver::XlsxSuffix, &error);
            if (path.isEmpty())
                return fail(error);
            // Starts from the entire input file and then reduces it to the one sheet being split.
            if (!m_copy.open(book.filePath, path) || !m_copy.keepOnlySheet(sheet.name))
                return false;
            piece = m_copy.sheet(1);
            if (!piece)
                return false;
            objects.dropChartsReadingOthers(piece, {sheet.name});
            m_sheetBookPath = path;
        } else {
            QAxObject *front = m_copy.sheet(1);
            if (!front)
                return false;
            // Success of the copy is judged by the sheet count, which must grow by exactly one;
            // reason only adds detail to the message.
            const int before = m_copy.sheetCount();
            QString reason;
            WorkerCom::copySheet(m_source, front, &reason);
            delete front;
            if (m_copy.sheetCount() != before + 1)
                return fail(QStringLiteral("复制工作表到新文件失败，更换导出方式：\n") + path + QLatin1Char('\n')
                            + sheet.name + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
            piece = m_copy.sheet(1);
            if (!piece)
                return false;
        }
        // Owns the sheet object from here on, so the failure return below frees it as well.
        std::unique_ptr<QAxObject> held(piece);
        // Keys that clean to one sheet name, or differ only in letter case, still get sheets of their own.
        const QString name = uniqueName(validName(key, 2), m_usedNames);
        if (piece->property("Name").toString() != name && !m_worker->setComProperty(piece, "Name", name))
            return fail(QStringLiteral("复制工作表到新文件失败，更换导出方式：\n") + path + QLatin1Char('\n') + name);
        // Row numbers still match the input because nothing has been deleted yet. For data rows 3
        // to 10 and a group holding 3, 4 and 7, rows 5 to 6 and 8 to 10 go.
        SplitCopy::deleteRows(m_worker, piece, SplitGroups::runsBetween(SplitGroups::runsOf(group.rows), firstData,
                                                                          lastData));
        SplitCopy::selectFirstCell(piece);
        held.reset();
        // In export mode 2 the save is left to splitSheet, once all groups are in.
        if (!oneBookPerGroup || !m_worker->running)
            return true;
        if (!save(path, objects))
            return false;
        m_outputs.recordCreated(path);
        return true;
    }

    int m_bookNumber = 0;
    // Path of the workbook opened last; export mode 2 needs it again for the later groups and the
    // final save.
    QString m_sheetBookPath;
    // Names given to pieces of the current input sheet, emptied before each sheet's first group.
    QStringList m_usedNames;
};

} // namespace

void WorkerSplitSheetFieldCom::slotToSplitSheetField(const QList<WorkBookInfo *> *workBookList, QString directory,
                                                     SplitInfo spInfo, NameType nameType)
{
    SplitDriver::runCom<FieldComTask>(this, false, workBookList, directory, SplitGroups::KeySettings(SplitDriver::listOf(workBookList), spInfo, nameType));
}
