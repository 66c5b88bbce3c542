#pragma once
// Which sheets of each workbook a task touches. The choice travels by value from the sheet filter widget through
// the page to the workers, which turn it into sheet numbers for every workbook they open.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

enum class SheetFilterType : int {
    ActiveSheet = 0, // resolved by the caller, which knows the workbook's active sheet
    AllSheets = 1,
    FirstSheet = 2,
    LastSheet = 3,
    SheetName = 4,   // names compared with keyword by nameLogic
    SheetNumber = 5, // the numbers in sheetNumbers
};

struct SheetFilterInfo
{
    SheetFilterType type = SheetFilterType::AllSheets;
    // 1-based positions over all sheets, hidden ones included; ascending without repeats when the widget fills it.
    QVector<int> sheetNumbers;
    // 1 equal, 2 contains, 3 starts with, 4 ends with, 5 not equal, 6 does not contain, 7 one of a ";" list;
    // every comparison ignores case.
    int nameLogic = 1;
    QString keyword;

    // The 1-based numbers of the chosen sheets among one workbook's sheet names (in workbook order). Empty for the
    // active sheet, which the caller resolves. Numbers beyond the workbook are left for the caller to report.
    QVector<int> selectSheets(const QStringList &sheetNames) const;

    bool operator==(const SheetFilterInfo &other) const
    {
        return type == other.type && sheetNumbers == other.sheetNumbers && nameLogic == other.nameLogic
            && keyword == other.keyword;
    }
    bool operator!=(const SheetFilterInfo &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(SheetFilterType)
Q_DECLARE_METATYPE(SheetFilterInfo)
