// The operations of the submenu "人民币金额": amounts in Chinese numerals to numbers and numbers to capital amounts,
// each into a new column right of the clicked one. They run on the GUI thread.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/MoneyConvert.h"
#include "tools/datatools/ResultCells.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QLabel>

namespace DataTools {

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The number a cell of the column "小写金额" gets, or invalid for none.
QVariant smallAmount(const QVariant &value)
{
    if (!value.isValid())
        return QVariant();
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return QVariant();
    default:
        break;
    }
    if (isNumber(value))
        return value;
    QString text = value.toString();
    bool ok = false;
    const double number = amountFromText(text, &ok);
    if (ok)
        return number;
    text.remove(QStringLiteral("零"));
    text.remove(QStringLiteral("整"));
    if (text.size() < 2)
        return QVariant();
    // A text without any digit or numeral holds no amount: nothing is written rather than a zero.
    bool found = false;
    const double read = chineseToNumber(text, &found);
    return found ? QVariant(read) : QVariant();
}

// The digits of the amount a cell holds as the capital conversion reads it, or empty for none: a number as the
// cell shows it (15 significant digits, so 4.35*100 is 435), an amount typed in digits, or one in Chinese words.
QString amountDigits(const QVariant &value)
{
    if (isNumber(value))
        return numberToDigits(value.toDouble());
    const QString text = value.toString();
    if (isNumeric(text))
        return text;
    bool ok = false;
    const double typed = amountFromText(text, &ok);
    if (ok)
        return numberToDigits(typed);
    const double read = chineseToNumber(text, &ok);
    return ok ? numberToDigits(read) : QString();
}

} // namespace

void toSmallAmounts(DataToolBox *page, int col, int rowCount)
{
    page->isRunning = true;
    page->insertResultColumn(col, QStringLiteral("小写金额"));
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QVariant amount = smallAmount(cells.source(r));
            if (amount.isValid())
                cells.write(r, amount);
            cells.copyFont(r);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(QStringLiteral("处理完成"));
}

void toCapitalAmounts(DataToolBox *page, int col, int rowCount)
{
    page->isRunning = true;
    page->insertResultColumn(col, QStringLiteral("大写金额"));
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QVariant value = cells.source(r);
            const QString text = amountDigits(value);
            // Negative amounts are not written: the capital form has no sign.
            if (text.isEmpty() || text.startsWith(QLatin1Char('-')))
                continue;
            cells.write(r, toChineseMoney(text));
            cells.copyFont(r);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(QStringLiteral("处理完成"));
}

} // namespace DataTools
