// The operations of the "身份证号" submenu that work on the GUI thread, and the three division lookups, which run
// as worker requests.
#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"

#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QLabel>

namespace DataTools {

namespace {

constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;

// The text as displayed; an empty cell gives an empty text, which the callers test for or pass on
// to checkIdCard.
QString sourceText(DataToolBox *page, int row, int col)
{
    return page->model->data(page->model->index(row, col), Qt::DisplayRole).toString();
}

void writeCell(DataToolBox *page, int row, int col, const QVariant &value)
{
    page->model->setData(page->model->index(row, col), value, Qt::EditRole);
}

// Centres the result cell and gives it the source cell's font.
void centreWithFont(DataToolBox *page, int row, int col)
{
    GridStore *model = page->model;
    // Both calls address col + 1, so the result column must have been inserted before. The
    // alignment is set on the result cell alone; only the font comes from the source.
    model->setData(row, col + 1, centred, Qt::TextAlignmentRole);
    model->copyData(row, col, row, col + 1, Qt::FontRole);
}

// The shape of the result-column operations on valid numbers: empty cells are left alone, invalid numbers get
// their check text, valid ones what `write` puts there.
template <class Write>
void forEachValidNumber(DataToolBox *page, int col, int rowCount, const QString &header, const QString &status,
                        Write write)
{
    // The flag is raised before the column is inserted and lowered only after the batch below has
    // closed, so it covers the whole change to the model.
    page->isRunning = true;
    // The writes go to col + 1. Without the insertion first they would overwrite the column that
    // stood to the right of the numbers.
    page->insertResultColumn(col, header);
    {
        // The inner braces end the batch before the flag is lowered and the status text is shown.
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QString text = sourceText(page, r, col);
            if (text.isEmpty())
                continue;
            const QString check = checkIdCard(text);
            // checkIdCard answers with a text, and exactly this one means valid. Whatever else it
            // returns is itself the message for the result cell.
            if (check != QStringLiteral("校验正确")) {
                writeCell(page, r, col + 1, check);
                continue;
            }
            // `write` sees only non-empty texts that passed the check, so it can take its parts
            // from them without testing again. It may also leave the cell blank.
            write(r, text);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(status);
}

} // namespace

// Works in place: the cleaned text replaces the source cell and no result column is added.
void cleanIdCards(DataToolBox *page, int col, int rowCount)
{
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            QString text = sourceText(page, r, col);
            // Typing slips are mapped to the characters a number can hold, digits and a final X.
            // Full-width X and x become X here, while an ASCII x is left to the toUpper at the
            // end. The letter O in its four forms, full-width or ASCII, becomes the digit 0, which
            // loses nothing because no valid number contains an O.
            text.replace(QChar(0xFF38), QLatin1Char('X'));
            text.replace(QChar(0xFF58), QLatin1Char('X'));
            text.replace(QChar(0xFF2F), QLatin1Char('0'));
            text.replace(QChar(0xFF4F), QLatin1Char('0'));
            text.replace(QLatin1Char('O'), QLatin1Char('0'));
            text.replace(QLatin1Char('o'), QLatin1Char('0'));
            removeBlank(text, true, true);
            text.remove(QLatin1Char('\''));
            text.remove(QLatin1Char('"'));
            // Every cell ends as text, an empty one included.
            writeCell(page, r, col, text.toUpper() + QString(QLatin1String("")));
        }
    }
    page->labelMessage->setText(QStringLiteral("处理完成"));
}

// Unlike forEachValidNumber, this hands every row to checkIdCard, empty cells included, and writes
// the answer for valid numbers too.
void checkIdCards(DataToolBox *page, int col, int rowCount)
{
    page->insertResultColumn(col, QStringLiteral("身份证号校验"));
    GridStore *model = page->model;
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            writeCell(page, r, col + 1, checkIdCard(sourceText(page, r, col)));
            model->copyData(r, col, r, col + 1, Qt::FontRole);
        }
    }
    page->labelMessage->setText(QStringLiteral("校验完成"));
}

void extractBirthDates(DataToolBox *page, int col, int rowCount)
{
    forEachValidNumber(page, col, rowCount, QStringLiteral("出生日期"), QStringLiteral("提取出生日期完成"),
                       [page, col](int r, const QString &text) {
                           writeCell(page, r, col + 1, getIdCardBirthDate(text));
                           centreWithFont(page, r, col);
                       });
}

void extractBirthMonths(DataToolBox *page, int col, int rowCount)
{
    forEachValidNumber(page, col, rowCount, QStringLiteral("出生年月"), QStringLiteral("提取出生年月完成"),
                       [page, col](int r, const QString &text) {
                           // The date is reduced to a text. A single M gives the month without a
                           // leading zero, so 5 March 1990 becomes "1990年3月".
                           const QDate date = getIdCardBirthDate(text);
                           // Without a date the result cell stays blank and unformatted.
                           if (!date.isValid())
                               return;
                           writeCell(page, r, col + 1, date.toString(QStringLiteral("yyyy年M月")));
                           centreWithFont(page, r, col);
                       });
}

void extractGenders(DataToolBox *page, int col, int rowCount)
{
    forEachValidNumber(page, col, rowCount, QStringLiteral("性别"), QStringLiteral("提取性别完成"),
                       [page, col](int r, const QString &text) {
                           writeCell(page, r, col + 1, getIdCardGender(text));
                           centreWithFont(page, r, col);
                       });
}

// Has its own loop instead of forEachValidNumber because an invalid number must leave the result
// cell blank here, not receive its check text.
void maskIdCards(DataToolBox *page, int col, int rowCount)
{
    page->isRunning = true;
    page->insertResultColumn(col, QStringLiteral("中间变*号"));
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QString text = sourceText(page, r, col);
            if (text.isEmpty() || checkIdCard(text) != QStringLiteral("校验正确"))
                continue;
            // In an 18-character number the first 6 and last 4 stay readable and the eight stars
            // cover characters 7 to 14, the birth date, so the length is kept: 6 + 8 + 4 = 18.
            writeCell(page, r, col + 1, text.left(6) + QStringLiteral("********") + text.right(4));
            centreWithFont(page, r, col);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(QStringLiteral("转换完成"));
}

// Only starts the request, so no row is touched and no status text set here. The last argument is
// one of the keys DivisionTable::getInfo knows; a key outside those three would yield null texts.
void extractAddresses(DataToolBox *page, int col, int /*rowCount*/)
{
    page->requestIdCardInfo(col, QStringLiteral("省市县"), QStringLiteral("address"));
}

void extractPostcodes(DataToolBox *page, int col, int /*rowCount*/)
{
    page->requestIdCardInfo(col, QStringLiteral("邮编"), QStringLiteral("zip"));
}

void extractAreaCodes(DataToolBox *page, int col, int /*rowCount*/)
{
    page->requestIdCardInfo(col, QStringLiteral("区号"), QStringLiteral("tell"));
}

} // namespace DataTools
