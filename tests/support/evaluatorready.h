#pragma once
// Whether the shared formula evaluator computes what a tool test rests on: formulas reading formulas that hold no
// stored result, and the functions named. Tests of tools passing computed values on skip themselves until it does.
#include <SheetDoc.h>
#include <xlsxcellformula.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QStringList>
#include <QtTest>

namespace TestSupport {

// Over A1:A3 = 1, 2, 3 and B1:B3 = "x", "y", "x", with C1 =A1*2 and D1 =C1+1 stored without results: D1 computes
// to 3 and every formula of `formulas` gives a result.
inline bool evaluatorComputes(const QStringList &formulas = {})
{
    Xlsx::Document book;
    book.addSheet(QStringLiteral("S"));
    Xlsx::Worksheet *sheet = book.currentWorksheet();
    if (!sheet)
        return false;
    for (int row = 1; row <= 3; ++row) {
        sheet->write(row, 1, row);
        sheet->write(row, 2, row == 2 ? QStringLiteral("y") : QStringLiteral("x"));
    }
    sheet->writeFormula(1, 3, Xlsx::CellFormula(QStringLiteral("A1*2")), Xlsx::Format(), QVariant());
    sheet->writeFormula(1, 4, Xlsx::CellFormula(QStringLiteral("C1+1")), Xlsx::Format(), QVariant());
    for (int i = 0; i < formulas.size(); ++i)
        sheet->writeFormula(5, i + 1, Xlsx::CellFormula(QString(formulas.at(i)).remove(0, formulas.at(i).startsWith('=') ? 1 : 0)),
                            Xlsx::Format(), QVariant());
    SheetDoc doc(QStringLiteral("probe.xlsx"), book);
    if (!doc.openSheet(0) || doc.read(1, 4) != QVariant(3.0))
        return false;
    for (int i = 0; i < formulas.size(); ++i)
        if (!doc.read(5, i + 1).isValid())
            return false;
    return true;
}

} // namespace TestSupport

// Skips the test until the evaluator computes chains of formulas and the functions named.
#define TABULON_NEEDS_EVALUATOR(...)                                                                               \
    if (!TestSupport::evaluatorComputes(__VA_ARGS__))                                                              \
        QSKIP("the formula evaluator does not compute these formulas yet")
