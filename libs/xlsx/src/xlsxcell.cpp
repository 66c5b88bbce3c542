/*
 * Decides whether a numeric cell stands for a date: the number format must be a date format and
 * the serial must convert to a valid QDateTime, otherwise readValue() gives the stored value.
 */
#include "xlsxcell.h"
#include "xlsxnumberformat_p.h"

namespace Xlsx {

bool Cell::isDateTime() const
{
    return m_type == NumberType && m_format.isDateTimeFormat()
        && NumberFormats::serialToDateTime(m_value.toDouble(), m_date1904).isValid();
}

QDateTime Cell::dateTime() const
{
    return isDateTime() ? NumberFormats::serialToDateTime(m_value.toDouble(), m_date1904) : QDateTime();
}

QVariant Cell::readValue() const
{
    return isDateTime() ? QVariant(dateTime()) : m_value;
}

} // namespace Xlsx
