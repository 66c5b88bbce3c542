#include "cells.h"

#include "formula.h"

#include <xlsxcell.h>
#include <xlsxformat.h>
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

QVariant storedValue(const Xlsx::Cell &cell)
{
    if (cell.cellType() == Xlsx::Cell::EmptyType)
        return QVariant();
    return cell.value();
}

} // namespace

double dateToSerial(const QVariant &value)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    QDateTime when;
    switch (value.userType()) {
    case QMetaType::QDate:
        when = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        return QTime(0, 0).msecsTo(value.toTime()) / 86400000.0;
    default:
        when = value.toDateTime();
        break;
    }
    // Times of day read as 1900-01-01 stand for serials below 1.
    if (when.date() == QDate(1900, 1, 1))
        return QTime(0, 0).msecsTo(when.time()) / 86400000.0;
    const QDateTime utc(when.date(), when.time(), Qt::UTC);
    const QDateTime base(epoch.date(), QTime(0, 0), Qt::UTC);
    double serial = base.msecsTo(utc) / 86400000.0;
    // The 1900 system counts a 29 February 1900 that never was.
    if (serial < 61)
        serial -= 1;
    return serial;
}

QVariant serialToDateTime(double serial)
{
    if (serial < 0 || serial > 2958465)
        return serial;
    const qint64 msecs = qRound64(serial * 86400000.0);
    if (serial < 1)
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0).addMSecs(int(msecs)));
    // The 1900 system counts a 29 February 1900 that never was.
    const QDateTime base(serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    QDateTime when = base.addMSecs(msecs);
    when.setTimeSpec(Qt::LocalTime);
    return when;
}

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

QString generalNumberText(double number)
{
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    QString text = QString::number(number, 'g', 15);
    return text;
}

QVariant cellValue(const Xlsx::Worksheet *sheet, int row, int column, int depth, bool dates, bool keepStored)
{
    // Formulas that refer to ranges of other formulas can multiply the work at every level; past a budget per
    // value read, cells give the results the file stored.
    thread_local int budget = 0;
    constexpr int cellsPerRead = 200000;
    if (depth == 0)
        budget = cellsPerRead;
    if (!sheet)
        return QVariant();
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    if (!cell)
        return QVariant();
    const bool stored = storedValue(*cell).isValid();
    // A result the file brought stands until the workbook changes.
    if (cell->hasFormula() && !cell->formula().formulaText().isEmpty() && !(keepStored && stored) && --budget > 0) {
        bool unknown = false;
        const QVariant computed = evaluateFormula(cell->formula().formulaText(), sheet, row, column, depth, &unknown,
                                                 keepStored);
        if (unknown) {
            // A function the engine does not know: only the file's result is a result.
            if (!stored) {
                if (depth > 0)
                    noteUnknownResult();
                return QVariant();
            }
        } else if (computed.isValid()) {
            if (dates && computed.userType() == QMetaType::Double && cell->format().isDateTimeFormat())
                return serialToDateTime(computed.toDouble());
            return computed;
        }
    }
    if (dates && cell->cellType() == Xlsx::Cell::NumberType && cell->isDateTime())
        return cell->dateTime();
    return storedValue(*cell);
}

bool cellLacksResult(const Xlsx::Worksheet *sheet, int row, int column, const QVariant &value)
{
    if (value.isValid() || !sheet)
        return false;
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    return cell && cell->hasFormula() && !cell->formula().formulaText().isEmpty();
}

QString cellText(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored)
{
    const QVariant value = cellValue(sheet, row, column, 0, true, keepStored);
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
        return generalNumberText(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (when.date() == QDate(1900, 1, 1))
            return when.time().toString(QStringLiteral("hh:mm:ss"));
        if (when.time() == QTime(0, 0))
            return when.date().toString(QStringLiteral("yyyy/M/d"));
        return when.toString(QStringLiteral("yyyy/M/d hh:mm"));
    }
    default:
        return value.toString();
    }
}

QString cellFormula(const Xlsx::Worksheet *sheet, int row, int column)
{
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, column) : nullptr;
    if (!cell)
        return QString();
    if (cell->hasFormula() && !cell->formula().formulaText().isEmpty())
        return QLatin1Char('=') + cell->formula().formulaText();
    const QVariant value = storedValue(*cell);
    if (value.userType() == QMetaType::Double)
        return generalNumberText(value.toDouble());
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.toString();
}

bool writeCellValue(Xlsx::Worksheet *sheet, int row, int column, const QVariant &value)
{
    if (!sheet)
        return false;
    QVariant stored = value;
    switch (value.userType()) {
    case QMetaType::QString: {
        double number = 0;
        if (readsAsNumber(value.toString(), number) && !isTextFormat(sheet->cellFormat(row, column)))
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

bool changeCellFormat(Xlsx::Worksheet *sheet, int row, int column, const std::function<void(Xlsx::Format &)> &change)
{
    if (!sheet)
        return false;
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    Xlsx::Format format = cell ? cell->format() : Xlsx::Format();
    change(format);
    // A change that leaves nothing set is the default format.
    return format.isValid() ? sheet->setCellFormat(row, column, format) : sheet->resetCellFormat(row, column);
}

} // namespace Office
