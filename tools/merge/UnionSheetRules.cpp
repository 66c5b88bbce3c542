/*
 * Holds the merge arithmetic shared by both directions. Ranges are expressed as along lines, which
 * follow one another in the output, and cross lines, which are matched through a map, so the same
 * sums serve stacked and side-by-side merges. The text checks return an empty string when there is
 * nothing to report. Title keys are made distinct by numbering, and merged areas are clipped,
 * shifted and, where their lines separate, split.
 */
#include "tools/merge/UnionSheetRules.h"

#include "workers/Worker.h"

#include <SheetDoc.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace UnionSheetRules {

SheetLines sheetLines(const SheetInfo &sheet, int direction)
{
    if (direction == SideBySide)
        return {sheet.firstCol, sheet.lastCol, sheet.firstRow, sheet.lastRow};
    return {sheet.firstRow, sheet.lastRow, sheet.firstCol, sheet.lastCol};
}

QString skipWarning(int direction, const QString &name, const SheetLines &lines, int threshold)
{
    if (lines.alongLast - lines.alongFirst >= threshold)
        return QString();
    const QString text = direction == SideBySide
        ? QStringLiteral("【%1】提取的列范围（%2~%3）小于等于标题列数：%4，跳过")
        : QStringLiteral("【%1】提取的行范围（%2~%3）小于等于标题行数：%4，跳过");
    // The multi-argument arg() replaces all markers in one pass, so a percent sign in a sheet name
    // is not taken for a marker.
    return text
        .arg(name, QString::number(lines.alongFirst), QString::number(lines.alongLast), QString::number(threshold));
}

QString limitRefusal(const QString &outputPath, int direction, const QString &fileName, const QString &sheetName,
                     qint64 alongEnd, qint64 crossEnd)
{
    const bool xls = QFileInfo(outputPath).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    const qint64 lastRow = xls ? 65536 : 1048576;
    const qint64 lastColumn = xls ? 256 : 16384;
    const qint64 row = direction == SideBySide ? crossEnd : alongEnd;
    const qint64 column = direction == SideBySide ? alongEnd : crossEnd;
    const QString format = xls ? QStringLiteral("xls") : QStringLiteral("xlsx");
    QString past;
    // The row is tested first, so when both limits are exceeded only the row is named.
    if (row > lastRow)
        past = QStringLiteral("第%1行，超出%2工作表的最大行数%3").arg(row).arg(format).arg(lastRow);
    else if (column > lastColumn)
        past = QStringLiteral("第%1列，超出%2工作表的最大列数%3").arg(column).arg(format).arg(lastColumn);
    else
        return QString();
    return QStringLiteral("合并失败：文件【%1】工作表【%2】合并后将写到%3，没有保存：\n%4")
        .arg(fileName, sheetName, past, QDir::toNativeSeparators(outputPath));
}

void finishNothingMerged(Worker *worker)
{
    // A worker that is no longer running gets neither the log line nor the finished signal from
    // here.
    if (!worker->running)
        return;
    const QString text = QStringLiteral("没有可合并的工作表");
    emit worker->workerShowLog(text);
    emit worker->workerFinished(text);
}

QList<QColor> sourceColors()
{
    return {QColor(0, 176, 240), QColor(112, 48, 160)};
}

QStringList numberedKey(const QStringList &texts, TextsMet &met)
{
    // Keys of one sheet have as many texts each, so a key numbered for some texts never meets other texts' keys.
    QStringList key = texts;
    // Numbering starts at 0 and continues as long as the caller passes the same `met`: two equal
    // titles end in 0 and 1.
    key.append(QString::number(met[texts]++));
    return key;
}

TitleKeys &TitleKeys::operator=(const QList<QStringList> &keys)
{
    m_keys.clear();
    m_places.clear();
    for (const QStringList &key : keys)
        append(key);
    return *this;
}

void TitleKeys::append(const QStringList &key)
{
    // A repeated key keeps the place of its first occurrence, though m_keys still gains an entry.
    // The size is read before appending, so it equals the new key's index.
    if (!m_places.contains(key))
        m_places.insert(key, m_keys.size());
    m_keys.append(key);
}

