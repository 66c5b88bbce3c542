// Sheets of a workbook: counting, naming, opening one sheet and finding its used size, adding sheets.
#include "SheetDoc.h"

#include "sheetdoc_p.h"

#include "csvreader.h"
#include "xls.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTextCodec>

using SheetDocPrivate::XlsFullWidthColumns;
using SheetDocPrivate::XlsTallSheetRows;

// For xlsx and xls each call also refreshes m_sheetCount from the model or the tab list, while a
// csv answers 1 without touching it. The xls count is that of m_xlsTabs, so chart sheets are in
// it. With nothing open the failure is reported and 0 comes back, which makes loops over the count
// do nothing.
int SheetDoc::sheetCount()
{
    switch (m_fileType) {
    case XlsxType:
        m_sheetCount = m_xlsx->workbook()->sheetCount();
        return m_sheetCount;
    case XlsType:
        m_sheetCount = m_xlsTabs.size();
        return m_sheetCount;
    case CsvType:
        return 1;
    default:
        reportNotOpen();
        return 0;
    }
}

QStringList SheetDoc::sheetNames()
{
    switch (m_fileType) {
    case XlsxType:
        return m_xlsx->sheetNames();
    case XlsType: {
        QStringList names;
        for (int i = 0; i < m_xlsTabs.size(); ++i)
            names.append(sheetName(i));
        return names;
    }
    case CsvType:
        return {m_baseName};
    default:
        reportNotOpen();
        return {};
    }
}

QString SheetDoc::sheetName(int index)
{
    // The check goes through sheetCount(), so a call with nothing open is reported there and ends
    // here; the default branch below is then reached by a csv only.
    if (index < 0 || index >= sheetCount())
        return QString();
    switch (m_fileType) {
    case XlsxType:
        return m_xlsx->workbook()->sheet(index)->sheetName();
    case XlsType:
        // An entry of m_xlsTabs that is 0 or more is the reader's worksheet index; a negative one
        // stands for chart k, stored as -k - 1. So -1 gives chart 0 and -3 gives chart 2.
        return m_xlsTabs.at(index) < 0 ? m_xlsChartNames.value(-m_xlsTabs.at(index) - 1)
                                       : QString::fromStdString(m_xlsBook->sheetName(m_xlsTabs.at(index)));
    default:
        return m_baseName;
    }
}

QString SheetDoc::activeSheetName() const
{
    switch (m_fileType) {
    case XlsxType: {
        const Xlsx::AbstractSheet *sheet = m_xlsx->workbook()->activeSheet();
        return sheet ? sheet->sheetName() : QString();
    }
    case XlsType: // the reader knows no active sheet: only a lone sheet is certain
        // Both counts are needed: a book whose lone tab is a chart sheet has one tab but no
        // worksheet, and sheetName(0) must not be asked of it.
        return m_xlsTabs.size() == 1 && m_xlsBook->sheetCount() == 1 ? QString::fromStdString(m_xlsBook->sheetName(0))
                                                                     : QString();
    case CsvType:
        return m_baseName;
    default:
        return QString();
    }
}

// Hidden and very hidden xls worksheets both count as not visible. An xls index out of range, and
// any index of a csv, gives true; an xlsx index for which the workbook has no sheet gives false.
bool SheetDoc::sheetVisible(int index) const
{
    if (m_fileType == XlsType && m_xlsBook) { // an xls sheet's state is its BOUNDSHEET's
        if (index < 0 || index >= m_xlsTabs.size())
            return true;
        const int tab = m_xlsTabs.at(index);
        return tab < 0 ? m_xlsChartsShown.value(-tab - 1)
                       : m_xlsBook->sheets()[size_t(tab)].visibility == Xls::SheetVisibility::Visible;
    }
    if (m_fileType != XlsxType)
        return true;
    const Xlsx::AbstractSheet *sheet = m_xlsx->workbook()->sheet(index);
    return sheet && sheet->isVisible();
}

