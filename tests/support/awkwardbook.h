#pragma once
// The awkward workbook the end-to-end tool tests drop on a page (tests/data/support/awkward_book.py: a 1904 date
// system, IDs stored as text, dates, "¥#,##0" amounts, booleans, errors, formulas without stored results, a hidden
// row, column and sheet), and what openpyxl reads of a workbook, one line a sheet state, cell or hidden-line list.
#include "testsupport.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace AwkwardBook {

// Sheet "数据": header row 1, records in rows 2-4 (row 3 hidden), columns A-H (H hidden); the hidden sheet "备用".
inline bool write(const QString &path)
{
    const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("support/awkward_book.py"), {path});
    if (!made.ok())
        qWarning("%s", qPrintable(made.errors));
    return made.ok();
}

// "epoch 1904", then per sheet "sheet NAME STATE", "A2 s '00123' General" per cell that holds something,
// "hidden rows [3]" and "hidden columns ['H']". With `results` a formula cell shows the result stored for it.
inline QStringList content(const QString &path, bool results = false)
{
    QStringList args{path};
    if (results)
        args.append(QStringLiteral("--results"));
    const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("support/book_content.py"), args);
    if (!read.ok())
        return {QStringLiteral("unreadable: ") + read.errors};
    return read.output.trimmed().split(QLatin1Char('\n'));
}

// The data rows of a test run in each working mode: column "office", empty for normal mode.
inline void addWorkingModes()
{
    QTest::addColumn<QString>("office");
    QTest::newRow("normal") << QString();
    QTest::newRow("Excel") << QStringLiteral("Excel");
    QTest::newRow("WPS") << QStringLiteral("WPS");
}

// Empty when the lines are the same; else the first lines that differ, for a failure message.
inline QString difference(const QStringList &actual, const QStringList &expected)
{
    for (int i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        if (actual.value(i) != expected.value(i) || i >= actual.size() || i >= expected.size())
            return QStringLiteral("line %1: got \"%2\", expected \"%3\"\ngot:\n%4")
                .arg(i + 1)
                .arg(actual.value(i), expected.value(i), actual.join(QLatin1Char('\n')));
    }
    return QString();
}

// The cell lines of the table sheet "数据" of `content` as a copy of its records reads with stored results
// (formulas as the values they give), each row moved as `rows` says (target row by source row; rows not listed are
// left out), in the order openpyxl lists them.
inline QStringList tableLines(const QStringList &content, const QMap<int, int> &rows)
{
    static const QRegularExpression cell(QStringLiteral("^([A-Z])(\\d+) (.*)$"));
    static const QRegularExpression formula(QStringLiteral("^f '=D\\d+\\*2' "));
    const QMap<int, QString> results{{2, QStringLiteral("n 918 General")}, {3, QStringLiteral("n 2400 General")},
                                     {4, QStringLiteral("n 160 General")}};
    QMap<int, QStringList> byTarget;
    const int first = content.indexOf(QStringLiteral("sheet 数据 visible")) + 1;
    for (int i = first; i < content.size() && !content.at(i).startsWith(QStringLiteral("hidden")); ++i) {
        const QRegularExpressionMatch match = cell.match(content.at(i));
        const int row = match.captured(2).toInt();
        if (!match.hasMatch() || !rows.contains(row))
            continue;
        QString rest = match.captured(3);
        if (formula.match(rest).hasMatch())
            rest = results.value(row);
        byTarget[rows.value(row)].append(match.captured(1) + QString::number(rows.value(row)) + QLatin1Char(' ') + rest);
    }
    QStringList lines;
    for (const QStringList &row : byTarget)
        lines += row;
    return lines;
}

} // namespace AwkwardBook

// Fails the test with the first line that differs and all lines read when two workbook readings differ.
#define AWKWARD_COMPARE(actual, expected)                                                                          \
    do {                                                                                                           \
        const QString awkwardDifference_ = AwkwardBook::difference(actual, expected);                              \
        QVERIFY2(awkwardDifference_.isEmpty(), qPrintable(awkwardDifference_));                                    \
    } while (false)
