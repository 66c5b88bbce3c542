/*
 * Reads and checks ID numbers and card numbers, working from each function's argument alone; both
 * check functions accept ASCII digits only, so full-width digits fail them, and luhnCheck expects
 * separators to have been removed by its callers.
 */
#include "tools/datatools/DataConvert.h"

namespace {

// Weight i is 2^(17 - i) mod 11, so the order matters: the first is 2^17 mod 11 = 7, the last 2^1
// = 2.
const int idWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// Indexed by the weighted sum mod 11. Seventeen ones give the sum 100, remainder 1, and so the
// check character '0'.
const char idCheckChars[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};

} // namespace

QString checkIdCard(const QString &id)
{
    if (id.isEmpty())
        return QString(QLatin1String(""));
    if (id.size() != 18)
        return QStringLiteral("位数错误");
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = id.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("校验错误");
        sum += (c.unicode() - '0') * idWeights[i];
    }
    const QChar last = id.at(17).toUpper();
    return last == QLatin1Char(idCheckChars[sum % 11]) ? QStringLiteral("校验正确") : QStringLiteral("校验错误");
}

QDate getIdCardBirthDate(const QString &id)
{
    // Eight ASCII digits, the usual case, are read directly; anything else goes through Qt's reader.
    if (id.size() >= 14) {
        int fields[3] = {0, 0, 0};
        const int widths[3] = {4, 2, 2};
        int at = 6;
        bool digits = true;
        for (int f = 0; f < 3 && digits; ++f) {
            for (int i = 0; i < widths[f] && digits; ++i, ++at) {
                const ushort c = id.at(at).unicode();
                digits = c >= '0' && c <= '9';
                // A non-digit adds a meaningless value here, but it also clears digits, so the
                // fields are then discarded.
                fields[f] = fields[f] * 10 + (c - '0');
            }
        }
        if (digits)
            return QDate(fields[0], fields[1], fields[2]);
    }
    return QDate::fromString(id.mid(6, 8), QStringLiteral("yyyyMMdd"));
}

QString getIdCardGender(const QString &id)
{
    if (id.size() != 18)
        return QString();
    const uint digit = id.mid(16, 1).toUInt();
    return digit % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

int luhnCheck(const QString &cardNo)
{
    if (cardNo.isEmpty())
        return -1;
    int sum = 0;
    bool doubled = false;
    for (int i = cardNo.size() - 1; i >= 0; --i) {
        const QChar c = cardNo.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -2;
        int digit = c.unicode() - '0';
        if (doubled) {
            // Doubled digits above 9 count as their digit sum: for "18" the 8 stays, the 1 becomes
            // 2, and the sum 10 passes.
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0 ? 0 : 1;
}
