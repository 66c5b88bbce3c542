/*
 * Converts between amounts in digits and amounts in Chinese numerals. Towards numerals,
 * toChineseMoney first tidies the digit text, then has appendChineseMoneyInteger and the decimal
 * code join the pieces that chineseMoneyDigit supplies, and finally removes surplus characters.
 * Towards numbers, chineseToNumber adds up the amount in one pass from left to right, looking
 * ahead for 万 and 亿. amountFromText handles amounts typed in digits, relying on
 * withoutThousandsSeparators and isNumeric.
 */
#include "tools/datatools/MoneyConvert.h"
#include "workers/TextFunctions.h"

#include <cmath>

namespace {

// Indexed by the digit itself, so the order must stay 0 to 9.
const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The unit of an integer position 1..16, or of the decimals -1 and -2; empty for any other position.
QString unitOf(int position)
{
    // Position 1 is the first character, hence the minus one. Position 6 gives 拾, meaning the tens
    // of the 万 section, whose own 万 is written at position 5.
    static const QString integerUnits = QStringLiteral("元拾佰仟万拾佰仟亿拾佰仟万拾佰仟");
    if (position >= 1 && position <= 16)
        return integerUnits.at(position - 1);
    if (position == -1)
        return QStringLiteral("角");
    if (position == -2)
        return QStringLiteral("分");
    return QString();
}

// Returns 1 to 9 from the place in either string. 零 is absent because chineseToNumber removes it
// before reading.
int digitOf(QChar ch)
{
    static const QString capital = QStringLiteral("壹贰叁肆伍陆柒捌玖");
    static const QString common = QStringLiteral("一二三四五六七八九");
    int at = capital.indexOf(ch);
    if (at < 0)
        at = common.indexOf(ch);
    return at < 0 ? -1 : at + 1;
}

void removeFinalZero(QString &text)
{
    if (text.endsWith(QStringLiteral("零")))
        text.chop(1);
}

// The pieces of the first two decimals after `point`, each unchanged.
QString decimalPieces(const QString &t, int point)
{
    QString pieces;
    // The loop stops after two decimals, which is the cut after 分. "12.05" gives 零伍分 and "12.5"
    // gives 伍角.
    for (int k = 1; k <= 2 && point + k < t.size(); ++k)
        pieces += chineseMoneyDigit(t.at(point + k).unicode() - '0', -k);
    return pieces;
}

// Whether three ASCII digits and then no further digit start at `at`.
bool isThousandsGroup(const QString &text, int at)
{
    const auto digit = [&text](int i) {
        return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    };
    // The fourth test rejects longer runs: in "1,000" the comma is a separator, in "1,0000" it is
    // not. Indexes past the end count as no digit.
    return digit(at) && digit(at + 1) && digit(at + 2) && !digit(at + 3);
}

double digitsValue(const QString &digits)
{
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // An empty text, or one such as "1.2.3", counts as 0.
    return ok ? value : 0;
}

} // namespace

QString chineseMoneyDigit(int digit, int position)
{
    // A zero in the units place of a four-digit section still has to write the section's unit,
    // followed by 零 for a possible gap: in 100000 the zero at position 5 gives 万零, after the 壹拾 of
    // position 6.
    if (digit == 0) {
        switch (position) {
        case 1:
            return QStringLiteral("元零");
        case 5:
            return QStringLiteral("万零");
        case 9:
            return QStringLiteral("亿零");
        case 13:
            return QStringLiteral("万亿零");
        default:
            return QStringLiteral("零");
        }
    }
    // Callers pass a character minus '0', so characters that are no digits arrive out of range; a
    // '-' gives -3 and adds nothing.
    if (digit < 0)
        return QString();
    if (digit > 9)
        return unitOf(position);
    return numerals.at(digit) + unitOf(position);
}

void appendChineseMoneyInteger(QString &out, const QString &digits, int from, int to)
{
    const QString zero = QStringLiteral("零");
    for (int i = from; i < to; ++i) {
        const QString piece = chineseMoneyDigit(digits.at(i).unicode() - '0', to - i);
        // Keeps a single 零 per gap. 1005 grows as 壹仟, 壹仟零, unchanged, 壹仟零伍元. If the new piece
        // brings a unit and its own 零, the old 零 goes first: in 100000, 壹拾万零 plus 元零 becomes
        // 壹拾万元零, and the caller removes the last 零.
        if (!out.isEmpty() && out.endsWith(zero)) {
            if (piece == zero)
                continue;
            if (piece.contains(zero))
                out.chop(1);
        }
        out += piece;
    }
}