bool SheetDoc::isChartSheet(int index) const
{
    if (m_fileType == XlsType && m_xlsBook)
        return index >= 0 && index < m_xlsTabs.size() && m_xlsTabs.at(index) < 0;
    // A negative index is turned into a null sheet here, before it can reach the workbook.
    const Xlsx::AbstractSheet *sheet = m_xlsx && index >= 0 ? m_xlsx->workbook()->sheet(index) : nullptr;
    return sheet && sheet->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet;
}

// Gives a position among all tabs, fit for openSheet(int), and not the reader's own worksheet
// index. With tabs {-1, 0, 1} the first is a chart, so the result is 1. A book holding only chart
// sheets gives -1.
int SheetDoc::firstWorksheet() const
{
    if (m_fileType == XlsType && m_xlsBook) {
        for (int i = 0; i < m_xlsTabs.size(); ++i)
            if (m_xlsTabs.at(i) >= 0)
                return i;
        return -1;
    }
    if (!m_xlsx)
        return m_fileType == CsvType ? 0 : -1;
    const Xlsx::Workbook *book = m_xlsx->workbook();
    for (int i = 0; i < book->sheetCount(); ++i) {
        const Xlsx::AbstractSheet *sheet = book->sheet(i);
        if (sheet && sheet->sheetType() == Xlsx::AbstractSheet::ST_WorkSheet)
            return i;
    }
    return -1;
}

bool SheetDoc::openFirstWorksheet()
{
    const int first = firstWorksheet();
    // Without a worksheet openSheet is not called, so no error is signalled and the state of a
    // sheet opened earlier stays as it was.
    return first >= 0 && openSheet(first);
}

int SheetDoc::visibleSheetCount()
{
    if (m_fileType == CsvType)
        return 1;
    const int count = sheetCount();
    // For any other type sheetCount() has already reported the failure, and count is 0.
    if (m_fileType != XlsxType && m_fileType != XlsType)
        return count;
    int visible = 0;
    for (int i = 0; i < count; ++i)
        visible += sheetVisible(i) ? 1 : 0;
    return visible;
}

// Counts xls worksheets in the Hidden state only, so one that is VeryHidden is in neither this
// count nor visibleSheetCount(). Three worksheets, one in each state, give 1 here and 1 there out
// of 3. Xls chart sheets have just a shown flag, and each one not shown counts here.
int SheetDoc::hideSheetCount()
{
    if (m_fileType == CsvType)
        return 0;
    const int count = sheetCount();
    if (m_fileType == XlsType && m_xlsBook) {
        int hidden = 0;
        for (const Xls::SheetInfo &sheet : m_xlsBook->sheets())
            hidden += sheet.visibility == Xls::SheetVisibility::Hidden ? 1 : 0;
        for (int k = 0; k < m_xlsChartsShown.size(); ++k)
            hidden += m_xlsChartsShown.at(k) ? 0 : 1;
        return hidden;
    }
    if (m_fileType != XlsxType)
        return count;
    int hidden = 0;
    for (int i = 0; i < count; ++i) {
        const Xlsx::AbstractSheet *sheet = m_xlsx->workbook()->sheet(i);
        hidden += sheet && sheet->isHidden() ? 1 : 0;
    }
    return hidden;
}

Xlsx::Worksheet *SheetDoc::currentWorksheet() const
{
    return m_fileType == XlsxType ? m_xlsx->currentWorksheet() : nullptr;
}

// Index is a tab position from 0, chart sheets included. The helper for the file type does the
// opening and fills m_rows and m_cols; a failure on any path ends in resetSheetState(), so the
// helpers can return false without tidying up the shared sheet state themselves.
bool SheetDoc::openSheet(int index)
{
    bool opened = false;
    switch (m_fileType) {
    case XlsxType:
        opened = openXlsxSheet(index);
        break;
    case XlsType:
        if (index < 0 || index >= m_xlsTabs.size()) { // the xls reader's own words for a sheet it does not have
            emit signExcelError(QStringLiteral("工作表打开失败：%1").arg(m_filePath));
        } else if (m_xlsTabs.at(index) < 0) { // a chart sheet has no cells to open
            emit signExcelError(QStringLiteral("打开工作表失败：%1 %2").arg(m_filePath, sheetName(index)));
        } else {
            opened = openXlsSheet(m_xlsTabs.at(index));
            // Two indexes are kept for xls: openXlsSheet stores the reader's worksheet index in
            // m_xlsSheetIndex, and m_sheetIndex takes the tab position. With tabs {-1, 0}, opening
            // tab 1 leaves them at 0 and 1.
            if (opened)
                m_sheetIndex = index;
        }
        break;
    case CsvType:
        opened = openCsvSheet();
        break;
    default:
        emit signExcelError(QStringLiteral("文件类型不支持：%1").arg(m_fileName));
        break;
    }
    if (!opened)
        resetSheetState();
    return opened;
}

