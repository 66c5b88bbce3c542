#pragma once
// The workbook whose sheets point at each other (tests/data/support/cross_sheet_book.py): sheets A, Lists and C
// with cross-sheet formulas, a defined name, a list validation, a conditional format, an internal hyperlink, a
// print area and a chart, all pointing at Lists; what openpyxl reads of each, and what it reads once Lists is
// renamed "My Lists" or deleted, as the suites' own commands leave them.
#include "testsupport.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

namespace CrossSheetBook {

inline bool make(const QString &path)
{
    const TestSupport::ProcessResult made =
        TestSupport::runDataScript(QStringLiteral("support/cross_sheet_book.py"), {QStringLiteral("make"), path});
    if (!made.ok())
        qWarning("%s", qPrintable(made.errors));
    return made.ok();
}

// Key ("names", "B1", "B2", "C.B1", "dv", "cf", "link", "opts", "area", "chart") to what openpyxl reads.
inline QMap<QString, QString> readBack(const QString &path)
{
    QMap<QString, QString> seen;
    const TestSupport::ProcessResult read =
        TestSupport::runDataScript(QStringLiteral("support/cross_sheet_book.py"), {QStringLiteral("read"), path});
    if (!read.ok())
        qWarning("%s", qPrintable(read.errors));
    for (const QString &line : read.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        seen.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    return seen;
}

using Expected = QVector<QPair<QString, QString>>;

inline Expected renamed()
{
    return {
        {"names", "['A', 'My Lists', 'C']"},
        {"B1", "='My Lists'!B1*2"},
        {"B2", "=SUM('My Lists'!B1:B3)+C!A1"},
        {"C.B1", "='My Lists'!A1&A1"},
        {"dv", "[\"'My Lists'!$A$1:$A$3\"]"},
        {"cf", "[[\"C1>'My Lists'!$B$1\"]]"},
        {"link", "'My Lists'!A1"},
        {"opts", "'My Lists'!$A$1:$A$3"},
        {"area", "'My Lists'!$A$1:$B$3"},
        {"chart", "[[\"'My Lists'!$B$1:$B$3\"]]"},
    };
}

inline Expected deleted()
{
    return {
        {"names", "['A', 'C']"},
        {"B1", "=#REF!B1*2"},
        {"B2", "=SUM(#REF!B1:B3)+C!A1"},
        {"C.B1", "=#REF!A1&A1"},
        {"dv", "['#REF!$A$1:$A$3']"},
        {"cf", "[['C1>#REF!$B$1']]"},
        {"link", "#REF!A1"},
        {"opts", "#REF!$A$1:$A$3"},
        {"chart", "[['#REF!$B$1:$B$3']]"},
    };
}

// Once row 1 of Lists is inserted (`inserted`) or deleted: what names its cells from the other sheets moves with
// them; a deleted cell is #REF! there. The hyperlink's location keeps its text.
inline Expected linesOfLists(bool inserted)
{
    if (inserted)
        return {{"B1", "=Lists!B2*2"},         {"B2", "=SUM('Lists'!B2:B4)+C!A1"}, {"C.B1", "=Lists!A2&A1"},
                {"dv", "['Lists!$A$2:$A$4']"}, {"cf", "[['C1>Lists!$B$2']]"},     {"opts", "Lists!$A$2:$A$4"},
                {"area", "'Lists'!$A$2:$B$4"},  {"chart", "[[\"'Lists'!$B$2:$B$4\"]]"}};
    return {{"B1", "=Lists!#REF!*2"},      {"B2", "=SUM('Lists'!B1:B2)+C!A1"}, {"C.B1", "=Lists!#REF!&A1"},
            {"dv", "['Lists!$A$1:$A$2']"}, {"cf", "[['C1>Lists!#REF!']]"},     {"opts", "Lists!$A$1:$A$2"},
            {"area", "'Lists'!$A$1:$B$2"},  {"chart", "[[\"'Lists'!$B$1:$B$2\"]]"}};
}

// The keys whose value differs from `expected`, each "key: got ... wanted ...", one a line; empty when all match.
inline QString differences(const QMap<QString, QString> &seen, const Expected &expected)
{
    QStringList wrong;
    for (const auto &[key, value] : expected) {
        if (seen.value(key) != value)
            wrong << QStringLiteral("%1: got %2 wanted %3").arg(key, seen.value(key), value);
    }
    return wrong.join(QLatin1Char('\n'));
}

} // namespace CrossSheetBook
