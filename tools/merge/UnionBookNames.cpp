/*
 * Picks the name a merged sheet asks for: an acceptable sheet name passes through unchanged, and
 * names built from the file go through validName.
 */
#include "tools/merge/UnionBookNames.h"

#include "workers/TextFunctions.h"

#include <QRegularExpression>

namespace UnionBookNames {

namespace {

bool isAcceptedSheetName(const QString &name)
{
    // Static, so the pattern is compiled once and reused.
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\?*\\[\\]:]"));
    return !name.isEmpty() && name.size() <= MaxSheetName && !name.contains(forbidden)
        && !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\''));
}

} // namespace

QString wantedName(NameType nameType, const QString &baseName, const QString &sheetName)
{
    switch (nameType) {
    case NameType::SheetName:
        // "Sheet1" is returned as it is; "a[1]" holds forbidden characters and is cleaned.
        return isAcceptedSheetName(sheetName) ? sheetName : validName(sheetName, 2);
    case NameType::FileName:
        return validName(baseName, 2);
    case NameType::FileSheetName:
        return validName(baseName + QLatin1Char('-') + sheetName, 2);
    default:
        return QString();
    }
}

} // namespace UnionBookNames
