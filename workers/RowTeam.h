#pragma once
// A run of rows or columns: an inclusive stretch of 1-based numbers, such as rows 3 to 7 or columns C to E.
#include <QList>
#include <QMetaType>
#include <QString>

struct RowTeam
{
    int first = 0;
    int last = 0;

    RowTeam() = default;
    RowTeam(int first, int last) : first(first), last(last) {}

    bool operator==(const RowTeam &other) const { return first == other.first && last == other.last; }
    bool operator!=(const RowTeam &other) const { return !(*this == other); }
    bool operator<(const RowTeam &other) const
    {
        return first != other.first ? first < other.first : last < other.last;
    }

    bool isValid() const { return first >= 1 && last >= first; }
    int count() const { return last - first + 1; }
    int size() const { return count(); }

    // "5" or "3-7".
    QString toString() const;
    // "C" or "C-E"; empty for a run below column 1.
    QString toLetterString() const;
    // Numbers for type 1, column letters for any other type.
    QString toString(int type) const;

    // One run from "5", "3-7", "C", "c-e" or "A-3"; reversed ends are swapped; (0, 0) for anything else.
    static RowTeam fromString(const QString &text);
};

Q_DECLARE_METATYPE(RowTeam)

// Runs as text joined with ",": numbers for type 1 ("1-3,5"), column letters otherwise ("A-C,E").
QString rowTeamListToString(const QList<RowTeam> &runs, int type);

// Parses what a user typed ("1-3,5", "A-C；F", blanks and full-width separators allowed) into sorted runs. Any
// wrong part, empty part, or (with rejectOverlap) two runs sharing a number gives the empty list.
QList<RowTeam> parseRowTeamList(const QString &text, bool rejectOverlap);

// The groups in which a large sheet's rows first..last are copied: 5000 rows each, the last holding up to 5500
// rather than leave a small group behind; none when last < first.
QList<RowTeam> stagedRowGroups(int first, int last);

// Input examples shown in tool tips and after a wrong entry.
extern const QString rowTeamNumberExample;
extern const QString rowTeamLetterExample;
