#pragma once
// What the splits by column values share in both working modes: finding the split columns of each sheet (by their
// numbers, or by the titles of the first sheet's ticked columns), the group key of a data row and its key text, and
// the output names by NameType.
#include "dialogs/NameType.h"
#include "tools/split/SplitInfo.h"
#include "workers/WorkBookInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace SplitFields {

// The split columns of each sheet of a task, in the order of the ticked columns.
class SplitColumns
{
public:
    explicit SplitColumns(const SplitInfo &info);

    // The head texts of rows firstRow..lastRow for each of the given columns, or for every column of an interval.
    using HeadOfColumns = std::function<QList<QStringList>(int firstRow, int lastRow, const QVector<int> &columns)>;
    using HeadOfRange = std::function<QList<QStringList>(int firstRow, int lastRow, int firstCol, int lastCol)>;

    // The split columns of a sheet (1-based sheet column numbers). By number every sheet uses the ticked ones. By
    // title the task's first sheet uses the ticked ones and keeps their titles; each later sheet uses the first of
    // its range's columns whose titles equal them, in the same order. Empty when not all titles were found, or
    // when the first sheet gave no titles.
    QVector<int> forSheet(const SheetInfo &sheet, bool firstOfTask, const HeadOfColumns &headOfColumns,
                          const HeadOfRange &headOfRange);

private:
    SplitInfo m_info;
    QList<QStringList> m_titles;
};

// The warning for a sheet too small to be split: its range has no data rows between the head and tail rows, or
// fewer columns than there are split columns. Empty when it can be split.
QString sheetTooSmall(const SheetInfo &sheet, const SplitInfo &info);

// The key text of a group: its texts joined with "-"; the log shows them joined with ";".
inline QString keyText(const QStringList &key)
{
    return key.join(QLatin1Char('-'));
}

// An output of the export folder: the sub-folders and the file's stem, each to be cleaned as a file name.
struct OutputName
{
    QStringList folders;
    QString stem;
};

// Where a piece goes by the export mode (1 one workbook per group, 2 one per sheet) and the naming rule, given the
// workbook's base name, the sheet's name, the group's key text (export mode 1) and whether the workbook lists
// several sheets.
OutputName outputName(int exportMode, NameType type, const QString &base, const QString &sheet, const QString &key,
                      bool severalSheets);

// Where the multi-sheet split writes a key's workbook: base/key (单元格文字), key/base (原文件名) or base-key
// (原文件名+单元格文字).
OutputName bookOutputName(NameType type, const QString &base, const QString &key);
// The naming rules the multi-sheet split offers.
QList<NameType> bookNameChoices();

// The naming rules offered after the settings: five for one workbook per group, three for one per sheet.
QList<NameType> nameChoices(int exportMode);

} // namespace SplitFields

class QWidget;

namespace SplitFields {

// Asks for the naming rule among `choices` ("请选择拆分后的文件名"); a confirmed rule reaches `onChosen` while the
// dialog is still open. Closing the dialog calls nothing.
void chooseName(QWidget *page, const QList<NameType> &choices, const std::function<void(NameType)> &onChosen);

} // namespace SplitFields
