// Inserting and deleting whole rows and columns in the xlsx library: how formula texts are rewritten (quoted text,
// function names, sheet names, whole lines, absolute parts, other sheets), shared formulas split into their
// members' own texts, and the refusal of an insertion that would push a value off the sheet.
#include <xlsxcell.h>
#include <xlsxdocument.h>
#include <xlsxlines.h>
#include <xlsxworksheet.h>

#include <QtTest>

namespace {

enum class Change { DeleteRows23, InsertRows5x2, DeleteColumnB, InsertColumnC };

bool apply(Xlsx::Worksheet *sheet, Change change)
{
    switch (change) {
    case Change::DeleteRows23:
        return Xlsx::removeRows(sheet, 2, 2);
    case Change::InsertRows5x2:
        return Xlsx::insertRows(sheet, 5, 2);
    case Change::DeleteColumnB:
        return Xlsx::removeColumns(sheet, 2, 1);
    case Change::InsertColumnC:
        return Xlsx::insertColumns(sheet, 3, 1);
    }
    return false;
}

Xlsx::Worksheet *sheetOf(Xlsx::Document &document, int index)
{
    return dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(index));
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestXlsxShift : public QObject
{
    Q_OBJECT

private slots:
    // A formula in Z20 of "My Sheet" (or of "Other" when `onOther`), after a change of "My Sheet".
    void formulaTexts_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("onOther");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const Change del = Change::DeleteRows23;
        QTest::newRow("block shrinks") << del << false << "SUM(A1:A10)" << "SUM(A1:A8)";
        QTest::newRow("cell in deleted rows") << del << false << "A2+A4" << "#REF!+A2";
        QTest::newRow("block wholly deleted") << del << false << "SUM(B2:C3)" << "SUM(#REF!)";
        QTest::newRow("absolute parts move too") << del << false << "$A$5*A$6" << "$A$3*A$4";
        QTest::newRow("quoted text stays") << del << false << "\"A5\"&A5" << "\"A5\"&A3";
        QTest::newRow("function names stay") << del << false << "LOG10(A5)+ATAN2(A5,1)" << "LOG10(A3)+ATAN2(A3,1)";
        QTest::newRow("whole columns stay") << del << false << "SUM(A:A)" << "SUM(A:A)";
        QTest::newRow("whole rows shrink") << del << false << "SUM(4:6)+SUM(2:3)" << "SUM(2:4)+SUM(#REF!)";
        QTest::newRow("named by quotes from another sheet") << del << true << "'My Sheet'!A5+A5" << "'My Sheet'!A3+A5";
        QTest::newRow("another sheet's cells stay") << del << false << "Other!A5" << "Other!A5";
        QTest::newRow("lower case reference") << del << false << "sum(a5:a6)" << "sum(A3:A4)";
        QTest::newRow("absolute block named by quotes") << del << true << "'My Sheet'!$A$5:$B$6" << "'My Sheet'!$A$3:$B$4";
        QTest::newRow("several sheets and other workbooks stay")
            << del << true << "SUM('My Sheet:Other'!A5)+[1]'My Sheet'!A5" << "SUM('My Sheet:Other'!A5)+[1]'My Sheet'!A5";
        QTest::newRow("names and columns past the sheet stay") << del << false << "A5B+TAXES2024+_A5+XFE5+A5"
                                                                << "A5B+TAXES2024+_A5+XFE5+A3";
        QTest::newRow("doubled quotes inside text") << del << false << "\"x\"\"A5\"&A5" << "\"x\"\"A5\"&A3";
        QTest::newRow("insertion widens") << Change::InsertRows5x2 << false << "SUM(A1:A10)+A5+A4" << "SUM(A1:A12)+A7+A4";
        QTest::newRow("column deleted") << Change::DeleteColumnB << false << "C1+B1+SUM(A1:C1)" << "B1+#REF!+SUM(A1:B1)";
        QTest::newRow("column inserted") << Change::InsertColumnC << false << "SUM(B:D)+C1" << "SUM(B:E)+D1";
    }

