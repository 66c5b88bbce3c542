// Feeds text to the formula parser and evaluator. Each line of the input (up to eight) goes into column H of the
// sheet "Data" of a small workbook, a line starting with "=" as a formula, any other as a value, so that the
// formulas read one another (chains, cycles, references into their own block); then every formula line is parsed,
// computed where it stands and as the cell's value, and moved as a copy and a transposed paste move it. The workbook
// holds what formulas meet in real files: numbers, texts that read as numbers, booleans, errors, dates, blanks,
// formulas with and without stored results, a cycle, an array formula, and three sheets for 3-D references.
#include "formulaevaluator.h"

#include <xlsxcellformula.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDateTime>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

volatile size_t sink;

void fill(Xlsx::Document &document)
{
    document.addSheet(QStringLiteral("Data"));
    const QVariantList header = {"名称", "数量", "单价", "日期", "编号", "备注"};
    for (int c = 0; c < header.size(); ++c)
        document.write(1, c + 1, header.at(c));
    const QVariantList values = {"苹果", 10, 2.5, QDateTime(QDate(2024, 1, 15), QTime(0, 0)), "00123", true,
                                 "apple", -3, "4", QDateTime(QDate(1900, 2, 28), QTime(6, 0)), 123, "nan",
                                 "", 1e-7, 123456789012.0, QVariant(), "110101199003071234", false};
    for (int i = 0; i < values.size(); ++i)
        document.write(2 + i / 6, 1 + i % 6, values.at(i));
    Xlsx::Worksheet *sheet = document.currentWorksheet();
    sheet->writeError(5, 1, QStringLiteral("#N/A"));
    sheet->writeError(5, 2, QStringLiteral("#DIV/0!"));
    sheet->writeFormula(5, 3, Xlsx::CellFormula("SUM(B2:B4)"), Xlsx::Format(), QVariant(7.0));
    sheet->writeFormula(5, 4, Xlsx::CellFormula("C5*2"), Xlsx::Format(), QVariant());
    sheet->writeFormula(5, 5, Xlsx::CellFormula("F5+1"), Xlsx::Format(), QVariant());
    sheet->writeFormula(5, 6, Xlsx::CellFormula("E5+1"), Xlsx::Format(), QVariant(3.0)); // a cycle with E5
    sheet->writeFormula(6, 1, Xlsx::CellFormula("B2:C3*2", Xlsx::CellRange(6, 1, 7, 2), Xlsx::CellFormula::ArrayType),
                        Xlsx::Format(), QVariant(20.0));
    for (const QString &name : {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar")}) {
        document.addSheet(name);
        document.write(1, 1, name.size());
        document.write(2, 1, name);
        document.write(1, 2, 0.5);
    }
    document.selectSheet(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0;
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size))
                                  .split(QLatin1Char('\n'))
                                  .mid(0, 8);
    Xlsx::Document document;
    fill(document);
    Xlsx::Worksheet *sheet = document.currentWorksheet();
    constexpr int column = 8;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1Char('=')))
            sheet->writeFormula(1 + i, column, Xlsx::CellFormula(line.mid(1)), Xlsx::Format(), QVariant());
        else if (!line.isEmpty())
            sheet->write(1 + i, column, line);
    }
    size_t total = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(QLatin1Char('=')))
            continue;
        total += Formula::isValidFormula(line);
        bool unknown = false;
        total += Formula::evaluateFormula(line, sheet, 1 + i, column, 0, &unknown, false).toString().size();
        total += Formula::cellValue(sheet, 1 + i, column, 0, true, false).isValid();
        QVariant result;
        total += Formula::formulaResult(sheet, 1 + i, column, result);
        total += Formula::shiftFormula(line, 3, -2).size() + Formula::shiftFormula(line, -5, 4).size();
        total += Formula::transposeFormula(line, 1 + i, column, 2, 3).size();
    }
    sink = total;
    return 0;
}
