#pragma once
// Number format codes read and applied as the suites show cell values through them: sections split by ";" with
// their colours and conditions, digits, grouping, percentages, scientific notation, fractions, dates and times,
// literal text and "@". The built-in ids whose look depends on the system's language show as a Chinese system
// shows them (14 as "yyyy/m/d", 31 as "yyyy年m月d日", 57 as "yyyy年m月").
#include "xlsx_global.h"

#include <QColor>
#include <QString>

namespace Xlsx {

class Format;

// What a number format shows for a value: the text, and the colour its section names (invalid when none).
struct ShownValue {
    QString text;
    QColor color;
};

namespace NumberFormats {

// The code a format shows numbers with: the Chinese code of a language-dependent built-in id, else the format's
// own code, else its built-in id's; "General" when it has none.
XLSX_EXPORT QString shownCode(const Format &format);
XLSX_EXPORT QString shownCode(int id, const QString &code);
// Whether `code` is the General format (its Chinese name "G/通用格式" included).
XLSX_EXPORT bool isGeneralCode(const QString &code);

// A number shown through `code`; General shows as a cell shows it, in at most eleven positions besides the sign
// ("1.10101E+17", "1.1E+11", "1.2345E-05"). Dates and times count serials in the workbook's date system (`date1904`); a date
// the system cannot show (negative, after 9999-12-31) shows as a run of "#".
XLSX_EXPORT ShownValue formatNumber(double value, const QString &code, bool date1904 = false);
// A text shown through `code`: through its text section when it has one (its "@" standing for the text), else as
// it is.
XLSX_EXPORT ShownValue formatText(const QString &text, const QString &code);
// A number turned into text in a formula ("&", CONCAT, a number where a text is wanted): up to 15 significant
// digits, no trailing zeros, in "E+" notation from 1E+15 and below 1E-4 ("1E+20", "9.00719925474099E+15").
XLSX_EXPORT QString generalText(double value);

} // namespace NumberFormats

} // namespace Xlsx