void numberRepeatedKeys(QList<QStringList> &keys)
{
    // Counting needs its own pass, because the first of several equal keys is numbered too: A, B,
    // A becomes A1, B, A2.
    QHash<QStringList, int> count;
    for (const QStringList &key : qAsConst(keys))
        ++count[key];
    QHash<QStringList, int> counter;
    for (QStringList &key : keys) {
        if (count.value(key) < 2)
            continue;
        const int number = ++counter[key];
        key.append(QString::number(number));
    }
}

void mapMergedRanges(const QList<Xlsx::CellRange> &merged, QList<Xlsx::CellRange> &outRanges,
                     QList<CellOrigin> &origins, int direction, int offset, const Xlsx::CellRange &taken,
                     const QMap<int, int> &indexMap)
{
    const bool sideBySide = direction == SideBySide;
    for (const Xlsx::CellRange &area : merged) {
        const int r1 = qMax(area.firstRow(), taken.firstRow());
        const int r2 = qMin(area.lastRow(), taken.lastRow());
        const int c1 = qMax(area.firstColumn(), taken.firstColumn());
        const int c2 = qMin(area.lastColumn(), taken.lastColumn());
        // Drops areas outside the taken range and those clipped to a single cell, which leaves
        // nothing to merge.
        if (r1 > r2 || c1 > c2 || (r2 - r1) + (c2 - c1) <= 0)
            continue;
        const CellOrigin topLeft(area.firstRow(), area.firstColumn());
        // Once clipping removes the area's first row or column, its top-left cell, which holds the
        // content, is outside the copy; the origin then says where to find it.
        const bool cut = r1 != area.firstRow() || c1 != area.firstColumn();

        // Along lines follow the copy; cross lines go through the map.
        const int along1 = sideBySide ? c1 : r1;
        const int along2 = sideBySide ? c2 : r2;
        const int alongStart = sideBySide ? taken.firstColumn() : taken.firstRow();
        // With offset 10 and a taken range starting at row 3, an area on rows 4 to 5 lands on rows
        // 12 to 13.
        const int out1 = offset + 1 + (along1 - alongStart);
        const int out2 = offset + 1 + (along2 - alongStart);
        const int cross1 = sideBySide ? r1 : c1;
        const int cross2 = sideBySide ? r2 : c2;
        const auto range = [&](int crossFrom, int crossTo) {
            return sideBySide ? Xlsx::CellRange(crossFrom, out1, crossTo, out2)
                              : Xlsx::CellRange(out1, crossFrom, out2, crossTo);
        };

        QList<int> mapped;
        bool adjacent = true;
        for (int line = cross1; line <= cross2; ++line) {
            // Unmapped lines read as 0, which breaks adjacency here and is passed over when runs
            // are built.
            const int value = indexMap.value(line, 0);
            if (value < 1 || (!mapped.isEmpty() && value != mapped.last() + 1))
                adjacent = false;
            mapped.append(value);
        }
        if (adjacent) {
            outRanges.append(range(mapped.first(), mapped.last()));
            // Each output range has its origin at the same index; (0, 0) means the area's own
            // first cell was kept.
            origins.append(cut ? topLeft : CellOrigin(0, 0));
            continue;
        }
        // The lines land apart: each run of adjacent output lines is merged on its own.
        std::sort(mapped.begin(), mapped.end());
        int runStart = -1;
        for (int i = 0; i < mapped.size(); ++i) {
            if (mapped.at(i) < 1)
                continue;
            if (runStart < 0)
                runStart = i;
            const bool runEnds = i + 1 == mapped.size() || mapped.at(i + 1) != mapped.at(i) + 1;
            if (!runEnds)
                continue;
            // Columns mapped to 2, 3 and 7 give one range over 2 to 3; the lone 7 gets none.
            if (i > runStart) {
                outRanges.append(range(mapped.at(runStart), mapped.at(i)));
                origins.append(topLeft);
            }
            runStart = -1;
        }
    }
}

} // namespace UnionSheetRules