    void formulaTexts()
    {
        QFETCH(Change, change);
        QFETCH(bool, onOther);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Xlsx::Document document;
        document.addSheet(QStringLiteral("My Sheet"));
        document.addSheet(QStringLiteral("Other"));
        Xlsx::Worksheet *changed = sheetOf(document, 0);
        Xlsx::Worksheet *host = onOther ? sheetOf(document, 1) : changed;
        QVERIFY(host->writeFormula(20, 26, Xlsx::CellFormula(before)));
        QVERIFY(apply(changed, change));
        int row = 20, column = 26;
        if (!onOther) {
            row += change == Change::DeleteRows23 ? -2 : change == Change::InsertRows5x2 ? 2 : 0;
            column += change == Change::DeleteColumnB ? -1 : change == Change::InsertColumnC ? 1 : 0;
        }
        const Xlsx::Cell *cell = host->cellAt(row, column);
        QVERIFY(cell);
        QCOMPARE(cell->formula().formulaText(), after);
    }

    // A shared formula whose members move apart: each member keeps what it computed.
    void sharedFormulasSplit()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        Xlsx::Worksheet *sheet = sheetOf(document, 0);
        Xlsx::CellFormula anchor(QStringLiteral("A1*2"), Xlsx::CellRange(1, 2, 4, 2), Xlsx::CellFormula::SharedType);
        anchor.setSharedIndex(0);
        QVERIFY(sheet->writeFormula(1, 2, anchor));
        for (int row = 2; row <= 4; ++row) {
            Xlsx::CellFormula member(QString(), Xlsx::CellFormula::SharedType);
            member.setSharedIndex(0);
            QVERIFY(sheet->writeFormula(row, 2, member));
        }
        QVERIFY(Xlsx::removeRows(sheet, 2, 1));
        QCOMPARE(sheet->cellAt(1, 2)->formula().formulaText(), QStringLiteral("A1*2"));
        QCOMPARE(sheet->cellAt(2, 2)->formula().formulaText(), QStringLiteral("A2*2"));
        QCOMPARE(sheet->cellAt(3, 2)->formula().formulaText(), QStringLiteral("A3*2"));
        QVERIFY(!sheet->cellAt(4, 2));
    }

    // Values, sizes and the refusal at the sheet's edge.
    void cellsMoveAndEdgesHold()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        Xlsx::Worksheet *sheet = sheetOf(document, 0);
        for (int row = 1; row <= 6; ++row)
            sheet->write(row, 1, row);
        sheet->setRowHeight(4, 30);
        sheet->setColumnWidth(2, 20);
        sheet->setColumnHidden(3, true);
        QVERIFY(Xlsx::removeRows(sheet, 2, 2));
        QCOMPARE(sheet->read(2, 1), QVariant(4.0));
        QCOMPARE(sheet->rowHeight(2), 30.0);
        QVERIFY(Xlsx::removeColumns(sheet, 1, 1));
        QCOMPARE(sheet->columnWidth(1), 20.0);
        QVERIFY(sheet->isColumnHidden(2));
        QVERIFY(Xlsx::insertColumns(sheet, 1, 2));
        QCOMPARE(sheet->columnWidth(3), 20.0);
        QVERIFY(sheet->isColumnHidden(4));

        sheet->write(Xlsx::MaxRows, 1, QStringLiteral("edge"));
        QVERIFY(!Xlsx::insertRows(sheet, 1, 1));
        QCOMPARE(sheet->read(Xlsx::MaxRows, 1), QVariant(QStringLiteral("edge")));
        QVERIFY(Xlsx::removeRows(sheet, Xlsx::MaxRows, 1));
        QVERIFY(Xlsx::insertRows(sheet, 1, 1));
        QVERIFY(!Xlsx::insertRows(sheet, 0, 1));
        QVERIFY(!Xlsx::removeColumns(sheet, 1, 0));
    }
};

QTEST_GUILESS_MAIN(TestXlsxShift)
#include "tst_xlsxshift.moc"