QString toChineseMoney(QString amount)
{
    QString t;
    t.reserve(amount.size());
    for (const QChar ch : amount)
        if (!ch.isSpace())
            t += ch;
    // Leading zeros would count towards the 16 digits and start the words with 零. "0.5" becomes
    // ".5" and is handled by the branch for a point at 0.
    int lead = 0;
    while (lead < t.size() && t.at(lead) == QLatin1Char('0'))
        ++lead;
    t.remove(0, lead);
    // "1.5e+6" is written out as "1500000.000000"; the next step takes off the zeros.
    if (t.contains(QLatin1Char('e')) && t.contains(QLatin1Char('+'))) {
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (!ok)
            return QString();
        t = QString::number(value, 'f', 6);
    }
    // Only done with a point present, as "100" would otherwise lose its zeros. "12.50" becomes
    // "12.5" and "12.00" becomes "12".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    const int point = t.indexOf(QLatin1Char('.'));
    // The index of the point equals the number of integer digits, and unitOf has no unit beyond
    // position 16.
    if (point > 16 || (point < 0 && t.size() > 16))
        return QStringLiteral("超出计算范围");
    const QString whole = QStringLiteral("整");
    if (point < 0) {
        QString out;
        appendChineseMoneyInteger(out, t, 0, t.size());
        if (out.isEmpty())
            return QStringLiteral("零元整");
        removeFinalZero(out);
        // An empty 万 section still leaves its 万 behind: 100000000 is built as 壹亿万元, which this
        // turns into 壹亿元.
        out.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
        return out + whole;
    }
    if (point == 0) {
        QString out;
        // With no integer part, zeros are dropped instead of written: ".05" gives 伍分, and ".001"
        // leaves nothing and so reads 零元整.
        for (int k = 1; k <= 2 && k < t.size(); ++k) {
            const QString piece = chineseMoneyDigit(t.at(k).unicode() - '0', -k);
            if (!piece.contains(QStringLiteral("零")))
                out += piece;
        }
        return out.isEmpty() ? QStringLiteral("零元整") : out;
    }
    QString out;
    appendChineseMoneyInteger(out, t, 0, point);
    // 10 ends in 元零. Removing that 零 first keeps "10.05" from having two in a row: 壹拾元 plus 零伍分.
    removeFinalZero(out);
    out.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
    QString dec = decimalPieces(t, point);
    // Reached when only later decimals are non-zero, as in "12.001". For "1.309" the pieces are
    // 叁角零 and the final 零 is taken off below.
    if (dec == QStringLiteral("零零"))
        return out + whole;
    removeFinalZero(dec);
    return out + dec;
}

