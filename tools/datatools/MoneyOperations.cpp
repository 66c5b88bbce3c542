// The operations of the submenu "人民币金额": amounts in Chinese numerals to numbers and numbers to capital amounts,
// each into a new column right of the clicked one. They run on the GUI thread.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/MoneyConvert.h"
#include "tools/datatools/ResultCells.h"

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
    QString text = withoutThousandsSeparators(value.toString());
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    text.remove(QStringLiteral("零"));
    text.remove(QStringLiteral("整"));
    if (text.size() < 2)
        return QVariant();
    return chineseToNumber(text);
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
            QString text = value.toString();
            // Negative amounts are not written: the capital form has no sign.
            if (text.isEmpty() || text.startsWith(QLatin1Char('-')) || (isNumber(value) && value.toDouble() < 0))
                continue;
            text = withoutThousandsSeparators(text);
            if (!isNumeric(text))
                text = QString::number(chineseToNumber(text), 'f', 2);
            cells.write(r, toChineseMoney(text));
            cells.copyFont(r);
        }
    }
    page->isRunning = false;
    page->labelMessage->setText(QStringLiteral("处理完成"));
}

} // namespace DataTools
