#pragma once
// The names the merge-workbooks task gives its output sheets. Both working modes use them, so an output sheet
// name is always a name a workbook accepts: at most 31 characters, unique ignoring case.
#include "dialogs/NameType.h"

#include <QString>
#include <QStringList>

namespace UnionBookNames {

// Longest sheet name a workbook accepts.
constexpr int MaxSheetName = 31;

// The name a copied sheet asks for, by the naming rule: the sheet's own name, the source file's base name, or
// both joined with "-", cleaned as a sheet name. A sheet name that a workbook would refuse (a csv file's name
// standing for its sheet may be long or hold "[") is cleaned too. Empty for a rule this tool does not offer.
QString wantedName(NameType nameType, const QString &baseName, const QString &sheetName);

// Normal mode: the wanted name while no existing name begins with it; otherwise the wanted name, "-" and the
// number of existing names that begin with it (ignoring case), moved on past numbers already taken.
QString numberedName(const QString &wanted, const QStringList &existing);

// Call mode: the wanted name while `used` lacks it (ignoring case), else the wanted name with "-1", "-2"...
// the first one `used` lacks; the result is appended to `used`.
QString uniqueName(const QString &wanted, QStringList &used);

// `stem` followed by `suffix`, the stem shortened so the whole stays within MaxSheetName characters.
QString withSuffix(const QString &stem, const QString &suffix);

} // namespace UnionBookNames
