#pragma once
// One row of the formula filling table: the target ranges, the text each cell receives and the rules for cells to
// leave alone; and the expansion of that text's placeholders for one cell.
#include <xlsxcellrange.h>

#include <QList>
#include <QMetaType>
#include <QString>

struct FormulaInfo
{
    QList<Xlsx::CellRange> rangeList;
    // Nothing (clear the cell), a formula beginning with "=", or any other text (fixed content).
    QString formula;
    bool ignoreAny = true;       // cells whose text is not empty
    bool ignoreEmpty = false;    // cells whose text is empty
    bool ignoreChs = false;      // cells holding a Chinese character
    bool ignoreNum = false;      // cells holding a digit
    bool ignoreDatetime = false; // cells holding a date, a time or a date-time
    bool ignoreSpan = false;     // the first cell of a merged area too

    // Registers "FormulaInfo", "QList<FormulaInfo>" and their reference names.
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(FormulaInfo)

namespace FormulaText {

// What a cell's expansion needs to know.
struct Cell
{
    int row = 0;
    int column = 0;
    QString fileBaseName; // the file's name without its last suffix
    QString sheetName;
    QString text;         // what the cell shows
};

// Expands the placeholders of `formula` for one cell: {文件名} and {工作表名} (also in full-width braces),
// {列}{行} (the cell's own text), {行}, {列}, then offset tokens such as {行-1}, {列+2}, {B*2}, {行÷2}. Braced text
// that is neither a column nor a row offset stays as it is. In a formula (a text beginning with "=") the spliced
// file name, sheet name and cell text go in as data: a number as the number, anything else as a quoted text with
// its quotes doubled, or with only its quotes doubled where the placeholder stands inside a quoted text. Spliced
// text is never read as placeholders. False with `error` set (the message that ends the task) when an offset has
// no operator or no valid amount.
bool expand(const QString &formula, const Cell &cell, QString &result, QString &error);

} // namespace FormulaText
