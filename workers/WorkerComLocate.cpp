// The row and column locate rules of call mode: the rules read the sheet through the suite, one cell object per
// cell in the filter and type rules, one "Value" read per searched line in the block rule.
#include "workers/WorkerCom.h"

#include "workers/LocateRules.h"

#include <QRegularExpression>

// Defined with the sheet helpers.
bool isBlankText(const QVariant &text);

namespace {

class ComCellReader : public LocateCellReader
{
public:
    ComCellReader(WorkerCom &worker, QAxObject *sheet, int rowCount, int colCount)
        : worker(worker), sheet(sheet), rows(rowCount), columns(colCount)
    {
    }

    ~ComCellReader() override
    {
        delete cell;
    }

    int rowCount() const override { return rows; }
    int columnCount() const override { return columns; }

    QString text(int row, int column) override
    {
        QAxObject *object = takeCell(row, column);
        return object ? worker.getText(object) : QString();
    }

    QVariant value(int row, int column) override
    {
        QAxObject *object = takeCell(row, column);
        return object ? worker.getValue(object) : QVariant();
    }

    // A number shows as a date or a time when its format has hour, minute or second letters.
    bool numberIsDate(int row, int column, const QVariant &value) override
    {
        static const QRegularExpression timeLetters(QStringLiteral("[hms]"), QRegularExpression::CaseInsensitiveOption);
        QAxObject *object = cell && cellRow == row && cellColumn == column ? cell : takeCell(row, column);
        return object && value.userType() == QMetaType::Double
            && object->property("NumberFormat").toString().contains(timeLetters);
    }

    SearchedLines readSearchedLines(const Xlsx::CellRange &begin, const Xlsx::CellRange *end) override
    {
        beginRange = begin;
        endRange = end ? *end : Xlsx::CellRange();
        QAxObject *beginLine = sheet->querySubObject("Range(const QString &)", begin.toString());
        QAxObject *endLine = end ? sheet->querySubObject("Range(const QString &)", end->toString()) : nullptr;
        SearchedLines found = SearchedLines::Ready;
        if (!beginLine || isBlankText(beginLine->property("Text"))) {
            found = SearchedLines::BlankBegin;
        } else if (end && (!endLine || isBlankText(endLine->property("Text")))) {
            found = SearchedLines::BlankEnd;
        } else {
            beginTexts = lineTexts(beginLine);
            if (endLine)
                endTexts = lineTexts(endLine);
        }
        delete beginLine;
        delete endLine;
        return found;
    }

    QString searchedText(int row, int column) override
    {
        if (beginRange.contains(row, column))
            return beginTexts.value(row - beginRange.firstRow() + column - beginRange.firstColumn());
        if (endRange.contains(row, column))
            return endTexts.value(row - endRange.firstRow() + column - endRange.firstColumn());
        return QString();
    }

    void warn(const QString &message) override { emit worker.workerWarning(message); }

private:
    WorkerCom &worker;
    QAxObject *sheet;
    const int rows;
    const int columns;
    // The cell object read last, kept until the next one is taken: the type rule reads a cell's value and then its
    // format from the same object.
    QAxObject *cell = nullptr;
    int cellRow = 0;
    int cellColumn = 0;
    Xlsx::CellRange beginRange;
    Xlsx::CellRange endRange;
    QStringList beginTexts;
    QStringList endTexts;

    QAxObject *takeCell(int row, int column)
    {
        delete cell;
        cell = sheet->querySubObject("Cells(int, int)", row, column);
        cellRow = row;
        cellColumn = column;
        return cell;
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
};

} // namespace

QList<RowTeam> WorkerCom::locateRowTeamsCom(QAxObject *workSheet, const RowTeamRange &range, int rowCount,
                                            int colCount)
{
    if (!workSheet)
        return {};
    ComCellReader reader(*this, workSheet, rowCount, colCount);
    return locateLines(reader, range);
}
