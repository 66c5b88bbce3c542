#pragma once
// Formulas both xls tests write and read back: by xlwt for the reader, by our writer for the round trip. Inputs
// sit in A1:C10 of "Sheet1"; the sheets "Sheet2", "一月" and "二月" exist.
#include <QString>
#include <QList>

namespace FormulaCases {

struct Case {
    QString written;
    QString read; // when the reader gives it otherwise
    QString expected() const { return read.isEmpty() ? written : read; }
};

inline QList<Case> cases()
{
    return {
        {QStringLiteral("SUM(A1:B3)"), {}},
        {QStringLiteral("A1*2+$B$1"), {}},
        {QStringLiteral("IF(A1>0,\"正\",\"负\")"), {}},
        {QStringLiteral("VLOOKUP(A2,Sheet2!A1:B100,2,FALSE)"), {}},
        {QStringLiteral("Sheet2!$C$5"), {}},
        {QStringLiteral("'一月'!A1+'二月'!A1"), {}},
        {QStringLiteral("-A1%"), {}},
        {QStringLiteral("(A1+B1)*C1"), {}},
        {QStringLiteral("CONCATENATE(\"a\",B2)"), {}},
        {QStringLiteral("AVERAGE(A1:A10)"), {}},
        {QStringLiteral("ROUND(A1/3,2)"), {}},
        {QStringLiteral("TODAY()"), {}},
        {QStringLiteral("COUNTIF(A1:A9,\">5\")"), {}},
        {QStringLiteral("SUMPRODUCT((A1:A5>2)*B1:B5)"), {}},
        {QStringLiteral("A1-(B1-C1)"), {}},
        {QStringLiteral("2^-1"), {}},
        {QStringLiteral("SUM(A1,B2:C3)&\"x\"\"y\""), {}},
        {QStringLiteral("Sheet2:二月!A1"), QStringLiteral("'Sheet2:二月'!A1")},
        {QStringLiteral("$A1+B$2<>C3"), {}},
        {QStringLiteral("MAX(1.5,-0.125,100000)"), {}},
    };
}

// The text with spaces outside strings removed and letters outside strings in upper case.
inline QString normalised(const QString &text)
{
    QString out;
    bool inString = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inString = !inString;
        if (!inString && c == QLatin1Char(' '))
            continue;
        out += inString ? c : c.toUpper();
    }
    return out;
}

} // namespace FormulaCases
