/*
 * Writes the comparison settings out as readable lines, and brings a cell text into the form in
 * which it is compared. Both functions walk the same replacement and deletion lists; normalize
 * works on its own copy of the text, so the caller's cell stays as it was.
 */
#include "tools/compare/DiffSheetInfo.h"

#include "workers/TextFunctions.h"

QString DiffSheetInfo::toString() const
{
    QStringList lines;
    lines.append(QStringLiteral("工作表对应方式：")
                 + (matchMode == 1 ? QStringLiteral("按工作表顺序对应") : QStringLiteral("按工作表名称对应")));
    lines.append(QStringLiteral("行列范围：") + range.toString(false, false));
    if (ignoreCase)
        lines.append(QStringLiteral("忽略大小写"));
    if (ignoreSpace)
        lines.append(QStringLiteral("忽略空格"));
    if (ignoreLine)
        lines.append(QStringLiteral("忽略换行符"));
    if (ignoreSymbols)
        lines.append(QStringLiteral("忽略常见中文符号"));
    lines.append(QStringLiteral("差异字体色：") + fontColor.name(QColor::HexRgb).toUpper());
    lines.append(QStringLiteral("差异背景色：") + backColor.name(QColor::HexRgb).toUpper());
    if (!replaceList.isEmpty()) {
        lines.append(QStringLiteral("自定义替换："));
        for (const QStringList &pair : replaceList)
            lines.append(pair.value(0) + QStringLiteral("→") + (pair.isEmpty() ? QString() : pair.last()));
    }
    if (!deleteList.isEmpty()) {
        lines.append(QStringLiteral("自定义删除："));
        lines.append(deleteList.join(QLatin1Char(';')));
    }
    return lines.join(QLatin1Char('\n'));
}

QString DiffSheetInfo::normalize(QString text) const
{
    normaliseForCompare(text, ignoreSpace, ignoreLine, ignoreSymbols, QString());
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Each pair works on the result of the one before: with A to B followed by B to C, the text A
    // ends as C. An empty search text is skipped, because QString::replace would insert the new
    // text around every character.
    for (const QStringList &pair : replaceList) {
        if (!pair.value(0).isEmpty())
            text.replace(pair.first(), pair.value(1), cs);
    }
    for (const QString &word : deleteList) {
        if (!word.isEmpty())
            text.remove(word, cs);
    }
    return text;
}
