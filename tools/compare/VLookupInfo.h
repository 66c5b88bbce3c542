#pragma once
// The settings of a conditional lookup ("条件引用"), shared by the lookup of loaded tables and the lookup through
// the office suite: the link conditions between a column of table 1 and one of table 2, the table-2 columns whose
// values table 1 receives, and what a table-1 row receives when several table-2 rows match.
#include <QList>
#include <QMetaType>
#include <QString>

namespace VLookup {

// How the key of table 1 and the key of table 2 of one condition are compared.
enum OperType {
    Equal = 1,
    Contains = 2,
    StartsWith = 3,
    EndsWith = 4,
};

// What a table-1 row receives when several table-2 rows match it.
enum RefType {
    FirstMarkRed = 1,
    First = 2,
    JoinAll = 3,
    SumAll = 4,
    SkipRow = 5,
};

// One link condition. col1 is a column of the table named first: table 1, or table 2 when the record is reversed;
// col2 one of the other table.
struct FilterInfo
{
    int col1 = 0;
    OperType logic = Equal;
    int col2 = 0;

    bool operator==(const FilterInfo &other) const
    {
        return col1 == other.col1 && logic == other.logic && col2 == other.col2;
    }
};

struct VLookupInfo
{
    // A pair of rows matches only when every condition holds.
    QList<FilterInfo> filters;
    // Table-2 columns returned, ascending.
    QList<int> refCols;
    RefType refType = FirstMarkRed;
    QString joiner = QStringLiteral(";");
    // A table-2 row that matched is no longer offered to later table-1 rows.
    bool accelerate = false;
    // Contains, starts and ends test the table-2 key against the table-1 key; also swaps col1 and col2.
    bool reverse = false;
    bool ignoreCase = false;
    bool ignoreSpace = false;
    bool ignoreLine = false;
    // Full-width and typographic punctuation compares as its plain form.
    bool ignoreSymbols = false;
    // Removed from every key, as a whole text, before comparing.
    QString excludeChars;

    // The key column of table 1 (table = 1) or of table 2 (table = 2) of one condition.
    int keyColumn(const FilterInfo &filter, int table) const;
    // The description used in the run's diagnostic output.
    QString toString() const;
};

// "引用首个", "引用一个", "引用拼接", "引用求和", "跳过该行"; empty for another value.
QString refTypeToString(RefType type);
// The dialog texts of the reference modes ("引用首个，标记红色" ...) and of the comparisons ("等于" ...).
QString refTypeText(RefType type);
QString operTypeText(OperType type);

// Registers the records and the list types that travel in queued requests.
void registerMetaTypes();

} // namespace VLookup

Q_DECLARE_METATYPE(VLookup::OperType)
Q_DECLARE_METATYPE(VLookup::RefType)
Q_DECLARE_TYPEINFO(VLookup::FilterInfo, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(VLookup::FilterInfo)
Q_DECLARE_METATYPE(VLookup::VLookupInfo)