double chineseToNumber(QString text, bool *found)
{
    bool any = false;
    text.remove(QStringLiteral("零"));
    text.remove(QStringLiteral("整"));
    text.remove(QStringLiteral("正"));
    const QChar yi(0x4EBF); // 亿
    const QChar wan(0x4E07); // 万
    const QChar wanOld(0x842C); // 萬
    // Tells a 万 that multiplies a later 亿 from one that stands alone.
    const int lastYi = text.lastIndexOf(yi);
    QString digits;
    // `digits` collects ASCII digits, `cur` is the value still waiting for its unit, and `whole`
    // and `fraction` hold what has been given one.
    double cur = 0, whole = 0, fraction = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.')) {
            any = any || ch != QLatin1Char('.');
            digits += ch;
            continue;
        }
        // A thousands separator inside the digits ("人民币：1,000元") belongs to the amount.
        if (ch == QLatin1Char(',') && !digits.isEmpty() && !digits.contains(QLatin1Char('.'))
            && isThousandsGroup(text, i + 1))
            continue;
        // The first character that does not continue the digits closes them, so in "12万" cur is 12
        // when 万 is handled.
        if (cur == 0) {
            cur = digitsValue(digits);
            digits.clear();
        }
        const int digit = digitOf(ch);
        if (digit > 0) {
            any = true;
            cur = digit;
            continue;
        }
        int base = 0;
        switch (ch.unicode()) {
        case 0x4EBF: // 亿
            whole += cur * 1e8;
            cur = 0;
            continue;
        case 0x4E07: // 万
        case 0x842C: // 萬
            // In 叁万亿 the 万 has a 亿 after it, so 3 counts 1e12 at once and the 亿 then adds 0. In 叁万
            // alone it counts 1e4.
            whole += cur * (lastYi > i ? 1e12 : 1e4);
            cur = 0;
            continue;
        case 0x4EDF: // 仟
        case 0x5343: // 千
            base = 3;
            break;
        case 0x4F70: // 佰
        case 0x767E: // 百
            base = 2;
            break;
        case 0x62FE: // 拾
        case 0x5341: // 十
            base = 1;
            if (cur == 0) { // 十五 is 一十五
                cur = 1;
                any = true;
            }
            break;
        case 0x5143: // 元
        case 0x5706: // 圆
            whole += cur;
            cur = 0;
            continue;
        case 0x89D2: // 角
        case 0x6BDB: // 毛
            fraction += cur * 0.1;
            cur = 0;
            continue;
        case 0x5206: // 分
            fraction += cur * 0.01;
            cur = 0;
            continue;
        default:
            // Anything else ends the first amount once something of it has been read.
            if (fraction + whole > 0 || cur != 0 || !digits.isEmpty()) {
                // "100元(合计200元)" returns 100 at the bracket. Words before the amount have left
                // every sum at zero and are passed over.
                if (found)
                    *found = any;
                return digitsValue(digits) + fraction + whole + cur;
            }
            continue;
        }
        // 拾, 佰 and 仟 are added at full size at once, so the section they belong to must be found
        // ahead. 壹拾贰万 adds 1 × 10^(1+4) at 拾 and 2 × 10^4 at 万, together 120000.
        int w = text.indexOf(wan, i);
        if (w < 0)
            w = text.indexOf(wanOld, i);
        const int y = text.indexOf(yi, i);
        int exponent = base;
        // With both ahead, the nearer one decides: 壹拾万亿 has 万 first and gives 10^13, while the 拾
        // in 壹拾亿叁万 has 亿 first and gives 10^9.
        if (w >= 0 && y >= 0)
            exponent = base + (w < y ? 12 : 8);
        else if (y >= 0)
            exponent = base + 8;
        else if (w >= 0)
            exponent = base + 4;
        whole += cur * std::pow(10.0, exponent);
        cur = 0;
    }
    if (found)
        *found = any;
    // What is left without a unit counts as 元: "1万500" gives 10500.
    return digitsValue(digits) + fraction + whole + cur;
}

double amountFromText(const QString &text, bool *ok)
{
    QString t;
    t.reserve(text.size());
    for (const QChar ch : text)
        if (!ch.isSpace())
            t += ch;
    QString sign;
    // The sign is set aside because it may stand before the currency mark and because isNumeric
    // accepts no '-'. "-¥1,234.50元" becomes "1,234.50", and the sign returns after the commas are
    // gone.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        sign = t.left(1);
        t.remove(0, 1);
    }
    if (t.startsWith(QChar(0x00A5)) || t.startsWith(QChar(0xFFE5))) // ¥ ￥
        t.remove(0, 1);
    if (t.endsWith(QStringLiteral("元")))
        t.chop(1);
    return numberFromText(sign + withoutThousandsSeparators(t), ok);
}

bool isNumeric(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Counts the marks without looking at where they stand, so passing is a test of shape and the
    // caller's conversion still has to succeed.
    int points = 0, exponents = 0, pluses = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('.'))
            ++points;
        else if (ch == QLatin1Char('e'))
            ++exponents;
        else if (ch == QLatin1Char('+'))
            ++pluses;
        else if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return points <= 1 && exponents <= 1 && pluses <= 1;
}

QString withoutThousandsSeparators(const QString &text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    QString plain = text;
    plain.remove(QLatin1Char(','));
    // Returning the original keeps other texts recognisable: "1,2a" keeps its comma.
    return isNumeric(plain) ? plain : text;
}