// A csv has one sheet, so any name opens it. For xls the name must match exactly, case included,
// because it is looked up with QStringList::indexOf.
bool SheetDoc::openSheet(const QString &name)
{
    if (m_fileType == CsvType)
        return openSheet(0);
    const int index = m_fileType == XlsxType ? m_xlsx->workbook()->sheetIndex(name) : sheetNames().indexOf(name);
    if (index < 0) {
        emit signExcelError(QStringLiteral("打开工作表失败：未找到表名：%1 %2").arg(m_filePath, name));
        resetSheetState();
        return false;
    }
    return openSheet(index);
}

bool SheetDoc::openXlsxSheet(int index)
{
    const Xlsx::Workbook &book = *m_xlsx->workbook();
    const int count = book.sheetCount();
    // Only a workbook newly made in this object may have no sheets: it gets a default one,
    // whatever index was asked for. A file that was read and holds none is an error.
    if (count == 0) {
        if (!m_isNew) {
            emit signExcelError(QStringLiteral("表格内容为空：%1").arg(m_filePath));
            return false;
        }
        if (!m_xlsx->addSheet(QStringLiteral("Sheet1"))) {
            emit signExcelError(QStringLiteral("创建默认工作表失败：%1").arg(m_filePath));
            return false;
        }
        m_rows = 0;
        m_cols = 0;
        m_sheetIndex = 0;
        m_sheetCount = 1;
        return true;
    }
    if (index < 0 || index >= count) {
        emit signExcelError(QStringLiteral("工作表序号超范围：%1 没有第%2个工作表").arg(m_filePath, QString::number(index + 1)));
        return false;
    }
    if (!m_xlsx->selectSheet(index)) {
        emit signExcelError(QStringLiteral("打开工作表失败：%1 %2").arg(m_filePath, book.sheet(index)->sheetName()));
        return false;
    }
    m_sheetIndex = index;
    m_sheetCount = count;
    // Known from the stored cells without a walk, however far a formatted blank lies.
    m_rows = qMax(0, m_xlsx->lastValidRow());
    // Columns are asked for only when there are rows, and negative answers become 0, so both
    // members can be used as loop limits as they are.
    m_cols = m_rows > 0 ? qMax(0, m_xlsx->lastValidCol()) : 0;
    // The loop stops at the first text it meets. Three cells in row 1 that all read as empty first
    // give 1 row and 3 columns, then 0 and 0.
    if (m_rows == 1) { // a single row of empty texts counts as an empty sheet
        bool empty = true;
        for (int col = 1; col <= m_cols && empty; ++col)
            empty = readText(1, col).isEmpty();
        if (empty) {
            m_rows = 0;
            m_cols = 0;
        }
    }
    // Rows without columns hold nothing to read, so an empty sheet has 0 in both members.
    if (m_cols == 0)
        m_rows = 0;
    return true;
}

