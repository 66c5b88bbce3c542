// The walk of the row and column locate rules over a reader of cells, shared by normal and call mode.
#include "workers/LocateRules.h"

#include "workers/RowTeamRange.h"
#include "workers/OperType.h"
#include "workers/TextFunctions.h"

#include <algorithm>
#include <limits>

namespace {

// The comparisons a locate rule offers; any other value selects nothing.
bool locateMatches(const QString &text, OperType logic, const QString &keyword)
{
    switch (logic) {
    case OperType::Equal:
    case OperType::Contains:
    case OperType::StartsWith:
    case OperType::EndsWith:
        return matchesText(text, logic, keyword);
    default:
        return false;
    }
}

// Adds a selected line, extending the last run when the line follows it, so the result holds maximal runs.
void appendLine(QList<RowTeam> &runs, int line)
{
    // Lines must come in ascending order, as selectLines gives them: 3, 4 and 7 become the runs
    // 3-4 and 7-7.
    if (!runs.isEmpty() && runs.last().last + 1 == line)
        runs.last().last = line;
    else
        runs.append(RowTeam(line, line));
}

// None stands for any type kindOf does not list, booleans among them, and satisfies no cell type
// rule.
enum class CellKind { None, Number, Text, Date };

CellKind kindOf(const QVariant &value)
{
    // The stored type decides, not the content: the string "12" is Text, and a date kept as a
    // double is Number, which is why cellTypes also asks the reader about numbers.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return CellKind::Number;
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return CellKind::Text;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return CellKind::Date;
    default:
        return CellKind::None;
    }
}

// One rule applied to one sheet: lines are rows or columns by the rule's unit, cross lines the other way.
class Locator
{
public:
    // `rows` must stay declared ahead of crossUnit and the two counts, because members are
    // initialised in order of declaration and these depend on it. Any unit other than "行" means
    // columns. The reader and the range are held by reference and must outlive the object.
    Locator(LocateCellReader &reader, const RowTeamRange &range)
        : reader(reader), range(range), rows(range.unit == QStringLiteral("行")),
          crossUnit(rows ? QStringLiteral("列") : QStringLiteral("行")),
          lineCount(rows ? reader.rowCount() : reader.columnCount()),
          crossCount(rows ? reader.columnCount() : reader.rowCount())
    {
    }

    QList<RowTeam> locate()
    {
        if (lineCount < 1)
            return {};
        switch (range.posType) {
        case 1: return absolutePositions();
        case 2: return lastLines();
        case 3: return keywordFilter();
        case 4: return keywordBlocks();
        case 5: return cellTypes();
        default: return {};
        }
    }

private:
    LocateCellReader &reader;
    const RowTeamRange &range;
    const bool rows;
    const QString crossUnit;
    const int lineCount;
    const int crossCount;

    QString lineText(const RowTeam &run) const { return rows ? run.toString() : run.toLetterString(); }
    QString lineText(int line) const { return lineText(RowTeam(line, line)); }
    QString crossText(const RowTeam &run) const { return rows ? run.toLetterString() : run.toString(); }
    QString crossText(int cross) const { return crossText(RowTeam(cross, cross)); }

    int rowOf(int line, int cross) const { return rows ? line : cross; }
    int columnOf(int line, int cross) const { return rows ? cross : line; }

    QString text(int line, int cross) { return reader.text(rowOf(line, cross), columnOf(line, cross)); }
    // For the block rule alone, which calls readSearchedLines before the first of these reads; the
    // keyword filter uses text instead.
    QString searchedText(int line, int cross) { return reader.searchedText(rowOf(line, cross), columnOf(line, cross)); }

    void warn(const QString &message) { reader.warn(message); }

    QList<RowTeam> absolutePositions()
    {
        QList<RowTeam> runs;
        // Runs keep the order of range.positions and are neither sorted nor merged. On a sheet of
        // 10 lines, 12-15 is dropped, 8-15 becomes 8-10 and 3-5 passes unchanged.
        for (const RowTeam &run : range.positions) {
            if (run.first > lineCount) {
                warn(QStringLiteral("要%1的%2号：%3 超过当前表格总%4数：%5，跳过")
                         .arg(range.action, range.unit, lineText(run), range.unit, lineText(lineCount)));
            } else if (run.last > lineCount) {
                warn(QStringLiteral("要%1的%2号：%3 超过当前表格总%4数：%5，调整为%6：%7")
                         .arg(range.action, range.unit, lineText(run), range.unit, lineText(lineCount),
                              range.action, lineText(lineCount)));
                runs.append(RowTeam(run.first, lineCount));
            } else {
                runs.append(run);
            }
        }
        return runs;
    }

