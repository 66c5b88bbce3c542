#include "tools/merge/UnionBookNames.h"

#include "workers/TextFunctions.h"

#include <QRegularExpression>

namespace UnionBookNames {

namespace {

bool isAcceptedSheetName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\?*\\[\\]:]"));
    return !name.isEmpty() && name.size() <= MaxSheetName && !name.contains(forbidden)
        && !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\''));
}

} // namespace

QString wantedName(NameType nameType, const QString &baseName, const QString &sheetName)
{
    switch (nameType) {
    case NameType::SheetName:
        return isAcceptedSheetName(sheetName) ? sheetName : validName(sheetName, 2);
    case NameType::FileName:
        return validName(baseName, 2);
    case NameType::FileSheetName:
        return validName(baseName + QLatin1Char('-') + sheetName, 2);
    default:
        return QString();
    }
}

QString withSuffix(const QString &stem, const QString &suffix)
{
    QString head = stem.left(MaxSheetName - suffix.size());
    // Never cut a surrogate pair in two.
    if (head.size() < stem.size() && !head.isEmpty() && head.at(head.size() - 1).isHighSurrogate())
        head.chop(1);
    return head + suffix;
}

QString numberedName(const QString &wanted, const QStringList &existing)
{
    int count = 0;
    for (const QString &name : existing)
        count += name.startsWith(wanted, Qt::CaseInsensitive) ? 1 : 0;
    if (count == 0)
        return wanted;
    QString name;
    do
        name = withSuffix(wanted, QStringLiteral("-%1").arg(count++));
    while (existing.contains(name, Qt::CaseInsensitive));
    return name;
}

QString uniqueName(const QString &wanted, QStringList &used)
{
    QString name = wanted;
    for (int n = 1; used.contains(name, Qt::CaseInsensitive); ++n)
        name = withSuffix(wanted, QStringLiteral("-%1").arg(n));
    used.append(name);
    return name;
}

} // namespace UnionBookNames
