/*
 * Settles three things for a split by column values: which columns a sheet is split on, whether
 * its range is large enough, and under which folders and stem a piece is written. Only the column
 * lookup keeps state: the first sheet's call stores the titles that later sheets are matched
 * against, so the sheets must be asked in task order. The naming functions only assemble parts,
 * and the rules offered to the user correspond to the cases they handle.
 */
#include "tools/split/SplitFields.h"

#include "dialogs/NameSetDialog.h"
#include "workers/TextFunctions.h"

#include <QDebug>

namespace SplitFields {

SplitColumns::SplitColumns(const SplitInfo &info)
    : m_info(info)
{
}

QVector<int> SplitColumns::forSheet(const SheetInfo &sheet, bool firstOfTask, const HeadOfColumns &headOfColumns,
                                    const HeadOfRange &headOfRange)
{
    if (m_info.locateMode != 1)
        return m_info.splitColumns;
    // With firstRow 3 and headRows 2 the head is rows 3 to 4; with headRows 0 the last row lies
    // before the first.
    const int lastHeadRow = sheet.firstRow + m_info.headRows - 1;
    if (firstOfTask) {
        m_titles = headOfColumns(sheet.firstRow, lastHeadRow, m_info.splitColumns);
        qDebug() << "动态寻找标题 firstHeadList =" << m_titles;
        return m_info.splitColumns;
    }
    const QList<QStringList> head = headOfRange(sheet.firstRow, lastHeadRow, sheet.firstCol, sheet.lastCol);
    qDebug() << "动态寻找标题 headList = " << head;
    QVector<int> found;
    for (const QStringList &title : m_titles) {
        const int at = head.indexOf(title);
        // The index counts from the range's first column: firstCol 2 and a match at index 3 give
        // sheet column 5.
        if (at >= 0)
            found.append(sheet.firstCol + at);
    }
    // A title that was not found leaves the list short, and a partial key would mix groups, so
    // nothing is returned. The empty test is needed for itself: with no ticked columns the sizes
    // would be equal.
    if (m_titles.isEmpty() || found.size() < m_info.splitColumns.size())
        return {};
    return found;
}

QString sheetTooSmall(const SheetInfo &sheet, const SplitInfo &info)
{
    const int rows = sheet.lastRow - sheet.firstRow + 1;
    const int columns = sheet.lastCol - sheet.firstCol + 1;
    const int covered = info.headRows + info.tailRows;
    // Rows 3 to 5 with two head rows and one tail row give 3 against 3, so no data row is left.
    // The three texts go into one arg() call so that a "%2" inside a sheet name is not replaced.
    if (rows <= covered)
        return QStringLiteral("【%1】提取总行数：%2，小于等于表头+表尾行数：%3，跳过")
            .arg(sheet.name, QString::number(rows), QString::number(covered));
    if (columns < info.splitColumns.size())
        return QStringLiteral("总列数：%1，小于拆分列个数：%2，跳过").arg(columns).arg(info.splitColumns.size());
    return QString();
}

OutputName outputName(int exportMode, NameType type, const QString &base, const QString &sheet, const QString &key,
                      bool severalSheets)
{
    const QString dash = QStringLiteral("-");
    if (exportMode == 2) {
        switch (type) {
        case NameType::SheetName:
            return {{base}, sheet};
        case NameType::FileSheetName:
            return {{}, base + dash + sheet};
        default:
            return {{sheet}, base};
        }
    }
    switch (type) {
    case NameType::SheetName:
        return {{base, key}, sheet};
    case NameType::SheetCellText:
        return {{base}, sheet + dash + key};
    case NameType::FileCellText:
        return {{sheet}, base + dash + key};
    case NameType::FileSheetCellText:
        return {{}, base + dash + sheet + dash + key};
    // CellText comes here. With several sheets the sheet's folder keeps equal keys apart, as in
    // base/S1/x and base/S2/x.
    default:
        return {severalSheets ? QStringList{base, sheet} : QStringList{base}, key};
    }
}

OutputName bookOutputName(NameType type, const QString &base, const QString &keyText)
{
    // An empty key names its workbook "工作簿", also after the file's name.
    const QString key = validName(keyText, 1);
    switch (type) {
    case NameType::FileName:
        return {{key}, base};
    case NameType::FileCellText:
        return {{}, base + QLatin1Char('-') + key};
    default:
        return {{base}, key};
    }
}

QList<NameType> bookNameChoices()
{
    return {NameType::CellText, NameType::FileName, NameType::FileCellText};
}

QList<NameType> nameChoices(int exportMode)
{
    // CellText here and FileName below have no case of their own in outputName and take its
    // default branches.
    if (exportMode == 1)
        return {NameType::CellText, NameType::SheetName, NameType::SheetCellText, NameType::FileCellText,
                NameType::FileSheetCellText};
    return {NameType::FileName, NameType::SheetName, NameType::FileSheetName};
}

} // namespace SplitFields

namespace SplitFields {

void chooseName(QWidget *page, const QList<NameType> &choices, const std::function<void(NameType)> &onChosen)
{
    auto *dialog = new NameSetDialog(choices, page, QStringLiteral("请选择拆分后的文件名"));
    QObject::connect(dialog, &NameSetDialog::signalOnNameSetDialogAccept, page, onChosen);
    // exec() returns only once the dialog is closed, so the dialog may be released right after it.
    dialog->exec();
    dialog->deleteLater();
}

} // namespace SplitFields
