#include "formulaevaluator.h"

#include <xlsxformulatext.h>
#include <xlsxcell.h>
#include <xlsxformat.h>
#include <xlsxnumberformat.h>
#include <xlsxworksheet.h>

#include <QDateTime>

#include <cmath>

namespace Formula {

namespace {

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
    // Times of day read as 1900-01-01 stand for serials below 1; its midnight is the date itself (serial 1).
    if (when.date() == QDate(1900, 1, 1) && when.time() != QTime(0, 0))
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
    // Serial 0 is the day before the first ("1900-01-00" in the suites), apart from 1900-01-01.
    if (msecs == 0)
        return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    if (serial < 1)
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0).addMSecs(int(msecs)));
    // The 1900 system counts a 29 February 1900 that never was.
    const QDateTime base(serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    QDateTime when = base.addMSecs(msecs);
    when.setTimeSpec(Qt::LocalTime);
    return when;
}

QString generalNumberText(double number)
{
    return Xlsx::NumberFormats::generalText(number);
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

bool formulaResult(const Xlsx::Worksheet *sheet, int row, int column, QVariant &value)
{
    value = QVariant();
    const Xlsx::Cell *cell = sheet ? sheet->cellAt(row, column) : nullptr;
    if (!cell)
        return true;
    value = storedValue(*cell);
    if (!cell->hasFormula() || value.isValid())
        return true;
    // No stored result: the evaluator's, in the stored form (numbers as numbers, never dates).
    const QString text = Xlsx::formulaTextAt(sheet, row, column);
    bool unknown = false;
    const QVariant computed = evaluateFormula(text, sheet, row, column, 0, &unknown);
    if (unknown || !computed.isValid())
        return false;
    value = computed;
    return true;
}

} // namespace Formula