    QList<RowTeam> lastLines()
    {
        if (range.tailCount < 1)
            return {};
        int first = lineCount - range.tailCount + 1;
        if (first < 1) {
            first = 1;
            warn(QStringLiteral("表格总%1数不足以减去%2%3，调整为：%4整表")
                     .arg(range.unit, QString::number(range.tailCount), range.unit, range.action));
        }
        return {RowTeam(first, lineCount)};
    }

    // The tested cross lines, cut to the sheet, with a warning for each run cut or dropped.
    QList<RowTeam> clippedCrossRuns(const QList<RowTeam> &indexes)
    {
        // When every run is dropped the list is empty, and selectLines then selects nothing.
        QList<RowTeam> clipped;
        for (const RowTeam &run : indexes) {
            if (run.first > crossCount) {
                warn(QStringLiteral("要筛选的%1号：%2 超过当前表格总%3数：%4，跳过")
                         .arg(crossUnit, crossText(run), crossUnit, crossText(crossCount)));
            } else if (run.last > crossCount) {
                const RowTeam cut(run.first, crossCount);
                warn(QStringLiteral("要筛选的%1号：%2 超过当前表格总%3数：%4，调整为筛选：%5")
                         .arg(crossUnit, crossText(run), crossUnit, crossText(crossCount), crossText(cut)));
                clipped.append(cut);
            } else {
                clipped.append(run);
            }
        }
        return clipped;
    }

    // Lines where some tested cell satisfies `test`; the remaining cells of a selected line are not read.
    template<typename Test>
    QList<RowTeam> selectLines(const QList<RowTeam> &crossRuns, Test test)
    {
        QList<RowTeam> runs;
        for (int line = 1; line <= lineCount; ++line) {
            bool selected = false;
            for (const RowTeam &run : crossRuns) {
                // Clipping cuts only the upper end of a run, so the lower end is held at 1 here.
                // The first hit ends this loop through `selected`, and the break below skips the
                // remaining runs.
                for (int cross = std::max(run.first, 1); cross <= run.last && !selected; ++cross)
                    selected = test(line, cross);
                if (selected)
                    break;
            }
            if (selected)
                appendLine(runs, line);
        }
        return runs;
    }

    QList<RowTeam> keywordFilter()
    {
        const QList<RowTeam> crossRuns = clippedCrossRuns(range.filterIndexes);
        // Lets blank cells through to the comparison when the keyword is empty too, so that a rule
        // can look for them.
        const bool emptyKeyword = range.filterKeyword.isEmpty();
        return selectLines(crossRuns, [&](int line, int cross) {
            const QString cellText = text(line, cross);
            // A blank cell can match only an empty keyword.
            return (!cellText.isEmpty() || emptyKeyword)
                && locateMatches(cellText, range.filterLogic, range.filterKeyword);
        });
    }

    bool endMatches(int line)
    {
        // Blank cells are not ruled out here, unlike in the begin test of keywordBlocks: the
        // comparison with endKeyword decides about them.
        return locateMatches(searchedText(line, range.endIndex), range.endLogic, range.endKeyword);
    }

    // The whole cross line `index` over lines 1..lineCount.
    Xlsx::CellRange searchedLine(int index) const
    {
        // The arguments are first row, first column, last row, last column: with 20 lines, index 3
        // gives C1:C20 for rows and A3:T3 for columns.
        return rows ? Xlsx::CellRange(1, index, lineCount, index) : Xlsx::CellRange(index, 1, index, lineCount);
    }

    // False, with a warning, when the reader found a searched line blank throughout.
    bool searchedLinesReady()
    {
        const Xlsx::CellRange begin = searchedLine(range.beginIndex);
        const Xlsx::CellRange end = searchedLine(range.endIndex);
        // The end line is passed on only when a keyword closes the block and it lies elsewhere
        // than the begin line. The other end types never look at endIndex, and with equal indexes
        // one line serves both searches.
        const bool separateEnd = range.endType == 1 && range.endIndex != range.beginIndex;
        switch (reader.readSearchedLines(begin, separateEnd ? &end : nullptr)) {
        case LocateCellReader::SearchedLines::BlankBegin:
            warn(QStringLiteral("起始%1要定位的%2是空白%3").arg(range.unit, crossUnit, crossUnit));
            return false;
        case LocateCellReader::SearchedLines::BlankEnd:
            warn(QStringLiteral("结束%1要定位的%2是空白%3").arg(range.unit, crossUnit, crossUnit));
            return false;
        case LocateCellReader::SearchedLines::Ready:
            break;
        }
        return true;
    }

