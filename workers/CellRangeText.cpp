/*
 * Translates between the range text a user types and Xlsx::CellRange, and words the message for
 * text that cannot be read. A single range that covers the whole sheet is written as empty text,
 * and parseCellRange reads blank text back as the whole sheet. The list functions apply the
 * single-range ones part by part. Failure is reported by an invalid range or an empty list.
 */
#include "workers/CellRangeText.h"

#include "workers/TextFunctions.h"

#include <QStringList>

namespace {

constexpr int sheetRows = 1048576;
// The column number of XFD: 24 * 676 + 6 * 26 + 4 = 16384.
constexpr int sheetColumns = 16384;

} // namespace

const Xlsx::CellRange wholeSheetRange(1, 1, sheetRows, sheetColumns);

namespace {

const QString rangeForms = QStringLiteral("可填写：单元格 A1，区域 A1:C10，整行 1:5，整列 A:C");
const QString rangeBounds = QStringLiteral("；行号 1 至 1048576，列 A 至 XFD");

} // namespace

// Must stay below rangeForms and rangeBounds: globals in one source file are initialized in the
// order of their definitions, and this one is built from both.
const QString rangeFormatHint = rangeForms + QStringLiteral("，多个范围用分号隔开（如 A1:C10;E:F）") + rangeBounds;

QString rangeRefusal(const QString &text, bool severalRanges)
{
    return QStringLiteral("范围解析失败请检查：\n") + text + QStringLiteral("\n\n")
        + (severalRanges ? rangeFormatHint : rangeForms + rangeBounds);
}

QString rangeToString(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // A last row at or past the sheet's end counts as all rows, so rows 1 to 1048576 of columns 1
    // to 3 become "A:C".
    const bool allRows = firstRow == 1 && lastRow > sheetRows - 1;
    const bool allColumns = firstColumn == 1 && lastColumn > sheetColumns - 1;
    if (allRows && allColumns)
        return QString();
    if (allRows)
        return QStringLiteral("%1:%2").arg(columnToLetters(firstColumn), columnToLetters(lastColumn));
    if (allColumns)
        return QStringLiteral("%1:%2").arg(firstRow).arg(lastRow);
    if (firstRow == lastRow && firstColumn == lastColumn)
        return Xlsx::CellReference(firstRow, firstColumn).toString();
    // Corners in the wrong order are shown as they are, so a message can name the range that is wrong.
    if (firstRow > lastRow || firstColumn > lastColumn)
        return Xlsx::CellReference(firstRow, firstColumn).toString() + QLatin1Char(':')
            + Xlsx::CellReference(lastRow, lastColumn).toString();
    return Xlsx::CellRange(firstRow, firstColumn, lastRow, lastColumn).toString();
}

QString rangeToString(const Xlsx::CellRange &range)
{
    return rangeToString(range.firstRow(), range.firstColumn(), range.lastRow(), range.lastColumn());
}

Xlsx::CellRange parseCellRange(const QString &text)
{
    // Brings typed variants to one form before any test: " a1：c10" becomes "A1:C10". Commas become
    // semicolons, so the single check below catches either separator.
    QString cleaned = text.toUpper();
    cleaned.remove(QLatin1Char(' '));
    cleaned.replace(QStringLiteral("："), QStringLiteral(":"));
    cleaned.replace(QStringLiteral("；"), QStringLiteral(";"));
    cleaned.replace(QLatin1Char(','), QLatin1Char(';'));
    cleaned.replace(QStringLiteral("，"), QStringLiteral(";"));
    if (cleaned.isEmpty())
        return wholeSheetRange;
    // A separator left here means a list, which one CellRange cannot hold. An open end such as
    // "A1:" is refused too.
    if (cleaned.contains(QLatin1Char(';')) || cleaned.startsWith(QLatin1Char('0'))
        || cleaned.startsWith(QLatin1Char(':')) || cleaned.endsWith(QLatin1Char(':')))
        return {};

    const QStringList parts = cleaned.split(QLatin1Char(':'));
    if (parts.size() == 1) {
        const Xlsx::CellReference cell(cleaned);
        return cell.isValid() ? Xlsx::CellRange(cell, cell) : Xlsx::CellRange();
    }
    if (parts.size() != 2)
        return {};
    const QString &left = parts[0];
    const QString &right = parts[1];
    if (left.startsWith(QLatin1Char('0')) || right.startsWith(QLatin1Char('0')))
        return {};

    if (isAllDigits(left) && isAllDigits(right)) {
        bool leftOk = false;
        bool rightOk = false;
        // toUInt fails on digits too large for it, so an overlong row number is refused instead of
        // wrapping. "1:5" gives rows 1 to 5 over all 16384 columns; "5:1" is invalid.
        const uint a = left.toUInt(&leftOk);
        const uint b = right.toUInt(&rightOk);
        if (!leftOk || !rightOk || a < 1 || a > b || b > uint(sheetRows))
            return {};
        return Xlsx::CellRange(int(a), 1, int(b), sheetColumns);
    }
    if (isAllLetters(left) && isAllLetters(right)) {
        const int a = lettersToColumn(left);
        const int b = lettersToColumn(right);
        if (a < 1 || a > b || b > sheetColumns)
            return {};
        return Xlsx::CellRange(1, a, sheetRows, b);
    }
    const auto isCellLike = [](const QString &part) {
        return !isAllDigits(part) && !isAllLetters(part) && isAllAlnum(part);
    };
    if (isCellLike(left) && isCellLike(right))
        return Xlsx::CellRange(Xlsx::CellReference(left), Xlsx::CellReference(right));
    // Mixed forms end up here: in "A1:5" the left side is a cell and the right side a row number,
    // so no branch takes them.
    return {};
}

QString rangeListToString(const QList<Xlsx::CellRange> &ranges)
{
    QStringList texts;
    texts.reserve(ranges.size());
    for (const Xlsx::CellRange &range : ranges)
        texts.append(rangeToString(range));
    return texts.join(QLatin1Char(';'));
}

// All or nothing: one unreadable part discards the ranges already read. Empty text gives an empty
// list as well, so a caller must look at the text to tell the two apart. Empty parts are skipped,
// so "A1;;B2" gives two ranges.
QList<Xlsx::CellRange> parseRangeList(const QString &text)
{
    QList<Xlsx::CellRange> ranges;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const Xlsx::CellRange range = parseCellRange(part);
        if (!range.isValid())
            return {};
        ranges.append(range);
    }
    return ranges;
}
