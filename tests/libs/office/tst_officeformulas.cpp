// The engine's formulas: known functions against the results the suites document for them, whole columns and
// rows, references off the sheet, functions it does not know, and the results files bring, on real files.
#include <QAxObject>
#include <officetestseam.h>
#include <xlsxdocument.h>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

// Drives spreadsheet formulas through the Excel automation interface (QAxObject) and checks the
// values that come back, then in several tests saves the workbook and has openpyxl read the file
// as a second opinion. Qt Test runs a slot once per row of the matching _data slot, and QFETCH
// picks up the columns of the current row by name. The temporary directory is shared by the whole
// run: data.xlsx is made there once and reused, so tests that open it must save under another name
// or leave it unsaved. Python with openpyxl has to be available, since both the input workbook and
// the check of saved files depend on it.
class TestOfficeFormulas : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A workbook of two sheets written by openpyxl: "Data" with A1:A3 = 1, 2, 3, B1:D2 = 10 ... 60 and "Sheet2"
    // with A1:A2 = 100, 200; the formula cell F10 holds 7 with the number format "0.00".
    QString dataWorkbook()
    {
        // The first caller creates the file and later callers get the same one, which spares a
        // Python start per data row. Saving over it would change the starting values for the tests
        // that follow.
        const QString file = dir.filePath(QStringLiteral("data.xlsx"));
        if (QFile::exists(file))
            return file;
        // The index i runs from 0 to 5 and fills row by row: i = 0 to 2 gives B1, C1, D1 = 10, 20,
        // 30 and i = 3 to 5 gives B2, C2, D2 = 40, 50, 60. "Data" stays the first and active
        // sheet, which the tests rely on when they ask for ActiveSheet.
        const TestSupport::ProcessResult made = TestSupport::runPython(
            QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
                           "for r in range(1, 4): ws.cell(r, 1, r)\n"
                           "for i, v in enumerate(range(10, 70, 10)): ws.cell(1 + i // 3, 2 + i % 3, v)\n"
                           "ws['F10'] = 7; ws['F10'].number_format = '0.00'\n"
                           "s2 = wb.create_sheet('Sheet2'); s2['A1'] = 100; s2['A2'] = 200\n"
                           "wb.save(sys.argv[1])\n"),
            {file});
        // An empty name signals that Python failed; callers check it before opening the workbook.
        return made.ok() ? file : QString();
    }

    // What openpyxl reads from F10 of the first sheet: its formula (or value), its cached value and format.
    static QString storedCell(const QString &file, const QString &cell = QStringLiteral("F10"))
    {
        // The file is loaded twice because openpyxl gives either the formula or the cached result,
        // never both: without data_only it returns "=SUM(A:A)", with it the stored 6. A formula
        // saved without a result prints as None, and a constant prints the same in both places, as
        // in "7 | 7 | 0.00".
        const TestSupport::ProcessResult read = TestSupport::runPython(
            QStringLiteral("import sys, openpyxl\n"
                           "f = openpyxl.load_workbook(sys.argv[1]).worksheets[0][sys.argv[2]]\n"
                           "v = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0][sys.argv[2]]\n"
                           "print(f.value, '|', v.value, '|', f.number_format)\n"),
            {file, cell});
        // On failure the error output is returned in place of the cell, so the caller's comparison
        // fails and shows what Python reported.
        return read.ok() ? read.output.trimmed() : read.errors;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so seam state
    // set during one row does not reach the next.
    void init() { Office::TestSeam::reset(); }

    // The type of the expected value matters as much as the value: a double selects the numeric
    // comparison in knownFunctions, while texts, error values such as #VALUE! and logical values
    // are compared as variants.
    void knownFunctions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QVariant>("value");
        const auto text = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
        // TRIM removes spaces only: line breaks, tabs and no-break spaces stay.
        QTest::newRow("TRIM spaces") << "=TRIM(\"  a   b  \")" << text("a b");
        // B1 is filled by knownFunctions with " a\tb   c\nd ". The outer spaces go and the run of
        // three shrinks to one, while the tab and the line break remain.
        QTest::newRow("TRIM keeps tabs") << "=TRIM(B1)" << text("a\tb c\nd");
        // Lengths count UTF-16 code units: a character beyond the BMP counts two.
        QTest::newRow("LEN emoji") << "=LEN(\"a😀\")" << QVariant(3.0);
        QTest::newRow("LEFT") << "=LEFT(\"abc\",2)" << text("ab");
        QTest::newRow("LEFT longer than text") << "=LEFT(\"abc\",10)" << text("abc");
        QTest::newRow("LEFT negative") << "=LEFT(\"abc\",-1)" << text("#VALUE!");
        QTest::newRow("RIGHT negative") << "=RIGHT(\"abc\",-1)" << text("#VALUE!");
        // The emoji is a surrogate pair, so the last two code units are exactly that one
        // character.
        QTest::newRow("RIGHT emoji") << "=RIGHT(\"a😀\",2)" << text("😀");
        QTest::newRow("MID") << "=MID(\"abcdef\",2,3)" << text("bcd");
        // A start beyond the text gives empty text, not an error; only a start below 1 is refused,
        // as the row for start 0 shows.
        QTest::newRow("MID past the end") << "=MID(\"abc\",5,2)" << text("");
        // The count is far beyond the range of any integer type, so it has to be limited to the
        // text's length before it is converted.
        QTest::newRow("MID huge count") << "=MID(\"abc\",2,1E+300)" << text("bc");
        QTest::newRow("MID start 0") << "=MID(\"abc\",0,1)" << text("#VALUE!");
        // ROUND halves away from zero, on the number as written.
        QTest::newRow("ROUND 2.675") << "=ROUND(2.675,2)" << QVariant(2.68);
        QTest::newRow("ROUND -2.675") << "=ROUND(-2.675,2)" << QVariant(-2.68);
        QTest::newRow("ROUND -2.5") << "=ROUND(-2.5,0)" << QVariant(-3.0);
        QTest::newRow("ROUND 0.5") << "=ROUND(0.5,0)" << QVariant(1.0);
        // The double nearest to 1.005 lies slightly below it, so scaling and rounding the binary
        // value alone could give 1.00. The same holds for 2.675 above. The expected results follow
        // the decimal digits as typed.
        QTest::newRow("ROUND 1.005") << "=ROUND(1.005,2)" << QVariant(1.01);
        // Negative digits round to the left of the decimal point: 25 is halfway between 20 and 30
        // and goes away from zero to 30.
        QTest::newRow("ROUND to tens") << "=ROUND(25,-1)" << QVariant(30.0);
        QTest::newRow("ROUND to hundreds") << "=ROUND(1234.5678,-2)" << QVariant(1200.0);
        QTest::newRow("ROUND small to zero") << "=ROUND(-0.4,0)" << QVariant(0.0);
        QTest::newRow("ROUNDUP away from zero") << "=ROUNDUP(-3.14159,1)" << QVariant(-3.2);
        // In binary 0.1+0.2 is 0.30000000000000004. Rounding that up without allowing for the
        // stray last digits would give 0.4.
        QTest::newRow("ROUNDUP exact") << "=ROUNDUP(0.1+0.2,1)" << QVariant(0.3);
        QTest::newRow("ROUNDUP tiny") << "=ROUNDUP(0.001,1)" << QVariant(0.1);
        QTest::newRow("ROUNDDOWN toward zero") << "=ROUNDDOWN(-3.14159,1)" << QVariant(-3.1);
        // INT rounds down, MOD takes the divisor's sign.
        QTest::newRow("INT negative") << "=INT(-2.5)" << QVariant(-3.0);
        QTest::newRow("INT small negative") << "=INT(-0.1)" << QVariant(-1.0);
        QTest::newRow("INT positive") << "=INT(2.9)" << QVariant(2.0);
        // The results follow n - d * INT(n / d): here -3 - 2 * INT(-1.5) = -3 + 4 = 1. The C++
        // remainder would give -1, because it takes the dividend's sign.
        QTest::newRow("MOD negative dividend") << "=MOD(-3,2)" << QVariant(1.0);
        QTest::newRow("MOD negative divisor") << "=MOD(3,-2)" << QVariant(-1.0);
        QTest::newRow("MOD both negative") << "=MOD(-3,-2)" << QVariant(-1.0);
        QTest::newRow("MOD by zero") << "=MOD(3,0)" << text("#DIV/0!");
        // Text compares ignoring case; kinds order as numbers < texts < logical values.
        QTest::newRow("text equal ignoring case") << "=\"ABC\"=\"abc\"" << QVariant(true);
        QTest::newRow("text order ignoring case") << "=\"a\"<\"B\"" << QVariant(true);
        QTest::newRow("TRUE is not 1") << "=TRUE=1" << QVariant(false);
        QTest::newRow("logical after text") << "=FALSE>\"zzz\"" << QVariant(true);
        // The kind decides before the content: "1" is a text and so ranks above the number 2, with
        // no conversion. Arithmetic differs, as the rows with "+0" and "*2" show.
        QTest::newRow("text after number") << "=\"1\">2" << QVariant(true);
        // Nothing is written to C9, so it is blank. A blank takes on the kind of the other
        // operand, which is why the same cell equals empty text, zero and FALSE in turn.
        QTest::newRow("blank equals empty text") << "=C9=\"\"" << QVariant(true);
        QTest::newRow("blank equals zero") << "=C9=0" << QVariant(true);
        QTest::newRow("blank equals FALSE") << "=C9=FALSE" << QVariant(true);
        // Texts the suites read as numbers in arithmetic: times, dates, percentages.
        QTest::newRow("time text plus 0") << "=\"15:43\"+0" << QVariant((15 * 60 + 43) / 1440.0);
        QTest::newRow("time text with seconds and PM") << "=\"3:00:30 PM\"*1" << QVariant((15 * 3600 + 30) / 86400.0);
        // Dates count as whole day numbers: 2024-01-01 is 45292, and 64 days later gives 45356.
        QTest::newRow("date text") << "=\"2024-03-05\"+0" << QVariant(45356.0);
        QTest::newRow("percent text") << "=\"50%\"*2" << QVariant(1.0);
        QTest::newRow("word text") << "=\"abc\"+0" << text("#VALUE!");
        // This formula is accepted and evaluates to the error, which then passes through the
        // multiplication. That differs from a reference outside the sheet's limits, which is
        // refused when written.
        QTest::newRow("reference to deleted cells of a sheet") << "=Sheet1!#REF!*2" << text("#REF!");
    }

    // Each row gets a new workbook, so only A1, holding the formula, and B1, holding the text for
    // TRIM, are in use. B1 is set first so that its text is there when the formula is evaluated.
    void knownFunctions()
    {
        QFETCH(QString, formula);
        QFETCH(QVariant, value);
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->querySubObject("Range(const QString &)", "B1")->setProperty("Value", QString::fromUtf8(" a\tb   c\nd ")));
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", "A1");
        QVERIFY(cell->setProperty("Formula", formula));
        const QVariant got = cell->property("Value");
        if (value.userType() == QMetaType::Double) {
            QCOMPARE(got.userType(), int(QMetaType::Double));
            QCOMPARE(got.toDouble(), value.toDouble());
            return;
        }
        QCOMPARE(got, value);
    }

    // Whole columns and rows count the used part of the sheet; the result is stored in the file with the formula.
    void wholeColumnsAndRows_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("value");
        // Only the cells in use count: A1:A3 gives 1 + 2 + 3 = 6. The formula sits in F10, outside
        // the columns and rows summed on its own sheet, so none of these rows refers to itself.
        QTest::newRow("column") << "=SUM(A:A)" << 6.0;
        QTest::newRow("absolute columns") << "=SUM($B:$D)" << 210.0;
        // Rows 1 and 2 hold 1 + 2 from column A and 210 from B1:D2, 213 in all. Rows 2 and 3 below
        // give 2 + 3 + 40 + 50 + 60 = 155.
        QTest::newRow("rows") << "=SUM(1:2)" << 213.0;
        QTest::newRow("absolute rows") << "=SUM($2:$3)" << 155.0;
        QTest::newRow("other sheet") << "=SUM(Sheet2!A:A)" << 300.0;
        QTest::newRow("count") << "=COUNT(A:B)" << 5.0;
        // The ends may come in either order: C:B is read as B:C, so 10 + 40 + 20 + 50 = 120.
        QTest::newRow("columns reversed") << "=SUM(C:B)" << 120.0;
        // A whole column starts at row 1 and a whole row at column 1, so the sum is 1 + 1.
        QTest::newRow("row of a column") << "=ROW(B:B)+COLUMN(3:3)" << 2.0;
        // Column A is added on both sheets of the span: 6 from Data and 300 from Sheet2.
        QTest::newRow("across a span of sheets") << "=SUM('Data:Sheet2'!A:A)" << 306.0;
    }

    // Checks the same result twice, first as the engine returns it and then as the cached value in
    // the saved file. The "0.00" at the end also shows that writing a formula leaves the cell's
    // number format alone.
    void wholeColumnsAndRows()
    {
        QFETCH(QString, formula);
        QFETCH(double, value);
        const QString file = dataWorkbook();
        QVERIFY(!file.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *cell = book->querySubObject("ActiveSheet")->querySubObject("Range(const QString &)", "F10");
        QVERIFY(cell->setProperty("Formula", formula));
        QCOMPARE(cell->property("Value"), QVariant(value));
        const QString saved = dir.filePath(QStringLiteral("whole.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        // The calls to arg() are chained, so a formula containing a marker such as %2 would be
        // altered by the second call. None of the formulas in the table has one.
        QCOMPARE(storedCell(saved), QStringLiteral("%1 | %2 | 0.00").arg(formula).arg(value));
    }

    // A reference off the sheet, or a character no part of a formula takes, makes no formula: the write is refused
    // and the cell keeps what it held.
    void referencesOffTheSheetAreRefused_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::newRow("row 0") << "=E0*2";
        // XFD is the last column and 1048576 the last row of a sheet, so XFE1 and A1048577 each
        // lie one step outside.
        QTest::newRow("column past XFD") << "=XFE1";
        QTest::newRow("row past the last") << "=A1048577+1";
        QTest::newRow("in a range") << "=SUM(A0:A3)";
        QTest::newRow("on another sheet") << "=Sheet2!E0";
        QTest::newRow("whole rows from 0") << "=SUM(0:2)";
        QTest::newRow("whole columns past XFD") << "=SUM(A:XFE)";
        // U+FF11 is a digit by its Unicode category, so a test such as QChar::isDigit() accepts
        // it. Formulas take only the ASCII digits.
        QTest::newRow("full-width digit") << QString::fromUtf8("=\uFF11+1");
    }

    // Checks that a refused write leaves no trace: setProperty reports false, the cell still holds
    // the constant 7, and the saved file has neither the rejected formula nor a changed format.
    void referencesOffTheSheetAreRefused()
    {
        QFETCH(QString, formula);
        const QString file = dataWorkbook();
        QVERIFY(!file.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *cell = book->querySubObject("ActiveSheet")->querySubObject("Range(const QString &)", "F10");
        QVERIFY(!cell->setProperty("Formula", formula));
        // For a cell without a formula, Formula gives the constant as text, hence the string "7"
        // and not a number.
        QCOMPARE(cell->property("Formula"), QVariant(QStringLiteral("7")));
        const QString saved = dir.filePath(QStringLiteral("refused.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QCOMPARE(storedCell(saved), QStringLiteral("7 | 7 | 0.00"));
    }

    // HasFormula: true when every cell of the block holds a formula, false when none does, nothing when some do.
    void hasFormula_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("one formula") << "F10" << QVariant(true);
        QTest::newRow("all formulas") << "F10:F11" << QVariant(true);
        QTest::newRow("a constant") << "G10" << QVariant(false);
        QTest::newRow("empty cells") << "H20:J30" << QVariant(false);
        // An invalid variant stands for the mixed answer, as F10 holds a formula and G10 a
        // constant. It must stay distinct from false, which means that no cell has a formula.
        QTest::newRow("some") << "F10:G10" << QVariant();
    }

    // Sets up one block with formulas, one constant and otherwise untouched cells, then asks about
    // the address of the row. The workbook is never saved, so the shared data.xlsx keeps its 7 in
    // F10.
    void hasFormula()
    {
        QFETCH(QString, address);
        QFETCH(QVariant, expected);
        const QString file = dataWorkbook();
        QVERIFY(!file.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        // One assignment to the block puts the formula into both cells, replacing the 7 that F10
        // had.
        QVERIFY(sheet->querySubObject("Range(const QString &)", "F10:F11")->setProperty("Formula", "=1+1"));
        QVERIFY(sheet->querySubObject("Range(const QString &)", "G10")->setProperty("Value", 5));
        QCOMPARE(sheet->querySubObject("Range(const QString &)", address)->property("HasFormula"), expected);
    }

    // A function the engine does not know is written without a made-up result: its value cannot be read (in the
    // cell and in a formula resting on it) and the file gets no cached value, for the suite to compute.
    void unknownFunctionGetsNoMadeUpResult()
    {
        const QString file = dataWorkbook();
        QVERIFY(!file.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", "F10");
        QVERIFY(cell->setProperty("Formula", "=NOSUCHFUNCTION(A1:B3)"));
        QCOMPARE(cell->property("Formula"), QVariant(QStringLiteral("=NOSUCHFUNCTION(A1:B3)")));
        // An invalid variant means that there is no value. A 0, an empty text or an error here
        // would pass for a real result.
        QVERIFY(!cell->property("Value").isValid());
        QAxObject *resting = sheet->querySubObject("Range(const QString &)", "G10");
        // The missing value has to spread: treating F10 as blank would make this 1, a wrong number
        // that looks plausible.
        QVERIFY(resting->setProperty("Formula", "=F10+1"));
        QVERIFY(!resting->property("Value").isValid());
        const QString saved = dir.filePath(QStringLiteral("unknown.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        // None in the middle shows that the file has the formula but no cached result. G10 is
        // checked in the same way and has the General format because no format was ever set on it.
        QCOMPARE(storedCell(saved), QStringLiteral("=NOSUCHFUNCTION(A1:B3) | None | 0.00"));
        QCOMPARE(storedCell(saved, QStringLiteral("G10")), QStringLiteral("=F10+1 | None | General"));
    }

    // The results a file brings stand until a cell they read changes; then formulas are computed, and saved so.
    void storedResultsStandUntilAChange_data()
    {
        QTest::addColumn<QString>("change"); // what is done to the workbook before reading again
        QTest::addColumn<QVariant>("value"); // of A1 (=B1*2, stored 99) after it
        // The stored 99 is deliberately not 3 * 2 = 6, so the number read tells whether the stored
        // result was kept or the formula was computed.
        QTest::newRow("nothing") << "" << QVariant(99.0);
        QTest::newRow("file asks for computing on opening") << "calculating file" << QVariant(6.0);
        QTest::newRow("a cell written elsewhere") << "write" << QVariant(99.0);
        // A cleared B1 counts as 0 in arithmetic, so A1 becomes 0 * 2 = 0.
        QTest::newRow("cells cleared") << "clear" << QVariant(0.0);
        QTest::newRow("a cell read written") << "write read" << QVariant(8.0);
        // The format is set on B1, which A1 reads, yet the stored result stays: a new format does
        // not change the value of a cell.
        QTest::newRow("a format set") << "format" << QVariant(99.0);
        QTest::newRow("activated and saved") << "save" << QVariant(99.0);
    }

    // Builds a file with a known wrong result, opens it, applies the change named by the row and
    // compares A1 both in memory and in the file saved afterwards.
    void storedResultsStandUntilAChange()
    {
        QFETCH(QString, change);
        QFETCH(QVariant, value);
        Xlsx::Document document;
        document.addSheet(QStringLiteral("S"));
        // Arguments are row, then column: this is B1 = 3, and the next line writes A1 with its
        // formula and the stored result 99.
        document.write(1, 2, 3.0);
        document.writeFormula(1, 1, Xlsx::CellFormula(QStringLiteral("B1*2")), Xlsx::Format(), 99);
        // The row's name is part of the file name because the test saves over its own file; a
        // shared name would let one row's result leak into the next.
        const QString file = dir.filePath(QStringLiteral("stored-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(document.saveAs(file));
        const bool calculating = change == QLatin1String("calculating file");
        // The script reads all parts into memory before it reopens the same path for writing,
        // since opening with 'w' empties the archive. If the attribute were spelled differently,
        // the replacement would silently do nothing, and the check for 99 after opening would then
        // catch it.
        if (!calculating) {
            // As a suite writes it: without the request to compute every formula on opening.
            TABULON_PYTHON(stripped,
                           "import sys, zipfile\npath = sys.argv[1]\n"
                           "parts = {i.filename: zipfile.ZipFile(path).read(i) for i in zipfile.ZipFile(path).infolist()}\n"
                           "parts['xl/workbook.xml'] = parts['xl/workbook.xml'].replace(b' fullCalcOnLoad=\"1\"', b'')\n"
                           "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                           "    for name, data in parts.items(): z.writestr(name, data)\n",
                           {file});
        }

        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", "A1");
        // The value is read once before the change, so a later 8 or 0 shows that the change also
        // replaces a result already handed out. A file that asks for computing gives 6 at this
        // first read.
        QCOMPARE(cell->property("Value"), calculating ? QVariant(6.0) : QVariant(99.0));
        QCOMPARE(cell->property("Text"), QVariant(QString::fromLatin1(calculating ? "6" : "99")));
        // The rows "nothing" and "calculating file" have no branch here and go straight on to the
        // second read.
        if (change == QLatin1String("write"))
            QVERIFY(sheet->querySubObject("Range(const QString &)", "D4")->setProperty("Value", 1));
        else if (change == QLatin1String("write read"))
            QVERIFY(sheet->querySubObject("Range(const QString &)", "B1")->setProperty("Value", 4));
        else if (change == QLatin1String("clear"))
            sheet->querySubObject("Range(const QString &)", "B1")->dynamicCall("ClearContents()");
        else if (change == QLatin1String("format"))
            QVERIFY(sheet->querySubObject("Range(const QString &)", "B1")->setProperty("NumberFormat", "0.0"));
        else if (change == QLatin1String("save")) {
            // Neither activating the sheet nor saving may count as a change that triggers
            // computing, so A1 must still read 99 afterwards.
            sheet->dynamicCall("Activate()");
            QVERIFY(book->dynamicCall("Save()").toBool());
        }
        QCOMPARE(cell->property("Value"), value);
        QVERIFY(book->dynamicCall("Save()").toBool());
        // The file must hold the same number that the engine reported: the untouched 99 is written
        // back as it came, and a computed result replaces it.
        QCOMPARE(storedCell(file, QStringLiteral("A1")),
                 QStringLiteral("=B1*2 | %1 | General").arg(value.toDouble()));
    }

    // The flags place the $ signs separately: with only the row absolute, C7 becomes C$7.
    // Lower-case input comes back in capitals, and whole columns or rows keep their short form
    // without the missing coordinate.
    void addressOfARange_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("rowAbsolute");
        QTest::addColumn<bool>("columnAbsolute");
        QTest::addColumn<QString>("address");
        QTest::newRow("relative cell") << "B2" << false << false << "B2";
        QTest::newRow("absolute cell") << "b2" << true << true << "$B$2";
        QTest::newRow("row absolute") << "C7" << true << false << "C$7";
        QTest::newRow("block") << "A1:C4" << true << true << "$A$1:$C$4";
        QTest::newRow("columns") << "A:B" << true << true << "$A:$B";
        QTest::newRow("rows") << "2:3" << false << false << "2:3";
    }

    // Reads the address back with explicit flags and, where both are true, also without arguments,
    // because Address() defaults to absolute rows and columns.
    void addressOfARange()
    {
        QFETCH(QString, range);
        QFETCH(bool, rowAbsolute);
        QFETCH(bool, columnAbsolute);
        QFETCH(QString, address);
        QAxObject app("Excel.Application");
        QAxObject *sheet = app.querySubObject("Workbooks")->querySubObject("Add")->querySubObject("ActiveSheet");
        QAxObject *cells = sheet->querySubObject("Range(const QString &)", range);
        QVERIFY(cells);
        QCOMPARE(cells->dynamicCall("Address(bool, bool)", rowAbsolute, columnAbsolute).toString(), address);
        if (rowAbsolute && columnAbsolute)
            QCOMPARE(cells->dynamicCall("Address()").toString(), address);
    }

    // ClearContents empties values and formulas and keeps formats and merges.
    void clearContentsKeepsFormats()
    {
        const QString file = dataWorkbook();
        QVERIFY(!file.isEmpty());
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        // E1 receives a formula so that the clearing covers formulas as well as the constants from
        // the workbook.
        QVERIFY(sheet->querySubObject("Range(const QString &)", "E1")->setProperty("Formula", "=SUM(A:A)"));
        QVERIFY(sheet->querySubObject("Range(const QString &)", "B2:C3")->setProperty("MergeCells", true));
        // The block encloses all the data, the whole merged area and F10 with its format, so no
        // value may survive while the merge and the "0.00" must.
        QVERIFY(sheet->querySubObject("Range(const QString &)", "A1:F10")->dynamicCall("ClearContents()").toBool());
        const QString saved = dir.filePath(QStringLiteral("cleared.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "print([c.coordinate for row in ws.iter_rows() for c in row if c.value is not None],"
                       " ws['F10'].number_format, [str(m) for m in ws.merged_cells.ranges])\n",
                       {saved});
        // The three parts are the cells that still have a value (none), the format of F10 and the
        // merged ranges.
        QCOMPARE(result.output.trimmed(), QStringLiteral("[] 0.00 ['B2:C3']"));
    }

    // Cleared cells leave no entries: the used range is what still holds a value or a format of its own (a cell
    // in a formatted row keeps its entry, which shows the default format over the row's).
    void clearedCellsLeaveTheUsedRange_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<QString>("used");
        // The block spans 16384 columns by 20000 rows, over 327 million cells, so clearing must
        // not create an entry for each of them. A sheet left with nothing reports A1 as its used
        // range.
        QTest::newRow("Clear of a block far beyond the data") << "Clear()" << "A1:XFD20000" << "$A$1";
        QTest::newRow("Clear of part") << "Clear()" << "B1:C3" << "$A$1:$A$3";
        // All nine values go, but C2 is bold and ClearContents keeps formats, so C2 alone remains
        // in use. Clear() in the rows above removes that format too.
        QTest::newRow("ClearContents keeps a formatted cell") << "ClearContents()" << "A1:XFD20000" << "$C$2";
        // A2 and A3 become empty, yet the used range is one rectangle around what is left, and A1
        // with B1:C3 still spans A1:C3.
        QTest::newRow("ClearContents of part") << "ClearContents()" << "A2:A3" << "$A$1:$C$3";
        QTest::newRow("Clear in a formatted row") << "Clear()" << "A5:B5" << "$A$5:$B$5";
    }
    // Starts from A1:C3 filled with 7 and a bold C2, clears the row's range with the named member
    // and compares the used range that remains.
    void clearedCellsLeaveTheUsedRange()
    {
        QFETCH(QString, member);
        QFETCH(QString, cleared);
        QFETCH(QString, used);
        QAxObject app("Excel.Application");
        QAxObject *sheet = app.querySubObject("Workbooks")->querySubObject("Add")->querySubObject("ActiveSheet");
        const auto range = [&](const char *address) { return sheet->querySubObject("Range(const QString &)", address); };
        QVERIFY(range("A1:C3")->setProperty("Value", 7));
        QVERIFY(range("C2")->querySubObject("Font")->setProperty("Bold", true));
        // The QByteArray makes this a comparison of contents; two plain char pointers would be
        // compared by address.
        if (QTest::currentDataTag() == QByteArray("Clear in a formatted row")) {
            QVERIFY(sheet->querySubObject("Rows(const QString&)", "5:5")->querySubObject("Font")->setProperty("Bold", true));
            QVERIFY(range("A5:B5")->setProperty("Value", 1));
            // The starting block is cleared first, so the used range seen at the end can come only
            // from row 5.
            QVERIFY(range("A1:C3")->dynamicCall("Clear()").toBool());
        }
        // The temporary byte arrays live until the end of the full expression, so the pointers
        // from constData() stay valid during both calls.
        QVERIFY(range(cleared.toLatin1().constData())->dynamicCall(member.toLatin1().constData()).toBool());
        QCOMPARE(sheet->querySubObject("UsedRange")->dynamicCall("Address()").toString(), used);
    }
};

// Generates a main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOfficeFormulas)
#include "tst_officeformulas.moc"