    QList<RowTeam> keywordBlocks()
    {
        // Both bounds are checked before searchedLinesReady, so the reader is not asked for a line
        // beyond the sheet. endIndex matters only when a keyword ends the block.
        if (range.beginIndex > crossCount) {
            warn(rows ? QStringLiteral("当前表格总列数：%1，起始行定位设置的列号%2，超出范围，跳过")
                            .arg(columnToLetters(crossCount), columnToLetters(range.beginIndex))
                      : QStringLiteral("当前表格总行数：%1，起始列定位设置的行号%2，超出范围，跳过")
                            .arg(crossCount)
                            .arg(range.beginIndex));
            return {};
        }
        if (range.endType == 1 && range.endIndex > crossCount) {
            warn(rows ? QStringLiteral("当前表格总列数：%1，结束行定位设置的列号%2，超出范围，跳过")
                            .arg(columnToLetters(crossCount), columnToLetters(range.endIndex))
                      : QStringLiteral("当前表格总行数：%1，结束列定位设置的行号%2，超出范围，跳过")
                            .arg(crossCount)
                            .arg(range.endIndex));
            return {};
        }
        if (!searchedLinesReady())
            return {};

        QList<RowTeam> runs;
        bool beginFound = false;
        // The last line never begins a block.
        for (int begin = 1; begin <= lineCount - 1;) {
            // The loop header has no step, so each branch below must either raise `begin` or leave
            // the loop.
            const QString beginText = searchedText(begin, range.beginIndex);
            // A blank cell never begins a block, even with an empty keyword.
            if (beginText.isEmpty() || !locateMatches(beginText, range.beginLogic, range.beginKeyword)) {
                ++begin;
                continue;
            }
            // Set as soon as a begin line matches, even if no end follows, so the closing warning
            // speaks of missing begins only.
            beginFound = true;
            if (range.endType == 1) {
                // The end is sought from the next line on, so a block closed by keyword spans at
                // least two lines even when the begin line also matches the end rule.
                int end = begin + 1;
                while (end <= lineCount && !endMatches(end))
                    ++end;
                // Without an end line this begin gives no block, and the search goes on from the
                // next line.
                if (end > lineCount) {
                    ++begin;
                    continue;
                }
                // End lines that follow one another all belong to the block: a begin at 2 with
                // ends at 5, 6 and 7 gives 2-7, and the search resumes at 8.
                while (end < lineCount && endMatches(end + 1))
                    ++end;
                runs.append(RowTeam(begin, end));
                begin = end + 1;
            } else if (range.endType == 2) {
                // Summed in 64 bits and capped, since a huge count added to `begin` would overflow
                // an int. The begin line is counted in: begin 4 with a count of 3 ends at 6.
                const int last = int(std::min<qint64>(qint64(begin) + range.totalCount - 1,
                                                      std::numeric_limits<int>::max()));
                const RowTeam run(begin, last);
                if (last > lineCount) {
                    warn(QStringLiteral("要%1的%2%3超过当前表格总%4数：%5")
                             .arg(range.action, range.unit, run.toString(), range.unit, QString::number(lineCount)));
                }
                runs.append(run);
                if (last >= lineCount)
                    break;
                // A count below 1 must still move the search on.
                begin = std::max(last + 1, begin + 1);
            } else if (range.endType == 3) {
                // The block takes the rest of the sheet, so only the first begin line counts.
                runs.append(RowTeam(begin, lineCount));
                break;
            } else {
                ++begin;
            }
        }
        if (!beginFound)
            warn(QStringLiteral("没有定位到起始%1").arg(range.unit));
        return runs;
    }

    QList<RowTeam> cellTypes()
    {
        const QList<RowTeam> crossRuns = clippedCrossRuns(range.cellTypeIndexes);
        return selectLines(crossRuns, [&](int line, int cross) {
            const int row = rowOf(line, cross), column = columnOf(line, cross);
            const QVariant value = reader.value(row, column);
            // Blank cells have no type, and a value whose text is empty is treated as blank, so an
            // empty string does not count as text.
            if (value.isNull() || value.toString().isEmpty())
                return false;
            const CellKind kind = kindOf(value);
            switch (range.cellType) {
            case 1: return kind == CellKind::Number;
            // A date may arrive as a plain number, and only then is the reader asked for its
            // format. Type 1 does not ask, so such a cell satisfies both the number rule and the
            // date rule.
            case 2: return kind == CellKind::Date || (kind == CellKind::Number && reader.numberIsDate(row, column, value));
            case 3: return kind == CellKind::Text;
            default: return false;
            }
        });
    }
};

} // namespace

QList<RowTeam> locateLines(LocateCellReader &reader, const RowTeamRange &range)
{
    // The Locator lives for this one call, so its references stay valid and the sheet's size is
    // taken afresh each time.
    return Locator(reader, range).locate();
}
