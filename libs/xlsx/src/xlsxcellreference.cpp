/*
 * Converts between a row and column, both counted from 1, and text such as "$B$7". Column letters
 * work as base 26 without a zero digit: A is 1, Z is 26 and AA is 27. Text that can't be read
 * leaves row and column at their defaults.
 */
#include "xlsxcellreference.h"

namespace Xlsx {

CellReference::CellReference(int row, int column) : m_row(row), m_column(column) {}

CellReference::CellReference(const QString &text)
{
    // Letters, then digits, each optionally after a "$".
    int i = 0;
    const int n = text.size();
    if (i < n && text.at(i) == QLatin1Char('$'))
        ++i;
    const int lettersStart = i;
    while (i < n && text.at(i).isLetter() && text.at(i).unicode() < 128)
        ++i;
    const QString letters = text.mid(lettersStart, i - lettersStart);
    if (i < n && text.at(i) == QLatin1Char('$'))
        ++i;
    const int digitsStart = i;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    // The whole text must be used up, with letters and digits both present; the limit of seven
    // digits keeps toInt() in range.
    if (i != n || letters.isEmpty() || digitsStart == n || n - digitsStart > 7)
        return;
    const int column = columnNumber(letters);
    const int row = text.midRef(digitsStart).toInt();
    // A row beyond MaxRows is still stored here, and isValid() is what rejects it.
    if (column > 0 && row > 0) {
        m_row = row;
        m_column = column;
    }
}

CellReference::CellReference(const char *text) : CellReference(QString::fromLatin1(text)) {}

bool CellReference::isValid() const
{
    return m_row >= 1 && m_row <= MaxRows && m_column >= 1 && m_column <= MaxColumns;
}

QString CellReference::toString(bool rowAbsolute, bool columnAbsolute) const
{
    if (!isValid())
        return QString();
    QString text;
    if (columnAbsolute)
        text += QLatin1Char('$');
    text += columnName(m_column);
    if (rowAbsolute)
        text += QLatin1Char('$');
    text += QString::number(m_row);
    return text;
}

QString CellReference::columnName(int column)
{
    if (column < 1 || column > MaxColumns)
        return QString();
    QString name;
    while (column > 0) {
        // The 1 taken off makes up for the missing zero: 28 gives rest 1, "B", then 27 / 26 = 1
        // gives "A" in front, so "AB".
        const int rest = (column - 1) % 26;
        name.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

int CellReference::columnNumber(const QString &letters)
{
    // Three letters reach 18278 at "ZZZ", so the sum stays small and the last line only has to
    // compare it with MaxColumns.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int column = 0;
    for (const QChar ch : letters) {
        const ushort u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return 0;
        // For "AB" this runs 1, then 1 * 26 + 2 = 28.
        column = column * 26 + (u - 'A' + 1);
    }
    return column <= MaxColumns ? column : 0;
}

} // namespace Xlsx
