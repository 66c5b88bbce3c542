// The row and column locate rules of call mode: which lines of a sheet a rule selects, read through the suite.
// The rule is the one normal mode applies to an open document; only the reading of cells differs: one cell object
// per cell in the filter and type modes, one "Value" read per searched line in the block mode.
#include "workers/WorkerCom.h"

#include "dialogs/RowTeamRange.h"
#include "workers/OperType.h"
#include "workers/TextFunctions.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// The comparisons a locate rule offers; any other value selects nothing.
bool ruleMatches(const QString &text, OperType logic, const QString &keyword)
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

bool isBlankText(const QVariant &text)
{
    return text.userType() == QMetaType::QString && text.toString().isEmpty();
}

enum class CellKind { None, Number, Text, Date };

CellKind kindOf(const QVariant &value)
{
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

class ComLocator
{
public:
    ComLocator(WorkerCom &worker, QAxObject *sheet, const RowTeamRange &range, int rowCount, int colCount)
        : worker(worker), sheet(sheet), range(range), rows(range.unit == QStringLiteral("行")),
          crossUnit(rows ? QStringLiteral("列") : QStringLiteral("行")), lineCount(rows ? rowCount : colCount),
          crossCount(rows ? colCount : rowCount)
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
    WorkerCom &worker;
    QAxObject *sheet;
    const RowTeamRange &range;
    const bool rows;
    const QString crossUnit;
    const int lineCount;
    const int crossCount;

    QString lineText(const RowTeam &run) const { return rows ? run.toString() : run.toLetterString(); }
    QString lineText(int line) const { return lineText(RowTeam(line, line)); }
    QString crossText(const RowTeam &run) const { return rows ? run.toLetterString() : run.toString(); }

    void warn(const QString &message) { emit worker.workerWarning(message); }

    // Calls `read` with the cell object at (line, cross) and releases it; `fallback` when the suite gives none.
    template<typename Read, typename Result>
    Result withCell(int line, int cross, Read read, Result fallback)
    {
        QAxObject *cell = sheet->querySubObject("Cells(int, int)", rows ? line : cross, rows ? cross : line);
        if (!cell)
            return fallback;
        const Result result = read(cell);
        delete cell;
        return result;
    }

    QList<RowTeam> absolutePositions()
    {
        QList<RowTeam> runs;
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

    QList<RowTeam> clippedCrossRuns(const QList<RowTeam> &indexes)
    {
        QList<RowTeam> clipped;
        for (const RowTeam &run : indexes) {
            if (run.first > crossCount) {
                warn(QStringLiteral("要筛选的%1号：%2 超过当前表格总%3数：%4，跳过")
                         .arg(crossUnit, crossText(run), crossUnit, crossText(RowTeam(crossCount, crossCount))));
            } else if (run.last > crossCount) {
                const RowTeam cut(run.first, crossCount);
                warn(QStringLiteral("要筛选的%1号：%2 超过当前表格总%3数：%4，调整为筛选：%5")
                         .arg(crossUnit, crossText(run), crossUnit, crossText(RowTeam(crossCount, crossCount)),
                              crossText(cut)));
                clipped.append(cut);
            } else {
                clipped.append(run);
            }
        }
        return clipped;
    }

    // Lines where some tested cell passes `test`, as maximal runs; a selected line's other cells are not read.
    template<typename Test>
    QList<RowTeam> selectLines(const QList<RowTeam> &crossRuns, Test test)
    {
        QList<RowTeam> runs;
        for (int line = 1; line <= lineCount; ++line) {
            bool selected = false;
            for (const RowTeam &run : crossRuns) {
                for (int cross = std::max(run.first, 1); cross <= run.last && !selected; ++cross)
                    selected = test(line, cross);
                if (selected)
                    break;
            }
            if (!selected)
                continue;
            if (!runs.isEmpty() && runs.last().last + 1 == line)
                runs.last().last = line;
            else
                runs.append(RowTeam(line, line));
        }
        return runs;
    }

    QList<RowTeam> keywordFilter()
    {
        const QList<RowTeam> crossRuns = clippedCrossRuns(range.filterIndexes);
        const bool emptyKeyword = range.filterKeyword.isEmpty();
        return selectLines(crossRuns, [&](int line, int cross) {
            const QString text =
                withCell(line, cross, [&](QAxObject *cell) { return worker.getText(cell); }, QString());
            // A blank cell can match only an empty keyword.
            return (!text.isEmpty() || emptyKeyword) && ruleMatches(text, range.filterLogic, range.filterKeyword);
        });
    }

    // The whole cross line `index` over lines 1..T.
    Xlsx::CellRange searchedLine(int index) const
    {
        return rows ? Xlsx::CellRange(1, index, lineCount, index) : Xlsx::CellRange(index, 1, index, lineCount);
    }

    // The texts of a searched line, one per line, from one "Value" read.
    QStringList lineTexts(QAxObject *line)
    {
        const QVariant value = worker.getValue(line);
        QStringList texts;
        if (value.userType() != QMetaType::QVariantList) {
            texts.append(value.toString());
            return texts;
        }
        for (const QVariant &row : value.toList()) {
            if (row.userType() == QMetaType::QVariantList) {
                for (const QVariant &cell : row.toList())
                    texts.append(cell.toString());
            } else {
                texts.append(row.toString());
            }
        }
        return texts;
    }

    QList<RowTeam> keywordBlocks()
    {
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
        const bool endByKeyword = range.endType == 1;
        QAxObject *beginLine = sheet->querySubObject("Range(const QString &)", searchedLine(range.beginIndex).toString());
        QAxObject *endLine = endByKeyword && range.endIndex != range.beginIndex
            ? sheet->querySubObject("Range(const QString &)", searchedLine(range.endIndex).toString())
            : nullptr;
        QStringList beginTexts, endTexts;
        bool blank = false;
        if (!beginLine || isBlankText(beginLine->property("Text"))) {
            warn(QStringLiteral("起始%1要定位的%2是空白%3").arg(range.unit, crossUnit, crossUnit));
            blank = true;
        } else if (endByKeyword && range.endIndex != range.beginIndex
                   && (!endLine || isBlankText(endLine->property("Text")))) {
            warn(QStringLiteral("结束%1要定位的%2是空白%3").arg(range.unit, crossUnit, crossUnit));
            blank = true;
        } else {
            beginTexts = lineTexts(beginLine);
            endTexts = endLine ? lineTexts(endLine) : beginTexts;
        }
        delete beginLine;
        delete endLine;
        if (blank)
            return {};

        auto textAt = [](const QStringList &texts, int line) { return texts.value(line - 1); };
        auto endMatches = [&](int line) { return ruleMatches(textAt(endTexts, line), range.endLogic, range.endKeyword); };
        QList<RowTeam> runs;
        bool beginFound = false;
        // The last line never begins a block.
        for (int begin = 1; begin <= lineCount - 1;) {
            const QString beginText = textAt(beginTexts, begin);
            if (beginText.isEmpty() || !ruleMatches(beginText, range.beginLogic, range.beginKeyword)) {
                ++begin;
                continue;
            }
            beginFound = true;
            if (range.endType == 1) {
                int end = begin + 1;
                while (end <= lineCount && !endMatches(end))
                    ++end;
                if (end > lineCount) {
                    ++begin;
                    continue;
                }
                while (end < lineCount && endMatches(end + 1))
                    ++end;
                runs.append(RowTeam(begin, end));
                begin = end + 1;
            } else if (range.endType == 2) {
                const int last =
                    int(std::min<qint64>(qint64(begin) + range.totalCount - 1, std::numeric_limits<int>::max()));
                const RowTeam run(begin, last);
                if (last > lineCount)
                    warn(QStringLiteral("要%1的%2%3超过当前表格总%4数：%5")
                             .arg(range.action, range.unit, run.toString(), range.unit, QString::number(lineCount)));
                runs.append(run);
                if (last >= lineCount)
                    break;
                // A count below 1 must still move the search on.
                begin = std::max(last + 1, begin + 1);
            } else if (range.endType == 3) {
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
        static const QRegularExpression timeLetters(QStringLiteral("[hms]"), QRegularExpression::CaseInsensitiveOption);
        const QList<RowTeam> crossRuns = clippedCrossRuns(range.cellTypeIndexes);
        return selectLines(crossRuns, [&](int line, int cross) {
            return withCell(line, cross, [&](QAxObject *cell) {
                const QVariant value = worker.getValue(cell);
                if (value.isNull() || value.toString().isEmpty())
                    return false;
                const CellKind kind = kindOf(value);
                switch (range.cellType) {
                case 1: return kind == CellKind::Number;
                case 2:
                    return kind == CellKind::Date
                        || (value.userType() == QMetaType::Double
                            && cell->property("NumberFormat").toString().contains(timeLetters));
                case 3: return kind == CellKind::Text;
                default: return false;
                }
            }, false);
        });
    }
};

} // namespace

QList<RowTeam> WorkerCom::locateRowTeamsCom(QAxObject *workSheet, const RowTeamRange &range, int rowCount,
                                            int colCount)
{
    if (!workSheet)
        return {};
    return ComLocator(*this, workSheet, range, rowCount, colCount).locate();
}
