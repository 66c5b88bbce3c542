#include "cells.h"

#include "formula.h"

#include <xlsxcell.h>
#include <xlsxformat.h>
#include <xlsxformulatext.h>
#include <xlsxnumberformat.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QLocale>

#include <cmath>

namespace Office {

namespace {

bool isTextFormat(const Xlsx::Format &format)
{
    return format.hasNumFmtData() && (format.numberFormatIndex() == 49 || format.numberFormat() == QLatin1String("@"));
}

// The text a suite turns into a number when it is typed or written into a General cell.
bool readsAsNumber(const QString &text, double &number)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QChar first = trimmed.at(0);
    if (!(first.isDigit() || first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('.')))
        return false;
    bool ok = false;
    number = QLocale::c().toDouble(trimmed, &ok);
    return ok && std::isfinite(number);
}

// Whether a text read from the cell is an error value: stored as one, or one of the errors a formula gives.
bool isErrorValue(const Xlsx::Cell &cell, const QString &text)
{
    if (cell.cellType() == Xlsx::Cell::ErrorType)
        return true;
    if (!cell.hasFormula() || !text.startsWith(QLatin1Char('#')))
        return false;
    static const QStringList errors = {QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                       QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                       QStringLiteral("#N/A"),   QStringLiteral("#GETTING_DATA")};
    return errors.contains(text);
}

QVariant storedValue(const Xlsx::Cell &cell)
{
    if (cell.cellType() == Xlsx::Cell::EmptyType)
        return QVariant();
    return cell.value();
}

} // namespace

bool colorFromVariant(const QVariant &value, QColor &color)
{
    if (value.userType() == QMetaType::QColor) {
        color = value.value<QColor>();
        return color.isValid();
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < 0 || number > 0xFFFFFF || value.userType() == QMetaType::QString)
        return false;
    color = QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
    return true;
}

double colorNumber(const QColor &color)
{
    return double(color.red() + (color.green() << 8) + (color.blue() << 16));
}

QString cellText(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored)
{
    return shownCellValue(sheet, row, column, keepStored).text;
}

Xlsx::ShownValue shownCellValue(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored)
{
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, column) : nullptr;
    // A cell without a formula shows what it stores: one look-up serves the value and the format.
    QVariant value;
    if (cell && cell->hasFormula()) {
        value = cellValue(sheet, row, column, 0, false, keepStored);
        cell = sheet->cellAt(row, column); // the evaluator's reads may have reused the snapshot
    } else if (cell) {
        value = storedValue(*cell);
    }
    // A member of an array formula's block that a script left without its value shows the element computed.
    if (!value.isValid() && (!sheet || !Formula::arrayMemberResult(sheet, row, column, value)))
        return {};
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return {value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), QColor()};
    case QMetaType::Double: {
        const QString code = cell ? Xlsx::NumberFormats::shownCode(cell->format()) : QStringLiteral("General");
        const Xlsx::Workbook *book = sheet->workbook();
        return Xlsx::NumberFormats::formatNumber(value.toDouble(), code, book && book->isDate1904());
    }
    default: {
        const QString text = value.toString();
        // Error values show as they are, whatever the format says of texts.
        if (!cell || isErrorValue(*cell, text))
            return {text, QColor()};
        return Xlsx::NumberFormats::formatText(text, Xlsx::NumberFormats::shownCode(cell->format()));
    }
    }
}

QString cellFormula(const Xlsx::Worksheet *sheet, int row, int column)
{
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, column) : nullptr;
    if (!cell)
        return QString();
    // A member of a shared formula stores no text of its own: it reads as the group's formula moved to it.
    if (const QString text = cell->hasFormula() ? Xlsx::formulaTextAt(sheet, row, column) : QString(); !text.isEmpty())
        return QLatin1Char('=') + Xlsx::formulaForDisplay(text);
    const QVariant value = storedValue(*cell);
    if (value.userType() == QMetaType::Double)
        return generalNumberText(value.toDouble());
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.toString();
}

bool isValidFormula(const QString &formula)
{
    return Formula::isValidFormula(formula);
}

QVariant formulaResult(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column)
{
    bool unknown = false;
    const QVariant result = evaluateFormula(formula, sheet, row, column, 0, &unknown);
    return unknown ? QVariant() : result;
}

QVariant formulaResultAt(const QString &formula, const Xlsx::Worksheet *sheet, int row, int column)
{
    bool unknown = false;
    const QVariant result = evaluateFormula(formula, sheet, row, column, 0, &unknown);
    if (unknown
        || (result.userType() != QMetaType::Double && result.userType() != QMetaType::Bool
            && result.userType() != QMetaType::QString))
        return QVariant();
    return result;
}

bool writeCellValue(Xlsx::Worksheet *sheet, int row, int column, const QVariant &value)
{
    if (!sheet)
        return false;
    QVariant stored = value;
    switch (value.userType()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // A leading apostrophe, as typed, makes the rest a text whatever it looks like.
        if (text.startsWith(QLatin1Char('\''))) {
            stored = text.mid(1);
            break;
        }
        if (isTextFormat(shownFormat(sheet, row, column)))
            break;
        // An error value as typed ("#N/A", "#DIV/0!"...) is that error, as a number as typed is that number.
        if (text.startsWith(QLatin1Char('#')) && sheet->writeError(row, column, text))
            return true;
        double number = 0;
        if (readsAsNumber(text, number))
            stored = number;
        break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
        stored = value.toDouble();
        break;
    case QMetaType::QColor:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return false;
    default:
        break;
    }
    return sheet->write(row, column, stored);
}

bool writeCellFormula(Xlsx::Worksheet *sheet, int row, int column, const QString &formula, bool checked)
{
    if (!sheet || !(checked || isValidFormula(formula)))
        return false;
    QString text = formula.trimmed().mid(1);
    const Xlsx::Format format = sheet->cellFormat(row, column);
    if (!sheet->writeFormula(row, column, Xlsx::CellFormula(text), format, 0))
        return false;
    // The file keeps what the formula gives now, of whatever kind: number, bool, text or error; nothing when it
    // rests on a function the engine does not know (the suite computes it on opening).
    bool unknown = false;
    QVariant result = evaluateFormula(text, sheet, row, column, 0, &unknown);
    if (unknown
        || (result.userType() != QMetaType::Double && result.userType() != QMetaType::Bool
            && result.userType() != QMetaType::QString))
        result = QVariant();
    return sheet->writeFormula(row, column, Xlsx::CellFormula(text), format, result);
}

Xlsx::Format shownFormat(const Xlsx::Worksheet *sheet, int row, int column)
{
    if (sheet->hasCell(row, column))
        return sheet->cellFormat(row, column);
    const Xlsx::Format own = sheet->rowFormat(row);
    return own.isValid() ? own : sheet->columnFormat(column);
}

bool changeCellFormat(Xlsx::Worksheet *sheet, int row, int column, const std::function<void(Xlsx::Format &)> &change)
{
    if (!sheet)
        return false;
    Xlsx::Format format = shownFormat(sheet, row, column);
    change(format);
    // A change that leaves nothing set is the default format.
    return format.isValid() ? sheet->setCellFormat(row, column, format) : sheet->resetCellFormat(row, column);
}

} // namespace Office
