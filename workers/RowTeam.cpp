/*
 * Turns typed row or column lists into runs and back into text, and cuts a long stretch of rows
 * into groups. Parsing first brings separators, case and blanks to one form, then reads each part
 * through RowTeam::fromString, and one invalid part discards the whole list. Digits and letters
 * both become plain numbers, so a run does not remember which way it was typed; the type passed
 * when printing decides.
 */
#include "workers/RowTeam.h"

#include "workers/TextFunctions.h"

#include <QStringList>
#include <algorithm>

const QString rowTeamNumberExample =
    QStringLiteral("正确示例：\n输入：1\n输入：10-20\n输入：1,3,5,7-9\n输入：8,10-20,100,200-300");
const QString rowTeamLetterExample =
    QStringLiteral("正确示例(列编号数字字母都支持)：\n输入：A\n输入：A-C\n输入：A,C,F,H-K\n输入：A,C-D,F,H-K");

QString RowTeam::toString() const
{
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

QString RowTeam::toLetterString() const
{
    return first == last ? columnToLetters(first)
                         : columnToLetters(first) + QLatin1Char('-') + columnToLetters(last);
}

QString RowTeam::toString(int type) const
{
    return type == 1 ? toString() : toLetterString();
}

RowTeam RowTeam::fromString(const QString &text)
{
    const QStringList parts = text.toUpper().split(QLatin1Char('-'));
    if (parts.size() == 1) {
        const int n = lettersToColumn(parts[0]);
        return n < 1 ? RowTeam() : RowTeam(n, n);
    }
    // Reversed ends are put in order, which keeps first <= last: "E-C" becomes (3, 5).
    if (parts.size() == 2) {
        const int a = lettersToColumn(parts[0]);
        const int b = lettersToColumn(parts[1]);
        if (a < 1 || b < 1)
            return RowTeam();
        return RowTeam(std::min(a, b), std::max(a, b));
    }
    // More than one dash, as in "1-2-3", gives the invalid (0, 0).
    return RowTeam();
}

QString rowTeamListToString(const QList<RowTeam> &runs, int type)
{
    QStringList texts;
    texts.reserve(runs.size());
    for (const RowTeam &run : runs)
        texts.append(run.toString(type));
    return texts.join(QLatin1Char(','));
}

QList<RowTeam> parseRowTeamList(const QString &text, bool rejectOverlap)
{
    QString cleaned = text.toUpper();
    cleaned.replace(QStringLiteral("，"), QStringLiteral(","));
    cleaned.replace(QStringLiteral("；"), QStringLiteral(","));
    cleaned.replace(QLatin1Char(';'), QLatin1Char(','));
    removeBlank(cleaned, true, false);
    if (cleaned.isEmpty())
        return {};

    QList<RowTeam> runs;
    // The split keeps empty parts, so "1,,3" or a trailing comma makes the list invalid.
    for (const QString &part : cleaned.split(QLatin1Char(','))) {
        const RowTeam run = RowTeam::fromString(part);
        if (!run.isValid())
            return {};
        runs.append(run);
    }
    // Sorting is also what lets the overlap check look at neighbours alone; without rejectOverlap,
    // overlapping runs stay in the list unmerged.
    std::sort(runs.begin(), runs.end());
    if (rejectOverlap) {
        // Sorted by first number, so a run overlaps some earlier run exactly when it starts inside its predecessor.
        for (int i = 1; i < runs.size(); ++i) {
            // Ends are inclusive: "1-5,5-8" shares row 5 and is refused, while "1-4,5-8" passes.
            if (runs[i].first <= runs[i - 1].last)
                return {};
        }
    }
    return runs;
}

QList<RowTeam> stagedRowGroups(int first, int last)
{
    constexpr int GroupRows = 5000;
    constexpr int LastGroupRows = 5500;
    QList<RowTeam> groups;
    int start = first;
    // Splits while more than 5500 rows remain. Rows 1 to 10500 give 1-5000 and 5001-10500; with
    // one row more the groups are 1-5000, 5001-10000 and 10001-10501, so a group after a full one
    // has at least 501 rows.
    while (last - start > LastGroupRows - 1) {
        groups.append({start, start + GroupRows - 1});
        start += GroupRows;
    }
    // False when the stretch was empty from the start, as the loop leaves rows over after each
    // full group.
    if (last >= start)
        groups.append({start, last});
    return groups;
}
