/*
 * Works on a private file copy of an input workbook inside the office suite, so that sheets and
 * rows can be deleted without touching the input. TrimmedCopy goes through open, then the
 * trimming, then saveAs or close, and can be opened again for the next output. Both ways of ending
 * remove the working file. The free functions delete rows, reset the selection and sort out the
 * notes of a save.
 */
#include "tools/split/SplitCopy.h"

#include "workers/TextFunctions.h"
#include "workers/WorkerCom.h"

#include <QAxObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace SplitCopy {

TrimmedCopy::TrimmedCopy(WorkerCom *worker)
    : m_worker(worker)
{
}

TrimmedCopy::~TrimmedCopy()
{
    close();
}

bool TrimmedCopy::open(const QString &inputPath, const QString &outputPath)
{
    // An earlier copy is closed first, so one object can serve output after output and never holds
    // two workbooks.
    close();
    m_outputPath = outputPath;
    const QFileInfo input(inputPath);
    m_inputName = input.fileName();
    m_csv = input.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    // The copy keeps the input's suffix, so the suite reads it as what it is, under a name no other open workbook
    // has.
    m_workingPath = m_folder.filePath(QStringLiteral("拆分-") + QFileInfo(outputPath).completeBaseName() + QLatin1Char('.')
                                      + input.suffix());
    QFile from(inputPath);
    // QFile::copy does not overwrite an existing file, so a working file left under the same name
    // would make it fail; close() removes the earlier one.
    if (!m_folder.isValid() || !from.copy(m_workingPath)) {
        emit m_worker->workerOnError(QStringLiteral("导出失败：复制文件失败：\n%1\n%2")
                                         .arg(outputPath, m_folder.isValid() ? from.errorString() : m_folder.errorString()));
        return false;
    }
    m_book = m_worker->workBooks->querySubObject("Open(Variant)", QDir::toNativeSeparators(m_workingPath));
    if (!m_book) {
        emit m_worker->workerOnError(QStringLiteral("打开工作簿失败：\n") + outputPath);
        return false;
    }
    m_sheets = m_book->querySubObject("Sheets");
    if (!m_sheets) {
        emit m_worker->workerOnError(QStringLiteral("打开工作表集合失败：\n") + outputPath);
        return false;
    }
    // The suite names a csv file's sheet after the file: the copy's sheet takes the input's name back.
    if (m_csv) {
        // A csv file has one sheet, so position 1 is the sheet to rename.
        QAxObject *only = sheet(1);
        if (!only)
            return false;
        m_worker->setComProperty(only, "Name", validName(input.completeBaseName(), 2));
        delete only;
    }
    return true;
}

QAxObject *TrimmedCopy::sheet(int position)
{
    // A missing collection and a missing item end in the same message, so callers need only test
    // for null.
    QAxObject *sheet = m_sheets ? m_sheets->querySubObject("Item(int)", position) : nullptr;
    if (!sheet)
        emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n") + m_outputPath);
    return sheet;
}

int TrimmedCopy::sheetCount()
{
    return m_sheets ? m_sheets->property("Count").toInt() : 0;
}

bool TrimmedCopy::keepOnlySheet(const QString &name)
{
    // The one sheet of a csv copy may bear a cleaned name that differs from the listed one, so
    // comparing names could delete it.
    if (m_csv)
        return true;
    bool found = false;
    // The positions are walked downwards because a deletion moves the later sheets up: with three
    // sheets, deleting the second turns the third into the second, and an upward walk would miss
    // it.
    for (int position = sheetCount(); position >= 1; --position) {
        QAxObject *item = sheet(position);
        if (!item)
            return false;
        if (item->property("Name").toString() != name)
            item->dynamicCall("Delete()");
        else
            found = true;
        delete item;
    }
    // Without the sheet, whatever sheet is left would be trimmed and saved in its place.
    if (!found)
        emit m_worker->workerOnError(QStringLiteral("打开工作表失败：\n") + m_outputPath);
    return found;
}

bool TrimmedCopy::saveAs(const QString &path, QStringList *notes)
{
    // The log names the user's file, never the working copy.
    const bool saved = m_worker->saveAsXlsx(m_book, path, 51, m_inputName, notes);
    // The copy is closed whether or not the save worked. After this call sheet() fails until
    // open() is called again.
    close();
    return saved;
}

void TrimmedCopy::close()
{
    // The order matters: the collection goes before its workbook, and the workbook is closed
    // before its file is removed, since an open file may be locked. Each step tests or resets its
    // member, so a second call does nothing.
    delete m_sheets;
    m_sheets = nullptr;
    if (m_book) {
        m_book->dynamicCall("Close(Variant)", 0);
        delete m_book;
        m_book = nullptr;
    }
    if (!m_workingPath.isEmpty()) {
        QFile::remove(m_workingPath);
        m_workingPath.clear();
    }
}

QHash<QString, QStringList> takeLeftOut(QStringList &notes, const QStringList &sheets)
{
    // "…中的图表无法转换，已略过", or a copied sheet's chart reading a sheet not copied with it:
    // "…中的图表（读取的工作表【…】不在输出中）无法复制，已略过".
    static const QRegularExpression unconverted(
        QStringLiteral("^【[^】]*】【(.*)】中的([^】（]+)(?:（读取的工作表【.*】不在输出中）无法复制|无法转换)，已略过$"));
    QHash<QString, QStringList> kinds;
    // The loop header has no increment: erase already returns the next note, and a note that stays
    // is stepped over by hand.
    for (auto note = notes.begin(); note != notes.end();) {
        const QRegularExpressionMatch match = unconverted.match(*note);
        // An empty `sheets` accepts each matching note. For "【a.xlsx】【S1】中的图表无法转换，已略过" the
        // captures are "S1" and "图表", so the result lists "图表" under "S1".
        if (!match.hasMatch() || (!sheets.isEmpty() && !sheets.contains(match.captured(1)))) {
            ++note;
            continue;
        }
        QStringList &of = kinds[match.captured(1)];
        // A kind is listed once per sheet, however many notes name it; the repeated notes are
        // taken out all the same.
        if (!of.contains(match.captured(2)))
            of.append(match.captured(2));
        note = notes.erase(note);
    }
    return kinds;
}

void deleteRows(WorkerCom *worker, QAxObject *sheet, const QList<RowTeam> &runs)
{
    // The running flag is tested before each run, so a cancelled task may leave the upper runs
    // undeleted.
    for (int i = runs.size() - 1; i >= 0 && worker->running; --i) {
        QAxObject *rows = sheet->querySubObject("Rows(const QString&)",
                                                QStringLiteral("%1:%2").arg(runs.at(i).first).arg(runs.at(i).last));
        if (!rows)
            continue;
        rows->dynamicCall("Delete");
        delete rows;
    }
}

void selectFirstCell(QAxObject *sheet)
{
    // The sheet is activated first because Excel can select a range only on the active sheet.
    sheet->dynamicCall("Activate");
    if (QAxObject *first = sheet->querySubObject("Range(const QString &)", QStringLiteral("A1"))) {
        first->dynamicCall("Select()");
        first->dynamicCall("Activate()");
        delete first;
    }
}

} // namespace SplitCopy
