/*
 * Turns a sheet filter and a workbook's sheet names into the numbers of the chosen sheets, counted
 * from 1. The filter type picks the way of choosing, and nameMatches does the comparing when
 * sheets are chosen by name, ignoring case throughout.
 */
#include "workers/SheetFilterInfo.h"

namespace {

bool nameMatches(const QString &name, int nameLogic, const QString &keyword)
{
    switch (nameLogic) {
    case 1: return name.compare(keyword, Qt::CaseInsensitive) == 0;
    case 2: return name.contains(keyword, Qt::CaseInsensitive);
    case 3: return name.startsWith(keyword, Qt::CaseInsensitive);
    case 4: return name.endsWith(keyword, Qt::CaseInsensitive);
    case 5: return name.compare(keyword, Qt::CaseInsensitive) != 0;
    case 6: return !name.contains(keyword, Qt::CaseInsensitive);
    // The keyword is a list split at ";" and a name must equal one entry whole: "Jan;Feb" takes
    // "feb" but not "Feb 2". Blanks around an entry count as part of it.
    case 7: return keyword.split(QLatin1Char(';')).contains(name, Qt::CaseInsensitive);
    default: return false;
    }
}

} // namespace

QVector<int> SheetFilterInfo::selectSheets(const QStringList &sheetNames) const
{
    const int count = sheetNames.size();
    QVector<int> numbers;
    switch (type) {
    case SheetFilterType::AllSheets:
        for (int i = 1; i <= count; ++i)
            numbers.append(i);
        break;
    case SheetFilterType::FirstSheet:
        numbers.append(1);
        break;
    case SheetFilterType::LastSheet:
        numbers.append(count);
        break;
    case SheetFilterType::SheetName:
        for (int i = 1; i <= count; ++i) {
            if (nameMatches(sheetNames.at(i - 1), nameLogic, keyword)) {
                numbers.append(i);
                if (nameLogic == 1)
                    break; // names are unique ignoring case, so the first equal one is the sheet
            }
        }
        break;
    case SheetFilterType::SheetNumber:
        // The stored numbers are returned in their own order, repeats included, without consulting
        // the names.
        numbers = sheetNumbers;
        break;
    default:
        break;
    }
    return numbers;
}
