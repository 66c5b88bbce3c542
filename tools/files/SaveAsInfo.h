#pragma once
// The choices of one format conversion: how csv and text inputs are read, and the target format by its display
// text and file suffix. The table of target formats gives each its suites' file-format number.
#include <QChar>
#include <QMetaType>
#include <QString>

struct SaveAsInfo
{
    QString csvCodec;
    QChar csvSeparator;
    QString typeText;
    QString suffix;
};

Q_DECLARE_METATYPE(SaveAsInfo)

namespace SaveAsFormats {

struct Format
{
    const char *text; // UTF-8 display text
    const char *suffix;
    int number;
};

// In the order the dialog lists them.
constexpr Format table[] = {
    {"Excel 2007 表格", "xlsx", 51},        {"Excel 2003 表格", "xls", 56},
    {"CSV文件(Windows)", "csv", 6},         {"CSV文件(Linux)", "csv", 62},
    {"文本文件(Windows)", "txt", -4158},    {"文本文件(Linux)", "txt", 42},
};

// The file-format number of a display text; 51 for a text not in the table.
inline int numberOf(const QString &typeText)
{
    for (const Format &format : table) {
        if (typeText == QString::fromUtf8(format.text))
            return format.number;
    }
    return table[0].number;
}

} // namespace SaveAsFormats
