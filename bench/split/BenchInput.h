#pragma once
// The generated input of the split benchmarks: one sheet "数据" of `rows` rows x `columns` columns, a bold head row
// "列1", "列2"..., then numbers formatted "0.00" in odd columns and texts in even ones.
#include <xlsxdocument.h>

#include <QString>

namespace BenchInput {

inline bool generate(const QString &path, int rows, int columns)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("数据")))
        return false;
    Xlsx::Format head;
    head.setFontBold(true);
    Xlsx::Format number;
    number.setNumberFormat(QStringLiteral("0.00"));
    for (int col = 1; col <= columns; ++col)
        document.write(1, col, QStringLiteral("列%1").arg(col), head);
    for (int row = 2; row <= rows; ++row)
        for (int col = 1; col <= columns; ++col) {
            const bool written = col % 2 ? document.write(row, col, row * 1.5 + col, number)
                                         : document.write(row, col, QStringLiteral("文本%1").arg(row % 97));
            if (!written)
                return false;
        }
    return document.saveAs(path);
}

} // namespace BenchInput
