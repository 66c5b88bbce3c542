#pragma once
// The statistics users pick for totals, group statistics and pivot tables, and a column paired with one of them.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

enum class StatType : qint32 {
    Sum = 0,
    Count = 1,
    Average = 2,
    Max = 3,
    Min = 4,
    SumIf = 5,
    CountIf = 6,
    Rank = 7,
    Median = 8,
    Stdev = 9,
    StdevP = 10,
    Var = 11,
    VarP = 12,
    MaxMin = 13,
    Mode = 14,
    TextJoin = 15,
    Custom = 16, // a function name the user types
};

struct StatInfo
{
    int col = 1; // 1-based
    StatType type = StatType::SumIf;

    // The display text ("合计", "计数"...); "自定义" for a custom or unknown statistic.
    static QString typeName(const StatType &type);
    // The spreadsheet function name ("Sum", "Count", "Max-Min"...); empty for a custom or unknown statistic, whose
    // name is what the user typed.
    static QString funcName(const StatType &type);
    // Computes Sum, Count, Average, Max, Min and MaxMin (and SumIf, CountIf as Sum, Count) over cell values; an
    // invalid QVariant for the other statistics and when no value takes part. Count counts the cells that hold a
    // value (no blank, no empty text); the others take numbers and numeric texts (see numberOf).
    static QVariant calculate(const QList<QVariant> &values, const StatType &type);
    // The number a cell value stands for in a statistic: a finite number, or a text that reads as one. Booleans,
    // dates, blanks and texts that spell a non-number ("nan", "inf") stand for none (false).
    static bool numberOf(const QVariant &value, double &number);

    bool operator==(const StatInfo &other) const { return col == other.col && type == other.type; }
    bool operator!=(const StatInfo &other) const { return !(*this == other); }
};

Q_DECLARE_TYPEINFO(StatType, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(StatType)
Q_DECLARE_METATYPE(StatInfo)

// Registers "StatType", "StatInfo" and "QList<StatInfo>" by name; safe to call again.
void registerStatTypes();
