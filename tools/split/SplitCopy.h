#pragma once
// The trimmed copy of the call-mode splits by column values: a file copy of the input workbook opened in the office
// suite, from which sheets and data rows are deleted, so that everything the suite keeps stays (formulas, styles,
// rows and columns outside the range), then saved as the xlsx output. The copy is made in a working folder of its
// own: an output path only ever holds a saved, trimmed workbook.
#include "workers/RowTeam.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class QAxObject;
class WorkerCom;

namespace SplitCopy {

class TrimmedCopy
{
public:
    explicit TrimmedCopy(WorkerCom *worker);
    // Closes the workbook without saving and deletes the working file.
    ~TrimmedCopy();
    TrimmedCopy(const TrimmedCopy &) = delete;
    TrimmedCopy &operator=(const TrimmedCopy &) = delete;

    // Copies the input workbook and opens the copy with its sheets, for the output `outputPath`. False after the
    // failure was reported ("导出失败：复制文件失败：", "打开工作簿失败：", "打开工作表集合失败：" with the output path).
    bool open(const QString &inputPath, const QString &outputPath);
    bool isOpen() const { return m_book; }
    // The input is a csv file: its copy has one sheet, which the suite names after the working file, not as the
    // page lists it.
    bool isCsv() const { return m_csv; }
    QAxObject *book() const { return m_book; }
    QAxObject *sheets() const { return m_sheets; }

    // The sheet at the 1-based position, or null after "打开工作表失败：" with the output path was reported. The
    // caller deletes it.
    QAxObject *sheet(int position);
    int sheetCount();
    // Deletes every sheet whose name differs from `name` (a csv copy keeps its one sheet); false after a reported
    // failure, also "打开工作表失败：" with the output path when the copy has no sheet of that name.
    bool keepOnlySheet(const QString &name);

    // Saves the copy as the xlsx output (the checked save) and closes it. False after a reported failure. With
    // `notes`, what the save left out is added there rather than logged.
    bool saveAs(const QString &path, QStringList *notes = nullptr);
    // Closes the copy without saving.
    void close();

private:
    WorkerCom *m_worker;
    QTemporaryDir m_folder;
    QString m_workingPath;
    QString m_outputPath;
    QString m_inputName; // the user's file name, which the log shows
    QAxObject *m_book = nullptr;
    QAxObject *m_sheets = nullptr;
    bool m_csv = false;
};

// Takes out of a save's `notes` those naming the kinds of objects of a sheet it left out, as it could not convert
// them or they read a sheet it does not hold (of one of `sheets`, when given), giving the kinds by the name of the
// sheet; the other notes stay.
QHash<QString, QStringList> takeLeftOut(QStringList &notes, const QStringList &sheets = QStringList());

// Deletes the whole rows of `runs` (ascending) from the last run to the first, so the numbers of the runs above
// stay valid; stops when the task is cancelled.
void deleteRows(WorkerCom *worker, QAxObject *sheet, const QList<RowTeam> &runs);
// Makes the sheet active with its cell A1 selected.
void selectFirstCell(QAxObject *sheet);

} // namespace SplitCopy