// Index is the reader's worksheet index, not a tab position; openSheet(int) translates it first.
// The previous sheet is closed before the new one is loaded, so a failed open does not leave the
// old one current.
bool SheetDoc::openXlsSheet(int index)
{
    closeXlsSheet();
    // release() ends the smart pointer's ownership, so m_xlsSheet is a plain pointer that nothing
    // deletes on its own.
    m_xlsSheet = m_xlsBook->worksheet(index).release();
    if (!m_xlsSheet) {
        emit signExcelError(QStringLiteral("工作表打开失败：%1").arg(m_filePath));
        return false;
    }
    const Xls::ParseResult result = m_xlsSheet->parse();
    if (result != Xls::ParseResult::Ok) {
        QString message;
        switch (result) {
        case Xls::ParseResult::OpenError:
            message = QStringLiteral("文件打开异常：%1");
            break;
        case Xls::ParseResult::SeekError:
            message = QStringLiteral("文件定位异常：%1");
            break;
        case Xls::ParseResult::ReadError:
            message = QStringLiteral("文件读取异常：%1");
            break;
        case Xls::ParseResult::ParseError:
            message = QStringLiteral("文件解析异常：%1");
            break;
        default:
            message = QStringLiteral("文件载入异常：%1");
            break;
        }
        // Closed before the signal goes out, so that a directly connected slot does not meet the
        // sheet that failed to parse.
        closeXlsSheet();
        emit signExcelError(message.arg(m_filePath));
        return false;
    }
    m_xlsSheetIndex = index;
    m_cols = m_xlsSheet->columnCount();
    // lastRow() counts from 0, so a last row of 9 means 10 rows.
    m_rows = m_xlsSheet->lastRow() + 1;

    // Only cells that have records can hold text, so both searches walk the cell records. The extent is that of the
    // values the file stores, as a listing of the file finds it: nothing is computed for it.
    const auto storedText = [this](int row, int col) { return valueText(readXls(row, col, Qt::DisplayRole)); };
    // Takes a row counted from 1, while cell records count rows and columns from 0. Records past
    // m_cols are ignored, as they lie outside the extent.
    auto rowHasText = [this, &storedText](int row) {
        for (const Xls::Cell &cell : m_xlsSheet->cellsInRow(row - 1))
            if (cell.column < m_cols && !storedText(row, cell.column + 1).isEmpty())
                return true;
        return false;
    };
    // Walks up from the bottom and stops at the first row with text, so a tall sheet with a long
    // formatted tail costs only that tail. If no row from 2 down has text, the reader's row count
    // stands.
    if (m_rows > XlsTallSheetRows) {
        for (int row = m_rows; row >= 2; --row) {
            if (rowHasText(row)) {
                m_rows = row;
                break;
            }
        }
    }
    // Runs after the rows were cut, so that fewer of them are searched. A cell's text is read only
    // if the cell lies right of the best column so far. Texts in columns 1, 3 and 6 give m_cols 6;
    // a result below 2 leaves the full width.
    if (m_cols == XlsFullWidthColumns) {
        int lastColumn = 0;
        for (int row = 1; row <= m_rows; ++row)
            for (const Xls::Cell &cell : m_xlsSheet->cellsInRow(row - 1))
                if (cell.column + 1 > lastColumn && !storedText(row, cell.column + 1).isEmpty())
                    lastColumn = cell.column + 1;
        if (lastColumn >= 2)
            m_cols = lastColumn;
    }
    return true;
}

bool SheetDoc::openCsvSheet()
{
    // Index 0 doubles as the mark that the data is loaded. Reading again here would throw away
    // edits held in m_csvData.
    if (m_sheetIndex == 0) // read once; changes made since are kept
        return true;
    m_csvData.clear();
    m_csvRead = Csv::ReadReport();
    QTextCodec *codec = QTextCodec::codecForName(m_csvCodec.toLatin1());
    if (m_isNew && !QFileInfo::exists(m_filePath)) {
        // A csv file still to be written starts as an empty sheet in the configured codec.
        if (codec)
            m_csvRead.codecName = codec->name();
    } else if (!codec
               || !Csv::Reader::readToData(m_filePath, m_csvData, m_csvSplit, QStringLiteral("\""), codec, &m_csvRead)) {
        // The report is cleared so that it does not describe a read that failed. No signal is
        // emitted on this path; the caller learns of the failure from the result.
        m_csvRead = Csv::ReadReport();
        return false;
    }
    if (m_csvRead.fellBack)
        emit signExcelWarning(QStringLiteral("【%1】不是%2编码，已按%3编码读取")
                                  .arg(m_fileName, m_csvCodec, QString::fromLatin1(m_csvRead.codecName)));
    // Set only once the data is in place, since the check at the top goes by it.
    m_sheetIndex = 0;
    m_rows = m_csvData.rowCount();
    m_cols = 0;
    // Rows of a csv may differ in length, so the widest one counts: rows of 2, 5 and 3 cells give
    // 5 columns.
    for (int row = 0; row < m_rows; ++row)
        m_cols = qMax(m_cols, m_csvData.columnCount(row));
    return true;
}

