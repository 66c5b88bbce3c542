#pragma once
// The name the merge-workbooks task wants for an output sheet, in both working modes. Making it unique is the
// shared rules' work: SheetDoc::copySheetName in normal mode, uniqueName in call mode.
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

} // namespace UnionBookNames
