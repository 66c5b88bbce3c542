/*
 * Supplies the preset colour schemes and decides which pair of colours a row or group of rows
 * takes. rowColors serves plain alternation and works from the sheet row alone. For group mode,
 * rowGroups first cuts the data rows into ordered blocks, and a block's position in that list is
 * what groupColors expects.
 */
#include "tools/format/TableStyle.h"

#include <QDebug>
#include <algorithm>

QList<TableStyle> TableStyle::presets()
{
    const struct
    {
        const char *name;
        QRgb headBack;
        QRgb dataBack1;
    } schemes[] = {
        {"橄榄", qRgb(112, 173, 71), qRgb(226, 239, 218)}, {"水绿", qRgb(75, 172, 198), qRgb(218, 238, 243)},
        {"浅蓝", qRgb(91, 155, 213), qRgb(221, 235, 247)}, {"深蓝", qRgb(68, 114, 196), qRgb(217, 225, 242)},
        {"橙色", qRgb(237, 125, 49), qRgb(252, 228, 214)}, {"金色", qRgb(255, 192, 0), qRgb(255, 242, 204)},
        {"紫色", qRgb(128, 100, 162), qRgb(228, 223, 236)}, {"粉色", qRgb(235, 138, 173), qRgb(251, 230, 237)},
        {"红色", qRgb(192, 80, 77), qRgb(242, 220, 219)},  {"灰白", qRgb(166, 166, 166), qRgb(237, 237, 237)},
    };
    QList<TableStyle> styles;
    for (const auto &scheme : schemes) {
        TableStyle style;
        style.name = QString::fromUtf8(scheme.name);
        style.headFont = QColor(255, 255, 255);
        style.headBack = QColor(scheme.headBack);
        style.dataFont1 = QColor(0, 0, 0);
        style.dataBack1 = QColor(scheme.dataBack1);
        style.dataFont2 = QColor(0, 0, 0);
        style.dataBack2 = QColor(255, 255, 255);
        styles.append(style);
    }
    return styles;
}

ColorPair rowColors(const TableStyle &style, int row, int headRows)
{
    if (row <= headRows)
        return {style.headFont, style.headBack};
    // With headRows 2, row 3 gives 1 % 2 == 1 and takes the first pair, row 4 gives 0 and takes
    // the second.
    return (row - headRows) % 2 == 1 ? ColorPair{style.dataFont1, style.dataBack1}
                                     : ColorPair{style.dataFont2, style.dataBack2};
}

ColorPair groupColors(const TableStyle &style, int group)
{
    return group % 2 == 0 ? ColorPair{style.dataFont1, style.dataBack1} : ColorPair{style.dataFont2, style.dataBack2};
}

QList<RowTeam> rowGroups(const QList<Xlsx::CellRange> &mergedRanges, int headRows, int spanColumn, int rowCount)
{
    QList<RowTeam> groups;
    for (const Xlsx::CellRange &range : mergedRanges) {
        const int top = range.firstRow();
        const int bottom = range.lastRow();
        if (bottom <= headRows)
            continue;
        // The range ends below the titles here, so a start within them means it straddles the
        // border.
        if (top <= headRows) {
            qWarning().noquote() << QStringLiteral("标题行数量：%1，当前合并单元格行范围：%2-%3，存在交叉")
                                        .arg(headRows)
                                        .arg(top)
                                        .arg(bottom);
            continue;
        }
        if (range.lastColumn() < spanColumn || range.firstColumn() > spanColumn)
            continue;
        groups.append(RowTeam(top, bottom));
    }
    // Merged ranges come in the sheet's order; the walk below needs them by their first row.
    std::sort(groups.begin(), groups.end());
    int next = 0;
    // `next` stays on the first group that does not end above row d. A row inside that group is
    // passed over; an uncovered one is inserted before it, which keeps the list sorted. With
    // headRows 1, rowCount 5 and a merge over rows 3-4, the result is 2-2, 3-4, 5-5.
    for (int d = headRows + 1; d <= rowCount; ++d) {
        while (next < groups.size() && groups.at(next).last < d)
            ++next;
        if (next < groups.size() && groups.at(next).first <= d)
            continue;
        groups.insert(next, RowTeam(d, d));
        ++next;
    }
    return groups;
}