// An xlsx is asked afresh on each call, so the answer can differ from m_rows: a lone row of empty
// texts gives 1 here, while openXlsxSheet has set m_rows to 0. The other types return the member.
int SheetDoc::lastValidRow() const
{
    if (m_fileType == XlsxType)
        return m_xlsx->lastValidRow();
    return m_rows;
}

int SheetDoc::lastValidCol() const
{
    if (m_fileType == XlsxType)
        return m_xlsx->lastValidCol();
    return m_cols;
}

Xlsx::CellRange SheetDoc::usedRange() const
{
    if (m_fileType == XlsxType) {
        const Xlsx::CellRange used = m_xlsx->dimension();
        // The range is stretched to start at the first cell, so stored cells in C3:F9 give A1:F9,
        // and positions in the range equal sheet coordinates.
        return used.isValid() ? Xlsx::CellRange(1, 1, used.lastRow(), used.lastColumn()) : Xlsx::CellRange();
    }
    if (m_rows < 1 || m_cols < 1)
        return Xlsx::CellRange();
    return Xlsx::CellRange(1, 1, m_rows, m_cols);
}

// The stem gives way and the suffix is kept whole: 31 characters with "-2" keep 29 of the stem,
// for 31 in all. A suffix of 31 or more leaves nothing of the stem.
QString SheetDoc::sheetNameWithSuffix(const QString &stem, const QString &suffix)
{
    constexpr int MaxSheetName = 31;
    QString head = stem.left(qMax(0, MaxSheetName - suffix.size()));
    // A cut in the middle of a surrogate pair would leave half a character at the end, so that
    // half is dropped and the name comes out one shorter.
    if (head.size() < stem.size() && !head.isEmpty() && head.at(head.size() - 1).isHighSurrogate())
        head.chop(1);
    return head + suffix;
}

QString SheetDoc::copySheetName(const QString &wanted, const QStringList &existing)
{
    if (!existing.contains(wanted, Qt::CaseInsensitive))
        return wanted;
    // The search starts at the count of names that begin with the wanted one. With "Data" and
    // "Data-2" taken it starts at 2, finds "Data-2" in use and gives "Data-3". Both the count and
    // the test ignore case.
    int number = 0;
    for (const QString &name : existing)
        number += name.startsWith(wanted, Qt::CaseInsensitive) ? 1 : 0;
    QString name;
    do
        name = sheetNameWithSuffix(wanted, QLatin1Char('-') + QString::number(number++));
    while (existing.contains(name, Qt::CaseInsensitive));
    return name;
}

QString SheetDoc::copySheetName(const QString &wanted, const Xlsx::Workbook &book)
{
    return book.isSheetNameTaken(wanted) ? copySheetName(wanted, book.sheetNames()) : wanted;
}

// On success the new sheet is also the selected one, so writes that follow go to it. newName is
// filled before the sheet is added and keeps the chosen name even if a later step fails; a sheet
// that was added but could not be selected stays in the workbook.
bool SheetDoc::addSheetForCopy(const QString &name, QString &newName)
{
    if (m_fileType != XlsxType)
        return false;
    if (name.isEmpty()) {
        emit signExcelError(QStringLiteral("未获取到原文件的工作表名"));
        return false;
    }
    newName = copySheetName(name, *m_xlsx->workbook());
    if (!m_xlsx->addSheet(newName)) {
        emit signExcelError(QStringLiteral("<%1>添加工作表<%2>失败").arg(m_filePath, newName));
        return false;
    }
    if (!m_xlsx->selectSheet(newName)) {
        emit signExcelError(QStringLiteral("<%1>打开工作表<%2>失败").arg(m_filePath, newName));
        return false;
    }
    return true;
}

