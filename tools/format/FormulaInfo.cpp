/*
 * Turns the text of one filling rule into what a single cell receives, and registers the rule's
 * types with Qt. The expansion keeps a fixed order: file name, sheet name and cell text are
 * swapped for marks, the plain row and column placeholders are filled in, the offset tokens are
 * calculated, and a last pass puts the held values in place of their marks. The list of held
 * values lives for one call, so nothing carries over from cell to cell.
 */
#include "tools/format/FormulaInfo.h"

#include "workers/TextFunctions.h"

#include <QRegularExpression>

void FormulaInfo::registerMetaTypes()
{
    // Queued signals carry their arguments between threads by type name, so these names have to be
    // registered before the first such delivery.
    qRegisterMetaType<FormulaInfo>("FormulaInfo");
    qRegisterMetaType<FormulaInfo>("FormulaInfo &");
    qRegisterMetaType<QList<FormulaInfo>>("QList<FormulaInfo>");
    qRegisterMetaType<QList<FormulaInfo>>("QList<FormulaInfo> &");
}

namespace FormulaText {

namespace {

// Spliced values are held out of the text as marks until the end, so nothing in them is taken for a placeholder.
const QChar markOpen(0xFDD0);
const QChar markClose(0xFDD1);

bool looksLikeNumber(const QString &text)
{
    // Takes 12, 12., .5 and -3e4. A value with a thousands separator, such as 1,000, does not
    // match and counts as text.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

// Replaces every `placeholder` by a mark standing for `value`, formatted as data when the text is a formula.
void splice(QString &text, const QString &placeholder, const QString &value, bool formula, QStringList &spliced)
{
    int at = 0;
    while ((at = text.indexOf(placeholder, at)) >= 0) {
        QString data = value;
        if (formula) {
            QString doubled = value;
            doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
            // An odd number of quotes before the placeholder means it stands inside a quoted text;
            // a doubled quote counts twice and leaves the parity alone. For the cell text a"b,
            // =LEN({列}{行}) receives "a""b" with quotes around it, while ="x{列}{行}" receives only
            // a""b.
            const bool insideQuotes = text.leftRef(at).count(QLatin1Char('"')) % 2 == 1;
            if (insideQuotes)
                data = doubled;
            else if (!looksLikeNumber(value))
                data = QLatin1Char('"') + doubled + QLatin1Char('"');
        }
        // The mark carries the value's index in the list, and the search goes on behind it.
        const QString mark = markOpen + QString::number(spliced.size()) + markClose;
        spliced.append(data);
        text.replace(at, placeholder.size(), mark);
        at += mark.size();
    }
}

enum class Offset { Done, NoOperator, NoAmount };

// One offset token's inner text ("E-1", "5+2"): the base, an operator and a whole amount.
Offset applyOffset(const QString &inner, bool column, QString &replacement)
{
    int baseEnd = 0;
    while (baseEnd < inner.size()
           && (column ? (inner.at(baseEnd) >= QLatin1Char('A') && inner.at(baseEnd) <= QLatin1Char('Z'))
                      : (inner.at(baseEnd) >= QLatin1Char('0') && inner.at(baseEnd) <= QLatin1Char('9'))))
        ++baseEnd;
    if (baseEnd >= inner.size())
        return Offset::NoOperator;
    const QChar op = inner.at(baseEnd);
    if (!QStringLiteral("+-*/\u00F7").contains(op))
        return Offset::NoOperator;
    const QString amountText = inner.mid(baseEnd + 1);
    // toLongLong also accepts a sign, so this pattern is what refuses the amount +1 in 5++1.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    bool ok = false;
    const qint64 amount = amountText.toLongLong(&ok);
    if (!digits.match(amountText).hasMatch() || !ok || amount <= 0 || amount >= 2147483648LL)
        return Offset::NoAmount;
    const QString baseText = inner.left(baseEnd);
    // Columns are calculated as numbers: E-1 is 5 - 1 = 4, written back as D. Rows stay digits:
    // 5+2 gives 7 and 5÷2 gives 2. A column result is clamped before the cast so that it fits an
    // int.
    const qint64 base = column ? lettersToColumn(baseText) : baseText.toLongLong();
    qint64 result = base;
    if (op == QLatin1Char('+'))
        result = base + amount;
    else if (op == QLatin1Char('-'))
        result = base - amount;
    else if (op == QLatin1Char('*'))
        result = base * amount;
    else
        result = base / amount; // truncates toward zero
    // A result off the sheet is written all the same; the suite then refuses the formula.
    replacement = column ? columnToLetters(int(qBound<qint64>(-1, result, 1 << 30))) : QString::number(result);
    return Offset::Done;
}

} // namespace

bool expand(const QString &formula, const Cell &cell, QString &result, QString &error)
{
    QString text = formula;
    const bool isFormula = text.startsWith(QLatin1Char('='));
    QStringList spliced;
    if (text.contains(QStringLiteral("｛文件名｝")) || text.contains(QStringLiteral("｛工作表名｝"))) {
        text.replace(QStringLiteral("｛文件名｝"), QStringLiteral("{文件名}"));
        text.replace(QStringLiteral("｛工作表名｝"), QStringLiteral("{工作表名}"));
    }
    splice(text, QStringLiteral("{文件名}"), cell.fileBaseName, isFormula, spliced);
    splice(text, QStringLiteral("{工作表名}"), cell.sheetName, isFormula, spliced);
    // The pair has to go before the single {行} and {列} below; otherwise column 3, row 5 would
    // yield the address C5 instead of the cell's text.
    splice(text, QStringLiteral("{列}{行}"), cell.text, isFormula, spliced);
    const QString rowText = QString::number(cell.row);
    const QString columnText = columnToLetters(cell.column);
    text.replace(QStringLiteral("{行}"), rowText);
    text.replace(QStringLiteral("{列}"), columnText);

    int from = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1Char('{'), from);
        const int close = text.indexOf(QLatin1Char('}'), from);
        // A closing brace ahead of the next opening one ends the scan too.
        if (open < 0 || close < 0 || open > close)
            break;
        const QString token = text.mid(open, close - open + 1);
        QString inner = token;
        inner.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        inner.replace(QStringLiteral("行"), rowText).replace(QStringLiteral("列"), columnText);
        // The comparison is of text, character by character: in row 5 {行-1} has become 5-1, which
        // sorts between 1 and 9999999; in column 4 {列+2} has become D+2, between A and ZZZ.
        const bool column = inner >= QLatin1String("A") && inner <= QLatin1String("ZZZ");
        const bool row = !column && inner >= QLatin1String("1") && inner <= QLatin1String("9999999");
        if (!column && !row) {
            // Not an offset: left as it is, the scan goes on after it.
            from = close + 1;
            continue;
        }
        QString replacement;
        switch (applyOffset(inner, column, replacement)) {
        case Offset::NoOperator:
            error = QStringLiteral("输入的公式无效(未找到符号)：\n") + formula;
            return false;
        case Offset::NoAmount:
            error = QStringLiteral("输入的公式无效(未找到偏移量)：\n") + formula;
            return false;
        case Offset::Done:
            break;
        }
        // Replaces every copy of the same token at once. The start position can stay, because the
        // braces are gone and the next round finds a later token.
        text.replace(token, replacement);
    }

    // One pass puts the spliced values in, so a value is never searched again.
    result.clear();
    for (int i = 0; i < text.size(); ++i) {
        const int end = text.at(i) == markOpen ? text.indexOf(markClose, i) : -1;
        if (end < 0) {
            result += text.at(i);
            continue;
        }
        result += spliced.value(text.mid(i + 1, end - i - 1).toInt());
        i = end;
    }
    return true;
}

} // namespace FormulaText
