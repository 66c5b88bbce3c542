/*
 * Pulls numbers and mobile numbers out of free text, removes numbers from it and sets title case.
 * The functions scan code units from left to right and recognise ASCII letters and digits, leaving
 * other scripts alone. Number listing, number removal and the first-number search each keep their
 * own small scanning state, so their treatment of points and minus signs differs. The mobile
 * search first finds a plausible start and then lets a regular expression confirm the candidates.
 */
#include "tools/datatools/TextConvert.h"

#include <QRegularExpression>

namespace {

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

QString toTitleCase(const QString &text)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (!isAsciiLetter(c))
            continue;
        // Any non-letter starts a new run, digits included: "abc1DEF" becomes "Abc1Def".
        const bool afterLetter = i > 0 && isAsciiLetter(text.at(i - 1));
        result[i] = afterLetter ? c.toLower() : c.toUpper();
    }
    return result;
}

QStringList decimalsOfText(const QString &text)
{
    QStringList numbers;
    QString num;
    // Closes the number being collected. A point at its end is punctuation and is cut off, so "5."
    // gives "5".
    const auto end = [&] {
        if (num.endsWith(QLatin1Char('.')))
            num.chop(1);
        if (!num.isEmpty())
            numbers.append(num);
        num.clear();
    };
    for (const QChar ch : text) {
        // After collected characters a minus separates and is not kept as a sign: "1-2" gives "1"
        // and "2".
        if (ch == QLatin1Char('-')) {
            if (num.isEmpty())
                num = QStringLiteral("-");
            else
                end();
        } else if (isAsciiDigit(ch)) {
            num.append(ch);
        } else if (ch == QLatin1Char('.')) {
            // A point needs a digit before it, so ".5" gives "5". A second point closes the
            // number: "1.2.3" gives "1.2" and "3".
            if (num.isEmpty() || num == QLatin1String("-"))
                num.clear();
            else if (!num.contains(QLatin1Char('.')))
                num.append(ch);
            else
                end();
        } else {
            end();
        }
    }
    // A number that runs to the end of the text has met no closing character yet.
    end();
    return numbers;
}

QString textWithoutNumbers(const QString &text)
{
    // The flag inside stays set across points, so "a-1.5b" becomes "ab", while a point outside a
    // number is kept.
    QString out;
    bool inside = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (isAsciiDigit(ch)) {
            inside = true;
        } else if (ch == QLatin1Char('-') && i + 1 < text.size() && isAsciiDigit(text.at(i + 1))) {
            inside = true;
        } else if (ch == QLatin1Char('-')) {
            out.append(ch);
            inside = false;
        } else if (ch == QLatin1Char('.')) {
            if (!inside)
                out.append(ch);
        } else {
            out.append(ch);
            inside = false;
        }
    }
    // A text made up of numbers alone leaves out null; callers get an empty string that is not
    // null.
    return out.isNull() ? QStringLiteral("") : out;
}

QVariant firstNumberOfText(const QString &text)
{
    QString num;
    int firstDigit = -1;
    bool point = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (isAsciiDigit(ch)) {
            if (firstDigit < 0)
                firstDigit = i;
            num.append(ch);
        } else if (ch == QLatin1Char('.')) {
            if (point)
                break;
            num.append(ch);
            point = true;
        } else if (firstDigit >= 0) {
            break;
        }
    }
    // The sign is looked up afterwards because the scan skips a minus before the first digit:
    // "x-12" gives -12, but "12-3" stops at 12.
    if (firstDigit > 0 && text.at(firstDigit - 1) == QLatin1Char('-'))
        num.prepend(QLatin1Char('-'));
    if (num.isEmpty())
        return QVariant();
    if (point)
        return num.toDouble();
    bool ok = false;
    // A run too long for 64 bits keeps its size as a double.
    if (num.startsWith(QLatin1Char('-'))) {
        const qlonglong value = num.toLongLong(&ok, 10);
        return ok ? QVariant(value) : QVariant(num.toDouble());
    }
    // Unsigned parsing keeps values up to 18446744073709551615 exact.
    const qulonglong value = num.toULongLong(&ok, 10);
    return ok ? QVariant(value) : QVariant(num.toDouble());
}

int mobileSearchStart(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('1') || (i > 0 && isAsciiDigit(text.at(i - 1))))
            continue;
        // The first candidate settles it: a later "1" would have even fewer characters after it.
        // Whether those ten are digits is left to the caller's expression.
        return text.size() - i - 1 >= 10 ? i : -1;
    }
    return -1;
}

QStringList mobileNumbersOfText(const QString &text)
{
    static const QRegularExpression mobile(QStringLiteral("1[3-9]\\d{9}"));
    QStringList found;
    int from = mobileSearchStart(text);
    if (from < 0)
        return found;
    while (from < text.size()) {
        const QRegularExpressionMatch match = mobile.match(text, from);
        if (!match.hasMatch())
            break;
        const int start = match.capturedStart();
        const int end = match.capturedEnd();
        const bool digitAfter = end < text.size() && isAsciiDigit(text.at(end));
        const bool digitBefore = start > 0 && isAsciiDigit(text.at(start - 1));
        if (digitAfter || digitBefore) {
            // Inside a longer run of digits: go on after the run.
            int next = end;
            // In "138123456789 13912345678" the first match ends before the 9; skipping to the end
            // of that run keeps its tail from being searched, and the second number is still
            // found.
            while (next < text.size() && isAsciiDigit(text.at(next)))
                ++next;
            from = next;
            continue;
        }
        found.append(match.captured());
        from = end;
    }
    return found;
}