bool SheetDoc::addSheetNameForCopySheet(const QString &name, QString &newName)
{
    // The save runs only after the sheet was added and selected. If it fails, the result is false
    // although the sheet is in the model.
    return addSheetForCopy(name, newName) && SheetDocPrivate::saveXlsx(*this);
}

namespace {

// The empty workbooks written by createXlsx as new files, by absolute path: what the file held and how it looked
// on disk right after, so that an open of the very same file may build it in memory instead of reading it.
struct WrittenEmpty
{
    QStringList names;
    qint64 size = 0;
    QDateTime modified;
};

// Guards writtenEmpty, which createXlsx fills and writtenEmptyXlsx empties. The package cache has
// a lock of its own, already released when this one is taken.
QMutex writtenLock;
QHash<QString, WrittenEmpty> writtenEmpty;

// The package of an empty workbook with these sheets. Outputs made one after another take the same names, so the
// last one is kept for the rest of the same second (its properties carry the time it was made).
QByteArray emptyPackage(const QStringList &names)
{
    static QMutex lock;
    static QStringList lastNames;
    static QByteArray lastPackage;
    static qint64 lastSecond = -1;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    QMutexLocker locker(&lock);
    // The order of the names counts, since it is the order of the sheets. The lock is held through
    // the build below, so callers on other threads wait for it and may then find their package
    // ready.
    if (names == lastNames && second == lastSecond)
        return lastPackage;
    Xlsx::Document document;
    for (const QString &name : names)
        if (!document.addSheet(name))
            return QByteArray();
    QByteArray package;
    if (!document.saveToData(&package))
        return QByteArray();
    // Stored only after a complete build, so a failure leaves the earlier package in the cache.
    lastNames = names;
    lastPackage = package;
    lastSecond = second;
    return package;
}

} // namespace

bool SheetDoc::createXlsx(const QString &path, const QStringList &names)
{
    if (path.isEmpty() || names.isEmpty())
        return false;
    // Built in memory first, so names that cannot be added leave an existing file untouched.
    const QByteArray package = emptyPackage(names);
    if (package.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so links are tested
    // separately and take the replacing save below.
    if (!info.exists() && !info.isSymLink()) {
        // A new file holds nobody's data: it is written without waiting for the disk, and a failed write leaves
        // nothing behind.
        QFile file(path);
        // NewOnly makes the open fail if the file has appeared since the check, so neither the
        // write nor the removal below can touch a file made by someone else.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        // write() may only fill a buffer; flush() brings out an error such as a full disk while
        // the file can still be removed.
        if (file.write(package) != package.size() || !file.flush()) {
            file.close();
            QFile::remove(path);
            return false;
        }
        file.close();
        // A second QFileInfo is needed because the first may hold what it learned before the file
        // existed. It is made after close(), so size and time are the final ones.
        const QFileInfo written(path);
        QMutexLocker locker(&writtenLock);
        writtenEmpty.insert(written.absoluteFilePath(), {names, written.size(), written.lastModified()});
        return true;
    }
    // The save replaces a file already there in one step, and only once the new one is complete: a failed save
    // leaves it as it was.
    Xlsx::Document document;
    for (const QString &name : names)
        if (!document.addSheet(name))
            return false;
    return document.saveAs(path);
}

// Gives the sheet names once per written file: the entry is removed whether or not it still fits,
// so a second call for the same path returns an empty list. An empty list tells the caller to read
// the file.
QStringList SheetDoc::writtenEmptyXlsx(const QString &path)
{
    const QFileInfo info(path);
    QMutexLocker locker(&writtenLock);
    const auto found = writtenEmpty.constFind(info.absoluteFilePath());
    if (found == writtenEmpty.constEnd())
        return {};
    // Copied before the erase, which ends the life of the entry the iterator points to.
    const WrittenEmpty written = found.value();
    writtenEmpty.erase(found);
    // Anything done to the file since makes it a file to read.
    if (!info.isFile() || info.isSymLink() || info.size() != written.size || info.lastModified() != written.modified)
        return {};
    return written.names;
}
